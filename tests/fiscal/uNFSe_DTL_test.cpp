// The service-invoice line records: the batch's RPS and header lines as written, the return and
// authorisation lines as read, and each setter's cleaning and refusal (a refused value leaves the
// one before it).
#include "core/Exception.h"
#include "core/uObjList.h"
#include "fiscal/uNFSe_DTL.h"

#include <gtest/gtest.h>

namespace Teste_uNFSe_DTL {

namespace {

Currency M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

QString U(const char *texto)
{
    return QString::fromUtf8(texto);
}

// The message of the refusal, or empty when the call went through.
template <class F> QString Recusa(F &&f)
{
    try {
        f();
    } catch (const EParamError &e) {
        return e.message();
    }
    return QString();
}

void PreencherTomador(TTomadorDTL &t)
{
    t.SetCpfCnpj(QStringLiteral("529.982.247-25"));
    t.SetNome(U("José da Silva"));
    t.SetLogradouro(U("Rua São João"));
    t.SetNumero(QStringLiteral("12A"));
    t.SetComplemento(QStringLiteral("SALA 2"));
    t.SetBairro(U("Centro Histórico"));
    t.SetCEP(QStringLiteral("01310-100"));
    t.SetCidade(QStringLiteral("3550308"));
    t.SetUF(QStringLiteral("35"));
    t.SetTelefone(QStringLiteral("(11)3333-4444"));
    t.SetEMail(QStringLiteral("jose@example.com"));
}

void PreencherRps(TRpsDTL &r)
{
    r.SetAliquotaSN(M("2.5"));
    r.SetInsentivoCultural(false);
    r.SetINSS(M("0"));
    r.SetCNAE(QStringLiteral("9609-2/08"));
    r.SetNFSeCodVer(QStringLiteral("AB12CD34"));
    r.SetCOFINS(M("7.6"));
    r.SetCSLL(M("1"));
    r.SetDataEmissao(QDate(2026, 3, 5));
    r.SetDeducoes(M("0"));
    r.SetDescontoCondicional(M("0"));
    r.SetDescontoIncondicional(M("10"));
    r.SetIRRF(M("0"));
    r.SetISSRetido(true);
    r.SetCidade(QStringLiteral("3550308"));
    r.SetLogradouro(QStringLiteral("AV PAULISTA 1000"));
    r.SetCodigoUF(QStringLiteral("35"));
    r.SetMotivoCancelamento(QString());
    r.SetNaturezaOperacao(TTributacao::tNoMunicipio);
    r.SetSimplesNacional(true);
    r.SetObservacao(QStringLiteral("SEM OBS"));
    r.SetOutrasRetencoes(M("0"));
    r.SetPIS(M("1.65"));
    r.SetRegimeTributacao(TRegimeTributacao::rtMEI);
    r.SetRPSNumero(17);
    r.SetServicoCodigo(QStringLiteral("14.01"));
    r.SetDescricao(U("Banho e tosa"));
    r.SetQuantidade(2);
    r.SetValorUnitario(M("1234.5"));
    PreencherTomador(r.Tomador());
}

TEST(NfseLinhas, RpsLineHeaderAndCancellation)
{
    TRpsDTL r;
    PreencherRps(r);
    EXPECT_EQ(QStringLiteral("N|17|AB12CD34|2026-03-05|52998224725|Jose da Silva||Rua Sao Joao|12A|SALA 2|"
                             "Centro Historico|01310100|3550308|35|1133334444|jose@example.com|9609208|1401|2|"
                             "1234.50|Banho e tosa|AV PAULISTA 1000|3550308|35|1.65|7.60|0.00|0.00|1.00|0.00|10.00|"
                             "0.00|0.00|1|1|7|1|2|2.50|SEM OBS"),
              r.ToString());
    EXPECT_EQ(40, r.ToString().split(QLatin1Char('|')).size());

    r.SetMotivoCancelamento(U("Serviço não prestado"));
    r.SetCancelado(true);
    EXPECT_EQ(QStringLiteral("C|17|AB12CD34|2026-03-05|Servico nao prestado"), r.ToString());

    TEnvioDTL a;
    a.SetVersao(QStringLiteral(" 1.0.0 "));
    a.SetDataInicio(QDate(2026, 3, 1));
    a.SetDataFim(QDate(2026, 3, 31));
    a.SetQuantidade(11);
    a.SetProcessamento(TTipoProcessamento::tpProducao);
    EXPECT_EQ(QStringLiteral("A|1.0.0|2026-03-01|2026-03-31|11|P"), a.ToString());
    a.SetProcessamento(TTipoProcessamento::tpHomologacao);
    EXPECT_EQ(TTipoProcessamento::tpHomologacao, a.Processamento());
    EXPECT_EQ(QStringLiteral("A|1.0.0|2026-03-01|2026-03-31|11|H"), a.ToString());
    EXPECT_EQ(U("Data inicial inválida"), Recusa([&] { a.SetDataInicio(QDate()); }));
    EXPECT_EQ(QDate(2026, 3, 1), a.DataInicio());
}

// A separator or a line break typed into a text would shift every later field of the line.
TEST(NfseLinhas, SeparatorsInTextsBecomeBlanks)
{
    TRpsDTL r;
    PreencherRps(r);
    r.Tomador().SetNome(QStringLiteral("ANA|PET\r\nSHOP"));
    r.Tomador().SetBairro(QStringLiteral("VILA|NOVA"));
    r.SetDescricao(QStringLiteral("BANHO\nTOSA"));
    r.SetObservacao(QStringLiteral("linha 1\r\nlinha 2|fim"));
    r.SetLogradouro(QStringLiteral("RUA|A"));
    const QStringList campos = r.ToString().split(QLatin1Char('|'));
    ASSERT_EQ(40, campos.size());
    EXPECT_EQ(QStringLiteral("ANA PET  SHOP"), campos[5]);
    EXPECT_EQ(QStringLiteral("VILA NOVA"), campos[10]);
    EXPECT_EQ(QStringLiteral("BANHO TOSA"), campos[20]);
    EXPECT_EQ(QStringLiteral("RUA A"), campos[21]);
    EXPECT_EQ(QStringLiteral("linha 1  linha 2 fim"), campos[39]);
}

TEST(NfseLinhas, TakerSetters)
{
    using Set = void (TTomadorDTL::*)(const QString &);
    using Get = QString (TTomadorDTL::*)() const;
    struct Case
    {
        Set set;
        Get get;
        const char *entrada;
        const char *guardado; // what the property holds afterwards (the earlier value on a refusal)
        const char *erro;
    };
    const QString longo61 = QString(61, QLatin1Char('x'));
    const Case cases[] = {
        {&TTomadorDTL::SetCpfCnpj, &TTomadorDTL::CpfCnpj, " 529.982.247-25 ", "52998224725", ""},
        {&TTomadorDTL::SetCpfCnpj, &TTomadorDTL::CpfCnpj, "529.982.247-24", "52998224725", "CPF inválido"},
        {&TTomadorDTL::SetCpfCnpj, &TTomadorDTL::CpfCnpj, "529982247250", "52998224725",
         "Tamanho inválido do CPF/CNPF"},
        {&TTomadorDTL::SetCpfCnpj, &TTomadorDTL::CpfCnpj, "5299822472", "52998224725", "Tamanho inválido do CPF/CNPF"},
        {&TTomadorDTL::SetCpfCnpj, &TTomadorDTL::CpfCnpj, "1122233300018", "52998224725",
         "Tamanho inválido do CPF/CNPF"},
        {&TTomadorDTL::SetCpfCnpj, &TTomadorDTL::CpfCnpj, "", "52998224725", "Tamanho inválido do CPF/CNPF"},
        {&TTomadorDTL::SetCpfCnpj, &TTomadorDTL::CpfCnpj, "11.222.333/0001-81", "11222333000181", ""},
        {&TTomadorDTL::SetCpfCnpj, &TTomadorDTL::CpfCnpj, "11.222.333/0001-82", "11222333000181", "CNPJ inválido"},
        {&TTomadorDTL::SetCpfCnpj, &TTomadorDTL::CpfCnpj, "11111111111111", "11222333000181", "CNPJ inválido"},
        // The alphanumeric CNPJ, kept in capitals.
        {&TTomadorDTL::SetCpfCnpj, &TTomadorDTL::CpfCnpj, "12.abc.345/01de-35", "12ABC34501DE35", ""},
        {&TTomadorDTL::SetCpfCnpj, &TTomadorDTL::CpfCnpj, "12ABC34501DE36", "12ABC34501DE35", "CNPJ inválido"},
        {&TTomadorDTL::SetNome, &TTomadorDTL::Nome, "  Conceição Ávila ", "Conceicao Avila", ""},
        {&TTomadorDTL::SetInscricaoMuni, &TTomadorDTL::InscricaoMuni, "12.345", "12345", ""},
        {&TTomadorDTL::SetInscricaoMuni, &TTomadorDTL::InscricaoMuni, "123456", "12345",
         "Tamanho inválido da inscrição municipal"},
        {&TTomadorDTL::SetNumero, &TTomadorDTL::Numero, "123456789012345678901", "", "Tamanho inválido do número"},
        {&TTomadorDTL::SetNumero, &TTomadorDTL::Numero, " S/N ", "S/N", ""},
        {&TTomadorDTL::SetCEP, &TTomadorDTL::CEP, "01310-100", "01310100", ""},
        {&TTomadorDTL::SetCEP, &TTomadorDTL::CEP, "1310-100", "01310100", "Tamanho inválido do CEP"},
        {&TTomadorDTL::SetCidade, &TTomadorDTL::Cidade, "3550308", "3550308", ""},
        {&TTomadorDTL::SetCidade, &TTomadorDTL::Cidade, "355030", "3550308", "Tamanho inválido do código da cidade"},
        {&TTomadorDTL::SetUF, &TTomadorDTL::UF, "3", "", "Tamanho inválido do código da UF"},
        {&TTomadorDTL::SetUF, &TTomadorDTL::UF, "35", "35", ""},
        {&TTomadorDTL::SetTelefone, &TTomadorDTL::Telefone, "(11) 3333-4444", "", "Tamanho inválido do telefone"},
        {&TTomadorDTL::SetTelefone, &TTomadorDTL::Telefone, "(11)3333-4444", "1133334444", ""},
        {&TTomadorDTL::SetEMail, &TTomadorDTL::EMail, "", "", ""},
        {&TTomadorDTL::SetEMail, &TTomadorDTL::EMail, "a@b.com", "a@b.com", ""},
        {&TTomadorDTL::SetEMail, &TTomadorDTL::EMail, "a@bcom", "a@b.com", "E-mail inválido"},
        {&TTomadorDTL::SetEMail, &TTomadorDTL::EMail, "ab.com", "a@b.com", "E-mail inválido"},
    };
    TTomadorDTL t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(U(c.erro), Recusa([&] { (t.*c.set)(U(c.entrada)); }));
        EXPECT_EQ(U(c.guardado), (t.*c.get)());
    }

    // Cut, not refused.
    t.SetBairro(U("Jardim ") + longo61);
    EXPECT_EQ(60, t.Bairro().size());
    t.SetComplemento(longo61);
    EXPECT_EQ(QString(60, QLatin1Char('x')), t.Complemento());
    t.SetNome(QStringLiteral("ANA"));
    EXPECT_EQ(U("Tamanho inválido do Nome"), Recusa([&] { t.SetNome(QString(101, QLatin1Char('n'))); }));
    EXPECT_EQ(QStringLiteral("ANA"), t.Nome());
    EXPECT_EQ(U("Tamanho inválido do logradouro"), Recusa([&] { t.SetLogradouro(QString(256, QLatin1Char('r'))); }));
}

TEST(NfseLinhas, ServiceSetters)
{
    using Set = void (TRpsDTL::*)(const QString &);
    using Get = QString (TRpsDTL::*)() const;
    struct Case
    {
        Set set;
        Get get;
        const char *entrada;
        const char *guardado;
        const char *erro;
    };
    const Case cases[] = {
        {&TRpsDTL::SetCNAE, &TRpsDTL::CNAE, "9609-2/08", "9609208", ""},
        {&TRpsDTL::SetCNAE, &TRpsDTL::CNAE, "47.51-2", "9609208", "Tamanho inválido do CNAE"},
        {&TRpsDTL::SetCNAE, &TRpsDTL::CNAE, "475120", "0475120", ""},
        {&TRpsDTL::SetCNAE, &TRpsDTL::CNAE, "47512", "0475120", "Tamanho inválido do CNAE"},
        {&TRpsDTL::SetCNAE, &TRpsDTL::CNAE, "9609-2/081", "0475120", "Tamanho inválido do CNAE"},
        {&TRpsDTL::SetServicoCodigo, &TRpsDTL::ServicoCodigo, "14.01", "1401", ""},
        {&TRpsDTL::SetServicoCodigo, &TRpsDTL::ServicoCodigo, "1.05", "105", ""},
        {&TRpsDTL::SetServicoCodigo, &TRpsDTL::ServicoCodigo, "101.05", "105", "Tamanho inválido do código de serviço"},
        {&TRpsDTL::SetServicoCodigo, &TRpsDTL::ServicoCodigo, "1.5", "105", "Tamanho inválido do código de serviço"},
        {&TRpsDTL::SetNFSeCodVer, &TRpsDTL::NFSeCodVer, "AB12-CD34", "AB12CD34", ""},
        {&TRpsDTL::SetNFSeCodVer, &TRpsDTL::NFSeCodVer, "AB12CD3", "AB12CD34",
         "Tamanho inválido do código de verificação"},
        {&TRpsDTL::SetCidade, &TRpsDTL::Cidade, "35503080", "", "Tamanho inválido do código da cidade"},
        {&TRpsDTL::SetCodigoUF, &TRpsDTL::CodigoUF, "SP ", "SP", ""},
        {&TRpsDTL::SetCodigoUF, &TRpsDTL::CodigoUF, "S", "SP",
         "Tamanho inválido do código da UF de prestação do serviço"},
        {&TRpsDTL::SetDescricao, &TRpsDTL::Descricao, "Vacinação", "Vacinacao", ""},
        {&TRpsDTL::SetMotivoCancelamento, &TRpsDTL::MotivoCancelamento, "Duplicação", "Duplicacao", ""},
    };
    TRpsDTL r;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(U(c.erro), Recusa([&] { (r.*c.set)(U(c.entrada)); }));
        EXPECT_EQ(U(c.guardado), (r.*c.get)());
    }
    EXPECT_EQ(U("Tamanho inválido da descrição do serviço"), Recusa([&] { r.SetDescricao(QString(1001, 'd')); }));
    EXPECT_EQ(U("Tamanho inválido da observação"), Recusa([&] { r.SetObservacao(QString(1001, 'o')); }));
    EXPECT_EQ(U("Tamanho inválido do Endereço de prestação do serviço"),
              Recusa([&] { r.SetLogradouro(QString(256, 'e')); }));
    EXPECT_EQ(U("Tamanho inválido do motivo do cancelamento"),
              Recusa([&] { r.SetMotivoCancelamento(QString(256, 'm')); }));
    EXPECT_EQ(QStringLiteral("Duplicacao"), r.MotivoCancelamento());

    r.SetQuantidade(3);
    EXPECT_EQ(U("A quantidade deve ser maior que zero"), Recusa([&] { r.SetQuantidade(0); }));
    EXPECT_EQ(3, r.Quantidade());
    r.SetValorUnitario(M("9.99"));
    EXPECT_EQ(U("O valor unitário deve ser maior que zero"), Recusa([&] { r.SetValorUnitario(Currency()); }));
    EXPECT_EQ(M("9.99"), r.ValorUnitario());
    r.SetDataEmissao(QDate(2026, 2, 28));
    EXPECT_EQ(U("Data de emissão inválida"), Recusa([&] { r.SetDataEmissao(QDate(2026, 2, 30)); }));
    EXPECT_EQ(QDate(2026, 2, 28), r.DataEmissao());
    r.SetRegimeTributacao(TRegimeTributacao::rtEstimativa);
    EXPECT_EQ(TRegimeTributacao::rtEstimativa, r.RegimeTributacao());
}

TEST(NfseLinhas, AmountsTwoDecimalsAndNeverNegative)
{
    using Set = void (TRpsDTL::*)(Currency);
    using Get = Currency (TRpsDTL::*)() const;
    struct Case
    {
        Set set;
        Get get;
        const char *erro;
    };
    const Case cases[] = {
        {&TRpsDTL::SetPIS, &TRpsDTL::PIS, "O PIS deve ser maior ou igual a zero"},
        {&TRpsDTL::SetCOFINS, &TRpsDTL::COFINS, "O COFINS deve ser maior ou igual a zero"},
        {&TRpsDTL::SetIRRF, &TRpsDTL::IRRF, "O IRRF deve ser maior ou igual a zero"},
        {&TRpsDTL::SetCSLL, &TRpsDTL::CSLL, "O CSLL deve ser maior ou igual a zero"},
        {&TRpsDTL::SetINSS, &TRpsDTL::INSS, "O INSS deve ser maior ou igual a zero"},
        {&TRpsDTL::SetDescontoCondicional, &TRpsDTL::DescontoCondicional,
         "O desconto condicional deve ser maior ou igual a zero"},
        {&TRpsDTL::SetDescontoIncondicional, &TRpsDTL::DescontoIncondicional,
         "O desconto incondicional deve ser maior ou igual a zero"},
        {&TRpsDTL::SetOutrasRetencoes, &TRpsDTL::OutrasRetencoes,
         "O valor de Outras Retençoes deve ser maior ou igual a zero"},
        {&TRpsDTL::SetDeducoes, &TRpsDTL::Deducoes, "A Dedução permitida deve ser maior ou igual a zero"},
        {&TRpsDTL::SetAliquotaSN, &TRpsDTL::AliquotaSN,
         "A aliquota do simplies nacional deve ser maior ou igual a zero"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.erro);
        TRpsDTL r;
        (r.*c.set)(M("1234.505")); // rounded half away from zero when written
        EXPECT_EQ(M("1234.51"), (r.*c.get)());
        (r.*c.set)(Currency());
        EXPECT_EQ(Currency(), (r.*c.get)());
        (r.*c.set)(M("1234.5"));
        EXPECT_EQ(U(c.erro), Recusa([&] { (r.*c.set)(M("-0.01")); }));
        EXPECT_EQ(M("1234.5"), (r.*c.get)());
    }
    TRpsDTL r;
    PreencherRps(r);
    r.SetPIS(M("1234.5"));
    r.SetCOFINS(Currency());
    const QStringList campos = r.ToString().split(QLatin1Char('|'));
    EXPECT_EQ(QStringLiteral("1234.50"), campos[24]);
    EXPECT_EQ(QStringLiteral("0.00"), campos[25]);
}

// A return line: 49 fields read, 50 declared; the taker through its setters.
QStringList LinhaRetorno()
{
    QStringList c = {QStringLiteral("N"),
                     QStringLiteral("501"),
                     QStringLiteral("1"),
                     QStringLiteral("NF5E0001"),
                     QStringLiteral("17"),
                     QStringLiteral("2026-03-06"),
                     QStringLiteral("03/2026"),
                     QStringLiteral("11.222.333/0001-81"),
                     QStringLiteral("ACME PET"),
                     QString(),
                     QStringLiteral("RUA A"),
                     QStringLiteral("10"),
                     QString(),
                     QStringLiteral("CENTRO"),
                     QStringLiteral("01310100"),
                     QStringLiteral("3550308"),
                     QStringLiteral("35"),
                     QStringLiteral("1133334444"),
                     QString(),
                     QStringLiteral("9609208"),
                     QStringLiteral("1401"),
                     QStringLiteral("2"),
                     QStringLiteral("50.00"),
                     QStringLiteral("100.00"),
                     QStringLiteral("BANHO"),
                     QStringLiteral("AV B"),
                     QStringLiteral("3550308"),
                     QStringLiteral("35"),
                     QStringLiteral("0.65"),
                     QStringLiteral("3.00"),
                     QStringLiteral("0.00"),
                     QStringLiteral("1.00"),
                     QStringLiteral("4.65"),
                     QStringLiteral("0.00"),
                     QStringLiteral("5.00"),
                     QStringLiteral("0.00"),
                     QStringLiteral("2"),
                     QStringLiteral("90.35"),
                     QStringLiteral("1"),
                     QStringLiteral("7"),
                     QStringLiteral("1"),
                     QStringLiteral("0.00"),
                     QStringLiteral("95.00"),
                     QStringLiteral("2.00"),
                     QStringLiteral("1.90"),
                     QStringLiteral("OBS"),
                     QStringLiteral("1"),
                     QString(),
                     QString()};
    return c;
}

TEST(NfseLinhas, ReturnLineReadAndWrittenBack)
{
    QStringList c = LinhaRetorno();
    ASSERT_EQ(49, c.size());
    TNfseDTL n;
    n.LerLinha(c.join(QLatin1Char('|')) + QLatin1Char('|')); // the 50th field, empty, is not read
    EXPECT_EQ(501, n.NFSeNumero());
    EXPECT_EQ(1, n.Serie());
    EXPECT_EQ(QStringLiteral("NF5E0001"), n.NFSeCodVer());
    EXPECT_EQ(17, n.RPSNumero());
    EXPECT_EQ(QStringLiteral("03/2026"), n.Competencia());
    EXPECT_EQ(QStringLiteral("11222333000181"), n.Tomador().CpfCnpj());
    EXPECT_EQ(M("100"), n.TotalServico());
    EXPECT_EQ(M("4.65"), n.RetencoesFederais());
    EXPECT_EQ(M("90.35"), n.ValorLiquido());
    EXPECT_EQ(M("95"), n.BaseCalculo());
    EXPECT_EQ(M("2"), n.Aliquota());
    EXPECT_EQ(M("1.9"), n.ISS());
    EXPECT_EQ(M("5"), n.DescontoIncondicional());
    EXPECT_EQ(TStatusServico::snfNorma, n.Status());
    EXPECT_EQ(TRegimeTributacao::rtMEI, n.RegimeTributacao());
    EXPECT_EQ(50, n.QtdeCampos());
    QStringList esperado = c;
    esperado[7] = QStringLiteral("11222333000181");
    EXPECT_EQ(esperado.join(QLatin1Char('|')), n.ToString());

    // Junk in an amount that is not written back reads as 0.
    c[22] = QStringLiteral("abc");
    n.LerLinha(c.join(QLatin1Char('|')));
    EXPECT_EQ(Currency(), n.ValorUnitario());

    struct Case
    {
        int campo;
        const char *valor;
        const char *erro;
    };
    const Case cases[] = {
        {7, "1122233300018", "Tamanho inválido do CPF/CNPF"},
        {7, "52998224724", "CPF inválido"},
        {14, "0131010", "Tamanho inválido do CEP"},
        {18, "nobody@nowhere", "E-mail inválido"},
        {3, "NF5E001", "Tamanho inválido do código de verificação"},
        {4, "abc", "Número do RPS inválido"},
        {4, "0", "Número do RPS inválido"},
        {1, "", "Número da NFS-e inválido"},
        {37, "-1.00", "O valor líquido da NFS-e deve ser maior ou igual a zero"},
        {44, "x", "O ISS deve ser maior ou igual a zero"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.campo);
        QStringList ruim = LinhaRetorno();
        ruim[k.campo] = U(k.valor);
        EXPECT_EQ(U(k.erro), Recusa([&] { n.LerLinha(ruim.join(QLatin1Char('|'))); }));
        EXPECT_EQ(17, n.RPSNumero()); // the record read before stays whole
        EXPECT_EQ(QStringLiteral("11222333000181"), n.Tomador().CpfCnpj());
    }
    c.removeLast();
    EXPECT_THROW(n.LerLinha(c.join(QLatin1Char('|'))), EListError);
}

TEST(NfseLinhas, Competence)
{
    struct Case
    {
        const char *entrada;
        const char *erro;
    };
    const Case cases[] = {
        {"12/2026", ""},
        {"01-1999", ""},
        {"13/2026", "Competência inválida"},
        {"00/2026", "Competência inválida"},
        {"2026/12", "Competência inválida"},
        {"1/2026", "Tamanho inválido da competencia"},
        {"12/20261", "Tamanho inválido da competencia"},
    };
    TNfseDTL n;
    n.SetCompetencia(QStringLiteral("05/2025"));
    QString antes = n.Competencia();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(U(c.erro), Recusa([&] { n.SetCompetencia(U(c.entrada)); }));
        if (*c.erro) {
            EXPECT_EQ(antes, n.Competencia());
        } else {
            antes = U(c.entrada);
            EXPECT_EQ(antes, n.Competencia());
        }
    }
    EXPECT_EQ(U("O valor total do serviço deve ser maior ou igual a zero"),
              Recusa([&] { n.SetTotalServico(M("-1")); }));
    EXPECT_EQ(U("Data de cancelamento inválida"), Recusa([&] { n.SetDataCancelamento(QDate()); }));
}

TEST(NfseLinhas, AuthorisationAndReturnHeaders)
{
    TAutorizacaoDTL a;
    a.LerLinha(QStringLiteral("H|1.0|PROT0001|2026-03-01|101|10"));
    EXPECT_EQ(QStringLiteral("1.0"), a.Versao());
    EXPECT_EQ(QStringLiteral("PROT0001"), a.Protocolo());
    EXPECT_EQ(QDate(2026, 3, 1), a.Data());
    EXPECT_EQ(101, a.RpsInicial());
    EXPECT_EQ(10, a.Quantidade());
    EXPECT_EQ(6, a.QtdeCampos());
    EXPECT_THROW(a.LerLinha(QStringLiteral("H|1.0|PROT0001|2026-03-01|101")), EListError);
    EXPECT_EQ(U("Tamanho inválido do Protocolo"), Recusa([&] { a.SetProtocolo(QStringLiteral("PROT001")); }));
    EXPECT_EQ(QStringLiteral("PROT0001"), a.Protocolo());

    TRegistroDTL r;
    r.LerLinha(QStringLiteral("R|101|ABCD-1234|"));
    EXPECT_EQ(101, r.RpsNum());
    EXPECT_EQ(QStringLiteral("ABCD1234"), r.RpsCodVer());
    EXPECT_EQ(U("Número do RPS inválido"), Recusa([&] { r.LerLinha(QStringLiteral("R|1x|ABCD1234")); }));
    EXPECT_EQ(U("Número do RPS inválido"), Recusa([&] { r.LerLinha(QStringLiteral("R|99999999999|ABCD1234")); }));
    EXPECT_EQ(U("Tamanho inválido do código de verificação"),
              Recusa([&] { r.LerLinha(QStringLiteral("R|102|ABCD123")); }));
    EXPECT_EQ(101, r.RpsNum());
    EXPECT_THROW(r.LerLinha(QStringLiteral("R|103")), EListError);

    TRecebimentoDTL h;
    h.LerLinha(QStringLiteral("X|2.0|501|3|extra"));
    EXPECT_EQ(QStringLiteral("2.0"), h.Versao());
    EXPECT_EQ(501, h.NfseInicial());
    EXPECT_EQ(3, h.Quantidade());
    h.LerLinha(QStringLiteral("X|2.0||"));
    EXPECT_EQ(0, h.NfseInicial());
}

TEST(NfseLinhas, SplittingAndBatchName)
{
    EXPECT_EQ((QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}),
              CamposLinhaNfse(QStringLiteral("a||b|"), 4));
    try {
        CamposLinhaNfse(QStringLiteral("a|b"), 3);
        ADD_FAILURE() << "a short line was taken";
    } catch (const EListError &e) {
        EXPECT_EQ(U("A linha tem 2 campo(s); são esperados 3."), e.message());
    }
    EXPECT_EQ(QStringLiteral("RPS_de_0000005_a_0000017.txt"), NomeArquivoRps(5, 17));
    EXPECT_EQ(QStringLiteral("RPS_de_0000101_a_0000150.txt"), NomeArquivoRps(101, 150));
    EXPECT_EQ(QStringLiteral("RPS_de_12345678_a_12345679.txt"), NomeArquivoRps(12345678, 12345679));
}

TEST(NfseLinhas, OwningListsReplaceAndFree)
{
    TListaRPS l;
    auto *a = new TRpsDTL;
    a->SetRPSNumero(1);
    l.Add(a);
    auto *b = new TRpsDTL;
    b->SetRPSNumero(2);
    l.SetObject(0, b);
    ASSERT_EQ(1, l.Count());
    EXPECT_EQ(2, l.GetObject(0)->RPSNumero());
    EXPECT_THROW(l.GetObject(1), EListError);
}

} // namespace

namespace {

// "&" in a taker's name or a service description stays: "PET & CIA" is not "PET   CIA". Accents
// go as before; the separator still becomes a blank.
TEST(NfseLinhas, AmpersandInNameAndDescriptionStays)
{
    TTomadorDTL t;
    t.SetNome(U("Pet & Cia Ração"));
    EXPECT_EQ(QStringLiteral("Pet & Cia Racao"), t.Nome());
    TRpsDTL r;
    r.SetDescricao(U("Banho & tosa|médio"));
    EXPECT_EQ(QStringLiteral("Banho & tosa medio"), r.Descricao());
}

} // namespace

} // namespace Teste_uNFSe_DTL
