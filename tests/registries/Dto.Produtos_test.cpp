// The product record: its 79 columns as the table access lists them, and what assigning and
// reading values does to them.
#include "core/Exception.h"
#include "registries/Dto.Produtos.h"

#include <QString>
#include <gtest/gtest.h>
#include <typeinfo>

namespace Teste_Dto_Produtos {

namespace {

enum Classe { I64, Int, Str, Cur, Dat, Enum };

bool DaClasse(const TBaseField &f, Classe c)
{
    switch (c) {
    case I64:
        return dynamic_cast<const TInt64Field *>(&f) != nullptr;
    case Int:
        return dynamic_cast<const TIntegerField *>(&f) != nullptr;
    case Str:
        return dynamic_cast<const TStringField *>(&f) != nullptr;
    case Cur:
        return dynamic_cast<const TCurrencyField *>(&f) != nullptr;
    case Dat:
        return dynamic_cast<const TDateField *>(&f) != nullptr;
    case Enum:
        return dynamic_cast<const TEnumField<TTipoProd> *>(&f) != nullptr;
    }
    return false;
}

} // namespace

TEST(ProdutosDto, ColumnsInTheirOrderWithClassSizeKeyAndCaption)
{
    struct Case
    {
        const char *coluna;
        Classe classe;
        int tamanho; // maximum size of a text, decimals of an amount
        TKeyField chave;
        const char *titulo;
    };
    const Case cases[] = {
        {"idProduto", I64, 0, TKeyField::AutoInc, "ID"},
        {"idgrupoProduto", Int, 0, TKeyField::Normal, ""},
        {"nomeGrupoProduto", Str, 0, TKeyField::ForeignField, ""},
        {"idCnae", Int, 0, TKeyField::Normal, ""},
        {"codServico", Str, 0, TKeyField::Normal, ""},
        {"codFortes", Int, 0, TKeyField::Normal, ""},
        {"status", Str, 0, TKeyField::Normal, "Status"},
        {"ncm", Str, 0, TKeyField::Normal, ""},
        {"cest", Str, 0, TKeyField::Normal, ""},
        {"dtCadastro", Dat, 0, TKeyField::Normal, ""},
        {"dtAtualizacao", Dat, 0, TKeyField::Normal, ""},
        {"nome", Str, 50, TKeyField::Normal, "Nome"},
        {"descricao", Str, 0, TKeyField::Normal, ""},
        {"referencia", Str, 0, TKeyField::Normal, ""},
        {"un", Str, 0, TKeyField::Normal, "Unid"},
        {"codBarras", Str, 0, TKeyField::Normal, ""},
        {"localizacao", Str, 0, TKeyField::Normal, ""},
        {"estoqueMin", Cur, 2, TKeyField::Normal, ""},
        {"estoque", Cur, 2, TKeyField::ForeignField, "Estoque"},
        {"idOperador", Int, 0, TKeyField::Normal, ""},
        {"tpManufatura", Str, 0, TKeyField::Normal, ""},
        {"iAT", Str, 0, TKeyField::Normal, ""},
        {"pesoLiquido", Cur, 2, TKeyField::Normal, ""},
        {"pesoBruto", Cur, 2, TKeyField::Normal, ""},
        {"cstICMSEnt", Str, 0, TKeyField::Normal, ""},
        {"pRedICMSEnt", Cur, 2, TKeyField::Normal, ""},
        {"pICMSEnt", Cur, 2, TKeyField::Normal, ""},
        {"pAgrICMSSTEnt", Cur, 2, TKeyField::Normal, ""},
        {"pRedICMSSTEnt", Cur, 2, TKeyField::Normal, ""},
        {"pICMSSTEnt", Cur, 2, TKeyField::Normal, ""},
        {"cstPISEnt", Str, 0, TKeyField::Normal, ""},
        {"pPISEnt", Cur, 2, TKeyField::Normal, ""},
        {"cstCOFINSEnt", Str, 0, TKeyField::Normal, ""},
        {"pCOFINSEnt", Cur, 2, TKeyField::Normal, ""},
        {"cstIPIEnt", Str, 0, TKeyField::Normal, ""},
        {"pIPIEnt", Cur, 2, TKeyField::Normal, ""},
        {"codCfop", Str, 0, TKeyField::Normal, ""},
        {"pSN", Cur, 2, TKeyField::Normal, ""},
        {"cstICMS", Str, 0, TKeyField::Normal, ""},
        {"pRedICMS", Cur, 2, TKeyField::Normal, ""},
        {"pICMS", Cur, 2, TKeyField::Normal, ""},
        {"pAgrICMSST", Cur, 2, TKeyField::Normal, ""},
        {"pRedICMSST", Cur, 2, TKeyField::Normal, ""},
        {"pICMSST", Cur, 2, TKeyField::Normal, ""},
        {"cstIPI", Str, 0, TKeyField::Normal, ""},
        {"pIPI", Cur, 2, TKeyField::Normal, ""},
        {"exIPI", Str, 0, TKeyField::Normal, ""},
        {"cstPIS", Str, 0, TKeyField::Normal, ""},
        {"pPIS", Cur, 2, TKeyField::Normal, ""},
        {"idNatReceitaPIS", Int, 0, TKeyField::Normal, ""},
        {"natReceitaPIS", Str, 0, TKeyField::Normal, ""},
        {"natComtribuicaoEstPIS", Str, 0, TKeyField::Normal, ""},
        {"natCreditoEstPIS", Str, 0, TKeyField::Normal, ""},
        {"cstCOFINS", Str, 0, TKeyField::Normal, ""},
        {"pCOFINS", Cur, 2, TKeyField::Normal, ""},
        {"idNatReceitaCOFINS", Int, 0, TKeyField::Normal, ""},
        {"natReceitaCOFINS", Str, 0, TKeyField::Normal, ""},
        {"natComtribuicaoEstCOFINS", Str, 0, TKeyField::Normal, ""},
        {"natCreditoEstCOFINS", Str, 0, TKeyField::Normal, ""},
        {"qtdeDiasVenc", Int, 0, TKeyField::Normal, ""},
        {"cargaBalanca", Str, 0, TKeyField::Normal, ""},
        {"valCompra", Cur, 2, TKeyField::Normal, ""},
        {"pDescontoComp", Cur, 2, TKeyField::Normal, ""},
        {"pImpCompra", Cur, 2, TKeyField::Normal, ""},
        {"pImpVenda", Cur, 2, TKeyField::Normal, ""},
        {"pFrete", Cur, 2, TKeyField::Normal, ""},
        {"pSeguro", Cur, 2, TKeyField::Normal, ""},
        {"pOutrDesp", Cur, 2, TKeyField::Normal, ""},
        {"valAquisicao", Cur, 2, TKeyField::Normal, ""},
        {"pComissao", Cur, 2, TKeyField::Normal, ""},
        {"pCusto", Cur, 2, TKeyField::Normal, ""},
        {"custo", Cur, 2, TKeyField::Normal, ""},
        {"pLucro", Cur, 2, TKeyField::Normal, ""},
        {"valVenda", Cur, 2, TKeyField::Normal, ""},
        {"controleNumSerie", Str, 0, TKeyField::Normal, ""},
        {"automatico", Str, 0, TKeyField::Normal, ""},
        {"comb_cProdANP", Str, 0, TKeyField::Normal, ""},
        {"comb_CODIF", Str, 0, TKeyField::Normal, ""},
        {"tipoProd", Enum, 0, TKeyField::Normal, ""},
    };
    const TProdutosDto p;
    EXPECT_EQ(QStringLiteral("produtos"), p.GetTableName());
    ASSERT_EQ(qsizetype(std::size(cases)), p.Properties().size());
    for (qsizetype i = 0; i < p.Properties().size(); ++i) {
        const Case &c = cases[i];
        const TBaseField &f = *p.Properties().at(i).Field;
        SCOPED_TRACE(std::to_string(i + 1) + " " + c.coluna);
        EXPECT_EQ(QLatin1String(c.coluna), f.FieldName());
        EXPECT_TRUE(DaClasse(f, c.classe)) << typeid(f).name();
        if (c.classe == Str) {
            EXPECT_EQ(c.tamanho, f.MaxSize());
        }
        if (c.classe == Cur) {
            EXPECT_EQ(c.tamanho, f.QtdeDecimals());
        }
        EXPECT_EQ(c.chave, f.KeyField());
        EXPECT_EQ(QString::fromUtf8(c.titulo), f.DisplayField());
    }
    // The members stand where their columns do.
    EXPECT_EQ(&p.EstoqueTotal, p.Properties().at(18).Field);
    EXPECT_EQ(&p.TipoProd, p.Properties().at(78).Field);
}

TEST(ProdutosDto, NewRecordIsEmptyExceptItsKey)
{
    TProdutosDto p;
    EXPECT_EQ(TState::New, p.State());
    for (const TDtoProperty &prop : p.Properties()) {
        SCOPED_TRACE(prop.Name.toStdString());
        EXPECT_EQ(prop.Field != &p.IdProduto, prop.Field->IsNull());
    }
    EXPECT_EQ(0, p.IdProduto.Value());
    EXPECT_EQ(TTipoProd::Sem, p.TipoProd.Value());
    EXPECT_EQ(QStringLiteral("Sem"), p.TipoProd.AsString());
    // A new record moves to Insert with its first assignment.
    p.Nome.SetValue(QStringLiteral("RACAO"));
    EXPECT_EQ(TState::Insert, p.State());
}

TEST(ProdutosDto, AssignedValuesFollowTheColumnClasses)
{
    TProdutosDto p;
    // Two decimals by the ABNT rule, although the table keeps three.
    p.ValVenda.SetValue(Currency::fromRaw(12345)); // 1.2345
    EXPECT_EQ(Currency::fromRaw(12300), p.ValVenda.Value());
    p.ValVenda.SetValue(Currency::fromRaw(12350)); // 1.2350: the half goes to the even digit
    EXPECT_EQ(Currency::fromRaw(12400), p.ValVenda.Value());
    // A value read keeps its decimals until a new one is assigned.
    p.ValVenda.SetValueBySQL(QStringLiteral("1.234"));
    EXPECT_EQ(Currency::fromRaw(12340), p.ValVenda.Value());

    const QString sessenta = QString(60, QLatin1Char('x'));
    p.Nome.SetValue(sessenta);
    EXPECT_EQ(sessenta.left(50), p.Nome.Value());
    p.Descricao.SetValue(sessenta + sessenta);
    EXPECT_EQ(120, p.Descricao.Value().size());
}

TEST(ProdutosDto, KindOfProductAsNumberAndName)
{
    struct Case
    {
        int codigo;
        const char *nome;
    };
    const Case cases[] = {{0, "Sem"},        {1, "Transporte"}, {2, "Higiene"},  {3, "Consulta"},
                          {4, "Internacao"}, {5, "Exame"},      {6, "Aplicação"}};
    for (const Case &c : cases) {
        TProdutosDto p;
        p.TipoProd.SetValueBySQL(c.codigo);
        EXPECT_EQ(QString::fromUtf8(c.nome), p.TipoProd.AsString());
        EXPECT_EQ(c.codigo, p.TipoProd.AsInteger());
        EXPECT_EQ(QString::number(c.codigo), p.TipoProd.GetValueToSQL());
        EXPECT_EQ(QStringLiteral("[") + QString::fromUtf8(c.nome) + QStringLiteral("] "), p.TipoProd.ToKey());
    }

    TProdutosDto p;
    p.TipoProd.SetValueBySQL(6);
    try {
        p.TipoProd.SetValueBySQL(QStringLiteral("Exame"));
        FAIL() << "a name read from the database was taken";
    } catch (const EConvertError &e) {
        EXPECT_EQ(QStringLiteral("ENUMERATOR: O valor informado não é um inteiro"), e.message());
    }
    EXPECT_EQ(TTipoProd::Aplicacao, p.TipoProd.Value());

    EXPECT_TRUE(p.TipoProd.StrToEnum(QStringLiteral("Exame")));
    EXPECT_EQ(TTipoProd::Exame, p.TipoProd.Value());
    EXPECT_FALSE(p.TipoProd.StrToEnum(QStringLiteral("Banho")));
    EXPECT_EQ(TTipoProd::Exame, p.TipoProd.Value());
}

} // namespace Teste_Dto_Produtos
