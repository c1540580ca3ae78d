// The fixture of the boleto tests: the whole schema on the private server, migrated once per
// program, with bank accounts of every kind, payers with valid, invalid and missing CPF/CNPJ
// (one an alphanumeric CNPJ), accounts with histories and itemised lines, and a sale's
// receivables; the settings table starts empty in each test.
#pragma once

#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "database/UDefZUVO.h"
#include "finance/UEmissaoBoleto.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace BoletoTeste {

inline const QDateTime Agora(QDate(2026, 3, 2), QTime(9, 30, 0));

class Fixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!CriarBaseDaSuite(home, schema, QStringLiteral("_bol"))) {
            return;
        }
    }
    static void TearDownTestSuite()
    {
        RemoverBaseDaSuite(schema);
        home.reset();
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        conexao = MakeTestConexao();
        conexao->Database = schema;
        conexao->Connect();
        auto p = std::make_unique<ScriptedPresenter>();
        presenter = p.get();
        SetMessagePresenter(std::move(p));
        for (const char *sql : {
                 "DELETE FROM descriminacao", "DELETE FROM contas", "DELETE FROM movimentacao",
                 "DELETE FROM caixas", "DELETE FROM pessoas", "DELETE FROM configuracoes", "DELETE FROM remessas_boleto",
                 "INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'São Paulo')",
                 "INSERT IGNORE INTO tipo_pg (codTipoPg, descricao, parcelado) VALUES ('BO', 'BOLETO', 'N')",
                 "INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao, tipo) VALUES ('1.01', 'VENDAS', 'L')",
                 "INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, codCidade, bairro, logradouro, numero, cep) VALUES "
                 "(1, 'Maria da Silva', '529.982.247-25', '3550308', 'Centro', 'Rua das Flores', '10', '01001-000'), "
                 "(2, 'Empresa Nova Ltda', '12.abc.345/01de-35', '3550308', 'Sé', 'Praça da Sé', '1', '01001000'), "
                 "(3, 'Cliente Errado', '111.111.111-12', '3550308', '', '', '', ''), "
                 "(4, 'Cliente Sem Documento', NULL, '3550308', '', '', '', '')",
                 "INSERT INTO caixas (idCaixa, tipo, descricao, codBanco, layout, agencia, conta, codigoCedente, "
                 "convenio, carteira, modalidade, aceite, obsDoBoleto, razaoSocial, cnpj, uf, cidade, bairro, "
                 "logradouro, numero) VALUES "
                 "(1, 'B', 'BRADESCO', '237', 0, '1234-5', '0012345-6', '4567890', '', '09', '', 'S', "
                 "'Não receber após 30 dias', 'Pet Feliz Ltda', '11.222.333/0001-81', 'SP', 'São Paulo', 'Centro', "
                 "'Rua A', '100'), "
                 "(2, 'B', 'CAIXA', '104', 1, '1234', '00012345', '123456', '', '', '', 'N', NULL, 'Pet Feliz Ltda', "
                 "'11.222.333/0001-81', 'SP', 'São Paulo', 'Centro', 'Rua A', '100'), "
                 "(3, 'B', 'NORDESTE', '4', 0, '1234-5', '12345-6', '1', '', '21', '', 'N', NULL, 'Pet Feliz Ltda', "
                 "'11.222.333/0001-81', 'SP', 'São Paulo', 'Centro', 'Rua A', '100'), "
                 "(4, 'B', 'HSBC', '399', 0, '1234-5', '12345-6', '1', '', '00', '', 'N', NULL, 'Pet Feliz Ltda', "
                 "'11.222.333/0001-81', 'SP', 'São Paulo', 'Centro', 'Rua A', '100'), "
                 "(5, 'B', 'CAIXA SICOB', '104', 0, '1234', '12345', '1', '', '', '', 'N', NULL, 'Pet Feliz Ltda', "
                 "'11.222.333/0001-81', 'SP', 'São Paulo', 'Centro', 'Rua A', '100'), "
                 "(6, 'B', 'CAMINHO', '../237', 0, '1234-5', '0012345-6', '1', '', '09', '', 'N', NULL, 'Pet Feliz', "
                 "'11.222.333/0001-81', 'SP', 'São Paulo', 'Centro', 'Rua A', '100'), "
                 "(7, 'C', 'CAIXA BALCAO', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                 "NULL, NULL, NULL, NULL, NULL)",
                 "INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idPessoa, parcela, qtdeParcelas, "
                 "historico, codContasCaixa, idCaixa, dtLancamento, dtVencimento, valor, codTipoPg, dtUltimaAlteracao) "
                 "VALUES "
                 "(101, '-', 'C', 'A', NULL, 1, 1, 1, 'COMPETENCIA: 03/2024', '1.01', 7, '2026-03-01 10:00:00', "
                 "'2026-03-16', 150.00, 'BO', NOW()), "
                 "(102, '-', 'C', 'A', NULL, 2, 1, 1, 'Mensalidade competencia: 04/2024', '1.01', 7, "
                 "'2026-03-01 10:00:00', '2026-04-16', 80.50, 'BO', NOW()), "
                 "(103, '-', 'C', 'A', NULL, 3, 1, 1, NULL, '1.01', 7, '2026-03-01 10:00:00', '2026-04-16', 10.00, "
                 "'BO', NOW()), "
                 "(104, '-', 'C', 'A', NULL, 4, 1, 1, NULL, '1.01', 7, '2026-03-01 10:00:00', '2026-04-16', 10.00, "
                 "'BO', NOW()), "
                 "(105, 'MOV', 'C', 'A', 500, 1, 1, 2, 'Venda 77', '1.01', 7, '2026-03-01 10:00:00', '2026-04-01', "
                 "50.00, 'BO', NOW()), "
                 "(106, 'MOV', 'C', 'A', 500, 1, 2, 2, 'Venda 77', '1.01', 7, '2026-03-01 10:00:00', '2026-05-01', "
                 "50.00, 'BO', NOW()), "
                 "(107, 'MOV', 'C', 'C', 500, 1, 2, 2, 'Venda 77', '1.01', 7, '2026-03-01 10:00:00', '2026-05-01', "
                 "50.00, 'BO', NOW())",
                 "INSERT INTO descriminacao (idConta, idItem, nome, qtde, valUn, vTotal) VALUES "
                 "(101, 1, 'Banho e tosa', 2, 50, 100), (101, 2, 'Consulta veterinária', 1, 50, 50)",
             }) {
            Exec(QString::fromUtf8(sql));
        }
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, idVenda, stMov, tpNota, modoMov, dtMovimentacao, "
                            "dtEmissao) VALUES (500, 77, 'E', '-', 'S', '2026-03-01', '2026-03-01')"));
        conexao->Commit();
        pasta = std::make_unique<QTemporaryDir>();
    }
    void TearDown() override
    {
        SetMessagePresenter(nullptr);
        if (conexao && conexao->Connected()) {
            conexao->Rollback();
        }
    }

    void Exec(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QVariant Valor(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    QString Config(const char *chave)
    {
        return Valor(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'InfoGeral' AND chave = '%1'")
                         .arg(QLatin1String(chave)))
            .toString();
    }
    std::unique_ptr<TEmissaoBoleto> Emissao(const QString &banco, const QString &ids)
    {
        auto e = std::make_unique<TEmissaoBoleto>(*conexao);
        e->Caption = QStringLiteral("Único de Boleto");
        e->BancoItem = banco;
        e->IDs = ids;
        e->Agora = [] { return Agora; };
        e->Imprimir = [this](const TEmissaoBoleto &x) { impressos = x.Titulos.size(); };
        return e;
    }
    int Marcadas(int idCaixa)
    {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM contas WHERE idBancoBoleto = %1").arg(idCaixa)).toInt();
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    static inline QString schema;
    std::unique_ptr<TConexao> conexao;
    std::unique_ptr<QTemporaryDir> pasta;
    ScriptedPresenter *presenter = nullptr;
    int impressos = -1;
};

} // namespace BoletoTeste
