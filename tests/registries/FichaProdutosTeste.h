// The tables of the product record screen built from the system's own definitions on a schema
// of the test program (products with their groups, brands, stock rows, extra barcodes,
// pictures, composition, prices and price tables, supplier codes with the persons, and the
// fiscal catalogues: NCM, CEST, tax rules, CFOP, natures, CNAE, CPS, ANP codes), and the rows
// each test starts from.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoServicos.h"
#include "database/UDefGrupoSistema.h"

#include <QString>

namespace FichaProdutosTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_fprod");
}

// A table of the schema, as another workstation names it.
inline QString T(const char *tabela)
{
    return QStringLiteral("`%1`.`%2`").arg(Schema(), QLatin1String(tabela));
}

// Once per program.
inline void CriarTabelas()
{
    CriarModeloTeste(Schema(), [](TDB &db) {
        DefConfiguracoes(db);
        DefPaises(db);
        DefCidades(db);
        DefClassificacao(db);
        DefPessoas(db);
        DefPessoasKelmora(db);
        DefNatOp(db);
        DefCfops(db);
        DefNcm(db);
        DefCest(db);
        DefCnaes(db);
        DefCps(db);
        DefSimp(db);
        DefNatReceita(db);
        DefImpostos(db);
        DefCategorias(db);
        DefGrupoProduto(db);
        DefMarcas(db);
        DefProdutos(db);
        DefProdutosPet(db);
        DefProdutosBarras(db);
        DefProdutosEstoque(db);
        DefProdutosImagem(db);
        DefComposicao(db);
        DefTabelaPrecos(db);
        DefPrecos(db);
        DefFornecedorProdutos(db);
    });
}

// The rows each test starts from, on the helper's own (auto-commit) connection: groups 1 goods
// ("P"), 2 a service ("S") and 3 fuel ("C"), one brand, two price tables, the NCM 12345678 with
// a CEST row under its first four digits, the NCM 99990000 without one, and none of the
// settings the tests set.
inline void Reiniciar()
{
    for (const char *t : {"fornecedor_produtos", "precos", "tabela_precos", "composicao", "produtos_imagem",
                          "produtos_barras", "produtos_estoque", "produtos", "marcas", "impostos", "cest", "ncm",
                          "cfops", "nat_op", "nat_receita", "cnaes", "cps", "simp", "pessoas"}) {
        TestDb::Exec(QStringLiteral("DELETE FROM ") + T(t));
    }
    TestDb::Exec(QStringLiteral("DELETE FROM ") + T("grupo_produtos") + QStringLiteral(" WHERE idgrupoProduto > 1"));
    TestDb::Exec(QStringLiteral("DELETE FROM ") + T("configuracoes") +
                 QStringLiteral(" WHERE grupo IN ('INFOGERAL', 'NFCE')"));
    const auto inserir = [](const char *tabela, const char *resto) {
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T(tabela) + QLatin1Char(' ') + QString::fromUtf8(resto));
    };
    inserir("grupo_produtos", "(idgrupoProduto, descricao, tipo) VALUES (2, 'BANHO', 'S'), (3, 'COMBUSTIVEL', 'C')");
    inserir("marcas", "(idMarca, descricao) VALUES (1, 'MARCA UM')");
    inserir("tabela_precos", "(idTabelaPreco, nome) VALUES (1, 'ATACADO'), (2, 'VAREJO')");
    inserir("ncm", "(codNcm, descricao) VALUES ('12345678', 'RACAO'), ('99990000', 'OUTROS')");
    inserir("cest", "(codNcm, codCest, descricao) VALUES ('1234', '0100100', 'RACAO ST')");
    inserir("nat_op", "(idNatOp, descricao, tipo) VALUES (1, 'VENDA', 'S')");
    inserir("cfops", "(codCfop, idNatOp, descricao) VALUES ('5102', 1, 'VENDA DE MERCADORIA'), "
                     "('1102', 1, 'COMPRA PARA COMERCIALIZACAO')");
}

} // namespace FichaProdutosTeste
