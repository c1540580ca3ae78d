/*
 * Edits one service document and its items on two datasets taken from DM1, zqServicos as master
 * and zqServicosItens as detail. The combo boxes are not bound to fields: FormCreate loads them
 * from the record and Validar writes them back, so Validar has to run before the master is posted.
 * Adding an item and saving both call Validar, post the master and then hand over to the base
 * class, which does the rest. The person and city searches copy the picked row into the master,
 * and ServicoSaida switches captions, SQL and the tax id check between exits and entries.
 */
#include "fiscal/ui/uFmdServicos.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "fiscal/RegrasServicos.h"
#include "fiscal/uControleNfse.h"
#include "fiscal/ui/uFchServicos.h"
#include "fiscal/ui/uLstServicos.h"
#include "fiscal/ui/uRptNfse.h"
#include "shell/UVariaveisGlobais.h"

#include "core/UConexao.h"
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStyledItemDelegate>

#include <memory>

namespace {

// Draws the grid rows of cancelled items struck through. It takes the view's row number as the
// record index in the dataset, so it suits a grid that shows the records in dataset order. The
// query is held in a QPointer because the delegate does not own it: once the dataset is destroyed
// the pointer reads as null and rows are drawn plainly.
class uFmdServicos_Riscado : public QStyledItemDelegate
{
public:
    uFmdServicos_Riscado(QObject *parent, TDataSet *query) : QStyledItemDelegate(parent), m_query(query) {}

protected:
    void initStyleOption(QStyleOptionViewItem *o, const QModelIndex &index) const override
    {
        // The base call comes first because it fills the option, font included, from the model; a
        // strike-out set before it could be overwritten.
        QStyledItemDelegate::initStyleOption(o, index);
        // The row is checked against RecordCount because the view may still ask for a row the
        // dataset no longer has.
        if (m_query && m_query->Active() && index.row() < m_query->RecordCount()) {
            // The value is read by row number, not from the current record, since painting visits
            // rows the cursor is not on. A query without the cancelado column leaves the font as
            // it is.
            if (const TField *f = m_query->FindField(QStringLiteral("cancelado"));
                f && m_query->RowValue(index.row(), f).toString() == QLatin1String("S")) {
                o->font.setStrikeOut(true);
            }
        }
    }

private:
    QPointer<TDataSet> m_query;
};

// Reads a field as trimmed text without making callers check each step: a null dataset, an unknown
// field and a NULL value all come back as a null QString. Callers that test isEmpty therefore
// treat these cases and a blank value alike, as "not filled in".
QString uFmdServicos_Campo(const TDataSet *q, const char *campo)
{
    const TField *f = q ? q->FindField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// True while the record has an edit or insert open. The searches use it to avoid calling Edit on a
// record already being edited or inserted, and the add and save paths use it to post only when
// there is something to post.
bool uFmdServicos_Editando(const TDataSet *q)
{
    return q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

// Selects the combo entry whose bracketed code equals the stored one. A null code skips the
// search, and a code that is not found also ends on padrao, so a combo with entries shows a
// definite choice. With padrao 1 and a NULL field, i becomes -1 and the entry at index 1 is
// selected. The entries must be loaded before this is called.
void uFmdServicos_Selecionar(QComboBox *c, const QString &codigo, int padrao)
{
    QStringList itens;
    for (int i = 0; i < c->count(); ++i) {
        itens << c->itemText(i);
    }
    const int i = codigo.isNull() ? -1 : IndexOfBracketCode(itens, codigo, -1, false);
    c->setCurrentIndex(i >= 0 ? i : padrao);
}

QComboBox *uFmdServicos_Combo(QWidget *pai, const char *nome)
{
    auto *c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}


} // namespace

TfmdServicos::TfmdServicos()
{
    setWindowTitle(QString::fromUtf8("Ficha de Serviços"));
    // Master and detail are set before the fields are built, because the memo link and the grid
    // delegate further down fetch them back through ZQMestre() and ZQDetalhe(). Without a data
    // module both are null, and the handlers check for that before using the master.
    SetZQMestre(DM1 ? DM1->zqServicos : nullptr, QStringLiteral("idServico"));
    SetZQDetalhe(DM1 ? DM1->zqServicosItens : nullptr);
    Ficha = TFormClass::Of<TfchServicos>();

    // Puts an edit and its search button side by side as one captioned field. The edit is created
    // with an empty caption, since the caption belongs to the row that holds both, and is moved
    // into that row. It is read-only so that the name shown can change only together with the code
    // the search stores, not by typing. The button goes out through the reference b, which sets
    // the form's own member.
    auto comBotao = [this](TDBEditEx *e, QPushButton *&b, const char *nome, const QString &caption) {
        auto *w = new QWidget(Campos);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        b = new QPushButton(QStringLiteral(". . ."), w);
        b->setObjectName(QString::fromLatin1(nome));
        e->setParent(w);
        e->setReadOnly(true);
        h->addWidget(e, 1);
        h->addWidget(b);
        AddCampo(caption, w, 2);
    };
    comBotao(AddDBEdit(QStringLiteral("edtRazaoSocial"), QString(), QStringLiteral("razaoSocial")), btnCliente,
             "btnCliente", ServicoSaida ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"));
    comBotao(AddDBEdit(QStringLiteral("edtCidade"), QString(), QStringLiteral("cidade")), btnCidade, "btnCidade",
             QStringLiteral("Cidade"));
    AddDBEdit(QStringLiteral("edtBairro"), QStringLiteral("Bairro"), QStringLiteral("bairro"));
    AddDBEdit(QStringLiteral("edtLogradouro"), QStringLiteral("Logradouro"), QStringLiteral("logradouro"));
    AddDBEdit(QStringLiteral("edtNumero"), QString::fromUtf8("Número"), QStringLiteral("numero"));
    AddDBEdit(QStringLiteral("edtDtEmissao"), QString::fromUtf8("Dt. Emissão"), QStringLiteral("dtEmissao"));
    AddDBEdit(QStringLiteral("edtDtPrestacao"), QString::fromUtf8("Dt. Prestação"), QStringLiteral("dtPrestacao"));
    cbEspecie = uFmdServicos_Combo(Campos, "cbEspecie");
    AddCampo(QString::fromUtf8("Espécie"), cbEspecie, 2);
    AddDBEdit(QStringLiteral("edtSerie"), QString::fromUtf8("Série"), QStringLiteral("serie"));
    AddDBEdit(QStringLiteral("edtChaveNFe"), QStringLiteral("Chave NFe"), QStringLiteral("chaveNFe"), 2);
    cbFContinuo = uFmdServicos_Combo(Campos, "cbFContinuo");
    AddCampo(QString::fromUtf8("F. Contínuo"), cbFContinuo);
    cbIssRetido = uFmdServicos_Combo(Campos, "cbIssRetido");
    AddCampo(QStringLiteral("ISS Retido"), cbIssRetido);
    cbCancelado = uFmdServicos_Combo(Campos, "cbCancelado");
    AddCampo(QStringLiteral("Cancelado"), cbCancelado);
    AddDBEdit(QStringLiteral("edtMotivoCancelamento"), QStringLiteral("Motivo do cancelamento"),
              QStringLiteral("motivoCancelamento"), 2);
    AddDBEdit(QStringLiteral("edtVTotal"), QStringLiteral("Total"), QStringLiteral("vTotal"));
    AddDBEdit(QStringLiteral("edtCodServio"), QString::fromUtf8("Cód. Serviço"), QStringLiteral("codServio"));
    // The federal figures of the document: taxed revenues and what the taker withheld at source.
    static const char *const federais[][3] = {
        {"edtVRecTribCofins", "Rec. Trib. COFINS", "vRecTribCofins"},
        {"edtVRecTribPis", "Rec. Trib.  PIS", "vRecTribPis"},
        {"edtVRecTribCsl", "Rec. Trib. CSL", "vRecTribCsl"},
        {"edtVRecTribIrpj", "Rec. Trib.  IRPJ", "vRecTribIrpj"},
        {"edtVCofinsRetFonte", "COFINS Ret Fonte", "vCofinsRetFonte"},
        {"edtVPisRetFonte", "PIS Ret. Fonte", "vPisRetFonte"},
        {"edtVCslRetFonte", "CSL Ret. Fonte", "vCslRetFonte"},
        {"edtVIrpjRetFonte", "IRPJ Ret. Fonte", "vIrpjRetFonte"},
        {"edtVInssRetFonte", "INSS Ret. Fonte", "vInssRetFonte"},
        {"edtVIrrfRetFonte", "IRRF Ret. Fonte", "vIrrfRetFonte"},
    };
    // Each row gives the object name, the caption and the dataset field, in that order; another
    // two-decimal figure of this kind needs just one more row in the table.
    for (const auto &f : federais) {
        AddDBEdit(QLatin1String(f[0]), QLatin1String(f[1]), QLatin1String(f[2]))->SetDecimais(2);
    }
    AddDBEdit(QStringLiteral("edtAMIDF"), QStringLiteral("AMIDF"), QStringLiteral("AMIDF"));
    AddDBEdit(QStringLiteral("edtVSus"), QStringLiteral("Val SUS"), QStringLiteral("vSus"))->SetDecimais(2);
    mmObs = new QPlainTextEdit(Campos);
    mmObs->setObjectName(QStringLiteral("mmObs"));
    mmObs->setMaximumHeight(60);
    AddCampo(QStringLiteral("OBS"), mmObs, 4);
    // A plain memo has no field of its own, so it is tied to obs here, after the master has been
    // set.
    LigarMemoAoCampo(mmObs, ZQMestre(), QStringLiteral("obs"));

    // Drops whatever the clicked signals were already connected to on this form, so that one click
    // runs just the handler connected below. Otherwise an item could be added or deleted by the
    // inherited handler as well, without the checks made here. The disconnect has to stay above
    // the new connections, or it would remove them too.
    for (QPushButton *b : {BtnAdd, BtnDelete, BtnOk, BtnPrint}) {
        disconnect(b, &QPushButton::clicked, this, nullptr);
    }
    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddServicoClick(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteServicoClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkServicoClick(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintServicoClick(); });
    DefinirAcao(BtnAdd, [this] { BtnAddServicoClick(); });
    DefinirAcao(BtnDelete, [this] { BtnDeleteServicoClick(); });
    DefinirAcao(BtnOk, [this] { BtnOkServicoClick(); });
    connect(btnCliente, &QPushButton::clicked, this, [this] { btnClienteClick(); });
    connect(btnCidade, &QPushButton::clicked, this, [this] { btnCidadeClick(); });
    // setItemDelegate does not take ownership, so the grid is passed as parent and deletes the
    // delegate with itself.
    DBGridEx->setItemDelegate(new uFmdServicos_Riscado(DBGridEx, ZQDetalhe()));
}

// Loads the unbound controls once the base class has prepared the form. The lists are filled
// before any selection, because the selection searches the entries for the stored code.
void TfmdServicos::FormCreate()
{
    TfmdMestreDetalhe::FormCreate();
    BtnPrint->setVisible(true);
    Guard("FormCreate", [this] {
        TDataSet *q = ZQMestre();
        CarregarEspecies();
        for (QComboBox *c : {cbFContinuo, cbIssRetido, cbCancelado}) {
            c->addItems(RegrasServicos::SimNao());
        }
        // For a new document these fields are usually NULL, and the fallback 1 then picks the
        // second entry of the yes/no list. A stored code found in the list wins over it.
        uFmdServicos_Selecionar(cbFContinuo, uFmdServicos_Campo(q, "fContinuo"), 1);
        uFmdServicos_Selecionar(cbIssRetido, uFmdServicos_Campo(q, "issRetido"), 1);
        uFmdServicos_Selecionar(cbCancelado, uFmdServicos_Campo(q, "cancelado"), 1);
        // Today's date is proposed only for a document being inserted; opening an existing one
        // leaves its dates untouched.
        if (q && q->State() == TDataSetState::dsInsert) {
            q->FieldByName(QStringLiteral("dtEmissao"))->SetValue(QDate::currentDate());
            q->FieldByName(QStringLiteral("dtPrestacao"))->SetValue(QDate::currentDate());
        }
    });
}

// Rebuilds the species list for the city code now in the master, then selects the species stored
// in the record, or the first entry if it is NULL or not offered in that city. The city code must
// already be in the dataset when this is called. The clear matters because the method runs again
// after each city search and would otherwise append a second list.
void TfmdServicos::CarregarEspecies()
{
    cbEspecie->clear();
    cbEspecie->addItems(RegrasServicos::Especies(uFmdServicos_Campo(ZQMestre(), "codcidade")));
    uFmdServicos_Selecionar(cbEspecie, uFmdServicos_Campo(ZQMestre(), "especie"), 0);
}

// Lets the user pick the customer or supplier and copies its id, name and city into the master.
// The search runs on the master's own connection, so without one there is nothing to do. Leaving
// the search without accepting changes no field.
void TfmdServicos::btnClienteClick()
{
    Guard("btnClienteClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(ServicoSaida ? QStringLiteral("Lista auxiliar de Clientes")
                                          : QStringLiteral("Lista auxiliar de Fornecedores"));
        if (busca.DBMemo) {
            busca.DBMemo->setVisible(false);
        }
        // The id column's alias depends on the direction, and this same string names it in the
        // SELECT and reads it back after the search. The two uses must stay equal, or the picked
        // row's id would not be found.
        const QString id = ServicoSaida ? QStringLiteral("Id. Cliente") : QStringLiteral("Id. Fornecedor");
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT c.idPessoa AS `%1`, c.Tipo, c.razaoSocial AS `Razão Social`, c.nomeFantasia AS "
                           "`Nome Fantasia`, c.cpfCnpj AS `CPF / CNPJ`, c.rgIe AS `RG / IE`, i.UF, i.Cidade, "
                           "i.codCidade AS `Cod. Cidade`, c.Bairro, c.Logradouro, c.Numero AS `Número`, "
                           "c.Complemento, c.cep, c.tel AS `Telefone`, c.email AS `e-mail`")
                .arg(id),
            QStringLiteral("FROM pessoas AS c"),
            QStringLiteral("  LEFT JOIN cidades AS i ON (i.codCidade = c.codCidade)"),
            ServicoSaida ? QStringLiteral("WHERE (1=1) AND c.tpCliente = 'S'")
                         : QStringLiteral("WHERE (1=1) AND c.tpFornecedor = 'S'"),
            QStringLiteral("  AND (c.idPessoa LIKE '%%' OR c.Tipo LIKE '%%' OR c.razaoSocial LIKE '%%' OR "
                           "c.nomeFantasia LIKE '%%' OR c.cpfCnpj LIKE '%%' OR c.rgIe LIKE '%%' OR i.UF LIKE '%%' OR "
                           "i.Cidade LIKE '%%' OR i.codCidade LIKE '%%' OR c.Bairro LIKE '%%' OR c.Logradouro LIKE "
                           "'%%' OR c.Numero LIKE '%%' OR c.Complemento LIKE '%%' OR c.cep LIKE '%%' OR c.tel LIKE "
                           "'%%' OR c.email LIKE '%%')"),
            QStringLiteral("ORDER BY c.razaoSocial")});
        TDataSet *z = busca.zrqAuxiliar;
        // An accepted search can still have no row, for instance when the filter matches nothing,
        // so the result is checked before its fields are read.
        if (ExecutarBuscaServicosDlg(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        // Edit is called only when no edit is open, so a document still being inserted stays an
        // insert.
        if (!uFmdServicos_Editando(q)) {
            q->Edit();
        }
        q->FieldByName(QStringLiteral("idPessoa"))->SetValue(z->FieldByName(id)->Value());
        q->FieldByName(QStringLiteral("razaoSocial"))
            ->SetValue(z->FieldByName(QString::fromUtf8("Razão Social"))->Value());
        q->FieldByName(QStringLiteral("codcidade"))->SetValue(z->FieldByName(QStringLiteral("Cod. Cidade"))->Value());
        q->FieldByName(QStringLiteral("uf"))->SetValue(z->FieldByName(QStringLiteral("UF"))->Value());
        q->FieldByName(QStringLiteral("cidade"))->SetValue(z->FieldByName(QStringLiteral("Cidade"))->Value());
    });
}

// Replaces the document's city without touching the person, for a service rendered somewhere other
// than the person's own city. Code, state and name are written together so that they keep
// describing the same city.
void TfmdServicos::btnCidadeClick()
{
    Guard("btnCidadeClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Cidades"));
        busca.zrqAuxiliar->SetSQL(
            QStringList{QStringLiteral("SELECT UF, Cidade, codCidade AS `Cod. Cidade`"), QStringLiteral("FROM cidades"),
                        QStringLiteral("WHERE (UF LIKE '%%' OR Cidade LIKE '%%' OR codCidade LIKE '%%')"),
                        QStringLiteral("ORDER BY Cidade")});
        TDataSet *z = busca.zrqAuxiliar;
        if (ExecutarBuscaServicosDlg(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        if (!uFmdServicos_Editando(q)) {
            q->Edit();
        }
        q->FieldByName(QStringLiteral("codcidade"))->SetValue(z->FieldByName(QStringLiteral("Cod. Cidade"))->Value());
        q->FieldByName(QStringLiteral("uf"))->SetValue(z->FieldByName(QStringLiteral("UF"))->Value());
        q->FieldByName(QStringLiteral("cidade"))->SetValue(z->FieldByName(QStringLiteral("Cidade"))->Value());
        // Has to follow the codcidade assignment, because the species list is built from that
        // field and not from the search result.
        CarregarEspecies();
    });
}

// Collects the unbound values into the record and then checks what a document cannot lack. Outside
// edit or insert nothing is written and only the checks run. A missing or closed master returns
// false without a message. The person is checked before the city, and the focus goes to the button
// that fills the gap.
bool TfmdServicos::Validar()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Active()) {
        return false;
    }
    if (uFmdServicos_Editando(q)) {
        // The direction is stored with the document: S for an exit, E for an entry. The combos
        // show text with a bracketed code, and just the code is stored, the same code the form
        // searches for when it loads the record.
        q->FieldByName(QStringLiteral("modoServ"))->SetValue(ServicoSaida ? QStringLiteral("S") : QStringLiteral("E"));
        q->FieldByName(QStringLiteral("especie"))->SetValue(BracketCode(cbEspecie->currentText()));
        q->FieldByName(QStringLiteral("fContinuo"))->SetValue(BracketCode(cbFContinuo->currentText()));
        q->FieldByName(QStringLiteral("issRetido"))->SetValue(BracketCode(cbIssRetido->currentText()));
        q->FieldByName(QStringLiteral("cancelado"))->SetValue(BracketCode(cbCancelado->currentText()));
    }
    if (uFmdServicos_Campo(q, "idPessoa").isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione um cliente."), windowTitle(), MsgFlags::Information);
        btnCliente->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (uFmdServicos_Campo(q, "codcidade").isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione uma cidade."), windowTitle(), MsgFlags::Information);
        btnCidade->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// Gathers the idItem of the loaded rows by index, without stepping the detail's cursor, and skips
// NULL ones such as a row not numbered yet. With items 1, 2 and 3 the answer is 4. A closed detail
// gives an empty list, handled like a document without items.
int TfmdServicos::ObterProximoItem() const
{
    QList<int> itens;
    const TDataSet *d = ZQDetalhe();
    if (d && d->Active()) {
        const TField *f = d->FieldByName(QStringLiteral("idItem"));
        for (int i = 0; i < d->RecordCount(); ++i) {
            const QVariant v = d->RowValue(i, f);
            if (!v.isNull()) {
                itens << v.toInt();
            }
        }
    }
    return RegrasServicos::ProximoItem(itens);
}

// Prepares the document before the inherited add opens a new item. The master is posted first so
// that the item has a stored document to belong to, and ProximoItem is set before the base call
// because it is worked out from the items present at that moment.
void TfmdServicos::BtnAddServicoClick()
{
    bool seguir = false;
    Guard("BtnAddClick", [this, &seguir] {
        if (!Validar()) {
            return;
        }
        TDataSet *q = ZQMestre();
        if (uFmdServicos_Editando(q) && !GravarDataSet(*q, false)) {
            return;
        }
        ProximoItem = ObterProximoItem();
        seguir = true;
    });
    // The inherited step runs outside the guarded block. The flag is set as the block's last
    // statement, so a failed check, a failed post or an exception on the way leaves it false and
    // no item is added.
    if (seguir) {
        TfmdMestreDetalhe::BtnAddClick();
    }
}

// Chooses between deleting and cancelling. An item is deleted by the base class when it has no RPS
// number and its document's status is neither E nor R; otherwise the user is offered cancellation
// with a reason.
void TfmdServicos::BtnDeleteServicoClick()
{
    TDataSet *d = ZQDetalhe();
    TDataSet *m = ZQMestre();
    const bool numerado = d && d->Active() && !d->IsEmpty() && !uFmdServicos_Campo(d, "numRps").isEmpty();
    // A document already sent or received keeps its items: only cancellation, as for numbered ones.
    const QString status = uFmdServicos_Campo(m, "statusRps");
    // This looks at the whole document while numerado looks at the current item. With status E and
    // an item without a number, numerado is false and trancado is true, so the item can still only
    // be cancelled.
    const bool trancado = status == QLatin1String("E") || status == QLatin1String("R");
    if (!numerado && !trancado) {
        TfmdMestreDetalhe::BtnDeleteClick();
        return;
    }
    Guard("BtnDeleteClick", [this, d] {
        if (ShowMessageBox(QString::fromUtf8("Itens com número de RPS não podem ser apagados apenas cancelados.\r"
                                             "Deseja concela o item atual?"),
                           windowTitle(), MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        QString motivo;
        // Dismissing the question and entering just spaces are treated alike: without a reason the
        // item stays as it was.
        if (!InputQuery(QStringLiteral("Cancelamento"),
                        QString::fromUtf8("Informe o motivo do cancelamento (obrigatório)"), motivo) ||
            motivo.trimmed().isEmpty()) {
            return;
        }
        d->Edit();
        d->FieldByName(QStringLiteral("cancelado"))->SetValue(QStringLiteral("S"));
        // Trimmed first and then cut, so leading spaces do not use up any of the 50 characters
        // kept.
        d->FieldByName(QStringLiteral("motivoCancelamento"))->SetValue(motivo.trimmed().left(50));
        // Kept as the screen's pending work: committed when the screen saves or closes.
        GravarDataSet(*d, false);
    });
}

// Saves in a fixed order: checks, the tax id warning, the master's post, the numbering, and
// finally the base class's own Ok. Each step relies on the one before, and leaving the block early
// skips the final step, so the form does not go on as if it had been saved.
void TfmdServicos::BtnOkServicoClick()
{
    bool seguir = false;
    Guard("BtnOkClick", [this, &seguir] {
        TDataSet *q = ZQMestre();
        if (!PodeAgir(BtnOk) || !q) {
            return;
        }
        // This handler can also start without a mouse click on the button. Taking the focus makes
        // the field being typed in lose it, so an edit that passes on its text at that point has
        // done so before Validar reads the record.
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (!Validar()) {
            return;
        }
        if (ServicoSaida) {
            QSqlQuery c(q->Connection()->Db());
            c.prepare(QStringLiteral("SELECT cpfCnpj FROM pessoas WHERE idPessoa = :id"));
            c.bindValue(QStringLiteral(":id"), q->FieldByName(QStringLiteral("idPessoa"))->Value());
            // A query that fails or finds no person gives an empty text, which goes through the
            // same check as a stored number.
            const QString cpfCnpj = c.exec() && c.next() ? c.value(0).toString() : QString();
            const QString problema = RegrasServicos::ProblemaCpfCnpj(cpfCnpj);
            // This is a warning and not a refusal: the document is saved either way, because the
            // problem concerns the later issue of the NFS-e. Entries skip the check.
            if (!problema.isEmpty()) {
                ShowMessageBox(QString::fromUtf8("O CPF/CNPJ do cliente não será aceito na NFS-e: ") + problema,
                               windowTitle(), MsgFlags::Warning);
            }
        }
        // The document first; the numbering joins the same pending work and is committed with it.
        if (uFmdServicos_Editando(q) && !GravarDataSet(*q, false)) {
            return;
        }
        TDataSet *d = ZQDetalhe();
        // Numbering works from the document's id, so it waits until the master has been posted.
        // The detail dataset is not handed to AtribuirRPS, hence the refresh, which brings the
        // numbers written there into the grid.
        if (d && d->Active() && !d->IsEmpty() && uFmdServicos_Campo(d, "numRps").isEmpty()) {
            const QString id = q->FieldByName(QStringLiteral("idServico"))->AsString();
            TControleNfse controle(q->Connection());
            controle.AtribuirRPS(id);
            d->Refresh();
        }
        seguir = true;
    });
    if (seguir) {
        TfmdMestreDetalhe::BtnOkClick();
    }
}

// Prints from the document's id and the number of the item under the cursor. A document without
// items still reaches the report, with fItens left empty; no document at all ends quietly.
void TfmdServicos::BtnPrintServicoClick()
{
    Guard("BtnPrintClick", [this] {
        TDataSet *q = ZQMestre();
        TDataSet *d = ZQDetalhe();
        if (!q || !q->Active() || q->IsEmpty()) {
            return;
        }
        TrptNfse rpt(q->Connection());
        rpt.fID = q->FieldByName(QStringLiteral("idServico"))->AsString();
        if (d && d->Active() && !d->IsEmpty()) {
            rpt.fItens << d->FieldByName(QStringLiteral("idItem"))->AsInteger();
        }
        rpt.Execute(this);
    });
}
