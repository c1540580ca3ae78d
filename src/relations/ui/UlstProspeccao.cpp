/*
 * Shows the visits that pass the filter bar, coloured by state, and opens searches and a map from
 * them. A changed filter, a chosen seller or the cleared filters all end in Filtrar, which turns
 * the widgets into SQL conditions, reopens the shared dataset with them and counts the matching
 * rows for the map button. The seller lives in m_idVendedor, an empty value standing for all
 * sellers, while the two read-only boxes only display it. Nothing is read until FormShow has set
 * m_mostrado, so the form can be built without running the list's query. The map and the row
 * colours work from the rows already loaded and send no query of their own.
 */
#include "relations/ui/UlstProspeccao.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/FileUtilsWidgets.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "relations/ui/TelasProspeccao.h"
#include "relations/ui/UfchProspeccao.h"
#include "shell/UUserControl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Looked up at each call instead of being kept, so the result is null while the data module does
// not exist; the delegate and the labelling both test for that.
TDataSet *UlstProspeccao_Query()
{
    return DM1 ? DM1->zqProspeccao : nullptr;
}

// The rows' text in the colour of their state.
class UlstProspeccao_Delegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call has to come first, because it fills the palette that is changed afterwards.
    // The view's row number is used directly as the dataset's row number, so a row past
    // RecordCount, or a closed dataset, keeps the default look.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        TDataSet *q = UlstProspeccao_Query();
        if (!q || !q->Active() || index.row() >= q->RecordCount()) {
            return;
        }
        const QColor cor =
            TlstProspeccao::CorDaSituacao(q->RowValue(index.row(), q->FieldByName(QStringLiteral("status"))).toString());
        // An unknown state gives an invalid colour and leaves the palette alone. HighlightedText
        // is set as well, so that a selected row still shows its state.
        if (cor.isValid()) {
            option->palette.setColor(QPalette::Text, cor);
            option->palette.setColor(QPalette::HighlightedText, cor);
        }
    }
};

// Works on an open dataset only, so it has to run after Open.
void UlstProspeccao_Rotular(TDataSet *q)
{
    if (!q || !q->Active()) {
        return;
    }
    const char *const rotulos[][2] = {
        {"idProspeccao", "ID"},       {"Situacap", "Situação"},        {"nomeVendedor", "Vendedor"},
        {"nomeReacao", "Reação"},     {"orcamento", "Sol. Orçamento"}, {"dtProspeccao", "Dt. Prospecção"},
        {"hrProspeccao", "Hr. Prospecção"}, {"nome", "Nome"},          {"responsavel", "Responsável"},
        {"tel", "Tel"},               {"cel", "Cel"}};
    // All fields are hidden first and only the listed ones shown again, so a column newly added to
    // the query stays out of the grid until it gets a label here. A listed name that the dataset
    // lacks is skipped.
    for (int i = 0; i < q->FieldCount(); ++i) {
        q->Fields(i)->Visible = false;
    }
    for (const auto &r : rotulos) {
        if (TField *f = q->FindField(QLatin1String(r[0]))) {
            f->SetDisplayLabel(QString::fromUtf8(r[1]));
            f->Visible = true;
        }
    }
}

} // namespace

void RegistrarDireitosProspeccao()
{
    const QString grupo = QStringLiteral("Prospecções");
    const char *const lista[][2] = {
        {"btnVendedor", "Selecionar Vendedor"}, {"BtnAdd", "Adicionar"}, {"BtnDelete", "Apagar"}};
    for (const auto &b : lista) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstProspeccao"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    // These two belong to other screens, the record and the report, and the report's right goes
    // under a group of its own. The form and button names are the keys, so they must follow any
    // renaming of those screens or buttons.
    TUserControl::RegistrarDireitoExtra({QStringLiteral("fchProspeccao"), QStringLiteral("BtnOk"), QStringLiteral("Salvar"), grupo});
    TUserControl::RegistrarDireitoExtra({QStringLiteral("rptProspeccao"), QStringLiteral("btnVendedor"),
                                         QStringLiteral("Selecionar Vendedor"), QStringLiteral("Relatório de Prospecção")});
}

// Blanks and case are ignored, so " n " gives blue just like "N". Anything else, an empty text
// included, ends in the invalid QColor that the delegate takes as "no colour".
QColor TlstProspeccao::CorDaSituacao(const QString &status)
{
    const QString s = status.trimmed().toUpper();
    if (s == QLatin1String("N")) {
        return QColor(Qt::blue);
    }
    if (s == QLatin1String("C")) {
        return QColor(Qt::red);
    }
    if (s == QLatin1String("F")) {
        return QColor(Qt::green);
    }
    return QColor();
}

TlstProspeccao::TlstProspeccao()
{
    setWindowTitle(QStringLiteral("Lista de Prospecção"));
    SetZQMestre(UlstProspeccao_Query());
    Ficha = TFormClass::Of<TfchProspeccao>();
    auto *filtros = new QWidget(this);
    auto *v = new QVBoxLayout(filtros);
    v->setContentsMargins(0, 0, 0, 0);
    auto *l1 = new QHBoxLayout();
    auto *l2 = new QHBoxLayout();
    // Monday of the current week, as dayOfWeek runs from 1 for Monday to 7 for Sunday. On a
    // Wednesday it adds 1 - 3 = -2 days, on a Sunday 1 - 7 = -6. The end date six days later is
    // that week's Sunday.
    const QDate segunda = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    l1->addWidget(new QLabel(QStringLiteral("Período de:"), filtros));
    dtInicio = new QDateEdit(segunda, filtros);
    dtInicio->setObjectName(QStringLiteral("dtInicio"));
    l1->addWidget(dtInicio);
    l1->addWidget(new QLabel(QStringLiteral(" a "), filtros));
    dtFim = new QDateEdit(segunda.addDays(6), filtros);
    dtFim->setObjectName(QStringLiteral("dtFim"));
    l1->addWidget(dtFim);
    for (QDateEdit *d : {dtInicio, dtFim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    l1->addWidget(new QLabel(QStringLiteral("Sol. Orçamento"), filtros));
    cbSolOrcamento = new QComboBox(filtros);
    cbSolOrcamento->setObjectName(QStringLiteral("cbSolOrcamento"));
    cbSolOrcamento->addItems({QStringLiteral("Todos"), QStringLiteral("Sim"), QStringLiteral("Não")});
    l1->addWidget(cbSolOrcamento);
    l1->addWidget(new QLabel(QStringLiteral("Vendedor"), filtros));
    edtCodVendedor = new QLineEdit(QStringLiteral("TODOS"), filtros);
    edtCodVendedor->setObjectName(QStringLiteral("edtCodVendedor"));
    edtCodVendedor->setMaximumWidth(70);
    edtVendedor = new QLineEdit(QStringLiteral("TODOS"), filtros);
    edtVendedor->setObjectName(QStringLiteral("edtVendedor"));
    for (QLineEdit *e : {edtCodVendedor, edtVendedor}) {
        e->setReadOnly(true);
    }
    l1->addWidget(edtCodVendedor);
    l1->addWidget(edtVendedor, 1);
    btnVendedor = new QPushButton(QStringLiteral(". . ."), filtros);
    btnVendedor->setObjectName(QStringLiteral("btnVendedor"));
    btnVendedor->setAutoDefault(false);
    l1->addWidget(btnVendedor);
    l2->addWidget(new QLabel(QStringLiteral("Situação"), filtros));
    cbSituacao = new QComboBox(filtros);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    cbSituacao->addItem(QStringLiteral("Todos"));
    for (const QString &c : CodigosSituacaoProspeccao()) {
        cbSituacao->addItem(SituacaoProspeccao(c));
    }
    l2->addWidget(cbSituacao);
    l2->addWidget(new QLabel(QStringLiteral("Reação"), filtros));
    cbReacao = new QComboBox(filtros);
    cbReacao->setObjectName(QStringLiteral("cbReacao"));
    cbReacao->addItem(QStringLiteral("Todos"));
    cbReacao->addItems(ReacoesProspeccao());
    l2->addWidget(cbReacao);
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), filtros);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    btnLimpar->setAutoDefault(false);
    l2->addWidget(btnLimpar);
    btnMapa = new QPushButton(QStringLiteral("Mapa 0"), filtros);
    btnMapa->setObjectName(QStringLiteral("btnMapa"));
    btnMapa->setAutoDefault(false);
    l2->addWidget(btnMapa);
    l2->addStretch(1);
    v->addLayout(l1);
    v->addLayout(l2);
    if (m_layout) {
        m_layout->insertWidget(0, filtros);
    }
    cxGrid1->setItemDelegate(new UlstProspeccao_Delegate(cxGrid1));

    // The operator's own seller, when one is linked to him.
    if (TConexao *c = ConexaoCompartilhada(); c && c->Connected()) {
        Guard("FormCreate", [this, c] {
            if (const auto v = TelasProspeccao_VendedorDoOperador(*c)) {
                m_idVendedor = v->Id;
                edtCodVendedor->setText(QString::number(v->Id));
                edtVendedor->setText(v->Nome);
            }
        });
    }

    // Connected only after the widgets have their starting values, so filling the boxes above sets
    // off no filtering. Each later change of a date or box reads the list again at once.
    const auto filtrar = [this] { Guard("Filtrar", [this] { Filtrar(); }); };
    connect(dtInicio, &QDateEdit::dateChanged, this, filtrar);
    connect(dtFim, &QDateEdit::dateChanged, this, filtrar);
    for (QComboBox *c : {cbSolOrcamento, cbSituacao, cbReacao}) {
        connect(c, &QComboBox::currentIndexChanged, this, filtrar);
    }
    connect(btnVendedor, &QPushButton::clicked, this, [this] { Guard("btnVendedorClick", [this] { btnVendedorClick(); }); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { Guard("btnLimparClick", [this] { btnLimparClick(); }); });
    connect(BtnLocalizar, &QPushButton::clicked, this,
            [this] { Guard("BtnLocalizarClick", [this] { BtnLocalizarClick(); }); });
    // The list's map: the add button (no visit is made here) and "Mapa" alike.
    disconnect(BtnAdd, &QPushButton::clicked, nullptr, nullptr);
    // All earlier receivers of this button's click were dropped just above; otherwise one click
    // would run them besides opening the map.
    connect(BtnAdd, &QPushButton::clicked, this, [this] { Guard("BtnAddClick", [this] { MostrarMapa(); }); });
    connect(btnMapa, &QPushButton::clicked, this, [this] { Guard("btnMapaClick", [this] { MostrarMapa(); }); });
}

void TlstProspeccao::FormShow()
{
    TlstBase::FormShow();
    // Must be set before the Filtrar call below, which returns without reading anything while it
    // is false.
    m_mostrado = true;
    // Only who may choose the seller may clear it.
    btnLimpar->setEnabled(btnVendedor->isEnabled() && PodeAgir(btnVendedor));
    Guard("FormShow", [this] { Filtrar(); });
}

TFiltroProspeccao TlstProspeccao::Filtro() const
{
    return TelasProspeccao_Filtro(dtInicio, dtFim, m_idVendedor, cbSolOrcamento, cbSituacao, cbReacao);
}

// Leaves the list as it is when there is no dataset or the form has not been shown yet.
void TlstProspeccao::Filtrar()
{
    TDataSet *q = ZQMestre();
    if (!q || !m_mostrado) {
        return;
    }
    QVariantMap p;
    const QStringList c = CondicoesProspeccao(Filtro(), p);
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
        q->SetParam(it.key(), it.value());
    }
    // Each condition gets its own parentheses, so an OR inside one cannot loosen the others:
    // conditions a and b become "(a) AND (b)". If the text cannot be put into the query, the open
    // list and the map count stay untouched.
    if (!AddSQLCondition(*q, QStringLiteral("(") + c.join(QStringLiteral(") AND (")) + QLatin1Char(')'), false)) {
        return;
    }
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
        q->SetParam(it.key(), it.value());
    }
    // An open dataset still holds the rows of the previous filter, so it is closed to make Open
    // run the changed query.
    if (q->Active()) {
        q->Close();
    }
    q->Open();
    UlstProspeccao_Rotular(q);
    SetZQMestre(q);
    // The same conditions count the rows.
    QSqlQuery n(q->Connection()->Db());
    // The alias pr must match the one used inside the conditions, which are shared with the list.
    // Values are looked up by name in the same map, so both queries see the same filter.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM prospeccao pr WHERE (") +
                        c.join(QStringLiteral(") AND (")) + QLatin1Char(')');
    ExecNamedSQL(n, sql, [&p](const QString &nome) { return p.value(nome); });
    // When the count returns no row, the button shows "Mapa 0".
    btnMapa->setText(QStringLiteral("Mapa ") + QString::number(n.next() ? n.value(0).toLongLong() : 0));
}

// Rows are read by number, without stepping the dataset, so the operator's current row is not
// moved. Every loaded row gives one line, whatever its coordinates; a closed or missing dataset
// gives an empty list.
QStringList TlstProspeccao::Marcadores() const
{
    QStringList r;
    TDataSet *q = ZQMestre();
    if (!q || !q->Active()) {
        return r;
    }
    const TField *coord = q->FieldByName(QStringLiteral("coordenadas"));
    const TField *nome = q->FieldByName(QStringLiteral("nome"));
    const TField *vendedor = q->FieldByName(QStringLiteral("nomeVendedor"));
    const TField *data = q->FieldByName(QStringLiteral("dtProspeccao"));
    const TField *hora = q->FieldByName(QStringLiteral("hrProspeccao"));
    for (int i = 0; i < q->RecordCount(); ++i) {
        r << MarcadorProspeccao(q->RowValue(i, coord).toString(), q->RowValue(i, nome).toString(),
                                q->RowValue(i, vendedor).toString(), q->RowValue(i, data).toDate(),
                                q->RowValue(i, hora).toTime());
    }
    return r;
}

void TlstProspeccao::MostrarMapa()
{
    const QStringList linhas = Marcadores();
    if (linhas.isEmpty()) {
        return;
    }
    // The page escapes the texts and leaves out lines whose coordinates do not parse.
    ShowMapPage(this, linhas, edtVendedor->text());
}

void TlstProspeccao::btnVendedorClick()
{
    if (!PodeAgir(btnVendedor)) {
        return;
    }
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(QStringLiteral("Lista Auxiliar de Vendedores"));
    // LIKE '%%' matches any value that is not null, so as written a row passes when at least one
    // of the five columns is filled. The aliases "Id. Pessoa" and "Razão Social" are read back by
    // name after the dialog and must be changed in both places.
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `Id. Pessoa`, p.razaoSocial AS `Razão Social`, p.nomeFantasia,"),
        QStringLiteral("  c.cidade AS Cidade, c.uf AS UF"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpVendedor = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%'"),
        QStringLiteral("  OR p.nomeFantasia LIKE '%%' OR c.cidade LIKE '%%' OR c.uf LIKE '%%')"),
        QStringLiteral("ORDER BY p.razaoSocial")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r == QDialog::Accepted && d->Active() && !d->IsEmpty()) {
        bool ok = false;
        const qint64 id = d->FieldByName(QStringLiteral("Id. Pessoa"))->AsString().toLongLong(&ok);
        // The seller changes only when the id is a whole number; id and both boxes are set
        // together so that the display never differs from the filter.
        if (ok) {
            m_idVendedor = id;
            edtCodVendedor->setText(QString::number(id));
            edtVendedor->setText(d->FieldByName(QStringLiteral("Razão Social"))->AsString());
        }
    }
    // Reached after a cancelled search too, in which case the list is read again with the seller
    // it already had.
    Filtrar();
}

// Resets the quote request and the seller only; period, state and reaction keep their values.
void TlstProspeccao::btnLimparClick()
{
    if (!btnLimpar->isEnabled()) {
        return;
    }
    // Without the blocker, resetting the box would fire Filtrar while the old seller is still set,
    // and the list would be read twice.
    const QSignalBlocker b(cbSolOrcamento);
    cbSolOrcamento->setCurrentIndex(0);
    m_idVendedor.reset();
    edtCodVendedor->setText(QStringLiteral("TODOS"));
    edtVendedor->setText(QStringLiteral("TODOS"));
    Filtrar();
}

// Searches more widely than the list shows: state and reaction are set to 0 in a copy of the
// filter, so the widgets and the list do not change.
void TlstProspeccao::BtnLocalizarClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !q->Active()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Busca"));
    TDataSet *z = busca.zrqAuxiliar;
    // The list's period, seller and quote filters.
    TFiltroProspeccao f = Filtro();
    f.Situacao = 0;
    f.Reacao = 0;
    QVariantMap p;
    const QStringList c = CondicoesProspeccao(f, p);
    // Kept in a variable because the expression is needed twice, as a column and in the WHERE,
    // where SQL does not accept a column alias. A reaction of 2 reads 'Demonstrou Interesse'; null
    // or an unlisted number gives an empty text.
    const QString reacao = QStringLiteral(
        "CASE pr.reacao WHEN 0 THEN 'Indiferente' WHEN 1 THEN 'Receptivo' WHEN 2 THEN 'Demonstrou Interesse' "
        "WHEN 3 THEN 'Outros' ELSE '' END");
    // Only 'S' reads 'Sim'; a null falls to ELSE and reads 'Não'.
    const QString orcamento = QStringLiteral("CASE WHEN pr.solicitouOrcamento = 'S' THEN 'Sim' ELSE 'Não' END");
    z->SetSQL(QStringList{
        QStringLiteral("SELECT pr.idProspeccao AS `ID`, v.razaoSocial AS `Vendedor`, ") + reacao +
            QStringLiteral(" AS `Reação`, ") + orcamento + QStringLiteral(" AS `Sol. Orçamento`,"),
        QStringLiteral("  pr.dtProspeccao AS `Dt. Prospecção`, pr.hrProspeccao AS `Hr. Prospecção`, pr.nome AS `Nome`,"),
        QStringLiteral("  pr.responsavel AS `Responsável`, pr.tel AS `Tel`, pr.cel AS `Cel`"),
        QStringLiteral("FROM prospeccao pr LEFT JOIN pessoas v ON v.idPessoa = pr.idVendedor"),
        QStringLiteral("WHERE (") + c.join(QStringLiteral(") AND (")) + QLatin1Char(')'),
        QStringLiteral("  AND (pr.idProspeccao LIKE '%%' OR v.razaoSocial LIKE '%%' OR ") + reacao +
            QStringLiteral(" LIKE '%%' OR ") + orcamento + QStringLiteral(" LIKE '%%'"),
        QStringLiteral("  OR pr.dtProspeccao LIKE '%%' OR pr.hrProspeccao LIKE '%%' OR pr.nome LIKE '%%'"),
        QStringLiteral("  OR pr.responsavel LIKE '%%' OR pr.tel LIKE '%%' OR pr.cel LIKE '%%')"),
        QStringLiteral("ORDER BY pr.idProspeccao")});
    // The conditions in the search text carry named parameters, so they are bound here, after
    // SetSQL and before the dialog runs.
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
        z->SetParam(it.key(), it.value());
    }
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
        return;
    }
    // The visit is matched by its id, taken from the search's "ID" column, so that alias must stay
    // as it is.
    IrParaLinha(*q, q->FieldByName(QStringLiteral("idProspeccao")), z->FieldByName(QStringLiteral("ID"))->AsString(),
                cxGrid1);
    cxGrid1->setFocus();
}
