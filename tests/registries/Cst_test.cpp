// The tax situation code lists as golden tables, entry for entry and letter for letter, under
// the normal regime (CRT 3) and the Simples Nacional (CRT 1 and 2; the ICMS list of CRT 2 is the
// normal regime's CST, which the authority requires of it); the regime read at every call; two
// calls giving lists that do not share changes.
#include "registries/Cst.h"
#include "shell/UVariaveisGlobais.h"

#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace Teste_Cst {

namespace {

// clang-format off
const char *const IcmsNormal[] = {
    "[00] Tributada integralmente",
    "[10] Tributada e com cobrança do ICMS por substituição tributária",
    "[20] Com redução de base de cálculo",
    "[30] Isenta ou não tributada e com cobrança do ICMS por substituição tributária",
    "[40] Isenta",
    "[41] Não tributa",
    "[50] Suspensão",
    "[60] Cobrado anteriormente por substituição tributária",
    "[70] Com redução de base de cálculo e cobrança do ICMS por substituição tributária",
    "[90] Outros",
};
const char *const IcmsSimples[] = {
    "[101] Tributada pelo Simples Nacional com permissão de crédito",
    "[102] Tributada pelo Simples Nacional sem permissão de crédito",
    "[103] Isenção do Simples Nacional para faixa de receita bruta",
    "[201] Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por Substituição Tributária",
    "[202] Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por Substituição Tributária",
    "[203] Isenção do Simples Nacional para faixa de receita bruta e com cobrança do ICMS por Substituição Tributária",
    "[300] Imune",
    "[400] Não tributada pelo Simples Nacional",
    "[500] ICMS cobrado anteriormente por substituição tributária (substituido) ou por antecipação",
    "[900] Outros",
};
const char *const Origem[] = {
    "[0] Nacional",
    "[1] Importação direta",
    "[2] Estrangeira adquirida no mercado interno",
    "[3] Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40%",
    "[4] Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos de que tratam o Decreto-Lei nº 288/67 e as Leis nºs 8.248/91, 8.387/91, 10.176/01 e 11.484/07",
    "[5] Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%",
    "[6] Importação direta, sem similar nacional, constante em lista CAMEX",
    "[7] Estrangeira, dquirida no mercado interno, sem similar nacional, constante em lista CAMEX",
    "[8] Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70% (setenta por cento)",
};
const char *const PisCofinsEntrada[] = {
    "[50] Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno",
    "[51] Operação com Direito a Crédito – Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno",
    "[52] Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação",
    "[53] Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno",
    "[54] Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação",
    "[55] Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação",
    "[56] Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, e de Exportação",
    "[60] Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado Interno",
    "[61] Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no Mercado Interno",
    "[62] Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação",
    "[63] Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno",
    "[64] Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de Exportação",
    "[65] Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação",
    "[66] Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, e de Exportação",
    "[67] Crédito Presumido - Outras Operações",
    "[70] Operação de Aquisição sem Direito a Crédito",
    "[71] Operação de Aquisição com Isenção",
    "[72] Operação de Aquisição com Suspensão",
    "[73] Operação de Aquisição a Alíquota Zero",
    "[74] Operação de Aquisição sem Incidência da Contribuição",
    "[75] Operação de Aquisição por Substituição Tributária",
    "[98] Outras Operações de Entrada",
    "[99] Outras Operações",
};
const char *const PisCofinsSaida[] = {
    "[01] Operação Tributável (base de cálculo = valor da operação alíquota normal (cumulativo/não cumulativo))",
    "[02] Operação Tributável (base de cálculo = valor da operação (alíquota diferenciada))",
    "[04] Operação Tributável (tributação monofásica (alíquota zero))",
    "[06] Operação Tributável (alíquota zero)",
    "[07] Operação Isenta da Contribuição",
    "[08] Operação Sem Incidência da Contribuição",
    "[09] Operação com Suspensão da Contribuição",
    "[49] Outras Operações de Saída",
    "[99] Outras Operações",
};
const char *const Contribuicao[] = {
    "[01] Contribuição não-cumulativa apurada a alíquota básica",
    "[02] Contribuição não-cumulativa apurada a alíquotas diferenciadas",
    "[03] Contribuição não-cumulativa apurada a alíquota por unidade de medida de produto",
    "[04] Contribuição não-cumulativa apurada a alíquota básica – Atividade Imobiliária",
    "[31] Contribuição apurada por substituição tributária",
    "[32] Contribuição apurada por substituição tributária – Vendas à Zona Franca de Manaus",
    "[51] Contribuição cumulativa apurada a alíquota básica",
    "[52] Contribuição cumulativa apurada a alíquotas diferenciadas",
    "[53] Contribuição cumulativa apurada a alíquota por unidade de medida de produto",
    "[54] Contribuição cumulativa apurada a alíquota básica – Atividade Imobiliária",
    "[70] Contribuição apurada da Atividade Imobiliária - RET",
    "[71] Contribuição apurada de SCP – Incidência Não Cumulativa",
    "[72] Contribuição apurada de SCP – Incidência Cumulativa",
    "[99] Contribuição para o PIS/Pasep – Folha de Salários",
};
const char *const Credito[] = {
    "[101] Crédito vinculado à receita tributada no mercado interno – Alíquota Básica",
    "[102] Crédito vinculado à receita tributada no mercado interno – Alíquotas Diferenciadas",
    "[103] Crédito vinculado à receita tributada no mercado interno – Alíquota por Unidade de Produto",
    "[104] Crédito vinculado à receita tributada no mercado interno – Estoque de Abertura",
    "[105] Crédito vinculado à receita tributada no mercado interno – Aquisição Embalagens para revenda",
    "[106] Crédito vinculado à receita tributada no mercado interno – Presumido da Agroindústria",
    "[108] Crédito vinculado à receita tributada no mercado interno – Importação",
    "[109] Crédito vinculado à receita tributada no mercado interno – Atividade Imobiliária",
    "[199] Crédito vinculado à receita tributada no mercado interno – Outros",
    "[201] Crédito vinculado à receita não tributada no mercado interno – Alíquota Básica",
    "[202] Crédito vinculado à receita não tributada no mercado interno – Alíquotas Diferenciadas",
    "[203] Crédito vinculado à receita não tributada no mercado interno – Alíquota por Unidade de Produto",
    "[204] Crédito vinculado à receita não tributada no mercado interno – Estoque de Abertura",
    "[205] Crédito vinculado à receita não tributada no mercado interno – Aquisição Embalagens para revenda",
    "[206] Crédito vinculado à receita não tributada no mercado interno – Presumido da Agroindústria",
    "[208] Crédito vinculado à receita não tributada no mercado interno – Importação",
    "[299] Crédito vinculado à receita não tributada no mercado interno – Outros",
    "[301] Crédito vinculado à receita de exportação – Alíquota Básica",
    "[302] Crédito vinculado à receita de exportação – Alíquotas Diferenciadas",
    "[303] Crédito vinculado à receita de exportação – Alíquota por Unidade de Produto",
    "[304] Crédito vinculado à receita de exportação – Estoque de Abertura",
    "[305] Crédito vinculado à receita de exportação – Aquisição Embalagens para revenda",
    "[306] Crédito vinculado à receita de exportação – Presumido da Agroindústria",
    "[308] Crédito vinculado à receita de exportação – Importação",
    "[399] Crédito vinculado à receita de exportação – Outros",
};
const char *const IpiEntrada[] = {
    "[00] Entrada com recuperação de crédito",
    "[01] Entrada tributada com alíquota zero",
    "[03] Entrada não-tributada",
    "[04] Entrada imune",
    "[05] Entrada com suspensão",
    "[49] Outras entradas",
};
const char *const IpiSaida[] = {
    "[50] Saída tributada",
    "[51] Saída tributada com alíquota zero",
    "[52] Saída isenta",
    "[53] Saída não-tributada",
    "[54] Saída imune",
    "[55] Saída com suspensão",
    "[99] Outras saídas",
};
// clang-format on

template <std::size_t N> QStringList Lista(const char *const (&itens)[N], std::size_t quantos = N)
{
    QStringList l;
    for (std::size_t i = 0; i < quantos; ++i) {
        l << QString::fromUtf8(itens[i]);
    }
    return l;
}

struct Case
{
    const char *nome;
    std::function<QStringList()> listar;
    int crt;
    QStringList esperado;
};

const Case cases[] = {
    {"IcmsCRT3", &TCst::Icms, 3, Lista(IcmsNormal)},
    {"IcmsCRT1", &TCst::Icms, 1, Lista(IcmsSimples)},
    {"IcmsCRT2", &TCst::Icms, 2, Lista(IcmsNormal)},
    {"IcmsCRT4", &TCst::Icms, 4, Lista(IcmsSimples)},
    {"OrigemCRT3", &TCst::Origem, 3, Lista(Origem)},
    {"OrigemCRT1", &TCst::Origem, 1, Lista(Origem)},
    // Code 99 closes the PIS and COFINS lists only outside the normal regime.
    {"PisCofinsEntradaCRT3", ListarCstPisCofinsEntrada, 3, Lista(PisCofinsEntrada, std::size(PisCofinsEntrada) - 1)},
    {"PisCofinsEntradaCRT1", ListarCstPisCofinsEntrada, 1, Lista(PisCofinsEntrada)},
    {"PisCofinsSaidaCRT3", ListarCstPisCofinsSaida, 3, Lista(PisCofinsSaida, std::size(PisCofinsSaida) - 1)},
    {"PisCofinsSaidaCRT1", ListarCstPisCofinsSaida, 1, Lista(PisCofinsSaida)},
    {"ContribuicaoCRT3", ListarCodigosContribuicao, 3, Lista(Contribuicao)},
    {"ContribuicaoCRT1", ListarCodigosContribuicao, 1, Lista(Contribuicao)},
    {"CreditoCRT3", ListarTiposCredito, 3, Lista(Credito)},
    {"CreditoCRT1", ListarTiposCredito, 1, Lista(Credito)},
    {"IpiEntradaCRT3", ListarCstIpiEntrada, 3, Lista(IpiEntrada)},
    {"IpiEntradaCRT1", ListarCstIpiEntrada, 1, Lista(IpiEntrada)},
    {"IpiSaidaCRT3", ListarCstIpiSaida, 3, Lista(IpiSaida)},
    {"IpiSaidaCRT1", ListarCstIpiSaida, 1, Lista(IpiSaida)},
};

class CstTest : public ::testing::TestWithParam<Case>
{
protected:
    void TearDown() override { Empresa.CRT = 0; }
};

TEST_P(CstTest, GivesTheListLetterForLetter)
{
    const Case &k = GetParam();
    Empresa.CRT = k.crt;
    const QStringList l = k.listar();
    ASSERT_EQ(k.esperado.size(), l.size());
    for (qsizetype i = 0; i < l.size(); ++i) {
        EXPECT_EQ(k.esperado.at(i), l.at(i)) << "entry " << i;
    }
}

TEST_P(CstTest, EachCallGivesAListOfItsOwn)
{
    const Case &k = GetParam();
    Empresa.CRT = k.crt;
    QStringList a = k.listar();
    const QStringList b = k.listar();
    a[0] = QStringLiteral("[X] mudado");
    a.removeLast();
    EXPECT_EQ(k.esperado, b);
    EXPECT_EQ(k.esperado, k.listar());
}

INSTANTIATE_TEST_SUITE_P(Listas, CstTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.nome); });

TEST(CstRegimeTest, TheRegimeIsReadAtEveryCall)
{
    Empresa.CRT = 3;
    EXPECT_EQ(QStringLiteral("[00] Tributada integralmente"), TCst::Icms().first());
    EXPECT_EQ(QStringLiteral("[98] Outras Operações de Entrada"), ListarCstPisCofinsEntrada().last());
    EXPECT_EQ(QStringLiteral("[49] Outras Operações de Saída"), ListarCstPisCofinsSaida().last());
    Empresa.CRT = 1;
    EXPECT_EQ(QStringLiteral("[101] Tributada pelo Simples Nacional com permissão de crédito"), TCst::Icms().first());
    EXPECT_EQ(QStringLiteral("[900] Outros"), TCst::Icms().last());
    EXPECT_EQ(QStringLiteral("[99] Outras Operações"), ListarCstPisCofinsEntrada().last());
    EXPECT_EQ(QStringLiteral("[99] Outras Operações"), ListarCstPisCofinsSaida().last());
    Empresa.CRT = 3;
    EXPECT_EQ(QStringLiteral("[90] Outros"), TCst::Icms().last());
    Empresa.CRT = 0;
}

} // namespace

} // namespace Teste_Cst
