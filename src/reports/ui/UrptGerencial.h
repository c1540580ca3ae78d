// What the management report windows share over the filtered report: rows shaded light grey and
// white, the shade carried on from one print to the next (gZebrado), the statement's appended
// lines bound from a built statement, and the brand search.
#pragma once

#include "reports/UEstoqueNaData.h"
#include "shell/ui/UrptFiltrado.h"

#include <QString>
#include <functional>
#include <optional>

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
    // A column of amounts shown as TextoReais.
    TReportColumn &AddColunaReais(const QString &titulo, double largura, const QString &campo, int decimais);
    // A labelled sum of a field as TextoReais: in the group when given, else at the end.
    void AddSomaReais(const QString &rotulo, const QString &campo, int decimais, TReportGroup *grupo = nullptr);
    // The reports of one group per day: the day's header ("Dia:" and the date of `campoData`),
    // the product, quantity, unit value and subtotal columns, "Total por Dia:" and a blank
    // line under each day, "Total Geral:" at the end.
    void MontarPorDia(const QString &campoData, int decimaisValUn);
    // The choice of a search dialog as a coded item ("[id] text") in a box.
    static void MostrarCodigo(QLineEdit *caixa, TDataSet &linha, const QString &id, const QString &texto);
    // The code of a box's coded item; none for its initial text.
    static std::optional<qint64> CodigoDaCaixa(const QLineEdit *caixa);
    // The period row: two date edits with " a " between them, in `formato`, set to the month.
    void AddPeriodo(const QString &rotulo, QDateTimeEdit *&inicio, QDateTimeEdit *&fim, const QString &formato,
                    const QString &entre = QStringLiteral(" a "));
};

// The search dialogs of the reports run through this when set (tests answer them); otherwise
// the dialog is shown modally.
class TlstAuxiliar;
inline std::function<int(TlstAuxiliar &busca)> ExecutarBuscaRelatorio;
int ExecutarBuscaGerencial(TlstAuxiliar &busca);
