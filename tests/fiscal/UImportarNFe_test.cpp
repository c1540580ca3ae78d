// The NF-e text-file import on the movement tables: a two-note file (an unknown recipient, a
// new product with an unknown unit, a missing nature, a carrier with an alphanumeric CNPJ)
// gives two movements being assembled under the file's keys and the new records; the same file
// again imports nothing; a malformed line of the second note leaves the first imported and names
// the line; a product code that is no number undoes the whole import; the reader's refusals.
#include "NumeracaoTeste.h"
#include "core/Exception.h"
#include "core/UUnidadeTrabalho.h"
#include "fiscal/RegrasEditorNota.h"
#include "fiscal/UImportarNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UImportarNFe {

namespace {

const char *const UImportarNFeTest_K1 = "35260311222333000181550010000001011000001018";
const char *const UImportarNFeTest_K2 = "35260311222333000181550010000001021000001024";

QStringList UImportarNFeTest_Nota(const char *chave, int numero, const QString &cProd, const QString &icms,
                                  bool transportador)
{
    QStringList l{
        QStringLiteral("A|4.00|NFe%1|").arg(QLatin1String(chave)),
        QStringLiteral("B|35|12345678|VENDA IMPORTADA|55|1|%1|2026-03-10T10:00:00-03:00|2026-03-10T11:30:00-03:00|1|1|"
                       "3550308|1|1|8|2|1|1|1|0|TESTE|||")
            .arg(numero),
        QStringLiteral("C|EMPRESA TESTE|EMPRESA|123456789|||||3|"),
        QStringLiteral("C02|11222333000181|"),
        QStringLiteral("E|JOAO DA SILVA|9||||joao@x.com|"),
        QStringLiteral("E03|12345678909|"),
        QStringLiteral("E05|RUA B|20||CENTRO|3550308|SAO PAULO|SP|01000000|1058|BRASIL|1133330000|"),
        QStringLiteral("H|1|OBS DO ITEM|"),
        QStringLiteral("I|%1|SEM GTIN|RACAO NOVA|23091000|||5102|Pç|2.0000|15.5000|31.00|SEM GTIN|Pç|2.0000|15.5000|"
                       "||||1|")
            .arg(cProd),
        QStringLiteral("M|0.00|"),
        QStringLiteral("N|"),
        icms,
        QStringLiteral("O||||999|"),
        QStringLiteral("O08|53|"),
        QStringLiteral("Q|"),
        QStringLiteral("Q02|01|31.00|1.65|0.51|"),
        QStringLiteral("S|"),
        QStringLiteral("S02|01|31.00|7.60|2.36|"),
        QStringLiteral("W|"),
        QStringLiteral("W02|31.00|5.58|0.00|0.00|0.00|0.00|0.00|0.00|31.00|0.00|0.00|0.00|0.00|0.00|0.00|0.51|2.36|"
                       "0.00|31.00|0.00|"),
    };
    if (transportador) {
        l << QStringLiteral("X|0|") << QStringLiteral("X03|TRANSPORTES LTDA|ISENTO|RUA C|CAMPINAS|SP|")
          << QStringLiteral("X04|12abc34501de35|") << QStringLiteral("X18|ABC1D23|SP|123456|")
          << QStringLiteral("X26|2|CAIXA|MARCA|1|10.500|11.000|");
    } else {
        l << QStringLiteral("X|9|");
    }
    l << QStringLiteral("Z||OBSERVACAO|");
    return l;
}

class ImportarNFeTest : public NumeracaoTeste::Fixture
{
protected:
    void SetUp() override
    {
        NumeracaoTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.Ambiente = 2;
        // As the note list runs the import: inside its own unit of work.
        lista = std::make_unique<TUnidadeTrabalho>(*conexao);
        Exec(QStringLiteral("INSERT INTO cidades (codCidade, uf, cidade) VALUES (3550308, 'SP', 'SAO PAULO')"));
        Exec(QStringLiteral("INSERT INTO cfops (codCfop, descricao) VALUES (5102, 'VENDA')"));
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, tpManufatura) VALUES "
                            "(10, 1, 'RACAO', 'KG', 'T')"));
    }
    QString Arquivo(const QStringList &linhas, const QString &nome = QStringLiteral("notas.txt"))
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((QStringList{QStringLiteral("NOTA FISCAL|2|")} + linhas).join(QStringLiteral("\r\n")).toUtf8());
        return caminho;
    }
    QStringList DuasNotas(const QString &cProd2 = QStringLiteral("10"))
    {
        return UImportarNFeTest_Nota(UImportarNFeTest_K1, 101, QStringLiteral("555"),
                                     QStringLiteral("N02|0|00|3|31.00|18.00|5.58|"), false) +
               UImportarNFeTest_Nota(UImportarNFeTest_K2, 102, cProd2, QStringLiteral("N10d|0|102|"), true);
    }
    void TearDown() override
    {
        lista.reset();
        NumeracaoTeste::Fixture::TearDown();
    }
    std::unique_ptr<TUnidadeTrabalho> lista;
    QTemporaryDir pasta;
};

TEST_F(ImportarNFeTest, TwoNotesWithTheRecordsTheyName)
{
    TImportarNFe imp(conexao.get());
    TReturnBoolean r;
    imp.Importar(Arquivo(DuasNotas()), r);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    const QString id1 = Texto(QStringLiteral("SELECT idMovimentacao FROM movimentacao WHERE numNF = 101"));
    const QString id2 = Texto(QStringLiteral("SELECT idMovimentacao FROM movimentacao WHERE numNF = 102"));
    EXPECT_EQ(QStringLiteral("Notas importadas:\rNota 101 (ID: %1)\rNota 102 (ID: %2)").arg(id1, id2), r.Mensage);
    EXPECT_EQ(QStringLiteral("NFe|S|M|%1|S|1|2026-03-10|11:30:00").arg(QLatin1String(UImportarNFeTest_K1)),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', tpNota, modoMov, stMov, chaveNFe, docProprio, finNFe, "
                                   "dtMovimentacao, hrMovimentacao) FROM movimentacao WHERE numNF = 101")));
    EXPECT_EQ(QLatin1String(UImportarNFeTest_K2),
              Texto(QStringLiteral("SELECT chaveNFe FROM movimentacao WHERE numNF = 102")));
    // The nature, written once, and the CFOP moved to it.
    EXPECT_EQ(QStringLiteral("1|S|S"), Texto(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MIN(tipo), "
                                                            "MIN(alteraProduto)) FROM nat_op WHERE descricao = "
                                                            "'VENDA IMPORTADA'")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT idNatOp FROM nat_op WHERE descricao = 'VENDA IMPORTADA'")),
              Texto(QStringLiteral("SELECT idNatOp FROM cfops WHERE codCfop = 5102")));
    // The recipient once, as a customer of Tipo F; the carrier's CNPJ as typed, upper case.
    EXPECT_EQ(QStringLiteral("1|F|S|N"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MIN(tipo), MIN(tpCliente), MIN(tpFornecedor)) "
                                   "FROM pessoas WHERE cpfCnpj = '12345678909'")));
    EXPECT_EQ(QStringLiteral("J|S|ABC1D23"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', tipo, tpTransportador, placaVeiculo) FROM pessoas WHERE "
                                   "cpfCnpj = '12ABC34501DE35'")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT idPessoa FROM pessoas WHERE cpfCnpj = '12ABC34501DE35'")),
              Texto(QStringLiteral("SELECT IdTransportador FROM movimentacao WHERE numNF = 102")));
    // The new product under the file's code, with "UN" for the unknown unit.
    EXPECT_EQ(QStringLiteral("RACAO NOVA|UN|15.5|00|18|53|01"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', nome, un, 1e0 * valVenda, cstICMS, 1e0 * pICMS, cstIPI, "
                                   "cstPIS) FROM produtos WHERE idProduto = 555")));
    // The items: the CST padded to three, the CSOSN kept.
    EXPECT_EQ(QStringLiteral("555|000|2|15.5|31|0.51|5102"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', idProduto, cstICMS, 1e0 * qtde, 1e0 * valUn, 1e0 * subTotal, "
                                   "1e0 * vPIS, codCfop) FROM itens WHERE idMovimentacao = ") +
                    id1));
    EXPECT_EQ(QStringLiteral("10|102"), Texto(QStringLiteral("SELECT CONCAT_WS('|', idProduto, cstICMS) FROM itens "
                                                             "WHERE idMovimentacao = ") +
                                              id2));

    // The same file again: every note found by its key, nothing new.
    TImportarNFe outra(conexao.get());
    outra.Importar(Arquivo(DuasNotas()), r);
    ASSERT_FALSE(r.HasError);
    EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("Notas importadas:\r\rNotas não importadas:")))
        << r.Mensage.toStdString();
    EXPECT_TRUE(r.Mensage.contains(QStringLiteral("A nota 101 já foi importada. ID: ") + id1));
    EXPECT_EQ(QStringLiteral("2"), Texto(QStringLiteral("SELECT COUNT(*) FROM movimentacao")));
}

TEST_F(ImportarNFeTest, AnEntryNoteRegistersItsSupplier)
{
    QStringList linhas = UImportarNFeTest_Nota(UImportarNFeTest_K1, 101, QStringLiteral("10"),
                                               QStringLiteral("N02|0|00|3|31.00|18.00|5.58|"), false);
    for (QString &l : linhas) {
        if (l.startsWith(QLatin1String("B|"))) {
            l.replace(QStringLiteral("|1|1|3550308|"), QStringLiteral("|0|1|3550308|")); // tpNF 0: entry
        } else if (l.startsWith(QLatin1String("E03|"))) {
            l = QStringLiteral("E02|99888777000166|");
        }
    }
    TImportarNFe imp(conexao.get());
    TReturnBoolean r;
    imp.Importar(Arquivo(linhas), r);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("E|J|N|S|E"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', m.modoMov, p.tipo, p.tpCliente, p.tpFornecedor, n.tipo) "
                                   "FROM movimentacao m JOIN pessoas p ON p.idPessoa = m.idPessoa JOIN nat_op n ON "
                                   "n.idNatOp = m.idNatOp WHERE m.numNF = 101")));
}

TEST_F(ImportarNFeTest, AMalformedLineSkipsItsNoteOnly)
{
    QStringList linhas = DuasNotas();
    const int i = int(linhas.lastIndexOf(QRegularExpression(QStringLiteral("I\\|.*"))));
    ASSERT_GT(i, 0);
    linhas[i] = QStringLiteral("I|10|SEM GTIN|RACAO|");
    TImportarNFe imp(conexao.get());
    TReturnBoolean r;
    imp.Importar(Arquivo(linhas), r);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("Notas importadas:\rNota 101 (ID: "))) << r.Mensage.toStdString();
    // The line is named as the file numbers it (the header line is line 1).
    EXPECT_TRUE(r.Mensage.contains(QStringLiteral("Linha %1:").arg(i + 2))) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("101"), Texto(QStringLiteral("SELECT GROUP_CONCAT(numNF) FROM movimentacao")));
}

TEST_F(ImportarNFeTest, AProductCodeThatIsNoNumberUndoesTheWholeImport)
{
    TImportarNFe imp(conexao.get());
    TReturnBoolean r;
    try {
        imp.Importar(Arquivo(DuasNotas(QStringLiteral("ABC"))), r);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TImportarNFe.Importar "))) << e.message().toStdString();
    }
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM movimentacao")));
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE cpfCnpj = '12345678909'")));
    EXPECT_EQ(QStringLiteral("0"),
              Texto(QStringLiteral("SELECT COUNT(*) FROM nat_op WHERE descricao = 'VENDA IMPORTADA'")));
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE idProduto = 555")));
}

TEST_F(ImportarNFeTest, FilesThatAreNotRead)
{
    TImportarNFe imp(conexao.get());
    TReturnBoolean r;
    imp.Importar(pasta.filePath(QStringLiteral("nada.txt")), r);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Arquivo não encontrado"), r.Mensage);
    imp.Importar(Arquivo(DuasNotas(), QStringLiteral("notas.xml")), r);
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.isEmpty());
    // Over 20 MB: refused before anything is read.
    {
        QFile grande(pasta.filePath(QStringLiteral("grande.txt")));
        ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
        ASSERT_TRUE(grande.resize(TImportarNFe::TamanhoMaximo + 1));
    }
    imp.Importar(pasta.filePath(QStringLiteral("grande.txt")), r);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("O arquivo passa de 20 MB e não foi importado."), r.Mensage);
    // Upper case is read like lower case; an empty file is a success with the summary alone.
    imp.Importar(Arquivo({}, QStringLiteral("VAZIO.TXT")), r);
    EXPECT_FALSE(r.HasError);
    EXPECT_EQ(QStringLiteral("Notas importadas:"), r.Mensage);
}

TEST(LerNotaTxtTest, RefusalsNameTheLine)
{
    struct Caso
    {
        QStringList linhas;
        const char *erro;
    };
    const QString b = QStringLiteral("B|35|1|VENDA|55|1|7|2026-03-10T10:00:00-03:00||1|1|3550308|1|1|");
    const Caso casos[] = {
        {{QStringLiteral("A|4.00|NFe1|"), b, QStringLiteral("QQ|1|")}, "Linha 12: registro desconhecido \"QQ\"."},
        {{QStringLiteral("A|4.00|NFe1|"), QStringLiteral("B|35|1|")}, "Linha 11: o registro B tem 2 campos"},
        {{QStringLiteral("A|4.00|NFe1|"), b, QStringLiteral("H|1||"),
          QStringLiteral("I|1|x|P|1|||5102|UN|um|1|1|x|UN|1|1|||||1|")},
         "Linha 13: o campo qCom do registro I não é um número"},
        {{QStringLiteral("A|4.00|NFe1|"), QStringLiteral("B|35|1|VENDA|55|1|7|ontem||1|1|3550308|1|1|")},
         "Linha 11: data inválida"},
        {{QStringLiteral("A|4.00|NFe1|"), b, QStringLiteral("N02|0|00|3|1|18|1|")},
         "Linha 12: registro N02 fora de um item."},
        {{QStringLiteral("A|4.00|NFe1|")}, "Linha 10: nota sem o registro B."},
    };
    for (const Caso &c : casos) {
        TNotaTxt n;
        QString erro;
        EXPECT_FALSE(LerNotaTxt(c.linhas, 10, n, erro)) << c.erro;
        EXPECT_TRUE(erro.startsWith(QString::fromUtf8(c.erro))) << erro.toStdString();
    }
    TNotaTxt n;
    QString erro;
    ASSERT_TRUE(LerNotaTxt({QStringLiteral("A|4.00|NFe35260311222333000181550010000001011000001018|"), b}, 1, n, erro))
        << erro.toStdString();
    EXPECT_EQ(QStringLiteral("35260311222333000181550010000001011000001018"), n.Chave());
}

} // namespace

namespace {

// Another emitter's note (a supplier's number 50000) does not move the company's own NF-e series,
// and a CFOP the shop's own sales nature holds stays with it: that nature still finds its 5102.
TEST_F(ImportarNFeTest, ASuppliersNoteLeavesTheOwnSeriesAndTheShopsCfops)
{
    Exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES "
                        "(7, 'NFE', '1', 'NFe', 41)"));
    Exec(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (90, 'VENDA DA LOJA', 'S')"));
    Exec(QStringLiteral("UPDATE cfops SET idNatOp = 90 WHERE codCfop = '5102'"));
    QStringList linhas = UImportarNFeTest_Nota(UImportarNFeTest_K1, 50000, QStringLiteral("10"),
                                               QStringLiteral("N02|0|00|3|31.00|18.00|5.58|"), false);
    for (QString &l : linhas) {
        if (l.startsWith(QLatin1String("B|"))) {
            l.replace(QStringLiteral("|1|1|3550308|"), QStringLiteral("|0|1|3550308|")); // tpNF 0: entry
        } else if (l.startsWith(QLatin1String("C02|"))) {
            l = QStringLiteral("C02|99888777000166|");
        }
    }
    TImportarNFe imp(conexao.get());
    TReturnBoolean r;
    imp.Importar(Arquivo(linhas), r);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("41"), Texto(QStringLiteral("SELECT GROUP_CONCAT(ultimoNumero) FROM aidfs")));
    EXPECT_EQ(QStringLiteral("N|0"), Texto(QStringLiteral("SELECT CONCAT_WS('|', docProprio, COALESCE(idAidf, 0)) "
                                                          "FROM movimentacao WHERE numNF = 50000")));
    EXPECT_EQ(QStringLiteral("90"), Texto(QStringLiteral("SELECT idNatOp FROM cfops WHERE codCfop = '5102'")));
    // The note editor's CFOP list of the shop's sales nature, as a new sale within the state reads it.
    const QStringList lista = RegrasEditorNota::ListaCfops(*conexao, 90, QStringLiteral("SP"), QStringLiteral("SP"));
    EXPECT_EQ(1, lista.size());
    EXPECT_TRUE(!lista.isEmpty() && lista.first().startsWith(QLatin1String("[5102]")))
        << lista.join(u'|').toStdString();
}

} // namespace

} // namespace Teste_UImportarNFe
