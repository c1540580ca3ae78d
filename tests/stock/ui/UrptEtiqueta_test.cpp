// The label printing window over the data module's shared products dataset, under the offscreen
// platform: products without a barcode refused, "Adicionar Todos" stopping at one, the print
// list's copies on the A4 sheet (whose EAN-13 pictures are read back from the PDF's pages), rows
// of no copies, the label printer paths by model with the layout fields converted for the
// language, and the day of the last run moved only where it belongs.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "PtyTeste.h"
#include "TabelaPrecosTeste.h"
#include "TelaBaseTeste.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/ui/UfrmConfigEtiqueta.h"
#include "stock/ui/UrptEtiqueta.h"
#include "stock/ui/UrptEtiquetaA4.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHostAddress>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <ZXing/ReadBarcode.h>

namespace Teste_UrptEtiqueta {

class RptEtiquetaTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_etq"); }
    static QString T(const char *tabela) { return QStringLiteral("`%1`.`%2`").arg(Schema(), QLatin1String(tabela)); }

    void prepare() override
    {
        CriarModeloTeste(Schema(), DefinirTabelasPrecosTeste);
        for (const char *t : {"produtos_estoque", "produtos", "configuracoes"}) {
            TestDb::Exec(QStringLiteral("DELETE FROM ") + T(t));
        }
        TestDb::Exec(QStringLiteral("DELETE FROM ") + T("grupo_produtos") +
                     QStringLiteral(" WHERE idgrupoProduto > 900"));
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("grupo_produtos") +
                     QStringLiteral(" (idgrupoProduto, descricao, tipo) VALUES (901, 'AAA RACOES', 'P'), "
                                    "(902, 'AAB BRINQUEDOS', 'P')"));
        const QString hoje = QDate::currentDate().toString(Qt::ISODate);
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("produtos") +
                     QStringLiteral(" (idProduto, idgrupoProduto, nome, codBarras, status, valVenda, dtAtualizacao) "
                                    "VALUES (1, 901, 'RACAO GATO', '7891000000014', 'A', 12.5, '2020-01-01'), "
                                    "(2, 902, 'BOLINHA', '7891000000021', 'A', 1234.5, '%1'), "
                                    "(3, 901, 'SEM CODIGO', '', 'A', 3, '2020-01-01'), "
                                    "(4, 902, 'OSSO', '7891000000038', 'A', 4, '%1'), "
                                    "(5, 901, 'INATIVO', '7891000000045', 'I', 5, '%1')")
                         .arg(hoje));
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        Empresa.NomeFantasia = QStringLiteral("PET SHOP AMIGO");
        Empresa.Tel = QStringLiteral("(11) 5555-0101");
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        TrptEtiqueta::ExecutarBusca = nullptr;
        SetReportPreviewHook(nullptr);
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }

    void Config(const char *grupo, const char *chave, const QVariant &valor)
    {
        SetConfig(QString::fromLatin1(grupo), QString::fromLatin1(chave), valor, true, *dm->ZConnection);
    }
    static QString Gravada(const char *chave)
    {
        QSqlQuery q(TestDb::Database());
        q.prepare(
            QStringLiteral("SELECT valor FROM %1 WHERE grupo = 'ETIQUETA' AND chave = ?").arg(T("configuracoes")));
        q.addBindValue(QString::fromLatin1(chave).toUpper());
        EXPECT_TRUE(q.exec());
        return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
    }

    static QList<qint64> Chaves(const TListaEtiquetasModel &m)
    {
        QList<qint64> l;
        for (const TItemEtiqueta &e : m.Itens()) {
            l << e.idProduto;
        }
        return l;
    }

    std::unique_ptr<TDM1> dm;
};

TEST_F(RptEtiquetaTest, ProductsWithoutABarcodeStayOutOfThePrintList)
{
    REQUIRE_TEST_DB();
    TrptEtiqueta *w = Abrir<TrptEtiqueta>();
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(QStringLiteral("Impressão de etiquetas"), w->windowTitle());
    // The inactive product is never offered.
    EXPECT_EQ(4, w->dbgProdutos->model()->rowCount());

    DuploClique(w->dbgProdutos, 2); // SEM CODIGO
    EXPECT_TRUE(w->fdmtProdutos->Itens().isEmpty());
    EXPECT_EQ(QStringList{"O produto selecionado não possui código de barras"}, Mensagens());
    DuploClique(w->dbgProdutos, 1);
    EXPECT_EQ(QList<qint64>{2}, Chaves(*w->fdmtProdutos));

    // "Adicionar Todos" starts over and stops at the third product, keeping the first two.
    Clica(w, "btnAdicionarTodos");
    EXPECT_EQ((QList<qint64>{1, 2}), Chaves(*w->fdmtProdutos));
    EXPECT_EQ(QStringLiteral("O produto 3 não possui código de barras"), presenter->lastText());

    // Only the window's commands add rows; only the copies can be edited.
    EXPECT_FALSE(w->fdmtProdutos->insertRows(0, 1));
    EXPECT_FALSE(w->fdmtProdutos->Adicionar(TItemEtiqueta()));
    EXPECT_FALSE(w->fdmtProdutos->flags(w->fdmtProdutos->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(w->fdmtProdutos->setData(w->fdmtProdutos->index(0, 2), 3));
    EXPECT_EQ(3, w->fdmtProdutos->Itens().first().Qtde);

    // Delete asks; No keeps the row.
    presenter->answers = {MsgResult::No, MsgResult::Yes};
    w->DBGridEx1->setCurrentIndex(w->fdmtProdutos->index(0, 0));
    Tecla(w->DBGridEx1, Qt::Key_Delete);
    EXPECT_EQ(2, w->fdmtProdutos->rowCount());
    Tecla(w->DBGridEx1, Qt::Key_Delete);
    EXPECT_EQ(QList<qint64>{2}, Chaves(*w->fdmtProdutos));
    EXPECT_EQ(QStringLiteral("Deseja remover o produto?"), presenter->lastText());
    Clica(w, "btnRemoverTodos");
    EXPECT_EQ(0, w->fdmtProdutos->rowCount());
    Clica(w, "BtnPrint");
    EXPECT_EQ(QStringLiteral("Nenhum produto foi adicionado a lista de impressão."), presenter->lastText());
}

TEST_F(RptEtiquetaTest, GroupAndLastRunFilterTheProducts)
{
    REQUIRE_TEST_DB();
    Config("Etiqueta", "UltimaAtualizacao", QDate::currentDate().addDays(-3));
    TrptEtiqueta *w = Abrir<TrptEtiqueta>();
    ASSERT_NE(nullptr, w);
    w->cbGrupo->SetIndexByCode(QStringLiteral("902"), 0);
    EXPECT_EQ(2, w->dbgProdutos->model()->rowCount());
    w->cbGrupo->setCurrentIndex(0);
    w->cbSomenteAlterados->click();
    EXPECT_EQ(2, w->dbgProdutos->model()->rowCount()); // the two changed today
    w->cbGrupo->SetIndexByCode(QStringLiteral("901"), 0);
    EXPECT_EQ(0, w->dbgProdutos->model()->rowCount());
    // The group's key and the day are parameters, not part of the statement's text.
    EXPECT_FALSE(dm->zqProdutos->SQLText().contains(QLatin1String("901")));
    EXPECT_TRUE(dm->zqProdutos->SQLText().contains(QLatin1String(":etqIdGrupoProduto")));
    EXPECT_TRUE(dm->zqProdutos->SQLText().contains(QLatin1String(":etqDtAtualizacao")));
    // Closing takes the filter away from the shared dataset.
    w->Fechar();
    Processar();
    EXPECT_FALSE(dm->zqProdutos->SQLText().contains(QLatin1String("etqIdGrupoProduto")));
}

TEST_F(RptEtiquetaTest, TheProductListsPageLimitOnTheSharedQueryDoesNotCutTheLabelsProducts)
{
    REQUIRE_TEST_DB();
    // The shared query as an open product list leaves it: its eight lines and the list's page.
    QStringList linhas = dm->zqProdutos->SQL().mid(0, 8);
    ASSERT_EQ(8, linhas.size());
    linhas << QStringLiteral("LIMIT 1");
    dm->zqProdutos->SetSQL(linhas);
    TrptEtiqueta *w = Abrir<TrptEtiqueta>();
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(4, w->dbgProdutos->model()->rowCount()); // every active product
    EXPECT_FALSE(dm->zqProdutos->SQLText().contains(QLatin1String("LIMIT")));
}

TEST_F(RptEtiquetaTest, TheA4SheetTakesEachCopyAndItsBarcodesReadBack)
{
    REQUIRE_TEST_DB();
    Config("Etiqueta", "UltimaAtualizacao", QDate(2020, 1, 1));
    TrptEtiqueta *w = Abrir<TrptEtiqueta>();
    ASSERT_NE(nullptr, w);
    Clica(w, "btnAdicionarTodos"); // products 1 and 2
    w->fdmtProdutos->setData(w->fdmtProdutos->index(0, 2), 3);
    w->fdmtProdutos->setData(w->fdmtProdutos->index(1, 2), 2);
    DuploClique(w->dbgProdutos, 3); // product 4
    w->fdmtProdutos->setData(w->fdmtProdutos->index(2, 2), 0);
    w->rgTipo->SetItemIndex(1);
    Clica(w, "BtnPrint");
    TrptEtiquetaA4 *a4 = MDI.FormCriado<TrptEtiquetaA4>();
    ASSERT_NE(nullptr, a4) << presenter->lastText().toStdString();
    ASSERT_EQ(5, a4->fdmtProdutos.size()); // 3 + 2, the row of no copies gives none
    QList<qint64> chaves;
    for (const TItemEtiqueta &e : a4->fdmtProdutos) {
        chaves << e.idProduto;
        EXPECT_EQ(1, e.Qtde);
    }
    EXPECT_EQ((QList<qint64>{1, 1, 1, 2, 2}), chaves);
    EXPECT_EQ(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), Gravada("UltimaAtualizacao").left(10));

    // The price labels to PDF: names and prices as text, the EAN-13 pictures read back.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("a4.pdf"));
    SetReportPreviewHook([&](TReport &r, QWidget *, bool) { r.ExportPDF(pdf); });
    a4->rgTipoImpressao->SetItemIndex(1);
    Clica(a4, "BtnPrint");
    ASSERT_TRUE(QFile::exists(pdf)) << presenter->lastText().toStdString();
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(30000));
    const QString s = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_EQ(3, s.count(QStringLiteral("RACAO GATO"))) << s.toStdString();
    EXPECT_EQ(2, s.count(QStringLiteral("R$ 1.234,50"))) << s.toStdString();

    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-gray"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), pdf, pasta.filePath(QStringLiteral("pagina"))});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QImage pagina =
        QImage(pasta.filePath(QStringLiteral("pagina.png"))).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(pagina.isNull());
    const double px = pagina.width() / 210.0;
    QStringList lidos;
    for (int i = 0; i < 5; ++i) {
        const double esquerda = 8 + (i % 3) * (194.0 / 3);
        const double topo = 8 + (i / 3) * 26.5;
        const QImage faixa = pagina.copy(QRectF((esquerda + 20) * px, (topo + 9) * px, 50 * px, 17 * px).toRect());
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::EAN13);
        hints.setTryHarder(true);
        const ZXing::Result r = ZXing::ReadBarcode(ZXing::ImageView(faixa.constBits(), faixa.width(), faixa.height(),
                                                                    ZXing::ImageFormat::Lum, int(faixa.bytesPerLine())),
                                                   hints);
        lidos << (r.isValid() ? QString::fromStdWString(r.text()) : QStringLiteral("<none>"));
    }
    EXPECT_EQ((QStringList{"7891000000014", "7891000000014", "7891000000014", "7891000000021", "7891000000021"}),
              lidos);
    Processar();
    EXPECT_FALSE(Aberto<TrptEtiquetaA4>()); // it closes after its preview
}

TEST_F(RptEtiquetaTest, TheLabelPrinterPathsByModel)
{
    REQUIRE_TEST_DB();
    PtyTeste pty;
    ASSERT_TRUE(pty.Valido());
    Config("Etiqueta", "porta", pty.Caminho());
    Config("Etiqueta", "tipo", 1);
    Config("Etiqueta", "qtdeColunas", 3);
    TrptEtiqueta *w = Abrir<TrptEtiqueta>();
    ASSERT_NE(nullptr, w);
    DuploClique(w->dbgProdutos, 0);
    DuploClique(w->dbgProdutos, 1);

    struct Case
    {
        const char *nome;
        int modelo;
        const char *contem; // a piece of the job: column 2 of the three-column price label
        bool moveData;
    };
    const Case cases[] = {
        // ZPL II: width 30 becomes 20, so column 2 starts at 4 + 1 + 20 = 25 mm, 200 dots.
        {"ZPL II", 3, "^FO200,8^A0N,40,25^FH_^FDBOLINHA^FS", true},
        // EPL2: border 4 becomes 40 and the margin 10 (dots), column 2 at 50 + 300 + 30.
        {"EPL2", 4, "A380,10,0,2,1,2,N,\"BOLINHA\"", true},
        // The fixed PPLA layouts: column 2 at 5 + 33 mm; the day of the last run stays.
        {"ELGIN", 5, "121100000100380BOLINHA", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Config("Etiqueta", "modelo", c.modelo);
        Config("Etiqueta", "UltimaAtualizacao", QDate(2020, 1, 1));
        presenter->shown.clear();
        Clica(w, "BtnPrint");
        EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        const QByteArray job = pty.Ler();
        EXPECT_TRUE(job.contains(c.contem)) << job.toStdString();
        EXPECT_EQ(c.moveData ? QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                             : QStringLiteral("01/01/2020"),
                  Gravada("UltimaAtualizacao").left(10));
    }

    // A row of no copies prints no label; a model the window does not know prints nothing.
    w->fdmtProdutos->setData(w->fdmtProdutos->index(0, 2), 0);
    w->fdmtProdutos->setData(w->fdmtProdutos->index(1, 2), 0);
    Config("Etiqueta", "modelo", 3);
    Clica(w, "BtnPrint");
    EXPECT_FALSE(pty.Ler().contains("^FD"));
    Config("Etiqueta", "modelo", 7);
    w->fdmtProdutos->setData(w->fdmtProdutos->index(0, 2), 1);
    Clica(w, "BtnPrint");
    EXPECT_TRUE(pty.Ler().isEmpty());
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Impressora de etiquetas não suportada")));
}

// "Buscar" (F3) offers the active products of the chosen group only, and moves the grid to
// the one chosen.
TEST_F(RptEtiquetaTest, TheSearchOffersActiveProductsAndMovesTheGrid)
{
    REQUIRE_TEST_DB();
    TrptEtiqueta *w = Abrir<TrptEtiqueta>();
    ASSERT_NE(nullptr, w);
    struct Case
    {
        const char *grupo; // code of the group chosen, none for "- Todos"
        QList<qint64> oferecidos;
    };
    const Case cases[] = {{nullptr, {1, 2, 3, 4}}, {"902", {2, 4}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grupo ? c.grupo : "todos");
        if (c.grupo) {
            w->cbGrupo->SetIndexByCode(QString::fromLatin1(c.grupo), 0);
        } else {
            w->cbGrupo->setCurrentIndex(0);
        }
        QList<qint64> oferecidos;
        QString titulo;
        TrptEtiqueta::ExecutarBusca = [&](TlstAuxiliar &b) {
            titulo = b.windowTitle();
            b.Pesquisar(false);
            TDataSet *q = b.zrqAuxiliar;
            int escolhida = 0;
            for (q->First(); !q->Eof(); q->Next()) {
                oferecidos << q->FieldByName(QStringLiteral("Id. Produto"))->AsInt64();
                if (oferecidos.last() == 4) {
                    escolhida = q->RecNo();
                }
            }
            q->SetRecNo(escolhida);
            return int(QDialog::Accepted);
        };
        Tecla(w->dbgProdutos, Qt::Key_F3);
        EXPECT_EQ(QStringLiteral("Lista auxiliar de Produtos"), titulo);
        EXPECT_EQ(c.oferecidos, oferecidos);
        EXPECT_EQ(4, dm->zqProdutos->FieldByName(QStringLiteral("idProduto"))->AsInt64());
        EXPECT_EQ(dm->zqProdutos->RecNo() - 1, w->dbgProdutos->currentIndex().row());
    }
}

// "Configurar Etiqueta" opens the settings window on the group "Etiqueta" as stored.
TEST_F(RptEtiquetaTest, ConfigurarEtiquetaOpensTheStoredSettings)
{
    REQUIRE_TEST_DB();
    Config("Etiqueta", "modelo", 3);
    Config("Etiqueta", "qtdeColunas", 2);
    TrptEtiqueta *w = Abrir<TrptEtiqueta>();
    ASSERT_NE(nullptr, w);
    Clica(w, "btnConfigurar");
    auto *f = MDI.FormCriado<TfrmConfigEtiqueta>();
    ASSERT_NE(nullptr, f) << presenter->lastText().toStdString();
    EXPECT_EQ(3, f->cbModelo->currentIndex());
    EXPECT_EQ(QStringLiteral("2"), f->cbQtdeColunas->GetCode().toString());
    EXPECT_TRUE(f->cbQtdeColunas->isEnabled());
}

// "Imprimir" with the label printer on the network ("tcp:host:porta", as the receipt printer
// takes it): the job reaches the listener standing for it. A failure is told in plain words,
// without the names of the code it passed through.
TEST_F(RptEtiquetaTest, ANetworkLabelPrinterAndAFailureInPlainWords)
{
    REQUIRE_TEST_DB();
    QTcpServer impressora;
    ASSERT_TRUE(impressora.listen(QHostAddress::LocalHost));
    Config("Etiqueta", "porta", QStringLiteral("tcp:127.0.0.1:%1").arg(impressora.serverPort()));
    Config("Etiqueta", "tipo", 1);
    Config("Etiqueta", "qtdeColunas", 3);
    Config("Etiqueta", "modelo", 4);
    TrptEtiqueta *w = Abrir<TrptEtiqueta>();
    ASSERT_NE(nullptr, w);
    DuploClique(w->dbgProdutos, 1);
    Clica(w, "BtnPrint");
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    ASSERT_TRUE(impressora.waitForNewConnection(5000));
    QTcpSocket *s = impressora.nextPendingConnection();
    ASSERT_NE(nullptr, s);
    QByteArray job = s->readAll();
    while (s->state() == QAbstractSocket::ConnectedState && s->waitForReadyRead(5000)) {
        job += s->readAll();
    }
    job += s->readAll();
    EXPECT_TRUE(job.contains("A50,10,0,2,1,2,N,\"BOLINHA\"")) << job.toStdString();
    delete s;

    struct Case
    {
        QString porta;
        QString mensagem;
    };
    const quint16 fechada = impressora.serverPort();
    impressora.close();
    const Case cases[] = {
        {QString(), QStringLiteral("Não foi possível imprimir as etiquetas.\rPorta da impressora de etiquetas não "
                                   "informada.")},
        {QStringLiteral("tcp:127.0.0.1:%1").arg(fechada),
         QStringLiteral("Não foi possível imprimir as etiquetas.\rNão foi possível conectar à impressora de etiquetas "
                        "em 127.0.0.1:%1. Verifique se ela está ligada e na rede: nenhuma etiqueta foi impressa.")
             .arg(fechada)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.porta.toStdString());
        Config("Etiqueta", "porta", c.porta);
        presenter->shown.clear();
        Clica(w, "BtnPrint");
        EXPECT_EQ(c.mensagem, presenter->lastText());
    }
}

} // namespace Teste_UrptEtiqueta
