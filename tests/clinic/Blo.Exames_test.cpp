// The exam catalogue on the real tables: the select with its group and analyser joins, the filter
// by type and flags, reads that never return another kind of product or an exam without a group,
// and writes that always store the kind Exame and the "made by the system" mark.
#include "ClinicaTeste.h"
#include "clinic/Blo.Exames.h"
#include "core/Currency.h"

#include <QList>
#include <algorithm>

namespace Teste_Blo_Exames {

using BloExames::TExamesBlo;
using BloExames::TFiltros;
using DtoExames::TExamesDto;
using DtoExames::TTipoExame;
using namespace ClinicaTeste;

namespace {

enum : int { Laboratorio = 901, Outro = 902, Analista = 40 };
// Exams 201 to 203 and 206 are listed; 204 has no group and 205 is of another kind.
enum : qint64 { Hemograma = 201, Urina = 202, Fezes = 203, SemGrupo = 204, Racao = 205, Rapido = 206 };

QList<qint64> BloExamesTeste_Chaves(const TReturnObjLst<TExamesDto> &r)
{
    QList<qint64> ids;
    if (r.Value) {
        for (const TExamesDto *e : *r.Value) {
            ids << e->IdProduto.Value();
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

class ExamesBloTest : public Fixture
{
protected:
    void prepare() override
    {
        Fixture::prepare();
        Grupo(Laboratorio, QStringLiteral("LABORATORIO"));
        Grupo(Outro, QStringLiteral("TERCEIROS"));
        Grava(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, comissaoVenda) VALUES (%1, 'DR. LAB', 12.5)")
                  .arg(Analista));
        // id, group, kind, exam type, laudar, rapido, analyser
        const char *const linhas[] = {
            "201, 901, 5, 1, 'S', 'N', 40",  "202, 901, 5, 2, 'N', 'S', NULL", "203, 902, 5, 2, 'S', 'S', 40",
            "204, NULL, 5, 1, 'S', 'S', 40", "205, 901, 0, 1, 'S', 'S', 40",   "206, 901, 5, 1, 'N', 'S', 999",
        };
        for (const char *l : linhas) {
            Grava(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, tipoProd, tipoExame, laudar, rapido,"
                                 " idAnalisador) VALUES (%1)")
                      .arg(QLatin1String(l)));
        }
        Grava(QStringLiteral("UPDATE produtos SET nome = CONCAT('EXAME ', idProduto), automatico = 'S'"));
    }
};

TEST_F(ExamesBloTest, DefaultSelectLineByLine)
{
    TExamesBlo blo(conexao.get());
    const QStringList esperado{
        "SELECT",
        "  g.descricao     AS nomeGrupoProduto,",
        "  p.comissaoVenda AS comissao,",
        "  p.razaoSocial   AS analisador,",
        "  produtos.idProduto,",
        "  produtos.nome,",
        "  produtos.idAnalisador,",
        "  produtos.idgrupoProduto,",
        "  produtos.descricao,",
        "  produtos.tipoExame,",
        "  produtos.laudar,",
        "  produtos.rapido,",
        "  produtos.valVenda,",
        "  produtos.textoPadrao,",
        "  produtos.tipoProd,",
        "  produtos.automatico",
        "FROM produtos",
        "  JOIN grupo_produtos AS g ON (g.idGrupoProduto = produtos.idGrupoProduto AND produtos.tipoProd  = 5)",
        "  LEFT JOIN pessoas   AS p ON (p.idPessoa       = produtos.idAnalisador)",
    };
    EXPECT_EQ(esperado, blo.GetDefaultSelect());
}

TEST_F(ExamesBloTest, TheFilterListsOnlyExamsWithAGroupOfTheTypeAndFlagsAsked)
{
    TExamesBlo blo(conexao.get());
    struct Case
    {
        TTipoExame tipo;
        TBoolean laudar;
        TBoolean rapido;
        QList<qint64> ids;
    };
    const Case cases[] = {
        {TTipoExame::Sem, TBoolean::Null, TBoolean::Null, {Hemograma, Urina, Fezes, Rapido}},
        {TTipoExame::Quantitativo, TBoolean::Null, TBoolean::Null, {Hemograma, Rapido}},
        {TTipoExame::Qualitativo, TBoolean::Null, TBoolean::Null, {Urina, Fezes}},
        {TTipoExame::Sem, TBoolean::True, TBoolean::Null, {Hemograma, Fezes}},
        {TTipoExame::Sem, TBoolean::False, TBoolean::Null, {Urina, Rapido}},
        {TTipoExame::Sem, TBoolean::Null, TBoolean::True, {Urina, Fezes, Rapido}},
        {TTipoExame::Sem, TBoolean::Null, TBoolean::False, {Hemograma}},
        {TTipoExame::Qualitativo, TBoolean::True, TBoolean::True, {Fezes}},
        {TTipoExame::Quantitativo, TBoolean::True, TBoolean::True, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.tipo) * 100 + int(c.laudar) * 10 + int(c.rapido));
        TFiltros f;
        f.Clear();
        f.TipoExame = c.tipo;
        f.Laudar = c.laudar;
        f.Rapido = c.rapido;
        const TReturnObjLst<TExamesDto> r = blo.Select(f);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(c.ids, BloExamesTeste_Chaves(r));
    }
    TFiltros limpo;
    limpo.TipoExame = TTipoExame::Qualitativo;
    limpo.Laudar = TBoolean::True;
    limpo.Clear();
    EXPECT_EQ(TTipoExame::Sem, limpo.TipoExame);
    EXPECT_EQ(TBoolean::Null, limpo.Laudar);
    EXPECT_EQ(TBoolean::Null, limpo.Rapido);
    const TReturnObjLst<TExamesDto> todos = blo.SelectAll();
    ASSERT_FALSE(todos.HasError) << todos.Mensage.toStdString();
    EXPECT_EQ((QList<qint64>{Hemograma, Urina, Fezes, Rapido}), BloExamesTeste_Chaves(todos));
}

TEST_F(ExamesBloTest, ByKeyAnotherKindOrAnExamWithoutGroupIsNeverReturnedAndAMissingAnalyserReadsNull)
{
    TExamesBlo blo(conexao.get());
    for (qint64 id : {Racao, SemGrupo}) {
        const TReturnObjLst<TExamesDto> r = blo.SelectBy(QStringLiteral("produtos.idProduto"), id);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_TRUE(r.Value->IsEmpty()) << id;
    }
    const TReturnObjLst<TExamesDto> r = blo.SelectBy(QStringLiteral("produtos.idProduto"), qint64(Hemograma));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(1, r.Value->Count());
    const TExamesDto *e = r.Value->First();
    EXPECT_EQ(TState::Ready, e->State());
    EXPECT_EQ(QStringLiteral("EXAME 201"), e->Nome.Value());
    EXPECT_EQ(QStringLiteral("DR. LAB"), e->Analisador.Value());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("12.5")), e->Comissao.Value());
    EXPECT_EQ(QStringLiteral("LABORATORIO"), e->NomeGrupoProduto.Value());
    EXPECT_EQ(TTipoExame::Quantitativo, e->TipoExame.Value());
    EXPECT_TRUE(e->Laudar.Value());
    EXPECT_FALSE(e->Rapido.Value());
    EXPECT_EQ(TTipoProd::Exame, e->_TipoProd.Value());
    EXPECT_TRUE(e->_Automatico.Value());
    // No analyser, and an analyser that no longer exists.
    for (qint64 id : {Urina, Rapido}) {
        const TReturnObjLst<TExamesDto> s = blo.SelectBy(QStringLiteral("produtos.idProduto"), id);
        ASSERT_FALSE(s.HasError) << s.Mensage.toStdString();
        ASSERT_EQ(1, s.Value->Count()) << id;
        EXPECT_TRUE(s.Value->First()->Analisador.IsNull()) << id;
        EXPECT_TRUE(s.Value->First()->Comissao.IsNull()) << id;
    }
}

TEST_F(ExamesBloTest, ANewExamStoresKindFiveAndSWhateverTheCallerPutThere)
{
    TExamesDto e;
    EXPECT_EQ(TState::Insert, e.State());
    EXPECT_FALSE(e._TipoProd.IsNull());
    EXPECT_FALSE(e._Automatico.IsNull());
    e._TipoProd.SetValue(TTipoProd::Consulta);
    e._Automatico.SetValue(false);
    e.Nome.SetValue(QString(60, QLatin1Char('X')));
    e.IdgrupoProduto.SetValue(Laboratorio);
    e.TipoExame.SetValue(TTipoExame::Qualitativo);
    e.ValVenda.SetValue(Currency::fromSql(QStringLiteral("12.345")));
    e.TextoPadrao.SetValue(QString(3000, QLatin1Char('T')));
    e.Analisador.SetValue(QStringLiteral("NINGUEM")); // never written
    TExamesBlo blo(conexao.get());
    blo.SetDto(&e);
    const TReturnBoolean posted = blo.Post();
    ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
    EXPECT_EQ(TState::Ready, e.State());
    ASSERT_GT(e.IdProduto.Value(), 0);
    const QString onde = QStringLiteral(" FROM produtos WHERE idProduto = %1").arg(e.IdProduto.Value());
    EXPECT_EQ(5, NaTransacao(QStringLiteral("SELECT tipoProd") + onde).toInt());
    EXPECT_EQ(QStringLiteral("S"), NaTransacao(QStringLiteral("SELECT automatico") + onde).toString());
    EXPECT_EQ(QStringLiteral("A"), NaTransacao(QStringLiteral("SELECT status") + onde).toString());
    EXPECT_EQ(QStringLiteral("12.340"), NaTransacao(QStringLiteral("SELECT CAST(valVenda AS CHAR)") + onde).toString());
    EXPECT_EQ(50, NaTransacao(QStringLiteral("SELECT CHAR_LENGTH(nome)") + onde).toInt());
    EXPECT_EQ(3000, NaTransacao(QStringLiteral("SELECT CHAR_LENGTH(textoPadrao)") + onde).toInt());
    EXPECT_EQ(2, NaTransacao(QStringLiteral("SELECT tipoExame") + onde).toInt());
}

TEST_F(ExamesBloTest, APriceIsRoundedToTwoDecimalsByTheAbntRule)
{
    struct Case
    {
        const char *dado;
        const char *esperado;
    };
    const Case cases[] = {{"12.345", "12.34"}, {"12.355", "12.36"}, {"12.3451", "12.35"}, {"12.344", "12.34"},
                          {"12.346", "12.35"}, {"0.005", "0.00"},   {"0.015", "0.02"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dado);
        TExamesDto e;
        e.ValVenda.SetValue(Currency::fromSql(QString::fromLatin1(c.dado)));
        EXPECT_EQ(Currency::fromSql(QString::fromLatin1(c.esperado)), e.ValVenda.Value());
    }
}

TEST_F(ExamesBloTest, AnUpdateSetsKindAndMarkBackAndWritesNoJoinedName)
{
    TExamesBlo blo(conexao.get());
    const TReturnObjLst<TExamesDto> r = blo.SelectBy(QStringLiteral("produtos.idProduto"), qint64(Hemograma));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(1, r.Value->Count());
    TExamesDto *e = r.Value->First();
    e->_TipoProd.SetValue(TTipoProd::Sem);
    e->_Automatico.SetValue(false);
    e->Analisador.SetValue(QStringLiteral("OUTRO NOME"));
    e->NomeGrupoProduto.SetValue(QStringLiteral("OUTRO GRUPO"));
    e->Nome.SetValue(QStringLiteral("HEMOGRAMA COMPLETO"));
    EXPECT_EQ(TState::Update, e->State());
    blo.SetDto(e);
    const TReturnBoolean posted = blo.Post();
    ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
    const QString onde = QStringLiteral(" FROM produtos WHERE idProduto = %1").arg(Hemograma);
    EXPECT_EQ(5, NaTransacao(QStringLiteral("SELECT tipoProd") + onde).toInt());
    EXPECT_EQ(QStringLiteral("S"), NaTransacao(QStringLiteral("SELECT automatico") + onde).toString());
    EXPECT_EQ(QStringLiteral("HEMOGRAMA COMPLETO"), NaTransacao(QStringLiteral("SELECT nome") + onde).toString());
    EXPECT_EQ(QStringLiteral("DR. LAB"),
              NaTransacao(QStringLiteral("SELECT razaoSocial FROM pessoas WHERE idPessoa = 40")).toString());
    EXPECT_EQ(
        QStringLiteral("LABORATORIO"),
        NaTransacao(QStringLiteral("SELECT descricao FROM grupo_produtos WHERE idgrupoProduto = 901")).toString());
}

TEST_F(ExamesBloTest, DeletingAnOrderedExamIsRefusedInTheResultAndAFreeOneTakesItsItems)
{
    Venda(1);
    Item(101, 1, 1, Hemograma);
    Grava(QStringLiteral("INSERT INTO exames_itens (idProduto, idItem, nome) VALUES (%1, 1, 'HEMACIAS'), (%2, 1, 'PH')")
              .arg(Hemograma)
              .arg(Urina));
    TExamesBlo blo(conexao.get());
    const TReturnObjLst<TExamesDto> r = blo.SelectAll();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    TExamesDto *pedido = nullptr;
    TExamesDto *livre = nullptr;
    for (TExamesDto *e : *r.Value) {
        if (e->IdProduto.Value() == Hemograma) {
            pedido = e;
        } else if (e->IdProduto.Value() == Urina) {
            livre = e;
        }
    }
    ASSERT_NE(nullptr, pedido);
    ASSERT_NE(nullptr, livre);
    blo.SetDto(pedido);
    const TReturnBoolean recusado = blo.Delete();
    EXPECT_TRUE(recusado.HasError);
    EXPECT_TRUE(recusado.Mensage.startsWith(QStringLiteral("produtos: "))) << recusado.Mensage.toStdString();
    EXPECT_TRUE(recusado.Mensage.contains(QStringLiteral("FK_itensVendas_produtos"))) << recusado.Mensage.toStdString();
    EXPECT_EQ(TState::Ready, pedido->State());
    EXPECT_EQ(1, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE idProduto = 201")).toInt());

    livre->SetForDeleting();
    blo.SetDto(livre);
    const TReturnBoolean apagado = blo.Post();
    ASSERT_FALSE(apagado.HasError) << apagado.Mensage.toStdString();
    EXPECT_EQ(TState::Excluded, livre->State());
    EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE idProduto = 202")).toInt());
    EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM exames_itens WHERE idProduto = 202")).toInt());
    EXPECT_EQ(1, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM exames_itens WHERE idProduto = 201")).toInt());
}

} // namespace Teste_Blo_Exames
