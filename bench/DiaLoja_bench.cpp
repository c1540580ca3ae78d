// A shop's day at scale: two registers (processes of their own, each with its own data module and
// connection) opened by their operators, a supply on register 1, 5,000 cash sales with change of
// one to five products from a catalogue of 3,000 (fixed seed) closed as the close-sale dialog
// closes them, and each register's evening close with the blind count and the closing
// withdrawal. Then the bare database writes the same rows: every row the day added, in each
// table it added rows to, split into as many hand-written transactions as there were
// sales (each table's share of a sale in one insert, plus one stock decrement of the sale's
// items), on two connections at once with the program's connection options (compression), as the
// two registers ran. The day and its bare counterpart run three times (KELMORA_BENCH_RODADAS),
// each day on a fresh database. Prints the sales per second of the close and the day's total
// time for both, and fails when the fastest day takes more than twice the fastest bare run or a
// sale did not finish.
//
// The program runs itself as each workstation: "--caixa <database> <register>" opens the
// register, closes its sales once it reads a line on its input, closes the register and prints
// one line per close.
#include "BenchRatio.h"
#include "BenchSupport.h"
#include "CaixasSimultaneos.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "devices/UMiniImpressora.h"
#include "fiscal/uDtoVenda.h"
#include "sales/CaixaBalcao.h"
#include "sales/FechamentoVendaBalcao.h"
#include "sales/uVenda.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// KELMORA_BENCH_VENDAS gives a smaller day for a quick look.
const int DlVendas = qEnvironmentVariableIntValue("KELMORA_BENCH_VENDAS") > 0
                         ? qEnvironmentVariableIntValue("KELMORA_BENCH_VENDAS")
                         : 5000;
constexpr int DlProdutos = 3000;
constexpr quint32 DlSemente = 20261217;
constexpr int DlCofre = 3;

int g_dlMensagens = 0;

// The cashier's answers: every message counted except the close's call for the withdrawal.
class DlPresenter : public TMessagePresenter
{
public:
    int messageBox(const QString &text, const QString &, int) override
    {
        if (!text.startsWith(QLatin1String("Por favor, realize a sangria"))) {
            ++g_dlMensagens;
            std::printf("erro=%s\n", qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        }
        return MsgResult::No;
    }
    int timedMessage(const QString &message, const QString &, unsigned, const QFont *, int, bool) override
    {
        return messageBox(message, QString(), 0);
    }
    bool passwordQuery(const QString &, const QString &, QString &) override { return false; }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
};

Currency DlPreco(int produto)
{
    return Currency::fromRaw(qint64(5 + produto % 90) * 10000 + qint64(produto % 4) * 2500);
}

struct DlVenda
{
    int caixa = 0;
    QList<QPair<int, int>> itens; // product, units
    Currency total, pago;
};

// The day's sales as the seed draws them: a register, one to five distinct products, one to
// three units of each, paid with the next ten reais above the total.
QList<DlVenda> DlDia()
{
    QRandomGenerator sorte(DlSemente);
    QList<DlVenda> dia;
    for (int n = 0; n < DlVendas; ++n) {
        DlVenda v;
        v.caixa = 1 + int(sorte.bounded(2));
        const int itens = 1 + int(sorte.bounded(5));
        while (v.itens.size() < itens) {
            const int p = 1 + int(sorte.bounded(DlProdutos));
            const int q = 1 + int(sorte.bounded(3));
            bool repetido = false;
            for (const auto &i : v.itens) {
                repetido = repetido || i.first == p;
            }
            if (!repetido) {
                v.itens << qMakePair(p, q);
                v.total += DlPreco(p) * q;
            }
        }
        v.pago = Currency((v.total.raw() / 100000 + 1) * 10);
        dia << v;
    }
    return dia;
}

// One workstation's day.
int DlCaixa(const QString &database, int caixa)
{
    QTemporaryDir home;
    qputenv("KELMORA_HOME", home.path().toUtf8());
    SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
    TConfigIni::GetInstance()->SetBaixaAutomatica(true);
    TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impNenhuma));
    SetMessagePresenter(std::make_unique<DlPresenter>());
    auto dm = std::make_unique<TDM1>();
    TControleCaixa *cc = nullptr;
    QDateTime agora(QDate::currentDate(), QTime(0, 0, caixa));
    try {
        dm->TimerReconect->stop();
        BenchSupport::Configurar(*dm->ZConnection, database);
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
        cc = TControleCaixa::GetInstance(dm->ZConnection);
        cc->Relogio = [&agora] { return agora; };
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
    IdCaixaAtual = caixa;
    IdOperadorLogado = QString::number(caixa);
    const QList<DlVenda> dia = DlDia();
    std::printf("pronto\n");
    std::fflush(stdout);
    std::string linha;
    std::getline(std::cin, linha);
    QElapsedTimer total;
    total.start();
    int rc = 0;
    try {
        if (!cc->AbrirCaixa(caixa, caixa, false)) {
            return 1;
        }
        Currency dinheiro;
        if (caixa == 1) {
            CaixaBalcao::TPedidoSuprimento p;
            p.Item = QStringLiteral("[01]  DINHEIRO");
            p.Valor = QStringLiteral("150,00");
            p.Caixa = caixa;
            p.Operador = caixa;
            p.Login = QStringLiteral("caixa1");
            if (!CaixaBalcao::ConfirmarSuprimento(*dm->ZConnection, p, QStringLiteral("Suprimento")).Lancado) {
                return 1;
            }
            dinheiro = Currency(150);
        }
        QElapsedTimer vendas;
        vendas.start();
        for (const DlVenda &d : dia) {
            if (d.caixa != caixa) {
                continue;
            }
            TVenda venda(dm->ZConnection, TModoVenda::VendaBalcao);
            venda.NewVenda();
            for (const auto &[produto, qtde] : d.itens) {
                auto *i = new uDtoItensVenda::TItemVendaDto(true);
                i->IdProduto = produto;
                i->Nome = QStringLiteral("PRODUTO %1").arg(produto);
                i->Qtde = Currency(qtde);
                i->ValUn = DlPreco(produto);
                i->Tipo = QStringLiteral("P");
                i->Un = QStringLiteral("UN");
                venda.AddItem(i);
            }
            auto pagamento = std::make_shared<uDtoFormaPgto::TListaFormaPgto>();
            auto *f = new uDtoFormaPgto::TFormaPgtoDto;
            f->SetCodTipoPg(QStringLiteral("01"));
            f->SetDescricao(QStringLiteral("DINHEIRO"));
            f->SetTipoNFCe(1);
            f->Tipo = uDtoFormaPgto::tfpEntrada;
            f->Valor = d.pago;
            pagamento->Add(f);
            venda.SetPagamento(pagamento);
            FechamentoVendaBalcao::TEmissaoVendaBalcao emissao(venda, *dm->ZConnection);
            emissao.Titulo = QStringLiteral("Venda");
            const int antes = g_dlMensagens;
            const bool ok = emissao.Emitir(TTipoEmissaoDocumento::dNaoFiscal, false, false) ==
                                FechamentoVendaBalcao::TFimEmissao::Concluida &&
                            g_dlMensagens == antes;
            std::printf("venda=%s\n", ok ? "F" : "X");
            dinheiro += d.total;
        }
        std::printf("vendas=%.3f\n", double(vendas.nsecsElapsed()) / 1e9);
        agora = QDateTime(QDate::currentDate(), QTime(23, 59, caixa));
        TControleCaixa::Telas().Batimento = [&dinheiro](TBatimentoCaixa &linhas) {
            for (TLinhaBatimento &l : linhas) {
                l.ValorInformado = l.codTipopg == QLatin1String("01") ? dinheiro : Currency();
            }
            return true;
        };
        TControleCaixa::Telas().SangriaFechamento = [cc, caixa](int c, Currency valor) {
            return cc->LancaSuprimentoSangria(TSuprimentoSangria::ssSangria, QStringLiteral("01"), valor, c, DlCofre,
                                              caixa, QStringLiteral("caixa"), QStringLiteral("DINHEIRO"))
                       ? mrSangriaTotal
                       : 0;
        };
        if (!cc->FecharCaixa(caixa, caixa, true)) {
            rc = 1;
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        rc = 1;
    }
    std::printf("dia=%.3f\n", double(total.nsecsElapsed()) / 1e9);
    std::fflush(stdout);
    TControleCaixa::Telas() = TTelasCaixa();
    dm->ZConnection->Rollback();
    TControleCaixa::DeleteInstance();
    dm.reset();
    TConfigIni::DeleteInstance();
    SetMessagePresenter(nullptr);
    return rc;
}

bool DlPreparar(TConexao &c)
{
    using BenchSupport::Exec;
    const bool ok =
        Exec(c, QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, cstICMS, cstPIS, cstCOFINS, "
                               "cstIPI, codCfop, pICMS, valVenda) SELECT seq, 1, CONCAT('PRODUTO ', seq), 'UN', '102', "
                               "'49', '49', '99', '5102', 0, 5 + seq MOD 90 + (seq MOD 4) * 0.25 FROM seq_1_to_%1")
                    .arg(DlProdutos)) &&
        Exec(c, QStringLiteral("UPDATE produtos_estoque SET estoque = 1000000")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5102', NULL, "
                               "'VENDA', 0)")) &&
        Exec(c, QStringLiteral("DELETE FROM tipo_pg")) &&
        Exec(c, QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1)")) &&
        Exec(c, QStringLiteral("REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA 1'), "
                               "(2, 'C', 'CAIXA 2'), (3, 'C', 'COFRE')")) &&
        Exec(c, QStringLiteral("REPLACE INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES "
                               "(1, 'CAIXA 1', 'caixa1'), (2, 'CAIXA 2', 'caixa2')")) &&
        Exec(c, QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao) VALUES ('VEN', 'VEN'), "
                               "('SUP', 'SUP'), ('SAN', 'SAN'), ('EST', 'EST'), ('BE', 'BE'), ('BS', 'BS')"));
    if (!ok) {
        return false;
    }
    SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("VEN"));
    SetCfgCode(c, Cfg::InfoGeral_codContasCaixaSuprimento, QStringLiteral("SUP"));
    SetCfgCode(c, Cfg::InfoGeral_codContasCaixaSangria, QStringLiteral("SAN"));
    SetCfgCode(c, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("EST"));
    SetCfgCode(c, Cfg::InfoGeral_codContasCaixaBatEntrada, QStringLiteral("BE"));
    SetCfgCode(c, Cfg::InfoGeral_codContasCaixaBatSaida, QStringLiteral("BS"));
    SetCfgCode(c, Cfg::InfoGeral_idEstoquePadraoVenda, QStringLiteral("1"));
    SetCfgInt(c, Cfg::InfoGeral_idCaixaSuprimentoSangria, DlCofre);
    SetCfgBool(c, Cfg::InfoGeral_ControleDoCaixa, true);
    SetCfgBool(c, Cfg::InfoGeral_BatimentoDoCaixa, true);
    SetCfgBool(c, Cfg::NFCe_ativado, false);
    return BenchSupport::Confirmar(c);
}

// Rows per table of the schema.
QMap<QString, qint64> DlContagens(TConexao &c, const QString &database)
{
    QMap<QString, qint64> r;
    QSqlQuery q(c.Db());
    QStringList tabelas;
    q.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = ? AND "
                             "table_type = 'BASE TABLE'"));
    q.addBindValue(database);
    if (q.exec()) {
        while (q.next()) {
            tabelas << q.value(0).toString();
        }
    }
    for (const QString &t : tabelas) {
        QSqlQuery n(c.Db());
        if (n.exec(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(t)) && n.next()) {
            r.insert(t, n.value(0).toLongLong());
        }
    }
    return r;
}

struct DlLinhas
{
    QString tabela;
    QString insert;             // INSERT INTO b_<tabela> VALUES, the rows' marks to follow
    QList<QVariantList> linhas; // the rows the day's sales added, in key order
};

struct DlDia_Figuras
{
    double vendas = 0; // the slower register's sales phase
    double dia = 0;    // from the opening of the first register to the close of the last
    int finalizadas = 0;
    int erros = 0;
};

bool DlRodarDia(const QString &database, DlDia_Figuras &f)
{
    const auto argumentos = [&database](int i) {
        return QStringList{QStringLiteral("--caixa"), database, QString::number(i + 1)};
    };
    const auto linha = [&f](const QByteArray &l) {
        if (l.startsWith("venda=F")) {
            ++f.finalizadas;
        } else if (l.startsWith("erro=")) {
            ++f.erros;
        } else if (l.startsWith("vendas=")) {
            f.vendas = std::max(f.vendas, l.mid(7).trimmed().toDouble());
        }
    };
    return CaixasSimultaneos::Largar(2, argumentos, f.dia, linha);
}

// The same rows by hand with the least work: each register's share of the sales on a connection of
// its own, one transaction per sale with its share of each table's new rows in one insert and its
// items' stock decrement in one update.
bool DlRodarBanco(const QString &database, const QList<DlLinhas> &tabelas, const QList<DlVenda> &dia, double &segundos)
{
    QList<int> doCaixa[2];
    for (int n = 0; n < dia.size(); ++n) {
        doCaixa[dia[n].caixa - 1] << n;
    }
    bool ok[2] = {true, true};
    std::vector<QThread *> threads;
    for (int k = 0; k < 2; ++k) {
        threads.push_back(QThread::create([&, k] {
            const QString nome = QStringLiteral("dl_banco_%1").arg(k);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
                db.setHostName(BenchSupport::Env("KELMORA_TEST_DB_HOST", QStringLiteral("127.0.0.1")));
                db.setPort(BenchSupport::Env("KELMORA_TEST_DB_PORT", QStringLiteral("3306")).toInt());
                db.setUserName(BenchSupport::Env("KELMORA_TEST_DB_USER"));
                db.setPassword(BenchSupport::Env("KELMORA_TEST_DB_PASSWORD"));
                // The program's connection options: its compressed protocol costs both ends their share.
                QStringList opcoes{QStringLiteral("CLIENT_COMPRESS=1"), QStringLiteral("CLIENT_FOUND_ROWS=1")};
                const QString socket = BenchSupport::Env("KELMORA_TEST_DB_SOCKET");
                if (!socket.isEmpty()) {
                    opcoes << QStringLiteral("UNIX_SOCKET=") + socket;
                }
                db.setConnectOptions(opcoes.join(QLatin1Char(';')));
                db.setDatabaseName(database);
                if (!db.open()) {
                    std::fprintf(stderr, "bench: %s\n", qPrintable(db.lastError().text()));
                    ok[k] = false;
                    return;
                }
                // A sale's share of a table goes in one insert, prepared once per table and row count;
                // its items' stock in one update, prepared once per item count.
                std::map<std::pair<int, qsizetype>, std::unique_ptr<QSqlQuery>> inserts;
                std::map<qsizetype, std::unique_ptr<QSqlQuery>> estoques;
                auto preparado = [&db](auto &cache, const auto &chave, const QString &sql) -> QSqlQuery & {
                    auto &q = cache[chave];
                    if (!q) {
                        q = std::make_unique<QSqlQuery>(db);
                        q->prepare(sql);
                    }
                    return *q;
                };
                for (const int n : doCaixa[k]) {
                    db.transaction();
                    for (int t = 0; t < tabelas.size() && ok[k]; ++t) {
                        const QList<QVariantList> &linhas = tabelas[t].linhas;
                        // Sale n's share of this table's rows.
                        const qsizetype de = linhas.size() * n / dia.size();
                        const qsizetype ate = linhas.size() * (n + 1) / dia.size();
                        if (ate <= de) {
                            continue;
                        }
                        const int colunas = int(linhas[de].size());
                        QSqlQuery &q = preparado(inserts, std::pair{t, ate - de},
                                                 tabelas[t].insert + BenchSupport::Marcas(int(ate - de), colunas));
                        int p = 0;
                        for (qsizetype i = de; i < ate; ++i) {
                            for (int c = 0; c < colunas; ++c) {
                                q.bindValue(p++, linhas[i][c]);
                            }
                        }
                        if (!q.exec()) {
                            std::fprintf(stderr, "bench: %s: %s\n", qPrintable(tabelas[t].tabela),
                                         qPrintable(q.lastError().text()));
                            ok[k] = false;
                        }
                    }
                    QMap<int, int> unidades;
                    for (const auto &[produto, qtde] : dia[n].itens) {
                        unidades[produto] += qtde;
                    }
                    QStringList casos, marcas;
                    for (qsizetype i = 0; i < unidades.size(); ++i) {
                        casos << QStringLiteral("WHEN ? THEN ?");
                        marcas << QStringLiteral("?");
                    }
                    QSqlQuery &estoque = preparado(
                        estoques, unidades.size(),
                        QStringLiteral("UPDATE b_produtos_estoque SET estoque = estoque - CASE idProduto %1 END "
                                       "WHERE idProduto IN (%2)")
                            .arg(casos.join(QLatin1Char(' ')), marcas.join(QStringLiteral(", "))));
                    int p = 0;
                    for (auto it = unidades.cbegin(); it != unidades.cend(); ++it) {
                        estoque.bindValue(p++, it.key());
                        estoque.bindValue(p++, it.value());
                    }
                    for (auto it = unidades.cbegin(); it != unidades.cend(); ++it) {
                        estoque.bindValue(p++, it.key());
                    }
                    ok[k] = ok[k] && estoque.exec();
                    ok[k] = db.commit() && ok[k];
                    if (!ok[k]) {
                        return;
                    }
                }
            }
            QSqlDatabase::removeDatabase(nome);
        }));
    }
    QElapsedTimer relogio;
    relogio.start();
    for (QThread *t : threads) {
        t->start();
    }
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    segundos = double(relogio.nsecsElapsed()) / 1e9;
    return ok[0] && ok[1];
}

// The rows the sales added to each table, read back (not timed) for the bare run, with an empty
// copy of each table (same columns and keys, no triggers) to write them into.
bool DlLerLinhas(TConexao &c, const QMap<QString, qint64> &antes, const QMap<QString, qint64> &depois,
                 QList<DlLinhas> &tabelas)
{
    using BenchSupport::Exec;
    for (auto it = depois.begin(); it != depois.end(); ++it) {
        const qint64 novas = it.value() - antes.value(it.key());
        if (novas <= 0) {
            continue;
        }
        DlLinhas t;
        t.tabela = it.key();
        if (!Exec(c, QStringLiteral("CREATE TABLE `b_%1` LIKE `%1`").arg(t.tabela))) {
            return false;
        }
        QSqlQuery q(c.Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(QStringLiteral("SELECT * FROM `%1` ORDER BY 1").arg(t.tabela))) {
            return false;
        }
        // The rows before the sales stay behind: only the newest `novas` are the day's.
        const qint64 pular = it.value() - novas;
        // The record is built anew on each call: asked once, not for each value.
        const int colunas = q.record().count();
        t.insert = QStringLiteral("INSERT INTO `b_%1` VALUES ").arg(t.tabela);
        qint64 n = 0;
        while (q.next()) {
            if (n++ < pular) {
                continue;
            }
            QVariantList linha;
            for (int i = 0; i < colunas; ++i) {
                linha << q.value(i);
            }
            t.linhas << linha;
        }
        tabelas << t;
    }
    return Exec(c, QStringLiteral("CREATE TABLE b_produtos_estoque LIKE produtos_estoque")) &&
           Exec(c, QStringLiteral("INSERT INTO b_produtos_estoque SELECT * FROM produtos_estoque")) &&
           BenchSupport::Confirmar(c);
}

// One day and its bare counterpart on a database of their own.
struct DlRodada
{
    DlDia_Figuras dia;
    double banco = 0;
    qint64 linhas = 0;
    bool ok = false;
};

DlRodada DlRodar(const QString &database, bool listarLinhas)
{
    DlRodada r;
    std::unique_ptr<TConexao> c;
    if (!BenchSupport::CriarBase(c, database) || !DlPreparar(*c)) {
        BenchSupport::DescartarBase(c, database);
        return r;
    }
    const QMap<QString, qint64> antes = DlContagens(*c, database);
    BenchSupport::Confirmar(*c);
    QList<DlLinhas> tabelas;
    if (DlRodarDia(database, r.dia)) {
        c->Rollback();
        const QMap<QString, qint64> depois = DlContagens(*c, database);
        r.ok = DlLerLinhas(*c, antes, depois, tabelas) && DlRodarBanco(database, tabelas, DlDia(), r.banco);
    }
    for (const DlLinhas &t : tabelas) {
        r.linhas += t.linhas.size();
        if (listarLinhas) {
            std::printf("  %-28s %7lld rows\n", qPrintable(t.tabela), qlonglong(t.linhas.size()));
        }
    }
    BenchSupport::DescartarBase(c, database);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--caixa")) {
        return DlCaixa(args[2], args[3].toInt());
    }
    QTemporaryDir home;
    qputenv("KELMORA_HOME", home.path().toUtf8());
    SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
    // Both sides run several times, one after the other, each day on a fresh database, and the
    // fastest run of each is compared: a single run of either side is at the mercy of the
    // server's background flushing of the run before it.
    const int rodadas = qEnvironmentVariableIntValue("KELMORA_BENCH_RODADAS") > 0
                            ? qEnvironmentVariableIntValue("KELMORA_BENCH_RODADAS")
                            : 3;
    bool completo = true;
    double dia = 0, vendas = 0, banco = 0;
    std::vector<double> dias, bancos;
    TCargaHost carga;
    qint64 linhas = 0;
    for (int n = 0; n < rodadas && completo; ++n) {
        const QString database = QStringLiteral("kb_dialoja_%1_%2").arg(QCoreApplication::applicationPid()).arg(n + 1);
        const DlRodada r = DlRodar(database, n == 0);
        std::printf("run %d: %d/%d sales finished, %d errors shown; sales %.1f s (%.1f sales/s), whole day %.1f s; "
                    "bare database %.1f s (%.1f sales/s)\n",
                    n + 1, r.dia.finalizadas, DlVendas, r.dia.erros, r.dia.vendas,
                    r.dia.vendas > 0 ? DlVendas / r.dia.vendas : 0.0, r.dia.dia, r.banco,
                    r.banco > 0 ? DlVendas / r.banco : 0.0);
        std::fflush(stdout);
        completo = r.ok && r.dia.finalizadas == DlVendas && r.dia.erros == 0 && r.banco > 0;
        dias.push_back(r.dia.dia);
        bancos.push_back(r.banco);
        carga = MaiorCarga(carga, CargaHost());
        if (n == 0 || r.dia.dia < dia) {
            dia = r.dia.dia;
            vendas = r.dia.vendas;
        }
        if (n == 0 || r.banco < banco) {
            banco = r.banco;
        }
        linhas = r.linhas;
    }
    std::printf("day, fastest of %d runs: sales %.1f s (%.1f sales/s), whole day %.1f s\n", rodadas, vendas,
                vendas > 0 ? DlVendas / vendas : 0.0, dia);
    std::printf("bare database, the same %lld rows in %d transactions, fastest of %d runs: %.1f s (%.1f sales/s)\n",
                qlonglong(linhas), DlVendas, rodadas, banco, banco > 0 ? DlVendas / banco : 0.0);
    const double razao = completo && banco > 0 ? dia / banco : 0;
    std::printf("day / bare database: %.2fx (target <= 2x)\n", razao);
    TRazao r;
    r.rapida = razao;
    r.mediana = completo ? RatioReporter::Mediana(dias) / RatioReporter::Mediana(bancos) : 0;
    r.carga = carga;
    LinhaTabela("shop's day of 5,000 sales / bare database", r, "<= 2x, every sale", completo && razao <= 2);
    int rc = 0;
    if (!completo || razao > 2) {
        std::printf("below the targets\n");
        rc = 1;
    }
    TConfigIni::DeleteInstance();
    return rc;
}
