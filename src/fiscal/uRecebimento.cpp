#include "fiscal/uRecebimento.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "fiscal/uSqlParametros.h"

#include <QSet>
#include <QSqlQuery>

namespace P = uSqlParametros;

TRecebimento::TRecebimento(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw EParamError(QStringLiteral("Informe um conector"));
    }
}

void TRecebimento::SetArquivo(const QString &arquivo)
{
    fArquivo = arquivo;
    slArquivo = CarregarArquivo(arquivo, fCabecalho.QtdeCampos());
}

void TRecebimento::LerArquivo()
{
    try {
        Mensagem(QStringLiteral("Lendo o arquivo..."));
        slArquivo = LerLinhasArquivoNfse(fArquivo);
        Mensagem(QStringLiteral("Lendo o cabeçalho."));
        NaLinha(0, [&] { fCabecalho.LerLinha(slArquivo.value(0)); });
        Mensagem(QStringLiteral("Lendo os registros"));
        ConfigurarProgresso(0, int(slArquivo.size()) - 1, 0);
        QSqlQuery q = P::NovaConsulta(*fConector);
        P::Preparar(q, QStringLiteral("SELECT COUNT(*) qTde\nFROM servicos_itens\nWHERE\n  numRps = :numRps\n"
                                      "  AND numNfse IS NULL"));
        QSet<qint64> tomados;
        for (int i = 1; i < slArquivo.size(); ++i) {
            if (slArquivo[i].trimmed().isEmpty()) {
                continue;
            }
            auto nfse = std::make_unique<TNfseDTL>();
            NaLinha(i, [&] { nfse->LerLinha(slArquivo[i]); });
            q.bindValue(QStringLiteral(":numRps"), P::Inteiro(nfse->RPSNumero()));
            P::Executar(q);
            // No pending item, or more than one, for that RPS: the line is not ours to apply.
            if (q.next() && P::LerInteiro(q.value(0)) == 1 && !tomados.contains(nfse->RPSNumero())) {
                tomados.insert(nfse->RPSNumero());
                fListaNFSe.Add(nfse.release());
            }
            Passo();
        }
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TRecebimento.LerArquivo"), P::Mensagem(e));
    }
}

void TRecebimento::GravarNoBD()
{
    try {
        Mensagem(QStringLiteral("Atualizando NFSe(s)"));
        ConfigurarProgresso(0, int(fListaNFSe.Count()), 0);
        QSqlQuery item = P::NovaConsulta(*fConector);
        // The item must still be without NFS-e: a second workstation that applied the same
        // return in the meantime is not overwritten.
        P::Preparar(item, QStringLiteral("UPDATE servicos_itens SET numNfse = :numNfse ,codVerNfse = :codVerNfse "
                                         ",vtotal = :vtotal ,retencoesFederais = :retFed ,descCondicional = :descCond "
                                         ",descIncondicional = :descInco ,outrasRetencoes = :outrRet "
                                         ",deducoes = :deducoes ,bcISS = :bcISS ,aliquotaISS = :aliqISS ,vISS = :vISS "
                                         "WHERE numRps = :numRps AND numNfse IS NULL"));
        QSqlQuery documento = P::NovaConsulta(*fConector);
        // Only the exchange's own states move on: the sale side's letters are left alone.
        P::Preparar(documento,
                    QStringLiteral("UPDATE servicos s JOIN servicos_itens i ON (i.idServico = s.idServico) "
                                   "SET s.statusRps = 'R' WHERE i.numRps = :numRps AND s.statusRps IN ('A', 'E')"));
        for (const TNfseDTL *n : fListaNFSe) {
            item.bindValue(QStringLiteral(":numNfse"), P::Inteiro(n->NFSeNumero()));
            item.bindValue(QStringLiteral(":codVerNfse"), P::Texto(n->NFSeCodVer()));
            item.bindValue(QStringLiteral(":vtotal"), P::Moeda(n->ValorLiquido()));
            item.bindValue(QStringLiteral(":retFed"), P::Moeda(n->RetencoesFederais()));
            item.bindValue(QStringLiteral(":descCond"), P::Moeda(n->DescontoCondicional()));
            item.bindValue(QStringLiteral(":descInco"), P::Moeda(n->DescontoIncondicional()));
            item.bindValue(QStringLiteral(":outrRet"), P::Moeda(n->OutrasRetencoes()));
            item.bindValue(QStringLiteral(":deducoes"), P::Moeda(n->Deducoes()));
            item.bindValue(QStringLiteral(":bcISS"), P::Moeda(n->BaseCalculo()));
            item.bindValue(QStringLiteral(":aliqISS"), P::Moeda(n->Aliquota()));
            item.bindValue(QStringLiteral(":vISS"), P::Moeda(n->ISS()));
            item.bindValue(QStringLiteral(":numRps"), P::Inteiro(n->RPSNumero()));
            P::Executar(item);
            documento.bindValue(QStringLiteral(":numRps"), P::Inteiro(n->RPSNumero()));
            P::Executar(documento);
            Passo();
        }
        Mensagem(QStringLiteral("Atualização de NFSe(s) concluída."));
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TRecebimento.GravarNoBD"), P::Mensagem(e));
    }
}
