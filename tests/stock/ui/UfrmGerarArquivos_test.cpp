// The scales' load-file dialog under the offscreen platform, on the real products table: the
// folder chosen and kept, the file written with the products that do not fit named after
// "Arquivo gerado.", no file checked, a folder that does not exist, and no product for the scale.
#include "ArquivosCargaTeste.h"
#include "TelaBaseTeste.h"
#include "core/UConfiguracoes.h"
#include "core/ui/CheckListBoxEx.h"
#include "stock/ui/UfrmGerarArquivos.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

namespace Teste_UfrmGerarArquivos {

class GerarArquivosTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_carga"); }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        CriarModeloTeste(Schema(), DefinirTabelasPrecosTeste);
        base = MakeTestConexao();
        base->Database = Schema();
        base->Connect();
        Exec(QStringLiteral("DELETE FROM produtos"));
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL'"));
    }
    void TearDown() override
    {
        TfrmGerarArquivos::EscolherPasta = nullptr;
        if (base && base->Connected()) {
            base->Rollback();
        }
        TelaBaseTeste::TearDown();
    }
    void Exec(const QString &sql)
    {
        QSqlQuery q(base->Db());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    std::unique_ptr<TConexao> base;
};

TEST_F(GerarArquivosTest, TheFolderIsKeptAndTheFileNamesWhatWasLeftOut)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, nome, un, valVenda, qtdeDiasVenc, status, cargaBalanca) "
                        "VALUES (42, 'QUEIJO MINAS', 'KG', 12.5, 5, 'A', 'S'), (43, 'PECA DE PRESUNTO', 'KG', 10000, "
                        "5, 'A', 'S'), (1234567, 'SALAME', 'UN', 30, 1, 'A', 'S')"));
    QTemporaryDir dir;
    TfrmGerarArquivos d(janela.get(), base.get());
    d.show();
    EXPECT_EQ(QStringLiteral("Gerar arquivos de carga"), d.windowTitle());
    EXPECT_TRUE(d.clbArquivos->Checked(0));
    EXPECT_TRUE(d.edtCaminho->text().isEmpty());
    TfrmGerarArquivos::EscolherPasta = [&](QWidget *, const QString &titulo) {
        EXPECT_EQ(QStringLiteral("Selecionar pasta para arquivos de carga."), titulo);
        return dir.path();
    };
    Clica(&d, "Button1");
    EXPECT_EQ(dir.path() + QLatin1Char('/'), d.edtCaminho->text());
    EXPECT_EQ(
        dir.path() + QLatin1Char('/'),
        GetConfig(QStringLiteral("InfoGeral"), QStringLiteral("PastaCargaBalancas"), QString(), *base).toString());
    // A cancelled choice leaves the folder as it was.
    TfrmGerarArquivos::EscolherPasta = [](QWidget *, const QString &) { return QString(); };
    Clica(&d, "Button1");
    EXPECT_EQ(dir.path() + QLatin1Char('/'), d.edtCaminho->text());

    Clica(&d, "btnImprimir");
    EXPECT_EQ(QStringLiteral("Arquivo gerado.\r\rProdutos deixados de fora (código ou preço maior que o campo da "
                             "balança):\r43 - PECA DE PRESUNTO (R$ 10.000,00)\r1234567 - SALAME (R$ 30,00)"),
              presenter->lastText());
    EXPECT_EQ("010000042001250005QUEIJO MINAS" + QByteArray(38, ' ') + "000000000000000\r\n",
              ArquivosCargaFixture::Ler(QDir(dir.path()).filePath(QStringLiteral("CADASTRO.TXT"))));
}

TEST_F(GerarArquivosTest, NothingCheckedNoFolderOrNoProduct)
{
    REQUIRE_TEST_DB();
    QTemporaryDir dir;
    TfrmGerarArquivos d(janela.get(), base.get());
    d.show();
    d.clbArquivos->SetChecked(0, false);
    Clica(&d, "btnImprimir");
    EXPECT_EQ(QStringLiteral("Selecione o arquivo."), presenter->lastText());

    d.clbArquivos->SetChecked(0, true);
    d.edtCaminho->setText(dir.filePath(QStringLiteral("nao-existe")));
    Clica(&d, "btnImprimir");
    EXPECT_EQ(QStringLiteral("Pasta não encontrada."), presenter->lastText());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // No product marked for the scale: an empty file, and the file is said to be made.
    d.edtCaminho->setText(dir.path());
    Clica(&d, "btnImprimir");
    EXPECT_EQ(QStringLiteral("Arquivo gerado."), presenter->lastText());
    EXPECT_EQ(QByteArray(), ArquivosCargaFixture::Ler(QDir(dir.path()).filePath(QStringLiteral("CADASTRO.TXT"))));
}

} // namespace Teste_UfrmGerarArquivos
