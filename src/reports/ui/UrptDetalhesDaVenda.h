// "Detalhes da Venda": one emitted sale movement as a document, its header, its items (the
// cancelled ones struck through and left out of the count and the total) and its receivables
// as a fixed-width block; "Carnê" prints the booklet of the movement's sale.
#pragma once

#include "reports/ui/UrptGerencial.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>

class QLineEdit;
class QPushButton;

// The instalment booklet of a sale, set by the table of screens.
inline std::function<void(QWidget *parent, qint64 idVenda)> ImprimirCarneDaVenda;

class TrptDetalhesDaVenda : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptDetalhesDaVenda(QWidget *parent = nullptr);

    // "Detalhes": the own print flow, without the company header.
    void BtnPrintClick() override;
    void btnVendaClick();
    void btnCarneClick();

    QLineEdit *edtVenda;
    QPushButton *btnVenda;
    QPushButton *btnCarne;
    // The chosen movement; 0 for none.
    qint64 idMovimentacao = 0;
    // The print's count of live items and their total.
    int QtdeItens = 0;
    Currency Total;

    struct TItem
    {
        QString Produto;
        Currency Qtde;
        Currency ValUn;
        Currency SubTotal;
        bool Cancelado = false;
    };

private:
    QList<TItem> m_itens;
    QStringList m_parcelas;
    bool m_primeiraCinza = false;
};
