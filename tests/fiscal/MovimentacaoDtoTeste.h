// The movement tables with the operators, on a schema of their own, and stored movements of
// every kind the table access of the data objects reads: issued, assembled and cancelled
// movements of sales, one without an operator or items, one with an unknown operator, and
// an NF-e with two items whose columns lie partly outside the data objects.
#pragma once

#include "NumeracaoTeste.h"
#include "database/UDefGrupoSistema.h"

namespace MovimentacaoDtoTeste {

// Each test program names its own schema, so that programs running at once never share one.
inline QString Schema(const char *sufixo)
{
    return TestDb::Connection().database.toLower() + QLatin1Char('_') + QLatin1String(sufixo);
}

class Fixture : public FiscalTeste::Fixture
{
protected:
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefAcessoOperadores(db);
        });
    }
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(
            QStringLiteral("INSERT INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES (5, 'ANA', 'ana')"));
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un) VALUES "
                            "(1, 1, 'RACAO', 'KG'), (2, 1, 'COLEIRA', 'UN')"));
        // 100 the NF-e to copy; 101 to 104 the movements of sales 901 to 903; 105 without an
        // operator and without items; 106 with an operator nobody registered.
        Exec(QStringLiteral(
            "INSERT INTO movimentacao (idMovimentacao, idVenda, uuId, stMov, tpNota, modoMov, dtMovimentacao, "
            "hrMovimentacao, dtEmissao, hrEmissao, numNF, idPessoa, nomePessoa, totalBruto, valDesconto, totalLiquido, "
            "idNatOp, idAidf, especie, serie, docProprio, chaveNFe, motivoCancelamento, finNFe, idOperador, numCCe, "
            "textoCCe, troco, valFCP, valFCPST, valFCPSTRet) VALUES "
            "(100, 900, 'uuid-origem', 'E', 'NFe', 'E', '2026-02-01', '08:00:00', '2026-02-01', '08:00:00', 15, 10, "
            "'MARIA', 25.10, 0.10, 25.00, 3, 2, 'NFe', '1', 'N', '35260211222333000181550010000000151000000157', "
            "'motivo antigo', 1, 5, 2, 'correcao', 1.500, 2.00, 3.00, 4.00),"
            "(101, 901, NULL, 'M', 'NFCe', 'S', '2026-03-01', NULL, '2026-03-01', NULL, NULL, NULL, NULL, 0, 0, 0, "
            "NULL, NULL, NULL, NULL, 'S', NULL, NULL, 1, 5, 0, NULL, 0, 0, 0, 0),"
            "(102, 902, NULL, 'C', 'NFCe', 'S', '2026-03-02', NULL, '2026-03-02', NULL, NULL, NULL, NULL, 0, 0, 0, "
            "NULL, NULL, NULL, NULL, 'S', NULL, NULL, 1, 5, 0, NULL, 0, 0, 0, 0),"
            "(103, 903, NULL, 'E', 'VB', 'S', '2026-03-03', NULL, '2026-03-03', NULL, NULL, NULL, NULL, 0, 0, 0, "
            "NULL, NULL, NULL, NULL, 'S', NULL, NULL, 0, 5, 0, NULL, 0, 0, 0, 0),"
            "(104, 903, NULL, 'E', 'VB', 'S', '2026-03-04', NULL, '2026-03-04', NULL, NULL, NULL, NULL, 0, 0, 0, "
            "NULL, NULL, NULL, NULL, 'S', NULL, NULL, 0, 5, 0, NULL, 0, 0, 0, 0),"
            "(105, 904, NULL, 'E', 'NFe', 'S', '2026-03-05', NULL, '2026-03-05', NULL, NULL, NULL, NULL, 0, 0, 0, "
            "NULL, NULL, NULL, NULL, 'S', NULL, NULL, 4, NULL, 0, NULL, 0, 0, 0, 0),"
            "(106, NULL, NULL, 'A', 'NFe', 'E', '2026-03-06', NULL, '2026-03-06', NULL, NULL, NULL, NULL, 0, 0, 0, "
            "NULL, NULL, NULL, NULL, 'S', NULL, NULL, 2, 77, 0, NULL, 0, 0, 0, 0)"));
        Exec(QStringLiteral(
            "INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, codCfop, "
            "cstICMS, infAdicionais, bcFCP, pFCP, vFCP, cancelado) VALUES "
            "(1000, 100, 1, 1, 1.255, 20.00, 25.10, '1102', '00', 'primeiro', 25.10, 2.00, 0.50, 'N'),"
            "(1001, 100, 2, 2, 1, 0, 0, '1102', '00', 'segundo', 0, 0, 0, 'N'),"
            "(1002, 103, 1, 2, 3, 1, 3, '5102', '00', NULL, 0, 0, 0, 'N')"));
        Exec(QStringLiteral("INSERT INTO notas_referenciadas (idMovimentacao, tipo, refNFe) VALUES "
                            "(100, 1, '35260211222333000181550010000000141000000142')"));
    }
    // For tests whose work commits: every row the fixture and the test stored goes, committed.
    void Limpar()
    {
        if (!conexao) {
            return;
        }
        conexao->Rollback();
        Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        for (const char *tabela :
             {"itens", "notas_referenciadas", "movimentacao", "produtos_estoque", "produtos", "acesso_operadores"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(tabela));
        }
        Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
        conexao->Commit();
    }
};

} // namespace MovimentacaoDtoTeste
