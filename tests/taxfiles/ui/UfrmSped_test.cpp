// The tax-file screen offscreen with scripted answers: its defaults on 15 March 2024, the
// February rule, a run with no file ticked, a SINTEGRA run packed with an XML folder, uploaded and
// announced, with the month committed, and an EFD run with errors that stops before the archive.
#include "../EFDTeste.h"
#include "ScriptedPresenter.h"
#include "accountingexport/UEmail.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"
#include "shell/UVariaveisGlobais.h"
#include "taxfiles/UProgressoEFD.h"
#include "taxfiles/ui/UfrmSped.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <zip.h>

namespace Teste_UfrmSped {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

QStringList Entradas(const QString &arquivo)
{
    int erro = 0;
    zip_t *z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    QStringList nomes;
    if (!z) {
        ADD_FAILURE() << "no archive " << arquivo.toStdString();
        return nomes;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        nomes << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    }
    zip_close(z);
    nomes.sort();
    return nomes;
}

// What the notice would have sent.
struct TEmailGravado
{
    QStringList destinatarios;
    QString assunto, corpo, host, usuario;
    int porta = 0;
    int enviados = 0;
};

class TEmailTeste : public TEmail
{
public:
    explicit TEmailTeste(TEmailGravado &g) : m_g(g) {}
    void Enviar() override
    {
        m_g.destinatarios = Destinatarios;
        m_g.assunto = Assunto;
        m_g.corpo = Corpo.join(QLatin1Char('\n'));
        m_g.host = Host;
        m_g.usuario = Usuario;
        m_g.porta = Porta;
        ++m_g.enviados;
        EnvioConcluido = true;
    }

private:
    TEmailGravado &m_g;
};

QString SchemaSped()
{
    return EFDTeste::Schema() + QStringLiteral("_sped");
}

// The screen commits: its rows stay in a database of this test's own.
class UfrmSped : public EFDTeste::Fixture
{
protected:
    QString schema() const override { return SchemaSped(); }
    void prepare() override { CriarModeloTeste(SchemaSped(), EFDTeste::DefinirTabelas); }
    void SetUp() override
    {
        EFDTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        ASSERT_TRUE(pasta.isValid() && xml.isValid());
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo IN ('InfoGeral', 'fortes', 'AvisoSPED')"));
        presenter = &ScriptedPresenter::Install();
        presenter->answers = std::deque<int>(8, MsgResult::No);
        Empresa.Cidade = QStringLiteral("São Paulo");
        TfrmSped::Hoje = [] { return QDate(2024, 3, 15); };
        TfrmSped::EscolherPasta = [this](QWidget *, const QString &titulo) {
            titulos << titulo;
            return pasta.path();
        };
        TfrmSped::EnviarArquivo = [this](const QString &a, const QString &p, TConexao &, TReturnBoolean &r) {
            enviado = a;
            periodo = p;
            entradas = Entradas(a);
            r.HasError = false;
            r.Value = true;
        };
        TfrmSped::PastasXML = nullptr;
        TfrmSped::AbrirPasta = [this](const QString &) { ++abertas; };
        TfrmSped::ProgressoEFD = &mudo;
        CriarEmail = [this] { return std::unique_ptr<TEmail>(std::make_unique<TEmailTeste>(email)); };
        tela = std::make_unique<TfrmSped>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->fConector = conexao.get();
        tela->GravarDadosECF = false;
        tela->GravarDadosLMC = false;
        // The upload's address: without one nothing is sent (see SemEnderecoNadaEEnviado).
        SetCfgText(*conexao, Cfg::InfoGeral_url, QStringLiteral("https://127.0.0.1/sped"));
    }
    void TearDown() override
    {
        tela.reset();
        TfrmSped::Hoje = nullptr;
        TfrmSped::EscolherPasta = nullptr;
        TfrmSped::EnviarArquivo = nullptr;
        TfrmSped::PastasXML = nullptr;
        TfrmSped::AbrirPasta = nullptr;
        TfrmSped::ProgressoEFD = nullptr;
        CriarEmail = nullptr;
        SetMessagePresenter(nullptr);
        EFDTeste::Fixture::TearDown();
    }
    void Janeiro()
    {
        tela->mcInicio->setSelectedDate(QDate(2024, 1, 1));
        tela->mcFim->setSelectedDate(QDate(2024, 1, 31));
    }
    // A setting as another workstation reads it: only what was committed.
    QString Committed(const QString &grupo, const QString &chave)
    {
        auto outra = MakeTestConexao();
        outra->Database = SchemaSped();
        outra->Connect();
        QSqlQuery q(outra->Db());
        q.prepare(QStringLiteral("SELECT valor FROM configuracoes WHERE UPPER(grupo) = UPPER(?) AND UPPER(chave) = UPPER(?)"));
        q.addBindValue(grupo);
        q.addBindValue(chave);
        const QString v = q.exec() && q.next() ? q.value(0).toString() : QString();
        outra->Disconnect();
        return v;
    }

    QTemporaryDir pasta, xml;
    ScriptedPresenter *presenter = nullptr;
    UProgressoEFD::TProgressoMudo mudo;
    std::unique_ptr<TfrmSped> tela;
    QStringList titulos;
    QString enviado, periodo;
    QStringList entradas;
    int abertas = 0;
    TEmailGravado email;
};

TEST_F(UfrmSped, PadroesEm15DeMarcoDe2024)
{
    for (const char *nome : {"mcInicio", "mcFim", "cbEfd", "cbSintegra", "cbCSTs", "cbGerarInventario", "dtpInventario",
                             "cbIncluirXML", "btnGerar", "btnSair"}) {
        EXPECT_TRUE(tela->findChild<QWidget *>(QLatin1String(nome))) << nome;
    }
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("SPED"));
    EXPECT_EQ(tela->mcInicio->selectedDate(), QDate(2024, 2, 1));
    EXPECT_EQ(tela->mcFim->selectedDate(), QDate(2024, 2, 29));
    EXPECT_TRUE(tela->cbEfd->isChecked());
    EXPECT_FALSE(tela->cbSintegra->isChecked());
    EXPECT_EQ(tela->cbCSTs->currentText(), QStringLiteral("[0] Cadastro"));
    EXPECT_TRUE(tela->cbGerarInventario->isChecked());
    EXPECT_TRUE(tela->dtpInventario->isEnabled());
    EXPECT_EQ(tela->dtpInventario->date(), QDate(2023, 12, 31));
    EXPECT_FALSE(tela->cbIncluirXML->isChecked());
}

TEST_F(UfrmSped, RegraDeFevereiro)
{
    tela->mcFim->setSelectedDate(QDate(2024, 3, 31));
    emit tela->mcFim->clicked(QDate(2024, 3, 31));
    EXPECT_FALSE(tela->cbGerarInventario->isChecked());
    EXPECT_FALSE(tela->dtpInventario->isEnabled());
    tela->dtpInventario->setDate(QDate(2022, 6, 30));
    tela->mcFim->setSelectedDate(QDate(2025, 2, 28));
    emit tela->mcFim->clicked(QDate(2025, 2, 28));
    EXPECT_TRUE(tela->cbGerarInventario->isChecked());
    EXPECT_TRUE(tela->dtpInventario->isEnabled());
    EXPECT_EQ(tela->dtpInventario->date(), QDate(2024, 12, 31));
}

TEST_F(UfrmSped, EmailComUmaArrobaEPontoNoDominio)
{
    for (const char *bom : {"contador@escritorio.com", "a@b.net", "c@d.org", "e@f.adv.br"}) {
        EXPECT_TRUE(TfrmSped::EmailValido(QLatin1String(bom))) << bom;
    }
    for (const char *ruim : {"", "contador", "a@b", "a@@b.com", "@b.com", "a@.com", "a@b.", "a b@c.com"}) {
        EXPECT_FALSE(TfrmSped::EmailValido(QLatin1String(ruim))) << ruim;
    }
    // A refused address ends the run before any file.
    Empresa.Contador.EMail.clear();
    presenter->inputs = {QStringLiteral("contador@escritorio")};
    tela->cbSintegra->setChecked(true);
    tela->btnGerar->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("E-mail inválido"));
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(UfrmSped, NenhumArquivoMarcadoSoGuardaAsOpcoes)
{
    tela->cbEfd->setChecked(false);
    tela->cbCSTs->setCurrentIndex(1);
    tela->btnGerar->click();
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Selecione a pasta de destino.")});
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(enviado.isEmpty());
    EXPECT_EQ(CfgText(*conexao, Cfg::InfoGeral_MesSPED), QString());
    EXPECT_EQ(Committed(QStringLiteral("fortes"), QStringLiteral("OrigemCSTs")), QStringLiteral("1"));
    for (const ShownMessage &m : presenter->shown) {
        EXPECT_NE(m.text, QStringLiteral("Deseja ir para o local do(s) arquivo(s)?"));
    }
}

TEST_F(UfrmSped, SoSintegraDaNomeAoArquivoEnviaEAvisa)
{
    // An XML folder of the period: its files go in under the last three parts of its path.
    QDir(xml.path()).mkpath(QStringLiteral("Autorizadas/2024/01"));
    const QString xmls = QDir(xml.path()).filePath(QStringLiteral("Autorizadas/2024/01"));
    QFile f(QDir(xmls).filePath(QStringLiteral("nota.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<nfe/>");
    f.close();
    TfrmSped::PastasXML = [xmls](TConexao &, const QDate &, const QDate &) {
        TReturnList<QString> r;
        r.HasError = false;
        r.Value = std::make_shared<QList<QString>>(QList<QString>{xmls});
        TReturnList<QString> vazio;
        vazio.HasError = true;
        return QList<TReturnList<QString>>{r, vazio};
    };
    SetCfgText(*conexao, Cfg::AvisoSPED_ServidorSMTP, QStringLiteral("127.0.0.1"));
    SetCfgText(*conexao, Cfg::AvisoSPED_EmailControle, QStringLiteral("controle@fornecedor.com.br"));
    SetCfgText(*conexao, Cfg::AvisoSPED_Site, QStringLiteral("https://arquivos.exemplo.com"));
    Empresa.RazaoSocial = QStringLiteral("Pet Feliz Ltda");
    Janeiro();
    tela->cbEfd->setChecked(false);
    tela->cbSintegra->setChecked(true);
    tela->cbIncluirXML->setChecked(true);
    presenter->answers = {MsgResult::Ok, MsgResult::Yes};
    tela->btnGerar->click();

    const QString esperado = QDir::toNativeSeparators(pasta.path()) + QDir::separator() +
                             QStringLiteral("SINTEGRA_20240101_20240131.rar");
    EXPECT_EQ(enviado, esperado);
    EXPECT_EQ(tela->UltimoArquivo, esperado);
    EXPECT_EQ(periodo, QStringLiteral("01/2024"));
    EXPECT_EQ(entradas, (QStringList{QStringLiteral("Autorizadas/2024/01/nota.xml"),
                                     QStringLiteral("SINTEGRA_20240101_20240131.txt")}));
    EXPECT_EQ(email.enviados, 1);
    EXPECT_EQ(email.destinatarios,
              (QStringList{QStringLiteral("controle@fornecedor.com.br"), QStringLiteral("contador@escritorio.com")}));
    EXPECT_EQ(email.assunto,
              QStringLiteral("Arquivo de Movimentação SPED/Fortes: Pet Feliz Ltda Competência: 2024_01"));
    EXPECT_EQ(email.corpo, QStringLiteral("O Arquivo de Movimentação SPED/Fortes da Empresa Pet Feliz Ltda da "
                                          "Competência 2024_01 se encontra no site https://arquivos.exemplo.com, "
                                          "Menu Área Restrita -> SPED."));
    EXPECT_EQ(email.porta, 587);
    EXPECT_EQ(Committed(QStringLiteral("InfoGeral"), QStringLiteral("MesSPED")), QStringLiteral("03/2024"));
    EXPECT_EQ(Committed(QStringLiteral("InfoGeral"), QStringLiteral("mes_sped_gerado_automatico")),
              QStringLiteral("03/2024"));
    EXPECT_EQ(Committed(QStringLiteral("fortes"), QStringLiteral("IncluirXML")).toLower(), QStringLiteral("true"));
    EXPECT_EQ(abertas, 1);
    bool sucesso = false;
    for (const ShownMessage &m : presenter->shown) {
        sucesso = sucesso || (m.text == QStringLiteral("Email enviado com sucesso.") && m.caption == QStringLiteral("Email"));
    }
    EXPECT_TRUE(sucesso);
}

TEST_F(UfrmSped, UploadRecusadoNaoAvisa)
{
    TfrmSped::EnviarArquivo = [](const QString &, const QString &, TConexao &, TReturnBoolean &r) {
        r.HasError = true;
        r.Mensage = QStringLiteral("Não foi possível enviar o arquivo, servidor não responde.");
    };
    SetCfgText(*conexao, Cfg::AvisoSPED_ServidorSMTP, QStringLiteral("127.0.0.1"));
    SetCfgText(*conexao, Cfg::AvisoSPED_EmailControle, QStringLiteral("controle@fornecedor.com.br"));
    Janeiro();
    tela->cbEfd->setChecked(false);
    tela->cbSintegra->setChecked(true);
    tela->btnGerar->click();
    EXPECT_EQ(email.enviados, 0);
    bool mostrou = false;
    for (const ShownMessage &m : presenter->shown) {
        mostrou = mostrou || (m.kind == QStringLiteral("timed") &&
                              m.text == QStringLiteral("Não foi possível enviar o arquivo, servidor não responde."));
    }
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(QFile::exists(tela->UltimoArquivo));
}

TEST_F(UfrmSped, SemEnderecoNadaEEnviado)
{
    SetCfgText(*conexao, Cfg::InfoGeral_url, QString());
    Janeiro();
    tela->cbEfd->setChecked(false);
    tela->cbSintegra->setChecked(true);
    tela->btnGerar->click();
    EXPECT_TRUE(enviado.isEmpty()) << enviado.toStdString(); // no upload tried to an empty address
    bool disse = false;
    for (const ShownMessage &m : presenter->shown) {
        disse = disse || (m.kind == QStringLiteral("timed") &&
                          m.text.startsWith(QStringLiteral("O endereço de envio do arquivo não está configurado.")));
    }
    EXPECT_TRUE(disse);
    EXPECT_TRUE(QFile::exists(tela->UltimoArquivo));
}

TEST_F(UfrmSped, ErrosDoEfdParamAntesDoArquivo)
{
    // A participant without CPF/CNPJ is an error of the EFD data.
    Pessoa(2, QStringLiteral("12ABC34501DE35"));
    Mov({.id = 3,
         .idPessoa = 2,
         .cpfCnpj = QString(),
         .nomePessoa = QStringLiteral("Alfa"),
         .serie = QStringLiteral("1"),
         .numNF = 77,
         .chaveNFe = EFDTeste::Chave(QStringLiteral("55"), 77, QStringLiteral("12ABC34501DE35"))});
    Janeiro();
    tela->cbSintegra->setChecked(true);
    tela->btnGerar->click();
    const QString erros = QDir::toNativeSeparators(pasta.path()) + QDir::separator() +
                          QStringLiteral("EFD_20240101_20240131_Erros.txt");
    EXPECT_TRUE(QFile::exists(erros));
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(presenter->shown.last().kind, QStringLiteral("timed"));
    EXPECT_TRUE(presenter->shown.last().text.contains(erros)) << presenter->lastText().toStdString();
    EXPECT_FALSE(presenter->shown.last().text.contains(QStringLiteral("e-mail"), Qt::CaseInsensitive));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("EFD_20240101_20240131_Erros.txt")});
    EXPECT_TRUE(enviado.isEmpty());
    EXPECT_EQ(CfgText(*conexao, Cfg::InfoGeral_MesSPED), QString());
}

} // namespace

} // namespace Teste_UfrmSped
