// What the user-control tests share: the access tables created through the schema model on the
// test program's database, emptied before each test; a user control on a connection of its
// own; mails caught instead of sent; and, after each test, the check that no password typed in
// it is found in clear in any text column of the database or in the Log folder.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "database/UDB.h"
#include "database/UDefGrupoSistema.h"
#include "shell/UUserControl.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class UserControlTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        CriarTabelas();
        for (const char *t : {"acesso_logados", "acesso_menu", "acesso_menuex", "logs", "acesso_operadores"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'EMAIL'"));
        presenter = &ScriptedPresenter::Install();
        conexao = MakeTestConexao();
        conexao->Database = Schema();
        conexao->Connect();
        uc = std::make_unique<TUserControl>(*conexao, QStringLiteral("ZUVO"));
        uc->SetEnviaEmail([this](const TMensagemEmail &m) {
            emails << m;
            if (AoEnviar) {
                AoEnviar(m);
            }
            TReturnBoolean r;
            r.HasError = false;
            r.Value = true;
            return r;
        });
        SetUserControlAtual(uc.get());
        TUserControl::LimparCatalogoExtras();
    }

    void TearDown() override
    {
        if (!TestDb::Available()) {
            return;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        uc.reset();
        ConfereSemSenhaEmClaro();
        TUserControl::LimparCatalogoExtras();
    }

    // Registers a password the test types, so that the final check looks for it.
    QString Senha(const QString &s)
    {
        senhas << s;
        return s;
    }

    // The first administrator, logged in.
    int Admin(const QString &login = QStringLiteral("ADMIN"), const QString &senha = QStringLiteral("Adm!n#Pass-77"))
    {
        const TReturnInteger r = uc->CriarPrimeiroAdministrador(QStringLiteral("Administrador"), login,
                                                                QStringLiteral("admin@loja.test"), Senha(senha));
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        return r.Value;
    }

    // An operator saved by the logged-in administrator.
    int Operador(const QString &login, const QString &senha, int perfil = 0, bool master = false)
    {
        TOperador op;
        op.nomeExibicao = QStringLiteral("Operador ") + login;
        op.login = login;
        op.email = login.toLower() + QStringLiteral("@loja.test");
        op.idGrupoOperadores = perfil;
        op.master = master;
        const TReturnInteger r = uc->SalvarOperador(op, Senha(senha));
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        return r.Value;
    }

    static void TearDownTestSuite()
    {
        if (TestDb::Available() && criadas) {
            QSqlDatabase::removeDatabase(QStringLiteral("usercontrol_aux"));
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Schema()));
            criadas = false;
        }
    }

    // The schema of these tests (the schema driver works on lower-case names).
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_uc"); }
    // A connection of its own on that schema, auto-commit: what another workstation sees.
    static QSqlDatabase Aux() { return TestDb::SchemaConnection(QStringLiteral("usercontrol_aux"), Schema()); }
    static void Exec(const QString &sql) { TestDb::ExecOn(Aux(), sql); }

    // A profile saved by the logged-in administrator.
    int Perfil(const QString &nome)
    {
        TOperador p;
        p.tipo = QStringLiteral("P");
        p.nomeExibicao = nome;
        const TReturnInteger r = uc->SalvarOperador(p, QString());
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        return r.Value;
    }

    QVariant Valor(const QString &sql)
    {
        QSqlQuery q(Aux());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    int Contagem(const QString &sql) { return Valor(sql).toInt(); }

    // The code mailed in the last reset notice.
    QString CodigoDoEmail() const
    {
        if (emails.isEmpty()) {
            return {};
        }
        return QRegularExpression(QStringLiteral("redefinir a senha: ([A-Z0-9]+)"))
            .match(emails.last().texto)
            .captured(1);
    }

    QTemporaryDir home;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> conexao;
    std::unique_ptr<TUserControl> uc;
    QList<TMensagemEmail> emails;
    std::function<void(const TMensagemEmail &)> AoEnviar;
    QStringList senhas;
    QStringList codigos; // mailed reset codes: mailed by design, never stored in clear

private:
    static inline bool criadas = false;

    static void CriarTabelas()
    {
        if (criadas) {
            return;
        }
        TDB db;
        PrepararModeloTeste(db, Schema());
        DefAcessoOperadores(db);
        DefAcessoMenu(db);
        DefAcessoMenuEx(db);
        DefAcessoLogados(db);
        DefLogs(db);
        DefConfiguracoes(db);
        db.CriarDB();
        criadas = true;
    }

    void ConfereSemSenhaEmClaro()
    {
        QStringList segredos = senhas + codigos;
        segredos.removeAll(QString()); // an empty text is found everywhere and is no secret
        if (segredos.isEmpty()) {
            return;
        }
        QSqlQuery colunas(Aux());
        ASSERT_TRUE(colunas.exec(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                                                "TABLE_SCHEMA = DATABASE() AND DATA_TYPE IN ('varchar', 'char', "
                                                "'text', 'mediumtext', 'longtext', 'tinytext')")));
        int colunasVistas = 0;
        while (colunas.next()) {
            ++colunasVistas;
            const QString tabela = colunas.value(0).toString();
            const QString coluna = colunas.value(1).toString();
            for (const QString &s : segredos) {
                QSqlQuery q(Aux());
                ASSERT_TRUE(q.prepare(
                    QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE INSTR(`%2`, ?) > 0").arg(tabela, coluna)));
                q.addBindValue(s);
                ASSERT_TRUE(q.exec());
                ASSERT_TRUE(q.next());
                EXPECT_EQ(0, q.value(0).toInt())
                    << "password in clear in " << tabela.toStdString() << "." << coluna.toStdString();
            }
        }
        EXPECT_GT(colunasVistas, 10);
        QDirIterator it(home.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray conteudo = f.readAll();
            for (const QString &s : segredos) {
                EXPECT_FALSE(conteudo.contains(s.toUtf8())) << "password in clear in " << f.fileName().toStdString();
            }
        }
        for (const TMensagemEmail &m : emails) {
            for (const QString &s : senhas) {
                if (s.isEmpty()) {
                    continue;
                }
                EXPECT_FALSE(m.texto.contains(s) || m.assunto.contains(s)) << "password mailed in clear";
            }
        }
    }
};
