// The items of the catalogue exams on the real table: the generic select, an exam's items in the
// database's order with a repeated order number kept, the long reference text stored whole, the
// writes by state, and the items going with their exam's product row.
#include "ClinicaTeste.h"
#include "clinic/Blo.ExamesItens.h"

#include <QStringList>

namespace Teste_Blo_ExamesItens {

using BloExamesItens::TExamesItensBlo;
using DtoExamesItens::TExamesItensDto;
using namespace ClinicaTeste;

class ExamesItensBloTest : public Fixture
{
protected:
    void prepare() override
    {
        Fixture::prepare();
        Produto(ProdExame, 5, QStringLiteral("HEMOGRAMA"));
        Produto(ProdExame2, 5, QStringLiteral("GLICOSE"));
    }

    static QString Longo()
    {
        QStringList linhas;
        for (int i = 0; i < 400; ++i) {
            linhas << QStringLiteral("Canino adulto %1: 5,5 a 8,5 x10^6/uL").arg(i);
        }
        return linhas.join(QLatin1Char('\n'));
    }
};

TEST_F(ExamesItensBloTest, DefaultSelectIsTheGenericOne)
{
    TExamesItensBlo blo(conexao.get());
    EXPECT_EQ(
        (QStringList{"SELECT", "  exames_itens.idExameItem,", "  exames_itens.idProduto,", "  exames_itens.idItem,",
                     "  exames_itens.nome,", "  exames_itens.intervaloRef", "FROM exames_itens"}),
        blo.GetDefaultSelect());
    const TExamesItensDto item;
    EXPECT_EQ(QStringLiteral("exames_itens"), item.GetTableName());
    EXPECT_EQ(TState::New, item.State());
    EXPECT_FALSE(item.IdExameItem.IsNull());
    EXPECT_TRUE(item.Nome.IsNull());
}

TEST_F(ExamesItensBloTest, AnExamsItemsComeBackWithTheSameOrderNumberTwiceAndTheLongTextWhole)
{
    TExamesItensBlo blo(conexao.get());
    const QString longo = Longo();
    struct Caso
    {
        qint64 exame;
        qint32 ordem;
        QString nome;
        QString intervalo;
    };
    const Caso casos[] = {
        {ProdExame, 1, QStringLiteral("HEMACIAS"), longo},
        {ProdExame, 1, QStringLiteral("HEMOGLOBINA"), QStringLiteral("12 a 18 g/dL")},
        {ProdExame2, 1, QStringLiteral("GLICEMIA"), QStringLiteral("70 a 110")},
    };
    for (const Caso &c : casos) {
        TExamesItensDto item;
        item.IdProduto.SetValue(c.exame);
        item.IdItem.SetValue(c.ordem);
        item.Nome.SetValue(c.nome);
        item.IntervaloRef.SetValue(c.intervalo);
        blo.SetDto(&item);
        const TReturnBoolean posted = blo.Post();
        ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
        EXPECT_GT(item.IdExameItem.Value(), 0);
        EXPECT_EQ(TState::Ready, item.State());
    }
    const TReturnObjLst<TExamesItensDto> r = blo.SelectBy(QStringLiteral("idProduto"), QVariant(qint64(ProdExame)));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(2, r.Value->Count());
    QStringList nomes;
    for (const TExamesItensDto *i : *r.Value) {
        EXPECT_EQ(ProdExame, i->IdProduto.Value());
        EXPECT_EQ(1, i->IdItem.Value());
        nomes << i->Nome.Value();
        if (i->Nome.Value() == QStringLiteral("HEMACIAS")) {
            EXPECT_EQ(longo, i->IntervaloRef.Value());
        }
    }
    nomes.sort();
    EXPECT_EQ((QStringList{"HEMACIAS", "HEMOGLOBINA"}), nomes);

    // An exam without items is no failure.
    Produto(7, 5, QStringLiteral("SEM ITENS"));
    const TReturnObjLst<TExamesItensDto> vazio = blo.SelectBy(QStringLiteral("idProduto"), QVariant(qint64(7)));
    ASSERT_FALSE(vazio.HasError) << vazio.Mensage.toStdString();
    EXPECT_EQ(0, vazio.Value->Count());
}

TEST_F(ExamesItensBloTest, NameCutAtFiftyUpdateByKeyDeleteAndTheProductsRowTakesItsItems)
{
    TExamesItensDto item;
    item.IdProduto.SetValue(qint64(ProdExame));
    item.Nome.SetValue(QString(60, QLatin1Char('N')));
    EXPECT_EQ(50, item.Nome.Value().size());
    TExamesItensBlo blo(conexao.get());
    blo.SetDto(&item);
    ASSERT_FALSE(blo.Post().HasError);
    const QString chave = QString::number(item.IdExameItem.Value());

    item.IntervaloRef.SetValue(QStringLiteral("ate 10"));
    EXPECT_EQ(TState::Update, item.State());
    ASSERT_FALSE(blo.Post().HasError);
    EXPECT_EQ(
        QStringLiteral("ate 10"),
        NaTransacao(QStringLiteral("SELECT intervaloRef FROM exames_itens WHERE idExameItem = ") + chave).toString());

    item.SetForDeleting();
    ASSERT_FALSE(blo.Post().HasError);
    EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM exames_itens")).toInt());

    TExamesItensDto outro;
    outro.IdProduto.SetValue(qint64(ProdExame2));
    outro.Nome.SetValue(QStringLiteral("GLICEMIA"));
    blo.SetDto(&outro);
    ASSERT_FALSE(blo.Post().HasError);
    NaTransacao(QStringLiteral("DELETE FROM produtos WHERE idProduto = %1").arg(ProdExame2));
    EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM exames_itens")).toInt());
}

} // namespace Teste_Blo_ExamesItens
