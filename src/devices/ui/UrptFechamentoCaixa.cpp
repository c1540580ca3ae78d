/*
 * Prints the closing report of one register session picked in a lookup. The lookup leaves the
 * session's id in brackets in edtCaixa, and printing reads it back from that text. TControleCaixa
 * turns the id into report lines kept in m_linhas, and the report fetches its rows from there
 * through callbacks set up in the constructor. The lines must therefore be loaded before the
 * report is prepared and shown.
 */
#include "devices/ui/UrptFechamentoCaixa.h"

#include "core/ui/EditEx.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

TrptFechamentoCaixa::TrptFechamentoCaixa(QWidget *parent) : TrptFiltrado(QStringList(), parent)
{
    setObjectName(QStringLiteral("rptFechamentoCaixa"));
    setWindowTitle(QStringLiteral("Fechamento do Caixa"));

    edtCaixa = new TEditEx(PanelForm);
    edtCaixa->setObjectName(QStringLiteral("edtCaixa"));
    edtCaixa->SetReadOnlyEx(true);
    edtCaixa->setMinimumWidth(320);
    btnBuscarCaixa = new QPushButton(QStringLiteral(". . ."), PanelForm);
    btnBuscarCaixa->setObjectName(QStringLiteral("btnBuscarCaixa"));
    btnBuscarCaixa->setAutoDefault(false);
    auto *linha = new QHBoxLayout;
    linha->addWidget(edtCaixa, 1);
    linha->addWidget(btnBuscarCaixa);
    lyFiltros->addRow(QStringLiteral("Selecione a abertura do caixa"), linha);
    // Errors from the lookup's query are shown here, since an exception must not leave a slot
    // called by Qt.
    connect(btnBuscarCaixa, &QPushButton::clicked, this, [this] {
        try {
            btnBuscarCaixaClick();
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        }
    });

    // One fixed-pitch memo of report lines stretched over the pages.
    QuickRep.Titulo = QStringLiteral("Fechamento do Caixa");
    QuickRep.Summary = false;
    QuickRep.FonteDetalhe = QStringLiteral("DejaVu Sans Mono");
    QuickRep.TamanhoFonteDetalhe = 12;
    QuickRep.AddColumn(QString(), 190, QStringLiteral("linha"));
    // Both callbacks read m_linhas when they are called, so the rows are set up once and follow
    // each new print. A row outside the list gives an empty value, and the column name is ignored
    // because there is a single column.
    QuickRep.SetRows(std::make_unique<TFuncRows>([this] { return int(m_linhas.size()); },
                                                 [this](int row, const QString &) -> QVariant {
                                                     return row >= 0 && row < m_linhas.size() ? m_linhas[row]
                                                                                              : QVariant();
                                                 }));
}

// Without the data module there is no connection to query, so the click does nothing. A cancelled
// or empty lookup keeps the session chosen before.
void TrptFechamentoCaixa::btnBuscarCaixaClick()
{
    if (!DM1) {
        return;
    }
    TlstAuxiliar busca(this, *DM1->ZConnection);
    busca.setWindowTitle(QStringLiteral("Aberturas de Caixa"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT eo.idEntradaOperador AS ID, cx.idCaixa AS `Cód. Caixa`, cx.descricao AS Caixa,"),
        QStringLiteral(
            "  CONCAT(DATE_FORMAT(eo.dtHrEntrada, '%d/%m/%y %H:%i:%s'), ' ', COALESCE(ao1.nomeExibicao, '')) "
            "AS Abertura,"),
        QStringLiteral("  CONCAT(DATE_FORMAT(eo.dtHrSaida, '%d/%m/%y %H:%i:%s'), ' ', COALESCE(ao2.nomeExibicao, '')) "
                       "AS Fechamento"),
        QStringLiteral("FROM entrada_operadores eo"), QStringLiteral("JOIN caixas cx ON(cx.idCaixa = eo.idCaixa)"),
        QStringLiteral("LEFT JOIN acesso_operadores ao1 ON(ao1.idOperador = eo.idOprAbertura)"),
        QStringLiteral("LEFT JOIN acesso_operadores ao2 ON(ao2.idOperador = eo.idOprFechamento)"),
        QStringLiteral("WHERE (eo.idEntradaOperador LIKE '%%' OR cx.descricao LIKE '%%' OR eo.dtHrEntrada LIKE '%%'"),
        QStringLiteral("  OR eo.dtHrSaida LIKE '%%' OR ao1.nomeExibicao LIKE '%%' OR ao2.nomeExibicao LIKE '%%')"),
        QStringLiteral("ORDER BY eo.dtHrEntrada DESC")});
    busca.Open();
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    if (r != QDialog::Accepted || !busca.zrqAuxiliar->Active() || busca.zrqAuxiliar->IsEmpty()) {
        return;
    }
    // The id goes first in brackets: session 12 of a register named Loja becomes "[12] Loja".
    // BtnPrintClick depends on this form, so a change here must be made there as well.
    edtCaixa->setText(QLatin1Char('[') + busca.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsString() +
                      QStringLiteral("] ") + busca.zrqAuxiliar->FieldByName(QStringLiteral("Caixa"))->AsString());
}

void TrptFechamentoCaixa::BtnPrintClick()
{
    if (edtCaixa->text().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Informe a abertura do caixa."), windowTitle(), MsgFlags::Error);
        return;
    }
    // Override cursors are stacked, so this one needs its own restore on the normal path and on
    // the error path, or the wait cursor would stay on after the report.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The previous lines are replaced only when the call succeeds; if it throws, the
        // assignment does not happen and no preview opens.
        m_linhas = TControleCaixa::GetInstance()->ImprimirCaixa(BracketCode(edtCaixa->text()).toInt(), SistemaOrigem,
                                                                TControleCaixa::TTipoImpressao::tiA4);
        QApplication::restoreOverrideCursor();
    } catch (const Exception &e) {
        QApplication::restoreOverrideCursor();
        // Thrown again with the report's title in front, after the cursor is restored, so the
        // caller gets both the context and the original message.
        throw Exception(QStringLiteral("Erro ao Imprimir Relatório ") + windowTitle() + QStringLiteral(".\r") +
                        e.message());
    }
    // Comes after m_linhas is filled, because the row callbacks count and read that list.
    QuickRepBeforePrint();
    PrintReport(QuickRep, this, windowTitle(), true);
}
