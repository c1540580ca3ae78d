// The dialog that downloads one NF-e's XML by its access key, either through the company's NF-e
// emitter (awareness event, then the distribution download) or through the outside service that
// guards it with a captcha, and saves it as the key's file in the private download folder.
#pragma once

#include "core/uReturnCustom.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TRadioGroupEx;

// The dialog's time limit; tests put their own in its place.
class TTemporizadorDownloadXML
{
public:
    virtual ~TTemporizadorDownloadXML() = default;
    virtual void Iniciar(int ms) = 0;
    virtual void Parar() = 0;
    virtual bool Ativo() const = 0;
    std::function<void()> AoEsgotar;
};

class TfrmDownloadXML : public QDialog
{
    Q_OBJECT
public:
    static constexpr int LimiteMs = 110000;
    static constexpr int EsperaEmissorMs = 7500;

    explicit TfrmDownloadXML(QWidget *parent = nullptr);
    ~TfrmDownloadXML() override;

    // Makes the time limit (tests answer it); a Qt timer when unset.
    static inline std::function<std::unique_ptr<TTemporizadorDownloadXML>()> CriarTemporizador;
    // The wait between the emitter's two calls, letting events through (tests answer it).
    static inline std::function<void(int ms)> Aguardar;
    // The authority bundle (PEM) that verifies the service; the system's when empty.
    static inline QString ArquivoCA;
    // Shows the dialog modally (tests answer it); exec() when unset.
    static inline std::function<int(TfrmDownloadXML &)> Executar;

    static bool ValidarDigito(const QString &chave);

    void meChaveAcessoEnter();
    void btnBaixarClick();
    void TimerLimiteTimer();
    void BtnCancelClick();

    void ObterCaptcha();
    void BaixarSemCertificado();
    void BaixarComCertificado();
    void Reiniciar();

    // The key typed in the field, digits only.
    QString ChaveDigitada() const;
    const QString &Pasta() const { return fPasta; }
    const QString &Arquivo() const { return fArquivo; }
    bool SemCertificado() const { return fSemCertificado; }

    TRadioGroupEx *rgTipoDownload = nullptr;
    QLineEdit *meChaveAcesso = nullptr;
    QWidget *panelCaptcha = nullptr;
    QLabel *Image1 = nullptr;
    QLineEdit *edtCaptcha = nullptr;
    QPushButton *btnBaixar = nullptr;
    QPlainTextEdit *mmMsg = nullptr;
    QPushButton *BtnCancel = nullptr;
    TTemporizadorDownloadXML *TimerLimite = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mensagem(const QString &texto);
    // Saves the downloaded text as the key's file and closes with OK; an invalid text resets.
    void gravar(const QString &texto, bool semCertificado);

    QString fChaveNFe;
    QString fPasta;
    QString fArquivo;
    bool fSemCertificado = false;
    std::unique_ptr<TTemporizadorDownloadXML> m_temporizador;
};

// Runs the dialog over `pai`: the full name of the saved file when it ended with OK, else empty.
QString BaixarXMLPorChave(QWidget *pai);
