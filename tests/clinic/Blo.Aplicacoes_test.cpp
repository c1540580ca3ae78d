// The dose applications on the real tables: the select with its six joins, the applications of a
// sale (none for a key of 0 or less, without asking the server), every dose due in time order,
// and posting without the joined values and without the item's cancellation flag.
#include "ClinicaTeste.h"
#include "clinic/Blo.Aplicacoes.h"

#include <QList>
#include <initializer_list>

namespace Teste_Blo_Aplicacoes {

using BloAplicacoes::TAplicacoesBlo;
using DtoAplicacoes::TAplicacoesDto;
using DtoAplicacoes::TStatus;
using DtoReceituarioPet::TModoAdmin;
using namespace ClinicaTeste;

namespace {

QList<qint64> BloAplicacoesTeste_Chaves(const TReturnObjLst<TAplicacoesDto> &r)
{
    QList<qint64> ids;
    if (r.Value) {
        for (const TAplicacoesDto *a : *r.Value) {
            ids << a->IdVendaItem.Value();
        }
    }
    return ids;
}

} // namespace

class AplicacoesBloTest : public Fixture
{
protected:
    void prepare() override
    {
        Fixture::prepare();
        VendaDeTodosOsTipos();
    }
};

TEST_F(AplicacoesBloTest, DefaultSelectPutsTheFiveJoinedValuesAheadAndJoinsApplicationProducts)
{
    TAplicacoesBlo blo(conexao.get());
    const QStringList sql = blo.GetDefaultSelect();
    // SELECT, five joined values, the 17 stored columns, FROM and six joins.
    ASSERT_EQ(30, sql.size());
    EXPECT_EQ(QStringLiteral("SELECT"), sql.at(0));
    EXPECT_EQ(QStringLiteral("  rs.razaoSocial AS responsavel,"), sql.at(1));
    EXPECT_EQ(QStringLiteral("  v.idCliente,"), sql.at(2));
    EXPECT_EQ(QStringLiteral("  c.razaoSocial  AS cliente,"), sql.at(3));
    EXPECT_EQ(QStringLiteral("  p.nome         AS pet,"), sql.at(4));
    EXPECT_EQ(QStringLiteral("  rp.modoAdministracao,"), sql.at(5));
    const QStringList colunas{"idVendaItem", "idVenda", "idItem",     "idReceituarioPet",
                              "idProduto",   "nome",    "idVendedor", "idPet",
                              "dataHora",    "status",  "tipo",       "qtde",
                              "dosagem",     "valUn",   "vSubTotal",  "pComissaoVendedor",
                              "vTotal"};
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        EXPECT_EQ(QStringLiteral("  itens_vendas.") + colunas.at(i) +
                      (i + 1 < colunas.size() ? QStringLiteral(",") : QString()),
                  sql.at(6 + i));
    }
    EXPECT_EQ(QStringLiteral("FROM itens_vendas"), sql.at(23));
    EXPECT_TRUE(sql.at(28).contains(QStringLiteral("JOIN produtos")));
    EXPECT_TRUE(sql.at(28).contains(QStringLiteral("r.tipoProd = 6")));
    EXPECT_FALSE(sql.at(28).contains(QStringLiteral("LEFT")));
    EXPECT_TRUE(sql.at(29).startsWith(QStringLiteral("  LEFT JOIN receituario_pet AS rp")));
}

TEST_F(AplicacoesBloTest, ASaleOfEveryKindGivesItsApplicationAloneWithTheJoinedValues)
{
    TAplicacoesBlo blo(conexao.get());
    const TReturnObjLst<TAplicacoesDto> r = blo.SelectIdVenda(1);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QList<qint64>{ItemAplicacao}, BloAplicacoesTeste_Chaves(r));
    const TAplicacoesDto *a = r.Value->First();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(TState::Ready, a->State());
    EXPECT_EQ(QStringLiteral("JOSE AUXILIAR"), a->Responsavel.Value());
    EXPECT_EQ(Responsavel, a->idResponsavel.Value());
    EXPECT_EQ(Cliente, a->IdCliente.Value());
    EXPECT_EQ(QStringLiteral("MARIA CLIENTE"), a->Cliente.Value());
    EXPECT_EQ(QStringLiteral("REX"), a->Pet.Value());
    EXPECT_EQ(TModoAdmin::Oral, a->ModoAdministracao.Value());
    EXPECT_EQ(QStringLiteral("Oral"), a->ModoAdministracao.AsString());
    EXPECT_EQ(Receita, a->IdReceituarioPet.Value());
    EXPECT_EQ(TStatus::Pendente, a->Status.Value());
    EXPECT_EQ(2, a->Dosagem.Value());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("12.5")), a->ValUn.Value());

    // The inherited selects go through the same joins.
    const TReturnObjLst<TAplicacoesDto> todas = blo.SelectAll();
    ASSERT_FALSE(todas.HasError) << todas.Mensage.toStdString();
    EXPECT_EQ(QList<qint64>{ItemAplicacao}, BloAplicacoesTeste_Chaves(todas));
}

TEST_F(AplicacoesBloTest, AKeyOfZeroOrLessGivesAnEmptyListWithoutAskingTheServer)
{
    // A connection never opened: any statement would fail.
    std::unique_ptr<TConexao> fechada = MakeTestConexao();
    fechada->Database = Schema();
    TAplicacoesBlo blo(fechada.get());
    for (qint64 id : {qint64(0), qint64(-1)}) {
        SCOPED_TRACE(id);
        const TReturnObjLst<TAplicacoesDto> r = blo.SelectIdVenda(id);
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_TRUE(r.Mensage.isEmpty());
        ASSERT_TRUE(r.Value);
        EXPECT_EQ(0, r.Value->Count());
        EXPECT_TRUE(r.Value->OwnsObjects());
        EXPECT_EQ(nullptr, r.Value->FDMenTable());
    }
    const TReturnObjLst<TAplicacoesDto> r = blo.SelectIdVenda(1);
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Mensage.isEmpty());
}

TEST_F(AplicacoesBloTest, MissingJoinedRowsLeaveNullsAndAProductOfAnotherKindHidesTheApplication)
{
    Venda(2);
    Produto(66, 6, QStringLiteral("VACINA"));
    Item(201, 2, 1, 66, QStringLiteral(", dataHora, status"), QStringLiteral(", '2024-03-07 09:00:00', 1"));
    TAplicacoesBlo blo(conexao.get());
    const TReturnObjLst<TAplicacoesDto> r = blo.SelectIdVenda(2);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(1, r.Value->Count());
    const TAplicacoesDto *a = r.Value->First();
    for (const TBaseField *f :
         std::initializer_list<const TBaseField *>{&a->Responsavel, &a->idResponsavel, &a->IdCliente, &a->Cliente,
                                                   &a->Pet, &a->IdPet, &a->ModoAdministracao, &a->IdReceituarioPet}) {
        EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
    }

    Grava(QStringLiteral("UPDATE produtos SET tipoProd = 5 WHERE idProduto = 66"));
    const TReturnObjLst<TAplicacoesDto> depois = blo.SelectIdVenda(2);
    ASSERT_FALSE(depois.HasError) << depois.Mensage.toStdString();
    EXPECT_EQ(0, depois.Value->Count());
}

TEST_F(AplicacoesBloTest, AnInsertLeavesCanceladoToItsDefaultAndWritesNoJoinedValue)
{
    TAplicacoesBlo blo(conexao.get());
    TAplicacoesDto a;
    a.IdVenda.SetValue(1);
    a.IdItem.SetValue(6);
    a.IdProduto.SetValue(ProdAplicacao);
    a.Nome.SetValue(QStringLiteral("ANTIBIOTICO"));
    a.idResponsavel.SetValue(Responsavel);
    a.IdPet.SetValue(PetRex);
    a.DataHora.SetValue(QDateTime(QDate(2024, 3, 5), QTime(20, 0)));
    a.Status.SetValue(TStatus::Pendente);
    a.Qtde.SetValue(Currency(1));
    a.Dosagem.SetValue(3);
    // Held by the object, never written: the table has no such columns.
    a.Responsavel.SetValue(QStringLiteral("OUTRO"));
    a.Cliente.SetValue(QStringLiteral("OUTRO CLIENTE"));
    a.IdCliente.SetValue(99);
    a.Pet.SetValue(QStringLiteral("OUTRO PET"));
    a.ModoAdministracao.SetValue(TModoAdmin::Retal);
    blo.SetDto(&a);
    const TReturnBoolean posted = blo.Post();
    ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
    ASSERT_GT(a.IdVendaItem.Value(), 0);
    const QString onde = QStringLiteral(" FROM itens_vendas WHERE idVendaItem = %1").arg(a.IdVendaItem.Value());
    EXPECT_EQ(QStringLiteral("N"), NaTransacao(QStringLiteral("SELECT cancelado") + onde).toString());
    EXPECT_TRUE(NaTransacao(QStringLiteral("SELECT idReceituarioPet") + onde).isNull());
    EXPECT_TRUE(NaTransacao(QStringLiteral("SELECT tipo") + onde).isNull());
    EXPECT_EQ(Responsavel, NaTransacao(QStringLiteral("SELECT idVendedor") + onde).toInt());

    const TReturnObjLst<TAplicacoesDto> r = blo.SelectIdVenda(1);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const TAplicacoesDto *lida = r.Value->Find(QStringLiteral("IdVendaItem"), QVariant(a.IdVendaItem.Value()));
    ASSERT_NE(nullptr, lida);
    EXPECT_EQ(QStringLiteral("JOSE AUXILIAR"), lida->Responsavel.Value());
    EXPECT_EQ(QStringLiteral("MARIA CLIENTE"), lida->Cliente.Value());
    EXPECT_EQ(QStringLiteral("REX"), lida->Pet.Value());
    EXPECT_TRUE(lida->ModoAdministracao.IsNull());
    EXPECT_EQ(3, lida->Dosagem.Value());
}

TEST_F(AplicacoesBloTest, PendingSelectGivesTheDueDosesOfEverySaleEarliestFirst)
{
    Venda(3, QString::number(Cliente), QStringLiteral("PET"), QStringLiteral("C"));
    struct Linha
    {
        qint64 id;
        qint64 venda;
        const char *dataHora;
        int status;
        const char *cancelado;
    };
    const Linha linhas[] = {
        {301, 1, "2024-03-05 14:00:00", 1, "N"}, // due
        {302, 1, "2024-03-05 06:00:00", 2, "N"}, // given
        {303, 1, "2024-03-05 06:00:00", 3, "N"}, // cancelled
        {304, 1, "2024-03-05 06:00:00", 0, "N"}, // no status
        {305, 1, "2024-03-05 06:00:00", 1, "S"}, // due, but the item is cancelled
        {306, 3, "2024-03-05 08:00:00", 1, "N"}, // due, of a cancelled sale
        {307, 3, "2024-03-06 08:00:00", 1, "N"}, // due
    };
    for (const Linha &l : linhas) {
        Item(l.id, l.venda, int(l.id - 290), ProdAplicacao, QStringLiteral(", dataHora, status, cancelado, idPet"),
             QStringLiteral(", '%1', %2, '%3', %4")
                 .arg(QLatin1String(l.dataHora))
                 .arg(l.status)
                 .arg(QLatin1String(l.cancelado))
                 .arg(PetRex));
    }
    TAplicacoesBlo blo(conexao.get());
    const TReturnObjLst<TAplicacoesDto> r = blo.SelectPendentes();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    // The pending exams and daily rate of the fixture sale are no applications.
    EXPECT_EQ((QList<qint64>{306, ItemAplicacao, 301, 307}), BloAplicacoesTeste_Chaves(r));
    for (const TAplicacoesDto *a : *r.Value) {
        EXPECT_EQ(QStringLiteral("REX"), a->Pet.Value());
    }
}

} // namespace Teste_Blo_Aplicacoes
