// The boleto issue against the real schema on the private server: the bank account, the
// remittance folder and its bank sub-folder, the titles of the selected accounts, the mark on
// the accounts, the remittance number and the settings the issue saves.
#include "BoletoTeste.h"
#include "core/Exception.h"
#include "core/ProgramFolder.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UMensagens.h"
#include "database/UDefZUVO.h"
#include "finance/UEmissaoBoleto.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UEmissaoBoleto {

namespace {

using EmissaoBoletoTest = BoletoTeste::Fixture;
using BoletoTeste::Agora;

TEST_F(EmissaoBoletoTest, SemBancoNadaMuda)
{
    for (const QString &item : {QString(), QStringLiteral("- nenhum"), QStringLiteral("[99] NAO EXISTE")}) {
        auto e = Emissao(item, QStringLiteral("101"));
        EXPECT_FALSE(e->Executar());
        EXPECT_EQ(presenter->lastText(), QStringLiteral("O boleto não pode ser gerado pois nenhum banco foi informado."));
        EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Único de Boleto"));
        EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Information);
    }
    EXPECT_EQ(impressos, -1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM contas WHERE idBancoBoleto IS NOT NULL")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM configuracoes")).toInt(), 0);
}

// Bradesco: the boleto carries the account as beneficiary code, the file the bank's code; the
// agency 1234-5 splits into number and digit; interest 0,33 % a day on 150,00 is 0,495.
TEST_F(EmissaoBoletoTest, BradescoComRemessaNumerosZeroEUm)
{
    // Stored as the workstation writes them, with the decimal comma.
    SetConfig(QStringLiteral("contas"), QStringLiteral("juros"), QStringLiteral("0,33"), true, *conexao);
    SetConfig(QStringLiteral("contas"), QStringLiteral("multa"), QStringLiteral("2,00"), true, *conexao);
    auto e = Emissao(QStringLiteral("[1] BRADESCO"), QStringLiteral("102, 101"));
    e->GerarRemessa = true;
    e->CaminhoBanco = pasta->path() + QLatin1Char('/');
    QString codigoNoImpresso;
    e->Imprimir = [&](const TEmissaoBoleto &x) {
        impressos = x.Titulos.size();
        codigoNoImpresso = x.Cedente.CodigoCedente;
    };
    ASSERT_TRUE(e->Executar());
    EXPECT_EQ(e->TipoCobranca, cobBradesco);
    EXPECT_EQ(codigoNoImpresso, QStringLiteral("0012345-6"));
    EXPECT_EQ(e->Cedente.CodigoCedente, QStringLiteral("4567890"));
    EXPECT_EQ(e->Cedente.Agencia, QStringLiteral("1234"));
    EXPECT_EQ(e->Cedente.AgenciaDigito, QStringLiteral("5"));
    EXPECT_EQ(e->Cedente.Conta, QStringLiteral("0012345"));
    EXPECT_EQ(e->Cedente.ContaDigito, QStringLiteral("6"));
    ASSERT_EQ(impressos, 2);
    ASSERT_EQ(e->Titulos.size(), 2);
    const TTituloBoleto &t = e->Titulos.at(0);
    EXPECT_EQ(t.NossoNumero, QStringLiteral("101"));
    EXPECT_EQ(t.NumeroDocumento, QStringLiteral("101"));
    EXPECT_EQ(t.ValorMoraJuros, Currency::fromSql(QStringLiteral("0.495")));
    EXPECT_EQ(t.PercentualMulta, Currency(2));
    EXPECT_EQ(t.Competencia, QStringLiteral("03/2024"));
    EXPECT_EQ(e->Titulos.at(1).Competencia, QStringLiteral("04/2024"));
    EXPECT_TRUE(t.Aceite);
    EXPECT_EQ(t.EspecieDoc, QStringLiteral("DM"));
    EXPECT_EQ(t.LocalPagamento, QStringLiteral("Pagavel preferencialmente nas agências Bradesco"));
    EXPECT_EQ(t.Mensagem, (QStringList{QStringLiteral("COMPETENCIA: 03/2024"), QStringLiteral("Não receber após 30 dias")}));
    EXPECT_EQ(t.Sacado.NomeSacado, QStringLiteral("Maria da Silva"));
    EXPECT_FALSE(t.Sacado.Juridica);
    EXPECT_EQ(t.Sacado.Cidade, QStringLiteral("São Paulo"));
    EXPECT_EQ(t.DataDocumento, QDate(2026, 3, 1));
    EXPECT_EQ(t.DataProcessamento, Agora);
    // The itemised lines of the single boleto, 92 characters under the two fixed lines.
    ASSERT_EQ(t.Detalhamento.size(), 4);
    EXPECT_EQ(t.Detalhamento.at(0), TEmissaoBoleto::CabecalhoDetalhamento().at(0));
    for (const QString &l : t.Detalhamento) {
        EXPECT_EQ(l.size(), 92) << l.toStdString();
    }
    const QString sep = QLocale::system().decimalPoint();
    EXPECT_EQ(t.Detalhamento.at(2), QStringLiteral("0001   ") + QStringLiteral("Banho e tosa").leftJustified(52) +
                                        QStringLiteral("   ") + QStringLiteral("    2") + sep + QStringLiteral("00") +
                                        QStringLiteral("   ") + QStringLiteral("  50") + sep + QStringLiteral("00") +
                                        QStringLiteral("   ") + QStringLiteral("   100") + sep + QStringLiteral("00"));
    // The alphanumeric CNPJ payer: a company.
    EXPECT_TRUE(e->Titulos.at(1).Sacado.Juridica);
    EXPECT_EQ(e->Titulos.at(1).Sacado.CNPJCPF, QStringLiteral("12.abc.345/01de-35"));
    EXPECT_EQ(Marcadas(1), 2);

    // The remittance: number 0, into <folder>/Remessa/237/, CR LF lines of 400.
    EXPECT_EQ(e->NumeroRemessa, 0);
    EXPECT_EQ(e->DirArqRemessa, QDir::cleanPath(pasta->filePath(QStringLiteral("Remessa/237"))) + QLatin1Char('/'));
    EXPECT_EQ(e->ArqRemessa, QStringLiteral("CB020301.REM"));
    QFile f(e->DirArqRemessa + e->ArqRemessa);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_TRUE(linhas.last().isEmpty());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(linhas.at(i).size(), 401);
        EXPECT_TRUE(linhas.at(i).endsWith('\r'));
    }
    EXPECT_EQ(linhas.at(0).mid(26, 20), QByteArray("00000000000004567890"));
    EXPECT_EQ(linhas.at(0).mid(110, 7), QByteArray("0000000"));
    EXPECT_EQ(linhas.at(1).mid(160, 13), QByteArray("0000000000050"));
    EXPECT_EQ(linhas.at(2).mid(220, 14), QByteArray("12ABC34501DE35"));
    EXPECT_EQ(Config("NumeroRemessa"), QStringLiteral("1"));
    EXPECT_EQ(Config("CaminhoBoletoBanco"), pasta->path() + QLatin1Char('/'));
    EXPECT_EQ(Config("GerarRemessa"), QStringLiteral("True"));

    // The next file carries 1; one number is spent per file.
    auto e2 = Emissao(QStringLiteral("[1] BRADESCO"), QStringLiteral("101"));
    e2->GerarRemessa = true;
    e2->CaminhoBanco = pasta->path() + QLatin1Char('/');
    ASSERT_TRUE(e2->Executar());
    EXPECT_EQ(e2->NumeroRemessa, 1);
    EXPECT_EQ(e2->ArqRemessa, QStringLiteral("CB020302.REM"));
    EXPECT_EQ(Config("NumeroRemessa"), QStringLiteral("2"));
}

TEST_F(EmissaoBoletoTest, PastaVaziaAusenteOuCriada)
{
    // Empty: no remittance, and the unticked box is saved.
    auto vazia = Emissao(QStringLiteral("[1] BRADESCO"), QStringLiteral("101"));
    vazia->GerarRemessa = true;
    ASSERT_TRUE(vazia->Executar());
    EXPECT_FALSE(vazia->GerarRemessa);
    EXPECT_TRUE(vazia->ArqRemessa.isEmpty());
    EXPECT_TRUE(vazia->DirArqRemessa.isEmpty());
    EXPECT_EQ(Config("GerarRemessa"), QStringLiteral("False"));
    EXPECT_TRUE(Config("NumeroRemessa").isEmpty());

    // Missing: the program's folder takes its place; the setting keeps the folder as chosen.
    const QString ausente = pasta->filePath(QStringLiteral("nao/existe/"));
    auto falta = Emissao(QStringLiteral("[1] BRADESCO"), QStringLiteral("101"));
    falta->GerarRemessa = true;
    falta->CaminhoBanco = ausente;
    ASSERT_TRUE(falta->Executar());
    EXPECT_EQ(falta->DirArqRemessa, QDir::cleanPath(ProgramFolder() + QStringLiteral("Remessa/237")) + QLatin1Char('/'));
    EXPECT_TRUE(QFile::exists(falta->DirArqRemessa + falta->ArqRemessa));
    EXPECT_FALSE(QDir(ausente).exists());
    EXPECT_EQ(Config("CaminhoBoletoBanco"), ausente);

    // Existing without the bank's sub-folder: created.
    EXPECT_FALSE(QDir(pasta->filePath(QStringLiteral("Remessa"))).exists());
    auto criada = Emissao(QStringLiteral("[2] CAIXA"), QStringLiteral("101"));
    criada->GerarRemessa = true;
    criada->CaminhoBanco = pasta->path();
    ASSERT_TRUE(criada->Executar());
    EXPECT_TRUE(QDir(pasta->filePath(QStringLiteral("Remessa/104"))).exists());
    EXPECT_EQ(criada->LayoutRemessa, c240);
    EXPECT_EQ(criada->TipoCobranca, cobCaixaEconomica);
    // Without "-" the agency is the whole text and its digit is empty.
    EXPECT_EQ(criada->Cedente.Agencia, QStringLiteral("1234"));
    EXPECT_TRUE(criada->Cedente.AgenciaDigito.isEmpty());
    EXPECT_EQ(criada->Titulos.at(0).LocalPagamento, QStringLiteral("PREFERENCIALMENTE NAS CASAS LOTÉRICAS ATÉ O VALOR LIMITE"));
    QFile f(criada->DirArqRemessa + criada->ArqRemessa);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readLine().size(), 242);
}

// A bank code that is not a number never becomes part of a path.
TEST_F(EmissaoBoletoTest, CodigoDoBancoSomenteNumeros)
{
    auto e = Emissao(QStringLiteral("[6] CAMINHO"), QStringLiteral("101"));
    e->GerarRemessa = true;
    e->CaminhoBanco = pasta->path();
    EXPECT_THROW(e->Executar(), Exception);
    EXPECT_EQ(Marcadas(6), 0);
    EXPECT_FALSE(QDir(pasta->filePath(QStringLiteral("Remessa"))).exists());
    EXPECT_FALSE(QDir(pasta->filePath(QStringLiteral("237"))).exists());
}

TEST_F(EmissaoBoletoTest, CpfCnpjInvalidoParaTudo)
{
    for (const char *ids : {"101,103", "104"}) {
        auto e = Emissao(QStringLiteral("[1] BRADESCO"), QLatin1String(ids));
        e->GerarRemessa = true;
        e->CaminhoBanco = pasta->path();
        EXPECT_FALSE(e->Executar());
        EXPECT_EQ(presenter->lastText(), QStringLiteral("O boleto não pode ser gerado pois CPF/CNPJ do Sacado é inválido."));
        EXPECT_EQ(impressos, -1);
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM contas WHERE idBancoBoleto IS NOT NULL")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM configuracoes")).toInt(), 0);
    EXPECT_TRUE(QDir(pasta->filePath(QStringLiteral("Remessa/237"))).entryList(QDir::Files).isEmpty());
}

// The ids are whole numbers, each bound on its own: anything else is refused.
TEST_F(EmissaoBoletoTest, IdsSomenteNumeros)
{
    auto e = Emissao(QStringLiteral("[1] BRADESCO"), QStringLiteral("101) OR (1=1"));
    EXPECT_THROW(e->Executar(), Exception);
    EXPECT_EQ(Marcadas(1), 0);
    auto vazio = Emissao(QStringLiteral("[1] BRADESCO"), QString());
    ASSERT_TRUE(vazio->Executar());
    EXPECT_EQ(impressos, 0);
}

// The chosen accounts in any order, repeated, in runs of consecutive keys or alone: the titles,
// their itemised lines and the marks are those of exactly the chosen open accounts.
TEST_F(EmissaoBoletoTest, ContasEscolhidasEmSequenciasOuSoltas)
{
    Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, "
                        "codContasCaixa, idCaixa, dtLancamento, dtVencimento, valor, codTipoPg, dtUltimaAlteracao) "
                        "SELECT seq, '-', 'C', IF(seq = 113, 'P', 'A'), 1, 1, 1, '1.01', 7, '2026-03-01 10:00:00', "
                        "'2026-04-16', seq, 'BO', NOW() FROM seq_110_to_132"));
    Exec(QStringLiteral("INSERT INTO descriminacao (idConta, idItem, nome, qtde, valUn, vTotal) VALUES "
                        "(112, 1, 'Vacina', 1, 112, 112), (131, 1, 'Fora da escolha', 1, 131, 131)"));
    conexao->Commit();
    struct Caso
    {
        const char *ids;
        QList<qint64> titulos;
    };
    const Caso casos[] = {
        {"120, 110, 111, 112, 112, 130, 114, 113, 132, 101", {101, 110, 111, 112, 114, 120, 130, 132}},
        {"111,110", {110, 111}},
        {"112,110,111", {110, 111, 112}},
        {"132", {132}},
        {"110,111,112,114,115,116,118", {110, 111, 112, 114, 115, 116, 118}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ids);
        Exec(QStringLiteral("UPDATE contas SET idBancoBoleto = NULL"));
        conexao->Commit();
        auto e = Emissao(QStringLiteral("[1] BRADESCO"), QLatin1String(c.ids));
        ASSERT_TRUE(e->Executar());
        EXPECT_EQ(e->IdsContas, c.titulos);
        ASSERT_EQ(e->Titulos.size(), c.titulos.size());
        for (qsizetype i = 0; i < c.titulos.size(); ++i) {
            const qint64 id = c.titulos.at(i);
            EXPECT_EQ(e->Titulos.at(i).NumeroDocumento, QString::number(id));
            // Two heading lines over each account's own itemised lines.
            const qsizetype linhas = id == 101 ? 4 : id == 112 ? 3 : 0;
            EXPECT_EQ(e->Titulos.at(i).Detalhamento.size(), linhas) << id;
        }
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT idConta FROM contas WHERE idBancoBoleto = 1 ORDER BY idConta")));
        QList<qint64> marcadas;
        while (q.next()) {
            marcadas << q.value(0).toLongLong();
        }
        EXPECT_EQ(marcadas, c.titulos);
    }
}

TEST_F(EmissaoBoletoTest, BancosSemLeiauteRecusadosAntesDeMarcar)
{
    struct Case
    {
        const char *item;
        const char *mensagem;
    };
    const Case cases[] = {
        {"[3] NORDESTE", "O boleto não pode ser gerado pois o leiaute de boleto do Banco do Nordeste não está disponível."},
        {"[4] HSBC", "O boleto não pode ser gerado pois o leiaute de boleto do HSBC não está disponível."},
        {"[5] CAIXA SICOB",
         "O boleto não pode ser gerado pois o leiaute de boleto do Caixa Econômica Federal (SICOB) não está disponível."},
    };
    for (const Case &c : cases) {
        auto e = Emissao(QLatin1String(c.item), QStringLiteral("101"));
        try {
            e->Executar();
            ADD_FAILURE() << c.item;
        } catch (const Exception &x) {
            EXPECT_EQ(x.message(), QString::fromUtf8(c.mensagem));
        }
    }
    EXPECT_EQ(impressos, -1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM contas WHERE idBancoBoleto IS NOT NULL")).toInt(), 0);
}

// A remittance that fails after the accounts were marked keeps them marked but saves neither
// the number nor the folder, and leaves no partial file.
// A remittance that cannot be made, because the bank's file cannot carry a value (a
// transmission code with letters) or because the file cannot be written (every name the bank
// allows for the day is taken), stops the issue before anything is marked, saved or printed.
TEST_F(EmissaoBoletoTest, RemessaQueFalhaNadaMarcaNemImprime)
{
    Exec(QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao, codBanco, layout, agencia, conta, "
                        "codigoCedente, convenio, carteira, modalidade, aceite, razaoSocial, cnpj) VALUES "
                        "(8, 'B', 'SANTANDER', '033', 0, '1234-5', '01300123-4', '1234567', 'ABC', '101', '', 'N', "
                        "'Pet Feliz Ltda', '11.222.333/0001-81')"));
    conexao->Commit();
    struct Caso
    {
        const char *banco;
        int idCaixa;
        bool ocupar;
    };
    for (const Caso &c : {Caso{"[8] SANTANDER", 8, false}, Caso{"[1] BRADESCO", 1, true}}) {
        SCOPED_TRACE(c.banco);
        impressos = -1;
        if (c.ocupar) {
            const QString dir = pasta->filePath(QStringLiteral("Remessa/237"));
            ASSERT_TRUE(QDir().mkpath(dir));
            for (int i = 1; i <= 99; ++i) {
                QFile f(QDir(dir).filePath(QStringLiteral("CB0203%1.REM").arg(i, 2, 10, QLatin1Char('0'))));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
        }
        auto e = Emissao(QLatin1String(c.banco), QStringLiteral("101,102"));
        e->GerarRemessa = true;
        e->CaminhoBanco = pasta->path();
        EXPECT_THROW(e->Executar(), Exception);
        EXPECT_EQ(impressos, -1);
        EXPECT_EQ(Marcadas(c.idCaixa), 0);
        EXPECT_TRUE(Config("NumeroRemessa").isEmpty());
        EXPECT_TRUE(Config("CaminhoBoletoBanco").isEmpty());
        EXPECT_TRUE(Config("GerarRemessa").isEmpty());
    }
    EXPECT_EQ(QDir(pasta->filePath(QStringLiteral("Remessa/237"))).entryList(QDir::Files).size(), 99);
    EXPECT_TRUE(QDir(pasta->filePath(QStringLiteral("Remessa/033"))).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM remessas_boleto")).toInt(), 0);
}

// Boletos are issued only for open accounts: a paid or cancelled one among the chosen ones, or
// among the sale's instalments, is left out and not marked.
TEST_F(EmissaoBoletoTest, SomenteContasEmAberto)
{
    Exec(QStringLiteral("UPDATE contas SET status = 'P' WHERE idConta IN (102, 106)"));
    Exec(QStringLiteral("UPDATE contas SET status = 'C' WHERE idConta = 103"));
    conexao->Commit();
    auto e = Emissao(QStringLiteral("[1] BRADESCO"), QStringLiteral("101,102,103"));
    ASSERT_TRUE(e->Executar());
    EXPECT_EQ(e->IdsContas, (QList<qint64>{101}));
    EXPECT_EQ(impressos, 1);
    EXPECT_EQ(Marcadas(1), 1);

    auto carne = Emissao(QStringLiteral("[2] CAIXA"), QString());
    carne->Selecao = TEmissaoBoleto::sCarne;
    carne->TipoOrigem = QStringLiteral("MOV");
    carne->IdOrigem = QStringLiteral("77");
    ASSERT_TRUE(carne->Executar());
    EXPECT_EQ(carne->IdsContas, (QList<qint64>{105}));
    EXPECT_EQ(Marcadas(2), 1);
}

// Two workstations issue at once: while another one holds the remittance number (it took 6 and
// will store 7), this one waits for it and writes number 7; it never reads 6 again.
TEST_F(EmissaoBoletoTest, DuasEstacoesNuncaUmNumero)
{
    auto outra = MakeTestConexao();
    outra->Database = schema;
    outra->Connect();
    {
        QSqlQuery q(outra->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES "
                                          "('InfoGeral', 'NumeroRemessa', '6') ON DUPLICATE KEY UPDATE valor = '6'")));
        outra->Commit();
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'InfoGeral' AND "
                                          "chave = 'NumeroRemessa' FOR UPDATE")));
    }
    int numero = -1;
    QString erro;
    const QString banco = schema;
    const QString caminho = pasta->path();
    std::unique_ptr<QThread> estacao(QThread::create([&] {
        try {
            auto c = MakeTestConexao();
            c->Database = banco;
            c->Connect();
            TEmissaoBoleto e(*c);
            e.Caption = QStringLiteral("Único de Boleto");
            e.BancoItem = QStringLiteral("[1] BRADESCO");
            e.IDs = QStringLiteral("101");
            e.GerarRemessa = true;
            e.CaminhoBanco = caminho;
            e.Agora = [] { return Agora; };
            e.Executar();
            numero = e.NumeroRemessa;
        } catch (const Exception &x) {
            erro = x.message();
        }
    }));
    estacao->start();
    // Until this workstation waits for the number's row.
    QSqlDatabase observador = TestDb::SchemaConnection(QStringLiteral("bol_observador"), schema);
    for (;;) {
        QSqlQuery q(observador);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1' AND "
                                          "ID <> CONNECTION_ID() AND INFO LIKE '%configuracoes%'")
                               .arg(schema)));
        if ((q.next() && q.value(0).toInt() > 0) || estacao->isFinished()) {
            break;
        }
        QThread::msleep(20);
    }
    {
        QSqlQuery q(outra->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE configuracoes SET valor = '7' WHERE grupo = 'InfoGeral' AND "
                                          "chave = 'NumeroRemessa'")));
        outra->Commit();
    }
    estacao->wait();
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(numero, 7);
    conexao->Commit();
    EXPECT_EQ(Config("NumeroRemessa"), QStringLiteral("8"));
    outra->Disconnect();
}

// The banks that name a file by its place among the day's files take that place from the
// database: a second workstation with a folder of its own, and a folder emptied after the
// upload, still get the day's next name, never the first one again (Bradesco "CBDDMMnn.REM";
// Sicredi ".CRM", then ".RM2"); a new day starts again from the first.
TEST_F(EmissaoBoletoTest, NomeDoDiaVemDoBancoDeDados)
{
    Exec(QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao, codBanco, layout, agencia, conta, "
                        "codigoCedente, convenio, carteira, modalidade, aceite, razaoSocial, cnpj) VALUES "
                        "(9, 'B', 'SICREDI', '748', 0, '0710-07', '12345', '12345', '', '1', '', 'N', "
                        "'Pet Feliz Ltda', '11.222.333/0001-81')"));
    conexao->Commit();
    auto outra = MakeTestConexao();
    outra->Database = schema;
    outra->Connect();
    QTemporaryDir pastaOutra;
    QDateTime quando = Agora;
    auto emitir = [&](TConexao &c, const QString &banco, const QString &caminho) {
        TEmissaoBoleto e(c);
        e.Caption = QStringLiteral("Único de Boleto");
        e.BancoItem = banco;
        e.IDs = QStringLiteral("101");
        e.GerarRemessa = true;
        e.CaminhoBanco = caminho;
        e.Agora = [&] { return quando; };
        EXPECT_TRUE(e.Executar());
        EXPECT_TRUE(QFile::exists(e.DirArqRemessa + e.ArqRemessa)) << e.ArqRemessa.toStdString();
        return e.ArqRemessa;
    };
    const QString bradesco = QStringLiteral("[1] BRADESCO"), sicredi = QStringLiteral("[9] SICREDI");
    EXPECT_EQ(emitir(*conexao, bradesco, pasta->path()), QStringLiteral("CB020301.REM"));
    EXPECT_EQ(emitir(*outra, bradesco, pastaOutra.path()), QStringLiteral("CB020302.REM"));
    // The upload took the first workstation's file away.
    ASSERT_TRUE(QDir(pasta->filePath(QStringLiteral("Remessa/237"))).removeRecursively());
    EXPECT_EQ(emitir(*conexao, bradesco, pasta->path()), QStringLiteral("CB020303.REM"));
    EXPECT_EQ(emitir(*outra, sicredi, pastaOutra.path()), QStringLiteral("12345302.CRM"));
    EXPECT_EQ(emitir(*conexao, sicredi, pasta->path()), QStringLiteral("12345302.RM2"));
    // A bank whose name carries the remittance number keeps its plain name on the day's second file.
    const QString caixa = QStringLiteral("[2] CAIXA");
    EXPECT_EQ(emitir(*conexao, caixa, pasta->path()), QStringLiteral("104_20260302_000005.REM"));
    EXPECT_EQ(emitir(*outra, caixa, pastaOutra.path()), QStringLiteral("104_20260302_000006.REM"));
    quando = Agora.addDays(1);
    EXPECT_EQ(emitir(*conexao, bradesco, pasta->path()), QStringLiteral("CB030301.REM"));
    conexao->Commit();
    EXPECT_EQ(Valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(numero, ':', idCaixa, ':', sequenciaDia, ':', arquivo) "
                                   "ORDER BY idRemessa SEPARATOR ' ') FROM remessas_boleto"))
                  .toString(),
              QStringLiteral("0:1:1:CB020301.REM 1:1:2:CB020302.REM 2:1:3:CB020303.REM 3:9:1:12345302.CRM "
                             "4:9:2:12345302.RM2 5:2:1:104_20260302_000005.REM 6:2:2:104_20260302_000006.REM "
                             "7:1:1:CB030301.REM"));
    outra->Disconnect();
}

TEST_F(EmissaoBoletoTest, CarneDaVenda)
{
    auto e = Emissao(QStringLiteral("[2] CAIXA"), QString());
    e->Caption = QStringLiteral("Carnê de Boleto");
    e->Selecao = TEmissaoBoleto::sCarne;
    e->TipoOrigem = QStringLiteral("MOV");
    e->IdOrigem = QStringLiteral("77");
    e->Layout = lCarne;
    ASSERT_TRUE(e->Executar());
    ASSERT_EQ(e->Titulos.size(), 2);
    EXPECT_EQ(e->IdsContas, (QList<qint64>{105, 106}));
    EXPECT_EQ(e->Titulos.at(0).Sacado.NomeSacado, QStringLiteral("1-Maria da Silva"));
    EXPECT_EQ(e->Titulos.at(1).Parcela, 2);
    EXPECT_EQ(e->Titulos.at(1).TotalParcelas, 2);
    EXPECT_EQ(e->Titulos.at(0).Mensagem,
              (QStringList{QStringLiteral("Venda 77"), QString(), QStringLiteral(" Venda: 77")}));
    EXPECT_TRUE(e->Titulos.at(0).Detalhamento.isEmpty());
    // Settings absent: no fine and no interest.
    EXPECT_TRUE(e->Titulos.at(0).PercentualMulta.isZero());
    EXPECT_TRUE(e->Titulos.at(0).ValorMoraJuros.isZero());
    EXPECT_EQ(Marcadas(2), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT idBancoBoleto FROM contas WHERE idConta = 107")).isNull(), true);
}

} // namespace

} // namespace Teste_UEmissaoBoleto
