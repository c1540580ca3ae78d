#include "accountingexport/uDtoCPE.h"

#include "core/uCalculo.h"

#include <QDateTime>
#include <QTime>

namespace {

template <class F> Currency uDtoCPE_Somar(const TObjLst<TPceDto> &itens, F valor)
{
    Currency soma;
    for (const TPceDto *i : itens) {
        soma += valor(*i);
    }
    return soma;
}

} // namespace

TCpeDto::TCpeDto()
{
    Clear();
}

Currency TCpeDto::ValorTotal() const
{
    return uDtoCPE_Somar(fLstPce, [](const TPceDto &i) { return i.ValorBruto; });
}

Currency TCpeDto::Descontos() const
{
    return uDtoCPE_Somar(fLstPce, [](const TPceDto &i) { return i.Valordesconto; });
}

Currency TCpeDto::OutrasDespesas() const
{
    return uDtoCPE_Somar(fLstPce, [](const TPceDto &i) { return i.OutrasDespesas; });
}

Currency TCpeDto::Acrescimo() const
{
    return uDtoCPE_Somar(fLstPce, [](const TPceDto &i) { return i.Acrescimo; });
}

Currency TCpeDto::GetValorTotalLiquido() const
{
    return ValorTotal() - Descontos() + Acrescimo() + OutrasDespesas();
}

Currency TCpeDto::GetTotalPagamento() const
{
    Currency soma;
    for (const TFpcDto *p : fLstFpc) {
        soma += p->Valor;
    }
    return soma;
}

Currency TCpeDto::GetTotalIcms() const
{
    // Every item counts, whatever its CST; each share kept at four decimals.
    return uDtoCPE_Somar(fLstPce, [](const TPceDto &i) {
        return TCalculo::ArredondamentoProduto(i.Aliquota / Currency(100), i.Basecalculo, -4);
    });
}

std::unique_ptr<QStringList> TCpeDto::GetRegistros()
{
    // Line breaks go without a space in their place.
    for (QString *texto : {&Observacao, &InformacoesAdicionais}) {
        texto->remove(QLatin1Char('\r'));
        texto->remove(QLatin1Char('\n'));
    }
    const bool normal = Situacao == TSituacaoCpe::Normal;
    QString s = QStringLiteral("CPE");
    s += GetStrFortes(Estabelecimento);                                          // 1
    s += GetStrFortes(QDateTime(Data, QTime(0, 0)), QStringLiteral("yyyymmdd")); // 2
    s += GetStrFortes(ChaveEletronica);                                          // 3
    s += GetStrFortes(Numeroserieecf);                                           // 4
    s += GetStrFortes(qint64(Numero));                                           // 5
    s += GetStrFortes(qint64(int(Situacao)));                                    // 6
    s += GetStrFortes(qint64(Destinatario), normal);                             // 7
    s += GetStrFortes(ValorTotal(), 2, normal);                                  // 8
    s += GetStrFortes(Descontos(), 2);                                           // 9
    s += GetStrFortes(OutrasDespesas(), 2);                                      // 10
    s += GetStrFortes(GetTotalIcms(), 2);                                        // 11
    s += GetStrFortes(Acrescimo(), 2);                                           // 12
    s += GetStrFortes(Troco, 2);                                                 // 13
    for (Currency v :
         {ReceitaTributavelCofins, ReceitaTributavelPis, ReceitaTributavelCsl1, ReceitaTributavelCsl2,
          ReceitaTributavelIrpj1, ReceitaTributavelIrpj2, ReceitaTributavelIrpj3, ReceitaTributavelIrpj4}) {
        s += GetStrFortes(v, 2); // 14 to 21
    }
    s += GetStrFortes(Fatura);                // 22
    s += GetStrFortes(Observacao);            // 23
    s += QLatin1Char('|');                    // 24
    s += GetStrFortes(InformacoesAdicionais); // 25

    auto linhas = std::make_unique<QStringList>(QStringList{s});
    for (TPceDto *i : fLstPce) {
        *linhas += *i->GetRegistros();
    }
    for (TCfiDto *g : fLstCfi) {
        *linhas += *g->GetRegistros();
    }
    for (TFpcDto *p : fLstFpc) {
        *linhas += *p->GetRegistros();
    }
    return linhas;
}

void TCpeDto::Clear()
{
    IdMovimentacao = 0;
    Estabelecimento.clear();
    Data = QDate();
    ChaveEletronica.clear();
    Numeroserieecf.clear();
    Numero = 0;
    Situacao = TSituacaoCpe::Normal;
    Destinatario = 0;
    Substituicao = Troco = Currency();
    ReceitaTributavelCofins = ReceitaTributavelPis = ReceitaTributavelCsl1 = ReceitaTributavelCsl2 = Currency();
    ReceitaTributavelIrpj1 = ReceitaTributavelIrpj2 = ReceitaTributavelIrpj3 = ReceitaTributavelIrpj4 = Currency();
    Fatura.clear();
    Observacao.clear();
    CodigoContabil = 0;
    InformacoesAdicionais.clear();
    fLstPce.Clear();
    fLstCfi.Clear();
    fLstFpc.Clear();
}

std::unique_ptr<UBaseFortes::TBaseFortesDto> TCpeDto::Create() const
{
    return std::make_unique<TCpeDto>();
}
