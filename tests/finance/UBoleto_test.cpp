// The FEBRABAN barcode and digitable line and each bank's nosso número, check digit and free
// field. The expected codes were worked out by hand (and checked with a separate script) from
// the banks' published rules, for titles due 16/03/2026 (factor 1387) of 150,00.
#include "core/Currency.h"
#include "core/Exception.h"
#include "finance/UBoleto.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace Teste_UBoleto {

namespace {

TTituloBoleto Titulo(const QString &nossoNumero, const QString &carteira)
{
    TTituloBoleto t;
    t.NossoNumero = nossoNumero;
    t.NumeroDocumento = nossoNumero;
    t.Carteira = carteira;
    t.Vencimento = QDate(2026, 3, 16);
    t.DataDocumento = QDate(2026, 2, 10);
    t.ValorDocumento = Currency(150);
    return t;
}

TCedenteBoleto Cedente(const QString &agencia, const QString &agDv, const QString &conta, const QString &codigo,
                       const QString &convenio)
{
    TCedenteBoleto c;
    c.Agencia = agencia;
    c.AgenciaDigito = agDv;
    c.Conta = conta;
    c.ContaDigito = QStringLiteral("0");
    c.CodigoCedente = codigo;
    c.Convenio = convenio;
    c.Modalidade = QStringLiteral("019");
    return c;
}

TEST(Febraban, Modulos)
{
    EXPECT_EQ(Febraban::Modulo10(QStringLiteral("001900000")), 9);
    EXPECT_EQ(Febraban::Modulo10(QStringLiteral("0123456700")), 4);
    EXPECT_EQ(Febraban::Modulo10(QStringLiteral("0")), 0);
    EXPECT_EQ(Febraban::Resto11(QStringLiteral("748")), 1);
}

TEST(Febraban, FatorDeVencimentoReiniciaEm22DeFevereiroDe2025)
{
    struct Case
    {
        QDate dia;
        int fator;
    };
    const Case cases[] = {
        {QDate(1997, 10, 7), 0},     {QDate(2000, 7, 3), 1000},  {QDate(2025, 2, 20), 9998},
        {QDate(2025, 2, 21), 9999},  {QDate(2025, 2, 22), 1000}, {QDate(2025, 2, 23), 1001},
        {QDate(2026, 3, 16), 1387},  {QDate(2049, 10, 13), 9999}, {QDate(2049, 10, 14), 1000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Febraban::FatorVencimento(c.dia), c.fator) << c.dia.toString().toStdString();
    }
    EXPECT_THROW(Febraban::FatorVencimento(QDate(1997, 10, 6)), Exception);
    EXPECT_THROW(Febraban::FatorVencimento(QDate()), Exception);
}

TEST(Febraban, LimitesDoValor)
{
    EXPECT_EQ(Febraban::ValorCodigoBarras(Currency()), QStringLiteral("0000000000"));
    EXPECT_EQ(Febraban::ValorCodigoBarras(Currency::fromSql(QStringLiteral("0.01"))), QStringLiteral("0000000001"));
    EXPECT_EQ(Febraban::ValorCodigoBarras(Currency::fromSql(QStringLiteral("99999999.99"))),
              QStringLiteral("9999999999"));
    EXPECT_THROW(Febraban::ValorCodigoBarras(Currency::fromSql(QStringLiteral("100000000.00"))), Exception);
    EXPECT_THROW(Febraban::ValorCodigoBarras(Currency::fromSql(QStringLiteral("-0.01"))), Exception);
}

// The general digit: remainders 0 and 1 (11 and 10) give 1, as does an 11 - remainder of 0.
TEST(Febraban, DigitoGeralECampos)
{
    const QString livre = QStringLiteral("0000001234567000000004217");
    struct Case
    {
        QDate dia;
        const char *valor;
        const char *barras;
        const char *linha;
    };
    const Case cases[] = {
        {QDate(2026, 3, 16), "150.00", "00199138700000150000000001234567000000004217",
         "00190.00009 01234.567004 00000.042176 9 13870000015000"},
        {QDate(2026, 3, 16), "150.03", "00191138700000150030000001234567000000004217",
         "00190.00009 01234.567004 00000.042176 1 13870000015003"},
        {QDate(2026, 3, 16), "150.07", "00191138700000150070000001234567000000004217",
         "00190.00009 01234.567004 00000.042176 1 13870000015007"},
        {QDate(2025, 2, 21), "150.00", "00198999900000150000000001234567000000004217",
         "00190.00009 01234.567004 00000.042176 8 99990000015000"},
        {QDate(2025, 2, 22), "150.00", "00193100000000150000000001234567000000004217",
         "00190.00009 01234.567004 00000.042176 3 10000000015000"},
        {QDate(2026, 3, 16), "99999999.99", "00195138799999999990000001234567000000004217", nullptr},
    };
    for (const Case &c : cases) {
        const QString cb =
            Febraban::CodigoBarras(QStringLiteral("001"), c.dia, Currency::fromSql(QLatin1String(c.valor)), livre);
        EXPECT_EQ(cb, QLatin1String(c.barras)) << c.valor;
        EXPECT_EQ(cb.size(), 44);
        if (c.linha) {
            EXPECT_EQ(Febraban::LinhaDigitavelFormatada(cb), QLatin1String(c.linha));
            EXPECT_EQ(Febraban::LinhaDigitavel(cb), QString(QLatin1String(c.linha)).remove(QLatin1Char('.')).remove(QLatin1Char(' ')));
        }
    }
    EXPECT_THROW(Febraban::CodigoBarras(QStringLiteral("001"), QDate(2026, 3, 16), Currency(1), QStringLiteral("123")),
                 Exception);
}

TEST(BancosBoleto, NossoNumeroCampoLivreELinha)
{
    struct Case
    {
        const char *nome;
        TTipoCobranca tipo;
        TCedenteBoleto cedente;
        const char *nossoNumero;
        const char *carteira;
        const char *nn;
        const char *dv;
        const char *livre;
        const char *linha;
    };
    const Case cases[] = {
        {"BB convênio 7", cobBancoDoBrasil, Cedente("1234", "5", "56789", "", "1234567"), "42", "17",
         "12345670000000042", "", "0000001234567000000004217", "00190.00009 01234.567004 00000.042176 9 13870000015000"},
        {"BB convênio 6", cobBancoDoBrasil, Cedente("1234", "5", "56789", "", "123456"), "42", "18", "12345600042", "4",
         "1234560004212340005678918", "00191.23454 60004.212340 00056.789183 8 13870000015000"},
        {"BB convênio 4", cobBancoDoBrasil, Cedente("1234", "5", "56789", "", "1234"), "42", "18", "12340000042", "9",
         "1234000004212340005678918", "00191.23405 00004.212346 00056.789183 2 13870000015000"},
        {"BB dígito X", cobBancoDoBrasil, Cedente("1234", "5", "56789", "", "123456"), "5", "18", "12345600005", "X",
         nullptr, nullptr},
        {"Santander", cobSantander, Cedente("1234", "5", "56789", "1234567", ""), "42", "101", "000000000042", "6",
         "9123456700000000004260101", "03399.12347 56700.000005 00042.601013 4 13870000015000"},
        {"Santander resto 10", cobSantander, Cedente("1234", "5", "56789", "1234567", ""), "5", "101", "000000000005",
         "1", nullptr, nullptr},
        {"Santander resto 1", cobSantander, Cedente("1234", "5", "56789", "1234567", ""), "6", "101", "000000000006",
         "0", nullptr, nullptr},
        {"Santander resto 0", cobSantander, Cedente("1234", "5", "56789", "1234567", ""), "14", "101", "000000000014",
         "0", nullptr, nullptr},
        {"Caixa SIGCB", cobCaixaEconomica, Cedente("1234", "5", "56789", "123456", ""), "42", "", "14000000000000042",
         "1", "1234560000100040000000420", "10491.23456 60000.100044 00000.004200 9 13870000015000"},
        {"Caixa dígito 0", cobCaixaEconomica, Cedente("1234", "5", "56789", "123456", ""), "3", "", "14000000000000003",
         "0", nullptr, nullptr},
        {"Bradesco", cobBradesco, Cedente("1234", "5", "12345", "", ""), "42", "09", "00000000042", "9",
         "1234090000000004200123450", "23791.23405 90000.000001 42001.234501 3 13870000015000"},
        {"Bradesco resto 1", cobBradesco, Cedente("1234", "5", "12345", "", ""), "2", "09", "00000000002", "P",
         "1234090000000000200123450", nullptr},
        {"Bradesco resto 0", cobBradesco, Cedente("1234", "5", "12345", "", ""), "7", "09", "00000000007", "0",
         "1234090000000000700123450", nullptr},
        {"Itaú", cobItau, Cedente("1234", "", "12345", "", ""), "42", "109", "00000042", "4",
         "1090000004241234123451000", "34191.09008 00004.241238 41234.510000 4 13870000015000"},
        {"Itaú carteira 126", cobItau, Cedente("1234", "", "12345", "", ""), "42", "126", "00000042", "5",
         "1260000004251234123451000", "34191.26002 00004.251237 41234.510000 3 13870000015000"},
        {"Sicredi", cobSicred, Cedente("0710", "07", "12345", "12345", ""), "42", "1", "26200042", "2",
         "1126200042207100712345102", "74891.12628 00042.207100 07123.451028 1 13870000015000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const auto banco = CriarBancoBoleto(c.tipo);
        TTituloBoleto t = Titulo(QLatin1String(c.nossoNumero), QLatin1String(c.carteira));
        t.DataDocumento = QDate(2026, 2, 10);
        EXPECT_EQ(banco->NossoNumero(c.cedente, t), QLatin1String(c.nn));
        EXPECT_EQ(banco->DigitoNossoNumero(c.cedente, t), QLatin1String(c.dv));
        if (c.livre) {
            EXPECT_EQ(banco->CampoLivre(c.cedente, t), QLatin1String(c.livre));
        }
        if (c.linha) {
            EXPECT_EQ(Febraban::LinhaDigitavelFormatada(banco->CodigoBarras(c.cedente, t)), QLatin1String(c.linha));
            EXPECT_NO_THROW(banco->Validar(c.cedente, t));
        }
    }
}

TEST(BancosBoleto, NomesNumerosELeiautes)
{
    struct Case
    {
        TTipoCobranca tipo;
        const char *numero;
        const char *nome;
        TLayoutRemessa layout;
    };
    const Case cases[] = {
        {cobBancoDoBrasil, "001-9", "Banco do Brasil", c400}, {cobSantander, "033-7", "Santander", c400},
        {cobCaixaEconomica, "104-0", "Caixa Econômica Federal", c240}, {cobBradesco, "237-2", "Bradesco", c400},
        {cobItau, "341-7", "Banco Itaú", c400},           {cobSicred, "748-X", "Sicredi", c400},
    };
    for (const Case &c : cases) {
        const auto b = CriarBancoBoleto(c.tipo);
        EXPECT_EQ(b->Tipo(), c.tipo);
        EXPECT_EQ(b->NumeroComDigito(), QLatin1String(c.numero));
        EXPECT_EQ(b->Nome(), QString::fromUtf8(c.nome));
        EXPECT_EQ(b->LayoutRemessa(), c.layout);
    }
}

// What a bank's layout cannot take is refused with the user's message.
TEST(BancosBoleto, Recusas)
{
    const TCedenteBoleto c = Cedente("1234", "5", "12345", "123456", "1234567");
    struct Case
    {
        TTipoCobranca tipo;
        const char *nossoNumero;
        const char *mensagem;
    };
    const Case cases[] = {
        {cobBancoDoNordeste, "1", "O boleto não pode ser gerado pois o leiaute de boleto do Banco do Nordeste não está disponível."},
        {cobHSBC, "1", "O boleto não pode ser gerado pois o leiaute de boleto do HSBC não está disponível."},
        {cobCaixaSicob, "1",
         "O boleto não pode ser gerado pois o leiaute de boleto do Caixa Econômica Federal (SICOB) não está disponível."},
        {cobNenhum, "1", "O boleto não pode ser gerado pois o banco da conta não tem leiaute de boleto."},
        {cobBradesco, "123456789012", "Nosso número '123456789012' maior que o permitido pelo Bradesco (11 dígitos)."},
        {cobItau, "123456789", "Nosso número '123456789' maior que o permitido pelo Banco Itaú (8 dígitos)."},
        {cobSantander, "12345678", "Nosso número '12345678' maior que o permitido pelo Santander (7 dígitos)."},
        {cobSicred, "123456", "Nosso número '123456' maior que o permitido pelo Sicredi (5 dígitos)."},
        {cobBancoDoBrasil, "12345678901", "Nosso número '12345678901' maior que o permitido pelo Banco do Brasil (10 dígitos)."},
    };
    for (const Case &k : cases) {
        const auto b = CriarBancoBoleto(k.tipo);
        TCedenteBoleto ced = c;
        if (k.tipo == cobSicred) {
            ced.AgenciaDigito = QStringLiteral("07");
            ced.CodigoCedente = QStringLiteral("12345");
        }
        try {
            b->Validar(ced, Titulo(QLatin1String(k.nossoNumero), QStringLiteral("09")));
            ADD_FAILURE() << "accepted " << k.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(k.mensagem));
        }
    }
    TCedenteBoleto semConvenio = c;
    semConvenio.Convenio = QStringLiteral("12345");
    EXPECT_THROW(CriarBancoBoleto(cobBancoDoBrasil)->Validar(semConvenio, Titulo(QStringLiteral("1"), QStringLiteral("17"))),
                 Exception);
}

TEST(BancosBoleto, InscricaoELinhaCnab)
{
    EXPECT_EQ(InscricaoBoleto(QStringLiteral("12.abc.345/01de-35")), QStringLiteral("12ABC34501DE35"));
    EXPECT_EQ(InscricaoBoleto(QStringLiteral("123.456.789-09")), QStringLiteral("12345678909"));
    TLinhaCnab l(20);
    l.N(1, 3, 7).A(4, 9, QStringLiteral("ação")).V(10, 15, Currency::fromSql(QStringLiteral("0.495"))).I(16, 20, QStringLiteral("1a-2"));
    EXPECT_EQ(l.Texto(), QStringLiteral("007ACAO  000050001A2"));
    TLinhaCnab fora(10);
    EXPECT_THROW(fora.N(2, 3, 1), Exception);
    TLinhaCnab cheio(4);
    EXPECT_THROW(cheio.N(1, 2, 123), Exception);
    TLinhaCnab curta(4);
    curta.N(1, 2, 1);
    EXPECT_THROW(curta.Texto(), Exception);
}

// A text field holds what TextoCnab gives, cut or padded to the field, on the plain ASCII path as
// on the accented one; a date field what the date formatter gives, in every format and year.
TEST(BancosBoleto, CamposDeTextoEDataComoOsConversores)
{
    const char16_t controle[] = {u'a', 0x01, u'b', 0x7f, u'~', 0};
    const QString textos[] = {
        QString(),
        QStringLiteral("rua das flores 10"),
        QStringLiteral("Av. Brasil, 1.500 - apto {3}"),
        QString::fromUtf16(controle),
        QStringLiteral("  borda  "),
        QStringLiteral("Praça da Sé"),
        QStringLiteral("JOÃO D'ÁVILA çÇ ñ"),
        QStringLiteral("um texto bem mais longo que o campo inteiro"),
    };
    for (const QString &t : textos) {
        SCOPED_TRACE(t.toStdString());
        for (const int n : {1, 8, 40}) {
            TLinhaCnab l(n);
            l.A(1, n, t);
            EXPECT_EQ(l.Texto(), TextoCnab(t).left(n).leftJustified(n, QLatin1Char(' ')));
        }
    }
    const QDate datas[] = {QDate(2026, 3, 2), QDate(1999, 12, 31), QDate(2005, 1, 9), QDate(999, 5, 6),
                           QDate(10000, 1, 1)};
    for (const QDate &d : datas) {
        for (const char *f : {"ddMMyy", "ddMMyyyy", "yyyyMMdd"}) {
            SCOPED_TRACE(d.toString(Qt::ISODate).toStdString() + " " + f);
            const QString esperado = d.toString(QLatin1String(f));
            const int n = int(esperado.size());
            TLinhaCnab l(n);
            bool recusado = false;
            try {
                l.D(1, n, d, f);
            } catch (const Exception &) {
                recusado = true;
            }
            // The formatter writes a minus or more digits for years it cannot fit: refused.
            const bool digitos = std::all_of(esperado.cbegin(), esperado.cend(), [](QChar c) { return c.isDigit(); });
            EXPECT_EQ(recusado, !digitos);
            if (!recusado) {
                EXPECT_EQ(l.Texto(), esperado);
            }
        }
    }
    TLinhaCnab invalida(6);
    invalida.D(1, 6, QDate(), "ddMMyy");
    EXPECT_EQ(invalida.Texto(), QStringLiteral("000000"));
}

} // namespace

} // namespace Teste_UBoleto
