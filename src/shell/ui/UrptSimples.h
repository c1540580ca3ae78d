// The report without filters: a small dialog window centred on the screen with only "Imprimir";
// the same query, report, page header and print flow as the filtered report (UrptFiltrado.h),
// but the preview is not modal (it closes with the screen).
//
//     class TrptCaixas : public TrptSimples
//     {
//         Q_OBJECT
//     public:
//         explicit TrptCaixas(QWidget *parent = nullptr)
//             : TrptSimples({"SELECT idCaixa, descricao FROM caixas", "ORDER BY descricao"}, parent)
//         {
//             setWindowTitle("Caixas");
//             QuickRep.Titulo = "Relação de Caixas";
//             QuickRep.AddColumn("Código", 20, "idCaixa", TReportFormat::Integer);
//             QuickRep.AddColumn("Descrição", 120, "descricao");
//         }
//     };
//
// A descendant may also override Filtrar (lines added to SQLBase at each print) or replace
// BtnPrintClick and call Imprimir itself.
#pragma once

#include "shell/ui/UrptFiltrado.h"

class TrptSimples : public TrptBase
{
    Q_OBJECT
protected:
    explicit TrptSimples(const QStringList &sql, QWidget *parent = nullptr);
    void showEvent(QShowEvent *event) override;

private:
    bool m_centrado = false;
};
