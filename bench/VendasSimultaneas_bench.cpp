// Registers selling at once: W workstations (processes of their own, each with its own data module
// and connection) each close 50 non-fiscal counter sales of 5 to 20 items drawn from 40 shared
// products, through the close the sale dialog runs, for W = 1, 2, 5 and 10; and, in the same run
// and interleaved with it, the same sales written by a bare counterpart on the MariaDB client
// library (the close's transaction statement by statement, its stock changed last). Prints, per W
// and side, the finished sales per second, the median and 90th-percentile close time and the
// messages shown to the cashiers, and checks every figure: each finished sale's units came out of
// the stock, product by product. Fails when a message was shown, a sale was not finished or a
// figure is not exact at any W, or when the program's W = 10 / W = 1 is below 3.5x or below 0.8 of
// the bare counterpart's.
//
// The program runs itself as each workstation: "--caixa <database> <register> <seed>" closes the
// sales through the program once it reads a line on its input, "--cru ..." writes them bare; both
// print one line per close.
#include "BenchSupport.h"
#include "CaixasSimultaneos.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "fiscal/uDtoVenda.h"
#include "sales/FechamentoVendaBalcao.h"
#include "sales/uVenda.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace CaixasSimultaneos;

constexpr int VsVendas = 50; // sales per workstation
constexpr int VsCaixas[] = {1, 2, 5, 10};
// One workstation: its sales closed one after the other, each close timed.
int Caixa(const QString &database, int caixa, quint32 semente)
{
    QTemporaryDir home;
    auto dm = AbrirCaixa(home, database, caixa);
    if (!dm) {
        return 1;
    }
    QRandomGenerator sorte(semente);
    AguardarLargada();
    for (int n = 0; n < VsVendas; ++n) {
        TVenda venda(dm->ZConnection, TModoVenda::VendaBalcao);
        venda.NewVenda();
        const std::vector<int> produtos = Sortear(sorte);
        const int itens = int(produtos.size());
        MontarVenda(venda, produtos);

        FechamentoVendaBalcao::TEmissaoVendaBalcao emissao(venda, *dm->ZConnection);
        emissao.Titulo = QStringLiteral("Venda");
        const int antes = Mensagens;
        QElapsedTimer relogio;
        relogio.start();
        const FechamentoVendaBalcao::TFimEmissao fim = emissao.Emitir(TTipoEmissaoDocumento::dNaoFiscal, false, false);
        const double ms = double(relogio.nsecsElapsed()) / 1e6;
        const bool concluida = fim == FechamentoVendaBalcao::TFimEmissao::Concluida && Mensagens == antes;
        std::printf("venda=%s %.3f %d\n", concluida ? "F" : "X", ms, itens);
    }
    FecharCaixa(dm);
    return 0;
}

// ---- the bare counterpart: the close's transaction on the client library alone

struct VsCru : Cru
{
    int conflitos = 0;      // deadlocks and lock-wait time-outs met (the transaction ran again)
    qint64 tempoChaves = 0; // microseconds of the last exchange of the key functions
};

// One sale as the close writes it: the keys by the key functions in one exchange, the finished sale
// and its items, the movement (being assembled) and its items, the receivable paid in cash and its
// cash-book row; then the movement put in effect, whose trigger takes the stock rows of its
// products (none with a composition) one by one in product order, and the commit. 0 when committed, else the server's
// error number (rolled back).
unsigned VsVendaCru(VsCru &c, int caixa, const std::vector<int> &produtos)
{
    const int n = int(produtos.size());
    unsigned erro = 0;
    std::string chaves;
    QElapsedTimer chave;
    chave.start();
    if (!c.valor(BenchSupport::SqlChavesVenda(n), chaves, erro)) {
        return erro;
    }
    QStringList k = QString::fromStdString(chaves).split(QLatin1Char(','));
    if (!BenchSupport::ChavesVendaDadas(k)) {
        if (!c.valor(BenchSupport::SqlChavesVenda(n, true), chaves, erro)) {
            return erro;
        }
        k = QString::fromStdString(chaves).split(QLatin1Char(','));
    }
    c.tempoChaves = chave.nsecsElapsed() / 1000;
    if (!BenchSupport::ChavesVendaDadas(k)) {
        return 1;
    }
    const qint64 passo = k[0].toLongLong();
    const qint64 idVenda = k[1].toLongLong(), idItemVenda = k[2].toLongLong(), idMov = k[3].toLongLong(),
                 idItem = k[4].toLongLong(), idConta = k[5].toLongLong(), idLivro = k[6].toLongLong();
    qint64 total = 0;
    for (const int p : produtos) {
        total += 10 + p;
    }
    const std::string t = std::to_string(total);
    const std::string obs = "'Caixa: " + std::to_string(caixa) + "\\rOperador: 1 '";
    std::string itensVenda =
        "INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idEstoque, dtInclusao, idProduto, "
        "nome, un, tipo, qtde, custoUn, valUn, vAquisicao, vSubTotal, vTotal, cstICMS, pICMS, "
        "cancelado) VALUES ";
    std::string itens = "INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idEstoque, tipo, idProduto, "
                        "qtde, valUn, codCfop, subTotal, cstICMS, cstIPI, bcIPI, cstPIS, bcPIS, cstCOFINS, bcCOFINS, "
                        "cancelado) VALUES ";
    for (int i = 0; i < n; ++i) {
        const std::string p = std::to_string(produtos[size_t(i)]);
        const std::string v = std::to_string(10 + produtos[size_t(i)]);
        const std::string item = std::to_string(i + 1);
        itensVenda += std::string(i ? ", " : "") + "(" + std::to_string(idItemVenda + i * passo) + ", " +
                      std::to_string(idVenda) + ", " + item + ", 1, CURDATE(), " + p + ", 'RACAO " + p +
                      "', 'UN', 'P', 1, 6, " + v + ", 5, " + v + ", " + v + ", '102', 0, 'N')";
        itens += std::string(i ? ", " : "") + "(" + std::to_string(idItem + i * passo) + ", " + std::to_string(idMov) +
                 ", " + item + ", 1, 'P', " + p + ", 1, " + v + ", '5102', " + v + ", '102', '99', " + v + ", '49', " +
                 v + ", '49', " + v + ", 'N')";
    }
    const std::string historico = "'Venda " + std::to_string(idVenda) + "'";
    const std::string cx = std::to_string(caixa);
    const std::string comandos[] = {
        "INSERT INTO vendas (idVenda, tipo, razaoSocial, cpfCnpj, status, dtVenda, hrVenda, comissao, custoVenda, "
        "subtotal, pDesconto, pAcrescimo, vDesconto, vAcrescimo, tipoFrete, frete, vEntrada, pJuros, vJuros, "
        "qtdeParcelas, vParcela, vTotal, pesoLiquido, pesoBruto, obs, idOrdemServico, idPessoaRT, pRT, vRT) VALUES (" +
            std::to_string(idVenda) + ", 'NOR', '', '', 'F', CURDATE(), CURTIME(), 0, " + std::to_string(6 * n) + ", " +
            t + ", 0, 0, 0, 0, 1, 0, " + t + ", 0, 0, 0, 0, " + t + ", 0, 0, " + obs + ", 0, 0, 0, 0)",
        itensVenda,
        "INSERT INTO movimentacao (idMovimentacao, idVenda, uuId, stMov, tpNota, modoMov, englobamento, "
        "dtMovimentacao, hrMovimentacao, tpEmissao, dtEmissao, hrEmissao, numNF, idPessoa, nomePessoa, totalBruto, "
        "totalLiquido, docProprio, infCpl, finNFe, idOperador) VALUES (" +
            std::to_string(idMov) + ", " + std::to_string(idVenda) +
            ", UUID(), 'M', 'VB', 'S', 'N', CURDATE(), CURTIME(), 1, CURDATE(), CURTIME(), 0, 0, '', " + t + ", " + t +
            ", 'S', " + obs + ", 1, 1)",
        itens,
        "INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idPessoa, parcela, qtdeParcelas, historico, "
        "codContasCaixa, caixaLancamento, idCaixa, dtLancamento, dtVencimento, dtPrevisao, valor, caixaBaixa, dtBaixa, "
        "codTipoPg, valBaixa, dtUltimaAlteracao) VALUES (" +
            std::to_string(idConta) + ", 'MOV', 'C', 'P', " + std::to_string(idMov) + ", 0, 1, 0, " + historico +
            ", '1.01', " + cx + ", " + cx + ", NOW(), CURDATE(), CURDATE(), " + t + ", " + cx + ", NOW(), '01', " + t +
            ", NOW())",
        "INSERT INTO livro_caixa (idLivroCaixa, dtLancamento, dtCadastro, tipo, valor, historico, codContasCaixa, "
        "caixa, idCaixa, docGerador, codTipoPg) VALUES (" +
            std::to_string(idLivro) + ", NOW(), NOW(), 'C', " + t + ", " + historico + ", '1.01', " + cx + ", " + cx +
            ", " + std::to_string(idMov) + ", '01')",
        "UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = " + std::to_string(idMov),
    };
    // With KELMORA_BENCH_DUMP set, each statement's time goes to stderr, to say where a close's time goes.
    static const bool dump = !qEnvironmentVariableIsEmpty("KELMORA_BENCH_DUMP");
    QElapsedTimer relogio;
    relogio.start();
    std::string tempos = "bare: keys " + std::to_string(c.tempoChaves) + " us";
    for (const std::string &sql : comandos) {
        if (!c.exec(sql, erro)) {
            mysql_rollback(c.db);
            return erro;
        }
        if (dump) {
            tempos +=
                ", " + sql.substr(0, sql.find(' ', 7)) + " " + std::to_string(relogio.nsecsElapsed() / 1000) + " us";
            relogio.restart();
        }
    }
    if (mysql_commit(c.db) != 0) {
        erro = mysql_errno(c.db);
        mysql_rollback(c.db);
        return erro;
    }
    if (dump) {
        std::fprintf(stderr, "%s, COMMIT %lld us\n", tempos.c_str(), relogio.nsecsElapsed() / 1000);
    }
    return 0;
}

// One bare workstation: the same sales as the program's workstation of the same seed, on one
// connection of the client library set up as the program sets up its own.
int CaixaCru(const QString &database, int caixa, quint32 semente)
{
    VsCru c;
    if (!Conectar(c, database)) {
        return 1;
    }
    QRandomGenerator sorte(semente);
    AguardarLargada();
    for (int n = 0; n < VsVendas; ++n) {
        const std::vector<int> produtos = Sortear(sorte);
        QElapsedTimer relogio;
        relogio.start();
        // A deadlock or a lock wait that timed out runs the whole transaction again, as the close does.
        unsigned r = 0;
        for (int tentativa = 0; tentativa < 5; ++tentativa) {
            r = VsVendaCru(c, caixa, produtos);
            if (r != 1213 && r != 1205) {
                break;
            }
            ++c.conflitos;
        }
        const double ms = double(relogio.nsecsElapsed()) / 1e6;
        if (r != 0) {
            std::printf("erro=%u %s\n", r, mysql_error(c.db));
        }
        std::printf("venda=%s %.3f %d\n", r == 0 ? "F" : "X", ms, int(produtos.size()));
    }
    std::fflush(stdout);
    mysql_close(c.db);
    return 0;
}

struct VsRodada
{
    int caixas = 0;
    int finalizadas = 0; // in the database
    int erros = 0;       // messages shown, or errors of the bare side
    qint64 unidades = 0; // units of the sales the workstations finished
    bool exata = false;  // every figure checked against the database
    double segundos = 0;
    std::vector<double> tempos;
    std::vector<qint64> esperas; // row-lock waits, their ms, table-lock waits
    double vendasPorSegundo() const { return segundos > 0 ? finalizadas / segundos : 0.0; }
};

// The database's figures after a round: the finished sales, and whether every product's stock is
// its starting stock less the units of the movements in effect, and every finished sale has one
// movement in effect; the units those movements took out in all.
struct VsConferencia
{
    int finalizadas = -1;
    qint64 unidades = -1;
    bool estoqueExato = false;
    bool movimentos = false;
};

VsConferencia Conferir(TConexao &c)
{
    VsConferencia r;
    QSqlQuery q(c.Db());
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE status = 'F'")) && q.next()) {
        r.finalizadas = q.value(0).toInt();
    }
    if (q.exec(QStringLiteral("SELECT COALESCE(SUM(i.qtde), 0) FROM itens i JOIN movimentacao m ON "
                              "m.idMovimentacao = i.idMovimentacao WHERE m.stMov = 'E'")) &&
        q.next()) {
        r.unidades = q.value(0).toLongLong();
    }
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM produtos_estoque pe LEFT JOIN (SELECT i.idProduto, SUM(i.qtde) "
                              "AS qtde FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao WHERE "
                              "m.stMov = 'E' GROUP BY i.idProduto) s ON s.idProduto = pe.idProduto WHERE pe.estoque "
                              "<> %1 - COALESCE(s.qtde, 0)")
                   .arg(EstoqueInicial)) &&
        q.next()) {
        r.estoqueExato = q.value(0).toInt() == 0;
    }
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM vendas v WHERE v.status = 'F' AND (SELECT COUNT(*) FROM "
                              "movimentacao m WHERE m.idVenda = v.idVenda AND m.stMov = 'E') <> 1")) &&
        q.next()) {
        r.movimentos = q.value(0).toInt() == 0;
    }
    c.Commit();
    return r;
}

// W workstations at once, started together once all are connected; `cru`: the bare side.
bool Rodar(const QString &database, TConexao &c, int caixas, bool cru, VsRodada &r)
{
    r.caixas = caixas;
    const VsConferencia antes = Conferir(c);
    const std::vector<qint64> esperas = Esperas(c);
    const auto argumentos = [&](int i) {
        return QStringList{cru ? QStringLiteral("--cru") : QStringLiteral("--caixa"), database,
                           QString::number(100 + i), QString::number(caixas * 1000 + i)};
    };
    const auto linha = [&r](const QByteArray &l) {
        if (l.startsWith("venda=")) {
            const QList<QByteArray> partes = l.mid(8).trimmed().split(' ');
            r.tempos.push_back(partes.value(0).toDouble());
            if (l.at(6) == 'F') {
                r.unidades += partes.value(1).toLongLong();
            }
        } else if (l.startsWith("erro=")) {
            ++r.erros;
        }
    };
    if (!Largar(caixas, argumentos, r.segundos, linha)) {
        return false;
    }
    const VsConferencia depois = Conferir(c);
    const std::vector<qint64> esperasDepois = Esperas(c);
    for (size_t i = 0; i < esperas.size(); ++i) {
        r.esperas.push_back(esperasDepois[i] - esperas[i]);
    }
    r.finalizadas = depois.finalizadas - antes.finalizadas;
    r.exata =
        depois.estoqueExato && depois.movimentos && depois.unidades - antes.unidades == r.unidades && r.unidades > 0;
    return true;
}

void Imprimir(const char *lado, const VsRodada &r)
{
    std::printf("%s W=%2d: %4d/%4d sales finished, %3d errors, %7.1f sales/s, close median %.1f ms, p90 %.1f ms, "
                "%lld units out of the stock, %s; lock waits: %lld rows (%lld ms), %lld tables\n",
                lado, r.caixas, r.finalizadas, r.caixas * VsVendas, r.erros, r.vendasPorSegundo(),
                Percentil(r.tempos, 0.5), Percentil(r.tempos, 0.9), r.unidades,
                r.exata ? "stock exact" : "STOCK NOT EXACT", r.esperas.size() > 0 ? r.esperas[0] : 0,
                r.esperas.size() > 1 ? r.esperas[1] : 0, r.esperas.size() > 2 ? r.esperas[2] : 0);
    std::fflush(stdout);
}

bool Preparar(TConexao &c)
{
    if (!PrepararLoja(c)) {
        return false;
    }
    SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"));
    SetCfgCode(c, Cfg::InfoGeral_idEstoquePadraoVenda, QStringLiteral("1"));
    SetCfgCode(c, Cfg::NFCe_cfop, QStringLiteral("5102"));
    SetCfgBool(c, Cfg::NFCe_ativado, false);
    return BenchSupport::Confirmar(c);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--caixa")) {
        return Caixa(args[2], args[3].toInt(), args[4].toUInt());
    }
    if (args.size() == 5 && args[1] == QLatin1String("--cru")) {
        return CaixaCru(args[2], args[3].toInt(), args[4].toUInt());
    }
    QTemporaryDir home;
    qputenv("KELMORA_HOME", home.path().toUtf8());
    SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
    const QString database = QStringLiteral("kb_vendassimultaneas_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<TConexao> c;
    int rc = 0;
    if (!BenchSupport::CriarBase(c, database) || !Preparar(*c)) {
        BenchSupport::DescartarBase(c, database);
        return 1;
    }
    // Each W the program's side and then the bare side, on the same server and database.
    QList<VsRodada> programa;
    QList<VsRodada> cru;
    for (const int w : VsCaixas) {
        VsRodada p;
        VsRodada b;
        if (!Rodar(database, *c, w, false, p) || !Rodar(database, *c, w, true, b)) {
            rc = 1;
            break;
        }
        Imprimir("program", p);
        Imprimir("bare   ", b);
        for (const VsRodada *r : {&p, &b}) {
            if (r->erros != 0 || r->finalizadas != w * VsVendas || !r->exata) {
                rc = 1;
            }
        }
        programa << p;
        cru << b;
    }
    const char *const linha = "W=10 / W=1 finished sales per second";
    const char *const alvo = ">= 3.5x and >= 0.8 of bare, no errors, exact";
    if (programa.size() == int(std::size(VsCaixas)) && cru.size() == programa.size()) {
        const double razao = programa.last().vendasPorSegundo() / programa.first().vendasPorSegundo();
        const double razaoCru = cru.last().vendasPorSegundo() / cru.first().vendasPorSegundo();
        std::printf("W=10 / W=1 finished sales per second: program %.2fx, bare %.2fx (program / bare %.2f); "
                    "target >= 3.5x and >= 0.8 of bare\n",
                    razao, razaoCru, razao / razaoCru);
        const bool atingido = razao >= 3.5 && razao >= 0.8 * razaoCru && rc == 0;
        LinhaTabela(linha, razao, alvo, atingido);
        LinhaTabela("bare counterpart: W=10 / W=1 finished sales per second", razaoCru);
        if (!atingido) {
            rc = 1;
        }
    } else {
        LinhaTabela(linha, 0, alvo);
    }
    if (rc != 0) {
        std::printf("below the targets\n");
    }
    BenchSupport::DescartarBase(c, database);
    TConfigIni::DeleteInstance();
    return rc;
}
