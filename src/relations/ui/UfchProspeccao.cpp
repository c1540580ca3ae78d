/*
 * Shows one visit from DM1->zqProspeccao and lets the operator set its state and the sale tied to
 * it. The text boxes are bound to the dataset by field name, but the reaction, the quote box and
 * the state list are not: FormShow fills them from the row, and of these only the state goes back,
 * in PostarJunto. The sale number is written straight to the row by btnVendaClick. Marcador turns
 * the row into the line that btnMapaClick hands to the map page.
 */
#include "relations/ui/UfchProspeccao.h"

#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/FileUtilsWidgets.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "relations/UProspeccao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

TfchProspeccao::TfchProspeccao()
{
    setWindowTitle(QStringLiteral("Ficha de Prospecção"));
    SetZQMestre(DM1 ? DM1->zqProspeccao : nullptr, QStringLiteral("idProspeccao"));
    // Visits come from outside: there is never another one to insert here.
    ContinuarFicha = false;
    edtVendedor = AddDBEdit(QStringLiteral("edtVendedor"), QStringLiteral("Vendedor"), QStringLiteral("nomeVendedor"), 2);
    edtNome = AddDBEdit(QStringLiteral("edtNome"), QStringLiteral("Nome"), QStringLiteral("nome"), 2);
    edtResponsavel = AddDBEdit(QStringLiteral("edtResponsavel"), QStringLiteral("Responsável"), QStringLiteral("responsavel"), 2);
    edtTel = AddDBEdit(QStringLiteral("edtTel"), QStringLiteral("Fone"), QStringLiteral("tel"));
    edtCel = AddDBEdit(QStringLiteral("edtCel"), QStringLiteral("Celular"), QStringLiteral("cel"));
    edtDtProspeccao = AddDBEdit(QStringLiteral("edtDtProspeccao"), QStringLiteral("Dt. Prospec."), QStringLiteral("dtProspeccao"));
    edtHrProspeccao = AddDBEdit(QStringLiteral("edtHrProspeccao"), QStringLiteral("Hr. Proc."), QStringLiteral("hrProspeccao"));
    edtObs = AddDBEdit(QStringLiteral("edtObs"), QStringLiteral("Observações"), QStringLiteral("obs"), 4);
    rgReacao = new TRadioGroupEx(this);
    rgReacao->setObjectName(QStringLiteral("rgReacao"));
    rgReacao->setTitle(QStringLiteral("Reação"));
    for (const QString &r : ReacoesProspeccao()) {
        rgReacao->AddItem(r);
    }
    // Only displays the stored reaction: it has no link to the field, so a change made here would
    // not be saved.
    rgReacao->setEnabled(false);
    AddCampo(QString(), rgReacao, 2);
    chkSolicitouOrcamento = new QCheckBox(QStringLiteral("Solicitou Orçamento"), this);
    chkSolicitouOrcamento->setObjectName(QStringLiteral("chkSolicitouOrcamento"));
    chkSolicitouOrcamento->setEnabled(false);
    AddCampo(QString(), chkSolicitouOrcamento);
    cbSituacao = new QComboBox(this);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    // Each entry shows a description and carries its code as data. The entries keep the order of
    // CodigosSituacaoProspeccao(), and FormShow relies on that when it uses a position in the code
    // list as the combo index.
    for (const QString &c : CodigosSituacaoProspeccao()) {
        cbSituacao->addItem(SituacaoProspeccao(c), c);
    }
    AddCampo(QStringLiteral("Situação"), cbSituacao);
    edtIdVenda = AddDBEdit(QStringLiteral("edtIdVenda"), QStringLiteral("Venda"), QStringLiteral("idVenda"));
    btnVenda = new QPushButton(QStringLiteral("..."), this);
    btnVenda->setObjectName(QStringLiteral("btnVenda"));
    btnVenda->setAutoDefault(false);
    AddCampo(QString(), btnVenda);
    btnMapa = new QPushButton(QStringLiteral("Mapa"), this);
    btnMapa->setObjectName(QStringLiteral("btnMapa"));
    btnMapa->setAutoDefault(false);
    AddCampo(QString(), btnMapa);
    // The sale number is locked as well: it enters through btnVendaClick, which offers sales that
    // exist.
    for (TDBEditEx *e : {edtVendedor, edtNome, edtResponsavel, edtTel, edtCel, edtObs, edtDtProspeccao, edtHrProspeccao,
                         edtIdVenda}) {
        e->SetReadOnlyEx(true);
    }
    if (BtnCancel) {
        BtnCancel->setText(QStringLiteral("Sair"));
    }
    connect(btnVenda, &QPushButton::clicked, this, [this] { Guard("btnVendaClick", [this] { btnVendaClick(); }); });
    connect(btnMapa, &QPushButton::clicked, this, [this] { Guard("btnMapaClick", [this] { btnMapaClick(); }); });
}

void TfchProspeccao::FormShow()
{
    TfchBase::FormShow();
    TDataSet *q = ZQMestre();
    if (!q || !q->Active() || q->IsEmpty()) {
        return;
    }
    // The stored code is trimmed and upper-cased before the lookup. One that is not in the list
    // gives -1, which leaves the combo with no choice instead of showing a wrong state.
    const int situacao = CodigosSituacaoProspeccao().indexOf(q->FieldByName(QStringLiteral("status"))->AsString().trimmed().toUpper());
    cbSituacao->setCurrentIndex(situacao);
    bool ok = false;
    const int reacao = q->FieldByName(QStringLiteral("reacao"))->AsString().toInt(&ok);
    // Text that is no number, or a number outside 0 to 3, selects nothing: "2" marks the third
    // option, while "4" or an empty field marks none. The bound 4 is written apart from
    // ReacoesProspeccao(), so the two must change together.
    rgReacao->SetItemIndex(ok && reacao >= 0 && reacao < 4 ? reacao : -1);
    chkSolicitouOrcamento->setChecked(OrcamentoProspeccao(q->FieldByName(QStringLiteral("solicitouOrcamento"))->Value()) ==
                                      QStringLiteral("Sim"));
}

// Refuses with the message from ConferirVendaProspeccao before anything is written, so a refused
// save leaves the status field as it was.
bool TfchProspeccao::PostarJunto()
{
    TDataSet *q = ZQMestre();
    if (!q) {
        return false;
    }
    const QString erro = ConferirVendaProspeccao(q->FieldByName(QStringLiteral("solicitouOrcamento"))->Value(),
                                                 q->FieldByName(QStringLiteral("idVenda"))->Value());
    if (!erro.isEmpty()) {
        ShowMessageBox(erro, windowTitle(), MsgFlags::Error);
        return false;
    }
    // With no choice in the combo, as after a code FormShow did not find, the stored status is
    // kept instead of being blanked.
    if (cbSituacao->currentIndex() >= 0) {
        q->FieldByName(QStringLiteral("status"))->SetAsString(cbSituacao->currentData().toString());
    }
    return true;
}

// Gives empty text when there is no current row, which btnMapaClick takes as nothing to show.
QString TfchProspeccao::Marcador() const
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Active() || q->IsEmpty()) {
        return QString();
    }
    return MarcadorProspeccao(q->FieldByName(QStringLiteral("coordenadas"))->AsString(),
                              q->FieldByName(QStringLiteral("nome"))->AsString(),
                              q->FieldByName(QStringLiteral("nomeVendedor"))->AsString(),
                              q->FieldByName(QStringLiteral("dtProspeccao"))->Value().toDate(),
                              q->FieldByName(QStringLiteral("hrProspeccao"))->Value().toTime());
}

void TfchProspeccao::btnMapaClick()
{
    const QString linha = Marcador();
    if (linha.isEmpty()) {
        return;
    }
    // A non-empty line proves that the dataset exists, is open and has a row, so it is read here
    // without another check.
    ShowMapPage(this, {linha}, ZQMestre()->FieldByName(QStringLiteral("nomeVendedor"))->AsString());
}

// Offers the sales of the visit's own seller, highest number first, and copies the chosen id into
// the row. The row is put into edit only after a choice, so a cancelled search leaves it
// unchanged.
void TfchProspeccao::btnVendaClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !q->Active() || q->IsEmpty()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Lista Auxiliar de Vendas"));
    TDataSet *z = busca.zrqAuxiliar;
    z->SetSQL(QStringList{
        QStringLiteral("SELECT v.idVenda AS `Cód. Venda`, v.status AS `Status`, v.idCliente AS `Cód. Cliente`,"),
        QStringLiteral("  v.razaoSocial AS `Cliente`, p.cpfCnpj AS `CPF/CNPJ`, v.dtVenda AS `Dt. Venda`, v.vTotal AS `Total`"),
        QStringLiteral("FROM vendas v LEFT JOIN pessoas p ON p.idPessoa = v.idCliente"),
        QStringLiteral("WHERE v.idVendedor = :idVendedor"),
        QStringLiteral("  AND (v.idVenda LIKE '%%' OR v.status LIKE '%%' OR v.idCliente LIKE '%%' OR v.razaoSocial LIKE '%%'"),
        QStringLiteral("  OR p.cpfCnpj LIKE '%%' OR v.dtVenda LIKE '%%' OR v.vTotal LIKE '%%')"),
        QStringLiteral("ORDER BY v.idVenda DESC")});
    z->SetParam(QStringLiteral("idVendedor"), q->FieldByName(QStringLiteral("idVendedor"))->Value());
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
        return;
    }
    if (q->State() == TDataSetState::dsBrowse) {
        q->Edit();
    }
    q->FieldByName(QStringLiteral("idVenda"))->SetValue(z->FieldByName(QStringLiteral("Cód. Venda"))->Value());
}
