// The data objects of the movement header and its items: their field lists in column order
// with key kinds, captions, defaults, sizes and decimals, the cut and the rounding of values
// set into them, and the stored letters and codes of the enumerations.
#include "fiscal/Dto.Item.h"
#include "fiscal/Dto.Movimentacao.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace Teste_Dto_Movimentacao {

namespace {

using namespace DtoMovimentacao;

QStringList Colunas(const TDto &dto)
{
    QStringList out;
    for (const TDtoProperty &p : dto.Properties()) {
        out << p.Field->FieldName();
    }
    return out;
}

TEST(DtoMovimentacaoTest, FieldsInColumnOrder)
{
    const TMovimentacaoDto mov;
    const TItensDto item;
    EXPECT_EQ("movimentacao", mov.GetTableName());
    EXPECT_EQ("itens", item.GetTableName());
    const QStringList cab = Colunas(mov);
    const QStringList itens = Colunas(item);
    ASSERT_EQ(83, cab.size());
    ASSERT_EQ(85, itens.size());
    EXPECT_EQ(QStringList({"idMovimentacao", "idVenda", "idSolicitacao", "uuId", "numFabricacao", "stMov"}),
              cab.mid(0, 6));
    EXPECT_EQ(QStringList({"finNFe", "placaVeicTransp", "ufVeicTrans", "rNTC", "idOperador", "NomeOperador", "numCCe"}),
              cab.mid(67, 7));
    EXPECT_EQ("tpIntermedio", cab.last());
    EXPECT_EQ(QStringList({"idMovimentacaoItem", "idMovimentacao", "idItem", "idEstoque", "tipo", "idProduto", "nome",
                           "un", "qtde"}),
              itens.mid(0, 9));
    EXPECT_EQ("comb_vCIDE", itens.last());
    // Columns of the tables the maps leave out.
    for (const char *c : {"englobamento", "valFCP", "troco", "UFSaidaPais"}) {
        EXPECT_FALSE(cab.contains(QLatin1String(c))) << c;
    }
    for (const char *c : {"bcFCP", "vFCPSTRet", "comb_pGLP"}) {
        EXPECT_FALSE(itens.contains(QLatin1String(c))) << c;
    }
    EXPECT_EQ(&mov.RNTC, mov.PropertyByName(QStringLiteral("RNTC")));
    EXPECT_EQ(&mov.NomeOperador, mov.PropertyByName(QStringLiteral("NomeOperador")));
}

TEST(DtoMovimentacaoTest, FieldSettings)
{
    const TMovimentacaoDto mov;
    const TItensDto item;
    struct Case
    {
        const TBaseField *campo;
        TFieldType tipo;
        TKeyField chave;
        const char *legenda;
        qint32 tamanho;
        qint16 decimais;
    };
    const Case cases[] = {
        {&mov.IdMovimentacao, TFieldType::Int64, TKeyField::AutoInc, "ID", 0, 0},
        {&mov.StMov, TFieldType::String, TKeyField::Normal, "Situação", 3, 0},
        {&mov.DtMovimentacao, TFieldType::Date, TKeyField::Normal, "Dt. Movim.", 0, 0},
        {&mov.HrEmissao, TFieldType::Time, TKeyField::Normal, "", 0, 0},
        {&mov.NumNF, TFieldType::Integer, TKeyField::Normal, "", 0, 0},
        {&mov.SomaICMSST, TFieldType::String, TKeyField::Normal, "", -1, 0},
        {&mov.PesoB, TFieldType::Currency, TKeyField::Normal, "", 0, 2},
        {&mov.NomeOperador, TFieldType::String, TKeyField::ForeignField, "Responsável", 30, 0},
        {&mov.VAFRMM, TFieldType::Currency, TKeyField::Normal, "", 0, 2},
        {&item.IdMovimentacaoItem, TFieldType::Int64, TKeyField::AutoInc, "", 0, 0},
        {&item.IdItem, TFieldType::Integer, TKeyField::Normal, "Item", 0, 0},
        {&item.IdProduto, TFieldType::Int64, TKeyField::Normal, "Id Prod.", 0, 0},
        {&item.Nome, TFieldType::String, TKeyField::ForeignField, "Produto", 50, 0},
        {&item.Un, TFieldType::String, TKeyField::ForeignField, "UN", 10, 0},
        {&item.Qtde, TFieldType::Currency, TKeyField::Normal, "Qtde.", 0, 2},
        {&item.Orig, TFieldType::Integer, TKeyField::Normal, "", 0, 0},
        {&item.Med_dVal, TFieldType::Date, TKeyField::Normal, "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.campo->FieldName().toStdString());
        EXPECT_EQ(c.tipo, c.campo->FieldType());
        EXPECT_EQ(c.chave, c.campo->KeyField());
        EXPECT_EQ(QString::fromUtf8(c.legenda), c.campo->DisplayField());
        if (c.tipo == TFieldType::String) {
            EXPECT_EQ(c.tamanho, c.campo->MaxSize());
        }
        if (c.tipo == TFieldType::Currency) {
            EXPECT_EQ(c.decimais, c.campo->QtdeDecimals());
        }
    }
    EXPECT_EQ("M", mov.StMov.DefaultValue());
    EXPECT_TRUE(mov.StMov.IsNull());
}

TEST(DtoMovimentacaoTest, SetValuesAreCutAndRounded)
{
    TMovimentacaoDto mov;
    mov.StMov.SetValue(QStringLiteral("EMIT"));
    EXPECT_EQ("EMI", mov.StMov.Value());
    mov.NomeOperador.SetValue(QString(40, QLatin1Char('x')));
    EXPECT_EQ(30, mov.NomeOperador.Value().size());
    mov.ValDesconto.SetValue(Currency::fromSql(QStringLiteral("1.255")));
    EXPECT_EQ("1.26", mov.ValDesconto.Value().toSql().left(4));
    TItensDto item;
    item.Qtde.SetValueBySQL(QStringLiteral("1.255"));
    EXPECT_EQ(Currency::fromSql(QStringLiteral("1.255")), item.Qtde.Value());
}

TEST(DtoMovimentacaoTest, StoredCodes)
{
    EXPECT_EQ("-", ModoMovToStr(TModoMov::Sem));
    EXPECT_EQ("E", ModoMovToStr(TModoMov::Entrada));
    EXPECT_EQ("S", ModoMovToStr(TModoMov::Saida));
    const char *situacoes[] = {"M", "A", "E", "C", "R"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(situacoes[i], SituacaoMovToStr(TSituacaoMov(i)));
    }
    struct Case
    {
        TTipoNota tipo;
        const char *codigo;
    };
    const Case cases[] = {{TTipoNota::Sem, "-"},    {TTipoNota::Ajuste, "AJU"}, {TTipoNota::NFe, "NFe"},
                          {TTipoNota::NFVC, "NVC"}, {TTipoNota::Trans, "TRA"},  {TTipoNota::NFCe, "NFCe"},
                          {TTipoNota::CFe, "CFe"}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.codigo, TipoNotaToStr(c.tipo));
    }
    EXPECT_EQ(4, int(TFinNFe::Devolucao));
}

} // namespace

} // namespace Teste_Dto_Movimentacao
