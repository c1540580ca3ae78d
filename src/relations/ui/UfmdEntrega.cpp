/*
 * Edits one delivery of the shared dataset. The text and date fields are bound to the dataset's
 * columns, but the two combos are not: FormShow copies the row into them, and gravarEscolha copies
 * a choice back into the row. The m_carregando flag separates the two directions, so that loading
 * a row does not count as an edit. The item search runs its own query and then moves the detail
 * dataset and its grid to the chosen item.
 */
#include "relations/ui/UfmdEntrega.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/UFieldBinding.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "relations/UEntrega.h"
#include "relations/ui/UfchEntrega.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>

// Builds the fields on the master dataset and fills both combos before their change signals are
// connected, so filling them writes nothing into the delivery.
TfmdEntrega::TfmdEntrega()
{
    setWindowTitle(QStringLiteral("Ficha da entrega"));
    TDataSet *q = DM1 ? DM1->zqEntrega : nullptr;
    SetZQMestre(q, QStringLiteral("idEntrega"));
    SetZQDetalhe(DM1 ? DM1->zqEntregaItens : nullptr);
    Ficha = TFormClass::Of<TfchEntrega>();
    edtGeracao = AddDBEdit(QStringLiteral("edtGeracao"), QStringLiteral("Gerado em"), QStringLiteral("geracao"));
    edtIdVenda = AddDBEdit(QStringLiteral("edtIdVenda"), QStringLiteral("ID Venda"), QStringLiteral("idVenda"));
    edtGeracao->SetReadOnlyEx(true);
    edtIdVenda->SetReadOnlyEx(true);
    // Date counterpart of AddDBEdit: makes the editor, binds it to the master's column and adds it
    // under its label. It captures locals by reference, so it must not outlive the constructor.
    const auto data = [&](const char *nome, const QString &rotulo, const char *campo) {
        auto *e = new TDBDateEditEx(Campos);
        e->setObjectName(QLatin1String(nome));
        e->SetField(DataSetFieldBinding(q, QLatin1String(campo)));
        AddCampo(rotulo, e);
        return e;
    };
    edtDtSaida = data("edtDtSaida", QStringLiteral("Dt. Saida"), "dtSaida");
    edtHrSaida = AddDBEdit(QStringLiteral("edtHrSaida"), QStringLiteral("Hr. Saida"), QStringLiteral("hrSaida"));
    edtQtdeVolumes = AddDBEdit(QStringLiteral("edtQtdeVolumes"), QStringLiteral("Qtde. Volumes"), QStringLiteral("qtdeVolumes"));
    edtQtdeVolumes->SetDecimais(0);
    cbSituacao = new QComboBox(Campos);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    for (const TTipoEntrega t : {TTipoEntrega::teAguardando, TTipoEntrega::teSaiuParaEntrega, TTipoEntrega::teEntregue,
                                 TTipoEntrega::teRecusada}) {
        // The legend is what the operator sees; the item data holds the code that is stored in
        // situacao and looked up again by FormShow.
        cbSituacao->addItem(TipoEntregaLegenda(t), TipoEntregaToStr(t));
    }
    AddCampo(QStringLiteral("Situação"), cbSituacao);
    cbResponsavel = new QComboBox(Campos);
    cbResponsavel->setObjectName(QStringLiteral("cbResponsavel"));
    // Without a connection, or when the query fails, the list just stays empty and the form still
    // opens. Only operators of type 'U' with status 0 are offered, so a stored responsible may be
    // absent from it.
    if (q && q->Connection()) {
        QSqlQuery o(q->Connection()->Db());
        if (o.exec(QStringLiteral("SELECT idOperador, nomeExibicao FROM acesso_operadores "
                                  "WHERE tipo = 'U' AND status = 0 ORDER BY idOperador"))) {
            while (o.next()) {
                cbResponsavel->addItem(QStringLiteral("[%1] %2").arg(o.value(0).toString(), o.value(1).toString()),
                                       o.value(0));
            }
        }
    }
    AddCampo(QStringLiteral("Responsável"), cbResponsavel);
    edtDtEntrega = data("edtDtEntrega", QStringLiteral("Dt. Entrega"), "dtEntrega");
    edtHrEntrega = AddDBEdit(QStringLiteral("edtHrEntrega"), QStringLiteral("Hr. Entrega"), QStringLiteral("hrEntrega"));
    edtRespRecebimento =
        AddDBEdit(QStringLiteral("edtRespRecebimento"), QStringLiteral("Resp. Recebimento"), QStringLiteral("respRecebimento"));
    edtMotivoRecusa =
        AddDBEdit(QStringLiteral("edtMotivoRecusa"), QStringLiteral("Motivo da recusa"), QStringLiteral("motivoRecusa"), 2);
    connect(cbSituacao, &QComboBox::currentIndexChanged, this, [this] {
        Guard("cbSituacaoChange", [this] { gravarEscolha(QStringLiteral("situacao"), cbSituacao->currentData()); });
    });
    connect(cbResponsavel, &QComboBox::currentIndexChanged, this, [this] {
        Guard("cbResponsavelChange", [this] {
            // No responsible chosen leaves the stored one.
            if (cbResponsavel->currentIndex() >= 0) {
                gravarEscolha(QStringLiteral("idRespEntrega"), cbResponsavel->currentData());
            }
        });
    });
    connect(BtnLocalizar, &QPushButton::clicked, this, [this] { BtnLocalizarClick(); });
}

// Brings the combos in line with the current delivery after the base has shown the form. With no
// open row it leaves them as they are.
void TfmdEntrega::FormShow()
{
    TfmdMestreDetalhe::FormShow();
    BtnAdd->setEnabled(false);
    TDataSet *q = ZQMestre();
    if (!q || !q->Active() || q->IsEmpty()) {
        return;
    }
    // Setting the indexes below fires the change handlers; the flag makes gravarEscolha ignore
    // them, so merely opening a delivery does not put it in edit.
    m_carregando = true;
    const QString situacao = q->FieldByName(QStringLiteral("situacao"))->AsString();
    const int s = cbSituacao->findData(situacao);
    cbSituacao->setCurrentIndex(s >= 0 ? s : 0);
    const TField *resp = q->FieldByName(QStringLiteral("idRespEntrega"));
    // Both a null responsible and one missing from the list give index -1, an empty combo. The
    // handler skips -1, so the stored operator survives until another is picked.
    cbResponsavel->setCurrentIndex(resp->IsNull() ? -1 : cbResponsavel->findData(resp->AsInteger()));
    m_carregando = false;
    // A code that is none of the four becomes the first when saved.
    if (s < 0) {
        // Has to come after the flag is cleared, or the write would be dropped. The combo already
        // shows index 0, so no later change signal would store that code by itself.
        gravarEscolha(QStringLiteral("situacao"), cbSituacao->currentData());
    }
}

// Puts a combo's value into the current row without posting it. Only a browsing dataset is
// switched to edit; one already being edited or inserted takes the value as it is.
void TfmdEntrega::gravarEscolha(const QString &campo, const QVariant &valor)
{
    TDataSet *q = ZQMestre();
    if (m_carregando || !q || !q->Active() || q->IsEmpty()) {
        return;
    }
    if (q->State() == TDataSetState::dsBrowse) {
        q->Edit();
    }
    q->FieldByName(campo)->SetValue(valor);
}

// Lets the operator pick an item of this delivery in the search dialog and makes it current in the
// items grid. A cancelled dialog, an empty result or an item not among the loaded rows leaves the
// position unchanged.
void TfmdEntrega::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *q = ZQMestre();
        TDataSet *d = ZQDetalhe();
        if (!q || !d || !q->Connection() || !d->Active()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        TDataSet *z = busca.zrqAuxiliar;
        z->SetSQL(QStringList{
            QStringLiteral("SELECT i.idItem AS `Item`, i.idProduto AS `ID Produto`, i.nome AS `Nome`, i.un AS `Unid.`,"),
            QStringLiteral("  i.qtde AS `Qtde.`, i.qtdeDevolvida AS `Qtde. Dev.`"),
            QStringLiteral("FROM entrega_itens i"),
            QStringLiteral("WHERE i.idEntrega = :idEntrega"),
            QStringLiteral("  AND (i.idItem LIKE '%%' OR i.idProduto LIKE '%%' OR i.nome LIKE '%%' OR i.un LIKE '%%'"),
            QStringLiteral("  OR i.qtde LIKE '%%' OR i.qtdeDevolvida LIKE '%%')"),
            QStringLiteral("ORDER BY i.idItem")});
        z->SetParam(QStringLiteral("idEntrega"), q->FieldByName(QStringLiteral("idEntrega"))->Value());
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        // Item is the alias given to idItem in the query above; renaming one means renaming the
        // other. Both sides are compared as text.
        const QString item = z->FieldByName(QStringLiteral("Item"))->AsString();
        const TField *f = d->FieldByName(QStringLiteral("idItem"));
        for (int i = 0; i < d->RecordCount(); ++i) {
            if (d->RowValue(i, f).toString() == item) {
                // Record numbers start at 1 and grid rows at 0: a match at i = 2 is record 3 and
                // grid row 2.
                d->SetRecNo(i + 1);
                DBGridEx->setCurrentIndex(DBGridEx->model()->index(i, 0));
                return;
            }
        }
    });
}
