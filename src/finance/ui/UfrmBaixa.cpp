#include "finance/ui/UfrmBaixa.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "database/UDM1.h"
#include "finance/UBaixaConta.h"
#include "finance/UFinanceiro.h"
#include "finance/ui/UrptReciboConta.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QTime>
#include <QVBoxLayout>

namespace {

QString UfrmBaixa_Texto(Currency v, int casas = 2)
{
    return CurrencyToTextF(v, ffFixed, casas);
}

TEditEx *UfrmBaixa_Mostra(QWidget *pai, const char *nome)
{
    auto *e = new TEditEx(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetReadOnlyEx(true);
    return e;
}

TEditNumericEx *UfrmBaixa_Valor(QWidget *pai, const char *nome, bool somenteLeitura)
{
    auto *e = new TEditNumericEx(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetReadOnlyEx(somenteLeitura);
    e->setText(UfrmBaixa_Texto(Currency()));
    return e;
}

Currency UfrmBaixa_Ler(const TEditNumericEx *e)
{
    return TextToCurrency(e->text());
}

} // namespace

TfrmBaixa::TfrmBaixa(QWidget *parent, TDM1 *dm) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmBaixa"));
    setWindowTitle(QStringLiteral("Baixa"));

    edtNome = UfrmBaixa_Mostra(this, "edtNome");
    edtParcela = UfrmBaixa_Mostra(this, "edtParcela");
    edtQtdePar = UfrmBaixa_Mostra(this, "edtQtdePar");
    edtDtVencimento = UfrmBaixa_Mostra(this, "edtDtVencimento");
    edtValor = UfrmBaixa_Valor(this, "edtValor", true);
    edtMulta = UfrmBaixa_Mostra(this, "edtMulta");
    edtJuros = UfrmBaixa_Mostra(this, "edtJuros");
    edtDesconto = UfrmBaixa_Mostra(this, "edtDesconto");
    LabelDiasParaOPgto = new QLabel(QStringLiteral("Atraso (Dias)"), this);
    LabelDiasParaOPgto->setObjectName(QStringLiteral("LabelDiasParaOPgto"));
    edtDiasAtraso = UfrmBaixa_Mostra(this, "edtDiasAtraso");
    edtValPagar = UfrmBaixa_Valor(this, "edtValPagar", true);
    edtTroco = UfrmBaixa_Valor(this, "edtTroco", true);
    edtHistorico = new TEditEx(this);
    edtHistorico->setObjectName(QStringLiteral("edtHistorico"));
    dtpPago = new TDateEditEx(this);
    dtpPago->setObjectName(QStringLiteral("dtpPago"));
    edtValDesconto = UfrmBaixa_Valor(this, "edtValDesconto", false);
    edtValMulta = UfrmBaixa_Valor(this, "edtValMulta", false);
    edtValJuros = UfrmBaixa_Valor(this, "edtValJuros", false);
    edtValPago = UfrmBaixa_Valor(this, "edtValPago", false);
    cbContaCaixa = new TComboBoxEx2(this);
    cbContaCaixa->setObjectName(QStringLiteral("cbContaCaixa"));
    cbTipoPag = new TComboBoxEx2(this);
    cbTipoPag->setObjectName(QStringLiteral("cbTipoPag"));
    cbCaixa = new TComboBoxEx2(this);
    cbCaixa->setObjectName(QStringLiteral("cbCaixa"));
    for (TComboBoxEx2 *cb : {cbContaCaixa, cbTipoPag, cbCaixa}) {
        cb->SetAutoDrop(false);
    }
    BtnOk = new QPushButton(QStringLiteral("Ok"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);

    auto *g = new QGridLayout;
    int l = 0;
    auto par = [&](const QString &rotulo, QWidget *w, int coluna) {
        g->addWidget(new QLabel(rotulo, this), l, coluna * 2);
        g->addWidget(w, l, coluna * 2 + 1);
    };
    par(QStringLiteral("Nome"), edtNome, 0);
    ++l;
    par(QStringLiteral("Parcela"), edtParcela, 0);
    par(QStringLiteral("Qtde Par."), edtQtdePar, 1);
    ++l;
    par(QStringLiteral("Vencimento"), edtDtVencimento, 0);
    par(QStringLiteral("Valor"), edtValor, 1);
    ++l;
    par(QStringLiteral("Multa (%)"), edtMulta, 0);
    par(QStringLiteral("Juros Dia (%)"), edtJuros, 1);
    ++l;
    par(QStringLiteral("Desc. Dia (%)"), edtDesconto, 0);
    g->addWidget(LabelDiasParaOPgto, l, 2);
    g->addWidget(edtDiasAtraso, l, 3);
    ++l;
    par(QStringLiteral("Histórico"), edtHistorico, 0);
    par(QStringLiteral("Data Pgto."), dtpPago, 1);
    ++l;
    par(QStringLiteral("Desconto($)"), edtValDesconto, 0);
    par(QStringLiteral("Multa($)"), edtValMulta, 1);
    ++l;
    par(QStringLiteral("Juros($)"), edtValJuros, 0);
    par(QStringLiteral("Valor a Pagar"), edtValPagar, 1);
    ++l;
    par(QStringLiteral("Valor Pago"), edtValPago, 0);
    par(QStringLiteral("Troco"), edtTroco, 1);
    ++l;
    par(QStringLiteral("Conta Caixa"), cbContaCaixa, 0);
    par(QStringLiteral("Tipo Pag."), cbTipoPag, 1);
    ++l;
    par(QStringLiteral("Caixa"), cbCaixa, 0);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnCancel);
    auto *box = new QVBoxLayout(this);
    box->addLayout(g);
    box->addLayout(botoes);

    for (TEditNumericEx *e : {edtValDesconto, edtValMulta, edtValJuros, edtValPago, edtTroco}) {
        connect(e, &QLineEdit::editingFinished, this, &TfrmBaixa::Recalcular);
    }
    connect(dtpPago, &QDateEdit::dateChanged, this, [this] {
        if (baixa) {
            dtpPagoChange();
        }
    });
    connect(BtnOk, &QPushButton::clicked, this, &TfrmBaixa::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmBaixa::~TfrmBaixa()
{
    // The boxes lose the focus while the dialog is taken down: no recompute then.
    for (TEditNumericEx *e : {edtValDesconto, edtValMulta, edtValJuros, edtValPago, edtTroco}) {
        disconnect(e, nullptr, this, nullptr);
    }
    disconnect(dtpPago, nullptr, this, nullptr);
}

TDM1 &TfrmBaixa::dm() const
{
    TDM1 *d = m_dm ? m_dm : DM1;
    if (!d) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *d;
}

int TfrmBaixa::ShowModal(const QString &idConta)
{
    if (!Carregar(idConta)) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return exec();
}

bool TfrmBaixa::Carregar(const QString &idConta)
{
    try {
        if (idConta.trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("Por favor informe o número da conta"), windowTitle(), MsgFlags::Information);
            return false;
        }
        TDM1 &d = dm();
        TConexao &conexao = *d.ZConnection;
        // The cash accounts of the kind of the list's current row (all kinds without one).
        QString tipo;
        if (d.zqContas && d.zqContas->Active() && !d.zqContas->IsEmpty()) {
            tipo = d.zqContas->FieldByName(QStringLiteral("tipo"))->AsString().toUpper();
        }
        cbContaCaixa->SetItems(GetListaContasCaixa(tipo, 2, conexao));
        cbTipoPag->SetItems(GetListaTipoPg());
        const QStringList caixas = TBaixaConta::CaixasDoOperador();
        cbCaixa->SetItems(caixas);
        cbCaixa->setCurrentIndex(caixas.size() == 1 ? 0 : -1);

        const std::optional<TContaBaixa> c = TBaixaConta::Carregar(conexao, idConta, windowTitle());
        if (!c) {
            return false;
        }
        conta = QString::number(c->IdConta);
        baixa = std::make_unique<TBaixa>(&d);
        TBaixaConta::Preparar(conexao, *baixa, *c);

        edtNome->setText(c->Nome);
        edtParcela->setText(QString::number(c->Parcela));
        edtQtdePar->setText(QString::number(c->QtdeParcelas));
        edtDtVencimento->setText(c->DtVencimento.toString(QStringLiteral("dd/MM/yyyy")));
        edtValor->setText(UfrmBaixa_Texto(c->Valor));
        edtHistorico->setText(TBaixaConta::HistoricoExibido(c->Historico));
        cbContaCaixa->SetIndexByCode(c->CodContasCaixa, -1);
        cbTipoPag->SetIndexByCode(c->CodTipoPg, -1);
        dtpPago->blockSignals(true);
        dtpPago->SetDate(baixa->DtBaixa.date());
        dtpPago->blockSignals(false);

        const bool receber = c->Tipo == QLatin1String("C");
        if (receber) {
            edtMulta->setText(TBaixaConta::PercentualExibido(conexao, TBaixaConta::TPercentual::Multa));
            edtJuros->setText(TBaixaConta::PercentualExibido(conexao, TBaixaConta::TPercentual::Juros));
            edtDesconto->setText(TBaixaConta::PercentualExibido(conexao, TBaixaConta::TPercentual::Desconto));
            mostrarEncargos();
        } else {
            edtMulta->setText(QStringLiteral("0,00"));
            edtJuros->setText(QStringLiteral("0,00"));
            edtDesconto->setText(QStringLiteral("0,00"));
        }
        mostrarDias();
        Recalcular();
        return true;
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        return false;
    }
}

void TfrmBaixa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    if (!fPagoSaldo) {
        edtValPago->setText(UfrmBaixa_Texto(Currency()));
    }
    Recalcular();
    edtValPago->setFocus(Qt::OtherFocusReason);
}

void TfrmBaixa::mostrarDias()
{
    const TDiasBaixa d = TBaixaConta::Dias(baixa->DtVencimento, baixa->DtBaixa.date());
    LabelDiasParaOPgto->setText(d.Rotulo);
    edtDiasAtraso->setText(QString::number(d.Dias));
}

void TfrmBaixa::mostrarEncargos()
{
    edtValDesconto->setText(UfrmBaixa_Texto(baixa->GetDesconto()));
    edtValMulta->setText(UfrmBaixa_Texto(baixa->GetMulta()));
    edtValJuros->setText(UfrmBaixa_Texto(baixa->GetJuros()));
}

void TfrmBaixa::Recalcular()
{
    valor = UfrmBaixa_Ler(edtValor);
    desconto = UfrmBaixa_Ler(edtValDesconto);
    multa = UfrmBaixa_Ler(edtValMulta);
    juros = UfrmBaixa_Ler(edtValJuros);
    valPago = UfrmBaixa_Ler(edtValPago);
    const TCalculoBaixa c = TBaixaConta::Recalcular(valor, desconto, multa, juros, valPago);
    valPagar = c.ValPagar;
    troco = c.Troco;
    edtValPagar->setText(UfrmBaixa_Texto(valPagar));
    edtTroco->setText(UfrmBaixa_Texto(troco));
    QPalette pal = edtTroco->palette();
    const QColor cor = troco > Currency()   ? QColor(0, 128, 0)
                       : troco < Currency() ? QColor(255, 0, 0)
                                            : palette().color(QPalette::WindowText);
    pal.setColor(QPalette::Text, cor);
    edtTroco->setPalette(pal);
}

void TfrmBaixa::dtpPagoChange()
{
    const QTime agora = QTime::currentTime();
    baixa->DtBaixa = QDateTime(dtpPago->date(), QTime(agora.hour(), agora.minute(), agora.second()));
    mostrarDias();
    mostrarEncargos();
    Recalcular();
}

void TfrmBaixa::atualizarContas()
{
    try {
        TBaixaConta::AtualizarContas(dm());
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmBaixa::BtnOkClick()
{
    if (!baixa) {
        return;
    }
    TRespostaBaixa r;
    try {
        Recalcular();
        // Change above the largest banknote (R$ 200,00) is no change a customer asks for: most
        // likely a mistyped amount, so it is asked before anything is written.
        if (troco > Currency(200) &&
            ShowMessageBox(QStringLiteral("O valor pago (%1) passa muito do valor a pagar (%2): o troco seria de %3. "
                                          "Confirma o valor pago?")
                               .arg(CurrencyToTextF(valPago, ffCurrency, 2), CurrencyToTextF(valPagar, ffCurrency, 2),
                                    CurrencyToTextF(troco, ffCurrency, 2)),
                           windowTitle(), MsgFlags::Question) != MsgResult::Yes) {
            edtValPago->setFocus(Qt::OtherFocusReason);
            return;
        }
        TPedidoBaixa p;
        p.CodTipoPg = cbTipoPag->currentIndex() >= 0 ? cbTipoPag->GetCode().toString() : QString();
        p.CodContasCaixa = cbContaCaixa->currentIndex() >= 0 ? cbContaCaixa->GetCode().toString() : QString();
        p.IdCaixa = cbCaixa->currentIndex() >= 0 ? cbCaixa->GetCode().toInt() : 0;
        p.DtPago = dtpPago->date();
        p.Valor = valor;
        p.Desconto = desconto;
        p.Multa = multa;
        p.Juros = juros;
        p.ValPago = valPago;
        p.Historico = edtHistorico->text();
        p.PagoSaldo = fPagoSaldo;
        r = TBaixaConta::Baixar(dm(), *baixa, p, windowTitle());
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    switch (r.Foco) {
    case TFocoBaixa::TipoPg:
        cbTipoPag->setFocus(Qt::OtherFocusReason);
        break;
    case TFocoBaixa::ContaCaixa:
        cbContaCaixa->setFocus(Qt::OtherFocusReason);
        break;
    case TFocoBaixa::Caixa:
        cbCaixa->setFocus(Qt::OtherFocusReason);
        break;
    case TFocoBaixa::ValPago:
        edtValPago->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
    atualizarContas();
    if (r.Fim == TFimBaixa::Baixada) {
        TrptReciboConta recibo(this, dm().ZConnection);
        recibo.IdConta = conta;
        recibo.Execute();
        recibo.Imprimir();
        accept();
    } else if (r.Fim == TFimBaixa::JaBaixada) {
        reject();
    }
}
