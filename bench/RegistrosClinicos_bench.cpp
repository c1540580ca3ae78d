// The consultations of one week (TConsultasBlo.Select) and the doses due (TAplicacoesBlo.
// SelectPendentes) over 300,000 sale items, 1 in 50 a consultation and 200 doses due, each against
// the bare query that returns the same rows in the same run. Prints the two ratios.
#include "BenchSupport.h"
#include "clinic/Blo.Aplicacoes.h"
#include "clinic/Blo.Consultas.h"
#include "core/UConexao.h"
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoVendas.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int RegistrosClinicos_Itens = 300000;
constexpr int RegistrosClinicos_Pendentes = 200;

std::unique_ptr<TConexao> g_conexao;
QString g_database;
int g_consultasDaSemana = 0;

using BenchSupport::Exec;

BloConsultas::TFiltros RegistrosClinicos_Semana()
{
    BloConsultas::TFiltros f;
    f.DtInicio = QDate(2024, 6, 3);
    f.DtFim = QDate(2024, 6, 9);
    return f;
}

bool RegistrosClinicos_Preparar()
{
    g_database = QStringLiteral("kb_clinica_%1").arg(QCoreApplication::applicationPid());
    try {
        TDB db;
        db.Nome = g_database;
        db.Host = BenchSupport::Env("KELMORA_TEST_DB_HOST", QStringLiteral("127.0.0.1"));
        db.Porta = BenchSupport::Env("KELMORA_TEST_DB_PORT", QStringLiteral("3306")).toInt();
        db.Usuario = BenchSupport::Env("KELMORA_TEST_DB_USER");
        db.Senha = BenchSupport::Env("KELMORA_TEST_DB_PASSWORD");
        DefConfiguracoes(db);
        DefCidades(db);
        DefPessoas(db);
        DefPessoasKelmora(db);
        DefClassificacao(db);
        DefTipoPg(db);
        DefPlanoVendas(db);
        DefCategorias(db);
        DefGrupoProduto(db);
        DefMarcas(db);
        DefProdutos(db);
        DefProdutosPet(db);
        DefProdutosBarras(db);
        DefProdutosEstoque(db);
        DefVendas(db);
        DefItensVendas(db);
        DefItensVendasPet(db);
        DefPets(db);
        DefPetsProprietarios(db);
        DefSinaisVitais(db);
        DefReceituarioPet(db);
        DefLeitos(db);
        DefAmostras(db);
        DefContasCaixa(db);
        DefContas(db);
        db.CriarDB();
        g_conexao = BenchSupport::NovaConexao(g_database);
        g_conexao->Connect();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    TConexao &c = *g_conexao;
    // A year of items, one every 105 seconds from 1 January 2024; ten to a sale. Every 50th item is
    // a consultation; every 1,500th, offset by 25, a dose due (never one of the items flagged
    // cancelled, the 75th of every hundred); the other applications were given.
    const bool ok =
        Exec(c, QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial) SELECT seq, CONCAT('PESSOA ', seq) "
                               "FROM seq_1_to_1000")) &&
        Exec(c, QStringLiteral("INSERT INTO pets (idPet, nome) SELECT seq, CONCAT('PET ', seq) FROM seq_1_to_2000")) &&
        Exec(c, QStringLiteral("INSERT INTO produtos (idProduto, nome, tipoProd, valVenda) VALUES "
                               "(1, 'CONSULTA', 3, 120), (2, 'RACAO', 0, 80), (3, 'HEMOGRAMA', 5, 45), "
                               "(4, 'DIARIA', 4, 200), (6, 'ANTIBIOTICO', 6, 12.5)")) &&
        Exec(c, QStringLiteral("INSERT INTO vendas (idVenda, idCliente, tipo, status) "
                               "SELECT seq, 1 + seq MOD 1000, 'PET', 'A' FROM seq_1_to_%1")
                    .arg(RegistrosClinicos_Itens / 10)) &&
        Exec(c, QStringLiteral(
                    "INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, idVendedor, idPet, "
                    "dataHora, status, cancelado, queixa, diagnostico, qtde, valUn, vSubTotal, vTotal) "
                    "SELECT seq, 1 + (seq - 1) DIV 10, 1 + (seq - 1) MOD 10, "
                    "CASE WHEN seq MOD 50 = 0 THEN 1 WHEN seq MOD 50 = 25 THEN 6 WHEN seq MOD 7 = 0 THEN 3 "
                    "WHEN seq MOD 11 = 0 THEN 4 ELSE 2 END, "
                    "CONCAT('ITEM ', seq), 1 + seq MOD 997, 1 + seq MOD 2000, "
                    "'2024-01-01 00:00:00' + INTERVAL seq * 105 SECOND, "
                    "CASE WHEN seq MOD 1500 = 25 THEN 1 WHEN seq MOD 50 = 0 THEN seq MOD 4 ELSE 2 END, "
                    "IF(seq MOD 100 = 75, 'S', 'N'), "
                    "IF(seq MOD 50 = 0, CONCAT('Queixa do atendimento ', seq), NULL), "
                    "IF(seq MOD 50 = 0, REPEAT('diagnóstico ', 10), NULL), 1, 10.5, 10.5, 10.5 "
                    "FROM seq_1_to_%1")
                    .arg(RegistrosClinicos_Itens));
    if (!ok) {
        return false;
    }
    if (!BenchSupport::Confirmar(c)) {
        return false;
    }
    BloConsultas::TConsultasBlo consultas(g_conexao.get());
    const TReturnObjLst<DtoConsultas::TConsultasDto> semana = consultas.Select(RegistrosClinicos_Semana());
    BloAplicacoes::TAplicacoesBlo aplicacoes(g_conexao.get());
    const TReturnObjLst<DtoAplicacoes::TAplicacoesDto> pendentes = aplicacoes.SelectPendentes();
    if (semana.HasError || pendentes.HasError || pendentes.Value->Count() != RegistrosClinicos_Pendentes) {
        std::fprintf(stderr, "bench: %s%s\n", qPrintable(semana.Mensage), qPrintable(pendentes.Mensage));
        return false;
    }
    g_consultasDaSemana = int(semana.Value->Count());
    return g_consultasDaSemana > 0;
}

void RegistrosClinicos_Limpar()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
}

// The statement's rows read as the list reader would see them: each column as a value of its
// type (the decimals as the exact text the high-precision policy gives). The row count, or -1.
int RegistrosClinicos_LerBruto(QSqlQuery &q, qint64 &soma)
{
    enum Tipo { Inteiro, Texto, DataHora };
    QList<Tipo> tipos;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        switch (rec.field(i).metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            tipos << Inteiro;
            break;
        case QMetaType::QDateTime:
            tipos << DataHora;
            break;
        default:
            tipos << Texto;
            break;
        }
    }
    int linhas = 0;
    while (q.next()) {
        for (int i = 0; i < tipos.size(); ++i) {
            const QVariant v = q.value(i);
            if (v.isNull()) {
                continue;
            }
            switch (tipos.at(i)) {
            case Inteiro:
                soma += v.toLongLong();
                break;
            case DataHora:
                soma += v.toDateTime().time().minute();
                break;
            case Texto:
                soma += v.toString().size();
                break;
            }
        }
        ++linhas;
    }
    return q.lastError().type() == QSqlError::NoError ? linhas : -1;
}

void BM_RegistrosClinicos_ConsultasSemanaBruta(benchmark::State &state)
{
    BloConsultas::TConsultasBlo blo(g_conexao.get());
    QStringList sql = blo.GetDefaultSelect();
    sql << QStringLiteral("WHERE")
        << QStringLiteral("  itens_vendas.dataHora >= :dtInicio AND itens_vendas.dataHora < :dtDepoisDoFim");
    const BloConsultas::TFiltros f = RegistrosClinicos_Semana();
    for (auto _ : state) {
        QSqlQuery q(g_conexao->Db());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(sql.join(QLatin1Char('\n')));
        q.bindValue(QStringLiteral(":dtInicio"), f.DtInicio);
        q.bindValue(QStringLiteral(":dtDepoisDoFim"), f.DtFim.addDays(1));
        if (!q.exec()) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
        qint64 soma = 0;
        if (RegistrosClinicos_LerBruto(q, soma) != g_consultasDaSemana) {
            state.SkipWithError("unexpected row count");
            break;
        }
        benchmark::DoNotOptimize(soma);
    }
}

void BM_RegistrosClinicos_ConsultasSemanaSelect(benchmark::State &state)
{
    BloConsultas::TConsultasBlo blo(g_conexao.get());
    const BloConsultas::TFiltros f = RegistrosClinicos_Semana();
    for (auto _ : state) {
        const TReturnObjLst<DtoConsultas::TConsultasDto> r = blo.Select(f);
        if (r.HasError || r.Value->Count() != g_consultasDaSemana) {
            state.SkipWithError(qPrintable(r.Mensage));
            break;
        }
        benchmark::DoNotOptimize(r.Value->Last()->Queixa.Value());
    }
}

void BM_RegistrosClinicos_PendentesBruta(benchmark::State &state)
{
    BloAplicacoes::TAplicacoesBlo blo(g_conexao.get());
    QStringList sql = blo.GetDefaultSelect();
    sql << QStringLiteral("WHERE") << QStringLiteral("  itens_vendas.status = 1")
        << QStringLiteral("  AND itens_vendas.cancelado = 'N'")
        << QStringLiteral("ORDER BY itens_vendas.dataHora, itens_vendas.idVendaItem");
    const QString texto = sql.join(QLatin1Char('\n'));
    for (auto _ : state) {
        QSqlQuery q(g_conexao->Db());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(texto)) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
        qint64 soma = 0;
        if (RegistrosClinicos_LerBruto(q, soma) != RegistrosClinicos_Pendentes) {
            state.SkipWithError("unexpected row count");
            break;
        }
        benchmark::DoNotOptimize(soma);
    }
}

void BM_RegistrosClinicos_PendentesSelect(benchmark::State &state)
{
    BloAplicacoes::TAplicacoesBlo blo(g_conexao.get());
    for (auto _ : state) {
        const TReturnObjLst<DtoAplicacoes::TAplicacoesDto> r = blo.SelectPendentes();
        if (r.HasError || r.Value->Count() != RegistrosClinicos_Pendentes) {
            state.SkipWithError(qPrintable(r.Mensage));
            break;
        }
        benchmark::DoNotOptimize(r.Value->Last()->DataHora.Value());
    }
}

// Each is run several times and the ratio taken of the fastest runs, so that other work on the
// machine weighs as little as possible.
BENCHMARK(BM_RegistrosClinicos_ConsultasSemanaBruta)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_RegistrosClinicos_ConsultasSemanaSelect)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_RegistrosClinicos_PendentesBruta)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_RegistrosClinicos_PendentesSelect)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(
        argc, argv, RegistrosClinicos_Preparar, RegistrosClinicos_Limpar, [](RatioReporter &reporter) {
            const double semanaBruta = reporter.TimeOf("BM_RegistrosClinicos_ConsultasSemanaBruta");
            const double semana = reporter.TimeOf("BM_RegistrosClinicos_ConsultasSemanaSelect");
            const double pendentesBruta = reporter.TimeOf("BM_RegistrosClinicos_PendentesBruta");
            const double pendentes = reporter.TimeOf("BM_RegistrosClinicos_PendentesSelect");
            const double razaoSemana = semanaBruta > 0 && semana > 0 ? semana / semanaBruta : 0;
            const double razaoPendentes = pendentesBruta > 0 && pendentes > 0 ? pendentes / pendentesBruta : 0;
            std::printf("TConsultasBlo.Select of one week (%d consultations of %d items) / bare query: %.2fx\n",
                        g_consultasDaSemana, RegistrosClinicos_Itens, razaoSemana);
            std::printf("TAplicacoesBlo.SelectPendentes (%d doses due of %d items) / bare query: %.2fx\n",
                        RegistrosClinicos_Pendentes, RegistrosClinicos_Itens, razaoPendentes);
            LinhaTabela("consultations of a week / bare query", razaoSemana, "<= 2x", razaoSemana <= 2.0);
            LinhaTabela("doses due / bare query", razaoPendentes, "<= 2x", razaoPendentes <= 2.0);
            if (razaoSemana <= 0 || razaoPendentes <= 0) {
                return 1;
            }
            return 0;
        });
}
