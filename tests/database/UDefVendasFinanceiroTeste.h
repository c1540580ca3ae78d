// Shared by the tests of the sales and finance groups: a model of both groups with the groups
// and tables they point to, and reads of the catalogue that they both make.
#pragma once

#include "UDefGrupoTeste.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoVendas.h"

#include <initializer_list>

// Stand-ins for the clinic's tables, of a group not yet in this branch, that the sale items
// point to: only their keys.
inline void DefDependenciasVendasFinanceiro(TDB &db)
{
    struct Mestre
    {
        const char *tabela;
        const char *chave;
        TTipo tipo;
    };
    const Mestre mestres[] = {
        {"pets", "idPet", tpInteger},         {"sinais_vitais", "idSinalVital", tpInteger},
        {"leitos", "idLeito", tpInteger},     {"receituario_pet", "idReceituarioPet", tpInteger},
        {"amostras", "idAmostra", tpInteger},
    };
    for (const Mestre &m : mestres) {
        db.AddTabela(
            TTabela{.Nome = m.tabela,
                    .Versao = 1,
                    .Campos = {{m.chave, m.tipo, 0, 0, AutoInc, Unsigned, "", PK}, {"nome", tpString, 20, 0, Nulo}}});
    }
}

class UDefVendasFinanceiroTest : public UDefGrupoTeste
{
protected:
    using UDefGrupoTeste::Migrar;

    std::unique_ptr<TDB> Modelo(bool sincronizar = false)
    {
        return UDefGrupoTeste::Modelo({DefGrupoSistema, DefGrupoEmpresa, DefGrupoPessoas, DefGrupoProdutos,
                                       DefGrupoEstoque, DefGrupoMovimentacao, DefGrupoVendas, DefGrupoFinanceiro,
                                       DefProcessosHistoricoMinima, DefDependenciasVendasFinanceiro},
                                      sincronizar);
    }
    void Migrar() { Migrar(*Modelo()); }

    // Runs a statement in which %1 stands for the database; true when the server took it.
    bool Executa(const QString &sql)
    {
        QSqlQuery q(TestDb::Database());
        return q.exec(comSchema(sql));
    }

    // "type nullable default extra" of one column, as the catalogue shows it.
    QString Coluna(const QString &tabela, const QString &coluna)
    {
        return Texto(QStringLiteral("SELECT CONCAT_WS(' ', COLUMN_TYPE, IS_NULLABLE, IFNULL(COLUMN_DEFAULT, '-'), "
                                    "NULLIF(EXTRA, '')) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                                    "AND TABLE_NAME = '") +
                     tabela + QStringLiteral("' AND COLUMN_NAME = '") + coluna + QLatin1Char('\''));
    }

    QString ChavePrimaria(const QString &tabela)
    {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                    "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '") +
                     tabela + QStringLiteral("' AND INDEX_NAME = 'PRIMARY'"));
    }

    // "master detail>master on-delete on-update" of a foreign key.
    QString Chave(const QString &tabela, const QString &nome)
    {
        return Texto(QStringLiteral("SELECT CONCAT(r.REFERENCED_TABLE_NAME, ' ', k.COLUMN_NAME, '>', "
                                    "k.REFERENCED_COLUMN_NAME, ' ', r.DELETE_RULE, ' ', r.UPDATE_RULE) "
                                    "FROM information_schema.REFERENTIAL_CONSTRAINTS r "
                                    "JOIN information_schema.KEY_COLUMN_USAGE k ON k.CONSTRAINT_SCHEMA = "
                                    "r.CONSTRAINT_SCHEMA AND k.CONSTRAINT_NAME = r.CONSTRAINT_NAME AND "
                                    "k.TABLE_NAME = r.TABLE_NAME WHERE r.CONSTRAINT_SCHEMA = '%1' AND "
                                    "r.TABLE_NAME = '") +
                     tabela + QStringLiteral("' AND r.CONSTRAINT_NAME = '") + nome + QLatin1Char('\''));
    }

    // The columns of model tables, in order, and their key columns, as the catalogue lists them;
    // returns the sum of the tables' versions.
    int ConfereTabelas(TDB &modelo, const QStringList &tabelas)
    {
        int versoes = 0;
        for (const QString &nome : tabelas) {
            const TTabela *t = modelo.Tabela(nome);
            if (!t) {
                ADD_FAILURE() << nome.toStdString() << " is not in the model";
                continue;
            }
            versoes += t->Versao;
            QStringList campos;
            for (const TCampo &c : t->Campos) {
                campos << c.Nome;
            }
            EXPECT_EQ(campos.join(QLatin1Char(',')),
                      Texto("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM "
                            "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '" +
                            nome + "'"))
                << nome.toStdString();
            EXPECT_EQ(t->CamposChave().join(QLatin1Char(',')), ChavePrimaria(nome)) << nome.toStdString();
        }
        return versoes;
    }

    // One expected text about a column or a key of a table.
    struct TEsperado
    {
        const char *tabela;
        const char *nome;
        const char *esperado;
    };
    void ConfereTipos(std::initializer_list<TEsperado> casos)
    {
        for (const TEsperado &c : casos) {
            EXPECT_EQ(QString::fromUtf8(c.esperado), Coluna(c.tabela, c.nome)) << c.tabela << "." << c.nome;
        }
    }
    void ConfereChaves(std::initializer_list<TEsperado> casos)
    {
        for (const TEsperado &c : casos) {
            EXPECT_EQ(QString::fromUtf8(c.esperado), Chave(c.tabela, c.nome)) << c.nome;
        }
    }

    // A statement that the server takes or refuses, and what a query then answers.
    struct TPasso
    {
        const char *sql;
        bool aceito;
        const char *consulta;
        const char *esperado;
    };
    void ConferePassos(std::initializer_list<TPasso> passos)
    {
        for (const TPasso &p : passos) {
            EXPECT_EQ(p.aceito, Executa(QString::fromUtf8(p.sql))) << p.sql;
            EXPECT_EQ(QString::fromUtf8(p.esperado), Texto(QString::fromUtf8(p.consulta))) << p.sql;
        }
    }

    struct TConsulta
    {
        const char *consulta;
        const char *esperado;
    };
    void ConfereConsultas(std::initializer_list<TConsulta> consultas)
    {
        for (const TConsulta &c : consultas) {
            EXPECT_EQ(QString::fromUtf8(c.esperado), Texto(QString::fromUtf8(c.consulta))) << c.consulta;
        }
    }

    void ExecTodos(std::initializer_list<const char *> sqls)
    {
        for (const char *sql : sqls) {
            Exec(QString::fromUtf8(sql));
        }
    }
};
