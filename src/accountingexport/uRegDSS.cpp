#include "accountingexport/uRegDSS.h"

#include "accountingexport/uRegESI.h"
#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UDataSet.h"
#include "shell/UVariaveisGlobais.h"

#include <QStringList>

TDSS::TDSS(TConexao &conexao) : m_conexao(conexao) {}

TDSS::~TDSS() = default;

void TDSS::Gerar()
{
    m_itens = std::make_unique<TConsultaPreparada>();
    Executar(QStringLiteral("DSS"), [this]() {
        const QList<UBaseFortes::TLinhaFortes> documentos =
            ConsultarServicosFortes(m_conexao, QStringLiteral("S"), DtInicio, DtFim);
        const QString dia = QStringLiteral("yyyymmdd");
        for (const UBaseFortes::TLinhaFortes &l : documentos) {
            const QString id = l.Texto(QStringLiteral("idServico"));
            const QString cancelado = l.Texto(QStringLiteral("cancelado"));
            const bool vigor = cancelado != QLatin1String("S");
            const QDateTime prestacao = l.DataHora(QStringLiteral("dtPrestacao"));
            // A missing service date reaches the accounting system as 30/12/1899.
            if (Datas::IsZeroDateTime(prestacao)) {
                Erros->append(QStringLiteral("DSS ") + id + QStringLiteral(" Campo data da prestação em branco"));
            }
            QString s = QStringLiteral("DSS");
            s += GetStrFortes(Estabelecimento);                                       // 1
            s += GetStrFortes(l.DataHora(QStringLiteral("dtEmissao")), dia);          // 2
            s += GetStrFortes(l.Texto(QStringLiteral("especie")));                    // 3
            s += GetStrFortes(l.Texto(QStringLiteral("fContinuo")));                  // 4
            s += GetStrFortes(l.Texto(QStringLiteral("numero")));                     // 5
            s += GetStrFortes(l.Texto(QStringLiteral("numero")));                     // 6
            s += GetStrFortes(cancelado);                                             // 7
            s += GetStrFortes(l.Decimal(QStringLiteral("vTotal")), 2, vigor);         // 8
            s += GetStrFortes(l.Texto(QStringLiteral("idPessoa")), vigor);            // 9
            s += GetStrFortes("N", vigor);                                            // 10
            s += GetStrVazios(1);                                                     // 11
            s += GetStrFortes(l.Decimal(QStringLiteral("vRecTribCofins")), 2, vigor); // 12
            s += GetStrFortes(l.Decimal(QStringLiteral("vRecTribPis")), 2, vigor);    // 13
            s += GetStrFortes(l.Decimal(QStringLiteral("vRecTribCsl")), 2, vigor);    // 14
            s += GetStrFortes(qint64(0), 2, vigor);                                   // 15
            s += GetStrFortes(l.Decimal(QStringLiteral("vRecTribIrpj")), 2, vigor);   // 16
            for (int i = 17; i <= 19; ++i) {
                s += GetStrFortes(qint64(0), 2, vigor);
            }
            s += GetStrFortes(l.Decimal(QStringLiteral("vCofinsRetFonte")), 2, vigor); // 20
            s += GetStrFortes(l.Decimal(QStringLiteral("vPisRetFonte")), 2, vigor);    // 21
            s += GetStrFortes(l.Decimal(QStringLiteral("vCslRetFonte")), 2, vigor);    // 22
            s += GetStrFortes(l.Decimal(QStringLiteral("vIrpjRetFonte")), 2, vigor);   // 23
            s += GetStrFortes(l.Decimal(QStringLiteral("vInssRetFonte")), 2, vigor);   // 24
            s += GetStrFortes(l.Decimal(QStringLiteral("vIrrfRetFonte")), 2, vigor);   // 25
            s += GetStrFortes(l.Texto(QStringLiteral("AMIDF")));                       // 26
            s += GetStrFortes("N", vigor);                                             // 27
            s += GetStrFortes(l.Texto(QStringLiteral("serie")), vigor);                // 28
            s += GetStrFortes(l.Texto(QStringLiteral("obs")));                         // 29
            s += GetStrFortes(l.Texto(QStringLiteral("chaveNFe")));                    // 30
            s += GetStrFortes(prestacao, dia);                                         // 31
            s += GetStrFortes(l.Decimal(QStringLiteral("vSus")), 2);                   // 32
            s += GetStrVazios(3);                                                      // 33 to 35
            append(s);
            GerarITS(id);
        }
    });
    m_itens.reset();
}

void TDSS::GerarITS(const QString &idServico)
{
    Proteger(QStringLiteral("ITS"), [&]() {
        const QStringList sql{
            QStringLiteral("SELECT"),
            QStringLiteral("  s.idServico, si.idItem, si.idProduto, si.valUn, si.qtde, si.vSubTotal, si.CodigoISS,"),
            QStringLiteral("  si.atividade, si.AliquotaISS, si.cstPIS, si.bcPIS, si.pPIS, si.vPIS, si.cstCOFINS,"),
            QStringLiteral("  si.bcCOFINS, si.pCOFINS, si.vCOFINS, r.nome, r.idNatReceitaPIS, r.idNatReceitaCOFINS,"),
            QStringLiteral("  s.cancelado, c.uf, c.cidade"),
            QStringLiteral("FROM servicos_itens AS si"),
            QStringLiteral("  JOIN produtos AS r ON (r.idProduto = si.idProduto)"),
            QStringLiteral("  JOIN servicos AS s ON (s.idServico = si.idServico)"),
            QStringLiteral("  JOIN pessoas AS p ON (p.idPessoa = s.idPessoa)"),
            QStringLiteral("  LEFT JOIN cidades AS c ON (c.codCidade = p.codCidade)"),
            QStringLiteral("WHERE si.idServico = :id"),
            QStringLiteral("ORDER BY si.idServico, si.idItem"),
        };
        const QList<UBaseFortes::TLinhaFortes> itens = UBaseFortes::ConsultarFortes(
            *m_itens, m_conexao, sql.join(QLatin1Char('\n')), {{QStringLiteral("id"), idServico}});
        for (const UBaseFortes::TLinhaFortes &l : itens) {
            const bool vigor = l.Texto(QStringLiteral("cancelado")) != QLatin1String("S");
            const qint64 cstPIS = UBaseFortes::InteiroOu(l.Texto(QStringLiteral("cstPIS")), 0);
            const qint64 cstCOFINS = UBaseFortes::InteiroOu(l.Texto(QStringLiteral("cstCOFINS")), 0);
            const Currency subTotal = l.Decimal(QStringLiteral("vSubTotal"));
            QString s = QStringLiteral("ITS");
            s += GetStrFortes(subTotal, 2);                                          // 1
            s += GetStrFortes(l.Texto(QStringLiteral("atividade")));                 // 2
            s += GetStrFortes(subTotal, 2);                                          // 3
            s += GetStrFortes(l.Decimal(QStringLiteral("AliquotaISS")), 2);          // 4
            s += GetStrFortes(qint64(Empresa.TributacaoIss));                        // 5
            s += GetStrFortes(l.Texto(QStringLiteral("uf")));                        // 6
            s += GetStrFortes(l.Texto(QStringLiteral("cidade")));                    // 7
            s += GetStrFortes(LeftText(l.Texto(QStringLiteral("nome")), 30));        // 8
            s += GetStrFortes(l.Texto(QStringLiteral("idProduto")));                 // 9
            s += GetStrFortes(cstPIS, vigor && cstPIS >= 4 && cstPIS <= 9);          // 10
            s += GetStrFortes(l.Decimal(QStringLiteral("bcPIS")), 2, vigor);         // 11
            s += GetStrFortes(cstCOFINS, vigor && cstCOFINS >= 4 && cstCOFINS <= 9); // 12
            s += GetStrFortes(l.Decimal(QStringLiteral("bcCOFINS")), 2, vigor);      // 13
            s += GetStrVazios(1);                                                    // 14
            s += GetStrFortes(l.Texto(QStringLiteral("idNatReceitaPIS")));           // 15
            s += GetStrFortes(l.Texto(QStringLiteral("idNatReceitaCOFINS")));        // 16
            s += GetStrVazios(4);                                                    // 17 to 20
            append(s);
        }
    });
}
