// The program's start: the data module and its start check, then the main window. Until the
// application shell is in place the main window is a placeholder.
#include "core/UConexao.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"

#include "core/Exception.h"
#include "core/UDataSet.h"

#include <QApplication>
#include <QMainWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace {

// Stands in for the database definition driver until it is wired: it creates only what the
// start check itself writes (the database and its settings table, as the schema defines them),
// on a connection of its own, so that the program starts on an empty server.
class TDefinicaoProvisoria : public ISchemaStart
{
public:
    explicit TDefinicaoProvisoria(const TConexao &conexao)
        : m_host(conexao.HostName), m_port(conexao.Port), m_user(conexao.User), m_password(conexao.Password),
          m_socket(conexao.Socket), m_database(conexao.Database)
    {
    }
    int VersaoBDPrograma() const override { return 0; }
    void CriarBD() override
    {
        if (!NomeBancoValido(m_database)) {
            throw Exception(QStringLiteral("TDefinicaoProvisoria.CriarBD: \rNome de banco inválido."));
        }
        TConexao c;
        c.HostName = m_host;
        c.Port = m_port;
        c.User = m_user;
        c.Password = m_password;
        c.Socket = m_socket;
        c.Connect();
        const QString db = QLatin1Char('`') + m_database + QLatin1Char('`');
        const QStringList statements = {
            QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS ") + db +
                QStringLiteral(".configuracoes (grupo VARCHAR(50) NOT NULL, chave VARCHAR(50) NOT NULL, "
                               "valor VARCHAR(500) NOT NULL, PRIMARY KEY (grupo, chave))")};
        QSqlQuery q(c.Db());
        for (const QString &s : statements) {
            if (!q.exec(s)) {
                throw Exception(SQLErrorText(q.lastError()));
            }
        }
    }

private:
    QString m_host;
    int m_port;
    QString m_user;
    QString m_password;
    QString m_socket;
    QString m_database;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmora"));
    QApplication::setApplicationVersion(QStringLiteral(KELMORA_VERSION));

    TDM1 dm;
    // The database definition driver and the update lock are not wired yet: a provisional
    // definition and the data module's own "lock always free" seam stand in.
    dm.CriarDefinicaoBD = [](TConexao &conexao, bool) { return std::make_unique<TDefinicaoProvisoria>(conexao); };
    dm.ObterControleCaixa = [](TConexao &conexao) { TControleCaixa::GetInstance(&conexao); };
    dm.ChkBanco();
    if (!StartupOk) {
        return 1;
    }
    dm.CriaUpdateSQL();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelmora"));
    window.showMaximized();
    const int rc = app.exec();
    TControleCaixa::DeleteInstance();
    return rc;
}
