// The employees' tables on the private server (persons, operators, bank of hours and the
// accounts) with two employees, 30 and 31, and operator 1; each test's work is rolled back.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoSistema.h"

#include <QString>
#include <gtest/gtest.h>

namespace BancoHorasTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_bancohoras");
}

// The employees' tables on `schema`: persons, operators, the accounts and the bank of hours.
inline void CriarModeloFuncionarios(const QString &schema)
{
    CriarModeloTeste(schema, [](TDB &db) {
        DefConfiguracoes(db);
        DefAcessoOperadores(db);
        DefCidades(db);
        DefPessoas(db);
        DefPessoasKelmora(db);
        DefTipoPg(db);
        DefContasCaixa(db);
        DefContas(db);
        DefBancoHoras(db);
    });
}

class Fixture : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override { CriarModeloFuncionarios(schema()); }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("SET @exec_trigger = 1"));
        for (const char *t : {"banco_horas", "contas", "contas_caixa", "tipo_pg", "pessoas", "acesso_operadores"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        Exec(QStringLiteral("INSERT INTO acesso_operadores (idOperador, nomeExibicao) VALUES (1, 'ADMIN')"));
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo, tpFuncionario, profissao, dtAdmissao) "
                            "VALUES (30, 'ANA PEREIRA', 'F', 'S', 'TOSADORA', '2020-03-01'), "
                            "(31, 'BRUNO COSTA', 'F', 'S', 'VETERINARIO', '2021-07-15'), "
                            "(32, 'CLIENTE', 'F', 'N', NULL, NULL)"));
        Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('BO', 'BOLETO', 15)"));
        Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, "
                            "tpTransferencia) VALUES ('2.01', 'SALARIOS', 'L', 'D', 0)"));
        Exec(QStringLiteral("SET @exec_trigger = NULL"));
    }
};

} // namespace BancoHorasTeste
