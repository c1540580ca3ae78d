#include "sales/ui/UfrmFinalizaVendaBalcao.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "sales/ui/UfrmPGPos.h"
#include "sales/ui/UfrmPGTef.h"
#include "shell/UUserControl.h"
#include "shell/ui/UBaseForm.h"
#include "shell/ui/UUCControls.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

using uDtoFormaPgto::TFormaPgtoDto;
using F = TFinalizaVenda;

namespace {

QLineEdit *UfrmFinalizaVendaBalcao_Caixa(QWidget *pai, const QString &nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    // Digits, the comma and backspace only.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,*]*")), e));
    e->setAlignment(Qt::AlignRight);
    return e;
}

QString UfrmFinalizaVendaBalcao_Numero(Currency v)
{
    return CurrencyToTextF(v, ffNumber, 2);
}

} // namespace

TfrmFinalizaVendaBalcao::TfrmFinalizaVendaBalcao(QWidget *parent, TConexao *conector)
    : QDialog(parent), fConector(conector ? conector : ConexaoCompartilhada())
{
    setObjectName(QStringLiteral("frmFinalizaVendaBalcao"));
    setWindowTitle(QStringLiteral("Fechar Venda"));
    fFinaliza = std::make_unique<TFinalizaVenda>(*fConector);
    montarTela();
    m_uc = new TUCControls(this, objectName());
    fFinaliza->DialogoTEF = [this](const TFormaPgtoDto &linha, TTipoTransacao tipo, int parcelas, Currency &desconto) {
        TfrmPGTef dlg(this);
        dlg.Tef = fFinaliza->ClienteTEF ? fFinaliza->ClienteTEF() : nullptr;
        dlg.fTipoCD = tipo;
        dlg.fValorOperacao = linha.Valor;
        dlg.fData = linha.Vencimento().isValid() ? QDateTime(linha.Vencimento(), QTime(0, 0)) : QDateTime();
        dlg.fNomeFormaPG = QLatin1Char('[') + linha.CodTipoPg() + QStringLiteral("] ") + linha.Descricao();
        dlg.fQtdeParcelas = parcelas;
        const int r = ExecutarTEF ? ExecutarTEF(dlg) : dlg.exec();
        if (r != QDialog::Accepted) {
            return false;
        }
        desconto = dlg.fValorDesconto;
        return true;
    };
    fFinaliza->DialogoPOS = [this](const TFormaPgtoDto &linha, TTipoTransacao tipo, bool mfe, TDadosPOS &dados) {
        TfrmPGPos dlg(this, fConector);
        dlg.fValorOperacao = linha.Valor;
        dlg.fTipoCD = tipo;
        dlg.fVFPe = mfe;
        const int r = ExecutarPOS ? ExecutarPOS(dlg) : dlg.exec();
        if (r != QDialog::Accepted) {
            return false;
        }
        dados.Bandeira = dlg.fBandeira;
        dados.NSU = dlg.fNSU;
        dados.CodigoAutorizacao = dlg.fCodigoAutorizacao;
        return true;
    };
}

TfrmFinalizaVendaBalcao::~TfrmFinalizaVendaBalcao() = default;

void TfrmFinalizaVendaBalcao::montarTela()
{
    auto *layout = new QVBoxLayout(this);
    // Value panel.
    PanelValor = new QFrame(this);
    PanelValor->setObjectName(QStringLiteral("PanelValor"));
    auto *gv = new QGridLayout(PanelValor);
    LabelValor = new QLabel(QStringLiteral("0,00"), PanelValor);
    LabelValor->setObjectName(QStringLiteral("LabelValor"));
    gv->addWidget(LabelValor, 0, 0, 1, 4);
    gv->addWidget(new QLabel(QStringLiteral("Percentual (%)"), PanelValor), 1, 1);
    gv->addWidget(new QLabel(QStringLiteral("Valor($)"), PanelValor), 1, 2);
    edtpAcrescimo = UfrmFinalizaVendaBalcao_Caixa(PanelValor, QStringLiteral("edtpAcrescimo"));
    edtvAcrescimo = UfrmFinalizaVendaBalcao_Caixa(PanelValor, QStringLiteral("edtvAcrescimo"));
    edtpDesconto = UfrmFinalizaVendaBalcao_Caixa(PanelValor, QStringLiteral("edtpDesconto"));
    edtvDesconto = UfrmFinalizaVendaBalcao_Caixa(PanelValor, QStringLiteral("edtvDesconto"));
    gv->addWidget(new QLabel(QStringLiteral("Acréscimo:"), PanelValor), 2, 0);
    gv->addWidget(edtpAcrescimo, 2, 1);
    gv->addWidget(edtvAcrescimo, 2, 2);
    gv->addWidget(new QLabel(QStringLiteral("Desconto:"), PanelValor), 3, 0);
    gv->addWidget(edtpDesconto, 3, 1);
    gv->addWidget(edtvDesconto, 3, 2);
    gv->addWidget(new QLabel(QStringLiteral("Vendedor:"), PanelValor), 4, 0);
    edtVendedor = new QLineEdit(PanelValor);
    edtVendedor->setObjectName(QStringLiteral("edtVendedor"));
    edtVendedor->setReadOnly(true);
    gv->addWidget(edtVendedor, 4, 1, 1, 2);
    btnVendedor = new QPushButton(QStringLiteral("..."), PanelValor);
    btnVendedor->setObjectName(QStringLiteral("btnVendedor"));
    btnVendedor->setAutoDefault(false);
    gv->addWidget(btnVendedor, 4, 3);
    layout->addWidget(PanelValor);

    // Cash panel.
    PanelAVista = new QFrame(this);
    PanelAVista->setObjectName(QStringLiteral("PanelAVista"));
    auto *ga = new QGridLayout(PanelAVista);
    ga->addWidget(new QLabel(QStringLiteral("A VISTA:"), PanelAVista), 0, 0);
    labelAVista = new QLabel(QStringLiteral("0,00"), PanelAVista);
    labelAVista->setObjectName(QStringLiteral("labelAVista"));
    ga->addWidget(labelAVista, 0, 1);
    for (int i = 0; i < F::QtdeCaixas; ++i) {
        auto *l = new QLabel(PanelAVista);
        l->setObjectName(QStringLiteral("lFormaPag%1").arg(i + 1));
        auto *e = UfrmFinalizaVendaBalcao_Caixa(PanelAVista, QStringLiteral("edtValRec%1").arg(i + 1));
        lFormaPag[size_t(i)] = l;
        edtValRec[size_t(i)] = e;
        const int coluna = i < 5 ? 0 : 2;
        ga->addWidget(l, 1 + i % 5, coluna);
        ga->addWidget(e, 1 + i % 5, coluna + 1);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this,
                [this, i](const QString &t) { GuardHandler(this, "edtValRecChange", [&] { caixaEditada(i, t); }); });
    }
    lblMsgCredito = new QLabel(QStringLiteral("Crédito disponível R$ 0,00"), PanelAVista);
    lblMsgCredito->setObjectName(QStringLiteral("lblMsgCredito"));
    edtValCredito = UfrmFinalizaVendaBalcao_Caixa(PanelAVista, QStringLiteral("edtValCredito"));
    edtValCredito->setText(QStringLiteral("0,00"));
    edtValCredito->installEventFilter(this);
    connect(edtValCredito, &QLineEdit::textEdited, this, [this](const QString &t) {
        GuardHandler(this, "edtValCreditoChange", [&] { caixaEditada(F::cxCredito, t); });
    });
    ga->addWidget(lblMsgCredito, 6, 0, 1, 2);
    ga->addWidget(edtValCredito, 6, 3);
    layout->addWidget(PanelAVista);

    // Term panel.
    PanelPrazo = new QFrame(this);
    PanelPrazo->setObjectName(QStringLiteral("PanelPrazo"));
    auto *gp = new QGridLayout(PanelPrazo);
    gp->addWidget(new QLabel(QStringLiteral("A PRAZO:"), PanelPrazo), 0, 0);
    LabelAprazo = new QLabel(QStringLiteral("0,00"), PanelPrazo);
    LabelAprazo->setObjectName(QStringLiteral("LabelAprazo"));
    gp->addWidget(LabelAprazo, 0, 1);
    gp->addWidget(new QLabel(QStringLiteral("Tipo Pagamento"), PanelPrazo), 1, 0);
    gp->addWidget(new QLabel(QStringLiteral("Qtde. Parc."), PanelPrazo), 1, 1);
    gp->addWidget(new QLabel(QStringLiteral("Valor"), PanelPrazo), 1, 2);
    gp->addWidget(new QLabel(QStringLiteral("Data Pagamento"), PanelPrazo), 1, 3);
    for (int n = 0; n < F::QtdePrazos; ++n) {
        auto *cb = new QComboBox(PanelPrazo);
        cb->setObjectName(QStringLiteral("cbTipoPG%1").arg(n + 1));
        auto *se = new QSpinBox(PanelPrazo);
        se->setObjectName(QStringLiteral("seQtde%1").arg(n + 1));
        se->setRange(1, 99);
        auto *v = UfrmFinalizaVendaBalcao_Caixa(PanelPrazo, QStringLiteral("edtValPrazo%1").arg(n + 1));
        auto *d = new TDateEditEx(PanelPrazo);
        d->setObjectName(QStringLiteral("dtpVencimento%1").arg(n + 1));
        cbTipoPG[size_t(n)] = cb;
        seQtde[size_t(n)] = se;
        edtValPrazo[size_t(n)] = v;
        dtpVencimento[size_t(n)] = d;
        gp->addWidget(cb, 2 + n, 0);
        gp->addWidget(se, 2 + n, 1);
        gp->addWidget(v, 2 + n, 2);
        gp->addWidget(d, 2 + n, 3);
        v->installEventFilter(this);
        connect(v, &QLineEdit::textEdited, this, [this, n](const QString &t) {
            GuardHandler(this, "edtValPrazoChange", [&] { caixaEditada(F::cxPrazo1 + n, t); });
        });
    }
    cbImprimirPromissoria = new QCheckBox(QStringLiteral("Imprimir promissória"), PanelPrazo);
    cbImprimirPromissoria->setObjectName(QStringLiteral("cbImprimirPromissoria"));
    gp->addWidget(cbImprimirPromissoria, 5, 0, 1, 2);
    layout->addWidget(PanelPrazo);

    // Bottom bar.
    auto *barra = new QHBoxLayout;
    barra->addWidget(new QLabel(QStringLiteral("TOTAL:"), this));
    edtTotal = new QLineEdit(QStringLiteral("0,00"), this);
    edtTotal->setObjectName(QStringLiteral("edtTotal"));
    edtTotal->setReadOnly(true);
    barra->addWidget(edtTotal);
    barra->addWidget(new QLabel(QStringLiteral("TROCO:"), this));
    edtTroco = new QLineEdit(QStringLiteral("0,00"), this);
    edtTroco->setObjectName(QStringLiteral("edtTroco"));
    edtTroco->setReadOnly(true);
    barra->addWidget(edtTroco);
    BtnPagar = new QPushButton(QStringLiteral("F12 PAGAR"), this);
    BtnPagar->setObjectName(QStringLiteral("BtnPagar"));
    BtnPagar->setToolTip(QStringLiteral("Finaliza Cupom"));
    BtnPagar->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("CANCELAR"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Cancela cupom"));
    BtnCancel->setAutoDefault(false);
    barra->addWidget(BtnPagar);
    barra->addWidget(BtnCancel);
    layout->addLayout(barra);

    for (QLineEdit *e : {edtpAcrescimo, edtvAcrescimo, edtpDesconto, edtvDesconto}) {
        e->installEventFilter(this);
    }
    connect(BtnPagar, &QPushButton::clicked, this, [this] { BtnPagarClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(btnVendedor, &QPushButton::clicked, this,
            Protegido(this, "btnVendedorClick", [this] { btnVendedorClick(); }));
}

void TfrmFinalizaVendaBalcao::SetVenda(TVenda *venda)
{
    fVenda = venda;
    F &f = *fFinaliza;
    f.IdEntregador = IdEntregador;
    f.PercentTaxa = PercentTaxa;
    f.ValorTaxa = ValorTaxa;
    f.TaxaServico = TaxaServico;
    f.TipoComissao = TipoComissao;
    f.MFe = MFe;
    f.SetVenda(*venda);
    TVendaDto &v = *venda->GetDados();
    if (v.Vendedor && v.Vendedor->Idpessoa() > 0) {
        btnVendedor->setEnabled(false);
        edtVendedor->setText(QLatin1Char('[') + QString::number(v.Vendedor->Idpessoa()) + QStringLiteral("] ") +
                             v.Vendedor->Razaosocial);
    } else {
        btnVendedor->setEnabled(true);
        edtVendedor->clear();
    }
    // What the sale enables the operator's rights may still close.
    m_uc->AplicarDireitos();
    const bool temCliente = v.Cliente && v.Cliente->Idpessoa() > 0;
    cbImprimirPromissoria->setEnabled(temCliente);
    for (int i = 0; i < F::QtdeCaixas; ++i) {
        QString texto = QStringLiteral("-------------------------");
        if (i < f.QtdeCaixasUsadas()) {
            texto = (QLatin1Char('F') + QString::number(i + 1) + QLatin1Char(':')).leftJustified(5, QLatin1Char(' ')) +
                    f.Tipos().Items(i)->Descricao();
        }
        lFormaPag[size_t(i)]->setText(texto);
    }
    for (int n = 0; n < F::QtdePrazos; ++n) {
        QComboBox *cb = cbTipoPG[size_t(n)];
        cb->clear();
        for (int t : std::as_const(f.TiposPrazo)) {
            const TFormaPgtoDto &tipo = *f.Tipos().Items(t);
            cb->addItem(QLatin1Char('[') + tipo.CodTipoPg() + QStringLiteral("] ") + tipo.Descricao(), t);
        }
        dtpVencimento[size_t(n)]->SetDate(QDate::currentDate());
        seQtde[size_t(n)]->setValue(1);
    }
    const bool credito = f.vCreditoDisp > Currency();
    if (temCliente) {
        lblMsgCredito->setText(QStringLiteral("Crédito disponível ") + F::Moeda(f.vCreditoDisp));
    }
    lblMsgCredito->setVisible(credito);
    edtValCredito->setVisible(credito);
    PanelAVista->setFixedHeight(credito ? 210 : 172);
    setFixedHeight(credito ? 617 : 579);
    mostrar();
}

void TfrmFinalizaVendaBalcao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado) {
        return;
    }
    m_mostrado = true;
    try {
        fFinaliza->bDeliveryVFPe = CfgBool(*fConector, Cfg::SAT_DeliveryVFPe);
        cbImprimirPromissoria->setChecked(CfgBool(*fConector, Cfg::vendas_habilitarPromissoria));
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    edtValRec[0]->setFocus();
    edtValRec[0]->selectAll();
}

void TfrmFinalizaVendaBalcao::mostrar(const QLineEdit *exceto)
{
    const F &f = *fFinaliza;
    auto texto = [exceto](QLineEdit *e, const QString &t) {
        if (e != exceto && e->text() != t) {
            e->setText(t);
        }
    };
    for (int i = 0; i < F::QtdeCaixas; ++i) {
        QLineEdit *e = edtValRec[size_t(i)];
        texto(e, f.ValRec[size_t(i)]);
        e->setEnabled(i < f.QtdeCaixasUsadas());
    }
    texto(edtValCredito, f.ValCredito);
    for (int n = 0; n < F::QtdePrazos; ++n) {
        const F::TPrazo &p = f.Prazo[size_t(n)];
        texto(edtValPrazo[size_t(n)], p.Valor);
        for (QWidget *w :
             {static_cast<QWidget *>(cbTipoPG[size_t(n)]), static_cast<QWidget *>(seQtde[size_t(n)]),
              static_cast<QWidget *>(edtValPrazo[size_t(n)]), static_cast<QWidget *>(dtpVencimento[size_t(n)])}) {
            w->setEnabled(p.Habilitado);
        }
        if (cbTipoPG[size_t(n)]->currentIndex() != p.Tipo) {
            cbTipoPG[size_t(n)]->setCurrentIndex(p.Tipo);
        }
    }
    texto(edtpAcrescimo, f.pAcrescimo);
    texto(edtvAcrescimo, f.vAcrescimo);
    texto(edtpDesconto, f.pDesconto);
    texto(edtvDesconto, f.vDesconto);
    LabelValor->setText(UfrmFinalizaVendaBalcao_Numero(f.TotalVenda()));
    labelAVista->setText(UfrmFinalizaVendaBalcao_Numero(f.avista + f.vCredito));
    LabelAprazo->setText(UfrmFinalizaVendaBalcao_Numero(f.aPrazo));
    edtTotal->setText(UfrmFinalizaVendaBalcao_Numero(f.Total));
    edtTroco->setText(UfrmFinalizaVendaBalcao_Numero(f.Troco));
    QPalette pal = edtTroco->palette();
    pal.setColor(QPalette::Text, f.Troco < Currency()   ? QColor(Qt::red)
                                 : f.Troco > Currency() ? QColor(Qt::blue)
                                                        : QColor(Qt::black));
    edtTroco->setPalette(pal);
}

void TfrmFinalizaVendaBalcao::lerPrazos()
{
    F &f = *fFinaliza;
    for (int n = 0; n < F::QtdePrazos; ++n) {
        F::TPrazo &p = f.Prazo[size_t(n)];
        p.Tipo = cbTipoPG[size_t(n)]->currentIndex();
        p.Qtde = seQtde[size_t(n)]->value();
        p.Vencimento = dtpVencimento[size_t(n)]->date();
    }
    f.ImprimirPromissoria = cbImprimirPromissoria->isChecked();
}

int TfrmFinalizaVendaBalcao::caixaDe(const QObject *w) const
{
    for (int i = 0; i < F::QtdeCaixas; ++i) {
        if (edtValRec[size_t(i)] == w) {
            return i;
        }
    }
    if (w == edtValCredito) {
        return F::cxCredito;
    }
    for (int n = 0; n < F::QtdePrazos; ++n) {
        if (edtValPrazo[size_t(n)] == w) {
            return F::cxPrazo1 + n;
        }
    }
    return F::cxNenhuma;
}

void TfrmFinalizaVendaBalcao::caixaEditada(int caixa, const QString &texto)
{
    F &f = *fFinaliza;
    lerPrazos();
    QLineEdit *editada = nullptr;
    if (caixa >= F::cxPrazo1) {
        f.Prazo[size_t(caixa - F::cxPrazo1)].Valor = texto;
        editada = edtValPrazo[size_t(caixa - F::cxPrazo1)];
        f.AtualizaTotais(caixa);
    } else {
        if (caixa == F::cxCredito) {
            f.ValCredito = texto;
            editada = edtValCredito;
        } else {
            f.ValRec[size_t(caixa)] = texto;
            editada = edtValRec[size_t(caixa)];
            if (caixa == F::cxValRec1) {
                f.DigitadoValRec1();
            }
        }
        f.AlteradaCaixa(caixa);
    }
    mostrar(editada);
}

void TfrmFinalizaVendaBalcao::caixaSaiu(QLineEdit *caixa)
{
    F &f = *fFinaliza;
    lerPrazos();
    if (caixa == edtpAcrescimo || caixa == edtvAcrescimo || caixa == edtpDesconto || caixa == edtvDesconto) {
        f.pAcrescimo = edtpAcrescimo->text();
        f.vAcrescimo = edtvAcrescimo->text();
        f.pDesconto = edtpDesconto->text();
        f.vDesconto = edtvDesconto->text();
        const F::TCampoAD campo = caixa == edtpAcrescimo   ? F::adPAcrescimo
                                  : caixa == edtvAcrescimo ? F::adVAcrescimo
                                  : caixa == edtpDesconto  ? F::adPDesconto
                                                           : F::adVDesconto;
        try {
            f.SairAcrescimoDesconto(campo, windowTitle());
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
            return;
        }
        mostrar();
        return;
    }
    const int n = caixaDe(caixa);
    if (n == F::cxNenhuma || caixa->text().trimmed() == QLatin1String("*")) {
        return;
    }
    // A box left shows its amount with two decimals.
    const QString dois = F::Texto2(F::ValorCaixa(caixa->text()));
    if (n >= F::cxPrazo1) {
        f.Prazo[size_t(n - F::cxPrazo1)].Valor = dois;
        f.SaiuPrazo(n - F::cxPrazo1);
    } else if (n == F::cxCredito) {
        f.ValCredito = dois;
    } else {
        f.ValRec[size_t(n)] = dois;
    }
    mostrar();
}

void TfrmFinalizaVendaBalcao::aplicarModo()
{
    const F &f = *fFinaliza;
    const bool editar = f.Modo != F::mSomenteRepetir;
    PanelValor->setEnabled(editar);
    PanelAVista->setEnabled(editar);
    PanelPrazo->setEnabled(editar);
    for (int i = 0; i < F::QtdeCaixas; ++i) {
        const bool bloqueada = f.CaixaBloqueada(i);
        edtValRec[size_t(i)]->setReadOnly(bloqueada);
        edtValRec[size_t(i)]->setStyleSheet(bloqueada ? QStringLiteral("background-color: #f0f0f0;") : QString());
    }
    for (int n = 0; n < F::QtdePrazos; ++n) {
        if (f.CaixaBloqueada(F::cxPrazo1 + n)) {
            edtValPrazo[size_t(n)]->setReadOnly(true);
            edtValPrazo[size_t(n)]->setStyleSheet(QStringLiteral("background-color: #f0f0f0;"));
            cbTipoPG[size_t(n)]->setEnabled(false);
            seQtde[size_t(n)]->setEnabled(false);
            dtpVencimento[size_t(n)]->setEnabled(false);
        }
    }
}

void TfrmFinalizaVendaBalcao::BtnPagarClick()
{
    if (!BtnPagar->isEnabled() || !fVenda) {
        return;
    }
    lerPrazos();
    BtnPagar->setFocus();
    F::TFimConfirmacao fim = F::fcAberto;
    try {
        fim = fFinaliza->Confirmar(windowTitle());
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()), windowTitle(), MsgFlags::Error);
    }
    mostrar();
    switch (fim) {
    case F::fcOk:
        accept();
        return;
    case F::fcCancelado:
        reject();
        return;
    case F::fcAbertoFocoValRec1:
        edtValRec[0]->setFocus();
        break;
    case F::fcAberto:
        break;
    }
    aplicarModo();
    if (fFinaliza->Modo != F::mSomenteRepetir) {
        mostrar();
    }
}

void TfrmFinalizaVendaBalcao::BtnCancelClick()
{
    try {
        fFinaliza->Cancelar(windowTitle());
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    reject();
}

void RegistrarDireitosFinalizaVendaBalcao()
{
    TUserControl::RegistrarDireitoExtra({QStringLiteral("frmFinalizaVendaBalcao"), QStringLiteral("btnVendedor"),
                                         QStringLiteral("Vendedor"), QStringLiteral("Finalizar Venda Balcão")});
}

void TfrmFinalizaVendaBalcao::btnVendedorClick()
{
    TlstAuxiliar busca(this, *fConector);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Vendedores"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT idPessoa AS `ID`, razaoSocial AS `Nome`, comissaoVenda AS `Comissão`"),
        QStringLiteral("FROM pessoas"), QStringLiteral("WHERE tpVendedor = 'S'"),
        QStringLiteral("  AND (idPessoa LIKE '%%' OR razaoSocial LIKE '%%')"), QStringLiteral("ORDER BY razaoSocial")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    if (r != QDialog::Accepted || !busca.zrqAuxiliar->Active() || busca.zrqAuxiliar->IsEmpty()) {
        return;
    }
    const int id = busca.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsInteger();
    edtVendedor->setText(QLatin1Char('[') + QString::number(id) + QStringLiteral("] ") +
                         busca.zrqAuxiliar->FieldByName(QStringLiteral("Nome"))->AsString());
    if (fVenda && fVenda->GetDados()->Vendedor) {
        fVenda->GetDados()->Vendedor->SetIdpessoa(id);
    }
}

void TfrmFinalizaVendaBalcao::teclaEnter()
{
    lerPrazos();
    if (fFinaliza->PodeConfirmarComEnter()) {
        BtnPagarClick();
    } else {
        focusNextChild();
    }
}

void TfrmFinalizaVendaBalcao::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F10) {
        QLineEdit *e = edtValRec[size_t(k - Qt::Key_F1)];
        if (e->isEnabled()) {
            e->setFocus();
            e->selectAll();
        }
        return;
    }
    switch (k) {
    case Qt::Key_F12:
        BtnPagarClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        teclaEnter();
        return;
    case Qt::Key_Escape:
        BtnCancel->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TfrmFinalizaVendaBalcao::eventFilter(QObject *watched, QEvent *event)
{
    auto *caixa = qobject_cast<QLineEdit *>(watched);
    if (caixa) {
        if (event->type() == QEvent::FocusOut) {
            GuardHandler(this, "Exit", [&] { caixaSaiu(caixa); });
        } else if (event->type() == QEvent::FocusIn && caixaDe(caixa) != F::cxNenhuma) {
            QMetaObject::invokeMethod(caixa, &QLineEdit::selectAll, Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyPress) {
            auto *tecla = static_cast<QKeyEvent *>(event);
            const int k = tecla->key();
            if ((k >= Qt::Key_F1 && k <= Qt::Key_F12) || k == Qt::Key_Return || k == Qt::Key_Enter ||
                k == Qt::Key_Escape) {
                keyPressEvent(tecla);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
