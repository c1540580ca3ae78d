/*
 * Edits one component row of zqComposicao. The stored qtde includes the loss while the quantity
 * editor shows it without, so CarregarEditores splits the row's figures into two unbound editors
 * and Recalcular joins them again on each change. The component comes from a product search,
 * opened by the button or by itself on a new row, which fills the row and reloads the editors.
 * Validar then checks the row and links it to the current product of zqProdutos.
 */
#include "registries/ui/UfchComposicao.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

namespace {

TDataSet *UfchComposicao_Query()
{
    return DM1 ? DM1->zqComposicao : nullptr;
}

// A missing data set, a missing field and a null value all count as 0, so the editors can also be
// filled from a new row.
double UfchComposicao_Numero(const TDataSet *q, const char *campo)
{
    const TField *f = q ? q->FindField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->IsNull() ? f->AsCurrency().toDouble() : 0.0;
}

} // namespace

TfchComposicao::TfchComposicao()
    : TfchCatalogo(QStringLiteral("Ficha de Composição"), UfchComposicao_Query(), QStringLiteral("idComponente"))
{
    TDataSet *q = ZQMestre();
    // Builds a display-only editor; NoFocus keeps Tab and mouse clicks from stopping on it.
    const auto leitura = [&](const char *nome, const char *campo, const QString &caption) {
        auto *e = AddDBEdit(QString::fromLatin1(nome), caption, QString::fromLatin1(campo));
        e->SetReadOnlyEx(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    Q_UNUSED(q);
    auto *linha = new QWidget(Campos);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    btnComponente = new QPushButton(QStringLiteral("..."), linha);
    btnComponente->setObjectName(QStringLiteral("btnComponente"));
    h->addWidget(btnComponente);
    h->addStretch(1);
    AddCampo(QStringLiteral("Componente"), linha);
    dbeNome = leitura("dbeNome", "nome", QStringLiteral("Produto"));
    dbeUn = leitura("dbeUn", "un", QStringLiteral("Unid."));
    dbeValCompra = leitura("dbeValCompra", "valCompra", QStringLiteral("Valor Comp."));
    dbeSubtotal = leitura("dbeSubtotal", "subtotal", QStringLiteral("Subtotal"));
    const auto numero = [&](const char *nome, const QString &caption) {
        auto *e = new TEditNumericEx(Campos);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetDecimais(3);
        AddCampo(caption, e);
        // textChanged also fires when code sets the text, so m_carregando tells loading apart from
        // typing.
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_carregando) {
                Guard("edtQuantidadeChange", [this] { Recalcular(); });
            }
        });
        return e;
    };
    edtQuantidade = numero("edtQuantidade", QStringLiteral("Quantidade"));
    edtPerda = numero("edtPerda", QStringLiteral("Perda"));
    connect(btnComponente, &QPushButton::clicked, this, [this] { Guard("btnComponenteClick", [this] { btnComponenteClick(); }); });
    if (q) {
        // The first new row is handled by FormShow; this covers later ones. The visibility and
        // m_fechado tests keep an insert from opening the search on a screen that is hidden or
        // closing.
        connect(q, &TDataSet::StateChanged, this, [this, q] {
            // Another new row after a save: its editors, then the component lookup again.
            if (!m_fechado && isVisible() && q->State() == TDataSetState::dsInsert) {
                Guard("NovoRegistro", [this] {
                    CarregarEditores();
                    // Queued, so the modal search opens after the insert has finished and not from
                    // inside its StateChanged signal.
                    QMetaObject::invokeMethod(this, [this] { Guard("btnComponenteClick", [this] { btnComponenteClick(); }); }, Qt::QueuedConnection);
                });
            }
        });
    }
}

void TfchComposicao::CarregarEditores()
{
    TDataSet *q = ZQMestre();
    // Without the flag, setting edtPerda would run Recalcular while edtQuantidade still holds its
    // old figure, and the row would get a wrong total.
    m_carregando = true;
    const double perda = UfchComposicao_Numero(q, "perda");
    edtPerda->SetValue(perda);
    // A stored qtde of 10.5 with a perda of 0.5 shows as 10 and 0.5.
    edtQuantidade->SetValue(UfchComposicao_Numero(q, "qtde") - perda);
    m_carregando = false;
}

void TfchComposicao::Recalcular()
{
    TDataSet *q = ZQMestre();
    // The row can be written only in edit or insert state; otherwise the typed figures stay in the
    // editors.
    if (!q || (q->State() != TDataSetState::dsEdit && q->State() != TDataSetState::dsInsert)) {
        return;
    }
    const Currency perda = Currency::fromDouble(edtPerda->Value());
    // The reverse of CarregarEditores: 10 typed with a loss of 0.5 stores 10.5.
    const Currency qtde = Currency::fromDouble(edtQuantidade->Value()) + perda;
    q->FieldByName(QStringLiteral("qtde"))->SetAsCurrency(qtde);
    q->FieldByName(QStringLiteral("perda"))->SetAsCurrency(perda);
}

void TfchComposicao::FormShow()
{
    TfchCatalogo::FormShow();
    CarregarEditores();
    TDataSet *q = ZQMestre();
    if (q && q->State() == TDataSetState::dsInsert) {
        Guard("btnComponenteClick", [this] { btnComponenteClick(); });
    }
}

void TfchComposicao::FormClose()
{
    // Set before the base class closes the screen, so that a state change during closing does not
    // start another search.
    m_fechado = true;
    TfchCatalogo::FormClose();
}

void TfchComposicao::btnComponenteClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || (q->State() != TDataSetState::dsEdit && q->State() != TDataSetState::dsInsert)) {
        return;
    }
    try {
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de produtos"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT p.idProduto AS `ID`, p.nome AS `Produto`, p.referencia AS `Referência`,"
                           " p.un AS `Unid.`, p.valAquisicao AS `Val. Comp.`, g.tipo AS `Tipo`"),
            QStringLiteral("FROM produtos p LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
            QStringLiteral("WHERE p.status = 'A' AND p.tpManufatura = 'T' AND (p.idProduto LIKE '%%' OR p.nome LIKE "
                           "'%%' OR p.un LIKE '%%' OR p.valAquisicao LIKE '%%' OR p.referencia LIKE '%%')"),
            QStringLiteral("ORDER BY p.idProduto")});
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *d = busca.zrqAuxiliar;
        // A cancelled search, or one accepted with no rows, leaves the row as it was.
        if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
            return;
        }
        // The dialog's current row is read by the column aliases of the SELECT above, so an alias
        // renamed there must be renamed here too.
        q->FieldByName(QStringLiteral("idComponente"))->SetValue(d->FieldByName(QStringLiteral("ID"))->Value());
        q->FieldByName(QStringLiteral("nome"))->SetValue(d->FieldByName(QStringLiteral("Produto"))->Value());
        q->FieldByName(QStringLiteral("un"))->SetValue(d->FieldByName(QStringLiteral("Unid."))->Value());
        q->FieldByName(QStringLiteral("valCompra"))->SetValue(d->FieldByName(QStringLiteral("Val. Comp."))->Value());
        q->FieldByName(QStringLiteral("qtde"))->SetValue(1);
        // The lookup writes to the row directly, so the unbound editors have to be loaded again to
        // show the new quantity.
        CarregarEditores();
        edtQuantidade->setFocus(Qt::OtherFocusReason);
    } catch (const Exception &e) {
        // Puts the method's name before the message and throws again, leaving the report to the
        // caller.
        throw Exception(QStringLiteral("TfchComposicao.btnComponenteClick\n") + e.message());
    }
}

bool TfchComposicao::Validar()
{
    if (Valor(QStringLiteral("idComponente")).isEmpty()) {
        return Recusar(QStringLiteral("Adicione um Componente"), btnComponente);
    }
    // The check reads the stored total, loss included, which Recalcular keeps up to date while the
    // user types.
    const TField *qtde = ZQMestre()->FieldByName(QStringLiteral("qtde"));
    if (qtde->IsNull() || qtde->AsCurrency() <= Currency()) {
        return Recusar(QStringLiteral("A quantidade deve ser mmaior que zero"), edtQuantidade);
    }
    const TField *id = DM1 && DM1->zqProdutos ? DM1->zqProdutos->FindField(QStringLiteral("idProduto")) : nullptr;
    // The link to the composed product is taken from the row that is current in zqProdutos at this
    // moment.
    ZQMestre()->FieldByName(QStringLiteral("idComposto"))->SetValue(id ? id->Value() : QVariant());
    return true;
}
