// The manifest list's engine on stored manifests of the private server with a scripted back-end:
// the number drawn under the series' lock by two connections, a failed send keeping number and
// key, authorised, refused, a duplicate whose consult marks it emitted, a time-out then a retry
// that asks first, no emitter changing nothing, the cancel deadline and the reason's column, the
// closing cities and which manifests may be deleted.
#include "ListaManifestoTeste.h"
#include "ManifestoTeste.h"
#include "NumeracaoTeste.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfiguracoes.h"
#include "database/UDefGrupoTransporte.h"
#include "fiscal/UEmissaoManifesto.h"
#include "fiscal/UEmissorMDFe.h"
#include "fiscal/UEmissorMDFeFactory.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

namespace Teste_UEmissaoManifesto {

namespace {

using namespace EmissaoManifesto;
using ListaManifestoTeste::EmissorLista;

class EmissaoManifestoTest : public FiscalTeste::Fixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_emdf"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefManifesto(db);
            DefCidadeManifesto(db);
            DefNfeManifesto(db);
            DefUnidadesTransporte(db);
            DefLacres(db);
            DefPercuso(db);
            DefMotorista(db);
            DefVeiculos(db);
            DefValesPed(db);
        });
    }
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        TEmissorMDFe::DeleteInstance();
        Empresa = TEmpresa();
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.UF = QStringLiteral("SP");
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.IE = QStringLiteral("110.042.490.114");
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.Logradouro = QStringLiteral("Rua das Flores");
        Empresa.Numero = QStringLiteral("100");
        Empresa.Bairro = QStringLiteral("Centro");
        Empresa.Cidade = QStringLiteral("São Paulo");
        Empresa.CEP = QStringLiteral("01001-000");
        Empresa.Ambiente = 2;
        Empresa.Enviadas = pasta.path() + QStringLiteral("/Enviadas\\");
        Empresa.Aguardando = pasta.path() + QStringLiteral("/Aguardando");
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, ManifestoTeste::PastaSchemas());
        SetConfig(QStringLiteral("NFe"), QStringLiteral("EmissorNFe"), QStringLiteral("0"), false, *conexao);
        TEmissorMDFeFactory::RegistrarEmissor(0, &EmissorLista::Obter);
        TEmissorMDFeFactory::RegistrarEmissor(1, &EmissorLista::Obter);
        // The engine commits: what an earlier test kept goes first.
        Exec(QStringLiteral("DELETE FROM manifesto"));
        Exec(QStringLiteral("DELETE FROM aidfs WHERE idAidf = 50"));
        Exec(QStringLiteral("INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'São Paulo'), "
                            "('4106902', 'PR', 'Curitiba'), ('3304557', 'RJ', 'Rio de Janeiro')"));
        Exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES "
                            "(50, 'MDFE', '1', 'MDFE', 41)"));
        Exec(QStringLiteral("INSERT IGNORE INTO pessoas (idPessoa, razaoSocial, cpfCnpj, rgIe, rntc, codCidade) VALUES "
                            "(903, 'CARLOS MOTORISTA', '529.982.247-25', '', '', '3550308')"));
    }
    void TearDown() override
    {
        TEmissorMDFe::DeleteInstance();
        TEmissorMDFeFactory::RemoverEmissor(0);
        TEmissorMDFeFactory::RemoverEmissor(1);
        FiscalTeste::Fixture::TearDown();
    }
    void Manifesto(qint64 id)
    {
        ListaManifestoTeste::Manifesto([this](const QString &sql) { Exec(sql); }, id);
    }
    EmissorLista *Emissor()
    {
        return dynamic_cast<EmissorLista *>(TEmissorMDFeFactory::GetEmissorMDFe(*conexao, toEmissao));
    }
    QString Coluna(qint64 id, const char *coluna)
    {
        return Texto(
            QStringLiteral("SELECT %1 FROM manifesto WHERE idManifesto = %2").arg(QLatin1String(coluna)).arg(id));
    }
    const QDateTime agora = QDateTime(QDate(2026, 3, 10), QTime(14, 3, 22));
    QTemporaryDir pasta;
};

TEST_F(EmissaoManifestoTest, TwoConnectionsDrawDifferentNumbersFromOneSeries)
{
    REQUIRE_TEST_DB();
    conexao->Commit();
    TConexao outra;
    ConfigureTestConexao(outra, schema());
    outra.Connect();
    QSqlQuery(outra.Db()).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    EXPECT_EQ(ReservarNumero(*conexao, 50), 42);
    // The second workstation waits for the row the first holds: here it gives up after a second.
    EXPECT_THROW(ProximoNumero(outra, 50), Exception);
    outra.Rollback();
    conexao->Commit();
    EXPECT_EQ(ReservarNumero(outra, 50), 43);
    outra.Rollback();
}

TEST_F(EmissaoManifestoTest, AuthorisedTakesTheNextNumberAndCommitsEverything)
{
    REQUIRE_TEST_DB();
    Manifesto(1);
    Manifesto(2);
    EmissorLista *e = Emissor();
    ASSERT_NE(e, nullptr);
    e->respostas = QStringLiteral("AA");
    for (qint64 id : {1, 2}) {
        const TResultado r = Emitir(*conexao, id, agora);
        EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    }
    // Committed: the test's own rollback leaves them.
    conexao->Rollback();
    EXPECT_EQ(Coluna(1, "numMDF"), QStringLiteral("42"));
    EXPECT_EQ(Coluna(2, "numMDF"), QStringLiteral("43"));
    EXPECT_EQ(Coluna(1, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(Coluna(1, "hrEmissao"), QStringLiteral("14:03:22"));
    EXPECT_EQ(Coluna(1, "chaveMDFe").mid(25, 9), QStringLiteral("000000042"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = 50")), QStringLiteral("43"));
    // An emitted manifest is refused.
    const TResultado de_novo = Emitir(*conexao, 1, agora);
    EXPECT_EQ(de_novo.Mensagem, QStringLiteral("O MDFe já foi Emitido."));
    EXPECT_EQ(e->bytesEnviados.size(), 2);
}

// On several servers a manifest is numbered only on a series of its own server: another
// server's series is refused before anything is drawn or sent.
TEST_F(EmissaoManifestoTest, ASeriesOfAnotherServerIsRefusedBeforeAnyNumberIsDrawn)
{
    REQUIRE_TEST_DB();
    Manifesto(1);
    EmissorLista *e = Emissor();
    ASSERT_NE(e, nullptr);
    e->respostas = QStringLiteral("A");
    const QString serie = Texto(QStringLiteral("SELECT serie FROM aidfs WHERE idAidf = 50"));
    const int outroServidor = serie.toInt() % 2 == 1 ? 2 : 1;
    Exec(QStringLiteral("REPLACE INTO configuracoes VALUES ('MYSQL', 'IDSERV', '%1'), ('MYSQL', 'QTDESERV', '2')")
             .arg(outroServidor));
    conexao->Commit();
    const TResultado r = Emitir(*conexao, 1, agora);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Mensagem.contains(QStringLiteral("é numerada por outro servidor"))) << r.Mensagem.toStdString();
    EXPECT_EQ(e->bytesEnviados.size(), 0);
    EXPECT_EQ(Texto(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = 50")), QStringLiteral("41"));
    EXPECT_EQ(Coluna(1, "numMDF"), QStringLiteral("<null>"));
    // Its own server numbers it.
    Exec(QStringLiteral("REPLACE INTO configuracoes VALUES ('MYSQL', 'IDSERV', '%1')").arg(3 - outroServidor));
    conexao->Commit();
    EXPECT_TRUE(Emitir(*conexao, 1, agora).Ok);
    EXPECT_EQ(Coluna(1, "numMDF"), QStringLiteral("42"));
    Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'MYSQL' AND chave IN ('IDSERV', 'QTDESERV')"));
    conexao->Commit();
}

TEST_F(EmissaoManifestoTest, RefusedKeepsNumberAndKeyAndTheNextAttemptTakesNewDate)
{
    REQUIRE_TEST_DB();
    Manifesto(1);
    EmissorLista *e = Emissor();
    ASSERT_NE(e, nullptr);
    e->respostas = QStringLiteral("R");
    TResultado r = Emitir(*conexao, 1, agora);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Erro);
    conexao->Rollback();
    EXPECT_EQ(Coluna(1, "situacao"), QStringLiteral("M"));
    EXPECT_EQ(Coluna(1, "numMDF"), QStringLiteral("42"));
    const QString chave = Coluna(1, "chaveMDFe");
    EXPECT_EQ(chave.size(), 44);
    e->respostas = QStringLiteral("A");
    r = Emitir(*conexao, 1, agora.addSecs(600));
    EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    EXPECT_EQ(Coluna(1, "numMDF"), QStringLiteral("42"));
    EXPECT_EQ(Coluna(1, "hrEmissao"), QStringLiteral("14:13:22"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = 50")), QStringLiteral("42"));
    EXPECT_EQ(Coluna(1, "situacao"), QStringLiteral("A"));
}

TEST_F(EmissaoManifestoTest, DuplicateWhoseConsultSucceedsIsEmitted)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        bool consultaFalha;
        const char *situacao;
    };
    const Caso casos[] = {{false, "A"}, {true, "M"}};
    qint64 id = 0;
    for (const Caso &c : casos) {
        Manifesto(++id);
        EmissorLista *e = Emissor();
        ASSERT_NE(e, nullptr);
        e->respostas = QStringLiteral("R");
        e->duplicidade = true;
        e->verificar = {};
        e->verificar.HasError = c.consultaFalha;
        e->verificar.Mensage = QStringLiteral("Consulta falhou");
        const TResultado r = Emitir(*conexao, id, agora);
        EXPECT_EQ(r.Ok, !c.consultaFalha);
        EXPECT_EQ(Coluna(id, "situacao"), QLatin1String(c.situacao));
        if (c.consultaFalha) {
            EXPECT_EQ(r.Mensagem, QStringLiteral("Consulta falhou"));
        }
    }
}

TEST_F(EmissaoManifestoTest, TimeOutThenRetryAsksByTheStoredKeyFirst)
{
    REQUIRE_TEST_DB();
    Manifesto(1);
    EmissorLista *e = Emissor();
    ASSERT_NE(e, nullptr);
    e->respostas = QStringLiteral("-");
    TResultado r = Emitir(*conexao, 1, agora);
    EXPECT_FALSE(r.Ok);
    const QString chave = Coluna(1, "chaveMDFe");
    EXPECT_TRUE(e->EnvioSemResposta(chave));
    // An hour later: the authority had it; nothing is sent again and the date stays.
    e->consultasRoteiro = QStringLiteral("A");
    r = Emitir(*conexao, 1, agora.addSecs(3600));
    EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    EXPECT_EQ(e->nConsultas, 1);
    EXPECT_EQ(e->bytesEnviados.size(), 1);
    EXPECT_EQ(Coluna(1, "chaveMDFe"), chave);
    EXPECT_EQ(Coluna(1, "hrEmissao"), QStringLiteral("14:03:22"));
    EXPECT_EQ(Coluna(1, "situacao"), QStringLiteral("A"));
}

TEST_F(EmissaoManifestoTest, NoEmitterChangesNothingAndWaitingFileBlocks)
{
    REQUIRE_TEST_DB();
    Manifesto(1);
    SetConfig(QStringLiteral("NFe"), QStringLiteral("EmissorNFe"), QStringLiteral("7"), false, *conexao);
    const TResultado r = Emitir(*conexao, 1, agora);
    EXPECT_EQ(r.Mensagem, QStringLiteral("Emissor de MDF-e não configurado"));
    EXPECT_EQ(Coluna(1, "dtEmissao"), QStringLiteral("2026-03-09"));
    EXPECT_EQ(Coluna(1, "numMDF"), QStringLiteral("<null>"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = 50")), QStringLiteral("41"));
    EXPECT_EQ(Cancelar(*conexao, 1, QStringLiteral("Motivo de teste suficiente")).Mensagem.isEmpty(), false);
    // The outside transmitter still holds the stored key's file in a folder below its waiting one.
    const QString chave = ManifestoTeste::Manifesto().Chave();
    Exec(QStringLiteral("UPDATE manifesto SET chaveMDFe = '%1' WHERE idManifesto = 1").arg(chave));
    SetConfig(QStringLiteral("NFe"), QStringLiteral("EmissorNFe"), QStringLiteral("1"), false, *conexao);
    ASSERT_TRUE(QDir().mkpath(Empresa.Aguardando + QStringLiteral("/lote")));
    QFile f(Empresa.Aguardando + QStringLiteral("/lote/") + chave + QStringLiteral("-mdfe.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(Emitir(*conexao, 1, agora).Mensagem, QStringLiteral("MDFe aguardando processamento."));
    EXPECT_EQ(Coluna(1, "dtEmissao"), QStringLiteral("2026-03-09"));
}

TEST_F(EmissaoManifestoTest, CancelDeadlineFromTheStoredEmission)
{
    REQUIRE_TEST_DB();
    Manifesto(1);
    Exec(QStringLiteral("UPDATE manifesto SET situacao = 'A', dtEmissao = '2026-03-10', hrEmissao = '14:03:22' "
                        "WHERE idManifesto = 1"));
    struct Caso
    {
        qint64 segundos;
        bool aceito;
    };
    const Caso casos[] = {{7 * 3600 + 59 * 60, true}, {8 * 3600, false}, {-3600 * 30, true}};
    for (const Caso &c : casos) {
        const QString m = RecusaCancelamento(*conexao, 1, agora.addSecs(c.segundos));
        EXPECT_EQ(m.isEmpty(), c.aceito) << c.segundos;
        if (!c.aceito) {
            EXPECT_EQ(m, QStringLiteral("Uma MDFe só pode ser cancelada em até 7 horas apos sua emissão."));
        }
    }
    EXPECT_EQ(
        HorasDesdeEmissao(QDateTime(QDate(2026, 3, 10), QTime(10, 0)), QDateTime(QDate(2026, 3, 10), QTime(9, 0))), 0);
    Exec(QStringLiteral("UPDATE manifesto SET situacao = 'C' WHERE idManifesto = 1"));
    EXPECT_EQ(RecusaCancelamento(*conexao, 1, agora), QStringLiteral("O MDFe já foi cancelado."));
    Exec(QStringLiteral("UPDATE manifesto SET situacao = 'E' WHERE idManifesto = 1"));
    EXPECT_EQ(RecusaEncerramento(*conexao, 1), QStringLiteral("O MDFe já foi encerrado."));
    EXPECT_EQ(RecusaMotivo(QString(14, QLatin1Char('x'))),
              QStringLiteral("O texto deve conter no mínimo 15 e no máximo 1000 caracteres."));
    EXPECT_TRUE(RecusaMotivo(QString(1000, QLatin1Char('x'))).isEmpty());
}

TEST_F(EmissaoManifestoTest, CancelAndCloseAnEmittedManifest)
{
    REQUIRE_TEST_DB();
    Manifesto(1);
    Manifesto(2);
    EmissorLista *e = Emissor();
    ASSERT_NE(e, nullptr);
    e->respostas = QStringLiteral("AA");
    ASSERT_TRUE(Emitir(*conexao, 1, agora).Ok);
    ASSERT_TRUE(Emitir(*conexao, 2, agora).Ok);
    // A refused event leaves the row as it was.
    e->cancelar = {};
    e->cancelar.Value = 573;
    e->cancelar.Mensage = QStringLiteral("Rejeição");
    const QString motivo = QStringLiteral("Carga devolvida ao remetente antes da saída do veículo da loja");
    TResultado r = Cancelar(*conexao, 1, motivo);
    EXPECT_EQ(r.Mensagem, QStringLiteral("573 - Rejeição"));
    EXPECT_EQ(Coluna(1, "situacao"), QStringLiteral("A"));
    e->cancelar = {};
    e->cancelar.HasError = false;
    r = Cancelar(*conexao, 1, motivo);
    EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    conexao->Rollback();
    EXPECT_EQ(Coluna(1, "situacao"), QStringLiteral("C"));
    EXPECT_EQ(Coluna(1, "motivoCancelamento"), motivo.left(50));
    EXPECT_EQ(e->motivo, motivo);
    EXPECT_TRUE(QFile::exists(e->CaminhoPelaChave(TTipoXMLMDFe::txCancelamento, Coluna(1, "chaveMDFe")).Value));
    // Closing: only the unloading cities are offered, and only those are taken.
    Exec(QStringLiteral("INSERT INTO cidade_manifesto (idCidadeManifesto, idManifesto, codCidade, tipo) VALUES "
                        "(29, 2, '4106902', 'D')"));
    const QList<TCidadeEncerramento> cidades = CidadesEncerramento(*conexao, 2);
    ASSERT_EQ(cidades.size(), 2);
    EXPECT_EQ(cidades.at(0).UF, QStringLiteral("PR"));
    EXPECT_EQ(cidades.at(1).CodCidade, QStringLiteral("3304557"));
    EXPECT_EQ(Encerrar(*conexao, 2, QStringLiteral("3550308")).Mensagem,
              QStringLiteral("Selecione a cidade de encerramento do MDFe."));
    e->encerrar = {};
    e->encerrar.HasError = false;
    r = Encerrar(*conexao, 2, QStringLiteral("3304557"));
    EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    EXPECT_EQ(e->uf, 33);
    EXPECT_EQ(e->cidade, 3304557);
    EXPECT_EQ(Coluna(2, "situacao"), QStringLiteral("E"));
    EXPECT_TRUE(PodeApagar(QStringLiteral("M")));
    for (const char *s : {"A", "E", "C"}) {
        EXPECT_FALSE(PodeApagar(QLatin1String(s)));
    }
    EXPECT_EQ(NomeSituacao(QStringLiteral("E")), QStringLiteral("Encerrado"));
}

} // namespace

namespace {

// Two workstations emitting one manifest: while the first has it on its way, the second is told
// and sends nothing, draws no number and writes no key; the first stores its outcome.
TEST_F(EmissaoManifestoTest, SecondWorkstationIsToldWhileTheFirstSends)
{
    REQUIRE_TEST_DB();
    Manifesto(1);
    conexao->Commit();
    TConexao outra;
    ConfigureTestConexao(outra, schema());
    outra.Connect();
    EmissorLista *e = Emissor();
    ASSERT_NE(e, nullptr);
    e->respostas = QStringLiteral("A");
    TResultado segunda;
    QString chaveDuranteEnvio;
    e->aoTransmitir = [&] {
        chaveDuranteEnvio = Texto(QStringLiteral("SELECT chaveMDFe FROM manifesto WHERE idManifesto = 1"));
        segunda = Emitir(outra, 1, agora.addSecs(5));
    };
    const TResultado primeira = Emitir(*conexao, 1, agora);
    e->aoTransmitir = nullptr;
    EXPECT_TRUE(primeira.Ok) << primeira.Mensagem.toStdString();
    EXPECT_FALSE(segunda.Ok);
    EXPECT_EQ(segunda.Mensagem, QStringLiteral("O MDFe está sendo emitido em outro terminal."));
    EXPECT_EQ(e->bytesEnviados.size(), 1);
    conexao->Rollback();
    EXPECT_EQ(Coluna(1, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(Coluna(1, "numMDF"), QStringLiteral("42"));
    EXPECT_EQ(Coluna(1, "chaveMDFe"), chaveDuranteEnvio);
    EXPECT_EQ(Coluna(1, "hrEmissao"), QStringLiteral("14:03:22"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = 50")), QStringLiteral("42"));
    // Once the first is done the manifest is free again: the second is told it is emitted.
    EXPECT_EQ(Emitir(outra, 1, agora).Mensagem, QStringLiteral("O MDFe já foi Emitido."));
    outra.Rollback();
}

// A row that another workstation has stored as authorised meanwhile (under another key) keeps
// what it holds: this attempt's answer is reported, never written over it.
TEST_F(EmissaoManifestoTest, OutcomeIsStoredOnlyOnTheRowThisAttemptClaimed)
{
    REQUIRE_TEST_DB();
    Manifesto(1);
    conexao->Commit();
    TConexao outra;
    ConfigureTestConexao(outra, schema());
    outra.Connect();
    EmissorLista *e = Emissor();
    ASSERT_NE(e, nullptr);
    e->respostas = QStringLiteral("A");
    const QString alheia = QStringLiteral("35260311222333000181580010000000421999999990");
    e->aoTransmitir = [&] {
        QSqlQuery q(outra.Db());
        q.prepare(QStringLiteral("UPDATE manifesto SET situacao = 'A', chaveMDFe = ? WHERE idManifesto = 1"));
        q.addBindValue(alheia);
        ASSERT_TRUE(q.exec());
        outra.Commit();
    };
    const TResultado r = Emitir(*conexao, 1, agora);
    e->aoTransmitir = nullptr;
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Erro);
    EXPECT_TRUE(r.Mensagem.contains(QStringLiteral("outro terminal"))) << r.Mensagem.toStdString();
    conexao->Rollback();
    EXPECT_EQ(Coluna(1, "chaveMDFe"), alheia);
    EXPECT_EQ(Coluna(1, "situacao"), QStringLiteral("A"));
}

// Two workstations on one emitted manifest: while the first has its close (or its cancel) on its
// way, the second's cancel (or close) is told and sends nothing, and the row ends as the first's
// event left it; once the first is done, the second is told the manifest's state, read again at
// the moment it acts (not as its list showed it).
TEST_F(EmissaoManifestoTest, CancelAndCloseFromTwoWorkstationsNeverOverwriteEachOther)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        bool primeiroEncerra;
        const char *situacao; // the row's after both
        const char *jaFoi;    // what the second is told afterwards
    };
    const Case cases[] = {{"encerrado enquanto o outro cancela", true, "E", "O MDFe já foi encerrado."},
                          {"cancelado enquanto o outro encerra", false, "C", "O MDFe já foi cancelado."}};
    const QString motivo = QStringLiteral("Carga devolvida ao remetente antes da saída do veículo da loja");
    qint64 id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        ++id;
        Manifesto(id);
        EmissorLista *e = Emissor();
        ASSERT_NE(e, nullptr);
        e->respostas = QStringLiteral("A");
        ASSERT_TRUE(Emitir(*conexao, id, agora).Ok);
        conexao->Commit();
        TConexao outra;
        ConfigureTestConexao(outra, schema());
        outra.Connect();
        e->cancelar = {};
        e->cancelar.HasError = false;
        e->encerrar = {};
        e->encerrar.HasError = false;
        e->cancelamentos = e->encerramentos = 0;
        const auto segunda = [&]() {
            return c.primeiroEncerra ? Cancelar(outra, id, motivo) : Encerrar(outra, id, QStringLiteral("3304557"));
        };
        TResultado durante;
        bool primeiraVez = true;
        e->aoEvento = [&] {
            if (std::exchange(primeiraVez, false)) {
                durante = segunda();
            }
        };
        const TResultado primeira =
            c.primeiroEncerra ? Encerrar(*conexao, id, QStringLiteral("3304557")) : Cancelar(*conexao, id, motivo);
        e->aoEvento = nullptr;
        EXPECT_TRUE(primeira.Ok) << primeira.Mensagem.toStdString();
        EXPECT_FALSE(durante.Ok);
        EXPECT_EQ(durante.Mensagem,
                  QStringLiteral("O MDFe está sendo emitido, cancelado ou encerrado em outro terminal."));
        EXPECT_EQ(e->cancelamentos + e->encerramentos, 1) << "only the first's event went";
        conexao->Rollback();
        EXPECT_EQ(Coluna(id, "situacao"), QLatin1String(c.situacao));
        const TResultado depois = segunda();
        EXPECT_FALSE(depois.Ok);
        EXPECT_EQ(depois.Mensagem, QString::fromUtf8(c.jaFoi));
        EXPECT_EQ(e->cancelamentos + e->encerramentos, 1);
        outra.Rollback();
        EXPECT_EQ(Coluna(id, "situacao"), QLatin1String(c.situacao));
    }
}

} // namespace

} // namespace Teste_UEmissaoManifesto
