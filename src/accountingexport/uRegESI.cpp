#include "accountingexport/uRegESI.h"

#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "shell/UVariaveisGlobais.h"

#include <QStringList>

QList<UBaseFortes::TLinhaFortes> ConsultarServicosFortes(TConexao &conexao, const QString &modoServ, QDate inicio,
                                                         QDate fim)
{
    const QStringList sql{
        QStringLiteral("SELECT"),
        QStringLiteral("  idServico, idPessoa, codcidade, modoServ, dtEmissao, dtPrestacao, especie, serie,"),
        QStringLiteral("  chaveNFe, fContinuo, numero, cancelado, vTotal, codServio, vRecTribCofins,"),
        QStringLiteral("  vRecTribPis, vRecTribCsl, vRecTribIrpj, vCofinsRetFonte, vPisRetFonte,"),
        QStringLiteral("  vCslRetFonte, vIrpjRetFonte, vInssRetFonte, vIrrfRetFonte, AMIDF, obs, vSus"),
        QStringLiteral("FROM servicos"),
        QStringLiteral("WHERE modoServ = :modo"),
        QStringLiteral("  AND dtEmissao BETWEEN :inicio AND :fim"),
        QStringLiteral("ORDER BY dtEmissao, idServico"),
    };
    return UBaseFortes::ConsultarFortes(
        conexao, sql.join(QLatin1Char('\n')),
        {{QStringLiteral("modo"), modoServ}, {QStringLiteral("inicio"), inicio}, {QStringLiteral("fim"), fim}});
}

TESI::TESI(TConexao &conexao) : m_conexao(conexao) {}

TESI::~TESI() = default;

void TESI::Gerar()
{
    m_itens = std::make_unique<TConsultaPreparada>();
    Executar(QStringLiteral("ESI"), [this]() {
        const QList<UBaseFortes::TLinhaFortes> documentos =
            ConsultarServicosFortes(m_conexao, QStringLiteral("E"), DtInicio, DtFim);
        const QString dia = QStringLiteral("yyyymmdd");
        for (const UBaseFortes::TLinhaFortes &l : documentos) {
            const QString id = l.Texto(QStringLiteral("idServico"));
            const QDateTime prestacao = l.DataHora(QStringLiteral("dtPrestacao"));
            // A missing service date reaches the accounting system as 30/12/1899.
            if (Datas::IsZeroDateTime(prestacao)) {
                Erros->append(QStringLiteral("ESI ") + id + QStringLiteral(" Campo data da prestação em branco"));
            }
            const Currency total = l.Decimal(QStringLiteral("vTotal"));
            QString s = QStringLiteral("ESI");
            s += GetStrFortes(Estabelecimento);                                 // 1
            s += GetStrFortes(l.Texto(QStringLiteral("idPessoa")));             // 2
            s += GetStrFortes(l.DataHora(QStringLiteral("dtEmissao")), dia);    // 3
            s += GetStrFortes("S");                                             // 4
            s += GetStrFortes(l.Texto(QStringLiteral("especie")));              // 5
            s += GetStrFortes(l.Texto(QStringLiteral("fContinuo")));            // 6
            s += GetStrFortes(l.Texto(QStringLiteral("numero")));               // 7
            s += GetStrFortes(total, 2);                                        // 8
            s += GetStrFortes(prestacao, dia);                                  // 9
            s += GetStrFortes(l.Texto(QStringLiteral("codServio")));            // 10
            s += GetStrFortes(l.Decimal(QStringLiteral("vCofinsRetFonte")), 2); // 11
            s += GetStrFortes(l.Decimal(QStringLiteral("vPisRetFonte")), 2);    // 12
            s += GetStrFortes(l.Decimal(QStringLiteral("vCslRetFonte")), 2);    // 13
            s += GetStrFortes(l.Decimal(QStringLiteral("vIrpjRetFonte")), 2);   // 14
            s += GetStrFortes(l.Decimal(QStringLiteral("vInssRetFonte")), 2);   // 15
            s += GetStrFortes(l.Texto(QStringLiteral("especie")));              // 16
            s += GetStrFortes("N");                                             // 17
            s += GetStrFortes(l.Texto(QStringLiteral("obs")));                  // 18
            s += GetStrFortes(l.Texto(QStringLiteral("chaveNFe")));             // 19
            s += GetStrFortes(total, 2);                                        // 20
            s += GetStrVazios(3);                                               // 21 to 23
            append(s);
            GerarIES(id);
        }
    });
    m_itens.reset();
}

void TESI::GerarIES(const QString &idServico)
{
    Proteger(QStringLiteral("IES"), [&]() {
        const QStringList sql{
            QStringLiteral("SELECT"),
            QStringLiteral("  idServico, idItem, idProduto, valUn, qtde, vSubTotal, CodigoISS, AliquotaISS,"),
            QStringLiteral("  cstPIS, bcPIS, pPIS, vPIS, cstCOFINS, bcCOFINS, pCOFINS, vCOFINS"),
            QStringLiteral("FROM servicos_itens"),
            QStringLiteral("WHERE idServico = :id"),
            QStringLiteral("ORDER BY idServico, idItem"),
        };
        const QList<UBaseFortes::TLinhaFortes> itens = UBaseFortes::ConsultarFortes(
            *m_itens, m_conexao, sql.join(QLatin1Char('\n')), {{QStringLiteral("id"), idServico}});
        for (const UBaseFortes::TLinhaFortes &l : itens) {
            const Currency subTotal = l.Decimal(QStringLiteral("vSubTotal"));
            QString s = QStringLiteral("IES");
            s += GetStrFortes(subTotal, 2);                                 // 1
            s += GetStrFortes("N");                                         // 2
            s += GetStrFortes(qint64(Empresa.TributacaoIss));               // 3
            s += GetStrFortes(subTotal, 2);                                 // 4
            s += GetStrFortes(l.Decimal(QStringLiteral("AliquotaISS")), 2); // 5
            s += GetStrVazios(2);                                           // 6, 7
            s += GetStrFortes(l.Texto(QStringLiteral("cstPIS")));           // 8
            s += GetStrFortes(l.Decimal(QStringLiteral("bcPIS")), 2);       // 9
            s += GetStrVazios(3);                                           // 10 to 12
            append(s);
        }
    });
}
