/*
 * Lists the CFOP codes and edits one of them together with its tax rule. The record screen holds
 * two things at once: the current row of the shared query, edited through bound controls, and the
 * rule in m_regra, which m_blo reaches by raw pointer, so replacing the rule calls for a new
 * SetDto. The constructor fills the combos by the code's direction, FormShow selects the nature
 * and loads the rule, Validar writes the nature into the row, and PostarJunto writes the rule,
 * keeping a copy that DesfazerJunto puts back. m_carregando mutes the combo handlers while code
 * changes the combos.
 */
#include "registries/ui/UCFOP.h"

#include "core/CodedItems.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/UFieldBinding.h"
#include "database/UDM1.h"
#include "registries/Cst.h"
#include "registries/ui/UPainelImpostos.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Null while DM1 does not exist, which is why the record's constructor tests the dataset before
// asking for its connection.
TDataSet *UCFOP_Query()
{
    return DM1 ? DM1->zqCFOPs : nullptr;
}

// The key column has to stay first: BtnLocalizarClick takes the first caption, "CFOP", to find the
// chosen key in the search result, so the alias in SQLBusca must match that caption too.
QList<TColunaCatalogo> UCFOP_Colunas()
{
    return {{QStringLiteral("codCfop"), QStringLiteral("CFOP")},
            {QStringLiteral("NatOp"), QStringLiteral("Nat. Op.")},
            {QStringLiteral("descricao"), QStringLiteral("Descrição")}};
}

// Goes by the first character alone: "1102" is an entry and "5102" is not. An empty code gives
// false.
bool UCFOP_Entrada(const QString &cfop)
{
    return cfop.startsWith(QLatin1Char('1')) || cfop.startsWith(QLatin1Char('2')) || cfop.startsWith(QLatin1Char('3'));
}

} // namespace

// --- List --------------------------------------------------------------------------------------

TlstCFOP::TlstCFOP()
    : TlstCatalogo(QStringLiteral("Lista de CFOPs"), UCFOP_Query(), QStringLiteral("cfops"), QStringLiteral("codCfop"),
                   UCFOP_Colunas())
{
    Ficha = TFormClass::Of<TfchCFOP>();
}

// The nature's description lives in nat_op, so the search generated from the cfops table alone
// cannot show it. The LEFT JOIN keeps codes that have no nature, and the aliases repeat the
// captions of UCFOP_Colunas.
QStringList TlstCFOP::SQLBusca() const
{
    return {QStringLiteral("SELECT c.codCfop AS `CFOP`, n.descricao AS `Nat. Op.`, c.descricao AS `Descrição`"),
            QStringLiteral("FROM cfops c LEFT JOIN nat_op n ON n.idNatOp = c.idNatOp"),
            QStringLiteral("WHERE (c.codCfop LIKE '%%' OR n.descricao LIKE '%%' OR c.descricao LIKE '%%')"),
            QStringLiteral("ORDER BY c.codCfop")};
}

// --- Record ------------------------------------------------------------------------------------

TfchCFOP::TfchCFOP()
    : TfchCatalogo(QStringLiteral("Ficha CFOP"), UCFOP_Query(), QStringLiteral("codCfop"))
{
    TDataSet *q = ZQMestre();
    edtCodigo = AddDBEdit(QStringLiteral("edtCodigo"), QStringLiteral("Código"), QStringLiteral("codCfop"));
    cbNatOp = new TComboBoxEx2(Campos);
    cbNatOp->setObjectName(QStringLiteral("cbNatOp"));
    cbNatOp->SetAutoDrop(false);
    AddCampo(QStringLiteral("Natureza da Operação"), cbNatOp, 3);
    rgEstoque = new TDBRadioGroupEx(Campos);
    rgEstoque->setObjectName(QStringLiteral("rgEstoque"));
    rgEstoque->AddItem(QStringLiteral("Sim"), 0);
    rgEstoque->AddItem(QStringLiteral("Não"), 1);
    rgEstoque->SetField(DataSetFieldBinding(q, QStringLiteral("estoque")));
    AddCampo(QStringLiteral("Movimenta Estoque"), rgEstoque);
    edtDescricao = AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 3);

    auto *gb = new QGroupBox(QStringLiteral("Impostos"), Campos);
    gb->setObjectName(QStringLiteral("gbImpostos"));
    auto *v = new QVBoxLayout(gb);
    auto *area = new QWidget(gb);
    m_painel = std::make_unique<TPainelImpostos>(area, QString(), TPainelImpostos::TOpcoes{});
    v->addWidget(area);
    lblCstICMSGravado = new QLabel(gb);
    lblCstICMSGravado->setObjectName(QStringLiteral("lblCstICMSGravado"));
    lblCstICMSGravado->setWordWrap(true);
    lblCstICMSGravado->hide();
    v->addWidget(lblCstICMSGravado);
    btnApagarImposto = new QPushButton(QStringLiteral("Apagar imposto"), gb);
    btnApagarImposto->setObjectName(QStringLiteral("btnApagarImposto"));
    v->addWidget(btnApagarImposto, 0, Qt::AlignLeft);
    AddCampo(QString(), gb, 4);

    // The lists by the direction of the record's code (a new record has none yet).
    TConexao *c = q ? q->Connection() : nullptr;
    // The code comes from the row the query stands on while the screen is being built, so the
    // query must already be on the record. The lists chosen here are not rebuilt if the code is
    // typed later.
    const QString cfop = Cfop();
    bool numero = false;
    const int n = cfop.toInt(&numero);
    // 5102 is above 3999 and gives "S"; 1102 gives "E". An empty or non-numeric code fails toInt
    // and also gives "E".
    const QString tipo = numero && n > 3999 ? QStringLiteral("S") : QStringLiteral("E");
    if (c) {
        cbNatOp->SetItems(ListFromQuery(c->Db(),
                                        QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = '%1'"
                                                       " ORDER BY idNatOp")
                                            .arg(tipo),
                                        QStringLiteral("idNatOp"), false, QStringLiteral("Sem natureza de operação"),
                                        QStringLiteral("descricao")));
    }
    m_painel->cbCstICMS->SetItems(TCst::Icms());
    // With no code the direction is unknown, so the IPI, PIS and COFINS lists are left unfilled;
    // only the ICMS list above does not depend on it.
    if (!cfop.isEmpty()) {
        const bool entrada = UCFOP_Entrada(cfop);
        m_painel->cbCstIPI->SetItems(entrada ? ListarCstIpiEntrada() : ListarCstIpiSaida());
        const QStringList pisCofins = entrada ? ListarCstPisCofinsEntrada() : ListarCstPisCofinsSaida();
        m_painel->cbCstPIS->SetItems(pisCofins);
        m_painel->cbCstCOFINS->SetItems(pisCofins);
        if (entrada) {
            m_painel->cbNatComtribuicaoEstPIS->SetItems(ListarCodigosContribuicao());
            m_painel->cbNatComtribuicaoEstCOFINS->SetItems(ListarCodigosContribuicao());
        } else {
            m_painel->cbNatCreditoEstPIS->SetItems(ListarTiposCredito());
            m_painel->cbNatCreditoEstCOFINS->SetItems(ListarTiposCredito());
        }
        m_painel->cbNatCreditoEstPIS->setEnabled(!entrada);
        m_painel->cbNatCreditoEstCOFINS->setEnabled(!entrada);
        m_painel->cbNatComtribuicaoEstPIS->setEnabled(entrada);
        m_painel->cbNatComtribuicaoEstCOFINS->setEnabled(entrada);
    }
    for (TComboBoxEx2 *cb : {m_painel->cbCstICMS, m_painel->cbCstPIS, m_painel->cbCstCOFINS, m_painel->cbCstIPI,
                             m_painel->cbNatCreditoEstPIS, m_painel->cbNatCreditoEstCOFINS,
                             m_painel->cbNatComtribuicaoEstPIS, m_painel->cbNatComtribuicaoEstCOFINS}) {
        // Filling a list may leave an item selected, and PostarJunto takes a selected ICMS CST as
        // a rule to save. Clearing here, before the handlers are connected, also means that none
        // of them runs.
        cb->SetItemIndex(-1);
    }
    m_blo = std::make_unique<TImpostosBlo>(c);
    m_blo->SetDto(nullptr);

    // Each handler holds its own copy of the rule function, because the connection outlives this
    // constructor. The m_carregando test is made when the signal arrives, not when it is
    // connected.
    const auto mudou = [this](TComboBoxEx2 *cb, const char *nome, std::function<void()> regra) {
        connect(cb, qOverload<int>(&QComboBox::currentIndexChanged), this,
                Protegido(this, nome, [this, regra] {
                    if (!m_carregando) {
                        regra();
                    }
                }));
    };
    mudou(m_painel->cbCstICMS, "cbCstICMSChange", [this] { cbCstICMSChange(); });
    mudou(m_painel->cbCstPIS, "cbCstPISChange", [this] { m_painel->HabilitarPis(); });
    mudou(m_painel->cbCstCOFINS, "cbCstCOFINSChange", [this] { m_painel->HabilitarCofins(); });
    mudou(m_painel->cbCstIPI, "cbCstIPIChange", [this] { m_painel->HabilitarIpi(); });
    connect(btnApagarImposto, &QPushButton::clicked, this, [this] { btnApagarImpostoClick(); });
    connect(m_painel->btnNatReceitaPIS, &QPushButton::clicked, this, [this] { btnNatReceitaClick(true); });
    connect(m_painel->btnNatReceitaCOFINS, &QPushButton::clicked, this, [this] { btnNatReceitaClick(false); });
}

// Defined here and not in the header, where TPainelImpostos is only forward declared: the
// unique_ptr needs the complete type to delete it.
TfchCFOP::~TfchCFOP() = default;

QString TfchCFOP::Cfop() const
{
    return Valor(QStringLiteral("codCfop")).trimmed();
}

bool TfchCFOP::Entrada() const
{
    return UCFOP_Entrada(Cfop());
}

// Opens the ICMS fields for the chosen CST and the code's direction. The notice about a stored CST
// goes away, since the combo now holds a choice that the save will use.
void TfchCFOP::cbCstICMSChange()
{
    // A record whose code is not typed yet counts as an exit, as any code not beginning with 1 to 3.
    m_painel->HabilitarIcms(Entrada() ? QStringLiteral("E") : QStringLiteral("S"));
    lblCstICMSGravado->hide();
}

void TfchCFOP::FormShow()
{
    TfchCatalogo::FormShow();
    // The combo is not bound to the field, so the stored id is looked up in its items here and
    // written back by Validar.
    const int i = IndexOfBracketCode(cbNatOp->Items(), Valor(QStringLiteral("idNatOp")).trimmed(), 0, false);
    cbNatOp->SetItemIndex(i);
    if (!Cfop().isEmpty()) {
        CarregarRegra();
    }
}

// Brings the stored rule of this code to the panel. A failed read or a code without a rule leaves
// m_regra null, and the first save with an ICMS CST then creates one.
void TfchCFOP::CarregarRegra()
{
    TReturnCustom<TImpostosDto> r = m_blo->SelectByCfop(Cfop());
    if (r.HasError) {
        // Errors carrying this text end the load without a message; the others are shown first.
        if (!r.Mensage.contains(QStringLiteral("diverge de um"))) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Information);
        }
        return;
    }
    if (!r.Value || r.Value->IdImposto.Value() <= 0) {
        return;
    }
    // The screen keeps its own clone, as the result dies with this method. m_blo only borrows the
    // pointer, so it is given the new one at once.
    m_regra.reset(static_cast<TImpostosDto *>(r.Value->Clone().release()));
    m_blo->SetDto(m_regra.get());
    // Showing the rule changes the combos one after another. Their handlers stay quiet meanwhile,
    // and the fields are opened once below, when every value is in place.
    m_carregando = true;
    m_painel->Mostrar(*m_regra);
    m_carregando = false;
    const QString icms = m_regra->CstICMS.Value().trimmed();
    if (m_painel->cbCstICMS->currentIndex() < 0 && !icms.isEmpty()) {
        // A code of the other regime is left as stored: an Ok without a new choice keeps the rule.
        lblCstICMSGravado->setText(QStringLiteral("CST ICMS gravado: %1 (não consta da lista do regime "
                                                  "tributário atual; o imposto é mantido como está até que "
                                                  "outro CST seja escolhido).")
                                       .arg(icms));
        lblCstICMSGravado->show();
    } else {
        cbCstICMSChange();
    }
    m_painel->HabilitarPis();
    m_painel->HabilitarCofins();
    m_painel->HabilitarIpi();
}

// Runs before the post, and only while the row is in edit or insert, so the dataset can be written
// here without testing it for null.
bool TfchCFOP::Validar()
{
    if (Cfop().isEmpty()) {
        return Recusar(QStringLiteral("Informe o código do CFOP."), edtCodigo);
    }
    if (Valor(QStringLiteral("descricao")).trimmed().isEmpty()) {
        return Recusar(QStringLiteral("Informe a descrição."), edtDescricao);
    }
    TDataSet *q = ZQMestre();
    const QString nat = TPainelImpostos::Codigo(cbNatOp);
    bool ok = false;
    const int idNatOp = nat.toInt(&ok);
    // A choice without a numeric code, such as the "no nature" item, is stored as null and not as
    // zero.
    q->FieldByName(QStringLiteral("idNatOp"))->SetValue(ok ? QVariant(idNatOp) : QVariant());
    // Keeps the joined description in step with the id, so that the list's "Nat. Op." column shows
    // the new nature. A query without that field is accepted.
    if (TField *f = q->FindField(QStringLiteral("NatOp"))) {
        f->SetValue(ok ? QVariant(TComboBoxEx2::TextOf(cbNatOp->currentText())) : QVariant());
    }
    m_painel->ZerarSomenteLeitura();
    return true;
}

bool TfchCFOP::PostarJunto()
{
    // Copied before anything is changed, so that DesfazerJunto can restore the rule, or its
    // absence, if the write is undone.
    m_regraAntes.reset(m_regra ? static_cast<TImpostosDto *>(m_regra->Clone().release()) : nullptr);
    const bool apagando = m_regra && m_regra->State() == TState::Delete;
    if (!apagando) {
        // No ICMS CST chosen means no rule to write: the CFOP is saved alone. This is also how a
        // stored CST missing from the list survives an Ok untouched. A rule marked for deletion
        // skips this test, as its combos were cleared on purpose.
        if (m_painel->cbCstICMS->currentIndex() < 0) {
            return true;
        }
        if (!m_regra) {
            m_regra = std::make_unique<TImpostosDto>();
            m_blo->SetDto(m_regra.get());
        }
        // The code is taken from the row at save time, so a code typed on a new record reaches its
        // rule.
        m_regra->CodCfop.SetValue(Cfop());
        m_painel->Preencher(*m_regra, true);
    }
    const TReturnBoolean r = m_blo->Post();
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return false;
    }
    return true;
}

// The move frees the rule that m_blo still points to, so SetDto must follow directly. Without an
// earlier rule both end up null.
void TfchCFOP::DesfazerJunto()
{
    // The rule is again as the database holds it once the write is undone.
    m_regra = std::move(m_regraAntes);
    m_blo->SetDto(m_regra.get());
}

void TfchCFOP::btnApagarImpostoClick()
{
    Guard("btnApagarImpostoClick", [this] {
        if (ShowMessageBox(QStringLiteral("Deseja apagar o imposto?"), windowTitle(), MsgFlags::Question) ==
            MsgResult::No) {
            return;
        }
        // Only a rule already stored can be deleted: none at all, one not yet inserted and one
        // already excluded all get the notice.
        if (!m_regra || m_regra->State() == TState::New || m_regra->State() == TState::Insert ||
            m_regra->State() == TState::Excluded) {
            ShowMessageBox(QStringLiteral("Este CFOP não possui imposto gravado."), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        // Deleted with the record's save, in the same write: Cancelar leaves the rule as it is.
        m_regra->SetForDeleting();
        // Muted so that emptying the combos does not run their change handlers on a rule that is
        // on its way out.
        m_carregando = true;
        m_painel->LimparCodigos(true);
        m_carregando = false;
        lblCstICMSGravado->hide();
        m_painel->ZerarSomenteLeitura();
    });
}

// One handler serves both taxes: pis picks the CST that narrows the search and the pair of fields
// that receives the id and the code. A cancelled search leaves both fields as they were.
void TfchCFOP::btnNatReceitaClick(bool pis)
{
    Guard("btnNatReceitaClick", [this, pis] {
        TDataSet *q = ZQMestre();
        TNaturezaReceita n;
        if (!q || !q->Connection() ||
            !BuscarNaturezaReceita(this, *q->Connection(),
                                   TPainelImpostos::Codigo(pis ? m_painel->cbCstPIS : m_painel->cbCstCOFINS),
                                   ExecutarBusca, n)) {
            return;
        }
        (pis ? m_painel->edtIdNatReceitaPIS : m_painel->edtIdNatReceitaCOFINS)->SetValue(n.IdNatReceita);
        (pis ? m_painel->edtNatReceitaPIS : m_painel->edtNatReceitaCOFINS)->SetValue(double(n.NatReceita));
    });
}

// m_blo goes first because it holds a raw pointer to the rule freed on the next line.
void TfchCFOP::FormClose()
{
    m_blo.reset();
    m_regra.reset();
    m_regraAntes.reset();
    TfchCatalogo::FormClose();
}
