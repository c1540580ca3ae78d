// The exams ordered on a sale, on the real tables: the select with its eight joined values and four
// joins, the exams of a sale (64-bit keys), of a sample and one exam of one sample, the product's
// name read ahead of the item's, and posts that leave the joined values and an unset status out.
#include "ClinicaTeste.h"
#include "clinic/Blo.AmostrasExames.h"
#include "core/Currency.h"

#include <QList>
#include <algorithm>

namespace Teste_Blo_AmostrasExames {

using BloAmostrasExames::TAmostrasExamesBlo;
using DtoAmostrasExames::TAmostrasExamesDto;
using DtoAmostrasExames::TStatus;
using DtoExames::TTipoExame;
using namespace ClinicaTeste;

namespace {

enum : int { Solicitante = 20, Analista = 40, Amostra = 1, AmostraVazia = 2 };
enum : qint64 { PConsulta = 1, PAntibiotico = 6, PHemograma = 201, PRapido = 202 };
enum : qint64 { IConsulta = 101, IHemograma = 102, IRapido = 103, IAntibiotico = 104 };

QList<qint64> BloAmostrasExamesTeste_Chaves(const TReturnObjLst<TAmostrasExamesDto> &r)
{
    QList<qint64> ids;
    if (r.Value) {
        for (const TAmostrasExamesDto *e : *r.Value) {
            ids << e->IdVendaItem.Value();
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// One consultation sale: the consultation (its sample 1), an exam on the sample, a rapid exam on
// no sample, and a medicine that carries the sample's key; sample 2 has no exams.
class AmostrasExamesBloTest : public Fixture
{
protected:
    void prepare() override
    {
        Fixture::prepare();
        Pessoa(Solicitante, QStringLiteral("DRA. ANA"));
        Pessoa(Analista, QStringLiteral("LAB CENTRAL"));
        Pet(PetRex, QStringLiteral("REX"));
        Produto(PConsulta, 3, QStringLiteral("CONSULTA"), QStringLiteral("120"));
        Produto(PAntibiotico, 6, QStringLiteral("ANTIBIOTICO"), QStringLiteral("12.5"));
        Produto(PHemograma, 5, QStringLiteral("HEMOGRAMA"), QStringLiteral("45"));
        Produto(PRapido, 5, QStringLiteral("TESTE RAPIDO"), QStringLiteral("20"));
        Grava(QStringLiteral("UPDATE produtos SET tipoExame = 1, laudar = 'S', rapido = 'N', textoPadrao = 'LAUDO'"
                             " WHERE idProduto = 201"));
        Grava(QStringLiteral("UPDATE produtos SET tipoExame = 2, laudar = 'N', rapido = 'S' WHERE idProduto = 202"));
        Venda(1);
        Item(IConsulta, 1, 1, PConsulta, QStringLiteral(", vTotal"), QStringLiteral(", 120"));
        Grava(QStringLiteral("INSERT INTO amostras (idAmostra, idVendaItem, dtColeta) VALUES (1, 101, '2024-03-05'),"
                             " (2, 101, '2024-03-06')"));
        Item(IHemograma, 1, 2, PHemograma,
             QStringLiteral(", idAmostra, nome, idPet, idVendedor, idAnalisador, status, dataHora, vTotal"),
             QStringLiteral(", 1, 'HEMOGRAMA', %1, %2, %3, 1, '2024-03-05 10:00:00', 45")
                 .arg(PetRex)
                 .arg(Solicitante)
                 .arg(Analista));
        Item(IRapido, 1, 3, PRapido, QStringLiteral(", nome, vTotal"), QStringLiteral(", 'TESTE RAPIDO', 20"));
        Item(IAntibiotico, 1, 4, PAntibiotico, QStringLiteral(", idAmostra, vTotal"), QStringLiteral(", 1, 12.5"));
    }
};

TEST_F(AmostrasExamesBloTest, DefaultSelectPutsTheEightJoinedValuesAheadAndJoinsExamProducts)
{
    TAmostrasExamesBlo blo(conexao.get());
    const QStringList sql = blo.GetDefaultSelect();
    QStringList esperado{"SELECT",
                         "  pr.nome,",
                         "  pr.tipoExame,",
                         "  pr.laudar,",
                         "  pr.rapido,",
                         "  pr.textoPadrao,",
                         "  pe.nome AS pet,",
                         "  so.razaoSocial AS solicitante,",
                         "  an.razaoSocial AS analisador,"};
    const QStringList colunas{"idVendaItem",
                              "idVenda",
                              "idItem",
                              "idAmostra",
                              "idAnalisador",
                              "pComissaoAnalisador",
                              "idProduto",
                              "nome",
                              "idVendedor",
                              "idPet",
                              "status",
                              "tipo",
                              "dataHora",
                              "qtde",
                              "valUn",
                              "vSubTotal",
                              "pComissaoVendedor",
                              "vTotal"};
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        esperado << QStringLiteral("  itens_vendas.") + colunas.at(i) +
                        (i + 1 < colunas.size() ? QStringLiteral(",") : QString());
    }
    esperado << "FROM itens_vendas"
             << "  JOIN produtos     AS pr ON (pr.idProduto = itens_vendas.idProduto AND pr.tipoProd  = 5)"
             << "  LEFT JOIN pets    AS pe ON (pe.idPet     = itens_vendas.idPet)"
             << "  LEFT JOIN pessoas AS so ON (so.idPessoa  = itens_vendas.idVendedor)"
             << "  LEFT JOIN pessoas AS an ON (an.idPessoa  = itens_vendas.idAnalisador)";
    EXPECT_EQ(esperado, sql);
}

TEST_F(AmostrasExamesBloTest, ASaleGivesItsTwoExamsAndASampleItsOneWithTheJoinedValues)
{
    TAmostrasExamesBlo blo(conexao.get());
    const TReturnObjLst<TAmostrasExamesDto> venda = blo.SelectByIdVenda(1);
    ASSERT_FALSE(venda.HasError) << venda.Mensage.toStdString();
    EXPECT_EQ((QList<qint64>{IHemograma, IRapido}), BloAmostrasExamesTeste_Chaves(venda));

    const TReturnObjLst<TAmostrasExamesDto> amostra = blo.SelectByIdAmostra(Amostra);
    ASSERT_FALSE(amostra.HasError) << amostra.Mensage.toStdString();
    ASSERT_EQ(QList<qint64>{IHemograma}, BloAmostrasExamesTeste_Chaves(amostra));
    const TAmostrasExamesDto *e = amostra.Value->First();
    EXPECT_EQ(TState::Ready, e->State());
    EXPECT_EQ(QStringLiteral("REX"), e->Pet.Value());
    EXPECT_EQ(QStringLiteral("DRA. ANA"), e->Solicitante.Value());
    EXPECT_EQ(QStringLiteral("LAB CENTRAL"), e->Analisador.Value());
    EXPECT_EQ(TTipoExame::Quantitativo, e->TipoExame.Value());
    EXPECT_TRUE(e->Laudar.Value());
    EXPECT_FALSE(e->Rapido.Value());
    EXPECT_EQ(QStringLiteral("LAUDO"), e->TextoPadrao.Value());
    EXPECT_EQ(TStatus::Pendente, e->Status.Value());
    EXPECT_EQ(Currency(45), e->VTotal.Value());
    EXPECT_EQ(Amostra, e->IdAmostra.Value());

    // The rapid exam has no pet, requester or analyser: listed with those names empty.
    for (const TAmostrasExamesDto *r : *venda.Value) {
        if (r->IdVendaItem.Value() == IRapido) {
            EXPECT_TRUE(r->Pet.IsNull());
            EXPECT_TRUE(r->Solicitante.IsNull());
            EXPECT_TRUE(r->Analisador.IsNull());
            EXPECT_TRUE(r->IdAmostra.IsNull());
            EXPECT_TRUE(r->Rapido.Value());
        }
    }

    const TReturnObjLst<TAmostrasExamesDto> vazia = blo.SelectByIdAmostra(AmostraVazia);
    ASSERT_FALSE(vazia.HasError) << vazia.Mensage.toStdString();
    EXPECT_TRUE(vazia.Value->IsEmpty());
    const TReturnObjLst<TAmostrasExamesDto> semVenda = blo.SelectByIdVenda(77);
    ASSERT_FALSE(semVenda.HasError) << semVenda.Mensage.toStdString();
    EXPECT_TRUE(semVenda.Value->IsEmpty());
}

TEST_F(AmostrasExamesBloTest, NomeIsTheProductsNameEvenAfterTheProductWasRenamed)
{
    Grava(QStringLiteral("UPDATE produtos SET nome = 'HEMOGRAMA COMPLETO' WHERE idProduto = 201"));
    TAmostrasExamesBlo blo(conexao.get());
    const TReturnObjLst<TAmostrasExamesDto> r = blo.SelectByIdAmostra(Amostra);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(1, r.Value->Count());
    EXPECT_EQ(QStringLiteral("HEMOGRAMA COMPLETO"), r.Value->First()->Nome.Value());
    EXPECT_EQ(QStringLiteral("HEMOGRAMA"),
              NaTransacao(QStringLiteral("SELECT nome FROM itens_vendas WHERE idVendaItem = 102")).toString());
}

TEST_F(AmostrasExamesBloTest, OneExamOfOneSampleIsTheFirstRowOrAnErrorWithoutMessage)
{
    TAmostrasExamesBlo blo(conexao.get());
    const TReturnCustom<TAmostrasExamesDto> um = blo.SelectByAmostraExame(Amostra, PHemograma);
    ASSERT_FALSE(um.HasError) << um.Mensage.toStdString();
    ASSERT_TRUE(um.Value);
    EXPECT_EQ(IHemograma, um.Value->IdVendaItem.Value());
    EXPECT_TRUE(um.Mensage.isEmpty());

    struct Case
    {
        qint64 amostra;
        qint64 produto;
    };
    // The rapid exam is on no sample, the medicine is no exam, sample 2 has nothing.
    const Case nenhum[] = {{Amostra, PRapido}, {Amostra, PAntibiotico}, {AmostraVazia, PHemograma}};
    for (const Case &c : nenhum) {
        SCOPED_TRACE(c.amostra * 1000 + c.produto);
        const TReturnCustom<TAmostrasExamesDto> r = blo.SelectByAmostraExame(c.amostra, c.produto);
        EXPECT_TRUE(r.HasError);
        EXPECT_TRUE(r.Mensage.isEmpty()) << r.Mensage.toStdString();
        EXPECT_FALSE(r.Value);
    }

    Item(110, 1, 5, PHemograma, QStringLiteral(", idAmostra"), QStringLiteral(", 1"));
    for (bool dono : {true, false}) {
        blo.SetObjectsOwnInList(dono);
        const TReturnCustom<TAmostrasExamesDto> dois = blo.SelectByAmostraExame(Amostra, PHemograma);
        ASSERT_FALSE(dois.HasError) << dois.Mensage.toStdString();
        ASSERT_TRUE(dois.Value);
        EXPECT_TRUE(dois.Value->IdVendaItem.Value() == IHemograma || dois.Value->IdVendaItem.Value() == 110);
    }
}

TEST_F(AmostrasExamesBloTest, AnItemInsertedWithoutStatusStoresZeroAndNoJoinedValueIsWritten)
{
    TAmostrasExamesBlo blo(conexao.get());
    struct Case
    {
        bool comStatus;
        int esperado;
    };
    const Case cases[] = {{false, 0}, {true, 1}};
    int idItem = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.comStatus);
        TAmostrasExamesDto e;
        e.IdVenda.SetValue(1);
        e.IdItem.SetValue(idItem++);
        e.IdProduto.SetValue(PHemograma);
        e.Nome.SetValue(QStringLiteral("HEMOGRAMA"));
        e.IdAmostra.SetValue(Amostra);
        e.Tipo.SetValue(QStringLiteral("S"));
        e.Qtde.SetValue(Currency(1));
        e.ValUn.SetValue(Currency(45));
        e.VTotal.SetValue(Currency(45));
        e.PComissaoAnalisador.SetValue(Currency::fromSql(QStringLiteral("7.5")));
        // Joined values: none of them is a column of itens_vendas, so writing one would fail.
        e.Pet.SetValue(QStringLiteral("REX"));
        e.Solicitante.SetValue(QStringLiteral("DRA. ANA"));
        e.Analisador.SetValue(QStringLiteral("LAB CENTRAL"));
        e.TipoExame.SetValue(TTipoExame::Quantitativo);
        e.Laudar.SetValue(true);
        e.Rapido.SetValue(true);
        e.TextoPadrao.SetValue(QStringLiteral("LAUDO"));
        if (c.comStatus) {
            e.Status.SetValue(TStatus::Pendente);
        }
        blo.SetDto(&e);
        const TReturnBoolean posted = blo.Post();
        ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
        ASSERT_GT(e.IdVendaItem.Value(), 0);
        const QString onde = QStringLiteral(" FROM itens_vendas WHERE idVendaItem = %1").arg(e.IdVendaItem.Value());
        EXPECT_EQ(c.esperado, NaTransacao(QStringLiteral("SELECT status") + onde).toInt());
        EXPECT_EQ(QStringLiteral("7.500"),
                  NaTransacao(QStringLiteral("SELECT CAST(pComissaoAnalisador AS CHAR)") + onde).toString());
        EXPECT_EQ(Amostra, NaTransacao(QStringLiteral("SELECT idAmostra") + onde).toInt());
    }
}

TEST_F(AmostrasExamesBloTest, ASaleKeyBeyondThirtyTwoBitsReadsItsOwnExams)
{
    const qint64 grande = (qint64(1) << 31) + 5;
    Venda(grande);
    Venda(5);
    Item(201, grande, 1, PHemograma);
    Item(202, 5, 1, PHemograma);
    TAmostrasExamesBlo blo(conexao.get());
    const TReturnObjLst<TAmostrasExamesDto> r = blo.SelectByIdVenda(grande);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QList<qint64>{201}, BloAmostrasExamesTeste_Chaves(r));
    EXPECT_EQ(grande, r.Value->First()->IdVenda.Value());
}

} // namespace Teste_Blo_AmostrasExames
