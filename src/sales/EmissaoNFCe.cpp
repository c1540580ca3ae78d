#include "sales/EmissaoNFCe.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UUnidadeTrabalho.h"
#include "fiscal/ContingenciaNFCe.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/URaizXML.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace EmissaoNFCe {

TEmissorNFe *Obter(TConexao &conexao)
{
    return TEmissorNFeFactory::GetEmissorNFe(toNFCe, conexao, toEmissao);
}

TResultado Enviar(TEmissorNFe &emissor, TConexao &conexao, qint64 idMovimentacao, const std::function<void()> &commit)
{
    TResultado r;
    TRaizXML raiz(conexao, emissor.GetACBrNFe());
    raiz.SetMovimentacao(idMovimentacao);
    try {
        // A failed store is undone alone (the unit's destructor), before any later commit.
        TUnidadeTrabalho unidade(conexao);
        // Built in the emitter's holder: signed, stored and sent from memory. A note that cannot be
        // built left nothing: the message says so and why, and the sale's note stays pending.
        try {
            raiz.Montar();
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("A NFC-e não foi gerada e nada foi enviado à SEFAZ:\r") + e.message());
        }
        // The movement keeps the key of the note built, stored with its number before it leaves.
        QSqlQuery q(conexao.Db());
        q.prepare(QStringLiteral("UPDATE movimentacao SET chaveNFe = :chave WHERE idMovimentacao = :id AND "
                                 "COALESCE(chaveNFe, '') <> :chave"));
        q.bindValue(QStringLiteral(":chave"), raiz.GetChaveNfe());
        q.bindValue(QStringLiteral(":id"), idMovimentacao);
        if (!q.exec()) {
            throw Exception(q.lastError().text());
        }
        unidade.Manter(); // committed by the caller's commit below
    } catch (const Exception &e) {
        r.Mensagem = e.message();
        return r;
    }
    commit();
    const TReturnBoolean lido = emissor.UsarNotaMontada();
    if (lido.HasError) {
        r.Envio = TEnvio::Rejeitada;
        r.Mensagem = lido.Mensage;
        return r;
    }
    QString erros;
    if (!emissor.ValidarRegrasdeNegocios(erros)) {
        r.Envio = TEnvio::Rejeitada;
        r.Mensagem = erros;
        return r;
    }
    const QString chave = raiz.GetChaveNfe();
    r.Chave = chave;
    r.Enviada = true;
    const TReturnBoolean envio = emissor.Enviar(1, false, true);
    if (!envio.HasError && emissor.AutorizadaPelaChave(chave)) {
        r.Envio = TEnvio::Autorizada;
        return r;
    }
    r.Mensagem = envio.Mensage;
    if (envio.HasError && emissor.NaoEnviadaNoUltimoEnvio() && !emissor.EnvioSemResposta(chave)) {
        // Provably never reached the authority: no query (it could not reach it either), and
        // nothing is refused; the sale waits for the connection.
        r.Envio = TEnvio::NaoEnviada;
        r.Enviada = false;
        return r;
    }
    if (!envio.HasError) {
        // Reported sent without the key's authorisation: nothing is decided.
        r.Envio = TEnvio::Pendente;
        return r;
    }
    // Told by the authority's code for this very key, never by the wording of a message.
    if (Denegacao(emissor.CStatNota(chave))) {
        r.Envio = TEnvio::Denegada;
        return r;
    }
    if (!emissor.DuplicidadeNFe() && !emissor.EnvioSemResposta(chave)) {
        r.Envio = TEnvio::Rejeitada;
        return r;
    }
    // Sent before, or no answer: the authority is asked by key before anything else.
    const TReturnBoolean consulta = emissor.VerificarNFe();
    if (!consulta.HasError && consulta.Value && emissor.AutorizadaPelaChave(chave)) {
        // The mark stays until the movement is in effect (Efetivar).
        r.Envio = TEnvio::Autorizada;
        r.Mensagem.clear();
        return r;
    }
    // The send reached the authority after all, and it denied the note.
    const QString cStatConsulta = emissor.CStatNota(chave);
    if (consulta.HasError && Denegacao(cStatConsulta)) {
        r.Envio = TEnvio::Denegada;
        r.Mensagem = cStatConsulta + QStringLiteral(" - ") + consulta.Mensage;
        return r;
    }
    r.Envio = TEnvio::Pendente;
    if (!consulta.Mensage.isEmpty()) {
        r.Mensagem += QStringLiteral("\r") + consulta.Mensage;
    }
    return r;
}

bool Denegacao(const QString &cStat)
{
    static const QStringList denegacoes = {QStringLiteral("110"), QStringLiteral("205"), QStringLiteral("301"),
                                           QStringLiteral("302"), QStringLiteral("303"), QStringLiteral("307")};
    return denegacoes.contains(cStat.trimmed());
}

void GravarDenegada(TConexao &conexao, qint64 idMovimentacao, const QString &mensagem)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("UPDATE movimentacao SET stMov = 'C', motivoCancelamento = :motivo "
                             "WHERE idMovimentacao = :id"));
    q.bindValue(QStringLiteral(":motivo"), (QStringLiteral("USO DENEGADO ") + mensagem).left(50));
    q.bindValue(QStringLiteral(":id"), idMovimentacao);
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
}

void Efetivar(TEmissorNFe &emissor, TConexao &conexao, const QString &chave, const std::function<void()> &efetivar,
              const std::function<void()> &commit)
{
    {
        TUnidadeTrabalho unidade(conexao);
        efetivar();
        TEmissorNFe::EncerrarEnvio(conexao, chave);
        unidade.Manter(); // committed by the caller's commit below
    }
    commit();
    emissor.EsquecerEnvio(chave);
}

bool ContingenciaPropria(TConexao &conexao)
{
    try {
        return TEmissorNFeFactory::GetEmissorNFe(conexao) == TTipoEmissorNFe::Proprio;
    } catch (const Exception &) {
        return false;
    }
}

bool EmContingencia(TConexao &conexao)
{
    return CfgText(conexao, Cfg::InfoGeral_tpEmissao).trimmed() == QLatin1String("9");
}

TContingencia EmitirContingencia(TEmissorNFe &emissor, TConexao &conexao, qint64 idMovimentacao,
                                 const std::function<void()> &efetivar, const std::function<void()> &commit,
                                 const QDateTime &agora)
{
    TContingencia r;
    QString motivo = CfgText(conexao, Cfg::InfoGeral_motivoContingencia).trimmed();
    if (!ContingenciaNFCe::MotivoValido(motivo)) {
        motivo = ContingenciaNFCe::MotivoPadrao();
    }
    const ContingenciaNFCe::TEmitida e = ContingenciaNFCe::Emitir(
        emissor, conexao, idMovimentacao, agora.isValid() ? agora : QDateTime::currentDateTime(), motivo, commit);
    r.Chave = e.Chave;
    if (!e.Ok) {
        r.Mensagem = e.Mensagem;
        return r;
    }
    {
        // In effect as an authorised note would be; the mark stays: the note still has to go.
        TUnidadeTrabalho unidade(conexao);
        efetivar();
        unidade.Manter(); // committed by the caller's commit below
    }
    commit();
    r.Ok = true;
    return r;
}

void Arquivar(TEmissorNFe &emissor, const QString &email)
{
    emissor.GravarXML(QString());
    if (!email.trimmed().isEmpty()) {
        emissor.EnviarEmail(QString(), email);
    }
}

void Imprimir(TEmissorNFe &emissor)
{
    emissor.Imprimir();
}

TReturnInteger Cancelar(TEmissorNFe &emissor, const QString &chave, const QString &motivo)
{
    TReturnInteger r;
    r.Clear();
    const TReturnBoolean carregada = emissor.CarregarPelaChave(txNFe, chave, QString());
    if (carregada.HasError) {
        r.Mensage = carregada.Mensage;
        return r;
    }
    const TReturnString evento = emissor.GetCaminhoXML(txCancelamento, chave, QString());
    if (!evento.HasError && QFile::exists(evento.Value)) {
        r.HasError = false;
        return r;
    }
    r = emissor.CancelarNFe(motivo);
    if (!r.HasError) {
        emissor.GravarEvento(TTipoEventoNFe::Cancelamento, QString());
    }
    return r;
}

void ImprimirCancelado(TEmissorNFe &emissor)
{
    emissor.ImprimirCancelado();
}

} // namespace EmissaoNFCe
