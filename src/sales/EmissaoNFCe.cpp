#include "sales/EmissaoNFCe.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/URaizXML.h"

#include <QFile>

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
        if (!raiz.Salvar()) {
            unidade.Confirmar();
            r.Envio = TEnvio::NaoGerada;
            return r;
        }
        unidade.Confirmar();
    } catch (const Exception &e) {
        r.Mensagem = e.message();
        return r;
    }
    // The movement with its number and key is stored before the note leaves.
    commit();
    const TReturnBoolean lido = emissor.LerArquivoXML(raiz.FileName());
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
    const TReturnBoolean envio = emissor.Enviar(1, false, true);
    if (!envio.HasError) {
        r.Envio = TEnvio::Autorizada;
        return r;
    }
    r.Mensagem = envio.Mensage;
    if (!emissor.DuplicidadeNFe() && !emissor.EnvioSemResposta(chave)) {
        r.Envio = TEnvio::Rejeitada;
        return r;
    }
    // Sent before, or no answer: the authority is asked by key before anything else.
    const TReturnBoolean consulta = emissor.VerificarNFe();
    if (!consulta.HasError) {
        r.Envio = TEnvio::Autorizada;
        r.Mensagem.clear();
        return r;
    }
    r.Envio = TEnvio::Pendente;
    if (!consulta.Mensage.isEmpty()) {
        r.Mensagem += QStringLiteral("\r") + consulta.Mensage;
    }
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
