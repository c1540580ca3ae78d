#include "reports/ui/UrptDezMaisProdutosVendidos.h"

#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "reports/UFormatosRelatorio.h"

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

TrptDezMaisProdutosVendidos::TrptDezMaisProdutosVendidos()
    : TrptGraficoPizza(QStringLiteral("Relação dos Dez Produtos Mais Vendidos"),
                       QStringLiteral("rptDezMaisProdutosVendidos"))
{
    AddPeriodo(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    AddVendedor();
    rgTipo = new TRadioGroupEx(this);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    for (const char *t : {"Quant.", "V. Custo", "V. Venda"}) {
        rgTipo->AddItem(QString::fromUtf8(t));
    }
    rgTipo->SetItemIndex(0);
    AddFiltro(QStringLiteral("Tipo"), rgTipo);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 500);
    SpinEdit1->setValue(10);
    AddFiltro(QStringLiteral("Qtde."), SpinEdit1);
    AddLimpar();
    MontarGrafico(true);
    btnBuscar = new QPushButton(QStringLiteral("Buscar"), BtnPrint->parentWidget());
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    BtnPrint->parentWidget()->layout()->addWidget(btnBuscar);
    AoMudar(rgTipo, &TRadioGroupEx::ItemClicked);
    AoMudar(SpinEdit1, &QSpinBox::valueChanged);
    connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
}

QString TrptDezMaisProdutosVendidos::Medida() const
{
    static const char *const nomes[] = {"Quant.", "V. Custo", "V. Venda"};
    return QString::fromUtf8(nomes[qBound(0, rgTipo->ItemIndex(), 2)]);
}

void TrptDezMaisProdutosVendidos::Calcular(TConexao &conexao)
{
    TFiltroGrafico f = FiltroBase();
    f.Tipo = qMax(0, rgTipo->ItemIndex());
    f.N = SpinEdit1->value();
    Titulo(TituloRanking(f.N, QStringLiteral("produtos mais vendidos"), QStringLiteral("Todos os Produtos")));
    m_linhas = CalcularRanking(conexao, TGraficoRanking::Produtos, f);
    ProdutosListados.clear();
    for (const TLinhaRanking &l : m_linhas) {
        if (l.Id != 0) {
            ProdutosListados << l.Id;
        }
    }
    m_modelo->Colunas({QStringLiteral("id"), QStringLiteral("nome"), QStringLiteral("Qtde"), QStringLiteral("UN"),
                       QStringLiteral("pSimples"), QStringLiteral("pAcumulado")},
                      {QStringLiteral("ID"), QStringLiteral("Nome"), Medida(), QStringLiteral("UN"), QStringLiteral("%"),
                       QStringLiteral("% Acumulado")});
    MostrarLinhas();
}

bool TrptDezMaisProdutosVendidos::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->key() == Qt::Key_F3) {
        btnBuscarClick();
        return true;
    }
    return TrptGraficoPizza::FormKeyDown(event, focused);
}

void TrptDezMaisProdutosVendidos::btnBuscarClick()
{
    GuardHandler(this, "btnBuscarClick", [this] {
        if (ProdutosListados.isEmpty()) {
            // Nothing listed: nothing to look for.
            return;
        }
        // The keys come from the computed table (integers), never from typed text.
        QStringList chaves;
        for (qint64 id : ProdutosListados) {
            chaves << QString::number(id);
        }
        const QStringList sql{
            QStringLiteral("SELECT p.idProduto AS `Id. Produto`, p.nome AS Nome"),
            QStringLiteral("  FROM produtos p"),
            QStringLiteral(" WHERE p.idProduto IN (") + chaves.join(QStringLiteral(", ")) + QLatin1Char(')'),
            QStringLiteral("   AND (p.idProduto LIKE '%%' OR p.nome LIKE '%%')"),
            QStringLiteral(" ORDER BY p.idProduto"),
        };
        Buscar(QStringLiteral("Busca"), sql, [this](TDataSet &q) {
            const qint64 id = q.FieldByName(QStringLiteral("Id. Produto"))->AsInt64();
            for (int n = 0; n < m_linhas.size(); ++n) {
                if (m_linhas[n].Id == id) {
                    PageControl1->setCurrentWidget(cxGrid1);
                    cxGrid1->selectRow(n);
                    cxGrid1->setCurrentIndex(m_modelo->index(n, 0));
                    return;
                }
            }
        });
    });
}

void TrptDezMaisProdutosVendidos::BtnPrintClick()
{
    if (PageControl1->currentWidget() == cxGrid1) {
        if (ShowMessageBox(QStringLiteral("Deseja Imprimir a planilha?"), windowTitle(), MsgFlags::Question) ==
            MsgResult::Yes) {
            ImprimirPlanilha();
        }
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja Imprimir o Gráfico?"), windowTitle(), MsgFlags::Question) ==
        MsgResult::Yes) {
        ImprimirGrafico();
    }
}

void TrptDezMaisProdutosVendidos::ImprimirPlanilha()
{
    TReport r;
    r.Titulo = QStringLiteral("Dez Mais Produtos Vendidos");
    r.Filtro = QStringLiteral("PERIODO DE: ") + dpInicio->dateTime().toString(QStringLiteral("dd/MM/yyyy")) +
               QStringLiteral(" a ") + dpFim->dateTime().toString(QStringLiteral("dd/MM/yyyy"));
    r.Summary = false;
    r.Zebrado = true;
    r.CorZebrado = QColor(0xEE, 0xEE, 0xEE);
    const QList<TLinhaRanking> linhas = m_linhas;
    r.SetRows(std::make_unique<TFuncRows>([linhas] { return int(linhas.size()); },
                                          [linhas](int row, const QString &campo) -> QVariant {
                                              const TLinhaRanking &l = linhas.at(row);
                                              if (campo == QLatin1String("id")) {
                                                  return l.Id;
                                              }
                                              if (campo == QLatin1String("nome")) {
                                                  return l.Nome;
                                              }
                                              if (campo == QLatin1String("UN")) {
                                                  return l.UN;
                                              }
                                              if (campo == QLatin1String("pSimples")) {
                                                  return TextoRanking(l.pSimples);
                                              }
                                              if (campo == QLatin1String("pAcumulado")) {
                                                  return TextoRanking(l.pAcumulado);
                                              }
                                              return TextoRanking(l.Medida);
                                          }));
    r.AddColumn(QStringLiteral("ID"), 16, QStringLiteral("id"), TReportFormat::Integer, Qt::AlignRight);
    r.AddColumn(QStringLiteral("Nome"), 86, QStringLiteral("nome"));
    r.AddColumn(Medida(), 24, QStringLiteral("Qtde"), TReportFormat::Text, Qt::AlignRight);
    r.AddColumn(QStringLiteral("%"), 20, QStringLiteral("pSimples"), TReportFormat::Text, Qt::AlignRight);
    r.AddColumn(QStringLiteral("Acumulado"), 22, QStringLiteral("pAcumulado"), TReportFormat::Text, Qt::AlignRight);
    r.AddColumn(QStringLiteral("UN"), 10, QStringLiteral("UN"));
    PrintReport(r, this, windowTitle(), true);
}
