// Saving a consultation whole on the real tables: the rows, numbers, total, sample and links of a
// new consultation; a failure at each write in turn leaving nothing and a second save storing
// everything once; a stored sale numbered on from its highest item; and two workstations adding
// to one sale taking turns on its numbers.
#include "ClinicaTeste.h"
#include "clinic/Blo.Consultas.h"
#include "clinic/GravacaoConsulta.h"
#include "core/UUnidadeTrabalho.h"
#include "petshop/Blo.Vendas.h"

#include <QSqlQuery>
#include <QStringList>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace Teste_GravacaoConsulta {

using DtoAmostrasExames::TAmostrasExamesDto;
using DtoAplicacoes::TAplicacoesDto;
using DtoReceituarioPet::TReceituarioPetDto;
using namespace ClinicaTeste;

namespace {

// What the record screen holds for one consultation, and the save over it.
struct GravacaoConsultaTeste_Tela
{
    explicit GravacaoConsultaTeste_Tela(TConexao *aConexao) : gravacao(aConexao)
    {
        gravacao.Venda = venda.get();
        gravacao.Consulta = consulta.get();
        gravacao.SinaisVitais = sinais.get();
        gravacao.SinaisVitaisRet = sinaisRet.get();
        gravacao.Amostra = amostra.get();
        gravacao.Exames = &exames;
        gravacao.Receituario = &receitas;
        gravacao.Aplicacoes = &aplicacoes;
        gravacao.Outros = &outros;
        TCamposConsulta &c = gravacao.Campos;
        c.IdCliente = Cliente;
        c.Cliente = QStringLiteral("MARIA CLIENTE");
        c.IdVeterinario = Veterinario;
        c.Veterinario = QStringLiteral("DRA. ANA VETERINARIA");
        c.IdPet = PetRex;
        c.Pet = QStringLiteral("REX");
        c.IdProduto = ProdConsulta;
        c.Produto = QStringLiteral("CONSULTA");
        c.Data = QDate(2026, 3, 5);
        c.Hora = QTime(9, 30);
        c.Status = qint32(DtoConsultas::TStatus::Pendente);
        c.Queixa = QStringLiteral("TOSSE");
        c.Peso = Currency::fromDouble(12.4);
        c.PressaoSis = 120.9;
        consulta->VTotal.SetValue(Currency::fromDouble(120));
    }

    TAmostrasExamesDto *Exame(qint64 aProduto, double aValor, bool aRapido)
    {
        auto *e = new TAmostrasExamesDto;
        e->IdProduto.SetValue(aProduto);
        e->Nome.SetValue(QStringLiteral("EXAME"));
        e->IdPet.SetValue(PetRex);
        e->Status.SetValue(DtoAmostrasExames::TStatus::Pendente);
        e->Rapido.SetValue(aRapido);
        e->VTotal.SetValue(Currency::fromDouble(aValor));
        exames.Add(e);
        return e;
    }
    TReceituarioPetDto *Receita()
    {
        auto *r = new TReceituarioPetDto;
        r->IdPrescritor.SetValue(Veterinario);
        r->IdProduto.SetValue(ProdAplicacao);
        r->ModoAdministracao.SetValue(DtoReceituarioPet::TModoAdmin::Oral);
        r->IntervaloHoras.SetValue(8);
        r->Dosagem.SetValue(3);
        r->DuracaoDias.SetValue(5);
        r->DhInicio.SetValue(QDateTime(QDate(2026, 3, 5), QTime(9, 40)));
        receitas.Add(r);
        return r;
    }
    // As "Aplicar Dose" proposes it on a prescription not stored yet: no key to link to.
    TAplicacoesDto *Aplicacao(double aValor)
    {
        auto *a = new TAplicacoesDto;
        a->IdReceituarioPet.SetValue(0);
        a->IdProduto.SetValue(ProdAplicacao);
        a->Nome.SetValue(QStringLiteral("ANTIBIOTICO"));
        a->idResponsavel.SetValue(Veterinario);
        a->IdPet.SetValue(PetRex);
        a->Status.SetValue(DtoAplicacoes::TStatus::Pendente);
        a->Dosagem.SetValue(3);
        a->VTotal.SetValue(Currency::fromDouble(aValor));
        aplicacoes.Add(a);
        return a;
    }

    std::unique_ptr<DtoVendas::TVendasDto> venda = std::make_unique<DtoVendas::TVendasDto>();
    std::unique_ptr<DtoConsultas::TConsultasDto> consulta = std::make_unique<DtoConsultas::TConsultasDto>();
    std::unique_ptr<DtoSinaisVitais::TSinaisVitaisDto> sinais = std::make_unique<DtoSinaisVitais::TSinaisVitaisDto>();
    std::unique_ptr<DtoSinaisVitais::TSinaisVitaisDto> sinaisRet =
        std::make_unique<DtoSinaisVitais::TSinaisVitaisDto>();
    std::unique_ptr<DtoAmostras::TAmostrasDto> amostra = std::make_unique<DtoAmostras::TAmostrasDto>();
    TObjLst<TAmostrasExamesDto> exames;
    TObjLst<TReceituarioPetDto> receitas;
    TObjLst<TAplicacoesDto> aplicacoes;
    TObjLst<DtoItensVendas::TItemVendaDto> outros;
    TGravacaoConsulta gravacao;
};

void GravacaoConsultaTeste_Cadastros()
{
    Pessoa(Cliente, QStringLiteral("MARIA CLIENTE"));
    Pessoa(Veterinario, QStringLiteral("DRA. ANA VETERINARIA"));
    Pet(PetRex, QStringLiteral("REX"));
    Produto(ProdConsulta, 3, QStringLiteral("CONSULTA"), QStringLiteral("120"));
    Produto(ProdExame, 5, QStringLiteral("HEMOGRAMA"), QStringLiteral("45"));
    Produto(ProdExame2, 5, QStringLiteral("GLICOSE"), QStringLiteral("20"));
    Produto(ProdAplicacao, 6, QStringLiteral("ANTIBIOTICO"), QStringLiteral("12.5"));
}

// The item numbers of the sale by product, in number order, as another workstation sees them.
QStringList GravacaoConsultaTeste_Itens(qint64 aIdVenda)
{
    QSqlQuery q(Outra());
    q.exec(
        QStringLiteral("SELECT idItem, idProduto FROM itens_vendas WHERE idVenda = %1 ORDER BY idItem").arg(aIdVenda));
    QStringList itens;
    while (q.next()) {
        itens << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    }
    return itens;
}

const QString GravacaoConsultaTeste_Alterada = QStringLiteral(
    "Esta consulta foi alterada em outra estação. Nada foi gravado; feche a ficha e abra a consulta novamente.");

qint64 GravacaoConsultaTeste_Conta(const QString &aTabela)
{
    return Le(QStringLiteral("SELECT COUNT(*) FROM ") + aTabela).toLongLong();
}

} // namespace

class GravacaoConsultaTest : public Fixture
{
protected:
    void prepare() override
    {
        Fixture::prepare();
        GravacaoConsultaTeste_Cadastros();
        Grava(QStringLiteral("DROP TRIGGER IF EXISTS gravacao_consulta_falha"));
    }
    void TearDown() override
    {
        Grava(QStringLiteral("DROP TRIGGER IF EXISTS gravacao_consulta_falha"));
        Fixture::TearDown();
    }

    // The consultation of the scenario: two exams (the second rapid), a prescription and an
    // application of its medicine without a link.
    void Completa(GravacaoConsultaTeste_Tela &t)
    {
        t.Exame(ProdExame, 45, false);
        t.Exame(ProdExame2, 20, true);
        t.Receita();
        t.Aplicacao(12.5);
    }

    // Every row of the scenario, stored once.
    void ConfereGravada(const GravacaoConsultaTeste_Tela &t)
    {
        const qint64 venda = t.venda->IdVenda.Value();
        ASSERT_GT(venda, 0);
        EXPECT_EQ(1, GravacaoConsultaTeste_Conta(QStringLiteral("vendas")));
        EXPECT_EQ(QStringLiteral("PET|A|197.500|197.500|2026-03-05|09:30:00").toStdString(),
                  Le(QStringLiteral("SELECT CONCAT_WS('|', tipo, status, subtotal, vTotal, dtVenda, hrVenda) "
                                    "FROM vendas WHERE idVenda = %1")
                         .arg(venda))
                      .toString()
                      .toStdString());
        EXPECT_EQ((QStringList{"1:1", "2:5", "3:55", "4:6"}), GravacaoConsultaTeste_Itens(venda));
        EXPECT_EQ(1, GravacaoConsultaTeste_Conta(QStringLiteral("sinais_vitais")));
        EXPECT_EQ(QStringLiteral("12.400|120.9|2026-03-05 09:30:00").toStdString(),
                  Le(QStringLiteral("SELECT CONCAT_WS('|', s.peso, s.pressaoSis, s.dataHora) FROM sinais_vitais s "
                                    "JOIN itens_vendas i ON i.idSinalVital = s.idSinalVital WHERE i.idItem = 1"))
                      .toString()
                      .toStdString());
        EXPECT_EQ(1, GravacaoConsultaTeste_Conta(QStringLiteral("agenda_serv")));
        EXPECT_EQ(QStringLiteral("2026-03-05 09:30:00").toStdString(),
                  Le(QStringLiteral("SELECT a.dataHora FROM agenda_serv a JOIN itens_vendas i "
                                    "ON i.idVendaItem = a.idVendaItem WHERE i.idItem = 1"))
                      .toDateTime()
                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                      .toStdString());
        // One sample, of the consultation, dated with the consultation, holding the exam that needs it.
        EXPECT_EQ(1, GravacaoConsultaTeste_Conta(QStringLiteral("amostras")));
        EXPECT_EQ(
            QStringLiteral("%1|2026-03-05").arg(t.consulta->IdVendaItem.Value()).toStdString(),
            Le(QStringLiteral("SELECT CONCAT_WS('|', idVendaItem, dtColeta) FROM amostras")).toString().toStdString());
        EXPECT_EQ(QStringLiteral("5").toStdString(),
                  Le(QStringLiteral("SELECT GROUP_CONCAT(idProduto) FROM itens_vendas "
                                    "WHERE idAmostra IS NOT NULL"))
                      .toString()
                      .toStdString());
        EXPECT_EQ(1, GravacaoConsultaTeste_Conta(QStringLiteral("receituario_pet")));
        EXPECT_EQ(Le(QStringLiteral("SELECT idReceituarioPet FROM receituario_pet")).toLongLong(),
                  Le(QStringLiteral("SELECT idReceituarioPet FROM itens_vendas WHERE idItem = 4")).toLongLong());
        EXPECT_EQ(t.consulta->IdVendaItem.Value(),
                  Le(QStringLiteral("SELECT idVendaItem FROM receituario_pet")).toLongLong());
    }
};

TEST_F(GravacaoConsultaTest, ANewConsultationIsStoredWholeNumberedInPostingOrder)
{
    GravacaoConsultaTeste_Tela t(conexao.get());
    Completa(t);
    const TReturnBoolean r = t.gravacao.Salvar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ConfereGravada(t);
    EXPECT_EQ(TState::Ready, t.consulta->State());
    EXPECT_EQ(TState::Ready, t.aplicacoes.First()->State());
    EXPECT_EQ(0, TUnidadeTrabalho::Abertas(*conexao));

    // Saved again with a new exam: the stored items keep their numbers, the new one is 5.
    t.Exame(ProdExame, 45, false);
    const TReturnBoolean r2 = t.gravacao.Salvar();
    ASSERT_FALSE(r2.HasError) << r2.Mensage.toStdString();
    EXPECT_EQ((QStringList{"1:1", "2:5", "3:55", "4:6", "5:5"}), GravacaoConsultaTeste_Itens(t.venda->IdVenda.Value()));
    EXPECT_EQ(1, GravacaoConsultaTeste_Conta(QStringLiteral("amostras")));
    EXPECT_EQ(1, GravacaoConsultaTeste_Conta(QStringLiteral("agenda_serv")));
    EXPECT_EQ(QStringLiteral("242.500").toStdString(),
              Le(QStringLiteral("SELECT CONCAT(vTotal) FROM vendas")).toString().toStdString());
}

TEST_F(GravacaoConsultaTest, CancelledItemsAndOnlyRapidExamsShapeTheTotalAndTheSample)
{
    GravacaoConsultaTeste_Tela t(conexao.get());
    t.gravacao.Campos.Status = qint32(DtoConsultas::TStatus::Cancelada);
    t.gravacao.Campos.Hora = QTime();
    t.Exame(ProdExame2, 20, true);
    t.Exame(ProdExame2, 20, true)->Status.SetValue(DtoAmostrasExames::TStatus::Cancelada);
    t.Aplicacao(12.5)->Status.SetValue(DtoAplicacoes::TStatus::Cancelada);
    auto *outro = new DtoItensVendas::TItemVendaDto;
    outro->VTotal.SetValue(Currency::fromDouble(7));
    outro->Cancelado.SetValue(QStringLiteral("N"));
    t.outros.Add(outro);
    auto *outroCancelado = new DtoItensVendas::TItemVendaDto;
    outroCancelado->VTotal.SetValue(Currency::fromDouble(100));
    outroCancelado->Cancelado.SetValue(QStringLiteral("S"));
    t.outros.Add(outroCancelado);
    const TReturnBoolean r = t.gravacao.Salvar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    // 20 of the one live exam and 7 of the live other item.
    EXPECT_EQ(QStringLiteral("27.000|A|3").toStdString(),
              Le(QStringLiteral("SELECT CONCAT_WS('|', v.vTotal, v.status, i.status) "
                                "FROM vendas v JOIN itens_vendas i "
                                "ON i.idVenda = v.idVenda WHERE i.idItem = 1"))
                  .toString()
                  .toStdString());
    EXPECT_EQ(0, GravacaoConsultaTeste_Conta(QStringLiteral("amostras")));
    EXPECT_EQ(0, GravacaoConsultaTeste_Conta(QStringLiteral("itens_vendas WHERE idAmostra IS NOT NULL")));
    // No hour chosen: the date at midnight, never the day before.
    EXPECT_EQ(QStringLiteral("2026-03-05 00:00:00").toStdString(),
              Le(QStringLiteral("SELECT dataHora FROM agenda_serv"))
                  .toDateTime()
                  .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  .toStdString());
    // The application found no prescription of its medicine: stored without a link.
    EXPECT_TRUE(Le(QStringLiteral("SELECT idReceituarioPet FROM itens_vendas WHERE idProduto = 6")).isNull());
}

TEST_F(GravacaoConsultaTest, AReturnDateWritesASecondVitalSignsRowAndTheReturnFields)
{
    GravacaoConsultaTeste_Tela t(conexao.get());
    t.gravacao.Campos.Retorno = QDateTime(QDate(2026, 3, 12), QTime(14, 0));
    t.gravacao.Campos.PesoRet = Currency::fromDouble(13);
    t.gravacao.Campos.AnamneseRet = QStringLiteral("MELHOROU");
    const TReturnBoolean r = t.gravacao.Salvar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(2, GravacaoConsultaTeste_Conta(QStringLiteral("sinais_vitais")));
    EXPECT_EQ(QStringLiteral("13.000|2026-03-12 14:00:00|MELHOROU").toStdString(),
              Le(QStringLiteral("SELECT CONCAT_WS('|', s.peso, i.dhRetorno, i.anamneseRet) FROM itens_vendas i "
                                "JOIN sinais_vitais s ON s.idSinalVital = i.idSinalVitalRet"))
                  .toString()
                  .toStdString());
}

// A write refused at each step in turn: nothing of the save stays, the objects are as before it,
// and once the fault is gone the next save stores every row exactly once.
TEST_F(GravacaoConsultaTest, AFailureAtEachWriteLeavesNothingAndTheNextSaveStoresItOnce)
{
    struct Caso
    {
        const char *tabela;
        const char *condicao;
    };
    const Caso casos[] = {
        {"vendas", "1 = 1"},
        {"sinais_vitais", "1 = 1"},
        {"itens_vendas", "NEW.idProduto = 1"},
        {"agenda_serv", "1 = 1"},
        {"amostras", "1 = 1"},
        {"itens_vendas", "NEW.idProduto = 55"},
        {"receituario_pet", "1 = 1"},
        {"itens_vendas", "NEW.idProduto = 6"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.tabela) + " " + caso.condicao);
        Limpar();
        GravacaoConsultaTeste_Cadastros();
        Grava(QStringLiteral("DROP TRIGGER IF EXISTS gravacao_consulta_falha"));
        Grava(QStringLiteral("CREATE TRIGGER gravacao_consulta_falha BEFORE INSERT ON %1 FOR EACH ROW "
                             "BEGIN IF %2 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha planejada'; "
                             "END IF; END")
                  .arg(QLatin1String(caso.tabela), QLatin1String(caso.condicao)));
        GravacaoConsultaTeste_Tela t(conexao.get());
        Completa(t);
        const TReturnBoolean r = t.gravacao.Salvar();
        ASSERT_TRUE(r.HasError);
        EXPECT_TRUE(r.Mensage.contains(QStringLiteral("falha planejada"))) << r.Mensage.toStdString();
        for (const char *tabela :
             {"vendas", "itens_vendas", "sinais_vitais", "agenda_serv", "amostras", "receituario_pet"}) {
            EXPECT_EQ(0, GravacaoConsultaTeste_Conta(QLatin1String(tabela))) << tabela;
        }
        EXPECT_EQ(0, TUnidadeTrabalho::Abertas(*conexao));
        // Back as before the save: no keys, no numbers, not stored.
        EXPECT_EQ(0, t.venda->IdVenda.Value());
        EXPECT_NE(TState::Ready, t.venda->State());
        EXPECT_EQ(0, t.consulta->IdItem.Value());
        EXPECT_EQ(0, t.exames.First()->IdItem.Value());
        EXPECT_EQ(0, t.receitas.First()->IdReceituarioPet.Value());
        EXPECT_EQ(0, t.aplicacoes.First()->IdReceituarioPet.Value());

        Grava(QStringLiteral("DROP TRIGGER gravacao_consulta_falha"));
        const TReturnBoolean r2 = t.gravacao.Salvar();
        ASSERT_FALSE(r2.HasError) << r2.Mensage.toStdString();
        ConfereGravada(t);
    }
}

// Two workstations adding an exam to one stored consultation: the second cannot read the highest
// number while the first's save holds the sale, fails without leaving anything, and numbered on
// after the first commits.
TEST_F(GravacaoConsultaTest, TwoWorkstationsAddingToOneSaleNeverShareANumber)
{
    Limpar();
    VendaDeTodosOsTipos();
    auto abre = [](TConexao *c, GravacaoConsultaTeste_Tela &t) {
        BloVendas::TVendasBlo vendas(c);
        TReturnCustom<DtoVendas::TVendasDto> v = vendas.SelectById(1);
        ASSERT_FALSE(v.HasError) << v.Mensage.toStdString();
        ASSERT_TRUE(v.Value);
        t.venda->Assign(*v.Value);
        BloConsultas::TConsultasBlo consultas(c);
        TReturnObjLst<DtoConsultas::TConsultasDto> lc =
            consultas.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(qint64(ItemConsulta)));
        ASSERT_FALSE(lc.HasError) << lc.Mensage.toStdString();
        ASSERT_EQ(1, lc.Value->Count());
        t.consulta->Assign(*lc.Value->First());
        t.Exame(ProdExame2, 20, true);
    };
    std::unique_ptr<TConexao> segunda = MakeTestConexao();
    segunda->Database = Schema();
    segunda->Connect();
    GravacaoConsultaTeste_Tela a(conexao.get());
    GravacaoConsultaTeste_Tela b(segunda.get());
    abre(conexao.get(), a);
    abre(segunda.get(), b);
    QSqlQuery(segunda->Db()).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));

    // The first's work waits uncommitted behind another unit of its connection.
    auto pendente = std::make_unique<TUnidadeTrabalho>(*conexao);
    const TReturnBoolean ra = a.gravacao.Salvar();
    ASSERT_FALSE(ra.HasError) << ra.Mensage.toStdString();
    EXPECT_EQ(6, a.exames.First()->IdItem.Value());

    const TReturnBoolean rb = b.gravacao.Salvar();
    EXPECT_TRUE(rb.HasError);
    EXPECT_EQ(0, b.exames.First()->IdItem.Value());
    EXPECT_EQ(TState::Insert, b.exames.First()->State());

    pendente->Confirmar();
    pendente.reset();
    // The first's save rewrote the sale's total: the second's copy is old, and saving it would
    // put back a total without the first's exam. It is told, and writes nothing.
    const TReturnBoolean rb2 = b.gravacao.Salvar();
    ASSERT_TRUE(rb2.HasError);
    EXPECT_EQ(GravacaoConsultaTeste_Alterada.toStdString(), rb2.Mensage.toStdString());
    EXPECT_EQ((QStringList{"1:1", "2:5", "3:55", "4:6", "5:4", "6:55"}), GravacaoConsultaTeste_Itens(1));

    // Opened again, it numbers on after the first's item.
    GravacaoConsultaTeste_Tela b2(segunda.get());
    abre(segunda.get(), b2);
    const TReturnBoolean rb3 = b2.gravacao.Salvar();
    ASSERT_FALSE(rb3.HasError) << rb3.Mensage.toStdString();
    EXPECT_EQ(7, b2.exames.First()->IdItem.Value());
    EXPECT_EQ((QStringList{"1:1", "2:5", "3:55", "4:6", "5:4", "6:55", "7:55"}), GravacaoConsultaTeste_Itens(1));
    EXPECT_EQ(1, GravacaoConsultaTeste_Conta(QStringLiteral("agenda_serv")));
}

// Two workstations on one stored consultation: the one that saves second, with the copy it
// read before the first's save, is told and overwrites nothing; and a sale finalised by another
// workstation after the screen read it keeps its total and its consultation.
TEST_F(GravacaoConsultaTest, ASaleWrittenOrFinalisedElsewhereSinceItWasReadIsNotOverwritten)
{
    GravacaoConsultaTeste_Tela t(conexao.get());
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    const qint64 venda = t.venda->IdVenda.Value();
    const qint64 item = t.consulta->IdVendaItem.Value();
    auto abre = [venda, item](TConexao *c, GravacaoConsultaTeste_Tela &u) {
        BloVendas::TVendasBlo vendas(c);
        TReturnCustom<DtoVendas::TVendasDto> v = vendas.SelectById(venda);
        ASSERT_TRUE(v.Value);
        u.venda->Assign(*v.Value);
        BloConsultas::TConsultasBlo consultas(c);
        TReturnObjLst<DtoConsultas::TConsultasDto> lc =
            consultas.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(item));
        ASSERT_FALSE(lc.HasError) << lc.Mensage.toStdString();
        ASSERT_EQ(1, lc.Value->Count());
        u.consulta->Assign(*lc.Value->First());
    };
    std::unique_ptr<TConexao> segunda = MakeTestConexao();
    segunda->Database = Schema();
    segunda->Connect();

    struct Caso
    {
        const char *nome;
        // What the other workstation commits after both screens read the consultation.
        std::function<void(GravacaoConsultaTeste_Tela &)> outra;
        QString mensagem;
    };
    const Caso casos[] = {
        {"the same consultation saved first by another workstation",
         [](GravacaoConsultaTeste_Tela &b) {
             b.gravacao.Campos.Diagnostico = QStringLiteral("GRIPE");
             const TReturnBoolean r = b.gravacao.Salvar();
             ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
         },
         GravacaoConsultaTeste_Alterada},
        {"the sale finalised by another workstation",
         [venda](GravacaoConsultaTeste_Tela &) {
             Grava(QStringLiteral("UPDATE vendas SET status = 'F' WHERE idVenda = %1").arg(venda));
         },
         QStringLiteral("Esta venda já foi finalizada em outra estação.")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Grava(QStringLiteral("UPDATE vendas SET status = 'A' WHERE idVenda = %1").arg(venda));
        GravacaoConsultaTeste_Tela a(conexao.get());
        GravacaoConsultaTeste_Tela b(segunda.get());
        abre(conexao.get(), a);
        abre(segunda.get(), b);
        caso.outra(b);
        const QString antes = Le(QStringLiteral("SELECT CONCAT_WS('|', v.status, v.vTotal, i.diagnostico, i.queixa) "
                                                "FROM vendas v JOIN itens_vendas i ON i.idVenda = v.idVenda "
                                                "WHERE i.idVendaItem = %1")
                                     .arg(item))
                                  .toString();
        a.gravacao.Campos.Queixa = QStringLiteral("VOMITO");
        a.Exame(ProdExame, 45, true);
        const TReturnBoolean r = a.gravacao.Salvar();
        ASSERT_TRUE(r.HasError);
        EXPECT_EQ(caso.mensagem.toStdString(), r.Mensage.toStdString());
        EXPECT_EQ(0, TUnidadeTrabalho::Abertas(*conexao));
        EXPECT_EQ(antes.toStdString(),
                  Le(QStringLiteral("SELECT CONCAT_WS('|', v.status, v.vTotal, i.diagnostico, i.queixa) "
                                    "FROM vendas v JOIN itens_vendas i ON i.idVenda = v.idVenda "
                                    "WHERE i.idVendaItem = %1")
                         .arg(item))
                      .toString()
                      .toStdString());
        EXPECT_EQ(0, GravacaoConsultaTeste_Conta(QStringLiteral("itens_vendas WHERE idProduto = 5")));
    }
}

// A prescription deleted on another workstation while the record is open: the save locks what
// the record holds of the stored rows, leaves out what is gone (the prescription, and the stored
// dose the schema's cascade took with it), tells which, and saves the rest; a new dose of that
// prescription is stored without the link that would name a missing row. A second save has
// nothing left to tell.
TEST_F(GravacaoConsultaTest, APrescriptionDeletedElsewhereIsToldAndTheRestIsSaved)
{
    struct Caso
    {
        const char *nome;
        bool editada;  // the vet changed the prescription's dose before saving
        bool doseNova; // and gave a new dose of it ("Aplicar Dose")
        const char *aviso;
    };
    const Caso casos[] = {
        {"edited", true, false,
         "Outra estação apagou, enquanto esta ficha estava aberta: a prescrição de ANTIBIOTICO; a aplicação de "
         "ANTIBIOTICO. Isso não foi gravado de novo; o restante foi gravado."},
        {"with a dose given", false, true,
         "Outra estação apagou, enquanto esta ficha estava aberta: a prescrição de ANTIBIOTICO; a aplicação de "
         "ANTIBIOTICO. Isso não foi gravado de novo; o restante foi gravado."},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Limpar();
        GravacaoConsultaTeste_Cadastros();
        GravacaoConsultaTeste_Tela t(conexao.get());
        Completa(t);
        t.receitas.First()->Nome.SetValue(QStringLiteral("ANTIBIOTICO"));
        ASSERT_FALSE(t.gravacao.Salvar().HasError);
        ASSERT_TRUE(t.gravacao.AvisoApagados().isEmpty());
        const qint32 receita = t.receitas.First()->IdReceituarioPet.Value();
        ASSERT_GT(receita, 0);

        // Another workstation deletes the prescription; its stored dose goes with it.
        Grava(QStringLiteral("DELETE FROM receituario_pet WHERE idReceituarioPet = %1").arg(receita));
        if (caso.editada) {
            t.receitas.First()->Dosagem.SetValue(5);
        }
        if (caso.doseNova) {
            TAplicacoesDto *a = t.Aplicacao(12.5);
            a->IdReceituarioPet.SetValue(receita);
        }
        t.gravacao.Campos.Diagnostico = QStringLiteral("OTITE");
        const TReturnBoolean r = t.gravacao.Salvar();
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(std::string(caso.aviso), t.gravacao.AvisoApagados().toStdString());
        EXPECT_EQ(0, TUnidadeTrabalho::Abertas(*conexao));
        EXPECT_EQ(0, t.receitas.Count());
        EXPECT_EQ(caso.doseNova ? 1 : 0, t.aplicacoes.Count());
        const qint64 venda = t.venda->IdVenda.Value();
        EXPECT_EQ(QStringLiteral("OTITE").toStdString(),
                  Le(QStringLiteral("SELECT diagnostico FROM itens_vendas WHERE idItem = 1")).toString().toStdString());
        EXPECT_EQ(0, GravacaoConsultaTeste_Conta(QStringLiteral("receituario_pet")));
        if (caso.doseNova) {
            // The new dose is stored, numbered after the highest item left, with no prescription to name.
            EXPECT_EQ((QStringList{"1:1", "2:5", "3:55", "4:6"}), GravacaoConsultaTeste_Itens(venda));
            EXPECT_TRUE(Le(QStringLiteral("SELECT idReceituarioPet FROM itens_vendas WHERE idProduto = 6")).isNull());
        } else {
            EXPECT_EQ((QStringList{"1:1", "2:5", "3:55"}), GravacaoConsultaTeste_Itens(venda));
        }
        // The total counts what is stored: the consultation, both exams and the new dose.
        EXPECT_EQ(std::string(caso.doseNova ? "197.500" : "185.000"),
                  Le(QStringLiteral("SELECT CONCAT(vTotal) FROM vendas")).toString().toStdString());

        const TReturnBoolean r2 = t.gravacao.Salvar();
        ASSERT_FALSE(r2.HasError) << r2.Mensage.toStdString();
        EXPECT_TRUE(t.gravacao.AvisoApagados().isEmpty());
    }
}

// Each vital sign has the range a clinic accepts: the edges are stored exactly as typed (the weight
// with the column's three decimals, pressures with their decimal, in mmHg or cmHg), 0 is "not
// measured", and an impossible value, at the visit or at the return, is refused with the field's
// Portuguese message before anything is written.
TEST_F(GravacaoConsultaTest, VitalSignsOutsideTheirRangesAreRefusedAndTheEdgesStoredExactly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Caso
    {
        const char *nome;
        double peso, temp, fc, sis, dia;
        bool retorno;         // the values are the return's (the visit's not measured)
        const char *mensagem; // empty: stored
        const char *gravado;  // peso|temp|fc|pressaoSis|pressaoDia of the row written
    };
    const char *peso = "O peso deve estar entre 0,005 e 200,000 kg (0 quando não medido).";
    const char *temp = "A temperatura deve estar entre 15,0 e 45,0 °C (0 quando não medida).";
    const char *fc = "A frequência cardíaca deve estar entre 5 e 1000 bpm (0 quando não medida).";
    const char *sis = "A pressão sistólica deve estar entre 4,0 e 300,0 (0 quando não medida).";
    const char *dia = "A pressão diastólica deve estar entre 2,0 e 250,0 (0 quando não medida).";
    const std::string tempRetorno = std::string("Retorno: ") + temp;
    const Caso casos[] = {
        {"nothing measured", 0, 0, 0, 0, 0, false, "", "0.000|0.0|0|0.0|0.0"},
        {"the lower edges", 0.005, 15, 5, 4, 2, false, "", "0.005|15.0|5|4.0|2.0"},
        {"the upper edges", 200, 45, 1000, 300, 250, false, "", "200.000|45.0|1000|300.0|250.0"},
        {"a dog in cmHg", 12.4, 38.5, 120, 12.9, 8.5, false, "", "12.400|38.5|120|12.9|8.5"},
        {"a cat in mmHg", 4.25, 38.9, 180, 129.5, 85, false, "", "4.250|38.9|180|129.5|85.0"},
        {"the weight's third decimal", 12.3456, 0, 0, 0, 0, false, "", "12.346|0.0|0|0.0|0.0"},
        {"only the systolic", 0, 0, 0, 150, 0, false, "", "0.000|0.0|0|150.0|0.0"},
        {"the return's edges", 0.005, 45, 1000, 4, 2, true, "", "0.005|45.0|1000|4.0|2.0"},
        {"a negative weight", -1, 38, 100, 0, 0, false, peso, ""},
        {"a weight under the lightest pet", 0.004, 38, 100, 0, 0, false, peso, ""},
        {"a weight over the heaviest", 200.001, 38, 100, 0, 0, false, peso, ""},
        {"a weight of 12345", 12345, 38, 100, 0, 0, false, peso, ""},
        {"a temperature of -2", 10, -2, 100, 0, 0, false, temp, ""},
        {"a temperature under 15", 10, 14.9, 100, 0, 0, false, temp, ""},
        {"a temperature over 45", 10, 45.1, 100, 0, 0, false, temp, ""},
        {"a temperature of 105", 10, 105, 100, 0, 0, false, temp, ""},
        {"a heart rate of -5", 10, 38, -5, 0, 0, false, fc, ""},
        {"a heart rate of 4", 10, 38, 4, 0, 0, false, fc, ""},
        {"a heart rate of 1001", 10, 38, 1001, 0, 0, false, fc, ""},
        {"a heart rate of 40000", 10, 38, 40000, 0, 0, false, fc, ""},
        {"a heart rate not a number", 10, 38, nan, 0, 0, false, fc, ""},
        {"a negative systolic", 10, 38, 100, -0.1, 0, false, sis, ""},
        {"a systolic under 4", 10, 38, 100, 3.9, 0, false, sis, ""},
        {"a systolic over 300", 10, 38, 100, 300.1, 0, false, sis, ""},
        {"a systolic of 999,9", 10, 38, 100, 999.9, 0, false, sis, ""},
        {"a diastolic under 2", 10, 38, 100, 12, 1.9, false, dia, ""},
        {"a diastolic over 250", 10, 38, 100, 300, 250.1, false, dia, ""},
        {"a diastolic over the systolic", 10, 38, 100, 8, 12, false,
         "A pressão diastólica não pode ser maior que a sistólica.", ""},
        {"the return's temperature of 105", 10, 105, 100, 0, 0, true, tempRetorno.c_str(), ""},
        {"the return's pressures swapped", 10, 38, 100, 8, 12, true,
         "Retorno: A pressão diastólica não pode ser maior que a sistólica.", ""},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Limpar();
        GravacaoConsultaTeste_Cadastros();
        GravacaoConsultaTeste_Tela t(conexao.get());
        TCamposConsulta &c = t.gravacao.Campos;
        c.Peso = Currency();
        c.PressaoSis = 0;
        Currency *pesoAlvo = &c.Peso;
        Currency *tempAlvo = &c.Temp;
        double *fcAlvo = &c.FC, *sisAlvo = &c.PressaoSis, *diaAlvo = &c.PressaoDia;
        if (caso.retorno) {
            c.Retorno = QDateTime(QDate(2026, 3, 12), QTime(14, 0));
            pesoAlvo = &c.PesoRet;
            tempAlvo = &c.TempRet;
            fcAlvo = &c.FCRet;
            sisAlvo = &c.PressaoSisRet;
            diaAlvo = &c.PressaoDiaRet;
        }
        *pesoAlvo = Currency::fromDouble(caso.peso);
        *tempAlvo = Currency::fromDouble(caso.temp);
        *fcAlvo = caso.fc;
        *sisAlvo = caso.sis;
        *diaAlvo = caso.dia;
        const TReturnBoolean r = t.gravacao.Salvar();
        if (QLatin1String(caso.mensagem).isEmpty()) {
            ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
            const QString coluna = caso.retorno ? QStringLiteral("idSinalVitalRet") : QStringLiteral("idSinalVital");
            EXPECT_EQ(std::string(caso.gravado),
                      Le(QStringLiteral("SELECT CONCAT_WS('|', s.peso, s.temp, s.fc, s.pressaoSis, s.pressaoDia) "
                                        "FROM sinais_vitais s JOIN itens_vendas i ON i.%1 = s.idSinalVital")
                             .arg(coluna))
                          .toString()
                          .toStdString());
        } else {
            ASSERT_TRUE(r.HasError);
            EXPECT_EQ(std::string(caso.mensagem), r.Mensage.toStdString());
            for (const char *tabela : {"vendas", "itens_vendas", "sinais_vitais", "agenda_serv"}) {
                EXPECT_EQ(0, GravacaoConsultaTeste_Conta(QLatin1String(tabela))) << tabela;
            }
            EXPECT_EQ(0, TUnidadeTrabalho::Abertas(*conexao));
        }
    }
}

} // namespace Teste_GravacaoConsulta
