// The sale contract for matrix printers: its bytes for one and three copies (the cut line and the
// form feeds), the placeholders, the receivables in 80 columns, control characters kept out of
// the job, Windows-1252 text; the data read from the test database; the printer port: a
// pseudo-terminal under /dev/pts, a print queue through a stand-in lp first on PATH, and the
// paths that are refused.
#include "ContratoTeste.h"
#include "PtyTeste.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "sales/ContratoVenda.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "ImpressaoQt.h"

namespace Teste_ContratoVenda {

namespace {

QByteArray ContratoVendaTest_Ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TDadosContrato ContratoVendaTest_Dados()
{
    TDadosContrato d;
    d.IdVenda = 123;
    d.RazaoSocial = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    d.Modelo = QStringLiteral("Valor <<Valor_Venda>> (<<Valor_Venda_Ext>>)\r\nMulta <<Multa>> <<Desconhecido>>");
    d.Valores << qMakePair(QStringLiteral("Valor_Venda_Ext"), QStringLiteral("cento e cinquenta reais"))
              << qMakePair(QStringLiteral("Multa"), QStringLiteral("0,00"))
              << qMakePair(QStringLiteral("Valor_Venda"), QStringLiteral("150"));
    TContaContrato paga;
    paga.IdConta = 7;
    paga.Parcela = 1;
    paga.QtdeParcelas = 2;
    paga.DtLancamento = QDate(2024, 2, 5);
    paga.DtVencimento = QDate(2024, 3, 5);
    paga.DtBaixa = QDate(2024, 3, 5);
    paga.Valor = Currency(75);
    paga.ValBaixa = Currency(75);
    TContaContrato aberta = paga;
    aberta.IdConta = 8;
    aberta.Parcela = 2;
    aberta.DtVencimento = QDate(2024, 4, 5);
    aberta.DtBaixa = QDate();
    aberta.ValBaixa = Currency();
    d.Contas << paga << aberta;
    d.CidadeEmpresa = QStringLiteral("Campinas");
    d.UFEmpresa = QStringLiteral("SP");
    d.Hoje = QDate(2024, 3, 10);
    return d;
}

QByteArray ContratoVendaTest_Copia()
{
    QByteArray b;
    const auto linha = [&b](const QByteArray &l) { b += l + "\r\n"; };
    b += "\x1bG";
    linha("C O N T R A T O   D E   F I A N C A   E   A B E R T U R A   D E   C R E D I T O");
    linha("");
    linha(QByteArray(60, ' ') + "CONTRATO: 0000000123");
    linha("");
    b += "\x1bM\x12";
    linha("Valor 150 (cento e cinquenta reais)");
    linha("Multa 0,00 <<Desconhecido>>");
    b += "\x1bP\x12";
    linha("");
    linha("    NUMERO  PARCELAS     EMISSAO  VENCIMENTO   PAGAMENTO    V. BRUTO  V.RECEBIDO");
    linha(QByteArray(80, '='));
    linha("0000000007     01/02  05/02/2024  05/03/2024  05/03/2024       75,00       75,00");
    linha("0000000008     02/02  05/02/2024  05/04/2024                   75,00        0,00");
    linha("");
    linha("Campinas - SP, 10/03/2024");
    linha("");
    linha("");
    linha("________________________        ____________________        ____________________");
    linha("ABCDEFGHIJKLMNOPQRSTUVWX               FIADOR                   TESTEMUNHA 1    ");
    linha("YZ1234");
    linha("");
    linha("");
    linha("________________________                                    ____________________");
    linha("     REPRESENTANTE                                              TESTEMUNHA 2    ");
    return b;
}

} // namespace

TEST(ContratoVendaTest, CopiesCutLinesAndFormFeeds)
{
    const QByteArray copia = ContratoVendaTest_Copia();
    const QByteArray corte = " \r\n" + QByteArray("- ").repeated(40) + "\r\n";
    struct Case
    {
        int copias;
        QByteArray bytes;
    };
    const Case cases[] = {
        {0, QByteArray()},
        {1, copia + corte + "\x0c"},
        {2, copia + corte + copia + "\x0c"},
        {3, copia + corte + copia + "\x0c" + copia + corte + "\x0c"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.bytes, TextoContrato(ContratoVendaTest_Dados(), c.copias)) << c.copias;
    }
    for (const QByteArray &l : copia.split('\n')) {
        EXPECT_LE(l.size(), 80 + 4) << l.toStdString();
    }
}

TEST(ContratoVendaTest, TextIsCleanedAndWrittenInWindows1252)
{
    TDadosContrato d = ContratoVendaTest_Dados();
    d.RazaoSocial = QStringLiteral("JOSÉ\x1b@ SILVA Ω");
    d.Modelo = QStringLiteral("Cliente: <<Razao_Social>>\tfim\x1bX\n\n") + QString(85, QLatin1Char('x'));
    d.Valores = {qMakePair(QStringLiteral("Razao_Social"), QStringLiteral("JOÃO\x1b"
                                                                          "E\r\nNOVA <<Multa>>")),
                 qMakePair(QStringLiteral("Multa"), QStringLiteral("2,00"))};
    const QByteArray b = TextoContrato(d, 1);
    // The job's own codes only: the title's, the two pitches'.
    EXPECT_EQ(3, b.count('\x1b'));
    EXPECT_TRUE(b.contains("Cliente: JO\xc3" "OENOVA <<Multa>>fimX\r\n\r\n")) << b.toStdString();
    EXPECT_TRUE(b.contains(QByteArray(80, 'x') + "\r\nxxxxx\r\n"));
    EXPECT_TRUE(b.contains("JOS\xc9@ SILVA ?"));
}

TEST(ContratoVendaTest, Placeholders)
{
    const QList<QPair<QString, QString>> valores{
        qMakePair(QStringLiteral("Multa"), QStringLiteral("0,00")),
        qMakePair(QStringLiteral("Número"), QStringLiteral("45")),
    };
    struct Case
    {
        const char *modelo;
        const char *texto;
    };
    const Case cases[] = {
        {"", ""},
        {"<<Multa>>", "0,00"},
        {"a <<Multa>> b <<Multa>>", "a 0,00 b 0,00"},
        {"n. <<Número>>", "n. 45"},
        {"<<Outro>> <<Multa>>", "<<Outro>> 0,00"},
        {"<<<Multa>>>", "<0,00>"},
        {"<<Multa", "<<Multa"},
        {"<<multa>>", "<<multa>>"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromUtf8(c.texto), PreencherModeloContrato(QString::fromUtf8(c.modelo), valores))
            << c.modelo;
    }
}

TEST(ContratoVendaTest, PrinterPorts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString arquivo = dir.filePath(QStringLiteral("arquivo.txt"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antes");
    f.close();
    struct Case
    {
        QString porta;
        bool valida;
    };
    const Case cases[] = {
        {arquivo, false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("/dev/null"), false},
        {QStringLiteral("/dev/pts/../null"), false},
        {QStringLiteral("/dev/lp99"), false},
        {QStringLiteral("fila; rm -rf /"), false},
        {QStringLiteral("-d"), false},
        {QString(), false},
        {QStringLiteral("Epson_LX300"), true},
    };
    for (const Case &c : cases) {
        QString erro;
        EXPECT_EQ(c.valida, PortaContratoValida(c.porta, &erro)) << c.porta.toStdString();
        EXPECT_EQ(c.valida, erro.isEmpty()) << erro.toStdString();
        if (!c.valida) {
            EXPECT_THROW(EnviarContrato(c.porta, "x"), Exception);
        }
    }
    EXPECT_EQ(QByteArray("antes"), ContratoVendaTest_Ler(arquivo));

    // A pseudo-terminal stands in for the printer's device.
    PtyTeste pty;
    ASSERT_TRUE(pty.Valido());
    ASSERT_TRUE(pty.Caminho().startsWith(QStringLiteral("/dev/pts/")));
    const QByteArray job = TextoContrato(ContratoVendaTest_Dados(), 1);
    EnviarContrato(QStringLiteral("  ") + pty.Caminho() + QStringLiteral(" "), job);
    EXPECT_EQ(job, pty.Ler());
}

TEST(ContratoVendaTest, APrintQueueGetsTheJobThroughLp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lp = dir.filePath(QStringLiteral("lp"));
    QFile f(lp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\ncat > '%1/entrada'\n"
                           "if [ -f '%1/falhar' ]; then echo 'fila parada' >&2; exit 3; fi\n")
                .arg(dir.path())
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toUtf8() + ":" + path);
    const QByteArray job = TextoContrato(ContratoVendaTest_Dados(), 2);
    EnviarContrato(QStringLiteral("Epson_LX300"), job);
    EXPECT_EQ(QByteArray("-d\nEpson_LX300\n-o\nraw\n"), ContratoVendaTest_Ler(dir.filePath(QStringLiteral("args"))));
    EXPECT_EQ(job, ContratoVendaTest_Ler(dir.filePath(QStringLiteral("entrada"))));

    QFile(dir.filePath(QStringLiteral("falhar"))).open(QIODevice::WriteOnly);
    try {
        EnviarContrato(QStringLiteral("Epson_LX300"), job);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("fila parada"))) << e.message().toStdString();
    }
    qputenv("PATH", path);
}

// ---- the data of the test database ----

using ContratoVendaBancoTest = ContratoTeste::Fixture;

TEST_F(ContratoVendaBancoTest, ReadsTheTemplateValuesAndReceivables)
{
    TDadosContrato d = LerDadosContrato(*conexao, 123, QStringLiteral("MARIA SILVA"));
    EXPECT_EQ(QString(), d.Modelo) << "no template: an empty text";
    EXPECT_EQ(ValueInWords(Currency(150), true), Valor(d, QStringLiteral("Valor_Venda_Ext")));
    EXPECT_EQ(QStringLiteral("0,00"), Valor(d, QStringLiteral("Multa")));
    EXPECT_EQ(QStringLiteral("0,00"), Valor(d, QStringLiteral("Juros")));
    EXPECT_EQ(QStringLiteral("123"), Valor(d, QStringLiteral("Id_Venda")));
    EXPECT_EQ(QStringLiteral("150"), Valor(d, QStringLiteral("Valor_Venda")));
    EXPECT_EQ(QStringLiteral("MARIA SILVA"), Valor(d, QStringLiteral("Razao_Social")));
    EXPECT_EQ(QStringLiteral("Campinas"), Valor(d, QStringLiteral("Cidade")));
    EXPECT_EQ(QStringLiteral("SP"), Valor(d, QStringLiteral("UF")));
    EXPECT_EQ(QStringLiteral("45"), Valor(d, QStringLiteral("Número")));
    EXPECT_EQ(QStringLiteral("19999990000"), Valor(d, QStringLiteral("Celular")));
    EXPECT_EQ(QStringLiteral("PET SHOP AMIGO LTDA"), Valor(d, QStringLiteral("Razao_Social_Emp")));
    EXPECT_EQ(QStringLiteral("www.x.y"), Valor(d, QStringLiteral("Site_Emp")));
    EXPECT_EQ(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), Valor(d, QStringLiteral("Data_Atual")));
    EXPECT_EQ(34, d.Valores.size());
    ASSERT_EQ(2, d.Contas.size());
    EXPECT_EQ(7, d.Contas[0].IdConta);
    EXPECT_EQ(QDate(2024, 3, 5), d.Contas[0].DtBaixa);
    EXPECT_FALSE(d.Contas[1].DtBaixa.isValid());

    Exec(QStringLiteral("INSERT INTO mala_direta (tipo, texto) VALUES (0, 'mala'), (1, 'Total <<Valor_Venda>> multa "
                        "<<Multa>>')"));
    SetConfig(QStringLiteral("contas"), QStringLiteral("multa"), QStringLiteral("2,50"), false, *conexao);
    d = LerDadosContrato(*conexao, 123, QStringLiteral("MARIA SILVA"));
    EXPECT_EQ(QStringLiteral("Total <<Valor_Venda>> multa <<Multa>>"), d.Modelo);
    const QByteArray b = TextoContrato(d, 1);
    EXPECT_TRUE(b.contains("Total 150 multa 2,50\r\n")) << b.toStdString();
    EXPECT_TRUE(b.contains("0000000007     01/02  05/02/2024  05/03/2024  05/03/2024       75,00       75,00\r\n"));

    EXPECT_THROW(LerDadosContrato(*conexao, 999, QString()), Exception);
}

} // namespace Teste_ContratoVenda
