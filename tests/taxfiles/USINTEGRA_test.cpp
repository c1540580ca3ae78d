// The SINTEGRA file on the test server: the records of a small January read back through a
// position parser of the Convênio 57/95 layout written here, field by field; the empty period;
// the fiscal-printer records in a database of their own that holds the printer tables; the
// refusals of values the layout cannot hold; the saved file's bytes.

#include "EFDTeste.h"
#include "core/Exception.h"
#include "taxfiles/USINTEGRA.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_USINTEGRA {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

// One field of a record: its name, first position (1-based), width and type ('N' or 'X').
struct TCampo
{
    const char *nome;
    int inicio;
    int largura;
    char tipo;
};

const QMap<QString, QList<TCampo>> &Leiaute()
{
    static const QMap<QString, QList<TCampo>> l = {
        {QStringLiteral("10"),
         {{"tipo", 1, 2, 'N'}, {"cnpj", 3, 14, 'N'}, {"ie", 17, 14, 'X'}, {"razao", 31, 35, 'X'},
          {"municipio", 66, 30, 'X'}, {"uf", 96, 2, 'X'}, {"fax", 98, 10, 'N'}, {"inicio", 108, 8, 'N'},
          {"fim", 116, 8, 'N'}, {"estrutura", 124, 1, 'X'}, {"natureza", 125, 1, 'X'}, {"finalidade", 126, 1, 'X'}}},
        {QStringLiteral("11"),
         {{"tipo", 1, 2, 'N'}, {"logradouro", 3, 34, 'X'}, {"numero", 37, 5, 'N'}, {"complemento", 42, 22, 'X'},
          {"bairro", 64, 15, 'X'}, {"cep", 79, 8, 'N'}, {"contato", 87, 28, 'X'}, {"telefone", 115, 12, 'N'}}},
        {QStringLiteral("50"),
         {{"tipo", 1, 2, 'N'}, {"cnpj", 3, 14, 'N'}, {"ie", 17, 14, 'X'}, {"data", 31, 8, 'N'}, {"uf", 39, 2, 'X'},
          {"modelo", 41, 2, 'N'}, {"serie", 43, 3, 'X'}, {"numero", 46, 6, 'N'}, {"cfop", 52, 4, 'N'},
          {"emitente", 56, 1, 'X'}, {"total", 57, 13, 'N'}, {"base", 70, 13, 'N'}, {"icms", 83, 13, 'N'},
          {"isenta", 96, 13, 'N'}, {"outras", 109, 13, 'N'}, {"aliquota", 122, 4, 'N'}, {"situacao", 126, 1, 'X'}}},
        {QStringLiteral("53"),
         {{"tipo", 1, 2, 'N'}, {"cnpj", 3, 14, 'N'}, {"ie", 17, 14, 'X'}, {"data", 31, 8, 'N'}, {"uf", 39, 2, 'X'},
          {"modelo", 41, 2, 'N'}, {"serie", 43, 3, 'X'}, {"numero", 46, 6, 'N'}, {"cfop", 52, 4, 'N'},
          {"emitente", 56, 1, 'X'}, {"baseST", 57, 13, 'N'}, {"icmsRetido", 70, 13, 'N'}, {"despesas", 83, 13, 'N'},
          {"situacao", 96, 1, 'X'}, {"antecipacao", 97, 1, 'X'}, {"brancos", 98, 29, 'X'}}},
        {QStringLiteral("54"),
         {{"tipo", 1, 2, 'N'}, {"cnpj", 3, 14, 'N'}, {"modelo", 17, 2, 'N'}, {"serie", 19, 3, 'X'},
          {"numero", 22, 6, 'N'}, {"cfop", 28, 4, 'N'}, {"cst", 32, 3, 'X'}, {"item", 35, 3, 'N'},
          {"produto", 38, 14, 'X'}, {"qtde", 52, 11, 'N'}, {"valor", 63, 12, 'N'}, {"desconto", 75, 12, 'N'},
          {"base", 87, 12, 'N'}, {"baseST", 99, 12, 'N'}, {"ipi", 111, 12, 'N'}, {"aliquota", 123, 4, 'N'}}},
        {QStringLiteral("60M"),
         {{"tipo", 1, 2, 'N'}, {"sub", 3, 1, 'X'}, {"data", 4, 8, 'N'}, {"fabricacao", 12, 20, 'X'},
          {"ecf", 32, 3, 'N'}, {"modelo", 35, 2, 'X'}, {"cooInicial", 37, 6, 'N'}, {"cooFinal", 43, 6, 'N'},
          {"crz", 49, 6, 'N'}, {"cro", 55, 3, 'N'}, {"vendaBruta", 58, 16, 'N'}, {"gt", 74, 16, 'N'},
          {"brancos", 90, 37, 'X'}}},
        {QStringLiteral("60A"),
         {{"tipo", 1, 2, 'N'}, {"sub", 3, 1, 'X'}, {"data", 4, 8, 'N'}, {"fabricacao", 12, 20, 'X'},
          {"codigo", 32, 4, 'X'}, {"valor", 36, 12, 'N'}, {"brancos", 48, 79, 'X'}}},
        {QStringLiteral("60D"),
         {{"tipo", 1, 2, 'N'}, {"sub", 3, 1, 'X'}, {"data", 4, 8, 'N'}, {"fabricacao", 12, 20, 'X'},
          {"produto", 32, 14, 'X'}, {"qtde", 46, 13, 'N'}, {"valor", 59, 16, 'N'}, {"base", 75, 16, 'N'},
          {"codigo", 91, 4, 'X'}, {"icms", 95, 13, 'N'}, {"brancos", 108, 19, 'X'}}},
        {QStringLiteral("75"),
         {{"tipo", 1, 2, 'N'}, {"inicio", 3, 8, 'N'}, {"fim", 11, 8, 'N'}, {"produto", 19, 14, 'X'},
          {"ncm", 33, 8, 'X'}, {"descricao", 41, 53, 'X'}, {"un", 94, 6, 'X'}, {"ipi", 100, 5, 'N'},
          {"icms", 105, 4, 'N'}, {"reducao", 109, 5, 'N'}, {"baseST", 114, 13, 'N'}}},
        {QStringLiteral("90"),
         {{"tipo", 1, 2, 'N'}, {"cnpj", 3, 14, 'N'}, {"ie", 17, 14, 'X'}, {"pares", 31, 95, 'X'},
          {"quantos", 126, 1, 'N'}}},
    };
    return l;
}

// A record read by its positions: every field as written (X fields with their blanks on the
// right trimmed); a wrong width or a non-digit in an N field is a test failure.
QMap<QString, QString> Ler(const QString &linha, bool cnpjAlfanumerico = false)
{
    QMap<QString, QString> r;
    EXPECT_EQ(linha.size(), 126) << linha.toStdString();
    QString tipo = linha.left(2);
    if (tipo == QLatin1String("60")) {
        tipo += linha.mid(2, 1);
    }
    const auto it = Leiaute().find(tipo);
    if (it == Leiaute().end()) {
        ADD_FAILURE() << "record type " << tipo.toStdString();
        return r;
    }
    for (const TCampo &c : *it) {
        const QString v = linha.mid(c.inicio - 1, c.largura);
        if (c.tipo == 'N') {
            for (const QChar ch : v) {
                const bool ok = ch.isDigit() || (cnpjAlfanumerico && QLatin1String(c.nome) == QLatin1String("cnpj") &&
                                                 ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
                EXPECT_TRUE(ok) << c.nome << " of " << linha.toStdString();
            }
            r[QLatin1String(c.nome)] = v;
        } else {
            QString t = v;
            while (t.endsWith(QLatin1Char(' '))) {
                t.chop(1);
            }
            r[QLatin1String(c.nome)] = t;
        }
    }
    return r;
}

using TEsperado = QMap<QString, QString>;

// Each expected field against the parsed record.
void Conferir(const QString &linha, const TEsperado &esperado, bool alfanumerico = false)
{
    const QMap<QString, QString> r = Ler(linha, alfanumerico);
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it) {
        EXPECT_TRUE(r.contains(it.key())) << it.key().toStdString();
        EXPECT_EQ(r.value(it.key()), it.value()) << it.key().toStdString() << " of " << linha.toStdString();
    }
}

class Sintegra : public EFDTeste::Fixture
{
protected:
    void SetUp() override
    {
        EFDTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Empresa.Cidade = QStringLiteral("São Paulo");
    }

    void Produto(qint64 id, const QString &nome, const QString &un)
    {
        EFDTeste::Fixture::Produto(id, nome, un, QVariant());
    }
    // An item with its own number; amounts as SQL texts.
    void It(qint64 mov, int item, qint64 produto, const char *cfop, const char *cst, const char *qtde,
            const char *subTotal, const char *bc, const char *p, const char *v, const char *frete = "0",
            const char *bcST = "0", const char *pRed = "0", const char *desconto = "0")
    {
        ExecBind(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, codCfop, cstICMS, qtde, subTotal, "
                                "bcICMS, pICMS, vICMS, valFrete, valSeguro, valOutrasDespesas, bcICMSST, pRedICMS, "
                                "valDesconto, cancelado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, 'N')"),
                 {mov, item, produto, QLatin1String(cfop), QLatin1String(cst), QLatin1String(qtde),
                  QLatin1String(subTotal), QLatin1String(bc), QLatin1String(p), QLatin1String(v), QLatin1String(frete),
                  QLatin1String(bcST), QLatin1String(pRed), QLatin1String(desconto)});
    }

    // January 2024: an own exit with two CFOPs at one rate and freight, an entry of a supplier
    // with a CPF under one CFOP at two rates, and a February note outside the period.
    void Janeiro()
    {
        Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"));
        Produto(11, QStringLiteral("   Petisco") + QString(40, QLatin1Char('x')), QStringLiteral("UN"));
        Produto(12, QStringLiteral("Coleira"), QStringLiteral("PC"));
        Mov(TMov{.id = 1,
                 .cpfCnpj = QStringLiteral("11.222.333/0001-81"),
                 .rgIe = QStringLiteral(" 123.456.789.110 "),
                 .serie = QStringLiteral("1"),
                 .numNF = 123,
                 .valFrete = QStringLiteral("15")});
        It(1, 1, 10, "5102", "0", "2", "100", "100", "18", "18", "10", "36", "10");
        It(1, 2, 11, "5405", "060", "1.5", "50", "0", "18", "0", "5");
        Mov(TMov{.id = 2,
                 .modoMov = QStringLiteral("E"),
                 .stMov = QStringLiteral("C"),
                 .docProprio = QStringLiteral("N"),
                 .dt = QStringLiteral("2024-01-20"),
                 .cpfCnpj = QStringLiteral("123.456.789-09"),
                 .rgIe = QStringLiteral("123"),
                 .serie = QStringLiteral("2"),
                 .numNF = 1234567});
        It(2, 1, 12, "1102", "000", "1", "30", "30", "12", "3.6");
        It(2, 2, 10, "1102", "000", "1", "20", "20", "18", "3.6", "0", "0", "0", "2");
        Mov(TMov{.id = 3, .dt = QStringLiteral("2024-02-01"), .numNF = 9});
        It(3, 1, 12, "5102", "000", "1", "10", "10", "18", "1.8");
    }

    QStringList Gerar(const QDate &inicio, const QDate &fim, bool ecf = false)
    {
        USINTEGRA::TSINTEGRA s(conexao.get());
        s.DataInicio = inicio;
        s.DataFim = fim;
        s.GravarDadosECF = ecf;
        s.Salvar(dir.filePath(USINTEGRA::TSINTEGRA::NomeArquivo(inicio, fim)));
        return s.Linhas();
    }

    QTemporaryDir dir;
};

TEST_F(Sintegra, PeriodoVazioTemDezOnzeENoventa)
{
    Empresa.Numero = QStringLiteral("S/N");
    Empresa.Complemento = QString();
    const QStringList l = Gerar(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_EQ(l.size(), 3);
    Conferir(l[0], {{"tipo", "10"},
                    {"cnpj", "12345678000195"},
                    {"ie", "110042490114"},
                    {"razao", "Pet Feliz Comércio Ltda."},
                    {"municipio", "São Paulo"},
                    {"uf", "SP"},
                    {"fax", "0000000000"},
                    {"inicio", "20240301"},
                    {"fim", "20240331"},
                    {"estrutura", "3"},
                    {"natureza", "3"},
                    {"finalidade", "1"}});
    Conferir(l[1], {{"logradouro", "Rua A"},
                    {"numero", "00000"},
                    {"complemento", "Sem Número"},
                    {"bairro", "Centro"},
                    {"cep", "01001000"},
                    {"contato", "Pet Feliz Comércio Ltda."},
                    {"telefone", "000033334444"}});
    Conferir(l[2], {{"cnpj", "12345678000195"},
                    {"ie", "110042490114"},
                    {"pares", "9900000003"},
                    {"quantos", "1"}});

    // The bytes on disk: Windows-1252 and CR LF after every line.
    QFile f(dir.filePath(QStringLiteral("SINTEGRA_20240301_20240331.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_EQ(b.size(), 3 * 128);
    EXPECT_EQ(b.count("\r\n"), 3);
    EXPECT_TRUE(b.endsWith("\r\n"));
    EXPECT_TRUE(b.contains("Com\xe9rcio"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("SINTEGRA_20240301_20240331.txt")});
}

TEST_F(Sintegra, NumeroSemNumeroComComplemento)
{
    Empresa.Numero = QStringLiteral("S/N");
    Empresa.Complemento = QStringLiteral("Galpão 3");
    const QStringList l = Gerar(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_GE(l.size(), 2);
    Conferir(l[1], {{"numero", "00000"}, {"complemento", "Galpão 3"}});
}

// Convênio ICMS 57/95: record 50's total is the note's value (goods less discount, plus charges,
// IPI and ST), equal to its 54 records (goods less discount plus IPI, and the charge records)
// plus the ST of record 53; a denied note is situation "2", as the EFD's COD_SIT 04.
TEST_F(Sintegra, TotalDaNotaIgualAos54MaisO53EDenegada)
{
    Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"));
    Mov(TMov{.id = 1,
             .cpfCnpj = QStringLiteral("11.222.333/0001-81"),
             .rgIe = QStringLiteral("123456789110"),
             .serie = QStringLiteral("1"),
             .numNF = 77,
             .totalLiquido = QStringLiteral("131.40"),
             .valFrete = QStringLiteral("10")});
    It(1, 1, 10, "5403", "010", "2", "100", "100", "18", "18", "10", "120", "0", "5");
    ExecBind(QStringLiteral("UPDATE itens SET vIPI = 4.40, vICMSST = 22 WHERE idMovimentacao = 1"), {});
    Mov(TMov{.id = 2, .stMov = QStringLiteral("C"), .serie = QStringLiteral("1"), .numNF = 78});
    ExecBind(QStringLiteral("UPDATE movimentacao SET motivoCancelamento = 'USO DENEGADO 302' WHERE idMovimentacao = 2"),
             {});
    It(2, 1, 10, "5102", "000", "1", "10", "10", "18", "1.80");
    const QStringList l = Gerar(QDate(2024, 1, 1), QDate(2024, 1, 31));
    QMap<QString, QStringList> por;
    for (const QString &r : l) {
        por[r.left(2)] << r;
    }
    ASSERT_EQ(por.value(QStringLiteral("50")).size(), 2);
    // 100 - 5 + 10 freight + 4,40 IPI + 22 ST = 131,40, the note's vNF.
    Conferir(por[QStringLiteral("50")][0], {{"total", "0000000013140"}, {"outras", "0000000001000"}, {"situacao", "N"}});
    Conferir(por[QStringLiteral("50")][1], {{"situacao", "2"}});
    ASSERT_EQ(por.value(QStringLiteral("53")).size(), 1);
    Conferir(por[QStringLiteral("53")][0], {{"numero", "000077"},
                                            {"cfop", "5403"},
                                            {"emitente", "P"},
                                            {"baseST", "0000000012000"},
                                            {"icmsRetido", "0000000002200"},
                                            {"situacao", "N"}});
    // The 54 records of note 77: its item (IPI in place) and the freight; no PIS/COFINS record.
    qint64 soma54 = 0;
    for (const QString &r : por.value(QStringLiteral("54"))) {
        if (r.mid(21, 6) != QLatin1String("000077")) {
            continue;
        }
        EXPECT_NE(r.mid(34, 3), QStringLiteral("993"));
        soma54 += r.mid(62, 12).toLongLong() - r.mid(74, 12).toLongLong() + r.mid(110, 12).toLongLong();
    }
    EXPECT_EQ(soma54 + por[QStringLiteral("53")][0].mid(69, 13).toLongLong(),
              por[QStringLiteral("50")][0].mid(56, 13).toLongLong());
}

// Record 50 carries the ICMS the EFD's C190 does for the same note (Convênio 57/95 and the
// Guia Prático read alike): an entry of goods bought under ST credits nothing, a customer's
// return of a sale made under ST credits the sale's own ICMS, whichever CST the EFD reads.
TEST_F(Sintegra, EntradasComOMesmoCreditoDoEfd)
{
    Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"));
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMS = '010' WHERE idProduto = 10"), {});
    Mov(TMov{.id = 1,
             .modoMov = QStringLiteral("E"),
             .docProprio = QStringLiteral("N"),
             .cpfCnpj = QStringLiteral("11.222.333/0001-81"),
             .rgIe = QStringLiteral("123456789110"),
             .serie = QStringLiteral("1"),
             .numNF = 500});
    It(1, 1, 10, "1403", "010", "10", "895", "895", "12", "107.40");
    Mov(TMov{.id = 2,
             .modoMov = QStringLiteral("E"),
             .cpfCnpj = QStringLiteral("11.222.333/0001-81"),
             .serie = QStringLiteral("1"),
             .numNF = 79});
    It(2, 1, 10, "1411", "010", "1", "75", "75", "18", "13.50");
    // The same goods bought for resale from a supplier who retained the ST: no credit by its CST.
    Mov(TMov{.id = 3,
             .modoMov = QStringLiteral("E"),
             .docProprio = QStringLiteral("N"),
             .cpfCnpj = QStringLiteral("11.222.333/0001-81"),
             .rgIe = QStringLiteral("123456789110"),
             .serie = QStringLiteral("1"),
             .numNF = 501});
    It(3, 1, 10, "1102", "060", "1", "50", "50", "18", "9");
    const QStringList l = Gerar(QDate(2024, 1, 1), QDate(2024, 1, 31));
    QMap<QString, QString> porNumero;
    for (const QString &r : l) {
        if (r.startsWith(QLatin1String("50"))) {
            porNumero[r.mid(45, 6)] = r;
        }
    }
    ASSERT_EQ(porNumero.size(), 3) << l.join(QLatin1Char('\n')).toStdString();
    Conferir(porNumero[QStringLiteral("000500")],
             {{"cfop", "1403"}, {"total", "0000000089500"}, {"base", "0000000000000"}, {"icms", "0000000000000"}});
    Conferir(porNumero[QStringLiteral("000079")],
             {{"cfop", "1411"}, {"total", "0000000007500"}, {"base", "0000000007500"}, {"icms", "0000000001350"}});
    // Under the product's CST (the EFD's default) as under the item's.
    Conferir(porNumero[QStringLiteral("000501")], {{"cfop", "1102"}, {"base", "0000000000000"}, {"icms", "0000000000000"}});
}

TEST_F(Sintegra, DocumentosItensEProdutosDeJaneiro)
{
    Janeiro();
    const QStringList l = Gerar(QDate(2024, 1, 1), QDate(2024, 1, 31));
    ASSERT_EQ(l.size(), 15) << l.join(QLatin1Char('\n')).toStdString();
    Conferir(l[1], {{"numero", "00010"}, {"complemento", "Sala 2"}});
    // Entries first: one CFOP at two rates.
    Conferir(l[2], {{"cnpj", "00012345678909"},
                    {"ie", "ISENTO"},
                    {"data", "20240120"},
                    {"modelo", "55"},
                    {"serie", "2"},
                    {"numero", "234567"},
                    {"cfop", "1102"},
                    {"emitente", "T"},
                    {"total", "0000000003000"},
                    {"base", "0000000003000"},
                    {"icms", "0000000000360"},
                    {"isenta", "0000000000000"},
                    {"outras", "0000000000000"},
                    {"aliquota", "1200"},
                    {"situacao", "S"}});
    // The note's value: goods of 20,00 less the item's discount of 2,00.
    Conferir(l[3], {{"cfop", "1102"}, {"total", "0000000001800"}, {"aliquota", "1800"}});
    // The exit: two CFOPs at one rate, each total with its freight.
    Conferir(l[4], {{"cnpj", "11222333000181"},
                    {"ie", "123456789110"},
                    {"data", "20240115"},
                    {"numero", "000123"},
                    {"cfop", "5102"},
                    {"emitente", "P"},
                    {"total", "0000000011000"},
                    {"base", "0000000010000"},
                    {"icms", "0000000001800"},
                    {"outras", "0000000001000"},
                    {"aliquota", "1800"},
                    {"situacao", "N"}});
    Conferir(l[5], {{"cfop", "5405"}, {"total", "0000000005500"}, {"outras", "0000000000500"}});
    // Items: the entry's, then the exit's with its freight record.
    Conferir(l[6], {{"cnpj", "00012345678909"},
                    {"numero", "234567"},
                    {"cfop", "1102"},
                    {"cst", "000"},
                    {"item", "001"},
                    {"produto", "12"},
                    {"qtde", "00000001000"},
                    {"valor", "000000003000"}});
    Conferir(l[7], {{"item", "002"}, {"produto", "10"}, {"desconto", "000000000200"}});
    Conferir(l[8], {{"cnpj", "11222333000181"},
                    {"serie", "1"},
                    {"numero", "000123"},
                    {"cfop", "5102"},
                    {"cst", "  0"},
                    {"item", "001"},
                    {"qtde", "00000002000"},
                    {"valor", "000000010000"},
                    {"base", "000000010000"},
                    {"baseST", "000000003600"},
                    {"ipi", "000000000000"},
                    {"aliquota", "1800"}});
    Conferir(l[9], {{"cst", "060"}, {"item", "002"}, {"produto", "11"}, {"qtde", "00000001500"}});
    Conferir(l[10], {{"cfop", "5405"},
                     {"cst", ""},
                     {"item", "991"},
                     {"produto", ""},
                     {"qtde", "00000000000"},
                     {"valor", "000000001500"},
                     {"desconto", "000000000000"},
                     {"aliquota", "0000"}});
    EXPECT_EQ(l[10].mid(31, 3), QStringLiteral("   "));
    // Products in ascending order, the rates of one of their items.
    Conferir(l[11], {{"inicio", "20240101"},
                     {"fim", "20240131"},
                     {"produto", "10"},
                     {"ncm", "23091000"},
                     {"descricao", "Ração 10kg"},
                     {"un", "KG"},
                     {"ipi", "00000"},
                     {"icms", "1800"},
                     {"reducao", "01000"},
                     {"baseST", "0000000001800"}});
    Conferir(l[12], {{"produto", "11"}, {"descricao", QStringLiteral("Petisco") + QString(40, QLatin1Char('x'))}});
    Conferir(l[13], {{"tipo", "75"}, {"produto", "12"}, {"icms", "1200"}});
    Conferir(l[14], {{"tipo", "90"}});
}

TEST_F(Sintegra, NoventaContaOsTiposSemSessenta)
{
    Janeiro();
    USINTEGRA::TSINTEGRA s(conexao.get());
    s.DataInicio = QDate(2024, 1, 1);
    s.DataFim = QDate(2024, 1, 31);
    s.GravarDadosECF = false;
    s.Salvar(dir.filePath(QStringLiteral("s.txt")));
    const QStringList l = s.Linhas();
    ASSERT_EQ(l.size(), 15);
    // 4 records 50, 5 of 54, 3 of 75, and 99 counting all 15.
    Conferir(l.last(), {{"pares", "5000000004540000000575000000039900000015"}, {"quantos", "1"}});
    for (const QString &linha : l) {
        EXPECT_FALSE(linha.startsWith(QLatin1String("60")));
    }
    ASSERT_EQ(s.LstReg90().size(), 4);
    EXPECT_EQ(s.LstReg90()[3].Quantidade, 15);
}

TEST_F(Sintegra, CnpjAlfanumericoEmMaiusculas)
{
    Empresa.CNPJ = QStringLiteral("12.abc.345/01de-35");
    const QStringList l = Gerar(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_EQ(l.size(), 3);
    Conferir(l[0], {{"cnpj", "12ABC34501DE35"}}, true);
    Conferir(l[2], {{"cnpj", "12ABC34501DE35"}}, true);
}

TEST_F(Sintegra, SemTabelasDoEcfParaComMensagem)
{
    USINTEGRA::TSINTEGRA s(conexao.get());
    s.DataInicio = QDate(2024, 1, 1);
    s.DataFim = QDate(2024, 1, 31);
    ASSERT_TRUE(s.GravarDadosECF);
    const QString arquivo = dir.filePath(QStringLiteral("s.txt"));
    try {
        s.Salvar(arquivo);
        FAIL() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("TSINTEGRA.Salvar\rTSINTEGRA.Reg60M\rA tabela ecf não existe no banco de dados."));
    }
    EXPECT_FALSE(QFile::exists(arquivo));
}

// A text longer than its field keeps its first characters; an amount or a number wider than
// its field is refused, never cut.
TEST(SintegraCampos, CortaTextoERecusaNumeroLargo)
{
    const QString nome = QString(53, QLatin1Char('a')) + QStringLiteral("bbbbbbb");
    EXPECT_EQ(USINTEGRA::TSINTEGRA::CampoX(nome, 53), QString(53, QLatin1Char('a')));
    EXPECT_EQ(USINTEGRA::TSINTEGRA::CampoX(QStringLiteral("a\r\nb"), 5), QStringLiteral("a  b "));
    EXPECT_EQ(USINTEGRA::TSINTEGRA::CampoN(QStringLiteral("5.102"), 4, QStringLiteral("CFOP"), QString()),
              QStringLiteral("5102"));
    EXPECT_EQ(USINTEGRA::TSINTEGRA::CampoN(Currency::fromSql(QStringLiteral("1234.5")), 2, 13, QString(), QString()),
              QStringLiteral("0000000123450"));
    EXPECT_THROW(USINTEGRA::TSINTEGRA::CampoN(qint64(100000000), 8, QStringLiteral("total"), QString()), Exception);
    EXPECT_THROW(USINTEGRA::TSINTEGRA::CampoN(Currency::fromSql(QStringLiteral("-1")), 2, 12, QString(), QString()),
                 Exception);
    EXPECT_THROW(USINTEGRA::TSINTEGRA::CampoN(QStringLiteral("12A"), 4, QStringLiteral("CFOP"), QString()), Exception);
}

TEST(SintegraSemConector, Recusa)
{
    try {
        USINTEGRA::TSINTEGRA s(nullptr);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe um conector."));
    }
}

QString SchemaSintegraEcf()
{
    return EFDTeste::Schema() + QStringLiteral("_sintegra_ecf");
}

// The printer tables live only in this test's database.
class SintegraEcf : public Sintegra
{
protected:
    QString schema() const override { return SchemaSintegraEcf(); }
    void prepare() override { CriarModeloTeste(SchemaSintegraEcf(), EFDTeste::DefinirTabelas); }
    void SetUp() override
    {
        Sintegra::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ecf (numFabricacao VARCHAR(20), numECF VARCHAR(10))"));
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS reducoes (idReducao INT PRIMARY KEY, numFabricacao VARCHAR(20), "
                            "dtMovimento DATETIME, CRZ INT, CRO INT, gt DECIMAL(18,2), gtInicial DECIMAL(18,2))"));
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS totalizadores (idReducao INT, codTotalizador VARCHAR(10), "
                            "valor DECIMAL(18,2))"));
        Exec(QStringLiteral("ALTER TABLE itens ADD COLUMN IF NOT EXISTS codAliquota VARCHAR(10)"));
        // The statements above end the test's transaction: a former test's rows go here.
        for (const char *t : {"ecf", "reducoes", "totalizadores", "produtos", "movimentacao", "itens"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        Exec(QStringLiteral("INSERT INTO ecf VALUES ('BE0001', '001'), ('BE0002', '002')"));
        // The second reduction falls on a day without coupons; BE0009 is no known printer.
        Exec(QStringLiteral("INSERT INTO reducoes VALUES (1, 'BE0001', '2024-01-10 22:00:00', 5, 1, 1500, 1300), "
                            "(2, 'BE0001', '2024-01-11 22:00:00', 6, 1, 1600, 1500), "
                            "(3, 'BE0009', '2024-01-10 22:00:00', 1, 1, 10, 0)"));
        Exec(QStringLiteral("INSERT INTO totalizadores VALUES (1, '01T1800', 150), (1, 'F1', 30), (1, 'F2', 20), "
                            "(1, 'Can-T', 5), (1, 'DT', 2), (1, 'AT', 1), (1, 'OPNF', 4), (1, '02T1800', 150)"));
        Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"));
        Produto(11, QStringLiteral("Petisco"), QStringLiteral("UN"));
        Cupom(20, "E", 1001, "2024-01-10");
        Cupom(21, "C", 1002, "2024-01-10");
        Cupom(22, "E", 900, "2024-01-09");
        ItemCupom(20, 1, 10, "2", "20", "20", "3.6", "T1800", "N");
        ItemCupom(20, 2, 11, "1", "5", "0", "0", "F", "N");
        ItemCupom(21, 1, 10, "1", "10", "10", "1.8", "T1800", "N");
        ItemCupom(21, 2, 11, "1", "7", "0", "0", "F", "N");
    }
    void Cupom(qint64 id, const char *st, qint64 numero, const char *dia)
    {
        Mov(TMov{.id = id,
                 .tpNota = QStringLiteral("CF"),
                 .stMov = QLatin1String(st),
                 .dt = QLatin1String(dia),
                 .numNF = numero});
        ExecBind(QStringLiteral("UPDATE movimentacao SET numFabricacao = 'BE0001' WHERE idMovimentacao = ?"), {id});
    }
    void ItemCupom(qint64 mov, int item, qint64 produto, const char *qtde, const char *sub, const char *bc,
                   const char *v, const char *aliquota, const char *cancelado)
    {
        ExecBind(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, codCfop, cstICMS, qtde, subTotal, "
                                "bcICMS, pICMS, vICMS, codAliquota, cancelado) VALUES (?, ?, ?, '5102', '000', ?, ?, ?, "
                                "18, ?, ?, ?)"),
                 {mov, item, produto, QLatin1String(qtde), QLatin1String(sub), QLatin1String(bc), QLatin1String(v),
                  QLatin1String(aliquota), QLatin1String(cancelado)});
    }
};

TEST_F(SintegraEcf, ReducoesComTotalizadoresEItens)
{
    const QStringList l = Gerar(QDate(2024, 1, 10), QDate(2024, 1, 11), true);
    QStringList sessenta;
    for (const QString &linha : l) {
        if (linha.startsWith(QLatin1String("60"))) {
            sessenta << linha;
        }
    }
    ASSERT_EQ(sessenta.size(), 8) << sessenta.join(QLatin1Char('\n')).toStdString();
    Conferir(sessenta[0], {{"sub", "M"},
                           {"data", "20240110"},
                           {"fabricacao", "BE0001"},
                           {"ecf", "001"},
                           {"modelo", "2D"},
                           {"cooInicial", "001001"},
                           {"cooFinal", "001002"},
                           {"crz", "000005"},
                           {"cro", "001"},
                           {"vendaBruta", "0000000000020000"},
                           {"gt", "0000000000150000"},
                           {"brancos", ""}});
    // Seven-character codes one by one (the two identical rows as one), the others grouped by
    // their first character; A and O left out.
    Conferir(sessenta[1], {{"sub", "A"}, {"codigo", "1800"}, {"valor", "000000015000"}});
    Conferir(sessenta[2], {{"codigo", "CANC"}, {"valor", "000000000500"}});
    Conferir(sessenta[3], {{"codigo", "DESC"}, {"valor", "000000000200"}});
    Conferir(sessenta[4], {{"codigo", "F"}, {"valor", "000000005000"}});
    // Products in order, the sales made only: the cancelled coupon's items are no part of the
    // day's summary (they are the CANC totalizer of 60A).
    Conferir(sessenta[5], {{"sub", "D"},
                           {"produto", "10"},
                           {"qtde", "0000000002000"},
                           {"valor", "0000000000002000"},
                           {"base", "0000000000002000"},
                           {"codigo", "1800"},
                           {"icms", "0000000000360"}});
    Conferir(sessenta[6], {{"produto", "11"}, {"codigo", "F"}, {"valor", "0000000000000500"}});
    // The day without coupons takes both numbers from the last coupon before it; it has no
    // totalizers and no items.
    Conferir(sessenta[7], {{"sub", "M"}, {"data", "20240111"}, {"cooInicial", "001002"}, {"cooFinal", "001002"},
                           {"crz", "000006"}, {"vendaBruta", "0000000000010000"}});
    // BE0009 is in no printer record: its reduction is left out.
    for (const QString &linha : sessenta) {
        EXPECT_FALSE(linha.contains(QLatin1String("BE0009")));
    }
}

TEST_F(SintegraEcf, ItemCanceladoFicaForaDo60D)
{
    ExecBind(QStringLiteral("UPDATE itens SET cancelado = 'S' WHERE idMovimentacao = 20 AND idItem = 2"), {});
    Exec(QStringLiteral("DELETE FROM reducoes WHERE idReducao <> 1"));
    const QStringList l = Gerar(QDate(2024, 1, 10), QDate(2024, 1, 10), true);
    QStringList d;
    for (const QString &linha : l) {
        if (linha.startsWith(QLatin1String("60D"))) {
            d << linha;
        }
    }
    ASSERT_EQ(d.size(), 1);
    Conferir(d[0], {{"produto", "10"}});
}

TEST_F(SintegraEcf, ValorQueNaoCabeERecusado)
{
    struct TCaso
    {
        const char *sql;
        const char *trecho;
    };
    const TCaso casos[] = {
        {"UPDATE reducoes SET CRZ = 1000000 WHERE idReducao = 2", "registro 60M, linha"},
        {"UPDATE reducoes SET gtInicial = 1700 WHERE idReducao = 2", "não aceita valor negativo"},
    };
    for (const TCaso &c : casos) {
        Exec(QLatin1String(c.sql));
        USINTEGRA::TSINTEGRA s(conexao.get());
        s.DataInicio = QDate(2024, 1, 10);
        s.DataFim = QDate(2024, 1, 11);
        const QString arquivo = dir.filePath(QStringLiteral("r.txt"));
        try {
            s.Salvar(arquivo);
            ADD_FAILURE() << c.sql;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("TSINTEGRA.Salvar\rTSINTEGRA.Reg60M\r")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.trecho))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("redução 2"))) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(arquivo));
        Exec(QStringLiteral("UPDATE reducoes SET CRZ = 6, gtInicial = 1500 WHERE idReducao = 2"));
    }
}

} // namespace

} // namespace Teste_USINTEGRA
