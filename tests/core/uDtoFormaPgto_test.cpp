// Payment lines: the three checked dates under a fixed clock, the line's copy with old dates,
// Clear, and the list's search by exact code and its index check.
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/uDtoFormaPgto.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_uDtoFormaPgto {

using uDtoFormaPgto::TFormaPgtoDto;
using uDtoFormaPgto::TListaFormaPgto;
using uDtoFormaPgto::TTipoFormaPgto;

namespace {

std::unique_ptr<TFormaPgtoDto> Linha(const QDate &hoje, TTipoFormaPgto tipo = uDtoFormaPgto::tfpEntrada)
{
    auto linha = std::make_unique<TFormaPgtoDto>();
    linha->Hoje = [hoje] { return hoje; };
    linha->Tipo = tipo;
    return linha;
}

QString Recusa(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EParamError &e) {
        return e.message();
    }
    return QString();
}

// 120 calendar months back from today, the day kept where the month has it (29 February 2024
// goes back to 28 February 2014); the limit itself is stored, the day before it refused, and the
// refused line keeps its old date.
TEST(uDtoFormaPgto, DatesOlderThan120MonthsAreRefused)
{
    struct Case
    {
        QDate hoje;
        QDate data;
        bool aceita;
    };
    const Case cases[] = {
        {QDate(2026, 12, 16), QDate(2016, 12, 16), true},
        {QDate(2026, 12, 16), QDate(2016, 12, 15), false},
        {QDate(2024, 2, 29), QDate(2014, 2, 28), true},
        {QDate(2024, 2, 29), QDate(2014, 2, 27), false},
        {QDate(2026, 12, 16), QDate(2026, 12, 17), true},
        {QDate(2026, 12, 16), Datas::ZeroDate(), false},
        {QDate(2026, 12, 16), QDate(), false},
    };
    const QDate anterior(2026, 1, 2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString() + " hoje " +
                     c.hoje.toString(Qt::ISODate).toStdString());
        auto linha = Linha(c.hoje, uDtoFormaPgto::tfpParcela);
        linha->SetLancamento(QDateTime(anterior, QTime(8, 30)));
        linha->SetPagamento(anterior);
        linha->SetVencimento(anterior);

        const QDateTime lancamento(c.data, QTime(17, 45, 12));
        const QString lanc = Recusa([&] { linha->SetLancamento(lancamento); });
        const QString pag = Recusa([&] { linha->SetPagamento(c.data); });
        const QString venc = Recusa([&] { linha->SetVencimento(c.data); });
        if (c.aceita) {
            EXPECT_TRUE(lanc.isEmpty() && pag.isEmpty() && venc.isEmpty());
            EXPECT_EQ(linha->Lancamento(), lancamento); // the time kept
            EXPECT_EQ(linha->Pagamento(), c.data);
            EXPECT_EQ(linha->Vencimento(), c.data);
        } else {
            EXPECT_EQ(lanc, QStringLiteral("A data de lançamento é muito antiga."));
            EXPECT_EQ(pag, QStringLiteral("A data de pagamento é muito antiga."));
            EXPECT_EQ(venc, QStringLiteral("A data de vencimento é muito antiga."));
            EXPECT_EQ(linha->Lancamento(), QDateTime(anterior, QTime(8, 30)));
            EXPECT_EQ(linha->Pagamento(), anterior);
            EXPECT_EQ(linha->Vencimento(), anterior);
        }
    }
}

// Only an instalment line checks its due date.
TEST(uDtoFormaPgto, OldDueDateOnAnEntryLineIsStored)
{
    const QDate hoje(2026, 12, 16);
    const QDate vinteAnos(2006, 12, 16);
    for (TTipoFormaPgto tipo : {uDtoFormaPgto::tfpSem, uDtoFormaPgto::tfpEntrada, uDtoFormaPgto::tfpCredito}) {
        auto linha = Linha(hoje, tipo);
        linha->SetVencimento(vinteAnos);
        EXPECT_EQ(linha->Vencimento(), vinteAnos);
    }
    auto parcela = Linha(hoje, uDtoFormaPgto::tfpParcela);
    EXPECT_EQ(Recusa([&] { parcela->SetVencimento(vinteAnos); }),
              QStringLiteral("A data de vencimento é muito antiga."));
}

// An instalment line holding an old due date (set while it was an entry line) copies whole; the
// copy checks its dates afterwards like any line.
TEST(uDtoFormaPgto, CloneCopiesEveryFieldAndOldDates)
{
    const QDate hoje(2026, 12, 16);
    const QDate antiga(2001, 5, 4);
    auto linha = Linha(hoje);
    linha->SetCodTipoPg(QStringLiteral("CC"));
    linha->SetDescricao(QStringLiteral("CARTAO CREDITO"));
    linha->SetIdFinanceira(12);
    linha->SetParcelado(true);
    linha->SetTaxa(Currency::fromSql(QStringLiteral("2.75")));
    linha->SetTipoNFCe(3);
    linha->Comissao = Currency::fromSql(QStringLiteral("1.5"));
    linha->SetLancamento(QDateTime(QDate(2026, 12, 1), QTime(9, 15, 30)));
    linha->SetPagamento(QDate(2026, 12, 2));
    linha->SetVencimento(antiga);
    linha->Tipo = uDtoFormaPgto::tfpParcela;
    linha->QtdeParcelas = 3;
    linha->Valor = Currency::fromSql(QStringLiteral("300.01"));
    linha->TEF = true;
    linha->TrasacaoEfetuada = true;
    linha->TipoIntegracao = 1;
    linha->NumeroControle = QStringLiteral("000123");
    linha->CNPJRedeAdquirente = QStringLiteral("01425787000104");
    linha->CodigoBandeira = 2;
    linha->NumeroAutorizacaoRede = QStringLiteral("A1B2");
    linha->IdPagamento = QStringLiteral("PG-9");
    linha->BinCartao = QStringLiteral("411111");
    linha->DonoCartao = QStringLiteral("FULANO");
    linha->DataExpiracao = QStringLiteral("12/30");
    linha->InstituicaoFinanceira = QStringLiteral("BANCO");
    linha->UltimosQuatroDigitos = QStringLiteral("1111");
    linha->RatearComissao = false;
    linha->PosIntegrado = true;

    const std::unique_ptr<TFormaPgtoDto> copia = linha->Clone();
    ASSERT_NE(copia.get(), linha.get());
    EXPECT_EQ(copia->CodTipoPg(), QStringLiteral("CC"));
    EXPECT_EQ(copia->Descricao(), QStringLiteral("CARTAO CREDITO"));
    EXPECT_EQ(copia->IdFinanceira(), 12);
    EXPECT_TRUE(copia->Parcelado());
    EXPECT_EQ(copia->Taxa(), Currency::fromSql(QStringLiteral("2.75")));
    EXPECT_EQ(copia->TipoNFCe(), 3);
    EXPECT_EQ(copia->Comissao, Currency::fromSql(QStringLiteral("1.5")));
    EXPECT_EQ(copia->Lancamento(), QDateTime(QDate(2026, 12, 1), QTime(9, 15, 30)));
    EXPECT_EQ(copia->Pagamento(), QDate(2026, 12, 2));
    EXPECT_EQ(copia->Vencimento(), antiga);
    EXPECT_EQ(copia->Tipo, uDtoFormaPgto::tfpParcela);
    EXPECT_EQ(copia->QtdeParcelas, 3);
    EXPECT_EQ(copia->Valor, Currency::fromSql(QStringLiteral("300.01")));
    EXPECT_TRUE(copia->TEF);
    EXPECT_TRUE(copia->TrasacaoEfetuada);
    EXPECT_EQ(copia->TipoIntegracao, 1);
    EXPECT_EQ(copia->NumeroControle, QStringLiteral("000123"));
    EXPECT_EQ(copia->CNPJRedeAdquirente, QStringLiteral("01425787000104"));
    EXPECT_EQ(copia->CodigoBandeira, 2);
    EXPECT_EQ(copia->NumeroAutorizacaoRede, QStringLiteral("A1B2"));
    EXPECT_EQ(copia->IdPagamento, QStringLiteral("PG-9"));
    EXPECT_EQ(copia->BinCartao, QStringLiteral("411111"));
    EXPECT_EQ(copia->DonoCartao, QStringLiteral("FULANO"));
    EXPECT_EQ(copia->DataExpiracao, QStringLiteral("12/30"));
    EXPECT_EQ(copia->InstituicaoFinanceira, QStringLiteral("BANCO"));
    EXPECT_EQ(copia->UltimosQuatroDigitos, QStringLiteral("1111"));
    EXPECT_FALSE(copia->RatearComissao);
    EXPECT_TRUE(copia->PosIntegrado);

    // The copy keeps the source's clock and checks again.
    EXPECT_EQ(Recusa([&] { copia->SetVencimento(QDate(2016, 12, 15)); }),
              QStringLiteral("A data de vencimento é muito antiga."));
    EXPECT_EQ(copia->Vencimento(), antiga);
    copia->SetVencimento(QDate(2016, 12, 16));
    EXPECT_EQ(linha->Vencimento(), antiga);
}

TEST(uDtoFormaPgto, ClearResetsTheLineWithoutChecks)
{
    auto linha = Linha(QDate(2026, 12, 16), uDtoFormaPgto::tfpParcela);
    linha->SetCodTipoPg(QStringLiteral("CC"));
    linha->SetTipoNFCe(4);
    linha->SetVencimento(QDate(2026, 12, 20));
    linha->Valor = Currency(10);
    linha->TEF = true;
    linha->RatearComissao = false;
    linha->DonoCartao = QStringLiteral("FULANO");
    linha->Clear();
    EXPECT_TRUE(linha->CodTipoPg().isEmpty());
    EXPECT_EQ(linha->TipoNFCe(), 0);
    EXPECT_EQ(linha->Tipo, uDtoFormaPgto::tfpSem);
    EXPECT_EQ(linha->Valor, Currency());
    EXPECT_TRUE(Datas::IsZeroDate(linha->Vencimento()));
    EXPECT_TRUE(Datas::IsZeroDate(linha->Pagamento()));
    EXPECT_TRUE(Datas::IsZeroDateTime(linha->Lancamento()));
    EXPECT_FALSE(linha->TEF);
    EXPECT_TRUE(linha->RatearComissao);
    EXPECT_TRUE(linha->DonoCartao.isEmpty());
    // A new line is a cleared one.
    const TFormaPgtoDto nova;
    EXPECT_TRUE(nova.RatearComissao);
    EXPECT_TRUE(Datas::IsZeroDate(nova.Vencimento()));
}

TEST(uDtoFormaPgto, ListFindsExactCodesAndChecksIndexes)
{
    TListaFormaPgto lista;
    EXPECT_EQ(lista.Find(QStringLiteral("DI")), nullptr);
    EXPECT_FALSE(lista.FindIndex(0));
    for (const char *codigo : {"DI", "CC", "cc", "CC"}) {
        auto linha = std::make_unique<TFormaPgtoDto>();
        linha->SetCodTipoPg(QString::fromLatin1(codigo));
        const qsizetype antes = lista.Count();
        linha->QtdeParcelas = int(antes);
        EXPECT_EQ(lista.Add(linha.release()), antes);
    }
    struct Case
    {
        const char *codigo;
        int posicao; // -1: none
    };
    const Case cases[] = {{"DI", 0}, {"CC", 1}, {"cc", 2}, {"Cc", -1}, {"di", -1}, {"", -1}, {"CC ", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codigo);
        const TFormaPgtoDto *linha = lista.Find(QString::fromLatin1(c.codigo));
        if (c.posicao < 0) {
            EXPECT_EQ(linha, nullptr);
        } else {
            ASSERT_NE(linha, nullptr);
            EXPECT_EQ(linha->QtdeParcelas, c.posicao);
        }
    }
    EXPECT_TRUE(lista.FindIndex(0));
    EXPECT_TRUE(lista.FindIndex(lista.Count() - 1));
    EXPECT_FALSE(lista.FindIndex(lista.Count()));
    EXPECT_FALSE(lista.FindIndex(-1));
}

} // namespace

} // namespace Teste_uDtoFormaPgto
