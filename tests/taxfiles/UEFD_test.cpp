// A whole EFD run on the test server, read back as bytes by a checker of its own: the block
// order, the layout's register sequence and field counts, the block counts and block 9; the
// progress it showed; and the errors path, which leaves an older file untouched.

#include "EFDTeste.h"
#include "VerificarEFD.h"
#include "core/Exception.h"
#include "taxfiles/UBloco0.h"
#include "taxfiles/UEFD.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UEFD {

// The fixtures name only the columns that differ from a movement's defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

using VerificarEFD::Verificar;

QByteArray Ler(const QString &nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class EFD : public EFDTeste::Fixture
{
protected:
    void Dados()
    {
        Grupo(1, QStringLiteral("00"));
        Grupo(2, QStringLiteral("04"));
        Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"), 1);
        Produto(11, QStringLiteral("Petisco"), QStringLiteral("UN"), 2, QStringLiteral("P"));
        ExecBind(QStringLiteral("UPDATE produtos SET cstICMS = '000'"), {});
        Pessoa(1, QStringLiteral("12345678000195"));
        Pessoa(2, QStringLiteral("12ABC34501DE35"));
        ExecBind(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (3, 'Compra', 'E')"), {});
        Mov({.id = 1,
             .modoMov = QStringLiteral("E"),
             .docProprio = QStringLiteral("N"),
             .idPessoa = 1,
             .cpfCnpj = QStringLiteral("12345678000195"),
             .nomePessoa = QStringLiteral("Fornecedor"),
             .idNatOp = 3,
             .serie = QStringLiteral("1"),
             .numNF = 501,
             .chaveNFe = EFDTeste::Chave(QStringLiteral("55"), 501),
             .totalLiquido = QStringLiteral("30"),
             .totalBruto = QStringLiteral("30")});
        Cfop(QStringLiteral("1102"), 0);
        ItemNF({.idMov = 1,
                .idProduto = 10,
                .codCfop = "1102",
                .cstICMS = "000",
                .qtde = "3",
                .subTotal = "30",
                .bcICMS = "30",
                .pICMS = "12",
                .vICMS = "3.60",
                .cstPIS = "50",
                .cstCOFINS = "50"});
        Mov({.id = 2, .tpNota = QStringLiteral("PRO"), .modoMov = QStringLiteral("E")});
        Item(2, 11, QStringLiteral("4"));
        Mov({.id = 3,
             .idPessoa = 2,
             .cpfCnpj = QStringLiteral("12ABC34501DE35"),
             .nomePessoa = QStringLiteral("Alfa"),
             .serie = QStringLiteral("1"),
             .numNF = 77,
             .chaveNFe = EFDTeste::Chave(QStringLiteral("55"), 77, QStringLiteral("12ABC34501DE35"))});
        ExecBind(
            QStringLiteral("INSERT INTO composicao (idComposto, idComponente, qtde, perda) VALUES (11, 10, 1, 0.1)"),
            {});
    }
    std::unique_ptr<UEFD::TEFD> Novo()
    {
        auto e = std::make_unique<UEFD::TEFD>(conexao.get());
        e->DataInicio = QDate(2024, 1, 1);
        e->DataFim = QDate(2024, 1, 31);
        // The fuel tables are no part of this schema (block 1 has a test of its own).
        e->GravarDadosLMC = false;
        e->SetProgresso(&progresso);
        return e;
    }
    QString Arquivo() const { return QDir(pasta.path()).filePath(QStringLiteral("EFD_20240101_20240131.txt")); }
    QTemporaryDir pasta;
    EFDTeste::TProgressoGravado progresso;
};

TEST_F(EFD, ArquivoInteiroConfereByteAByte)
{
    Dados();
    auto e = Novo();
    EXPECT_EQ(e->Salvar(Arquivo()), Arquivo());
    EXPECT_TRUE(e->GeradoSemErros());
    EXPECT_TRUE(e->ArquivoErros().isEmpty());
    const QByteArray bytes = Ler(Arquivo());
    EXPECT_EQ(Verificar(bytes), QStringList());
    // The alphanumeric participant in capitals, the accented name in one byte per letter.
    EXPECT_TRUE(bytes.contains("|0150|2|Alfa|1058|12ABC34501DE35||"));
    EXPECT_TRUE(bytes.contains("|0200|10|Ra\xE7\xE3o 10kg|"));
    EXPECT_TRUE(bytes.contains("|0210|10|1,0000|11,1111|\r\n"));
    EXPECT_TRUE(bytes.startsWith("|0000|018|0|01012024|31012024|"));
    EXPECT_FALSE(QFile::exists(UEFD::TEFD::NomeArquivoErros(Arquivo())));
    // The checker itself sees a wrong total.
    QByteArray errado = bytes;
    const qsizetype at = errado.lastIndexOf("|9999|");
    errado.replace(at, errado.size() - at, "|9999|1|\r\n");
    EXPECT_FALSE(Verificar(errado).isEmpty());

    QStringList passos;
    for (const QString &c : progresso.chamadas) {
        if (!c.startsWith(QLatin1String("M:/"))) {
            passos << c;
        }
    }
    QStringList esperado{QStringLiteral("I:EFD - SPED/Iniciando Exportação/.../9")};
    for (const char *b : {"0", "B", "C", "D", "E", "G", "H", "K", "1", "9"}) {
        esperado << QStringLiteral("M:Gerando Bloco %1/...").arg(QLatin1String(b)) << QStringLiteral("A");
    }
    esperado << QStringLiteral("M:Exportação concluída com Sucesso!/ ") << QStringLiteral("F");
    EXPECT_EQ(passos, esperado);
}

// The documents of block C with what block 0 declares for them, and block E from them; the
// checker recounts every register type of 9900 and the totals of 9990 and 9999.
TEST_F(EFD, MesComDocumentosDeclaraOQueOBlocoCUsa)
{
    Dados();
    Empresa.DiaPagamentoICMS = 10;
    Mov({.id = 4,
         .dt = QStringLiteral("2024-01-20"),
         .idPessoa = 2,
         .cpfCnpj = QStringLiteral("12ABC34501DE35"),
         .nomePessoa = QStringLiteral("Alfa"),
         .serie = QStringLiteral("1"),
         .numNF = 78,
         .chaveNFe = EFDTeste::Chave(QStringLiteral("55"), 78),
         .totalLiquido = QStringLiteral("50"),
         .totalBruto = QStringLiteral("50")});
    ItemNF({.idMov = 4,
            .idProduto = 11,
            .codCfop = "5102",
            .cstICMS = "000",
            .subTotal = "50",
            .bcICMS = "50",
            .pICMS = "18",
            .vICMS = "9"});
    auto e = Novo();
    EXPECT_EQ(e->Salvar(Arquivo()), Arquivo());
    const QByteArray bytes = Ler(Arquivo());
    EXPECT_EQ(Verificar(bytes), QStringList());
    for (const char *linha :
         {"|0150|1|Fornecedor|1058|12345678000195|", "|0190|KG|", "|0200|10|", "|C100|0|1|1|55|00|001|501|",
          "|C170|1|10|Ra\xE7\xE3o 10kg|3,00|KG|30,00|", "|C190|000|1102|12,00|30,00|30,00|3,60|",
          "|C100|1|0|2|55|00|001|78|", "|E110|9,00|0,00|0,00|0,00|3,60|", "|E116|000|5,40|10022024|",
          "|9900|C100|3|\r\n", "|9900|C190|2|\r\n", "|9900|E210|1|\r\n"}) {
        EXPECT_TRUE(bytes.contains(linha)) << linha;
    }
    // No FCP in the month: no C191.
    EXPECT_FALSE(bytes.contains("|C191|"));
}

// A participant without CPF/CNPJ and an item of no product group would make a file the
// authority refuses: they go to the errors file instead.
TEST_F(EFD, CodigosQueOBloco0NaoDeclarouViramErros)
{
    Dados();
    ExecBind(QStringLiteral("UPDATE movimentacao SET cpfCnpj = '' WHERE idMovimentacao = 3"), {});
    ExecBind(QStringLiteral("UPDATE produtos SET idgrupoProduto = NULL WHERE idProduto = 10"), {});
    auto e = Novo();
    EXPECT_EQ(e->Salvar(Arquivo()), QString());
    const QByteArray erros = Ler(e->ArquivoErros());
    EXPECT_TRUE(erros.contains("C100:            3 - Participante 2 sem registro 0150")) << erros.toStdString();
    EXPECT_TRUE(erros.contains("C170:            1 - Item 10 sem registro 0200")) << erros.toStdString();
    EXPECT_FALSE(erros.contains("Unidade"));
}

TEST_F(EFD, BlocoKRecebeOsItensDoBloco0)
{
    Dados();
    auto e = Novo();
    e->Salvar(Arquivo());
    EXPECT_EQ(e->Bloco0().IDs(), (QList<qint64>{10, 11}));
}

// A producer's month of sales only: no purchase, no coupon, no production in the month. K200
// is still the whole stock at the month's end (items only sold included, use and consumption
// left out), each item with its 0200, and the file is saved; with one purchase in the month the
// items only sold keep their K200 lines too.
TEST_F(EFD, EstoqueInteiroNoK200MesmoSemCompraNoMes)
{
    Grupo(1, QStringLiteral("00"));
    Grupo(2, QStringLiteral("04"));
    Grupo(7, QStringLiteral("07"));
    Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"), 1);
    Produto(11, QStringLiteral("Petisco da casa"), QStringLiteral("UN"), 2, QStringLiteral("P"));
    Produto(12, QStringLiteral("Coleira"), QStringLiteral("UN"), 1);
    Produto(13, QStringLiteral("Sacos de lixo"), QStringLiteral("UN"), 7);
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMS = '000'"), {});
    ExecBind(
        QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('ESTOQUE', 'MODULO_PRODUCAO', 'S') "
                       "ON DUPLICATE KEY UPDATE valor = 'S'"),
        {});
    Pessoa(1, QStringLiteral("12345678000195"));
    ExecBind(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (3, 'Compra', 'E')"), {});
    Cfop(QStringLiteral("1102"), 0);
    Cfop(QStringLiteral("5102"), 0);
    const auto nota = [this](qint64 id, const char *tp, const char *modo, const char *proprio, const char *dia,
                             int numero, const char *total) {
        const bool nfce = QLatin1String(tp) == QLatin1String("NFCe");
        Mov({.id = id,
             .tpNota = QLatin1String(tp),
             .modoMov = QLatin1String(modo),
             .docProprio = QLatin1String(proprio),
             .dt = QLatin1String(dia),
             .idPessoa = nfce ? QVariant() : QVariant(1),
             .cpfCnpj = nfce ? QString() : QStringLiteral("12345678000195"),
             .nomePessoa = QStringLiteral("Distribuidora"),
             .idNatOp = 3,
             .serie = QStringLiteral("1"),
             .numNF = numero,
             .chaveNFe = EFDTeste::Chave(nfce ? QStringLiteral("65") : QStringLiteral("55"), numero),
             .totalLiquido = QLatin1String(total),
             .totalBruto = QLatin1String(total)});
    };
    // December: the purchase of the food, the collar and the bags, and a batch of treats made.
    nota(1, "NFe", "E", "N", "2023-12-10", 900, "160");
    ItemNF({.idMov = 1,
            .idProduto = 10,
            .codCfop = "1102",
            .cstICMS = "000",
            .qtde = "10",
            .subTotal = "100",
            .cstPIS = "50",
            .cstCOFINS = "50"});
    ItemNF({.idMov = 1,
            .idProduto = 12,
            .codCfop = "1102",
            .cstICMS = "000",
            .qtde = "5",
            .subTotal = "50",
            .cstPIS = "50",
            .cstCOFINS = "50"});
    ItemNF({.idMov = 1,
            .idProduto = 13,
            .codCfop = "1102",
            .cstICMS = "000",
            .qtde = "3",
            .subTotal = "10",
            .cstPIS = "50",
            .cstCOFINS = "50"});
    Mov({.id = 2, .tpNota = QStringLiteral("PRO"), .modoMov = QStringLiteral("E"), .dt = QStringLiteral("2023-12-20")});
    Item(2, 11, QStringLiteral("4"));
    // January: sales only, an NF-e of two collars and an NFC-e of one bag of food.
    nota(3, "NFe", "S", "S", "2024-01-15", 77, "40");
    ItemNF({.idMov = 3, .idProduto = 12, .codCfop = "5102", .cstICMS = "000", .qtde = "2", .subTotal = "40"});
    nota(4, "NFCe", "S", "S", "2024-01-16", 78, "12");
    ItemNF({.idMov = 4, .idProduto = 10, .codCfop = "5102", .cstICMS = "000", .qtde = "1", .subTotal = "12"});
    for (const bool compra : {false, true}) {
        SCOPED_TRACE(compra ? "com uma compra no mês" : "só vendas no mês");
        if (compra) {
            nota(5, "NFe", "E", "N", "2024-01-05", 901, "20");
            ItemNF({.idMov = 5,
                    .idProduto = 10,
                    .codCfop = "1102",
                    .cstICMS = "000",
                    .qtde = "2",
                    .subTotal = "20",
                    .cstPIS = "50",
                    .cstCOFINS = "50"});
        }
        auto e = Novo();
        ASSERT_EQ(e->Salvar(Arquivo()), Arquivo()) << Ler(e->ArquivoErros()).toStdString();
        const QByteArray bytes = Ler(Arquivo());
        EXPECT_EQ(Verificar(bytes), QStringList());
        QStringList k200, i0200;
        for (const QString &l : QString::fromLatin1(bytes).split(QStringLiteral("\r\n"))) {
            if (l.startsWith(QLatin1String("|K200|"))) {
                k200 << l;
            } else if (l.startsWith(QLatin1String("|0200|"))) {
                i0200 << l.section(QLatin1Char('|'), 2, 2);
            }
        }
        EXPECT_EQ(k200, QStringList({compra ? QStringLiteral("|K200|31012024|10|11,000|0||")
                                            : QStringLiteral("|K200|31012024|10|9,000|0||"),
                                     QStringLiteral("|K200|31012024|11|4,000|0||"),
                                     QStringLiteral("|K200|31012024|12|3,000|0||")}));
        // The bags are of use and consumption: no K200, and nothing of the month names them.
        EXPECT_EQ(i0200, QStringList({"10", "11", "12"}));
    }
}

TEST_F(EFD, ErrosDeixamOArquivoAntigoIntacto)
{
    Dados();
    const QByteArray antigo("|0000|antigo|\r\n\xE7");
    {
        QFile f(Arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antigo);
    }
    ExecBind(QStringLiteral("UPDATE composicao SET perda = qtde WHERE idComposto = 11"), {});
    auto e = Novo();
    EXPECT_EQ(e->Salvar(Arquivo()), QString());
    EXPECT_FALSE(e->GeradoSemErros());
    const QString nomeErros = QDir(pasta.path()).filePath(QStringLiteral("EFD_20240101_20240131_Erros.txt"));
    EXPECT_EQ(e->ArquivoErros(), nomeErros);
    EXPECT_EQ(Ler(Arquivo()), antigo);
    const QByteArray erros = Ler(nomeErros);
    EXPECT_TRUE(erros.startsWith("0210:           11 - ")) << erros.toStdString();
    EXPECT_TRUE(erros.endsWith("\r\n"));
    EXPECT_EQ(erros.count('\n'), 1);
    EXPECT_TRUE(progresso.chamadas.contains(QStringLiteral("M:Erro ao Exportar Aquivo SPED!/ ")));
    EXPECT_EQ(progresso.chamadas.last(), QStringLiteral("F"));

    // Mended data on the same object: the earlier run's errors do not come back.
    ExecBind(QStringLiteral("UPDATE composicao SET perda = 0 WHERE idComposto = 11"), {});
    EXPECT_EQ(e->Salvar(Arquivo()), Arquivo());
    EXPECT_TRUE(e->GeradoSemErros());
    EXPECT_TRUE(e->ArquivoErros().isEmpty());
    EXPECT_EQ(Verificar(Ler(Arquivo())), QStringList());
}

TEST_F(EFD, PeriodoSemLeiauteERecusadoComONome)
{
    auto e = Novo();
    e->DataInicio = QDate(2018, 12, 1);
    e->DataFim = QDate(2018, 12, 31);
    try {
        e->Salvar(Arquivo());
        ADD_FAILURE() << "período sem leiaute gerou arquivo";
    } catch (const Exception &x) {
        EXPECT_TRUE(x.message().startsWith(QStringLiteral("TEFD.Salvar\r"))) << x.message().toStdString();
        EXPECT_TRUE(x.message().contains(QStringLiteral("01/12/2018 a 31/12/2018"))) << x.message().toStdString();
    }
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
}

TEST_F(EFD, FalhaAoGravarSobeComoTEFDSalvar)
{
    auto e = Novo();
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("nao/existe/EFD.txt"));
    try {
        e->Salvar(arquivo);
        ADD_FAILURE() << "gravou numa pasta que não existe";
    } catch (const Exception &x) {
        EXPECT_TRUE(x.message().startsWith(QStringLiteral("TEFD.Salvar\r"))) << x.message().toStdString();
    }
    EXPECT_EQ(progresso.chamadas.last(), QStringLiteral("F"));
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
}

} // namespace

namespace {

// The whole file with the inventory, the production module, a CF-e and a model-02 note, under
// both profiles: the checker finds every new register in its place with its field count.
TEST_F(EFD, ArquivoComInventarioProducaoECFeConfere)
{
    Dados();
    ExecBind(
        QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('ESTOQUE', 'MODULO_PRODUCAO', 'S') "
                       "ON DUPLICATE KEY UPDATE valor = 'S'"),
        {});
    Mov({.id = 5, .tpNota = QStringLiteral("CFe"), .numNF = 9, .chaveNFe = QStringLiteral("CFe35240112345678000195")});
    ExecBind(QStringLiteral("UPDATE movimentacao SET numFabricacao = '123456' WHERE idMovimentacao = 5"), {});
    ItemNF({.idMov = 5, .idProduto = 10, .codCfop = "5102", .cstICMS = "000", .subTotal = "10"});
    Mov({.id = 6, .tpNota = QStringLiteral("NVC"), .serie = QStringLiteral("1"), .numNF = 3});
    ItemNF({.idMov = 6, .idProduto = 10, .codCfop = "5102", .cstICMS = "000", .subTotal = "10"});
    for (const char *perfil : {"A", "B"}) {
        SCOPED_TRACE(perfil);
        Empresa.Perfil = QLatin1String(perfil);
        auto e = Novo();
        e->GerarInventario = true;
        e->DataInventario = QDate(2024, 1, 31);
        e->GravarDadosECF = false;
        EXPECT_EQ(e->Salvar(Arquivo()), Arquivo());
        const QByteArray bytes = Ler(Arquivo());
        EXPECT_EQ(Verificar(bytes), QStringList());
        for (const char *reg : {"|H005|", "|H010|", "|K200|", "|K230|"}) {
            EXPECT_TRUE(bytes.contains(reg)) << reg;
        }
        const bool a = QLatin1String(perfil) == QLatin1String("A");
        EXPECT_EQ(bytes.contains("|C800|"), a);
        EXPECT_EQ(bytes.contains("|C350|"), a);
        EXPECT_EQ(bytes.contains("|C860|"), !a);
        EXPECT_EQ(bytes.contains("|C300|"), !a);
    }
}

} // namespace

} // namespace Teste_UEFD
