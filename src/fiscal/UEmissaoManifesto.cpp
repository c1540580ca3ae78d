/*
 * Takes a stored manifest through its life: emission, then cancel or close, with the refusals,
 * filters and texts its list needs. The row's situation letter steers everything: each action
 * reads it early, reads it again under a row lock once it holds the manifest's named lock, and
 * writes the outcome with an UPDATE that matches only a still open row. Emission commits number,
 * date and key before anything is sent, so an interrupted attempt can be traced by its key. Cancel
 * and close run through one shared event routine and differ only in the call sent, the columns set
 * and the texts. Failures come back as a result with a message, not as a dialog.
 */
#include "fiscal/UEmissaoManifesto.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UUnidadeTrabalho.h"
#include "fiscal/RegrasListaMovimentacao.h"
#include "fiscal/UEmissorMDFe.h"
#include "fiscal/UEmissorMDFeFactory.h"
#include "fiscal/URaizXMLMDFe.h"
#include "fiscal/uValidarChave.h"
#include "shell/UVariaveisGlobais.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace EmissaoManifesto {

namespace {

// Snapshot of one `manifesto` row. Existe is the only sign of a missing row, because a row full of
// NULLs yields the same empty and zero values in the other fields.
struct UEmissaoManifesto_Linha
{
    bool Existe = false;
    QString Situacao, Chave;
    int Numero = 0;
    int IdAidf = 0;
    QDate Data;
    QTime Hora;
};

// With `travar` the SELECT takes the row's lock, which lasts only as long as the transaction
// around it, so callers pass true only inside an open unit of work.
UEmissaoManifesto_Linha UEmissaoManifesto_Ler(TConexao &conexao, qint64 id, bool travar)
{
    QSqlQuery q = ExecBoundQuery(
        conexao,
        QStringLiteral("SELECT situacao, chaveMDFe, COALESCE(numMDF, 0), COALESCE(idAidf, 0), dtEmissao, hrEmissao "
                       "FROM manifesto WHERE idManifesto = :id") +
            (travar ? QStringLiteral(" FOR UPDATE") : QString()),
        {{QStringLiteral("id"), id}});
    // COALESCE turns a NULL number or series into 0, and the emission reads 0 as "none yet".
    UEmissaoManifesto_Linha l;
    if (q.next()) {
        l.Existe = true;
        l.Situacao = q.value(0).toString();
        l.Chave = q.value(1).toString();
        l.Numero = q.value(2).toInt();
        l.IdAidf = q.value(3).toInt();
        l.Data = q.value(4).toDate();
        l.Hora = q.value(5).toTime();
    }
    return l;
}

// The situation's refusal for an action: emit refuses A too.
QString UEmissaoManifesto_RecusaSituacao(const QString &situacao, bool emitir)
{
    // C and E are final, so they refuse emission, cancel and close alike. A refuses emission only,
    // since cancel and close act on an emitted manifest. Any other letter, or none, passes.
    if (situacao == QLatin1String("C")) {
        return QStringLiteral("O MDFe já foi cancelado.");
    }
    if (situacao == QLatin1String("E")) {
        return QStringLiteral("O MDFe já foi encerrado.");
    }
    if (emitir && situacao == QLatin1String("A")) {
        return QStringLiteral("O MDFe já foi Emitido.");
    }
    return {};
}

TResultado UEmissaoManifesto_Mensagem(const QString &m, bool erro)
{
    // Ok keeps its default of false, so a result built here always means that the action did not
    // complete; `erro` only picks how the message is shown.
    TResultado r;
    r.Erro = erro;
    r.Mensagem = m;
    return r;
}

const QString UEmissaoManifesto_SemEmissor = QStringLiteral("Emissor de MDF-e não configurado");

// The emitter for emission, or the message that ends the action.
TEmissorMDFe *UEmissaoManifesto_Emissor(TConexao &conexao, TResultado &falha)
{
    // A null emitter and an exception end the same way, a null return with `falha` filled, so
    // callers test the pointer alone. The pointer is only borrowed: nothing here deletes it.
    try {
        TEmissorMDFe *e = TEmissorMDFeFactory::GetEmissorMDFe(conexao, toEmissao);
        if (!e) {
            falha = UEmissaoManifesto_Mensagem(UEmissaoManifesto_SemEmissor, true);
        }
        return e;
    } catch (const Exception &e) {
        falha = UEmissaoManifesto_Mensagem(e.message(), true);
        return nullptr;
    }
}

// One workstation emits a manifest at a time. The claim is a named lock of the server, held by
// this connection from before the number and key are set until the outcome is stored; it is not
// part of any transaction, so the commits in between keep it, and the server lets it go when the
// connection drops.
class UEmissaoManifesto_Reserva
{
public:
    UEmissaoManifesto_Reserva(TConexao &conexao, qint64 id) : m_conexao(conexao), m_id(id)
    {
        // The timeout of 0 makes the server answer at once instead of queueing behind the other
        // workstation. Lock names are shared by the whole server, so the database name goes in
        // front: manifest 42 of two databases gives two different locks.
        QSqlQuery q =
            ExecBoundQuery(m_conexao, QStringLiteral("SELECT GET_LOCK(CONCAT(DATABASE(), '.manifesto.', :id), 0)"),
                           {{QStringLiteral("id"), m_id}});
        // GET_LOCK answers 1 when taken, 0 when another connection holds it and NULL on an error;
        // only 1 counts as obtained.
        m_obtida = q.next() && !q.value(0).isNull() && q.value(0).toInt() == 1;
    }
    ~UEmissaoManifesto_Reserva()
    {
        // Without this test, an instance that was refused would try to release a claim it never
        // had.
        if (!m_obtida) {
            return;
        }
        // The name must be built exactly as in the constructor. Nothing may escape from here,
        // because an exception leaving a destructor ends the program.
        try {
            ExecBoundQuery(m_conexao, QStringLiteral("SELECT RELEASE_LOCK(CONCAT(DATABASE(), '.manifesto.', :id))"),
                           {{QStringLiteral("id"), m_id}});
        } catch (...) {
            // A lost connection has let the lock go already.
        }
    }
    // A copy would release the same lock a second time, and the first of the two to die would end
    // the claim while the other still relies on it.
    UEmissaoManifesto_Reserva(const UEmissaoManifesto_Reserva &) = delete;
    UEmissaoManifesto_Reserva &operator=(const UEmissaoManifesto_Reserva &) = delete;
    bool Obtida() const { return m_obtida; }

private:
    // Held by reference: the connection must outlive the claim, as the lock belongs to that
    // session and has to be released through it.
    TConexao &m_conexao;
    qint64 m_id;
    bool m_obtida = false;
};

// A write of the emission that holds only while the row is still open for emission; false when
// another workstation has stored an outcome meanwhile.
// `junto` runs in the same unit when the row changed.
bool UEmissaoManifesto_GravarSeAberto(TConexao &conexao, const QString &sets, const QVariantMap &parametros,
                                      const QString &condicao = QString(), const std::function<void()> &junto = {})
{
    TUnidadeTrabalho u(conexao);
    // A NULL situation counts as M; without the COALESCE, NULL NOT IN (...) is not true and such a
    // row could never be written. `parametros` must bind :id as well as each placeholder used in
    // `sets` and `condicao`.
    QSqlQuery q = ExecBoundQuery(
        conexao,
        QStringLiteral("UPDATE manifesto SET ") + sets +
            QStringLiteral(" WHERE idManifesto = :id AND COALESCE(situacao, 'M') NOT IN ('A', 'C', 'E')") + condicao,
        parametros);
    const bool feito = q.numRowsAffected() > 0;
    if (feito && junto) {
        junto();
    }
    u.Confirmar();
    return feito;
}

bool UEmissaoManifesto_ChaveValida(const QString &chave)
{
    // An empty or NULL key fails this test, so a manifest that was never built skips both the
    // search for a waiting file and the question about an unanswered send.
    static const QRegularExpression padrao(QStringLiteral("^[0-9]{44}$"));
    return padrao.match(chave).hasMatch();
}

} // namespace

// The same letters and words are repeated in Situacoes and in the CASE of SqlBusca; a new
// situation has to be added in all three.
QString NomeSituacao(const QString &situacao)
{
    if (situacao == QLatin1String("M")) {
        return QStringLiteral("Montando");
    }
    if (situacao == QLatin1String("A")) {
        return QStringLiteral("Emitido");
    }
    if (situacao == QLatin1String("E")) {
        return QStringLiteral("Encerrado");
    }
    if (situacao == QLatin1String("C")) {
        return QStringLiteral("Cancelado");
    }
    return situacao;
}

QStringList Situacoes()
{
    return {QStringLiteral("Todos"), QStringLiteral("[M] Montando"), QStringLiteral("[A] Emitido"),
            QStringLiteral("[E] Encerrado"), QStringLiteral("[C] Cancelado")};
}

TCondicao Condicao(const QDate &inicio, const QDate &fim, const QString &situacao, const QString &alias)
{
    // The dot belongs to the prefix, so an empty alias leaves bare column names. With alias "m"
    // and situation "A" the text becomes "m.dtEmissao BETWEEN :fInicio AND :fFim AND m.situacao =
    // :fSituacao".
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    TCondicao c;
    // BETWEEN includes both end dates, and a manifest whose dtEmissao is NULL falls outside every
    // period.
    c.Texto = a + QStringLiteral("dtEmissao BETWEEN :fInicio AND :fFim");
    c.Parametros.insert(QStringLiteral("fInicio"), inicio);
    c.Parametros.insert(QStringLiteral("fFim"), fim);
    // Without a situation neither the clause nor :fSituacao is added, which keeps text and
    // parameters in step.
    if (!situacao.isEmpty()) {
        c.Texto += QStringLiteral(" AND ") + a + QStringLiteral("situacao = :fSituacao");
        c.Parametros.insert(QStringLiteral("fSituacao"), situacao);
    }
    return c;
}

QStringList SqlBusca(const TCondicao &c)
{
    // The condition must have been built with alias "m" or with none, since that is the alias this
    // FROM declares. Its placeholders are still in the returned lines, so whoever runs them binds
    // c.Parametros. The NF-e count goes through the manifest's cities, because the notes hang from
    // those and not from the manifest itself.
    return {
        QStringLiteral("SELECT m.idManifesto AS ID, CASE m.situacao WHEN 'M' THEN 'Montando' WHEN 'A' THEN 'Emitido' "
                       "WHEN 'E' THEN 'Encerrado' WHEN 'C' THEN 'Cancelado' ELSE m.situacao END AS `Situação`,"),
        QStringLiteral("  m.chaveMDFe AS `Chave MDFe`, m.numMDF AS `Num. MDF`, m.dtEmissao AS `Dt. Emissão`, "
                       "m.hrEmissao AS `Hr. Emissão`, m.dtIniViagem AS `Dt. Ini. Viagem`,"),
        QStringLiteral("  m.hrIniViagem AS `Hr. Ini. Viagem`, m.UFIni AS `UF Carregamento`, m.UFFim AS "
                       "`UF Descarregamento`, m.RNTRC, m.CIOT,"),
        QStringLiteral("  (SELECT COUNT(*) FROM nfe_manifesto n JOIN cidade_manifesto cm ON cm.idCidadeManifesto = "
                       "n.idCidadeManifesto WHERE cm.idManifesto = m.idManifesto) AS `Qtde. NFe.`,"),
        QStringLiteral("  m.vCarga AS `Valor Carga`, m.pesoCarga AS `Peso Carga`"),
        QStringLiteral("FROM manifesto m"),
        QStringLiteral("WHERE ") + c.Texto,
        QStringLiteral("  AND (m.idManifesto LIKE '%%' OR m.situacao LIKE '%%' OR m.chaveMDFe LIKE '%%' OR "
                       "m.numMDF LIKE '%%' OR m.dtEmissao LIKE '%%' OR m.hrEmissao LIKE '%%' OR m.dtIniViagem LIKE "
                       "'%%' OR m.hrIniViagem LIKE '%%' OR m.UFIni LIKE '%%' OR m.UFFim LIKE '%%' OR m.RNTRC LIKE "
                       "'%%' OR m.CIOT LIKE '%%' OR m.vCarga LIKE '%%' OR m.pesoCarga LIKE '%%')"),
        QStringLiteral("ORDER BY m.idManifesto"),
    };
}

int ProximoNumero(TConexao &conexao, int idAidf)
{
    // FOR UPDATE makes a second workstation drawing from this series wait until the first one's
    // transaction ends, so two of them cannot read the same last number.
    QSqlQuery q = ExecBoundQuery(
        conexao, QStringLiteral("SELECT COALESCE(ultimoNumero, 0), serie FROM aidfs WHERE idAidf = :id FOR UPDATE"),
        {{QStringLiteral("id"), idAidf}});
    // A series with no row gives 1, and there is then no row to lock.
    if (!q.next()) {
        return 1;
    }
    // On several servers each numbers its own series only, as the notes do.
    const QString outro = RegrasListaMovimentacao::SerieDeOutroServidor(conexao, q.value(1).toString());
    // A text here is the refusal itself. It travels as an exception so that no number is returned;
    // Emitir catches it and undoes its unit.
    if (!outro.isEmpty()) {
        throw Exception(outro);
    }
    // A NULL last number was read as 0, so the first number is 1; a last number of 41 gives 42.
    return q.value(0).toInt() + 1;
}

int ReservarNumero(TConexao &conexao, int idAidf)
{
    // The read locks the row and the update below relies on that lock, so both must run in one
    // transaction. From 41, the series is stored as 42 and 42 is returned; a rollback by the
    // caller restores 41.
    const int numero = ProximoNumero(conexao, idAidf);
    ExecBoundQuery(conexao, QStringLiteral("UPDATE aidfs SET ultimoNumero = :n WHERE idAidf = :a"),
                   {{QStringLiteral("n"), numero}, {QStringLiteral("a"), idAidf}});
    return numero;
}

TResultado Emitir(TConexao &conexao, qint64 idManifesto, const QDateTime &agora)
{
    // A first look without a lock, so that a missing or finished manifest is refused before any
    // claim is taken. The answer is not final: the situation is read again under the row's lock
    // below.
    const UEmissaoManifesto_Linha lida = UEmissaoManifesto_Ler(conexao, idManifesto, false);
    if (!lida.Existe) {
        return UEmissaoManifesto_Mensagem(QStringLiteral("Manifesto não encontrado."), true);
    }
    QString recusa = UEmissaoManifesto_RecusaSituacao(lida.Situacao, true);
    if (!recusa.isEmpty()) {
        return UEmissaoManifesto_Mensagem(recusa, false);
    }
    // Held in a named local until the function returns, by whichever path. It is declared before
    // the units of work, so it is released after they have ended.
    const UEmissaoManifesto_Reserva reserva(conexao, idManifesto);
    if (!reserva.Obtida()) {
        return UEmissaoManifesto_Mensagem(QStringLiteral("O MDFe está sendo emitido em outro terminal."), false);
    }
    // The key names a file only when it is a key: anything else could point elsewhere.
    if (CfgInt(conexao, Cfg::NFe_EmissorNFe) == 1 && UEmissaoManifesto_ChaveValida(lida.Chave) &&
        !Empresa.Aguardando.isEmpty() &&
        !FindFileRecursive(Empresa.Aguardando, lida.Chave + QStringLiteral("-mdfe.xml"), true).isEmpty()) {
        return UEmissaoManifesto_Mensagem(QStringLiteral("MDFe aguardando processamento."), false);
    }
    TResultado falha;
    // Fetched before the first write, so a missing emitter costs no number and leaves the row as
    // it was.
    TEmissorMDFe *emissor = UEmissaoManifesto_Emissor(conexao, falha);
    if (!emissor) {
        return falha;
    }
    // A send without a definite answer keeps its date and time: rebuilt, it has the same key and
    // bytes, and the emitter asks the authority about that key before sending anything.
    const bool pendente = UEmissaoManifesto_ChaveValida(lida.Chave) && emissor->EnvioSemResposta(lida.Chave);
    {
        // This block ends the transaction before the XML is built and sent; the row and series
        // locks are not held while the authority is being waited for.
        TUnidadeTrabalho u(conexao);
        // Another workstation may have finished between the first read and the claim; its A, C or
        // E shows up here.
        const UEmissaoManifesto_Linha l = UEmissaoManifesto_Ler(conexao, idManifesto, true);
        recusa = UEmissaoManifesto_RecusaSituacao(l.Situacao, true);
        if (!recusa.isEmpty()) {
            u.Desfazer();
            return UEmissaoManifesto_Mensagem(recusa, false);
        }
        // A number already on the row is used again, so repeated attempts do not consume the
        // series. One is drawn only for a manifest that has a series and no number.
        int numero = l.Numero;
        if (l.IdAidf != 0 && numero < 1) {
            try {
                numero = ReservarNumero(conexao, l.IdAidf);
            } catch (const Exception &e) {
                // Undoing releases the series' lock and leaves the last number unchanged.
                u.Desfazer();
                return UEmissaoManifesto_Mensagem(e.message(), false);
            }
        }
        // An unanswered send whose row has no valid date cannot be rebuilt as it was, so it takes
        // the current date and time.
        const bool manter = pendente && l.Data.isValid();
        // The time is cut to whole seconds: 14:05:09.731 is stored as 14:05:09. A manifest without
        // a number gets NULL and not 0.
        ExecBoundQuery(
            conexao,
            QStringLiteral("UPDATE manifesto SET dtEmissao = :d, hrEmissao = :h, numMDF = :n WHERE idManifesto = :id"),
            {{QStringLiteral("d"), manter ? l.Data : agora.date()},
             {QStringLiteral("h"),
              manter ? l.Hora : QTime(agora.time().hour(), agora.time().minute(), agora.time().second())},
             {QStringLiteral("n"), numero < 1 ? QVariant() : QVariant(numero)},
             {QStringLiteral("id"), idManifesto}});
        u.Confirmar();
    }
    // The builder receives only the connection, the emitter's component and the id, so the date,
    // time and number set above reach it through the row; that is why they are committed first.
    TRaizXMLMDFe construtor(conexao, emissor->GetACBrMDFe());
    construtor.SetManifesto(idManifesto);
    try {
        // This ends with neither Ok nor a message, so the caller has no text to show. The number
        // and date committed above stay on the row.
        if (!construtor.Salvar()) {
            return {};
        }
    } catch (const Exception &e) {
        return UEmissaoManifesto_Mensagem(e.message(), true);
    }
    const QString chave = construtor.ChaveMDFe();
    // The key must be on the row before the send. If the workstation dies afterwards, the next
    // attempt finds it in lida.Chave and can ask whether that send was answered.
    if (!UEmissaoManifesto_GravarSeAberto(conexao, QStringLiteral("chaveMDFe = :c"),
                                          {{QStringLiteral("c"), chave}, {QStringLiteral("id"), idManifesto}})) {
        // The refused write does not tell why, so the row is read again to separate a manifest
        // emitted elsewhere from any other change.
        return UEmissaoManifesto_Mensagem(UEmissaoManifesto_Ler(conexao, idManifesto, false).Situacao ==
                                                  QLatin1String("A")
                                              ? QStringLiteral("O MDFe já foi Emitido.")
                                              : QStringLiteral("O MDFe foi alterado em outro terminal."),
                                          false);
    }
    // What gets validated and sent is the file the builder has just saved, loaded back into the
    // emitter.
    const TReturnBoolean lido = emissor->LerArquivoXML(construtor.FileName());
    if (lido.HasError) {
        return UEmissaoManifesto_Mensagem(lido.Mensage, true);
    }
    QString erros;
    // Last stop before anything leaves. The situation is still open, so after a correction the
    // next attempt goes on with the same number.
    if (!emissor->ValidarRegrasdeNegocios(erros)) {
        return UEmissaoManifesto_Mensagem(erros, true);
    }
    const TReturnBoolean enviado = emissor->Enviar(1, false);
    if (enviado.HasError) {
        // A duplicate is not treated as a failure: the authority already knows the manifest, so
        // its state is queried instead. The protocol check below then decides for both paths.
        if (!emissor->DuplicidadeMDFe()) {
            return UEmissaoManifesto_Mensagem(enviado.Mensage, true);
        }
        const TReturnBoolean verificado = emissor->VerificarMDFe();
        if (verificado.HasError) {
            return UEmissaoManifesto_Mensagem(verificado.Mensage, true);
        }
    }
    // Recorded as authorised only with the authority's protocol of this very key: any other
    // answer leaves the manifest pending with its mark, and the next attempt asks by key first.
    if (!emissor->AutorizadoPelaChave(chave)) {
        return UEmissaoManifesto_Mensagem(
            QStringLiteral("A SEFAZ não devolveu a autorização do MDFe de chave %1; o manifesto segue pendente e "
                           "será consultado pela chave na próxima tentativa.")
                .arg(chave),
            true);
    }
    emissor->GravarXML(QString());
    // Authorised under the key this attempt stored: a row that has moved on keeps what it holds.
    // The send's mark ends in the same unit, so a workstation that dies before its commit leaves
    // it, and the next attempt asks by key.
    if (!UEmissaoManifesto_GravarSeAberto(conexao, QStringLiteral("situacao = 'A'"),
                                          {{QStringLiteral("c"), chave}, {QStringLiteral("id"), idManifesto}},
                                          QStringLiteral(" AND chaveMDFe = :c"),
                                          [&] { TEmissorMDFe::EncerrarEnvio(conexao, chave); })) {
        return UEmissaoManifesto_Mensagem(QStringLiteral("O MDFe foi alterado em outro terminal durante a emissão; "
                                                         "consulte a situação da chave ") +
                                              chave + QLatin1Char('.'),
                                          true);
    }
    // Reached only after the unit that set A and ended the mark was written; every earlier return
    // skips it.
    emissor->EsquecerEnvio(chave);
    TResultado ok;
    ok.Ok = true;
    return ok;
}

qint64 HorasDesdeEmissao(const QDateTime &emissao, const QDateTime &agora)
{
    // Division drops the started hour: 24 h 59 min is 89,940,000 ms and counts as 24. The test for
    // a negative value keeps a clock running behind the emission from giving negative hours.
    const qint64 ms = emissao.msecsTo(agora);
    return ms < 0 ? 0 : ms / 3600000;
}

QString RecusaCancelamento(TConexao &conexao, qint64 idManifesto, const QDateTime &agora)
{
    // Read without a lock, as an early answer for the user; the situation is checked again when
    // the event runs. The deadline is not: Cancelar tests only the reason and the situation, so
    // callers ask here first.
    const UEmissaoManifesto_Linha l = UEmissaoManifesto_Ler(conexao, idManifesto, false);
    const QString recusa = UEmissaoManifesto_RecusaSituacao(l.Situacao, false);
    if (!recusa.isEmpty()) {
        return recusa;
    }
    const int prazo = CfgInt(conexao, Cfg::InfoGeral_PrasoCancelamentoMDFE);
    // The comparison is strict and works on whole hours: with a term of 24, a manifest emitted 24
    // h 59 min ago still passes and one of 25 h is refused.
    if (HorasDesdeEmissao(QDateTime(l.Data, l.Hora), agora) > prazo) {
        return QStringLiteral("Uma MDFe só pode ser cancelada em até ") + QString::number(prazo) +
               QStringLiteral(" horas apos sua emissão.");
    }
    return {};
}

QString RecusaEncerramento(TConexao &conexao, qint64 idManifesto)
{
    // An early answer too: the result can be out of date by the time the user confirms, and
    // Encerrar repeats the check under the lock.
    return UEmissaoManifesto_RecusaSituacao(UEmissaoManifesto_Ler(conexao, idManifesto, false).Situacao, false);
}

QString RecusaMotivo(const QString &motivo)
{
    // Both limits are inclusive, 15 and 1000 pass. Blanks count as characters, since the text is
    // not trimmed.
    if (motivo.size() < 15 || motivo.size() > 1000) {
        return QStringLiteral("O texto deve conter no mínimo 15 e no máximo 1000 caracteres.");
    }
    return {};
}

namespace {

// Steps shared by cancel and close: the key checked, the emitter, the manifest loaded by its key.
TEmissorMDFe *UEmissaoManifesto_Carregar(TConexao &conexao, qint64 idManifesto, TResultado &falha)
{
    const UEmissaoManifesto_Linha l = UEmissaoManifesto_Ler(conexao, idManifesto, false);
    // The key is tested before the emitter is fetched, so a malformed one ends the action with the
    // validator's own message.
    TValidaChaveNFe valida(l.Chave);
    if (valida.GetResultado().HasError) {
        falha = UEmissaoManifesto_Mensagem(valida.GetResultado().Mensage, true);
        return nullptr;
    }
    TEmissorMDFe *emissor = UEmissaoManifesto_Emissor(conexao, falha);
    if (!emissor) {
        return nullptr;
    }
    // The event sent next refers to the manifest loaded here, so the emitter must not be handed
    // back when the load fails.
    const TReturnBoolean c = emissor->CarregarPelaChave(TTipoXMLMDFe::txMDFe, l.Chave);
    if (c.HasError) {
        falha = UEmissaoManifesto_Mensagem(c.Mensage, true);
        return nullptr;
    }
    return emissor;
}

TResultado UEmissaoManifesto_FalhaEvento(const TReturnInteger &r)
{
    // Code and text are joined: a Value of 12 with the text "abc" is shown as "12 - abc".
    return UEmissaoManifesto_Mensagem(QString::number(r.Value) + QStringLiteral(" - ") + r.Mensage, true);
}

const QString UEmissaoManifesto_OutroTerminal =
    QStringLiteral("O MDFe está sendo emitido, cancelado ou encerrado em outro terminal.");

// The situation an event may still act on, read again under the row's lock while this connection
// holds the manifest's claim (the one emit, cancel and close share): a manifest another
// workstation closed or cancelled a moment ago is refused before its event is sent.
QString UEmissaoManifesto_RecusaEvento(TConexao &conexao, qint64 idManifesto)
{
    TUnidadeTrabalho u(conexao);
    const UEmissaoManifesto_Linha l = UEmissaoManifesto_Ler(conexao, idManifesto, true);
    // The unit exists only to allow the locking read and has nothing to store, so it is undone at
    // once. From here on the claim, not the row lock, keeps other workstations out while the event
    // is sent.
    u.Desfazer();
    if (!l.Existe) {
        return QStringLiteral("Manifesto não encontrado.");
    }
    return UEmissaoManifesto_RecusaSituacao(l.Situacao, false);
}

// The event's outcome written only over a manifest still open to it (the statement's own row
// lock decides); false when another workstation has stored a close or a cancel meanwhile.
bool UEmissaoManifesto_GravarEvento(TConexao &conexao, const QString &sets, const QVariantMap &parametros)
{
    TUnidadeTrabalho u(conexao);
    // Unlike the emission's guarded write, this one lets A through, because an emitted manifest is
    // exactly what an event changes.
    QSqlQuery q = ExecBoundQuery(conexao,
                                 QStringLiteral("UPDATE manifesto SET ") + sets +
                                     QStringLiteral(" WHERE idManifesto = :id AND COALESCE(situacao, 'M') NOT IN "
                                                    "('C', 'E')"),
                                 parametros);
    const bool feito = q.numRowsAffected() > 0;
    u.Confirmar();
    return feito;
}

// An event of an emitted manifest (its cancel or its close): one workstation at a time, only on a
// manifest still open to it, its outcome written over that state alone.
TResultado UEmissaoManifesto_Evento(TConexao &conexao, qint64 idManifesto,
                                    const std::function<TReturnInteger(TEmissorMDFe &)> &enviar, TTipoEventoMDFe tipo,
                                    const QString &sets, QVariantMap parametros, const QString &alterado)
{
    // Covers the state check, the send and the write together. Released any earlier, a second
    // workstation could send its own event for the same manifest.
    const UEmissaoManifesto_Reserva reserva(conexao, idManifesto);
    if (!reserva.Obtida()) {
        return UEmissaoManifesto_Mensagem(UEmissaoManifesto_OutroTerminal, false);
    }
    const QString situacao = UEmissaoManifesto_RecusaEvento(conexao, idManifesto);
    if (!situacao.isEmpty()) {
        return UEmissaoManifesto_Mensagem(situacao, false);
    }
    TResultado falha;
    TEmissorMDFe *emissor = UEmissaoManifesto_Carregar(conexao, idManifesto, falha);
    if (!emissor) {
        return falha;
    }
    // `enviar` receives the emitter with the manifest already loaded. When it fails the row has
    // not been touched, and the action can be tried again.
    const TReturnInteger r = enviar(*emissor);
    if (r.HasError) {
        return UEmissaoManifesto_FalhaEvento(r);
    }
    // Archived before the row is written: the event has been accepted by now, so its file must
    // exist even if the write below finds the row changed.
    emissor->GravarEvento(tipo, QString());
    // The map is taken by value so that :id can be added here; callers supply only the
    // placeholders of their own `sets`.
    parametros.insert(QStringLiteral("id"), idManifesto);
    if (!UEmissaoManifesto_GravarEvento(conexao, sets, parametros)) {
        // The event did go out and only the local row was not updated, so this is shown as an
        // error whose text sends the user to look up the real situation.
        return UEmissaoManifesto_Mensagem(alterado, true);
    }
    TResultado ok;
    ok.Ok = true;
    return ok;
}

} // namespace

TResultado Cancelar(TConexao &conexao, qint64 idManifesto, const QString &motivo)
{
    // Checked before the claim is taken, so a reason of the wrong length touches neither the lock
    // nor the emitter.
    const QString recusa = RecusaMotivo(motivo);
    if (!recusa.isEmpty()) {
        return UEmissaoManifesto_Mensagem(recusa, false);
    }
    // The column holds 50 characters; the archived event keeps the whole reason.
    return UEmissaoManifesto_Evento(
        conexao, idManifesto, [&motivo](TEmissorMDFe &e) { return e.CancelarMDFe(motivo); },
        TTipoEventoMDFe::Cancelamento, QStringLiteral("situacao = 'C', motivoCancelamento = :m"),
        {{QStringLiteral("m"), motivo.left(50)}},
        QStringLiteral(
            "O MDFe foi alterado em outro terminal durante o cancelamento; consulte a sua situação na SEFAZ."));
}

QList<TCidadeEncerramento> CidadesEncerramento(TConexao &conexao, qint64 idManifesto)
{
    // The inner join leaves out a city whose code is not in `cidades`, and Encerrar accepts only
    // what this list returns.
    QSqlQuery q = ExecBoundQuery(conexao,
                                 QStringLiteral("SELECT c.codCidade, c.uf, c.cidade FROM cidade_manifesto cm "
                                                "JOIN cidades c ON c.codCidade = cm.codCidade "
                                                "WHERE cm.idManifesto = :id AND cm.tipo = 'D' ORDER BY c.uf, c.cidade"),
                                 {{QStringLiteral("id"), idManifesto}});
    QList<TCidadeEncerramento> cidades;
    while (q.next()) {
        cidades << TCidadeEncerramento{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    }
    return cidades;
}

TResultado Encerrar(TConexao &conexao, qint64 idManifesto, const QString &codCidade)
{
    bool daLista = false;
    // The list is read again instead of relying on the screen's choice, which may be older than
    // the manifest's present cities.
    for (const TCidadeEncerramento &c : CidadesEncerramento(conexao, idManifesto)) {
        daLista = daLista || c.CodCidade == codCidade;
    }
    // The empty test stands apart because a blank code in the list would otherwise match a blank
    // choice.
    if (codCidade.isEmpty() || !daLista) {
        return UEmissaoManifesto_Mensagem(QStringLiteral("Selecione a cidade de encerramento do MDFe."), false);
    }
    // The first two digits of the city code are its state: "3550308" is sent as state 35 and city
    // 3550308. No parameters are passed, since the SET text has no placeholder and the event
    // routine adds :id.
    return UEmissaoManifesto_Evento(
        conexao, idManifesto,
        [&codCidade](TEmissorMDFe &e) { return e.EncerrarMDFe(codCidade.left(2).toInt(), codCidade.toInt()); },
        TTipoEventoMDFe::Encerramento, QStringLiteral("situacao = 'E'"), {},
        QStringLiteral(
            "O MDFe foi alterado em outro terminal durante o encerramento; consulte a sua situação na SEFAZ."));
}

bool PodeApagar(const QString &situacao)
{
    // An empty situation is not taken as M here, unlike in the guarded updates, so such a manifest
    // cannot be deleted.
    return situacao == QLatin1String("M");
}

} // namespace EmissaoManifesto
