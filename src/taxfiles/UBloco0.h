// Block 0 of the EFD file: the header with the company and the period (0000), the company's
// complementary data (0005), its accountant (0100), and the tables the other blocks point into:
// the participants (0150), the units (0190), the items (0200) with the composition of the items
// made in-house (0210) and the natures of operation (0400). Its items are those the other blocks
// name: the documents' items, the components the period's production consumed, the inventory's
// and block K's stock; it leaves their keys for block K. The company is the program-wide record Empresa
// (shell/UVariaveisGlobais.h).
#pragma once

#include "taxfiles/UBaseEFD.h"

#include <QDate>
#include <QList>
#include <QSet>

namespace UBloco0 {

class TBloco0 : public UBaseEFD::TBaseEFD
{
public:
    explicit TBloco0(TConexao *conector);
    const QStringList &GetStrings() override;

    QDate DataInicio;
    QDate DataFim;
    // When valid (above the zero date), the products in stock at that date join the items.
    QDate DataInventario;
    // The items of block K's stock (K200), which join the items: each needs its 0200.
    QList<qint64> ItensEstoque;

    // The keys of the products that received a 0200 line, in that order.
    const QList<qint64> &IDs() const { return fIds; }
    // The same keys joined by ", " (for messages and logs; queries take the list).
    QString IDsTexto() const;
    // The participants, items and units the last run declared (for block C's check).
    const UBaseEFD::TDeclarados &Declarados() const { return fDeclarados; }

private:
    void Reg0000();
    void Reg0005();
    void Reg0100();
    void Reg0150();
    void Reg0190(const QSet<qint64> &produtos);
    void Reg0200(const QSet<qint64> &produtos);
    void Reg0210(qint64 idProduto);
    void Reg0400();
    void Reg0990();
    QSet<qint64> ProdutosDeclarados();

    QList<qint64> fIds;
    UBaseEFD::TDeclarados fDeclarados;
};

} // namespace UBloco0
