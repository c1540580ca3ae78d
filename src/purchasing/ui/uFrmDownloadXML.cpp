#include "purchasing/ui/uFrmDownloadXML.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ui/RadioGroupEx.h"
#include "database/UDM1.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/USchemasNFe.h"
#include "purchasing/UDownloadXML.h"
#include "shell/ui/UBaseForm.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString uFrmDownloadXML_Caption = QStringLiteral("Download XML");

TConexao &uFrmDownloadXML_Conexao()
{
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("Conexão com o banco de dados não disponível."));
    }
    return *DM1->ZConnection;
}

class uFrmDownloadXML_TimerQt : public TTemporizadorDownloadXML
{
public:
    uFrmDownloadXML_TimerQt()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (AoEsgotar) {
                AoEsgotar();
            }
        });
    }
    void Iniciar(int ms) override { m_timer.start(ms); }
    void Parar() override { m_timer.stop(); }
    bool Ativo() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// The time limit stopped when a download step ends, and the emitter's hourglass with its controls
// locked until then, whatever happens.
struct uFrmDownloadXML_Passo
{
    uFrmDownloadXML_Passo(QWidget *conteudo, TTemporizadorDownloadXML *timer, bool ampulheta)
        : m_conteudo(conteudo), m_timer(timer), m_ampulheta(ampulheta)
    {
        if (m_ampulheta) {
            // The wait lets events through: nothing may start a second step meanwhile.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_conteudo->setEnabled(false);
        }
    }
    ~uFrmDownloadXML_Passo()
    {
        m_timer->Parar();
        if (m_ampulheta) {
            m_conteudo->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    }
    QWidget *m_conteudo;
    TTemporizadorDownloadXML *m_timer;
    bool m_ampulheta;
};

void uFrmDownloadXML_Repintar(QWidget *w)
{
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TfrmDownloadXML::TfrmDownloadXML(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDownloadXML"));
    setWindowTitle(uFrmDownloadXML_Caption);
    auto *v = new QVBoxLayout(this);

    rgTipoDownload = new TRadioGroupEx(this);
    rgTipoDownload->setObjectName(QStringLiteral("rgTipoDownload"));
    rgTipoDownload->setTitle(QStringLiteral("Tipo Download"));
    rgTipoDownload->AddItem(QStringLiteral("Com Certificado"), 0);
    rgTipoDownload->AddItem(QStringLiteral("Sem Certificado"), 1);
    rgTipoDownload->SetItemIndex(0);
    v->addWidget(rgTipoDownload);

    v->addWidget(new QLabel(QStringLiteral("Chave de Acesso"), this));
    meChaveAcesso = new QLineEdit(this);
    meChaveAcesso->setObjectName(QStringLiteral("meChaveAcesso"));
    meChaveAcesso->setInputMask(QStringLiteral("9999 9999 9999 9999 9999 9999 9999 9999 9999 9999 9999;_"));
    meChaveAcesso->installEventFilter(this);
    v->addWidget(meChaveAcesso);

    panelCaptcha = new QWidget(this);
    panelCaptcha->setObjectName(QStringLiteral("panelCaptcha"));
    auto *pc = new QVBoxLayout(panelCaptcha);
    pc->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(panelCaptcha);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    pc->addWidget(Image1);
    pc->addWidget(new QLabel(QStringLiteral("Código da imagem"), panelCaptcha));
    auto *linha = new QHBoxLayout;
    edtCaptcha = new QLineEdit(panelCaptcha);
    edtCaptcha->setObjectName(QStringLiteral("edtCaptcha"));
    edtCaptcha->setMaxLength(6);
    edtCaptcha->installEventFilter(this);
    connect(edtCaptcha, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = edtCaptcha->cursorPosition();
        edtCaptcha->setText(t.toUpper());
        edtCaptcha->setCursorPosition(pos);
    });
    btnBaixar = new QPushButton(QStringLiteral("Baixar"), panelCaptcha);
    btnBaixar->setObjectName(QStringLiteral("btnBaixar"));
    btnBaixar->setAutoDefault(false);
    linha->addWidget(edtCaptcha, 1);
    linha->addWidget(btnBaixar);
    pc->addLayout(linha);
    v->addWidget(panelCaptcha);

    mmMsg = new QPlainTextEdit(this);
    mmMsg->setObjectName(QStringLiteral("mmMsg"));
    mmMsg->setReadOnly(true);
    v->addWidget(mmMsg, 1);

    auto *barra = new QHBoxLayout;
    barra->addStretch(1);
    BtnCancel = new QPushButton(QStringLiteral("Sair"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    barra->addWidget(BtnCancel);
    v->addLayout(barra);

    connect(btnBaixar, &QPushButton::clicked, this, [this] { btnBaixarClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });

    m_temporizador = CriarTemporizador ? CriarTemporizador() : std::make_unique<uFrmDownloadXML_TimerQt>();
    TimerLimite = m_temporizador.get();
    TimerLimite->AoEsgotar = [this] { TimerLimiteTimer(); };

    // The dialog's start.
    fPasta = PastaDownloadXML();
    panelCaptcha->hide();
    mensagem(QStringLiteral("Digite a Chave de acesso"));
    meChaveAcesso->setFocus();
    TimerLimite->Iniciar(LimiteMs);
}

TfrmDownloadXML::~TfrmDownloadXML()
{
    TimerLimite->AoEsgotar = nullptr;
    TimerLimite->Parar();
}

bool TfrmDownloadXML::ValidarDigito(const QString &chave)
{
    return ValidarDigitoChave(chave);
}

QString TfrmDownloadXML::ChaveDigitada() const
{
    QString digitos = meChaveAcesso->text();
    digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return digitos;
}

void TfrmDownloadXML::mensagem(const QString &texto)
{
    mmMsg->setPlainText(texto);
}

bool TfrmDownloadXML::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (watched == meChaveAcesso) {
                meChaveAcessoEnter();
                return true;
            }
            if (watched == edtCaptcha) {
                btnBaixarClick();
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyRelease && watched == meChaveAcesso) {
        fChaveNFe = ChaveDigitada();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDownloadXML::meChaveAcessoEnter()
{
    GuardHandler(this, "meChaveAcessoKeyDown", [this] {
        fChaveNFe = ChaveDigitada();
        if (fChaveNFe.size() != 44) {
            return;
        }
        if (!ValidarDigito(fChaveNFe)) {
            ShowMessageBox(QStringLiteral("Chave invalida."), uFrmDownloadXML_Caption, 0);
            return;
        }
        if (rgTipoDownload->ItemIndex() == 1) {
            if (!TimerLimite->Ativo()) {
                TimerLimite->Iniciar(LimiteMs);
            }
            ObterCaptcha();
        } else {
            BaixarComCertificado();
        }
    });
}

void TfrmDownloadXML::btnBaixarClick()
{
    GuardHandler(this, "btnBaixarClick", [this] { BaixarSemCertificado(); });
}

void TfrmDownloadXML::TimerLimiteTimer()
{
    GuardHandler(this, "TimerLimiteTimer", [this] {
        TimerLimite->Parar();
        Reiniciar();
    });
}

void TfrmDownloadXML::BtnCancelClick()
{
    done(fArquivo.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}

void TfrmDownloadXML::reject()
{
    // Esc and the window's close act as "Sair".
    BtnCancelClick();
}

void TfrmDownloadXML::ObterCaptcha()
{
    mensagem(QStringLiteral("Obtendo imagem de código..."));
    uFrmDownloadXML_Repintar(this);
    TClienteDownloadXML cliente(CfgText(uFrmDownloadXML_Conexao(), Cfg::InfoGeral_url).trimmed(), ArquivoCA);
    QByteArray png;
    const TReturnString r = cliente.ObterCaptcha(GetMachineSerial(), png);
    if (r.HasError) {
        if (TClienteDownloadXML::ErroDoServico(r.Mensage)) {
            ShowMessageBox(r.Mensage, uFrmDownloadXML_Caption, MsgFlags::Error);
        } else {
            ShowMessageBox(QStringLiteral("Erro ao obter imagem de código\n") + r.Mensage, uFrmDownloadXML_Caption,
                           MsgFlags::Error);
        }
        Reiniciar();
        return;
    }
    if (png.isEmpty()) {
        return; // nothing came; each try's failure was shown
    }
    QPixmap imagem;
    if (!imagem.loadFromData(png, "PNG")) {
        ShowMessageBox(QStringLiteral("Erro ao obter imagem de código\nImagem de código inválida."),
                       uFrmDownloadXML_Caption, MsgFlags::Error);
        Reiniciar();
        return;
    }
    Image1->setPixmap(imagem);
    edtCaptcha->clear();
    panelCaptcha->show();
    edtCaptcha->setFocus();
    mensagem(QStringLiteral("Digite o código da imagem e clique em baixar"));
}

void TfrmDownloadXML::BaixarSemCertificado()
{
    if (fChaveNFe.size() != 44 || !ValidarDigito(fChaveNFe)) {
        return; // no key was accepted (a reset came in between)
    }
    uFrmDownloadXML_Passo passo(this, TimerLimite, false);
    mensagem(QStringLiteral("Baixando XML. Por favor aguarde."));
    uFrmDownloadXML_Repintar(this);
    TClienteDownloadXML cliente(CfgText(uFrmDownloadXML_Conexao(), Cfg::InfoGeral_url).trimmed(), ArquivoCA);
    const TReturnString r = cliente.BaixarXML(GetMachineSerial(), edtCaptcha->text(), fChaveNFe);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, uFrmDownloadXML_Caption, MsgFlags::Error);
        Reiniciar();
        return;
    }
    gravar(r.Value, true);
}

void TfrmDownloadXML::BaixarComCertificado()
{
    uFrmDownloadXML_Passo passo(this, TimerLimite, true);
    mensagem(QStringLiteral("Baixando XML. Por favor aguarde."));
    uFrmDownloadXML_Repintar(this);
    const QString chave = fChaveNFe;
    TEmissorNFe *emissor = TEmissorNFeFactory::GetEmissorNFe(toNFe, uFrmDownloadXML_Conexao(), toDownload);
    if (!emissor) {
        mensagem(QStringLiteral("Nenhum emissor de NF-e configurado."));
        return;
    }
    emissor->ConfirmaDestNFe(chave); // the download needs the event, whatever it answered
    if (Aguardar) {
        Aguardar(EsperaEmissorMs);
    } else {
        QEventLoop espera;
        QTimer::singleShot(EsperaEmissorMs, &espera, &QEventLoop::quit);
        espera.exec();
    }
    const TReturnString r = emissor->DownloadNFe(chave);
    if (r.HasError) {
        mensagem(r.Mensage);
        return;
    }
    fChaveNFe = chave;
    gravar(r.Value, false);
}

void TfrmDownloadXML::gravar(const QString &texto, bool semCertificado)
{
    const TReturnString g = GravarXMLBaixado(texto, fChaveNFe, fPasta, PastaSchemasNFe(uFrmDownloadXML_Conexao()));
    if (g.HasError) {
        ShowMessageBox(QStringLiteral("Erro ao baixar XML\n") + g.Mensage, uFrmDownloadXML_Caption, MsgFlags::Error);
        Reiniciar();
        return;
    }
    if (g.Value.isEmpty()) {
        return; // nothing came: nothing saved, no message
    }
    fArquivo = QFileInfo(g.Value).fileName();
    fSemCertificado = semCertificado;
    mensagem(QStringLiteral("Download concluído!"));
    ShowMessageBox(QStringLiteral("Download concluído!"), uFrmDownloadXML_Caption, 0);
    BtnCancelClick();
}

void TfrmDownloadXML::Reiniciar()
{
    fChaveNFe.clear();
    fArquivo.clear();
    edtCaptcha->clear();
    Image1->clear();
    panelCaptcha->hide();
    mensagem(QStringLiteral("Digite a Chave de acesso"));
    meChaveAcesso->setFocus();
}

QString BaixarXMLPorChave(QWidget *pai)
{
    TfrmDownloadXML d(pai);
    const int r = TfrmDownloadXML::Executar ? TfrmDownloadXML::Executar(d) : d.exec();
    if (r != QDialog::Accepted || d.Arquivo().isEmpty()) {
        return QString();
    }
    return QDir(d.Pasta()).filePath(d.Arquivo());
}
