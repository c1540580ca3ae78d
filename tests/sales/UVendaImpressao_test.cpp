// The sale printout for character printers: the continuous form and the roll compared byte for
// byte with golden files (proposal and delivery receipt, one copy and three), their Windows-1252
// text and control codes, the matrix port (a new file, a replaced file, a pseudo-terminal, the
// refusals), and the receipt printer as a network ESC/POS printer on 127.0.0.1 fed by the real
// settings and receivables of the test database.
#include "../devices/DispositivosFalsos.h"
#include "ConexaoTeste.h"
#include "VendaImpressaoTeste.h"
#include "ModeloTeste.h"
#include "ScriptedPresenter.h"
#include "core/CodePages.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoSistema.h"
#include "devices/UMiniImpressora.h"
#include "fiscal/uDtoVenda.h"
#include "sales/UVendaImpressao.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UVendaImpressao {

namespace {

// Checks the sale printout from layout to port. One fixed sale is wrapped into print data and
// turned into bytes by the continuous and roll layouts, which are compared with stored files and
// searched for control codes and text, while a separate test sends a small job to files and a
// pseudo-terminal. The receipt tests go further: they seed receivables in a schema of their own,
// read the print data through the connection, print to a fake network printer and inspect the
// bytes it received. They share the global company record and the printer configuration, so both
// must be set before printing.
QString UVendaImpressaoTest_Golden(const QString &nome)
{
    return QStringLiteral(KELMORA_SOURCE_DIR "/tests/sales/golden/") + nome;
}

// The result keeps a pointer to v, so v must outlive it. The print time is fixed because a running
// clock would change the bytes and break the golden comparison. No instalments are filled in,
// which lets the layout tests run without a database.
TImpressaoVendaDados UVendaImpressaoTest_Dados(const TVendaDto &v, TTipoRelatorio tipo, int copias)
{
    TImpressaoVendaDados d;
    d.Venda = &v;
    d.Tipo = tipo;
    d.Copias = copias;
    d.Impressao = QDateTime(QDate(2025, 3, 6), QTime(9, 5, 0));
    d.EmpresaRazaoSocial = QStringLiteral("PET SHOP AMIGÃO LTDA.");
    d.EmpresaCNPJ = QStringLiteral("12.ABC.345/0001-95");
    d.EmpresaTel = QStringLiteral("(19)3030-4040");
    return d;
}

// A file that can't be opened gives an empty array, so a missing golden file shows up as a failed
// comparison.
QByteArray UVendaImpressaoTest_Ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splitting at the line feed leaves the carriage return at the end of each piece, which is what
// the line-end check looks for. Text that ends in a line feed gives one last empty piece.
QList<QByteArray> UVendaImpressaoTest_Linhas(const QByteArray &b)
{
    return b.split('\n');
}

// A text as the ESC/POS driver sends it (code page 850).
QByteArray UVendaImpressaoTest_Cp850(const char *utf8)
{
    return CodificarPagina(QString::fromUtf8(utf8), TPaginaCodigo::pc850);
}

} // namespace

TEST(UVendaImpressaoTest, TheMatrixLayoutsMatchTheGoldenFiles)
{
    TVendaDto v;
    VendaImpressaoTeste::Venda(v);
    struct Case
    {
        const char *arquivo;
        bool bobina;
        TTipoRelatorio tipo;
        int copias;
    };
    // Both layouts are crossed with both documents. One copy pins the plain document and three pin
    // the joints between copies, including the one where a continuous form is full and a new one
    // starts.
    const Case cases[] = {
        {"continuo_proposta_1.txt", false, trVendas, 1},
        {"continuo_proposta_3.txt", false, trVendas, 3},
        {"continuo_entrega_1.txt", false, trComprovanteEntrega, 1},
        {"continuo_entrega_3.txt", false, trComprovanteEntrega, 3},
        {"bobina_proposta_1.txt", true, trVendas, 1},
        {"bobina_proposta_3.txt", true, trVendas, 3},
        {"bobina_entrega_1.txt", true, trComprovanteEntrega, 1},
        {"bobina_entrega_3.txt", true, trComprovanteEntrega, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arquivo);
        const TImpressaoVendaDados d = UVendaImpressaoTest_Dados(v, c.tipo, c.copias);
        const QByteArray bytes = c.bobina ? TextoBobinaVenda(d) : TextoContinuoVenda(d);
        const QString golden = UVendaImpressaoTest_Golden(QLatin1String(c.arquivo));
        // With this variable set, the golden file is rewritten before it is compared, so the
        // comparison then only proves that the write worked. Use it after an intended layout
        // change and read the difference in the golden files.
        if (qEnvironmentVariableIsSet("KELMORA_GRAVAR_DOURADO")) {
            // Opening a file for writing doesn't create its folder, so the folder is made first.
            QDir().mkpath(QFileInfo(golden).path());
            // The file must go out of scope before the comparison below reads it again: closing is
            // what flushes the bytes to disk.
            QFile f(golden);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        EXPECT_EQ(UVendaImpressaoTest_Ler(golden).toStdString(), bytes.toStdString());
    }
}

TEST(UVendaImpressaoTest, ContinuousFormsShareTheFormTwoByTwo)
{
    TVendaDto v;
    VendaImpressaoTeste::Venda(v);
    // The trailing space belongs to the pattern. Since count() accepts overlapping matches, a cut
    // line just one dash and space longer would be counted twice, so the width is checked along
    // with the number.
    const QByteArray corte("- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - ");
    struct Case
    {
        int copias;
        int cortes;
        int folhas;
    };
    // 1: copy, cut line, form feed; 2: copy, cut, copy, feed; 3: ... copy 3, cut line, feed.
    const Case cases[] = {{1, 1, 1}, {2, 1, 1}, {3, 2, 2}, {4, 2, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.copias);
        // Two copies fit on a form, so the sheets are (copies + 1) / 2 in whole numbers: 3 copies
        // give 2 and 4 also give 2. Each sheet has one cut line, even when its lower half stays
        // empty.
        const QByteArray b = TextoContinuoVenda(UVendaImpressaoTest_Dados(v, trVendas, c.copias));
        EXPECT_EQ(b.count(corte), c.cortes);
        EXPECT_EQ(b.count('\x0c'), c.folhas);
        EXPECT_TRUE(b.endsWith('\x0c'));
        EXPECT_EQ(b.count("\x1bGP R O P O S T A"), 0);
        // The spaced title appears once in a copy, which makes it the counter for copies.
        EXPECT_EQ(b.count("P R O P O S T A   D E   V E N D A"), c.copias);
        // The form feed has no line end: the next copy starts right after it.
        EXPECT_FALSE(b.contains("\x0c\r\n"));
        // The third copy is the first to open a new form, so this joint doesn't exist with one or
        // two copies.
        if (c.copias > 2) {
            EXPECT_TRUE(b.contains("\x0cPET SHOP AMIGAO LTDA\r\n"));
        }
        // Every line ends with CR LF; no bare line feed.
        for (const QByteArray &l : UVendaImpressaoTest_Linhas(b.left(b.lastIndexOf('\n') + 1)).mid(0)) {
            // Passes over the empty piece that the split leaves after the last line feed. The
            // closing form feed was cut off beforehand, as it has no line end of its own.
            if (!l.isEmpty()) {
                EXPECT_TRUE(l.endsWith('\r')) << l.toStdString();
            }
        }
    }
}

TEST(UVendaImpressaoTest, TextIsWindows1252WithItsCodesAndCancelledItemsAreLeftOut)
{
    TVendaDto v;
    VendaImpressaoTeste::Venda(v);
    // One name covers three conversions: Ã and Ü have the same byte in Latin-1, the euro has a
    // place only in Windows-1252, and Ğ is in neither and must become a question mark without
    // shifting the letters after it.
    v.Cliente->Razaosocial = QStringLiteral("JOÃO € ĞÜNTER");
    const TImpressaoVendaDados d = UVendaImpressaoTest_Dados(v, trVendas, 1);
    const QByteArray continuo = TextoContinuoVenda(d);
    const QByteArray bobina = TextoBobinaVenda(d);
    for (const QByteArray &b : {continuo, bobina}) {
        // Latin-1 where the pages share it, 0x80 for the euro, "?" for what the page lacks.
        EXPECT_TRUE(b.contains("JO\xC3O \x80 ?\xDCNTER")) << b.toStdString();
        EXPECT_TRUE(b.contains("RA\xC7\xC3O PREMIUM"));
        // The remark of the sale ends in an omega, which the page lacks as well, so the
        // replacement is checked outside the customer's name too.
        EXPECT_TRUE(b.contains("Entregar \xE0 tarde ?"));
        EXPECT_FALSE(b.contains("\xC3\x83")); // no UTF-8
        EXPECT_FALSE(b.contains("ITEM CANCELADO"));
        // The company line cleaned, the alphanumeric CNPJ keeping its letters.
        EXPECT_TRUE(b.contains("PET SHOP AMIGAO LTDA\r\nCNPJ: 12ABC3450001-95") ||
                    b.contains("PET SHOP AMIGAO LTDA\r\nCNPJ: 12ABC345000195"));
        // The customer's CNPJ keeps its dots and slash, unlike the company's above.
        EXPECT_TRUE(b.contains("12.ABC.345/01DE-35"));
        // The square-metre item with measurements, in front of the remark.
        EXPECT_TRUE(b.contains(" VIDRO - 2 X 1,5 X 0,5Entregar"));
        // An item sold by the square metre but without measurements gets no dash and no dimensions
        // after its name.
        EXPECT_FALSE(b.contains("LONA - "));
    }
    EXPECT_TRUE(continuo.contains("\x1bHSITUA\xC7\xC3O: ABERTO"));
    EXPECT_TRUE(continuo.contains("\x1bH                                       Quantidade      Pre\xE7o    Desc       TOTAL\r\n"));
    // The sale holds five items and one is cancelled, so the count must be 4. The roll shows the
    // same count padded to three digits, 004.
    EXPECT_TRUE(continuo.contains("ITENS:   4\r\n"));
    EXPECT_TRUE(bobina.startsWith("\x1bM\x0f\r\n"));
    // The roll ends in four lines holding one space each, where the continuous form ends in a form
    // feed.
    EXPECT_TRUE(bobina.endsWith(" \r\n \r\n \r\n \r\n"));
    EXPECT_TRUE(bobina.contains("QTDE ITENS: 004\r\n"));
    // A single copy on the roll must not carry this dashed line.
    EXPECT_FALSE(bobina.contains("- - - - - - - - - - - - - - - - - - - - - - - - \r\n"));
}

TEST(UVendaImpressaoTest, TheMatrixPortIsAFileADeviceOrAQueue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray job("linha\r\n\x0c");
    // A new file, then the same file replaced by a shorter job.
    const QString arquivo = dir.filePath(QStringLiteral("matricial.prn"));
    // The spaces around the path must be trimmed, or the second write, which has none, would go to
    // another file. The first job has 100 bytes and the second 8, so without truncation 92 of the
    // x characters would remain after the job.
    GravarImpressoraMatricial(QStringLiteral("  ") + arquivo + QStringLiteral(" "), QByteArray(100, 'x'));
    GravarImpressoraMatricial(arquivo, job);
    EXPECT_EQ(UVendaImpressaoTest_Ler(arquivo), job);
    // A character device gets the bytes without being created or truncated.
    TImpressoraPty pty{QByteArray(), QByteArray()};
    ASSERT_TRUE(pty.Valida());
    GravarImpressoraMatricial(pty.Caminho(), job);
    // The job must arrive unchanged: a terminal that translated line ends would alter its CR LF.
    EXPECT_EQ(pty.Encerrar(), job);

    struct Case
    {
        QString porta;
        const char *mensagem;
    };
    // A port of blanks only, a folder, a file in a folder that doesn't exist and a name with inner
    // spaces must each be refused with a message of their own. Trimming removes only the outer
    // spaces, so the last one keeps those that make it invalid.
    const Case cases[] = {
        {QStringLiteral("   "), "Informa a porta da impressora."},
        {dir.path(), "não é um dispositivo de impressora"},
        {dir.filePath(QStringLiteral("falta/matricial.prn")), "Não foi possível abrir a porta"},
        {QStringLiteral("fila com espaço"), "não é válida"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.porta.toStdString());
        try {
            GravarImpressoraMatricial(c.porta, job);
            // Reached only when the call returned normally. Without it, a port accepted by mistake
            // would pass the test in silence.
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            // Only a fragment is compared, so the message may also name the port. The fragment is
            // UTF-8 in the source and has to be decoded before the search.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mensagem))) << e.message().toStdString();
        }
    }
    // A refused port must not leave the missing folder behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("falta"))));
}

// ---- the receipt printer, with the settings and receivables of the test database ----

namespace {

// The suffix keeps these tables apart from those of the other sale tests, which use another suffix
// on the same database name.
QString UVendaImpressaoTest_Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_vendaimp");
}

// Each test starts from the same sale, company and receivables, and changes only what it examines.
// The receivables are real rows, so the reading of the print data is tested together with the
// receipt.
class ReciboVendaTest : public SchemaFixture
{
protected:
    QString schema() const override { return UVendaImpressaoTest_Schema(); }
    // Only the tables that the settings and the receivables need are built. The sale itself stays
    // in memory and has no table here.
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            DefConfiguracoes(db);
            DefTipoPg(db);
            DefContasCaixa(db);
            DefContas(db);
            DefMovimentacao(db);
        });
    }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        // A fatal failure or a skip in the base set-up returns here like a normal call, so it has
        // to be checked before the connection is used.
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        presenter = &ScriptedPresenter::Install();
        // This session variable is 1 only while the rows are prepared and goes back to NULL below,
        // so the statements of the tests run without it.
        Exec(QStringLiteral("SET @exec_trigger = 1"));
        // The receivables go first because their rows carry the keys of movements, payment types
        // and cash accounts.
        for (const char *t : {"contas", "movimentacao", "tipo_pg", "contas_caixa", "configuracoes"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('BO', 'BOLETO BANCARIO', 15), "
                            "('DI', 'DINHEIRO', 1)"));
        Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, "
                            "tpTransferencia) VALUES ('1.01', 'RECEBIMENTOS', 'L', 'C', 0)"));
        // A receivable doesn't name its sale: it points to a movement, and the movement names the
        // sale. Sale 123 is reached through 900, while 901 leads to sale 124 and must stay out of
        // the receipt.
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, idVenda, tpNota, stMov, dtMovimentacao, dtEmissao) VALUES "
                            "(900, 123, 'NFCe', 'E', '2025-03-05', '2025-03-05'), (901, 124, 'NFCe', 'E', '2025-03-05', '2025-03-05')"));
        // Paid, open, cancelled, a remainder, and one of another sale.
        Exec(QStringLiteral(
            "INSERT INTO contas (tpOrigem, idOrigem, tipo, status, parcela, qtdeParcelas, historico, idCaixa, "
            "dtLancamento, dtVencimento, dtBaixa, valor, valBaixa, codTipoPg, codContasCaixa) VALUES "
            "('MOV', 900, 'C', 'A', 2, 3, 'VENDA 123', 1, NOW(), '2025-05-05', NULL, 1234.5, 0, 'BO', '1.01'), "
            "('MOV', 900, 'C', 'P', 1, 3, 'VENDA 123', 1, NOW(), '2025-04-05', '2025-04-03 10:00:00', 40.3, "
            "41.1, 'DI', '1.01'), "
            "('MOV', 900, 'C', 'C', 3, 3, 'VENDA 123', 1, NOW(), '2025-06-05', NULL, 40.3, 0, 'BO', '1.01'), "
            "('MOV', 900, 'C', 'A', 3, 3, 'RST: VENDA 123', 1, NOW(), '2025-06-06', NULL, 7, 0, 'BO', '1.01'), "
            "('MOV', 901, 'C', 'A', 1, 1, 'VENDA 124', 1, NOW(), '2025-04-01', NULL, 99, 0, 'BO', '1.01')"));
        Exec(QStringLiteral("SET @exec_trigger = NULL"));
        // The company is a global record, so it is cleared before it is filled and cleared again
        // in TearDown; otherwise its values would reach tests that run later.
        Empresa = TEmpresa();
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGÃO LTDA.");
        Empresa.CNPJ = QStringLiteral("12.ABC.345/0001-95");
        Empresa.Tel = QStringLiteral("(19)3030-4040");
        VendaImpressaoTeste::Venda(venda);
    }
    void TearDown() override
    {
        Empresa = TEmpresa();
        SchemaFixture::TearDown();
    }
    // The receipt as the network printer gets it; the connections it saw.
    QByteArray Imprimir(const TImpressaoVendaDados &d, int *conexoes = nullptr, bool *impresso = nullptr)
    {
        // Every call starts its own fake printer, so the port has to be set again each time and
        // before printing.
        TImpressoraRede rede(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
        config.Mini()->SetPorta(rede.Endereco());
        const bool feito = ImprimirReciboVenda(d);
        if (impresso) {
            *impresso = feito;
        }
        // One connection is expected after a successful print and none otherwise. The bytes are
        // collected here, before the connection count is read.
        const QByteArray b = rede.Encerrar(feito ? 1 : 0);
        if (conexoes) {
            *conexoes = rede.Fechadas();
        }
        return b;
    }

    // ImprimirReciboVenda gets only the print data, so the maker and port of the printer reach it
    // through this configuration.
    TConfigTeste config;
    ScriptedPresenter *presenter = nullptr;
    TVendaDto venda;
};

TEST_F(ReciboVendaTest, AFinalisedSaleListsItsInstalmentsAndTheLatePaymentTerms)
{
    venda.Status = svFinalizada;
    SetConfig(QStringLiteral("contas"), QStringLiteral("multa"), QStringLiteral("2,00"), false, *conexao);
    // Stored without a thousands separator, the rate must be printed as 1.234,33.
    SetConfig(QStringLiteral("contas"), QStringLiteral("juros"), QStringLiteral("1234,33"), false, *conexao);
    config.Mini()->SetFabricante(int(TImpressoras::impEpsonPOS));
    const TImpressaoVendaDados d = LerDadosImpressaoVenda(venda, trVendas, 2, *conexao);
    // Five receivables are stored and two remain: the cancelled one, the remainder marked RST and
    // the one of sale 124 are left out.
    ASSERT_EQ(d.Parcelas.size(), 2);
    // SetUp empties the settings, so the additional remark has no value here; the next test stores
    // one.
    EXPECT_EQ(d.ObsAdicional, std::nullopt);
    const QByteArray b = Imprimir(d);
    ASSERT_FALSE(b.isEmpty());
    // Printed twice from the one buffer.
    EXPECT_EQ(b.count("PEDIDO"), 2);
    // The subtotal is gross and skips the cancelled item: 2 x 89,90 + 45,00 + 1,5 x 100,00 + 20,00
    // = 394,80. A paid instalment shows the amount received, 41,10 and not 40,30; an open one
    // shows its value. Instalment 2 was inserted before 1, but the receipt lists them in order.
    // The payment type is cut to 11 characters, and the long item name breaks at column 48, even
    // inside a word.
    const char *const linhas[] = {
        "VENDA: 000000123  Dt. Venda: 05/03/2025 14:30:15",
        "                     =SUBTOTAL:           394,80",
        "                         FRETE:        CIF 15,50",
        "                  PARCELAMENTO:       03 X 40,30",
        "PAR.  VENCIME.    BAIXA                    VALOR",
        "01/03 05/04/25 03/04/25    DINHEIRO        41,10",
        "02/03 05/05/25          BOLETO BANC     1.234,50",
        "O não pagamento no prazo acarreta multa de 2,00% e juros ao dia de 1.234,33%.",
        "05 DE MARÇO DE 2025 ____________________________",
        "                               JOÃO DA CONCEIÇÃO",
        "VENDEDOR: MARIA VENDEDORA",
        "0002 COLEIRA ANTIPULGAS PARA CÃES DE GRANDE PORT",
        "     E COM FECHO DE SEGURANÇA",
        "Volte Sempre!!!",
    };
    for (const char *l : linhas) {
        // The expected text is encoded like the output, since its accented letters have other
        // bytes in UTF-8.
        EXPECT_TRUE(b.contains(UVendaImpressaoTest_Cp850(l))) << l << "\n" << b.toStdString();
    }
    EXPECT_FALSE(b.contains("RST"));
    EXPECT_FALSE(b.contains("40,30 ") && b.contains("05/06/25"));
    EXPECT_FALSE(b.contains("99,00"));
    EXPECT_FALSE(b.contains("ITEM CANCELADO"));
    // The title centred (ESC a 1), bold (ESC E 1) and expanded.
    const QByteArray antes = b.left(b.indexOf("PEDIDO"));
    // The last alignment command before the title is the one in force when it prints, so earlier
    // ones don't matter. The same search is made for bold.
    EXPECT_EQ(antes.mid(antes.lastIndexOf("\x1b\x61"), 3), QByteArray("\x1b\x61\x01", 3));
    EXPECT_EQ(antes.mid(antes.lastIndexOf("\x1b\x45"), 3), QByteArray("\x1b\x45\x01", 3));
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(ReciboVendaTest, OtherSalesAndLongNamesAndNoPrinter)
{
    SetConfig(QStringLiteral("vendas"), QStringLiteral("ObsAdicional"), QStringLiteral("TROCAS EM 7 DIAS"), false,
              *conexao);
    venda.Vendedor->Razaosocial = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHI"); // 45
    // A customer's name as long as the person's column holds (60).
    venda.Cliente->Razaosocial = QStringLiteral("PET CENTER COMERCIO DE RACOES E ACESSORIOS DO VALE 012345678");
    config.Mini()->SetFabricante(int(TImpressoras::impEpsonPOS));
    {
        SCOPED_TRACE("open sale, fine and interest 0");
        const TImpressaoVendaDados d = LerDadosImpressaoVenda(venda, trVendas, 1, *conexao);
        // The receivables of sale 123 are in the database here too; the open status alone keeps
        // them off the receipt.
        EXPECT_TRUE(d.Parcelas.isEmpty());
        const QByteArray b = Imprimir(d);
        EXPECT_FALSE(b.contains("PARCELAS"));
        // No fine or interest was stored, so the sentence about late payment must be missing.
        EXPECT_FALSE(b.contains("acarreta multa"));
        EXPECT_TRUE(b.contains(UVendaImpressaoTest_Cp850("05 DE MARÇO DE 2025 _____")));
        // 38 characters of the seller on the line, the other 7 on the next: none is lost.
        const qsizetype vendedor = b.indexOf("VENDEDOR: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB");
        ASSERT_GE(vendedor, 0) << b.toStdString();
        // The label takes 10 columns and the name 38, which fills the 48 of the line. The byte
        // after them must not be the 39th letter of the name.
        EXPECT_NE(b.at(vendedor + 48), 'C');
        // The rest is indented by 10 spaces to stand under the name, and must come before the
        // plan.
        const qsizetype resto = b.indexOf("          CDEFGHI", vendedor);
        EXPECT_GT(resto, vendedor);
        EXPECT_LT(resto, b.indexOf("PLANO:", vendedor));
        // The customer's 39 on the line, the other 21 on the next.
        const qsizetype cliente = b.indexOf("CLIENTE: PET CENTER COMERCIO DE RACOES E ACESSOR\n");
        ASSERT_GE(cliente, 0) << b.toStdString();
        // The label has 9 characters, leaving 39 for the name. The remaining 21 must start right
        // after the line break, with no other line between.
        EXPECT_EQ(b.indexOf("         IOS DO VALE 012345678\n", cliente), b.indexOf("\n", cliente) + 1);
        EXPECT_TRUE(b.contains("TROCAS EM 7 DIAS"));
    }
    {
        SCOPED_TRACE("delivery receipt");
        // The sale is finalised so that the absence of instalments below is due to the delivery
        // receipt and not to an open status. The status stays for the next block.
        venda.Status = svFinalizada;
        const QByteArray b = Imprimir(LerDadosImpressaoVenda(venda, trComprovanteEntrega, 1, *conexao));
        EXPECT_TRUE(b.contains("COMPROVANTE DE ENTREGA"));
        EXPECT_TRUE(b.contains("                          Entregador"));
        // The signature's name: 35 centred under the line, the other 25 below.
        EXPECT_TRUE(
            b.contains("             PET CENTER COMERCIO DE RACOES E ACE\n             SSORIOS DO VALE 012345678\n"))
            << b.toStdString();
        EXPECT_FALSE(b.contains("PARCELAS"));
        EXPECT_FALSE(b.contains("=TOTAL:"));
    }
    {
        SCOPED_TRACE("no receipt printer");
        config.Mini()->SetFabricante(int(TImpressoras::impNenhuma));
        // Both start with values that the checks below reject, so the test can pass only if
        // Imprimir really wrote them.
        int conexoes = -1;
        bool impresso = true;
        const QByteArray b = Imprimir(LerDadosImpressaoVenda(venda, trVendas, 1, *conexao), &conexoes, &impresso);
        EXPECT_FALSE(impresso);
        EXPECT_TRUE(b.isEmpty());
        EXPECT_EQ(conexoes, 0);
        // Having no receipt printer is a normal setting: printing returns false without a message
        // to the user.
        EXPECT_TRUE(presenter->shown.isEmpty());
    }
}

} // namespace

} // namespace Teste_UVendaImpressao
