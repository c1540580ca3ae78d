#include "registries/ui/UPainelImpostos.h"

#include "core/CodeHelpers.h"
#include "core/CodedItems.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "core/uCalculo.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "registries/Dto.Impostos.h"
#include "registries/URegrasProdutos.h"
#include "registries/ui/UfchControles.h"
#include "shell/UVariaveisGlobais.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

int UPainelImpostos_Numero(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

void UPainelImpostos_Usar(TEditNumericEx *e, bool usa)
{
    if (e) {
        e->SetReadOnlyEx(!usa);
    }
}

} // namespace

Currency PainelImpostos_Percentual(const TEditNumericEx *e)
{
    return TCalculo::Arredondamento(Currency::fromDouble(e->Value()), 2);
}

TPainelImpostos::TPainelImpostos(QWidget *pai, const QString &sufixo, TOpcoes opcoes)
{
    TGradeFicha grade(pai);
    const auto combo = [&](const char *nome) {
        auto *c = new TComboBoxEx2(pai);
        c->setObjectName(QString::fromLatin1(nome) + sufixo);
        c->SetAutoDrop(false);
        return c;
    };
    const auto taxa = [&](const char *nome) {
        auto *e = new TEditNumericEx(pai);
        e->setObjectName(QString::fromLatin1(nome) + sufixo);
        e->SetDecimais(3);
        e->SetValue(0);
        return e;
    };
    const auto numero = [&](const char *nome) {
        auto *e = new TEditNumericEx(pai);
        e->setObjectName(QString::fromLatin1(nome) + sufixo);
        e->SetDecimais(0);
        e->SetValue(0);
        e->SetReadOnlyEx(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    const auto natReceita = [&](const char *id, const char *nat, const char *botao, const QString &caption,
                                TEditNumericEx *&eId, TEditNumericEx *&eNat, QPushButton *&b) {
        eId = numero(id);
        eNat = numero(nat);
        b = new QPushButton(QStringLiteral(". . ."), pai);
        b->setObjectName(QString::fromLatin1(botao) + sufixo);
        auto *w = new QWidget(pai);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(eId);
        h->addWidget(eNat);
        h->addWidget(b);
        grade.Add(caption, w, 2);
    };

    cbCstICMS = combo("cbCstICMS");
    grade.Add(QStringLiteral("CST ICMS"), cbCstICMS, 4);
    edtPRedICMS = taxa("edtPRedICMS");
    grade.Add(QStringLiteral("% Redução"), edtPRedICMS);
    edtPICMS = taxa("edtPICMS");
    lblPICMS = grade.Add(QStringLiteral("% ICMS"), edtPICMS);
    lblPICMS->setObjectName(QStringLiteral("lblPICMS") + sufixo);
    edtPRedICMSST = taxa("edtPRedICMSST");
    grade.Add(QStringLiteral("% Redução ST"), edtPRedICMSST);
    edtPAgrICMSST = taxa("edtPAgrICMSST");
    grade.Add(QStringLiteral("% Agreg. ST"), edtPAgrICMSST);
    edtPICMSST = taxa("edtPICMSST");
    grade.Add(QStringLiteral("% ICMS ST"), edtPICMSST);
    grade.NovaLinha();

    cbCstPIS = combo("cbCstPIS");
    grade.Add(QStringLiteral("CST PIS"), cbCstPIS, 3);
    edtPPIS = taxa("edtPPIS");
    grade.Add(QStringLiteral("% PIS"), edtPPIS);
    if (opcoes.NatCredito) {
        cbNatCreditoEstPIS = combo("cbNatCreditoEstPIS");
        grade.Add(QStringLiteral("Nat. Crédito Estorno PIS"), cbNatCreditoEstPIS, 2);
    }
    if (opcoes.NatReceita) {
        natReceita("edtIdNatReceitaPIS", "edtNatReceitaPIS", "btnNatReceitaPIS",
                   QStringLiteral("Cód. Fiscal/Nat Receita PIS"), edtIdNatReceitaPIS, edtNatReceitaPIS,
                   btnNatReceitaPIS);
    }
    if (opcoes.NatContribuicao) {
        cbNatComtribuicaoEstPIS = combo("cbNatComtribuicaoEstPIS");
        grade.Add(QStringLiteral("Nat. Contribuição Est. PIS"), cbNatComtribuicaoEstPIS, 2);
    }
    grade.NovaLinha();

    cbCstCOFINS = combo("cbCstCOFINS");
    grade.Add(QStringLiteral("CST COFINS"), cbCstCOFINS, 3);
    edtPCOFINS = taxa("edtPCOFINS");
    grade.Add(QStringLiteral("% COFINS"), edtPCOFINS);
    if (opcoes.NatCredito) {
        cbNatCreditoEstCOFINS = combo("cbNatCreditoEstCOFINS");
        grade.Add(QStringLiteral("Nat. Crédito Estorno COFINS"), cbNatCreditoEstCOFINS, 2);
    }
    if (opcoes.NatReceita) {
        natReceita("edtIdNatReceitaCOFINS", "edtNatReceitaCOFINS", "btnNatReceitaCOFINS",
                   QStringLiteral("Cód. Fiscal/Nat Receita COFINS"), edtIdNatReceitaCOFINS, edtNatReceitaCOFINS,
                   btnNatReceitaCOFINS);
    }
    if (opcoes.NatContribuicao) {
        cbNatComtribuicaoEstCOFINS = combo("cbNatComtribuicaoEstCOFINS");
        grade.Add(QStringLiteral("Nat. Contribuição Est. COFINS"), cbNatComtribuicaoEstCOFINS, 2);
    }
    grade.NovaLinha();

    cbCstIPI = combo("cbCstIPI");
    grade.Add(QStringLiteral("CST IPI"), cbCstIPI, 3);
    edtPIPI = taxa("edtPIPI");
    grade.Add(QStringLiteral("% IPI"), edtPIPI);
    grade.Esticar();
}

QString TPainelImpostos::Codigo(const TComboBoxEx2 *cb)
{
    if (!cb || cb->currentIndex() < 0) {
        return QString();
    }
    return BracketCode(cb->currentText()).trimmed();
}

bool TPainelImpostos::Selecionar(TComboBoxEx2 *cb, const QString &codigo)
{
    if (!cb) {
        return false;
    }
    const int i = codigo.trimmed().isEmpty() ? -1 : IndexOfBracketCode(cb->Items(), codigo.trimmed(), -1, false);
    cb->SetItemIndex(i);
    return i >= 0;
}

QList<TEditNumericEx *> TPainelImpostos::Taxas() const
{
    return {edtPRedICMS, edtPICMS, edtPRedICMSST, edtPAgrICMSST, edtPICMSST, edtPPIS, edtPCOFINS, edtPIPI};
}

void TPainelImpostos::Mostrar(const TImpostosDto &r)
{
    const auto taxa = [](TEditNumericEx *e, const Currency &v) {
        e->SetValue(TCalculo::Arredondamento(v, 2).toDouble());
    };
    Selecionar(cbCstICMS, CstIcmsDaRegra(Empresa.CRT, r.CstICMS.Value()));
    taxa(edtPRedICMS, r.PRedICMS.Value());
    taxa(edtPICMS, r.PICMS.Value());
    taxa(edtPRedICMSST, r.PRedICMSST.Value());
    taxa(edtPAgrICMSST, r.PAgrICMSST.Value());
    taxa(edtPICMSST, r.PICMSST.Value());
    Selecionar(cbCstPIS, r.CstPIS.Value());
    taxa(edtPPIS, r.PPIS.Value());
    Selecionar(cbCstCOFINS, r.CstCOFINS.Value());
    taxa(edtPCOFINS, r.PCOFINS.Value());
    Selecionar(cbCstIPI, r.CstIPI.Value());
    taxa(edtPIPI, r.PIPI.Value());
    Selecionar(cbNatCreditoEstPIS, r.NatCreditoEstPIS.Value());
    Selecionar(cbNatCreditoEstCOFINS, r.NatCreditoEstCOFINS.Value());
    Selecionar(cbNatComtribuicaoEstPIS, r.NatComtribuicaoEstPIS.Value());
    Selecionar(cbNatComtribuicaoEstCOFINS, r.NatComtribuicaoEstCOFINS.Value());
    if (edtIdNatReceitaPIS) {
        edtIdNatReceitaPIS->SetValue(r.IdNatReceitaPIS.IsNull() ? 0 : r.IdNatReceitaPIS.Value());
        edtNatReceitaPIS->SetValue(UPainelImpostos_Numero(r.NatReceitaPIS.Value()));
        edtIdNatReceitaCOFINS->SetValue(r.IdNatReceitaCOFINS.IsNull() ? 0 : r.IdNatReceitaCOFINS.Value());
        edtNatReceitaCOFINS->SetValue(UPainelImpostos_Numero(r.NatReceitaCOFINS.Value()));
    }
}

void TPainelImpostos::Preencher(TImpostosDto &r, bool natReceita) const
{
    r.CstICMS.SetValue(Codigo(cbCstICMS));
    r.CstPIS.SetValue(Codigo(cbCstPIS));
    r.CstCOFINS.SetValue(Codigo(cbCstCOFINS));
    r.CstIPI.SetValue(Codigo(cbCstIPI));
    r.PRedICMS.SetValue(PainelImpostos_Percentual(edtPRedICMS));
    r.PICMS.SetValue(PainelImpostos_Percentual(edtPICMS));
    r.PAgrICMSST.SetValue(PainelImpostos_Percentual(edtPAgrICMSST));
    r.PRedICMSST.SetValue(PainelImpostos_Percentual(edtPRedICMSST));
    r.PICMSST.SetValue(PainelImpostos_Percentual(edtPICMSST));
    r.PPIS.SetValue(PainelImpostos_Percentual(edtPPIS));
    r.PCOFINS.SetValue(PainelImpostos_Percentual(edtPCOFINS));
    r.PIPI.SetValue(PainelImpostos_Percentual(edtPIPI));
    PreencherNaturezas(r);
    if (natReceita && edtIdNatReceitaPIS) {
        r.IdNatReceitaPIS.SetValue(qRound(edtIdNatReceitaPIS->Value()));
        r.NatReceitaPIS.SetValue(QString::number(qRound64(edtNatReceitaPIS->Value())));
        r.IdNatReceitaCOFINS.SetValue(qRound(edtIdNatReceitaCOFINS->Value()));
        r.NatReceitaCOFINS.SetValue(QString::number(qRound64(edtNatReceitaCOFINS->Value())));
    }
}

void TPainelImpostos::PreencherNaturezas(TImpostosDto &r) const
{
    if (cbNatCreditoEstPIS) {
        r.NatCreditoEstPIS.SetValue(Codigo(cbNatCreditoEstPIS));
        r.NatCreditoEstCOFINS.SetValue(Codigo(cbNatCreditoEstCOFINS));
    }
    if (cbNatComtribuicaoEstPIS) {
        r.NatComtribuicaoEstPIS.SetValue(Codigo(cbNatComtribuicaoEstPIS));
        r.NatComtribuicaoEstCOFINS.SetValue(Codigo(cbNatComtribuicaoEstCOFINS));
    }
}

void TPainelImpostos::ZerarSomenteLeitura()
{
    for (TEditNumericEx *e : Taxas()) {
        if (e->ReadOnlyEx()) {
            e->SetValue(0);
        }
    }
}

void TPainelImpostos::LimparCodigos(bool icms)
{
    if (icms) {
        cbCstICMS->SetItemIndex(-1);
    }
    for (TComboBoxEx2 *cb : {cbCstPIS, cbCstCOFINS, cbCstIPI, cbNatCreditoEstPIS, cbNatCreditoEstCOFINS,
                             cbNatComtribuicaoEstPIS, cbNatComtribuicaoEstCOFINS}) {
        if (cb) {
            cb->SetItemIndex(-1);
        }
    }
}

void TPainelImpostos::HabilitarIcms(const QString &direcaoIcms)
{
    const QString codigo = Codigo(cbCstICMS);
    if (codigo.isEmpty()) {
        return;
    }
    const int n = UPainelImpostos_Numero(codigo);
    UPainelImpostos_Usar(edtPRedICMS, CSTUsesField(n, 0, direcaoIcms, false));
    UPainelImpostos_Usar(edtPICMS, CSTUsesField(n, 2, direcaoIcms, false));
    UPainelImpostos_Usar(edtPRedICMSST, CSTUsesField(n, 4, direcaoIcms, false));
    UPainelImpostos_Usar(edtPAgrICMSST, CSTUsesField(n, 5, direcaoIcms, false));
    UPainelImpostos_Usar(edtPICMSST, CSTUsesField(n, 7, direcaoIcms, false));
    lblPICMS->setText(n == 101 || n == 201 || n == 900 ? QStringLiteral("% ICMS SN") : QStringLiteral("% ICMS"));
}

void TPainelImpostos::HabilitarPis()
{
    const QString codigo = Codigo(cbCstPIS);
    if (codigo.isEmpty()) {
        return;
    }
    const int n = UPainelImpostos_Numero(codigo);
    UPainelImpostos_Usar(edtPPIS, CSTUsesField(n, 22, QStringLiteral("S"), false));
    if (btnNatReceitaPIS) {
        btnNatReceitaPIS->setEnabled(CSTUsesField(n, 24, QStringLiteral("S"), false));
    }
}

void TPainelImpostos::HabilitarCofins()
{
    const QString codigo = Codigo(cbCstCOFINS);
    if (codigo.isEmpty()) {
        return;
    }
    const int n = UPainelImpostos_Numero(codigo);
    UPainelImpostos_Usar(edtPCOFINS, CSTUsesField(n, 26, QStringLiteral("S"), false));
    if (btnNatReceitaCOFINS) {
        btnNatReceitaCOFINS->setEnabled(CSTUsesField(n, 28, QStringLiteral("S"), false));
    }
}

void TPainelImpostos::HabilitarIpi()
{
    const QString codigo = Codigo(cbCstIPI);
    if (codigo.isEmpty()) {
        return;
    }
    UPainelImpostos_Usar(edtPIPI, CSTUsesField(UPainelImpostos_Numero(codigo), 19, QStringLiteral("S"), false));
}

namespace {

bool UPainelImpostos_Executar(TlstAuxiliar &busca, const TExecutarBusca &executar)
{
    const int r = executar ? executar(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    return r == QDialog::Accepted && d->Active() && !d->IsEmpty();
}

} // namespace

bool BuscarNaturezaReceita(QWidget *owner, TConexao &conexao, const QString &cst, const TExecutarBusca &executar,
                           TNaturezaReceita &escolhida)
{
    TlstAuxiliar busca(owner, conexao);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Natureza de Receita"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT idNatReceita AS `Cód. Fiscal`, natReceita AS `Cód. Natureza da Receita`,"
                       " descricao AS `Descrição`"),
        QStringLiteral("FROM nat_receita"),
        QStringLiteral("WHERE cst = :cst AND (idNatReceita LIKE '%%' OR natReceita LIKE '%%' OR descricao LIKE '%%')"),
        QStringLiteral("ORDER BY idNatReceita")});
    busca.zrqAuxiliar->SetParam(QStringLiteral("cst"), cst);
    if (!UPainelImpostos_Executar(busca, executar)) {
        return false;
    }
    TDataSet *d = busca.zrqAuxiliar;
    escolhida.IdNatReceita = d->FieldByName(QStringLiteral("Cód. Fiscal"))->AsInteger();
    bool ok = false;
    const qint64 nat = d->FieldByName(QStringLiteral("Cód. Natureza da Receita"))->AsString().trimmed().toLongLong(&ok);
    escolhida.NatReceita = ok ? nat : 0;
    return true;
}

bool BuscarCfopSaida(QWidget *owner, TConexao &conexao, const TExecutarBusca &executar, QString &cfop)
{
    TlstAuxiliar busca(owner, conexao);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de CFOPs"));
    const bool nfce = CfgBool(conexao, Cfg::NFCe_ativado);
    busca.zrqAuxiliar->SetSQL(
        QStringList{QStringLiteral("SELECT codCfop AS `CFOP`, descricao AS `Descrição`"), QStringLiteral("FROM cfops"),
                    QStringLiteral("WHERE codCfop LIKE '5%'") +
                        (nfce ? QStringLiteral(" AND idNatOp = :natOp") : QString()) +
                        QStringLiteral(" AND (codCfop LIKE '%%' OR descricao LIKE '%%')"),
                    QStringLiteral("ORDER BY codCfop")});
    if (nfce) {
        busca.zrqAuxiliar->SetParam(QStringLiteral("natOp"), CfgInt(conexao, Cfg::NFCe_natOp));
    }
    if (!UPainelImpostos_Executar(busca, executar)) {
        return false;
    }
    cfop = busca.zrqAuxiliar->FieldByName(QStringLiteral("CFOP"))->AsString();
    return true;
}
