// The samples on the real tables: the value summed by the server from the sample's exam items
// (whatever their status or cancellation, never another kind of item), the one sample of a
// consultation's item, posts that never write the value, and the deletes that cascade.
#include "ClinicaTeste.h"
#include "clinic/Blo.Amostras.h"
#include "core/Currency.h"
#include "core/DateHelpers.h"

#include <QDate>

namespace Teste_Blo_Amostras {

using BloAmostras::TAmostrasBlo;
using DtoAmostras::TAmostrasDto;
using namespace ClinicaTeste;

namespace {

enum : qint64 { PConsulta = 1, PAntibiotico = 6, PHemograma = 201, PGlicose = 202 };
// The consultation 101 has sample 1; consultation 105 has none.
enum : qint64 { IConsulta = 101, IHemograma = 102, IGlicose = 103, IAntibiotico = 104, IConsulta2 = 105 };

} // namespace

// Sample 1 holds a pending exam, a cancelled and concluded one, and a medicine carrying its key;
// sample 2 (of a batch sale) has no exams.
class AmostrasBloTest : public Fixture
{
protected:
    void prepare() override
    {
        Fixture::prepare();
        Produto(PConsulta, 3, QStringLiteral("CONSULTA"));
        Produto(PAntibiotico, 6, QStringLiteral("ANTIBIOTICO"));
        Produto(PHemograma, 5, QStringLiteral("HEMOGRAMA"));
        Produto(PGlicose, 5, QStringLiteral("GLICOSE"));
        Venda(1);
        Venda(2, QStringLiteral("NULL"), QStringLiteral("LOT"));
        Item(IConsulta, 1, 1, PConsulta);
        Item(IConsulta2, 1, 5, PConsulta);
        Grava(QStringLiteral("INSERT INTO amostras (idAmostra, idVendaItem, refExterna, dtColeta, dtAnalise, obs)"
                             " VALUES (1, 101, 'REF-1', '2024-03-05', '2024-03-09', 'JEJUM')"));
        Grava(QStringLiteral("INSERT INTO amostras (idAmostra, idVenda, dtColeta) VALUES (2, 2, '2024-03-06')"));
        Item(IHemograma, 1, 2, PHemograma, QStringLiteral(", idAmostra, status, vTotal"),
             QStringLiteral(", 1, 1, 45.5"));
        Item(IGlicose, 1, 3, PGlicose, QStringLiteral(", idAmostra, status, cancelado, vTotal"),
             QStringLiteral(", 1, 3, 'S', 20.25"));
        Item(IAntibiotico, 1, 4, PAntibiotico, QStringLiteral(", idAmostra, vTotal"), QStringLiteral(", 1, 12.5"));
    }

    int Conta(const QString &sql) { return NaTransacao(QStringLiteral("SELECT COUNT(*) FROM ") + sql).toInt(); }
};

TEST_F(AmostrasBloTest, DefaultSelectPutsTheSummedValueSecond)
{
    TAmostrasBlo blo(conexao.get());
    const QStringList esperado{
        "SELECT",
        "  (SELECT SUM(vtotal) FROM itens_vendas AS i JOIN produtos AS p ON (p.idProduto = i.idProduto AND "
        "p.tipoProd = 5) WHERE i.idAmostra = amostras.idAmostra) AS valor,",
        "  amostras.idAmostra,",
        "  amostras.idVenda,",
        "  amostras.idVendaItem,",
        "  amostras.refExterna,",
        "  amostras.dtColeta,",
        "  amostras.dtAnalise,",
        "  amostras.obs",
        "FROM amostras",
    };
    EXPECT_EQ(esperado, blo.GetDefaultSelect());
}

TEST_F(AmostrasBloTest, TheValueSumsEveryExamItemAndNoOtherItemAndIsEmptyWithoutExams)
{
    TAmostrasBlo blo(conexao.get());
    const TReturnObjLst<TAmostrasDto> r = blo.SelectAll();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(2, r.Value->Count());
    for (const TAmostrasDto *a : *r.Value) {
        EXPECT_EQ(TState::Ready, a->State());
        EXPECT_TRUE(a->Exames.IsEmpty());
        EXPECT_TRUE(a->Exames.OwnsObjects());
        if (a->IdAmostra.Value() == 1) {
            EXPECT_EQ(Currency::fromSql(QStringLiteral("65.75")), a->Valor.Value());
            EXPECT_EQ(QDate(2024, 3, 9), a->DtAnalise.Value());
            EXPECT_EQ(QStringLiteral("REF-1"), a->RefExterna.Value());
            EXPECT_TRUE(a->IdVenda.IsNull());
        } else {
            EXPECT_TRUE(a->Valor.IsNull());
            EXPECT_EQ(Currency(), a->Valor.Value());
            EXPECT_EQ(2, a->IdVenda.Value());
        }
    }
    // The batch screen's select by its sale goes through the same select.
    const TReturnObjLst<TAmostrasDto> lote = blo.SelectBy(QStringLiteral("amostras.idVenda"), qint64(2));
    ASSERT_FALSE(lote.HasError) << lote.Mensage.toStdString();
    ASSERT_EQ(1, lote.Value->Count());
    EXPECT_EQ(2, lote.Value->First()->IdAmostra.Value());
}

TEST_F(AmostrasBloTest, AnItemHasOneSampleNoneOrTwoThatAreRefused)
{
    TAmostrasBlo blo(conexao.get());
    const TReturnCustom<TAmostrasDto> um = blo.SelectByIdVendaItem(IConsulta);
    ASSERT_FALSE(um.HasError) << um.Mensage.toStdString();
    ASSERT_TRUE(um.Value);
    EXPECT_EQ(1, um.Value->IdAmostra.Value());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("65.75")), um.Value->Valor.Value());

    const TReturnCustom<TAmostrasDto> nenhum = blo.SelectByIdVendaItem(IConsulta2);
    EXPECT_FALSE(nenhum.HasError) << nenhum.Mensage.toStdString();
    EXPECT_FALSE(nenhum.Value);

    Grava(QStringLiteral("INSERT INTO amostras (idAmostra, idVendaItem) VALUES (3, 105), (4, 105)"));
    const TReturnCustom<TAmostrasDto> dois = blo.SelectByIdVendaItem(IConsulta2);
    EXPECT_TRUE(dois.HasError);
    EXPECT_FALSE(dois.Value);
    EXPECT_EQ(QStringLiteral("A quantidade de registros de amostras encontrada diverge de um."), dois.Mensage);
}

TEST_F(AmostrasBloTest, ANewSampleStoresOnlyWhatWasSetAndTheValueIsNeverWritten)
{
    TAmostrasDto a;
    EXPECT_EQ(TState::New, a.State());
    a.IdVendaItem.SetValue(IConsulta2);
    a.DtColeta.SetValue(QDate(2024, 4, 1));
    a.Valor.SetValue(Currency(99));
    TAmostrasBlo blo(conexao.get());
    blo.SetDto(&a);
    const TReturnBoolean posted = blo.Post();
    ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
    ASSERT_GT(a.IdAmostra.Value(), 0);
    const QString onde = QStringLiteral(" FROM amostras WHERE idAmostra = %1").arg(a.IdAmostra.Value());
    EXPECT_EQ(QStringLiteral("2024-04-01"),
              NaTransacao(QStringLiteral("SELECT dtColeta") + onde).toDate().toString(Qt::ISODate));
    for (const char *c : {"idVenda", "refExterna", "dtAnalise", "obs"}) {
        EXPECT_TRUE(NaTransacao(QStringLiteral("SELECT ") + QLatin1String(c) + onde).isNull()) << c;
    }
    const TReturnCustom<TAmostrasDto> lida = blo.SelectByIdVendaItem(IConsulta2);
    ASSERT_FALSE(lida.HasError) << lida.Mensage.toStdString();
    ASSERT_TRUE(lida.Value);
    EXPECT_TRUE(lida.Value->Valor.IsNull());

    // An update keeps the stored analysis date and writes no value either.
    const TReturnCustom<TAmostrasDto> um = blo.SelectByIdVendaItem(IConsulta);
    ASSERT_TRUE(um.Value);
    um.Value->RefExterna.SetValue(QStringLiteral("REF-2"));
    um.Value->Valor.SetValue(Currency(1));
    blo.SetDto(um.Value.get());
    const TReturnBoolean alterado = blo.Post();
    ASSERT_FALSE(alterado.HasError) << alterado.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("REF-2"),
              NaTransacao(QStringLiteral("SELECT refExterna FROM amostras WHERE idAmostra = 1")).toString());
    EXPECT_EQ(QDate(2024, 3, 9),
              NaTransacao(QStringLiteral("SELECT dtAnalise FROM amostras WHERE idAmostra = 1")).toDate());
}

TEST_F(AmostrasBloTest, DeletingASampleDeletesItsExamsAndDeletingTheConsultationDeletesBoth)
{
    TAmostrasBlo blo(conexao.get());
    const TReturnCustom<TAmostrasDto> um = blo.SelectByIdVendaItem(IConsulta);
    ASSERT_TRUE(um.Value);
    um.Value->SetForDeleting();
    blo.SetDto(um.Value.get());
    const TReturnBoolean apagado = blo.Post();
    ASSERT_FALSE(apagado.HasError) << apagado.Mensage.toStdString();
    EXPECT_EQ(TState::Excluded, um.Value->State());
    EXPECT_EQ(0, Conta(QStringLiteral("amostras WHERE idAmostra = 1")));
    EXPECT_EQ(0, Conta(QStringLiteral("itens_vendas WHERE idVendaItem IN (102, 103)")));
    EXPECT_EQ(1, Conta(QStringLiteral("itens_vendas WHERE idVendaItem = 101")));
    conexao->Rollback();

    Exec(QStringLiteral("DELETE FROM itens_vendas WHERE idVendaItem = 101"));
    EXPECT_EQ(0, Conta(QStringLiteral("amostras WHERE idAmostra = 1")));
    EXPECT_EQ(0, Conta(QStringLiteral("itens_vendas WHERE idVendaItem IN (102, 103)")));
    EXPECT_EQ(1, Conta(QStringLiteral("amostras WHERE idAmostra = 2")));
}

} // namespace Teste_Blo_Amostras
