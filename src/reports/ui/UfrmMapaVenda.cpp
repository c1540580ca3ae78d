#include "reports/ui/UfrmMapaVenda.h"

#include "core/NumberText.h"
#include "core/UDataSet.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/ui/PeriodoRelatorio.h"
#include "reports/ui/UrptGraficoPizza.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

// The day rows as the grid shows them.
class TModeloMapaVenda : public QAbstractTableModel
{
public:
    // Keeps a reference, not a copy: the map passed in must be a lasting object, never a
    // temporary.
    TModeloMapaVenda(const TMapaVenda &mapa, QObject *parent) : QAbstractTableModel(parent), m_mapa(mapa) {}
    void Recarregar()
    {
        // The reset makes the view drop its indexes and ask again for row count and cells. Call it
        // after every change to the map, because the model has no other way to notice one.
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A table has no child rows, so a valid parent gets 0, as it also does for columns.
        return parent.isValid() ? 0 : int(m_mapa.Dias.size());
    }
    // The count of 9 must agree with the cases in data() and with the titles and bound in
    // headerData(); a new column means changing all of them.
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 9; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        // The row check also covers an index taken before the map was replaced by a shorter one,
        // which would otherwise read past the end of Dias.
        if (!index.isValid() || index.row() >= m_mapa.Dias.size()) {
            return {};
        }
        if (role == Qt::TextAlignmentRole) {
            // The date goes to the left and the figures to the right. The value is returned as an
            // int because the combined flags are not a plain QVariant type.
            return int((index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        const TDiaMapaVenda &d = m_mapa.Dias.at(index.row());
        switch (index.column()) {
        case 0:
            return d.Data.toString(QStringLiteral("dd/MM/yyyy"));
        case 1:
            return CurrencyToTextF(d.totalVendas, ffCurrency, 2);
        case 2:
            return QString::number(d.numeroAtendimentos);
        case 3:
            return QString::number(d.numeroVendas);
        case 4:
            return d.totalItens.toBrazilian(2, false);
        case 5:
            return CurrencyToTextF(d.ticketMedio, ffCurrency, 2);
        case 6:
            return d.ItensAdicionados.toBrazilian(2, false);
        case 7:
            return d.taxaConversao.toBrazilian(2, false);
        // Column 8, the last one; any new column without its own case would also show this price.
        default:
            return CurrencyToTextF(d.PrecoMedio, ffCurrency, 2);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        // Titles follow the column order of data(). They are UTF-8 literals, hence fromUtf8 below;
        // fromLatin1 would garble the accents.
        static const char *const titulos[] = {"Data",           "Total de Vendas",     "Núm. de Atendimentos",
                                              "Número de Vendas", "Itens",             "Ticket Médio",
                                              "Itens Adicionados", "Taxa de Conversão %", "Preço Médio do Produto"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 9) {
            return QString::fromUtf8(titulos[section]);
        }
        // Row headers and other roles fall back to Qt's defaults, which number the rows from 1.
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const TMapaVenda &m_mapa;
};

namespace {

QLineEdit *UfrmMapaVenda_Total(QWidget *pai, QGridLayout *g, int n, const char *nome, const char *rotulo)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    // Four totals per line, each taking two grid rows, label over field. For n = 5, n / 4 is 1 and
    // n % 4 is 1, so the label goes to row 2 and the field to row 3, both in column 1.
    g->addWidget(new QLabel(QString::fromUtf8(rotulo), pai), (n / 4) * 2, n % 4);
    g->addWidget(e, (n / 4) * 2 + 1, n % 4);
    return e;
}

} // namespace

TfrmMapaVenda::TfrmMapaVenda()
{
    setObjectName(QStringLiteral("frmMapaVenda"));
    setWindowTitle(QStringLiteral("Mapa de Vendas"));
    auto *filtros = new QWidget(this);
    auto *g = new QGridLayout(filtros);
    // Only the date part of the month's limits is used, as the fields hold whole days.
    PeriodoRelatorio_Montar(filtros, g, InicioDoMes(QDate::currentDate()).date(), FimDoMes(QDate::currentDate()).date(),
                            dpInicio, dpFim);
    // This text is the filter itself: Vendedor() reads it back, so the starting value selects all
    // sellers.
    edtCodVendedor = new QLineEdit(QStringLiteral("TODOS"), filtros);
    edtCodVendedor->setObjectName(QStringLiteral("edtCodVendedor"));
    edtCodVendedor->setMaximumWidth(70);
    edtVendedor = new QLineEdit(QStringLiteral("TODOS"), filtros);
    edtVendedor->setObjectName(QStringLiteral("edtVendedor"));
    // Read-only, so the code and the name change only together, through the search or Limpar.
    for (QLineEdit *e : {edtCodVendedor, edtVendedor}) {
        e->setReadOnly(true);
    }
    btnVendedor = new QPushButton(QStringLiteral(". . ."), filtros);
    btnVendedor->setObjectName(QStringLiteral("btnVendedor"));
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), filtros);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), filtros);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    g->addWidget(new QLabel(QStringLiteral("Vendedor"), filtros), 0, 3);
    g->addWidget(edtCodVendedor, 1, 3);
    g->addWidget(edtVendedor, 1, 4);
    g->addWidget(btnVendedor, 1, 5);
    g->addWidget(btnLimpar, 1, 6);
    g->addWidget(btnFiltrar, 1, 7);
    g->setColumnStretch(4, 1);
    layout()->addWidget(filtros);

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // m_mapa is handed over while still empty, so the grid opens with its headers and no rows.
    m_modelo = new TModeloMapaVenda(m_mapa, this);
    cxGrid1->setModel(m_modelo);
    PrepararGrade(cxGrid1);
    layout()->addWidget(cxGrid1);

    auto *totais = new QWidget(this);
    auto *t = new QGridLayout(totais);
    // The third argument sets the place: 0 to 3 fill the first line and 4 to 7 the second. This
    // order differs from the grid's columns.
    edtTotalVendas = UfrmMapaVenda_Total(totais, t, 0, "edtTotalVendas", "Total de Vendas");
    edtNumAtendimentos = UfrmMapaVenda_Total(totais, t, 1, "edtNumAtendimentos", "Núm. de Atendimentos");
    edtNumVendas = UfrmMapaVenda_Total(totais, t, 2, "edtNumVendas", "Número de Vendas");
    edtItens = UfrmMapaVenda_Total(totais, t, 3, "edtItens", "Itens");
    edtPrecoMedio = UfrmMapaVenda_Total(totais, t, 4, "edtPrecoMedio", "Preço Médio do Produto");
    edtTaxaConversao = UfrmMapaVenda_Total(totais, t, 5, "edtTaxaConversao", "Taxa de Conversão %");
    edtTicketMedio = UfrmMapaVenda_Total(totais, t, 6, "edtTicketMedio", "Ticket Médio");
    edtItensAdicionados = UfrmMapaVenda_Total(totais, t, 7, "edtItensAdicionados", "Itens Adicionados");
    layout()->addWidget(totais);

    auto *barra = new QWidget(this);
    auto *h = new QHBoxLayout(barra);
    h->addStretch(1);
    BtnSair = new QPushButton(QStringLiteral("Sair"), barra);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    h->addWidget(BtnSair);
    layout()->addWidget(barra);

    // Unlike a change of dates or seller, which recalculates nothing, these buttons act at once.
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(btnVendedor, &QPushButton::clicked, this, [this] { btnVendedorClick(); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { Fechar(); });
}

TfrmMapaVenda::~TfrmMapaVenda() = default;

bool TfrmMapaVenda::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    return false;
}

std::optional<qint64> TfrmMapaVenda::Vendedor() const
{
    const QString chave = edtCodVendedor->text().trimmed();
    if (chave.compare(QStringLiteral("Todos"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = chave.toLongLong(&ok);
    // Text that is not a whole number also gives no seller, and so the map of all sellers: "12"
    // filters by 12, "12a" by nobody.
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

void TfrmMapaVenda::btnVendedorClick()
{
    GuardHandler(this, "btnVendedorClick", [this] {
        // The callback receives the dataset of the search and copies what it needs into the
        // fields. The new seller takes effect at the next Filtrar, so until then the grid still
        // shows the previous result.
        BuscarNaLista(this, QStringLiteral("Lista Auxiliar de Vendedores"), SqlBuscaTodosVendedores(),
                      [this](TDataSet &q) {
                          bool ok = false;
                          const qint64 id = q.FieldByName(QStringLiteral("Id. Pessoa"))->AsString().toLongLong(&ok);
                          // An id that does not parse leaves both fields untouched, so the code
                          // and name never come from different sellers.
                          if (ok) {
                              edtCodVendedor->setText(QString::number(id));
                              edtVendedor->setText(q.FieldByName(QStringLiteral("Razão Social"))->AsString());
                          }
                      });
    });
}

void TfrmMapaVenda::btnLimparClick()
{
    edtCodVendedor->setText(QStringLiteral("TODOS"));
    edtVendedor->setText(QStringLiteral("TODOS"));
    // Clearing recalculates straight away with the dates as they stand; only the seller filter is
    // reset.
    btnFiltrarClick();
}

void TfrmMapaVenda::btnFiltrarClick()
{
    GuardHandler(this, "btnFiltrarClick", [this] {
        TConexao *c = ConexaoCompartilhada();
        if (!c) {
            return;
        }
        // Counting a period backwards would mean nothing: the rows stay as they were.
        if (!PeriodoRelatorio_Valido(this, dpInicio, dpFim)) {
            return;
        }
        // Set only after the early returns above, so the date warning appears under the normal
        // cursor and those exits have nothing to restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor when the lambda ends, including when the calculation throws; a plain
        // call at the end would be skipped then.
        struct Cursor
        {
            ~Cursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        // The old rows are taken out before the calculation, so the grid cannot show them as the
        // result of the new filters while it runs or if it throws.
        m_mapa = TMapaVenda();
        m_modelo->Recarregar();
        m_mapa = CalcularMapaVenda(*c, dpInicio->date(), dpFim->date(), Vendedor());
        // Second reset, now for the calculated rows; without it the view would stay empty.
        m_modelo->Recarregar();
        // The totals come from the same result as the rows and are not summed again here.
        const TDiaMapaVenda &t = m_mapa.Totais;
        edtTotalVendas->setText(CurrencyToTextF(t.totalVendas, ffCurrency, 2));
        edtNumAtendimentos->setText(QString::number(t.numeroAtendimentos));
        edtNumVendas->setText(QString::number(t.numeroVendas));
        edtItens->setText(t.totalItens.toBrazilian(2, true));
        edtTicketMedio->setText(CurrencyToTextF(t.ticketMedio, ffCurrency, 2));
        edtItensAdicionados->setText(t.ItensAdicionados.toBrazilian(2, false));
        edtTaxaConversao->setText(t.taxaConversao.toBrazilian(2, false));
        edtPrecoMedio->setText(CurrencyToTextF(t.PrecoMedio, ffCurrency, 2));
        // An empty period has no first row to select, and the totals above are still written for
        // it.
        if (!m_mapa.Dias.isEmpty()) {
            cxGrid1->setCurrentIndex(m_modelo->index(0, 0));
        }
    });
}
