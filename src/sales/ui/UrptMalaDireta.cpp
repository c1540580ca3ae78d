#include "sales/ui/UrptMalaDireta.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "sales/UMalaDireta.h"
#include "shell/ui/UBaseForm.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// The recipients grid: the mark, then the letter fields of the recipients' dataset.
class TrptMalaDireta_Modelo : public QAbstractTableModel
{
public:
    TrptMalaDireta_Modelo(TDataSet &dados, const QSet<qint64> &marcados, QObject *parent)
        : QAbstractTableModel(parent), m_dados(dados), m_marcados(marcados)
    {
    }
    void Recarregar()
    {
        beginResetModel();
        endResetModel();
    }
    void Mudou(int linha) { emit dataChanged(index(linha, 0), index(linha, 0)); }
    void MudouTudo()
    {
        if (rowCount() > 0) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
        }
    }
    qint64 Id(int linha) const
    {
        const TField *f = m_dados.Active() ? m_dados.FindField(QStringLiteral("ID")) : nullptr;
        return f ? m_dados.RowValue(linha, f).toLongLong() : 0;
    }
    int rowCount(const QModelIndex &p = QModelIndex()) const override
    {
        return p.isValid() || !m_dados.Active() ? 0 : m_dados.RecordCount();
    }
    int columnCount(const QModelIndex &p = QModelIndex()) const override
    {
        return p.isValid() ? 0 : 1 + int(CamposCarta().size());
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid()) {
            return {};
        }
        if (i.column() == 0) {
            if (role == Qt::CheckStateRole) {
                return m_marcados.contains(Id(i.row())) ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        const TField *f = m_dados.FindField(CamposCarta().at(i.column() - 1));
        return f ? TextoCampoMalaDireta(m_dados.RowValue(i.row(), f)) : QString();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) {
            return QAbstractTableModel::headerData(s, o, role);
        }
        return s == 0 ? QStringLiteral("Imprimir") : CamposCarta().value(s - 1);
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    TDataSet &m_dados;
    const QSet<qint64> &m_marcados;
};

namespace {

// The code between the brackets of a status entry ("[A] Ativo"); empty for "-Todos".
QString UrptMalaDireta_Codigo(const QString &texto)
{
    if (texto.startsWith(QLatin1Char('[')) && texto.size() > 2) {
        return texto.mid(1, 1);
    }
    return QString();
}

constexpr double UrptMalaDireta_Fonte = 10;        // points

constexpr double UrptMalaDireta_LinhaMm = 4.5;      // a printed line of the letter
constexpr int UrptMalaDireta_LinhasEntreCartas = 2; // blank lines after each letter

// A paragraph broken into the lines that fit `largura` millimetres, between words where it can
// (a word wider than the line is cut); an empty paragraph is one empty line.
QStringList UrptMalaDireta_Quebrar(const QString &paragrafo, const QFontMetricsF &fm, double largura)
{
    QStringList linhas;
    QString atual;
    const auto cabe = [&fm, largura](const QString &t) { return fm.horizontalAdvance(t) <= largura; };
    for (const QString &palavra : paragrafo.split(QLatin1Char(' '))) {
        const QString junto = atual.isEmpty() ? palavra : atual + QLatin1Char(' ') + palavra;
        if (cabe(junto)) {
            atual = junto;
            continue;
        }
        if (!atual.isEmpty()) {
            linhas << atual;
        }
        atual = palavra;
        while (!atual.isEmpty() && !cabe(atual)) {
            int n = int(atual.size()) - 1;
            while (n > 1 && !cabe(atual.left(n))) {
                --n;
            }
            linhas << atual.left(n);
            atual = atual.mid(n);
        }
    }
    linhas << atual;
    return linhas;
}

} // namespace

TrptMalaDireta::TrptMalaDireta(QWidget *parent)
    : TrptFiltrado({QStringLiteral("SELECT p.idPessoa"), QStringLiteral("FROM pessoas p"),
                    QStringLiteral("WHERE p.tpCliente = 'S'")},
                   parent)
{
    setWindowTitle(QStringLiteral("Impressão de mala direta"));
    QuickRep.Titulo = windowTitle();

    const auto linha = [this](std::initializer_list<QWidget *> controles) {
        auto *w = new QWidget(this);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        for (QWidget *c : controles) {
            c->setParent(w);
            h->addWidget(c, qobject_cast<QLineEdit *>(c) ? 1 : 0);
        }
        return w;
    };
    const auto edit = [](QLineEdit *&e, const char *nome, const QString &texto) {
        e = new QLineEdit(texto);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        return e;
    };
    const auto botao = [](QPushButton *&b, const char *nome, const QString &texto) {
        b = new QPushButton(texto);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        return b;
    };
    AddFiltro(QStringLiteral("Texto da mala direta"),
              linha({edit(edtDescMalaDireta, "edtDescMalaDireta", QString()), botao(btnMalaDireta, "btnMalaDireta", QStringLiteral(". . ."))}));
    edit(edtCodigoPessoa, "edtCodigoPessoa", QStringLiteral("*******"));
    edtCodigoPessoa->setMaximumWidth(80);
    AddFiltro(QStringLiteral("Cód. / Pessoa"),
              linha({edtCodigoPessoa, edit(edtPessoa, "edtPessoa", QStringLiteral("Todos")),
                     botao(btnPessoa, "btnPessoa", QStringLiteral(". . ."))}));
    edit(edtUF, "edtUF", QStringLiteral("****"));
    edtUF->setMaximumWidth(50);
    AddFiltro(QStringLiteral("Cidade / UF"),
              linha({edit(edtCidade, "edtCidade", QStringLiteral("Todos")), edtUF,
                     botao(btnCidade, "btnCidade", QStringLiteral(". . ."))}));
    cbStatus = new QComboBox;
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->addItems({QStringLiteral("-Todos"), QStringLiteral("[A] Ativo"), QStringLiteral("[I] Inativo"),
                        QStringLiteral("[B] Baixada"), QStringLiteral("[D] Desvinculada")});
    cbStatus->setCurrentIndex(1);
    cbTipo = new QComboBox;
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->addItem(QStringLiteral("-Todos"), QString());
    cbTipo->addItem(QStringLiteral("Jurídica"), QStringLiteral("J"));
    cbTipo->addItem(QStringLiteral("Física"), QStringLiteral("F"));
    cbTipo->addItem(QStringLiteral("CEI"), QStringLiteral("C"));
    auto *lStatus = new QLabel(QStringLiteral("Status"));
    auto *lTipo = new QLabel(QStringLiteral("Tipo"));
    AddFiltro(QString(), linha({lStatus, cbStatus, lTipo, cbTipo, botao(btnLimpar, "btnLimpar", QStringLiteral("Limpar"))}));
    cbUmPorPagina = new QCheckBox(QStringLiteral("1 por Página"));
    cbUmPorPagina->setObjectName(QStringLiteral("cbUmPorPagina"));
    AddFiltro(QString(), linha({cbUmPorPagina, botao(btnMarcar, "btnMarcar", QStringLiteral("Marcar Todos"))}));

    zqDestinatarios = new TDataSet(DM1 ? DM1->ZConnection : nullptr, this);
    zqDestinatarios->setObjectName(QStringLiteral("zqDestinatarios"));
    zqDestinatarios->ReadOnly = true;
    m_modelo = new TrptMalaDireta_Modelo(*zqDestinatarios, m_marcados, this);
    grdDestinatarios = new QTableView;
    grdDestinatarios->setObjectName(QStringLiteral("grdDestinatarios"));
    grdDestinatarios->setModel(m_modelo);
    grdDestinatarios->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDestinatarios->setSelectionMode(QAbstractItemView::SingleSelection);
    grdDestinatarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDestinatarios->verticalHeader()->hide();
    grdDestinatarios->setMinimumSize(720, 260);
    grdDestinatarios->installEventFilter(this);
    lyFiltros->addRow(grdDestinatarios);

    connect(btnMalaDireta, &QPushButton::clicked, this, Protegido(this, "btnMalaDiretaClick", [this] { btnMalaDiretaClick(); }));
    connect(btnPessoa, &QPushButton::clicked, this, Protegido(this, "btnPessoaClick", [this] { btnPessoaClick(); }));
    connect(btnCidade, &QPushButton::clicked, this, Protegido(this, "btnCidadeClick", [this] { btnCidadeClick(); }));
    connect(btnLimpar, &QPushButton::clicked, this, Protegido(this, "btnLimparClick", [this] { btnLimparClick(); }));
    connect(btnMarcar, &QPushButton::clicked, this, Protegido(this, "btnMarcarClick", [this] { btnMarcarClick(); }));
    const auto recarregar = [this] {
        if (!m_carregando) {
            GuardHandler(this, "CarregarDestinatarios", [this] { CarregarDestinatarios(); });
        }
    };
    connect(cbStatus, &QComboBox::currentIndexChanged, this, recarregar);
    connect(cbTipo, &QComboBox::currentIndexChanged, this, recarregar);
    connect(grdDestinatarios, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (i.column() == 0) {
            AlternarMarca(i.row());
        }
    });
    GuardHandler(this, "FormShow", [this] { CarregarDestinatarios(); });
}

TrptMalaDireta::~TrptMalaDireta() = default;

void TrptMalaDireta::CarregarDestinatarios()
{
    m_marcados.clear();
    btnMarcar->setText(QStringLiteral("Marcar Todos"));
    if (!zqDestinatarios->Connection()) {
        m_modelo->Recarregar();
        return;
    }
    QStringList sql{QStringLiteral("SELECT ") + ColunasCartaSQL(),
                    QStringLiteral("FROM pessoas p LEFT JOIN cidades ci ON ci.codCidade = p.codCidade"),
                    QStringLiteral("WHERE p.tpCliente = 'S'")};
    if (m_idPessoa > 0) {
        sql << QStringLiteral("  AND p.idPessoa = :idPessoa");
    } else {
        if (!m_codCidade.isEmpty()) {
            sql << QStringLiteral("  AND p.codCidade = :codCidade");
        }
        if (!UrptMalaDireta_Codigo(cbStatus->currentText()).isEmpty()) {
            sql << QStringLiteral("  AND p.status = :status");
        }
        if (!cbTipo->currentData().toString().isEmpty()) {
            sql << QStringLiteral("  AND p.tipo = :tipo");
        }
    }
    sql << QStringLiteral("ORDER BY p.razaoSocial, p.idPessoa");
    zqDestinatarios->SetSQL(sql);
    zqDestinatarios->SetParam(QStringLiteral("idPessoa"), m_idPessoa);
    zqDestinatarios->SetParam(QStringLiteral("codCidade"), m_codCidade);
    zqDestinatarios->SetParam(QStringLiteral("status"), UrptMalaDireta_Codigo(cbStatus->currentText()));
    zqDestinatarios->SetParam(QStringLiteral("tipo"), cbTipo->currentData().toString());
    try {
        zqDestinatarios->Open();
    } catch (...) {
        m_modelo->Recarregar();
        throw;
    }
    m_modelo->Recarregar();
}

void TrptMalaDireta::AlternarMarca(int linha)
{
    const qint64 id = m_modelo->Id(linha);
    if (id <= 0) {
        return;
    }
    if (!m_marcados.remove(id)) {
        m_marcados.insert(id);
    }
    m_modelo->Mudou(linha);
}

int TrptMalaDireta::Marcados() const
{
    return int(m_marcados.size());
}

void TrptMalaDireta::btnMarcarClick()
{
    const bool marcar = m_marcados.isEmpty() || btnMarcar->text() == QStringLiteral("Marcar Todos");
    m_marcados.clear();
    if (marcar) {
        for (int i = 0; i < m_modelo->rowCount(); ++i) {
            m_marcados.insert(m_modelo->Id(i));
        }
    }
    btnMarcar->setText(marcar ? QStringLiteral("Desmarcar Todos") : QStringLiteral("Marcar Todos"));
    m_modelo->MudouTudo();
}

void TrptMalaDireta::limpar(bool recarregar)
{
    {
        m_carregando = true;
        m_idPessoa = 0;
        m_codCidade.clear();
        edtCodigoPessoa->setText(QStringLiteral("*******"));
        edtPessoa->setText(QStringLiteral("Todos"));
        edtCidade->setText(QStringLiteral("Todas"));
        edtUF->setText(QStringLiteral("****"));
        cbStatus->setCurrentIndex(0);
        cbTipo->setCurrentIndex(0);
        for (QWidget *w : {static_cast<QWidget *>(btnCidade), static_cast<QWidget *>(cbStatus),
                           static_cast<QWidget *>(cbTipo), static_cast<QWidget *>(btnPessoa)}) {
            w->setEnabled(true);
        }
        m_carregando = false;
    }
    if (recarregar) {
        CarregarDestinatarios();
    }
}

void TrptMalaDireta::btnLimparClick()
{
    limpar(true);
}

void TrptMalaDireta::btnMalaDiretaClick()
{
    TConexao *c = zqMestre->Connection();
    if (!c) {
        return;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de modelos de mala direta"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT idMalaDireta AS `ID`, descricao AS `Descrição`, texto"), QStringLiteral("FROM mala_direta"),
        QStringLiteral("WHERE tipo = 0 AND (idMalaDireta LIKE '%%' OR descricao LIKE '%%')"),
        QStringLiteral("ORDER BY descricao")});
    busca.SetOcultarCampo(QStringLiteral("texto"));
    // The highlighted template's text under the list.
    busca.DBMemo->setVisible(true);
    TDataSet *z = busca.zrqAuxiliar;
    const auto mostrar = [z, memo = busca.DBMemo] {
        const TField *f = z->Active() && !z->IsEmpty() ? z->FindField(QStringLiteral("texto")) : nullptr;
        memo->setPlainText(f ? f->AsString() : QString());
    };
    connect(z, &TDataSet::RecordChanged, &busca, mostrar);
    connect(z, &TDataSet::DataReset, &busca, mostrar);
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
        return;
    }
    m_idModelo = z->FieldByName(QStringLiteral("ID"))->AsString().toLongLong();
    edtDescMalaDireta->setText(z->FieldByName(QStringLiteral("Descrição"))->AsString());
    m_texto = z->FieldByName(QStringLiteral("texto"))->AsString();
    CarregarDestinatarios();
}

void TrptMalaDireta::btnPessoaClick()
{
    limpar(false);
    btnCidade->setEnabled(false);
    TConexao *c = zqMestre->Connection();
    if (!c) {
        return;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(QStringLiteral("Busca de Clientes"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `ID`, p.tipo AS `Tipo`, p.razaoSocial AS `Razão Social`,"),
        QStringLiteral("  p.nomeFantasia AS `Nome Fantasia`, p.cpfCnpj AS `CPF\\CNPJ`, p.rgIe AS `RG\\Ins. Estadual`,"),
        QStringLiteral("  p.im AS `Ins. Municipal`, ci.uf AS `UF`, ci.cidade AS `Cidade`, p.bairro AS `Bairro`,"),
        QStringLiteral("  p.logradouro AS `Logradouro`, p.numero AS `Número`, p.complemento AS `Complemento`,"),
        QStringLiteral("  p.cep AS `Cep`, p.tel AS `Tel`, p.cel AS `Cel`"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades ci ON ci.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpCliente = 'S' AND (p.idPessoa LIKE '%%' OR p.tipo LIKE '%%' OR p.razaoSocial LIKE '%%'"),
        QStringLiteral("  OR p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%' OR p.im LIKE '%%'"),
        QStringLiteral("  OR ci.uf LIKE '%%' OR ci.cidade LIKE '%%' OR p.bairro LIKE '%%' OR p.logradouro LIKE '%%'"),
        QStringLiteral("  OR p.numero LIKE '%%' OR p.complemento LIKE '%%' OR p.cep LIKE '%%' OR p.tel LIKE '%%'"),
        QStringLiteral("  OR p.cel LIKE '%%')"),
        QStringLiteral("ORDER BY p.idPessoa")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *z = busca.zrqAuxiliar;
    if (r == QDialog::Accepted && z->Active() && !z->IsEmpty()) {
        m_idPessoa = z->FieldByName(QStringLiteral("ID"))->AsString().toLongLong();
        edtCodigoPessoa->setText(QString::number(m_idPessoa));
        edtPessoa->setText(z->FieldByName(QStringLiteral("Razão Social"))->AsString());
    }
    CarregarDestinatarios();
}

void TrptMalaDireta::btnCidadeClick()
{
    TConexao *c = zqMestre->Connection();
    if (!c) {
        return;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Cidades"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT uf AS `UF`, cidade AS `Cidade`, codCidade AS `Cod. Cidade`"), QStringLiteral("FROM cidades"),
        QStringLiteral("WHERE (uf LIKE '%%' OR cidade LIKE '%%')"), QStringLiteral("ORDER BY uf, cidade")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *z = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
        return;
    }
    m_codCidade = z->FieldByName(QStringLiteral("Cod. Cidade"))->AsString();
    edtCidade->setText(z->FieldByName(QStringLiteral("Cidade"))->AsString());
    edtUF->setText(z->FieldByName(QStringLiteral("UF"))->AsString());
    CarregarDestinatarios();
}

bool TrptMalaDireta::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdDestinatarios && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        if (grdDestinatarios->currentIndex().isValid()) {
            AlternarMarca(grdDestinatarios->currentIndex().row());
        }
        return true;
    }
    return TrptFiltrado::eventFilter(watched, event);
}

void TrptMalaDireta::BtnPrintClick()
{
    if (m_idModelo <= 0) {
        ShowMessageBox(QStringLiteral("Selecione um texto para mala direta."), windowTitle(), MsgFlags::Information);
        btnMalaDireta->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_cartas.clear();
    m_linhasCartas.clear();
    m_ordem.clear();
    montarRelatorio();
    TrptFiltrado::BtnPrintClick();
}

void TrptMalaDireta::Filtrar()
{
    // The marked recipients, each key a bound parameter; none marked reads nothing.
    const QList<qint64> ids = m_marcados.values();
    if (ids.isEmpty()) {
        AddSQL(QStringLiteral("  AND 1 = 0"));
    } else {
        QStringList marcas;
        for (int i = 0; i < ids.size(); ++i) {
            marcas << QStringLiteral(":m%1").arg(i);
            zqMestre->SetParam(QStringLiteral("m%1").arg(i), ids[i]);
        }
        AddSQL(QStringLiteral("  AND p.idPessoa IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    AddSQL(QStringLiteral("ORDER BY p.razaoSocial, p.idPessoa"));
}

const QStringList &TrptMalaDireta::linhasCarta(qint64 idPessoa, const TReportDesenhoInfo &info, double largura)
{
    auto it = m_linhasCartas.find(idPessoa);
    if (it != m_linhasCartas.end()) {
        return *it;
    }
    const QFontMetricsF fm(info.Fonte(UrptMalaDireta_Fonte), info.Dispositivo);
    QStringList linhas;
    for (const QString &paragrafo : carta(idPessoa).split(QLatin1Char('\n'))) {
        linhas << UrptMalaDireta_Quebrar(paragrafo, fm, largura);
    }
    // The space after each letter.
    for (int i = 0; i < UrptMalaDireta_LinhasEntreCartas; ++i) {
        linhas << QString();
    }
    return *m_linhasCartas.insert(idPessoa, linhas);
}

QString TrptMalaDireta::carta(qint64 idPessoa)
{
    auto it = m_cartas.find(idPessoa);
    if (it != m_cartas.end()) {
        return *it;
    }
    QString texto;
    if (TConexao *c = zqMestre->Connection()) {
        texto = PreencherCarta(m_texto, LerCamposCarta(*c, idPessoa));
    }
    m_ordem << idPessoa;
    return *m_cartas.insert(idPessoa, texto);
}

QStringList TrptMalaDireta::Cartas() const
{
    QStringList l;
    for (const qint64 id : m_ordem) {
        l << m_cartas.value(id);
    }
    return l;
}

void TrptMalaDireta::montarRelatorio()
{
    // The company header on every page, without the title band.
    QuickRep.CabecalhoPagina = false;
    QuickRep.Summary = false;
    QuickRep.Columns.clear();
    QuickRep.Bandas.clear();
    const QStringList empresa = ReportCompanyLines(EmpresaDoRelatorio());
    const QImage logo = LoadReportLogo();
    const double alturaCabecalho = 5 * empresa.size() + 4;
    QuickRep.AddBandaLivre(
        alturaCabecalho,
        [empresa, logo](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            if (!logo.isNull()) {
                const double h = r.height() - 3;
                p.drawImage(QRectF(r.left(), r.top(), std::min(40.0, h * logo.width() / std::max(1, logo.height())), h), logo);
            }
            for (int i = 0; i < empresa.size(); ++i) {
                p.setFont(info.Fonte(9, i == 0));
                p.drawText(QRectF(r.left(), r.top() + i * 5, r.width(), 5), Qt::AlignHCenter | Qt::AlignVCenter, empresa[i]);
            }
            p.drawLine(QPointF(r.left(), r.bottom() - 1.5), QPointF(r.right(), r.bottom() - 1.5));
        },
        TReportBandaLugar::Cabecalho);
    const double largura = (QuickRep.Paisagem ? 297 : 210) - 2 * QuickRep.MarginMm;
    // A letter is one band per printed line, so that a letter longer than a page runs on over
    // the next pages instead of failing the whole run.
    TReportBandaLivre &b = QuickRep.AddBandaLivre(UrptMalaDireta_LinhaMm, {}, TReportBandaLugar::PorLinha);
    b.Linhas = [this, largura](const TReportDesenhoInfo &info) {
        return int(linhasCarta(info.Row[QStringLiteral("idPessoa")].toLongLong(), info, largura).size());
    };
    b.DesenharLinha = [this, largura](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
        const QStringList &linhas = linhasCarta(info.Row[QStringLiteral("idPessoa")].toLongLong(), info, largura);
        if (info.Linha < 0 || info.Linha >= linhas.size()) {
            return;
        }
        p.setFont(info.Fonte(UrptMalaDireta_Fonte));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, linhas.at(info.Linha));
    };
    b.NovaPagina = cbUmPorPagina->isChecked();
}
