// The session report on paper: the user picks any register session through the search dialog
// and previews and prints its 70-column report on an A4 page with the company header.
#pragma once

#include "devices/UControleCaixa.h"
#include "shell/ui/UrptFiltrado.h"

#include <QStringList>
#include <functional>

class QPushButton;
class TEditEx;
class TlstAuxiliar;

class TrptFechamentoCaixa : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptFechamentoCaixa(QWidget *parent = nullptr);

    TEditEx *edtCaixa = nullptr;
    QPushButton *btnBuscarCaixa = nullptr;
    TSistemaOrigem SistemaOrigem = TSistemaOrigem::soTodos;

    // ". . .": the session search; the field gets "[" + id + "] " + the register description.
    void btnBuscarCaixaClick();
    // "Imprimir": the report of the chosen session.
    void BtnPrintClick() override;

    // The report's lines as last printed.
    const QStringList &Linhas() const { return m_linhas; }

    // Runs the search dialog (tests answer it); exec() when empty.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

private:
    QStringList m_linhas;
};
