// The backup dialog: shows the connection's database with its table and row counts and the
// date of the last manual backup, and makes a dump to a file the user chooses.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TConexao;

// Installs the real save and open dialogs for the backup jobs unless a chooser is installed.
void InstallBackupFileDialogs();

class TfrmBackup : public QDialog
{
    Q_OBJECT
public:
    // `conexao` is the shared connection (not owned).
    explicit TfrmBackup(TConexao *conexao, QWidget *parent = nullptr);

    // Refused while a backup runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void btnBackupClick();
    void SetStatus(const QString &text);

    TConexao *m_conexao;
    QLabel *lblBaseDados;
    QLabel *lblQtdeTabelas;
    QLabel *lblQtdeRegistros;
    QLabel *lblUltimoBackup;
    QLabel *lblStatus;
    QPushButton *btnBackup;
    QPushButton *btnSair;
};
