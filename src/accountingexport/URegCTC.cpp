#include "accountingexport/URegCTC.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "shell/UVariaveisGlobais.h"

#include <QStringList>

TCTC::TCTC(TConexao &conexao) : m_conexao(conexao) {}

void TCTC::Gerar()
{
    Executar(QStringLiteral("CTC"), [this]() {
        const bool simples = Empresa.CRT != 3;
        const QStringList sql{
            QStringLiteral("SELECT"),
            QStringLiteral("  idConhecimentoTransporte,"),
            QStringLiteral("  operacao,"),
            QStringLiteral("  especie,"),
            QStringLiteral("  serie,"),
            QStringLiteral("  subserie,"),
            QStringLiteral("  numero,"),
            QStringLiteral("  dtEmissao,"),
            QStringLiteral("  dtEntrada,"),
            QStringLiteral("  frete,"),
            QStringLiteral("  remetente,"),
            QStringLiteral("  cfop,"),
            QStringLiteral("  valorTotal,"),
            QStringLiteral("  cstICMS,"),
            QStringLiteral("  bCalcICMS,"),
            QStringLiteral("  pAliquICMS,"),
            QStringLiteral("  vICMS,"),
            QStringLiteral("  vIsentas,"),
            QStringLiteral("  vOutras,"),
            QStringLiteral("  ufColeta,"),
            QStringLiteral("  SUBSTRING(codCidadeColeta, 3) AS codCidadeColeta,"),
            QStringLiteral("  difAliquotas,"),
            QStringLiteral("  bCalcDifAliq,"),
            QStringLiteral("  aliqOrigem,"),
            QStringLiteral("  aliqInterna,"),
            QStringLiteral("  obs,"),
            QStringLiteral("  fatura,"),
            QStringLiteral("  SUBSTRING(cstICMS, 2, 2) AS cstB,"),
            QStringLiteral("  chaveAcesso,"),
            QStringLiteral("  codInfComplementar,"),
            QStringLiteral("  bCalcCOFINSPISNCum,"),
            QStringLiteral("  cstPIS,"),
            QStringLiteral("  idNatReceitaPIS,"),
            QStringLiteral("  natReceitaPIS,"),
            QStringLiteral("  cstCOFINS,"),
            QStringLiteral("  idNatReceitaCOFINS,"),
            QStringLiteral("  natReceitaCOFINS,"),
            QStringLiteral("  cstCredCOFINSPIS,"),
            QStringLiteral("  natFrete,"),
            QStringLiteral("  natCredito,"),
            QStringLiteral("  codIndContPrev"),
            QStringLiteral("FROM conhecimento_transporte"),
            QStringLiteral("WHERE dtEntrada BETWEEN :inicio AND :fim"),
        };
        const QList<UBaseFortes::TLinhaFortes> documentos =
            UBaseFortes::ConsultarFortes(m_conexao, sql.join(QLatin1Char('\n')),
                                         {{QStringLiteral("inicio"), DtInicio}, {QStringLiteral("fim"), DataFim}});
        const QString dia = QStringLiteral("yyyymmdd");

        for (const UBaseFortes::TLinhaFortes &l : documentos) {
            // Without one of the parts the totals cannot be checked: the writer stops.
            for (const char *campo : {"bCalcICMS", "vIsentas", "vOutras"}) {
                if (l.Nulo(QString::fromLatin1(campo))) {
                    throw Exception(QStringLiteral("Documento %1 sem o valor %2")
                                        .arg(l.Texto(QStringLiteral("numero")), QString::fromLatin1(campo)));
                }
            }
            const Currency base = l.Decimal(QStringLiteral("bCalcICMS"));
            const Currency isentas = l.Decimal(QStringLiteral("vIsentas"));
            const Currency outras = l.Decimal(QStringLiteral("vOutras"));
            const Currency total = l.Decimal(QStringLiteral("valorTotal"));
            if (base + isentas + outras != total) {
                Erros->append(QStringLiteral("CTC ") + l.Texto(QStringLiteral("numero")) +
                              QStringLiteral(" Valor Total difere da Base de Cálculo, Isentas e Outras."));
            }

            QString s = QStringLiteral("CTC");
            s += GetStrFortes(Estabelecimento);                                    // 1
            s += GetStrFortes("E");                                                // 2
            s += GetStrFortes(l.Texto(QStringLiteral("especie")));                 // 3
            s += GetStrVazios(1);                                                  // 4
            s += GetStrFortes(l.Texto(QStringLiteral("serie")));                   // 5
            s += GetStrFortes(l.Texto(QStringLiteral("subserie")));                // 6
            s += GetStrFortes(l.Texto(QStringLiteral("numero")));                  // 7
            s += GetStrVazios(1);                                                  // 8
            s += GetStrFortes(l.DataHora(QStringLiteral("dtEmissao")), dia);       // 9
            s += GetStrVazios(1);                                                  // 10
            s += GetStrFortes(l.DataHora(QStringLiteral("dtEntrada")), dia);       // 11
            s += GetStrFortes(l.Texto(QStringLiteral("frete")));                   // 12
            s += GetStrFortes(l.Texto(QStringLiteral("remetente")));               // 13
            s += GetStrVazios(1);                                                  // 14
            s += GetStrFortes(l.Texto(QStringLiteral("cfop")));                    // 15
            s += GetStrFortes(total, 2);                                           // 16
            s += GetStrFortes(base, 2);                                            // 17
            s += GetStrFortes(l.Decimal(QStringLiteral("pAliquICMS")), 2);         // 18
            s += GetStrFortes(l.Decimal(QStringLiteral("vICMS")), 2);              // 19
            s += GetStrFortes(isentas, 2);                                         // 20
            s += GetStrFortes(outras, 2);                                          // 21
            s += GetStrFortes(l.Texto(QStringLiteral("ufColeta")));                // 22
            s += GetStrFortes(l.Texto(QStringLiteral("codCidadeColeta")));         // 23
            s += GetStrVazios(12);                                                 // 24 to 35
            s += GetStrFortes(l.Texto(QStringLiteral("difAliquotas")));            // 36
            s += GetStrFortes(l.Decimal(QStringLiteral("bCalcDifAliq")), 2);       // 37
            s += GetStrFortes(l.Decimal(QStringLiteral("aliqOrigem")), 2);         // 38
            s += GetStrFortes(l.Decimal(QStringLiteral("aliqInterna")), 2);        // 39
            s += GetStrVazios(12);                                                 // 40 to 51
            s += GetStrFortes(l.Texto(QStringLiteral("obs")));                     // 52
            s += GetStrFortes(l.Texto(QStringLiteral("fatura")));                  // 53
            s += GetStrFortes(l.Texto(QStringLiteral("cstB")), !simples);          // 54
            s += GetStrFortes(l.Texto(QStringLiteral("chaveAcesso")));             // 55
            s += GetStrFortes(l.Texto(QStringLiteral("codInfComplementar")));      // 56
            s += GetStrFortes(l.Texto(QStringLiteral("cstPIS")), !simples);        // 57
            s += GetStrFortes(l.Texto(QStringLiteral("cstCOFINS")), !simples);     // 58
            s += GetStrFortes(l.Texto(QStringLiteral("cstCredCOFINSPIS")));        // 59
            s += GetStrFortes(l.Texto(QStringLiteral("natFrete")));                // 60
            s += GetStrFortes(l.Texto(QStringLiteral("natCredito")));              // 61
            s += GetStrFortes(l.Decimal(QStringLiteral("bCalcCOFINSPISNCum")), 2); // 62
            s += GetStrVazios(1);                                                  // 63
            s += GetStrFortes(l.Texto(QStringLiteral("idNatReceitaCOFINS")));      // 64
            s += GetStrFortes(l.Texto(QStringLiteral("idNatReceitaPIS")));         // 65
            s += GetStrVazios(3);                                                  // 66 to 68
            s += GetStrFortes(l.Texto(QStringLiteral("codIndContPrev")));          // 69
            s += GetStrFortes(l.Texto(QStringLiteral("cstICMS")), simples);        // 70
            s += GetStrVazios(5);                                                  // 71 to 75
            append(s);
        }
    });
}
