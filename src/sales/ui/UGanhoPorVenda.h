// The gain-per-sale report of one sale ("MC", "Detalhamento da Venda"), a management report that
// the table of screens binds through CriarGanhoPorVenda; without the binding, asking for it
// says plainly that the function is not available.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The report window as the sales screens drive it.
class TJanelaGanhoPorVenda
{
public:
    virtual ~TJanelaGanhoPorVenda() = default;
    // The sale reported, as text.
    QString IdVenda;
    // Its print button: previews the report of that one sale.
    virtual void BtnImprimirClick() = 0;
};

// Set by the table of screens once the report exists.
inline std::function<std::unique_ptr<TJanelaGanhoPorVenda>(QWidget *parent)> CriarGanhoPorVenda;

// The report of the sale printed and closed; without it, the message under `titulo`.
void ImprimirGanhoPorVenda(QWidget *parent, qint64 idVenda, const QString &titulo);
