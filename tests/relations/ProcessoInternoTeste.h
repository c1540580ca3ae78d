// The internal processes' schema on the private server (operators, sectors and their links,
// customers, processes with items, history and files) and three operators, two sectors, from
// which each test starts.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProcessos.h"
#include "database/UDefGrupoSistema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

inline void CriarModeloProcessos(const QString &schema)
{
    CriarModeloTeste(schema, [](TDB &db) {
        DefConfiguracoes(db);
        DefAcessoOperadores(db);
        DefCidades(db);
        DefPessoas(db);
        DefSetores(db);
        DefSetoresPorOperador(db);
        DefProcessos(db);
        DefProcessosBase(db);
        DefProcessosItens(db);
        DefProcessosHistorico(db);
        DefArquivos(db);
    });
}

// Operators 1 ANA and 2 BRUNO (active, sector 10 ATENDIMENTO; BRUNO also in 20 CLINICA), 3 CARLA
// (inactive, in 20), 4 DANI (active, in 10 but not taking part in processes); customer 50.
class ProcessoInternoFixture : public SchemaFixture
{
protected:
    virtual QString sufixo() const = 0;
    QString schema() const override { return TestDb::Connection().database.toLower() + sufixo(); }
    void prepare() override { CriarModeloProcessos(schema()); }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        for (const char *t : {"arquivos", "processos_historico", "processos_itens", "processos", "processos_base",
                              "setores_por_operador", "setores", "acesso_operadores", "pessoas"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
        Exec(QStringLiteral("INSERT INTO acesso_operadores (idOperador, login, nomeExibicao, tipo, status) VALUES "
                            "(1, 'ana', 'Ana', 'U', 0), (2, 'bruno', 'Bruno', 'U', 0), (3, 'carla', 'Carla', 'U', 1), "
                            "(4, 'dani', 'Dani', 'U', 0)"));
        Exec(QStringLiteral("INSERT INTO setores (idSetor, nome) VALUES (10, 'ATENDIMENTO'), (20, 'CLINICA'), "
                            "(30, 'VAZIO')"));
        Exec(QStringLiteral("INSERT INTO setores_por_operador (idOperador, idSetor, processos) VALUES "
                            "(1, 10, 1), (2, 10, 1), (2, 20, 1), (3, 20, 1), (4, 10, 0)"));
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (50, 'CLIENTE UM', 'S')"));
        conexao->Commit();
    }

    QVariant Valor(const QString &sql, qint64 id = 0)
    {
        QSqlQuery q(conexao->Db());
        q.prepare(sql);
        if (sql.contains(QLatin1String(":id"))) {
            q.bindValue(QStringLiteral(":id"), id);
        }
        EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    // A process of `dono` created by operator 1, opened `diasAtras` days ago at 09:30, with items of
    // these deadlines (open).
    qint64 Processo(qint64 dono, int diasAtras, const QList<int> &prasos, qint64 idCliente = 0)
    {
        QSqlQuery q(conexao->Db());
        q.prepare(QStringLiteral("INSERT INTO processos (idCriador, idCliente, idProprietario, descricao) VALUES "
                                 "(1, :cli, :dono, 'TAREFA')"));
        q.bindValue(QStringLiteral(":cli"), idCliente > 0 ? QVariant(idCliente) : QVariant(QMetaType(QMetaType::Int)));
        q.bindValue(QStringLiteral(":dono"), dono);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        const qint64 id = q.lastInsertId().toLongLong();
        Historico(id, 1, QStringLiteral("DATE(NOW()) - INTERVAL %1 DAY + INTERVAL '09:30' HOUR_MINUTE").arg(diasAtras));
        int n = 0;
        for (const int p : prasos) {
            Exec(QStringLiteral("INSERT INTO processos_itens (idProcesso, idItem, descricao, praso) VALUES (%1, %2, "
                                "'ITEM', %3)")
                     .arg(id)
                     .arg(++n)
                     .arg(p));
        }
        return id;
    }
    void Historico(qint64 id, int status, const QString &momento)
    {
        Exec(QStringLiteral("INSERT INTO processos_historico (idProcesso, idOperador, dtHrRegistro, status) VALUES "
                            "(%1, 1, %2, %3)")
                 .arg(id)
                 .arg(momento)
                 .arg(status));
    }
};
