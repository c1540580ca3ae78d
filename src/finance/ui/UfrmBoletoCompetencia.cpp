/*
 * Adds a month picker to the boleto dialog and turns the picked month into the selection of the
 * emission. The constructor fills the picker, showEvent picks a bank account on the first show,
 * and Configurar writes the choices into the emission object.
 */
#include "finance/ui/UfrmBoletoCompetencia.h"

#include "core/ui/ComboBoxEx2.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

TfrmBoletoCompetencia::TfrmBoletoCompetencia(TConexao &conexao, QWidget *parent)
    : TrptBoleto(conexao, QStringLiteral("Imprimir Boletos  Competência"), parent)
{
    m_extra->layout()->addWidget(new QLabel(QStringLiteral("Mês de competência"), m_extra));
    cbCompetencia = new TComboBoxEx2(m_extra);
    cbCompetencia->setObjectName(QStringLiteral("cbCompetencia"));
    cbCompetencia->SetItems(Meses(QDate::currentDate()));
    // Meses returns twelve entries, so index 0 exists: January of the current year, whatever
    // today's month is.
    cbCompetencia->setCurrentIndex(0);
    m_extra->layout()->addWidget(cbCompetencia);
    BtnCancel->setText(QStringLiteral("Sair"));
}

QStringList TfrmBoletoCompetencia::Meses(const QDate &hoje)
{
    QStringList meses;
    for (int m = 1; m <= 12; ++m) {
        // Both parts are zero-padded, so March 2025 gives "03/2025".
        meses << QStringLiteral("%1/%2").arg(m, 2, 10, QLatin1Char('0')).arg(hoje.year(), 4, 10, QLatin1Char('0'));
    }
    return meses;
}

void TfrmBoletoCompetencia::showEvent(QShowEvent *event)
{
    TrptBoleto::showEvent(event);
    // The first bank account is chosen once the list is filled.
    if (!m_bancoEscolhido) {
        // Set once, so showing the dialog again keeps the bank account the user has chosen since.
        m_bancoEscolhido = true;
        if (cbBanco->count() > 0) {
            cbBanco->setCurrentIndex(0);
        }
    }
}

void TfrmBoletoCompetencia::Configurar(TEmissaoBoleto &e)
{
    e.Selecao = TEmissaoBoleto::sCompetencia;
    e.MesCompetencia = cbCompetencia->currentIndex() < 0 ? QString() : cbCompetencia->currentText();
    e.Layout = lFaturaDetal;
}
