/*
 * Lets a user add one sale item by hand: a product is searched for, and of unit price, quantity
 * and subtotal two are typed while the third is calculated. The radio buttons choose the
 * calculated one, and leaving a numeric edit sends its text through the recalculation, which
 * writes the results back to the edits. Surcharge and discount entries pass a password and the
 * discount's limits first, then count in the total as amounts. A connection has to be set before
 * the search. On acceptance the product carries the checked quantity; for goods sold by the kilo a
 * configured scale fills it in.
 */
#include "sales/ui/UfrmEntradaManual.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"
#include "core/UValidacao.h"
#include "core/uCalculo.h"
#include "core/ui/EditEx.h"
#include "registries/uDtoPreco.h"
#include "registries/uDtoProduto.h"
#include "sales/UBalanca.h"
#include "shell/ui/UBaseForm.h"

#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const TTipoEmissaoDocumento UfrmEntradaManual_NaoFiscal = TTipoEmissaoDocumento(0);
const TTipoEmissaoDocumento UfrmEntradaManual_CFe = TTipoEmissaoDocumento(3);
const TTipoEmissaoDocumento UfrmEntradaManual_CF = TTipoEmissaoDocumento(4);

// A field's text as an amount; 0 when it is no number.
Currency UfrmEntradaManual_Valor(const TEditEx *campo)
{
    return TextToCurrency(campo->text());
}

// num / den rounded to three decimals by the ABNT rule, taken from the exact ratio (an exact
// half goes to the even digit), so that nothing is rounded twice on the way.
Currency UfrmEntradaManual_Quociente3(const Currency &num, const Currency &den)
{
    // The raw value counts ten-thousandths, so the scale cancels in the ratio and the factor 1000
    // yields thousandths: 10,00 / 3 gives 100000 * 1000 / 30000 = 3333, which becomes raw 33330,
    // or 3,333. The 128-bit product keeps large amounts from overflowing. The divisor must not be
    // zero, which Recalcular checks before it calls.
    const qint64 milesimos = Currency::roundedQuotient(__int128(num.raw()) * 1000, den.raw());
    return Currency::fromRaw(milesimos * 10);
}

// num / den cut to three decimals.
Currency UfrmEntradaManual_Truncado3(const Currency &num, const Currency &den)
{
    // Integer division drops the remainder: 50,00 / 5,89 is 8488,96 thousandths and gives 8,488.
    // Here too the caller rules out a zero divisor.
    const __int128 milesimos = (__int128(num.raw()) * 1000) / den.raw();
    return Currency::fromRaw(qint64(milesimos) * 10);
}

// What the edits show after a recalculation: up to four decimals, no thousands separator.
QString UfrmEntradaManual_Texto(const Currency &valor)
{
    return valor.toPlain(QLatin1Char(','));
}

} // namespace

// Builds the dialog with its numeric edits locked; atualizarEditaveis opens them once a product is
// chosen. The connection comes later through SetConector, so nothing here may read the database.
TfrmEntradaManual::TfrmEntradaManual(QWidget *parent) : QDialog(parent), fTipoEmissao(UfrmEntradaManual_NaoFiscal)
{
    setObjectName(QStringLiteral("frmEntradaManual"));
    setWindowTitle(QStringLiteral("Adição manual"));
    setModal(true);

    auto novoEdit = [this](const char *nome) {
        auto *e = new TEditEx(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edtCodProd = novoEdit("edtCodProd");
    edtNomeProd = novoEdit("edtNomeProd");
    edtUnidade = novoEdit("edtUnidade");
    // These three are filled by btnProdutoClick alone, so they take neither typing nor focus.
    for (TEditEx *e : {edtCodProd, edtNomeProd, edtUnidade}) {
        e->SetReadOnlyEx(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    edtCodProd->setFixedWidth(80);
    edtUnidade->setFixedWidth(50);
    btnProduto = new QPushButton(QStringLiteral(". . ."), this);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));

    rbValoUnitario = new QRadioButton(QStringLiteral("Valor Und."), this);
    rbValoUnitario->setObjectName(QStringLiteral("rbValoUnitario"));
    rbQuantidade = new QRadioButton(QStringLiteral("Quantidad."), this);
    rbQuantidade->setObjectName(QStringLiteral("rbQuantidade"));
    rbSubtotal = new QRadioButton(QStringLiteral("Sub total"), this);
    rbSubtotal->setObjectName(QStringLiteral("rbSubtotal"));
    // setChecked emits no clicked signal and RadioClick does not run, so fCalcularCampo has to
    // start as ccSubtotal by itself to agree with this button.
    rbSubtotal->setChecked(true);

    edtValUn = novoEdit("edtValUn");
    EdtQuantidade = novoEdit("EdtQuantidade");
    edtSubtotal = novoEdit("edtSubtotal");
    edtpAcrescimo = novoEdit("edtpAcrescimo");
    edtvAcrescimo = novoEdit("edtvAcrescimo");
    edtpDesconto = novoEdit("edtpDesconto");
    edtvDesconto = novoEdit("edtvDesconto");
    edtTotal = novoEdit("edtTotal");
    // The numeric edits take digits and the comma; Backspace edits as always.
    for (TEditEx *e :
         {edtValUn, EdtQuantidade, edtSubtotal, edtpAcrescimo, edtvAcrescimo, edtpDesconto, edtvDesconto, edtTotal}) {
        // No minus sign gets through, so a typed amount is not negative. Several commas do pass;
        // such a text is no number and is read as 0.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), e));
        e->setAlignment(Qt::AlignRight);
        e->setText(QStringLiteral("0"));
        editavel(e, false);
        // The filter carries the exit rules and the Enter and Esc keys, so a new numeric edit must
        // be in this list to take part in the calculation.
        e->installEventFilter(this);
    }

    lblBalanca = new QLabel(this);
    lblBalanca->setObjectName(QStringLiteral("lblBalanca"));
    QFont negrito = lblBalanca->font();
    negrito.setBold(true);
    lblBalanca->setFont(negrito);
    QPalette vermelho = lblBalanca->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    lblBalanca->setPalette(vermelho);

    BtnOk = new QPushButton(QStringLiteral("Adicionar"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(QStringLiteral("Salvar e Sair"));
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    // QDialog makes its buttons auto-default, and Enter would then click one of them directly.
    // Switched off, Enter goes through teclaEnter, which recalculates before it confirms.
    for (QPushButton *b : {btnProduto, BtnOk, BtnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *v = new QVBoxLayout(this);
    auto *linhaProduto = new QGridLayout;
    linhaProduto->addWidget(new QLabel(QStringLiteral("Produto"), this), 0, 0, 1, 3);
    linhaProduto->addWidget(new QLabel(QStringLiteral("Unid."), this), 0, 3);
    linhaProduto->addWidget(edtCodProd, 1, 0);
    linhaProduto->addWidget(btnProduto, 1, 1);
    linhaProduto->addWidget(edtNomeProd, 1, 2);
    linhaProduto->addWidget(edtUnidade, 1, 3);
    v->addLayout(linhaProduto);

    auto *valores = new QGridLayout;
    valores->addWidget(rbValoUnitario, 0, 0);
    valores->addWidget(rbQuantidade, 0, 1);
    valores->addWidget(rbSubtotal, 0, 2);
    valores->addWidget(edtValUn, 1, 0);
    valores->addWidget(EdtQuantidade, 1, 1);
    valores->addWidget(edtSubtotal, 1, 2);
    const char *legendas[] = {"Acréc. (%)", "Acréc. ($)", "Desc. (%)", "Desc. ($)", "Total"};
    TEditEx *baixo[] = {edtpAcrescimo, edtvAcrescimo, edtpDesconto, edtvDesconto, edtTotal};
    // Three captions to a row pair, the edit under its caption: i = 4 (Total) puts the label in
    // row 2 + 1 * 2 = 4, column 1, and the edit in row 5.
    for (int i = 0; i < 5; ++i) {
        valores->addWidget(new QLabel(QString::fromUtf8(legendas[i]), this), 2 + (i / 3) * 2, i % 3);
        valores->addWidget(baixo[i], 3 + (i / 3) * 2, i % 3);
    }
    v->addLayout(valores);
    v->addWidget(lblBalanca);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnCancel);
    v->addLayout(botoes);

    connect(btnProduto, &QPushButton::clicked, this, &TfrmEntradaManual::btnProdutoClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmEntradaManual::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked fires for the button the user pressed, while toggled would also fire for the one
    // that loses its mark.
    for (QRadioButton *rb : {rbValoUnitario, rbQuantidade, rbSubtotal}) {
        connect(rb, &QRadioButton::clicked, this, &TfrmEntradaManual::RadioClick);
    }

    // Creation: nothing chosen, every amount zero, the status line hidden.
    lblBalanca->setVisible(false);
    // BalancaACBr may remain null, so its uses test it first.
    GuardHandler(this, "FormCreate", [this] { BalancaACBr = TBalancaACBr::GetInstance(false); });
}

// The scale object is shared and may outlive the dialog. Its pointers to the quantity edit and the
// label are cleared here, before the base destructor deletes those widgets.
TfrmEntradaManual::~TfrmEntradaManual()
{
    if (BalancaACBr) {
        BalancaACBr->SetEdit(nullptr);
        BalancaACBr->SetLabel(nullptr);
    }
}

void TfrmEntradaManual::SetConector(TConexao *conector)
{
    fConector = conector;
    // The price mode of the settings table, read once the dialog has its connection.
    GuardHandler(this, "FormCreate", [this] {
        if (fConector) {
            bool ok = false;
            // A setting that is empty or no integer means mvVarejo; an integer is cast as it
            // stands. Only mvAtacarejo changes the calculation in this dialog.
            const int modo = CfgText(*fConector, Cfg::InfoGeral_ModoVenda).trimmed().toInt(&ok);
            modoPreco = ok ? TModoPreco(modo) : mvVarejo;
        }
    });
}

// A product whose ID is 0 counts as none, the same test btnProdutoClick applies to the search
// result.
bool TfrmEntradaManual::temProduto() const
{
    return fProduto && fProduto->ID != 0;
}

// Read-only state and focus policy change together, so Tab and the mouse pass over a locked field.
void TfrmEntradaManual::editavel(TEditEx *campo, bool sim)
{
    campo->SetReadOnlyEx(!sim);
    campo->setFocusPolicy(sim ? Qt::StrongFocus : Qt::NoFocus);
}

// Clears the amounts held in members but leaves the texts of the edits, from which Recalcular
// reads them again. Until that has run, ValorSubtotal is zero and AcrescimoDescontoExit does
// nothing.
void TfrmEntradaManual::atualizarEditaveis()
{
    ValorSubtotal = Currency();
    fValorAcrecimo = Currency();
    fValorDesconto = Currency();
    ValorTotal = Currency();
    if (!temProduto()) {
        return;
    }
    // The calculated field is the locked one. With ccQuantidade, for example, the subtotal is open
    // and the quantity locked; the unit price is open only where fAlterarValor allows it and it is
    // not itself the result.
    editavel(EdtQuantidade, fCalcularCampo != ccQuantidade);
    editavel(edtSubtotal, fCalcularCampo != ccSubtotal);
    editavel(edtValUn, fCalcularCampo == ccValorUnit ? false : fAlterarValor);
    for (TEditEx *e : {edtpAcrescimo, edtvAcrescimo, edtpDesconto, edtvDesconto}) {
        editavel(e, true);
    }
    editavel(edtTotal, false);
}

void TfrmEntradaManual::RadioClick()
{
    GuardHandler(this, "RadioClick", [this] {
        fCalcularCampo = rbQuantidade->isChecked()     ? ccQuantidade
                         : rbValoUnitario->isChecked() ? ccValorUnit
                                                       : ccSubtotal;
        // Nothing is recalculated here: the edits keep their texts until the next exit from a
        // field or Enter.
        atualizarEditaveis();
    });
}

void TfrmEntradaManual::btnProdutoClick()
{
    GuardHandler(this, "btnProdutoClick", [this] {
        // The product is obtained past this point, and BtnOkClick and autorizar use the connection
        // only once there is one.
        if (!fConector) {
            throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
        }
        // The search object is shared, so its options are set again before every search instead of
        // relying on what an earlier use left.
        TEstoque &estoque = TEstoque::GetInstance(this, *fConector);
        const bool simples = fTipoEmissao == UfrmEntradaManual_CFe || fTipoEmissao == UfrmEntradaManual_CF;
        estoque.SetTipoVenda(simples ? tvSimples : tvNFe);
        bool numero = false;
        const int tabela = fTabPreco.trimmed().toInt(&numero);
        // A price table text that is empty or no number is passed as -2.
        estoque.SetIdTabelaPreco(numero ? tabela : -2);
        estoque.SetExibirFracionados(true);
        estoque.SetExibirRestaurante(true);
        estoque.SetArredondar(fTipoEmissao == UfrmEntradaManual_CFe);
        std::unique_ptr<TProdutoDto> escolhido = estoque.GetSaida(QString());
        if (!escolhido || escolhido->ID == 0) {
            // Left without a choice: the product already shown stays, with what was typed.
            return;
        }
        fProduto = std::move(escolhido);
        // The old price came from the previous product. It is dropped before the early accept
        // below, which would otherwise leave it beside the new product.
        fPreco = nullptr;
        atualizarEditaveis();
        // A product marked K closes the dialog at once: no price or quantity is filled in, and the
        // checks of BtnOkClick do not run.
        if (fProduto->Manufatura == QLatin1String("K")) {
            accept();
            return;
        }
        edtCodProd->setText(QString::number(fProduto->ID));
        edtNomeProd->setText(fProduto->nome);
        edtUnidade->setText(fProduto->un);
        // Asked for a quantity of zero, as none is known yet; in mvAtacarejo mode Recalcular asks
        // again with the real one.
        fPreco = fProduto->GetValorVenda(Currency());
        edtValUn->setText((fPreco ? fPreco->Valor() : Currency()).toBrazilian(3, true));
        // The weight is read only for the unit KG, in upper or lower case, and with a configured
        // scale. A failed reading leaves quantity 0 and shows the scale's message, and BtnOkClick
        // refuses a zero quantity.
        if (fProduto->un.compare(QLatin1String("KG"), Qt::CaseInsensitive) == 0 && BalancaACBr &&
            BalancaACBr->GetSituacao() != tsNaoConfigurado) {
            BalancaACBr->LerPeso();
            const TTipoSituacao situacao = BalancaACBr->GetSituacao();
            EdtQuantidade->setText(situacao == tsOk ? TBalancaACBr::TextoPeso(BalancaACBr->GetPeso())
                                                    : QStringLiteral("0"));
            lblBalanca->setVisible(situacao != tsOk);
            lblBalanca->setText(BalancaACBr->GetMensagem());
            BalancaACBr->SetEdit(EdtQuantidade);
            BalancaACBr->SetLabel(lblBalanca);
        } else {
            EdtQuantidade->setText(QStringLiteral("1"));
            lblBalanca->setVisible(false);
            if (BalancaACBr) {
                // A product weighed before may have left the edit and label with the scale; they
                // are taken back because this quantity is typed.
                BalancaACBr->SetEdit(nullptr);
                BalancaACBr->SetLabel(nullptr);
            }
        }
        // The subtotal and total for the new product are still to be computed; leaving this field
        // triggers that through the event filter.
        EdtQuantidade->setFocus(Qt::OtherFocusReason);
    });
}

// Reads the edits, computes the field chosen in fCalcularCampo and writes all results back. With
// price 12,50, quantity 2, surcharge 1,00 and discount 3,00 the subtotal is 25,00 and the total
// 23,00. Setting the texts causes no focus change, so this does not call itself.
void TfrmEntradaManual::Recalcular()
{
    GuardHandler(this, "Recalcular", [this] {
        if (!temProduto()) {
            return;
        }
        Currency quantidade = UfrmEntradaManual_Valor(EdtQuantidade);
        fProduto->Quantidade = quantidade;
        // In this mode the price depends on the quantity, so it has to be fetched before the
        // subtotal is multiplied.
        if (modoPreco == mvAtacarejo) {
            fPreco = fProduto->GetValorVenda(quantidade);
        }
        ValorSubtotal = UfrmEntradaManual_Valor(edtSubtotal);
        // Only the amounts enter the total; AcrescimoDescontoExit has already turned a percentage
        // into its amount.
        fValorAcrecimo = UfrmEntradaManual_Valor(edtvAcrescimo);
        fValorDesconto = UfrmEntradaManual_Valor(edtvDesconto);
        // Also guards the division in ccValorUnit. On this return ValorTotal and the shown texts
        // keep their previous values, though the product already has the typed quantity.
        if (quantidade <= Currency()) {
            return;
        }
        const Currency unitario = fPreco ? fPreco->Valor() : Currency();
        switch (fCalcularCampo) {
        case ccSubtotal:
            ValorSubtotal = unitario * quantidade;
            break;
        case ccQuantidade:
            if (unitario <= Currency()) {
                // No unit price to divide by: nothing is computed, the fields stay as typed.
                return;
            }
            if (fProduto->GetTipoToEnum() == TTipoGrupo::tgCombustivel) {
                // Fuel is cut and then given one thousandth more, so that quantity times price
                // does not fall below the money asked for: 50,00 at 5,89 gives 8,488 + 0,001 =
                // 8,489, worth 50,00021, where 8,488 would be worth 49,99432.
                quantidade = UfrmEntradaManual_Truncado3(ValorSubtotal, unitario) + Currency::fromRaw(10);
            } else {
                quantidade = UfrmEntradaManual_Quociente3(ValorSubtotal, unitario);
            }
            // The product received the edit's old quantity above and needs the computed one in its
            // place.
            fProduto->Quantidade = quantidade;
            break;
        case ccValorUnit:
            if (fPreco) {
                // The price object itself is changed, so the new price stays with it. The typed
                // subtotal is kept as the base of the total: 10,00 for 3 units shows 3,333 each,
                // yet the total starts from 10,00 and not 9,999.
                fPreco->SetValor(UfrmEntradaManual_Quociente3(ValorSubtotal, quantidade));
            }
            break;
        }
        ValorTotal = ValorSubtotal + fValorAcrecimo - fValorDesconto;
        edtValUn->setText(UfrmEntradaManual_Texto(fPreco ? fPreco->Valor() : Currency()));
        EdtQuantidade->setText(UfrmEntradaManual_Texto(quantidade));
        edtSubtotal->setText(UfrmEntradaManual_Texto(ValorSubtotal));
        edtTotal->setText(UfrmEntradaManual_Texto(ValorTotal));
    });
}

void TfrmEntradaManual::edtValUnExit()
{
    GuardHandler(this, "edtValUnExit", [this] {
        if (!temProduto() || !fPreco) {
            return;
        }
        bool ok = false;
        const Currency valor = Currency::fromBrazilian(edtValUn->text(), &ok);
        // A text that is no number leaves the price as it was, unlike the other fields, where it
        // counts as 0. Recalcular then shows the kept price again if the quantity is above zero.
        if (ok) {
            fPreco->SetValor(valor);
        }
    });
    Recalcular();
}

// Asks for the password and shows the reason when it is refused. It serves surcharges as well as
// discounts, although the call is ParaDesconto.
bool TfrmEntradaManual::autorizar()
{
    TSenha senha(*fConector);
    senha.Titulo = windowTitle();
    senha.Texto = QStringLiteral("Digite a senha para liberar a operação.");
    const TReturnBoolean r = senha.ParaDesconto(true);
    if (!r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return false;
    }
    return true;
}

// Applies the surcharge or discount edit just left: password, limits, conversion between
// percentage and amount, then Recalcular. It needs a subtotal above zero, which an earlier
// Recalcular must have stored.
void TfrmEntradaManual::AcrescimoDescontoExit(TEditEx *campo)
{
    bool recalcular = false;
    GuardHandler(this, "AcrescimoDescontoExit", [this, campo, &recalcular] {
        if (!temProduto() || ValorSubtotal <= Currency()) {
            return;
        }
        const bool desconto = campo == edtpDesconto || campo == edtvDesconto;
        const bool percentual = campo == edtpAcrescimo || campo == edtpDesconto;
        Currency digitado = UfrmEntradaManual_Valor(campo);
        const Currency outroLado = UfrmEntradaManual_Valor(desconto ? edtpAcrescimo : edtpDesconto);
        // Tabbing through an empty discount must not wipe a surcharge already entered, nor the
        // reverse. The test looks at the other side's percentage.
        if (outroLado > Currency() && digitado.isZero()) {
            return; // the other side stays
        }
        // A refused password turns the entry into 0 and goes on, so the edits are rewritten
        // without it. The password is asked again whenever a field with a value is left, even if
        // it was not changed.
        if (digitado > Currency() && !autorizar()) {
            digitado = Currency();
        }
        // The discount's limits, applied before the calculator (which refuses a discount above
        // the principal): at most 100 % and at most the subtotal.
        if (desconto && percentual && digitado > Currency(100)) {
            digitado = Currency(100);
        }
        if (desconto && !percentual && digitado > ValorSubtotal) {
            digitado = ValorSubtotal;
        }
        // A fresh calculator gets just the field that was left, so all four edits below derive
        // from that single entry.
        TCalcAcrescimoDesconto calc;
        calc.SetPrincipal(ValorSubtotal);
        if (campo == edtpAcrescimo) {
            calc.SetPercentualAcrescimo(digitado);
        } else if (campo == edtvAcrescimo) {
            calc.SetValorAcrescimo(digitado);
        } else if (campo == edtpDesconto) {
            calc.SetPercentualDesconto(digitado);
        } else {
            calc.SetValorDesconto(digitado);
        }
        const std::pair<TEditEx *, Currency> valores[] = {
            {edtpAcrescimo, calc.PercentualAcrescimo()},
            {edtvAcrescimo, calc.ValorAcrescimo()},
            {edtpDesconto, calc.PercentualDesconto()},
            {edtvDesconto, calc.ValorDesconto()},
        };
        for (const auto &[edit, valor] : valores) {
            edit->setText(UfrmEntradaManual_Texto(TCalculo::Arredondamento(valor, -2)));
        }
        // The discount field that was typed in shows the entry itself, after the limits, and not
        // the value worked back by the calculator: 33,333 % stays 33,333. An amount is shown with
        // two decimals.
        if (campo == edtpDesconto) {
            campo->setText(digitado.toFixed(3, QLatin1Char(',')));
        } else if (campo == edtvDesconto) {
            campo->setText(digitado.toFixed(2, QLatin1Char(',')));
        }
        // Set as the last step, so an early return above leaves the totals alone.
        recalcular = true;
    });
    if (recalcular) {
        Recalcular();
    }
}

void TfrmEntradaManual::erro(const QString &mensagem, QWidget *foco)
{
    ShowMessageBox(mensagem, QStringLiteral("Adição manual"), MsgFlags::Error);
    // The focus is set after the message box closes, since the box takes it while open.
    foco->setFocus(Qt::OtherFocusReason);
}

// Checks product, price, quantity and stock in that order; the first failure shows its message,
// moves the focus to the field concerned and keeps the dialog open.
void TfrmEntradaManual::BtnOkClick()
{
    GuardHandler(this, "BtnOkClick", [this] {
        if (edtCodProd->text().trimmed().isEmpty() || edtNomeProd->text().trimmed().isEmpty() || !temProduto()) {
            erro(QStringLiteral("Selecione um produto."), btnProduto);
            return;
        }
        if (UfrmEntradaManual_Valor(edtValUn) <= Currency()) {
            erro(QStringLiteral("O valor deve ser MAIOR que zero."), edtValUn);
            return;
        }
        const Currency quantidade = UfrmEntradaManual_Valor(EdtQuantidade);
        if (quantidade <= Currency()) {
            erro(QStringLiteral("A quantidade deve ser MAIOR que zero."), EdtQuantidade);
            return;
        }
        // The product leaves with the quantity that was checked.
        fProduto->Quantidade = quantidade;
        // With this setting off, stock is not looked at and the quantity may exceed it.
        if (!CfgBool(*fConector, Cfg::InfoGeral_BloquearEstoqueNegativo)) {
            accept();
            return;
        }
        // Goods not marked P are compared with their own stock, and an equal quantity passes: 5 of
        // 5 is accepted, 5,001 is not. For P the composition is checked instead.
        if (fProduto->Manufatura != QLatin1String("P")) {
            if (quantidade > fProduto->Estoque()) {
                erro(QStringLiteral("Só existem ") + TextoEstoque(fProduto->Estoque()) +
                         QStringLiteral(" unidades disponíveis."),
                     EdtQuantidade);
                return;
            }
            accept();
            return;
        }
        if (!VerificarEstoqueComposicao(QString::number(fProduto->ID), quantidade, fConector)) {
            erro(QStringLiteral("A quantidade de composto excede o estoque de materia prima."), EdtQuantidade);
            return;
        }
        accept();
    });
}

void TfrmEntradaManual::teclaEnter()
{
    if (!BtnOk->isEnabled()) {
        return;
    }
    // Taking the focus runs the exit rule of the field left.
    BtnOk->setFocus(Qt::OtherFocusReason);
    // Enter may come while no numeric edit has the focus, in which case no exit rule has run; this
    // makes ValorTotal current before it is tested.
    Recalcular();
    // A negative total, such as subtotal 10,00 with discount 12,00, keeps the dialog open without
    // a message. Without a product the total is zero, and BtnOkClick then asks for one.
    if (ValorTotal >= Currency()) {
        BtnOkClick();
    }
}

bool TfrmEntradaManual::eventFilter(QObject *watched, QEvent *event)
{
    auto *campo = qobject_cast<TEditEx *>(watched);
    if (!campo) {
        return QDialog::eventFilter(watched, event);
    }
    // The reason for losing the focus is not examined, so switching to another window also runs
    // the exit rule. The event still goes on to the edit afterwards.
    if (event->type() == QEvent::FocusOut) {
        if (campo == EdtQuantidade || campo == edtSubtotal) {
            Recalcular();
        } else if (campo == edtValUn) {
            edtValUnExit();
        } else if (campo == edtpAcrescimo || campo == edtvAcrescimo || campo == edtpDesconto || campo == edtvDesconto) {
            AcrescimoDescontoExit(campo);
        }
    } else if (event->type() == QEvent::KeyPress) {
        // The form sees Enter and Esc before the edit.
        const auto *tecla = static_cast<QKeyEvent *>(event);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            teclaEnter();
            // Consumed here: a line edit passes Enter on to its parent, and keyPressEvent would
            // then confirm a second time.
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Covers Enter and Esc while a button or radio button has the focus, since the event filter sees
// the numeric edits alone.
void TfrmEntradaManual::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        teclaEnter();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
