// What the management report windows share over the filtered report: rows shaded light grey and
// white, the shade carried on from one print to the next (gZebrado), the statement's appended
// lines bound from a built statement, and the brand search.
#pragma once

#include "reports/UEstoqueNaData.h"
#include "shell/ui/UrptFiltrado.h"

#include <QString>
#include <functional>

class QDateTimeEdit;
class QLineEdit;
class TDataSet;
class QPushButton;

class TrptGerencial : public TrptFiltrado
{
    Q_OBJECT
public:
    void BtnPrintClick() override;

    // The row shading: false when the window is created, kept between prints.
    bool gZebrado = false;

protected:
    explicit TrptGerencial(const QStringList &sql, QWidget *parent = nullptr);

    // The lines of a built statement appended to zqMestre's SQL with their values.
    void AddSQL(const TSqlRelatorio &sql);
    using TrptFiltrado::AddSQL;
    // A read-only box "TODOS" with its ". . ." button in one row of the filters.
    QPushButton *AddBusca(const QString &rotulo, QLineEdit *&caixa, const QString &nomeCaixa, const QString &nomeBotao,
                          const QString &inicial);
    // The brand search "Lista auxiliar de Marcas": the choice as a coded item in the box.
    void EscolherMarca(QLineEdit *caixa);
    // A search dialog over a fixed statement; `aceitar` reads the confirmed row (nothing
    // changes when the user closes it without confirming).
    void Buscar(const char *handler, const QString &titulo, const QStringList &sql,
                const std::function<void(TDataSet &linha)> &aceitar);
    // The period row: two date edits with " a " between them, in `formato`, set to the month.
    void AddPeriodo(const QString &rotulo, QDateTimeEdit *&inicio, QDateTimeEdit *&fim, const QString &formato,
                    const QString &entre = QStringLiteral(" a "));
};

// The search dialogs of the reports run through this when set (tests answer them); otherwise
// the dialog is shown modally.
class TlstAuxiliar;
inline std::function<int(TlstAuxiliar &busca)> ExecutarBuscaRelatorio;
int ExecutarBuscaGerencial(TlstAuxiliar &busca);
