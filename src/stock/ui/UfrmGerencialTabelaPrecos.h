// The bulk operations on one price table, for every product or one product group: generate
// the table, use the products' own values, import another table's values, apply a percentage
// and set the minimum quantity. Each operation (but the import) asks first and commits at once.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class TComboBoxEx2;
class TConexao;
class TEditEx;
class TlstAuxiliar;

class TfrmGerencialTabelaPrecos : public QDialog
{
    Q_OBJECT
public:
    TfrmGerencialTabelaPrecos(QWidget *parent, TConexao &conexao);

    QString FID;        // the table being adjusted, set before the dialog is shown
    QString FDescricao; // its name

    // How the dialog and the import's search are run: exec() unless a test answers them.
    static inline std::function<int(TfrmGerencialTabelaPrecos &)> Executar;
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void btnGerarParaProdutosClick();
    void btnValorPadraoClick();
    void btnImportarValorClick();
    void btnValorVendaClick();
    void BitBtn1Click();

    QLabel *lGrupo;
    TComboBoxEx2 *cbGrupo;
    QPushButton *btnGerarParaProdutos;
    QPushButton *btnValorPadrao;
    QPushButton *btnImportarValor;
    TEditEx *edtValorVenda;
    QPushButton *btnValorVenda;
    TEditEx *edtQtde;
    QPushButton *BitBtn1;
    QPushButton *btnSair;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The chosen group's key; empty for "- Todos".
    std::optional<qint64> grupo() const;
    bool confirmar(const QString &pergunta);
    // Runs the operation under a mark of the shared transaction and commits; a failure undoes
    // what it wrote and is shown.
    void executar(const char *handler, const std::function<void()> &operacao);

    TConexao &m_conexao;
};
