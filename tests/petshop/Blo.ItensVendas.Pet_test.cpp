// The clinic's sale items on the real tables through the pet table access: the select with its
// joins (schedule times, product type, pet, deposit, analyst, employee), the selects by sale, by
// sale and number and by key, the items but some product types, posting without touching the
// columns of the clinic's own records, and a deleted sale taking its items and schedule rows.
#include "PetsTeste.h"
#include "petshop/Blo.ItensVendas.Pet.h"

#include <QSet>

namespace Teste_Blo_ItensVendas_Pet {

using DtoItensVendas::TItemVendaDto;
using DtoItensVendas::TStatus;
using PetsTeste::Grava;
using PetsTeste::Pessoa;
using TItensVendasPetBlo = BloItensVendasPet::TItensVendasBlo;

namespace {

void BloItensVendasPetTeste_Produto(qint64 id, const QString &tipoProd)
{
    Grava(QStringLiteral("INSERT INTO produtos (idProduto, nome, tipoProd) VALUES (%1, 'PRODUTO %1', %2)")
              .arg(id)
              .arg(tipoProd));
}

void BloItensVendasPetTeste_Venda(qint64 id)
{
    Grava(QStringLiteral("INSERT INTO vendas (idVenda, tipo, status) VALUES (%1, 'PET', 'A')").arg(id));
}

void BloItensVendasPetTeste_Item(qint64 idVendaItem, qint64 idVenda, int idItem, qint64 idProduto,
                                 const QString &extras = QString(), const QString &valores = QString())
{
    Grava(
        QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto%1) VALUES (%2, %3, %4, %5%6)")
            .arg(extras)
            .arg(idVendaItem)
            .arg(idVenda)
            .arg(idItem)
            .arg(idProduto)
            .arg(valores));
}

void BloItensVendasPetTeste_Agenda(qint64 idVendaItem, const char *dataHora)
{
    Grava(QStringLiteral("INSERT INTO agenda_serv (idVendaItem, dataHora) VALUES (%1, '%2')")
              .arg(idVendaItem)
              .arg(QLatin1String(dataHora)));
}

QSet<qint64> BloItensVendasPetTeste_Chaves(const TReturnObjLst<TItemVendaDto> &r)
{
    QSet<qint64> ids;
    for (const TItemVendaDto *i : *r.Value) {
        ids << i->IdVendaItem.Value();
    }
    return ids;
}

} // namespace

class ItensVendasPetBloTest : public PetsTeste::Fixture
{
protected:
    void prepare() override
    {
        PetsTeste::Fixture::prepare();
        BloItensVendasPetTeste_Produto(1, QStringLiteral("2"));
        BloItensVendasPetTeste_Venda(1);
    }
};

TEST_F(ItensVendasPetBloTest, DefaultSelectAddsTheJoinedValuesAroundTheBasesSelect)
{
    TItensVendasPetBlo blo(conexao.get());
    ASSERT_NE(nullptr, blo.Registro());
    EXPECT_EQ(TState::New, blo.Registro()->State());
    const QStringList sql = blo.GetDefaultSelect();
    ASSERT_EQ(54, sql.size());
    EXPECT_EQ(QStringLiteral("SELECT"), sql.at(0));
    EXPECT_EQ(QStringLiteral("  (SELECT MIN(dataHora) FROM agenda_serv AS a WHERE a.idVendaItem = "
                             "itens_vendas.idVendaItem) AS agenda,"),
              sql.at(1));
    EXPECT_EQ(QStringLiteral("  an.razaoSocial AS analisador,"), sql.at(7));
    EXPECT_EQ(QStringLiteral("  pv.razaoSocial AS vendedor,"), sql.at(8));
    EXPECT_EQ(QStringLiteral("  itens_vendas.idVendaItem,"), sql.at(9));
    EXPECT_EQ(QStringLiteral("  itens_vendas.pComissaoAnalisador"), sql.at(47));
    EXPECT_EQ(QStringLiteral("FROM itens_vendas"), sql.at(48));
    EXPECT_EQ(QStringLiteral("  LEFT JOIN pessoas AS pv ON (pv.idPessoa = itens_vendas.idVendedor)"), sql.at(49));
    EXPECT_EQ(QStringLiteral("  LEFT JOIN pessoas  AS an ON (an.idPessoa  = itens_vendas.idAnalisador)"), sql.at(53));
}

TEST_F(ItensVendasPetBloTest, JoinedValuesAndTheScheduleTimesOfNoneOneAndTwoRows)
{
    Pessoa(7, QStringLiteral("JOANA TOSADORA"));
    Pessoa(8, QStringLiteral("DR. PAULO PATOLOGISTA"));
    PetsTeste::Pet(3, QStringLiteral("REX"));
    Grava(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('DI', 'DINHEIRO')"));
    Grava(QStringLiteral("INSERT INTO contas (idConta, idCaixa, codTipoPg, codContasCaixa, valor) "
                         "VALUES (40, 1, 'DI', NULL, 150.25)"));
    BloItensVendasPetTeste_Item(11, 1, 1, 1, QStringLiteral(", idVendedor, idPet, idConta, idAnalisador, status"),
                                QStringLiteral(", 7, 3, 40, 8, 1"));
    BloItensVendasPetTeste_Item(12, 1, 2, 1);
    BloItensVendasPetTeste_Item(13, 1, 3, 1);
    BloItensVendasPetTeste_Agenda(12, "2024-03-06 10:00:00");
    BloItensVendasPetTeste_Agenda(13, "2024-03-06 17:30:00");
    BloItensVendasPetTeste_Agenda(13, "2024-03-06 09:00:00");

    TItensVendasPetBlo blo(conexao.get());
    struct Case
    {
        qint64 id;
        QDateTime agenda;  // invalid: none
        QDateTime entrega; // invalid: none
    };
    const Case cases[] = {
        {11, QDateTime(), QDateTime()},
        {12, QDateTime(QDate(2024, 3, 6), QTime(10, 0)), QDateTime()},
        {13, QDateTime(QDate(2024, 3, 6), QTime(9, 0)), QDateTime(QDate(2024, 3, 6), QTime(17, 30))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const TReturnCustom<TItemVendaDto> r = blo.SelectByIdVendaItem(c.id);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        ASSERT_TRUE(r.Value);
        EXPECT_EQ(c.agenda.isValid(), !r.Value->Agenda.IsNull());
        EXPECT_EQ(c.entrega.isValid(), !r.Value->Entrega.IsNull());
        if (c.agenda.isValid()) {
            EXPECT_EQ(c.agenda, r.Value->Agenda.Value());
        }
        if (c.entrega.isValid()) {
            EXPECT_EQ(c.entrega, r.Value->Entrega.Value());
        }
        EXPECT_EQ(TTipoProd::Higiene, r.Value->TipoProd.Value());
        EXPECT_EQ(TState::Ready, r.Value->State());
    }
    const TReturnCustom<TItemVendaDto> r = blo.SelectByIdVendaItem(11);
    ASSERT_TRUE(r.Value);
    EXPECT_EQ(QStringLiteral("JOANA TOSADORA"), r.Value->Vendedor.Value());
    EXPECT_EQ(QStringLiteral("REX"), r.Value->Pet.Value());
    EXPECT_EQ(QStringLiteral("DR. PAULO PATOLOGISTA"), r.Value->Analisador.Value());
    EXPECT_EQ(QStringLiteral("DI"), r.Value->CodTipoPg.Value());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("150.25")), r.Value->VCalcao.Value());
    EXPECT_EQ(TStatus::Pendente, r.Value->Status.Value());
    EXPECT_EQ(QStringLiteral("N"), r.Value->Cancelado.Value());
}

TEST_F(ItensVendasPetBloTest, SelectsBySaleBySaleAndNumberAndByKey)
{
    BloItensVendasPetTeste_Venda(2);
    BloItensVendasPetTeste_Item(21, 1, 1, 1);
    BloItensVendasPetTeste_Item(22, 1, 2, 1);
    BloItensVendasPetTeste_Item(23, 2, 1, 1);
    // Two items of one number: the key is idVendaItem alone.
    BloItensVendasPetTeste_Item(24, 2, 2, 1);
    BloItensVendasPetTeste_Item(25, 2, 2, 1);

    TItensVendasPetBlo blo(conexao.get());
    const TReturnObjLst<TItemVendaDto> venda1 = blo.SelectByIdVenda(1);
    ASSERT_FALSE(venda1.HasError) << venda1.Mensage.toStdString();
    EXPECT_EQ((QSet<qint64>{21, 22}), BloItensVendasPetTeste_Chaves(venda1));
    const TReturnObjLst<TItemVendaDto> nenhuma = blo.SelectByIdVenda(99);
    ASSERT_FALSE(nenhuma.HasError) << nenhuma.Mensage.toStdString();
    EXPECT_EQ(0, nenhuma.Value->Count());

    struct Case
    {
        qint64 idVenda;
        int idItem;
        bool erro;
        qint64 id; // 0: no value
    };
    const Case cases[] = {{1, 2, false, 22}, {2, 1, false, 23}, {1, 9, false, 0}, {2, 2, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.idVenda).arg(c.idItem).toStdString());
        const TReturnCustom<TItemVendaDto> r = blo.SelectById(c.idVenda, c.idItem);
        EXPECT_EQ(c.erro, r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(c.id != 0, bool(r.Value));
        if (r.Value) {
            EXPECT_EQ(c.id, r.Value->IdVendaItem.Value());
        }
        if (c.erro) {
            EXPECT_EQ(QStringLiteral("A quantidade de registros de itens_vendas encontrada diverge de um."), r.Mensage);
        }
    }
    const TReturnCustom<TItemVendaDto> semChave = blo.SelectByIdVendaItem(999);
    EXPECT_FALSE(semChave.HasError) << semChave.Mensage.toStdString();
    EXPECT_FALSE(semChave.Value);
}

TEST_F(ItensVendasPetBloTest, SelectAllExceptLeavesOutExamsApplicationsTheTypeAskedAndUntypedProducts)
{
    BloItensVendasPetTeste_Produto(10, QStringLiteral("4"));
    BloItensVendasPetTeste_Produto(11, QStringLiteral("5"));
    BloItensVendasPetTeste_Produto(12, QStringLiteral("6"));
    BloItensVendasPetTeste_Produto(13, QStringLiteral("0"));
    BloItensVendasPetTeste_Produto(14, QStringLiteral("NULL"));
    BloItensVendasPetTeste_Produto(15, QStringLiteral("3"));
    BloItensVendasPetTeste_Venda(2);
    BloItensVendasPetTeste_Item(30, 1, 1, 10);
    BloItensVendasPetTeste_Item(31, 1, 2, 11);
    BloItensVendasPetTeste_Item(32, 1, 3, 12);
    BloItensVendasPetTeste_Item(33, 1, 4, 13);
    BloItensVendasPetTeste_Item(34, 1, 5, 14);
    BloItensVendasPetTeste_Item(35, 1, 6, 15);
    BloItensVendasPetTeste_Item(36, 1, 7, 1);
    BloItensVendasPetTeste_Item(37, 2, 1, 13);
    struct Case
    {
        TTipoProd tipo;
        QSet<qint64> ids;
    };
    const Case cases[] = {
        {TTipoProd::Internacao, {33, 35, 36}},
        {TTipoProd::Consulta, {30, 33, 36}},
        {TTipoProd::Sem, {30, 35, 36}},
    };
    TItensVendasPetBlo blo(conexao.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.tipo));
        const TReturnObjLst<TItemVendaDto> r = blo.SelectAllExcept(1, c.tipo);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(c.ids, BloItensVendasPetTeste_Chaves(r));
    }
}

TEST_F(ItensVendasPetBloTest, PostingWritesOnlyTheMappedColumns)
{
    Pessoa(7, QStringLiteral("JOANA TOSADORA"));
    TItensVendasPetBlo blo(conexao.get());
    TItemVendaDto *novo = blo.Registro();
    novo->IdVenda.SetValue(1);
    novo->IdItem.SetValue(1);
    novo->IdProduto.SetValue(1);
    novo->Nome.SetValue(QString(60, QLatin1Char('B')));
    novo->IdVendedor.SetValue(7);
    novo->Status.SetValue(TStatus::Pendente);
    novo->DataHora.SetValue(QDateTime(QDate(2024, 3, 6), QTime(10, 0)));
    novo->Qtde.SetValue(Currency(1));
    novo->ValUn.SetValue(Currency::fromSql(QStringLiteral("45.5")));
    // Joined values set on the object are not written.
    novo->Vendedor.SetValue(QStringLiteral("OUTRO"));
    novo->Pet.SetValue(QStringLiteral("OUTRO"));
    novo->TipoProd.SetValue(TTipoProd::Consulta);
    novo->Agenda.SetValue(QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    novo->Entrega.SetValue(QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    novo->CodTipoPg.SetValue(QStringLiteral("DI"));
    novo->VCalcao.SetValue(Currency(10));
    novo->Analisador.SetValue(QStringLiteral("OUTRO"));
    const TReturnBoolean inserido = blo.Post();
    ASSERT_FALSE(inserido.HasError) << inserido.Mensage.toStdString();
    const qint64 id = novo->IdVendaItem.Value();
    ASSERT_GT(id, 0);
    const QString onde = QStringLiteral(" FROM itens_vendas WHERE idVendaItem = %1").arg(id);
    EXPECT_EQ(QStringLiteral("N"), NaTransacao(QStringLiteral("SELECT cancelado") + onde).toString());
    EXPECT_EQ(QStringLiteral("UN"), NaTransacao(QStringLiteral("SELECT un") + onde).toString());
    EXPECT_EQ(50, NaTransacao(QStringLiteral("SELECT CHAR_LENGTH(nome)") + onde).toInt());
    EXPECT_EQ(1, NaTransacao(QStringLiteral("SELECT status") + onde).toInt());
    EXPECT_EQ(QStringLiteral("0.00"),
              NaTransacao(QStringLiteral("SELECT CAST(pComissaoGrupoProdutos AS CHAR)") + onde).toString());
    EXPECT_TRUE(NaTransacao(QStringLiteral("SELECT queixa") + onde).isNull());
    EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")).toInt());

    // A row that the consultation record wrote keeps its own columns through an update here.
    BloItensVendasPetTeste_Item(50, 1, 2, 1,
                                QStringLiteral(", queixa, anamnese, pComissaoGrupoProdutos, dosagem, status"),
                                QStringLiteral(", 'TOSSE', 'HA 3 DIAS', 2.5, 4, 1"));
    const TReturnCustom<TItemVendaDto> lido = blo.SelectByIdVendaItem(50);
    ASSERT_TRUE(lido.Value) << lido.Mensage.toStdString();
    lido.Value->Status.SetValue(TStatus::Concluida);
    lido.Value->Pet.SetValue(QStringLiteral("OUTRO"));
    blo.SetDto(lido.Value.get());
    const TReturnBoolean atualizado = blo.Post();
    ASSERT_FALSE(atualizado.HasError) << atualizado.Mensage.toStdString();
    const QString onde50 = QStringLiteral(" FROM itens_vendas WHERE idVendaItem = 50");
    EXPECT_EQ(2, NaTransacao(QStringLiteral("SELECT status") + onde50).toInt());
    EXPECT_EQ(
        QStringLiteral("TOSSE|HA 3 DIAS|2.50|4.00"),
        NaTransacao(QStringLiteral("SELECT CONCAT_WS('|', queixa, anamnese, pComissaoGrupoProdutos, dosagem)") + onde50)
            .toString());
}

TEST_F(ItensVendasPetBloTest, DeletingASaleRemovesItsItemsAndTheirScheduleRows)
{
    BloItensVendasPetTeste_Venda(2);
    BloItensVendasPetTeste_Item(61, 1, 1, 1);
    BloItensVendasPetTeste_Item(62, 1, 2, 1);
    BloItensVendasPetTeste_Item(63, 2, 1, 1);
    BloItensVendasPetTeste_Agenda(61, "2024-03-06 10:00:00");
    BloItensVendasPetTeste_Agenda(61, "2024-03-06 18:00:00");
    BloItensVendasPetTeste_Agenda(63, "2024-03-06 11:00:00");
    Exec(QStringLiteral("DELETE FROM vendas WHERE idVenda = 1"));
    EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVenda = 1")).toInt());
    EXPECT_EQ(1, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")).toInt());
    EXPECT_EQ(63, NaTransacao(QStringLiteral("SELECT idVendaItem FROM agenda_serv")).toLongLong());
    const TReturnObjLst<TItemVendaDto> r = TItensVendasPetBlo(conexao.get()).SelectByIdVenda(2);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ((QSet<qint64>{63}), BloItensVendasPetTeste_Chaves(r));
}

} // namespace Teste_Blo_ItensVendas_Pet
