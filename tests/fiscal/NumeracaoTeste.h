// The tables of numbered fiscal movements built from the system's own definitions on a schema
// of the test program: those of FiscalTeste (settings with getId, persons, products with their
// stock) with compositions, authorisations, natures, CFOPs and the movement tables with their
// stock triggers; a fixture whose work each test rolls back, with the server's date fixed for
// the session.
#pragma once

#include "FiscalTeste.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoProdutos.h"

#include <QString>

namespace NumeracaoTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_num");
}

// The definitions of those tables, for schemas that add their own.
inline void DefinirTabelas(TDB &db)
{
    FiscalTeste::DefinirTabelas(db);
    DefAidfs(db);
    DefNatOp(db);
    DefCfops(db);
    DefGrupoMovimentacao(db);
}

inline void CriarTabelas(const QString &schema = Schema())
{
    CriarModeloTeste(schema, DefinirTabelas);
}

class Fixture : public FiscalTeste::Fixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override { CriarTabelas(); }
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (conexao) {
            Exec(QStringLiteral("SET TIMESTAMP = UNIX_TIMESTAMP('2026-03-10 12:00:00')"));
        }
    }
};

} // namespace NumeracaoTeste
