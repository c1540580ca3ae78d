// Shared by the benchmarks of registers closing sales at once: each workstation a process of its
// own (the program run again with its arguments), the cashier's answers, the shop they sell in,
// the sales they draw, the bare workstation's connection and the round that starts them together.
#pragma once

#include "BenchSupport.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "fiscal/uDtoVenda.h"
#include "sales/uVenda.h"
#include "shell/UVariaveisGlobais.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace CaixasSimultaneos {

constexpr int Produtos = 40; // shared products
constexpr int MinItens = 5;
constexpr int MaxItens = 20;
constexpr int EstoqueInicial = 1000000;

inline int Mensagens = 0; // messages shown in this workstation

// The cashier's answers: every message counted (a close that finishes shows none), every
// question No, nothing typed.
class Presenter : public TMessagePresenter
{
public:
    int messageBox(const QString &text, const QString &, int) override
    {
        ++Mensagens;
        std::printf("erro=%s\n", qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        return MsgResult::No;
    }
    int timedMessage(const QString &message, const QString &, unsigned, const QFont *, int, bool) override
    {
        return messageBox(message, QString(), 0);
    }
    bool passwordQuery(const QString &, const QString &, QString &) override { return false; }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
};

// The products of the next sale's items, one unit each, in the order the cashier enters them.
inline std::vector<int> Sortear(QRandomGenerator &sorte)
{
    const int itens = int(sorte.bounded(MinItens, MaxItens + 1));
    std::vector<int> r;
    for (int k = 0; k < itens; ++k) {
        r.push_back(1 + int(sorte.bounded(Produtos)));
    }
    return r;
}

// The program's workstation: its own home and settings in `home`, the cashier's answers and its
// data module connected to `database`, register `caixa` and operator 1 the current ones. Null
// when it does not connect (written to stderr).
inline std::unique_ptr<TDM1> AbrirCaixa(const QTemporaryDir &home, const QString &database, int caixa)
{
    qputenv("KELMORA_HOME", home.path().toUtf8());
    SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
    SetMessagePresenter(std::make_unique<Presenter>());
    auto dm = std::make_unique<TDM1>();
    try {
        dm->TimerReconect->stop();
        BenchSupport::Configurar(*dm->ZConnection, database);
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return nullptr;
    }
    IdCaixaAtual = caixa;
    IdOperadorLogado = QStringLiteral("1");
    return dm;
}

// The workstation's work left uncommitted undone, its data module and singletons freed.
inline void FecharCaixa(std::unique_ptr<TDM1> &dm)
{
    std::fflush(stdout);
    dm->ZConnection->Rollback();
    dm.reset();
    TConfigIni::DeleteInstance();
    SetMessagePresenter(nullptr);
}

// Says the workstation is ready and waits for the line that starts every workstation together.
inline void AguardarLargada()
{
    std::printf("pronto\n");
    std::fflush(stdout);
    std::string linha;
    std::getline(std::cin, linha);
}

// The sale's items, one unit of each product at 10 + its code, and its payment in cash.
inline void MontarVenda(TVenda &venda, const std::vector<int> &produtos)
{
    qint64 total = 0;
    for (const int produto : produtos) {
        auto *i = new uDtoItensVenda::TItemVendaDto(true);
        i->IdProduto = produto;
        i->Nome = QStringLiteral("RACAO %1").arg(i->IdProduto);
        i->Qtde = Currency::fromSql(QStringLiteral("1"));
        i->ValUn = Currency::fromSql(QString::number(10 + i->IdProduto));
        i->Tipo = QStringLiteral("P");
        i->Un = QStringLiteral("UN");
        total += 10 + i->IdProduto;
        venda.AddItem(i);
    }
    auto pagamento = std::make_shared<uDtoFormaPgto::TListaFormaPgto>();
    auto *f = new uDtoFormaPgto::TFormaPgtoDto;
    f->SetCodTipoPg(QStringLiteral("01"));
    f->SetDescricao(QStringLiteral("DINHEIRO"));
    f->SetTipoNFCe(1);
    f->Tipo = uDtoFormaPgto::tfpEntrada;
    f->Valor = Currency::fromSql(QString::number(total));
    pagamento->Add(f);
    venda.SetPagamento(pagamento);
}

// ---- the bare workstation: one connection of the client library

struct Cru
{
    MYSQL *db = nullptr;
    qint64 trocas = 0; // exchanges sent

    // Runs `sql`; false on an error (its number in `erro`).
    bool exec(const std::string &sql, unsigned &erro)
    {
        ++trocas;
        if (mysql_real_query(db, sql.data(), sql.size()) != 0) {
            erro = mysql_errno(db);
            return false;
        }
        if (MYSQL_RES *r = mysql_store_result(db)) {
            mysql_free_result(r);
        }
        return true;
    }
    // The first column of the first row of `sql` in `v`; false on an error.
    bool valor(const std::string &sql, std::string &v, unsigned &erro)
    {
        ++trocas;
        if (mysql_real_query(db, sql.data(), sql.size()) != 0) {
            erro = mysql_errno(db);
            return false;
        }
        MYSQL_RES *r = mysql_store_result(db);
        if (!r) {
            erro = mysql_errno(db);
            return false;
        }
        MYSQL_ROW row = mysql_fetch_row(r);
        v = row && row[0] ? row[0] : "";
        mysql_free_result(r);
        return true;
    }
};

// Connects `c` to `database` set up as the program sets up its own connection. False when it
// does not (written to stderr).
inline bool Conectar(Cru &c, const QString &database)
{
    c.db = mysql_init(nullptr);
    const std::string host = BenchSupport::Env("KELMORA_TEST_DB_HOST", QStringLiteral("127.0.0.1")).toStdString();
    const std::string usuario = BenchSupport::Env("KELMORA_TEST_DB_USER").toStdString();
    const std::string senha = BenchSupport::Env("KELMORA_TEST_DB_PASSWORD").toStdString();
    const std::string socket = BenchSupport::Env("KELMORA_TEST_DB_SOCKET").toStdString();
    const std::string base = database.toStdString();
    const unsigned porta = BenchSupport::Env("KELMORA_TEST_DB_PORT", QStringLiteral("3306")).toUInt();
    mysql_options(c.db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(c.db, host.c_str(), usuario.c_str(), senha.c_str(), base.c_str(), porta,
                            socket.empty() ? nullptr : socket.c_str(), CLIENT_COMPRESS | CLIENT_FOUND_ROWS)) {
        std::fprintf(stderr, "bench: %s\n", mysql_error(c.db));
        return false;
    }
    unsigned erro = 0;
    for (const char *sql : {"SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci",
                            "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'",
                            "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED", "SET autocommit = 0"}) {
        if (!c.exec(sql, erro)) {
            std::fprintf(stderr, "bench: %s: %s\n", sql, mysql_error(c.db));
            return false;
        }
    }
    return true;
}

// ---- the round

inline double Percentil(std::vector<double> v, double p)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// The server's lock waits so far: row-lock waits and their milliseconds, and waits for a whole
// table's lock (the non-transactional key table), to say where a round's time went.
inline std::vector<qint64> Esperas(TConexao &c)
{
    std::vector<qint64> r;
    QSqlQuery q(c.Db());
    for (const char *nome : {"Innodb_row_lock_waits", "Innodb_row_lock_time", "Table_locks_waited"}) {
        r.push_back(q.exec(QStringLiteral("SHOW GLOBAL STATUS LIKE '%1'").arg(QLatin1String(nome))) && q.next()
                        ? q.value(1).toLongLong()
                        : 0);
    }
    return r;
}

// `caixas` workstations at once, the program run with `argumentos(i)` as the i-th, started
// together once all are connected; the seconds from the start until the last one ended in
// `segundos`, then each workstation's output lines, in order, to `linha`. False when one did not
// start or did not end well (written to stderr).
inline bool Largar(int caixas, const std::function<QStringList(int)> &argumentos, double &segundos,
                   const std::function<void(const QByteArray &)> &linha)
{
    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int i = 0; i < caixas; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), argumentos(i));
        filhos.push_back(std::move(p));
    }
    for (auto &p : filhos) {
        while (!p->canReadLine()) {
            if (!p->waitForReadyRead(120000)) {
                std::fprintf(stderr, "bench: a workstation did not start\n");
                return false;
            }
        }
        p->readLine();
    }
    QElapsedTimer relogio;
    relogio.start();
    for (auto &p : filhos) {
        p->write("\n");
        p->waitForBytesWritten();
    }
    for (auto &p : filhos) {
        p->waitForFinished(-1);
    }
    segundos = double(relogio.nsecsElapsed()) / 1e9;
    for (auto &p : filhos) {
        for (const QByteArray &l : p->readAll().split('\n')) {
            linha(l);
        }
        if (p->exitCode() != 0) {
            std::fprintf(stderr, "bench: a workstation ended with %d\n", p->exitCode());
            return false;
        }
    }
    return true;
}

// The shop the registers sell in: the products 1 to 40 of one group and brand in stock 1 with
// the starting stock, the operation code of their items moving stock, registers 100 to 109,
// operator 1, payment in cash and the cash-book account of sales. Uncommitted; false when a
// statement fails.
inline bool PrepararLoja(TConexao &c)
{
    using BenchSupport::Exec;
    QStringList caixas;
    for (int i = 0; i < 10; ++i) {
        caixas << QStringLiteral("(%1, 'C', 'CAIXA %1')").arg(100 + i);
    }
    return Exec(c, QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, "
                                  "tpRestaurante, comissaoVenda) VALUES (10, 'REVENDA', 'P', '00', 'N', 'N', 0)")) &&
           Exec(c, QStringLiteral("INSERT INTO marcas (idMarca, descricao) VALUES (1, 'MARCA X')")) &&
           Exec(c, QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, status, nome, un, "
                                  "codBarras, valVenda, valCompra, valAquisicao, custo, tpManufatura, cstICMS, pICMS, "
                                  "cstIPI, codCFOP, cstPIS, cstCOFINS, ncm) SELECT seq, 10, 1, 'A', CONCAT('RACAO ', "
                                  "seq), 'UN', '', 10 + seq, 5, 5, 6, 'T', '102', 0, '99', '5102', '49', '49', "
                                  "'23091000' FROM seq_1_to_%1")
                       .arg(Produtos)) &&
           Exec(c, QStringLiteral("UPDATE produtos_estoque SET estoque = %1").arg(EstoqueInicial)) &&
           // The operation code of the close's items moves stock, as a shop registers it.
           Exec(c, QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5102', NULL, "
                                  "'VENDA', 0)")) &&
           Exec(c, QStringLiteral("REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES ") +
                       caixas.join(QStringLiteral(", "))) &&
           Exec(c, QStringLiteral("REPLACE INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES "
                                  "(1, 'MARIA', 'maria')")) &&
           Exec(c, QStringLiteral("REPLACE INTO tipo_pg (codTipoPg, descricao, parcelado, taxa, tPag) VALUES "
                                  "('01', 'DINHEIRO', 'N', 0, 1)")) &&
           Exec(c, QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) "
                                  "VALUES ('1.01', 'VENDAS', 'L', 'C')"));
}

} // namespace CaixasSimultaneos
