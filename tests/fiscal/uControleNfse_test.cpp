// The service-invoice exchange against the test server: free numbers from authorisation files,
// numbers given to the items, batches by month and by the 999-line limit, the return file
// reconciled; the failures that must leave nothing behind, and two workstations numbering at once.
#include "ConexaoTeste.h"
#include "FiscalTeste.h"
#include "ModeloTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDefGrupoServicos.h"
#include "fiscal/uControleNfse.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace Teste_uControleNfse {

namespace {

QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_nfse");
}

void Definir(TDB &db)
{
    FiscalTeste::DefinirTabelas(db);
    DefRps(db);
}

QString U(const char *texto)
{
    return QString::fromUtf8(texto);
}

struct Rotulo : INfseRotulo
{
    QStringList textos;
    void SetText(const QString &texto) override { textos << texto; }
};

struct Barra : INfseBarra
{
    int maximo = -1;
    int passos = 0;
    void Configurar(int, int max, int) override { maximo = max; }
    void Avancar() override { ++passos; }
};

// Answers Yes to every question, from any thread.
class SempreSim : public TMessagePresenter
{
public:
    int messageBox(const QString &, const QString &, int) override { return MsgResult::Yes; }
    int timedMessage(const QString &, const QString &, unsigned, const QFont *, int, bool) override
    {
        return MsgResult::Yes;
    }
    bool passwordQuery(const QString &, const QString &, QString &) override { return false; }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
};

// The line of a return file for one RPS: 49 fields, the taker that of person 10.
QString LinhaRetorno(int nfse, int rps, const char *codVer, const char *liquido)
{
    const QStringList c = {QStringLiteral("N"),
                           QString::number(nfse),
                           QStringLiteral("1"),
                           QLatin1String(codVer),
                           QString::number(rps),
                           QStringLiteral("2026-03-10"),
                           QStringLiteral("03/2026"),
                           QStringLiteral("11222333000181"),
                           QStringLiteral("ACME PET LTDA"),
                           QString(),
                           QStringLiteral("RUA DAS FLORES"),
                           QStringLiteral("100"),
                           QStringLiteral("SALA 1"),
                           QStringLiteral("JARDIM PAULISTA"),
                           QStringLiteral("01310100"),
                           QStringLiteral("3550308"),
                           QStringLiteral("35"),
                           QStringLiteral("33334444"),
                           QStringLiteral("contato@acme.com.br"),
                           QStringLiteral("9609208"),
                           QStringLiteral("1401"),
                           QStringLiteral("1"),
                           QStringLiteral("50.00"),
                           QStringLiteral("50.00"),
                           QStringLiteral("BANHO E TOSA"),
                           QStringLiteral("AV PAULISTA 1000"),
                           QStringLiteral("3550308"),
                           QStringLiteral("35"),
                           QStringLiteral("0.33"),
                           QStringLiteral("1.52"),
                           QStringLiteral("0.00"),
                           QStringLiteral("0.00"),
                           QStringLiteral("1.85"),
                           QStringLiteral("0.00"),
                           QStringLiteral("2.00"),
                           QStringLiteral("0.00"),
                           QStringLiteral("2"),
                           QLatin1String(liquido),
                           QStringLiteral("1"),
                           QStringLiteral("7"),
                           QStringLiteral("1"),
                           QStringLiteral("0.00"),
                           QStringLiteral("48.00"),
                           QStringLiteral("5.00"),
                           QStringLiteral("2.40"),
                           QStringLiteral("OBS"),
                           QStringLiteral("1"),
                           QString(),
                           QString()};
    EXPECT_EQ(49, c.size());
    return c.join(QLatin1Char('|'));
}

class NfseTest : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override { CriarModeloTeste(Schema(), Definir); }

    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (!conexao) {
            return;
        }
        outra = TestDb::SchemaConnection(QStringLiteral("nfse_outra"), Schema());
        for (const char *t : {"servicos_itens", "servicos", "rps", "produtos", "pessoas", "cidades"}) {
            TestDb::ExecOn(outra, QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        TestDb::ExecOn(outra, QStringLiteral("INSERT INTO cidades (codCidade, uf, cidade) VALUES "
                                             "('3550308', 'SP', 'SAO PAULO'), ('3304557', 'RJ', 'RIO DE JANEIRO')"));
        TestDb::ExecOn(outra,
                       QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo, cpfCnpj, logradouro, numero, "
                                      "complemento, bairro, cep, codCidade, tel, email) VALUES "
                                      "(10, 'ACME PET LTDA', 'J', '11.222.333/0001-81', 'RUA DAS FLORES', '100', "
                                      "'SALA 1', 'JARDIM PAULISTA', '01310-100', '3550308', '(11)3333-4444', "
                                      "'contato@acme.com.br'),"
                                      "(11, 'JOSE', 'F', '5299822472', 'RUA B', '1', '', 'CENTRO', '20000000', "
                                      "'3304557', '', ''),"
                                      "(12, 'MARIA', 'F', '529.982.247-25', 'RUA C', '2', '', 'CENTRO', '20000-000', "
                                      "'3304557', '2122223333', '')"));
        TestDb::ExecOn(outra, QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, codServico, "
                                             "idCnae, pSN) VALUES (1, 1, 'BANHO E TOSA', '1401', 9609208, 2.5)"));
        presenter = &ScriptedPresenter::Install();
        ASSERT_TRUE(pasta.isValid());
        controle = std::make_unique<TControleNfse>(conexao.get());
        controle->SetDisplayLabel(&rotulo);
        controle->SetProgressBar(&barra);
        TEmpresa &p = controle->Prestador();
        p.CodCidade = QStringLiteral("3550308");
        p.Logradouro = QStringLiteral("AV PAULISTA 1000");
        p.CRT = 1;
        p.TributacaoIss = 6;
        p.PastaISS = pasta.path();
    }

    // A document of `itens` items of product 1 (valUn 50, qtde 1); numbered from `primeiroRps`
    // on (codes "CODE" and the number) when above 0, without numbers otherwise.
    void Documento(int id, const char *dtEmissao, int itens, int primeiroRps = 0, int pessoa = 10)
    {
        TestDb::ExecOn(
            outra, QStringLiteral("INSERT INTO servicos (idServico, idPessoa, dtEmissao, statusRps, "
                                  "cancelado, issRetido) VALUES (%1, %2, %3, 'A', 'N', 'N')")
                       .arg(id)
                       .arg(pessoa)
                       .arg(dtEmissao ? QStringLiteral("'%1'").arg(QLatin1String(dtEmissao)) : QStringLiteral("NULL")));
        const QString numero =
            primeiroRps > 0 ? QStringLiteral("%1 + seq - 1").arg(primeiroRps) : QStringLiteral("NULL");
        const QString codigo = primeiroRps > 0
                                   ? QStringLiteral("CONCAT('CODE', LPAD(%1 + seq - 1, 4, '0'))").arg(primeiroRps)
                                   : QStringLiteral("NULL");
        TestDb::ExecOn(outra, QStringLiteral("INSERT INTO servicos_itens (idServico, idItem, idProduto, valUn, qtde, "
                                             "vPIS, vCOFINS, numRps, codVerRps) SELECT %1, seq, 1, 50, 1, 0.33, "
                                             "1.52, %2, %3 FROM seq_1_to_%4")
                                  .arg(id)
                                  .arg(numero, codigo)
                                  .arg(itens));
    }

    void Rps(int de, int ate, const char *disponivel)
    {
        TestDb::ExecOn(outra, QStringLiteral("INSERT INTO rps (numero, codVer, disponivel) SELECT seq, "
                                             "CONCAT('CODE', LPAD(seq, 4, '0')), '%3' FROM seq_%1_to_%2")
                                  .arg(de)
                                  .arg(ate)
                                  .arg(QLatin1String(disponivel)));
    }

    // What another workstation sees (committed work only).
    QString Texto(const QString &sql)
    {
        QSqlQuery q(outra);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        if (!q.next()) {
            return QStringLiteral("<none>");
        }
        return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
    }

    QString Estados()
    {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(statusRps ORDER BY idServico SEPARATOR '') FROM servicos"));
    }

    QString Arquivo(const QString &nome, const QStringList &linhas, const QByteArray &inicio = QByteArray())
    {
        const QString caminho = entrada.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inicio + linhas.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        return caminho;
    }

    QStringList Pasta() { return QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden); }

    QStringList LinhasLote(const QString &nome, QByteArray *bytes = nullptr)
    {
        QFile f(QDir(pasta.path()).filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        const QByteArray b = f.readAll();
        if (bytes) {
            *bytes = b;
        }
        QStringList l = QString::fromUtf8(b.mid(3)).split(QStringLiteral("\r\n"));
        EXPECT_EQ(QString(), l.last()); // every line ends with CR LF
        l.removeLast();
        return l;
    }

    QSqlDatabase outra;
    ScriptedPresenter *presenter = nullptr;
    QTemporaryDir pasta;
    QTemporaryDir entrada;
    Rotulo rotulo;
    Barra barra;
    std::unique_ptr<TControleNfse> controle;
};

TEST_F(NfseTest, NumbersBatchesAndReturn)
{
    Rps(1, 4, "S");
    Rps(90, 90, "N");
    // Ten numbers: 90 and 1 known already, 5 and 6 twice.
    const QString autorizacao1 =
        Arquivo(QStringLiteral("aut1.txt"),
                {QStringLiteral("H|1.0|PROT0001|2026-03-01|5|10"), QStringLiteral("R|90|CODE0090"),
                 QStringLiteral("R|1|CODE0001"), QStringLiteral("R|5|CODE0005"), QStringLiteral("R|6|CODE0006"),
                 QStringLiteral("R|7|CODE0007"), QStringLiteral("R|8|CODE0008"), QStringLiteral("R|9|CODE0009"),
                 QStringLiteral("R|10|CODE0010"), QStringLiteral("R|5|CODE0005"), QStringLiteral("R|6|CODE0006")});
    EXPECT_EQ(8, controle->ObterRPS(autorizacao1));
    EXPECT_EQ(QStringLiteral("10"), Texto(QStringLiteral("SELECT COUNT(*) FROM rps WHERE disponivel = 'S'")));
    EXPECT_EQ(QStringLiteral("N"), Texto(QStringLiteral("SELECT disponivel FROM rps WHERE numero = 90")));
    EXPECT_TRUE(rotulo.textos.contains(U("Gravação concluída.")));
    EXPECT_FALSE(rotulo.textos.contains(U("Quantidade de campos do cabeçalho diverge do especificado")));
    EXPECT_EQ(18, barra.passos); // ten lines read, eight numbers written
    // The same file again brings nothing new.
    EXPECT_EQ(0, controle->ObterRPS(autorizacao1));

    // March: documents 1 and 2, 6 and 5 items; April: document 3. Eleven items, ten free numbers.
    Documento(1, "2026-03-05", 6);
    Documento(2, "2026-03-20", 5);
    controle->AtribuirRPS(QString());
    EXPECT_EQ(QStringLiteral("Quantidade insuficiente de RPS"), rotulo.textos.last());
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(numRps) FROM servicos_itens")));
    // From a service screen, which hands in no label, the shortage says nothing.
    controle->SetDisplayLabel(nullptr);
    controle->AtribuirRPS(QString());
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(numRps) FROM servicos_itens")));
    controle->SetDisplayLabel(&rotulo);

    EXPECT_EQ(
        10, controle->ObterRPS(Arquivo(
                QStringLiteral("aut2.txt"),
                {QStringLiteral("H|1.0|PROT0002|2026-03-02|11|10"), QStringLiteral("R|11|CODE0011"),
                 QStringLiteral("R|12|CODE0012"), QStringLiteral("R|13|CODE0013"), QStringLiteral("R|14|CODE0014"),
                 QStringLiteral("R|15|CODE0015"), QStringLiteral("R|16|CODE0016"), QStringLiteral("R|17|CODE0017"),
                 QStringLiteral("R|18|CODE0018"), QStringLiteral("R|19|CODE0019"), QStringLiteral("R|20|CODE0020")})));
    controle->AtribuirRPS(QString());
    EXPECT_TRUE(presenter->shown.isEmpty()); // no question without a document
    EXPECT_EQ(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11"),
              Texto(QStringLiteral("SELECT GROUP_CONCAT(numRps ORDER BY idServico, idItem) FROM servicos_itens")));
    EXPECT_EQ(QStringLiteral("CODE0005"),
              Texto(QStringLiteral("SELECT codVerRps FROM servicos_itens WHERE idServico = 1 AND idItem = 5")));
    EXPECT_EQ(QStringLiteral("11"),
              Texto(QStringLiteral("SELECT COUNT(*) FROM rps WHERE disponivel = 'N' AND numero < 90")));
    EXPECT_EQ(U("Atribuição concluída"), rotulo.textos.last());

    // One document, after the question: No leaves it, Yes numbers it.
    Documento(3, "2026-04-02", 2);
    presenter->answers = {MsgResult::No};
    controle->AtribuirRPS(QStringLiteral("3"));
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(U("Deseja atribuir RPSs aos serviços selecionados?"), presenter->shown[0].text);
    EXPECT_EQ(QStringLiteral("NFSe"), presenter->shown[0].caption);
    EXPECT_EQ(QStringLiteral("0"),
              Texto(QStringLiteral("SELECT COUNT(numRps) FROM servicos_itens WHERE idServico = 3")));
    presenter->answers = {MsgResult::Yes};
    controle->AtribuirRPS(QStringLiteral("3"));
    EXPECT_EQ(
        QStringLiteral("12,13"),
        Texto(QStringLiteral("SELECT GROUP_CONCAT(numRps ORDER BY idItem) FROM servicos_itens WHERE idServico = 3")));

    // A cancelled item goes as a "C" line and still counts.
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos_itens SET cancelado = 'S', motivoCancelamento = "
                                         "'ERRO DE DIGITACAO' WHERE idServico = 1 AND idItem = 3"));
    EXPECT_EQ(11, controle->EnviarLoteRPS(QString()));
    EXPECT_EQ(QStringLiteral("EEA"), Estados());
    EXPECT_EQ(QStringList{QStringLiteral("RPS_de_0000001_a_0000011.txt")}, Pasta()); // no temporary file left
    QByteArray bytes;
    const QStringList lote = LinhasLote(QStringLiteral("RPS_de_0000001_a_0000011.txt"), &bytes);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    ASSERT_EQ(12, lote.size());
    EXPECT_EQ(QStringLiteral("A|1.0.0|2026-03-05|2026-03-20|11|P"), lote[0]);
    EXPECT_EQ(QStringLiteral("N|1|CODE0001|2026-03-05|11222333000181|ACME PET LTDA||RUA DAS FLORES|100|SALA 1|"
                             "JARDIM PAULISTA|01310100|3550308|35|33334444|contato@acme.com.br|9609208|1401|1|50.00|"
                             "BANHO E TOSA|AV PAULISTA 1000|3550308|35|0.33|1.52|0.00|0.00|0.00|0.00|0.00|0.00|0.00|"
                             "2|1|7|1|2|2.50|"),
              lote[1]);
    EXPECT_EQ(QStringLiteral("C|3|CODE0003|2026-03-05|ERRO DE DIGITACAO"), lote[3]);
    EXPECT_TRUE(lote[11].startsWith(QStringLiteral("N|11|CODE0011|2026-03-20|")));

    // The April document in a batch of its own; then nothing waits.
    EXPECT_EQ(2, controle->EnviarLoteRPS(pasta.path() + QLatin1Char('/')));
    EXPECT_EQ(QStringLiteral("EEE"), Estados());
    EXPECT_EQ(QStringLiteral("A|1.0.0|2026-04-02|2026-04-02|2|P"),
              LinhasLote(QStringLiteral("RPS_de_0000012_a_0000013.txt"))[0]);
    EXPECT_EQ(0, controle->EnviarLoteRPS(QString()));
    EXPECT_EQ(QStringLiteral("Sem NFEs pendentes."), rotulo.textos.last());
    EXPECT_EQ(2, Pasta().size());

    // The return: RPS 1 and 12 applied, RPS 7 already converted, 999 unknown, RPS 1 twice; a
    // header of 5 fields is warned about and applied.
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos_itens SET numNfse = 400, codVerNfse = 'OLD00400' "
                                         "WHERE numRps = 7"));
    rotulo.textos.clear();
    const QString retorno =
        Arquivo(QStringLiteral("ret.txt"),
                {QStringLiteral("R|1.0|501|4|x"), LinhaRetorno(501, 1, "NFSEV501", "46.15"),
                 LinhaRetorno(502, 7, "NFSEV502", "46.15"), LinhaRetorno(503, 999, "NFSEV503", "1.00"),
                 LinhaRetorno(504, 12, "NFSEV504", "40.00"), LinhaRetorno(505, 1, "NFSEV505", "9.00")},
                QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(2, controle->ConciliarNFSe(retorno));
    EXPECT_TRUE(rotulo.textos.contains(U("Quantidade de campos do cabeçalho diverge do especificado")));
    EXPECT_EQ(U("Atualização de NFSe(s) concluída."), rotulo.textos.last());
    EXPECT_EQ(QStringLiteral("RER"), Estados());
    EXPECT_EQ(QStringLiteral("501|NFSEV501|46.15|1.85|0.00|2.00|0.00|0.00|48.00|5.00|2.40"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', numNfse, codVerNfse, vTotal, retencoesFederais, "
                                   "descCondicional, descIncondicional, outrasRetencoes, deducoes, bcISS, aliquotaISS, "
                                   "vISS) FROM servicos_itens WHERE numRps = 1")));
    EXPECT_EQ(QStringLiteral("400|OLD00400"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', numNfse, codVerNfse) FROM servicos_itens WHERE numRps = 7")));
    EXPECT_EQ(QStringLiteral("504"), Texto(QStringLiteral("SELECT numNfse FROM servicos_itens WHERE numRps = 12")));
    EXPECT_EQ(QStringLiteral("<null>"), Texto(QStringLiteral("SELECT numNfse FROM servicos_itens WHERE numRps = 13")));
    // Read again: every line is now converted or unknown.
    EXPECT_EQ(0, controle->ConciliarNFSe(retorno));
}

TEST_F(NfseTest, BatchLimits)
{
    // 600 and 500 numbered items: the first batch holds the 600, the second the 500.
    Documento(1, "2026-03-05", 600, 1);
    Documento(2, "2026-03-06", 500, 601);
    EXPECT_EQ(600, controle->EnviarLoteRPS(QString()));
    EXPECT_EQ(QStringLiteral("EA"), Estados());
    EXPECT_EQ(601, LinhasLote(QStringLiteral("RPS_de_0000001_a_0000600.txt")).size());
    EXPECT_EQ(500, controle->EnviarLoteRPS(QString()));
    EXPECT_EQ(QStringLiteral("EE"), Estados());
    EXPECT_EQ(QStringLiteral("A|1.0.0|2026-03-06|2026-03-06|500|P"),
              LinhasLote(QStringLiteral("RPS_de_0000601_a_0001100.txt"))[0]);

    // A document of 1000 items first in the queue: no batch is ever written.
    Documento(3, "2026-03-07", 1000, 2001);
    Documento(4, "2026-03-07", 5, 3001);
    EXPECT_EQ(0, controle->EnviarLoteRPS(QString()));
    EXPECT_EQ(QStringLiteral("EEAA"), Estados());
    EXPECT_EQ(QStringLiteral("Sem NFEs pendentes."), rotulo.textos.last());
    EXPECT_EQ(2, Pasta().size());
}

TEST_F(NfseTest, AStopTakesNoDocument)
{
    // A document without emission date: the box, no document taken.
    Documento(1, "2026-03-05", 2, 1);
    Documento(2, nullptr, 2, 3);
    controle->SetDisplayLabel(nullptr);
    EXPECT_EQ(0, controle->EnviarLoteRPS(QString()));
    ASSERT_EQ(2, presenter->shown.size());
    EXPECT_EQ(U("A data de emissão do serviço de ID 2 esta em brando."), presenter->shown[0].text);
    EXPECT_EQ(QStringLiteral("Envio de RPS"), presenter->shown[0].caption);
    EXPECT_EQ(QStringLiteral("Sem NFEs pendentes."), presenter->shown[1].text);
    EXPECT_EQ(QStringLiteral("NFSe"), presenter->shown[1].caption);
    EXPECT_EQ(QStringLiteral("A"), Texto(QStringLiteral("SELECT statusRps FROM servicos WHERE idServico = 1")));
    EXPECT_TRUE(Pasta().isEmpty());

    // A taker whose CPF/CNPJ has 10 digits stops the job before anything is marked.
    TestDb::ExecOn(outra,
                   QStringLiteral("UPDATE servicos SET dtEmissao = '2026-03-06', idPessoa = 11 WHERE idServico = 2"));
    try {
        controle->EnviarLoteRPS(QString());
        ADD_FAILURE() << "the batch took a taker without a valid CPF/CNPJ";
    } catch (const Exception &e) {
        EXPECT_EQ(U("TEnvio.LerNoBD\rTamanho inválido do CPF/CNPF"), e.message());
    }
    EXPECT_EQ(QStringLiteral("AA"), Estados());
    EXPECT_TRUE(Pasta().isEmpty());

    // A taker of another city: outside the municipality.
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos SET idPessoa = 12 WHERE idServico = 2"));
    controle->SetDisplayLabel(&rotulo);
    EXPECT_EQ(4, controle->EnviarLoteRPS(QString()));
    const QStringList lote = LinhasLote(QStringLiteral("RPS_de_0000001_a_0000004.txt"));
    ASSERT_EQ(5, lote.size());
    EXPECT_EQ(QStringLiteral("2"), lote[3].split(QLatin1Char('|'))[34]);
    EXPECT_EQ(QStringLiteral("33"), lote[3].split(QLatin1Char('|'))[13]);
    EXPECT_EQ(QStringLiteral("1"), lote[1].split(QLatin1Char('|'))[34]);
}

// The company's ISS taxation kind decides the special regime of every line; its CRT the
// Simples Nacional option.
TEST_F(NfseTest, RegimeFromTheCompany)
{
    Documento(1, "2026-03-05", 1, 1);
    struct Case
    {
        int tributacaoIss;
        int crt;
        const char *regime; // empty: refused
        const char *simples;
    };
    const Case cases[] = {
        {1, 3, "1", "2"}, {2, 2, "5", "1"}, {3, 1, "3", "1"}, {4, 3, "6", "2"}, {5, 3, "3", "2"},
        {6, 1, "7", "1"}, {7, 1, "2", "1"}, {0, 1, "", ""},   {8, 1, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tributacaoIss);
        TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos SET statusRps = 'A'"));
        for (const QString &f : Pasta()) {
            QFile::remove(QDir(pasta.path()).filePath(f));
        }
        controle->Prestador().TributacaoIss = c.tributacaoIss;
        controle->Prestador().CRT = c.crt;
        if (!*c.regime) {
            try {
                controle->EnviarLoteRPS(QString());
                ADD_FAILURE() << "a company without regime sent a batch";
            } catch (const Exception &e) {
                EXPECT_EQ(U("TEnvio.LerNoBD\rInforme o regime tributário do prestador"), e.message());
            }
            EXPECT_EQ(QStringLiteral("A"), Estados());
            EXPECT_TRUE(Pasta().isEmpty());
            continue;
        }
        ASSERT_EQ(1, controle->EnviarLoteRPS(QString()));
        const QStringList campos = LinhasLote(QStringLiteral("RPS_de_0000001_a_0000001.txt")).value(1).split('|');
        ASSERT_EQ(40, campos.size());
        EXPECT_EQ(QLatin1String(c.regime), campos[35]);
        EXPECT_EQ(QLatin1String(c.simples), campos[36]);
    }
}

// The marks and the file go together: a failure between the written batch and the commit leaves
// neither; a batch that cannot be written leaves no mark.
TEST_F(NfseTest, FailuresLeaveNoBatchAndNoMark)
{
    Documento(1, "2026-03-05", 3, 5);
    Documento(2, "2026-03-09", 2, 8);
    bool chamado = false;
    controle->AntesDeConfirmarLote = [&] {
        chamado = true;
        EXPECT_EQ(1, Pasta().size()); // written, under its temporary name
        EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("RPS_de_0000005_a_0000009.txt"))));
        throw Exception(QStringLiteral("falha simulada"));
    };
    EXPECT_THROW(controle->EnviarLoteRPS(QString()), Exception);
    EXPECT_TRUE(chamado);
    EXPECT_TRUE(Pasta().isEmpty());
    EXPECT_EQ(QStringLiteral("AA"), Estados());
    EXPECT_EQ(0, TUnidadeTrabalho::Abertas(*conexao));

    controle->AntesDeConfirmarLote = nullptr;
    try {
        controle->EnviarLoteRPS(pasta.path() + QStringLiteral("/nao-existe"));
        ADD_FAILURE() << "a batch was written into a missing folder";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TEnvio.GravarArquivo\rA pasta"))) << e.what();
    }
    EXPECT_EQ(QStringLiteral("AA"), Estados());

    EXPECT_EQ(5, controle->EnviarLoteRPS(QString()));
    EXPECT_EQ(QStringList{QStringLiteral("RPS_de_0000005_a_0000009.txt")}, Pasta());
    EXPECT_EQ(QStringLiteral("EE"), Estados());
}

TEST_F(NfseTest, OutsideFilesAreChecked)
{
    Documento(1, "2026-03-05", 2, 1);
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos SET statusRps = 'E'"));
    const QString ausente = entrada.filePath(QStringLiteral("nada.txt"));
    try {
        controle->ConciliarNFSe(ausente);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(U("O arquivo \"") + ausente + U("\" não foi encontrado."), e.message());
    }

    // A short third line: the reading stops with its number and nothing is applied.
    const QString curta =
        Arquivo(QStringLiteral("curta.txt"), {QStringLiteral("R|1.0|501|2"), LinhaRetorno(501, 1, "NFSEV501", "46.15"),
                                              QStringLiteral("N|502|1|NFSEV502|2")});
    try {
        controle->ConciliarNFSe(curta);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(U("TRecebimento.LerArquivo\rLinha 3: A linha tem 5 campo(s); são esperados 49."), e.message());
    }
    // A taker who breaks a rule, in a Windows-1252 file: its message and line.
    QString ruim = LinhaRetorno(501, 1, "NFSEV501", "46.15");
    ruim.replace(QStringLiteral("contato@acme.com.br"), U("joão-sem-ponto@acme"));
    QFile f(entrada.filePath(QStringLiteral("ansi.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("R|1.0|501|1\r" + ruim.toLatin1() + "\r");
    f.close();
    try {
        controle->ConciliarNFSe(f.fileName());
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(U("TRecebimento.LerArquivo\rLinha 2: E-mail inválido"), e.message());
    }
    EXPECT_EQ(QStringLiteral("<null>"), Texto(QStringLiteral("SELECT numNfse FROM servicos_itens WHERE numRps = 1")));
    EXPECT_EQ(QStringLiteral("E"), Estados());

    // An authorisation line whose code is short.
    try {
        controle->ObterRPS(
            Arquivo(QStringLiteral("aut.txt"), {QStringLiteral("H|1.0|PROT0001|2026-03-01|5|2"),
                                                QStringLiteral("R|50|CODE0050"), QStringLiteral("R|51|CODE51")}));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(U("TAutorizacao.LerArquivo\rLinha 3: Tamanho inválido do código de verificação"), e.message());
    }
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM rps")));

    // A file far larger than any answer is refused before it is read.
    QFile grande(entrada.filePath(QStringLiteral("grande.txt")));
    ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
    ASSERT_TRUE(grande.resize(NfseTamanhoMaximoArquivo + 1));
    grande.close();
    EXPECT_THROW(controle->ObterRPS(grande.fileName()), Exception);

    // Without a label the header warning is a box; the file is applied all the same.
    controle->SetDisplayLabel(nullptr);
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos SET statusRps = 'E'"));
    EXPECT_EQ(
        1, controle->ConciliarNFSe(Arquivo(QStringLiteral("ret5.txt"), {QStringLiteral("R|1.0|501|1|x"),
                                                                        LinhaRetorno(501, 2, "NFSEV501", "46.15")})));
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(U("Quantidade de campos do cabeçalho diverge do especificado"), presenter->shown.last().text);
    EXPECT_EQ(QStringLiteral("NFSe"), presenter->shown.last().caption);
    EXPECT_EQ(QStringLiteral("R"), Estados());

    // The sale side's own letters are left alone by the return.
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos SET statusRps = 'C'"));
    EXPECT_EQ(1,
              controle->ConciliarNFSe(Arquivo(QStringLiteral("ret.txt"), {QStringLiteral("R|1.0|501|1"),
                                                                          LinhaRetorno(501, 1, "NFSEV501", "46.15")})));
    EXPECT_EQ(QStringLiteral("C"), Estados());
}

// Two workstations numbering at the same moment: by document (each after its question) and both
// for every document. No number goes to two items and no item is left out.
TEST_F(NfseTest, TwoConnectionsNeverShareANumber)
{
    SetMessagePresenter(std::make_unique<SempreSim>());
    struct Case
    {
        const char *a;
        const char *b;
    };
    const Case cases[] = {{"1", "2"}, {"", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + "/" + c.b);
        for (const char *t : {"servicos_itens", "servicos", "rps"}) {
            TestDb::ExecOn(outra, QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Rps(1, 400, "S");
        Documento(1, "2026-03-05", 150);
        Documento(2, "2026-03-05", 150);
        std::atomic<int> prontos{0};
        QStringList erros[2];
        const auto trabalho = [&](int n, QString id) {
            TConexao con;
            ConfigureTestConexao(con, Schema());
            con.Connect();
            TControleNfse ctl(&con);
            ++prontos;
            while (prontos < 2) {
                std::this_thread::yield();
            }
            try {
                ctl.AtribuirRPS(id);
            } catch (const std::exception &e) {
                erros[n] << QString::fromUtf8(e.what());
            }
            con.Disconnect();
        };
        std::thread a(trabalho, 0, QLatin1String(c.a));
        std::thread b(trabalho, 1, QLatin1String(c.b));
        a.join();
        b.join();
        EXPECT_TRUE(erros[0].isEmpty() && erros[1].isEmpty()) << (erros[0] + erros[1]).join('\n').toStdString();
        EXPECT_EQ(QStringLiteral("300|300|1|300"),
                  Texto(QStringLiteral("SELECT CONCAT_WS('|', COUNT(numRps), COUNT(DISTINCT numRps), MIN(numRps), "
                                       "MAX(numRps)) FROM servicos_itens")));
        EXPECT_EQ(QStringLiteral("300"), Texto(QStringLiteral("SELECT COUNT(*) FROM rps WHERE disponivel = 'N'")));
        EXPECT_EQ(QStringLiteral("0"),
                  Texto(QStringLiteral("SELECT COUNT(*) FROM servicos_itens i JOIN rps r ON (r.numero = i.numRps) "
                                       "WHERE r.codVer <> i.codVerRps")));
    }
}

// Two workstations sending at the same moment: the documents go into one batch only.
TEST_F(NfseTest, TwoConnectionsNeverSendADocumentTwice)
{
    SetMessagePresenter(std::make_unique<SempreSim>());
    Documento(1, "2026-03-05", 200, 1);
    Documento(2, "2026-03-06", 200, 201);
    QTemporaryDir outraPasta;
    std::atomic<int> prontos{0};
    std::atomic<int> enviados{0};
    QStringList erros[2];
    const auto trabalho = [&](int n, QString destino) {
        TConexao con;
        ConfigureTestConexao(con, Schema());
        con.Connect();
        TControleNfse ctl(&con);
        ctl.Prestador() = controle->Prestador();
        ++prontos;
        while (prontos < 2) {
            std::this_thread::yield();
        }
        try {
            enviados += ctl.EnviarLoteRPS(destino);
        } catch (const std::exception &e) {
            erros[n] << QString::fromUtf8(e.what());
        }
        con.Disconnect();
    };
    std::thread a(trabalho, 0, pasta.path());
    std::thread b(trabalho, 1, outraPasta.path());
    a.join();
    b.join();
    EXPECT_TRUE(erros[0].isEmpty() && erros[1].isEmpty()) << (erros[0] + erros[1]).join('\n').toStdString();
    EXPECT_EQ(400, enviados.load());
    EXPECT_EQ(QStringLiteral("EE"), Estados());
    const int arquivos = int(Pasta().size() + QDir(outraPasta.path()).entryList(QDir::Files | QDir::Hidden).size());
    EXPECT_EQ(1, arquivos);
}

} // namespace

namespace {

// The batch line takes a whole quantity and a unit value of two decimals (fields 18 and 19): a
// fractional quantity goes as one service of the item's value, 1,4 x 120,005 = 168,007, declared
// as 1 x 168,01 with the real figures in the description; a whole quantity goes as it is.
TEST_F(NfseTest, AFractionalQuantityDeclaresTheItemsValue)
{
    Documento(1, "2026-03-05", 2, 1);
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos_itens SET qtde = 1.4, valUn = 120.005 WHERE idItem = 1"));
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos_itens SET qtde = 3, valUn = 50 WHERE idItem = 2"));
    ASSERT_EQ(2, controle->EnviarLoteRPS(QString()));
    const QStringList linhas = LinhasLote(QStringLiteral("RPS_de_0000001_a_0000002.txt"));
    ASSERT_EQ(3, linhas.size());
    const QStringList fracionado = linhas.at(1).split('|');
    const QStringList inteiro = linhas.at(2).split('|');
    ASSERT_EQ(40, fracionado.size());
    ASSERT_EQ(40, inteiro.size());
    EXPECT_EQ(QStringLiteral("1"), fracionado[18]);
    EXPECT_EQ(QStringLiteral("168.01"), fracionado[19]);
    EXPECT_TRUE(fracionado[20].endsWith(QStringLiteral(" (1,400 x 120,0050)"))) << fracionado[20].toStdString();
    EXPECT_EQ(QStringLiteral("3"), inteiro[18]);
    EXPECT_EQ(QStringLiteral("50.00"), inteiro[19]);
}

// An item added to a document whose receipts already went out, sent or answered, gets its
// number and goes in the next batch alone: the receipts sent before never go twice.
TEST_F(NfseTest, AnItemNumberedAfterTheBatchGoesInTheNextOne)
{
    Rps(1, 5, "S");
    Documento(1, "2026-03-05", 2);
    controle->AtribuirRPS(QString());
    ASSERT_EQ(2, controle->EnviarLoteRPS(QString()));
    EXPECT_EQ(QStringLiteral("E"), Estados());

    auto acrescentar = [&](int item) {
        TestDb::ExecOn(outra, QStringLiteral("INSERT INTO servicos_itens (idServico, idItem, idProduto, valUn, qtde) "
                                             "VALUES (1, %1, 1, 30, 1)")
                                  .arg(item));
        controle->AtribuirRPS(QString());
    };
    acrescentar(3);
    EXPECT_EQ(QStringLiteral("3|S"), Texto(QStringLiteral("SELECT CONCAT_WS('|', numRps, rpsPendente) FROM "
                                                           "servicos_itens WHERE idItem = 3")));
    ASSERT_EQ(1, controle->EnviarLoteRPS(QString()));
    QStringList lote = LinhasLote(QStringLiteral("RPS_de_0000003_a_0000003.txt"));
    ASSERT_EQ(2, lote.size());
    EXPECT_EQ(QStringLiteral("A|1.0.0|2026-03-05|2026-03-05|1|P"), lote[0]);
    EXPECT_TRUE(lote[1].startsWith(QStringLiteral("N|3|CODE0003|2026-03-05|"))) << lote[1].toStdString();
    EXPECT_EQ(QStringLiteral("<null>"),
              Texto(QStringLiteral("SELECT MAX(rpsPendente) FROM servicos_itens WHERE idServico = 1")));
    EXPECT_EQ(0, controle->EnviarLoteRPS(QString()));

    // Answered (an NFS-e came back for RPS 1), then one more item: it goes, and the document
    // waits again for that answer.
    EXPECT_EQ(1, controle->ConciliarNFSe(Arquivo(QStringLiteral("ret.txt"),
                                                 {QStringLiteral("R|1.0|501|1"), LinhaRetorno(501, 1, "NFSEV501", "46.15")})));
    EXPECT_EQ(QStringLiteral("R"), Estados());
    acrescentar(4);
    ASSERT_EQ(1, controle->EnviarLoteRPS(QString()));
    lote = LinhasLote(QStringLiteral("RPS_de_0000004_a_0000004.txt"));
    ASSERT_EQ(2, lote.size());
    EXPECT_TRUE(lote[1].startsWith(QStringLiteral("N|4|CODE0004|"))) << lote[1].toStdString();
    EXPECT_EQ(QStringLiteral("E"), Estados());
    EXPECT_EQ(0, controle->EnviarLoteRPS(QString()));
    EXPECT_EQ(3, Pasta().size());
}

} // namespace

} // namespace Teste_uControleNfse
