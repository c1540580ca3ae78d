/*
 * Shows the sales plans in a grid, names TfchPlanoVendas as the entry form and registers the extra
 * rights of both windows. The constructor takes the query shared through DM1, and FormShow opens
 * it if needed, sets its captions and passes it on again. The search runs its own SQL on that
 * query's connection and brings back just an ID, which is then used to go to that plan in the
 * list.
 */
#include "sales/ui/UlstPlanoVendas.h"

#include "core/UDataSet.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "sales/ui/UfchPlanoVendas.h"
#include "shell/UUserControl.h"

#include <QPushButton>

namespace {

// The list's columns and captions; every other field of the query is hidden.
void UlstPlanoVendas_Rotular(TDataSet *q)
{
    static const std::pair<const char *, const char *> colunas[] = {
        {"idPlanoVenda", "ID"},
        {"nome", "Nome"},
        {"ativo", "Ativo"},
        {"entradaMin", "Entr. Min. %"},
        {"descontoMax", "Desc. Max. %"},
        {"juros", "Juros %"},
        {"comissao", "Comissão %"},
        {"intervalo", "Intervalo"},
        {"tipoPgEnt", "Tipo Pgto. Ent."},
        {"tipoPgPar", "Tipo Pgto. Par"},
    };
    // The loop runs over the query's fields, so a name in the table that the query lacks is passed
    // over without error.
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        // Hidden first and shown again on a match, so repeated runs give the same result.
        f->Visible = false;
        for (const auto &c : colunas) {
            if (f->FieldName().compare(QLatin1String(c.first), Qt::CaseInsensitive) == 0) {
                f->SetDisplayLabel(QString::fromUtf8(c.second));
                f->Visible = true;
            }
        }
    }
}

} // namespace

// Four rights go to the list's buttons and one, saving, to the entry form; all five share one
// group.
void RegistrarDireitosPlanoVendas()
{
    const QString grupo = QStringLiteral("Plano de Vendas");
    const char *const botoes[][2] = {
        {"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}, {"BtnLocalizar", "Buscar"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstPlanoVendas"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    TUserControl::RegistrarDireitoExtra(
        {QStringLiteral("fchPlanoVendas"), QStringLiteral("BtnOk"), QStringLiteral("Salvar"), grupo});
}

TlstPlanoVendas::TlstPlanoVendas()
{
    setWindowTitle(QStringLiteral("Lista de plano de vendas"));
    // Without DM1 the query is null, and both handlers below then return early.
    SetZQMestre(DM1 ? DM1->zqPlanoVendas : nullptr);
    Ficha = TFormClass::Of<TfchPlanoVendas>();
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstPlanoVendas::BtnLocalizarClick);
}

void TlstPlanoVendas::FormShow()
{
    TlstBase::FormShow();
    Guard("FormShow", [this] {
        TDataSet *q = ZQMestre();
        if (!q) {
            return;
        }
        // A query that is already open is not fetched again here.
        if (!q->Active()) {
            q->Open();
        }
        UlstPlanoVendas_Rotular(q);
        SetZQMestre(q);
    });
}

void TlstPlanoVendas::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        // The alias `ID` must stay, as the chosen row is read by it below. The left joins keep
        // plans whose payment type has no row in tipo_pg. LIKE '%%' matches any value except NULL,
        // so one filled column is enough for a plan to pass.
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT p.idPlanoVenda AS `ID`, p.nome AS `Nome`, p.ativo AS `Ativo`,"),
            QStringLiteral("  p.entradaMin AS `Entrada Mínima`, p.descontoMax AS `Desconto Máx.%`,"),
            QStringLiteral("  p.acrescimoMax AS `Acréscimo Máx.%`, p.juros AS `Juros %`, p.comissao AS `Comissão %`,"),
            QStringLiteral("  p.intervalo AS `intervalo (dias)`, t1.descricao AS `Tipo Pgto. Ent.`,"),
            QStringLiteral("  t2.descricao AS `Tipo Pgto. Par.`"), QStringLiteral("FROM plano_vendas p"),
            QStringLiteral("LEFT JOIN tipo_pg t1 ON t1.codTipoPg = p.codTipoPgEnt"),
            QStringLiteral("LEFT JOIN tipo_pg t2 ON t2.codTipoPg = p.codTipoPgPar"),
            QStringLiteral("WHERE (p.idPlanoVenda LIKE '%%' OR p.nome LIKE '%%' OR p.ativo LIKE '%%'"),
            QStringLiteral("  OR p.entradaMin LIKE '%%' OR p.descontoMax LIKE '%%' OR p.acrescimoMax LIKE '%%'"),
            QStringLiteral("  OR p.juros LIKE '%%' OR p.comissao LIKE '%%' OR p.intervalo LIKE '%%'"),
            QStringLiteral("  OR t1.descricao LIKE '%%' OR t2.descricao LIKE '%%')"),
            QStringLiteral("ORDER BY p.idPlanoVenda")});
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *d = busca.zrqAuxiliar;
        // The list's own query is checked too, since the move below needs it open.
        if (r != QDialog::Accepted || !d->Active() || d->IsEmpty() || !q->Active()) {
            return;
        }
        const QString id = d->FieldByName(QStringLiteral("ID"))->AsString();
        // Focus goes to the grid only when the plan was found.
        if (IrParaLinha(*q, q->FieldByName(QStringLiteral("idPlanoVenda")), id, cxGrid1)) {
            cxGrid1->setFocus();
        }
    });
}
