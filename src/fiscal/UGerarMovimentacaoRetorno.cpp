#include "fiscal/UGerarMovimentacaoRetorno.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "fiscal/SaidaNFe.h"
#include "fiscal/URegimeICMS.h"
#include "registries/Blo.Impostos.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace {

QSqlQuery UGerarMovimentacaoRetorno_Executar(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
    if (!q.prepare(sql)) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    return q;
}

TReturnBoolean UGerarMovimentacaoRetorno_Falha(const QString &mensagem)
{
    TReturnBoolean r;
    r.HasError = true;
    r.Value = false;
    r.Mensage = mensagem;
    return r;
}

} // namespace

TGerarMovimentacaoRetorno::TGerarMovimentacaoRetorno(TConexao *conector)
    : fConector(conector), fRetorno(std::make_unique<TMovimentacao>())
{
    Clear();
}

void TGerarMovimentacaoRetorno::Clear()
{
    IdNaturezaOperacao = -1;
    fRemessa = nullptr;
    fRetorno->Clear();
}

void TGerarMovimentacaoRetorno::SetRemessa(TMovimentacao *remessa)
{
    if (!remessa) {
        throw EParamError(QStringLiteral("Informe uma movimentação"));
    }
    if (remessa->ModoMov != QLatin1String("S")) {
        throw EParamError(QStringLiteral("Informe uma movimentação de saida"));
    }
    fRemessa = remessa;
}

TReturnBoolean TGerarMovimentacaoRetorno::Gerar()
{
    if (!fRemessa) {
        return UGerarMovimentacaoRetorno_Falha(QStringLiteral("Informe a nota de envio"));
    }
    if (IdNaturezaOperacao == -1) {
        return UGerarMovimentacaoRetorno_Falha(QStringLiteral("Informe a Natureza de Operação para o retorno."));
    }
    TConexao &c = *fConector;
    {
        // The CNPJ may carry letters (the alphanumeric CNPJ): it is only ever bound.
        QSqlQuery q = UGerarMovimentacaoRetorno_Executar(
            c, QStringLiteral("SELECT COUNT(*) AS qtde FROM pessoas WHERE cpfCnpj = ?"), {Empresa.CNPJ});
        if (!q.next() || q.value(0).toInt() == 0) {
            return UGerarMovimentacaoRetorno_Falha(
                QStringLiteral("Por favor cadastre sua empresa como cliente para usa-lá como remetente/destinatário"));
        }
    }
    const QString referencia = QStringLiteral("REF NFE ") + QString::number(fRemessa->NumNf);
    {
        QSqlQuery q = UGerarMovimentacaoRetorno_Executar(
            c, QStringLiteral("SELECT idMovimentacao, numNf FROM movimentacao WHERE InfCpl = ?"), {referencia});
        if (q.next()) {
            return UGerarMovimentacaoRetorno_Falha(QStringLiteral("Já existe uma nota de retorno para a remessa "
                                                                  "informada\rID: ") +
                                                   q.value(0).toString() + QStringLiteral("\rNF: ") +
                                                   q.value(1).toString());
        }
    }

    std::unique_ptr<TMovimentacao> r = fRemessa->Clone();
    const QDateTime agora = Relogio ? Relogio() : QDateTime::currentDateTime();
    const QTime hora = HoraSaidaNFe(agora);
    r->IdMovimentacao = 0;
    // A movement of its own: the remittance's id would tie the return to its production records.
    r->Uuid = GetUUID(c);
    r->TpNota = QStringLiteral("NFe");
    r->ModoMov = QStringLiteral("E");
    r->StMov = QStringLiteral("M");
    r->FinNfe = TFinNFe::Normal;
    r->DocProprio = QStringLiteral("S");
    r->NumNf = 0;
    r->ChaveNfe.clear();
    r->NumCce = 0;
    r->TextoCce.clear();
    r->MotivoCancelamento.clear();
    r->DtEmissao = agora.date();
    r->DtMovimentacao = agora.date();
    r->HrEmissao = QTime(hora.hour(), hora.minute(), hora.second());
    r->HrMovimentacao = r->HrEmissao;
    r->IdNatOp = IdNaturezaOperacao;
    r->IdOperador = IdOperadorLogado.toInt();
    r->InfCpl = referencia;
    for (qsizetype i = 0; i < r->Itens.Count(); ++i) {
        r->Itens.GetObject(i)->IdMovimentacao = 0;
    }
    for (qsizetype i = 0; i < r->LstNFRef.Count(); ++i) {
        r->LstNFRef.GetObject(i)->IdMovimentacao = 0;
        r->LstNFRef.GetObject(i)->IdNotasReferenciadas = 0;
    }

    QString cfop;
    {
        const QString digito = fRemessa->Uf == Empresa.UF ? QStringLiteral("1") : QStringLiteral("2");
        QSqlQuery q = UGerarMovimentacaoRetorno_Executar(
            c,
            QStringLiteral("SELECT codCfop FROM cfops WHERE idNatOp = ? AND SUBSTRING(codCfop, 1, 1) IN (?) "
                           "ORDER BY codCFOP"),
            {IdNaturezaOperacao, digito});
        if (q.next() && !q.value(0).isNull()) {
            cfop = q.value(0).toString();
        }
    }
    if (cfop.isEmpty()) {
        return UGerarMovimentacaoRetorno_Falha(
            QStringLiteral("A natureza de operação informada não possui um CFOP de retorno válido."));
    }
    TImpostosBlo impostos(fConector);
    const TReturnCustom<TImpostosDto> regra = impostos.SelectByCfop(cfop);
    // No rule reads as a failure without a message, like several rules ("diverge de um").
    if (regra.HasError && !regra.Mensage.isEmpty() && !regra.Mensage.contains(QStringLiteral("diverge de um"))) {
        ShowMessageBox(regra.Mensage, QStringLiteral("Impostos por CFOP"), MsgFlags::Information);
        return UGerarMovimentacaoRetorno_Falha(QString());
    }
    if (!regra.HasError && regra.Value) {
        for (qsizetype i = 0; i < r->Itens.Count(); ++i) {
            TItemMovimentacaoDto *item = r->Itens.GetObject(i);
            // The rule's bare CST goes into the regime's form behind the item's own origin
            // (under CRT 3 "100"); a code the regime has no entry for stops the return.
            const RegimeICMS::TCodigo atual = RegimeICMS::Ler(Empresa.CRT, item->CstIcms, QString::number(item->Orig));
            const QString origem = atual.Valido ? QString::number(atual.Origem) : QString::number(item->Orig);
            const QString cst = RegimeICMS::Compor(Empresa.CRT, regra.Value->CstICMS.Value(), origem);
            if (cst.isEmpty()) {
                return UGerarMovimentacaoRetorno_Falha(
                    RegimeICMS::Mensagem(QString::number(item->IdItem),
                                         RegimeICMS::Ler(Empresa.CRT, regra.Value->CstICMS.Value(), origem)) +
                    QStringLiteral(" (regra de impostos do CFOP %1)").arg(cfop));
            }
            item->CodCfop = regra.Value->CodCfop.Value();
            item->CstIcms = cst;
            item->CstPis = regra.Value->CstPIS.Value();
            item->CstCofins = regra.Value->CstCOFINS.Value();
            item->CstIpi = regra.Value->CstIPI.Value();
        }
    }
    fRetorno = std::move(r);
    TReturnBoolean ok;
    ok.HasError = false;
    ok.Value = true;
    return ok;
}
