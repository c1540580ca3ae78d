// The item dialog of the stock adjustments and of the losses: the stock location, the product
// looked up at it (with its stock figure and cost), the counted or lost quantity and, for a loss,
// its motive.
#pragma once

#include "core/Currency.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TConexao;
class TProdutoDto;

enum TTipoItem { ttAjuste, ttAvaria };

class TfrmAjusteItem : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAjusteItem(QWidget *parent = nullptr);
    ~TfrmAjusteItem() override;

    // Shows or hides the motive for the kind (an adjustment empties it) and runs the dialog:
    // QDialog::Accepted when it closed with Salvar.
    int Execute(TTipoItem tipo);
    // How the dialog is run: exec() unless a test drives it.
    static inline std::function<int(TfrmAjusteItem &)> Executar;

    qint64 Id() const { return m_id; }
    QString Nome() const { return m_nome; }
    // The counted (or lost) quantity: rounded to three decimals, halves away from zero; the
    // difference to the stock of the product as its last lookup read it follows it.
    Currency Quantidade() const { return m_quantidade; }
    void SetQuantidade(const Currency &valor);
    Currency Ajuste() const { return m_ajuste; }
    QString Motivo() const { return m_motivo; }
    void SetMotivo(const QString &motivo);
    // The chosen location's key (0 when none); setting it chooses the location in the list.
    qint32 IdEstoque() const;
    void SetIdEstoque(qint32 id);
    Currency ValCompra() const { return m_valCompra; }
    void SetValCompra(const Currency &valor);
    TTipoItem Tipo() const { return m_tipo; }
    const TProdutoDto *Produto() const { return m_produto.get(); }

    // A row being edited: the product read again by its key at the row's location (so that the
    // difference is computed against that location's stock), then its values.
    void CarregarLinha(qint64 id, qint32 idEstoque, const Currency &quantidade, const Currency &valCompra,
                       const QString &motivo = QString());

    void btnProdutoClick();
    void BtnOkClick();

    QComboBox *cbEstoque;
    QPushButton *btnProduto;
    QLineEdit *edtId;
    QLineEdit *edtNome;
    QLineEdit *edtQuantidade;
    QLineEdit *edtValCompra;
    QLabel *lblMotivo;
    QPlainTextEdit *memMotivo;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TConexao &Conexao() const;
    // Looks the product up at the chosen location; false when none was chosen.
    bool Consultar(const QString &codigo);
    void Mostrar();

    qint64 m_id = 0;
    QString m_nome;
    Currency m_quantidade;
    Currency m_ajuste;
    QString m_motivo;
    Currency m_valCompra;
    TTipoItem m_tipo = ttAjuste;
    std::unique_ptr<TProdutoDto> m_produto;
};
