// The remittance files of each bank against golden files built by hand from the banks' layout
// documents (tests/finance/remessas/<banco>.rem), compared field by field with the field map
// beside each one (<banco>.campos: line, first and last position, field name).
#include "core/Currency.h"
#include "core/Exception.h"
#include "finance/UBoleto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <string>

namespace Teste_UBoletoBancos {

namespace {

QString Pasta()
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("remessas"));
}

const QDateTime Agora(QDate(2026, 3, 2), QTime(9, 30, 0));

QList<TTituloBoleto> Titulos(bool aceite)
{
    TTituloBoleto a;
    a.NumeroDocumento = a.NossoNumero = QStringLiteral("101");
    a.Aceite = aceite;
    a.Vencimento = QDate(2026, 3, 16);
    a.DataDocumento = QDate(2026, 3, 1);
    a.DataProcessamento = Agora;
    a.ValorDocumento = Currency(150);
    a.ValorMoraJuros = Currency::fromSql(QStringLiteral("0.495"));
    a.PercentualMulta = Currency(2);
    a.Parcela = a.TotalParcelas = 1;
    a.Mensagem = {QStringLiteral("COMPETENCIA: 03/2024")};
    a.Sacado = {QStringLiteral("Maria da Silva"), false,           QStringLiteral("529.982.247-25"),
                QStringLiteral("SP"),             QStringLiteral("São Paulo"), QStringLiteral("Centro"),
                QStringLiteral("Rua das Flores"), QStringLiteral("10"),        QStringLiteral("01001-000")};
    TTituloBoleto b = a;
    b.NumeroDocumento = b.NossoNumero = QStringLiteral("102");
    b.Vencimento = QDate(2026, 4, 16);
    b.ValorDocumento = Currency::fromSql(QStringLiteral("80.50"));
    b.ValorMoraJuros = Currency::fromSql(QStringLiteral("0.2657"));
    b.Mensagem = {QStringLiteral("Mensalidade")};
    b.Sacado = {QStringLiteral("Empresa Nova Ltda"), true,         QStringLiteral("12.abc.345/01de-35"),
                QStringLiteral("SP"),                QStringLiteral("São Paulo"), QStringLiteral("Sé"),
                QStringLiteral("Praça da Sé"),       QStringLiteral("1"),         QStringLiteral("01001000")};
    return {a, b};
}

TCedenteBoleto Cedente(const char *agencia, const char *agDv, const char *conta, const char *contaDv,
                       const char *codigo, const char *convenio, const char *carteiraModalidade)
{
    TCedenteBoleto c;
    c.Agencia = QLatin1String(agencia);
    c.AgenciaDigito = QLatin1String(agDv);
    c.Conta = QLatin1String(conta);
    c.ContaDigito = QLatin1String(contaDv);
    c.CodigoCedente = QLatin1String(codigo);
    c.Convenio = QLatin1String(convenio);
    c.Modalidade = QLatin1String(carteiraModalidade);
    c.Nome = QStringLiteral("Pet Feliz Ltda");
    c.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    return c;
}

TCedenteBoleto ComCpf(TCedenteBoleto c)
{
    c.CNPJCPF = QStringLiteral("111.444.777-35");
    return c;
}

struct Campo
{
    int linha;
    int inicio;
    int fim;
    QString nome;
};

QList<Campo> Campos(const QString &banco)
{
    QFile f(QDir(Pasta()).filePath(banco + QStringLiteral(".campos")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << f.fileName().toStdString();
    QList<Campo> r;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString l = in.readLine();
        const QStringList p = l.split(QLatin1Char(' '));
        if (p.size() >= 4) {
            r << Campo{p.at(0).toInt(), p.at(1).toInt(), p.at(2).toInt(), p.mid(3).join(QLatin1Char(' '))};
        }
    }
    return r;
}

TEST(RemessasBoleto, ArquivosDeReferencia)
{
    struct Case
    {
        const char *arquivo;
        TTipoCobranca tipo;
        TCedenteBoleto cedente;
        const char *carteira;
        bool aceite;
        int tamanho;
        const char *nome;
    };
    const Case cases[] = {
        {"bradesco", cobBradesco, Cedente("1234", "5", "0012345", "6", "4567890", "", ""), "09", false, 400,
         "CB020301.REM"},
        {"itau", cobItau, Cedente("1234", "", "12345", "", "", "", ""), "109", true, 400, "341_20260302_000003.REM"},
        {"bancodobrasil", cobBancoDoBrasil, Cedente("1234", "5", "00056789", "0", "", "1234567", "019"), "17", true, 400,
         "001_20260302_000003.REM"},
        {"bancodobrasil4", cobBancoDoBrasil, Cedente("1234", "5", "00056789", "0", "", "1234", "019"), "17", true, 400,
         "001_20260302_000003.REM"},
        {"bancodobrasil6", cobBancoDoBrasil, Cedente("1234", "5", "00056789", "0", "", "123456", "019"), "17", true, 400,
         "001_20260302_000003.REM"},
        {"bancodobrasil4cpf", cobBancoDoBrasil, ComCpf(Cedente("1234", "5", "00056789", "0", "", "1234", "019")), "17",
         true, 400, "001_20260302_000003.REM"},
        {"santander", cobSantander, Cedente("1234", "5", "01300123", "4", "1234567", "12340123456789012345", ""),
         "101", true, 400, "033_20260302_000003.REM"},
        {"sicredi", cobSicred, Cedente("0710", "07", "12345", "", "12345", "", ""), "1", true, 400, "123453" "02.CRM"},
        {"caixa", cobCaixaEconomica, Cedente("1234", "5", "00012345", "", "123456", "", ""), "", false, 240,
         "104_20260302_000003.REM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arquivo);
        const auto banco = CriarBancoBoleto(c.tipo);
        QList<TTituloBoleto> titulos = Titulos(c.aceite);
        for (TTituloBoleto &t : titulos) {
            t.Carteira = QLatin1String(c.carteira);
        }
        QTemporaryDir dir;
        QString nome;
        try {
            nome = GravarRemessa(*banco, c.cedente, titulos, 3, dir.filePath(QStringLiteral("Remessa/x")), Agora);
        } catch (const Exception &e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(nome, QLatin1String(c.nome));
        QFile gerado(dir.filePath(QStringLiteral("Remessa/x/")) + nome);
        QFile golden(QDir(Pasta()).filePath(QLatin1String(c.arquivo) + QStringLiteral(".rem")));
        ASSERT_TRUE(gerado.open(QIODevice::ReadOnly));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
        const QList<QByteArray> g = gerado.readAll().split('\n');
        const QList<QByteArray> e = golden.readAll().split('\n');
        ASSERT_EQ(g.size(), e.size());
        for (qsizetype i = 0; i + 1 < g.size(); ++i) {
            EXPECT_EQ(g.at(i).size(), c.tamanho + 1) << "linha " << i + 1;
            EXPECT_TRUE(g.at(i).endsWith('\r'));
        }
        for (const Campo &k : Campos(QLatin1String(c.arquivo))) {
            const QByteArray a = g.value(k.linha - 1).mid(k.inicio - 1, k.fim - k.inicio + 1);
            const QByteArray b = e.value(k.linha - 1).mid(k.inicio - 1, k.fim - k.inicio + 1);
            EXPECT_EQ(a.toStdString(), b.toStdString())
                << "linha " << k.linha << ", " << k.nome.toStdString() << " (" << k.inicio << "-" << k.fim << ")";
            // What the layout gives as blanks is blanks, whatever the reference file holds.
            if (k.nome == QLatin1String("brancos")) {
                EXPECT_EQ(std::string(size_t(k.fim - k.inicio + 1), ' '), a.toStdString())
                    << "linha " << k.linha << " (" << k.inicio << "-" << k.fim << ")";
            }
        }
        EXPECT_EQ(g, e);
    }
}

} // namespace

namespace {

// The Banco do Brasil header by agreement length, from the layout of the bank's CNAB 400
// remittance (CBR641, one manual for agreements up to 6 positions, one for 7): the agreement
// at 41-46 and blanks from 108 to 394 up to 6 positions; zeros at 41-46, blanks at 108-129,
// the leading agreement at 130-136 and blanks at 137-394 with 7. The detail of 4 and 6 stays
// type 1 with the nosso número at 63-73 and its digit at 74.
TEST(RemessasBoleto, CabecalhoDoBancoDoBrasilPorConvenio)
{
    struct Campo
    {
        int inicio;
        int fim;
        const char *valor; // nullptr: blanks
    };
    struct Case
    {
        const char *convenio;
        QList<Campo> cabecalho;
        char tipoDetalhe;
    };
    const Case cases[] = {
        {"1234", {{41, 46, "001234"}, {108, 394, nullptr}}, '1'},
        {"123456", {{41, 46, "123456"}, {108, 394, nullptr}}, '1'},
        {"1234567", {{41, 46, "000000"}, {108, 129, nullptr}, {130, 136, "1234567"}, {137, 394, nullptr}}, '7'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.convenio);
        const auto banco = CriarBancoBoleto(cobBancoDoBrasil);
        QList<TTituloBoleto> titulos = Titulos(true);
        for (TTituloBoleto &t : titulos) {
            t.Carteira = QStringLiteral("17");
        }
        const QStringList linhas =
            banco->Remessa(Cedente("1234", "5", "00056789", "0", "", c.convenio, "019"), titulos, 3, Agora);
        ASSERT_GE(linhas.size(), 2);
        const QString h = linhas.first();
        ASSERT_EQ(400, h.size());
        EXPECT_EQ(QStringLiteral("01REMESSA01COBRANCA"), h.left(19));
        EXPECT_EQ(QStringLiteral("001BANCODOBRASIL"), h.mid(76, 18).trimmed());
        EXPECT_EQ(QStringLiteral("000001"), h.mid(394, 6));
        for (const Campo &k : c.cabecalho) {
            const QString campo = h.mid(k.inicio - 1, k.fim - k.inicio + 1);
            const QString esperado = k.valor ? QLatin1String(k.valor) : QString(k.fim - k.inicio + 1, QLatin1Char(' '));
            EXPECT_EQ(esperado, campo) << k.inicio << "-" << k.fim;
        }
        const QString d = linhas.at(1);
        EXPECT_EQ(QLatin1Char(c.tipoDetalhe), d.at(0));
        if (c.tipoDetalhe == '1') {
            EXPECT_EQ(QStringLiteral("%1").arg(QLatin1String(c.convenio), 6, QLatin1Char('0')), d.mid(31, 6));
            EXPECT_EQ(11, d.mid(62, 11).count(QRegularExpression(QStringLiteral("[0-9]"))));
            EXPECT_FALSE(d.at(73).isSpace());
        }
    }
}

// The beneficiary's kind of inscription follows its document in every bank's detail record
// that carries it: "01" and the CPF, "02" and the CNPJ.
TEST(RemessasBoleto, TipoDeInscricaoDoBeneficiario)
{
    struct Case
    {
        TTipoCobranca tipo;
        TCedenteBoleto cedente;
        const char *carteira;
    };
    const Case cases[] = {
        {cobBancoDoBrasil, Cedente("1234", "5", "00056789", "0", "", "1234567", "019"), "17"},
        {cobBancoDoBrasil, Cedente("1234", "5", "00056789", "0", "", "123456", "019"), "17"},
        {cobSantander, Cedente("1234", "5", "01300123", "4", "1234567", "12340123456789012345", ""), "101"},
        {cobItau, Cedente("1234", "", "12345", "", "", "", ""), "109"},
    };
    for (const Case &c : cases) {
        for (const bool cpf : {true, false}) {
            SCOPED_TRACE(::testing::Message() << int(c.tipo) << (cpf ? " cpf" : " cnpj"));
            const auto banco = CriarBancoBoleto(c.tipo);
            QList<TTituloBoleto> titulos = Titulos(true);
            for (TTituloBoleto &t : titulos) {
                t.Carteira = QLatin1String(c.carteira);
            }
            const TCedenteBoleto cedente = cpf ? ComCpf(c.cedente) : c.cedente;
            const QStringList linhas = banco->Remessa(cedente, titulos, 3, Agora);
            ASSERT_GE(linhas.size(), 3);
            EXPECT_EQ(linhas.at(1).mid(1, 2), cpf ? QStringLiteral("01") : QStringLiteral("02"));
            EXPECT_EQ(linhas.at(1).mid(3, 14), cpf ? QStringLiteral("00011144477735") : QStringLiteral("11222333000181"));
        }
    }
}

} // namespace

namespace {

QByteArray Ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two remittances of one day never share a file: each gets the bank's next allowed name, the
// first stays as written, and a file already in the folder is never replaced.
TEST(RemessasBoleto, DuasRemessasNoMesmoDia)
{
    struct Case
    {
        TTipoCobranca tipo;
        TCedenteBoleto cedente;
        const char *carteira;
        int segundo; // the second file's number
        const char *nomes[3];
    };
    const Case cases[] = {
        {cobSicred, Cedente("0710", "07", "12345", "", "12345", "", ""), "1", 4,
         {"12345302.CRM", "12345302.RM2", "12345302.RM3"}},
        {cobBradesco, Cedente("1234", "5", "0012345", "6", "4567890", "", ""), "09", 103,
         {"CB020301.REM", "CB020302.REM", "CB020303.REM"}},
        {cobItau, Cedente("1234", "", "12345", "", "", "", ""), "109", 3,
         {"341_20260302_000003.REM", "341_20260302_000003-2.REM", "341_20260302_000003-3.REM"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nomes[0]);
        const auto banco = CriarBancoBoleto(c.tipo);
        QList<TTituloBoleto> titulos = Titulos(true);
        for (TTituloBoleto &t : titulos) {
            t.Carteira = QLatin1String(c.carteira);
        }
        QTemporaryDir dir;
        const QString primeiro = GravarRemessa(*banco, c.cedente, titulos, 3, dir.path(), Agora);
        const QByteArray escrito = Ler(dir.filePath(primeiro));
        titulos.removeLast();
        const QString segundo = GravarRemessa(*banco, c.cedente, titulos, c.segundo, dir.path(), Agora);
        EXPECT_EQ(primeiro, QLatin1String(c.nomes[0]));
        EXPECT_EQ(segundo, QLatin1String(c.nomes[1]));
        EXPECT_EQ(Ler(dir.filePath(primeiro)), escrito);
        EXPECT_NE(Ler(dir.filePath(segundo)), escrito);
        EXPECT_FALSE(Ler(dir.filePath(segundo)).isEmpty());

        // A file of another origin under the next name stays as it is.
        QFile alheio(dir.filePath(QLatin1String(c.nomes[2])));
        ASSERT_TRUE(alheio.open(QIODevice::WriteOnly));
        alheio.write("alheio");
        alheio.close();
        const QString terceiro = GravarRemessa(*banco, c.cedente, titulos, c.segundo + 1, dir.path(), Agora);
        EXPECT_NE(terceiro, QLatin1String(c.nomes[2]));
        EXPECT_EQ(Ler(dir.filePath(QLatin1String(c.nomes[2]))), QByteArray("alheio"));
    }
}

// The name of the day's n-th file as the banks' manuals give it: Bradesco "CB", day, month and
// the file of the day 01 to 99; Sicredi beneficiary, month code, day and ".CRM" for the day's
// first file, ".RM2" to ".RM9" for the next ones; the others carry the remittance number.
TEST(RemessasBoleto, NomeDoArquivoPeloLugarNoDia)
{
    struct Case
    {
        TTipoCobranca tipo;
        TCedenteBoleto cedente;
        QDate dia;
        int numero;
        int sequencia;
        const char *nome; // "" when the bank names no such file
    };
    const TCedenteBoleto bradesco = Cedente("1234", "5", "0012345", "6", "4567890", "", "");
    const TCedenteBoleto sicredi = Cedente("0710", "07", "12345", "", "12345", "", "");
    const TCedenteBoleto itau = Cedente("1234", "", "12345", "", "", "", "");
    const Case cases[] = {
        {cobBradesco, bradesco, QDate(2026, 10, 5), 3, 1, "CB051001.REM"},
        {cobBradesco, bradesco, QDate(2026, 10, 5), 3, 7, "CB051007.REM"},
        {cobBradesco, bradesco, QDate(2026, 10, 5), 3, 99, "CB051099.REM"},
        {cobBradesco, bradesco, QDate(2026, 10, 5), 3, 100, ""},
        {cobSicred, sicredi, QDate(2026, 10, 5), 3, 1, "12345O05.CRM"},
        {cobSicred, sicredi, QDate(2026, 11, 5), 3, 2, "12345N05.RM2"},
        {cobSicred, sicredi, QDate(2026, 12, 31), 3, 9, "12345D31.RM9"},
        {cobSicred, sicredi, QDate(2026, 1, 5), 3, 10, ""},
        {cobItau, itau, QDate(2026, 10, 5), 42, 1, "341_20261005_000042.REM"},
        {cobItau, itau, QDate(2026, 10, 5), 42, 2, "341_20261005_000042-2.REM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.tipo) << " " << c.sequencia);
        const auto banco = CriarBancoBoleto(c.tipo);
        EXPECT_EQ(banco->NomeArquivoRemessa(c.cedente, c.numero, QDateTime(c.dia, QTime(9, 0)), c.sequencia),
                  QLatin1String(c.nome));
    }
    // Written as the day's seventh file into an empty folder.
    QTemporaryDir dir;
    int usada = 0;
    const QString nome = GravarRemessa(*CriarBancoBoleto(cobBradesco), bradesco, Titulos(false), 3, dir.path(),
                                       QDateTime(QDate(2026, 10, 5), QTime(9, 0)), 7, &usada);
    EXPECT_EQ(nome, QStringLiteral("CB051007.REM"));
    EXPECT_EQ(usada, 7);
}

// Sicredi names nine files a day (.CRM, .RM2 to .RM9): the tenth is refused, and nothing of it is left.
TEST(RemessasBoleto, SemNomeLivreRecusa)
{
    const auto banco = CriarBancoBoleto(cobSicred);
    const TCedenteBoleto cedente = Cedente("0710", "07", "12345", "", "12345", "", "");
    QList<TTituloBoleto> titulos = Titulos(true);
    QTemporaryDir dir;
    for (int i = 0; i < 9; ++i) {
        GravarRemessa(*banco, cedente, titulos, i, dir.path(), Agora);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 9);
    try {
        GravarRemessa(*banco, cedente, titulos, 9, dir.path(), Agora);
        ADD_FAILURE() << "sem erro";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não aceita mais um arquivo de remessa hoje")))
            << e.message().toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 9);
}

} // namespace

} // namespace Teste_UBoletoBancos
