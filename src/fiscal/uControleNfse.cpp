#include "fiscal/uControleNfse.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "fiscal/uAutorizacao.h"
#include "fiscal/uEnvio.h"
#include "fiscal/uRecebimento.h"
#include "fiscal/uSqlParametros.h"

#include <QList>
#include <QSqlQuery>

namespace P = uSqlParametros;

namespace {

struct uControleNfse_Livre
{
    qint64 numero;
    QString codVer;
};

struct uControleNfse_Item
{
    qint64 idServicoItem;
};

// The free numbers, smallest first, and the items still without number (of documents the
// exchange still acts on). With `bloquear` the rows stay locked until the caller's unit ends,
// so that a second workstation waits and then reads what is still free.
void uControleNfse_Ler(TConexao &conexao, qint64 idServico, bool bloquear, QList<uControleNfse_Livre> &livres,
                       QList<uControleNfse_Item> &itens)
{
    const QString trava = bloquear ? QStringLiteral("\nFOR UPDATE") : QString();
    livres.clear();
    itens.clear();
    QSqlQuery q = P::NovaConsulta(conexao);
    P::Executar(q, QStringLiteral("SELECT\n  numero AS numRPS\n  ,codVer\nFROM rps\nWHERE disponivel = 'S'\n"
                                  "ORDER BY numero") +
                       trava);
    while (q.next()) {
        livres.append({P::LerInteiro(q.value(0)), P::LerTexto(q.value(1))});
    }
    P::Preparar(q, QStringLiteral("SELECT\n  i.idServicoItem\nFROM servicos_itens i\n"
                                  "  JOIN servicos s ON (s.idServico = i.idServico)\n"
                                  "WHERE\n  i.numRps IS NULL\n  AND s.statusRps IN ('A', 'E', 'R')\n") +
                       (idServico > 0 ? QStringLiteral("  AND i.idServico = :idServico\n") : QString()) +
                       QStringLiteral("ORDER BY i.idServico, i.idItem") + trava);
    if (idServico > 0) {
        q.bindValue(QStringLiteral(":idServico"), P::Inteiro(idServico));
    }
    P::Executar(q);
    while (q.next()) {
        itens.append(uControleNfse_Item{P::LerInteiro(q.value(0))});
    }
}

} // namespace

TControleNfse::TControleNfse(TConexao *conector) : fConector(conector), fPrestador(Empresa)
{
    if (!conector) {
        throw EParamError(QStringLiteral("Informe um conector"));
    }
}

void TControleNfse::ConfigurarProgresso(int minimo, int maximo, int posicao)
{
    if (fProgressBar) {
        fProgressBar->Configurar(minimo, maximo, posicao);
        NfseProcessarEventos();
    }
}

void TControleNfse::Mensagem(const QString &texto)
{
    if (fDisplayLabel) {
        fDisplayLabel->SetText(texto);
        NfseProcessarEventos();
    }
}

void TControleNfse::Passo()
{
    if (fProgressBar) {
        fProgressBar->Avancar();
        NfseProcessarEventos();
    }
}

int TControleNfse::ObterRPS(const QString &arquivo)
{
    TUnidadeTrabalho unidade(*fConector);
    TAutorizacao job(fConector);
    job.SetDisplayLabel(fDisplayLabel);
    job.SetProgressBar(fProgressBar);
    job.SetArquivo(arquivo);
    job.LerArquivo();
    job.GravarNoBD();
    unidade.Confirmar();
    return int(job.Registros().Count());
}

void TControleNfse::AtribuirRPS(const QString &idServico)
{
    Mensagem(QStringLiteral("Iniciando processo de atribuição de RPS..."));
    qint64 id = 0;
    if (!idServico.trimmed().isEmpty()) {
        bool ok = false;
        id = idServico.trimmed().toLongLong(&ok);
        if (!ok || id < 1) {
            throw EParamError(QStringLiteral("Serviço inválido: ") + idServico);
        }
    }
    try {
        QList<uControleNfse_Livre> livres;
        QList<uControleNfse_Item> itens;
        // A first look without locks: the question below must hold nobody's rows.
        uControleNfse_Ler(*fConector, id, false, livres, itens);
        if (itens.isEmpty()) {
            return;
        }
        if (livres.size() < itens.size()) {
            Mensagem(QStringLiteral("Quantidade insuficiente de RPS"));
            return;
        }
        if (id > 0 && ShowMessageBox(QStringLiteral("Deseja atribuir RPSs aos serviços selecionados?"),
                                     QStringLiteral("NFSe"), MsgFlags::Question) != MsgResult::Yes) {
            return;
        }

        TUnidadeTrabalho unidade(*fConector);
        // Read again under lock: another workstation may have taken numbers or items meanwhile.
        uControleNfse_Ler(*fConector, id, true, livres, itens);
        if (itens.isEmpty()) {
            return;
        }
        if (livres.size() < itens.size()) {
            Mensagem(QStringLiteral("Quantidade insuficiente de RPS"));
            return;
        }
        Mensagem(QStringLiteral("Atribuindo RPS"));
        ConfigurarProgresso(0, int(itens.size()), 0);
        QSqlQuery item = P::NovaConsulta(*fConector);
        // An item of a document whose receipts already went out waits for a batch of its own:
        // the batch takes a sent document's items only when so marked.
        P::Preparar(item, QStringLiteral("UPDATE servicos_itens i JOIN servicos s ON (s.idServico = i.idServico) "
                                         "SET i.numRPS = :numRPS, i.codVerRps = :codVerRps, "
                                         "i.rpsPendente = IF(s.statusRps = 'A', NULL, 'S') "
                                         "WHERE i.idServicoItem = :idServicoItem AND i.numRps IS NULL"));
        QSqlQuery rps = P::NovaConsulta(*fConector);
        P::Preparar(rps, QStringLiteral("UPDATE rps SET disponivel = 'N' WHERE numero = :numRPS AND disponivel = 'S'"));
        for (qsizetype n = 0; n < itens.size(); ++n) {
            item.bindValue(QStringLiteral(":numRPS"), P::Inteiro(livres[n].numero));
            item.bindValue(QStringLiteral(":codVerRps"), P::Texto(livres[n].codVer));
            item.bindValue(QStringLiteral(":idServicoItem"), P::Inteiro(itens[n].idServicoItem));
            P::Executar(item);
            rps.bindValue(QStringLiteral(":numRPS"), P::Inteiro(livres[n].numero));
            P::Executar(rps);
            // The locks make both hold; should either not, nothing of this run is kept.
            if (item.numRowsAffected() != 1 || rps.numRowsAffected() != 1) {
                throw Exception(QStringLiteral("O RPS %1 não está mais livre.").arg(livres[n].numero));
            }
            Passo();
        }
        unidade.Confirmar();
        Mensagem(QStringLiteral("Atribuição concluída"));
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TControleNfse.AtribuirRPS"), P::Mensagem(e));
    }
}

int TControleNfse::EnviarLoteRPS(const QString &pasta)
{
    TUnidadeTrabalho unidade(*fConector);
    TEnvio job(fConector);
    job.SetDisplayLabel(fDisplayLabel);
    job.SetProgressBar(fProgressBar);
    job.SetPrestador(fPrestador);
    job.LerNoBD();
    job.GravarArquivo(pasta.isEmpty() ? fPrestador.PastaISS : pasta);
    if (job.ListaRPS().IsEmpty()) {
        // Nothing taken (or a stop that takes nothing): the run's locks go, nothing is kept.
        unidade.Desfazer();
        return 0;
    }
    if (AntesDeConfirmarLote) {
        AntesDeConfirmarLote();
    }
    // A refused commit raises: the job's destructor then removes the temporary batch. When
    // another screen's unit is still open the marks wait in the transaction for its commit; they
    // are kept work all the same (no other unit undoes them), so the batch gets its name now.
    unidade.Confirmar();
    job.Publicar();
    return int(job.ListaRPS().Count());
}

int TControleNfse::ConciliarNFSe(const QString &arquivo)
{
    TUnidadeTrabalho unidade(*fConector);
    TRecebimento job(fConector);
    job.SetDisplayLabel(fDisplayLabel);
    job.SetProgressBar(fProgressBar);
    job.SetArquivo(arquivo);
    job.LerArquivo();
    job.GravarNoBD();
    unidade.Confirmar();
    return int(job.ListaNFSe().Count());
}
