// The restore window: a child window of the main window in which the user picks a dump file,
// sees the database and moment its name tells, and loads it into the connection's database.
#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class TConexao;
class TRestore;

class TfrmRestore : public QWidget
{
    Q_OBJECT
public:
    // `conexao` is the shared connection (not owned); open it through the child-window
    // manager's factory form: MDI.CriaForm("TfrmRestore", [&] { return new TfrmRestore(&conexao); }).
    explicit TfrmRestore(TConexao *conexao, QWidget *parent = nullptr);
    ~TfrmRestore() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void btnArquivoClick();
    void btnRestaurarClick();

    std::unique_ptr<TRestore> m_restore;
    QLabel *lblArquivo;
    QLabel *lblBaseDados;
    QLabel *lblUltimoBackup;
    QPushButton *btnArquivo;
    QPushButton *btnRestaurar;
    QPushButton *btnSair;
};
