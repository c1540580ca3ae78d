#include "fiscal/UEmissaoNota.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "fiscal/ContingenciaNFCe.h"
#include "fiscal/RegrasListaMovimentacao.h"
#include "fiscal/RegrasTotaisNota.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/URaizXML.h"
#include "fiscal/UTrocaArquivosNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantMap>

namespace EmissaoNota {

namespace {

struct UEmissaoNota_Linha
{
    bool Existe = false;
    QString TpNota, StMov, DocProprio, ModoMov, Chave, Email, NomePessoa;
    QDate DtEmissao, DtMovimentacao;
    int IdAidf = 0;
    int NumNF = 0;
};

UEmissaoNota_Linha UEmissaoNota_Ler(TConexao &conexao, qint64 id, bool travar)
{
    QSqlQuery q = ExecBoundQuery(
        conexao,
        QStringLiteral("SELECT tpNota, stMov, docProprio, modoMov, dtEmissao, dtMovimentacao, COALESCE(idAidf, 0), "
                       "COALESCE(numNF, 0), chaveNFe, emial, nomePessoa FROM movimentacao WHERE idMovimentacao = :id") +
            (travar ? QStringLiteral(" FOR UPDATE") : QString()),
        {{QStringLiteral("id"), id}});
    UEmissaoNota_Linha l;
    if (q.next()) {
        l.Existe = true;
        l.TpNota = q.value(0).toString();
        l.StMov = q.value(1).toString();
        l.DocProprio = q.value(2).toString();
        l.ModoMov = q.value(3).toString();
        l.DtEmissao = q.value(4).toDate();
        l.DtMovimentacao = q.value(5).toDate();
        l.IdAidf = q.value(6).toInt();
        l.NumNF = q.value(7).toInt();
        l.Chave = q.value(8).toString().trimmed();
        l.Email = q.value(9).toString().trimmed();
        l.NomePessoa = q.value(10).toString().trimmed();
    }
    return l;
}

// True when the work reached the server; false when it waits for another screen's open unit.
bool UEmissaoNota_Gravar(TConexao &conexao, const QString &sql, const QVariantMap &parametros)
{
    TUnidadeTrabalho u(conexao);
    ExecBoundQuery(conexao, sql, parametros);
    return u.Confirmar();
}

// A note leaves only when its number and key are on the server: with another screen's work
// still open on the connection they would wait for that screen's end, and a failure there could
// take them back after the note was sent.
const QString UEmissaoNota_GravacaoAberta = QStringLiteral(
    "A NFe/NFCe não foi enviada: há uma gravação em aberto em outra tela. Conclua-a e emita a nota novamente.");

// A missing date counts as the oldest one, which every window refuses.
QDate UEmissaoNota_Data(const QDate &d)
{
    return d.isValid() ? d : QDate(1899, 12, 30);
}

// The whole days from the date's midnight to now.
qint64 UEmissaoNota_Dias(const QDate &d, const QDateTime &agora)
{
    return QDateTime(d, QTime(0, 0)).secsTo(agora) / 86400;
}

// Shows the message and ends the emission with it.
TResultado UEmissaoNota_Parar(const QString &mensagem, const QString &titulo, int flags, TResultado r = {})
{
    ShowMessageBox(mensagem, titulo, flags);
    r.Fim = TFim::Parada;
    r.Mensagem = mensagem;
    return r;
}

} // namespace

QDate PrimeiroDiaPermitido(const QDate &hoje)
{
    return QDate(hoje.addMonths(-12).year(), 1, 1);
}

bool ChecarDatas(const QString &modoMov, const QDate &dtEmissao, const QDate &dtMovimentacao, const QDateTime &agora,
                 const QString &titulo, QString *mensagem)
{
    const QDate hoje = agora.date();
    const QDate emissao = UEmissaoNota_Data(dtEmissao);
    const QDate movimento = UEmissaoNota_Data(dtMovimentacao);
    const QDate primeiro = PrimeiroDiaPermitido(hoje);
    const QDate doisMeses = hoje.addMonths(-2);
    const QString formato = QStringLiteral("dd/MM/yyyy");
    auto recusar = [&](const QString &m) {
        ShowMessageBox(m, titulo, MsgFlags::Information);
        if (mensagem) {
            *mensagem = m;
        }
        return false;
    };
    auto perguntar = [&](const QString &m) {
        if (mensagem) {
            *mensagem = m;
        }
        return ShowMessageBox(m, titulo, MsgFlags::Question) == MsgResult::Yes;
    };
    if (emissao > hoje) {
        return recusar(QStringLiteral("A data de emissão não pode ser superior a data atual."));
    }
    if (emissao < primeiro) {
        return recusar(QStringLiteral("A data de emissão não pode ser inferior a ") + primeiro.toString(formato));
    }
    if (emissao < doisMeses &&
        !perguntar(QStringLiteral("A data de emissão é ") + QString::number(UEmissaoNota_Dias(emissao, agora)) +
                   QStringLiteral(" Dia(s) inferior a data atual.") + QStringLiteral("Deseja continuar?"))) {
        return false;
    }
    if (modoMov == QLatin1String("E") && movimento > hoje) {
        return recusar(QStringLiteral("A data de entrada/saída não pode ser superior a data atual."));
    }
    if (modoMov == QLatin1String("S")) {
        const QDate limite = agora.addSecs(168 * 3600).date();
        if (movimento > limite) {
            return recusar(QStringLiteral("A data de entrada/saída não pode ser superior a ") +
                           limite.toString(formato));
        }
    }
    if (movimento < primeiro) {
        return recusar(QStringLiteral("A data de entrada/saída não pode ser inferior a ") + primeiro.toString(formato));
    }
    if (movimento < doisMeses &&
        !perguntar(QStringLiteral("A data de entrada/saída emissão é ") +
                   QString::number(UEmissaoNota_Dias(movimento, agora)) + QStringLiteral(" inferior a data atual.") +
                   QStringLiteral("Deseja continuar?"))) {
        return false;
    }
    if (movimento < emissao) {
        return recusar(QStringLiteral("A data da emissão não pode ser superior a data de movimentação"));
    }
    if (mensagem) {
        mensagem->clear();
    }
    return true;
}

namespace {

// A number drawn by an attempt whose note could not be built, given back under the series' lock
// when no later note took one: the series' last number and the note's number go back together.
// False (the number stays the note's, to be voided) when another note has drawn since.
bool UEmissaoNota_DevolverNumero(TConexao &conexao, qint64 idMovimentacao, int idAidf, int numero)
{
    if (numero < 1) {
        return false;
    }
    try {
        TUnidadeTrabalho u(conexao);
        QSqlQuery q = ExecBoundQuery(
            conexao, QStringLiteral("SELECT COALESCE(ultimoNumero, 0) FROM aidfs WHERE idAidf = :a FOR UPDATE"),
            {{QStringLiteral("a"), idAidf}});
        if (!q.next() || q.value(0).toInt() != numero) {
            u.Desfazer();
            return false;
        }
        QSqlQuery m = ExecBoundQuery(
            conexao,
            QStringLiteral("UPDATE movimentacao SET numNF = NULL WHERE idMovimentacao = :id AND numNF = :n AND "
                           "COALESCE(chaveNFe, '') = '' AND COALESCE(stMov, '') <> 'E'"),
            {{QStringLiteral("id"), idMovimentacao}, {QStringLiteral("n"), numero}});
        if (m.numRowsAffected() < 1) {
            u.Desfazer();
            return false;
        }
        ExecBoundQuery(conexao, QStringLiteral("UPDATE aidfs SET ultimoNumero = :n WHERE idAidf = :a"),
                       {{QStringLiteral("n"), numero - 1}, {QStringLiteral("a"), idAidf}});
        return u.Confirmar();
    } catch (const Exception &) {
        return false;
    }
}

} // namespace

namespace {

// The transmission of a contingency NFC-e, in a unit of work of its own.
TResultado UEmissaoNota_TransmitirContingencia(TConexao &conexao, qint64 idMovimentacao, const QString &titulo,
                                               const QDateTime &agora)
{
    if (TUnidadeTrabalho::Abertas(conexao) > 0) {
        return UEmissaoNota_Parar(UEmissaoNota_GravacaoAberta, titulo, MsgFlags::Error);
    }
    TEmissorNFe *emissor = nullptr;
    try {
        emissor = TEmissorNFeFactory::GetEmissorNFe(toNFCe, conexao, toEmissao);
    } catch (const Exception &e) {
        return UEmissaoNota_Parar(e.message(), titulo, MsgFlags::Error);
    }
    if (!emissor) {
        return UEmissaoNota_Parar(QStringLiteral("Emissor de NF-e não configurado"), titulo, MsgFlags::Error);
    }
    const ContingenciaNFCe::TTransmissao t = ContingenciaNFCe::Transmitir(
        *emissor, conexao, [&conexao] { TUnidadeTrabalho(conexao).Confirmar(); }, idMovimentacao, agora);
    if (t.Autorizadas == 0) {
        QStringList l = t.Mensagens;
        if (l.isEmpty()) {
            l << QStringLiteral("A NFC-e emitida em contingência está sendo transmitida por outra estação.");
        }
        l << t.Avisos;
        return UEmissaoNota_Parar(l.join(QStringLiteral("\r")), titulo, MsgFlags::Error);
    }
    TResultado r;
    r.Fim = TFim::Autorizada;
    r.Chave =
        emissor->GetACBrNFe()->NotasFiscais.isEmpty() ? QString() : emissor->GetACBrNFe()->NotasFiscais.first().Chave();
    return r;
}

} // namespace

TResultado Emitir(TConexao &conexao, qint64 idMovimentacao, const TAmbiente &ambiente)
{
    const QString &titulo = ambiente.Titulo;
    const QDateTime agora = ambiente.Agora ? ambiente.Agora() : QDateTime::currentDateTime();
    const UEmissaoNota_Linha lida = UEmissaoNota_Ler(conexao, idMovimentacao, false);
    if (!lida.Existe || (lida.TpNota != QLatin1String("NFe") && lida.TpNota != QLatin1String("NFCe"))) {
        return {};
    }
    {
        // An NFC-e issued in the off-line contingency by the own emitter still has to reach the
        // authority: it goes now with the bytes it was issued with, never built again.
        bool contingencia = false;
        try {
            contingencia = lida.TpNota == QLatin1String("NFCe") &&
                           TEmissorNFeFactory::GetEmissorNFe(conexao) == TTipoEmissorNFe::Proprio &&
                           ContingenciaNFCe::Pendente(conexao, idMovimentacao);
        } catch (const Exception &) {
        }
        if (contingencia) {
            return UEmissaoNota_TransmitirContingencia(conexao, idMovimentacao, titulo, agora);
        }
    }
    if (lida.StMov == QLatin1String("E")) {
        return UEmissaoNota_Parar(QStringLiteral("A NFe/NFCe já foi emitida."), titulo, MsgFlags::Information);
    }
    if (lida.DocProprio != QLatin1String("S")) {
        return UEmissaoNota_Parar(QStringLiteral("Informe D. Próprio sim para emitir a NFe."), titulo,
                                  MsgFlags::Warning);
    }
    // The key names a file only when it is a key: anything else could point elsewhere.
    const QString aguardando = TrocaArquivosNFe::PastaLocal(Empresa.Aguardando);
    if (CfgInt(conexao, Cfg::NFe_EmissorNFe) == 1 && TrocaArquivosNFe::ChaveValida(lida.Chave) &&
        !aguardando.isEmpty() &&
        !FindFileRecursive(aguardando, lida.Chave + QStringLiteral("-nfe.xml"), true).isEmpty()) {
        return UEmissaoNota_Parar(QStringLiteral("NFe/NFCe aguardando processamento."), titulo, MsgFlags::Information);
    }
    {
        QString mensagem;
        if (!ChecarDatas(lida.ModoMov, lida.DtEmissao, lida.DtMovimentacao, agora, titulo, &mensagem)) {
            TResultado r;
            r.Fim = TFim::Parada;
            r.Mensagem = mensagem;
            return r;
        }
    }

    // An NF-e names its recipient (group E of the layout; without it the note also reads as
    // interstate against its CFOP): refused before a number is drawn, blank as well as missing.
    if (lida.TpNota == QLatin1String("NFe") && lida.NomePessoa.isEmpty()) {
        return UEmissaoNota_Parar(QStringLiteral("Informe o destinatário/Remetente."), titulo, MsgFlags::Information);
    }

    // The items' codes are checked before anything is numbered: a code outside its table stops the
    // emission naming the item, and no number is spent on a note that cannot be built. So are the
    // receivables of an NF-e: its duplicates are they, and a note whose items changed after they
    // were made would otherwise bill the customer what the shop does not collect.
    try {
        QString erro = ConferirCodigosItensNFe(conexao, idMovimentacao);
        if (erro.isEmpty() && lida.TpNota == QLatin1String("NFe")) {
            erro = RegrasTotaisNota::ConferirParcelas(conexao, idMovimentacao, lida.ModoMov != QLatin1String("E"));
        }
        if (!erro.isEmpty()) {
            return UEmissaoNota_Parar(erro, titulo, MsgFlags::Error);
        }
    } catch (const Exception &e) {
        return UEmissaoNota_Parar(e.message(), titulo, MsgFlags::Error);
    }

    // The emission type and the number, under the locks of the movement and of its numbering, in
    // a unit of work of their own: committed, the number stays the note's whatever comes next.
    TResultado r;
    r.Fim = TFim::Parada;
    if (TUnidadeTrabalho::Abertas(conexao) > 0) {
        return UEmissaoNota_Parar(UEmissaoNota_GravacaoAberta, titulo, MsgFlags::Error, r);
    }
    int idAidfNovo = 0; // the series a number was drawn from by this attempt
    try {
        TUnidadeTrabalho u(conexao);
        const UEmissaoNota_Linha l = UEmissaoNota_Ler(conexao, idMovimentacao, true);
        if (!l.Existe) {
            return {};
        }
        if (l.StMov == QLatin1String("E")) {
            u.Desfazer();
            return UEmissaoNota_Parar(QStringLiteral("A NFe/NFCe já foi emitida."), titulo, MsgFlags::Information);
        }
        int numero = l.NumNF;
        if (l.IdAidf > 0 && numero < 1) {
            numero = RegrasListaMovimentacao::ProximoNumeroNF(conexao, l.IdAidf);
            ExecBoundQuery(conexao, QStringLiteral("UPDATE aidfs SET ultimoNumero = :n WHERE idAidf = :a"),
                           {{QStringLiteral("n"), numero}, {QStringLiteral("a"), l.IdAidf}});
            idAidfNovo = l.IdAidf;
        }
        ExecBoundQuery(conexao,
                       QStringLiteral("UPDATE movimentacao SET tpEmissao = :t, numNF = :n WHERE idMovimentacao = :id"),
                       {{QStringLiteral("t"), CfgText(conexao, Cfg::InfoGeral_tpEmissao)},
                        {QStringLiteral("n"), numero < 1 ? QVariant() : QVariant(numero)},
                        {QStringLiteral("id"), idMovimentacao}});
        const bool gravado = u.Confirmar();
        r.Numero = numero < 1 ? 0 : numero;
        if (!gravado) {
            return UEmissaoNota_Parar(UEmissaoNota_GravacaoAberta, titulo, MsgFlags::Error, r);
        }
    } catch (const Exception &e) {
        return UEmissaoNota_Parar(e.message(), titulo, MsgFlags::Error);
    }

    TEmissorNFe *emissor = nullptr;
    try {
        emissor = TEmissorNFeFactory::GetEmissorNFe(lida.TpNota.toUpper() == QLatin1String("NFCE") ? toNFCe : toNFe,
                                                    conexao, toEmissao);
    } catch (const Exception &e) {
        return UEmissaoNota_Parar(e.message(), titulo, MsgFlags::Error, r);
    }
    if (!emissor) {
        return UEmissaoNota_Parar(QStringLiteral("Emissor de NF-e não configurado"), titulo, MsgFlags::Error, r);
    }

    // A send of the stored key still without a definite answer binds the note to that key: a
    // rebuild that came out with another one would leave the first send unaccounted for.
    const bool pendente = TrocaArquivosNFe::ChaveValida(lida.Chave) && emissor->EnvioSemResposta(lida.Chave);
    {
        // Built in the emitter's holder: signed, stored and sent from memory.
        TRaizXML construtor(conexao, emissor->GetACBrNFe());
        construtor.SetRelogio([agora] { return agora; });
        construtor.SetMovimentacao(idMovimentacao);
        try {
            construtor.Montar();
        } catch (const Exception &e) {
            // Nothing left: the number this attempt drew goes back when it is still the series'
            // last one, in one unit with the note's own number.
            if (idAidfNovo > 0 && UEmissaoNota_DevolverNumero(conexao, idMovimentacao, idAidfNovo, r.Numero)) {
                r.Numero = 0;
            }
            return UEmissaoNota_Parar(e.message(), titulo, MsgFlags::Error, r);
        }
        r.Chave = construtor.ChaveNfe();
    }
    if (pendente && r.Chave != lida.Chave) {
        r.Chave = lida.Chave;
        return UEmissaoNota_Parar(QStringLiteral("A NFe/NFCe de chave %1 foi enviada e a SEFAZ ainda não respondeu; "
                                                 "a nota não pode mudar antes dessa resposta. Tente emitir novamente "
                                                 "sem alterá-la.")
                                      .arg(lida.Chave),
                                  titulo, MsgFlags::Error, r);
    }
    try {
        if (!UEmissaoNota_Gravar(conexao,
                                 QStringLiteral("UPDATE movimentacao SET chaveNFe = :c WHERE idMovimentacao = :id"),
                                 {{QStringLiteral("c"), r.Chave}, {QStringLiteral("id"), idMovimentacao}})) {
            return UEmissaoNota_Parar(UEmissaoNota_GravacaoAberta, titulo, MsgFlags::Error, r);
        }
    } catch (const Exception &e) {
        return UEmissaoNota_Parar(e.message(), titulo, MsgFlags::Error, r);
    }

    const TReturnBoolean lido = emissor->UsarNotaMontada();
    if (lido.HasError) {
        return UEmissaoNota_Parar(lido.Mensage, titulo, MsgFlags::Error, r);
    }
    QString erros;
    if (!emissor->ValidarRegrasdeNegocios(erros)) {
        return UEmissaoNota_Parar(erros, titulo, MsgFlags::Error, r);
    }
    const TReturnBoolean enviado = emissor->Enviar(1, false, true);
    if (enviado.HasError) {
        if (!emissor->DuplicidadeNFe()) {
            return UEmissaoNota_Parar(enviado.Mensage, titulo, MsgFlags::Error, r);
        }
        const TReturnBoolean verificado = emissor->VerificarNFe();
        if (verificado.HasError) {
            return UEmissaoNota_Parar(verificado.Mensage, titulo, MsgFlags::Error, r);
        }
    }
    // In effect only with the authority's protocol of this very key: any other answer leaves the
    // note pending with its mark, and the next attempt asks by key first.
    if (!emissor->AutorizadaPelaChave(r.Chave)) {
        return UEmissaoNota_Parar(
            QStringLiteral("A SEFAZ não devolveu a autorização da NFe/NFCe de chave %1; a nota segue pendente e será "
                           "consultada pela chave na próxima tentativa.%2")
                .arg(r.Chave, enviado.Mensage.isEmpty() ? QString() : QStringLiteral("\r") + enviado.Mensage),
            titulo, MsgFlags::Error, r);
    }
    const bool arquivado = emissor->GravarXML(QString());
    try {
        // The movement in effect and the end of the send's mark in one unit: a workstation that dies
        // before its commit leaves both as they were, and the next attempt asks by key.
        TUnidadeTrabalho u(conexao);
        ExecBoundQuery(conexao,
                       QStringLiteral("UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = :id AND "
                                      "COALESCE(stMov, '') <> 'E'"),
                       {{QStringLiteral("id"), idMovimentacao}});
        TEmissorNFe::EncerrarEnvio(conexao, r.Chave);
        if (u.Confirmar()) {
            emissor->EsquecerEnvio(r.Chave);
        }
    } catch (const Exception &e) {
        return UEmissaoNota_Parar(e.message(), titulo, MsgFlags::Error, r);
    }
    r.Fim = TFim::Autorizada;
    if (!arquivado) {
        r.Mensagem = QStringLiteral("A NFe foi autorizada, mas o arquivo não pôde ser gravado.");
        ShowMessageBox(r.Mensagem, titulo, MsgFlags::Error);
    }
    if (!lida.Email.isEmpty()) {
        // The mail's outcome is not reported: the note is emitted either way.
        if (ambiente.EnviarEmail) {
            ambiente.EnviarEmail(*emissor, lida.Email);
        } else {
            emissor->EnviarEmail(QString(), lida.Email);
        }
    }
    return r;
}

} // namespace EmissaoNota
