// The settings screen from the main menu of the started program: a save that turns "Usar NFC-e"
// on tells, in the one message the counter gives at a first NFC-e, everything still missing (the
// certificate, the CSC and its id, the emitter's folders, the environment, the nature of
// operation, the products without the NFC-e CFOP); each item set leaves its line out, a shop with everything hears
// nothing, and a save with NFC-e off asks nothing.
#include "ProgramaTeste.h"
#include "core/UCatalogoConfig.h"
#include "shell/ui/UfrmConfiguracoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace Teste_ConfiguracoesNFCe {

using namespace ProgramaTeste;

namespace {

class ConfiguracoesNFCeTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // A company the settings save as it is: its city chosen, a nature of operation for the
        // NFC-e, one active product still without the NFC-e CFOP.
        Exec(QStringLiteral("REPLACE INTO cidades (codCidade, cidade, uf) VALUES ('3550308', 'SAO PAULO', 'SP')"));
        Exec(QStringLiteral("UPDATE empresa SET codCidade = '3550308', cidade = 'SAO PAULO', uf = 'SP', "
                            "ambiente = NULL, idToken = NULL, csc = NULL"));
        Exec(QStringLiteral("REPLACE INTO nat_op (idNatOp, descricao, tipo) VALUES (5, 'VENDA CONSUMIDOR', 'S')"));
        Exec(QStringLiteral("DELETE FROM produtos"));
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, codCfop, status) VALUES "
                            "(1, 1, 'RACAO 10KG', NULL, 'A')"));
        dm->ZConnection->Commit();
        ASSERT_TRUE(pasta.isValid());
        certificado = pasta.filePath(QStringLiteral("loja.pfx"));
        QFile f(certificado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pfx");
    }
    void TearDown() override
    {
        if (dm) {
            SetCfgBool(*dm->ZConnection, Cfg::NFCe_ativado, false, true);
        }
        Fixture::TearDown();
    }

    // The settings from the menu, behind the support code, on the NF-e page.
    TfrmConfiguracoes *AbrirConfiguracoes()
    {
        presenter->passwords = {GetDailySupportPassword()};
        Menu("Configuracoes1");
        auto *cfg = Tela<TfrmConfiguracoes>();
        EXPECT_NE(nullptr, cfg) << Mensagens().join(QLatin1Char('|')).toStdString();
        if (!cfg) {
            return nullptr;
        }
        Espera([cfg] { return cfg->isVisible(); });
        cfg->Abas()->setCurrentIndex(TfrmConfiguracoes::AbaNFe);
        return cfg;
    }
    template <class T> static T *Controle(QWidget *tela, const char *nome)
    {
        T *c = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(nullptr, c) << nome;
        return c;
    }
    static void Digitar(QWidget *tela, const char *nome, const QString &texto)
    {
        QLineEdit *e = Controle<QLineEdit>(tela, nome);
        if (!e) {
            return;
        }
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }
    static void Escolher(QWidget *tela, const char *nome, const QString &inicio)
    {
        auto *c = Controle<QComboBox>(tela, nome);
        if (!c) {
            return;
        }
        for (int i = 0; i < c->count(); ++i) {
            if (c->itemText(i).startsWith(inicio)) {
                c->setCurrentIndex(i);
                return;
            }
        }
        ADD_FAILURE() << nome << " has no item " << inicio.toStdString();
    }

    QTemporaryDir pasta;
    QString certificado;
};

// The free settings start at a certificate of the system store, chosen by its serial number.
const QString ConfiguracoesNFCe_Certificado =
    QStringLiteral("escolher o certificado digital pelo número de série (Configurações Livres, NFe)");
const QString ConfiguracoesNFCe_CSC =
    QStringLiteral("informar o CSC, código de segurança do contribuinte (Configurações, NF-e)");
const QString ConfiguracoesNFCe_Token =
    QStringLiteral("informar o identificador do CSC, o Id Token (Configurações, NF-e)");
const QString ConfiguracoesNFCe_Ambiente =
    QStringLiteral("escolher o ambiente: produção ou homologação (Configurações, NF-e)");
const QString ConfiguracoesNFCe_NatOp =
    QStringLiteral("escolher a natureza de operação da NFC-e (Configurações, NF-e)");
const QString ConfiguracoesNFCe_Cfop =
    QStringLiteral("informar o CFOP da NFC-e de 1 produto ativo (cadastro do produto)");
// The folders the own emitter demands, by the captions of the NF-e tab, and the schemas' folder.
QString ConfiguracoesNFCe_Pasta(const char *rotulo)
{
    return QStringLiteral("informar a pasta \"%1\" do emissor, uma pasta que exista nesta estação "
                          "(Configurações, NF-e)")
        .arg(QLatin1String(rotulo));
}
const QString ConfiguracoesNFCe_Schemas =
    QStringLiteral("informar a pasta dos schemas da NF-e (Configurações Livres, NFe)");

// The saves of a shop setting its first NFC-e up, one after the other: what each save is told.
TEST_F(ConfiguracoesNFCeTest, TurningNFCeOnListsWhatAFirstNFCeStillLacksAtTheSave)
{
    struct Passo
    {
        const char *nome;
        std::function<void(QWidget *)> digitar; // on the settings screen, before "Salvar"
        std::function<void()> fora;             // what other screens set before it
        QStringList faltam;                     // empty: nothing said
    };
    const Passo passos[] = {
        {"NFC-e still off: nothing asked", [](QWidget *) {}, [] {}, {}},
        {"NFC-e on with the own emitter: everything missing at once",
         [](QWidget *t) {
             Controle<QRadioButton>(t, "rbEmissorProprio")->click();
             Controle<QCheckBox>(t, "cbNFCe")->click();
             EXPECT_TRUE(Controle<QWidget>(t, "gbNFCe")->isEnabled());
         },
         [] {},
         {ConfiguracoesNFCe_Certificado, ConfiguracoesNFCe_CSC, ConfiguracoesNFCe_Token,
          ConfiguracoesNFCe_Pasta("Enviadas"), ConfiguracoesNFCe_Pasta("Retorno"), ConfiguracoesNFCe_Schemas,
          ConfiguracoesNFCe_Ambiente, ConfiguracoesNFCe_NatOp, ConfiguracoesNFCe_Cfop}},
        {"the CSC, its id, the folders, the environment and the nature typed here",
         [this](QWidget *t) {
             Digitar(t, "edtIdToken", QStringLiteral("000001"));
             Digitar(t, "edtCSC", QStringLiteral("A1B2C3D4E5F6A1B2C3D4E5F6A1B2C3D4E5F6"));
             for (const char *nome : {"Enviadas", "Retorno"}) {
                 QDir().mkpath(pasta.filePath(QLatin1String(nome)));
             }
             Digitar(t, "edtEnviadas", pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\'));
             Digitar(t, "edtRetorno", pasta.filePath(QStringLiteral("Retorno")) + QLatin1Char('\\'));
             Escolher(t, "cbAmbiente", QStringLiteral("[2]"));
             Escolher(t, "cbNatOp", QStringLiteral("[5]"));
         },
         [] {},
         {ConfiguracoesNFCe_Certificado, ConfiguracoesNFCe_Schemas, ConfiguracoesNFCe_Cfop}},
        {"the A1 file and the schemas' folder from the free settings and the product's CFOP",
         [](QWidget *) {},
         [this] {
             SetCfgInt(*dm->ZConnection, Cfg::NFe_TipoCertificado, 0);
             SetCfgText(*dm->ZConnection, Cfg::NFe_CaminhoCertificado, certificado);
             SetCfgText(*dm->ZConnection, Cfg::NFe_pastaSchemas, pasta.path());
             Exec(QStringLiteral("UPDATE produtos SET codCfop = '5102'"));
             dm->ZConnection->Commit();
         },
         {}},
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.nome);
        p.fora();
        TfrmConfiguracoes *cfg = AbrirConfiguracoes();
        ASSERT_NE(nullptr, cfg);
        p.digitar(cfg);
        presenter->shown.clear();
        Controle<QPushButton>(cfg, "BtnOk")->click();
        ASSERT_TRUE(Espera([this] { return Tela<TfrmConfiguracoes>() == nullptr; }))
            << Mensagens().join(QLatin1Char('|')).toStdString();
        if (p.faltam.isEmpty()) {
            EXPECT_EQ(QStringList(), Mensagens());
            continue;
        }
        QString esperada = QStringLiteral("Para emitir a NFC-e ainda é preciso:");
        for (const QString &f : p.faltam) {
            esperada += QStringLiteral("\r- ") + f + QLatin1Char(';');
        }
        esperada.chop(1);
        esperada += QLatin1Char('.');
        ASSERT_EQ(1, presenter->shown.size()) << Mensagens().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(esperada.toStdString(), presenter->shown.first().text.toStdString());
        EXPECT_EQ(QStringLiteral("Configurações"), presenter->shown.first().caption);
        EXPECT_TRUE(CfgBool(*dm->ZConnection, Cfg::NFCe_ativado)) << "saved before it is told";
    }
}

} // namespace

} // namespace Teste_ConfiguracoesNFCe
