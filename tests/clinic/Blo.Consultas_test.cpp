// The consultations on the real tables: the select with its joins and its inner join on the
// product's kind, the selects by pet and by key, the list's filter by period (the whole last day),
// status and pet, and posting a consultation.
#include "ClinicaTeste.h"
#include "clinic/Blo.Consultas.h"
#include "core/DateHelpers.h"

#include <QSet>
#include <initializer_list>

namespace Teste_Blo_Consultas {

using BloConsultas::TConsultasBlo;
using BloConsultas::TFiltros;
using DtoConsultas::TConsultasDto;
using DtoConsultas::TStatus;
using namespace ClinicaTeste;

namespace {

QSet<qint64> BloConsultasTeste_Chaves(const TReturnObjLst<TConsultasDto> &r)
{
    QSet<qint64> ids;
    if (r.Value) {
        for (const TConsultasDto *c : *r.Value) {
            ids << c->IdVendaItem.Value();
        }
    }
    return ids;
}

} // namespace

class ConsultasBloTest : public Fixture
{
};

TEST_F(ConsultasBloTest, DefaultSelectPutsTheJoinedNamesAheadOfTheItemColumnsAndJoinsConsultationProducts)
{
    TConsultasBlo blo(conexao.get());
    EXPECT_EQ(nullptr, blo.Registro());
    EXPECT_FALSE(blo.CreateDataSet());
    EXPECT_TRUE(blo.ObjectsOwnInList());
    const QStringList sql = blo.GetDefaultSelect();
    // SELECT, four joined values, the 24 stored columns, FROM and five joins.
    ASSERT_EQ(35, sql.size());
    EXPECT_EQ(QStringLiteral("SELECT"), sql.at(0));
    EXPECT_EQ(QStringLiteral("  vt.razaoSocial AS veterinario,"), sql.at(1));
    EXPECT_EQ(QStringLiteral("  c.razaoSocial  AS cliente,"), sql.at(2));
    EXPECT_EQ(QStringLiteral("  p.nome         AS pet,"), sql.at(3));
    EXPECT_EQ(QStringLiteral("  v.idCliente,"), sql.at(4));
    EXPECT_EQ(QStringLiteral("  itens_vendas.idVendaItem,"), sql.at(5));
    EXPECT_EQ(QStringLiteral("  itens_vendas.idVendedor,"), sql.at(10));
    EXPECT_EQ(QStringLiteral("  itens_vendas.vTotal"), sql.at(28));
    EXPECT_EQ(QStringLiteral("FROM itens_vendas"), sql.at(29));
    EXPECT_EQ(QStringLiteral("  LEFT JOIN pessoas AS vt ON (vt.idPessoa = itens_vendas.idVendedor)"), sql.at(30));
    EXPECT_EQ(QStringLiteral("  LEFT JOIN vendas  AS v  ON (v.idvenda   = itens_vendas.idVenda)"), sql.at(31));
    EXPECT_EQ(QStringLiteral("  LEFT JOIN pessoas AS c  ON (c.idPessoa  = v.idCliente)"), sql.at(32));
    EXPECT_EQ(QStringLiteral("  LEFT JOIN pets    AS p  ON (p.idPet     = itens_vendas.idPet)"), sql.at(33));
    EXPECT_EQ(QStringLiteral("  JOIN produtos     AS r  ON (r.idProduto = itens_vendas.idProduto AND r.tipoProd  = 3)"),
              sql.at(34));
}

TEST_F(ConsultasBloTest, OnlyTheConsultationOfASaleOfEveryKindIsReadWithItsNames)
{
    VendaDeTodosOsTipos();
    TConsultasBlo blo(conexao.get());
    const TReturnObjLst<TConsultasDto> todos = blo.SelectAll();
    ASSERT_FALSE(todos.HasError) << todos.Mensage.toStdString();
    EXPECT_EQ(QSet<qint64>{ItemConsulta}, BloConsultasTeste_Chaves(todos));
    const TConsultasDto *c = todos.Value->First();
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(TState::Ready, c->State());
    EXPECT_EQ(QStringLiteral("DRA. ANA VETERINARIA"), c->Veterinario.Value());
    EXPECT_EQ(Veterinario, c->IdVeterinario.Value());
    EXPECT_EQ(QStringLiteral("MARIA CLIENTE"), c->Cliente.Value());
    EXPECT_EQ(Cliente, c->IdCliente.Value());
    EXPECT_EQ(QStringLiteral("REX"), c->Pet.Value());
    EXPECT_EQ(TStatus::Pendente, c->Status.Value());
    EXPECT_EQ(QStringLiteral("Pendente"), c->Status.AsString());
    EXPECT_EQ(QStringLiteral("TOSSE"), c->Queixa.Value());
    EXPECT_EQ(QDateTime(QDate(2024, 3, 5), QTime(10, 0)), c->DataHora.Value());
    EXPECT_EQ(Currency(120), c->VTotal.Value());

    // By key, and by pet: the exams, the application and the daily rate of the same pet stay out.
    const TReturnObjLst<TConsultasDto> porPet =
        blo.SelectBy(QStringLiteral("itens_vendas.idPet"), QVariant(qint32(PetRex)));
    ASSERT_FALSE(porPet.HasError) << porPet.Mensage.toStdString();
    EXPECT_EQ(QSet<qint64>{ItemConsulta}, BloConsultasTeste_Chaves(porPet));
    for (qint64 id : {ItemConsulta, ItemExame1, ItemExame2, ItemAplicacao, ItemInternacao}) {
        SCOPED_TRACE(id);
        const TReturnObjLst<TConsultasDto> r = blo.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(id));
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(id == ItemConsulta ? 1 : 0, r.Value->Count());
    }

    // The bare column is ambiguous beside the joined pets: the server's error.
    const TReturnObjLst<TConsultasDto> ambiguo = blo.SelectBy(QStringLiteral("idPet"), QVariant(qint32(PetRex)));
    EXPECT_TRUE(ambiguo.HasError);
    EXPECT_TRUE(ambiguo.Mensage.contains(QStringLiteral("ambiguous"))) << ambiguo.Mensage.toStdString();

    // The kind of the product decides, not the sale's: a consultation product given another kind
    // leaves its consultation unread, and a consultation under a sale of another kind is read.
    Grava(QStringLiteral("UPDATE vendas SET tipo = 'NOR' WHERE idVenda = 1"));
    EXPECT_EQ(1, blo.SelectAll().Value->Count());
    Grava(QStringLiteral("UPDATE produtos SET tipoProd = 2 WHERE idProduto = %1").arg(ProdConsulta));
    const TReturnObjLst<TConsultasDto> depois = blo.SelectAll();
    ASSERT_FALSE(depois.HasError) << depois.Mensage.toStdString();
    EXPECT_EQ(0, depois.Value->Count());
}

TEST_F(ConsultasBloTest, AConsultationWithoutVetPetOrCustomerIsReadWithNullNames)
{
    Produto(ProdConsulta, 3, QStringLiteral("CONSULTA"));
    Venda(2);
    Item(201, 2, 1, ProdConsulta, QStringLiteral(", dataHora"), QStringLiteral(", '2024-03-02 08:00:00'"));
    TConsultasBlo blo(conexao.get());
    const TReturnObjLst<TConsultasDto> r = blo.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(201));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(1, r.Value->Count());
    const TConsultasDto *c = r.Value->First();
    for (const TBaseField *f : std::initializer_list<const TBaseField *>{
             &c->Veterinario, &c->IdVeterinario, &c->Cliente, &c->IdCliente, &c->Pet, &c->IdPet}) {
        EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
    }
    // The column's default: Sem.
    EXPECT_FALSE(c->Status.IsNull());
    EXPECT_EQ(TStatus::Sem, c->Status.Value());
}

TEST_F(ConsultasBloTest, ThePeriodTakesTheWholeLastDayAndStatusAndPetFilterOnlyWhenAsked)
{
    Produto(ProdConsulta, 3, QStringLiteral("CONSULTA"));
    Produto(ProdExame, 5, QStringLiteral("EXAME"));
    Pet(31, QStringLiteral("MIA"));
    Pet(32, QStringLiteral("TOM"));
    Venda(1);
    struct Linha
    {
        qint64 id;
        qint64 produto;
        const char *dataHora;
        int status;
        int pet;
    };
    const Linha linhas[] = {
        {1, ProdConsulta, "2024-02-29 23:59:59", 1, 31}, {2, ProdConsulta, "2024-03-01 00:00:00", 1, 31},
        {3, ProdConsulta, "2024-03-07 00:00:00", 2, 32}, {4, ProdConsulta, "2024-03-07 09:30:00", 1, 32},
        {5, ProdConsulta, "2024-03-07 23:59:59", 3, 31}, {6, ProdConsulta, "2024-03-08 00:00:00", 1, 31},
        {7, ProdExame, "2024-03-04 10:00:00", 1, 31},
    };
    for (const Linha &l : linhas) {
        Item(l.id, 1, int(l.id), l.produto, QStringLiteral(", dataHora, status, idPet"),
             QStringLiteral(", '%1', %2, %3").arg(QLatin1String(l.dataHora)).arg(l.status).arg(l.pet));
    }

    struct Case
    {
        QDate inicio;
        QDate fim;
        TStatus status;
        qint32 pet;
        QSet<qint64> esperados;
    };
    const QDate d1(2024, 3, 1);
    const QDate d7(2024, 3, 7);
    const Case cases[] = {
        {d1, d7, TStatus::Sem, 0, {2, 3, 4, 5}}, {d1, d7, TStatus::Sem, -1, {2, 3, 4, 5}},
        {d1, d7, TStatus::Pendente, 0, {2, 4}},  {d1, d7, TStatus::Cancelada, 0, {5}},
        {d1, d7, TStatus::Sem, 32, {3, 4}},      {d1, d7, TStatus::Pendente, 31, {2}},
        {d7, d7, TStatus::Sem, 0, {3, 4, 5}},    {QDate(2024, 3, 8), QDate(2024, 3, 8), TStatus::Sem, 0, {6}},
        {d7, d1, TStatus::Sem, 0, {}},
    };
    TConsultasBlo blo(conexao.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.inicio.toString(Qt::ISODate).toStdString() << ".."
                                        << c.fim.toString(Qt::ISODate).toStdString() << " status " << int(c.status)
                                        << " pet " << c.pet);
        TFiltros f;
        f.DtInicio = c.inicio;
        f.DtFim = c.fim;
        f.Status = c.status;
        f.IdPet = c.pet;
        const TReturnObjLst<TConsultasDto> r = blo.Select(f);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(c.esperados, BloConsultasTeste_Chaves(r));
    }
}

TEST_F(ConsultasBloTest, ClearedFiltersAskForTheZeroDateAnyStatusAndAnyPet)
{
    TFiltros f;
    f.DtInicio = QDate(2024, 3, 1);
    f.DtFim = QDate(2024, 3, 7);
    f.Status = TStatus::Concluida;
    f.IdPet = 9;
    f.Clear();
    EXPECT_EQ(Datas::ZeroDate(), f.DtInicio);
    EXPECT_EQ(Datas::ZeroDate(), f.DtFim);
    EXPECT_EQ(TStatus::Sem, f.Status);
    EXPECT_EQ(0, f.IdPet);

    Produto(ProdConsulta, 3, QStringLiteral("CONSULTA"));
    Venda(1);
    Item(1, 1, 1, ProdConsulta, QStringLiteral(", dataHora"), QStringLiteral(", '1899-12-30 00:00:00'"));
    Item(2, 1, 2, ProdConsulta, QStringLiteral(", dataHora"), QStringLiteral(", '2024-03-05 10:00:00'"));
    TConsultasBlo blo(conexao.get());
    const TReturnObjLst<TConsultasDto> r = blo.Select(f);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QSet<qint64>{1}, BloConsultasTeste_Chaves(r));
}

TEST_F(ConsultasBloTest, PostingWritesTheStoredFieldsOnlyAndLeavesAnUnsetStatusToTheDefault)
{
    VendaDeTodosOsTipos();
    TConsultasBlo blo(conexao.get());
    TConsultasDto c;
    EXPECT_EQ(TState::New, c.State());
    EXPECT_FALSE(c.IdVendaItem.IsNull());
    EXPECT_TRUE(c.Status.IsNull());
    c.IdVenda.SetValue(1);
    c.IdItem.SetValue(6);
    c.IdProduto.SetValue(ProdConsulta);
    c.Nome.SetValue(QString(60, QLatin1Char('N')));
    c.Tipo.SetValue(QStringLiteral("S"));
    c.IdVeterinario.SetValue(Veterinario);
    c.IdPet.SetValue(PetRex);
    // Read-only names held by the object never reach the table.
    c.Veterinario.SetValue(QStringLiteral("OUTRO NOME"));
    c.Cliente.SetValue(QStringLiteral("OUTRO CLIENTE"));
    c.IdCliente.SetValue(99);
    c.DataHora.SetValue(QDateTime(QDate(2024, 3, 6), QTime(14, 0)));
    c.Diagnostico.SetValue(QString(3000, QLatin1Char('d')));
    c.ValUn.SetValue(Currency::fromSql(QStringLiteral("99.995")));
    EXPECT_EQ(50, c.Nome.Value().size());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("100.00")), c.ValUn.Value());
    blo.SetDto(&c);
    const TReturnBoolean posted = blo.Post();
    ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
    EXPECT_EQ(TState::Ready, c.State());
    ASSERT_GT(c.IdVendaItem.Value(), 0);

    const TReturnObjLst<TConsultasDto> r =
        blo.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(c.IdVendaItem.Value()));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(1, r.Value->Count());
    const TConsultasDto *lido = r.Value->First();
    EXPECT_EQ(TStatus::Sem, lido->Status.Value());
    EXPECT_EQ(QString(50, QLatin1Char('N')), lido->Nome.Value());
    EXPECT_EQ(3000, lido->Diagnostico.Value().size());
    EXPECT_EQ(QStringLiteral("DRA. ANA VETERINARIA"), lido->Veterinario.Value());
    EXPECT_EQ(QStringLiteral("MARIA CLIENTE"), lido->Cliente.Value());
    EXPECT_EQ(Cliente, lido->IdCliente.Value());
    EXPECT_EQ(Currency(100), lido->ValUn.Value());

    // An update sets what changed and clears what became null.
    c.Status.SetValue(TStatus::Concluida);
    c.IdPet.SetIsNull();
    ASSERT_EQ(TState::Update, c.State());
    const TReturnBoolean atualizado = blo.Post();
    ASSERT_FALSE(atualizado.HasError) << atualizado.Mensage.toStdString();
    EXPECT_EQ(
        2,
        NaTransacao(QStringLiteral("SELECT status FROM itens_vendas WHERE idVendaItem = %1").arg(c.IdVendaItem.Value()))
            .toInt());
    EXPECT_TRUE(
        NaTransacao(QStringLiteral("SELECT idPet FROM itens_vendas WHERE idVendaItem = %1").arg(c.IdVendaItem.Value()))
            .isNull());
}

} // namespace Teste_Blo_Consultas
