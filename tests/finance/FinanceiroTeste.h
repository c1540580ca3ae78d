// What the tests of the accounts dialogs share: the program's start on a schema of its own (the
// real migration, the data module's shared datasets and the register controller), the shop's
// record, a customer and a supplier with their city, two registers (the first open for the
// logged-in operator), payment types and cash-chart accounts of each kind, a second connection
// that plays another workstation, and helpers that write accounts and credit.
#pragma once

#include "ProgramaCaixaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Currency.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "database/UDM1Ligacoes.h"
#include "devices/UControleCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <utility>
#include <gtest/gtest.h>
#include "ImpressaoQt.h"

namespace FinanceiroTeste {

constexpr int Operador = 1;
constexpr int OperadorSemCaixa = 3;
constexpr int Cliente = 20;
constexpr int Fornecedor = 21;

struct SufixoFinanceiro
{
    static constexpr const char *Nome = "_fin_ui";
};

class Fixture : public TProgramaCaixaFixture<SufixoFinanceiro>
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(StartupOk) << "the start check failed";
        presenter = &ScriptedPresenter::Install();
        IdCaixaAtual = 1;
        IdOperadorLogado = QString::number(Operador);
        for (const char *t : {"comissoes", "livro_caixa", "diferenca", "contas", "entrada_operadores", "operador_caixa",
                              "retornos_bancarios"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral("DELETE FROM tipo_pg"));
        Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1), "
                            "('02', 'CHEQUE', 2)"));
        Exec(QStringLiteral("REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA BALCAO'), "
                            "(2, 'C', 'CAIXA DOIS')"));
        Exec(QStringLiteral("REPLACE INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES "
                            "(1, 'Maria', 'maria'), (3, 'Sem Caixa', 'semcaixa')"));
        Exec(QStringLiteral("INSERT INTO operador_caixa (idOperador, idCaixa) VALUES (1, 1)"));
        Exec(QStringLiteral("INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('9999901', 'SP', 'Campinas')"));
        Exec(QStringLiteral(
            "REPLACE INTO pessoas (idPessoa, razaoSocial, tpCliente, cpfCnpj, codCidade, bairro, logradouro, "
            "numero, cep) VALUES (20, 'JOÃO DA SILVA', 'S', '123.456.789-09', '9999901', 'Centro', "
            "'Rua das Flores', '45', '13010-000'), (21, 'RAÇÕES NORTE LTDA', 'N', '11.222.333/0001-81', "
            "'9999901', 'Industrial', 'Av. Brasil', '1000', '13020-000')"));
        Exec(QStringLiteral("DELETE FROM contas_caixa"));
        Exec(QStringLiteral(
            "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, tpTransferencia) VALUES "
            "('1.01', 'RECEBIMENTOS', 'L', 'C', 0), ('2.01', 'DEVOLUCOES', 'L', 'D', 0), "
            "('2.02', 'PAGAMENTOS', 'L', 'D', 0), ('2.09', 'TRANSF SAIDA', 'L', 'D', 1)"));
        SetCfgBool(*Con(), Cfg::InfoGeral_ControleDoCaixa, true);
        SetCfgInt(*Con(), Cfg::contas_DiasAtrazo, 0);
        SetCfgInt(*Con(), Cfg::contas_DiasAntecipado, 0);
        for (const auto *c : {&Cfg::contas_multa, &Cfg::contas_juros, &Cfg::contas_desconto}) {
            SetCfgDecimal(*Con(), *c, Currency());
        }
        SetCfgBool(*Con(), Cfg::contas_NovaParcela, false);
        // The register of the workstation is open for the operator.
        Exec(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, dtHrEntrada) "
                            "VALUES (getId('entrada_operadores'), 1, 1, NOW())"));
        Con()->Commit();

        Empresa = TEmpresa();
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO LTDA");
        Empresa.NomeFantasia = QStringLiteral("Amigo Pet");
        Empresa.CNPJ = QStringLiteral("12.345.678/0001-95");
        Empresa.Cidade = QStringLiteral("Campinas");
        Empresa.UF = QStringLiteral("SP");
        Empresa.Bairro = QStringLiteral("Cambuí");
        Empresa.Logradouro = QStringLiteral("Rua Coronel Quirino");
        Empresa.Numero = QStringLiteral("120");
        Empresa.CEP = QStringLiteral("13025-000");
        Empresa.Tel = QStringLiteral("(19) 3232-1000");
    }
    void TearDown() override
    {
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        if (dm && dm->zqContas && dm->zqContas->Active()) {
            dm->zqContas->Close();
        }
        IdOperadorLogado.clear();
        IdCaixaAtual = 0;
    }

    static TConexao *Con() { return dm->ZConnection; }

    static void Exec(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Another workstation: a connection of its own in auto-commit.
    static QSqlDatabase OutraEstacao() { return TestDb::SchemaConnection(QStringLiteral("fin_ui_outra"), Schema()); }
    static void NaOutra(const QString &sql) { TestDb::ExecOn(OutraEstacao(), sql); }
    // A value read by the other workstation: only what was committed.
    static QString Ler(const QString &sql) { return TestDb::Valor(OutraEstacao(), sql); }
    static QStringList Linhas(const QString &sql) { return TestDb::Linhas(OutraEstacao(), sql); }
    static int Contar(const QString &tabela) { return Ler(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(); }

    // A committed account; its id.
    static qint64 Conta(const QString &tipo, int pessoa, const QString &valor, const QDate &vencimento,
                        const QString &historico, const QString &status = QStringLiteral("A"),
                        const QString &tpOrigem = QStringLiteral("-"), qint64 idOrigem = 0)
    {
        QSqlQuery q(dm->ZConnection->Db());
        q.prepare(QStringLiteral(
            "INSERT INTO contas (tpOrigem, idOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, "
            "historico, codContasCaixa, dtLancamento, dtVencimento, valor, codTipoPg, idCaixa) VALUES "
            "(?, ?, ?, ?, ?, 1, 1, ?, ?, NOW(), ?, ?, '01', 1)"));
        q.addBindValue(tpOrigem);
        q.addBindValue(idOrigem);
        q.addBindValue(tipo);
        q.addBindValue(status);
        q.addBindValue(pessoa);
        q.addBindValue(historico);
        q.addBindValue(tipo == QLatin1String("C") ? QStringLiteral("1.01") : QStringLiteral("2.02"));
        q.addBindValue(vencimento);
        q.addBindValue(valor);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // The key the table's key trigger gave: the insert's own id (LAST_INSERT_ID() tells only
        // an auto-increment's).
        const qint64 id = q.lastInsertId().toLongLong();
        Con()->Commit();
        return id;
    }
    // Committed credit of the customer.
    static void Credito(int pessoa, const QString &valor)
    {
        Exec(QStringLiteral("INSERT INTO diferenca (idPessoa, dtBase, tipo, vValor, historico) VALUES "
                            "(%1, CURDATE(), 'C', %2, 'credito de teste')")
                 .arg(pessoa)
                 .arg(valor));
        Con()->Commit();
    }

    ScriptedPresenter *presenter = nullptr;
};

// A presenter whose first Yes/No question lets another workstation act before it is answered
// (a register closed elsewhere while the operator reads the question).
class PerguntaComAcao : public ScriptedPresenter
{
public:
    std::function<void()> AoPerguntar;

    int messageBox(const QString &text, const QString &caption, int flags) override
    {
        if ((flags & 0x0F) == 4 && AoPerguntar) {
            std::exchange(AoPerguntar, nullptr)();
        }
        return ScriptedPresenter::messageBox(text, caption, flags);
    }
};

} // namespace FinanceiroTeste
