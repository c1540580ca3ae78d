// The accounts' printouts that the sale screens open for a sale (screens of the accounts folder,
// bound by the table of screens): the instalment booklet, the boleto booklet and the
// promissory note. Unbound, they say the printout is not available.
#pragma once

#include "finance/UNotaPromissoria.h"

#include <QString>
#include <functional>

class QWidget;

namespace DocumentosVenda {

// The instalment booklet of the sale's receivables (`idVenda` as text), printed.
inline std::function<void(QWidget *parent, const QString &idVenda)> ImprimirCarneBloqueto;
// The boleto booklet of the sale's movements' receivables, shown modally.
inline std::function<void(QWidget *parent, const QString &idVenda)> MostrarCarneBoleto;
// The promissory note filled by the caller, shown modally.
inline std::function<void(QWidget *parent, const TNota &nota, const TPessoaNota &emitente, const TPessoaNota &credor)>
    MostrarNotaPromissoria;

void CarneBloqueto(QWidget *parent, const QString &idVenda, const QString &titulo);
void CarneBoleto(QWidget *parent, const QString &idVenda, const QString &titulo);
void NotaPromissoria(QWidget *parent, const TNota &nota, const TPessoaNota &emitente, const TPessoaNota &credor,
                     const QString &titulo);

} // namespace DocumentosVenda
