#include "accountingexport/URegNFM.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "fiscal/URegimeICMS.h"
#include "fiscal/uValidarChave.h"
#include "shell/UVariaveisGlobais.h"

#include <QVariantMap>

const QStringList CFOPsST{QStringLiteral("5401"), QStringLiteral("5403"), QStringLiteral("5405"),
                          QStringLiteral("5656"), QStringLiteral("5652"), QStringLiteral("6401"),
                          QStringLiteral("6403"), QStringLiteral("6405"), QStringLiteral("6656"),
                          QStringLiteral("6652")};
const QStringList CFOPsCombustivel{
    QStringLiteral("1651"), QStringLiteral("1652"), QStringLiteral("1653"), QStringLiteral("1658"),
    QStringLiteral("1659"), QStringLiteral("1660"), QStringLiteral("1661"), QStringLiteral("1662"),
    QStringLiteral("1663"), QStringLiteral("1664"), QStringLiteral("2651"), QStringLiteral("2652"),
    QStringLiteral("2653"), QStringLiteral("2658"), QStringLiteral("2659"), QStringLiteral("2660"),
    QStringLiteral("2661"), QStringLiteral("2662"), QStringLiteral("2663"), QStringLiteral("2664"),
    QStringLiteral("3651"), QStringLiteral("3652"), QStringLiteral("3653")};

QString ConverterCSOSN(const QString &cst)
{
    if (cst == QLatin1String("101") || cst == QLatin1String("102")) {
        return QStringLiteral("00");
    }
    if (cst == QLatin1String("201") || cst == QLatin1String("202")) {
        return QStringLiteral("10");
    }
    if (cst == QLatin1String("203")) {
        return QStringLiteral("30");
    }
    if (cst == QLatin1String("300")) {
        return QStringLiteral("41");
    }
    if (cst == QLatin1String("400")) {
        return QStringLiteral("40");
    }
    if (cst == QLatin1String("500")) {
        return QStringLiteral("60");
    }
    if (cst == QLatin1String("900")) {
        return QStringLiteral("90");
    }
    return cst.right(2);
}

QString IndicadorTributacao(qint64 cstB)
{
    if (cstB == 0) {
        return QStringLiteral("1");
    }
    if (cstB == 40 || cstB == 41) {
        return QStringLiteral("2");
    }
    return QStringLiteral("3");
}

namespace {

// A CST read as a whole number, and its two characters after the first (the ICMS CST without
// the origin digit); both must be numbers.
struct URegNFM_CST
{
    qint64 Origem = 0;
    qint64 CstB = 0;
    qint64 Numero = 0;
};

URegNFM_CST URegNFM_LerCST(const QString &origem, const QString &cstICMS)
{
    URegNFM_CST c;
    c.Origem = TextToInteger(origem);
    c.CstB = TextToInteger(cstICMS.mid(1, 2));
    c.Numero = TextToInteger(cstICMS);
    return c;
}

// The two-digit CST the accounting system takes. A code the company stored itself under CRT 2 and
// 3 (its exits) is origin and CST: "300" is origin 3 with CST 00, never the CSOSN 300 that
// ConverterCSOSN would make 41 (likewise 400 and 500). An entry may keep a supplier's CSOSN, so
// entries go through ConverterCSOSN.
QString URegNFM_Cst2(const URegNFM_CST &c, bool origemECst)
{
    return origemECst ? QString::number(c.CstB) : ConverterCSOSN(QString::number(c.Numero));
}

} // namespace

TNFM::TNFM(TConexao &conexao) : m_conexao(conexao) {}

TNFM::~TNFM() = default;

bool TNFM::OrigemDoMovimento()
{
    const QString valor =
        GetConfig(QStringLiteral("fortes"), QStringLiteral("OrigemCSTs"), QStringLiteral("0"), m_conexao).toString();
    return UBaseFortes::InteiroOu(valor, 0) != 0;
}

QStringList TNFM::LinhasOrigemCST(bool origemMovimento) const
{
    if (origemMovimento) {
        return {QStringLiteral("  i.orig AS origem,"), QStringLiteral("  i.cstICMS,"), QStringLiteral("  i.cstCOFINS,"),
                QStringLiteral("  i.cstPIS,")};
    }
    if (ModoMovimentacao != QLatin1String("S")) {
        return {QStringLiteral("  p.origemEnt    AS origem,"), QStringLiteral("  p.cstICMSEnt   AS cstICMS,"),
                QStringLiteral("  p.cstCOFINSEnt AS cstCOFINS,"), QStringLiteral("  p.cstPISEnt    AS cstPIS,")};
    }
    return {QStringLiteral("  p.origem,"), QStringLiteral("  p.cstICMS,"), QStringLiteral("  p.cstCOFINS,"),
            QStringLiteral("  p.cstPIS,")};
}

void TNFM::Gerar()
{
    Executar(QStringLiteral("NFM"), [this]() {
        const QStringList sql{
            QStringLiteral("SELECT"),
            QStringLiteral("  m.idMovimentacao,"),
            QStringLiteral("  m.tpNota,"),
            QStringLiteral("  m.stMov,"),
            QStringLiteral("  m.especie,"),
            QStringLiteral("  m.docProprio,"),
            QStringLiteral("  m.serie,"),
            QStringLiteral("  m.numNF,"),
            QStringLiteral("  m.dtEmissao,"),
            QStringLiteral("  m.dtMovimentacao,"),
            QStringLiteral("  m.idPessoa,"),
            QStringLiteral("  m.totalBruto,"),
            QStringLiteral("  m.valDesconto,"),
            QStringLiteral("  m.valFrete,"),
            QStringLiteral("  m.valSeguro,"),
            QStringLiteral("  m.valOutrasDespesas,"),
            QStringLiteral("  m.valICMSST,"),
            QStringLiteral("  m.totalLiquido,"),
            QStringLiteral("  m.bcICMSST,"),
            QStringLiteral("  m.modFrete,"),
            QStringLiteral("  m.chaveNFe,"),
            QStringLiteral("  m.motivoCancelamento,"),
            QStringLiteral("  m.idNatOp,"),
            QStringLiteral("  m.hrMovimentacao,"),
            QStringLiteral("  m.infAdFisco,"),
            QStringLiteral("  m.infCpl,"),
            QStringLiteral("  m.uf,"),
            QStringLiteral("  a.aidf,"),
            QStringLiteral("  IF(m.stMov = \"C\" AND m.modoMov = \"E\" AND m.docProprio = \"S\", \"S\", m.modoMov) AS "
                           "modoMov,"),
            QStringLiteral(
                "  (SELECT COUNT(*) FROM itens AS i WHERE i.idMovimentacao = m.idMovimentacao) AS qtdeItens,"),
            QStringLiteral("  (SELECT COUNT(*) FROM contas AS c WHERE c.idOrigem = m.idMovimentacao) AS qtdeContas,"),
            QStringLiteral("  (SELECT SUM(i.bcCOFINS) FROM itens AS i WHERE i.idMovimentacao = m.idMovimentacao) AS "
                           "bcCOFINS,"),
            QStringLiteral(
                "  (SELECT SUM(i.bcPIS) FROM itens AS i WHERE i.idMovimentacao = m.idMovimentacao) AS bcPIS,"),
            QStringLiteral(
                "  (SELECT SUM(i.vIPI) FROM itens AS i WHERE i.idMovimentacao = m.idMovimentacao) AS valIPI"),
            QStringLiteral("FROM movimentacao AS m"),
            QStringLiteral("  LEFT JOIN aidfs AS a ON (a.idAidf = m.idAidf)"),
            QStringLiteral("WHERE (1=1)"),
            QStringLiteral("  AND (m.tpNota IN (\"NF1\", \"NFe\")"),
            QStringLiteral("  AND UPPER(m.especie) NOT IN (\"NFCE\"))"),
            QStringLiteral("  AND m.stMov <> \"M\""),
            QStringLiteral("  AND m.dtMovimentacao BETWEEN :inicio AND :fim"),
            QStringLiteral(
                "  AND IF(m.stMov = \"C\" AND m.modoMov = \"E\" AND m.docProprio = \"S\", \"S\", m.modoMov) = "
                ":modo"),
            QStringLiteral("ORDER BY"),
            QStringLiteral("  m.modoMov,"),
            QStringLiteral("  m.idMovimentacao"),
        };
        const QList<UBaseFortes::TLinhaFortes> documentos =
            UBaseFortes::ConsultarFortes(m_conexao, sql.join(QLatin1Char('\n')),
                                         {{QStringLiteral("inicio"), DtInicio},
                                          {QStringLiteral("fim"), DtFim},
                                          {QStringLiteral("modo"), ModoMovimentacao}});
        TValidaChaveNFe validador{QString()};
        // The items and tax groups of every document in force, read in a few statements.
        m_origemMovimento = OrigemDoMovimento();
        QList<qint64> vigentes;
        for (const UBaseFortes::TLinhaFortes &l : documentos) {
            if (l.Texto(QStringLiteral("stMov")) == QLatin1String("E")) {
                vigentes << l.Inteiro(QStringLiteral("idMovimentacao"));
            }
        }
        CarregarLotes(vigentes);

        for (const UBaseFortes::TLinhaFortes &l : documentos) {
            const QString id = l.Texto(QStringLiteral("idMovimentacao"));
            const QString stMov = l.Texto(QStringLiteral("stMov"));
            const QString modoMov = l.Texto(QStringLiteral("modoMov"));
            const QString tpNota = l.Texto(QStringLiteral("tpNota"));
            const QString especie = l.Texto(QStringLiteral("especie"));
            const QString chave = l.Texto(QStringLiteral("chaveNFe"));
            const QString docProprio = l.Texto(QStringLiteral("docProprio"));
            const bool nfe = tpNota.toUpper() == QLatin1String("NFE");
            const bool saida = modoMov != QLatin1String("E");
            const bool vigor = stMov == QLatin1String("E");

            const QString prefixo = QStringLiteral("NFM ") + modoMov + id;
            if (especie.isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" Campo especie em branco"));
            }
            if (l.Texto(QStringLiteral("serie")).isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" Campo serie em branco"));
            }
            if (l.Texto(QStringLiteral("numNF")).isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" Campo número em branco"));
            }
            if (especie == QLatin1String("NFe") && chave.isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" Falta a Chave da NFe"));
            }
            if (l.Texto(QStringLiteral("idPessoa")).isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" Sem Emitente\\Destinatario"));
            }
            if (nfe) {
                validador.SetChaveNFe(chave);
                if (!validador.GetResultado().Value) {
                    Erros->append(prefixo + QLatin1Char(' ') + validador.GetResultado().Mensage);
                }
            }
            // A missing emission date would reach the accounting system as 30/12/1899.
            if (!l.DataHora(QStringLiteral("dtEmissao")).date().isValid() ||
                l.DataHora(QStringLiteral("dtEmissao")).date() == QDate(1899, 12, 30)) {
                Erros->append(prefixo + QStringLiteral(" Campo data de emissão em branco"));
            }

            const bool basePresente = vigor && (!saida || l.Decimal(QStringLiteral("bcICMSST")) > Currency());
            const qint64 idPessoa = l.Inteiro(QStringLiteral("idPessoa"));
            const QString dia = QStringLiteral("yyyymmdd");
            QString infAd =
                l.Texto(QStringLiteral("infAdFisco")) + QLatin1Char(' ') + l.Texto(QStringLiteral("infCpl"));
            infAd.remove(QLatin1Char('\r'));
            infAd.remove(QLatin1Char('\n'));
            const Currency zero;

            QString s = QStringLiteral("NFM");
            s += GetStrFortes(Estabelecimento);                                                          // 1
            s += GetStrFortes(modoMov);                                                                  // 2
            s += GetStrFortes(especie.toUpper());                                                        // 3
            s += GetStrFortes(docProprio);                                                               // 4
            s += GetStrFortes(l.Texto(QStringLiteral("aidf")), !nfe);                                    // 5
            s += GetStrFortes(l.Texto(QStringLiteral("serie")));                                         // 6
            s += GetStrVazios(1);                                                                        // 7
            s += GetStrFortes(l.Texto(QStringLiteral("numNF")));                                         // 8
            s += GetStrVazios(2);                                                                        // 9, 10
            s += GetStrFortes(l.DataHora(QStringLiteral("dtEmissao")), dia);                             // 11
            s += GetStrFortes(!saida ? QString() : (vigor ? QStringLiteral("0") : QStringLiteral("1"))); // 12
            s += GetStrFortes(l.DataHora(QStringLiteral("dtMovimentacao")), dia, vigor);                 // 13
            s += GetStrFortes(idPessoa < 1 ? QString() : QString::number(idPessoa), vigor);              // 14
            s += GetStrFortes("N", vigor);                                                               // 15
            s += GetStrVazios(9);                                                                        // 16 to 24
            s += GetStrFortes(l.Decimal(QStringLiteral("totalBruto")), 2, vigor);                        // 25
            s += GetStrFortes(l.Decimal(QStringLiteral("valFrete")), 2, vigor);                          // 26
            s += GetStrFortes(l.Decimal(QStringLiteral("valSeguro")), 2, vigor);                         // 27
            s += GetStrFortes(l.Decimal(QStringLiteral("valOutrasDespesas")), 2, vigor);                 // 28
            s += GetStrFortes(zero, 2, vigor);                                                           // 29
            s += GetStrFortes(Currency::fromRaw(9900), 2, vigor);                                        // 30
            s += GetStrFortes(l.Decimal(QStringLiteral("valIPI")), 2, vigor);                            // 31
            s += GetStrFortes(l.Decimal(QStringLiteral("valICMSST")), 2, vigor);                         // 32
            s += GetStrFortes(zero, 2, vigor);                                                           // 33
            s += GetStrFortes(l.Decimal(QStringLiteral("valDesconto")), 2, vigor);                       // 34
            s += GetStrFortes(l.Decimal(QStringLiteral("totalLiquido")), 2, vigor);                      // 35
            s += GetStrFortes(l.Inteiro(QStringLiteral("qtdeItens")), vigor);                            // 36
            for (int i = 37; i <= 39; ++i) {
                s += GetStrFortes("N", vigor);
            }
            s += GetStrFortes(zero, 2, vigor);                                                  // 40
            s += GetStrFortes(l.Decimal(QStringLiteral("bcICMSST")), 2, basePresente);          // 41
            s += GetStrFortes(zero, 2, vigor);                                                  // 42
            s += GetStrFortes("N", vigor);                                                      // 43
            s += GetStrVazios(3);                                                               // 44 to 46
            s += GetStrFortes(l.Inteiro(QStringLiteral("modFrete")) == 0 ? "R" : "D", vigor);   // 47
            s += GetStrFortes(l.Inteiro(QStringLiteral("qtdeContas")) != 0 ? "P" : "V", vigor); // 48
            s += GetStrVazios(2);                                                               // 49, 50
            s += GetStrFortes(l.Decimal(QStringLiteral("bcCOFINS")), 2, vigor);                 // 51
            s += GetStrFortes(l.Decimal(QStringLiteral("bcPIS")), 2, vigor);                    // 52
            for (int i = 53; i <= 61; ++i) {
                s += GetStrFortes(zero, 2, vigor);
            }
            s += GetStrFortes(zero, 2, vigor && saida);                                                       // 62
            s += GetStrFortes("N", vigor);                                                                    // 63
            s += GetStrFortes(infAd, vigor);                                                                  // 64
            s += GetStrFortes(zero, 2, vigor && saida);                                                       // 65
            s += GetStrFortes(chave, nfe);                                                                    // 66
            s += GetStrFortes(zero, 2, vigor);                                                                // 67
            s += GetStrFortes(zero, 2, vigor);                                                                // 68
            s += GetStrFortes(l.Texto(QStringLiteral("motivoCancelamento")), !vigor);                         // 69
            s += GetStrFortes(l.Texto(QStringLiteral("idNatOp")), vigor && docProprio == QLatin1String("S")); // 70
            s += GetStrVazios(2);                                                                             // 71, 72
            s += GetStrFortes(l.DataHora(QStringLiteral("hrMovimentacao")), QStringLiteral("hh:nn:ss"), vigor); // 73
            s += GetStrVazios(5);                                         // 74 to 78
            s += GetStrFortes(modoMov == QLatin1String("S") ? "S" : "N"); // 79
            s += GetStrFortes("2");                                       // 80
            s += GetStrVazios(5);                                         // 81 to 85
            append(s);

            if (vigor) {
                GerarPNM(id);
                GerarINM(id, l.Texto(QStringLiteral("uf")));
            }
        }
    });
    // The rows of this run are not kept beyond it.
    m_lotePNM = UBaseFortes::TLoteFortes();
    m_loteINM = UBaseFortes::TLoteFortes();
}

void TNFM::CarregarLotes(const QList<qint64> &codigos)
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
            QStringLiteral("  p.natComtribuicaoEstPIS,"),
            QStringLiteral("  p.natCreditoEstPIS,"),
            QStringLiteral("  p.natComtribuicaoEstCOFINS,"),
            QStringLiteral("  p.natCreditoEstCOFINS,"),
            QStringLiteral("  IF(LOCATE(\"Devolução\", c.descricao) > 0, \"S\",\"N\") AS Devolucao,"),
            QStringLiteral("  i.idItem,"),
            QStringLiteral("  i.idProduto,"),
            QStringLiteral("  i.codCfop,"),
            QStringLiteral("  i.qtde,"),
            QStringLiteral("  i.subTotal,"),
            QStringLiteral("  i.bcICMS,"),
            QStringLiteral("  i.pICMS,"),
            QStringLiteral("  i.bcICMSST,"),
            QStringLiteral("  i.vICMSST,"),
            QStringLiteral("  i.pICMSST,"),
            QStringLiteral("  i.valFrete,"),
            QStringLiteral("  i.valSeguro,"),
            QStringLiteral("  i.vIPI,"),
            QStringLiteral("  ROUND(i.valDesconto, 2) AS valDesconto,"),
            QStringLiteral("  i.valOutrasDespesas,"),
        };
        sql += LinhasOrigemCST(m_origemMovimento);
        sql += QStringList{
            QStringLiteral(
                "  (i.subTotal + i.valFrete + i.valSeguro + i.valOutrasDespesas - ROUND(i.valDesconto, 2)) AS "
                "total"),
            QStringLiteral("FROM itens AS i"),
            QStringLiteral("  JOIN produtos     AS p ON (p.idProduto      = i.idProduto)"),
            QStringLiteral("  JOIN movimentacao AS m ON (m.idMovimentacao = i.idMovimentacao)"),
            QStringLiteral("  LEFT JOIN cfops   AS c ON (c.codCfop        = i.codCfop)"),
            QStringLiteral("WHERE"),
            QStringLiteral("  i.idMovimentacao IN ("),
        };
        m_lotePNM.Carregar(m_conexao, sql.join(QLatin1Char('\n')),
                           QStringLiteral(")\nORDER BY\n  i.idMovimentacao,\n  p.idProduto"), codigos,
                           QStringLiteral("idLoteFortes"));
    }
    {
        QStringList grupos{QStringLiteral("SELECT STRAIGHT_JOIN"),
                           QStringLiteral("  i.idMovimentacao AS idLoteFortes,"), QStringLiteral("  i.codCfop,"),
                           QStringLiteral("  i.pICMS,")};
        grupos += LinhasOrigemCST(m_origemMovimento);
        if (m_origemMovimento) {
            grupos << QStringLiteral("  i.cstICMS,");
        }
        grupos += QStringList{
            QStringLiteral("  COALESCE(SUM(i.vICMSST) + SUM(i.subTotal) + SUM(i.valFrete) + SUM(i.vIPI) + "
                           "SUM(i.valSeguro) + SUM(i.valOutrasDespesas) - SUM(i.valDesconto), 0) AS valOperacao,"),
            QStringLiteral("  COALESCE(SUM(i.vICMS), 0) AS valor,"),
            QStringLiteral("  IF(i.vICMS > 0, COALESCE(SUM(i.bcICMS), 0), 0) AS bcICMS"),
            QStringLiteral("FROM itens AS i"),
            QStringLiteral("  JOIN produtos AS p ON (p.idProduto = i.idProduto)"),
            QStringLiteral("WHERE"),
            QStringLiteral("  i.idMovimentacao IN ("),
        };
        // Grouped by the document first, each document's groups come in the order they would alone.
        m_loteINM.Carregar(m_conexao, grupos.join(QLatin1Char('\n')),
                           QStringLiteral(")\nGROUP BY\n") +
                               (simples ? QStringLiteral("  i.idMovimentacao, codCfop, cstCOFINS, cstPIS, pICMS")
                                        : QStringLiteral("  i.idMovimentacao, codCfop")),
                           codigos, QStringLiteral("idLoteFortes"));
    }
}

void TNFM::GerarPNM(const QString &idMovimentacao)
{
    try {
        const QList<UBaseFortes::TLinhaFortes> itens = m_lotePNM.Linhas(idMovimentacao.toLongLong());
        // Normal: the federal regime (PIS and COFINS, the income tax), in which CRT 2 is still the
        // Simples Nacional. The ICMS code on exits follows the form the regime stores instead:
        // origin and CST under CRT 2 and 3 (RegimeICMS::UsaCST).
        const bool normal = Empresa.CRT == 3;
        const bool cstComOrigem = RegimeICMS::UsaCST(Empresa.CRT);
        const Currency zero;

        for (const UBaseFortes::TLinhaFortes &l : itens) {
            const QString modoMov = l.Texto(QStringLiteral("modoMov"));
            const QString cstICMS = l.Texto(QStringLiteral("cstICMS"));
            const QString cstPIS = l.Texto(QStringLiteral("cstPIS"));
            const QString cstCOFINS = l.Texto(QStringLiteral("cstCOFINS"));
            const QString prefixo = QStringLiteral("PNM ") + modoMov + QStringLiteral(" Id. Mov ") + idMovimentacao +
                                    QStringLiteral(" Item ") + l.Texto(QStringLiteral("idItem")) +
                                    QStringLiteral(" Produto ") + l.Texto(QStringLiteral("idProduto"));
            if (cstICMS.isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" CST do ICMS em branco"));
            }
            if (cstPIS.isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" CST do PIS em branco"));
            }
            if (cstCOFINS.isEmpty()) {
                Erros->append(prefixo + QStringLiteral(" CST do COFINS em branco"));
            }

            const URegNFM_CST cst = URegNFM_LerCST(l.Texto(QStringLiteral("origem")), cstICMS);
            const qint64 numPIS = UBaseFortes::InteiroOu(cstPIS, 0);
            const qint64 numCOFINS = UBaseFortes::InteiroOu(cstCOFINS, 0);
            const bool entrada = modoMov == QLatin1String("E");
            const bool devolucao = l.Texto(QStringLiteral("Devolucao")) == QLatin1String("S");
            const Currency bcICMS = l.Decimal(QStringLiteral("bcICMS"));
            const Currency pICMS = l.Decimal(QStringLiteral("pICMS"));
            const Currency bcICMSST = l.Decimal(QStringLiteral("bcICMSST"));
            const Currency total = l.Decimal(QStringLiteral("total"));
            const QString cfop = l.Texto(QStringLiteral("codCfop"));

            const bool origemPresente = entrada || cstComOrigem;
            const bool icmsPresente = entrada || (bcICMS > zero && pICMS > zero);
            const bool stPresente = entrada || (icmsPresente && bcICMSST > zero);
            const bool cstPresente = !(normal && entrada && Empresa.Lucro == QLatin1String("P"));
            const auto semBase = [](qint64 n) { return n == 7 || n == 8 || n == 49; };
            const bool contribCOFINS = normal && entrada && (numCOFINS == 98 || numCOFINS == 99) && devolucao;
            const bool contribPIS = normal && entrada && (numPIS == 98 || numPIS == 99) && devolucao;
            const bool creditoCOFINS = normal && !entrada && numCOFINS == 49 && devolucao;
            const bool creditoPIS = normal && !entrada && numPIS == 49 && devolucao;
            const auto natReceita = [&](const QString &cstTexto, const QString &campo) {
                const qint64 n = UBaseFortes::InteiroOu(cstTexto, -1);
                return (!entrada && normal && n >= 2 && n <= 9) ? l.Texto(campo) : QString();
            };

            QString s = QStringLiteral("PNM");
            s += GetStrFortes(l.Texto(QStringLiteral("idProduto")));                        // 1
            s += GetStrFortes(cfop);                                                        // 2
            s += GetStrVazios(1);                                                           // 3
            s += GetStrFortes(cst.Origem, origemPresente);                                  // 4
            s += GetStrFortes(URegNFM_Cst2(cst, cstComOrigem && !entrada), origemPresente); // 5
            s += GetStrFortes(l.Texto(QStringLiteral("un")));                               // 6
            s += GetStrFortes(l.Decimal(QStringLiteral("qtde")), 2);                        // 7
            s += GetStrFortes(l.Decimal(QStringLiteral("subTotal")), 2);                    // 8
            s += GetStrFortes(entrada ? l.Decimal(QStringLiteral("vIPI")) : zero, 2);       // 9
            s += GetStrFortes(IndicadorTributacao(cst.CstB));                               // 10
            s += GetStrFortes(bcICMS, 2, icmsPresente);                                     // 11
            s += GetStrFortes(pICMS, 2, icmsPresente);                                      // 12
            s += GetStrFortes(bcICMSST, 2, stPresente);                                     // 13
            s += GetStrFortes(l.Decimal(QStringLiteral("vICMSST")), 2, stPresente);         // 14
            s += GetStrFortes("0");                                                         // 15
            s += GetStrFortes("1");                                                         // 16
            for (int i = 17; i <= 20; ++i) {
                s += GetStrFortes(zero, 2);
            }
            for (int i = 21; i <= 30; ++i) {
                s += GetStrFortes(zero, 2, entrada);
            }
            s += GetStrFortes("3"); // 31
            for (int i = 32; i <= 34; ++i) {
                s += GetStrFortes(zero, 2);
            }
            s += GetStrFortes(modoMov == QLatin1String("S") ? "99" : "49");                        // 35
            s += GetStrFortes(cstCOFINS, cstPresente);                                             // 36
            s += GetStrFortes(cstPIS, cstPresente);                                                // 37
            s += GetStrFortes(total, 2, !semBase(numCOFINS));                                      // 38
            s += GetStrFortes(total, 2, !semBase(numPIS));                                         // 39
            s += GetStrFortes(l.Decimal(QStringLiteral("valFrete")), 2);                           // 40
            s += GetStrFortes(l.Decimal(QStringLiteral("valSeguro")), 2);                          // 41
            s += GetStrFortes(l.Decimal(QStringLiteral("valDesconto")), 2);                        // 42
            s += GetStrFortes(total, 2);                                                           // 43
            s += GetStrFortes(natReceita(cstCOFINS, QStringLiteral("idNatReceitaCOFINS")));        // 44
            s += GetStrFortes(natReceita(cstPIS, QStringLiteral("idNatReceitaPIS")));              // 45
            s += GetStrVazios(2);                                                                  // 46, 47
            s += GetStrFortes(cst.Origem, cst.CstB < 10);                                          // 48
            s += GetStrFortes(cst.Numero, cst.CstB < 10);                                          // 49
            s += GetStrFortes("1");                                                                // 50
            s += GetStrVazios(3);                                                                  // 51 to 53
            s += GetStrFortes("1");                                                                // 54
            s += GetStrVazios(6);                                                                  // 55 to 60
            s += GetStrFortes(l.Decimal(QStringLiteral("valOutrasDespesas")), 2);                  // 61
            s += GetStrVazios(1);                                                                  // 62
            s += GetStrFortes("0");                                                                // 63
            s += GetStrFortes(l.Texto(QStringLiteral("natComtribuicaoEstCOFINS")), contribCOFINS); // 64
            s += GetStrFortes(l.Texto(QStringLiteral("natComtribuicaoEstPIS")), contribPIS);       // 65
            s += GetStrFortes(l.Texto(QStringLiteral("natCreditoEstCOFINS")), creditoCOFINS);      // 66
            s += GetStrFortes(l.Texto(QStringLiteral("natCreditoEstPIS")), creditoPIS);            // 67
            s += GetStrVazios(1);                                                                  // 68
            s += GetStrFortes(
                !entrada ? QString()
                         : (CFOPsCombustivel.contains(cfop) ? QStringLiteral("S") : QStringLiteral("N"))); // 69
            s += GetStrVazios(1);                                                                          // 70
            s += GetStrFortes(zero, 2);                                                                    // 71
            s += GetStrVazios(8);                                                                          // 72 to 79
            append(s);
        }
    } catch (const Exception &e) {
        Erros->append(QStringLiteral("PNM: ") + e.message());
    } catch (const std::exception &e) {
        Erros->append(QStringLiteral("PNM: ") + QString::fromUtf8(e.what()));
    }
}

void TNFM::GerarINM(const QString &idMovimentacao, const QString &uf)
{
    try {
        // As in the consumer notes' groups: the Simples Nacional's fields (14, 23, 24) by the federal
        // regime, the CSOSN's (20, 21) only when the regime stores CSOSNs.
        const bool simples = Empresa.CRT != 3;
        const bool cstComOrigem = RegimeICMS::UsaCST(Empresa.CRT);
        const bool saida = ModoMovimentacao == QLatin1String("S");
        const QList<UBaseFortes::TLinhaFortes> grupos = m_loteINM.Linhas(idMovimentacao.toLongLong());
        const Currency zero;

        for (const UBaseFortes::TLinhaFortes &l : grupos) {
            const bool cofins04 = UBaseFortes::InteiroOu(l.Texto(QStringLiteral("cstCOFINS")), 0) == 4;
            const bool pis04 = UBaseFortes::InteiroOu(l.Texto(QStringLiteral("cstPIS")), 0) == 4;
            const URegNFM_CST cst =
                URegNFM_LerCST(l.Texto(QStringLiteral("origem")), l.Texto(QStringLiteral("cstICMS")));
            const Currency valOperacao = l.Decimal(QStringLiteral("valOperacao"));
            const Currency bcICMS = l.Decimal(QStringLiteral("bcICMS"));
            const Currency outras =
                bcICMS.isZero() ? valOperacao : (bcICMS >= valOperacao ? zero : valOperacao - bcICMS);
            const QString cfop = l.Texto(QStringLiteral("codCfop"));

            QString s = QStringLiteral("INM");
            s += GetStrFortes(valOperacao, 2);                        // 1
            s += GetStrFortes(uf);                                    // 2
            s += GetStrFortes(cfop);                                  // 3
            s += GetStrVazios(1);                                     // 4
            s += GetStrFortes(bcICMS, 2);                             // 5
            s += GetStrFortes(l.Decimal(QStringLiteral("pICMS")), 2); // 6
            s += GetStrFortes(l.Decimal(QStringLiteral("valor")), 2); // 7
            s += GetStrFortes(qint64(0), 2, true);                    // 8
            s += GetStrFortes(outras, 2);                             // 9
            for (int i = 10; i <= 13; ++i) {
                s += GetStrFortes(zero, 2);
            }
            s += GetStrFortes(CFOPsST.contains(cfop) ? "S" : "N", simples); // 14
            s += GetStrVazios(3);                                           // 15 to 17
            s += GetStrFortes(cst.Origem);                                  // 18
            s += GetStrFortes(URegNFM_Cst2(cst, cstComOrigem && saida));    // 19
            s += GetStrFortes(cst.Origem, !cstComOrigem);                   // 20
            s += GetStrFortes(cst.Numero, !cstComOrigem);                   // 21
            s += GetStrVazios(1);                                           // 22
            s += GetStrFortes(cofins04 ? "S" : "N", simples);               // 23
            s += GetStrFortes(pis04 ? "S" : "N", simples);                  // 24
            append(s);
        }
    } catch (const Exception &e) {
        Erros->append(QStringLiteral("INM: ") + e.message());
    } catch (const std::exception &e) {
        Erros->append(QStringLiteral("INM: ") + QString::fromUtf8(e.what()));
    }
}
