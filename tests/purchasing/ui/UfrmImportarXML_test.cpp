// The import window under the offscreen platform: a folder's notes listed with their details,
// "Importar" stopping at a closed register before anything is written, and two ticked files of
// one note, the first committed and the second refused.
#include "ImportarXMLTeste.h"
#include "core/UConfiguracoes.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "purchasing/ui/UfrmImportarXML.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace Teste_UfrmImportarXML {

using namespace NFeFornecedorTeste;

namespace {

class FrmImportarXMLTest : public ImportarXMLTeste::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (!dm) {
            return;
        }
        IdOperadorLogado.clear(); // every register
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
        ASSERT_GE(c->currentIndex(), 0) << codigo.toStdString() << " in " << c->Items().join(QLatin1Char(';')).toStdString();
    }

    QTemporaryDir pasta;
};

TEST_F(FrmImportarXMLTest, AClosedRegisterStopsBeforeWriting)
{
    Nota n;
    n.nNF = 6001;
    const QString chave = Gravar(pasta.path(), n);
    TfrmImportarXML f;
    f.show();
    TfrmImportarXML::EscolherPasta = [this](QWidget *) { return pasta.path(); };
    QTest::mouseClick(f.btnPasta, Qt::LeftButton);
    ASSERT_EQ(f.clbNotas->count(), 1);
    EXPECT_EQ(f.clbNotas->item(0)->text(), chave);
    EXPECT_TRUE(f.edtPasta->text().endsWith(QLatin1Char('/')));
    f.clbNotas->setCurrentRow(0);
    EXPECT_EQ(f.lNumero->text(), "6001");
    EXPECT_EQ(f.lEmitDest->text(), "11444777000161 - DISTRIBUIDORA PET SUL LTDA");
    EXPECT_EQ(f.MemoProdutos->toPlainText(), "RACAO GATOS CX 12UN\nAREIA HIGIENICA");

    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    Escolher(f.cbNatop, QStringLiteral("1"));
    Escolher(f.cbCFOP, QStringLiteral("1102"));
    Escolher(f.cbCaixa, QStringLiteral("7"));
    Escolher(f.cbFormaPgto, QStringLiteral("99"));
    Escolher(f.cbContasCaixa, QStringLiteral("2.09"));
    presenter->shown.clear();
    QTest::mouseClick(f.BtnImportar, Qt::LeftButton);
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_TRUE(presenter->shown[0].text.contains(QLatin1String("CAIXA LOJA")) ||
                presenter->shown[0].text.contains(QLatin1String("fechado")))
        << presenter->shown[0].text.toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE chaveNFe = '%1'").arg(chave)),
              QStringList{"0"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'IMPORTACAONFE'")),
              QStringList{"S"});
}

TEST_F(FrmImportarXMLTest, TwoFilesOfOneNoteTheFirstCommittedTheSecondRefused)
{
    Nota n;
    n.nNF = 6002;
    const QString chave = Gravar(pasta.path(), n);
    Gravar(pasta.path(), n, chave + QStringLiteral("-copia.xml"));
    TfrmImportarXML f;
    f.show();
    TfrmImportarXML::EscolherPasta = [this](QWidget *) { return pasta.path(); };
    QTest::mouseClick(f.btnPasta, Qt::LeftButton);
    ASSERT_EQ(f.clbNotas->count(), 2);
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    Escolher(f.cbNatop, QStringLiteral("1"));
    Escolher(f.cbCFOP, QStringLiteral("1102"));
    presenter->shown.clear();
    presenter->answers.push_back(MsgResult::Yes); // go on without payables
    QTest::mouseClick(f.BtnImportar, Qt::LeftButton);
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_EQ(presenter->shown[1].text, "NFe já importada.");
    EXPECT_EQ(presenter->shown[1].caption, "Importar XML");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE chaveNFe = '%1'").arg(chave)),
              QStringList{"1"});
    EXPECT_EQ(f.clbNotas->count(), 2); // the entries stay
}

} // namespace

} // namespace Teste_UfrmImportarXML
