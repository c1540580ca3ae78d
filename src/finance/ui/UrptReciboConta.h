// The receipt dialog of one account: the printer kind (A4 or A5 page, continuous matrix paper,
// or the matrix roll) and the port, remembered in the company settings file, and "Imprimir".
// The write-off dialog prints through it without showing it: set IdConta, Execute, Imprimir.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class TComboBoxEx2;
class TConexao;
class TEditEx;
class TReport;
struct TDadosRecibo;

class TrptReciboConta : public QDialog
{
    Q_OBJECT
public:
    explicit TrptReciboConta(QWidget *parent = nullptr, TConexao *conexao = nullptr);

    // The account to print, a whole number as text.
    QString IdConta;

    TComboBoxEx2 *cbTipoImpressora = nullptr;
    QLabel *lblPorta = nullptr;
    TEditEx *edtPorta = nullptr;
    QPushButton *btnImprimir = nullptr;
    QPushButton *btnCancelar = nullptr;

    // Chooses the remembered kind (one outside the list counts as A4) and port; showing calls it.
    void Execute();
    // Prints the account in the chosen kind; false when nothing was printed.
    bool Imprimir();

    // The page receipt of an account (A4 portrait or A5 landscape) for the report layer.
    static void MontarPagina(TReport &r, const TDadosRecibo &dados, bool a5);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void atualizarPorta();
    TConexao &conexao() const;
    TConexao *m_conexao;
    bool m_executado = false;
};
