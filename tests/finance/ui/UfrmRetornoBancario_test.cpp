// The bank return screen under offscreen against the private server, opened through the
// child-window manager: a table of return files (each bank, the agreement places of Banco do
// Brasil, Sicredi's number, short and overpaid titles, a file of fees only, a cancelled account,
// 123 against 1123, a title without a credit date, the files of another account and of another
// beneficiary) loaded and written off, each checked in the grid, its totals and what another
// workstation reads; then a second run, the reload, a run that fails midway, the reasons of a
// title, the printout and the fixed-date setting.
#include "FinanceiroTeste.h"
#include "LeiautesRetornoTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UMDI.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "finance/ui/UfrmRetornoBancario.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace Teste_UfrmRetornoBancario {

using namespace FinanceiroTeste;

namespace {

QString Retorno(const char *nome)
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../retornos/") +
                                                                      QLatin1String(nome));
}

class RetornoTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM caixas WHERE tipo = 'B'"));
        Exec(QStringLiteral(
            "INSERT INTO caixas (idCaixa, tipo, descricao, codBanco, layout, agencia, conta, codigoCedente, convenio, "
            "cnpj) VALUES "
            "(10, 'B', 'BRADESCO', '237', 0, '01234-5', '0012345-6', '4567890', '', '12.345.678/0001-95'), "
            "(11, 'B', 'BB SEIS', '001', 0, '3456-7', '00098765-4', '', '123456', '12.345.678/0001-95'), "
            "(12, 'B', 'BB SETE', '1', 0, '3456-7', '98766-0', '', '1234567', '12.345.678/0001-95'), "
            "(13, 'B', 'SICREDI', '748', 0, '0101-02', '', '54321', '', '12.345.678/0001-95'), "
            "(14, 'B', 'CAIXA', '104', 1, '01234-5', '', '654321', '', '12.345.678/0001-95'), "
            "(15, 'B', 'ITAU', '341', 0, '2345', '67890-1', '', '', '12.345.678/0001-95'), "
            "(16, 'B', 'SANTANDER', '033', 0, '4567', '13000123-4', '', '', '12.345.678/0001-95')"));
        struct C
        {
            int id;
            const char *status;
            const char *valor;
        };
        const C contas[] = {{101, "A", "150.00"}, {102, "A", "80.00"},  {103, "A", "100.00"}, {104, "C", "50.00"},
                            {105, "P", "60.00"},  {107, "A", "45.00"},  {108, "A", "40.00"},  {109, "A", "30.00"},
                            {110, "A", "90.00"},  {111, "A", "25.00"},  {112, "A", "35.00"},  {113, "A", "20.00"},
                            {1123, "A", "10.00"}, {45678, "A", "70.00"}};
        for (const C &c : contas) {
            Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, "
                                "historico, codContasCaixa, dtLancamento, dtVencimento, valor, codTipoPg, idCaixa) "
                                "VALUES (%1, '-', 'C', '%2', 20, 2, 10, 'Mensalidade', '1.01', NOW(), '2026-03-16', "
                                "%3, '01', 1)")
                     .arg(c.id)
                     .arg(QLatin1String(c.status), QLatin1String(c.valor)));
        }
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE chave IN ('UsarDataFixa', 'tipoPgtoRetornoBoleto')"));
        Con()->Commit();
        SetUserControlAtual(nullptr);
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1200, 800);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
        MDI.CriaForm<TfrmRetornoBancario>();
        tela = MDI.FormCriado<TfrmRetornoBancario>();
        ASSERT_NE(nullptr, tela);
        tela->show();
        Processar();
    }
    void TearDown() override
    {
        if (area) {
            for (QMdiSubWindow *sw : area->subWindowList()) {
                sw->close();
            }
        }
        Processar();
        janela.reset();
        area = nullptr;
        Fixture::TearDown();
    }
    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static bool Escolher(QComboBox *combo, const QString &codigo)
    {
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(QLatin1Char('[') + codigo + QLatin1Char(']'))) {
                combo->setCurrentIndex(i);
                return true;
            }
        }
        return false;
    }
    void Carregar(const char *arquivo)
    {
        TfrmRetornoBancario::EscolherArquivo = [arquivo](QWidget *) { return Retorno(arquivo); };
        QTest::mouseClick(tela->BitBtn1, Qt::LeftButton);
        TfrmRetornoBancario::EscolherArquivo = nullptr;
    }
    void Baixar()
    {
        ASSERT_TRUE(Escolher(tela->cbTpPgto, QStringLiteral("01")));
        ASSERT_TRUE(Escolher(tela->cbCaixa, QStringLiteral("1")));
        ASSERT_TRUE(Escolher(tela->cbCaixaTaxa, QStringLiteral("2.01")));
        QTest::mouseClick(tela->btnBaixar, Qt::LeftButton);
    }
    // The grid: status, nosso número and account of each row.
    QStringList Grade() const
    {
        QStringList l;
        for (int i = 0; i < tela->cxGrid->model()->rowCount(); ++i) {
            l << tela->Celula(i, QStringLiteral("Status")) + QLatin1Char('|') +
                     tela->Celula(i, QStringLiteral("Nosso Numero")) + QLatin1Char('|') +
                     tela->Celula(i, QStringLiteral("idConta"));
        }
        return l;
    }
    QStringList Totais() const
    {
        return {tela->lQtde->text(), tela->lAberto->text(), tela->lBaixadas->text(), tela->lTotal->text(),
                tela->lTaxa->text()};
    }
    static QString StatusGravado(int id)
    {
        return Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id));
    }
    static QStringList TaxasGravadas()
    {
        return Linhas(QStringLiteral("SELECT tipo, valor, codTipoPg, codContasCaixa, caixa, idCaixa FROM livro_caixa "
                                     "WHERE historico = 'COBRANÇA TAXA BOLETO' ORDER BY idLivroCaixa"));
    }

    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
    TfrmRetornoBancario *tela = nullptr;
};

struct Caso
{
    const char *nome;
    const char *arquivo;
    int idCaixaBanco;
    QStringList linhas;  // after loading: status|nosso número|account
    QStringList totais;  // Qtde., em Aberto, Baixadas, Total, Taxa
    QStringList depois;  // after "Baixar"
    QStringList contas;  // committed: account|status
    QStringList taxa;    // the charges' cash-book row
    const char *recusa;  // part of the refusal message; nothing listed
};

const Caso casos[] = {
    {"bradesco", "bradesco.ret", 10,
     {"ABERTO|00000000101|101", "DIFERENÇA NOS VALORES|00000000102|102", "ABERTO|00000000103|103",
      "CANCELADO|00000000104|104", "BAIXADO ANTERIORMENTE|00000000105|105", "DIFERENÇA NOS VALORES|00000000107|107"},
     {"6", "R$ 332,49", "R$ 60,00", "R$ 392,49", "R$ 7,30"},
     {"BAIXADO|00000000101|101", "DIFERENÇA NOS VALORES|00000000102|102", "BAIXADO|00000000103|103",
      "CANCELADO|00000000104|104", "BAIXADO ANTERIORMENTE|00000000105|105", "DIFERENÇA NOS VALORES|00000000107|107"},
     {"101|P", "102|A", "103|P", "104|C", "105|P", "107|A"},
     {"D|7.30|01|2.01|1|1"},
     nullptr},
    {"bb, convênio em 41-46", "bancodobrasil6.ret", 11, {"ABERTO|00108|108"},
     {"1", "R$ 40,00", "R$ 0,00", "R$ 40,00", "R$ 1,20"}, {"BAIXADO|00108|108"}, {"108|P"}, {"D|1.20|01|2.01|1|1"},
     nullptr},
    {"bb, convênio em 150-156", "bancodobrasil7.ret", 12, {"ABERTO|0000000109|109"},
     {"1", "R$ 30,00", "R$ 0,00", "R$ 30,00", "R$ 0,00"}, {"BAIXADO|0000000109|109"}, {"109|P"}, {}, nullptr},
    {"sicredi 12345678 é 45678", "sicredi.ret", 13, {"ABERTO|45678|45678"},
     {"1", "R$ 70,00", "R$ 0,00", "R$ 70,00", "R$ 1,50"}, {"BAIXADO|45678|45678"}, {"45678|P"},
     {"D|1.50|01|2.01|1|1"}, nullptr},
    {"caixa cnab 240", "caixa.ret", 14, {"ABERTO|000000000000110|110"},
     {"1", "R$ 90,00", "R$ 0,00", "R$ 90,00", "R$ 5,00"}, {"BAIXADO|000000000000110|110"}, {"110|P"},
     {"D|5.00|01|2.01|1|1"}, nullptr},
    {"itau", "itau.ret", 15, {"ABERTO|00000111|111"}, {"1", "R$ 25,00", "R$ 0,00", "R$ 25,00", "R$ 1,10"},
     {"BAIXADO|00000111|111"}, {"111|P"}, {"D|1.10|01|2.01|1|1"}, nullptr},
    {"santander", "santander.ret", 16, {"ABERTO|0000112|112"}, {"1", "R$ 35,00", "R$ 0,00", "R$ 35,00", "R$ 0,00"},
     {"BAIXADO|0000112|112"}, {"112|P"}, {}, nullptr},
    // Nothing settled: the bank's debit is still booked.
    {"só taxa", "taxa.ret", 10, {}, {"0", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 4,00"}, {}, {}, {"D|4.00|01|2.01|1|1"},
     nullptr},
    {"123 não é 1123", "curto.ret", 10, {"|00000000123|"}, {"1", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 0,00"},
     {"|00000000123|"}, {"1123|A"}, {}, nullptr},
    {"sem data de crédito", "semdata.ret", 10, {"ABERTO|00000000113|113"},
     {"1", "R$ 20,00", "R$ 0,00", "R$ 20,00", "R$ 0,00"}, {"SEM DATA DE CRÉDITO|00000000113|113"}, {"113|A"}, {},
     nullptr},
    {"conta de outro", "outraconta.ret", 0, {}, {"0", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 0,00"}, {}, {"101|A"}, {},
     "não é de uma conta bancária da empresa"},
    {"outro beneficiário", "outrocnpj.ret", 0, {}, {"0", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 0,00"}, {}, {"101|A"},
     {}, "é de outro beneficiário"},
};

TEST_F(RetornoTest, CasosDeArquivo)
{
    bool primeiro = true;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case from the same accounts, on a screen of its own.
        if (!primeiro) {
            TearDown();
            SetUp();
            ASSERT_NE(nullptr, tela);
        }
        primeiro = false;
        presenter->shown.clear();
        Carregar(c.arquivo);
        EXPECT_EQ(QFileInfo(Retorno(c.arquivo)).fileName(), tela->edtArquivo->text());
        EXPECT_EQ(c.linhas, Grade());
        EXPECT_EQ(c.totais, Totais());
        EXPECT_EQ(c.idCaixaBanco, tela->Retorno().IdCaixaBanco);
        if (c.recusa) {
            ASSERT_EQ(1, presenter->shown.size());
            EXPECT_TRUE(presenter->lastText().contains(QString::fromUtf8(c.recusa))) << presenter->lastText().toStdString();
        } else {
            EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        }
        Baixar();
        EXPECT_EQ(c.depois, Grade());
        for (const QString &conta : c.contas) {
            const QStringList p = conta.split(QLatin1Char('|'));
            EXPECT_EQ(p.at(1), StatusGravado(p.at(0).toInt())) << conta.toStdString();
        }
        EXPECT_EQ(c.taxa, TaxasGravadas());
    }
}

// A second "Baixar" settles nothing and books no second charge; loading the file again shows
// the settled accounts as settled before.
TEST_F(RetornoTest, SegundaBaixaERecarga)
{
    Carregar("bradesco.ret");
    Baixar();
    ASSERT_EQ(QStringLiteral("P"), StatusGravado(101));
    const int livro = Contar(QStringLiteral("livro_caixa"));
    EXPECT_EQ(QStringList({"R$ 79,99", "R$ 312,50"}), QStringList({tela->lAberto->text(), tela->lBaixadas->text()}));
    Baixar();
    EXPECT_EQ(livro, Contar(QStringLiteral("livro_caixa")));
    EXPECT_EQ(1, TaxasGravadas().size());
    Carregar("bradesco.ret");
    EXPECT_EQ(QStringList({"BAIXADO ANTERIORMENTE|00000000101|101", "DIFERENÇA NOS VALORES|00000000102|102",
                           "BAIXADO ANTERIORMENTE|00000000103|103", "CANCELADO|00000000104|104",
                           "BAIXADO ANTERIORMENTE|00000000105|105", "DIFERENÇA NOS VALORES|00000000107|107"}),
              Grade());
    // The write-off took the title's credit date, amount and interest.
    EXPECT_EQ(QStringList({"101|P|2026-03-06 00:00:00|150.00|0.00", "103|P|2026-03-06 00:00:00|102.50|2.50"}),
              Linhas(QStringLiteral("SELECT idConta, status, DATE_FORMAT(dtBaixa, '%Y-%m-%d %H:%i:%s'), valBaixa, "
                                    "valJuros FROM contas WHERE idConta IN (101, 103) ORDER BY idConta")));
}

// What the bank debited for a return file, by the layout tables of Bradesco's return (Manual de
// Procedimentos 4008.524.0121, version 08): the charge at 176-188 and the other expenses at
// 189-201 of every detail record, a fee-debit record's (occurrence 28) too.
Currency DebitadoPeloBanco(const char *arquivo)
{
    QFile f(Retorno(arquivo));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo;
    return LeiautesRetornoTeste::Somar(LeiautesRetornoTeste::Bradesco(), f.readAll()).debitado;
}

// The cash book holds what the bank debited for a file, once: the first run books the charge
// of every record of the file (also the 0,30 of the short-paid 102, which stays open) and its
// fee debit; once that account is mended, a reload settles it and books nothing more (the file
// was recorded by the first run); a reload that settles nothing books nothing.
TEST_F(RetornoTest, TaxasUmaVezPorArquivo)
{
    const auto livro = [] {
        return Ler(QStringLiteral("SELECT COALESCE(SUM(valor), 0) FROM livro_caixa "
                                  "WHERE historico = 'COBRANÇA TAXA BOLETO' AND tipo = 'D'"));
    };
    const Currency debitado = DebitadoPeloBanco("bradesco.ret");
    ASSERT_EQ(Currency::fromSql(QStringLiteral("7.30")), debitado);
    Carregar("bradesco.ret");
    EXPECT_EQ(QStringLiteral("R$ 7,30"), tela->lTaxa->text());
    Baixar();
    EXPECT_EQ(QStringLiteral("A"), StatusGravado(102));
    EXPECT_EQ(debitado, Currency::fromSql(livro()));
    EXPECT_EQ(QStringList({"D|7.30|01|2.01|1|1"}), TaxasGravadas());
    Exec(QStringLiteral("UPDATE contas SET valor = 79.99 WHERE idConta = 102"));
    Con()->Commit();
    Carregar("bradesco.ret");
    EXPECT_EQ(QStringLiteral("ABERTO|00000000102|102"), Grade().value(1));
    Baixar();
    EXPECT_EQ(QStringLiteral("P"), StatusGravado(102));
    EXPECT_EQ(debitado, Currency::fromSql(livro()));
    Carregar("bradesco.ret");
    Baixar();
    EXPECT_EQ(1, TaxasGravadas().size());
}

// A failure in the middle of the run (an account cancelled by another workstation after the
// file was listed) leaves nothing written and the grid as the database is.
TEST_F(RetornoTest, FalhaNoMeioNaoDeixaNada)
{
    Carregar("bradesco.ret");
    NaOutra(QStringLiteral("UPDATE contas SET status = 'C' WHERE idConta = 103"));
    const int livro = Contar(QStringLiteral("livro_caixa"));
    Baixar();
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("cancelada"))) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("A"), StatusGravado(101));
    EXPECT_EQ(livro, Contar(QStringLiteral("livro_caixa")));
    EXPECT_EQ(QStringList({"ABERTO|00000000101|101", "DIFERENÇA NOS VALORES|00000000102|102",
                           "CANCELADO|00000000103|103", "CANCELADO|00000000104|104",
                           "BAIXADO ANTERIORMENTE|00000000105|105", "DIFERENÇA NOS VALORES|00000000107|107"}),
              Grade());
    EXPECT_EQ(QStringLiteral("R$ 229,99"), tela->lAberto->text());
}

// With "Usar Data Fixa" a title without a credit date is settled on the fixed date; the box is
// saved when the screen closes.
TEST_F(RetornoTest, DataFixa)
{
    Carregar("semdata.ret");
    tela->cbDataFixa->setChecked(true);
    tela->dtpFim->setDate(QDate::currentDate().addDays(-1));
    Baixar();
    EXPECT_EQ(QStringList({"BAIXADO|00000000113|113"}), Grade());
    EXPECT_EQ(QDate::currentDate().addDays(-1).toString(Qt::ISODate),
              Ler(QStringLiteral("SELECT DATE(dtBaixa) FROM contas WHERE idConta = 113")));
    // Both questions were asked, the date one because the date is not today.
    QStringList perguntas;
    for (const ShownMessage &m : presenter->shown) {
        perguntas << m.text;
    }
    EXPECT_EQ(QStringList({"Deseja dar baixa nas contas em aberto?",
                           "A data de baixa está diferente de hoje, deseja confirmar?"}),
              perguntas);
    tela->Fechar();
    Processar();
    EXPECT_EQ(QStringLiteral("True"),
              Ler(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'InfoGeral' AND chave = 'UsarDataFixa'")));
    EXPECT_EQ(QStringLiteral("01"), Ler(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'contas' AND "
                                                       "chave = 'tipoPgtoRetornoBoleto'")));
}

// The checks before the run, in order, each with its message and nothing written.
TEST_F(RetornoTest, EscolhasAntesDaBaixa)
{
    Carregar("bradesco.ret");
    struct Passo
    {
        QComboBox *combo;
        const char *codigo;
        const char *mensagem;
    };
    const Passo passos[] = {
        {tela->cbTpPgto, "01", "Selecione uma Forma de Pagamento."},
        {tela->cbCaixa, "1", "Selecione um caixa."},
        {tela->cbCaixaTaxa, "2.01", "Selecione um conta caixa de taxa de cobrança."},
    };
    for (const Passo &p : passos) {
        QTest::mouseClick(tela->btnBaixar, Qt::LeftButton);
        EXPECT_EQ(QString::fromUtf8(p.mensagem), presenter->lastText());
        ASSERT_TRUE(Escolher(p.combo, QString::fromLatin1(p.codigo)));
    }
    // No to the question: nothing.
    presenter->answers.push_back(MsgResult::No);
    QTest::mouseClick(tela->btnBaixar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Deseja dar baixa nas contas em aberto?"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("A"), StatusGravado(101));
}

// The key M in the grid shows the bank's reasons of the current title.
TEST_F(RetornoTest, MotivoDoTitulo)
{
    Carregar("bradesco.ret");
    tela->cxGrid->setCurrentIndex(tela->cxGrid->model()->index(5, 2));
    tela->cxGrid->setFocus(Qt::OtherFocusReason);
    Processar();
    ASSERT_EQ(tela->cxGrid, QApplication::focusWidget());
    presenter->shown.clear();
    QTest::keyClick(tela->cxGrid, Qt::Key_M);
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Retorno Remessa: \nEntrada Rejeitada\n08 - Nosso número inválido\n"
                             "45 - Nome do pagador não informado\n"),
              presenter->lastText());
}

// A company with an alphanumeric CNPJ: its return file names it in letters and digits.
TEST_F(RetornoTest, CnpjAlfanumerico)
{
    QFile f(Retorno("curto.ret"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray dados = f.readAll();
    dados.replace(402 + 3, 14, "12ABC34501DE35");
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("alfa.ret"));
    QFile g(arquivo);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(dados);
    g.close();
    TfrmRetornoBancario::EscolherArquivo = [arquivo](QWidget *) { return arquivo; };
    struct Caso
    {
        const char *cnpj;
        int linhas;
    };
    const Caso casos[] = {{"12.ABC.345/01DE-35", 1}, {"12.345.678/0001-95", 0}};
    for (const Caso &c : casos) {
        Empresa.CNPJ = QString::fromLatin1(c.cnpj);
        presenter->shown.clear();
        QTest::mouseClick(tela->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(c.linhas, tela->cxGrid->model()->rowCount()) << c.cnpj;
        EXPECT_EQ(c.linhas == 0, presenter->lastText().contains(QStringLiteral("12ABC34501DE35"))) << c.cnpj;
    }
    TfrmRetornoBancario::EscolherArquivo = nullptr;
}

// The printout: nothing listed is refused; otherwise the rows and the screen's totals.
TEST_F(RetornoTest, Impressao)
{
    QTest::mouseClick(tela->findChild<QPushButton *>(QStringLiteral("BtnPrint")), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Não Existe Nenhum Retorno para Impressão"), presenter->lastText());
    Carregar("bradesco.ret");
    QStringList linhas;
    const TReportPreviewHook anterior = SetReportPreviewHook([&linhas](TReport &r, QWidget *, bool) {
        const TReportTable t = r.Table();
        for (const auto &l : t.Lines) {
            QStringList c{l.Caption};
            for (const auto &x : l.Cells) {
                c << x.Text;
            }
            linhas << c.join(QLatin1Char('|'));
        }
    });
    QTest::mouseClick(tela->findChild<QPushButton *>(QStringLiteral("BtnPrint")), Qt::LeftButton);
    SetReportPreviewHook(anterior);
    const QString tudo = linhas.join(QLatin1Char('\n'));
    EXPECT_TRUE(tudo.contains(QStringLiteral("ABERTO|JOÃO DA SILVA|002 / 010|16/03/2026|06/03/2026|R$150,00|R$0,00|"
                                             "R$0,00|R$150,00|00000000101")))
        << tudo.toStdString();
    EXPECT_TRUE(tudo.contains(QStringLiteral("Taxa: R$ 7,30"))) << tudo.toStdString();
    EXPECT_TRUE(tudo.contains(QStringLiteral("em Aberto: R$ 332,49"))) << tudo.toStdString();
}

} // namespace

} // namespace Teste_UfrmRetornoBancario
