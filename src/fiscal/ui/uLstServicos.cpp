/*
 * Shows the service documents of one direction in a grid, coloured by their RPS status, and
 * handles filtering, deleting and printing them. The constructor builds the filter panel and puts
 * its own handlers on the print and delete buttons; FormCreate then fills in the dates and
 * situations, and FormShow runs the first query. Grid, delegate and handlers share the one data
 * set returned by ZQMestre(), so a new filter changes what they all see. Deleting checks for RPS
 * numbers before the base class may act, and printing goes through TControleNfse and then TrptNfse
 * on the same connection.
 */
#include "fiscal/ui/uLstServicos.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "fiscal/RegrasServicos.h"
#include "fiscal/uControleNfse.h"
#include "fiscal/ui/uFmdServicos.h"
#include "fiscal/ui/uRptNfse.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyledItemDelegate>

namespace {

// A sent document in blue, a received one in green, a cancelled one struck out.
class uLstServicos_Aparencia : public QStyledItemDelegate
{
public:
    uLstServicos_Aparencia(QObject *parent, TDataSet *query) : QStyledItemDelegate(parent), m_query(query) {}

protected:
    void initStyleOption(QStyleOptionViewItem *o, const QModelIndex &index) const override
    {
        // The base call fills the palette and font from the model, so it has to come first;
        // afterwards it would overwrite the colours set below.
        QStyledItemDelegate::initStyleOption(o, index);
        // The grid row is used directly as the record number, so rows beyond RecordCount, or a
        // closed or destroyed query, keep the plain style.
        if (!m_query || !m_query->Active() || index.row() >= m_query->RecordCount()) {
            return;
        }
        const TField *st = m_query->FindField(QStringLiteral("statusRps"));
        const TField *ca = m_query->FindField(QStringLiteral("cancelado"));
        const QString s = st ? m_query->RowValue(index.row(), st).toString() : QString();
        if (s == QLatin1String("E") || s == QLatin1String("R")) {
            o->palette.setColor(QPalette::Text, s == QLatin1String("E") ? QColor(Qt::blue) : QColor(Qt::darkGreen));
            // The selected row takes its text from HighlightedText, so the colour is copied there
            // to survive selection.
            o->palette.setColor(QPalette::HighlightedText, o->palette.color(QPalette::Text));
        }
        // Independent of the colour: a document with status E and cancelado S is blue and struck
        // out.
        if (ca && m_query->RowValue(index.row(), ca).toString() == QLatin1String("S")) {
            o->font.setStrikeOut(true);
        }
    }

private:
    // The query does not belong to the delegate; QPointer turns null if the query is destroyed
    // first.
    QPointer<TDataSet> m_query;
};

} // namespace

void RegistrarDireitosServicos()
{
    const QString grupo = QString::fromUtf8("Serviços");
    // Each row holds screen, button and caption, in the order the loop reads them. Only the
    // captions go through fromUtf8, so accents are possible there and not in the two names.
    const char *const botoes[][3] = {
        {"lstServicos", "BtnAdd", "Adicionar"},   {"lstServicos", "BtnEdit", "Editar"},
        {"lstServicos", "BtnDelete", "Apagar"},   {"lstServicos", "BtnPrint", "Imprimir"},
        {"fmdServicos", "BtnAdd", "Adicionar"},   {"fmdServicos", "BtnEdit", "Editar"},
        {"fmdServicos", "BtnDelete", "Apagar"},   {"fmdServicos", "BtnOk", "Salvar"},
        {"fmdServicos", "BtnPrint", "Imprimir"},  {"fchServicos", "BtnOk", "Salvar"},
        {"frmNfse", "btnObter", "Obter"},         {"frmNfse", "btnGravar", "Gravar"},
        {"frmNfse", "btnConciliar", "Conciliar"},
    };
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QString::fromLatin1(b[0]), QString::fromLatin1(b[1]), QString::fromUtf8(b[2]), grupo});
    }
}

int ExecutarBuscaServicosDlg(TlstAuxiliar &busca)
{
    // An unassigned std::function tests false, which leads to the normal exec().
    return ExecutarBuscaServicos ? ExecutarBuscaServicos(busca) : busca.exec();
}

TlstServicos::TlstServicos()
{
    // Must precede the delegate below, which receives ZQMestre(). Without DM1 the query is null,
    // and the handlers test for that.
    SetZQMestre(DM1 ? DM1->zqServicos : nullptr);
    Ficha = TFormClass::Of<TfmdServicos>();

    auto *painel = new QWidget(this);
    auto *g = new QGridLayout(painel);
    dtpInicio = new TDateEditEx(painel);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new TDateEditEx(painel);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    cbSituacao = new QComboBox(painel);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    g->addWidget(new QLabel(QString::fromUtf8("Período de:"), painel), 0, 0);
    g->addWidget(dtpInicio, 1, 0);
    g->addWidget(new QLabel(QStringLiteral(" a "), painel), 1, 1);
    g->addWidget(dtpFim, 1, 2);
    g->addWidget(new QLabel(QString::fromUtf8("Situação"), painel), 0, 3);
    g->addWidget(cbSituacao, 1, 3);
    g->setColumnStretch(4, 1);
    // The panel takes the grid's index in the box layout, which pushes the grid down to the next
    // place, so the filters stand above it.
    if (auto *v = qobject_cast<QBoxLayout *>(cxGrid1->parentWidget()->layout())) {
        v->insertWidget(v->indexOf(cxGrid1), painel);
    }
    cxGrid1->setItemDelegate(new uLstServicos_Aparencia(cxGrid1, ZQMestre()));

    // Passing nullptr as the slot removes every connection from this signal to this form. A click
    // then runs only the handler connected next, not an earlier one as well.
    disconnect(BtnPrint, &QPushButton::clicked, this, nullptr);
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintServicoClick(); });
    disconnect(BtnDelete, &QPushButton::clicked, this, nullptr);
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteServicoClick(); });
    DefinirAcao(BtnDelete, [this] { BtnDeleteServicoClick(); });
    connect(cbSituacao, &QComboBox::currentIndexChanged, this, [this] { cbSituacaoChange(); });
}

void TlstServicos::FormCreate()
{
    TlstBase::FormCreate();
    BtnPrint->setVisible(true);
    const QDate hoje = QDate::currentDate();
    // The period starts as the current week, Monday to Sunday, since dayOfWeek() runs from 1 to 7.
    // On a Wednesday (3) the offsets are -2 and +4; on a Sunday (7) they are -6 and 0.
    dtpInicio->setDate(hoje.addDays(1 - hoje.dayOfWeek()));
    dtpFim->setDate(hoje.addDays(7 - hoje.dayOfWeek()));
    {
        // Adding items to an empty combo moves its index from -1 to 0 and emits the change signal.
        // Blocking it keeps the query from running here; FormShow runs it.
        const QSignalBlocker b(cbSituacao);
        cbSituacao->addItems(RegrasServicos::Situacoes());
        cbSituacao->setCurrentIndex(0);
    }
    setWindowTitle(ServicoSaida ? QStringLiteral("Lista de SAIDA de serviços")
                                : QString::fromUtf8("Lista de ENTRADA de serviços"));
}

void TlstServicos::FormShow()
{
    // The filter is applied before the base class shows the form, so the query already has its
    // conditions by then.
    cbSituacaoChange();
    TlstBase::FormShow();
}

void TlstServicos::cbSituacaoChange()
{
    Guard("cbSituacaoChange", [this] {
        TDataSet *q = ZQMestre();
        if (!q) {
            return;
        }
        // An empty combo reports index -1, which qMax turns into 0, the first situation.
        const RegrasServicos::TCondicao c = RegrasServicos::Condicao(ServicoSaida, dtpInicio->date(), dtpFim->date(),
                                                                     qMax(0, cbSituacao->currentIndex()));
        // The query is closed before its text and parameters change. If AddSQLCondition returns
        // false, this method does not open it again.
        q->Close();
        if (!AddSQLCondition(*q, c.Texto, false)) {
            return;
        }
        // The parameters are set after the condition, because their names come from the text just
        // added.
        for (auto it = c.Parametros.cbegin(); it != c.Parametros.cend(); ++it) {
            q->SetParam(it.key(), it.value());
        }
        q->Open();
    });
}

void TlstServicos::BtnDeleteServicoClick()
{
    // The flag carries the decision out of the Guard lambda. It turns false only when an RPS
    // number or status forbids deletion; with an empty list it stays true and the base method is
    // still called.
    bool apagar = true;
    Guard("BtnDeleteClick", [this, &apagar] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Active() || q->IsEmpty()) {
            return;
        }
        // A document sent, received or with numbered items keeps its rows: it can only be cancelled.
        const QString status = q->FieldByName(QStringLiteral("statusRps"))->AsString();
        // The items are counted as well as the status, so a document whose status is neither E nor
        // R is still refused once one of its items has a number.
        QSqlQuery c(q->Connection()->Db());
        c.prepare(QStringLiteral("SELECT COUNT(*) FROM servicos_itens WHERE idServico = :id AND numRps IS NOT NULL"));
        c.bindValue(QStringLiteral(":id"), q->FieldByName(QStringLiteral("idServico"))->Value());
        if (!c.exec() || !c.next()) {
            throw Exception(c.lastError().text());
        }
        if (status == QLatin1String("E") || status == QLatin1String("R") || c.value(0).toInt() > 0) {
            apagar = false;
            ShowMessageBox(QString::fromUtf8("Serviços com número de RPS não podem ser apagados apenas cancelados."),
                           windowTitle(), MsgFlags::Information);
        }
    });
    if (apagar) {
        TlstBase::BtnDeleteClick();
    }
}

void TlstServicos::BtnPrintServicoClick()
{
    Guard("BtnPrintClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Active() || q->IsEmpty()) {
            return;
        }
        // The id is copied before numbering, so the receipt does not depend on where the list's
        // query stands afterwards.
        const QString id = q->FieldByName(QStringLiteral("idServico"))->AsString();
        if (q->FieldByName(QStringLiteral("statusRps"))->AsString() == QLatin1String("A")) {
            // The exchange asks before numbering and commits its own unit of work.
            TControleNfse controle(q->Connection());
            controle.AtribuirRPS(id);
        }
        TrptNfse rpt(q->Connection());
        // Only fID is set; fItens stays empty, which selects all items that are not cancelled.
        rpt.fID = id;
        rpt.Execute(this);
    });
}
