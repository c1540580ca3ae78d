// The import window under the offscreen platform: a folder's notes listed with their details,
// "Importar" stopping at a closed register before anything is written, and two ticked files of
// one note, the first committed and the second refused.
#include "ImportarXMLTeste.h"
#include "core/UConfiguracoes.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UMDI.h"
#include "fiscal/ui/UfmdMovimentacaoNFe.h"
#include "purchasing/UGravarNFeFornecedor.h"
#include "purchasing/ui/UfrmImportarXML.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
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

    // A file of the folder that is no note (an order's XML).
    void GravarPedido(const QString &nome)
    {
        QFile f(pasta.path() + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><pedido><numero>1</numero></pedido>");
    }
    // The window shown and the folder chosen through "Pasta", with the messages shown from then on.
    void CarregarPasta(TfrmImportarXML &f)
    {
        f.show();
        TfrmImportarXML::EscolherPasta = [this](QWidget *) { return pasta.path(); };
        presenter->shown.clear();
        QTest::mouseClick(f.btnPasta, Qt::LeftButton);
    }

    static void Escolher(TComboBoxEx2 *c, const QString &codigo)
    {
        c->SetIndexByCode(codigo, -1);
        ASSERT_GE(c->currentIndex(), 0) << codigo.toStdString() << " in " << c->Items().join(QLatin1Char(';')).toStdString();
    }
    // Every note ticked, the nature and CFOP chosen and "Importar" without payables, with the
    // messages shown from then on.
    void ImportarTodas(TfrmImportarXML &f)
    {
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        Escolher(f.cbNatop, QStringLiteral("1"));
        Escolher(f.cbCFOP, QStringLiteral("1102"));
        presenter->shown.clear();
        presenter->answers.push_back(MsgResult::Yes); // go on without payables
        QTest::mouseClick(f.BtnImportar, Qt::LeftButton);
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
    ImportarTodas(f);
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_EQ(presenter->shown[1].text, "NFe já importada.");
    EXPECT_EQ(presenter->shown[1].caption, "Importar XML");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE chaveNFe = '%1'").arg(chave)),
              QStringList{"1"});
    EXPECT_EQ(f.clbNotas->count(), 2); // the entries stay
}

// What the window tells: the files of the folder it refused, each with its reason, and after
// "Importar" that the notes wait in the situation "M" with the stock not moved yet.
TEST_F(FrmImportarXMLTest, RefusedFilesAreListedWithTheirReason)
{
    Nota n;
    n.nNF = 7001;
    const QString chave = Gravar(pasta.path(), n);
    const QString recusado = QStringLiteral("35240111444777000161550020000009991102030405-pedido.xml");
    GravarPedido(recusado);
    TfrmImportarXML f;
    CarregarPasta(f);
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

// A folder of supplier notes saved under other names than their keys (as a mail program or a
// supplier's portal names them): each is listed by the key inside it, every file left out is named
// with its reason, and "Importar" writes every ticked note.
TEST_F(FrmImportarXMLTest, AFolderOfNotesWithOtherNamesIsImportedByTheKeysInside)
{
    struct Arquivo
    {
        int nNF;
        const char *nome;
        bool daEmpresa;
    };
    const Arquivo arquivos[] = {
        {8001, "nota do fornecedor.xml", true},
        {8002, "NFE-8002.XML", true},
        {8003, "35240111444777000161550020000009991102030406.xml", true}, // another key's name
        {8004, "outra empresa.xml", false},
    };
    QSet<QString> esperadas;
    QString chaveOutraEmpresa;
    for (const Arquivo &a : arquivos) {
        Nota n;
        n.nNF = a.nNF;
        if (!a.daEmpresa) {
            n.cnpjDestinatario = QStringLiteral("11444777000242");
        }
        const QString chave = Gravar(pasta.path(), n, QString::fromUtf8(a.nome));
        if (a.daEmpresa) {
            esperadas << chave;
        } else {
            chaveOutraEmpresa = chave;
        }
    }
    GravarPedido(QStringLiteral("pedido.xml"));
    TfrmImportarXML f;
    CarregarPasta(f);
    QSet<QString> listadas;
    for (int i = 0; i < f.clbNotas->count(); ++i) {
        listadas << f.clbNotas->item(i)->text();
    }
    EXPECT_EQ(esperadas, listadas);
    ASSERT_EQ(presenter->shown.size(), 1);
    QStringList linhas = presenter->shown[0].text.split(QLatin1Char('\r'));
    ASSERT_EQ(linhas.size(), 3) << presenter->shown[0].text.toStdString();
    EXPECT_EQ(linhas.takeFirst(), QStringLiteral("2 arquivo(s) não foram carregados:"));
    linhas.sort();
    EXPECT_TRUE(
        linhas[0].startsWith(QStringLiteral("outra empresa.xml: A NF-e %1 não é da empresa").arg(chaveOutraEmpresa)))
        << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("pedido.xml: "))) << linhas[1].toStdString();
    EXPECT_GT(linhas[1].size(), 12);

    ImportarTodas(f);
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_TRUE(presenter->shown[1].text.startsWith(QStringLiteral("3 NFe(s) importada(s) com sucesso.")))
        << presenter->shown[1].text.toStdString();
    for (const QString &chave : std::as_const(esperadas)) {
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE chaveNFe = '%1'").arg(chave)),
                  QStringList{"1"})
            << chave.toStdString();
    }
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE chaveNFe = '%1'").arg(chaveOutraEmpresa)),
              QStringList{"0"});
}

TEST_F(FrmImportarXMLTest, AfterTheImportTheNoteWaitsInSituationMAndTheStockHasNotMoved)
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

// A supplier's authorised note is put into effect as it came: its freight by the recipient
// without a carrier, its 09:30 emission and 11:15 exit kept, nothing asked of it.
TEST_F(FrmImportarXMLTest, ASupplierNoteImportedIsMadeEffectiveUnchangedWithItsTimes)
{
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE pessoas SET codCidade = '3550308', bairro = 'DISTRITO INDUSTRIAL', "
                                           "logradouro = 'RUA DO COMERCIO', numero = '900', cep = '04001000', "
                                           "rgIe = '110042490114' WHERE idPessoa = 500"));
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    Nota n;
    n.nNF = 7004;
    n.dhEmi = hoje + QStringLiteral("T09:30:00-03:00");
    n.dhSaiEnt = hoje + QStringLiteral("T11:15:00-03:00");
    n.dups.clear();
    QString erro;
    const auto nota = LerNFeFornecedor(Xml(n), PastaSchemas(), &erro);
    ASSERT_TRUE(nota) << erro.toStdString();
    TEscolhasImportacaoNFe e;
    e.IdNatOp = 1;
    e.CodCfop = QStringLiteral("1102");
    e.ImpostosDoCadastro = false;
    const TReturnBoolean r = GravarNotaFornecedor(*dm, *nota, e);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const QString sql =
        QStringLiteral("SELECT stMov, dtEmissao = CURDATE(), hrEmissao, hrMovimentacao, modFrete, "
                       "COALESCE(IdTransportador, 0), CONCAT(totalLiquido) FROM movimentacao WHERE chaveNFe = '%1'")
            .arg(nota->Chave);
    ASSERT_EQ(Linhas(sql), QStringList{QStringLiteral("M|1|09:30:00|11:15:00|1|0|292.50")});

    Empresa.UF = QStringLiteral("SP");
    Empresa.IE = QStringLiteral("110042490114");
    Empresa.CEP = QStringLiteral("01001000");
    TipoMovimentoAtual = QStringLiteral("E");
    QMainWindow janela;
    auto *area = new QMdiArea(&janela);
    janela.setCentralWidget(area);
    janela.resize(1000, 700);
    janela.show();
    MDI.SetFormPai(&janela);
    TDataSet &m = *dm->zqMovimentacao;
    m.Open();
    bool achou = false;
    for (m.First(); !m.Eof() && !achou; m.Next()) {
        achou = m.FieldByName(QStringLiteral("chaveNFe"))->AsString() == nota->Chave;
        if (achou) {
            m.Edit();
        }
    }
    ASSERT_TRUE(achou);
    MDI.CriaForm<TfmdMovimentacaoNFe>();
    QApplication::processEvents();
    auto *editor = MDI.FormCriado<TfmdMovimentacaoNFe>();
    ASSERT_NE(editor, nullptr);
    editor->cbSituacao->setCurrentIndex(1); // [E] Normal
    presenter->shown.clear();
    editor->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr)
        << (presenter->shown.empty() ? std::string() : presenter->shown.back().text.toStdString());
    EXPECT_EQ(Linhas(sql), QStringList{QStringLiteral("E|1|09:30:00|11:15:00|1|0|292.50")});
    for (QMdiSubWindow *sw : area->subWindowList()) {
        sw->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Empresa.IE.clear();
    Empresa.CEP.clear();
}

} // namespace

} // namespace Teste_UfrmImportarXML
