/*
 * Owns the shared connection and datasets and runs the program's start check. ChkBanco takes the
 * chosen company's settings, connects, migrates the schema when the version check asks for it and
 * leaves the outcome in StartupOk. Each connect goes through ZConnectionAfterConnect, which can
 * stop the start by raising EAbort. Afterwards a timer pings the server, remembers the session's
 * user and pending work, and restores the user after a reconnect. The dataset handlers assign keys
 * before a post, log failed posts and retry duplicates, with PrimaryViolationCount as their shared
 * limit.
 */
#include "database/UDM1.h"

#include "database/UBackupRestore.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ufrmStatus.h"
#include "database/UBackupRestore.h"
#include "database/uFactorySQLUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

// DM1 is set by the first TDM1 constructed and cleared by that object's destructor. IdCaixaAtual
// gets its value only near the end of a successful ChkBanco.
TDM1 *DM1 = nullptr;
bool StartupOk = false;
int IdCaixaAtual = 0;

namespace {

// The default definition: it reports version 0 and migrates nothing, so ChkBanco can run without
// testing for a missing driver.
class UDM1_SemMigracao : public ISchemaStart
{
public:
    int VersaoBDPrograma() const override { return 0; }
    void CriarBD() override {}
};

// The default lock: it permits each connection and has nothing to release.
class UDM1_SemBloqueio : public IUpdateLock
{
public:
    void LiberaConexoes() override {}
    bool ChecaPermissaoConexao() override { return true; }
};

// A variable that is set but empty counts as unset and gives the default.
QString UDM1_Env(const char *name, const QString &padrao)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? padrao : v;
}

// Matches part of a name in either case, so both "SenhaEmail" and "user_password" count as secret.
// PostError relies on it to mask values.
bool UDM1_CampoSecreto(const QString &nome)
{
    return nome.contains(QLatin1String("senha"), Qt::CaseInsensitive) ||
           nome.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

} // namespace

TConexaoPadrao TConexaoPadrao::FromEnvironment()
{
    TConexaoPadrao p;
    p.Host = UDM1_Env("KELMORA_DB_HOST", QStringLiteral("localhost"));
    bool ok = false;
    const int port = qEnvironmentVariable("KELMORA_DB_PORT").toInt(&ok);
    // An unset variable, "abc", "0" and "-1" all end up as 3306.
    p.Port = ok && port > 0 ? port : 3306;
    p.Database = UDM1_Env("KELMORA_DB_NAME", QStringLiteral("kelmora"));
    p.User = UDM1_Env("KELMORA_DB_USER", QStringLiteral("root"));
    p.Password = qEnvironmentVariable("KELMORA_DB_PASSWORD");
    p.Socket = qEnvironmentVariable("KELMORA_DB_SOCKET");
    return p;
}

TDM1::TDM1(QObject *parent) : QObject(parent), ZConnection(new TConexao())
{
    setObjectName(QStringLiteral("DM1"));
    // Installed before any connect can happen, so that the first connection already passes the
    // update-lock check.
    ZConnection->AfterConnect = [this](TConexao &c) { ZConnectionAfterConnect(c); };
    // Both factories get a default, because ChkBanco and the after-connect check call them without
    // testing whether they are set.
    CriarDefinicaoBD = [](TConexao &, bool) { return std::make_unique<UDM1_SemMigracao>(); };
    CriarAtualizador = [](TConexao &) { return std::make_unique<UDM1_SemBloqueio>(); };

    TimerReconect = new QTimer(this);
    TimerReconect->setObjectName(QStringLiteral("TimerReconect"));
    TimerReconect->setInterval(10000);
    connect(TimerReconect, &QTimer::timeout, this, [this] { TimerReconectTimer(); });
    TimerReconect->start();

    TimerSPED = new QTimer(this);
    TimerSPED->setObjectName(QStringLiteral("TimerSPED"));
    // 1,800,000 ms is 30 minutes. Unlike TimerReconect, this timer is not started here.
    TimerSPED->setInterval(1800000);
    connect(TimerSPED, &QTimer::timeout, this, [this] { TimerSPEDTimer(); });

    CriaDatasets();
    // A further instance does not take over the pointer, and its destructor leaves it alone.
    if (!DM1) {
        DM1 = this;
    }
}

TDM1::~TDM1()
{
    // The datasets go before the connection they read through.
    for (TDataSet *ds : Datasets()) {
        // Left to QObject, the children would be deleted only after this destructor body, when the
        // connection is already gone. The loop walks a list made beforehand, so deleting does not
        // disturb it.
        delete ds;
    }
    delete ZConnection;
    if (DM1 == this) {
        DM1 = nullptr;
    }
}

QList<TDataSet *> TDM1::Datasets() const
{
    // Only direct children count, so a dataset owned by another object is neither given statements
    // by CriaUpdateSQL nor deleted by the destructor.
    return findChildren<TDataSet *>(QString(), Qt::FindDirectChildrenOnly);
}

// Callers must test StartupOk afterwards, because failures are caught here and not passed on. The
// order matters: settings, connection, synchronisation flag, schema, then the release of the lock
// and the cash register.
void TDM1::ChkBanco()
{
    StartupOk = false;
    try {
        // The scrambler's key is derived from the product code on every use (GetScrambleKey).
        QString arquivo;
        if (!EscolherEmpresa || !EscolherEmpresa(arquivo)) {
            return;
        }
        // The instance is dropped before the name changes, so that GetInstance makes a new one for
        // the chosen company.
        TConfigIni::DeleteInstance();
        SetConfigFileName(arquivo);
        TConfigIni *config = TConfigIni::GetInstance();
        TConectorZeos *servidor = config->ConectorServidor();
        // Only a new settings file is seeded from the environment; an existing one keeps its own
        // values.
        if (config->NewConfig()) {
            const TConexaoPadrao padrao = TConexaoPadrao::FromEnvironment();
            servidor->SetDatabase(padrao.Database);
            servidor->SetHostName(padrao.Host);
            servidor->SetPassword(padrao.Password);
            servidor->SetPort(padrao.Port);
            servidor->SetUser(padrao.User);
        }
        // Set ahead of the connection because the after-connect check may turn it off again;
        // setting it later would overwrite that refusal.
        StartupOk = true;
        PrimaryViolationCount = 0;

        ShowStatusText(QStringLiteral("Estabelecendo Conexão"));
        ZConnection->Disconnect();
        // Checked before the name reaches the connection and, through it, any statement.
        if (!NomeBancoValido(servidor->Database())) {
            throw Exception(QStringLiteral("TDM1.ChkBanco: \rO nome do banco de dados \"%1\" não é válido.")
                                .arg(servidor->Database()));
        }
        ZConnection->Database = servidor->Database();
        ZConnection->HostName = servidor->HostName();
        ZConnection->Password = servidor->Password();
        ZConnection->Port = servidor->Port();
        ZConnection->User = servidor->User();
        // Like the MySQL clients, "localhost" means the local socket; the installation may name it.
        ZConnection->Socket =
            servidor->HostName() == QLatin1String("localhost") ? TConexaoPadrao::FromEnvironment().Socket : QString();

        ShowStatusText(QStringLiteral("Verificando versão do banco de dados"));
        if (!CheckMySQLVersion(*ZConnection)) {
            StartupOk = false;
            return;
        }

        // The first connect runs the update-lock check. A database that does not exist yet is
        // one with nothing recorded: the definition driver creates it.
        bool bancoNovo = false;
        try {
            ZConnection->Connect();
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            // MySQL answers a connect to a missing database with this text; any other failure ends
            // the start.
            if (!e.message().contains(QLatin1String("Unknown database"), Qt::CaseInsensitive)) {
                throw;
            }
            bancoNovo = true;
        }
        if (!bancoNovo) {
            ApagarRestoresInterrompidos(*ZConnection);
        }

        // When the settings do not ask for synchronisation, the database can still turn it on: a
        // stored "2" does, while "1", "abc" or a failed read leave it off. This is decided before
        // the definition is created, since the flag is passed to it.
        if (!config->Sincronizar()) {
            int qtdeServ = 1;
            if (!bancoNovo) {
                try {
                    bool ok = false;
                    const int v = GetConfig(QStringLiteral("MYSQL"), QStringLiteral("QTDESERV"), 1, *ZConnection)
                                      .toString()
                                      .trimmed()
                                      .toInt(&ok);
                    qtdeServ = ok ? v : 1;
                } catch (const Exception &) {
                    qtdeServ = 1;
                }
            }
            if (qtdeServ == 2) {
                config->SetSincronizar(true);
            }
        }

        std::unique_ptr<ISchemaStart> definicao = CriarDefinicaoBD(*ZConnection, config->Sincronizar());
        // A new database skips the version check, as it has no recorded version to compare. Result
        // 1 runs the migration, 3 stops the start, and other results go straight on.
        const int versao =
            bancoNovo ? 1 : CheckSystemVersion(GetProductCode(), *ZConnection, definicao->VersaoBDPrograma());
        if (versao == 1) {
            ShowStatusText(QStringLiteral("Verificando estrutura do banco de dados"));
            // The migration works on a connection of its own, so this one is closed meanwhile. The
            // program version is written and committed only after CriarBD has returned; if it
            // raises, the version is not recorded.
            ZConnection->Disconnect();
            definicao->CriarBD();
            ZConnection->Connect();
            SetConfig(GetProductCode(), QStringLiteral("VersaoAtual"), GetFileVersion(), false, *ZConnection);
            ZConnection->Commit();
        } else if (versao == 3) {
            StartupOk = false;
            ShowMessageBox(QStringLiteral("Versão atualizada.\rAguarde a atualização do servidor principal."),
                           QStringLiteral("Banco Online"), MsgFlags::Error);
            return;
        }

        if (StartupOk) {
            ShowStatusText(QString());
            // Clears a lock that an interrupted update on this workstation may have left, now that
            // the schema is up to date.
            CriarAtualizador(*ZConnection)->LiberaConexoes();
            // The child-window manager MDI is a process-wide object of core: it exists already.
            if (ObterControleCaixa) {
                ObterControleCaixa(*ZConnection);
            }
            IdCaixaAtual = config->IdCaixa();
            ZConnection->Connect();
        }
    } catch (const EAbort &) {
        // The after-connect check has told the user already.
        StartupOk = false;
    } catch (const Exception &e) {
        // The fragment starts after the apostrophe of "Can't connect", so the match does not
        // depend on how that character is written.
        if (e.message().contains(QLatin1String("t connect"))) {
            ShowMessageBox(QStringLiteral("Erro na conexão.\rNão foi possivel se conectar ao servidor."),
                           QStringLiteral("MySQL"), MsgFlags::Error);
        } else {
            ShowMessageBox(QStringLiteral("Erro na conexão.\r") + e.message(), QStringLiteral("MySQL"),
                           MsgFlags::Error);
        }
        StartupOk = false;
        // quit has no effect while the event loop is not yet running, so StartupOk is what tells
        // the caller to stop.
        QCoreApplication::quit();
    }
}

// Runs inside Connect. A check that itself fails with an Exception counts as permission, so an
// unreadable lock does not bar the start.
void TDM1::ZConnectionAfterConnect(TConexao &conexao)
{
    bool permitido = true;
    try {
        permitido = CriarAtualizador(conexao)->ChecaPermissaoConexao();
    } catch (const Exception &) {
        permitido = true;
    }
    if (permitido) {
        return;
    }
    ShowMessageBox(QStringLiteral("O Banco de dados está sendo atualizado por outra máquina por favor tente "
                                  "novamente mais tarde"),
                   QStringLiteral("Atualização do banco de dados"), MsgFlags::Information);
    StartupOk = false;
    QCoreApplication::quit();
    // Raising makes the connection close again (TConexao::Connect) and stops the caller quietly.
    throw EAbort(QStringLiteral("TDM1.ZConnectionAfterConnect: \rBanco de dados em atualização."));
}

// The two user variables live in the server session and vanish with it, so they are copied here
// while the session is alive. A failure raises, which sends TimerReconectTimer on to the
// reconnect.
void TDM1::LembraSessao()
{
    QSqlQuery q(ZConnection->Db());
    if (!q.exec(QStringLiteral("SELECT @IdUser, @User")) || !q.next()) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    m_idUser = q.value(0);
    m_user = q.value(1);
    // Rows written and not yet committed (needs the PROCESS right; without it nothing is known).
    // The server refreshes this table at most every 0.1 s, far below the timer's interval.
    QSqlQuery t(ZConnection->Db());
    // Without an open transaction the SUM has no rows and is NULL, which COALESCE turns into 0, so
    // nothing is pending. Three modified rows give 3 and set the flag; after the commit the next
    // tick clears it. If the query fails, the flag keeps its last value.
    if (t.exec(QStringLiteral("SELECT COALESCE(SUM(trx_rows_modified), 0) FROM information_schema.INNODB_TRX "
                              "WHERE trx_mysql_thread_id = CONNECTION_ID()")) &&
        t.next()) {
        m_trabalhoPendente = t.value(0).toLongLong() > 0;
    }
}

// A good ping only refreshes what is remembered. A failed ping, or an Exception from either step,
// falls through to the reconnect, while anything else thrown waits for the next tick.
void TDM1::TimerReconectTimer()
{
    try {
        if (ZConnection->Ping()) {
            LembraSessao();
            return;
        }
    } catch (const Exception &) {
        // The session went away between the two statements: re-established below.
    } catch (...) {
        return;
    }
    try {
        // Re-establishing runs no after-connect check; it sets the session settings again.
        if (!ZConnection->Reconnect()) {
            // The remembered user and the pending flag are kept, so a later successful tick can
            // still restore the one and report the other.
            return;
        }
        // Both are null when no user was set in the session at the last good ping; then there is
        // nothing to restore.
        if (!m_idUser.isNull() || !m_user.isNull()) {
            SetAuditUser(*ZConnection, m_idUser.toString(), m_user.toString());
        }
        if (m_trabalhoPendente) {
            // Cleared before the message is shown: a box that runs its own event loop lets this
            // timer tick again, and the warning would otherwise be repeatable.
            m_trabalhoPendente = false;
            ShowMessageBox(QStringLiteral("A conexão com o servidor caiu e foi restabelecida.\rAs alterações que "
                                          "ainda não tinham sido gravadas foram perdidas e precisam ser refeitas."),
                           QStringLiteral("MySQL"), MsgFlags::Warning);
        }
    } catch (...) {
        // Tried again at the next tick.
    }
}

QString TDM1::MensagemSPED()
{
    return QStringLiteral(
        "AVISO!\r\r\r    A partir das informações na sua base de dados, a empresa deverá gerar um arquivo digital,\r"
        "informando todos os documentos fiscais e outras informações de interesse dos fiscos federal e\r"
        "estadual, referentes ao período de apuração dos impostos. Este arquivo deverá ser submetido à\r"
        "importação e validação pelo Programa Validador e Assinador (PVA) fornecido pelo Sped.\r\r"
        "    Portanto, verifique as seguintes movimentações antes de gerar o arquivo e mandar para o\r"
        "seu contador:\r\r"
        "- Cadastros de Produtos com informações fiscais preenchidas (CST ICMS, CST PIS, CST COFINS);\r"
        "- Cadastro de Fornecedor (CNPJ, Inscrição Estadual e endereço completo);\r"
        "- Notas Fiscais de Entrada com informações corretas (Natureza de Operação, CFOP, Chave de \r"
        "  Acesso, número da NF, Fornecedor, Especie, Série, AIDF);\r"
        "- Notas Fiscais de Saída com informações corretas.\r\r\r"
        "As informações devem ser geradas e encaminhadas ao contador até o 5º dia útil de cada mês.");
}

void TDM1::TimerSPEDTimer()
{
    ShowTimedMessage(MensagemSPED(), QCoreApplication::applicationName(), 15, nullptr, tmAviso, false);
}

// Needs an open connection for the catalogue, and the datasets must already exist as children of
// this object.
void TDM1::CriaUpdateSQL()
{
    ShowStatusText(QStringLiteral("Carregando Componentes"));
    // The columns catalogue read once for every dataset.
    const TCatalogoColunas catalogo = TCatalogoColunas::Ler(*ZConnection);
    for (TDataSet *ds : Datasets()) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField *f = ds->Fields(i);
            const int label = int(f->DisplayLabel().size());
            // A visible field is widened to fit its label: a label of 9 characters turns a width
            // of 5 into 9, while a width of 12 stays.
            if (f->Visible && f->DisplayWidth < label) {
                f->DisplayWidth = label;
            }
        }
        TFactorySQLUpdate::Create(ds, catalogo);
    }
}

void TDM1::AssignNewIdBeforePost(TDataSet &dataSet)
{
    AssignNewId(dataSet);
}

// A row that already names its manifest is left entirely alone, without a new id. Otherwise the
// manifest comes from the current row of zqManifesto, which must therefore stand on the parent
// when the row is posted.
void TDM1::zqVeiculoTracaoBeforePost(TDataSet &dataSet)
{
    TField *manifesto = dataSet.FieldByName(QStringLiteral("idManifesto"));
    if (!manifesto->IsNull() && !manifesto->AsString().isEmpty()) {
        return;
    }
    manifesto->SetValue(zqManifesto->FieldByName(QStringLiteral("idManifesto"))->Value());
    AssignNewId(dataSet);
}

// Ends a run of retries, so that the next failed post starts with the full allowance.
void TDM1::ResetPrimaryViolation(TDataSet &)
{
    PrimaryViolationCount = 0;
}

// One file per day; year first and zero-padded month and day make the names sort by date.
QString TDM1::PostErrorFileName(const QDate &day)
{
    return LogFolder() + QStringLiteral("PostError ") + day.toString(QStringLiteral("yyyy_MM_dd")) +
           QStringLiteral(".txt");
}

// Logs the failed row first, then decides whether to retry. Leaving action and message as they are
// lets the error stand; a retry sets daRetry and empties the message, including any note about the
// log.
void TDM1::PostError(TDataSet &dataSet, QString &message, TDataAction &action)
{
    // The line reads table, message, then the display text of each field followed by a comma.
    QString line = GetTableFromSQL(dataSet) + QStringLiteral(": ") + message + QStringLiteral(": ");
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField *f = dataSet.Fields(i);
        // A password must never reach a log file in the clear.
        line += (UDM1_CampoSecreto(f->FieldName()) && !f->IsNull() ? QStringLiteral("***") : f->DisplayText()) +
                QLatin1Char(',');
    }
    const QString fileName = PostErrorFileName(QDate::currentDate());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text) ||
        file.write((line + QLatin1Char('\n')).toUtf8()) < 0) {
        // The user still sees why the post failed; that the log could not be written is added.
        message +=
            QStringLiteral("\rTDM1.PostError: \rNão foi possível gravar %1: %2").arg(fileName, file.errorString());
    }
    file.close();

    // Limits the retries in a row. Starting from 0, four duplicates raise the count to 4 and are
    // each retried; the fifth finds 4, resets it to 0 and lets the error through.
    if (PrimaryViolationCount > 3) {
        PrimaryViolationCount = 0;
        return;
    }
    ++PrimaryViolationCount;
    // Only a new row can take a new key; a duplicate on an edit cannot be cured by retrying.
    TField *chave = nullptr;
    if (dataSet.State() == TDataSetState::dsInsert) {
        chave = dataSet.FindField(GetAutoIncField(dataSet));
    }
    // The test does not look at which key was hit, so a duplicate in another unique column is
    // retried too, until the limit above ends it.
    if (message.contains(QLatin1String("SQL Error: Duplicate entry ")) && chave) {
        // Emptied first, so that the null test below shows whether AssignNewId really supplied a
        // key; without one there is no retry.
        chave->Clear();
        AssignNewId(dataSet);
        if (!chave->IsNull()) {
            action = TDataAction::daRetry;
            message.clear();
            return;
        }
    }
    // Reached when nothing is retried, so the next failure counts from zero.
    PrimaryViolationCount = 0;
}
