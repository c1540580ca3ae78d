// What the pie-chart windows share: a filter panel on top (period, city, seller, "Limpar"), a
// flat pie with its legend on the left filled from the ranking table (on two windows a
// "Planilha" tab beside it), recomputed at every change of a filter, and "Imprimir", which
// prints the chart on one landscape page in its own proportions.
#pragma once

#include "reports/UGraficoRanking.h"
#include "shell/ui/UBaseForm.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <functional>
#include <optional>

class QChartView;
class QDateTimeEdit;
class QGridLayout;
class QLineEdit;
class QPieSeries;
class QPushButton;
class QTabWidget;
class QTableView;
class TDataSet;

// The ranking table as the grid shows it: the columns named by their fields.
class TModeloRanking : public QAbstractTableModel
{
    Q_OBJECT
public:
    TModeloRanking(const QList<TLinhaRanking> &linhas, QObject *parent);
    // Fields among "id", "nome", "Qtde", "Valor", "UN", "pSimples", "pAcumulado", with their captions.
    void Colunas(const QStringList &campos, const QStringList &titulos);
    void Recarregar();
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QList<TLinhaRanking> &m_linhas;
    QStringList m_campos;
    QStringList m_titulos;
};

class TrptGraficoPizza : public TBaseForm
{
    Q_OBJECT
public:
    ~TrptGraficoPizza() override;

    // Computes the data again (every filter change calls it once the window is shown).
    void Recalcular();
    virtual void BtnPrintClick();

    QPieSeries *Serie() const { return m_serie; }
    QString TituloGrafico() const;
    const QList<TLinhaRanking> &Linhas() const { return m_linhas; }

    QDateTimeEdit *dpInicio = nullptr;
    QDateTimeEdit *dpFim = nullptr;
    QLineEdit *edtCidade = nullptr;
    QPushButton *btnCidade = nullptr;
    QLineEdit *edtCodVendedor = nullptr;
    QLineEdit *edtVendedor = nullptr;
    QPushButton *btnVendedor = nullptr;
    QPushButton *btnLimpar = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QTableView *cxGrid1 = nullptr;
    QChartView *Chart1 = nullptr;
    QPushButton *BtnPrint = nullptr;
    QPushButton *BtnSair = nullptr;

protected:
    TrptGraficoPizza(const QString &caption, const QString &nome);

    // The filters, in one grid on top; each Add puts its control into the next column.
    void AddFiltro(const QString &rotulo, QWidget *controle);
    void AddPeriodo(const QString &formato);
    void AddCidade(const QString &inicial);
    void AddVendedor();
    void AddLimpar();
    // The chart (and the "Planilha" tab before it when `planilha`), and the button bar.
    void MontarGrafico(bool planilha);
    // Connects a control's change to Recalcular.
    template <class S, class F> void AoMudar(S *sender, F sinal)
    {
        connect(sender, sinal, this, [this] { Recalcular(); });
    }

    // What the window computes: the table's rows and the chart's title.
    virtual void Calcular(TConexao &conexao) = 0;
    // Fills the series (and the grid) from the table: labels from `Nome`, values from `Medida`.
    void MostrarLinhas();
    void AddFatia(const QString &rotulo, Currency valor, const QColor &cor = QColor());
    void Titulo(const QString &titulo);
    // The filters the window shows, for the ranking statements.
    TFiltroGrafico FiltroBase() const;
    void ImprimirGrafico();
    // A search dialog over a fixed statement; `aceitar` reads the confirmed row.
    bool Buscar(const QString &titulo, const QStringList &sql, const std::function<void(TDataSet &)> &aceitar);

    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

    QList<TLinhaRanking> m_linhas;
    TModeloRanking *m_modelo = nullptr;
    std::optional<qint64> m_codCidade;
    std::optional<qint64> m_idVendedor;
    QString m_cidadeInicial;

private:
    QWidget *m_filtros = nullptr;
    QGridLayout *m_grade = nullptr;
    int m_coluna = 0;
    QPieSeries *m_serie = nullptr;
    bool m_mostrado = false;
};

// A search dialog (tests answer it through ExecutarBuscaRelatorio) over a fixed statement;
// `aceitar` reads the confirmed row. False when closed without a choice.
bool BuscarNaLista(QWidget *dono, const QString &titulo, const QStringList &sql,
                   const std::function<void(TDataSet &)> &aceitar);

// "0,00" with two decimals and thousands separators, as the grid and the slices show figures.
QString TextoRanking(Currency v);
