// The tables of the sale contract built from the system's own definitions on a schema of the
// test program, with a sale of 150,00 to a customer of Campinas, the company, and three
// receivables (one paid, one open, one of another sale); each test's work is rolled back.
#pragma once

#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "VendaTeste.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoProcessos.h"
#include "sales/ContratoVenda.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace ContratoTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_contrato");
}

class Fixture : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            VendaTeste::DefinirTabelas(db);
            DefEmpresa(db);
            DefMalaDireta(db);
            DefContasCaixa(db);
            DefContas(db);
        });
    }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("SET @exec_trigger = 1"));
        for (const char *t : {"contas", "movimentacao", "vendas", "tipo_pg", "contas_caixa", "configuracoes",
                              "mala_direta", "empresa", "pessoas", "cidades"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        Exec(QStringLiteral("INSERT INTO cidades (codCidade, uf, cidade) VALUES ('3509502', 'SP', 'Campinas')"));
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, rgIe, tipo, codCidade, bairro, "
                            "logradouro, numero, cep, tel, cel) VALUES (20, 'MARIA SILVA', '52998224725', '123', 'F', "
                            "'3509502', 'Centro', 'Rua A', '45', '13000-000', '1932321000', '19999990000')"));
        Exec(QStringLiteral("INSERT INTO empresa (razaoSocial, nomeFantasia, cnpj, ie, uf, cidade, email, homePage) VALUES "
                            "('PET SHOP AMIGO LTDA', 'AMIGO', '12345678000195', '111', 'SP', 'Campinas', 'a@b.c', 'www.x.y')"));
        Exec(QStringLiteral("INSERT INTO vendas (idVenda, idCliente, razaoSocial, dtVenda, vTotal) VALUES "
                            "(123, 20, 'MARIA SILVA', '2024-02-05', 150.00)"));
        Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('BO', 'BOLETO', 15)"));
        Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, "
                            "tpTransferencia) VALUES ('1.01', 'RECEBIMENTOS', 'L', 'C', 0)"));
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, idVenda, tpNota, stMov, dtMovimentacao, "
                            "dtEmissao) VALUES (900, 123, 'NFCe', 'E', '2024-02-05', '2024-02-05'), "
                            "(901, 124, 'NFCe', 'E', '2024-02-05', '2024-02-05')"));
        Exec(QStringLiteral(
            "INSERT INTO contas (idConta, tpOrigem, idOrigem, tipo, status, parcela, qtdeParcelas, idCaixa, "
            "dtLancamento, dtVencimento, dtBaixa, valor, valBaixa, codTipoPg, codContasCaixa) VALUES "
            "(7, 'MOV', 900, 'C', 'P', 1, 2, 1, '2024-02-05', '2024-03-05', '2024-03-05 10:00:00', 75, 75, 'BO', "
            "'1.01'), "
            "(8, 'MOV', 900, 'C', 'A', 2, 2, 1, '2024-02-05', '2024-04-05', NULL, 75, 0, 'BO', '1.01'), "
            "(9, 'MOV', 901, 'C', 'A', 1, 1, 1, '2024-02-05', '2024-04-05', NULL, 99, 0, 'BO', '1.01')"));
        Exec(QStringLiteral("SET @exec_trigger = NULL"));
    }
    QString Valor(const TDadosContrato &d, const QString &nome)
    {
        for (const auto &p : d.Valores) {
            if (p.first == nome) {
                return p.second;
            }
        }
        return QStringLiteral("<none>");
    }
};

} // namespace ContratoTeste
