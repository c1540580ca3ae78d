// Saving a consultation whole (TGravacaoConsulta.Salvar) with 10 exams, 5 prescriptions and 10
// dose applications, against bare prepared statements writing the same rows (the keys in one
// call, each table's rows in one insert) in one unit of work, in the same run.
// Prints the ratio; the target is at most 2x.
#include "BenchRatio.h"
#include "BenchSupport.h"
#include "clinic/GravacaoConsulta.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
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
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// These counts size both sides of the comparison: the screen's lists, the rows of the bare inserts
// and the number of keys asked for. The sale total of 695 in GravacaoConsulta_SalvarBruto is
// written out for 10 exams and 10 doses, so a change here has to be carried there as well.
constexpr int GravacaoConsulta_Exames = 10;
constexpr int GravacaoConsulta_Receitas = 5;
constexpr int GravacaoConsulta_Aplicacoes = 10;

// Opened by GravacaoConsulta_Preparar and used by both benchmarks, so both sides write through the
// same connection into the same tables.
std::unique_ptr<TConexao> g_conexao;
QString g_database;

bool GravacaoConsulta_Preparar()
{
    // The process id in the name keeps two runs at the same time from sharing a database.
    g_database = QStringLiteral("kb_gravacao_%1").arg(QCoreApplication::applicationPid());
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
        DefExamesItens(db);
        DefContasCaixa(db);
        DefContas(db);
        DefAgendaServ(db);
        db.CriarDB();
        // The connection names the new database, so it is opened only after CriarDB has run.
        g_conexao = BenchSupport::NovaConexao(g_database);
        g_conexao->Connect();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    TConexao &c = *g_conexao;
    // The ids given here (10, 20, 30 and products 1, 5, 6) are the ones both sides write into
    // their rows, so they must change together. The chain stops at the first insert that fails,
    // and then nothing is confirmed and the function returns false.
    const bool ok =
        BenchSupport::Exec(c, QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial) VALUES (10, 'CLIENTE'), "
                                             "(20, 'VETERINARIA')")) &&
        BenchSupport::Exec(c, QStringLiteral("INSERT INTO pets (idPet, nome) VALUES (30, 'REX')")) &&
        BenchSupport::Exec(c, QStringLiteral("INSERT INTO produtos (idProduto, nome, tipoProd, valVenda) VALUES "
                                             "(1, 'CONSULTA', 3, 120), (5, 'HEMOGRAMA', 5, 45), "
                                             "(6, 'ANTIBIOTICO', 6, 12.5)"));
    return ok && BenchSupport::Confirmar(c);
}

void GravacaoConsulta_Limpar()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
}

// One fixed moment for both sides, so that date and time values are the same in each save and do
// not depend on the clock.
const QDateTime GravacaoConsulta_Quando(QDate(2026, 3, 5), QTime(9, 30));

// What the record screen holds for one new consultation.
struct GravacaoConsulta_Tela
{
    // Gives gravacao the addresses of this object's own members and then fills them through the
    // setters. Because of those addresses, a copied or moved screen would have a gravacao that
    // still points into the old one; the benchmark therefore keeps each screen in place behind a
    // unique_ptr.
    GravacaoConsulta_Tela() : gravacao(g_conexao.get())
    {
        gravacao.Venda = &venda;
        gravacao.Consulta = &consulta;
        gravacao.SinaisVitais = &sinais;
        gravacao.SinaisVitaisRet = &sinaisRet;
        gravacao.Amostra = &amostra;
        gravacao.Exames = &exames;
        gravacao.Receituario = &receitas;
        gravacao.Aplicacoes = &aplicacoes;
        gravacao.Outros = &outros;
        TCamposConsulta &c = gravacao.Campos;
        c.IdCliente = 10;
        c.Cliente = QStringLiteral("CLIENTE");
        c.IdVeterinario = 20;
        c.Veterinario = QStringLiteral("VETERINARIA");
        c.IdPet = 30;
        c.Pet = QStringLiteral("REX");
        c.IdProduto = 1;
        c.Produto = QStringLiteral("CONSULTA");
        c.Data = GravacaoConsulta_Quando.date();
        c.Hora = GravacaoConsulta_Quando.time();
        c.Status = 1;
        c.Queixa = QStringLiteral("TOSSE");
        consulta.VTotal.SetValue(Currency::fromDouble(120));
        for (int i = 0; i < GravacaoConsulta_Exames; ++i) {
            auto *e = new DtoAmostrasExames::TAmostrasExamesDto;
            e->IdProduto.SetValue(5);
            e->Nome.SetValue(QStringLiteral("HEMOGRAMA"));
            e->IdPet.SetValue(30);
            e->Status.SetValue(DtoAmostrasExames::TStatus::Pendente);
            // Odd positions are marked, so 5 of the 10 exams (1, 3, 5, 7, 9) are. The bare side
            // uses the same test to leave idAmostra null on those rows.
            e->Rapido.SetValue(i % 2 == 1);
            e->VTotal.SetValue(Currency::fromDouble(45));
            exames.Add(e);
        }
        for (int i = 0; i < GravacaoConsulta_Receitas; ++i) {
            auto *r = new DtoReceituarioPet::TReceituarioPetDto;
            r->IdPrescritor.SetValue(20);
            r->IdProduto.SetValue(6);
            r->ModoAdministracao.SetValue(DtoReceituarioPet::TModoAdmin::Oral);
            r->IntervaloHoras.SetValue(8);
            r->Dosagem.SetValue(3);
            r->DuracaoDias.SetValue(5);
            r->DhInicio.SetValue(GravacaoConsulta_Quando);
            receitas.Add(r);
        }
        for (int i = 0; i < GravacaoConsulta_Aplicacoes; ++i) {
            auto *a = new DtoAplicacoes::TAplicacoesDto;
            // The prescriptions have no key yet when the screen is filled, so the dose carries 0.
            // The bare side, which has its keys beforehand, writes the first prescription's key
            // here.
            a->IdReceituarioPet.SetValue(0);
            a->IdProduto.SetValue(6);
            a->Nome.SetValue(QStringLiteral("ANTIBIOTICO"));
            a->idResponsavel.SetValue(20);
            a->IdPet.SetValue(30);
            a->DataHora.SetValue(GravacaoConsulta_Quando);
            a->Status.SetValue(DtoAplicacoes::TStatus::Pendente);
            a->Dosagem.SetValue(3);
            a->VTotal.SetValue(Currency::fromDouble(12.5));
            aplicacoes.Add(a);
        }
    }

    DtoVendas::TVendasDto venda;
    DtoConsultas::TConsultasDto consulta;
    DtoSinaisVitais::TSinaisVitaisDto sinais;
    DtoSinaisVitais::TSinaisVitaisDto sinaisRet;
    DtoAmostras::TAmostrasDto amostra;
    TObjLst<DtoAmostrasExames::TAmostrasExamesDto> exames;
    TObjLst<DtoReceituarioPet::TReceituarioPetDto> receitas;
    TObjLst<DtoAplicacoes::TAplicacoesDto> aplicacoes;
    TObjLst<DtoItensVendas::TItemVendaDto> outros;
    // Declared last so that it is destroyed first, while the objects and lists it points to still
    // exist.
    TGravacaoConsulta gravacao;
};

// Times Salvar on a newly built screen in each pass, so that every save is that of a new
// consultation and none starts from objects an earlier save has handled. The clock is stopped
// while the screen is built.
void BM_GravacaoConsultaSalvar(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto tela = std::make_unique<GravacaoConsulta_Tela>();
        state.ResumeTiming();
        const TReturnBoolean r = tela->gravacao.Salvar();
        // Salvar reports a failure in its result. SkipWithError only marks the run as failed and
        // does not leave the loop, hence the break.
        if (r.HasError) {
            state.SkipWithError(qPrintable(r.Mensage));
            break;
        }
        benchmark::DoNotOptimize(tela->venda.IdVenda.Value());
    }
}

// The same rows by hand with the least work: every key in one call of the key function, then
// prepared inserts with every value bound, each table's rows in one insert where no row names
// another of the same statement. A new sale holds no item and a new item no schedule: nothing is
// read back.
class GravacaoConsulta_Bruto
{
public:
    // Prepares the statements once, before the timed loop, so a pass pays only for binding and
    // executing. The first prepare that fails ends the chain and leaves m_ok false. The query
    // chaves is not prepared here; it is handed to BenchSupport::ChavesLote in each save.
    explicit GravacaoConsulta_Bruto(TConexao &c)
        : chaves(c.Db()), venda(c.Db()), sinal(c.Db()), consulta(c.Db()), agenda(c.Db()), amostra(c.Db()),
          receitas(c.Db()), itens(c.Db())
    {
        QStringList linhas;
        // The exams name the sample, the doses the first prescription; each leaves the other's
        // column and those it does not write at their defaults.
        for (int i = 0; i < GravacaoConsulta_Exames; ++i) {
            // Ten values for thirteen columns: idReceituarioPet, idVendedor and dosagem stay at
            // their defaults. The values bound for an exam in GravacaoConsulta_SalvarBruto must
            // follow this same order.
            linhas << QStringLiteral("(?, ?, ?, ?, DEFAULT, ?, ?, DEFAULT, ?, ?, ?, DEFAULT, ?)");
        }
        for (int i = 0; i < GravacaoConsulta_Aplicacoes; ++i) {
            // Twelve values for thirteen columns, as only idAmostra is left out. With the exams
            // the statement takes 10 x 10 + 10 x 12 = 220 values.
            linhas << QStringLiteral("(?, ?, ?, DEFAULT, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        }
        m_ok =
            venda.prepare(QStringLiteral("INSERT INTO vendas (idVenda, idCliente, tipo, idVendedor, status, "
                                         "dtVenda, hrVenda, subtotal, vTotal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")) &&
            sinal.prepare(QStringLiteral("INSERT INTO sinais_vitais (idSinalVital, idPet, dataHora, peso, temp, "
                                         "pressaoSis, pressaoDia, fc) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")) &&
            consulta.prepare(QStringLiteral(
                "INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, idVendedor, idPet, "
                "idSinalVital, dataHora, status, queixa, dieta, anamnese, exameFisico, diagnostico, vTotal) VALUES "
                "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) &&
            agenda.prepare(
                QStringLiteral("INSERT INTO agenda_serv (idAgenda, idVendaItem, dataHora) VALUES (?, ?, ?)")) &&
            amostra.prepare(
                QStringLiteral("INSERT INTO amostras (idAmostra, idVendaItem, dtColeta) VALUES (?, ?, ?)")) &&
            receitas.prepare(QStringLiteral("INSERT INTO receituario_pet (idReceituarioPet, idVendaItem, "
                                            "idPrescritor, idProduto, modoAdministracao, intervaloHoras, dosagem, "
                                            "duracaoDias, dhInicio) VALUES ") +
                             BenchSupport::Marcas(GravacaoConsulta_Receitas, 9)) &&
            itens.prepare(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idAmostra, "
                                         "idReceituarioPet, idProduto, nome, idVendedor, idPet, dataHora, status, "
                                         "dosagem, vTotal) VALUES ") +
                          linhas.join(QLatin1Char(',')));
    }
    // Must be checked before the object is passed to GravacaoConsulta_SalvarBruto, which executes
    // the statements without asking.
    bool Preparado() const { return m_ok; }

    QSqlQuery chaves, venda, sinal, consulta, agenda, amostra, receitas, itens;

private:
    bool m_ok = false;
};

// Writes one consultation with keys fetched beforehand, so each row can name another without
// reading anything back. Rows go in after the ones they name: sale and vital signs, then the
// consultation, then its schedule, sample and prescriptions, and last the exams and doses that
// name the sample and the first prescription.
void GravacaoConsulta_SalvarBruto(GravacaoConsulta_Bruto &b)
{
    using BenchSupport::Executar;
    // Spans the key call and all the inserts. An exception on the way leaves the function before
    // Confirmar is reached.
    TUnidadeTrabalho unidade(*g_conexao);
    const QDate data = GravacaoConsulta_Quando.date();
    // Asks for 30 keys in one call: 1 + 1 + 21 + 1 + 1 + 5. The 21 for itens_vendas are the
    // consultation, 10 exams and 10 doses, which share that table.
    const std::map<QString, QList<qint64>> chaves = BenchSupport::ChavesLote(
        b.chaves, {{QStringLiteral("vendas"), 1},
                   {QStringLiteral("sinais_vitais"), 1},
                   {QStringLiteral("itens_vendas"), 1 + GravacaoConsulta_Exames + GravacaoConsulta_Aplicacoes},
                   {QStringLiteral("agenda_serv"), 1},
                   {QStringLiteral("amostras"), 1},
                   {QStringLiteral("receituario_pet"), GravacaoConsulta_Receitas}});
    const qint64 venda = chaves.at(QStringLiteral("vendas")).first();
    const qint64 sinal = chaves.at(QStringLiteral("sinais_vitais")).first();
    const QList<qint64> &itens = chaves.at(QStringLiteral("itens_vendas"));
    const qint64 amostra = chaves.at(QStringLiteral("amostras")).first();
    const QList<qint64> &receitas = chaves.at(QStringLiteral("receituario_pet"));
    const qint64 consulta = itens.first();
    // The total 695 is the sum of the item values below: 120 for the consultation, 10 x 45 = 450
    // for the exams and 10 x 12.5 = 125 for the doses.
    Executar(b.venda, {venda, 10, QStringLiteral("PET"), 20, QStringLiteral("A"), data, GravacaoConsulta_Quando.time(),
                       695, 695});
    Executar(b.sinal, {sinal, 30, GravacaoConsulta_Quando, 0, 0, 0, 0, 0});
    // Numbers the items within the sale and is raised before each use: the consultation gets 1,
    // the exams 2 to 11 and the doses 12 to 21.
    int item = 0;
    Executar(b.consulta,
             {consulta, venda, ++item, 1, QStringLiteral("CONSULTA"), 20, 30, sinal, GravacaoConsulta_Quando, 1,
              QStringLiteral("TOSSE"), QString(), QString(), QString(), QString(), 120});
    Executar(b.agenda, {chaves.at(QStringLiteral("agenda_serv")).first(), consulta, GravacaoConsulta_Quando});
    Executar(b.amostra, {amostra, consulta, data});
    QVariantList valores;
    for (int i = 0; i < GravacaoConsulta_Receitas; ++i) {
        valores << receitas.at(i) << consulta << 20 << 6 << 7 << 8 << 3 << 5 << GravacaoConsulta_Quando;
    }
    Executar(b.receitas, valores);
    // The list is used again for the next statement; without clearing it, the 45 prescription
    // values would come before the item values and shift every binding.
    valores.clear();
    // Index 0 of the item keys went to the consultation, so the exams take 1 to 10 and the doses
    // 11 to 20. The counter runs on through both loops and must not be reset between them.
    int chave = 1;
    for (int i = 0; i < GravacaoConsulta_Exames; ++i) {
        valores << itens.at(chave++) << venda << ++item << (i % 2 == 1 ? QVariant() : QVariant(amostra)) << 5
                << QStringLiteral("HEMOGRAMA") << 30 << GravacaoConsulta_Quando << 1 << 45;
    }
    // The doses must come after the exams, as in the statement's row list: the two kinds of row
    // take different numbers of values.
    for (int i = 0; i < GravacaoConsulta_Aplicacoes; ++i) {
        valores << itens.at(chave++) << venda << ++item << receitas.first() << 6 << QStringLiteral("ANTIBIOTICO") << 20
                << 30 << GravacaoConsulta_Quando << 1 << 3 << 12.5;
    }
    Executar(b.itens, valores);
    unidade.Confirmar();
}

void BM_GravacaoConsultaBruta(benchmark::State &state)
{
    GravacaoConsulta_Bruto b(*g_conexao);
    if (!b.Preparado()) {
        state.SkipWithError("prepare failed");
        return;
    }
    for (auto _ : state) {
        try {
            GravacaoConsulta_SalvarBruto(b);
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

// Both sides run 20 saves in each of 5 repetitions. Saved rows stay in the tables between passes,
// so equal counts make both sides add the same number of rows.
BENCHMARK(BM_GravacaoConsultaBruta)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);
BENCHMARK(BM_GravacaoConsultaSalvar)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(
        argc, argv, GravacaoConsulta_Preparar, GravacaoConsulta_Limpar, [](RatioReporter &reporter) {
            // The names must match the registered benchmark functions exactly, as the times are
            // looked up by text.
            const double bruta = reporter.TimeOf("BM_GravacaoConsultaBruta");
            const double salvar = reporter.TimeOf("BM_GravacaoConsultaSalvar");
            // Stays 0 when either side has no time, which also avoids dividing by zero. With 20 ms
            // bare and 30 ms for Salvar it is 1.5.
            const double razao = bruta > 0 && salvar > 0 ? salvar / bruta : 0;
            std::printf("TGravacaoConsulta.Salvar (%d exams, %d prescriptions, %d applications) / bare inserts: "
                        "%.2fx\n",
                        GravacaoConsulta_Exames, GravacaoConsulta_Receitas, GravacaoConsulta_Aplicacoes, razao);
            LinhaTabela("Salvar da consulta / inserts", razao, "<= 2x", razao <= 2.0);
            // The result tells whether both sides were measured, not whether the target was met: a
            // ratio of 2.5 still returns 0.
            return razao > 0 ? 0 : 1;
        });
}
