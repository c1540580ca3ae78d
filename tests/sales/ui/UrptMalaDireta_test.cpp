// The letter printing under offscreen against the private server: the recipients by status,
// type and person, the marks, the letters read back from the PDF (one per marked recipient, a
// placeholder in lower case filled, a value holding a placeholder printed as it is, an unknown
// name left as written, "1 por Página" one page each) and the messages when nothing can print.
#include "MalaDiretaTelaTeste.h"
#include "core/UDataSet.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "sales/UMalaDireta.h"
#include "sales/ui/UrptMalaDireta.h"
#include "shell/UVariaveisGlobais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QTableView>
#include <QTemporaryDir>

namespace Teste_UrptMalaDireta {

namespace {

class MalaDiretaTelaTest : public MalaDiretaTelaTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_maladireta_tela"); }
    void prepare() override { CriarModeloMalaDireta(Schema(), true); }
    void SetUp() override
    {
        MalaDiretaTelaTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        AbrirModulo(Schema(),
                    {"SET FOREIGN_KEY_CHECKS = 0", "DELETE FROM mala_direta", "DELETE FROM pessoas",
                     "DELETE FROM cidades",
                     "INSERT INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('3304557', 'RJ', 'RIO DE JANEIRO')",
                     "INSERT INTO pessoas (idPessoa, razaoSocial, tipo, status, tpCliente, codCidade, obs) VALUES "
                     "(40, 'ANA LIMA', 'F', 'A', 'S', '3550308', NULL), (41, 'BETO SOUZA', 'J', 'A', 'S', '3304557', "
                     "'<<OBS>>'), "
                     "(42, 'CARLA DIAS', 'F', 'I', 'S', '3550308', NULL), (43, 'DANI', 'F', 'A', 'S', NULL, 'VIP'), "
                     "(44, 'FORNECEDOR', 'J', 'A', 'N', NULL, NULL)",
                     "INSERT INTO mala_direta (idMalaDireta, tipo, descricao, texto) VALUES "
                     "(1, 0, 'PROMOCAO', 'Prezado(a) <<razao_social>>,\\nCidade: <<Cidade>>/<<UF>> Obs: "
                     "[<<OBS>>]\\n<<Desconhecido>> tchau'), "
                     "(2, 1, 'CONTRATO DE VENDAS', 'contrato <<Razao_Social>>')",
                     "SET FOREIGN_KEY_CHECKS = 1"});
        Empresa.RazaoSocial = QStringLiteral("PET SHOP TESTE LTDA");
        TrptMalaDireta::ExecutarBusca = [this](TlstAuxiliar &d) {
            d.edtConsulta->setText(busca);
            d.Pesquisar(false);
            return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
        SetReportPreviewHook([this](TReport &r, QWidget *, bool) {
            pdfs << pasta.filePath(QStringLiteral("cartas%1.pdf").arg(pdfs.size()));
            r.ExportPDF(pdfs.last());
        });
    }
    void TearDown() override
    {
        SetReportPreviewHook(nullptr);
        TrptMalaDireta::ExecutarBusca = nullptr;
        Empresa = TEmpresa();
        MalaDiretaTelaTeste::TearDown();
    }
    static QStringList Nomes(TrptMalaDireta *t)
    {
        QStringList r;
        QAbstractItemModel *m = t->grdDestinatarios->model();
        const int coluna = 1 + int(CamposCarta().indexOf(QStringLiteral("Razao_Social")));
        for (int i = 0; i < m->rowCount(); ++i) {
            r << m->index(i, coluna).data().toString();
        }
        return r;
    }
    static QStringList Marcas(TrptMalaDireta *t)
    {
        QStringList r;
        QAbstractItemModel *m = t->grdDestinatarios->model();
        for (int i = 0; i < m->rowCount(); ++i) {
            r << (m->index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("x") : QStringLiteral("-"));
        }
        return r;
    }
    // The pages of the last PDF, as text.
    QStringList Paginas()
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfs.last(), QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty()) {
            paginas.removeLast();
        }
        return paginas;
    }
    QString busca;
    QTemporaryDir pasta;
    QStringList pdfs;
};

TEST_F(MalaDiretaTelaTest, TheRecipientsFollowTheFilters)
{
    auto *t = Abrir<TrptMalaDireta>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Impressão de mala direta"));
    // The active customers when the screen opens.
    EXPECT_EQ(t->cbStatus->currentText(), QStringLiteral("[A] Ativo"));
    EXPECT_EQ(Nomes(t), (QStringList{"ANA LIMA", "BETO SOUZA", "DANI"}));
    t->cbTipo->setCurrentIndex(1); // Jurídica
    EXPECT_EQ(Nomes(t), (QStringList{"BETO SOUZA"}));
    Clica(t, "btnLimpar");
    EXPECT_EQ(t->cbStatus->currentIndex(), 0);
    EXPECT_EQ(Texto(t, "edtCidade"), QStringLiteral("Todas"));
    EXPECT_EQ(Nomes(t), (QStringList{"ANA LIMA", "BETO SOUZA", "CARLA DIAS", "DANI"}));

    busca = QStringLiteral("RIO");
    Clica(t, "btnCidade");
    EXPECT_EQ(Texto(t, "edtUF"), QStringLiteral("RJ"));
    EXPECT_EQ(Nomes(t), (QStringList{"BETO SOUZA"}));

    // A person chosen is the only recipient; the city filter waits for "Limpar".
    busca = QStringLiteral("CARLA");
    Clica(t, "btnPessoa");
    EXPECT_EQ(Texto(t, "edtCodigoPessoa"), QStringLiteral("42"));
    EXPECT_FALSE(t->btnCidade->isEnabled());
    EXPECT_EQ(Nomes(t), (QStringList{"CARLA DIAS"}));
    Clica(t, "btnLimpar");
    EXPECT_TRUE(t->btnCidade->isEnabled());
    EXPECT_EQ(Texto(t, "edtPessoa"), QStringLiteral("Todos"));
    EXPECT_EQ(Nomes(t).size(), 4);

    // Marks: a click on the mark's cell, Space, and all or none.
    DuploClique(t->grdDestinatarios, 1, 3); // another column marks nothing
    EXPECT_EQ(Marcas(t), (QStringList{"-", "-", "-", "-"}));
    QTest::mouseClick(t->grdDestinatarios->viewport(), Qt::LeftButton, {},
                      t->grdDestinatarios->visualRect(t->grdDestinatarios->model()->index(1, 0)).center());
    t->grdDestinatarios->setCurrentIndex(t->grdDestinatarios->model()->index(3, 2));
    Tecla(t->grdDestinatarios, Qt::Key_Space);
    EXPECT_EQ(Marcas(t), (QStringList{"-", "x", "-", "x"}));
    Clica(t, "btnMarcar");
    EXPECT_EQ(Marcas(t), (QStringList{"x", "x", "x", "x"}));
    EXPECT_EQ(t->btnMarcar->text(), QStringLiteral("Desmarcar Todos"));
    Clica(t, "btnMarcar");
    EXPECT_EQ(Marcas(t), (QStringList{"-", "-", "-", "-"}));
    EXPECT_EQ(t->btnMarcar->text(), QStringLiteral("Marcar Todos"));
    // A reload starts unmarked.
    Clica(t, "btnMarcar");
    t->cbTipo->setCurrentIndex(2);
    EXPECT_EQ(t->Marcados(), 0);
}

TEST_F(MalaDiretaTelaTest, OneLetterPerMarkedRecipient)
{
    auto *t = Abrir<TrptMalaDireta>();
    ASSERT_NE(nullptr, t);
    Clica(t, "BtnPrint");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um texto para mala direta."));
    EXPECT_TRUE(pdfs.isEmpty());

    busca = QStringLiteral("PROMO");
    Clica(t, "btnMalaDireta");
    EXPECT_EQ(Texto(t, "edtDescMalaDireta"), QStringLiteral("PROMOCAO"));
    EXPECT_TRUE(t->TextoModelo().startsWith(QStringLiteral("Prezado(a) <<razao_social>>")));

    // None marked: the base's warning, nothing printed.
    presenter->shown.clear();
    Clica(t, "BtnPrint");
    EXPECT_TRUE(pdfs.isEmpty());
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Warning);

    ASSERT_EQ(Nomes(t), (QStringList{"ANA LIMA", "BETO SOUZA", "DANI"}));
    t->AlternarMarca(1);
    t->AlternarMarca(2);
    Clica(t, "BtnPrint");
    ASSERT_EQ(pdfs.size(), 1) << Mensagens().join(QLatin1Char('|')).toStdString();
    QStringList paginas = Paginas();
    ASSERT_EQ(paginas.size(), 1);
    const QString texto = paginas[0];
    EXPECT_TRUE(texto.contains(QStringLiteral("PET SHOP TESTE LTDA"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Impressão de mala direta"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("ANA LIMA")));
    const qsizetype beto = texto.indexOf(QStringLiteral("Prezado(a) BETO SOUZA,"));
    const qsizetype dani = texto.indexOf(QStringLiteral("Prezado(a) DANI,"));
    EXPECT_GE(beto, 0) << texto.toStdString();
    EXPECT_GT(dani, beto) << texto.toStdString();
    // The note that holds a placeholder is printed as it is; no city prints empty.
    EXPECT_TRUE(texto.contains(QStringLiteral("Cidade: RIO DE JANEIRO/RJ Obs: [<<OBS>>]"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Cidade: / Obs: [VIP]"))) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("<<Desconhecido>> tchau")), 2) << texto.toStdString();
    EXPECT_EQ(t->Cartas().size(), 2);

    // "1 por Página": each letter on its own page, each page with the company header.
    t->cbUmPorPagina->setChecked(true);
    Clica(t, "BtnPrint");
    ASSERT_EQ(pdfs.size(), 2);
    paginas = Paginas();
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("BETO SOUZA")));
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("DANI")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("Prezado(a) DANI,")));
    for (const QString &p : paginas) {
        EXPECT_TRUE(p.contains(QStringLiteral("PET SHOP TESTE LTDA")));
    }
}

TEST_F(MalaDiretaTelaTest, ALetterOfThreePagesPrintsWholeAndTheNextStartsAfterIt)
{
    // 130 numbered lines and a paragraph that wraps: three pages of one letter.
    QStringList linhas;
    for (int i = 1; i <= 130; ++i) {
        linhas << QStringLiteral("Linha %1 da carta de <<razao_social>>").arg(i, 3, 10, QLatin1Char('0'));
    }
    QStringList palavras;
    for (int i = 1; i <= 120; ++i) {
        palavras << QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
    }
    linhas << palavras.join(QLatin1Char(' ')) << QStringLiteral("FIM DA CARTA");
    Exec(QStringLiteral("INSERT INTO mala_direta (idMalaDireta, tipo, descricao, texto) VALUES (3, 0, 'LONGA', '%1')")
             .arg(linhas.join(QStringLiteral("\\n"))));
    dm->ZConnection->Commit();
    auto *t = Abrir<TrptMalaDireta>();
    ASSERT_NE(nullptr, t);
    busca = QStringLiteral("LONGA");
    Clica(t, "btnMalaDireta");
    ASSERT_EQ(Texto(t, "edtDescMalaDireta"), QStringLiteral("LONGA"));
    ASSERT_EQ(Nomes(t), (QStringList{"ANA LIMA", "BETO SOUZA", "DANI"}));
    t->AlternarMarca(1);
    t->AlternarMarca(2);
    Clica(t, "BtnPrint");
    ASSERT_EQ(pdfs.size(), 1) << Mensagens().join(QLatin1Char('|')).toStdString();
    const QStringList paginas = Paginas();
    ASSERT_GE(paginas.size(), 5) << "two letters of about three pages each";
    const QString texto = paginas.join(QLatin1Char('\f'));
    for (const char *nome : {"BETO SOUZA", "DANI"}) {
        for (int i = 1; i <= 130; ++i) {
            const QString l =
                QStringLiteral("Linha %1 da carta de %2").arg(i, 3, 10, QLatin1Char('0')).arg(QLatin1String(nome));
            EXPECT_EQ(1, texto.count(l)) << l.toStdString();
        }
    }
    // Every word of the wrapped paragraph, in order, twice.
    qsizetype desde = 0;
    for (const QString &p : palavras) {
        const qsizetype i = texto.indexOf(p, desde);
        ASSERT_GE(i, 0) << p.toStdString();
        desde = i + p.size();
    }
    EXPECT_EQ(2, texto.count(QStringLiteral("p120")));
    EXPECT_EQ(2, texto.count(QStringLiteral("FIM DA CARTA")));
    EXPECT_LT(texto.indexOf(QStringLiteral("FIM DA CARTA")), texto.indexOf(QStringLiteral("carta de DANI")));
    // Every page with the company header.
    for (const QString &p : paginas) {
        EXPECT_TRUE(p.contains(QStringLiteral("PET SHOP TESTE LTDA")));
    }
}

} // namespace

} // namespace Teste_UrptMalaDireta
