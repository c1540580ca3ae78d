/*
 * Edits one sale item on a screen built in code. The item object fItem holds the real values and
 * the edits mirror it: leaving a changed edit stores its value in fItem, reapplies percentages or
 * limits where they matter, and redraws the edits from the item. The caller must set the sale and
 * the item before Execute, which loads product and price or goes straight to the product search.
 * OK runs its checks, passes the item's pointer to the sale and then releases it, so the editor
 * must not use it afterwards. Passwords accepted for a low price or a high percentage are
 * remembered in flags until limpar.
 */
#include "sales/ui/UfchVendas.h"

#include "core/Base64Pictures.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/UValidacao.h"
#include "core/ui/EditNumericEx.h"
#include "database/UDM1.h"
#include "fiscal/uDtoPlanoVendas.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "registries/uDtoPreco.h"
#include "registries/uDtoProduto.h"
#include "sales/RegrasItemVenda.h"
#include "sales/ui/UModeloStatusVenda.h"
#include "stock/uEstoque.h"

#include <QColor>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using uDtoItensVenda::TItemVendaDto;

namespace {

// Creates a numeric edit with its object name and number of decimals. A read-only one also loses
// its focus policy, so that Tab skips fields that are calculated.
TEditNumericEx *UfchVendas_Numero(QWidget *pai, const char *nome, int decimais, bool somenteLeitura = false)
{
    auto *e = new TEditNumericEx(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetDecimais(decimais);
    if (somenteLeitura) {
        e->SetReadOnlyEx(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

// Plain text of an amount (quantity, weights, percentages, area) and the three-decimal form
// of the prices, amounts and totals.
QString UfchVendas_Simples(const Currency &v)
{
    return v.toPlain(QLatin1Char(','));
}

QString UfchVendas_Tres(const Currency &v)
{
    return v.toBrazilian(3, false);
}

} // namespace

// Builds the widgets, then the history data set and its grid, then the form around them. BtnOk and
// BtnCancel are not created here, so their connections have to stay after MontarTela.
TfchVendas::TfchVendas(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Ficha de Item"));
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    auto *g = new QGridLayout;
    v->addLayout(g);

    edtNumReg = new QLineEdit(conteudo);
    edtNumReg->setObjectName(QStringLiteral("edtNumReg"));
    edtNumReg->setReadOnly(true);
    edtNumReg->setFocusPolicy(Qt::NoFocus);
    edtProduto = new QLineEdit(conteudo);
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    edtProduto->setReadOnly(true);
    edtProduto->setFocusPolicy(Qt::NoFocus);
    btnProduto = new QPushButton(QStringLiteral(". . ."), conteudo);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));

    edtQtde = UfchVendas_Numero(conteudo, "edtQtde", 3);
    edtValUn = UfchVendas_Numero(conteudo, "edtValUn", 3);
    edtBrutoUnit = UfchVendas_Numero(conteudo, "edtBrutoUnit", 4);
    edtLiquidoUnit = UfchVendas_Numero(conteudo, "edtLiquidoUnit", 4);
    // The two weight totals and edtTotal are read-only because atualizar calculates them from the
    // item; a typed value would have nowhere to go.
    edtBrutoTotal = UfchVendas_Numero(conteudo, "edtBrutoTotal", 4, true);
    edtLiquidoTotal = UfchVendas_Numero(conteudo, "edtLiquidoTotal", 4, true);
    edtpDesconto = UfchVendas_Numero(conteudo, "edtpDesconto", 3);
    edtvDesconto = UfchVendas_Numero(conteudo, "edtvDesconto", 3);
    edtpAcrescimo = UfchVendas_Numero(conteudo, "edtpAcrescimo", 3);
    edtvAcrescimo = UfchVendas_Numero(conteudo, "edtvAcrescimo", 3);
    edtTotal = UfchVendas_Numero(conteudo, "edtTotal", 3, true);
    edtQtdeM2 = UfchVendas_Numero(conteudo, "edtQtdeM2", 3);
    edtAlturaM2 = UfchVendas_Numero(conteudo, "edtAlturaM2", 3);
    edtLarguraM2 = UfchVendas_Numero(conteudo, "edtLarguraM2", 3);
    edtComissao3 = UfchVendas_Numero(conteudo, "edtComissao3", 3);

    auto rotulo = [conteudo](const QString &texto) { return new QLabel(texto, conteudo); };
    g->addWidget(rotulo(QStringLiteral("Registro Nº")), 0, 0);
    g->addWidget(edtNumReg, 1, 0);
    g->addWidget(rotulo(QStringLiteral("Produto")), 0, 1, 1, 4);
    g->addWidget(edtProduto, 1, 1, 1, 4);
    g->addWidget(btnProduto, 1, 5);
    // Position in the list is the grid column: "Qtde." lands in column 0 and "P. Líquido Total" in
    // column 5. Labels go in row 2 and edits in row 3, so a seventh entry would run into the
    // picture in column 6.
    const QList<QPair<QString, TEditNumericEx *>> linha2 = {
        {QStringLiteral("Qtde."), edtQtde},
        {QStringLiteral("Val. Un"), edtValUn},
        {QStringLiteral("P. Bruto Unit"), edtBrutoUnit},
        {QStringLiteral("P. Líquido Unit"), edtLiquidoUnit},
        {QStringLiteral("P. Bruto Total"), edtBrutoTotal},
        {QStringLiteral("P. Líquido Total"), edtLiquidoTotal},
    };
    const QList<QPair<QString, TEditNumericEx *>> linha3 = {
        {QStringLiteral("Desc. %"), edtpDesconto},         {QStringLiteral("Desconto $"), edtvDesconto},
        {QStringLiteral("Acrésc. %"), edtpAcrescimo},      {QStringLiteral("Acréscimo $"), edtvAcrescimo},
        {QStringLiteral("Total"), edtTotal},
    };
    for (int i = 0; i < linha2.size(); ++i) {
        g->addWidget(rotulo(linha2[i].first), 2, i);
        g->addWidget(linha2[i].second, 3, i);
    }
    for (int i = 0; i < linha3.size(); ++i) {
        g->addWidget(rotulo(linha3[i].first), 4, i);
        g->addWidget(linha3[i].second, 5, i);
    }
    QLabel *lQtdeM2 = rotulo(QStringLiteral("Quantidade"));
    QLabel *lAltura = rotulo(QStringLiteral("Altura"));
    QLabel *lLargura = rotulo(QStringLiteral("Largura"));
    QLabel *x1 = rotulo(QStringLiteral("X"));
    QLabel *x2 = rotulo(QStringLiteral("X"));
    g->addWidget(lQtdeM2, 6, 0);
    g->addWidget(lAltura, 6, 2);
    g->addWidget(lLargura, 6, 4);
    g->addWidget(edtQtdeM2, 7, 0);
    g->addWidget(x1, 7, 1, Qt::AlignCenter);
    g->addWidget(edtAlturaM2, 7, 2);
    g->addWidget(x2, 7, 3, Qt::AlignCenter);
    g->addWidget(edtLarguraM2, 7, 4);
    // Labels and the two X signs are listed together with the edits, so that mostrarArea shows or
    // hides the whole area row at once.
    m_area = {lQtdeM2, lAltura, lLargura, x1, x2, edtQtdeM2, edtAlturaM2, edtLarguraM2};
    lblComissao3 = rotulo(QStringLiteral("Comissão 3"));
    lblComissao3->setObjectName(QStringLiteral("lblComissao3"));
    g->addWidget(lblComissao3, 8, 0);
    g->addWidget(edtComissao3, 9, 0);
    // The third-party commission stays hidden until Ctrl+Shift+3 is pressed. Its edit is still
    // filled by atualizar while hidden.
    lblComissao3->hide();
    edtComissao3->hide();
    Imagem = new QLabel(conteudo);
    Imagem->setObjectName(QStringLiteral("Imagem"));
    Imagem->setFixedSize(160, 120);
    Imagem->setScaledContents(true);
    g->addWidget(Imagem, 2, 6, 6, 1);

    v->addWidget(rotulo(QStringLiteral("Últimas Compras do Cliente")));
    DBGridEx1 = new QTableView(conteudo);
    DBGridEx1->setObjectName(QStringLiteral("DBGridEx1"));
    v->addWidget(DBGridEx1, 1);
    auto *dica = rotulo(QStringLiteral("Ctrl + Shift + 3 Comissão Terceiros. "));
    v->addWidget(dica);

    // DM1 may be null when the form is built. Execute, selecionarProduto and BtnOkClick test it
    // before they reach abrirHistorico, so the data set is not opened in that state.
    zqUltimasCompras = new TDataSet(DM1 ? DM1->ZConnection : nullptr, this);
    zqUltimasCompras->setObjectName(QStringLiteral("zqUltimasCompras"));
    zqUltimasCompras->ReadOnly = true;
    zqUltimasCompras->SetSQL(TRegrasItemVenda::SqlUltimasCompras());
    const QList<QPair<const char *, const char *>> colunas = {
        {"dtVenda", "Dt. Venda"},      {"qtde", "Qtde."},        {"valUn", "Val. UN"},
        {"vAcrescimo", "Acréscimo $"}, {"vDesconto", "Desconto $"}, {"vTotal", "Total"},
        {"cancelado", "Cancelado"},    {"situacao", "Situação"},   {"frete", "Frete"},
        {"plano", "Plano"},            {"idVenda", "ID Venda"},    {"status", "status"},
    };
    // Captions carry accents and are read as UTF-8, while the field names are plain Latin-1
    // literals that have to match the columns of the query.
    for (const auto &c : colunas) {
        zqUltimasCompras->AddField(QLatin1String(c.first))->SetDisplayLabel(QString::fromUtf8(c.second));
    }
    zqUltimasCompras->FieldByName(QStringLiteral("status"))->Visible = false;
    m_modeloHistorico = new TModeloStatusVenda(zqUltimasCompras, this);
    DBGridEx1->setModel(m_modeloHistorico);
    PrepararGrade(DBGridEx1);

    MontarTela(conteudo, TBarra::FichaDto);

    // Edits whose FocusOut is handled by eventFilter. The discount and surcharge edits are listed
    // even when the sale takes discounts as a whole; saida then ignores them because they are
    // read-only.
    m_editaveis = {edtQtde,       edtValUn,      edtBrutoUnit, edtLiquidoUnit, edtpDesconto, edtvDesconto,
                   edtpAcrescimo, edtvAcrescimo, edtQtdeM2,    edtAlturaM2,    edtLarguraM2, edtComissao3};
    for (TEditNumericEx *e : m_editaveis) {
        e->installEventFilter(this);
    }
    connect(btnProduto, &QPushButton::clicked, this, &TfchVendas::btnProdutoClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchVendas::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfchVendas::BtnCancelClick);
}

TfchVendas::~TfchVendas() = default;

// Reads the sale mode from the configuration at each call and gives 0 without a data module. The
// value 2 is the one tested here: there the unit price follows the quantity and cannot be typed.
int TfchVendas::modoVenda() const
{
    return DM1 ? CfgInt(*DM1->ZConnection, Cfg::InfoGeral_ModoVenda) : 0;
}

// Reads an edit as a Brazilian number, so "12,5" is twelve and a half. Text that does not parse
// counts as zero instead of raising an error, and BtnOkClick later refuses a zero quantity or
// price.
Currency TfchVendas::valor(const TEditNumericEx *edit) const
{
    bool ok = false;
    const Currency v = Currency::fromBrazilian(edit->text().trimmed(), &ok);
    return ok ? v : Currency();
}

bool TfchVendas::editavel(const TEditNumericEx *edit) const
{
    return !edit->isReadOnly();
}

// Prepares the screen for the item set by the caller. An item with a product is shown at once with
// the focus on the quantity; one without a product opens the search immediately.
void TfchVendas::Execute()
{
    Guard("Execute", [this] {
        if (!fVenda || !fItem || !DM1) {
            throw EPropertyError(QStringLiteral("Venda e Item devem ser informados."));
        }
        TConexao &conexao = *DM1->ZConnection;
        if (fItem->IdProduto > 0) {
            TEstoque &estoque = TEstoque::GetInstance(this, conexao);
            // In this mode the product is fetched again from stock with its price tiers, so that
            // edtQtdeExit can choose a tier by quantity. In the other modes a minimal product is
            // built from the item's own id, price table and unit price.
            if (estoque.ModoVenda() == mvAtacarejo) {
                estoque.SetTipoVenda(tvVenda);
                estoque.SetIdOperacao(fVenda->GetDados()->IdVenda);
                Produto = estoque.GetSaida(QString::number(fItem->IdProduto));
                TPrecoDto *p = Produto ? Produto->GetValorVenda(Currency()) : nullptr;
                Preco = p ? p->Clone() : std::make_unique<TPrecoDto>();
            } else {
                Preco = std::make_unique<TPrecoDto>();
                Preco->ID = fItem->IdTabelaPreco;
                Preco->SetValor(fItem->ValUn);
                Produto = std::make_unique<TProdutoDto>(&conexao);
                Produto->ID = fItem->IdProduto;
                // The list receives a clone, released into it, so that Preco and the product's
                // price list do not own the same object.
                Produto->ListaPrecos.Add(Preco->Clone().release());
            }
        }
        // Remembers the price the item arrived with. It is the floor in edtValUnExit: a lower
        // price needs the password.
        valUn = fItem->ValUn;
        const bool porItem = fTipoDesconto == TTipoDesconto::ItemVenda;
        // With discounts on the whole sale these four edits become read-only and leave the Tab
        // order. That state also decides whether saida and reaplicarPercentuais act on them.
        for (TEditNumericEx *e : {edtpDesconto, edtvDesconto, edtpAcrescimo, edtvAcrescimo}) {
            e->SetReadOnlyEx(!porItem);
            e->setFocusPolicy(porItem ? Qt::StrongFocus : Qt::NoFocus);
        }
        mostrarImagem();
        abrirHistorico(fItem->IdProduto);
        mostrarArea();
        if (fItem->IdProduto > 0) {
            atualizar();
            edtQtde->setFocus();
        } else {
            selecionarProduto();
        }
    });
}

// Reopens the purchase history for another product. The data set is closed first, then gets its
// three parameters and is opened again; a sale without a customer passes customer 0.
void TfchVendas::abrirHistorico(qint64 idProduto)
{
    if (!fVenda) {
        return;
    }
    TVendaDto *dados = fVenda->GetDados();
    zqUltimasCompras->Close();
    zqUltimasCompras->SetParam(QStringLiteral("idVenda"), dados->IdVenda);
    zqUltimasCompras->SetParam(QStringLiteral("idCliente"), dados->Cliente ? dados->Cliente->Idpessoa() : 0);
    zqUltimasCompras->SetParam(QStringLiteral("idProduto"), idProduto);
    zqUltimasCompras->Open();
    m_modeloHistorico->SetDataSet(zqUltimasCompras);
}

// Area edits belong to items sold by square metre. The unit is compared without regard to case, so
// "m2" and "M2" both show them, and a missing item hides them.
void TfchVendas::mostrarArea()
{
    const bool m2 = fItem && fItem->Un.compare(QLatin1String("M2"), Qt::CaseInsensitive) == 0;
    for (QWidget *w : m_area) {
        w->setVisible(m2);
    }
}

// Loads the picture stored under the product id. When there is no product or no picture the label
// is cleared, otherwise the previous product's picture would stay beside the new one.
void TfchVendas::mostrarImagem()
{
    QImage figura;
    if (fItem && fItem->IdProduto > 0 && DM1) {
        figura = LoadImageBase64(QString::number(fItem->IdProduto), false, DM1->ZConnection->Db());
    }
    if (figura.isNull()) {
        Imagem->clear();
    } else {
        Imagem->setPixmap(QPixmap::fromImage(figura));
    }
}

// Copies the item into the edits and recalculates the totals shown. Whatever was typed is
// overwritten, so a handler has to store its value in fItem before calling this.
void TfchVendas::atualizar()
{
    if (!fItem) {
        return;
    }
    const TItemVendaDto &i = *fItem;
    edtNumReg->setText(QString::number(i.IdItem));
    edtProduto->setText(i.Nome);
    edtQtde->setText(UfchVendas_Simples(i.Qtde));
    edtValUn->setText(UfchVendas_Tres(i.ValUn));
    edtBrutoUnit->setText(UfchVendas_Simples(i.PesoBruto));
    edtLiquidoUnit->setText(UfchVendas_Simples(i.PesoLiquido));
    edtBrutoTotal->setText(i.GetTotalPesoBruto().toFixed(4, QLatin1Char(',')));
    edtLiquidoTotal->setText(i.GetTotalPesoLiquido().toFixed(4, QLatin1Char(',')));
    edtpDesconto->setText(UfchVendas_Simples(i.PDesconto));
    edtvDesconto->setText(UfchVendas_Tres(i.VDesconto));
    edtpAcrescimo->setText(UfchVendas_Simples(i.PAcrescimo));
    edtvAcrescimo->setText(UfchVendas_Tres(i.VAcrescimo));
    edtTotal->setText(UfchVendas_Tres(i.GetTotal(true)));
    edtQtdeM2->setText(UfchVendas_Simples(i.QtdeM2));
    edtAlturaM2->setText(UfchVendas_Simples(i.AlturaM2));
    edtLarguraM2->setText(UfchVendas_Simples(i.LarguraM2));
    edtComissao3->setText(UfchVendas_Tres(i.VComissao3));
}

// Acts when a listed edit loses focus with a text different from its OldText, so passing through
// the edits with Tab does not reprice anything. The event still goes on to the base class, which
// finishes the focus change.
bool TfchVendas::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        auto *e = qobject_cast<TEditNumericEx *>(watched);
        if (e && m_editaveis.contains(e) && e->text() != e->OldText()) {
            saida(e);
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

// Sends the edit that was left to its rule. Weights are simply stored, area values recalculate the
// quantity, and quantity, price and commission reprice the item. What remains in the last branch
// are the discount and surcharge edits, handled when they are editable.
void TfchVendas::saida(TEditNumericEx *edit)
{
    Guard("Exit", [this, edit] {
        if (!fItem) {
            return;
        }
        if (edit == edtQtde) {
            edtQtdeExit();
        } else if (edit == edtValUn) {
            edtValUnExit();
        } else if (edit == edtBrutoUnit) {
            fItem->PesoBruto = valor(edit);
            atualizar();
        } else if (edit == edtLiquidoUnit) {
            fItem->PesoLiquido = valor(edit);
            atualizar();
        } else if (edit == edtQtdeM2 || edit == edtAlturaM2 || edit == edtLarguraM2) {
            (edit == edtQtdeM2 ? fItem->QtdeM2 : edit == edtAlturaM2 ? fItem->AlturaM2 : fItem->LarguraM2) =
                valor(edit);
            // Any of the three area values recalculates Qtde from all three, replacing a quantity
            // typed by hand earlier.
            fItem->Qtde = TRegrasItemVenda::QtdeArea(fItem->QtdeM2, fItem->AlturaM2, fItem->LarguraM2);
            atualizar();
            // The width is the last of the area edits, so leaving it takes the user on to the
            // resulting quantity.
            if (edit == edtLarguraM2) {
                edtQtde->setFocus();
            }
        } else if (edit == edtComissao3) {
            // A new referral value prices the item again at once (its total includes it).
            fItem->VComissao3 = valor(edit);
            reaplicarPercentuais();
            atualizar();
        } else if (editavel(edit)) {
            aplicarDigitado(edit);
        }
    });
}

// Stores the quantity and, in mode 2, takes the price tier for it. If the tier for 12 units costs
// 9,000, typing 12 sets ValUn to 9,000 together with that tier's table id and commission.
// Percentages are applied again afterwards because the subtotal has changed.
void TfchVendas::edtQtdeExit()
{
    fItem->Qtde = valor(edtQtde);
    if (modoVenda() == 2 && Produto) {
        // Without a tier for this quantity the item keeps the price and table it had.
        if (TPrecoDto *p = Produto->GetValorVenda(fItem->Qtde)) {
            Preco = p->Clone();
            fItem->IdTabelaPreco = Preco->ID;
            fItem->ValUn = Preco->Valor();
            fItem->PComissaoTabelaPreco = Preco->PComissao;
        }
    }
    reaplicarPercentuais();
    atualizar();
}

void TfchVendas::edtValUnExit()
{
    // In mode 2 the price belongs to the tier, so the typed text is thrown away and the item's
    // price is written back.
    if (modoVenda() == 2) {
        edtValUn->setText(UfchVendas_Tres(fItem->ValUn));
        return;
    }
    fItem->ValUn = valor(edtValUn);
    // With a starting price of 10,000, typing 9,000 asks for the password and a refusal restores
    // 10,000, while 11,000 passes without asking. Once released, further reductions do not ask
    // again until limpar.
    if (!bValUnLiberado && valUn > fItem->ValUn) {
        if (liberar(QStringLiteral("Deseja alterar o valor unitário?"))) {
            bValUnLiberado = true;
        } else {
            fItem->ValUn = valUn;
        }
    }
    reaplicarPercentuais();
    atualizar();
}

// Asks for the discount password with the given question. On refusal it shows the returned message
// and gives false; undoing the value is left to the caller, since nothing in the item is changed
// here.
bool TfchVendas::liberar(const QString &texto)
{
    // The password typed (or the new one a use gives the shop) goes no further than the prompt.
    TSenha senha(*DM1->ZConnection);
    senha.Titulo = windowTitle();
    senha.Texto = texto;
    const TReturnBoolean r = senha.ParaDesconto(true);
    if (!r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return false;
    }
    return true;
}

// Applies what was typed in one of the four discount or surcharge edits. The edit is reduced to a
// side and a kind: edtvDesconto, for example, is the discount side as an amount. The limit is
// checked after applying, because verificarLimite reads the resulting percentage from the item.
void TfchVendas::aplicarDigitado(TEditNumericEx *edit)
{
    const bool desconto = edit == edtpDesconto || edit == edtvDesconto;
    const bool percentual = edit == edtpDesconto || edit == edtpAcrescimo;
    const TRegrasItemVenda::TLado lado = desconto ? TRegrasItemVenda::Desconto : TRegrasItemVenda::Acrescimo;
    if (TRegrasItemVenda::Bloqueado(*fItem, lado, percentual)) {
        // A blocked side is set back to zero in the form its edit uses: "0" for a percentage,
        // "0,000" for an amount.
        edit->setText(percentual ? QStringLiteral("0") : QStringLiteral("0,000"));
        return;
    }
    TRegrasItemVenda::Aplicar(*fItem, lado, percentual, valor(edit));
    verificarLimite(desconto);
    atualizar();
}

// Keeps the percentages in force when quantity, price or commission changes: 10% stays 10% of the
// new subtotal. It reads them from the edits and must therefore run before atualizar rewrites
// those. Read-only edits and a subtotal of zero are skipped.
void TfchVendas::reaplicarPercentuais()
{
    if (editavel(edtpDesconto)) {
        if (TRegrasItemVenda::Bloqueado(*fItem, TRegrasItemVenda::Desconto, true)) {
            edtpDesconto->setText(QStringLiteral("0"));
        } else if (fItem->GetSubTotal(true) > Currency()) {
            TRegrasItemVenda::Aplicar(*fItem, TRegrasItemVenda::Desconto, true, valor(edtpDesconto));
        }
    }
    if (editavel(edtpAcrescimo)) {
        if (TRegrasItemVenda::Bloqueado(*fItem, TRegrasItemVenda::Acrescimo, true)) {
            // A surcharge is applied again when it is above zero, whereas the discount above is
            // applied even at zero.
            edtpAcrescimo->setText(QStringLiteral("0"));
        } else if (fItem->GetSubTotal(true) > Currency() && valor(edtpAcrescimo) > Currency()) {
            TRegrasItemVenda::Aplicar(*fItem, TRegrasItemVenda::Acrescimo, true, valor(edtpAcrescimo));
        }
    }
}

// Compares the item's percentage with the maximum of the sale's plan; a sale without a plan has no
// limit. With a maximum of 5, 5 passes and 8 asks for the password, and a refusal brings the item
// down to 5.
void TfchVendas::verificarLimite(bool desconto)
{
    const std::shared_ptr<TPlanoVendasDto> plano = fVenda->GetDados()->PlanoVenda;
    if (!plano) {
        return;
    }
    if (desconto) {
        if (DescontoMenor || fItem->PDesconto <= plano->DescontoMax) {
            return;
        }
        if (liberar(QStringLiteral("O desconto máximo é de ") + plano->DescontoMax.toFixed(2) +
                    QStringLiteral("%. Desbloquear Desconto?"))) {
            // Despite its name, this flag records that a discount above the maximum was released;
            // later discounts on this item are then not checked.
            DescontoMenor = true;
        } else {
            TRegrasItemVenda::Aplicar(*fItem, TRegrasItemVenda::Desconto, true, plano->DescontoMax);
        }
        return;
    }
    if (AcrescimoMaior || fItem->PAcrescimo <= plano->AcrescimoMax) {
        return;
    }
    if (liberar(QStringLiteral("O acréscimo máximo é de ") + plano->AcrescimoMax.toFixed(2) +
                QStringLiteral("%. Desbloquear Acréscimo?"))) {
        AcrescimoMaior = true;
    } else {
        TRegrasItemVenda::Aplicar(*fItem, TRegrasItemVenda::Acrescimo, true, plano->AcrescimoMax);
    }
}

void TfchVendas::btnProdutoClick()
{
    Guard("btnProdutoClick", [this] { selecionarProduto(); });
}

// Searches for a product and fills the item from it. A kit is expanded into one new item for each
// component, all handed to the sale directly, after which the editor closes. Any other product
// refills fItem and keeps the editor open.
void TfchVendas::selecionarProduto()
{
    try {
        if (!DM1 || !fVenda || !fItem) {
            return;
        }
        TConexao &conexao = *DM1->ZConnection;
        TEstoque &estoque = TEstoque::GetInstance(this, conexao);
        estoque.SetTipoVenda(tvVenda);
        estoque.SetIdOperacao(fVenda->GetDados()->IdVenda);
        const TPessoaDto *cliente = fVenda->GetDados()->Cliente.get();
        // The customer's own price table is passed on before the search, and just when the
        // customer has one.
        if (cliente && cliente->Idpessoa() > 0 && cliente->IdTabelaPreco > 0) {
            estoque.SetIdTabelaPreco(cliente->IdTabelaPreco);
        }
        std::unique_ptr<TProdutoDto> escolhido = estoque.GetSaida(QString());
        // Leaving the search without a product returns before anything is cleared, so the current
        // item stays as it was.
        if (!escolhido || escolhido->ID == 0) {
            return;
        }
        std::unique_ptr<TListaProdutosDto> lista = estoque.GetKit(*escolhido, mmSaida);
        if (!lista || lista->Count() == 0) {
            return;
        }
        const bool kit = escolhido->Manufatura == QLatin1String("K");
        for (qsizetype n = 0; n < lista->Count(); ++n) {
            const TProdutoDto &p = *lista->Items(n);
            std::unique_ptr<TItemVendaDto> novo;
            TItemVendaDto *alvo = fItem.get();
            if (kit) {
                novo = std::make_unique<TItemVendaDto>();
                alvo = novo.get();
            } else {
                // Clear would also wipe IdItem, which is what tells BtnOkClick to update the item
                // instead of adding one. Changing the product of item 3 must keep it item 3.
                const int idItem = fItem->IdItem;
                fItem->Clear();
                fItem->IdItem = idItem;
            }
            TPrecoDto *tier = p.GetValorVenda(Currency());
            // A product without a tier gets an empty price object, so the lines below can read
            // preco without testing for null.
            std::unique_ptr<TPrecoDto> preco = tier ? tier->Clone() : std::make_unique<TPrecoDto>();
            alvo->DtInclusao = QDate::currentDate();
            alvo->IdProduto = p.ID;
            alvo->Tipo = p.Tipo;
            alvo->Nome = p.nome;
            alvo->Un = p.un;
            alvo->CstICMS = p.cstICMS;
            alvo->Qtde = p.Quantidade;
            alvo->ValUn = preco->Valor();
            alvo->IdTabelaPreco = preco->ID;
            alvo->PComissaoTabelaPreco = preco->PComissao;
            alvo->PComissaoGrupoProdutos = p.Comissao;
            alvo->PICMS = p.PercentICMS;
            alvo->IdEstoque = int(p.IdEstoque);
            alvo->CustoUn = p.ValorCusto;
            alvo->VAquisicao = p.valorAquisicao;
            alvo->PesoBruto = p.pesoBruto;
            alvo->PesoLiquido = p.pesoLiquido;
            // The floor for price reductions moves to the new product's price.
            valUn = alvo->ValUn;
            if (kit) {
                // Ownership is released after AddItem returns, so that the pointer still frees the
                // item if the call throws.
                fVenda->AddItem(novo.get());
                novo.release(); // the sale took it over
            } else {
                Preco = std::move(preco);
                // The product belongs to lista, which is destroyed on return, so a clone is kept
                // for later tier lookups.
                Produto = p.Clone();
            }
        }
        if (kit) {
            Fechar();
            return;
        }
        abrirHistorico(fItem->IdProduto);
        // Replaces the quantity copied from the stock record. It must come before atualizar, so
        // that the edits and the total show one unit.
        fItem->Qtde = Currency(1);
        atualizar();
        mostrarImagem();
        mostrarArea();
        (fItem->Un.compare(QLatin1String("M2"), Qt::CaseInsensitive) == 0 ? edtQtdeM2 : edtQtde)->setFocus();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro ao Selecionar Produto.\r") + e.message());
    }
}

// Checks the sale, quantity, price and stock in that order and hands the item over after all have
// passed. A failed check leaves the item in the editor, with the focus moved to the field to
// correct where there is one.
void TfchVendas::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!BtnOk->isEnabled() || !fItem || !fVenda || !DM1) {
            return;
        }
        TVendaDto *dados = fVenda->GetDados();
        if (!TRegrasItemVenda::VendaAberta(*DM1->ZConnection, dados->IdVenda)) {
            ShowMessageBox(QStringLiteral("Esta venda foi alterada em outro computador, portanto, operação será "
                                          "cancelada."),
                           windowTitle(), MsgFlags::Information);
            return;
        }
        if (fItem->Qtde <= Currency()) {
            ShowMessageBox(QStringLiteral("A quantidade deve ser maior que zero."), windowTitle(),
                           MsgFlags::Information);
            edtQtde->setFocus();
            return;
        }
        if (fItem->ValUn <= Currency()) {
            ShowMessageBox(QStringLiteral("O valor deve ser maior que zero."), windowTitle(), MsgFlags::Information);
            btnProduto->setFocus();
            return;
        }
        if (!VerificarEstoqueProduto(QString::number(fItem->IdProduto), fItem->Qtde, DM1->ZConnection)) {
            edtQtde->setFocus();
            return;
        }
        Currency pAcrescimo;
        Currency pDesconto;
        // General percentages are read before the item enters the sale, because adding or changing
        // an item alters the totals they are taken from.
        const bool geral = fTipoDesconto == TTipoDesconto::VendaGeral;
        if (geral) {
            pAcrescimo = dados->GetPAcrescimoTotal();
            pDesconto = dados->GetPDescontoTotal();
        }
        // An IdItem above zero marks an item the sale already has; zero is a new one.
        if (fItem->IdItem <= 0) {
            fVenda->AddItem(fItem.get());
        } else {
            fVenda->EditarItem(fItem.get());
        }
        fItem.release(); // the sale took it over
        if (geral) {
            // Setting the percentage to zero and then back spreads it again over all items, the
            // new one included. A sale at 5% discount is read as 5, set to 0 and returned to 5. A
            // surcharge takes precedence if both are present.
            if (pAcrescimo > Currency()) {
                fVenda->SetPerAcrescimo(Currency(), true);
                fVenda->SetPerAcrescimo(pAcrescimo, true);
            } else if (pDesconto > Currency()) {
                fVenda->SetPerDesconto(Currency(), true);
                fVenda->SetPerDesconto(pDesconto, true);
            }
        }
        if (ShowMessageBox(QStringLiteral("Deseja inserir um novo item?"), windowTitle(), MsgFlags::Question) ==
            MsgResult::Yes) {
            // Flags and edits are cleared before the next item exists. The new item has to be in
            // place before selecionarProduto, which returns at once without one.
            limpar();
            fItem = std::make_unique<TItemVendaDto>();
            selecionarProduto();
        } else {
            Fechar();
        }
    });
}

// Resets the screen between two items. Clearing the three flags makes a password count for a
// single item.
void TfchVendas::limpar()
{
    bValUnLiberado = false;
    DescontoMenor = false;
    AcrescimoMaior = false;
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{
             edtNumReg, edtProduto, edtQtde, edtValUn, edtBrutoUnit, edtLiquidoUnit, edtBrutoTotal, edtLiquidoTotal,
             edtpDesconto, edtvDesconto, edtpAcrescimo, edtvAcrescimo, edtTotal, edtQtdeM2, edtAlturaM2,
             edtLarguraM2, edtComissao3}) {
        e->clear();
    }
    Imagem->clear();
    abrirHistorico(0);
}

void TfchVendas::BtnCancelClick()
{
    Guard("BtnCancelClick", [this] {
        // Any answer other than No closes the editor.
        if (ShowMessageBox(QStringLiteral("Deseja sair sem salvar as alterações?"), windowTitle(),
                           MsgFlags::Question) != MsgResult::No) {
            Fechar();
        }
    });
}

// The commission shortcut is tested before the exceptions for memos and combo boxes, so it works
// from any field. Returning true marks the key as used.
bool TfchVendas::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // Other modifiers, such as the keypad one, are masked out. The number sign is accepted as well
    // because Shift turns the 3 key into that character on some keyboard layouts.
    const Qt::KeyboardModifiers mod = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (mod == (Qt::ControlModifier | Qt::ShiftModifier) &&
        (event->key() == Qt::Key_3 || event->key() == Qt::Key_NumberSign)) {
        lblComissao3->show();
        edtComissao3->show();
        edtComissao3->setFocus();
        return true;
    }
    // Enter and Escape have their own meaning inside a memo or an open list, so the key is left to
    // the widget.
    if (FocoEmMemo(focused) || FocoEm(focused, {"TComboBoxEx2"})) {
        return false;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Pressionar(BtnOk);
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        Pressionar(BtnCancel);
        return true;
    }
    return TBaseForm::FormKeyDown(event, focused);
}

void TfchVendas::FormClose()
{
    zqUltimasCompras->Close();
}
