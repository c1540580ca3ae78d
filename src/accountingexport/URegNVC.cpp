#include "accountingexport/URegNVC.h"

#include "accountingexport/URegNFM.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "fiscal/URegimeICMS.h"
#include "shell/UVariaveisGlobais.h"

namespace {

// The origin and ICMS CST of an item or group, each a whole number, and the two characters of
// the CST after the first; a value that is not a number raises.
struct URegNVC_CST
{
    qint64 Origem = 0;
    qint64 CstB = 0;
    qint64 Numero = 0;
    qint64 Pis = 0;
    qint64 Cofins = 0;
};

URegNVC_CST URegNVC_Ler(const UBaseFortes::TLinhaFortes &l)
{
    URegNVC_CST c;
    const QString cstICMS = l.Texto(QStringLiteral("cstICMS"));
    c.Origem = TextToInteger(l.Texto(QStringLiteral("origem")));
    c.CstB = TextToInteger(cstICMS.mid(1, 2));
    c.Numero = TextToInteger(cstICMS);
    c.Pis = TextToInteger(l.Texto(QStringLiteral("cstPIS")));
    c.Cofins = TextToInteger(l.Texto(QStringLiteral("cstCOFINS")));
    return c;
}

} // namespace

TNVC::TNVC(TConexao &conexao) : m_conexao(conexao) {}

TNVC::~TNVC() = default;

QStringList TNVC::LinhasOrigemCST() const
{
    if (m_origemMovimento) {
        return {QStringLiteral("  i.orig AS origem,"), QStringLiteral("  i.cstICMS,"), QStringLiteral("  i.cstCOFINS,"),
                QStringLiteral("  i.cstPIS,")};
    }
    return {QStringLiteral("  p.origem,"), QStringLiteral("  p.cstICMS,"), QStringLiteral("  p.cstCOFINS,"),
            QStringLiteral("  p.cstPIS,")};
}

void TNVC::Gerar()
{
    Executar(QStringLiteral("NVC"), [this]() {
        m_origemMovimento = UBaseFortes::InteiroOu(GetConfig(QStringLiteral("fortes"), QStringLiteral("OrigemCSTs"),
                                                             QStringLiteral("0"), m_conexao)
                                                       .toString(),
                                                   0) != 0;
        const QStringList sql{
            QStringLiteral("SELECT"),
            QStringLiteral("  m.idMovimentacao,"),
            QStringLiteral("  m.stMov,"),
            QStringLiteral("  m.modoMov,"),
            QStringLiteral("  m.docProprio,"),
            QStringLiteral("  REPLACE(m.serie, \" \", \"\") as serie,"),
            QStringLiteral("  m.numNF,"),
            QStringLiteral("  m.dtEmissao,"),
            QStringLiteral("  m.dtMovimentacao,"),
            QStringLiteral("  m.totalBruto,"),
            QStringLiteral("  m.valDesconto,"),
            QStringLiteral("  m.chaveNFe,"),
            QStringLiteral("  m.especie,"),
            QStringLiteral("  m.infAdFisco,"),
            QStringLiteral("  m.infCpl,"),
            QStringLiteral("  m.valFrete,"),
            QStringLiteral("  m.valSeguro,"),
            QStringLiteral("  m.valOutrasDespesas,"),
            QStringLiteral("  m.totalLiquido,"),
            QStringLiteral("  a.aidf,"),
            QStringLiteral(
                "  (SELECT COUNT(*) FROM itens AS i WHERE i.idMovimentacao = m.idMovimentacao) AS qtdeItens,"),
            QStringLiteral("  (SELECT COUNT(*) FROM contas AS c WHERE c.idOrigem = m.idMovimentacao) AS qtdeContas,"),
            QStringLiteral("  (SELECT SUM(i.bcCOFINS) FROM itens AS i WHERE i.idMovimentacao = m.idMovimentacao) AS "
                           "bcCOFINS,"),
            QStringLiteral(
                "  (SELECT SUM(i.bcPIS) FROM itens AS i WHERE i.idMovimentacao = m.idMovimentacao) AS bcPIS"),
            QStringLiteral("FROM movimentacao AS m"),
            QStringLiteral("  LEFT JOIN aidfs AS a ON (a.idAidf = m.idAidf)"),
            QStringLiteral("WHERE (1=1)"),
            QStringLiteral("  AND (m.tpNota IN (\"NVC\")"),
            QStringLiteral("  OR UPPER(m.especie) IN (\"NFCE\"))"),
            QStringLiteral("  AND m.stMov <> \"M\""),
            QStringLiteral("  AND m.dtMovimentacao BETWEEN :inicio AND :fim"),
            QStringLiteral("  AND m.modoMov = :modo"),
            QStringLiteral("ORDER BY"),
            QStringLiteral("  m.modoMov,"),
            QStringLiteral("  m.idMovimentacao"),
        };
        const QList<UBaseFortes::TLinhaFortes> documentos =
            UBaseFortes::ConsultarFortes(m_conexao, sql.join(QLatin1Char('\n')),
                                         {{QStringLiteral("inicio"), DtInicio},
                                          {QStringLiteral("fim"), DtFim},
                                          {QStringLiteral("modo"), ModoMovimentacao}});
        const QString dia = QStringLiteral("yyyymmdd");
        const Currency zero;
        // The items and tax groups of every document in force, read in a few statements.
        QList<qint64> vigentes;
        for (const UBaseFortes::TLinhaFortes &l : documentos) {
            if (l.Texto(QStringLiteral("stMov")) == QLatin1String("E")) {
                vigentes << l.Inteiro(QStringLiteral("idMovimentacao"));
            }
        }
        CarregarLotes(vigentes);

        for (const UBaseFortes::TLinhaFortes &l : documentos) {
            const QString id = l.Texto(QStringLiteral("idMovimentacao"));
            const QString modoMov = l.Texto(QStringLiteral("modoMov"));
            const QString serie = l.Texto(QStringLiteral("serie"));
            const QString especie = l.Texto(QStringLiteral("especie")).toUpper();
            const bool vigor = l.Texto(QStringLiteral("stMov")) == QLatin1String("E");
            const bool nfce = especie == QLatin1String("NFCE");

            const QString prefixo = QStringLiteral("NVC ") + modoMov + id;
            if (serie.isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" Campo serie em branco"));
            }
            if (l.Texto(QStringLiteral("numNF")).isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" Campo número em branco"));
            }
            QString infAd =
                l.Texto(QStringLiteral("infAdFisco")) + QLatin1Char(' ') + l.Texto(QStringLiteral("infCpl"));
            infAd.remove(QLatin1Char('\r'));
            infAd.remove(QLatin1Char('\n'));

            QString s = QStringLiteral("NVC");
            s += GetStrFortes(Estabelecimento);                                                 // 1
            s += GetStrFortes(l.Texto(QStringLiteral("aidf")));                                 // 2
            s += GetStrFortes(serie.left(1));                                                   // 3
            s += GetStrFortes(serie.mid(1, 9));                                                 // 4
            s += GetStrFortes(l.Texto(QStringLiteral("numNF")));                                // 5
            s += GetStrVazios(3);                                                               // 6 to 8
            s += GetStrFortes(l.DataHora(QStringLiteral("dtEmissao")), dia);                    // 9
            s += GetStrFortes(vigor ? "0" : "1");                                               // 10
            s += GetStrFortes(l.DataHora(QStringLiteral("dtMovimentacao")), dia, vigor);        // 11
            s += GetStrFortes(l.Decimal(QStringLiteral("totalBruto")), 2, vigor);               // 12
            s += GetStrFortes(l.Decimal(QStringLiteral("valDesconto")), 2, vigor);              // 13
            s += GetStrFortes(l.Inteiro(QStringLiteral("qtdeItens")), vigor);                   // 14
            s += GetStrFortes(l.Inteiro(QStringLiteral("qtdeContas")) != 0 ? "P" : "V", vigor); // 15
            s += GetStrVazios(2);                                                               // 16, 17
            s += GetStrFortes(l.Decimal(QStringLiteral("bcCOFINS")), 2, vigor);                 // 18
            s += GetStrFortes(l.Decimal(QStringLiteral("bcPIS")), 2, vigor);                    // 19
            for (int i = 20; i <= 25; ++i) {
                s += GetStrFortes(zero, 2, vigor);
            }
            s += GetStrFortes(infAd, vigor);                                        // 26
            s += GetStrVazios(1);                                                   // 27
            s += GetStrFortes(especie);                                             // 28
            s += GetStrFortes(l.Decimal(QStringLiteral("valFrete")), 2, vigor);     // 29
            s += GetStrFortes(l.Decimal(QStringLiteral("valSeguro")), 2, vigor);    // 30
            s += GetStrFortes(l.Decimal(QStringLiteral("valOutrasDespesas")), 2);   // 31
            s += GetStrFortes(l.Decimal(QStringLiteral("totalLiquido")), 2, vigor); // 32
            s += GetStrFortes(l.Texto(QStringLiteral("chaveNFe")), nfce);           // 33
            s += GetStrVazios(2);                                                   // 34, 35
            s += GetStrFortes("1");                                                 // 36
            s += GetStrVazios(8);                                                   // 37 to 44
            append(s);

            if (vigor) {
                GerarPNC(id);
                GerarIVC(id);
            }
        }
    });
    // The rows of this run are not kept beyond it.
    m_lotePNC = UBaseFortes::TLoteFortes();
    m_loteIVC = UBaseFortes::TLoteFortes();
}

void TNVC::CarregarLotes(const QList<qint64> &codigos)
{
    const bool simples = Empresa.CRT != 3;
    // The items are read first, in their stored order, as for one document alone: the columns a
    // group does not sum come from its first item, and items of one product keep their order.
    {
        QStringList sql{
            QStringLiteral("SELECT STRAIGHT_JOIN"),
            QStringLiteral("  i.idMovimentacao AS idLoteFortes,"),
            QStringLiteral("  m.modoMov,"),
            QStringLiteral("  p.un,"),
            QStringLiteral("  p.idNatReceitaPIS,"),
            QStringLiteral("  p.idNatReceitaCOFINS,"),
            QStringLiteral("  i.bcCOFINS,"),
            QStringLiteral("  i.bcICMS,"),
            QStringLiteral("  i.bcPIS,"),
            QStringLiteral("  i.codCfop,"),
            QStringLiteral("  i.idItem,"),
            QStringLiteral("  i.idProduto,"),
            QStringLiteral("  i.pCOFINS,"),
            QStringLiteral("  i.pICMS,"),
            QStringLiteral("  i.pPIS,"),
            QStringLiteral("  i.qtde,"),
            QStringLiteral("  i.subTotal,"),
            QStringLiteral("  i.valDesconto,"),
            QStringLiteral("  i.valFrete,"),
            QStringLiteral("  i.valOutrasDespesas,"),
            QStringLiteral("  i.valSeguro,"),
            QStringLiteral("  i.vCOFINS,"),
            QStringLiteral("  i.vPIS,"),
        };
        sql += LinhasOrigemCST();
        sql += QStringList{
            QStringLiteral("  (i.subTotal - i.valDesconto + i.valOutrasDespesas) AS totalLiquido"),
            QStringLiteral("FROM itens AS i"),
            QStringLiteral("  JOIN produtos AS p ON (p.idProduto = i.idProduto)"),
            QStringLiteral("  JOIN movimentacao AS m ON (m.idMovimentacao = i.idMovimentacao)"),
            QStringLiteral("WHERE"),
            QStringLiteral("  i.idMovimentacao IN ("),
        };
        m_lotePNC.Carregar(m_conexao, sql.join(QLatin1Char('\n')),
                           QStringLiteral(")\nORDER BY\n  i.idMovimentacao,\n  p.idProduto"), codigos,
                           QStringLiteral("idLoteFortes"));
    }
    {
        QStringList sql{QStringLiteral("SELECT STRAIGHT_JOIN"), QStringLiteral("  i.idMovimentacao AS idLoteFortes,"),
                        QStringLiteral("  m.uf,"), QStringLiteral("  i.codCfop,"), QStringLiteral("  i.pICMS,")};
        sql += LinhasOrigemCST();
        sql += QStringList{
            QStringLiteral("  COALESCE(SUM(i.subTotal + i.valAcrecimo - i.valDesconto), 0) AS valOperacao,"),
            QStringLiteral("  COALESCE(SUM(i.vICMS), 0) AS valorICMS,"),
            QStringLiteral("  IF(i.vICMS > 0, COALESCE(SUM(i.bcICMS), 0), 0) AS bcICMS,"),
            QStringLiteral(
                "  IF(i.vICMS = 0, COALESCE(SUM(i.subTotal + i.valAcrecimo - i.valDesconto), 0), 0) AS outros"),
            QStringLiteral("FROM itens AS i"),
            QStringLiteral("  JOIN produtos AS p ON (p.idProduto = i.idProduto)"),
            QStringLiteral("  JOIN movimentacao AS m ON (m.idMovimentacao = i.idMovimentacao)"),
            QStringLiteral("WHERE"),
            QStringLiteral("  i.idMovimentacao IN ("),
        };
        m_loteIVC.Carregar(m_conexao, sql.join(QLatin1Char('\n')),
                           QStringLiteral(")\nGROUP BY\n") +
                               (simples ? QStringLiteral("  i.idMovimentacao, codCfop, cstCOFINS, cstPIS, pICMS")
                                        : QStringLiteral("  i.idMovimentacao, codCfop")),
                           codigos, QStringLiteral("idLoteFortes"));
    }
}

void TNVC::GerarPNC(const QString &idMovimentacao)
{
    Proteger(QStringLiteral("PNC"), [&]() {
        const QList<UBaseFortes::TLinhaFortes> itens = m_lotePNC.Linhas(idMovimentacao.toLongLong());
        if (itens.isEmpty()) {
            return;
        }
        // The first item in product order decides for every item of the document.
        const bool positivo = itens.first().Decimal(QStringLiteral("totalLiquido")) > Currency();
        // Fields 3 and 4 take origin and CST, 29 and 30 origin and CSOSN: which pair is the form the
        // regime stores (CRT 2 and 3 origin and CST, RegimeICMS::UsaCST), not the federal regime.
        const bool cstComOrigem = RegimeICMS::UsaCST(Empresa.CRT);

        for (const UBaseFortes::TLinhaFortes &l : itens) {
            const QString modoMov = l.Texto(QStringLiteral("modoMov"));
            const QString prefixo = QStringLiteral("PNC ") + modoMov + idMovimentacao + QLatin1Char(' ') +
                                    l.Texto(QStringLiteral("idItem"));
            if (l.Texto(QStringLiteral("origem")).isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" origem do CST ICMS em branco"));
            }
            if (l.Texto(QStringLiteral("cstICMS")).isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" CST do ICMS em branco"));
            }
            if (l.Texto(QStringLiteral("cstPIS")).isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" CST do PIS em branco"));
            }
            if (l.Texto(QStringLiteral("cstCOFINS")).isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" CST do COFINS em branco"));
            }
            const URegNVC_CST cst = URegNVC_Ler(l);
            const bool entrada = modoMov == QLatin1String("E");
            const auto comBase = [](qint64 n) { return !(n == 7 || n == 8 || n == 9 || n == 49); };
            const bool natCOFINS = !entrada && cst.Cofins >= 2 && cst.Cofins <= 9;
            const bool natPIS = !entrada && cst.Pis >= 2 && cst.Pis <= 9;
            const Currency liquido = l.Decimal(QStringLiteral("totalLiquido"));

            QString s = QStringLiteral("PNC");
            s += GetStrFortes(l.Texto(QStringLiteral("idProduto"))); // 1
            s += GetStrFortes(l.Texto(QStringLiteral("codCfop")));   // 2
            if (cst.CstB <= 10) {
                s += GetStrFortes("0", positivo && entrada);  // 3
                s += GetStrFortes("90", positivo && entrada); // 4
            } else {
                s += GetStrFortes(cst.Origem, positivo && cstComOrigem); // 3
                s += GetStrFortes(cst.CstB, positivo && cstComOrigem);   // 4
            }
            s += GetStrFortes(l.Texto(QStringLiteral("un")));                                        // 5
            s += GetStrFortes(l.Decimal(QStringLiteral("qtde")), 2);                                 // 6
            s += GetStrFortes(liquido, 2);                                                           // 7
            s += GetStrFortes(IndicadorTributacao(cst.CstB));                                        // 8
            s += GetStrFortes(l.Decimal(QStringLiteral("bcICMS")), 2, positivo);                     // 9
            s += GetStrFortes(l.Decimal(QStringLiteral("pICMS")), 2, positivo);                      // 10
            s += GetStrFortes(liquido, 2, positivo && comBase(cst.Cofins));                          // 11
            s += GetStrFortes(liquido, 2, positivo && comBase(cst.Pis));                             // 12
            s += GetStrFortes(l.Texto(QStringLiteral("cstCOFINS")), positivo);                       // 13
            s += GetStrFortes(l.Texto(QStringLiteral("cstPIS")), positivo);                          // 14
            s += GetStrFortes(l.Texto(QStringLiteral("idNatReceitaCOFINS")), positivo && natCOFINS); // 15
            s += GetStrFortes(l.Texto(QStringLiteral("idNatReceitaPIS")), positivo && natPIS);       // 16
            s += GetStrFortes("1", positivo);                                                        // 17
            s += GetStrVazios(3);                                                                    // 18 to 20
            s += GetStrFortes("1", positivo);                                                        // 21
            s += GetStrVazios(3);                                                                    // 22 to 24
            s += GetStrFortes(l.Decimal(QStringLiteral("subTotal")), 2);                             // 25
            s += GetStrFortes(l.Decimal(QStringLiteral("valDesconto")), 2);                          // 26
            s += GetStrFortes(l.Decimal(QStringLiteral("valFrete")), 2);                             // 27
            s += GetStrFortes(l.Decimal(QStringLiteral("valSeguro")), 2);                            // 28
            s += GetStrFortes(cst.Origem, !cstComOrigem);                                            // 29
            s += GetStrFortes(cst.Numero, !cstComOrigem);                                            // 30
            s += GetStrFortes(l.Decimal(QStringLiteral("valOutrasDespesas")), 2);                    // 31
            append(s);
        }
    });
}

void TNVC::GerarIVC(const QString &idMovimentacao)
{
    Proteger(QStringLiteral("IVC"), [&]() {
        // The Simples Nacional's own fields (ST, single-phase PIS and COFINS) follow the federal
        // regime, where CRT 2 is still the Simples Nacional; the ICMS code's fields follow the form
        // the regime stores: origin and CST (12, 13) under CRT 2 and 3, the CSOSN (14, 15) otherwise.
        const bool simples = Empresa.CRT != 3;
        const bool cstComOrigem = RegimeICMS::UsaCST(Empresa.CRT);
        const QList<UBaseFortes::TLinhaFortes> grupos = m_loteIVC.Linhas(idMovimentacao.toLongLong());

        for (const UBaseFortes::TLinhaFortes &l : grupos) {
            if (l.Texto(QStringLiteral("origem")).isEmpty()) {
                Erros->append(QStringLiteral("IVC: Informe a origem do CST"));
            }
            if (l.Texto(QStringLiteral("cstICMS")).isEmpty()) {
                Erros->append(QStringLiteral("IVC: Informe o CST do ICMS"));
            }
            const URegNVC_CST cst = URegNVC_Ler(l);
            const QString uf = l.Texto(QStringLiteral("uf")).isEmpty() ? Empresa.UF : l.Texto(QStringLiteral("uf"));
            const QString cfop = l.Texto(QStringLiteral("codCfop"));

            QString s = QStringLiteral("IVC");
            s += GetStrFortes(uf);                                          // 1
            s += GetStrFortes(cfop);                                        // 2
            s += GetStrFortes(l.Decimal(QStringLiteral("valOperacao")), 2); // 3
            s += GetStrFortes(l.Decimal(QStringLiteral("bcICMS")), 2);      // 4
            s += GetStrFortes(l.Decimal(QStringLiteral("pICMS")), 2);       // 5
            s += GetStrFortes(l.Decimal(QStringLiteral("valorICMS")), 2);   // 6
            s += GetStrFortes(qint64(0), 2, true);                          // 7
            s += GetStrFortes(l.Decimal(QStringLiteral("outros")), 2);      // 8
            s += GetStrFortes(CFOPsST.contains(cfop) ? "S" : "N", simples); // 9
            s += GetStrVazios(2);                                           // 10, 11
            s += GetStrFortes(cst.Origem, cstComOrigem);                    // 12
            s += GetStrFortes(cst.CstB, cstComOrigem);                      // 13
            s += GetStrFortes("0", !cstComOrigem);                          // 14
            s += GetStrFortes(cst.Numero, !cstComOrigem);                   // 15
            s += GetStrFortes(cst.Cofins == 4 ? "S" : "N", simples);        // 16
            s += GetStrFortes(cst.Pis == 4 ? "S" : "N", simples);           // 17
            append(s);
        }
    });
}
