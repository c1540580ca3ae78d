/*
 * Edits one service item in the current row of DM1's service item dataset. The text edits are
 * bound to fields, while the three combos are filled in FormCreate and written to the row only by
 * Validar. Leaving the quantity, the unit price or a tax rate copies the row into a TItemServico,
 * lets RegrasServicos calculate and writes back just the results. Recalculation, service search
 * and validation touch the row only while it is being inserted or edited. OK runs Validar before
 * the base class saves, and if the base then starts another insert, the item number advances and
 * the search opens again.
 */
#include "fiscal/ui/uFchServicos.h"

#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "fiscal/RegrasServicos.h"
#include "fiscal/ui/uLstServicos.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <memory>

namespace {

// A null dataset, an absent field, a null value and plain blanks all come back as an empty string,
// so callers need a single test.
QString uFchServicos_Campo(const TDataSet *q, const char *campo)
{
    const TField *f = q ? q->FindField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// An absent or null field counts as a default Currency, so the calculations need no null checks.
// Unlike uFchServicos_Campo, this one requires a dataset.
Currency uFchServicos_Valor(const TDataSet *q, const char *campo)
{
    const TField *f = q->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsCurrency() : Currency();
}

// The row must already be in edit or insert state; the callers check that with
// uFchServicos_Editando first.
void uFchServicos_Gravar(TDataSet *q, const char *campo, Currency v)
{
    q->FieldByName(QString::fromLatin1(campo))->SetAsCurrency(v);
}

// False for a null dataset too, so callers can use it as their only check before touching the row.
bool uFchServicos_Editando(const TDataSet *q)
{
    return q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

// Loads what the calculations start from. The tax amounts are not read, as they are results, and
// neither are the conditional discount and other retentions, so those two do not reach the rules.
RegrasServicos::TItemServico uFchServicos_Ler(const TDataSet *q)
{
    RegrasServicos::TItemServico i;
    i.qtde = uFchServicos_Valor(q, "qtde");
    i.valUn = uFchServicos_Valor(q, "valUn");
    i.vSubTotal = uFchServicos_Valor(q, "vSubTotal");
    i.deducoes = uFchServicos_Valor(q, "deducoes");
    i.descIncondicional = uFchServicos_Valor(q, "descIncondicional");
    i.bcISS = uFchServicos_Valor(q, "bcISS");
    i.aliquotaISS = uFchServicos_Valor(q, "aliquotaISS");
    i.bcPIS = uFchServicos_Valor(q, "bcPIS");
    i.pPIS = uFchServicos_Valor(q, "pPIS");
    i.bcCOFINS = uFchServicos_Valor(q, "bcCOFINS");
    i.pCOFINS = uFchServicos_Valor(q, "pCOFINS");
    return i;
}

// Selects the entry whose bracketed code matches. With no code or no match it falls back to
// padrao, limited to the last entry: padrao 4 in a list of three selects index 2. In an empty
// combo the limit is -1, which means no selection.
void uFchServicos_Selecionar(QComboBox *c, const QString &codigo, int padrao)
{
    QStringList itens;
    for (int i = 0; i < c->count(); ++i) {
        itens << c->itemText(i);
    }
    const int i = codigo.isEmpty() ? -1 : IndexOfBracketCode(itens, codigo, -1, false);
    c->setCurrentIndex(i >= 0 ? i : qMin(padrao, c->count() - 1));
}


} // namespace

TfchServicos::TfchServicos()
{
    setWindowTitle(QString::fromUtf8("Item do Serviço"));
    // Without DM1 the dataset is null, so each later use of ZQMestre has to allow for that.
    TDataSet *q = DM1 ? DM1->zqServicosItens : nullptr;
    SetZQMestre(q, QStringLiteral("idItem"));

    auto *linha = new QWidget(Campos);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    TDBEditEx *nome = AddDBEdit(QStringLiteral("dbeServico"), QString(), QStringLiteral("nome"));
    // The edit is moved into linha so that it and the search button take up one field. It is read
    // only because the name is meant to come from the search, together with the product id.
    nome->setParent(linha);
    nome->setReadOnly(true);
    btnServico = new QPushButton(QStringLiteral(". . ."), linha);
    btnServico->setObjectName(QStringLiteral("btnServico"));
    h->addWidget(nome, 1);
    h->addWidget(btnServico);
    AddCampo(QString::fromUtf8("Serviço"), linha, 3);
    AddDBEdit(QStringLiteral("dbeAtividade"), QStringLiteral("Atividade"), QStringLiteral("atividade"));
    AddDBEdit(QStringLiteral("dbeCodigoISS"), QString::fromUtf8("Cód. ISS"), QStringLiteral("codigoISS"));
    dbeQuantidade = AddDBEdit(QStringLiteral("dbeQuantidade"), QStringLiteral("Quantidade"), QStringLiteral("qtde"));
    dbeValUn = AddDBEdit(QStringLiteral("dbeValUn"), QStringLiteral("Val. UN"), QStringLiteral("valUn"));
    AddDBEdit(QStringLiteral("dbeSubTotal"), QStringLiteral("Sub total"), QStringLiteral("vSubTotal"));
    AddDBEdit(QStringLiteral("dbeDeducoes"), QString::fromUtf8("Deduções"), QStringLiteral("deducoes"));
    AddDBEdit(QStringLiteral("dbeDescCondicional"), QStringLiteral("D. Condicional"),
              QStringLiteral("descCondicional"));
    AddDBEdit(QStringLiteral("dbeDescIncondicional"), QStringLiteral("D. Incondicional"),
              QStringLiteral("descIncondicional"));
    AddDBEdit(QStringLiteral("dbeOutrasRetencoes"), QString::fromUtf8("Out. Retenções"),
              QStringLiteral("outrasRetencoes"));
    AddDBEdit(QStringLiteral("dbeVTotal"), QStringLiteral("Val. Total"), QStringLiteral("vTotal"))->setReadOnly(true);
    AddDBEdit(QStringLiteral("dbeBcISS"), QStringLiteral("BC ISS"), QStringLiteral("bcISS"));
    dbeAliquotaISS =
        AddDBEdit(QStringLiteral("dbeAliquotaISS"), QStringLiteral("Aliq. ISS"), QStringLiteral("aliquotaISS"));
    AddDBEdit(QStringLiteral("dbeVISS"), QStringLiteral("Val. ISS"), QStringLiteral("vISS"));
    cbCST_PIS = new QComboBox(Campos);
    cbCST_PIS->setObjectName(QStringLiteral("cbCST_PIS"));
    AddCampo(QStringLiteral("CST PIS"), cbCST_PIS, 4);
    AddDBEdit(QStringLiteral("dbeBcPIS"), QStringLiteral("BC PIS"), QStringLiteral("bcPIS"));
    dbeAliquotaPIS = AddDBEdit(QStringLiteral("dbeAliquotaPIS"), QStringLiteral("PIS %"), QStringLiteral("pPIS"));
    AddDBEdit(QStringLiteral("dbeVPIS"), QStringLiteral("PIS $"), QStringLiteral("vPIS"));
    cbCST_COFINS = new QComboBox(Campos);
    cbCST_COFINS->setObjectName(QStringLiteral("cbCST_COFINS"));
    AddCampo(QStringLiteral("CST COFINS"), cbCST_COFINS, 4);
    AddDBEdit(QStringLiteral("dbeBcCOFINS"), QStringLiteral("CB COFINS"), QStringLiteral("bcCOFINS"));
    dbeAliquotaCOFINS =
        AddDBEdit(QStringLiteral("dbeAliquotaCOFINS"), QStringLiteral("COFINS %"), QStringLiteral("pCOFINS"));
    AddDBEdit(QStringLiteral("dbeVCOFINS"), QStringLiteral("COFINS $"), QStringLiteral("vCOFINS"));
    cbCancelado = new QComboBox(Campos);
    cbCancelado->setObjectName(QStringLiteral("cbCancelado"));
    AddCampo(QStringLiteral("Cancelado"), cbCancelado);
    AddDBEdit(QStringLiteral("dbeMotivoCancelamento"), QStringLiteral("Motivo do cancelamento"),
              QStringLiteral("motivoCancelamento"), 2);
    AddDBEdit(QStringLiteral("dbeNumRps"), QString::fromUtf8("Número"), QStringLiteral("numRps"))->setReadOnly(true);
    AddDBEdit(QStringLiteral("dbeCodVerRps"), QString::fromUtf8("Cód. Verificação"), QStringLiteral("codVerRps"))
        ->setReadOnly(true);
    // Filled by the sale and by the municipality's return, never typed here.
    AddDBEdit(QStringLiteral("dbeVIRRF"), QStringLiteral("Val. IRRF"), QStringLiteral("vIRRF"))->setReadOnly(true);
    AddDBEdit(QStringLiteral("dbeVINSS"), QStringLiteral("Val. INSS"), QStringLiteral("vINSS"))->setReadOnly(true);
    AddDBEdit(QStringLiteral("dbeVCSLL"), QStringLiteral("Val. CSLL"), QStringLiteral("vCSLL"))->setReadOnly(true);
    auto *grupoNfse = new QGroupBox(QStringLiteral("NFSe"), Campos);
    grupoNfse->setObjectName(QStringLiteral("gbNfse"));
    auto *gn = new QGridLayout(grupoNfse);
    // These two edits sit in the group's own grid and do not go through AddDBEdit, so the object
    // name, field binding and read-only flag are set by hand.
    auto *dbeNumNfse = new TDBEditEx(grupoNfse);
    dbeNumNfse->setObjectName(QStringLiteral("dbeNumNfse"));
    dbeNumNfse->SetField(DataSetFieldBinding(q, QStringLiteral("numNfse")));
    dbeNumNfse->setReadOnly(true);
    auto *dbeCodVerNfse = new TDBEditEx(grupoNfse);
    dbeCodVerNfse->setObjectName(QStringLiteral("dbeCodVerNfse"));
    dbeCodVerNfse->SetField(DataSetFieldBinding(q, QStringLiteral("codVerNfse")));
    dbeCodVerNfse->setReadOnly(true);
    gn->addWidget(new QLabel(QString::fromUtf8("Número"), grupoNfse), 0, 0);
    gn->addWidget(new QLabel(QString::fromUtf8("Cód. Verificação"), grupoNfse), 0, 1);
    gn->addWidget(dbeNumNfse, 1, 0);
    gn->addWidget(dbeCodVerNfse, 1, 1);
    AddCampo(QString(), grupoNfse, 2);
    mmObs = new QPlainTextEdit(Campos);
    mmObs->setObjectName(QStringLiteral("mmObs"));
    mmObs->setMaximumHeight(60);
    AddCampo(QString::fromUtf8("Observações"), mmObs, 4);
    LigarMemoAoCampo(mmObs, q, QStringLiteral("obs"));

    // Removes the click handlers already attached to this form. Left in place, one click would run
    // them as well as BtnOkServicoClick, and they do not go through Validar here.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkServicoClick(); });
    // The action registered for the button must take the same route as the click, or it would
    // bypass the validation.
    DefinirAcao(BtnOk, [this] { BtnOkServicoClick(); });
    connect(btnServico, &QPushButton::clicked, this, [this] { btnServicoClick(); });
    // Only leaving these edits recalculates (after the edit has written its value).
    connect(dbeQuantidade, &QLineEdit::editingFinished, this,
            [this] { Guard("dbeQuantidadeExit", [this] { CalcularSubTotal(); }); });
    // Quantity and unit price share one calculation. editingFinished also comes on Enter, so it
    // can run more than once for the same value; it starts from the stored row each time.
    connect(dbeValUn, &QLineEdit::editingFinished, this,
            [this] { Guard("dbeValUnExit", [this] { CalcularSubTotal(); }); });
    connect(dbeAliquotaISS, &QLineEdit::editingFinished, this,
            [this] { Guard("dbeAliquotaISSExit", [this] { CalcularISS(); }); });
    connect(dbeAliquotaPIS, &QLineEdit::editingFinished, this,
            [this] { Guard("dbeAliquotaPISExit", [this] { CalcularPIS(); }); });
    connect(dbeAliquotaCOFINS, &QLineEdit::editingFinished, this,
            [this] { Guard("dbeAliquotaCOFINSExit", [this] { CalcularCOFINS(); }); });
}

// ServicoSaida decides which CST list is loaded, so it must be set after construction and before
// this runs.
void TfchServicos::FormCreate()
{
    TfchBase::FormCreate();
    TDataSet *q = ZQMestre();
    cbCancelado->addItems(RegrasServicos::SimNao());
    // A row with no stored value gets the second entry, the same one BtnOkServicoClick selects for
    // each further item.
    uFchServicos_Selecionar(cbCancelado, uFchServicos_Campo(q, "cancelado"), 1);
    for (QComboBox *c : {cbCST_PIS, cbCST_COFINS}) {
        c->addItems(ServicoSaida ? RegrasServicos::CstSaida() : RegrasServicos::CstEntrada());
    }
    // Index 4, the fifth entry, is the choice when the row holds no CST or one that is not in the
    // list.
    uFchServicos_Selecionar(cbCST_PIS, uFchServicos_Campo(q, "cstPIS"), 4);
    uFchServicos_Selecionar(cbCST_COFINS, uFchServicos_Campo(q, "cstCOFINS"), 4);
}

// Writes the subtotal and the three tax bases. The tax amounts are left to the three methods
// below, which start from the bases stored here.
void TfchServicos::CalcularSubTotal()
{
    TDataSet *q = ZQMestre();
    // Leaving an edit while the row is only being browsed must change nothing.
    if (!uFchServicos_Editando(q)) {
        return;
    }
    RegrasServicos::TItemServico i = uFchServicos_Ler(q);
    RegrasServicos::CalcularSubTotal(i);
    uFchServicos_Gravar(q, "vSubTotal", i.vSubTotal);
    uFchServicos_Gravar(q, "bcPIS", i.bcPIS);
    uFchServicos_Gravar(q, "bcCOFINS", i.bcCOFINS);
    uFchServicos_Gravar(q, "bcISS", i.bcISS);
}

// Reads the base from the row, so a value typed into BC ISS is what counts, and stores nothing but
// vISS.
void TfchServicos::CalcularISS()
{
    TDataSet *q = ZQMestre();
    if (!uFchServicos_Editando(q)) {
        return;
    }
    RegrasServicos::TItemServico i = uFchServicos_Ler(q);
    RegrasServicos::CalcularISS(i);
    uFchServicos_Gravar(q, "vISS", i.vISS);
}

// Stores only vPIS; the base and rate stay as they stand in the row, including values typed by
// hand.
void TfchServicos::CalcularPIS()
{
    TDataSet *q = ZQMestre();
    if (!uFchServicos_Editando(q)) {
        return;
    }
    RegrasServicos::TItemServico i = uFchServicos_Ler(q);
    RegrasServicos::CalcularPIS(i);
    uFchServicos_Gravar(q, "vPIS", i.vPIS);
}

// Works like CalcularPIS on its own base and rate, so changing one of the two rates leaves the
// other amount alone.
void TfchServicos::CalcularCOFINS()
{
    TDataSet *q = ZQMestre();
    if (!uFchServicos_Editando(q)) {
        return;
    }
    RegrasServicos::TItemServico i = uFchServicos_Ler(q);
    RegrasServicos::CalcularCOFINS(i);
    uFchServicos_Gravar(q, "vCOFINS", i.vCOFINS);
}

void TfchServicos::btnServicoClick()
{
    Guard("btnServicoClick", [this] {
        TDataSet *q = ZQMestre();
        // The connection is dereferenced just below, and the chosen service is written into the
        // row, so both are checked before the dialog is built.
        if (!q || !q->Connection() || !uFchServicos_Editando(q)) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista Produtos"));
        TDataSet *z = busca.zrqAuxiliar;
        // Lists active products whose group is of type 'S'. The test on g.tipo also drops products
        // without a group, despite the LEFT JOIN. The copying below finds its columns by these
        // aliases, accents included, so a renamed alias must be changed there too.
        z->SetSQL(QStringList{
            QStringLiteral("SELECT p.idProduto AS `Id. Serviço`, p.codBarras AS `Cod. Barras`, p.Nome, p.un AS "
                           "`Unid.`, p.valVenda AS `Preço`, p.referencia AS `Referência`, g.descricao AS `Grupo`, "
                           "p.cstPIS AS `CST PIS`, p.pPIS AS `% PIS`, p.tpManufatura AS `Manufatura`, p.cstCOFINS AS "
                           "`CST COFINS`, p.pCOFINS AS `% COFINS`, p.idCnae AS `CNAE`, p.pSN AS `Aliq. ISS`, "
                           "p.codServico AS `CPS`, p.valAquisicao, p.valCompra, p.custo"),
            QStringLiteral("FROM produtos AS p"),
            QStringLiteral("  LEFT JOIN grupo_produtos AS g ON (g.idGrupoProduto = p.idGrupoProduto)"),
            QStringLiteral("WHERE p.status = 'A' AND g.tipo = 'S'"),
            QStringLiteral("  AND (p.idProduto LIKE '%%' OR g.tipo LIKE '%%' OR p.Nome LIKE '%%' OR p.referencia LIKE "
                           "'%%' OR p.un LIKE '%%' OR p.valVenda LIKE '%%' OR p.cstPIS LIKE '%%' OR p.cstCOFINS LIKE "
                           "'%%' OR p.pPIS LIKE '%%' OR p.pCOFINS LIKE '%%' OR p.pSN LIKE '%%')"),
            QStringLiteral("ORDER BY p.idProduto")});
        // A cancelled search leaves the item as it was. This method does not open z itself, hence
        // the test that it is active.
        if (ExecutarBuscaServicosDlg(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        // The aliases hold accented letters, so the names must be decoded as UTF-8 to match the
        // query.
        auto de = [z](const char *coluna) { return z->FieldByName(QString::fromUtf8(coluna))->Value(); };
        q->FieldByName(QStringLiteral("idProduto"))->SetValue(de("Id. Serviço"));
        q->FieldByName(QStringLiteral("nome"))->SetValue(de("Nome"));
        // Writing the field directly does not fire the edit's editingFinished, so the subtotal is
        // still the old one here. The focus moves to the quantity at the end, and leaving that
        // edit recalculates with the new price.
        q->FieldByName(QStringLiteral("valUn"))->SetValue(de("Preço"));
        q->FieldByName(QStringLiteral("cstPIS"))->SetValue(de("CST PIS"));
        q->FieldByName(QStringLiteral("cstCOFINS"))->SetValue(de("CST COFINS"));
        q->FieldByName(QStringLiteral("aliquotaISS"))->SetValue(de("Aliq. ISS"));
        q->FieldByName(QStringLiteral("atividade"))->SetValue(de("CNAE"));
        q->FieldByName(QStringLiteral("codigoISS"))->SetValue(de("CPS"));
        // The combos keep their choice: at saving they decide over the CSTs copied here.
        dbeQuantidade->setFocus(Qt::OtherFocusReason);
    });
}

// Completes the row as well as checking it: keys and combo codes are written before the checks, so
// they stay in the pending row even when a check fails. A row that is not being edited passes, as
// there is nothing to complete.
bool TfchServicos::Validar()
{
    TDataSet *q = ZQMestre();
    if (!uFchServicos_Editando(q)) {
        return true;
    }
    // The item takes its parent's key from the master dataset; without a master the field is left
    // alone.
    if (TDataSet *m = q->MasterSource()) {
        q->FieldByName(QStringLiteral("idServico"))->SetValue(m->FieldByName(QStringLiteral("idServico"))->Value());
    }
    // Only an item without a number gets ProximoItem, so editing an existing item keeps its own.
    if (q->FieldByName(QStringLiteral("idItem"))->IsNull()) {
        q->FieldByName(QStringLiteral("idItem"))->SetValue(ProximoItem);
    }
    // The combos are not bound to fields, so this is where their codes enter the row; FormCreate
    // looks the same codes up when the item is opened again.
    q->FieldByName(QStringLiteral("cancelado"))->SetValue(BracketCode(cbCancelado->currentText()));
    q->FieldByName(QStringLiteral("cstPIS"))->SetValue(BracketCode(cbCST_PIS->currentText()));
    q->FieldByName(QStringLiteral("cstCOFINS"))->SetValue(BracketCode(cbCST_COFINS->currentText()));
    const char *erro = nullptr;
    // The first failed check decides the message. A null quantity or price is read as a default
    // Currency and is refused just like zero, and negative values are refused too.
    if (uFchServicos_Campo(q, "idProduto").isEmpty()) {
        erro = "Selecione um Serviço.";
    } else if (uFchServicos_Valor(q, "qtde") <= Currency(0)) {
        erro = "A quantidade deve ser maior que ZERO.";
    } else if (uFchServicos_Valor(q, "valUn") <= Currency(0)) {
        erro = "O valor unitário deve ser maior que ZERO.";
    }
    if (erro) {
        ShowMessageBox(QString::fromUtf8(erro), windowTitle(), MsgFlags::Information);
        // The focus goes to the search button whichever of the three checks failed.
        btnServico->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TfchServicos::BtnOkServicoClick()
{
    // Both flags start false, so if the guarded block stops early the method ends without saving.
    bool valido = false;
    bool novo = false;
    Guard("BtnOkClick", [this, &valido, &novo] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        // Taking the focus away from the edit in use makes it finish, so its value and the
        // recalculation reach the row before Validar reads it. This matters when OK is triggered
        // without a click.
        BtnOk->setFocus(Qt::OtherFocusReason);
        // Noted before saving, because the base call changes the dataset's state.
        novo = q->State() == TDataSetState::dsInsert;
        valido = Validar();
    });
    if (!valido) {
        return;
    }
    // The base call may close and destroy the form; the guarded pointer then turns null and no
    // member is touched afterwards.
    QPointer<TfchServicos> self(this);
    TfchBase::BtnOkClick();
    // "Deseja inserir outro registro?" answered Yes: the next item, with the service search again.
    if (self && novo && ZQMestre() && ZQMestre()->State() == TDataSetState::dsInsert) {
        // Reached only when a new item was saved and the dataset is inserting again: after item 3
        // the next one becomes 4. An edited item does not advance the number.
        ++ProximoItem;
        // A further item starts from the default again, whatever was chosen for the last one; the
        // CST combos are left as they are.
        cbCancelado->setCurrentIndex(1);
        btnServicoClick();
    }
}
