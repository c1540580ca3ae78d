// The transfer of quantities from one stock location to another: the window with the origin and
// destination (each with its nature of operation) and the item list, the record of one item,
// and the two effective movements that share one identifier, written only when the origin holds
// what the lines take (checked again when saving, per product, under lock); the 48-column receipt
// is printed once they are committed.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"
#include "shell/ui/UBaseForm.h"
#include "shell/ui/UfchBase.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <functional>

class QComboBox;
class QLineEdit;
class QTableView;
class TModeloItensEstoque;

// One row of the item list.
struct TItemTransferencia
{
    qint64 idProduto = 0;
    QString nome;
    QString un;
    Currency valCompra;
    Currency estoqueOrigem;  // the stock figure at the origin when the product was picked
    Currency estoqueDestino; // the quantity to transfer
    Currency valVenda;
};

class TfrmTransferenciaEstoque : public TBaseForm
{
    Q_OBJECT
public:
    TfrmTransferenciaEstoque();

    qint32 fIdEstoque = 0; // the origin
    // The empty item list and the four combos (the origin fixed on fIdEstoque).
    void Preparar();

    // The item list (what the grid shows).
    QList<TItemTransferencia> cdsTransferencia;
    // A row from the item record: `linha` -1 appends.
    void GravarItem(int linha, const TItemTransferencia &item);

    void BtnAddClick();
    void BtnEditClick();
    void BtnRemoverClick();
    void BtnGravarClick();
    void BtnCancelClick();

    // The exit at the origin and the entry at the destination, inside the caller's transaction.
    void GerarSaida();
    void GerarEntrada();

    // The moment the movements and the receipt are dated; now unless a test sets it.
    static inline std::function<QDateTime()> Relogio;

    QComboBox *cbEstoqueOrigem;
    QComboBox *cbNatOrigem;
    QComboBox *cbEstoqueDestino;
    QComboBox *cbNatDestino;
    QTableView *cxGrid1;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void Gerar(TModoMov modo);
    // Inside the saving transaction: with negative stock blocked, the lines summed per product
    // against the origin's stock read under lock; the refusal naming the product, or empty.
    QString ConferirOrigem();
    void AbrirFicha(int linha);
    void ImprimirComprovante();
    QDateTime Agora() const;
    int LinhaAtual() const;

    TModeloItensEstoque *m_modelo;
    QString fUUID; // one per window, read at the first movement
};

class TfchTransferenciaEstoque : public TfchBase
{
    Q_OBJECT
public:
    TfchTransferenciaEstoque();

    qint32 fidEstoque = 0; // the origin
    // Starts the record on a row of the window (-1: a new row).
    void Iniciar(TfrmTransferenciaEstoque *janela, int linha);

    void btnProdutoClick();
    void Salvar();
    void Cancelar();

    QLineEdit *edtIdProduto;
    QLineEdit *edtNome;
    QPushButton *btnProduto;
    QLineEdit *edtEstoqueOrigem;
    QLineEdit *edtValCompra;
    QLineEdit *edtUnd;
    QLineEdit *edtValVenda;
    QLineEdit *edtQtde;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void Mostrar();

    QPointer<TfrmTransferenciaEstoque> m_janela;
    int m_linha = -1;
    TItemTransferencia m_item;
};
