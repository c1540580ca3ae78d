/*
 * Prints one consumption request, either as a page report or as a ticket on the receipt printer.
 * The constructor lays out the report once and hands it callbacks and a row adapter over two
 * datasets, one for the request's header and counts, the other for its items; nothing is read at
 * that point. A click on print takes the id from the current row of DM1's request dataset, loads
 * both datasets for it and then runs the report, whose callbacks read what was just loaded. The
 * ticket reads DM1's own datasets instead and closes the items one afterwards.
 */
#include "stock/ui/UrptSolicitacaoUSOCONSUMO.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "devices/UMiniImpressora.h"
#include "stock/USolicitacao.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The text stops after the joins because BtnPrintClick appends the WHERE for one request. ELT
// counts from 1, hence status + 1: status 0 gives 'Montando', 3 gives 'Autorizada', and a number
// outside 0 to 4 gives NULL. The LEFT JOINs keep a request whose requester has no sector; COALESCE
// then stops CONCAT from turning NULL, so the sector reads '000 - '.
QStringList UrptSolicitacao_SQL()
{
    return {QStringLiteral("SELECT s.*, se.idSetor, se.nome AS nomeSetor,"),
            QStringLiteral("  ELT(s.status + 1, 'Montando', 'Aguardando', 'Negada', 'Autorizada', 'Cancelada') AS "
                           "Situacao,"),
            QStringLiteral("  CONCAT(LPAD(COALESCE(s.idSolicitante, ''), 3, '0'), ' - ', COALESCE(s.nomeSolicitante, "
                           "'')) AS Solicitante,"),
            QStringLiteral("  CONCAT(LPAD(COALESCE(se.idSetor, ''), 3, '0'), ' - ', COALESCE(se.nome, '')) AS "
                           "SetorSolicitante,"),
            QStringLiteral("  (SELECT COUNT(*) FROM solicitacao_itens i WHERE i.idSolicitacao = s.idSolicitacao) AS "
                           "QtdeItens,"),
            QStringLiteral("  (SELECT COUNT(*) FROM solicitacao_itens i WHERE i.idSolicitacao = s.idSolicitacao AND "
                           "i.cancelado = 'N') AS QtdeItensAuto,"),
            QStringLiteral("  (SELECT COUNT(*) FROM solicitacao_itens i WHERE i.idSolicitacao = s.idSolicitacao AND "
                           "i.cancelado = 'S') AS QtdeItensCanc"),
            QStringLiteral("FROM solicitacao s"),
            QStringLiteral("LEFT JOIN acesso_operadores o ON o.idOperador = s.idSolicitante"),
            QStringLiteral("LEFT JOIN setores_por_operador so ON so.idOperador = o.idOperador"),
            QStringLiteral("LEFT JOIN setores se ON se.idSetor = so.idSetor")};
}

// The items as the report's rows; a request without items still prints its item band once, empty.
class UrptSolicitacao_Linhas : public TReportRows
{
public:
    // Holds a reference, not a copy, so the dataset must outlive these rows.
    explicit UrptSolicitacao_Linhas(TDataSet &itens) : m_itens(itens) {}
    void Open() override
    {
        // On the print path BtnPrintClick has already opened the items with their id bound, and
        // this leaves them as they are.
        if (!m_itens.Active()) {
            m_itens.Open();
        }
    }
    // The minimum of 1 is what makes the empty band print; Value answers that extra row with empty
    // values.
    int Count() const override { return m_itens.Active() ? qMax(1, m_itens.RecordCount()) : 1; }
    QVariant Value(int row, const QString &field) const override
    {
        // An unknown column gives a null field. The row test below matters for an empty dataset,
        // where Count still announces row 0 but there is no record to read.
        const TField *f = m_itens.Active() ? m_itens.FindField(field) : nullptr;
        return f && row < m_itens.RecordCount() ? m_itens.RowValue(row, f) : QVariant();
    }

private:
    TDataSet &m_itens;
};

// A null or closed dataset, an unknown field and a NULL value give an empty text alike, so the
// header prints its label with nothing after it.
QString UrptSolicitacao_Texto(const TDataSet *q, const char *campo)
{
    const TField *f = q && q->Active() ? q->FindField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->IsNull() ? f->DisplayText() : QString();
}

} // namespace

TrptSolicitacaoUSOCONSUMO::TrptSolicitacaoUSOCONSUMO(QWidget *parent) : TrptFiltrado(UrptSolicitacao_SQL(), parent)
{
    setWindowTitle(QStringLiteral("Solicitação USO/CONSUMO"));
    auto *grupo = new QGroupBox(QStringLiteral("Impressora"), PanelForm);
    grupo->setObjectName(QStringLiteral("rgImpressora"));
    auto *v = new QVBoxLayout(grupo);
    rbMiniImpressora = new QRadioButton(QStringLiteral("Mini-Impressora"), grupo);
    rbMiniImpressora->setObjectName(QStringLiteral("rbMiniImpressora"));
    rbNormal = new QRadioButton(QStringLiteral("Normal"), grupo);
    rbNormal->setObjectName(QStringLiteral("rbNormal"));
    // The page report is the starting choice; the two radio buttons share a parent, so Qt keeps
    // them exclusive.
    rbNormal->setChecked(true);
    v->addWidget(rbMiniImpressora);
    v->addWidget(rbNormal);
    lyFiltros->addRow(grupo);

    // Without DM1 the dataset gets no connection, and BtnPrintClick returns before it would open
    // it.
    zqItens = new TDataSet(DM1 ? DM1->ZConnection : nullptr, this);
    zqItens->setObjectName(QStringLiteral("zqItens"));
    zqItens->ReadOnly = true;
    // The id parameter stays unbound until a print is asked for. An item whose product is missing
    // from produtos is kept by the LEFT JOIN and still shows its code: product 42 reads '00000042
    // - '.
    zqItens->SetSQL(QStringList{
        QStringLiteral("SELECT i.*, p.nome, p.un, CONCAT(LPAD(i.idProduto, 8, '0'), ' - ', COALESCE(p.nome, '')) AS "
                       "Produto"),
        QStringLiteral("FROM solicitacao_itens i LEFT JOIN produtos p ON p.idProduto = i.idProduto"),
        QStringLiteral("WHERE i.idSolicitacao = :idSolicitacao"), QStringLiteral("ORDER BY i.idProduto")});

    QuickRep.Titulo = QStringLiteral("Solicitação USO/CONSUMO");
    QuickRep.MarginMm = 10;
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(238, 238, 238);
    // The third argument is the field name that Value looks up in zqItens, so an alias renamed in
    // the query must be renamed here too, or the column prints empty.
    QuickRep.AddColumn(QStringLiteral("Produto"), 110, QStringLiteral("Produto"));
    QuickRep.AddColumn(QStringLiteral("Tipo"), 20, QStringLiteral("tipo"));
    QuickRep.AddColumn(QStringLiteral("Qtde"), 25, QStringLiteral("qtde"), TReportFormat::Decimal, Qt::AlignRight)
        .Decimals = 3;
    QuickRep.AddColumn(QStringLiteral("Cancelado"), 25, QStringLiteral("cancelado"));
    // A local copy of the pointer lets the callbacks below capture it by value; they read it when
    // the report runs, after BtnPrintClick has opened the dataset.
    TDataSet *mestre = zqMestre;
    // The band is 14 high: its two text lines start at 1 and 7 and are 5 high, so the lower one
    // ends at 12.
    QuickRep.AddBandaLivre(
        14,
        [mestre](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            p.setFont(info.Fonte(8));
            const double linha = 5;
            const auto texto = [&](double x, double y, const QString &t) {
                p.drawText(QRectF(r.left() + x, r.top() + y, r.width() - x, linha), Qt::AlignLeft | Qt::AlignVCenter,
                           t);
            };
            texto(0, 1, QStringLiteral("Solicitante: ") + UrptSolicitacao_Texto(mestre, "Solicitante"));
            texto(70, 1, QStringLiteral("Setor Solicitante: ") + UrptSolicitacao_Texto(mestre, "SetorSolicitante"));
            texto(140, 1, QStringLiteral("Dt. Emissão: ") + UrptSolicitacao_Texto(mestre, "dtEmissao"));
            texto(0, 7, QStringLiteral("Situação: ") + UrptSolicitacao_Texto(mestre, "Situacao"));
            texto(70, 7, QStringLiteral("Movit. Solicitação: ") + UrptSolicitacao_Texto(mestre, "motivoSolicitacao"));
        },
        TReportBandaLugar::Inicio);
    // Makes a summary callback for one count field. It ignores the report's rows because the query
    // has already counted the items, so the extra row of an empty request is not counted. Only the
    // pointer campo is captured, so pass a string literal or other text that lasts as long as the
    // report.
    const auto contagem = [mestre](const char *campo) {
        return [mestre, campo](const TReportRows &, int, int) {
            const TField *f = mestre->Active() ? mestre->FindField(QString::fromLatin1(campo)) : nullptr;
            return QVariant(f ? f->AsInteger() : 0);
        };
    };
    QuickRep.AddResumo(QStringLiteral("Quantidade Itens Solicitados:"), contagem("QtdeItens"), TReportFormat::Integer);
    QuickRep.AddResumo(QStringLiteral("Quantidade Itens Atendidos:"), contagem("QtdeItensAuto"),
                       TReportFormat::Integer);
    QuickRep.AddResumo(QStringLiteral("Quantidade Itens Cancelados:"), contagem("QtdeItensCanc"),
                       TReportFormat::Integer);
    QuickRep.SetRows(std::make_unique<UrptSolicitacao_Linhas>(*zqItens));
}

void TrptSolicitacaoUSOCONSUMO::BtnPrintClick()
{
    TDataSet *sol = DM1 ? DM1->zqSolicitacao : nullptr;
    if (!sol || !sol->Active() || sol->IsEmpty()) {
        return;
    }
    // The ticket path leaves here, before the page report's datasets are touched.
    if (rbMiniImpressora->isChecked()) {
        ImprimirMiniImpressora();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Starting again from the base text keeps a second print from adding its WHERE to the
        // previous one.
        zqMestre->SetSQL(SQLBase());
        AddSQL(QStringLiteral("WHERE s.idSolicitacao = :idSolicitacao"), QStringLiteral("idSolicitacao"),
               sol->FieldByName(QStringLiteral("idSolicitacao"))->Value());
        zqMestre->Open();
        // Closed before the new id is bound, so that a repeated print loads the items of the
        // current request instead of keeping the earlier rows.
        zqItens->Close();
        zqItens->SetParam(QStringLiteral("idSolicitacao"), sol->FieldByName(QStringLiteral("idSolicitacao"))->Value());
        zqItens->Open();
        QApplication::restoreOverrideCursor();
    } catch (...) {
        // Qt stacks override cursors, so the one set above needs its own restore on failure too,
        // before the error travels on.
        QApplication::restoreOverrideCursor();
        throw;
    }
    // Only the request itself decides this; one without items goes on to print.
    if (zqMestre->IsEmpty()) {
        ShowMessageBox(QStringLiteral("Não existe dados para exibir."), QStringLiteral("Aviso"), MsgFlags::Warning);
        return;
    }
    QuickRepBeforePrint();
    PrintReport(QuickRep, this, windowTitle(), true);
}

void TrptSolicitacaoUSOCONSUMO::ImprimirMiniImpressora()
{
    TDataSet *sol = DM1 ? DM1->zqSolicitacao : nullptr;
    TDataSet *itens = DM1 ? DM1->zqSolicitacaoItens : nullptr;
    // The method is public and can be called without BtnPrintClick's checks, so it tests the
    // datasets itself.
    if (!sol || !itens) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Without a receipt printer the ticket says why nothing printed, as the receipt does.
        std::unique_ptr<AMiniImpressora> imp =
            Solicitacao::SemMiniImpressora() ? nullptr : TMiniImpressoraFactory::GetAMiniImpressora();
        if (!imp) {
            throw Exception(QStringLiteral("Mini-Impressora Não CONECTADA"));
        }
        // The ticket's data comes from both datasets, which is why the items are closed only after
        // this call.
        Solicitacao::ImprimirTicket(*imp, Solicitacao::DadosImpressao(*sol, *itens));
        imp.reset();
        itens->Close();
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &) {
        // The printer object lived inside the try and is already gone here; the dataset and the
        // cursor get the same clean-up as after a successful print, ahead of the message.
        itens->Close();
        QApplication::restoreOverrideCursor();
        ShowMessageBox(QStringLiteral("Mini-Impressora Não CONECTADA"), windowTitle(), MsgFlags::Error);
    }
}
