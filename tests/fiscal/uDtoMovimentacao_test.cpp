// The fiscal movement in memory: the cleared header and item, the item total, the lists' Find
// and SetObject, and a header Clone that shares nothing with its source.
#include "fiscal/uDtoMovimentacao.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Teste_uDtoMovimentacao {

namespace {

Currency cur(const char *text)
{
    bool ok = false;
    const Currency v = Currency::fromSql(QString::fromLatin1(text), &ok);
    EXPECT_TRUE(ok) << text;
    return v;
}

TEST(uDtoMovimentacao, NewHeaderIsCleared)
{
    TMovimentacao mov;
    EXPECT_EQ(mov.StMov, QStringLiteral("M"));
    EXPECT_EQ(mov.TpNota, QStringLiteral("-"));
    EXPECT_EQ(mov.TpEmissao, QStringLiteral("1"));
    // Left empty, not the columns' defaults.
    EXPECT_TRUE(mov.ModoMov.isEmpty());
    EXPECT_TRUE(mov.DocProprio.isEmpty());
    EXPECT_TRUE(mov.CodPais.isEmpty());
    EXPECT_TRUE(mov.SomaIcmsSt.isEmpty());
    EXPECT_EQ(mov.FinNfe, TFinNFe::Sem);
    EXPECT_TRUE(Datas::IsZeroDate(mov.DtMovimentacao));
    EXPECT_EQ(mov.Itens.Count(), 0);
    EXPECT_EQ(mov.LstNFRef.Count(), 0);
    const TItemMovimentacaoDto item;
    EXPECT_EQ(item.Cancelado, QStringLiteral("N"));
    EXPECT_EQ(item.Qtde, Currency());
    const TNotasReferenciadas nota;
    EXPECT_EQ(nota.Tipo, nfrSemTipo);
    EXPECT_EQ(nota.IdNotasReferenciadas, 0);
}

TEST(uDtoMovimentacao, ItemTotal)
{
    struct Case
    {
        const char *qtde;
        const char *valUn;
        const char *tipo;
        const char *desconto;
        const char *acrescimo;
        const char *total;
    };
    const Case cases[] = {
        {"3", "3.333", "C", "0", "0", "9.99"},      {"3", "3.333", "c", "0", "0", "9.99"},
        {"3", "3.333", "P", "0", "0", "10"},        {"3", "3.333", "", "0", "0", "10"},
        {"1", "2.625", "P", "0", "0", "2.62"},      {"1", "2.635", "P", "0", "0", "2.64"},
        {"3", "3.333", "C", "1.5", "0.25", "8.74"}, {"1.001", "0.999", "C", "0", "0", "0.99"},
        {"2", "5", "P", "0.125", "0", "9.88"},      {"2", "5", "P", "0.135", "0", "9.86"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.qtde) + " x " + c.valUn + " " + c.tipo);
        TItemMovimentacaoDto item;
        item.Qtde = cur(c.qtde);
        item.ValUn = cur(c.valUn);
        item.Tipo = QString::fromLatin1(c.tipo);
        item.ValDesconto = cur(c.desconto);
        item.ValAcrescimo = cur(c.acrescimo);
        EXPECT_EQ(item.GetTotal(), cur(c.total));
    }
}

TEST(uDtoMovimentacao, ListsFindAndReplace)
{
    TListaItemMovimentacao itens;
    EXPECT_EQ(itens.Find(1), nullptr);
    auto *primeiro = new TItemMovimentacaoDto;
    primeiro->IdItem = 2;
    auto *segundo = new TItemMovimentacaoDto;
    segundo->IdItem = 2;
    EXPECT_EQ(itens.Add(primeiro), 0);
    EXPECT_EQ(itens.Add(segundo), 1);
    EXPECT_EQ(itens.Find(2), primeiro);
    EXPECT_EQ(itens.Find(3), nullptr);
    auto *outro = new TItemMovimentacaoDto;
    outro->IdItem = 3;
    itens.SetObject(0, outro);
    EXPECT_EQ(itens.Count(), 2);
    EXPECT_EQ(itens.GetObject(0), outro);
    EXPECT_EQ(itens.Find(2), segundo);

    TListaNotasReferenciadas notas;
    auto *nota = new TNotasReferenciadas;
    nota->NNF = 10;
    notas.Add(nota);
    auto *troca = new TNotasReferenciadas;
    troca->NNF = 11;
    notas.SetObject(0, troca);
    notas.SetObject(0, troca); // the same record stays
    EXPECT_EQ(notas.GetObject(0)->NNF, 11);
}

// The clone holds its own items and references: clearing the source frees the source's records
// only, and the clone stays whole.
TEST(uDtoMovimentacao, CloneSharesNothing)
{
    auto mov = std::make_unique<TMovimentacao>();
    mov->IdMovimentacao = 5000000000LL;
    mov->TpNota = QStringLiteral("NFe");
    mov->StMov = QStringLiteral("E");
    mov->ModoMov = QStringLiteral("S");
    mov->FinNfe = TFinNFe::Devolucao;
    mov->NomePessoa = QStringLiteral("FULANO");
    mov->TotalLiquido = cur("123.45");
    mov->DtEmissao = QDate(2026, 12, 16);
    mov->HrEmissao = QTime(10, 30);
    mov->vAFRMM = cur("1.5");
    for (int i = 1; i <= 3; ++i) {
        auto *item = new TItemMovimentacaoDto;
        item->IdItem = i;
        item->IdProduto = 7000000000LL + i;
        item->Nome = QStringLiteral("PRODUTO %1").arg(i);
        item->Qtde = Currency(i);
        item->MedDVal = QDate(2027, 1, i);
        mov->Itens.Add(item);
    }
    auto *nota = new TNotasReferenciadas;
    nota->IdNotasReferenciadas = 3000000000LL;
    nota->IdMovimentacao = 4000000000LL;
    nota->Tipo = nfrNFCe;
    nota->RefNFe = QStringLiteral("35261212345678000199650010000000011000000010");
    nota->DtEmissao = QDate(2026, 11, 30);
    mov->LstNFRef.Add(nota);

    const std::unique_ptr<TMovimentacao> copia = mov->Clone();
    for (qsizetype i = 0; i < copia->Itens.Count(); ++i) {
        EXPECT_NE(copia->Itens.GetObject(i), mov->Itens.GetObject(i));
    }
    EXPECT_NE(copia->LstNFRef.GetObject(0), mov->LstNFRef.GetObject(0));
    mov->Clear();
    EXPECT_EQ(mov->Itens.Count(), 0);
    EXPECT_EQ(mov->LstNFRef.Count(), 0);
    EXPECT_EQ(mov->TpNota, QStringLiteral("-"));
    EXPECT_EQ(mov->StMov, QStringLiteral("M"));
    EXPECT_EQ(mov->FinNfe, TFinNFe::Sem);
    EXPECT_EQ(mov->IdMovimentacao, 0);
    mov.reset();

    EXPECT_EQ(copia->IdMovimentacao, 5000000000LL);
    EXPECT_EQ(copia->TpNota, QStringLiteral("NFe"));
    EXPECT_EQ(copia->StMov, QStringLiteral("E"));
    EXPECT_EQ(copia->ModoMov, QStringLiteral("S"));
    EXPECT_EQ(copia->FinNfe, TFinNFe::Devolucao);
    EXPECT_EQ(copia->NomePessoa, QStringLiteral("FULANO"));
    EXPECT_EQ(copia->TotalLiquido, cur("123.45"));
    EXPECT_EQ(copia->DtEmissao, QDate(2026, 12, 16));
    EXPECT_EQ(copia->HrEmissao, QTime(10, 30));
    EXPECT_EQ(copia->vAFRMM, cur("1.5"));
    ASSERT_EQ(copia->Itens.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TItemMovimentacaoDto *item = copia->Itens.GetObject(i);
        EXPECT_EQ(item->IdItem, i + 1);
        EXPECT_EQ(item->IdProduto, 7000000001LL + i);
        EXPECT_EQ(item->Nome, QStringLiteral("PRODUTO %1").arg(i + 1));
        EXPECT_EQ(item->Qtde, Currency(i + 1));
        EXPECT_EQ(item->MedDVal, QDate(2027, 1, i + 1));
    }
    ASSERT_EQ(copia->LstNFRef.Count(), 1);
    const TNotasReferenciadas *ref = copia->LstNFRef.GetObject(0);
    EXPECT_EQ(ref->IdNotasReferenciadas, 3000000000LL);
    EXPECT_EQ(ref->IdMovimentacao, 4000000000LL);
    EXPECT_EQ(ref->Tipo, nfrNFCe);
    EXPECT_EQ(ref->RefNFe, QStringLiteral("35261212345678000199650010000000011000000010"));
    EXPECT_EQ(ref->DtEmissao, QDate(2026, 11, 30));
}

} // namespace

} // namespace Teste_uDtoMovimentacao
