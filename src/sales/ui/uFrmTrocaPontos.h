// The loyalty points exchange: a customer with the balance, the products taken for points with
// their quantities, and "Salvar", which writes the NF-e exit still being assembled with the debit
// of the points, commits, and opens the new note in the note screens.
#pragma once

#include "sales/TrocaPontos.h"
#include "shell/ui/UBaseForm.h"

#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QTableView;
class TDataSet;
class TlstAuxiliar;

// How the screens of the points show the search dialog (its exec() when unset); tests answer it.
inline std::function<int(TlstAuxiliar &)> ExecutarBuscaPontos;

// The customer chooser of both points screens: "[" id "] " company name, or empty when none was
// chosen.
QString EscolherClientePontos(QWidget *dono);

class TfrmTrocaPontos : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmTrocaPontos(QWidget *parent = nullptr);

    // The note screens of the new movement: the movement list of the kind it is given ("S") and
    // the note screen on the movement dataset's row, which is in edit. Bound by the table of
    // screens once those screens exist; unbound, the exchange commits and closes.
    static inline std::function<void(const QString &tipoMovimento, TDataSet &movimentacao)> AbrirNotas;

    void btnClienteClick();
    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnOkClick();
    void BtnCancelClick();

    const QList<TItemTrocaPontos> &Itens() const { return m_itens; }
    qint32 Saldo() const { return saldo; }
    qint64 Total() const { return total; }

    QLineEdit *edtCliente;
    QPushButton *btnCliente;
    QLabel *labelSaldo;
    QLabel *labelTotal;
    QTableView *DBGridEx1;

protected:
    void FormShow() override;

private:
    friend class TTrocaPontosModelo;
    enum class TModoSelecao { Adicionar, Substituir };
    void SelecionarProduto(TModoSelecao modo);
    void AtualizarTotal();
    void abrirNotas(qint64 idMovimentacao);
    int linhaAtual() const;
    // The list changed by the grid (a quantity typed): the total again.
    void quantidadeAlterada();

    QList<TItemTrocaPontos> m_itens;
    class TTrocaPontosModelo *m_modelo;
    qint32 saldo = 0;
    qint64 total = 0;
};
