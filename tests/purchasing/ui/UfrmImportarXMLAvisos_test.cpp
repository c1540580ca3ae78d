// What the import window tells: the files of the folder it refused, each with its reason, and
// after "Importar" that the notes wait in the situation "M" with the stock not moved yet.
#include "ImportarXMLTeste.h"
#include "core/UConfiguracoes.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "purchasing/ui/UfrmImportarXML.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

namespace Teste_UfrmImportarXMLAvisos {

using namespace NFeFornecedorTeste;

namespace {

class UfrmImportarXMLAvisos_Fixture : public ImportarXMLTeste::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (!dm) {
            return;
        }
        IdOperadorLogado.clear();
        TestDb::ExecOn(Outra(), QStringLiteral("INSERT IGNORE INTO cfops (codCfop, idNatOp, descricao) VALUES "
                                               "('1102', 1, 'COMPRA PARA COMERCIALIZACAO')"));
        SetConfig(QStringLiteral("NFe"), QStringLiteral("pastaSchemas"), PastaSchemas(), true, *dm->ZConnection);
    }
    void TearDown() override
    {
        TfrmImportarXML::EscolherPasta = nullptr;
        Fixture::TearDown();
    }
    static void Escolher(TComboBoxEx2 *c, const QString &codigo)
    {
        c->SetIndexByCode(codigo, -1);
        ASSERT_GE(c->currentIndex(), 0) << codigo.toStdString();
    }
    QTemporaryDir pasta;
};

TEST_F(UfrmImportarXMLAvisos_Fixture, RefusedFilesAreListedWithTheirReason)
{
    Nota n;
    n.nNF = 7001;
    const QString chave = Gravar(pasta.path(), n);
    const QString recusado = QStringLiteral("35240111444777000161550020000009991102030405-pedido.xml");
    {
        QFile f(pasta.path() + QLatin1Char('/') + recusado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><pedido><numero>1</numero></pedido>");
    }
    TfrmImportarXML f;
    f.show();
    TfrmImportarXML::EscolherPasta = [this](QWidget *) { return pasta.path(); };
    presenter->shown.clear();
    QTest::mouseClick(f.btnPasta, Qt::LeftButton);
    ASSERT_EQ(f.clbNotas->count(), 1);
    EXPECT_EQ(f.clbNotas->item(0)->text(), chave);
    ASSERT_EQ(presenter->shown.size(), 1);
    const QStringList linhas = presenter->shown[0].text.split(QLatin1Char('\r'));
    ASSERT_EQ(linhas.size(), 2) << presenter->shown[0].text.toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("1 arquivo(s) não foram carregados:"));
    EXPECT_TRUE(linhas[1].startsWith(recusado + QStringLiteral(": "))) << linhas[1].toStdString();
    EXPECT_GT(linhas[1].size(), recusado.size() + 2);
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Importar XML"));

    // A folder with nothing refused says nothing.
    QFile::remove(pasta.path() + QLatin1Char('/') + recusado);
    presenter->shown.clear();
    QTest::mouseClick(f.btnPasta, Qt::LeftButton);
    EXPECT_EQ(f.clbNotas->count(), 1);
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(UfrmImportarXMLAvisos_Fixture, AfterTheImportTheNoteWaitsInSituationMAndTheStockHasNotMoved)
{
    Nota n;
    n.nNF = 7002;
    const QString chave = Gravar(pasta.path(), n);
    TfrmImportarXML f;
    f.show();
    TfrmImportarXML::EscolherPasta = [this](QWidget *) { return pasta.path(); };
    QTest::mouseClick(f.btnPasta, Qt::LeftButton);
    ASSERT_EQ(f.clbNotas->count(), 1);
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    Escolher(f.cbNatop, QStringLiteral("1"));
    Escolher(f.cbCFOP, QStringLiteral("1102"));
    const QStringList estoqueAntes = Linhas(QStringLiteral("SELECT GROUP_CONCAT(estoque ORDER BY idProduto) FROM "
                                                           "produtos_estoque"));
    presenter->shown.clear();
    presenter->answers.push_back(MsgResult::Yes); // go on without payables
    QTest::mouseClick(f.BtnImportar, Qt::LeftButton);
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_EQ(presenter->shown[1].text,
              QStringLiteral("1 NFe(s) importada(s) com sucesso.\rAs notas importadas aguardam na situação \"M\" "
                             "(montando) e o estoque ainda não foi movimentado: abra cada nota em \"Entrada no "
                             "Estoque\" e passe-a para a situação \"E\" para dar entrada no estoque."));
    // What the message says is so.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT stMov FROM movimentacao WHERE chaveNFe = '%1'").arg(chave)),
              QStringList{"M"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT GROUP_CONCAT(estoque ORDER BY idProduto) FROM produtos_estoque")),
              estoqueAntes);
}

} // namespace

} // namespace Teste_UfrmImportarXMLAvisos
