// The return readers against the return files in tests/finance/retornos, written by hand from
// the banks' layouts: what each file's header names (bank, agency, account, beneficiary code,
// agreement, CPF/CNPJ) and its titles' fields; then a bounded loop of truncated and mutated
// copies of every file, each bad one an error result and none a crash.
#include "finance/URetornoBancario.h"
#include "finance/URetornoBancarioBaixa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_URetornoBancario {

namespace {

QString Pasta()
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("retornos"));
}

QByteArray Arquivo(const char *nome)
{
    QFile f(QDir(Pasta()).filePath(QLatin1String(nome)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

Currency Reais(const char *valor)
{
    return Currency::fromSql(QLatin1String(valor));
}

struct CasoArquivo
{
    const char *arquivo;
    TLayoutRemessa layout;
    const char *banco;
    TTipoCobranca tipo;
    const char *agencia;
    const char *conta;
    const char *codigo;
    const char *convenio;
    const char *cnpj;
    int titulos;
    // The first title.
    const char *nossoNumero;
    const char *ocorrencia;
    TTipoOcorrenciaRetorno tipoOcorrencia;
    const char *valor;
    const char *recebido;
    const char *tarifa;
    QDate credito;
};

const CasoArquivo casosArquivo[] = {
    {"bradesco.ret", c400, "237", cobBradesco, "01234", "0012345", "00000000000004567890", "", "", 8, "00000000101",
     "06", toRetornoLiquidado, "150", "150", "2", QDate(2026, 3, 6)},
    {"bancodobrasil6.ret", c400, "001", cobBancoDoBrasil, "3456", "00098765", "", "123456", "", 1, "00108", "06",
     toRetornoLiquidado, "40", "40", "1.2", QDate(2026, 3, 6)},
    {"bancodobrasil7.ret", c400, "001", cobBancoDoBrasil, "3456", "00098766", "", "1234567", "", 1, "0000000109",
     "06", toRetornoLiquidado, "30", "30", "0", QDate(2026, 3, 6)},
    {"sicredi.ret", c400, "748", cobSicred, "", "", "54321", "", "12345678000195", 1, "12345678", "06",
     toRetornoLiquidado, "70", "70", "1.5", QDate(2026, 3, 6)},
    {"itau.ret", c400, "341", cobItau, "2345", "67890", "", "", "", 1, "00000111", "06", toRetornoLiquidado, "25",
     "25", "1.1", QDate(2026, 3, 6)},
    {"santander.ret", c400, "033", cobSantander, "4567", "13000123", "", "", "", 1, "0000112", "06",
     toRetornoLiquidado, "35", "35", "0", QDate(2026, 3, 6)},
    {"caixa.ret", c240, "104", cobCaixaEconomica, "01234", "", "654321", "", "12345678000195", 2, "000000000000110",
     "06", toRetornoLiquidado, "90", "90", "1.5", QDate(2026, 3, 6)},
    {"taxa.ret", c400, "237", cobBradesco, "01234", "0012345", "00000000000004567890", "", "", 1, "00000000000",
     "28", toRetornoDebitoTarifas, "0", "4", "0", QDate()},
};

class RetornoArquivo : public ::testing::TestWithParam<CasoArquivo>
{
};

TEST_P(RetornoArquivo, CabecalhoETitulos)
{
    const CasoArquivo &c = GetParam();
    const TRetornoBancario r = LerRetornoBancario(Arquivo(c.arquivo));
    ASSERT_TRUE(r.Ok) << r.Erro.toStdString();
    EXPECT_EQ(c.layout, r.Layout);
    EXPECT_EQ(QLatin1String(c.banco), r.NumeroBanco);
    EXPECT_EQ(c.tipo, r.TipoCobranca);
    EXPECT_EQ(QLatin1String(c.agencia), r.Cedente.Agencia);
    EXPECT_EQ(QLatin1String(c.conta), r.Cedente.Conta);
    EXPECT_EQ(QLatin1String(c.codigo), r.Cedente.CodigoCedente);
    EXPECT_EQ(QLatin1String(c.convenio), r.Cedente.Convenio);
    EXPECT_EQ(QLatin1String(c.cnpj), r.Cedente.CNPJCPF);
    ASSERT_EQ(c.titulos, r.ListadeBoletos.size());
    const TTituloRetorno &t = r.ListadeBoletos.first();
    EXPECT_EQ(QLatin1String(c.nossoNumero), t.NossoNumero);
    EXPECT_EQ(QLatin1String(c.ocorrencia), t.OcorrenciaOriginal.Codigo);
    EXPECT_EQ(c.tipoOcorrencia, t.OcorrenciaOriginal.Tipo);
    EXPECT_FALSE(t.OcorrenciaOriginal.Descricao.isEmpty());
    EXPECT_EQ(Reais(c.valor), t.ValorDocumento);
    EXPECT_EQ(Reais(c.recebido), t.ValorRecebido);
    EXPECT_EQ(Reais(c.tarifa), t.ValorDespesaCobranca);
    EXPECT_EQ(c.credito, t.DataCredito);
    // Every detail of these files names the shop as its beneficiary.
    for (const TTituloRetorno &x : r.ListadeBoletos) {
        EXPECT_EQ(QStringLiteral("12345678000195"), x.InscricaoCedente) << c.arquivo;
    }
}

INSTANTIATE_TEST_SUITE_P(Bancos, RetornoArquivo, ::testing::ValuesIn(casosArquivo));

// The fields of a whole file: interest, discount, the rejection reasons and the occurrences the
// screen leaves out.
TEST(RetornoBancario, CamposDoBradesco)
{
    const TRetornoBancario r = LerRetornoBancario(Arquivo("bradesco.ret"));
    ASSERT_TRUE(r.Ok) << r.Erro.toStdString();
    const TTituloRetorno &juros = r.ListadeBoletos.at(2);
    EXPECT_EQ(QStringLiteral("00000000103"), juros.NossoNumero);
    EXPECT_EQ(Reais("102.5"), juros.ValorRecebido);
    EXPECT_EQ(Reais("2.5"), juros.ValorMoraJuros);
    EXPECT_EQ(QDate(2026, 3, 16), juros.Vencimento);
    EXPECT_EQ(QDate(2026, 3, 5), juros.DataOcorrencia);
    EXPECT_EQ(toRetornoDebitoTarifas, r.ListadeBoletos.at(5).OcorrenciaOriginal.Tipo);
    EXPECT_EQ(toRetornoRecebimentoInstrucaoAlterarVencimento, r.ListadeBoletos.at(6).OcorrenciaOriginal.Tipo);
    const TTituloRetorno &rejeitado = r.ListadeBoletos.at(7);
    EXPECT_EQ(toRetornoRegistroRecusado, rejeitado.OcorrenciaOriginal.Tipo);
    EXPECT_EQ(QStringList({QStringLiteral("08"), QStringLiteral("45")}), rejeitado.MotivoRejeicaoComando);
    EXPECT_EQ(QStringList({QStringLiteral("08 - Nosso número inválido"),
                           QStringLiteral("45 - Nome do pagador não informado")}),
              rejeitado.DescricaoMotivoRejeicaoComando);
    EXPECT_FALSE(rejeitado.DataCredito.isValid());
    EXPECT_EQ(9, rejeitado.Linha);
}

TEST(RetornoBancario, CaixaTarifaDoSegmentoU)
{
    const TRetornoBancario r = LerRetornoBancario(Arquivo("caixa.ret"));
    ASSERT_TRUE(r.Ok) << r.Erro.toStdString();
    ASSERT_EQ(2, r.ListadeBoletos.size());
    EXPECT_EQ(toRetornoDebitoTarifas, r.ListadeBoletos.at(1).OcorrenciaOriginal.Tipo);
    EXPECT_EQ(Reais("3.5"), r.ListadeBoletos.at(1).ValorRecebido);
    EXPECT_EQ(3, r.ListadeBoletos.at(0).Linha);
    EXPECT_EQ(QStringLiteral("110"), r.ListadeBoletos.at(0).SeuNumero);
}

// Files that are no return of a bank this system reads: each an error result with its reason.
TEST(RetornoBancario, ArquivosRecusados)
{
    QByteArray bradesco = Arquivo("bradesco.ret");
    QByteArray hsbc = bradesco;
    hsbc.replace(76, 3, "399");
    QByteArray caixa400 = bradesco;
    caixa400.replace(76, 3, "104");
    // A 240 return of a bank whose 240 layout is not read: the Caixa's file under another number.
    QByteArray bb240 = Arquivo("caixa.ret");
    for (qsizetype i = 0; i < bb240.size(); i += 242) {
        bb240.replace(i, 3, "001");
    }
    QByteArray bradesco240 = bb240;
    for (qsizetype i = 0; i < bradesco240.size(); i += 242) {
        bradesco240.replace(i, 3, "237");
    }
    QByteArray remessa = bradesco;
    remessa.replace(1, 8, "1REMESSA");
    QByteArray semFinal = bradesco.left(bradesco.lastIndexOf("\r\n", bradesco.size() - 3) + 2);
    struct Caso
    {
        const char *nome;
        QByteArray dados;
        const char *trecho;
    };
    const Caso casos[] = {
        {"vazio", QByteArray(), "menos de duas linhas"},
        {"uma linha", bradesco.left(402), "menos de duas linhas"},
        {"banco sem leiaute", hsbc, "banco 399"},
        {"caixa em 400", caixa400, "banco 104"},
        {"banco do brasil em 240", bb240, "retorno CNAB 240 do banco 001"},
        {"bradesco em 240", bradesco240, "retorno CNAB 240 do banco 237"},
        {"remessa", remessa, "cabeçalho"},
        {"sem registro final", semFinal, "incompleto"},
        {"linha curta", QByteArray(bradesco).remove(500, 1), "Linha 2: tem 399 caracteres"},
        {"letra no valor", QByteArray(bradesco).replace(402 + 160, 1, "X"), "Valor do título"},
        {"data inexistente", QByteArray(bradesco).replace(402 + 146, 6, "310226"), "Vencimento"},
        {"sequência", QByteArray(bradesco).replace(402 + 394, 6, "000007"), "sequencial"},
        {"controle", QByteArray(bradesco).replace(402 + 40, 1, "\t"), "controle"},
    };
    for (const Caso &c : casos) {
        const TRetornoBancario r = LerRetornoBancario(c.dados);
        EXPECT_FALSE(r.Ok) << c.nome;
        EXPECT_TRUE(r.ListadeBoletos.isEmpty()) << c.nome;
        EXPECT_TRUE(r.Erro.contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << r.Erro.toStdString();
    }
}

// Every file cut short, with a byte taken out, a byte put in, or a numeric field spoilt, is an
// error result; bytes changed at random never crash the reader.
TEST(RetornoBancario, ArquivosMutiladosSaoErro)
{
    const char *arquivos[] = {"bradesco.ret", "bancodobrasil6.ret", "bancodobrasil7.ret", "sicredi.ret",
                              "itau.ret",     "santander.ret",      "caixa.ret",          "taxa.ret"};
    quint32 semente = 12345;
    const auto aleatorio = [&semente](quint32 n) {
        semente = semente * 1103515245u + 12345u;
        return (semente >> 8) % n;
    };
    int ruins = 0;
    for (const char *nome : arquivos) {
        const QByteArray original = Arquivo(nome);
        ASSERT_TRUE(LerRetornoBancario(original).Ok) << nome;
        const int n = int(original.size());
        // Cut: only the final line end may go.
        for (int corte = 0; corte < n - 2; ++corte) {
            const TRetornoBancario r = LerRetornoBancario(original.left(corte));
            EXPECT_FALSE(r.Ok) << nome << " cut at " << corte;
            ++ruins;
        }
        for (int p = 0; p < n - 2; ++p) {
            // A carriage return may go: the line feed still ends the line.
            if (original.at(p) != '\r') {
                EXPECT_FALSE(LerRetornoBancario(QByteArray(original).remove(p, 1)).Ok) << nome << " less " << p;
                ++ruins;
            }
            EXPECT_FALSE(LerRetornoBancario(QByteArray(original).insert(p, 'X')).Ok) << nome << " plus " << p;
            ++ruins;
        }
        // The record sequence of each line.
        const int tamanho = original.indexOf("\r\n");
        for (int ini = 0; ini + tamanho <= n; ini += tamanho + 2) {
            if (tamanho == 400) {
                QByteArray m(original);
                m[ini + 397] = 'A';
                EXPECT_FALSE(LerRetornoBancario(m).Ok) << nome << " line at " << ini;
                ++ruins;
            }
        }
        for (int i = 0; i < 400; ++i) {
            QByteArray m(original);
            const int quantos = 1 + int(aleatorio(4));
            for (int k = 0; k < quantos; ++k) {
                m[int(aleatorio(quint32(n)))] = char(aleatorio(256));
            }
            const TRetornoBancario r = LerRetornoBancario(m);
            if (!r.Ok) {
                EXPECT_FALSE(r.Erro.isEmpty());
                EXPECT_TRUE(r.ListadeBoletos.isEmpty());
            }
        }
    }
    EXPECT_GT(ruins, 10000);
}

// A file over the cap is refused before it is read: a sparse file of 120 MB takes no memory.
TEST(URetornoBancario, AFileOverTwentyMegabytesIsRefusedUnread)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    struct Caso
    {
        qint64 tamanho;
        bool recusado;
    };
    const Caso casos[] = {{120 * 1024 * 1024, true}, {TBaixaRetorno::TamanhoMaximoArquivo + 1, true}};
    for (const Caso &c : casos) {
        const QString arquivo = pasta.filePath(QStringLiteral("grande.ret"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(f.resize(c.tamanho)); // sparse: nothing is written
        f.close();
        TBaixaRetorno baixa(nullptr, nullptr);
        EXPECT_FALSE(baixa.CarregarArquivo(arquivo, QStringLiteral("12345678000195")));
        EXPECT_EQ(baixa.Mensage,
                  QStringLiteral("O arquivo grande.ret passa de 20 MB e não é lido: não é um arquivo de retorno do "
                                 "banco."));
        EXPECT_TRUE(baixa.Linhas.isEmpty());
    }
    // A small file goes on to the reader, which gives its own reason.
    const QString pequeno = pasta.filePath(QStringLiteral("pequeno.ret"));
    QFile g(pequeno);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("lixo\r\n");
    g.close();
    TBaixaRetorno baixa(nullptr, nullptr);
    EXPECT_FALSE(baixa.CarregarArquivo(pequeno, QStringLiteral("12345678000195")));
    EXPECT_TRUE(baixa.Mensage.startsWith(QStringLiteral("O arquivo de retorno não pode ser lido.")))
        << baixa.Mensage.toStdString();
}

} // namespace

} // namespace Teste_URetornoBancario
