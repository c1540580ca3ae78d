#include "reports/ui/UrptGraficoPizza.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/UMapaVenda.h"
#include "reports/URelatoriosVendas.h"
#include "reports/ui/UrptGerencial.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QChart>
#include <QChartView>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct UrptGraficoPizza_Ampulheta
{
    UrptGraficoPizza_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UrptGraficoPizza_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QString TextoRanking(Currency v)
{
    return v.toBrazilian(2, true);
}

// ---- the table's model ----

TModeloRanking::TModeloRanking(const QList<TLinhaRanking> &linhas, QObject *parent)
    : QAbstractTableModel(parent), m_linhas(linhas)
{
}

void TModeloRanking::Colunas(const QStringList &campos, const QStringList &titulos)
{
    beginResetModel();
    m_campos = campos;
    m_titulos = titulos;
    endResetModel();
}

void TModeloRanking::Recarregar()
{
    beginResetModel();
    endResetModel();
}

int TModeloRanking::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int TModeloRanking::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_campos.size());
}

QVariant TModeloRanking::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_linhas.size()) {
        return {};
    }
    const TLinhaRanking &l = m_linhas.at(index.row());
    const QString &campo = m_campos.at(index.column());
    if (role == Qt::TextAlignmentRole) {
        return campo == QLatin1String("nome") || campo == QLatin1String("UN")
                   ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                   : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (campo == QLatin1String("id")) {
        return QString::number(l.Id);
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
}

QVariant TModeloRanking::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_titulos.size()) {
        return m_titulos.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- the window ----

TrptGraficoPizza::TrptGraficoPizza(const QString &caption, const QString &nome)
{
    setObjectName(nome);
    setWindowTitle(caption);
    m_filtros = new QWidget(this);
    m_filtros->setObjectName(QStringLiteral("pnlFiltros"));
    m_grade = new QGridLayout(m_filtros);
    layout()->addWidget(m_filtros);
    m_modelo = new TModeloRanking(m_linhas, this);
}

TrptGraficoPizza::~TrptGraficoPizza() = default;

void TrptGraficoPizza::AddFiltro(const QString &rotulo, QWidget *controle)
{
    m_grade->addWidget(new QLabel(rotulo, m_filtros), 0, m_coluna);
    m_grade->addWidget(controle, 1, m_coluna);
    ++m_coluna;
}

void TrptGraficoPizza::AddPeriodo(const QString &formato)
{
    auto *periodo = new QWidget(m_filtros);
    auto *h = new QHBoxLayout(periodo);
    h->setContentsMargins(0, 0, 0, 0);
    dpInicio = new QDateTimeEdit(InicioDoMes(QDate::currentDate()), periodo);
    dpInicio->setObjectName(QStringLiteral("dpInicio"));
    dpFim = new QDateTimeEdit(FimDoMes(QDate::currentDate()), periodo);
    dpFim->setObjectName(QStringLiteral("dpFim"));
    for (QDateTimeEdit *d : {dpInicio, dpFim}) {
        d->setDisplayFormat(formato);
        d->setCalendarPopup(true);
        AoMudar(d, &QDateTimeEdit::dateTimeChanged);
    }
    h->addWidget(dpInicio);
    h->addWidget(new QLabel(QStringLiteral(" a "), periodo));
    h->addWidget(dpFim);
    AddFiltro(QStringLiteral("Período de"), periodo);
}

void TrptGraficoPizza::AddCidade(const QString &inicial)
{
    m_cidadeInicial = inicial;
    auto *caixa = new QWidget(m_filtros);
    auto *h = new QHBoxLayout(caixa);
    h->setContentsMargins(0, 0, 0, 0);
    edtCidade = new QLineEdit(inicial, caixa);
    edtCidade->setObjectName(QStringLiteral("edtCidade"));
    edtCidade->setReadOnly(true);
    btnCidade = new QPushButton(QStringLiteral(". . ."), caixa);
    btnCidade->setObjectName(QStringLiteral("btnCidade"));
    h->addWidget(edtCidade, 1);
    h->addWidget(btnCidade);
    AddFiltro(QStringLiteral("Cidade"), caixa);
    connect(btnCidade, &QPushButton::clicked, this, [this] {
        GuardHandler(this, "btnCidadeClick", [this] {
            if (Buscar(QStringLiteral("Lista auxiliar de Cidades"), SqlBuscaCidades(), [this](TDataSet &q) {
                    bool ok = false;
                    const qint64 cod = q.FieldByName(QStringLiteral("Cod. Cidade"))->AsString().trimmed().toLongLong(&ok);
                    if (!ok) {
                        return;
                    }
                    m_codCidade = cod;
                    edtCidade->setText(q.FieldByName(QStringLiteral("Cidade"))->AsString() + QStringLiteral("-") +
                                       q.FieldByName(QStringLiteral("UF"))->AsString());
                })) {
                Recalcular();
            }
        });
    });
}

void TrptGraficoPizza::AddVendedor()
{
    auto *caixa = new QWidget(m_filtros);
    auto *h = new QHBoxLayout(caixa);
    h->setContentsMargins(0, 0, 0, 0);
    edtCodVendedor = new QLineEdit(QStringLiteral("TODOS"), caixa);
    edtCodVendedor->setObjectName(QStringLiteral("edtCodVendedor"));
    edtVendedor = new QLineEdit(QStringLiteral("TODOS"), caixa);
    edtVendedor->setObjectName(QStringLiteral("edtVendedor"));
    for (QLineEdit *e : {edtCodVendedor, edtVendedor}) {
        e->setReadOnly(true);
    }
    edtCodVendedor->setMaximumWidth(70);
    btnVendedor = new QPushButton(QStringLiteral(". . ."), caixa);
    btnVendedor->setObjectName(QStringLiteral("btnVendedor"));
    h->addWidget(edtCodVendedor);
    h->addWidget(edtVendedor, 1);
    h->addWidget(btnVendedor);
    AddFiltro(QStringLiteral("Vendedor"), caixa);
    connect(btnVendedor, &QPushButton::clicked, this, [this] {
        GuardHandler(this, "btnVendedorClick", [this] {
            const QStringList sql = SqlBuscaTodosVendedores();
            if (Buscar(QStringLiteral("Lista Auxiliar de Vendedores"), sql, [this](TDataSet &q) {
                    bool ok = false;
                    const qint64 id = q.FieldByName(QStringLiteral("Id. Pessoa"))->AsString().toLongLong(&ok);
                    if (!ok) {
                        return;
                    }
                    m_idVendedor = id;
                    edtCodVendedor->setText(QString::number(id));
                    edtVendedor->setText(q.FieldByName(QStringLiteral("Razão Social"))->AsString().toUpper());
                })) {
                Recalcular();
            }
        });
    });
}

void TrptGraficoPizza::AddLimpar()
{
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), m_filtros);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    m_grade->addWidget(btnLimpar, 1, m_coluna++);
    m_grade->setColumnStretch(m_coluna, 1);
    connect(btnLimpar, &QPushButton::clicked, this, [this] {
        m_codCidade.reset();
        m_idVendedor.reset();
        if (edtCidade) {
            edtCidade->setText(m_cidadeInicial);
        }
        if (edtVendedor) {
            edtCodVendedor->setText(QStringLiteral("TODOS"));
            edtVendedor->setText(QStringLiteral("TODOS"));
        }
        Recalcular();
    });
}

void TrptGraficoPizza::MontarGrafico(bool planilha)
{
    m_serie = new QPieSeries(this);
    auto *chart = new QChart;
    chart->addSeries(m_serie);
    chart->legend()->setAlignment(Qt::AlignLeft);
    Chart1 = new QChartView(chart);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    if (planilha) {
        PageControl1 = new QTabWidget(this);
        PageControl1->setObjectName(QStringLiteral("PageControl1"));
        PageControl1->addTab(Chart1, QStringLiteral("Gráfico"));
        cxGrid1 = new QTableView(PageControl1);
        cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
        cxGrid1->setModel(m_modelo);
        PrepararGrade(cxGrid1);
        PageControl1->addTab(cxGrid1, QStringLiteral("Planilha"));
        layout()->addWidget(PageControl1);
    } else {
        Chart1->setParent(this);
        layout()->addWidget(Chart1);
    }
    auto *barra = new QWidget(this);
    auto *h = new QHBoxLayout(barra);
    h->addStretch(1);
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), barra);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), barra);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    h->addWidget(BtnPrint);
    h->addWidget(BtnSair);
    layout()->addWidget(barra);
    connect(BtnPrint, &QPushButton::clicked, this,
            [this] { GuardHandler(this, "BtnPrintClick", [this] { BtnPrintClick(); }); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { Fechar(); });
}

void TrptGraficoPizza::FormShow()
{
    if (m_mostrado) {
        return;
    }
    if (dpInicio) {
        const QSignalBlocker b1(dpInicio);
        const QSignalBlocker b2(dpFim);
        dpInicio->setDateTime(InicioDoMes(QDate::currentDate()));
        dpFim->setDateTime(FimDoMes(QDate::currentDate()));
    }
    m_mostrado = true;
    Recalcular();
}

bool TrptGraficoPizza::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    return false;
}

void TrptGraficoPizza::Recalcular()
{
    if (!m_mostrado) {
        return;
    }
    GuardHandler(this, "Recalcular", [this] {
        TConexao *c = ConexaoCompartilhada();
        if (!c) {
            return;
        }
        UrptGraficoPizza_Ampulheta ampulheta;
        m_linhas.clear();
        m_serie->clear();
        m_modelo->Recarregar();
        Calcular(*c);
        m_modelo->Recarregar();
    });
}

QString TrptGraficoPizza::TituloGrafico() const
{
    return Chart1->chart()->title();
}

void TrptGraficoPizza::Titulo(const QString &titulo)
{
    Chart1->chart()->setTitle(titulo);
}

void TrptGraficoPizza::AddFatia(const QString &rotulo, Currency valor, const QColor &cor)
{
    QPieSlice *fatia = m_serie->append(rotulo, valor.toDouble());
    if (cor.isValid()) {
        fatia->setColor(cor);
    }
    fatia->setLabelVisible(true);
}

void TrptGraficoPizza::MostrarLinhas()
{
    for (const TLinhaRanking &l : m_linhas) {
        AddFatia(l.Nome, l.Medida);
    }
    // Each mark shows its label and its share of the pie.
    for (QPieSlice *fatia : m_serie->slices()) {
        const double p = fatia->percentage();
        fatia->setLabel(fatia->label() + QLatin1Char(' ') +
                        TextoRanking(Currency::fromDouble(p == p ? p * 100 : 0)) + QLatin1Char('%'));
    }
}

TFiltroGrafico TrptGraficoPizza::FiltroBase() const
{
    TFiltroGrafico f;
    if (dpInicio) {
        f.Inicio = dpInicio->dateTime();
        f.Fim = dpFim->dateTime();
    }
    f.CodCidade = m_codCidade;
    f.IdVendedor = m_idVendedor;
    return f;
}

bool BuscarNaLista(QWidget *dono, const QString &titulo, const QStringList &sql,
                   const std::function<void(TDataSet &)> &aceitar)
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    TlstAuxiliar busca(dono, *c);
    busca.setWindowTitle(titulo);
    busca.zrqAuxiliar->SetSQL(sql);
    busca.Open();
    if (ExecutarBuscaGerencial(busca) != QDialog::Accepted || !busca.zrqAuxiliar->Active() ||
        busca.zrqAuxiliar->IsEmpty()) {
        return false;
    }
    aceitar(*busca.zrqAuxiliar);
    return true;
}

bool TrptGraficoPizza::Buscar(const QString &titulo, const QStringList &sql,
                              const std::function<void(TDataSet &)> &aceitar)
{
    return BuscarNaLista(this, titulo, sql, aceitar);
}

void TrptGraficoPizza::BtnPrintClick()
{
    if (ShowMessageBox(QStringLiteral("Deseja Imprimir o Gráfico"), windowTitle(), MsgFlags::Question) ==
        MsgResult::Yes) {
        ImprimirGrafico();
    }
}

void TrptGraficoPizza::ImprimirGrafico()
{
    // The chart lays its title and labels out on the next turn of the loop: let it, so the page
    // shows what the window shows.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // One landscape page holding the chart as large as fits, in its own proportions.
    TReport r;
    r.Titulo = windowTitle();
    r.Paisagem = true;
    r.CabecalhoPagina = false;
    r.Summary = false;
    r.SetRows(std::make_unique<TFuncRows>([] { return 1; }, [](int, const QString &) { return QVariant(); }));
    QChartView *grafico = Chart1;
    r.AddBandaLivre(
        0,
        [grafico](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &) {
            QRect origem = grafico->viewport()->rect();
            if (origem.width() < 10 || origem.height() < 10) {
                // Never laid out (a window not shown yet): a landscape frame of its own.
                grafico->resize(1000, 600);
                origem = grafico->viewport()->rect();
            }
            const QSizeF tamanho = QSizeF(origem.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            const QRectF alvo(rect.topLeft() + QPointF((rect.width() - tamanho.width()) / 2, 0), tamanho);
            grafico->render(&p, alvo, origem);
        },
        TReportBandaLugar::Inicio);
    PrintReport(r, this, windowTitle(), true);
}
