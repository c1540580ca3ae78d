/*
 * Lists cheques by date, status and type, finds one through a search dialog, and edits one in a
 * record form. Both forms work on the same data module dataset, so the record form edits the row
 * on which the list stands. In the list, each filter event goes through cbStatusChange to Filtrar,
 * and the search builds its own query from the same FiltroAtual. In the record form, FormShow
 * fills the controls that are not bound to fields, the two pickers write into the dataset, and
 * Salvar copies the status there before the base class saves.
 */
#include "finance/ui/UCheques.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UDBUtils.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "shell/UUserControl.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// Cleared cheques in green, returned ones in red.
class UCheques_Aparencia : public QStyledItemDelegate
{
public:
    // The dataset is held in a QPointer, which turns null if the dataset is destroyed before the
    // grid, and painting then falls back to the normal colours.
    UCheques_Aparencia(QObject *parent, TDataSet *query) : QStyledItemDelegate(parent), m_query(query) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // Has to come first: it fills the palette from the model, and the colour set below would
        // otherwise be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        // The grid row is used as the record number, so a row the dataset no longer holds, as
        // during a reload, must not be read.
        if (!m_query || !m_query->Active() || index.row() >= m_query->RecordCount()) {
            return;
        }
        const TField *st = m_query->FindField(QStringLiteral("status"));
        // Reads the value by row number, so the colour belongs to the row being painted and not to
        // the current record. A missing field gives an empty text and the normal colour.
        const QString s = st ? m_query->RowValue(index.row(), st).toString().trimmed().toUpper() : QString();
        // Only the first letter counts, in either case. Open cheques, and any other status, keep
        // the default colour.
        if (s.startsWith(QLatin1Char('C'))) {
            option->palette.setColor(QPalette::Text, QColor(Qt::darkGreen));
        } else if (s.startsWith(QLatin1Char('D'))) {
            option->palette.setColor(QPalette::Text, QColor(Qt::red));
        }
    }

private:
    QPointer<TDataSet> m_query;
};

// Field name and caption of the columns shown. The table also works as a filter, since
// UCheques_Rotular hides the fields not listed here. Names are compared exactly, case included, so
// a misspelt one hides its column without an error. `forne2` is the field's name in the queries
// too.
const char *const UCheques_Colunas[][2] = {
    {"idCheque", "ID"},     {"status", "Status"},      {"dtCadastro", "Dt. Cadastro"}, {"bomPara", "Bom para"},
    {"tipo", "Tipo"},       {"cliente", "Cliente"},    {"historico", "Histórico"},     {"nomeBanco", "Banco"},
    {"agencia", "Agência"}, {"conta", "Conta"},        {"numero", "Número"},           {"valor", "Valor"},
    {"proprietario", "Titular"}, {"cpf", "CPF"},       {"fone1", "Fone 1"},            {"forne2", "Forne 2"},
};

void UCheques_Rotular(TDataSet *q)
{
    if (!q || !q->Active()) {
        return;
    }
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        // Hidden first and shown again only on a match, so a column added to the query stays out
        // of the grid until it is given a caption in the table.
        f->Visible = false;
        for (const auto &c : UCheques_Colunas) {
            if (f->FieldName() == QLatin1String(c[0])) {
                // The captions carry accents and are UTF-8 in the source; the field names are
                // plain ASCII and can be compared as Latin-1.
                f->SetDisplayLabel(QString::fromUtf8(c[1]));
                f->Visible = true;
            }
        }
    }
}

QString UCheques_Codigo(const TComboBoxEx2 *c)
{
    return c->currentIndex() > 0 ? c->GetCode().toString() : QString();
}

} // namespace

// Registers the list's three buttons and the record form's save button in one group. Saving is a
// right of its own under `fchCheques`, apart from adding and editing in the list.
void RegistrarDireitosCheques()
{
    const QString grupo = QStringLiteral("Cheques");
    const char *const botoes[][2] = {{"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstCheques"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    TUserControl::RegistrarDireitoExtra(
        {QStringLiteral("fchCheques"), QStringLiteral("BtnOk"), QStringLiteral("Salvar"), grupo});
}

// The bracketed letter is the code kept in the cheque's status, and UCheques_Aparencia tests for
// the same letters. The order matters as well: the record form falls back to index 0, an open
// cheque.
QStringList ItensStatusCheque()
{
    return {QStringLiteral("[A] Aberto"), QStringLiteral("[C] Compensado"), QStringLiteral("[D] Devolvido")};
}

// These letters are the type of the linked account, not of the cheque, and are unrelated to the
// status letters: C is a credit here and a cleared cheque there.
QStringList ItensTipoCheque()
{
    return {QStringLiteral("[C] Crédito"), QStringLiteral("[D] Débito")};
}

// ---- list -------------------------------------------------------------------------------------

TlstCheques::TlstCheques(QWidget *parent) : TlstBase(parent)
{
    setWindowTitle(QStringLiteral("Lista de Cheques"));
    // Without a data module the form is still built, with no dataset; Filtrar and the search
    // return early in that case.
    SetZQMestre(DM1 ? DM1->zqCheques : nullptr);
    Ficha = TFormClass::Of<TfchCheques>();

    auto *filtros = new QWidget(this);
    filtros->setObjectName(QStringLiteral("pnlFiltros"));
    auto *h = new QHBoxLayout(filtros);
    h->setContentsMargins(4, 4, 4, 4);
    rgData = new TRadioGroupEx(filtros);
    rgData->setObjectName(QStringLiteral("rgData"));
    rgData->setTitle(QStringLiteral("Data"));
    rgData->AddItem(QStringLiteral("Cadastro"));
    rgData->AddItem(QStringLiteral("Bom para"));
    rgData->SetItemIndex(0);
    h->addWidget(rgData);
    // Read once, so both ends of the default period fall in the same month even if the day changes
    // meanwhile. In a 30-day month the range is the 1st to the 30th.
    const QDate hoje = QDate::currentDate();
    dtpInicio = new TDateEditEx(filtros);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->SetDate(QDate(hoje.year(), hoje.month(), 1));
    dtpFim = new TDateEditEx(filtros);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->SetDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    h->addWidget(dtpInicio);
    h->addWidget(new QLabel(QStringLiteral(" a "), filtros));
    h->addWidget(dtpFim);
    h->addWidget(new QLabel(QStringLiteral("Status"), filtros));
    cbStatus = new TComboBoxEx2(filtros);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->SetAutoDrop(false);
    // The extra first entry stands for no restriction. UCheques_Codigo relies on its being at
    // index 0.
    cbStatus->SetItems(QStringList{QStringLiteral(" - Todos")} + ItensStatusCheque());
    cbStatus->SetItemIndex(0);
    h->addWidget(cbStatus);
    h->addWidget(new QLabel(QStringLiteral("Tipo"), filtros));
    cbTipo = new TComboBoxEx2(filtros);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->SetAutoDrop(false);
    cbTipo->SetItems(QStringList{QStringLiteral(" - Todos")} + ItensTipoCheque());
    cbTipo->SetItemIndex(0);
    h->addWidget(cbTipo);
    h->addStretch(1);
    m_layout->insertWidget(0, filtros);

    // Connected only after the items and the initial choices are set, so building the form does
    // not run the query; FormShow does it once. The date edits are not connected here: new dates
    // are read at the next of these events or by the search.
    connect(cbStatus, &QComboBox::currentIndexChanged, this, &TlstCheques::cbStatusChange);
    connect(cbTipo, &QComboBox::currentIndexChanged, this, &TlstCheques::cbStatusChange);
    connect(rgData, &TRadioGroupEx::ItemClicked, this, &TlstCheques::cbStatusChange);
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstCheques::BtnLocalizarClick);
    if (ZQMestre()) {
        // The view does not take ownership of a delegate, so the grid is also given as its parent
        // to have it deleted.
        cxGrid1->setItemDelegate(new UCheques_Aparencia(cxGrid1, ZQMestre()));
    }
}

void TlstCheques::FormShow()
{
    TlstBase::FormShow();
    // The base class prepares the form first; then the default filters are applied, so the list
    // opens on the current month.
    cbStatusChange();
}

// A snapshot of the filter controls, used by Filtrar and by the search, so that one set of rules
// reads them for both. Only the second radio item selects the `bomPara` date; no selection counts
// as the registration date.
TFiltroCheques TlstCheques::FiltroAtual() const
{
    TFiltroCheques f;
    f.PorBomPara = rgData->ItemIndex() == 1;
    f.Inicio = dtpInicio->date();
    f.Fim = dtpFim->date();
    f.Status = UCheques_Codigo(cbStatus);
    f.Tipo = UCheques_Codigo(cbTipo);
    return f;
}

void TlstCheques::Filtrar()
{
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    const TFiltroCheques f = FiltroAtual();
    // The parameter values and the condition below are built from the same snapshot, because the
    // parameters set must be those named in the condition.
    const QVariantMap p = ParametrosCheques(f);
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
        q->SetParam(it.key(), it.value());
    }
    // Captions and visibility are set before the dataset is handed to the grid again. If
    // AddSQLCondition returns false, the columns and the grid are left as they are.
    if (AddSQLCondition(*q, CondicaoCheques(f))) {
        UCheques_Rotular(q);
        SetZQMestre(q);
    }
}

// One handler for both combos, the radio group and FormShow: whichever changed, all the filters
// are read again.
void TlstCheques::cbStatusChange()
{
    Guard("cbStatusChange", [this] { Filtrar(); });
}

void TlstCheques::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *q = ZQMestre();
        // The connection is checked as well, since the dialog takes it by reference and the
        // dereference below needs one.
        if (!q || !q->Connection()) {
            return;
        }
        const TFiltroCheques f = FiltroAtual();
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        TDataSet *z = busca.zrqAuxiliar;
        // Left joins keep cheques without an account, a person or a bank in the result. The
        // aliases are the captions the user sees, and `ID` is also read back by that name after
        // the dialog closes. `LIKE '%%'` as written matches any value that is not null, so the
        // last group does not narrow the result by itself.
        z->SetSQL(QStringList{
            QStringLiteral("SELECT ch.idCheque AS `ID`, ch.status AS `Status`, ch.dtCadastro AS `Dt. Cadastro`, "
                           "ch.bomPara AS `Bom para`, c.tipo AS `Tipo`, p.razaoSocial AS `Cliente`, c.historico AS "
                           "`Histórico`, b.nome AS `nomeBanco`, ch.agencia AS `Agência`, ch.conta AS `Conta`, "
                           "ch.numero AS `Número`, ch.valor AS `Valor`, ch.proprietario AS `Titular`, ch.cpf AS `CPF`, "
                           "ch.fone1 AS `Fone 1`, ch.forne2 AS `Forne 2`"),
            QStringLiteral("FROM cheques ch LEFT JOIN contas c ON c.idConta = ch.idConta LEFT JOIN pessoas p ON "
                           "p.idPessoa = c.idPessoa LEFT JOIN bancos b ON b.codBanco = ch.codBanco"),
            QStringLiteral("WHERE ") + CondicaoCheques(f),
            QStringLiteral("  AND (ch.idCheque LIKE '%%' OR ch.status LIKE '%%' OR ch.dtCadastro LIKE '%%' OR "
                           "ch.bomPara LIKE '%%' OR c.tipo LIKE '%%' OR p.razaoSocial LIKE '%%' OR c.historico LIKE "
                           "'%%' OR b.nome LIKE '%%' OR ch.agencia LIKE '%%' OR ch.conta LIKE '%%' OR ch.numero LIKE "
                           "'%%' OR ch.valor LIKE '%%' OR ch.proprietario LIKE '%%' OR ch.cpf LIKE '%%' OR ch.fone1 "
                           "LIKE '%%' OR ch.forne2 LIKE '%%')"),
            QStringLiteral("ORDER BY ch.idCheque")});
        const QVariantMap p = ParametrosCheques(f);
        for (auto it = p.cbegin(); it != p.cend(); ++it) {
            z->SetParam(it.key(), it.value());
        }
        // ExecutarBusca, when set, takes the place of the modal dialog and must return a dialog
        // code in the same way.
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        // A cancelled dialog, an empty result or a closed list leaves the current row where it
        // was.
        if (r != QDialog::Accepted || !z->Active() || z->IsEmpty() || !q->Active()) {
            return;
        }
        // Copied out as text while `busca` still exists: the dialog and its dataset are gone when
        // this block ends.
        const QString id = z->FieldByName(QStringLiteral("ID"))->AsString();
        IrParaLinha(*q, q->FieldByName(QStringLiteral("idCheque")), id, cxGrid1);
        cxGrid1->setFocus();
    });
}

// ---- record -----------------------------------------------------------------------------------

TfchCheques::TfchCheques(QWidget *parent) : TfchBase(parent)
{
    setWindowTitle(QStringLiteral("Ficha de Cheques"));
    TDataSet *q = DM1 ? DM1->zqCheques : nullptr;
    // The key field `idCheque` identifies the record for the base form.
    SetZQMestre(q, QStringLiteral("idCheque"));

    cbTipo = new TComboBoxEx2(Campos);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->SetAutoDrop(false);
    cbTipo->SetItems(ItensTipoCheque());
    // Starts without a choice, so that btnContaClick can tell that no type has been picked yet.
    cbTipo->setCurrentIndex(-1);
    AddCampo(QStringLiteral("Tipo"), cbTipo);

    auto *conta = new QWidget(Campos);
    auto *hc = new QHBoxLayout(conta);
    hc->setContentsMargins(0, 0, 0, 0);
    edtIdConta = new TDBEditEx(conta);
    edtIdConta->setObjectName(QStringLiteral("edtIdConta"));
    edtIdConta->SetField(DataSetFieldBinding(q, QStringLiteral("idConta")));
    // Read-only: the number comes from the account picker, which offers accounts that exist.
    edtIdConta->SetReadOnlyEx(true);
    btnConta = new QPushButton(QStringLiteral(". . ."), conta);
    btnConta->setObjectName(QStringLiteral("btnConta"));
    hc->addWidget(edtIdConta, 1);
    hc->addWidget(btnConta);
    AddCampo(QStringLiteral("Conta"), conta);
    // This edit and the next show columns of the account and its person. They are not bound to the
    // dataset, so FormShow and the picker fill them, and Salvar does not write them.
    edtHistorico = new TEditEx(Campos);
    edtHistorico->setObjectName(QStringLiteral("edtHistorico"));
    edtHistorico->SetReadOnlyEx(true);
    AddCampo(QStringLiteral("Histórico"), edtHistorico, 2);
    edtCliente = new TEditEx(Campos);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->SetReadOnlyEx(true);
    AddCampo(QStringLiteral("Cliente"), edtCliente, 2);

    auto *banco = new QWidget(Campos);
    auto *hb = new QHBoxLayout(banco);
    hb->setContentsMargins(0, 0, 0, 0);
    edtCodBanco = new TDBEditEx(banco);
    edtCodBanco->setObjectName(QStringLiteral("edtCodBanco"));
    edtCodBanco->SetField(DataSetFieldBinding(q, QStringLiteral("codBanco")));
    // The bank follows the same pattern as the account: a read-only bound code filled by its
    // picker, and an unbound edit for the name.
    edtCodBanco->SetReadOnlyEx(true);
    btnBanco = new QPushButton(QStringLiteral(". . ."), banco);
    btnBanco->setObjectName(QStringLiteral("btnBanco"));
    hb->addWidget(edtCodBanco, 1);
    hb->addWidget(btnBanco);
    AddCampo(QStringLiteral("Banco"), banco);
    edtNomeBanco = new TEditEx(Campos);
    edtNomeBanco->setObjectName(QStringLiteral("edtNomeBanco"));
    edtNomeBanco->SetReadOnlyEx(true);
    AddCampo(QStringLiteral("Nome do Banco"), edtNomeBanco, 2);
    AddDBEdit(QStringLiteral("edtAgencia"), QStringLiteral("Agência"), QStringLiteral("agencia"));
    AddDBEdit(QStringLiteral("edtConta"), QStringLiteral("Conta"), QStringLiteral("conta"));
    AddDBEdit(QStringLiteral("edtNumero"), QStringLiteral("Número"), QStringLiteral("numero"));
    edtValor = AddDBEdit(QStringLiteral("edtValor"), QStringLiteral("Valor"), QStringLiteral("valor"));
    edtValor->SetDecimais(2);
    // Builds a date edit bound to one field and adds it to the form. It captures by reference,
    // which holds because it is called only inside this constructor.
    const auto data = [&](const char *nome, const QString &rotulo, const char *campo) {
        auto *e = new TDBDateEditEx(Campos);
        e->setObjectName(QLatin1String(nome));
        e->SetField(DataSetFieldBinding(q, QLatin1String(campo)));
        AddCampo(rotulo, e);
    };
    data("edtDtCadastro", QStringLiteral("Dt. Cadastro"), "dtCadastro");
    data("edtBomPara", QStringLiteral("Bom para"), "bomPara");
    cbStatus = new TComboBoxEx2(Campos);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->SetAutoDrop(false);
    cbStatus->SetItems(ItensStatusCheque());
    AddCampo(QStringLiteral("Status"), cbStatus);
    AddDBEdit(QStringLiteral("edtProprietario"), QStringLiteral("Titular"), QStringLiteral("proprietario"), 2);
    edtCpf = AddDBEdit(QStringLiteral("edtCpf"), QStringLiteral("CPF"), QStringLiteral("cpf"));
    // In a Qt mask each 9 requires a digit, the dots and the hyphen are fixed, and the underscore
    // marks places still empty: eleven digits in all.
    edtCpf->setInputMask(QStringLiteral("999.999.999-99;_"));
    AddDBEdit(QStringLiteral("edtFone1"), QStringLiteral("Fone 1"), QStringLiteral("fone1"));
    AddDBEdit(QStringLiteral("edtFone2"), QStringLiteral("Fone 2"), QStringLiteral("forne2"));

    connect(btnConta, &QPushButton::clicked, this, &TfchCheques::btnContaClick);
    connect(btnBanco, &QPushButton::clicked, this, &TfchCheques::btnBancoClick);
    // The base class has already connected this button. Without the disconnect, a click would run
    // the base save before Salvar had written the status, and then once more through Salvar.
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchCheques::Salvar);

    // Works only if the dataset was put into insert before the form was created. Salvar fills an
    // empty date again, which covers the other cases.
    if (q && q->State() == TDataSetState::dsInsert) {
        q->FieldByName(QStringLiteral("dtCadastro"))->SetValue(QDate::currentDate());
    }
}

void TfchCheques::FormShow()
{
    // The base class comes first; what follows fills only the combos and edits that have no field
    // binding.
    TfchBase::FormShow();
    TDataSet *q = ZQMestre();
    if (!q || !q->Active()) {
        return;
    }
    // A missing field and a null value both give an empty text, so a query without one of these
    // columns leaves its control blank and raises nothing.
    const auto texto = [q](const char *campo) {
        const TField *f = q->FindField(QString::fromLatin1(campo));
        return f && !f->IsNull() ? f->AsString() : QString();
    };
    // The fallbacks differ on purpose: a cheque without a known status is shown as open (index 0),
    // while an unknown type stays unselected, so the user has to choose one before picking an
    // account.
    cbStatus->SetIndexByCode(texto("status"), 0);
    cbTipo->SetIndexByCode(texto("tipo"), -1);
    edtHistorico->setText(texto("historico"));
    edtCliente->setText(texto("cliente"));
    edtNomeBanco->setText(texto("nomeBanco"));
}

void TfchCheques::btnContaClick()
{
    Guard("btnContaClick", [this] {
        TDataSet *q = ZQMestre();
        // The query below takes the type as a parameter, so it cannot run without one.
        if (cbTipo->currentIndex() < 0) {
            ShowMessageBox(QStringLiteral("Escolha um tipo de conta."), windowTitle(), MsgFlags::Error);
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista Auxiliar de Contas"));
        TDataSet *z = busca.zrqAuxiliar;
        // Offers only accounts with status A and the chosen type. Parcela is shown as text, such
        // as 2/5. The last column keeps its plain name because it is read back as `tipo` below.
        z->SetSQL(QStringList{
            QStringLiteral("SELECT c.idConta AS `Id. Conta`, c.dtLancamento AS `Dt. Lançamento`, c.dtVencimento AS "
                           "`Dt. Vencimento`, c.idPessoa AS `Código`, p.razaoSocial AS `Nome`, CONCAT(c.parcela, '/', "
                           "c.qtdeParcelas) AS `Parcela`, c.valor AS `Valor`, c.historico AS `Historico`, c.idOrigem AS "
                           "`Documento Gerador`, c.tipo"),
            QStringLiteral("FROM contas c LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa"),
            QStringLiteral("WHERE c.status = 'A' AND c.tipo = :tipoConta"),
            QStringLiteral("  AND (c.idConta LIKE '%%' OR c.dtLancamento LIKE '%%' OR c.dtVencimento LIKE '%%' OR "
                           "c.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR c.valor LIKE '%%' OR c.historico LIKE "
                           "'%%' OR c.idOrigem LIKE '%%')"),
            QStringLiteral("ORDER BY c.idConta")});
        z->SetParam(QStringLiteral("tipoConta"), cbTipo->GetCode().toString());
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        // Fields can be set only while editing or inserting. The state is tested so that an insert
        // in progress is not disturbed.
        if (q->State() == TDataSetState::dsBrowse) {
            q->Edit();
        }
        // The account also supplies the cheque's value and its `bomPara` date, taken from the due
        // date. Both replace what was typed before, so an account picked late overwrites earlier
        // corrections, but they can still be changed afterwards.
        q->FieldByName(QStringLiteral("idConta"))->SetValue(z->FieldByName(QStringLiteral("Id. Conta"))->Value());
        q->FieldByName(QStringLiteral("valor"))->SetValue(z->FieldByName(QStringLiteral("Valor"))->Value());
        q->FieldByName(QStringLiteral("bomPara"))->SetValue(z->FieldByName(QStringLiteral("Dt. Vencimento"))->Value());
        edtHistorico->setText(z->FieldByName(QStringLiteral("Historico"))->AsString());
        edtCliente->setText(z->FieldByName(QStringLiteral("Nome"))->AsString());
        // The type belongs to the account, so only the combo is updated and no cheque field is
        // set. A code that is not in the list keeps the present choice.
        cbTipo->SetIndexByCode(z->FieldByName(QStringLiteral("tipo"))->AsString(), cbTipo->currentIndex());
    });
}

void TfchCheques::btnBancoClick()
{
    Guard("btnBancoClick", [this] {
        TDataSet *q = ZQMestre();
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista Auxiliar de Bancos"));
        TDataSet *z = busca.zrqAuxiliar;
        // Lists all banks by name; unlike the account picker, it needs no earlier choice in the
        // form.
        z->SetSQL(QStringList{QStringLiteral("SELECT nome AS `Nome`, codBanco AS `Código`"), QStringLiteral("FROM bancos"),
                              QStringLiteral("WHERE (nome LIKE '%%' OR codBanco LIKE '%%')"),
                              QStringLiteral("ORDER BY nome")});
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        // Reached only after a bank was accepted, so cancelling the dialog does not put the record
        // into edit mode.
        if (q->State() == TDataSetState::dsBrowse) {
            q->Edit();
        }
        q->FieldByName(QStringLiteral("codBanco"))->SetValue(z->FieldByName(QStringLiteral("Código"))->Value());
        // The name is only displayed; what the cheque stores is the code set above.
        edtNomeBanco->setText(z->FieldByName(QStringLiteral("Nome"))->AsString());
    });
}

// Runs in place of the base class's handler and calls it last. The order is fixed: edit mode, then
// the values of unbound controls, then the base save, which would otherwise miss them.
void TfchCheques::Salvar()
{
    Guard("BtnOkClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Active()) {
            return;
        }
        if (q->State() == TDataSetState::dsBrowse) {
            q->Edit();
        }
        TField *cadastro = q->FieldByName(QStringLiteral("dtCadastro"));
        // Covers a date the user cleared and records in which none was set; a date already present
        // is kept.
        if (cadastro->IsNull()) {
            cadastro->SetValue(QDate::currentDate());
        }
        // The status combo has no field binding, so this line is what carries its choice into the
        // record.
        q->FieldByName(QStringLiteral("status"))->SetValue(cbStatus->GetCode().toString());
        BtnOkClick();
    });
}
