// What the tests of the register controller share: the program's start on a schema of its own
// (the real migration, the data module's shared datasets and the controller it creates), a
// fixed clock, two registers, three operators, three payment types, the cash accounts named by
// the settings, and helpers that write cash-book entries, receivables and sessions.
#pragma once

#include "ProgramaCaixaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Currency.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "database/UAtualizacao.h"
#include "database/UDM1.h"
#include "database/UDM1Ligacoes.h"
#include "database/UDefZUVO.h"
#include "devices/UControleCaixa.h"
#include "devices/UMiniImpressora.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include "ImpressaoQt.h"

namespace CaixaTeste {


// The moment every test starts at: the registers open at 08:00 of this day.
inline QDateTime Dia(int h, int m = 0, int s = 0)
{
    return QDateTime(QDate(2026, 3, 10), QTime(h, m, s));
}

struct SufixoCaixa
{
    static constexpr const char *Nome = "_caixa";
};

class Fixture : public TProgramaCaixaFixture<SufixoCaixa>
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(StartupOk) << "the start check failed";
        ASSERT_TRUE(TControleCaixa::Exists());
        presenter = &ScriptedPresenter::Install();
        cc = TControleCaixa::GetInstance();
        agora = Dia(8);
        cc->Relogio = [this] { return agora; };
        TControleCaixa::Telas() = TTelasCaixa();
        IdCaixaAtual = 1;
        IdOperadorLogado = QStringLiteral("1");
        SemImpressora();
        for (const char *t : {"livro_caixa", "entrada_operadores", "contas", "movimentacao", "vendas"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral("DELETE FROM tipo_pg WHERE codTipoPg IN ('01', '02', '03')"));
        Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1), "
                            "('02', 'CHEQUE', 2), ('03', 'CARTAO', 3)"));
        Exec(QStringLiteral("DELETE FROM tipo_pg WHERE codTipoPg NOT IN ('01', '02', '03')"));
        Exec(QStringLiteral("REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA BALCAO'), "
                            "(2, 'C', 'COFRE'), (3, 'C', 'CAIXA FUNDOS')"));
        Exec(QStringLiteral("REPLACE INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES "
                            "(1, 'Maria Souza', 'maria'), (2, 'Joao Pereira da Silva', 'joao'), (3, 'Ana', 'ana')"));
        Exec(QStringLiteral("REPLACE INTO pessoas (idPessoa, razaoSocial) VALUES (10, 'CARLOS VENDEDOR'), "
                            "(11, 'BEATRIZ VENDEDORA')"));
        for (const char *c : {"SUP", "SAN", "EST", "BE", "BS", "VEN", "DESP", "ALUG"}) {
            Exec(QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao) VALUES ('%1', '%1')")
                     .arg(QLatin1String(c)));
        }
        SetCfgBool(*Con(), Cfg::InfoGeral_ControleDoCaixa, true);
        SetCfgBool(*Con(), Cfg::InfoGeral_BatimentoDoCaixa, true);
        SetCfgBool(*Con(), Cfg::InfoGeral_InformarMotivoDiferenca, true);
        SetCfgCode(*Con(), Cfg::InfoGeral_codContasCaixaSuprimento, QStringLiteral("SUP"));
        SetCfgCode(*Con(), Cfg::InfoGeral_codContasCaixaSangria, QStringLiteral("SAN"));
        SetCfgCode(*Con(), Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("EST"));
        SetCfgCode(*Con(), Cfg::InfoGeral_codContasCaixaBatEntrada, QStringLiteral("BE"));
        SetCfgCode(*Con(), Cfg::InfoGeral_codContasCaixaBatSaida, QStringLiteral("BS"));
        SetCfgInt(*Con(), Cfg::InfoGeral_idCaixaSuprimentoSangria, 2);
        Con()->Commit();
    }
    void TearDown() override
    {
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        if (cc) {
            cc->Relogio = nullptr;
        }
        TControleCaixa::Telas() = TTelasCaixa();
        if (dm && dm->zqLivroCaixa && dm->zqLivroCaixa->Active()) {
            dm->zqLivroCaixa->Close();
        }
    }

    static TConexao *Con() { return dm->ZConnection; }

    static void Exec(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    static QVariant Valor(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    static int Contar(const QString &sql) { return Valor(sql).toInt(); }

    static void SemImpressora()
    {
        TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impNenhuma));
    }
    static void ComImpressora(TImpressoras fabricante = TImpressoras::impEpsonPOS)
    {
        TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(fabricante));
    }

    // A session of `caixa` opened by `operador` at `abertura`, closed at `fechamento` by
    // `fechou` when given; its id.
    static int Sessao(int caixa, int operador, const QDateTime &abertura, const QDateTime &fechamento = QDateTime(),
                      int fechou = 0)
    {
        QSqlQuery q(dm->ZConnection->Db());
        q.prepare(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, "
                                 "idOprFechamento, dtHrEntrada, dtHrSaida) VALUES (getId('entrada_operadores'), "
                                 "?, ?, ?, ?, ?)"));
        q.addBindValue(caixa);
        q.addBindValue(operador);
        q.addBindValue(fechou ? QVariant(fechou) : QVariant(QMetaType(QMetaType::Int)));
        q.addBindValue(abertura);
        q.addBindValue(fechamento.isValid() ? QVariant(fechamento) : QVariant(QMetaType(QMetaType::QDateTime)));
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return Valor(QStringLiteral("SELECT MAX(idEntradaOperador) FROM entrada_operadores")).toInt();
    }

    // One cash-book entry; `conta` empty stores no account, `docGerador` 0 none.
    static void Lanca(int caixa, const QDateTime &momento, const QString &tipo, const QString &valor,
                      const QString &codTipoPg, const QString &conta, const QString &historico = QString(),
                      qlonglong docGerador = 0, int operador = 1)
    {
        QSqlQuery q(dm->ZConnection->Db());
        q.prepare(QStringLiteral("INSERT INTO livro_caixa (idLivroCaixa, dtLancamento, dtCadastro, tipo, valor, "
                                 "historico, codContasCaixa, caixa, idCaixa, docGerador, codTipoPg) VALUES "
                                 "(getId('livro_caixa'), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(momento);
        q.addBindValue(momento);
        q.addBindValue(tipo);
        q.addBindValue(valor);
        q.addBindValue(historico.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(historico));
        q.addBindValue(conta.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(conta));
        q.addBindValue(operador);
        q.addBindValue(caixa);
        q.addBindValue(docGerador ? QVariant(QString::number(docGerador)) : QVariant(QMetaType(QMetaType::QString)));
        q.addBindValue(codTipoPg);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // A sale's receivable of `caixa`: a movement emitted at `momento` and its instalment; the
    // receivable's id.
    static qlonglong Venda(int caixa, const QDateTime &momento, const QString &valor, const QString &codTipoPg,
                           const QString &status = QStringLiteral("A"), const QString &tpNota = QStringLiteral("NFCe"),
                           const QString &stMov = QStringLiteral("F"), int vendedor = 0,
                           const QString &historico = QString())
    {
        int idVenda = 0;
        if (vendedor) {
            idVenda = Valor(QStringLiteral("SELECT COALESCE(MAX(idVenda), 0) + 1 FROM vendas")).toInt();
            Exec(QStringLiteral("INSERT INTO vendas (idVenda, idVendedor, status, tipo) VALUES (%1, %2, 'F', 'ESP')")
                     .arg(idVenda)
                     .arg(vendedor));
        }
        const int idMov =
            Valor(QStringLiteral("SELECT COALESCE(MAX(idMovimentacao), 0) + 1 FROM movimentacao")).toInt();
        QSqlQuery q(dm->ZConnection->Db());
        q.prepare(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, tpNota, stMov, dtMovimentacao, dtEmissao, "
                                 "hrEmissao, idVenda) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(idMov);
        q.addBindValue(tpNota);
        q.addBindValue(stMov);
        q.addBindValue(momento.date());
        q.addBindValue(momento.date());
        q.addBindValue(momento.time());
        q.addBindValue(idVenda ? QVariant(idVenda) : QVariant(QMetaType(QMetaType::Int)));
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QSqlQuery c(dm->ZConnection->Db());
        c.prepare(
            QStringLiteral("INSERT INTO contas (tpOrigem, tipo, status, idOrigem, historico, codContasCaixa, idCaixa, "
                           "dtLancamento, valor, codTipoPg) VALUES ('MOV', 'C', ?, ?, ?, 'VEN', ?, ?, ?, ?)"));
        c.addBindValue(status);
        c.addBindValue(idMov);
        c.addBindValue(historico);
        c.addBindValue(caixa);
        c.addBindValue(momento);
        c.addBindValue(valor);
        c.addBindValue(codTipoPg);
        EXPECT_TRUE(c.exec()) << c.lastError().text().toStdString();
        return Valor(QStringLiteral("SELECT MAX(idConta) FROM contas")).toLongLong();
    }

    static Currency Moeda(const char *texto) { return Currency::fromBrazilian(QString::fromUtf8(texto)); }

    ScriptedPresenter *presenter = nullptr;
    TControleCaixa *cc = nullptr;
    QDateTime agora;
};

} // namespace CaixaTeste

