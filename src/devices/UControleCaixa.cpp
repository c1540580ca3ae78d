/*
 * Runs the cash registers of a shop: it opens and closes an operator's session on a register,
 * answers whether a register may be used, posts money movements to the cash book and prints the
 * receipts. One shared instance holds the connection, and most checks go through UltimaSessao,
 * which reads the newest session of a register. Closing is the longest path: a warning about
 * pending notes, the cash count, the withdrawal of what is left, then a row lock and a second look
 * at the session before the update. Postings go through the shared data set of DM1, which
 * AbrirLivroCaixa has to prepare before AppendLivroCaixa writes and whose returned function has to
 * be run afterwards. RecusaCaixaTravado and the posting methods expect to run inside a transaction
 * that the caller holds.
 */
#include "devices/UControleCaixa.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UReservaChaves.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "devices/UMiniImpressora.h"

#include <QFont>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QVariantMap>
#include <algorithm>
#include <memory>

namespace {

// The holder is a local static, so it is built on first use and does not depend on the order in
// which the globals of other units are set up. The functions that create, drop or test the
// instance share this one pointer.
std::unique_ptr<TControleCaixa> &UControleCaixa_Instance()
{
    static std::unique_ptr<TControleCaixa> instance;
    return instance;
}

const QString UControleCaixa_Aviso = QStringLiteral("Aviso");

// Runs a statement that returns no rows. The names in params carry no colon and must match those
// in the SQL: QVariantMap::value gives an invalid QVariant for a name it does not hold, so a
// misspelt key is not noticed at this point.
void UControleCaixa_Executar(TConexao &conexao, const QString &sql, const QVariantMap &params)
{
    QSqlQuery q(conexao.Db());
    ExecNamedSQL(q, sql, [&params](const QString &nome) { return params.value(nome); });
}

// A moment as the queries bind it.
QString UControleCaixa_Momento(const QDateTime &momento)
{
    // An invalid moment is bound as the zero date, the same value RetornaDtAbertura hands back
    // when it refuses a register.
    return Datas::ToYMDHMS(momento.isValid() ? momento : Datas::ZeroDateTime());
}

// The receipts are laid out for 48 columns. The cut lengths in the printing methods are worked out
// from this width, so a change here means changing them as well.
QString UControleCaixa_Linha(QChar c)
{
    return QString(48, c);
}

TFonteMiniImpressora UControleCaixa_FonteTitulo()
{
    TFonteMiniImpressora f;
    f.Negrito = true;
    f.Alinhamento = TAlinhamento::Centralizado;
    f.Densidade = TDensidade::Expandido;
    return f;
}

void UControleCaixa_MensagemInvalido()
{
    ShowMessageBox(QStringLiteral("Caixa informado inválido."), UControleCaixa_Aviso, MsgFlags::Error);
}

// The message of a failure, of ours or of the library.
QString UControleCaixa_Texto(const std::exception &e)
{
    // The cast is made on a pointer so that a foreign exception gives null instead of throwing
    // std::bad_cast. Our own type carries a QString; for others, what() is read as UTF-8.
    const auto *nossa = dynamic_cast<const Exception *>(&e);
    return nossa ? nossa->message() : QString::fromUtf8(e.what());
}

} // namespace

// Compares the counted amount with the expected one: 0 when they agree, 1 for a shortage, 2 for a
// surplus. An amount the operator left blank counts as zero, so an expected 100.00 with nothing
// typed is a shortage of 100.00, while an expected 0.00 with nothing typed agrees. BatimentoCaixa
// picks the side of the posting from this number.
int TLinhaBatimento::batimento() const
{
    const Currency informado = ValorInformado.value_or(Currency());
    if (informado == ValorSistema) {
        return 0;
    }
    return ValorSistema > informado ? 1 : 2;
}

// Creates the instance on the first call and returns the same one afterwards. The connection
// matters only while no instance exists: later calls may pass null, and a different connection
// passed then is ignored. The pointer stays owned by the holder, so callers must not delete it.
TControleCaixa *TControleCaixa::GetInstance(TConexao *conexao)
{
    std::unique_ptr<TControleCaixa> &instance = UControleCaixa_Instance();
    if (!instance) {
        try {
            if (!conexao) {
                throw Exception(
                    QStringLiteral("TControleCaixa.PrivateCreate: Informe o conector para o controle do caixa"));
            }
            instance.reset(new TControleCaixa(conexao));
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("TControleCaixa.GetInstance: ") + e.message());
        }
    }
    return instance.get();
}

// Pointers obtained from GetInstance are dangling after this, and the next GetInstance needs a
// connection again.
void TControleCaixa::DeleteInstance()
{
    try {
        UControleCaixa_Instance().reset();
    } catch (...) {
        // The end of the run: nothing is left to tell.
    }
}

bool TControleCaixa::Exists()
{
    return UControleCaixa_Instance() != nullptr;
}

TControleCaixa::TControleCaixa(TConexao *conexao)
    : FConexao(conexao), FUltimaSessao(std::make_unique<TConsultaPreparada>())
{
}

TControleCaixa::~TControleCaixa() = default;

// The callbacks through which this class reaches the screens, shared by the whole program. They
// start unset, so BatimentoCaixa and FecharCaixa test the one they need and throw when nobody has
// registered it.
TTelasCaixa &TControleCaixa::Telas()
{
    static TTelasCaixa telas;
    return telas;
}

// The one clock of this class. When Relogio is set it replaces the system time, which lets a
// caller fix the moment. The fraction of a second is dropped: 10:15:30.750 becomes 10:15:30.
QDateTime TControleCaixa::GetDataHora()
{
    QDateTime agora = Relogio ? Relogio() : QDateTime::currentDateTime();
    // The database keeps whole seconds: a moment compared with what was stored must be the same.
    agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    return agora;
}

QString TControleCaixa::Rodape()
{
    return QStringLiteral("www.kelmora.com.br");
}

// ---- sessions ----

std::unique_ptr<TDataSet> TControleCaixa::Consulta(const QStringList &sql, const QVariantMap &params)
{
    // The data set comes back already open and standing on its first row, so callers read fields
    // at once without calling First. The caller owns it, and field pointers taken from it last
    // only as long as it does.
    auto q = std::make_unique<TDataSet>(FConexao);
    q->ReadOnly = true;
    q->SetSQL(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        q->SetParam(it.key(), it.value());
    }
    q->Open();
    return q;
}

// Returns the session with the highest idEntradaOperador for the register, open or closed, or
// nothing when it never had one. This relies on keys that grow with time. Callers must still ask
// Aberta(), since a result by itself does not mean that the register is open.
std::optional<TControleCaixa::TSessao> TControleCaixa::UltimaSessao(int Caixa)
{
    // The latest session is taken from the register's own index first (its foreign keys keep
    // its register and operator), and only that row is joined: sorting every session of the
    // register with its names cost each item entry of the counter a pass over the history. The
    // statement stays prepared: every item entered at the counter checks the register.
    QSqlQuery &q = FUltimaSessao->Executar(
        *FConexao,
        QStringLiteral("SELECT eo.idEntradaOperador, eo.idCaixa, eo.idOprAbertura, eo.dtHrEntrada, eo.dtHrSaida,\n"
                       "  CONCAT(cx.idCaixa, ' - ', COALESCE(cx.descricao, '')) AS Caixa,\n"
                       "  CONCAT(ao.idOperador, ' - ', COALESCE(ao.login, '')) AS Operador\n"
                       "FROM (SELECT * FROM entrada_operadores WHERE idCaixa = :idCaixa\n"
                       "      ORDER BY idEntradaOperador DESC LIMIT 1) eo\n"
                       "JOIN caixas cx ON(cx.idCaixa = eo.idCaixa)\n"
                       "JOIN acesso_operadores ao ON(ao.idOperador = eo.idOprAbertura)"),
        {{QStringLiteral("idCaixa"), Caixa}});
    // The prepared query is shared by all calls, so its result is released on every way out,
    // including an exception. The values are copied into TSessao before that happens, and nothing
    // returned refers back to the query.
    const auto fim = qScopeGuard([&q] { q.finish(); });
    if (!q.next()) {
        return std::nullopt;
    }
    // A null number is read as 0.
    const auto inteiro = [&q](const char *c) {
        const QVariant v = q.value(QLatin1String(c));
        return v.isNull() ? 0 : int(v.toLongLong());
    };
    TSessao s;
    s.idEntradaOperador = inteiro("idEntradaOperador");
    s.idCaixa = inteiro("idCaixa");
    s.idOprAbertura = inteiro("idOprAbertura");
    s.Caixa = q.value(QStringLiteral("Caixa")).toString();
    s.Operador = q.value(QStringLiteral("Operador")).toString();
    const QVariant entrada = q.value(QStringLiteral("dtHrEntrada"));
    s.dtHrEntrada = entrada.isNull() ? QDateTime() : entrada.toDateTime();
    const QVariant saida = q.value(QStringLiteral("dtHrSaida"));
    // dtHrSaida is filled only when the column has a value; a null there is what marks a session
    // as still running.
    if (!saida.isNull()) {
        s.dtHrSaida = saida.toDateTime();
    }
    return s;
}

// Gives the register's label for a message when there is no session to take it from. A register
// that does not exist is named by its bare number, so register 7 without a row gives "7" and the
// message can still be built.
QString TControleCaixa::TextoCaixa(int Caixa)
{
    auto q = Consulta({QStringLiteral("SELECT CONCAT(idCaixa, ' - ', COALESCE(descricao, '')) AS Caixa FROM caixas"),
                       QStringLiteral("WHERE idCaixa = :idCaixa")},
                      {{QStringLiteral("idCaixa"), Caixa}});
    return q->IsEmpty() ? QString::number(Caixa) : q->FieldByName(QStringLiteral("Caixa"))->AsString();
}

void TControleCaixa::MensagemCaixaFechado(const QString &textoCaixa)
{
    ShowMessageBox(
        QStringLiteral("O Caixa \"%1\" está fechado, por favor execute a abertura do caixa.").arg(textoCaixa),
        UControleCaixa_Aviso, MsgFlags::Error);
}

// Reads the name of a register and shows the refusal itself when the number is 0 or unknown.
// HasError is set to false only after the name has been read, so callers must look at it before
// using Value: an existing register may have an empty description.
TReturnString TControleCaixa::GetNomeCaixa(int Caixa)
{
    TReturnString r;
    r.Clear();
    if (Caixa == 0) {
        UControleCaixa_MensagemInvalido();
        return r;
    }
    auto q = Consulta({QStringLiteral("SELECT descricao FROM caixas"), QStringLiteral("WHERE idCaixa = :idCaixa")},
                      {{QStringLiteral("idCaixa"), Caixa}});
    if (q->IsEmpty()) {
        ShowMessageBox(QStringLiteral("O Caixa \"%1\" não existe.").arg(Caixa), UControleCaixa_Aviso, MsgFlags::Error);
        return r;
    }
    r.Value = q->FieldByName(QStringLiteral("descricao"))->AsString();
    r.HasError = false;
    return r;
}

TReturnInteger TControleCaixa::GetIdEntradaOperador(int Caixa)
{
    TReturnInteger r;
    r.Clear();
    if (Caixa == 0) {
        UControleCaixa_MensagemInvalido();
        return r;
    }
    const std::optional<TSessao> s = UltimaSessao(Caixa);
    if (!s) {
        MensagemCaixaFechado(TextoCaixa(Caixa));
        return r;
    }
    r.Value = s->idEntradaOperador;
    r.HasError = false;
    return r;
}

// Gives the start of the open session. When the number is 0 or the register is not open, it shows
// the reason and returns the zero date, which is how a caller tells a refusal from an answer.
QDateTime TControleCaixa::RetornaDtAbertura(int Caixa)
{
    if (Caixa == 0) {
        UControleCaixa_MensagemInvalido();
        return Datas::ZeroDateTime();
    }
    const std::optional<TSessao> s = UltimaSessao(Caixa);
    if (!s || !s->Aberta()) {
        // A closed session already carries the label of its register; a second query for it is
        // made only when there is no session at all.
        MensagemCaixaFechado(s ? s->Caixa : TextoCaixa(Caixa));
        return Datas::ZeroDateTime();
    }
    return s->dtHrEntrada;
}

// Counts the sessions that have no end yet. An Operador above zero limits the count to those the
// operator opened, while zero or a negative number counts those of all operators.
int TControleCaixa::GetQtdeCaixaAberto(int Operador)
{
    QStringList sql = {QStringLiteral("SELECT COUNT(*) AS Qtde FROM entrada_operadores"),
                       QStringLiteral("WHERE dtHrSaida IS NULL")};
    QVariantMap params;
    if (Operador > 0) {
        sql << QStringLiteral("AND idOprAbertura = :idOprAbertura");
        params.insert(QStringLiteral("idOprAbertura"), Operador);
    }
    // COUNT without grouping returns one row even when nothing matches, so the field can be read
    // without testing for an empty result.
    return Consulta(sql, params)->FieldByName(QStringLiteral("Qtde"))->AsInteger();
}

bool TControleCaixa::GetVendaEmAberto()
{
    try {
        // There is no filter on register or operator: one matching sale anywhere in the table
        // makes the answer true.
        auto q = Consulta({QStringLiteral("SELECT COUNT(*) AS Qtde FROM vendas"),
                           QStringLiteral("WHERE status = 'A' AND tipo = 'ESP'")});
        return q->FieldByName(QStringLiteral("Qtde"))->AsInteger() > 0;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TControleCaixa.GetVendaEmAberto: ") + e.message());
    }
}

// Tells whether an operator may work on a register now. With register control switched off the
// answer is true without any query. A negative Operador accepts whoever opened the session. For
// example, with register 2 opened by operator 5, operator 5 or -1 passes at once, while operator 3
// is refused with the message that names operator 5. It takes no lock, so the answer can be out of
// date by the time something is posted; RecusaCaixaTravado is the check for that.
bool TControleCaixa::VerificarCaixa(int Caixa, int Operador, bool ExibirMsg)
{
    if (!CfgBool(*FConexao, Cfg::InfoGeral_ControleDoCaixa)) {
        return true;
    }
    // A session open for the operator answers at once (its register exists); the register's
    // name is read only for the refusals, which name it.
    std::optional<TSessao> s;
    if (Caixa != 0) {
        s = UltimaSessao(Caixa);
        if (s && s->Aberta() && (Operador < 0 || Operador == s->idOprAbertura)) {
            return true;
        }
    }
    // GetNomeCaixa shows its own message for register 0 or an unknown one, whatever ExibirMsg
    // says; the flag governs only the two messages below.
    const TReturnString nome = GetNomeCaixa(Caixa);
    if (nome.HasError) {
        return false;
    }
    // An open session that gets this far belongs to another operator, since the shortcut above has
    // already let the matching one through.
    if (s && s->Aberta()) {
        if (ExibirMsg) {
            ShowMessageBox(
                QStringLiteral("O Caixa \"%1 - %2\" está aberto para operador \"%3\", você não tem permissão.")
                    .arg(QString::number(Caixa), nome.Value, s->Operador),
                UControleCaixa_Aviso, MsgFlags::Error);
        }
        return false;
    }
    if (ExibirMsg) {
        MensagemCaixaFechado(s ? s->Caixa : QString::number(Caixa) + QStringLiteral(" - ") + nome.Value);
    }
    return false;
}

// Locks the register's row and returns the reason why it cannot be used, or an empty text when it
// can. It shows nothing, so that a caller can leave its transaction before a message box waits for
// the operator. The lock lasts until the surrounding transaction ends; outside a transaction it
// would protect nothing. With register control switched off no lock is taken.
QString TControleCaixa::RecusaCaixaTravado(int Caixa)
{
    if (!CfgBool(*FConexao, Cfg::InfoGeral_ControleDoCaixa)) {
        return QString();
    }
    if (Caixa == 0) {
        return QStringLiteral("Caixa informado inválido.");
    }
    auto linha = Consulta({QStringLiteral("SELECT idCaixa, CONCAT(idCaixa, ' - ', COALESCE(descricao, '')) AS Caixa"),
                           QStringLiteral("FROM caixas WHERE idCaixa = :idCaixa"), QStringLiteral("FOR UPDATE")},
                          {{QStringLiteral("idCaixa"), Caixa}});
    if (linha->IsEmpty()) {
        return QStringLiteral("O Caixa \"%1\" não existe.").arg(Caixa);
    }
    // Read after the lock: a closing committed meanwhile is seen (the connection reads what is committed).
    const std::optional<TSessao> s = UltimaSessao(Caixa);
    if (s && s->Aberta()) {
        return QString();
    }
    return QStringLiteral("O Caixa \"%1\" está fechado, por favor execute a abertura do caixa.")
        .arg(linha->FieldByName(QStringLiteral("Caixa"))->AsString());
}

// Checks several registers and returns the first refusal, or an empty text when they all pass or
// the list is empty. Locks already taken before a refusal stay until the caller's transaction
// ends. The list is taken by value, so sorting leaves the caller's copy alone.
QString TControleCaixa::RecusaCaixasTravados(QList<int> Caixas)
{
    // One order for every workstation: two entries on the same two registers never wait on each other.
    std::sort(Caixas.begin(), Caixas.end());
    // std::unique removes only neighbouring repeats, so it depends on the sort above: 3, 1, 3
    // becomes 1, 3, 3 and then 1, 3.
    Caixas.erase(std::unique(Caixas.begin(), Caixas.end()), Caixas.end());
    for (int caixa : std::as_const(Caixas)) {
        const QString recusa = RecusaCaixaTravado(caixa);
        if (!recusa.isEmpty()) {
            return recusa;
        }
    }
    return QString();
}

void TControleCaixa::MostrarRecusaCaixa(const QString &recusa)
{
    ShowMessageBox(recusa, UControleCaixa_Aviso, MsgFlags::Error);
}

// Opens a session for the operator. It returns false, with a message, when the register is 0,
// unknown or already open, even if this same operator holds it; a database or printer failure
// leaves as an exception. The order is lock, read the latest session, insert: reading before the
// lock would let two workstations both find the register closed and both insert.
bool TControleCaixa::AbrirCaixa(int Caixa, int Operador, bool Imprimir)
{
    if (Caixa == 0) {
        UControleCaixa_MensagemInvalido();
        return false;
    }
    try {
        // A failure undoes only this unit's work (its destructor goes back to its savepoint).
        TUnidadeTrabalho unidade(*FConexao);
        // The register's row stays locked until this transaction ends, so that two workstations
        // opening the same register take turns: the second reads the first one's session.
        const bool existe = !Consulta({QStringLiteral("SELECT idCaixa FROM caixas"),
                                       QStringLiteral("WHERE idCaixa = :idCaixa"), QStringLiteral("FOR UPDATE")},
                                      {{QStringLiteral("idCaixa"), Caixa}})
                                 ->IsEmpty();
        if (!existe) {
            // Said before the session's row would meet the server's foreign key.
            unidade.Confirmar();
            ShowMessageBox(QStringLiteral("O Caixa \"%1\" não existe.").arg(Caixa), UControleCaixa_Aviso,
                           MsgFlags::Error);
            return false;
        }
        const std::optional<TSessao> s = UltimaSessao(Caixa);
        if (s && s->Aberta()) {
            // Nothing was written: ending the unit only lets the lock go.
            unidade.Confirmar();
            if (s->idOprAbertura == Operador) {
                ShowMessageBox(QStringLiteral("O Caixa \"%1\" está aberto.").arg(s->Caixa), UControleCaixa_Aviso,
                               MsgFlags::Information);
            } else {
                ShowMessageBox(QStringLiteral("O Caixa \"%1\" está aberto para operador \"%2\", Execute o Fechamento "
                                              "para a troca de Operador.")
                                   .arg(s->Caixa, s->Operador),
                               UControleCaixa_Aviso, MsgFlags::Error);
            }
            return false;
        }
        // Only the first part of the text goes through arg, which puts the key expression in place
        // of %1; the second part is joined afterwards. dtHrSaida is not set here, and it has to be
        // null in the new row for the session to count as open.
        UControleCaixa_Executar(*FConexao,
                                QStringLiteral("INSERT INTO entrada_operadores SET\n"
                                               "  idEntradaOperador = %1,\n"
                                               "  idCaixa = :idCaixa,\n")
                                        .arg(ExpressaoChave(*FConexao, QStringLiteral("entrada_operadores"))) +
                                    QStringLiteral("  idOprAbertura = :idOprAbertura,\n"
                                                   "  dtHrEntrada = :dtHrEntrada"),
                                {{QStringLiteral("idCaixa"), Caixa},
                                 {QStringLiteral("idOprAbertura"), Operador},
                                 {QStringLiteral("dtHrEntrada"), UControleCaixa_Momento(GetDataHora())}});
        // Printed before the unit is confirmed: the new row is read back through the same
        // connection, which sees its own unconfirmed insert. An exception from the printer
        // therefore undoes the opening, unlike in FecharCaixa, where printing comes after the
        // confirmation.
        if (Imprimir) {
            ImprimirAbertura(Caixa);
        }
        unidade.Confirmar();
        return true;
    } catch (const std::exception &e) {
        const QString msg = UControleCaixa_Texto(e);
        // Each level puts its own name in front of the cause, separated by a carriage return. A
        // failure inside the cash count thus arrives as FecharCaixa, then BatimentoCaixa, then the
        // original text.
        throw Exception(QStringLiteral("TControleCaixa.AbrirCaixa\r") + msg);
    }
}

// Closes the current session. The result is true when the register ends up closed, which includes
// finding it closed already, and false when the number is 0 or the count or the withdrawal was not
// completed. Imprimir decides more than the receipt: without it the pending note warning, the
// count and the withdrawal are all skipped and only the session row is updated.
bool TControleCaixa::FecharCaixa(int Caixa, int Operador, bool Imprimir, TSistemaOrigem SistemaOrigem)
{
    if (Caixa == 0) {
        UControleCaixa_MensagemInvalido();
        return false;
    }
    try {
        TUnidadeTrabalho unidade(*FConexao);
        // This moment is the upper limit for the pending notes and the cheques and the date of the
        // count's entries. It is taken before the screens open, so the later balance, which reads
        // the clock again, includes those entries.
        const QDateTime fechamento = GetDataHora();
        const std::optional<TSessao> s = UltimaSessao(Caixa);
        if (!s || !s->Aberta()) {
            ShowMessageBox(QStringLiteral("O Caixa \"%1\" já está fechado.").arg(s ? s->Caixa : TextoCaixa(Caixa)),
                           UControleCaixa_Aviso, MsgFlags::Error);
            return true;
        }
        if (Imprimir) {
            VerificarNFCePendentes(Caixa, s->dtHrEntrada, fechamento);
            // The setting is tested first, so the count screen appears only where the count is in
            // use. A count that is refused ends the closing, and the unit's destructor undoes what
            // was done.
            if (CfgBool(*FConexao, Cfg::InfoGeral_BatimentoDoCaixa) &&
                !BatimentoCaixa(Caixa, Operador, s->dtHrEntrada, fechamento)) {
                ShowMessageBox(QStringLiteral("Caixa não fechado."), UControleCaixa_Aviso, MsgFlags::Error);
                return false;
            }
            // The register being closed, with the count's differences just posted.
            const Currency saldo = LimiteSangriaDespesa(QString(), Caixa);
            if (saldo > Currency()) {
                ShowMessageBox(QStringLiteral("Por favor, realize a sangria para executar o fechamento."),
                               QStringLiteral("Fechamento do caixa"), MsgFlags::Information);
                if (!Telas().SangriaFechamento) {
                    throw Exception(QStringLiteral("A tela de sangria não está disponível."));
                }
                // Only mrSangriaTotal lets the closing go on; any other result of the screen
                // counts as giving up.
                if (Telas().SangriaFechamento(Caixa, saldo) != mrSangriaTotal) {
                    // Also takes back the count's differences, which were kept for this unit to
                    // confirm. It comes before the message so that the transaction is not left
                    // waiting on the operator.
                    unidade.Desfazer();
                    ShowMessageBox(QStringLiteral("Caixa não fechado."), UControleCaixa_Aviso, MsgFlags::Error);
                    return false;
                }
            }
        }
        // Locked as the opening locks it: two workstations closing the same register take turns,
        // and the second finds the session closed.
        Consulta({QStringLiteral("SELECT idCaixa FROM caixas"), QStringLiteral("WHERE idCaixa = :idCaixa"),
                  QStringLiteral("FOR UPDATE")},
                 {{QStringLiteral("idCaixa"), Caixa}});
        const std::optional<TSessao> atual = UltimaSessao(Caixa);
        // The key is compared as well as the state, because the register may have been closed and
        // opened again while the screens were up. If s is session 10 and the latest is now 11, the
        // register is open, but updating 10 would write over the closing that another workstation
        // stored.
        if (!atual || !atual->Aberta() || atual->idEntradaOperador != s->idEntradaOperador) {
            unidade.Desfazer();
            ShowMessageBox(QStringLiteral("O Caixa \"%1\" já está fechado.").arg(s->Caixa), UControleCaixa_Aviso,
                           MsgFlags::Error);
            return true;
        }
        UControleCaixa_Executar(*FConexao,
                                QStringLiteral("UPDATE entrada_operadores SET\n"
                                               "  idOprFechamento = :idOprFechamento,\n"
                                               "  dtHrSaida = :dtHrSaida\n"
                                               "WHERE idEntradaOperador = :idEntradaOperador"),
                                {{QStringLiteral("idOprFechamento"), Operador},
                                 {QStringLiteral("dtHrSaida"), UControleCaixa_Momento(GetDataHora())},
                                 {QStringLiteral("idEntradaOperador"), s->idEntradaOperador}});
        unidade.Confirmar();
        // Printed once the closing is kept: a printer failure no longer undoes it.
        if (Imprimir) {
            try {
                ImprimirFechamento(Caixa, SistemaOrigem);
            } catch (const std::exception &e) {
                ShowMessageBox(QStringLiteral("O caixa foi fechado, mas o fechamento não pôde ser impresso.\r") +
                                   UControleCaixa_Texto(e),
                               UControleCaixa_Aviso, MsgFlags::Warning);
            }
        }
        return true;
    } catch (const std::exception &e) {
        const QString msg = UControleCaixa_Texto(e);
        throw Exception(QStringLiteral("TControleCaixa.FecharCaixa\r") + msg);
    }
}

// Warns about notes issued during the session that still wait to be sent. It only informs: nothing
// is returned, and the closing goes on whatever the count is.
void TControleCaixa::VerificarNFCePendentes(int Caixa, const QDateTime &DtAbertura, const QDateTime &DtFechamento)
{
    // Issue date and time sit in separate columns, so ADDTIME joins them into one moment for the
    // comparison with the session. COALESCE is needed around historico because LOCATE on a null
    // gives null, and the condition would then drop entries that have no history text.
    auto q = Consulta({QStringLiteral("SELECT COUNT(*) AS Qtde"), QStringLiteral("FROM contas c"),
                       QStringLiteral("JOIN movimentacao m ON(m.idMovimentacao = c.idOrigem)"),
                       QStringLiteral("WHERE c.tpOrigem = 'MOV'"), QStringLiteral("AND c.`status` <> 'C'"),
                       QStringLiteral("AND m.tpNota = 'NFCe'"), QStringLiteral("AND m.stMov = 'M'"),
                       QStringLiteral("AND c.idCaixa = :idCaixa"),
                       QStringLiteral("AND ADDTIME(m.dtEmissao, m.hrEmissao) BETWEEN :abertura AND :fechamento"),
                       QStringLiteral("AND LOCATE('RST:', COALESCE(c.historico, '')) = 0")},
                      {{QStringLiteral("idCaixa"), Caixa},
                       {QStringLiteral("abertura"), UControleCaixa_Momento(DtAbertura)},
                       {QStringLiteral("fechamento"), UControleCaixa_Momento(DtFechamento)}});
    const int n = q->FieldByName(QStringLiteral("Qtde"))->AsInteger();
    if (n > 0) {
        QFont fonte;
        fonte.setBold(true);
        fonte.setPixelSize(16);
        ShowTimedMessage(QStringLiteral("foram detectadas %1 NFCe's em aberto, por favor vá em Estoque >> Saída no "
                                        "Estoque e emita manualmente essas NFCe's.")
                             .arg(n),
                         QStringLiteral("NFCe's Pendentes"), 5, &fonte, tmAviso, false);
    }
}

// Works out how much the register still holds according to the cash book, from the opening of its
// session until now, for one payment type or for all when FormaPG is empty. The closing uses it as
// the amount to withdraw, the count as the expected amount, and a full withdrawal as the amount to
// move per type. The result may be zero or negative, so callers test for a value above zero.
Currency TControleCaixa::LimiteSangriaDespesa(const QString &FormaPG, int CaixaOrigem)
{
    try {
        const QDateTime abertura = RetornaDtAbertura(CaixaOrigem);
        const QDateTime agora = GetDataHora();
        const QString sup = CfgCode(*FConexao, Cfg::InfoGeral_codContasCaixaSuprimento);
        const QString san = CfgCode(*FConexao, Cfg::InfoGeral_codContasCaixaSangria);
        const QString est = CfgCode(*FConexao, Cfg::InfoGeral_codContaCaixaEstorno);
        const QString be = CfgCode(*FConexao, Cfg::InfoGeral_codContasCaixaBatEntrada);
        const QString bs = CfgCode(*FConexao, Cfg::InfoGeral_codContasCaixaBatSaida);

        // The outer join keeps entries that have no matching account, such as transfers and count
        // differences. For those c.status is null, and a null compared with 'C' is not true, so
        // without the IS NULL part they would all be left out of the balance.
        QStringList sql = {QStringLiteral("SELECT l.codContasCaixa, l.tipo, l.valor"),
                           QStringLiteral("FROM livro_caixa l"),
                           QStringLiteral("LEFT JOIN contas c ON(c.idConta = l.docGerador)"),
                           QStringLiteral("WHERE l.idCaixa = :idCaixa"),
                           QStringLiteral("AND (c.`status` <> 'C' OR c.`status` IS NULL)"),
                           QStringLiteral("AND l.dtLancamento BETWEEN :abertura AND :agora"),
                           QStringLiteral("AND LOCATE('[PgCred]', COALESCE(l.historico, '')) = 0"),
                           QStringLiteral("AND LOCATE('Pagamento C/Saldo', COALESCE(l.historico, '')) = 0")};
        QVariantMap params = {{QStringLiteral("idCaixa"), CaixaOrigem},
                              {QStringLiteral("abertura"), UControleCaixa_Momento(abertura)},
                              {QStringLiteral("agora"), UControleCaixa_Momento(agora)}};
        if (!FormaPG.isEmpty()) {
            sql << QStringLiteral("AND l.codTipoPg = :codTipoPg");
            params.insert(QStringLiteral("codTipoPg"), FormaPG);
        }
        sql << QStringLiteral("ORDER BY l.idLivroCaixa");
        auto q = Consulta(sql, params);

        // The entries are copied to memory once, so the passes below do not have to move through
        // the data set again each time.
        struct Lancamento
        {
            QString conta;
            bool credito;
            Currency valor;
        };
        std::vector<Lancamento> lancamentos;
        lancamentos.reserve(size_t(q->RecordCount()));
        // The field pointers are looked up once, before the loop; they follow the current row as
        // Next moves on.
        const TField *fConta = q->FieldByName(QStringLiteral("codContasCaixa"));
        const TField *fTipo = q->FieldByName(QStringLiteral("tipo"));
        const TField *fValor = q->FieldByName(QStringLiteral("valor"));
        for (q->First(); !q->Eof(); q->Next()) {
            lancamentos.push_back({fConta->AsString(), fTipo->AsString() == QLatin1String("C"), fValor->AsCurrency()});
        }

        // Both totals start at zero. Suppose sales of 100.00, a reversal of 10.00, a supply of
        // 50.00, a withdrawal of 30.00, an expense of 20.00, a count surplus of 5.00 and a count
        // shortage of 2.00. Then entradas is 100 - 10 + 50 + 5 = 145.00, saidas is 30 + 20 + 2 =
        // 52.00, and the result is 93.00.
        Currency entradas;
        Currency saidas;
        // The six passes over the entries, in this order.
        for (const Lancamento &l : lancamentos) {
            // Supplies and count surpluses are left out because they have passes of their own;
            // adding them here too would count them twice. A debit on the reversal account lowers
            // the income instead of raising the outgoings.
            if (l.conta != sup && l.conta != be) {
                if (l.credito) {
                    entradas += l.valor;
                } else if (l.conta == est) {
                    entradas -= l.valor;
                }
            }
        }
        for (const Lancamento &l : lancamentos) {
            if (l.conta == sup) {
                entradas += l.valor;
            }
        }
        for (const Lancamento &l : lancamentos) {
            if (l.conta == san) {
                saidas += l.valor;
            }
        }
        for (const Lancamento &l : lancamentos) {
            // Ordinary debits only, such as expenses. Withdrawals and count shortages have their
            // own passes, and reversals were already taken off entradas, so letting one of them in
            // here would subtract it twice.
            if (!l.credito && l.conta != san && l.conta != est && l.conta != bs) {
                saidas += l.valor;
            }
        }
        for (const Lancamento &l : lancamentos) {
            if (l.conta == be) {
                entradas += l.valor;
            }
        }
        for (const Lancamento &l : lancamentos) {
            if (l.conta == bs) {
                saidas += l.valor;
            }
        }
        return entradas - saidas;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TfrmSangria.LimiteSangriaDespesa") + e.message());
    }
}

// ---- the cash count ----

bool TControleCaixa::BatimentoCaixa(int Caixa, int Operador, const QDateTime &DtAbertura, const QDateTime &DtFechamento)
{
    try {
        TUnidadeTrabalho unidade(*FConexao);
        if (CfgCode(*FConexao, Cfg::InfoGeral_codContasCaixaBatEntrada).isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione o Cod. de Conta do Caixa para Batimento do Caixa - Entrada."),
                           UControleCaixa_Aviso, MsgFlags::Error);
            return false;
        }
        if (CfgCode(*FConexao, Cfg::InfoGeral_codContasCaixaBatSaida).isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione o Cod. de Conta do Caixa para Batimento do Caixa - Saída."),
                           UControleCaixa_Aviso, MsgFlags::Error);
            return false;
        }
        // The count is of what the drawer holds: cash and cheques. Cards, PIX, boletos and sales on
        // term are receivables the register never holds; asking for them turned every slip the
        // operator counted into a surplus booked as money.
        auto tipos = Consulta({QStringLiteral("SELECT"), QStringLiteral("t.codTipoPg,"), QStringLiteral("t.descricao,"),
                               QStringLiteral("MAX(t.tPag) AS tPag"), QStringLiteral("FROM tipo_pg t"),
                               QStringLiteral("WHERE t.tPag IN (1, 2)"), QStringLiteral("GROUP BY t.codTipoPg")});
        TBatimentoCaixa linhas;
        for (tipos->First(); !tipos->Eof(); tipos->Next()) {
            TLinhaBatimento l;
            l.codTipopg = tipos->FieldByName(QStringLiteral("codTipoPg"))->AsString();
            l.descricao = tipos->FieldByName(QStringLiteral("descricao"))->AsString();
            // Each payment type gets its own expected amount, so a shortage in one is not hidden
            // by a surplus in another.
            l.ValorSistema = LimiteSangriaDespesa(l.codTipopg, Caixa);
            if (tipos->FieldByName(QStringLiteral("tPag"))->AsInteger() == 2) {
                l.ValorSistema += ChequesEmAberto(l.codTipopg, Caixa, DtAbertura, DtFechamento);
            }
            linhas.push_back(l);
        }
        if (!Telas().Batimento) {
            throw Exception(QStringLiteral("A tela de batimento do caixa não está disponível."));
        }
        // The screen works on linhas itself: the amounts counted and the reasons read in the loop
        // below are what it left there. Nothing has been posted yet, so cancelling leaves no entry
        // behind.
        if (!Telas().Batimento(linhas)) {
            return false;
        }
        // From here on the shared cash book is changed, so restaurar has to run on both the normal
        // and the failing way out.
        const std::function<void()> restaurar = AbrirLivroCaixa();
        try {
            for (const TLinhaBatimento &l : linhas) {
                const int b = l.batimento();
                if (b == 0) {
                    continue;
                }
                const Currency informado = l.ValorInformado.value_or(Currency());
                // The posted amount is the positive difference, and the direction lies in the type
                // and the account. With 100.00 expected and 80.00 counted, a debit of 20.00 goes
                // to the shortage account; with 110.00 counted, a credit of 10.00 goes to the
                // surplus account.
                const bool falta = b == 1;
                const QString conta = CfgCode(*FConexao, falta ? Cfg::InfoGeral_codContasCaixaBatSaida
                                                               : Cfg::InfoGeral_codContasCaixaBatEntrada);
                AppendLivroCaixa(DtFechamento, falta ? QStringLiteral("D") : QStringLiteral("C"),
                                 falta ? l.ValorSistema - informado : informado - l.ValorSistema, l.codTipopg,
                                 QStringLiteral("Batimento Caixa: ") + l.motivo.toUpper(), conta, Operador, Caixa);
            }
        } catch (...) {
            restaurar();
            throw;
        }
        restaurar();
        unidade.Manter(); // the closing commits the count with itself
        return true;
    } catch (const std::exception &e) {
        const QString msg = UControleCaixa_Texto(e);
        throw Exception(QStringLiteral("TControleCaixa.BatimentoCaixa\r") + msg);
    }
}

// A cheque taken at a sale is an open receivable, not a cash-book entry, yet it lies in the
// drawer: the cheques this register took in the session still open count as expected.
Currency TControleCaixa::ChequesEmAberto(const QString &FormaPG, int Caixa, const QDateTime &DtAbertura,
                                         const QDateTime &DtFechamento)
{
    // SUM over no rows gives null, so COALESCE turns a session without cheques into 0.
    auto q = Consulta({QStringLiteral("SELECT COALESCE(SUM(c.valor), 0) AS total FROM contas c"),
                       QStringLiteral("WHERE c.tipo = 'C' AND c.`status` = 'A' AND c.idCaixa = :idCaixa"),
                       QStringLiteral("AND c.codTipoPg = :codTipoPg"),
                       QStringLiteral("AND c.dtLancamento BETWEEN :abertura AND :fechamento")},
                      {{QStringLiteral("idCaixa"), Caixa},
                       {QStringLiteral("codTipoPg"), FormaPG},
                       {QStringLiteral("abertura"), UControleCaixa_Momento(DtAbertura)},
                       {QStringLiteral("fechamento"), UControleCaixa_Momento(DtFechamento)}});
    return q->FieldByName(QStringLiteral("total"))->AsCurrency();
}

// ---- postings ----

std::function<void()> TControleCaixa::AbrirLivroCaixa()
{
    if (!DM1 || !DM1->zqLivroCaixa) {
        throw Exception(QStringLiteral("O livro caixa do módulo de dados não foi criado."));
    }
    TDataSet *livro = DM1->zqLivroCaixa;
    // When another screen has it open, the rows are appended to it and it stays open.
    const bool fechado = !livro->Active();
    // The condition that is never true opens the table with its columns but no rows, which is
    // enough to append without loading the whole book.
    if (fechado && !AddSQLCondition(*livro, QStringLiteral("(1=2)"), true)) {
        throw Exception(QStringLiteral("Não foi possível abrir o livro caixa."));
    }
    // The pointer and the flag are captured by value, because the function runs after this method
    // has returned. The data set itself is not owned here and must still exist at that time.
    return [livro, fechado] {
        // A row whose post failed does not stay pending.
        if (livro->State() == TDataSetState::dsInsert || livro->State() == TDataSetState::dsEdit) {
            livro->Cancel();
        }
        // The added condition is removed only if this call put it there; a book that another
        // screen had open keeps its own query.
        if (fechado) {
            SQLRemoveWhere(*livro, false);
        }
    };
}

// Writes one entry. AbrirLivroCaixa must have succeeded before, since DM1 and the data set are not
// tested again here. The amount is stored as given, and tipo, "C" or "D", tells whether it comes
// in or goes out. If Post throws, the row is still pending and the function returned by
// AbrirLivroCaixa cancels it.
void TControleCaixa::AppendLivroCaixa(const QDateTime &momento, const QString &tipo, Currency valor,
                                      const QString &formaPG, const QString &historico, const QString &conta,
                                      int operador, int caixa)
{
    TDataSet *livro = DM1->zqLivroCaixa;
    livro->Append();
    livro->FieldByName(QStringLiteral("dtLancamento"))->SetValue(UControleCaixa_Momento(momento));
    livro->FieldByName(QStringLiteral("dtCadastro"))->SetValue(UControleCaixa_Momento(momento));
    livro->FieldByName(QStringLiteral("tipo"))->SetAsString(tipo);
    livro->FieldByName(QStringLiteral("valor"))->SetAsCurrency(valor);
    livro->FieldByName(QStringLiteral("codTipoPg"))->SetAsString(formaPG);
    livro->FieldByName(QStringLiteral("historico"))->SetAsString(historico);
    livro->FieldByName(QStringLiteral("codContasCaixa"))->SetAsString(conta);
    // The column named caixa receives the operator, while the register goes to idCaixa below.
    // Swapping them would put the entry outside the register's balance, which selects by idCaixa.
    livro->FieldByName(QStringLiteral("caixa"))->SetAsInteger(operador);
    livro->FieldByName(QStringLiteral("idCaixa"))->SetAsInteger(caixa);
    livro->Post();
}

// Moves money between two registers as a pair of entries: a debit at the origin on the withdrawal
// account and an equal credit at the destination on the supply account. Moving 50.00 from register
// 2 to register 1 lowers the balance of 2 and raises that of 1 by the same 50.00. It opens no unit
// of its own, so the two halves stand or fall together only inside the caller's transaction. The
// shared moment is returned for the receipt.
QDateTime TControleCaixa::LancaTransferencia(const QString &FormaPG, Currency Valor, int CaixaOrigem, int CaixaDestino,
                                             int Operador)
{
    const QDateTime agora = GetDataHora();
    AppendLivroCaixa(agora, QStringLiteral("D"), Valor, FormaPG,
                     QStringLiteral("Sangria do caixa - Destino [%1]").arg(CaixaDestino),
                     CfgCode(*FConexao, Cfg::InfoGeral_codContasCaixaSangria), Operador, CaixaOrigem);
    AppendLivroCaixa(agora, QStringLiteral("C"), Valor, FormaPG,
                     QStringLiteral("Suprimento do caixa - Origem [%1]").arg(CaixaOrigem),
                     CfgCode(*FConexao, Cfg::InfoGeral_codContasCaixaSuprimento), Operador, CaixaDestino);
    return agora;
}

// Posts a supply or a withdrawal and prints its receipt. Both kinds move the money from
// CaixaOrigem to CaixaDestino; Tipo only chooses which register is checked and which title is
// printed. With FormaPG given, Valor is moved under that type. With it empty, the whole balance of
// each type is moved, and Valor serves only for the receipt.
bool TControleCaixa::LancaSuprimentoSangria(TSuprimentoSangria Tipo, const QString &FormaPG, Currency Valor,
                                            int CaixaOrigem, int CaixaDestino, int Operador, const QString &Login,
                                            const QString &DescricaoPG)
{
    try {
        QStringList formas;
        if (FormaPG.isEmpty()) {
            auto q = Consulta({QStringLiteral("SELECT codTipoPg FROM tipo_pg")});
            for (q->First(); !q->Eof(); q->Next()) {
                formas << q->FieldByName(QStringLiteral("codTipoPg"))->AsString();
            }
        }
        // The two accounts are needed for either kind, since a transfer always writes on both.
        // Testing them before any entry avoids leaving half of a pair.
        if (CfgCode(*FConexao, Cfg::InfoGeral_codContasCaixaSangria).isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione o Cod. de Conta do Caixa para Sangria."), UControleCaixa_Aviso,
                           MsgFlags::Error);
            return false;
        }
        if (CfgCode(*FConexao, Cfg::InfoGeral_codContasCaixaSuprimento).isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione o Cod. de Conta do Caixa para Suprimento."), UControleCaixa_Aviso,
                           MsgFlags::Error);
            return false;
        }
        // The workstation's register (where a supply arrives, whence a withdrawal leaves) must
        // still be open now, inside the caller's unit: another workstation may have closed it.
        const QString recusa =
            RecusaCaixaTravado(Tipo == TSuprimentoSangria::ssSuprimento ? CaixaDestino : CaixaOrigem);
        if (!recusa.isEmpty()) {
            MostrarRecusaCaixa(recusa);
            return false;
        }
        QDateTime momento;
        const std::function<void()> restaurar = AbrirLivroCaixa();
        try {
            if (!FormaPG.isEmpty()) {
                momento = LancaTransferencia(FormaPG, Valor, CaixaOrigem, CaixaDestino, Operador);
            } else {
                for (const QString &forma : std::as_const(formas)) {
                    // The limit is asked per type, so that each amount leaves under the type it
                    // came in with. With 80.00 in cash, nothing in cheques and 20.00 in another
                    // type, two transfers are made, of 80.00 and 20.00; types at or below zero are
                    // passed over.
                    const Currency limite = LimiteSangriaDespesa(forma, CaixaOrigem);
                    if (limite > Currency()) {
                        momento = LancaTransferencia(forma, limite, CaixaOrigem, CaixaDestino, Operador);
                    }
                }
            }
        } catch (...) {
            restaurar();
            throw;
        }
        restaurar();
        // The receipt carries the moment of the last transfer. When no type had a balance, nothing
        // was posted and momento is still invalid, so the present time is used. A printer failure
        // leaves here as an exception after the entries were written, so whether they stay depends
        // on the caller's unit.
        ImprimirSuprimentoSangria(Tipo, CaixaOrigem, CaixaDestino, Operador, Login, DescricaoPG, Valor,
                                  momento.isValid() ? momento : GetDataHora());
        return true;
    } catch (const std::exception &e) {
        const QString msg = UControleCaixa_Texto(e);
        throw Exception(QStringLiteral("TControleCaixa.LancaSuprimentoSangria\r") + msg);
    }
}

// Posts an expense as a single debit on the account the caller chose and prints its receipt. Like
// the transfers, it first locks the register and checks that it is open, so it belongs inside the
// caller's transaction. The amount is not compared with the balance here.
bool TControleCaixa::LancaDespesa(const QString &ContasCaixa, const QString &FormaPG, Currency Valor,
                                  const QString &Descricao, int CaixaOrigem, int Operador, const QString &Login,
                                  const QString &DescricaoPG)
{
    try {
        const QString recusa = RecusaCaixaTravado(CaixaOrigem);
        if (!recusa.isEmpty()) {
            MostrarRecusaCaixa(recusa);
            return false;
        }
        // One moment serves both the entry and the receipt, so the paper can be matched with the
        // cash book.
        const QDateTime agora = GetDataHora();
        const std::function<void()> restaurar = AbrirLivroCaixa();
        try {
            AppendLivroCaixa(agora, QStringLiteral("D"), Valor, FormaPG, Descricao, ContasCaixa, Operador, CaixaOrigem);
        } catch (...) {
            restaurar();
            throw;
        }
        restaurar();
        ImprimirDespesa(Descricao, CaixaOrigem, Operador, Login, DescricaoPG, Valor, agora);
        return true;
    } catch (const std::exception &e) {
        const QString msg = UControleCaixa_Texto(e);
        throw Exception(QStringLiteral("TControleCaixa.LancaDespesa\r") + msg);
    }
}

// ---- receipts ----

std::unique_ptr<AMiniImpressora> TControleCaixa::Impressora()
{
    if (TConfigIni::GetInstance()->MiniImpressora()->Fabricante() == int(TImpressoras::impNenhuma)) {
        return nullptr;
    }
    return TMiniImpressoraFactory::GetAMiniImpressora();
}

void TControleCaixa::ImprimirAbertura(int Caixa)
{
    // The session is read again from the database, so what is printed is what was stored.
    // AbrirCaixa has to insert the row before calling this.
    const std::optional<TSessao> s = UltimaSessao(Caixa);
    std::unique_ptr<AMiniImpressora> imp = Impressora();
    if (!imp || !s) {
        return;
    }
    const TFonteMiniImpressora titulo = UControleCaixa_FonteTitulo();
    imp->AddTexto(UControleCaixa_Linha(QLatin1Char('#')));
    imp->AddTexto(QStringLiteral("ABERTURA DE CAIXA"), &titulo);
    imp->AddTexto(UControleCaixa_Linha(QLatin1Char('#')));
    // Label and text together fill the 48 columns: "Caixa: " takes 7 and leaves 41, and "Operador:
    // " takes 10 and leaves 38. A longer name is cut so that it does not run on to another line.
    imp->AddTexto(QStringLiteral("Caixa: ") + LeftText(s->Caixa, 41));
    imp->AddTexto(QStringLiteral("Data Abertura: ") + Datas::ToBRDateTime(s->dtHrEntrada));
    imp->AddTexto(QStringLiteral("Operador: ") + LeftText(s->Operador, 38));
    imp->AddTexto(QStringLiteral(" "));
    imp->AddTexto(PadCenter(Rodape(), QStringLiteral(" "), 48, false));
    imp->Imprimir(true);
}

void TControleCaixa::ImprimirSuprimentoSangria(TSuprimentoSangria Tipo, int CaixaOrigem, int CaixaDestino, int Operador,
                                               const QString &Login, const QString &DescricaoPG, Currency Valor,
                                               const QDateTime &Momento)
{
    std::unique_ptr<AMiniImpressora> imp = Impressora();
    if (!imp) {
        return;
    }
    // A SELECT without FROM gives one row, and each subquery fills its own column, so both
    // register names come from one query and no test for an empty result is needed.
    auto q = Consulta(
        {QStringLiteral("SELECT"),
         QStringLiteral(
             "  (SELECT CONCAT(idCaixa, ' - ', descricao) FROM caixas WHERE idCaixa = :origem) AS CaixaOrigem,"),
         QStringLiteral(
             "  (SELECT CONCAT(idCaixa, ' - ', descricao) FROM caixas WHERE idCaixa = :destino) AS CaixaDestino")},
        {{QStringLiteral("origem"), CaixaOrigem}, {QStringLiteral("destino"), CaixaDestino}});
    const TFonteMiniImpressora titulo = UControleCaixa_FonteTitulo();
    imp->AddTexto(UControleCaixa_Linha(QLatin1Char('#')));
    imp->AddTexto(Tipo == TSuprimentoSangria::ssSangria ? QStringLiteral("SANGRIA") : QStringLiteral("SUPRIMENTO"),
                  &titulo);
    imp->AddTexto(UControleCaixa_Linha(QLatin1Char('#')));
    // The two spaces after this label make it 15 characters, as long as "Caixa Destino: ", so that
    // the names line up and 33 columns remain for each.
    imp->AddTexto(QStringLiteral("Caixa Origem:  ") +
                  LeftText(q->FieldByName(QStringLiteral("CaixaOrigem"))->AsString(), 33));
    imp->AddTexto(QStringLiteral("Caixa Destino: ") +
                  LeftText(q->FieldByName(QStringLiteral("CaixaDestino"))->AsString(), 33));
    imp->AddTexto(QStringLiteral("Data: ") + Datas::ToBRDateTime(Momento));
    imp->AddTexto(QStringLiteral("Operador: ") +
                  LeftText(QString::number(Operador) + QStringLiteral(" - ") + Login, 38));
    imp->AddTexto(QStringLiteral("Tipo: ") + LeftText(DescricaoPG, 42));
    imp->AddTexto(QStringLiteral(" "));
    imp->AddTexto(QStringLiteral("VALOR"), &titulo);
    imp->AddTexto(CurrencyToTextF(Valor, ffCurrency, 2), &titulo);
    imp->AddTexto(QStringLiteral(" "));
    imp->AddTexto(QStringLiteral(" "));
    imp->AddTexto(PadCenter(Rodape(), QStringLiteral(" "), 48, false));
    imp->Imprimir(true);
}

// Prints the receipt of an expense. Unlike the other texts, which are cut to one line, the
// description is printed whole over as many lines as it needs.
void TControleCaixa::ImprimirDespesa(const QString &Descricao, int CaixaOrigem, int Operador, const QString &Login,
                                     const QString &DescricaoPG, Currency Valor, const QDateTime &Momento)
{
    std::unique_ptr<AMiniImpressora> imp = Impressora();
    if (!imp) {
        return;
    }
    auto q = Consulta(
        {QStringLiteral("SELECT"),
         QStringLiteral(
             "  (SELECT CONCAT(idCaixa, ' - ', descricao) FROM caixas WHERE idCaixa = :origem) AS CaixaOrigem")},
        {{QStringLiteral("origem"), CaixaOrigem}});
    const TFonteMiniImpressora titulo = UControleCaixa_FonteTitulo();
    imp->AddTexto(UControleCaixa_Linha(QLatin1Char('#')));
    imp->AddTexto(QStringLiteral("DESPESA"), &titulo);
    imp->AddTexto(UControleCaixa_Linha(QLatin1Char('#')));
    imp->AddTexto(QStringLiteral("Caixa Origem:  ") +
                  LeftText(q->FieldByName(QStringLiteral("CaixaOrigem"))->AsString(), 33));
    imp->AddTexto(QStringLiteral("Data: ") + Datas::ToBRDateTime(Momento));
    imp->AddTexto(QStringLiteral("Operador: ") +
                  LeftText(QString::number(Operador) + QStringLiteral(" - ") + Login, 38));
    imp->AddTexto(QStringLiteral("Tipo: ") + LeftText(DescricaoPG, 42));
    imp->AddTexto(QStringLiteral(" "));
    imp->AddTexto(QStringLiteral("Descrição: ") + LeftText(Descricao, 37));
    // The first line holds 37 characters after its 11-character label, and the rest follows in
    // pieces of 48. A description of 100 characters prints 37, then 48 from position 37, then the
    // last 15 from position 85. One of 37 or fewer never enters the loop.
    for (qsizetype i = 37; i < Descricao.size(); i += 48) {
        imp->AddTexto(Descricao.mid(i, 48));
    }
    imp->AddTexto(QStringLiteral(" "));
    imp->AddTexto(QStringLiteral("VALOR"), &titulo);
    imp->AddTexto(CurrencyToTextF(Valor, ffCurrency, 2), &titulo);
    imp->AddTexto(QStringLiteral(" "));
    imp->AddTexto(QStringLiteral(" "));
    imp->AddTexto(PadCenter(Rodape(), QStringLiteral(" "), 48, false));
    imp->Imprimir(true);
}
