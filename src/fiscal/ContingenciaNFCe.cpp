#include "fiscal/ContingenciaNFCe.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UFluxoEnvio.h"
#include "fiscal/URaizXML.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>
#include <optional>

namespace {

void ContingenciaNFCe_Executar(QSqlQuery &q)
{
    if (!q.exec()) {
        throw Exception(QStringLiteral("ContingenciaNFCe: ") + q.lastError().text());
    }
}

QString ContingenciaNFCe_Data(const QDateTime &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

namespace ContingenciaNFCe {

QString MotivoPadrao()
{
    return QStringLiteral("SEFAZ indisponível: sem conexão com o serviço de autorização da NFC-e");
}

bool MotivoValido(const QString &motivo)
{
    const qsizetype n = motivo.trimmed().size();
    return n >= 15 && n <= 256;
}

QDateTime Prazo(const QDateTime &emissao)
{
    QDate dia = emissao.date().addDays(1);
    while (dia.dayOfWeek() > 5) {
        dia = dia.addDays(1);
    }
    return QDateTime(dia, QTime(23, 59, 59), emissao.timeZone());
}

QString AvisoPrazo(const QString &chave, const QDateTime &emissao, const QDateTime &agora)
{
    const QDateTime prazo = Prazo(emissao);
    if (agora > prazo) {
        return QStringLiteral("O prazo de transmissão da NFC-e %1, emitida em contingência em %2, terminou em %3: "
                              "transmita-a assim que a SEFAZ responder.")
            .arg(chave, ContingenciaNFCe_Data(emissao), ContingenciaNFCe_Data(prazo));
    }
    if (agora.date() == prazo.date()) {
        return QStringLiteral("A NFC-e %1, emitida em contingência em %2, deve ser transmitida até %3.")
            .arg(chave, ContingenciaNFCe_Data(emissao), ContingenciaNFCe_Data(prazo));
    }
    return {};
}

TEmitida Emitir(TEmissorNFe &emissor, TConexao &conexao, qint64 idMovimentacao, const QDateTime &dhCont,
                const QString &motivo, const std::function<void()> &commit)
{
    TEmitida r;
    const QString justificativa = motivo.trimmed().isEmpty() ? MotivoPadrao() : motivo.trimmed();
    if (!MotivoValido(justificativa)) {
        r.Mensagem = QStringLiteral("O motivo da contingência deve ter de 15 a 256 caracteres.");
        return r;
    }
    TRaizXML raiz(conexao, emissor.GetACBrNFe());
    raiz.SetMovimentacao(idMovimentacao);
    QByteArray bytes;
    try {
        // The emission type, the new key and the signed bytes go in one unit: a note that cannot
        // be signed or kept leaves the movement as it was (its normal attempt still to be sent),
        // and one committed is already among the pending the retransmission finds.
        TUnidadeTrabalho unidade(conexao);
        QSqlQuery q(conexao.Db());
        // The contingency is entered no later than the note it covers is issued (dhEmi).
        q.prepare(QStringLiteral("SELECT dtEmissao, hrEmissao, chaveNFe FROM movimentacao WHERE idMovimentacao = :id "
                                 "FOR UPDATE"));
        q.bindValue(QStringLiteral(":id"), idMovimentacao);
        ContingenciaNFCe_Executar(q);
        QDateTime entrada = dhCont;
        if (q.next()) {
            const QDateTime emissao(q.value(0).toDate(), q.value(1).toTime());
            if (emissao.isValid() && emissao < entrada) {
                entrada = emissao;
            }
            // A number whose note may have reached the authority is never reused in contingency
            // (Ajuste SINIEF 19/16): that send is asked by key first.
            const QString anterior = q.value(2).toString().trimmed();
            if (!anterior.isEmpty() && emissor.EnvioSemResposta(anterior)) {
                throw Exception(QStringLiteral("A NFC-e %1 foi enviada e a SEFAZ ainda não respondeu: ela não pode ser "
                                               "emitida em contingência com o mesmo número. Vá em Estoque >> Saída "
                                               "no Estoque para consultá-la.")
                                    .arg(anterior));
            }
        }
        raiz.SetContingencia(entrada, justificativa);
        q.prepare(QStringLiteral("UPDATE movimentacao SET tpEmissao = '9' WHERE idMovimentacao = :id"));
        q.bindValue(QStringLiteral(":id"), idMovimentacao);
        ContingenciaNFCe_Executar(q);
        try {
            raiz.Montar();
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("A NFC-e em contingência não foi gerada:\r") + e.message());
        }
        // The key changes with the emission type (its 35th digit): the movement keeps the new one.
        r.Chave = raiz.GetChaveNfe();
        q.prepare(QStringLiteral("UPDATE movimentacao SET chaveNFe = :chave WHERE idMovimentacao = :id"));
        q.bindValue(QStringLiteral(":chave"), r.Chave);
        q.bindValue(QStringLiteral(":id"), idMovimentacao);
        ContingenciaNFCe_Executar(q);
        const TReturnBoolean lido = emissor.UsarNotaMontada();
        if (lido.HasError) {
            throw Exception(lido.Mensage);
        }
        QString erros;
        if (!emissor.ValidarRegrasdeNegocios(erros)) {
            throw Exception(erros);
        }
        const TReturnBoolean assinada = emissor.AssinarNota();
        if (assinada.HasError) {
            throw Exception(assinada.Mensage);
        }
        // The exact bytes the note will leave with, known to every workstation with the mark: the
        // later transmission asks by key and then sends them unchanged.
        bytes = emissor.BytesNota();
        FluxoEnvio::GravarEnvioNaUnidade(conexao, r.Chave, bytes);
        unidade.Manter(); // committed by the caller's commit below
    } catch (const Exception &e) {
        // Nothing of this attempt stays: the movement keeps its former emission type and key.
        r.Chave.clear();
        r.Mensagem = e.message();
        return r;
    }
    commit();
    // This workstation's pending file too, where its emitter looks for what it signed; the row
    // already holds the bytes, and the transmission writes the file from it when this one fails.
    QString erro;
    emissor.GuardarEnvio(r.Chave, bytes, &erro);
    r.Ok = true;
    return r;
}

QList<TPendente> Pendentes(TConexao &conexao)
{
    QList<TPendente> l;
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT m.idMovimentacao, m.chaveNFe, m.dtEmissao, m.hrEmissao FROM movimentacao m "
                             "JOIN nfe_envios e ON e.chaveNFe = m.chaveNFe WHERE m.tpNota = 'NFCe' AND "
                             "m.tpEmissao = '9' AND COALESCE(m.stMov, '') <> 'C' ORDER BY m.idMovimentacao"));
    ContingenciaNFCe_Executar(q);
    while (q.next()) {
        TPendente p;
        p.IdMovimentacao = q.value(0).toLongLong();
        p.Chave = q.value(1).toString().trimmed();
        p.Emissao = QDateTime(q.value(2).toDate(), q.value(3).toTime());
        l << p;
    }
    return l;
}

bool Pendente(TConexao &conexao, qint64 idMovimentacao)
{
    for (const TPendente &p : Pendentes(conexao)) {
        if (p.IdMovimentacao == idMovimentacao) {
            return true;
        }
    }
    return false;
}

TTransmissao Transmitir(TEmissorNFe &emissor, TConexao &conexao, const std::function<void()> &commit,
                        qint64 idMovimentacao, const QDateTime &agora)
{
    TTransmissao t;
    QList<TPendente> pendentes;
    try {
        pendentes = Pendentes(conexao);
    } catch (const Exception &e) {
        t.Mensagens << e.message();
        return t;
    }
    const QDateTime momento = agora.isValid() ? agora : QDateTime::currentDateTime();
    for (const TPendente &p : pendentes) {
        if (idMovimentacao != 0 && p.IdMovimentacao != idMovimentacao) {
            continue;
        }
        bool autorizada = false;
        try {
            TUnidadeTrabalho unidade(conexao);
            // One workstation at a time per note: another one sending it now holds its row.
            QSqlQuery q(conexao.Db());
            q.prepare(QStringLiteral("SELECT idMovimentacao FROM movimentacao WHERE idMovimentacao = :id AND "
                                     "COALESCE(stMov, '') <> 'C' AND chaveNFe = :chave FOR UPDATE SKIP LOCKED"));
            q.bindValue(QStringLiteral(":id"), p.IdMovimentacao);
            q.bindValue(QStringLiteral(":chave"), p.Chave);
            ContingenciaNFCe_Executar(q);
            const QByteArray xml = q.next() ? emissor.EnvioGuardado(p.Chave) : QByteArray();
            const std::optional<TNotaNFe> nota = xml.isEmpty() ? std::nullopt : TNotaNFe::Ler(xml);
            if (!nota || nota->Chave() != p.Chave) {
                unidade.Desfazer();
                ++t.Pendentes;
                continue;
            }
            emissor.GetACBrNFe()->NotasFiscais.clear();
            emissor.GetACBrNFe()->NotasFiscais << *nota;
            // This workstation's pending file too: the emitter takes the stored bytes, never signs again.
            QString erro;
            emissor.GuardarEnvio(p.Chave, xml, &erro);
            const TReturnBoolean envio = emissor.Enviar(1, false, true);
            if (envio.HasError && emissor.DuplicidadeNFe()) {
                const TReturnBoolean consulta = emissor.VerificarNFe();
                if (!consulta.HasError && consulta.Value && emissor.AutorizadaPelaChave(p.Chave)) {
                    emissor.GravarXML(QString());
                }
            }
            autorizada = emissor.AutorizadaPelaChave(p.Chave);
            if (autorizada) {
                // A sale whose movement was not put in effect when the note was issued (its stock
                // write failed) is put in effect now, with the end of the mark.
                q.prepare(QStringLiteral("UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = :id AND "
                                         "COALESCE(stMov, '') <> 'E'"));
                q.bindValue(QStringLiteral(":id"), p.IdMovimentacao);
                ContingenciaNFCe_Executar(q);
                TEmissorNFe::EncerrarEnvio(conexao, p.Chave);
                unidade.Manter();
            } else {
                unidade.Desfazer();
                // Refused or unanswered, the note keeps its bytes and its place among the pending.
                if (!emissor.EnvioSemResposta(p.Chave) || emissor.EnvioGuardado(p.Chave).isEmpty()) {
                    emissor.GuardarEnvio(p.Chave, xml, &erro);
                }
                t.Mensagens << QStringLiteral("NFC-e %1: %2").arg(p.Chave, envio.Mensage);
            }
        } catch (const Exception &e) {
            t.Mensagens << QStringLiteral("NFC-e %1: %2").arg(p.Chave, e.message());
        }
        if (autorizada) {
            commit();
            emissor.EsquecerEnvio(p.Chave);
            ++t.Autorizadas;
        } else {
            ++t.Pendentes;
            const QString aviso = AvisoPrazo(p.Chave, p.Emissao, momento);
            if (!aviso.isEmpty()) {
                t.Avisos << aviso;
            }
        }
    }
    return t;
}

} // namespace ContingenciaNFCe
