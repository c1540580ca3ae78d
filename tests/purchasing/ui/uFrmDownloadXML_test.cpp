// The download dialog under the offscreen platform against a local HTTPS server playing the
// outside service: captcha then download saving the key's file, which the import window lists
// and ticks; a wrong check digit that sends nothing; refusals and pages that are no note, which
// reset the dialog; the time limit through a test timer; the emitter's way with its wait; and
// the import window opened from its menu item.
#include "ImportarXMLTeste.h"
#include "ServidorHttpsTeste.h"
#include "app/UTelas.h"
#include "core/FileUtils.h"
#include "core/UConfiguracoes.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UMenuItemEx.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "purchasing/UDownloadXML.h"
#include "purchasing/ui/UfrmImportarXML.h"
#include "purchasing/ui/uFrmDownloadXML.h"
#include "shell/UUserControl.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace Teste_uFrmDownloadXML {

using namespace NFeFornecedorTeste;
using ServidorHttpsTeste::Pedido;
using ServidorHttpsTeste::Resposta;

namespace {

QByteArray Png()
{
    QImage img(60, 20, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

class TimerTeste : public TTemporizadorDownloadXML
{
public:
    void Iniciar(int ms) override
    {
        ++inicios;
        intervalo = ms;
        ativo = true;
    }
    void Parar() override { ativo = false; }
    bool Ativo() const override { return ativo; }
    int inicios = 0;
    int intervalo = 0;
    bool ativo = false;
};

class EmissorDownload : public TEmissorNFe
{
public:
    QStringList chamadas;
    TReturnString resposta;
    TReturnInteger CancelarNFe(const QString &) override { return {}; }
    TReturnInteger CartaCorrecaoEletronica(int, const QString &) override { return {}; }
    TReturnBoolean InutilizarSequencia(const QString &, const QString &, int, int, int, int) override { return {}; }
    TReturnBoolean VerificarNFe() override { return {}; }
    bool DuplicidadeNFe() override { return false; }
    TReturnBoolean ConsultaServico() override { return {}; }
    TReturnBoolean ConfirmaDestNFe(const QString &chave) override
    {
        chamadas << QStringLiteral("ConfirmaDestNFe ") + chave;
        return {};
    }
    TReturnString DownloadNFe(const QString &chave) override
    {
        chamadas << QStringLiteral("DownloadNFe ") + chave;
        return resposta;
    }

protected:
    TSituacaoNFe TransmitirNota(const TNotaNFe &, const QByteArray &, int, bool) override { return {}; }
    TSituacaoNFe ConsultarSituacao(const QString &) override { return {}; }
};

class FrmDownloadXMLTest : public ImportarXMLTeste::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (!dm) {
            return;
        }
        IdOperadorLogado.clear();
        servidor = std::make_unique<ServidorHttpsTeste::Servidor>([this](const Pedido &p) -> std::optional<Resposta> {
            if (p.Linha.startsWith("POST /descoberta")) {
                return Resposta{200, servidor->Url(QStringLiteral("/nfe")).toUtf8()};
            }
            return Resposta{200, p.Corpo.contains("captcha=") ? xml : captcha};
        });
        SetConfig(QStringLiteral("NFe"), QStringLiteral("pastaSchemas"), PastaSchemas(), true, *dm->ZConnection);
        SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("url"), servidor->Url(QStringLiteral("/descoberta")), true,
                  *dm->ZConnection);
        TfrmDownloadXML::ArquivoCA = servidor->ArquivoCA;
        TfrmDownloadXML::CriarTemporizador = [this] {
            auto t = std::make_unique<TimerTeste>();
            timer = t.get();
            return t;
        };
    }
    void TearDown() override
    {
        TfrmDownloadXML::ArquivoCA.clear();
        TfrmDownloadXML::CriarTemporizador = nullptr;
        TfrmDownloadXML::Executar = nullptr;
        TfrmDownloadXML::Aguardar = nullptr;
        TfrmImportarXML::BaixarXML = nullptr;
        for (const QString &a : salvos) {
            QFile::remove(a);
        }
        servidor.reset();
        Fixture::TearDown();
    }

    // Types the key into the field and presses Enter there.
    static void Digitar(TfrmDownloadXML &d, const QString &chave, bool semCertificado = true)
    {
        d.rgTipoDownload->SetItemIndex(semCertificado ? 1 : 0);
        d.meChaveAcesso->setFocus();
        d.meChaveAcesso->selectAll();
        QTest::keyClicks(d.meChaveAcesso, chave);
        QTest::keyClick(d.meChaveAcesso, Qt::Key_Return);
    }
    QString Salvo(const QString &chave)
    {
        salvos << QDir(PastaDownloadXML()).filePath(chave + QStringLiteral(".xml"));
        return salvos.last();
    }
    static QString Errada(const QString &chave)
    {
        QString e = chave;
        e[43] = QChar(u'0' + (chave.at(43).digitValue() + 1) % 10);
        return e;
    }

    std::unique_ptr<ServidorHttpsTeste::Servidor> servidor;
    QByteArray captcha = Png().toBase64();
    QByteArray xml;
    TimerTeste *timer = nullptr;
    QStringList salvos;
};

TEST_F(FrmDownloadXMLTest, CaptchaThenDownloadSavesTheKeysFileAndTheImportWindowTicksIt)
{
    Nota n;
    n.nNF = 7301;
    const QString chave = Montar(n).Chave();
    const QString arquivo = Salvo(chave);
    QFile::remove(arquivo);
    xml = Xml(n);
    int resultado = -1;
    TfrmDownloadXML::Executar = [&](TfrmDownloadXML &d) {
        d.show();
        EXPECT_EQ(d.windowTitle(), "Download XML");
        EXPECT_FALSE(d.panelCaptcha->isVisible());
        EXPECT_EQ(d.mmMsg->toPlainText(), "Digite a Chave de acesso");
        EXPECT_EQ(timer->intervalo, 110000);
        Digitar(d, chave);
        EXPECT_TRUE(d.panelCaptcha->isVisible());
        EXPECT_FALSE(d.Image1->pixmap().isNull());
        EXPECT_EQ(d.mmMsg->toPlainText(), "Digite o código da imagem e clique em baixar");
        QTest::keyClicks(d.edtCaptcha, QStringLiteral("ab 12"));
        EXPECT_EQ(d.edtCaptcha->text(), "AB 12");
        QTest::mouseClick(d.btnBaixar, Qt::LeftButton);
        EXPECT_FALSE(timer->ativo);
        EXPECT_EQ(d.mmMsg->toPlainText(), "Download concluído!");
        EXPECT_TRUE(d.SemCertificado());
        resultado = d.result();
        QTest::mouseClick(d.BtnCancel, Qt::LeftButton); // "Sair" after the saved file
        EXPECT_EQ(d.result(), QDialog::Accepted);
        return d.result();
    };
    TfrmImportarXML::BaixarXML = BaixarXMLPorChave;
    TfrmImportarXML f;
    f.show();
    QTest::mouseClick(f.btnDownloadXML, Qt::LeftButton);
    EXPECT_EQ(resultado, QDialog::Accepted); // the dialog closed itself with OK

    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown[0].text, "Download concluído!");
    const QList<Pedido> pedidos = servidor->Pedidos();
    ASSERT_EQ(pedidos.size(), 4);
    EXPECT_EQ(pedidos[1].Corpo, "id=" + GetMachineSerial().toLatin1());
    EXPECT_EQ(pedidos[3].Corpo, "id=" + GetMachineSerial().toLatin1() + "&captcha=AB12&chave=" + chave.toLatin1());
    QFile salvo(arquivo);
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly));
    EXPECT_EQ(salvo.readAll(), xml);

    ASSERT_EQ(f.clbNotas->count(), 1);
    EXPECT_EQ(f.clbNotas->item(0)->text(), chave);
    EXPECT_EQ(f.clbNotas->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(f.edtPasta->text(), PastaDownloadXML() + QLatin1Char('/'));
    EXPECT_FALSE(f.btnPasta->isEnabled());
}

TEST_F(FrmDownloadXMLTest, AWrongCheckDigitSendsNothingAndSairCancels)
{
    Nota n;
    n.nNF = 7302;
    const QString chave = Montar(n).Chave();
    EXPECT_TRUE(TfrmDownloadXML::ValidarDigito(chave));
    EXPECT_FALSE(TfrmDownloadXML::ValidarDigito(Errada(chave)));
    TfrmDownloadXML d;
    d.show();
    for (bool semCertificado : {true, false}) {
        presenter->shown.clear();
        Digitar(d, Errada(chave), semCertificado);
        ASSERT_EQ(presenter->shown.size(), 1) << semCertificado;
        EXPECT_EQ(presenter->shown[0].text, "Chave invalida.");
        // 43 digits: Enter does nothing.
        presenter->shown.clear();
        Digitar(d, chave.left(43), semCertificado);
        EXPECT_TRUE(presenter->shown.isEmpty());
    }
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    EXPECT_FALSE(d.panelCaptcha->isVisible());
    QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(FrmDownloadXMLTest, RefusalsAndPagesThatAreNoNoteResetTheDialog)
{
    Nota n;
    n.nNF = 7303;
    const QString chave = Montar(n).Chave();
    const QString arquivo = Salvo(chave);
    QFile::remove(arquivo);
    Nota outra;
    outra.nNF = 7399;
    struct Caso
    {
        const char *nome;
        QByteArray captcha; // empty: a good image
        QByteArray xml;
        QString mensagem;
    };
    const Caso casos[] = {
        {"recusa do download", {}, "[ERRO_CAPTCHA] Codigo da imagem incorreto",
         QStringLiteral("[ERRO_CAPTCHA] Codigo da imagem incorreto")},
        {"recusa da imagem", "<b>[ERRO_LIMITE] Muitas consultas</b>", {},
         QStringLiteral("<b>[ERRO_LIMITE] Muitas consultas</b>")},
        {"pagina html", {}, "<html><body><h1>Erro 500</h1></body></html>",
         QStringLiteral("Erro ao baixar XML\nArquivo inválido")},
        {"nota de outra chave", {}, Xml(outra), QStringLiteral("Erro ao baixar XML\nArquivo inválido")},
        {"imagem que nao e png", QByteArray("GIF89a").toBase64(), {},
         QStringLiteral("Erro ao obter imagem de código\nImagem de código inválida.")},
    };
    for (const Caso &k : casos) {
        captcha = k.captcha.isEmpty() ? Png().toBase64() : k.captcha;
        xml = k.xml;
        TfrmDownloadXML d;
        d.show();
        presenter->shown.clear();
        Digitar(d, chave);
        if (d.panelCaptcha->isVisible()) {
            QTest::keyClicks(d.edtCaptcha, QStringLiteral("X1"));
            QTest::keyClick(d.edtCaptcha, Qt::Key_Return);
        }
        ASSERT_EQ(presenter->shown.size(), 1) << k.nome;
        EXPECT_EQ(presenter->shown[0].text, k.mensagem) << k.nome;
        EXPECT_EQ(presenter->shown[0].caption, "Download XML") << k.nome;
        EXPECT_EQ(presenter->shown[0].flags, MsgFlags::Error) << k.nome;
        EXPECT_FALSE(d.panelCaptcha->isVisible()) << k.nome;
        EXPECT_EQ(d.mmMsg->toPlainText(), "Digite a Chave de acesso") << k.nome;
        EXPECT_EQ(d.ChaveDigitada(), chave) << k.nome; // the typed key stays
        EXPECT_FALSE(QFile::exists(arquivo)) << k.nome;
        QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Rejected) << k.nome;
    }
}

TEST_F(FrmDownloadXMLTest, TheTimeLimitResetsTheDialog)
{
    Nota n;
    n.nNF = 7304;
    const QString chave = Montar(n).Chave();
    TfrmDownloadXML d;
    d.show();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->inicios, 1); // started with the dialog
    EXPECT_EQ(timer->intervalo, 110000);
    Digitar(d, chave);
    ASSERT_TRUE(d.panelCaptcha->isVisible());
    EXPECT_EQ(timer->inicios, 1); // a running timer keeps counting
    timer->AoEsgotar();
    EXPECT_FALSE(timer->ativo);
    EXPECT_FALSE(d.panelCaptcha->isVisible());
    EXPECT_EQ(d.mmMsg->toPlainText(), "Digite a Chave de acesso");
    // The next captcha request starts it again.
    QTest::keyClick(d.meChaveAcesso, Qt::Key_Return);
    EXPECT_TRUE(d.panelCaptcha->isVisible());
    EXPECT_EQ(timer->inicios, 2);
    EXPECT_TRUE(timer->ativo);
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(FrmDownloadXMLTest, WithTheCertificateTheEmitterSendsTheEventWaitsAndDownloads)
{
    Nota n;
    n.nNF = 7305;
    const QString chave = Montar(n).Chave();
    const QString arquivo = Salvo(chave);
    QFile::remove(arquivo);
    static EmissorDownload emissor;
    emissor.chamadas.clear();
    emissor.resposta = {};
    emissor.resposta.Mensage = QStringLiteral("Rejeição: 632 - Solicitação fora de prazo");
    for (TTipoEmissorNFe t : {TTipoEmissorNFe::Proprio, TTipoEmissorNFe::UniNFe, TTipoEmissorNFe::Monitor}) {
        TEmissorNFeFactory::RegistrarEmissor(t, [](TTipoVendaXML v, TConexao &, TTipoOperacao o) -> TEmissorNFe * {
            EXPECT_EQ(v, toNFe);
            EXPECT_EQ(o, toDownload);
            return &emissor;
        });
    }
    QList<int> esperas;
    TfrmDownloadXML::Aguardar = [&](int ms) {
        esperas << ms;
        emissor.chamadas << QStringLiteral("espera");
    };
    {
        // The emitter's error goes to the memo and the dialog stays as it was.
        TfrmDownloadXML d;
        d.show();
        Digitar(d, chave, false);
        EXPECT_EQ(d.mmMsg->toPlainText(), "Rejeição: 632 - Solicitação fora de prazo");
        EXPECT_TRUE(presenter->shown.isEmpty());
        EXPECT_EQ(d.result(), 0);
        EXPECT_TRUE(d.isEnabled());
    }
    emissor.chamadas.clear();
    emissor.resposta = {};
    emissor.resposta.HasError = false;
    emissor.resposta.Value = QString::fromUtf8(Xml(n));
    TfrmDownloadXML d;
    d.show();
    Digitar(d, chave, false);
    EXPECT_EQ(emissor.chamadas,
              (QStringList{QStringLiteral("ConfirmaDestNFe ") + chave, "espera", QStringLiteral("DownloadNFe ") + chave}));
    EXPECT_EQ(esperas, (QList<int>{7500, 7500}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.SemCertificado());
    EXPECT_EQ(d.Arquivo(), chave + QStringLiteral(".xml"));
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_FALSE(timer->ativo);
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    for (TTipoEmissorNFe t : {TTipoEmissorNFe::Proprio, TTipoEmissorNFe::UniNFe, TTipoEmissorNFe::Monitor}) {
        TEmissorNFeFactory::RemoverEmissor(t);
    }
}

TEST_F(FrmDownloadXMLTest, TheMenuItemOpensTheImportWindowWithTheDownloadBound)
{
    auto janela = std::make_unique<QMainWindow>();
    auto *area = new QMdiArea(janela.get());
    janela->setCentralWidget(area);
    janela->show();
    MDI.SetFormPai(janela.get());
    auto *barra = new TMainMenuEx(janela.get());
    janela->setMenuBar(barra);
    auto *botoes = new TCategoryButtonsEx(janela.get());
    TMenuPrincipal m(janela.get(), barra, botoes);
    m.Conexao = dm->ZConnection;
    m.Direitos = [](const QString &) { return true; };
    m.Montar();
    RegistrarTelas(m);
    m.AplicarDireitos();
    TMenuItemEx *item = m.Item(QStringLiteral("ImportarXMLs1"));
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    TfrmImportarXML *f = MDI.FormCriado<TfrmImportarXML>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "Importar XML");
    ASSERT_TRUE(bool(TfrmImportarXML::BaixarXML));
    // The bound hook runs the download dialog; "Sair" at once gives no file.
    bool aberto = false;
    TfrmDownloadXML::Executar = [&](TfrmDownloadXML &d) {
        aberto = true;
        QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        return d.result();
    };
    QTest::mouseClick(f->btnDownloadXML, Qt::LeftButton);
    EXPECT_TRUE(aberto);
    EXPECT_EQ(f->clbNotas->count(), 0);
    f->Fechar();
    QApplication::processEvents();
    TfrmPermissoes::SetMenuPrincipal(nullptr);
    TUserControl::LimparCatalogoExtras();
    MDI.SetFormPai(nullptr);
}

} // namespace

} // namespace Teste_uFrmDownloadXML
