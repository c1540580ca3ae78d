// The clinic's sale master on the real tables: the mapped columns and their lengths and
// decimals, the column defaults of a sale posted without kind or status, the seller read through
// the join, the period/kind/status select with bound values, one sale by key, and the highest
// item number read under a lock of the sale's row.
#include "PetsTeste.h"
#include "petshop/Blo.Vendas.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace Teste_Blo_Vendas {

using BloVendas::TFiltros;
using BloVendas::TVendasBlo;
using DtoVendas::TTipoVenda;
using DtoVendas::TVendasDto;
using PetsTeste::Grava;
using PetsTeste::Le;
using PetsTeste::Pessoa;

namespace {

void BloVendasTeste_Venda(qint64 id, const char *tipo, const char *status, const char *data)
{
    Grava(QStringLiteral("INSERT INTO vendas (idVenda, tipo, status, dtVenda) VALUES (%1, '%2', '%3', '%4')")
              .arg(id)
              .arg(QLatin1String(tipo), QLatin1String(status), QLatin1String(data)));
}

} // namespace

class VendasBloTest : public PetsTeste::Fixture
{
};

TEST(VendasDto, ThirtySevenColumnsInTableOrderAndTheCodeTables)
{
    const TVendasDto d;
    EXPECT_EQ(QStringLiteral("vendas"), d.GetTableName());
    ASSERT_EQ(37, d.Properties().size());
    EXPECT_EQ(QStringLiteral("idVenda"), d.Properties().first().Field->FieldName());
    EXPECT_EQ(QStringLiteral("vendedor"), d.Properties().at(6).Field->FieldName());
    EXPECT_EQ(QStringLiteral("vRT"), d.Properties().last().Field->FieldName());
    EXPECT_EQ(TKeyField::ForeignField, d.Vendedor.KeyField());
    EXPECT_TRUE(d.IdCliente.IsNull());
    EXPECT_TRUE(d.RazaoSocial.IsNull());
    const QStringList tipos = {QStringLiteral("NOR"), QStringLiteral("ABS"), QStringLiteral("ESP"),
                               QStringLiteral("PET"), QStringLiteral("LOT")};
    for (int i = 0; i < tipos.size(); ++i) {
        EXPECT_EQ(tipos.at(i), DtoVendas::SiglaTipo(static_cast<TTipoVenda>(i)));
    }
    EXPECT_EQ(QString(), DtoVendas::SiglaStatus(svTodos));
    EXPECT_EQ(QStringLiteral("A"), DtoVendas::SiglaStatus(svAberta));
    EXPECT_EQ(QStringLiteral("1"), DtoVendas::SiglaStatus(svAfericao));
    EXPECT_EQ(QString(), DtoVendas::SiglaStatus(svReservado));
    TFiltros f{QDate(2024, 1, 1), QDate(2024, 2, 1), TTipoVenda::PET, QStringLiteral("A")};
    f.Clear();
    EXPECT_FALSE(f.DtInicio.isValid());
    EXPECT_EQ(TTipoVenda::Normal, f.Tipo);
    EXPECT_TRUE(f.Status.isEmpty());
}

TEST_F(VendasBloTest, DefaultSelectJoinsTheSellerAndAPostedSaleKeepsTheDataObjectsRules)
{
    TVendasBlo blo(conexao.get());
    const QStringList sql = blo.GetDefaultSelect();
    ASSERT_EQ(40, sql.size());
    EXPECT_EQ(QStringLiteral("SELECT"), sql.at(0));
    EXPECT_EQ(QStringLiteral("  pv.razaoSocial AS vendedor,"), sql.at(1));
    EXPECT_EQ(QStringLiteral("  vendas.idVenda,"), sql.at(2));
    EXPECT_EQ(QStringLiteral("  vendas.vRT"), sql.at(37));
    EXPECT_EQ(QStringLiteral("FROM vendas"), sql.at(38));
    EXPECT_EQ(QStringLiteral("  LEFT JOIN pessoas AS pv ON (pv.idPessoa = vendas.idVendedor)"), sql.at(39));

    Pessoa(7, QStringLiteral("DRA. LUIZA"));
    TVendasDto v;
    v.RazaoSocial.SetValue(QString(60, QLatin1Char('N')));
    v.Subtotal.SetValue(Currency::fromRaw(100060));
    v.IdVendedor.SetValue(7);
    v.Vendedor.SetValue(QStringLiteral("NÃO GRAVADO"));
    v.DtVenda.SetValue(QDate(2024, 3, 5));
    blo.SetDto(&v);
    const TReturnBoolean r = blo.Post();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_GT(v.IdVenda.Value(), 0);
    const QString onde = QStringLiteral(" FROM vendas WHERE idVenda = %1").arg(v.IdVenda.Value());
    // The customer's name as long as the person's column holds, whole.
    EXPECT_EQ(60, NaTransacao(QStringLiteral("SELECT CHAR_LENGTH(razaoSocial)") + onde).toInt());
    EXPECT_EQ(QStringLiteral("10.010"), NaTransacao(QStringLiteral("SELECT CAST(subtotal AS CHAR)") + onde).toString());
    EXPECT_EQ(QStringLiteral("NOR"), NaTransacao(QStringLiteral("SELECT tipo") + onde).toString());
    EXPECT_EQ(QStringLiteral("A"), NaTransacao(QStringLiteral("SELECT status") + onde).toString());

    const TReturnCustom<TVendasDto> lida = blo.SelectById(v.IdVenda.Value());
    ASSERT_FALSE(lida.HasError) << lida.Mensage.toStdString();
    ASSERT_TRUE(lida.Value);
    EXPECT_EQ(QStringLiteral("DRA. LUIZA"), lida.Value->Vendedor.Value());
    EXPECT_EQ(QDate(2024, 3, 5), lida.Value->DtVenda.Value());

    const TReturnCustom<TVendasDto> nenhuma = blo.SelectById(v.IdVenda.Value() + 1000);
    EXPECT_FALSE(nenhuma.HasError);
    EXPECT_FALSE(nenhuma.Value);
}

TEST_F(VendasBloTest, SelectByPeriodKindAndStatus)
{
    BloVendasTeste_Venda(1, "PET", "A", "2024-03-01");
    BloVendasTeste_Venda(2, "PET", "F", "2024-03-10");
    BloVendasTeste_Venda(3, "PET", "A", "2024-03-31");
    BloVendasTeste_Venda(4, "LOT", "A", "2024-03-10");
    BloVendasTeste_Venda(5, "PET", "A", "2024-04-01");
    BloVendasTeste_Venda(6, "NOR", "A", "2024-03-10");
    struct Case
    {
        QDate inicio, fim;
        TTipoVenda tipo;
        QString status;
        QSet<qint64> ids;
    };
    const Case cases[] = {
        {QDate(2024, 3, 1), QDate(2024, 3, 31), TTipoVenda::PET, QString(), {1, 2, 3}},
        {QDate(2024, 3, 1), QDate(2024, 3, 31), TTipoVenda::PET, QStringLiteral("A"), {1, 3}},
        {QDate(2024, 3, 1), QDate(2024, 3, 31), TTipoVenda::LOT, QString(), {4}},
        {QDate(2024, 3, 1), QDate(2024, 3, 31), TTipoVenda::Normal, QString(), {6}},
        {QDate(2024, 3, 31), QDate(2024, 3, 1), TTipoVenda::PET, QString(), {}},
        {QDate(2024, 3, 1), QDate(2024, 4, 30), TTipoVenda::PET, QStringLiteral("A' OR '1'='1"), {}},
    };
    TVendasBlo blo(conexao.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString() + " " + DtoVendas::SiglaTipo(c.tipo).toStdString());
        const TReturnObjLst<TVendasDto> r = blo.Select(TFiltros{c.inicio, c.fim, c.tipo, c.status});
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        QSet<qint64> ids;
        for (const TVendasDto *v : *r.Value) {
            ids << v->IdVenda.Value();
        }
        EXPECT_EQ(c.ids, ids);
    }
}

TEST_F(VendasBloTest, MaxItemNumberUnderALockOfTheSaleRow)
{
    Grava(QStringLiteral("INSERT INTO produtos (idProduto, nome) VALUES (1, 'CONSULTA')"));
    BloVendasTeste_Venda(1, "PET", "A", "2024-03-01");
    BloVendasTeste_Venda(2, "PET", "A", "2024-03-01");
    BloVendasTeste_Venda(3, "PET", "A", "2024-03-01");
    for (int item : {1, 2, 5}) {
        Grava(QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto) VALUES (1, %1, 1)").arg(item));
    }
    TVendasBlo blo(conexao.get());
    const TReturnInteger vazia = blo.GetMaxIdItem(2);
    ASSERT_FALSE(vazia.HasError) << vazia.Mensage.toStdString();
    EXPECT_EQ(0, vazia.Value);
    const TReturnInteger r = blo.GetMaxIdItem(1);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(5, r.Value);

    // Another workstation cannot take the same sale's row until this transaction ends; the
    // other sale stays free.
    QSqlDatabase outra = PetsTeste::Outra();
    QSqlQuery q(outra);
    ASSERT_TRUE(q.exec(QStringLiteral("START TRANSACTION")));
    EXPECT_FALSE(q.exec(QStringLiteral("SELECT idVenda FROM vendas WHERE idVenda = 1 FOR UPDATE NOWAIT")));
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT idVenda FROM vendas WHERE idVenda = 3 FOR UPDATE NOWAIT")))
        << q.lastError().text().toStdString();
    q.exec(QStringLiteral("ROLLBACK"));
    conexao->Rollback();
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT idVenda FROM vendas WHERE idVenda = 1 FOR UPDATE NOWAIT")))
        << q.lastError().text().toStdString();
}

} // namespace Teste_Blo_Vendas
