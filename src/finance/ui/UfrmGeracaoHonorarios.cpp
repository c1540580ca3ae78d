#include "finance/ui/UfrmGeracaoHonorarios.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "finance/ContasContrato.h"
#include "finance/UFinanceiro.h"
#include "finance/ui/CombosFinanceiro.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

TfrmGeracaoContasContrato::TfrmGeracaoContasContrato(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGeracaoContasContrato"));
    setWindowTitle(QStringLiteral("Geração de Honorários"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    v->addLayout(form);

    mcVencimento = new QCalendarWidget(this);
    mcVencimento->setObjectName(QStringLiteral("mcVencimento"));
    form->addRow(QStringLiteral("Vencimento"), mcVencimento);
    cbCompetencia = CombosFinanceiro_Combo(form, "cbCompetencia", QStringLiteral("Mês de competência"));
    cbCompetencia->SetAutoDrop(false);
    cbPlanoContas = CombosFinanceiro_Combo(form, "cbPlanoContas", QStringLiteral("Plano de contas do caixa"));
    cbTipoPG = CombosFinanceiro_Combo(form, "cbTipoPG", QStringLiteral("Cód. Tipo Pagamento"));
    edtAdicional = new QLineEdit(this);
    edtAdicional->setObjectName(QStringLiteral("edtAdicional"));
    // Five characters hold a percentage such as 12,50 but not 100,00, which has six.
    edtAdicional->setMaxLength(5);
    form->addRow(QStringLiteral("Adicional %"), edtAdicional);
    edtDescAdicional = new QLineEdit(this);
    edtDescAdicional->setObjectName(QStringLiteral("edtDescAdicional"));
    edtDescAdicional->setMaxLength(50);
    form->addRow(QStringLiteral("Descriminação do Adicional"), edtDescAdicional);
    edtLinha000 = new QLineEdit(this);
    edtLinha000->setObjectName(QStringLiteral("edtLinha000"));
    edtLinha000->setMaxLength(500);
    form->addRow(QStringLiteral("Linha 000(histórico)"), edtLinha000);
    cbAnexarContas = new QCheckBox(QStringLiteral("Anexar Contas Pendentes"), this);
    cbAnexarContas->setObjectName(QStringLiteral("cbAnexarContas"));
    cbAnexarContas->setToolTip(QStringLiteral("Somente Contas do Mês de Competência"));
    form->addRow(QString(), cbAnexarContas);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    v->addWidget(ProgressBar);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnGerar = new QPushButton(QStringLiteral("Gerar"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    botoes->addWidget(btnGerar);
    v->addLayout(botoes);
    // Has to follow the last addLayout, because the size hint counts only what the layout already
    // holds.
    setFixedSize(sizeHint());
    connect(btnGerar, &QPushButton::clicked, this, &TfrmGeracaoContasContrato::btnGerarClick);
}

void TfrmGeracaoContasContrato::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado) {
        return;
    }
    // Set before loading, so a load that fails is reported once and not repeated on a later show.
    m_mostrado = true;
    try {
        CombosFinanceiro_CarregarContrato(cbCompetencia, cbPlanoContas, cbTipoPG);
        mcVencimento->setSelectedDate(QDate::currentDate());
        edtLinha000->setText(CfgText(*DM1->ZConnection, Cfg::SCON_Linha000));
        ProgressBar->setValue(0);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmGeracaoContasContrato::btnGerarClick()
{
    if (!CombosFinanceiro_EscolhasContrato(windowTitle(), cbPlanoContas, cbTipoPG)) {
        return;
    }
    bool ok = false;
    // The additional is optional: text that does not parse becomes a zero percentage and the run
    // goes on.
    Currency adicional = Currency::fromBrazilian(edtAdicional->text().trimmed(), &ok);
    if (!ok) {
        adicional = Currency();
    }
    TResultadoContrato resultado;
    // The lambda fills resultado by reference, so its contents count only when gravado is true.
    const bool gravado = CombosFinanceiro_Transacao(windowTitle(), [&] {
        TConexao &conexao = *DM1->ZConnection;
        // The text of line 000 as shown here is the one the run uses, and it is kept for the next.
        if (edtLinha000->text() != CfgText(conexao, Cfg::SCON_Linha000)) {
            SetCfgText(conexao, Cfg::SCON_Linha000, edtLinha000->text(), false);
        }
        TGeracaoHonorarios g(DM1);
        g.Competencia = cbCompetencia->currentText();
        g.Vencimento = mcVencimento->selectedDate();
        g.CodContasCaixa = CombosFinanceiro_Codigo(cbPlanoContas);
        g.CodTipoPg = CombosFinanceiro_Codigo(cbTipoPG);
        // Three decimals are kept: 2,375 typed in the field reaches the generator as 2.375.
        g.PerAdicional = adicional.rounded(3);
        g.DescAdicional = edtDescAdicional->text();
        g.AnexarContas = cbAnexarContas->isChecked();
        g.IdOperador = IdOperadorLogado.toInt();
        g.Progresso = CombosFinanceiro_Progresso(ProgressBar);
        resultado = g.Gerar();
    });
    // A run that skipped nothing ends without a message; skipped accounts are listed only once the
    // run is stored.
    if (gravado && !resultado.Ignoradas.isEmpty()) {
        ShowMessageBox(MensagemIgnoradas(resultado), windowTitle(), MsgFlags::Information);
    }
}
