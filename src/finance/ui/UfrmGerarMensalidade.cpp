/*
 * Asks for a competence month, an account plan and a payment type, and runs TGeracaoMensalidade
 * with them in one transaction. The combo lists load on the first show through FormShow, not in
 * the constructor. After a successful run a single message confirms it and adds the skipped
 * accounts, if there are some.
 */
#include "finance/ui/UfrmGerarMensalidade.h"

#include "core/Exception.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "finance/ContasContrato.h"
#include "finance/UFinanceiro.h"
#include "finance/ui/CombosFinanceiro.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGeracaoMensalidade::TfrmGeracaoMensalidade(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGeracaoMensalidade"));
    setWindowTitle(QStringLiteral("Geração de Mensalidade"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    v->addLayout(form);
    cbCompetencia = CombosFinanceiro_Combo(form, "cbCompetencia", QStringLiteral("Mês de competência"));
    cbCompetencia->SetAutoDrop(false);
    cbPlanoContas = CombosFinanceiro_Combo(form, "cbPlanoContas", QStringLiteral("Plano de contas do caixa"));
    cbTipoPG = CombosFinanceiro_Combo(form, "cbTipoPG", QStringLiteral("Cód. Tipo Pagamento"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    v->addWidget(ProgressBar);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnGerar = new QPushButton(QStringLiteral("Gerar"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnGerar->setToolTip(QStringLiteral("Salvar e Sair"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    botoes->addWidget(btnGerar);
    botoes->addWidget(btnSair);
    v->addLayout(botoes);
    // The size is frozen after the last row and button are in the layout, so the hint covers them.
    setFixedSize(sizeHint());
    connect(btnGerar, &QPushButton::clicked, this, &TfrmGeracaoMensalidade::btnGerarClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGeracaoMensalidade::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_mostrado) {
        // Set before FormShow runs, so later show events keep the operator's choices and a failed
        // load is not tried again by itself.
        m_mostrado = true;
        FormShow();
    }
}

// Can also be called directly to reload the lists, since the first-show test sits in showEvent. A
// database error is reported here and does not escape into Qt's event handling.
void TfrmGeracaoMensalidade::FormShow()
{
    try {
        CombosFinanceiro_CarregarContrato(cbCompetencia, cbPlanoContas, cbTipoPG);
        ProgressBar->setValue(0);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmGeracaoMensalidade::btnGerarClick()
{
    // An incomplete choice ends the click here, before a transaction is opened.
    if (!CombosFinanceiro_EscolhasContrato(windowTitle(), cbPlanoContas, cbTipoPG)) {
        return;
    }
    TResultadoContrato resultado;
    const bool gravado = CombosFinanceiro_Transacao(windowTitle(), [&] {
        // A new generator is built for each run inside the block, so no state carries over from an
        // earlier click.
        TGeracaoMensalidade g(DM1);
        g.Competencia = cbCompetencia->currentText();
        g.CodContasCaixa = CombosFinanceiro_Codigo(cbPlanoContas);
        g.CodTipoPg = CombosFinanceiro_Codigo(cbTipoPG);
        g.IdOperador = IdOperadorLogado.toInt();
        g.Progresso = CombosFinanceiro_Progresso(ProgressBar);
        // Copied out by reference capture because the generator is gone when the block ends.
        resultado = g.Gerar();
    });
    // Without a stored run, neither the success text nor the skipped list may appear.
    if (!gravado) {
        return;
    }
    QString mensagem = QStringLiteral("Mensalidades geradas com Sucesso.");
    // Skipped accounts do not make the run a failure; they are added on a new line below the
    // success text.
    if (!resultado.Ignoradas.isEmpty()) {
        mensagem += QStringLiteral("\r\n") + MensagemIgnoradas(resultado);
    }
    ShowMessageBox(mensagem, windowTitle(), MsgFlags::Information);
}
