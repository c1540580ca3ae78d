#include "registries/Cst.h"

#include "core/RegimeCRT.h"
#include "shell/UVariaveisGlobais.h"

#include <cstddef>

namespace {

struct CstItem
{
    const char *codigo;
    const char *texto;
};

// clang-format off
// ICMS CST of the normal regime.
const CstItem CstIcmsNormal[] = {
    {"00", "Tributada integralmente"},
    {"10", "Tributada e com cobrança do ICMS por substituição tributária"},
    {"20", "Com redução de base de cálculo"},
    {"30", "Isenta ou não tributada e com cobrança do ICMS por substituição tributária"},
    {"40", "Isenta"},
    {"41", "Não tributa"},
    {"50", "Suspensão"},
    {"60", "Cobrado anteriormente por substituição tributária"},
    {"70", "Com redução de base de cálculo e cobrança do ICMS por substituição tributária"},
    {"90", "Outros"},
};

// ICMS CSOSN of the Simples Nacional.
const CstItem CstIcmsSimples[] = {
    {"101", "Tributada pelo Simples Nacional com permissão de crédito"},
    {"102", "Tributada pelo Simples Nacional sem permissão de crédito"},
    {"103", "Isenção do Simples Nacional para faixa de receita bruta"},
    {"201", "Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por Substituição Tributária"},
    {"202", "Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por Substituição Tributária"},
    {"203", "Isenção do Simples Nacional para faixa de receita bruta e com cobrança do ICMS por Substituição Tributária"},
    {"300", "Imune"},
    {"400", "Não tributada pelo Simples Nacional"},
    {"500", "ICMS cobrado anteriormente por substituição tributária (substituido) ou por antecipação"},
    {"900", "Outros"},
};

// Origin of the goods.
const CstItem CstOrigem[] = {
    {"0", "Nacional"},
    {"1", "Importação direta"},
    {"2", "Estrangeira adquirida no mercado interno"},
    {"3", "Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40%"},
    {"4", "Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos de que tratam o Decreto-Lei nº 288/67 e as Leis nºs 8.248/91, 8.387/91, 10.176/01 e 11.484/07"},
    {"5", "Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%"},
    {"6", "Importação direta, sem similar nacional, constante em lista CAMEX"},
    {"7", "Estrangeira, dquirida no mercado interno, sem similar nacional, constante em lista CAMEX"},
    {"8", "Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70% (setenta por cento)"},
};

// PIS and COFINS CST of entries; the last entry (99) only outside the normal regime.
const CstItem CstPisCofinsEntrada[] = {
    {"50", "Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno"},
    {"51", "Operação com Direito a Crédito – Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno"},
    {"52", "Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação"},
    {"53", "Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno"},
    {"54", "Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação"},
    {"55", "Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação"},
    {"56", "Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, e de Exportação"},
    {"60", "Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado Interno"},
    {"61", "Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no Mercado Interno"},
    {"62", "Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação"},
    {"63", "Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno"},
    {"64", "Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de Exportação"},
    {"65", "Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação"},
    {"66", "Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, e de Exportação"},
    {"67", "Crédito Presumido - Outras Operações"},
    {"70", "Operação de Aquisição sem Direito a Crédito"},
    {"71", "Operação de Aquisição com Isenção"},
    {"72", "Operação de Aquisição com Suspensão"},
    {"73", "Operação de Aquisição a Alíquota Zero"},
    {"74", "Operação de Aquisição sem Incidência da Contribuição"},
    {"75", "Operação de Aquisição por Substituição Tributária"},
    {"98", "Outras Operações de Entrada"},
    {"99", "Outras Operações"},
};

// PIS and COFINS CST of exits (03 and 05 are not offered); the last entry (99) only outside the normal regime.
const CstItem CstPisCofinsSaida[] = {
    {"01", "Operação Tributável (base de cálculo = valor da operação alíquota normal (cumulativo/não cumulativo))"},
    {"02", "Operação Tributável (base de cálculo = valor da operação (alíquota diferenciada))"},
    {"04", "Operação Tributável (tributação monofásica (alíquota zero))"},
    {"06", "Operação Tributável (alíquota zero)"},
    {"07", "Operação Isenta da Contribuição"},
    {"08", "Operação Sem Incidência da Contribuição"},
    {"09", "Operação com Suspensão da Contribuição"},
    {"49", "Outras Operações de Saída"},
    {"99", "Outras Operações"},
};

// Nature of a reversed PIS or COFINS contribution (SPED table 4.3.5).
const CstItem CstCodigosContribuicao[] = {
    {"01", "Contribuição não-cumulativa apurada a alíquota básica"},
    {"02", "Contribuição não-cumulativa apurada a alíquotas diferenciadas"},
    {"03", "Contribuição não-cumulativa apurada a alíquota por unidade de medida de produto"},
    {"04", "Contribuição não-cumulativa apurada a alíquota básica – Atividade Imobiliária"},
    {"31", "Contribuição apurada por substituição tributária"},
    {"32", "Contribuição apurada por substituição tributária – Vendas à Zona Franca de Manaus"},
    {"51", "Contribuição cumulativa apurada a alíquota básica"},
    {"52", "Contribuição cumulativa apurada a alíquotas diferenciadas"},
    {"53", "Contribuição cumulativa apurada a alíquota por unidade de medida de produto"},
    {"54", "Contribuição cumulativa apurada a alíquota básica – Atividade Imobiliária"},
    {"70", "Contribuição apurada da Atividade Imobiliária - RET"},
    {"71", "Contribuição apurada de SCP – Incidência Não Cumulativa"},
    {"72", "Contribuição apurada de SCP – Incidência Cumulativa"},
    {"99", "Contribuição para o PIS/Pasep – Folha de Salários"},
};

// Nature of a reversed PIS or COFINS credit (SPED table 4.3.6).
const CstItem CstTiposCredito[] = {
    {"101", "Crédito vinculado à receita tributada no mercado interno – Alíquota Básica"},
    {"102", "Crédito vinculado à receita tributada no mercado interno – Alíquotas Diferenciadas"},
    {"103", "Crédito vinculado à receita tributada no mercado interno – Alíquota por Unidade de Produto"},
    {"104", "Crédito vinculado à receita tributada no mercado interno – Estoque de Abertura"},
    {"105", "Crédito vinculado à receita tributada no mercado interno – Aquisição Embalagens para revenda"},
    {"106", "Crédito vinculado à receita tributada no mercado interno – Presumido da Agroindústria"},
    {"108", "Crédito vinculado à receita tributada no mercado interno – Importação"},
    {"109", "Crédito vinculado à receita tributada no mercado interno – Atividade Imobiliária"},
    {"199", "Crédito vinculado à receita tributada no mercado interno – Outros"},
    {"201", "Crédito vinculado à receita não tributada no mercado interno – Alíquota Básica"},
    {"202", "Crédito vinculado à receita não tributada no mercado interno – Alíquotas Diferenciadas"},
    {"203", "Crédito vinculado à receita não tributada no mercado interno – Alíquota por Unidade de Produto"},
    {"204", "Crédito vinculado à receita não tributada no mercado interno – Estoque de Abertura"},
    {"205", "Crédito vinculado à receita não tributada no mercado interno – Aquisição Embalagens para revenda"},
    {"206", "Crédito vinculado à receita não tributada no mercado interno – Presumido da Agroindústria"},
    {"208", "Crédito vinculado à receita não tributada no mercado interno – Importação"},
    {"299", "Crédito vinculado à receita não tributada no mercado interno – Outros"},
    {"301", "Crédito vinculado à receita de exportação – Alíquota Básica"},
    {"302", "Crédito vinculado à receita de exportação – Alíquotas Diferenciadas"},
    {"303", "Crédito vinculado à receita de exportação – Alíquota por Unidade de Produto"},
    {"304", "Crédito vinculado à receita de exportação – Estoque de Abertura"},
    {"305", "Crédito vinculado à receita de exportação – Aquisição Embalagens para revenda"},
    {"306", "Crédito vinculado à receita de exportação – Presumido da Agroindústria"},
    {"308", "Crédito vinculado à receita de exportação – Importação"},
    {"399", "Crédito vinculado à receita de exportação – Outros"},
};

// IPI CST of entries (02 is not offered).
const CstItem CstIpiEntrada[] = {
    {"00", "Entrada com recuperação de crédito"},
    {"01", "Entrada tributada com alíquota zero"},
    {"03", "Entrada não-tributada"},
    {"04", "Entrada imune"},
    {"05", "Entrada com suspensão"},
    {"49", "Outras entradas"},
};

// IPI CST of exits.
const CstItem CstIpiSaida[] = {
    {"50", "Saída tributada"},
    {"51", "Saída tributada com alíquota zero"},
    {"52", "Saída isenta"},
    {"53", "Saída não-tributada"},
    {"54", "Saída imune"},
    {"55", "Saída com suspensão"},
    {"99", "Outras saídas"},
};
// clang-format on

// The regime code of the normal regime; any other is one of the Simples Nacional.
constexpr int CstRegimeNormal = 3;

bool CstRegimeEhNormal()
{
    // Read at every call: the company's record can change while the program runs.
    return Empresa.CRT == CstRegimeNormal;
}

// A new list of "[code] text" entries, the first aCount items of the table.
template <std::size_t N> QStringList CstLista(const CstItem (&aItens)[N], std::size_t aCount = N)
{
    QStringList lista;
    lista.reserve(qsizetype(aCount));
    for (std::size_t i = 0; i < aCount && i < N; ++i) {
        lista << QLatin1Char('[') + QString::fromUtf8(aItens[i].codigo) + QStringLiteral("] ") +
                     QString::fromUtf8(aItens[i].texto);
    }
    return lista;
}

// The PIS and COFINS lists end with code 99, offered only outside the normal regime.
template <std::size_t N> QStringList CstListaPisCofins(const CstItem (&aItens)[N])
{
    return CstLista(aItens, CstRegimeEhNormal() ? N - 1 : N);
}

// The ICMS codes the authority takes from the regime: a CSOSN only from CRT 1 (Simples Nacional)
// and CRT 4 (its MEI); CRT 2 (Simples Nacional over its gross-revenue sub-limit) and CRT 3 give
// origin and CST of the normal regime (NF-e Manual de Orientação do Contribuinte, rejections 590
// and 591; CRT table of layout 4.00, PL_010).
bool CstIcmsPorCST()
{
    return RegimeCRT::UsaCST(Empresa.CRT);
}

} // namespace

QStringList TCst::Icms()
{
    return CstIcmsPorCST() ? CstLista(CstIcmsNormal) : CstLista(CstIcmsSimples);
}

QStringList TCst::Origem()
{
    return CstLista(CstOrigem);
}

QStringList ListarCstPisCofinsEntrada()
{
    return CstListaPisCofins(CstPisCofinsEntrada);
}

QStringList ListarCstPisCofinsSaida()
{
    return CstListaPisCofins(CstPisCofinsSaida);
}

QStringList ListarCodigosContribuicao()
{
    return CstLista(CstCodigosContribuicao);
}

QStringList ListarTiposCredito()
{
    return CstLista(CstTiposCredito);
}

QStringList ListarCstIpiEntrada()
{
    return CstLista(CstIpiEntrada);
}

QStringList ListarCstIpiSaida()
{
    return CstLista(CstIpiSaida);
}
