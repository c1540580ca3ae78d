// A 50-item non-fiscal counter sale closed through the window's close (F6: the close dialog pays
// the total in cash, the receipt question answered No, so nothing prints), against the same rows
// (the finished sale, its items, the stock movement with its items, the receivable and the
// cash-book row, the stock changed last) written by one hand-written transaction on the same
// connection with the least work: the keys in one call, each table's rows in one insert. The items' operation code
// moves stock: both sides are checked to take the fifty units out. Prints the ratio and the time per sale.
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/UControleCaixa.h"
#include "sales/LancamentoItem.h"
#include "sales/UBalanca.h"
#include "sales/uVenda.h"
#include "sales/ui/UfrmFinalizaVendaBalcao.h"
#include "sales/ui/UfrmVendaBalcao.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/uEstoque.h"

#include "BenchSupport.h"
#include "VendaBalcaoBench.h"
#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int FvbItens = 50; // items of one sale, each a different product
constexpr int FvbProdutos = 1000;
constexpr int FvbCaixa = 1;
constexpr int FvbOperador = 1;

std::unique_ptr<QTemporaryDir> g_fvbDir;
std::unique_ptr<TDM1> g_fvbDm;
QString g_fvbDatabase;
QString g_fvbAviso; // the last message shown, for a failure's report

using BenchSupport::Exec;

// Answers the close's questions as a cashier who pays and prints nothing: "Deseja Imprimir..." No,
// every other question Yes.
class FvbPresenter : public TMessagePresenter
{
public:
    int messageBox(const QString &text, const QString &, int flags) override
    {
        g_fvbAviso = text;
        if (text.contains(QStringLiteral("Imprimir"))) {
            return MsgResult::No;
        }
        // The low bits 4: a Yes/No box.
        return (flags & 0xF) == 4 ? MsgResult::Yes : MsgResult::Ok;
    }
    int timedMessage(const QString &message, const QString &, unsigned, const QFont *, int, bool) override
    {
        g_fvbAviso = message;
        return MsgResult::Ok;
    }
    bool passwordQuery(const QString &, const QString &, QString &) override { return false; }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
};

// The product of item `k` and its code as entered: quantity*internal code, one unit each, so the
// item goes in at once.
qint64 FvbProduto(int k)
{
    return 1 + k * (FvbProdutos / FvbItens);
}
QString FvbCodigo(int k)
{
    return QStringLiteral("1*") + QString::number(FvbProduto(k));
}

// The units in stock of the sale's products, in all.
QString FvbEstoque()
{
    return QStringLiteral("SELECT ROUND(SUM(estoque)) FROM produtos_estoque");
}

qint64 FvbValor(const QString &sql)
{
    QSqlQuery q(g_fvbDm->ZConnection->Db());
    if (!q.exec(sql) || !q.next()) {
        std::fprintf(stderr, "bench: %s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        return -1;
    }
    return q.value(0).toLongLong();
}

bool Prepare()
{
    g_fvbDir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_fvbDir->path().toUtf8());
    SetConfigFileName(g_fvbDir->filePath(QStringLiteral("ZUVO.cfg")));
    SetMessagePresenter(std::make_unique<FvbPresenter>());
    g_fvbDatabase = QStringLiteral("kb_fechamentobalcao_%1").arg(QCoreApplication::applicationPid());
    g_fvbDm = BenchSupport::CriarModuloDados(g_fvbDatabase);
    if (!g_fvbDm) {
        return false;
    }
    TConexao &c = *g_fvbDm->ZConnection;
    const bool ok =
        Exec(c, QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, "
                               "tpRestaurante, comissaoVenda) VALUES (10, 'REVENDA', 'P', '00', 'N', 'N', 0)")) &&
        Exec(c, QStringLiteral("INSERT INTO marcas (idMarca, descricao) VALUES (1, 'MARCA X')")) &&
        Exec(c, QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, status, nome, un, codBarras, "
                               "valVenda, valCompra, valAquisicao, custo, tpManufatura, cstICMS, pICMS, cstIPI, "
                               "codCFOP, cstPIS, cstCOFINS, ncm) SELECT seq, 10, 1, 'A', CONCAT('RACAO ', seq), 'UN', "
                               "'', 10 + seq % 300, 5, 5, 6, 'T', '102', 0, '99', '5102', '49', '49', '23091000' "
                               "FROM seq_1_to_%1")
                    .arg(FvbProdutos)) &&
        Exec(c, QStringLiteral("UPDATE produtos_estoque SET estoque = 1000000")) &&
        // The operation code of the close's items moves stock, as a shop registers it.
        Exec(c, QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5102', NULL, "
                               "'VENDA', 0)")) &&
        Exec(c, QStringLiteral("REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA BALCAO')")) &&
        Exec(c, QStringLiteral("REPLACE INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES "
                               "(1, 'MARIA', 'maria')")) &&
        Exec(c, QStringLiteral("REPLACE INTO tipo_pg (codTipoPg, descricao, parcelado, taxa, tPag) VALUES "
                               "('01', 'DINHEIRO', 'N', 0, 1), ('02', 'CREDITO', 'N', 0, 3)")) &&
        Exec(c, QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                               "('1.01', 'VENDAS', 'L', 'C'), ('1.02', 'ESTORNOS', 'L', 'D')")) &&
        Exec(c, QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, "
                               "dtHrEntrada) VALUES (1, 1, 1, NOW())"));
    if (!ok) {
        return false;
    }
    SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"));
    SetCfgCode(c, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("1.02"));
    SetCfgCode(c, Cfg::NFCe_cfop, QStringLiteral("5102"));
    if (!VendaBalcaoBench::Configurar(c, false, QStringLiteral("0"))) {
        return false;
    }
    // The close-sale dialog pays the total in cash, as its first box offers.
    TfrmVendaBalcao::ExecutarFechamento = [](TfrmFinalizaVendaBalcao &d) {
        d.show();
        d.BtnPagarClick();
        return d.result();
    };
    return true;
}

void Cleanup()
{
    TfrmVendaBalcao::ExecutarFechamento = nullptr;
    VendaBalcaoBench::Liberar(g_fvbDm, g_fvbDatabase);
    SetMessagePresenter(nullptr);
    g_fvbDir.reset();
}

// The session's statement counters (statements, commits, selects, inserts, updates, prepares) on the
// bench's connection, to say where a close's time goes.
QList<qint64> FvbContadores()
{
    QList<qint64> r;
    QSqlQuery q(g_fvbDm->ZConnection->Db());
    for (const char *nome : {"Questions", "Com_commit", "Com_select", "Com_insert", "Com_update", "Com_stmt_prepare"}) {
        if (q.exec(QStringLiteral("SHOW SESSION STATUS LIKE '%1'").arg(QLatin1String(nome))) && q.next()) {
            r << q.value(1).toLongLong();
        } else {
            r << -1;
        }
    }
    return r;
}

// With KELMORA_BENCH_DUMP set, prints what the session ran since `antes` (the counters, less the
// statement that read them).
void FvbContar(const char *onde, const QList<qint64> &antes)
{
    if (qEnvironmentVariableIsEmpty("KELMORA_BENCH_DUMP")) {
        return;
    }
    const QList<qint64> depois = FvbContadores();
    std::printf("%s: statements %lld, commits %lld, selects %lld, inserts %lld, updates %lld, prepares %lld\n", onde,
                depois[0] - antes[0] - 6, depois[1] - antes[1], depois[2] - antes[2], depois[3] - antes[3],
                depois[4] - antes[4], depois[5] - antes[5]);
}

// Prints every row of `tabela` (the shape the close writes), when KELMORA_BENCH_DUMP is set.
void FvbDump(const char *tabela, const QString &onde)
{
    QSqlQuery q(g_fvbDm->ZConnection->Db());
    q.exec(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QLatin1String(tabela), onde));
    while (q.next()) {
        const QSqlRecord r = q.record();
        QString linha;
        for (int i = 0; i < r.count(); ++i) {
            if (!r.value(i).isNull()) {
                linha += r.fieldName(i) + QLatin1Char('=') + r.value(i).toString() + QLatin1Char(' ');
            }
        }
        std::printf("%s: %s\n", tabela, qPrintable(linha));
    }
}

// The window open on a new counter sale; the fifty codes are entered outside the time, then the
// close runs (F6 as the key runs it) and the finished sale is checked outside the time.
void BM_Janela(benchmark::State &state)
{
    TfrmVendaBalcao janela;
    janela.SetVenda(new TVenda(g_fvbDm->ZConnection, TModoVenda::VendaBalcao));
    janela.resize(1008, 661);
    janela.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 antes = FvbValor(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE status = 'F'"));
        const qint64 estoque = FvbValor(FvbEstoque());
        for (int k = 0; k < FvbItens; ++k) {
            janela.edtLancamento->setText(FvbCodigo(k));
            try {
                janela.edtLancamentoEnter();
            } catch (const Exception &e) {
                state.SkipWithError(e.what());
                return;
            }
        }
        if (janela.ItensVenda()->rowCount() != FvbItens) {
            state.SkipWithError(qPrintable(QStringLiteral("items not entered: ") + g_fvbAviso));
            return;
        }
        const QList<qint64> contadores = FvbContadores();
        state.ResumeTiming();
        janela.FinalizarVenda();
        state.PauseTiming();
        FvbContar("close", contadores);
        QCoreApplication::processEvents();
        const qint64 depois = FvbValor(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE status = 'F'"));
        if (depois != antes + 1 || janela.ItensVenda()->rowCount() != 0) {
            state.SkipWithError(qPrintable(QStringLiteral("the sale was not finished: ") + g_fvbAviso));
            return;
        }
        if (FvbValor(FvbEstoque()) != estoque - FvbItens) {
            state.SkipWithError("the close did not take its units out of the stock");
            return;
        }
        if (!qEnvironmentVariableIsEmpty("KELMORA_BENCH_DUMP") && antes == 0) {
            const QString venda = QStringLiteral("1=1");
            for (const char *t : {"vendas", "itens_vendas", "movimentacao", "itens", "contas", "livro_caixa"}) {
                FvbDump(t, venda);
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

// The rows one close writes, by hand in one transaction on the same connection, with the least
// work: the keys of every row in one call of the key function, as the close takes them; the sale
// (finished), its fifty items in one insert, the stock movement and its fifty items in one insert
// (the stock triggers run on them as on the close's), the receivable paid in cash and its
// cash-book row; each statement prepared once on the connection and run with bound values.
void BM_Direto(benchmark::State &state)
{
    using BenchSupport::Executar;
    TConexao &c = *g_fvbDm->ZConnection;
    QSqlDatabase db = c.Db();
    QSqlQuery id(db), venda(db), item(db), mov(db), itemMov(db), conta(db), livro(db), trava(db), efetiva(db);
    QStringList produtos;
    for (int k = 0; k < FvbItens; ++k) {
        produtos << QString::number(FvbProduto(k));
    }
    const bool preparado =
        venda.prepare(QStringLiteral(
            "INSERT INTO vendas (idVenda, tipo, razaoSocial, cpfCnpj, status, dtVenda, hrVenda, comissao, custoVenda, "
            "subtotal, pDesconto, pAcrescimo, vDesconto, vAcrescimo, tipoFrete, frete, vEntrada, pJuros, vJuros, "
            "qtdeParcelas, vParcela, vTotal, pesoLiquido, pesoBruto, obs, idOrdemServico, idPessoaRT, pRT, vRT) "
            "VALUES (?, 'NOR', '', '', 'F', CURDATE(), CURTIME(), 0, ?, ?, 0, 0, 0, 0, 1, 0, ?, 0, 0, 0, 0, ?, 0, 0, "
            "?, 0, 0, 0, 0)")) &&
        item.prepare(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idEstoque, dtInclusao, "
                                    "idProduto, nome, un, tipo, qtde, custoUn, valUn, vAquisicao, vSubTotal, vTotal, "
                                    "cstICMS, pICMS, cancelado) VALUES ") +
                     QStringList(FvbItens, QStringLiteral("(?, ?, ?, 1, CURDATE(), ?, ?, 'UN', 'P', 1, 6, ?, 5, ?, ?, "
                                                          "'102', 0, 'N')"))
                         .join(QLatin1Char(','))) &&
        mov.prepare(QStringLiteral(
            "INSERT INTO movimentacao (idMovimentacao, idVenda, uuId, stMov, tpNota, modoMov, englobamento, "
            "dtMovimentacao, hrMovimentacao, tpEmissao, dtEmissao, hrEmissao, numNF, idPessoa, nomePessoa, "
            "totalBruto, totalLiquido, docProprio, infCpl, finNFe, idOperador) VALUES (?, ?, UUID(), 'M', 'VB', "
            "'S', 'N', CURDATE(), CURTIME(), 1, CURDATE(), CURTIME(), 0, 0, '', ?, ?, 'S', ?, 1, ?)")) &&
        itemMov.prepare(QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idEstoque, "
                                       "tipo, idProduto, qtde, valUn, codCfop, subTotal, cstICMS, cstIPI, bcIPI, "
                                       "cstPIS, bcPIS, cstCOFINS, bcCOFINS, cancelado) VALUES ") +
                        QStringList(FvbItens, QStringLiteral("(?, ?, ?, 1, 'P', ?, 1, ?, '5102', ?, '102', '99', ?, "
                                                             "'49', ?, '49', ?, 'N')"))
                            .join(QLatin1Char(','))) &&
        conta.prepare(QStringLiteral(
            "INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idPessoa, parcela, qtdeParcelas, "
            "historico, codContasCaixa, caixaLancamento, idCaixa, dtLancamento, dtVencimento, dtPrevisao, valor, "
            "caixaBaixa, dtBaixa, codTipoPg, valBaixa, dtUltimaAlteracao) VALUES (?, 'MOV', 'C', 'P', ?, 0, 1, 0, ?, "
            "'1.01', ?, ?, NOW(), CURDATE(), CURDATE(), ?, ?, NOW(), '01', ?, NOW())")) &&
        livro.prepare(QStringLiteral(
            "INSERT INTO livro_caixa (idLivroCaixa, dtLancamento, dtCadastro, tipo, valor, historico, "
            "codContasCaixa, caixa, idCaixa, docGerador, codTipoPg) VALUES (?, NOW(), NOW(), 'C', ?, ?, '1.01', ?, "
            "?, ?, '01')")) &&
        // Last, as the close does: the stock rows locked in product order, then the movement put in
        // effect (its trigger takes the units out).
        trava.prepare(QStringLiteral("SELECT idProduto FROM produtos_estoque WHERE idProduto IN (%1) ORDER BY "
                                     "idProduto FOR UPDATE")
                          .arg(produtos.join(QStringLiteral(", ")))) &&
        efetiva.prepare(QStringLiteral("UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = ?"));
    if (!preparado) {
        state.SkipWithError("prepare failed");
        return;
    }
    qint64 total = 0;
    for (int k = 0; k < FvbItens; ++k) {
        total += 10 + FvbProduto(k) % 300;
    }
    const QString obs = QStringLiteral("Caixa: %1Operador: %2 ").arg(FvbCaixa).arg(FvbOperador);
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 antes = FvbValor(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE status = 'F'"));
        const qint64 estoque = FvbValor(FvbEstoque());
        const QList<qint64> contadores = FvbContadores();
        state.ResumeTiming();
        // The connection runs without auto-commit: everything below is one transaction.
        qint64 idMov = 0;
        try {
            const std::map<QString, QList<qint64>> chaves =
                BenchSupport::ChavesLote(id, {{QStringLiteral("vendas"), 1},
                                              {QStringLiteral("itens_vendas"), FvbItens},
                                              {QStringLiteral("movimentacao"), 1},
                                              {QStringLiteral("itens"), FvbItens},
                                              {QStringLiteral("contas"), 1},
                                              {QStringLiteral("livro_caixa"), 1}});
            const qint64 idVenda = chaves.at(QStringLiteral("vendas")).first();
            idMov = chaves.at(QStringLiteral("movimentacao")).first();
            const qint64 idConta = chaves.at(QStringLiteral("contas")).first();
            const qint64 idLivro = chaves.at(QStringLiteral("livro_caixa")).first();
            const QList<qint64> &chavesItens = chaves.at(QStringLiteral("itens_vendas"));
            const QList<qint64> &chavesItensMov = chaves.at(QStringLiteral("itens"));
            const QString historico = QStringLiteral("Venda %1").arg(idVenda);
            Executar(venda, {idVenda, 6 * FvbItens, total, total, total, obs});
            QVariantList itens, itensMov;
            for (int k = 0; k < FvbItens; ++k) {
                const qint64 p = FvbProduto(k);
                const qint64 valor = 10 + p % 300;
                itens << chavesItens.at(k) << idVenda << k + 1 << p << QStringLiteral("RACAO %1").arg(p) << valor
                      << valor << valor;
                itensMov << chavesItensMov.at(k) << idMov << k + 1 << p << valor << valor << valor << valor << valor;
            }
            Executar(item, itens);
            Executar(mov, {idMov, idVenda, total, total, obs, FvbOperador});
            Executar(itemMov, itensMov);
            Executar(conta, {idConta, idMov, historico, FvbCaixa, FvbCaixa, total, FvbCaixa, total});
            Executar(livro, {idLivro, total, historico, FvbCaixa, FvbCaixa, idMov});
            Executar(trava, {});
            Executar(efetiva, {idMov});
            c.Commit();
        } catch (const Exception &e) {
            c.Rollback();
            state.SkipWithError(e.what());
            return;
        }
        state.PauseTiming();
        FvbContar("hand-written", contadores);
        const qint64 depois = FvbValor(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE status = 'F'"));
        const qint64 itens =
            FvbValor(QStringLiteral("SELECT COUNT(*) FROM itens WHERE idMovimentacao = %1").arg(idMov));
        const qint64 estoqueDepois = FvbValor(FvbEstoque());
        state.ResumeTiming();
        if (estoqueDepois != estoque - FvbItens) {
            state.SkipWithError("the hand-written rows did not take their units out of the stock");
            return;
        }
        if (depois != antes + 1 || itens != FvbItens) {
            state.SkipWithError("the hand-written rows were not stored");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * FvbItens);
}

BENCHMARK(BM_Direto)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_Janela)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main<QApplication>(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double direto = reporter.TimeOf("BM_Direto");
        const double janela = reporter.TimeOf("BM_Janela");
        const char *const linha = "counter sale close / one hand-written transaction";
        if (direto <= 0 || janela <= 0) {
            std::printf("ratio not available\n");
            LinhaTabela(linha, 0, "<= 2x");
            return 1;
        }
        LinhaTabela(linha, janela / direto, "<= 2x", janela / direto <= 2.0);
        std::printf("TfrmVendaBalcao close of a %d-item non-fiscal sale / one hand-written transaction of the "
                    "same rows (fastest runs): %.2fx; %.3f ms per sale, hand-written %.3f ms\n",
                    FvbItens, janela / direto, janela, direto);
        if (janela / direto > 2.0) {
            std::printf("above the target (2x)\n");
            return 1;
        }
        return 0;
    });
}
