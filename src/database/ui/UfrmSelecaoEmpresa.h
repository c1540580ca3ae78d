// The company choice at start: lists the companies of the program folder by their names (one
// settings file each, the path kept behind the name), preselects the one chosen last (remembered
// in "empresa.ini") and confirms itself after one second when there is nothing to choose.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class TComboBoxEx2;
class TIniFile;

// The company choice dialog, shown modally: false when it was left with "Sair"; on OK the
// chosen settings file (empty when there was none). The program's start installs it as the
// data module's EscolherEmpresa.
bool SelecionarEmpresa(QString &arquivo);

class TfrmSelecaoEmpresa : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelecaoEmpresa(QWidget *parent = nullptr);
    ~TfrmSelecaoEmpresa() override;

    // Full paths of the files named the product code + "*.cfg" in the folder, in the order the
    // file system gives them.
    static QStringList ListarArquivosCfg(const QString &folder);
    // Position of the text in the list (exact comparison); 0 when it is not there.
    static int IndiceDoArquivo(const QString &text, const QStringList &list);
    // "empresa.ini" of the program folder.
    static QString ArquivoEscolhaLembrada();

    // The names the list shows for the files, in their order (NomeEmpresaDoArquivo; a name two
    // files share is followed by the file name).
    static QStringList NomesDasEmpresas(const QStringList &arquivos);

    // The chosen settings file: a full path, or empty when there was none.
    QString Escolha() const;

    // What "OK" does, from the button or from the timer.
    void btnGerarClick();
    void TimerFechaFormTimer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Preparar();

    QLabel *lblConfiguracoes;
    TComboBoxEx2 *cbEmpresas;
    QPushButton *btnGerar;
    QPushButton *btnSair;
    QTimer *TimerFechaForm;
    std::unique_ptr<TIniFile> iniArq;
    QStringList m_arquivos;
    bool m_preparado = false;
};
