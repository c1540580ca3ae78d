// Finalising a 50-item counter sale through the sale object (PreFinalizar without a fiscal
// document, one cash line written off: the sale and its items, a movement of 50 items through
// the stock triggers, the paid receivable with its cash-book entry, the commission and the
// loyalty row), committed, against the same rows written by one hand-written transaction of
// prepared statements with bound values on the same connection, triggers on in both, committed.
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
#include <memory>
#include <string>

namespace {

constexpr int BenchItens = 50;
constexpr int BenchCliente = 1;
constexpr int BenchVendedor = 2;
constexpr int BenchCaixa = 5;

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TDM1> g_dm;
QString g_database;

using BenchSupport::Configurar;
using BenchSupport::Exec;
using uDtoFormaPgto::TFormaPgtoDto;
using uDtoFormaPgto::TListaFormaPgto;
using uDtoItensVenda::TItemVendaDto;

Currency Valor(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

bool Prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    SetConfigFileName(g_dir->filePath(QStringLiteral("ZUVO.cfg")));
    g_database = QStringLiteral("kb_venda_%1").arg(QCoreApplication::applicationPid());
    g_dm = BenchSupport::CriarModuloDados(g_database);
    if (!g_dm) {
        return false;
    }
    TConexao &c = *g_dm->ZConnection;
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
    for (int p = 1; ok && p <= BenchItens; ++p) {
        ok = Exec(c, QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, cstICMS, cstPIS, "
                                    "cstCOFINS, cstIPI, codCfop, pICMS, pPIS, pCOFINS) VALUES "
                                    "(%1, 1, 'PRODUTO %1', 'UN', '000', '01', '01', '99', '5102', 18, 1.65, 7.6)")
                         .arg(p));
    }
    if (!ok) {
        return false;
    }
    IdCaixaAtual = BenchCaixa;
    IdOperadorLogado = QStringLiteral("9");
    SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"));
    SetCfgInt(c, Cfg::InfoGeral_TipoComissao, 0);
    SetCfgBool(c, Cfg::CartaoFidelidade_Ativado, true);
    TConfigIni::GetInstance()->SetBaixaAutomatica(true);
    c.Commit();
    return true;
}

void Cleanup()
{
    BenchSupport::DescartarModuloDados(g_dm, g_database);
    TConfigIni::DeleteInstance();
    g_dir.reset();
}

// The sale of 50 products at 10.00, paid 500.00 in cash.
std::unique_ptr<TVenda> NovaVenda()
{
    auto venda = std::make_unique<TVenda>(g_dm->ZConnection, TModoVenda::VendaBalcao);
    venda->NewVenda();
    venda->SetCliente(BenchCliente);
    venda->SetVendedor(BenchVendedor);
    for (int p = 1; p <= BenchItens; ++p) {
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
        state.PauseTiming();
        std::unique_ptr<TVenda> venda = NovaVenda();
        state.ResumeTiming();
        try {
            const TReturnBoolean r = venda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
            if (r.HasError) {
                static std::string erro;
                erro = r.Mensage.toStdString();
                state.SkipWithError(erro.c_str());
                break;
            }
            g_dm->ZConnection->Commit();
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * BenchItens);
}

// The same rows with the columns that carry the sale's values.
void BM_InsertsAMao(benchmark::State &state)
{
    QSqlDatabase db = g_dm->ZConnection->Db();
    QSqlQuery id(db), venda(db), itemVenda(db), cancelar(db), mov(db), itemMov(db), conta(db), livro(db), comissao(db),
        pontos(db), trava(db);
    const bool preparado =
        id.prepare(QStringLiteral("SELECT getId(?)")) &&
        venda.prepare(QStringLiteral(
            "INSERT INTO vendas (idVenda, idCliente, idVendedor, dtVenda, hrVenda, status, subtotal, vTotal, "
            "comissao, vEntrada, tipo, razaoSocial, tipoFrete) VALUES (?, ?, ?, ?, ?, 'F', ?, ?, ?, ?, 'NOR', ?, "
            "1)")) &&
        itemVenda.prepare(QStringLiteral(
            "INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, un, qtde, valUn, vSubTotal, "
            "vTotal, tipo, cancelado, dtInclusao) VALUES (?, ?, ?, ?, ?, 'UN', 1, ?, ?, ?, 'P', 'N', ?)")) &&
        cancelar.prepare(QStringLiteral("UPDATE movimentacao SET stMov = 'C' WHERE idVenda = ?")) &&
        mov.prepare(QStringLiteral(
            "INSERT INTO movimentacao (idMovimentacao, idVenda, idPessoa, tpNota, modoMov, stMov, dtMovimentacao, "
            "hrMovimentacao, dtEmissao, hrEmissao, docProprio, totalBruto, totalLiquido, troco, finNFe) "
            "VALUES (?, ?, ?, 'VB', 'S', 'E', ?, ?, ?, ?, 'S', ?, ?, 0, 1)")) &&
        itemMov.prepare(QStringLiteral(
            "INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, qtde, valUn, subtotal, "
            "codCfop, cstICMS, cstPIS, cstCOFINS, pPIS, pCOFINS, vPIS, vCOFINS) "
            "VALUES (?, ?, ?, ?, 1, ?, ?, '5102', '000', '01', '01', 1.65, 7.6, ?, ?)")) &&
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
        trava.prepare(QStringLiteral("SELECT idVenda FROM vendas WHERE idVenda = ? FOR UPDATE")) &&
        pontos.prepare(QStringLiteral("INSERT INTO pontuacao_fidelidade (idCliente, dtLancamento, tipo, pontos, "
                                      "idVenda) VALUES (?, ?, 1, ?, ?)"));
    if (!preparado) {
        state.SkipWithError("prepare failed");
        return;
    }
    auto novoId = [&id](const QString &tabela) {
        id.addBindValue(tabela);
        if (!id.exec() || !id.next()) {
            throw Exception(id.lastError().text());
        }
        return id.value(0).toLongLong();
    };
    auto executar = [](QSqlQuery &q) {
        if (!q.exec()) {
            throw Exception(q.lastError().text());
        }
    };
    const QString dez = QStringLiteral("10.00");
    for (auto _ : state) {
        try {
            const QDate hoje = QDate::currentDate();
            const QTime agora = QTime::currentTime();
            const QDateTime momento = QDateTime::currentDateTime();
            const qint64 idVenda = novoId(QStringLiteral("vendas"));
            const QString historico = QStringLiteral("Venda %1").arg(idVenda);
            for (const QVariant &v : {QVariant(idVenda), QVariant(BenchCliente), QVariant(BenchVendedor),
                                      QVariant(hoje), QVariant(agora), QVariant(QStringLiteral("500.00")),
                                      QVariant(QStringLiteral("500.00")), QVariant(QStringLiteral("25.00")),
                                      QVariant(QStringLiteral("500.00")), QVariant(QStringLiteral("CLIENTE"))}) {
                venda.addBindValue(v);
            }
            executar(venda);
            for (int p = 1; p <= BenchItens; ++p) {
                itemVenda.addBindValue(novoId(QStringLiteral("itens_vendas")));
                itemVenda.addBindValue(idVenda);
                itemVenda.addBindValue(p);
                itemVenda.addBindValue(p);
                itemVenda.addBindValue(QStringLiteral("PRODUTO %1").arg(p));
                itemVenda.addBindValue(dez);
                itemVenda.addBindValue(dez);
                itemVenda.addBindValue(dez);
                itemVenda.addBindValue(hoje);
                executar(itemVenda);
            }
            cancelar.addBindValue(idVenda);
            executar(cancelar);
            const qint64 idMov = novoId(QStringLiteral("movimentacao"));
            for (const QVariant &v : {QVariant(idMov), QVariant(idVenda), QVariant(BenchCliente), QVariant(hoje),
                                      QVariant(agora), QVariant(hoje), QVariant(agora),
                                      QVariant(QStringLiteral("500.00")), QVariant(QStringLiteral("500.00"))}) {
                mov.addBindValue(v);
            }
            executar(mov);
            for (int p = 1; p <= BenchItens; ++p) {
                itemMov.addBindValue(novoId(QStringLiteral("itens")));
                itemMov.addBindValue(idMov);
                itemMov.addBindValue(p);
                itemMov.addBindValue(p);
                itemMov.addBindValue(dez);
                itemMov.addBindValue(dez);
                itemMov.addBindValue(QStringLiteral("0.17"));
                itemMov.addBindValue(QStringLiteral("0.76"));
                executar(itemMov);
            }
            const qint64 idConta = novoId(QStringLiteral("contas"));
            for (const QVariant &v :
                 {QVariant(idConta), QVariant(idMov), QVariant(BenchCliente), QVariant(historico), QVariant(momento),
                  QVariant(hoje), QVariant(momento), QVariant(QStringLiteral("500.00")),
                  QVariant(QStringLiteral("500.00")), QVariant(momento)}) {
                conta.addBindValue(v);
            }
            executar(conta);
            for (const QVariant &v : {QVariant(momento), QVariant(momento), QVariant(QStringLiteral("500.00")),
                                      QVariant(historico), QVariant(QString::number(idConta))}) {
                livro.addBindValue(v);
            }
            executar(livro);
            for (const QVariant &v :
                 {QVariant(novoId(QStringLiteral("comissoes"))), QVariant(idConta), QVariant(BenchVendedor),
                  QVariant(hoje), QVariant(historico), QVariant(QStringLiteral("25.00"))}) {
                comissao.addBindValue(v);
            }
            executar(comissao);
            trava.addBindValue(idVenda);
            executar(trava);
            for (const QVariant &v :
                 {QVariant(BenchCliente), QVariant(QDate(hoje.year(), hoje.month(), hoje.daysInMonth())), QVariant(500),
                  QVariant(idVenda)}) {
                pontos.addBindValue(v);
            }
            executar(pontos);
            g_dm->ZConnection->Commit();
        } catch (const Exception &e) {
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
BENCHMARK(BM_PreFinalizar)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double aMao = reporter.TimeOf("BM_InsertsAMao");
        const double venda = reporter.TimeOf("BM_PreFinalizar");
        int rc = 0;
        if (aMao > 0 && venda > 0) {
            std::printf("PreFinalizar / hand-written bound statements, a %d-item counter sale finalised and "
                        "committed (fastest runs): %.2fx (target <= 2x)\n",
                        BenchItens, venda / aMao);
            LinhaTabela("PreFinalizar / bound statements", venda / aMao, "<= 2x", venda / aMao <= 2.0);
        } else {
            std::printf("ratio not available\n");
            LinhaTabela("PreFinalizar / bound statements", 0, "<= 2x");
            rc = 1;
        }
        return rc;
    });
}
