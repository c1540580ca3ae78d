// The report of receivables or payables, open or paid (the kind from TipoContaAtual, the mode
// from ContasBaixadasAtual when the window is made): period or only overdue accounts, person,
// cash account, cost centre, route, seller, payment type and competence month; late charges
// per row for open receivables; optional grouping by competence (rules in finance/RelatorioContas).
#pragma once

#include "finance/RelatorioContas.h"
#include "shell/ui/UrptFiltrado.h"

#include <QVariantMap>
#include <functional>

class QCheckBox;
class QLineEdit;
class TComboBoxEx2;
class TDateEditEx;
class TEditEx;
class TlstAuxiliar;

class TrptContas : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptContas(QWidget *parent = nullptr);

    // Runs a chooser instead of showing it (tests); the dialog's result.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    TFiltroRelatorioContas FiltroAtual() const;

    void btnPessoasClick();
    void btnContasCaixaClick();
    void btnCentroCustoClick();
    void btnRotaClick();
    void btnVendedorClick();
    void cbMostrarVencidasClick();

    TDateEditEx *dpInicio = nullptr;
    TDateEditEx *dpFim = nullptr;
    QCheckBox *cbMostrarVencidas = nullptr;
    TEditEx *edtPessoas = nullptr;
    TEditEx *edtContasCaixa = nullptr;
    TEditEx *edtCentroCusto = nullptr;
    TEditEx *edtRota = nullptr;
    TEditEx *edtVendedor = nullptr;
    TComboBoxEx2 *cbFormaPgto = nullptr;
    TComboBoxEx2 *cbCompetencia = nullptr;
    QCheckBox *cbAgruparCompetencia = nullptr;
    qint32 idOrigem = 0;

protected:
    void Filtrar() override;
    void showEvent(QShowEvent *event) override;

private:
    bool receber() const { return m_tipo != QLatin1String("D"); }
    // A chooser over `sql`; on Ok the box shows "[code] description" in upper case.
    bool escolher(const QString &titulo, const QStringList &sql, const QString &campoCodigo,
                  const QString &campoDescricao, QLineEdit *caixa, const QVariantMap &params = {});
    TEncargosRelatorioContas encargos(const TReportRow &row) const;
    void montarRelatorio();

    QString m_tipo;
    bool m_baixadas = false;
    TFiltroRelatorioContas m_filtro;
    TTaxasRelatorioContas m_taxas;
    QDate m_hoje;
};
