// The receipt's rules without a database: the printer kinds a stored value stands for, line 3
// of the roll with and without filling, the cutting into pieces, the parties by the account's
// kind, and the value and date a receipt confirms.
#include "core/Currency.h"
#include "finance/UReciboConta.h"
#include "shell/UVariaveisGlobais.h"

#include <gtest/gtest.h>

namespace Teste_UReciboConta {

namespace {

TEST(ReciboConta, StoredKinds)
{
    struct Case
    {
        int guardado;
        int usado;
    };
    // The promissory note's 4 and anything else outside the list count as A4.
    const Case cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {99, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(TReciboConta::TipoValido(c.guardado), c.usado) << c.guardado;
    }
    EXPECT_EQ(TReciboConta::TiposImpressao(),
              (QStringList{QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Matricial (Contínuo)"),
                           QStringLiteral("Matricial (Bobina)")}));
}

TEST(ReciboConta, CnpjAndPhoneLine)
{
    struct Case
    {
        const char *cnpj;
        const char *fone;
        const char *linha;
    };
    const Case cases[] = {
        {"12.345.678/0001-95", "(19) 3232-1000", "CNPJ: 12.345.678/0001-95    FONE: (19) 3232-1000"},
        {"", "", "CNPJ:                                     FONE: "},
        // 48 together: no filling; longer: one after the other.
        {"12.345.678/0001-95", "(19) 3232-1000 ramal", "CNPJ: 12.345.678/0001-95FONE: (19) 3232-1000 ramal"},
        {"12.345.678/0001-95", "(19) 3232-1000 ramal 22", "CNPJ: 12.345.678/0001-95FONE: (19) 3232-1000 ramal 22"},
    };
    for (const Case &c : cases) {
        const QString l = TReciboConta::LinhaCnpjFone(QString::fromUtf8(c.cnpj), QString::fromUtf8(c.fone));
        EXPECT_EQ(l.toStdString(), std::string(c.linha));
    }
    EXPECT_EQ(TReciboConta::LinhaCnpjFone(QStringLiteral("12.345.678/0001-95"), QStringLiteral("(19) 3232-1000"))
                  .size(),
              48);
}

TEST(ReciboConta, Pieces)
{
    EXPECT_TRUE(TReciboConta::Pedacos(QString(), 48).isEmpty());
    EXPECT_EQ(TReciboConta::Pedacos(QStringLiteral("abcdef"), 4), (QStringList{QStringLiteral("abcd"), QStringLiteral("ef")}));
    EXPECT_EQ(TReciboConta::Pedacos(QStringLiteral("ab\r\ncd\nef"), 48), QStringList{QStringLiteral("ab cd ef")});
}

TEST(ReciboConta, PartiesValueAndDate)
{
    TEmpresa e;
    e.RazaoSocial = QStringLiteral("LOJA");
    e.NomeFantasia = QStringLiteral("Fantasia");
    e.CNPJ = QStringLiteral("1");
    TDadosRecibo d;
    d.IdConta = 42;
    d.IdPessoa = 7;
    d.RazaoSocial = QStringLiteral("CLIENTE");
    d.CpfCnpj = QStringLiteral("2");
    d.TotalConta = Currency(105);
    d.DtVencimento = QDate(2026, 5, 10);
    d.Tipo = QStringLiteral("C");
    EXPECT_EQ(TReciboConta::Numero(d), QStringLiteral("0000042"));
    EXPECT_EQ(TReciboConta::Valor(d), Currency(105));
    EXPECT_EQ(TReciboConta::DataTexto(d), QStringLiteral("10/05/2026"));
    EXPECT_EQ(TReciboConta::Pagador(d, e).Nome, QStringLiteral("7 - CLIENTE"));
    EXPECT_EQ(TReciboConta::Pagador(d, e).NomeBobina, QStringLiteral("CLIENTE"));
    EXPECT_EQ(TReciboConta::Emitente(d, e).Nome, QStringLiteral("LOJA (Fantasia)"));
    EXPECT_EQ(TReciboConta::Emitente(d, e).Assinatura, QStringLiteral("LOJA"));
    d.ValBaixa = Currency(90);
    d.DtBaixa = QDateTime(QDate(2026, 5, 12), QTime(9, 0));
    EXPECT_EQ(TReciboConta::Valor(d), Currency(90));
    EXPECT_EQ(TReciboConta::DataTexto(d), QStringLiteral("12/05/2026"));
    d.Tipo = QStringLiteral("D");
    EXPECT_EQ(TReciboConta::Pagador(d, e).Nome, QStringLiteral("LOJA"));
    EXPECT_EQ(TReciboConta::Pagador(d, e).Documento, QStringLiteral("1"));
    EXPECT_EQ(TReciboConta::Emitente(d, e).Nome, QStringLiteral("7 - CLIENTE"));
    EXPECT_EQ(TReciboConta::Emitente(d, e).Assinatura, QStringLiteral("CLIENTE"));
    d.Itens = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    d.Historico = QStringLiteral("Venda 5");
    EXPECT_EQ(TReciboConta::ReferenteA(d), QStringLiteral("Venda 5  Itens: A; B."));
}

} // namespace

} // namespace Teste_UReciboConta
