// "Nova Empresa": one screen that makes a second company whole: its settings file beside the
// program's, pointing to a database of its own on the current company's server (created here
// with the system's tables), then offers to open it.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TConexao;

class TfrmNovaEmpresa : public QWidget
{
    Q_OBJECT
public:
    // `conexao`: the current company's connection, whose server and credentials the new
    // company takes; `principal`: the main window, closed when the new company is opened.
    TfrmNovaEmpresa(TConexao &conexao, QWidget *principal, QWidget *parent = nullptr);

    // The database name proposed for a company name: lowercase letters without accents, digits
    // and "_" (every other run of characters one "_"), at most 64 characters.
    static QString BancoDoNome(const QString &nome);
    // Why a company name or a database name cannot be used; empty when it can.
    static QString ProblemaNome(const QString &nome);
    static QString ProblemaBanco(const QString &banco);
    // The settings file of a company name: the program folder, the product code, a blank, the
    // name and ".cfg".
    static QString ArquivoDoNome(const QString &nome);

    // Starts the program again (the company choice comes preselected on the new company) once
    // the main window has closed; false when it could not be started. Tests replace it.
    static std::function<bool()> Reiniciar;

public slots:
    void Criar();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The new company's database with the system's tables, on a connection of its own; dropped
    // again when anything fails. Raises with the reason.
    void CriarBanco(const QString &banco);
    bool BancoExiste(const QString &banco);
    void AbrirNovaEmpresa(const QString &nome, const QString &arquivo);

    TConexao &m_conexao;
    QPointer<QWidget> m_principal;
    QLineEdit *edtNome;
    QLineEdit *edtBanco;
    QLabel *lblAviso;
    QPushButton *btnCriar;
    QPushButton *btnCancelar;
    bool m_bancoDigitado = false;
};
