// The store-transfer file: the setters' checks, the lines, and the file written and read back.
#include "core/Exception.h"
#include "core/UConexao.h"
#include "purchasing/uTransferenciaEntreLojas.h"
#include "purchasing/uTransferenciaEntreLojas_DTL.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Teste_uTransferenciaEntreLojas_DTL {

using namespace uTransferenciaEntreLojas_DTL;

namespace {

std::string Msg(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EParamError &e) {
        return e.message().toStdString();
    }
    return "(aceito)";
}

// A header and three items: empty notes first, then a name with "ç" and a "|" in the notes.
void Preencher(TTransferenciaEntreLojas &t)
{
    TCabecalho &c = t.Cabecalho();
    c.SetID(1234);
    c.SetData(QDate(2019, 3, 5));
    c.SetHora(QTime(14, 37, 59));
    c.Emitente().SetCNPJ(QStringLiteral("11.444.777/0001-61"));
    c.Emitente().SetNome(QStringLiteral("PET CENTRO LTDA"));
    c.Emitente().SetCodigoCidade(QStringLiteral("3550308"));
    c.Destinatario().SetCNPJ(QStringLiteral("12.abc.345/01de-35"));
    c.Destinatario().SetNome(QStringLiteral("PET FILIAL AÇAÍ"));
    c.Destinatario().SetCodigoCidade(QStringLiteral(" 3304557 "));
    c.SetValorTotal(Currency::fromSql(QStringLiteral("58.5")));
    c.SetObservacoes(QString());
    const struct
    {
        int item;
        qint64 id;
        const char *nome, *un, *qtde, *compra, *venda;
    } itens[] = {{1, 101, "RAÇÃO GATOS 1KG", "UN", "2.5", "10", "12.345"},
                 {2, 102, "AREIA SANITÁRIA", "SC", "3", "5.5", "7"},
                 {3, 103, "COLEIRA", "UN", "1", "0", "0.6"}};
    for (const auto &i : itens) {
        TItem *it = t.Itens().Add();
        it->SetItem(i.item);
        it->SetIdProduto(i.id);
        it->SetNome(QString::fromUtf8(i.nome));
        it->SetUnidade(QString::fromUtf8(i.un));
        it->SetQuantidade(Currency::fromSql(QString::fromLatin1(i.qtde)));
        it->SetValorCompra(Currency::fromSql(QString::fromLatin1(i.compra)));
        it->SetValorVenda(Currency::fromSql(QString::fromLatin1(i.venda)));
    }
}

QByteArray Ler(const QString &arquivo)
{
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    return f.readAll();
}

void Gravar(const QString &arquivo, const QByteArray &bytes)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(TransferenciaDTL, SetterRefusals)
{
    const struct
    {
        const char *caso;
        std::function<void()> f;
        const char *esperado;
    } casos[] = {
        {"CNPJ com dígito errado", [] { TPessoa().SetCNPJ(QStringLiteral("11.444.777/0001-62")); }, "CNPJ inválido"},
        {"CNPJ curto", [] { TPessoa().SetCNPJ(QStringLiteral("1144477700016")); }, "CNPJ inválido"},
        {"CNPJ vazio", [] { TPessoa().SetCNPJ(QString()); }, "CNPJ inválido"},
        {"CNPJ válido", [] { TPessoa().SetCNPJ(QStringLiteral(" 11.444.777/0001-61 ")); }, "(aceito)"},
        {"cidade de 6", [] { TPessoa().SetCodigoCidade(QStringLiteral("355030")); },
         "Tamanho inválido do código da cidade"},
        {"cidade de 8", [] { TPessoa().SetCodigoCidade(QStringLiteral("35503080")); },
         "Tamanho inválido do código da cidade"},
        {"data impossível", [] { TCabecalho().SetData(QDate(2019, 2, 30)); }, "Data de emissão inválida"},
        {"hora impossível", [] { TCabecalho().SetHora(QTime(25, 0)); }, "Hora da emissão inválida"},
        {"total negativo", [] { TCabecalho().SetValorTotal(Currency::fromRaw(-1)); },
         "O valor deve ser maior ou igual a zero"},
        {"total zero", [] { TCabecalho().SetValorTotal(Currency()); }, "(aceito)"},
        {"quantidade negativa", [] { TItem().SetQuantidade(Currency(-1)); },
         "A quantidade deve ser maior ou igual a zero"},
        {"compra negativa", [] { TItem().SetValorCompra(Currency(-1)); },
         "O valor de compra deve ser maior ou igual a zero"},
        {"venda negativa", [] { TItem().SetValorVenda(Currency(-1)); },
         "O valor de venda deve ser maior ou igual a zero"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(Msg(c.f), c.esperado) << c.caso;
    }
}

TEST(TransferenciaDTL, TextsHeldAsTheFileHasThem)
{
    TPessoa p;
    p.SetCNPJ(QStringLiteral("12.abc.345/01de-35"));
    EXPECT_EQ(p.CNPJ(), QStringLiteral("12ABC34501DE35"));
    p.SetNome(QString(60, QLatin1Char('x')));
    EXPECT_EQ(p.Nome().size(), 45);

    TItem i;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    i.SetQuantidade(Currency::fromSql(QStringLiteral("2.5")));
    i.SetValorVenda(Currency::fromSql(QStringLiteral("1234.567")));
    EXPECT_EQ(i.fQuantidade, QStringLiteral("2.50"));
    EXPECT_EQ(i.fValorVenda, QStringLiteral("1234.57"));
    EXPECT_EQ(i.Quantidade(), Currency::fromSql(QStringLiteral("2.5")));
    QLocale::setDefault(QLocale::c());

    TCabecalho c;
    c.SetHora(QTime(14, 37, 10));
    EXPECT_EQ(c.fHora, QStringLiteral("14:37"));
    EXPECT_EQ(c.Hora(), QTime(14, 37, 0));
    c.fID = QStringLiteral("abc");
    EXPECT_EQ(c.ID(), 0);

    // The kind is not looked at; a trailing "|" is an empty last field.
    c.LerLinha(QStringLiteral("X|7|2020-01-02|08:05|A|B|C|D|E|F|1.00|"));
    EXPECT_EQ(c.ID(), 7);
    EXPECT_EQ(c.Data(), QDate(2020, 1, 2));
    EXPECT_EQ(c.Observacoes(), QString());
    EXPECT_EQ(c.ToString(), QStringLiteral("C|7|2020-01-02|08:05|A|B|C|D|E|F|1.00|"));
}

TEST(TransferenciaDTL, GoldenFileWrittenAndReadBack)
{
    QTemporaryDir dir;
    const QString pasta = dir.filePath(QStringLiteral("envio"));
    TConexao conexao;
    TTransferenciaEntreLojas t(conexao, TEmpresa{});
    Preencher(t);

    const QString arquivo = t.GravarArquivo(pasta);
    EXPECT_EQ(QFileInfo(arquivo).fileName(), QStringLiteral("Transferencia_1234_de_2019_03_05.txt"));
    QByteArray esperado = "C|1234|2019-03-05|14:37|11444777000161|PET CENTRO LTDA|3550308|12ABC34501DE35|"
                          "PET FILIAL A\xC7\x41\xCD|3304557|58.50|\r\n"
                          "I|1|101|RA\xC7\xC3O GATOS 1KG|UN|2.50|10.00|12.35\r\n"
                          "I|2|102|AREIA SANIT\xC1RIA|SC|3.00|5.50|7.00\r\n"
                          "I|3|103|COLEIRA|UN|1.00|0.00|0.60\r\n";
    EXPECT_EQ(Ler(arquivo), esperado);

    // Notes with a "|", a line break and a character the page lacks: the file stays whole.
    t.Cabecalho().SetObservacoes(QStringLiteral("frágil | lado\r\nde cima ☺"));
    t.GravarArquivo(pasta);
    esperado.replace("58.50|\r\n", "58.50|fr\xE1gil   lado  de cima ?\r\n");
    EXPECT_EQ(Ler(arquivo), esperado);
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files), QStringList{QFileInfo(arquivo).fileName()});

    TTransferenciaEntreLojas lido(conexao, TEmpresa{});
    lido.Itens().Add(); // emptied by the reading
    lido.LerArquivo(arquivo);
    const TCabecalho &c = lido.Cabecalho();
    EXPECT_EQ(c.ID(), 1234);
    EXPECT_EQ(c.Data(), QDate(2019, 3, 5));
    EXPECT_EQ(c.Hora(), QTime(14, 37));
    EXPECT_EQ(c.Emitente().CNPJ(), QStringLiteral("11444777000161"));
    EXPECT_EQ(c.Emitente().Nome(), QStringLiteral("PET CENTRO LTDA"));
    EXPECT_EQ(c.Emitente().CodigoCidade(), QStringLiteral("3550308"));
    EXPECT_EQ(c.Destinatario().CNPJ(), QStringLiteral("12ABC34501DE35"));
    EXPECT_EQ(c.Destinatario().Nome(), QStringLiteral("PET FILIAL AÇAÍ"));
    EXPECT_EQ(c.Destinatario().CodigoCidade(), QStringLiteral("3304557"));
    EXPECT_EQ(c.ValorTotal(), Currency::fromSql(QStringLiteral("58.5")));
    EXPECT_EQ(c.Observacoes(), QStringLiteral("frágil   lado  de cima ?"));
    ASSERT_EQ(lido.Itens().Count(), 3);
    EXPECT_EQ(lido.Itens()[0].Item(), 1);
    EXPECT_EQ(lido.Itens()[0].IdProduto(), 101);
    EXPECT_EQ(lido.Itens()[0].Nome(), QStringLiteral("RAÇÃO GATOS 1KG"));
    EXPECT_EQ(lido.Itens()[0].Unidade(), QStringLiteral("UN"));
    EXPECT_EQ(lido.Itens()[0].Quantidade(), Currency::fromSql(QStringLiteral("2.5")));
    EXPECT_EQ(lido.Itens()[0].ValorCompra(), Currency(10));
    EXPECT_EQ(lido.Itens()[0].ValorVenda(), Currency::fromSql(QStringLiteral("12.35")));
    EXPECT_EQ(lido.Itens()[2].ValorVenda(), Currency::fromSql(QStringLiteral("0.6")));
}

TEST(TransferenciaDTL, ByteOrderMarksReadAlike)
{
    QTemporaryDir dir;
    const QString texto = QStringLiteral("C|9|2021-12-31|23:59|11444777000161|LOJA SÃO JOSÉ|3550308|"
                                         "22233344000183|FILIAL|3304557|4.00|obs\r\nI|1|55|PATÊ|UN|2.00|1.00|2.00\r\n");
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    const QByteArray formas[] = {QByteArray("\xEF\xBB\xBF") + texto.toUtf8(),
                                 QByteArray("\xFF\xFE") + QByteArray(utf16.encode(texto)), [&] {
                                     QStringEncoder be(QStringEncoder::Utf16BE);
                                     return QByteArray("\xFE\xFF") + QByteArray(be.encode(texto));
                                 }()};
    TConexao conexao;
    for (const QByteArray &bytes : formas) {
        const QString arquivo = dir.filePath(QStringLiteral("t.txt"));
        Gravar(arquivo, bytes);
        TTransferenciaEntreLojas t(conexao, TEmpresa{});
        t.LerArquivo(arquivo);
        EXPECT_EQ(t.Cabecalho().Emitente().Nome(), QStringLiteral("LOJA SÃO JOSÉ"));
        EXPECT_EQ(t.Cabecalho().Observacoes(), QStringLiteral("obs"));
        ASSERT_EQ(t.Itens().Count(), 1);
        EXPECT_EQ(t.Itens()[0].Nome(), QStringLiteral("PATÊ"));
    }
}

TEST(TransferenciaDTL, BadLinesStopTheReading)
{
    QTemporaryDir dir;
    const QByteArray cabecalho = "C|9|2021-12-31|23:59|11444777000161|L|3550308|22233344000183|F|3304557|4.00|\r\n";
    const struct
    {
        const char *caso;
        QByteArray bytes;
    } casos[] = {
        {"item curto", cabecalho + "I|1|55|PATE|UN|2.00|1.00\r\n"},
        {"cabeçalho curto", "C|9|2021-12-31|23:59|11444777000161|L|3550308|22233344000183|F|3304557|4.00\r\n"},
        {"linha vazia", cabecalho + "\r\nI|1|55|PATE|UN|2.00|1.00|2.00\r\n"},
        {"tipo errado", cabecalho + "C|1|55|PATE|UN|2.00|1.00|2.00\r\n"},
        {"sem cabeçalho", "I|1|55|PATE|UN|2.00|1.00|2.00\r\n"},
        {"vazio", ""},
    };
    TConexao conexao;
    for (const auto &c : casos) {
        const QString arquivo = dir.filePath(QStringLiteral("t.txt"));
        Gravar(arquivo, c.bytes);
        TTransferenciaEntreLojas t(conexao, TEmpresa{});
        t.Cabecalho().SetID(77);
        t.Itens().Add();
        EXPECT_THROW(t.LerArquivo(arquivo), Exception) << c.caso;
        EXPECT_EQ(t.Cabecalho().ID(), 77) << c.caso;
        EXPECT_EQ(t.Itens().Count(), 1) << c.caso;
    }

    // A header alone is a transfer without items.
    const QString arquivo = dir.filePath(QStringLiteral("so.txt"));
    Gravar(arquivo, cabecalho);
    TTransferenciaEntreLojas t(conexao, TEmpresa{});
    t.LerArquivo(arquivo);
    EXPECT_EQ(t.Itens().Count(), 0);

    try {
        t.LerArquivo(dir.filePath(QStringLiteral("nao.txt")));
        ADD_FAILURE() << "sem erro";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(dir.filePath("nao.txt")));
    }

    QFile grande(dir.filePath(QStringLiteral("grande.txt")));
    ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
    grande.write(cabecalho);
    ASSERT_TRUE(grande.resize(TTransferenciaEntreLojas::TamanhoMaximoArquivo + 1));
    grande.close();
    EXPECT_THROW(t.LerArquivo(grande.fileName()), Exception);
}

} // namespace Teste_uTransferenciaEntreLojas_DTL
