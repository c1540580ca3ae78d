// The rules of the counter sale's close that need neither a screen nor a device: the coupon kind
// of the settings and after the print question, the fiscal limits at their edges, the header's
// customer snapshot with its checks, the authorised CF-e file of a key, and the cancellation
// reason's length.
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "sales/FechamentoVendaBalcao.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace FechamentoVendaBalcao;
using T = TTipoEmissaoDocumento;

TEST(FechamentoVendaBalcao, CouponKindFromTheSettingsAndAfterThePrintQuestion)
{
    EXPECT_EQ(T::dNaoFiscal, TipoConfigurado(false, false));
    EXPECT_EQ(T::CFe, TipoConfigurado(true, false));
    EXPECT_EQ(T::NFCe, TipoConfigurado(true, true));
    EXPECT_EQ(T::NFCe, TipoConfigurado(false, true));
    struct Case
    {
        T tipo;
        bool imprimir, mfe;
        T esperado;
    };
    const Case cases[] = {
        {T::NFCe, false, false, T::dNaoFiscal},
        {T::CFe, false, false, T::dNaoFiscal},
        {T::CFe, false, true, T::CFe},
        {T::NFCe, false, true, T::NFCe},
        {T::NFCe, true, false, T::NFCe},
        {T::CFe, true, false, T::CFe},
        {T::dNaoFiscal, false, false, T::dNaoFiscal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.tipo) * 100 + c.imprimir * 10 + c.mfe);
        EXPECT_EQ(c.esperado, TipoParaImpressao(c.tipo, c.imprimir, c.mfe));
    }
}

TEST(FechamentoVendaBalcao, FiscalLimitsAtTheirEdges)
{
    const Currency dezMil = Currency(10000);
    const Currency umCentavoAMais = dezMil + Currency::fromRaw(100);
    struct Case
    {
        Currency total;
        int cliente;
        bool sat, nfce;
        const char *inicio; // empty: allowed
    };
    const Case cases[] = {
        {dezMil, 0, false, true, ""},
        {umCentavoAMais, 0, false, true, "Segundo a Nota Técnica"},
        {umCentavoAMais, 50, false, true, ""},
        {dezMil, 0, true, false, "A Secretária  da Fazenda"},
        {dezMil, 50, true, false, "A Secretária  da Fazenda"},
        {dezMil - Currency::fromRaw(100), 0, true, false, ""},
        {umCentavoAMais, 0, false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total.toSql().toStdString() + " " + std::to_string(c.cliente));
        const QString m = LimiteFiscal(c.total, c.cliente, c.sat, c.nfce);
        if (*c.inicio == 0) {
            EXPECT_TRUE(m.isEmpty()) << m.toStdString();
        } else {
            EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.inicio))) << m.toStdString();
        }
    }
    EXPECT_EQ(4, LimiteFiscal(umCentavoAMais, 0, false, true).count(QLatin1Char('\r')) + 1);
    EXPECT_TRUE(
        LimiteFiscal(dezMil, 0, true, false).endsWith(QStringLiteral("Nota Fiscal Eletrônica - NF-e, modelo 55.")));
}

TEST(FechamentoVendaBalcao, CustomerSnapshotFromTheHeader)
{
    struct Case
    {
        TClienteDigitado digitado;
        TCampoCliente campo;
        const char *mensagem;
        const char *razao, *documento, *bairro;
    };
    const Case cases[] = {
        {{QStringLiteral("JOSE"), QStringLiteral("1234567890")},
         TCampoCliente::CpfCnpj,
         "CPF/CNPJ Inválido.",
         "",
         "",
         ""},
        {{QStringLiteral("JOSE"), QStringLiteral("123.456.789-09")},
         TCampoCliente::Nenhum,
         "",
         "JOSE",
         "12345678909",
         ""},
        {{QStringLiteral("LOJA"), QStringLiteral("12.abc.345/01de-35")},
         TCampoCliente::Nenhum,
         "",
         "LOJA",
         "12ABC34501DE35",
         ""},
        {{QStringLiteral("LOJA"), QStringLiteral("12ABC34501DE36")},
         TCampoCliente::CpfCnpj,
         "CPF/CNPJ Inválido.",
         "",
         "",
         ""},
        {{QString(), QStringLiteral("1234567890")}, TCampoCliente::Nenhum, "", "", "", ""},
        {{QStringLiteral("ANA"), QString(), true, QStringLiteral("C"), QStringLiteral("RUA A"), QStringLiteral("1")},
         TCampoCliente::Bairro,
         "Informe o bairro.",
         "",
         "",
         ""},
        {{QStringLiteral("ANA"), QString(), true, QStringLiteral("CENTRO"), QStringLiteral("R"), QStringLiteral("1")},
         TCampoCliente::Logradouro,
         "Informe o logradouro.",
         "",
         "",
         ""},
        {{QStringLiteral("ANA"), QString(), true, QStringLiteral("CENTRO"), QStringLiteral("RUA A"), QString()},
         TCampoCliente::Numero,
         "Informe o número.",
         "",
         "",
         ""},
        {{QStringLiteral("ANA"), QString(), true, QStringLiteral("CENTRO"), QStringLiteral("RUA A"),
          QStringLiteral("7")},
         TCampoCliente::Nenhum,
         "",
         "ANA",
         "",
         "CENTRO"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.digitado.Nome.toStdString() + " " + c.digitado.CpfCnpj.toStdString());
        TVendaDto venda;
        venda.Cliente = std::make_unique<TPessoaDto>(nullptr);
        const TErroCliente e = AplicarCliente(venda, c.digitado);
        EXPECT_EQ(c.campo, e.Campo);
        EXPECT_EQ(QString::fromUtf8(c.mensagem), e.Mensagem);
        EXPECT_EQ(QString::fromUtf8(c.razao), venda.Cliente->Razaosocial);
        EXPECT_EQ(QString::fromUtf8(c.documento), venda.Cliente->Cpfcnpj);
        EXPECT_EQ(QString::fromUtf8(c.bairro), venda.Cliente->Bairro);
    }
}

TEST(FechamentoVendaBalcao, AuthorisedCFeFileOfAKeyAndTheReasonsLength)
{
    const QString chave = QStringLiteral("35240112345678000195590000001230000012345678");
    ASSERT_EQ(44, chave.size());
    const TReturnString ok = CaminhoCFe(QStringLiteral("C:\\SAT\\XML"), QStringLiteral("202401"), chave);
    ASSERT_FALSE(ok.HasError) << ok.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("C:/SAT/XML/CF-e/Aut/202401/") + chave + QStringLiteral("-cfe.xml"), ok.Value);
    EXPECT_FALSE(CaminhoCFe(QStringLiteral("/sat"), QStringLiteral("202401"), QStringLiteral("CFe") + chave).HasError);
    struct Case
    {
        QString mes, chave;
    };
    const Case recusados[] = {
        {QStringLiteral("202401"), chave.left(43)},
        {QStringLiteral("202401"), QStringLiteral("../../../../etc/passwd") + QString(22, QLatin1Char('0'))},
        {QStringLiteral("202401"), chave.left(43) + QLatin1Char('A')},
        {QStringLiteral("202401"), QStringLiteral("NFe") + chave},
        {QStringLiteral("2024-1"), chave},
        {QStringLiteral("../../"), chave},
        {QStringLiteral("2024011"), chave},
    };
    for (const Case &c : recusados) {
        SCOPED_TRACE(c.mes.toStdString() + " " + c.chave.toStdString());
        EXPECT_TRUE(CaminhoCFe(QStringLiteral("/sat"), c.mes, c.chave).HasError);
    }
    EXPECT_FALSE(MotivoValido(QStringLiteral("  12345678901234  ")));
    EXPECT_TRUE(MotivoValido(QStringLiteral("123456789012345")));
}
