// Finalising a 50-item counter sale through the sale object (PreFinalizar without a fiscal
// document, one cash line written off: the sale and its items, a movement of 50 items through
// the stock triggers, the paid receivable with its cash-book entry, the commission and the
// loyalty row), committed, against the same rows written by one hand-written transaction of
// prepared statements with bound values on the same connection (the keys in one call, each
// table's rows in one insert), triggers on in both, committed.
// Prints the ratio of the two.
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/uDtoFormaPgto.h"
#include "database/UDM1.h"
#include "fiscal/uDtoItensVenda.h"
#include "fiscal/uDtoVenda.h"
#include "sales/uVenda.h"
#include "shell/UVariaveisGlobais.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Products, sale items and movement items are numbered 1 to this count. At one unit of 10.00 each
// the sale totals 50 x 10.00 = 500.00, and that total, the 500 points and the 25.00 commission are
// written as literals further down, so a change here means changing those too.
constexpr int BenchItens = 50;
// These three ids name rows that Prepare inserts: person 1, person 2 and cash register 5. The
// hand-written statements also carry the register as a literal 5 in their SQL.
constexpr int BenchCliente = 1;
constexpr int BenchVendedor = 2;
constexpr int BenchCaixa = 5;

// Filled by Prepare, used by both benchmarks and released by Cleanup, so neither benchmark can run
// before Prepare has succeeded.
std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TDM1> g_dm;
QString g_database;

using BenchSupport::Configurar;
using BenchSupport::Exec;
using uDtoFormaPgto::TFormaPgtoDto;
using uDtoFormaPgto::TListaFormaPgto;
using uDtoItensVenda::TItemVendaDto;

// Takes the amount as decimal text, so no binary floating-point value stands between the literal
// and the Currency.
Currency Valor(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

// Builds the state both benchmarks start from. It gives false at the first step that fails, and
// the later steps are then not run.
bool Prepare()
{
    // The home variable and the configuration file name are pointed at the temporary directory
    // before the data module is created and before TConfigIni is first asked for here, which keeps
    // the run's settings apart from an installed configuration.
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    SetConfigFileName(g_dir->filePath(QStringLiteral("ZUVO.cfg")));
    // The process id in the database name keeps two runs on the same server apart. The name is
    // kept because Cleanup needs it to discard the database.
    g_database = QStringLiteral("kb_venda_%1").arg(QCoreApplication::applicationPid());
    g_dm = BenchSupport::CriarModuloDados(g_database);
    if (!g_dm) {
        return false;
    }
    TConexao &c = *g_dm->ZConnection;
    // The && chain stops at the first insert that fails. The seller's comissaoVenda of 5 goes with
    // the commission written by hand in BM_InsertsAMao: 5% of 500.00 is 25.00.
    bool ok =
        Exec(c, QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, diaVencimento, comissaoVenda) VALUES "
                               "(1, 'CLIENTE', 0, 0), (2, 'VENDEDOR', 0, 5)")) &&
        Exec(c, QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1)")) &&
        Exec(c, QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                               "('1.01', 'VENDAS', 'L', 'C')")) &&
        Exec(c, QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (5, 'C', 'CAIXA 5')")) &&
        Exec(c, QStringLiteral("INSERT INTO acesso_operadores (idOperador, nomeExibicao) VALUES (9, 'NOVE')")) &&
        Exec(c, QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES "
                               "('5102', NULL, 'VENDA', 0)"));
    // One product per sale item, ids 1 to 50. A single arg(p) fills both %1 markers, so product 7
    // is named PRODUTO 7. The ok in the condition ends the loop after a failed insert.
    for (int p = 1; ok && p <= BenchItens; ++p) {
        ok = Exec(c, QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, cstICMS, cstPIS, "
                                    "cstCOFINS, cstIPI, codCfop, pICMS, pPIS, pCOFINS) VALUES "
                                    "(%1, 1, 'PRODUTO %1', 'UN', '000', '01', '01', '99', '5102', 18, 1.65, 7.6)")
                         .arg(p));
    }
    if (!ok) {
        return false;
    }
    // Register 5 and operator 9 are the values the hand-written contas and livro_caixa inserts
    // hold as literals. Changing them on one side only would make the two benchmarks write
    // different rows.
    IdCaixaAtual = BenchCaixa;
    IdOperadorLogado = QStringLiteral("9");
    SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"));
    SetCfgInt(c, Cfg::InfoGeral_TipoComissao, 0);
    SetCfgBool(c, Cfg::CartaoFidelidade_Ativado, true);
    TConfigIni::GetInstance()->SetBaixaAutomatica(true);
    // Commits the base rows and settings, so that a Rollback in BM_InsertsAMao undoes just the
    // iteration that failed and not this preparation.
    c.Commit();
    return true;
}

void Cleanup()
{
    // The data module and its database go first and the configuration object next. The directory
    // comes last because resetting g_dir deletes it from disk along with the configuration file in
    // it.
    BenchSupport::DescartarModuloDados(g_dm, g_database);
    TConfigIni::DeleteInstance();
    g_dir.reset();
}

// The sale of 50 products at 10.00, paid 500.00 in cash.
std::unique_ptr<TVenda> NovaVenda()
{
    // Builds a complete sale in memory for one iteration. The customer, the seller and the product
    // ids must be those inserted by Prepare.
    auto venda = std::make_unique<TVenda>(g_dm->ZConnection, TModoVenda::VendaBalcao);
    venda->NewVenda();
    venda->SetCliente(BenchCliente);
    venda->SetVendedor(BenchVendedor);
    // Each item is one unit of product p at 10.00. Fifty of them give the 500.00 that the single
    // cash line below pays in full, leaving neither change nor a balance.
    for (int p = 1; p <= BenchItens; ++p) {
        // The item is handed to the sale as a raw pointer and is not deleted here. The payment
        // line given to lst below is treated the same way.
        auto *i = new TItemVendaDto(true);
        i->IdProduto = p;
        i->Nome = QStringLiteral("PRODUTO %1").arg(p);
        i->Un = QStringLiteral("UN");
        i->Tipo = QStringLiteral("P");
        i->Qtde = Currency(1);
        i->ValUn = Valor("10");
        venda->AddItem(i);
    }
    auto lst = std::make_shared<TListaFormaPgto>();
    auto *f = new TFormaPgtoDto;
    f->SetCodTipoPg(QStringLiteral("01"));
    f->SetTipoNFCe(1);
    f->Tipo = uDtoFormaPgto::tfpEntrada;
    f->Valor = Valor("500");
    lst->Add(f);
    venda->SetPagamento(lst);
    return venda;
}

void BM_PreFinalizar(benchmark::State &state)
{
    for (auto _ : state) {
        // Each iteration finalises a sale of its own, and building it is kept off the clock. The
        // sale is destroyed at the end of the loop body with the clock running, so its destructor
        // counts in the measured time.
        state.PauseTiming();
        std::unique_ptr<TVenda> venda = NovaVenda();
        state.ResumeTiming();
        try {
            // A failure can come back in the result or as an Exception. Both ways mark the
            // benchmark as skipped with the message and leave the loop, so no time is reported for
            // a sale that was not finalised.
            const TReturnBoolean r = venda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
            if (r.HasError) {
                // Static, so that the text behind c_str() is still there after the break has left
                // this block.
                static std::string erro;
                erro = r.Mensage.toStdString();
                state.SkipWithError(erro.c_str());
                break;
            }
            // The commit is timed here as it is in BM_InsertsAMao, so both sides pay for making
            // their rows permanent.
            g_dm->ZConnection->Commit();
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    // Counts items rather than sales: 20 iterations report 20 x 50 = 1000 items.
    state.SetItemsProcessed(state.iterations() * BenchItens);
}

// The same rows with the columns that carry the sale's values, with the least work: every key in
// one call of the key function, each table's rows in one insert. A new sale has no movement to
// cancel and its row is locked by its own insert: neither takes a statement here.
void BM_InsertsAMao(benchmark::State &state)
{
    using BenchSupport::Executar;
    // The copied QSqlDatabase refers to the same connection as ZConnection, which is why the
    // Commit and Rollback called on ZConnection below cover what these queries write.
    QSqlDatabase db = g_dm->ZConnection->Db();
    QSqlQuery id(db), venda(db), itemVenda(db), mov(db), itemMov(db), conta(db), livro(db), comissao(db), pontos(db);
    // The statements are prepared once, before the timed loop, so an iteration pays only for
    // binding and running them. The two item statements repeat their value group BenchItens times:
    // 9 markers x 50 = 450 values for itens_vendas and 8 x 50 = 400 for itens.
    const bool preparado =
        venda.prepare(QStringLiteral(
            "INSERT INTO vendas (idVenda, idCliente, idVendedor, dtVenda, hrVenda, status, subtotal, vTotal, "
            "comissao, vEntrada, tipo, razaoSocial, tipoFrete) VALUES (?, ?, ?, ?, ?, 'F', ?, ?, ?, ?, 'NOR', ?, "
            "1)")) &&
        itemVenda.prepare(
            QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, un, qtde, valUn, "
                           "vSubTotal, vTotal, tipo, cancelado, dtInclusao) VALUES ") +
            QStringList(BenchItens, QStringLiteral("(?, ?, ?, ?, ?, 'UN', 1, ?, ?, ?, 'P', 'N', ?)"))
                .join(QLatin1Char(','))) &&
        mov.prepare(QStringLiteral(
            "INSERT INTO movimentacao (idMovimentacao, idVenda, idPessoa, tpNota, modoMov, stMov, dtMovimentacao, "
            "hrMovimentacao, dtEmissao, hrEmissao, docProprio, totalBruto, totalLiquido, troco, finNFe) "
            "VALUES (?, ?, ?, 'VB', 'S', 'E', ?, ?, ?, ?, 'S', ?, ?, 0, 1)")) &&
        itemMov.prepare(QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, "
                                       "qtde, valUn, subtotal, codCfop, cstICMS, cstPIS, cstCOFINS, pPIS, pCOFINS, "
                                       "vPIS, vCOFINS) VALUES ") +
                        QStringList(BenchItens, QStringLiteral("(?, ?, ?, ?, 1, ?, ?, '5102', '000', '01', '01', 1.65, "
                                                               "7.6, ?, ?)"))
                            .join(QLatin1Char(','))) &&
        conta.prepare(QStringLiteral(
            "INSERT INTO contas (idConta, tpOrigem, tipo, status, caixaLancamento, idCaixa, idOrigem, idPessoa, "
            "parcela, qtdeParcelas, historico, codContasCaixa, dtLancamento, dtVencimento, dtBaixa, valor, valBaixa, "
            "codTipoPg, dtUltimaAlteracao, valDesconto, valMulta, valJuros, valTaxa) "
            "VALUES (?, 'MOV', 'C', 'P', 9, 5, ?, ?, 1, 0, ?, '1.01', ?, ?, ?, ?, ?, '01', ?, 0, 0, 0, 0)")) &&
        livro.prepare(QStringLiteral(
            "INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, codContasCaixa, caixa, "
            "idCaixa, docGerador, codTipoPg) VALUES (?, ?, 'C', ?, ?, '1.01', 9, 5, ?, '01')")) &&
        comissao.prepare(QStringLiteral("INSERT INTO comissoes (idComissao, idConta, idVendedor, dtBase, historico, "
                                        "vValor, tipo, status) VALUES (?, ?, ?, ?, ?, ?, 'C', 'A')")) &&
        pontos.prepare(QStringLiteral("INSERT INTO pontuacao_fidelidade (idCliente, dtLancamento, tipo, pontos, "
                                      "idVenda) VALUES (?, ?, 1, ?, ?)"));
    if (!preparado) {
        state.SkipWithError("prepare failed");
        return;
    }
    const QString dez = QStringLiteral("10.00");
    const QString total = QStringLiteral("500.00");
    for (auto _ : state) {
        try {
            const QDate hoje = QDate::currentDate();
            const QTime agora = QTime::currentTime();
            const QDateTime momento = QDateTime::currentDateTime();
            // Asks for 1 + 50 + 1 + 50 + 1 + 1 = 104 keys at once. The livro_caixa and
            // pontuacao_fidelidade inserts name no key column, so those tables are not in the
            // request.
            const std::map<QString, QList<qint64>> chaves =
                BenchSupport::ChavesLote(id, {{QStringLiteral("vendas"), 1},
                                              {QStringLiteral("itens_vendas"), BenchItens},
                                              {QStringLiteral("movimentacao"), 1},
                                              {QStringLiteral("itens"), BenchItens},
                                              {QStringLiteral("contas"), 1},
                                              {QStringLiteral("comissoes"), 1}});
            // These three keys link the rows: the sale's goes into its items, the movement and the
            // points, the movement's into its items and the receivable, and the receivable's into
            // the cash book and the commission.
            const qint64 idVenda = chaves.at(QStringLiteral("vendas")).first();
            const qint64 idMov = chaves.at(QStringLiteral("movimentacao")).first();
            const qint64 idConta = chaves.at(QStringLiteral("contas")).first();
            const QString historico = QStringLiteral("Venda %1").arg(idVenda);
            // Rows that others refer to are written first: the sale before its items and movement,
            // the movement before its items and receivable, the receivable before the commission.
            Executar(venda, {idVenda, BenchCliente, BenchVendedor, hoje, agora, total, total, QStringLiteral("25.00"),
                             total, QStringLiteral("CLIENTE")});
            // Flat lists holding the values of all 50 rows one after another. They are bound by
            // position, so each pass must append exactly the markers of one group, in the same
            // order as the columns.
            QVariantList itens, itensMov;
            for (int p = 1; p <= BenchItens; ++p) {
                // Nine values for one row. The keys are indexed from 0 and p starts at 1, hence p
                // - 1; p serves as both the item number and the product id.
                itens << chaves.at(QStringLiteral("itens_vendas")).at(p - 1) << idVenda << p << p
                      << QStringLiteral("PRODUTO %1").arg(p) << dez << dez << dez << hoje;
                // Eight values for one row. The last two are the taxes on 10.00 at the rates fixed
                // in the statement: 1.65% is 0.165, rounded to 0.17, and 7.6% is 0.76.
                itensMov << chaves.at(QStringLiteral("itens")).at(p - 1) << idMov << p << p << dez << dez
                         << QStringLiteral("0.17") << QStringLiteral("0.76");
            }
            Executar(itemVenda, itens);
            Executar(mov, {idMov, idVenda, BenchCliente, hoje, agora, hoje, agora, total, total});
            Executar(itemMov, itensMov);
            Executar(conta, {idConta, idMov, BenchCliente, historico, momento, hoje, momento, total, total, momento});
            Executar(livro, {momento, momento, total, historico, QString::number(idConta)});
            Executar(comissao, {chaves.at(QStringLiteral("comissoes")).first(), idConta, BenchVendedor, hoje, historico,
                                QStringLiteral("25.00")});
            // The points row is dated on the last day of the current month, for example 30 April
            // for any day in April, and carries 500 points for the 500.00 sale.
            Executar(pontos, {BenchCliente, QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), 500, idVenda});
            g_dm->ZConnection->Commit();
        } catch (const Exception &e) {
            // Drops the rows already written by the failed iteration, so the connection is not
            // left with a half-written sale in an open transaction.
            g_dm->ZConnection->Rollback();
            state.SkipWithError(e.what());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * BenchItens);
}

// Each is run several times and the ratio taken of the fastest runs, so that other work on
// the machine weighs as little as possible.
BENCHMARK(BM_InsertsAMao)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
// Both benchmarks use the same counts, 20 iterations in each of 3 repetitions, so each side adds
// up to 60 sales to the same database.
BENCHMARK(BM_PreFinalizar)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

} // namespace

// Hands the preparation, the clean-up and the report to BenchSupport::Main. The lambda looks the
// two times up by function name, so renaming a benchmark means changing its text here.
int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double aMao = reporter.TimeOf("BM_InsertsAMao");
        const double venda = reporter.TimeOf("BM_PreFinalizar");
        int rc = 0;
        // Both times must be above zero: a side without a usable time gives no ratio, and the
        // division needs a nonzero divisor.
        if (aMao > 0 && venda > 0) {
            std::printf("PreFinalizar / hand-written bound statements, a %d-item counter sale finalised and "
                        "committed (fastest runs): %.2fx (target <= 2x)\n",
                        BenchItens, venda / aMao);
            // With 30 ms against 20 ms the ratio is 1.50 and the last argument is true; at 2.10 it
            // is false. Missing the target does not alter rc, which becomes 1 only when there is
            // no ratio.
            LinhaTabela("PreFinalizar / bound statements", venda / aMao, "<= 2x", venda / aMao <= 2.0);
        } else {
            std::printf("ratio not available\n");
            LinhaTabela("PreFinalizar / bound statements", 0, "<= 2x");
            rc = 1;
        }
        return rc;
    });
}
