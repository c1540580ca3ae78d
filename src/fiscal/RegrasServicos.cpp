#include "fiscal/RegrasServicos.h"

#include "core/Exception.h"
#include "fiscal/uNFSe_DTL.h"

#include <algorithm>

namespace {

QStringList RegrasServicos_Lista(std::initializer_list<const char *> itens)
{
    QStringList r;
    for (const char *i : itens) {
        r << QString::fromUtf8(i);
    }
    return r;
}

// Four-decimal product of amounts, halves to even (Currency's own product).
Currency RegrasServicos_Taxa(Currency base, Currency percentual)
{
    return base * (percentual / Currency(100));
}

} // namespace

namespace RegrasServicos {

QStringList SimNao()
{
    return RegrasServicos_Lista({"[S] Sim", "[N] Não"});
}

QStringList Situacoes()
{
    return RegrasServicos_Lista({"Todos", "[A] Aguardando", "[E] Enviado", "[R] Recebido", "Cancelado"});
}

QStringList CstSaida()
{
    return RegrasServicos_Lista(
        {"[01] Operação Tributável (base de cálculo = valor da operação alíquota normal (cumulativo/não cumulativo))",
         "[02] Operação Tributável (base de cálculo = valor da operação (alíquota diferenciada))",
         "[04] Operação Tributável (tributação monofásica (alíquota zero))", "[06] Operação Tributável (alíquota zero)",
         "[07] Operação Isenta da Contribuição", "[08] Operação Sem Incidência da Contribuição",
         "[09] Operação com Suspensão da Contribuição", "[49] Outras Operações de Saída", "[99] Outras Operações"});
}

QStringList CstEntrada()
{
    return RegrasServicos_Lista(
        {"[50] Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno",
         "[51] Operação com Direito a Crédito – Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno",
         "[52] Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação",
         "[53] Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno",
         "[54] Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação",
         "[55] Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e de "
         "Exportação",
         "[56] Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, "
         "e de Exportação",
         "[60] Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado "
         "Interno",
         "[61] Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no "
         "Mercado Interno",
         "[62] Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação",
         "[63] Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no "
         "Mercado Interno",
         "[64] Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de "
         "Exportação",
         "[65] Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e "
         "de Exportação",
         "[66] Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no "
         "Mercado Interno, e de Exportação",
         "[67] Crédito Presumido - Outras Operações",
         "[70] Operação de Aquisição sem Direito a Crédito",
         "[71] Operação de Aquisição com Isenção",
         "[72] Operação de Aquisição com Suspensão",
         "[73] Operação de Aquisição a Alíquota Zero",
         "[74] Operação de Aquisição sem Incidência da Contribuição",
         "[75] Operação de Aquisição por Substituição Tributária",
         "[98] Outras Operações de Entrada",
         "[99] Outras Operações"});
}

QStringList Especies(const QString &codCidade)
{
    QStringList r;
    const QString c = codCidade.trimmed();
    if (c == QLatin1String("2111300")) {
        r = RegrasServicos_Lista(
            {"[1] Nota Fiscal de Serviços - Série U", "[2] Nota Fiscal de Mercadoria e Serviços/Padrão - Série E",
             "[3] Nota Fiscal de Mercadoria e Serviços/Eletrônica - Série H",
             "[4] Nota Fiscal de Serviços - Fatura de Propaganda e Publicidade - Série P",
             "[5] Nota Fiscal de Serviço Regime Especial - Série G", "[6] Nota Fiscal de Serviço Avulsa - Série V"});
    } else if (c == QLatin1String("2211001")) {
        r = RegrasServicos_Lista(
            {"[1] Nota Fiscal Série A", "[2] Nota Fiscal Série A-1", "[3] Nota Fiscal Série Única"});
    } else if (c == QLatin1String("2304400")) {
        r = RegrasServicos_Lista({"[1] Nota Fiscal de Serviços – Avulsa", "[2] Nota Fiscal de Serviços - Série \"A\"",
                                  "[3] Nota Fiscal de Serviços Não-Tributados - Série \"B\"",
                                  "[4] Nota Fiscal de Serviços – Simples", "[5] Nota Fiscal - Boleto de Serviços",
                                  "[6] Nota Fiscal - Fatura de Obras e Serviços Contratados"});
    } else if (c == QLatin1String("2704302")) {
        r = RegrasServicos_Lista({"[1] Nota Fiscal de Serviço", "[2] Nota Fiscal Simplificada de Serviço",
                                  "[3] Nota Fiscal de Serviço Avulsa", "[4] Nota Fiscal de Serviço Modelo Especial"});
    } else {
        r = RegrasServicos_Lista({"[] Sem Valor"});
    }
    r << QString::fromUtf8("[50] Para Nota Fiscal de Serviço Eletrônica");
    return r;
}

TCondicao Condicao(bool saida, const QDate &inicio, const QDate &fim, int situacao)
{
    TCondicao c;
    c.Texto = QStringLiteral("s.modoServ = :pModoServ AND s.dtEmissao BETWEEN :pInicio AND :pFim");
    c.Parametros.insert(QStringLiteral("pModoServ"), saida ? QStringLiteral("S") : QStringLiteral("E"));
    c.Parametros.insert(QStringLiteral("pInicio"), inicio);
    c.Parametros.insert(QStringLiteral("pFim"), fim);
    static const char *const estados[] = {nullptr, "A", "E", "R"};
    if (situacao >= 1 && situacao <= 3) {
        c.Texto += QStringLiteral(" AND s.statusRps = :pStatusRps");
        c.Parametros.insert(QStringLiteral("pStatusRps"), QString::fromLatin1(estados[situacao]));
    } else if (situacao == 4) {
        c.Texto += QStringLiteral(" AND s.cancelado = 'S'");
    }
    return c;
}

int ProximoItem(const QList<int> &itens)
{
    return itens.isEmpty() ? 1 : *std::max_element(itens.cbegin(), itens.cend()) + 1;
}

void CalcularSubTotal(TItemServico &i)
{
    i.vSubTotal = i.valUn * i.qtde;
    i.bcPIS = i.vSubTotal;
    i.bcCOFINS = i.vSubTotal;
    i.bcISS = i.vSubTotal - i.deducoes - i.descIncondicional;
}

void CalcularISS(TItemServico &i)
{
    i.vISS = RegrasServicos_Taxa(i.bcISS, i.aliquotaISS);
}

void CalcularPIS(TItemServico &i)
{
    i.vPIS = RegrasServicos_Taxa(i.bcPIS, i.pPIS);
}

void CalcularCOFINS(TItemServico &i)
{
    i.vCOFINS = RegrasServicos_Taxa(i.bcCOFINS, i.pCOFINS);
}

QString ProblemaCpfCnpj(const QString &cpfCnpj)
{
    TTomadorDTL t;
    try {
        t.SetCpfCnpj(cpfCnpj);
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

} // namespace RegrasServicos
