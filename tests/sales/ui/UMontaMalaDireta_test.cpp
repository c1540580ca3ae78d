// The template editors under offscreen against the private server: a field inserted at the
// line and column the text remembered (the first line of an empty text, the same place again
// for a second field), the letter-template list and record (tipo 0, upper case), and the
// contract editor making its template when there is none and staying in editing with the text
// typed when its save fails.
#include "MalaDiretaTelaTeste.h"
#include "core/UDataSet.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"
#include "sales/UMalaDireta.h"
#include "sales/ui/UEditorMalaDireta.h"
#include "sales/ui/UMontaMalaDireta.h"
#include "sales/ui/UfrmTextoContrato.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QTextBlock>

namespace Teste_UMontaMalaDireta {

namespace {

class MontaMalaDiretaTest : public MalaDiretaTelaTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_montamaladireta"); }
    void prepare() override { CriarModeloMalaDireta(Schema(), false); }
    void SetUp() override
    {
        MalaDiretaTelaTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        AbrirModulo(Schema(), {"DROP TRIGGER IF EXISTS mala_direta_falha", "DELETE FROM mala_direta",
                               "INSERT INTO mala_direta (idMalaDireta, tipo, descricao, texto) VALUES "
                               "(1, 0, 'PROMOCAO', 'Ola'), (2, 0, 'COBRANCA', 'Pague')"});
    }
    void TearDown() override
    {
        // The trigger goes after the screens, on the module's connection, before the module.
        TelaBaseTeste::TearDown();
        Exec(QStringLiteral("DROP TRIGGER IF EXISTS mala_direta_falha"));
        dm.reset();
    }
    // The caret left at a line and column of the text, and the text left.
    static void Deixar(TEditorMalaDireta *e, int linha, int coluna)
    {
        e->mmTexto->setFocus();
        QTextCursor c(e->mmTexto->document()->findBlockByNumber(linha));
        c.setPosition(c.block().position() + coluna);
        e->mmTexto->setTextCursor(c);
        e->lbCampos->setFocus();
    }
    static void Inserir(TEditorMalaDireta *e, const QString &campo)
    {
        const QList<QListWidgetItem *> itens = e->lbCampos->findItems(campo, Qt::MatchExactly);
        ASSERT_EQ(itens.size(), 1) << campo.toStdString();
        const QPoint p = e->lbCampos->visualItemRect(itens[0]).center();
        QTest::mouseClick(e->lbCampos->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(e->lbCampos->viewport(), Qt::LeftButton, {}, p);
    }
};

TEST_F(MontaMalaDiretaTest, AFieldGoesWhereTheCaretWasLeft)
{
    TEditorMalaDireta editor(CamposCarta());
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_EQ(editor.lbCampos->count(), 20);
    // An empty text: the first line.
    Inserir(&editor, QStringLiteral("Razao_Social"));
    EXPECT_EQ(editor.Texto(), QStringLiteral("<<Razao_Social>>"));
    editor.SetTexto(QStringLiteral("Caro cliente\nMora em  hoje"));
    Deixar(&editor, 1, 8);
    EXPECT_EQ(editor.Linha(), 1);
    EXPECT_EQ(editor.Coluna(), 8);
    Inserir(&editor, QStringLiteral("Cidade"));
    // The place stays: the second field lands before the first.
    Inserir(&editor, QStringLiteral("UF"));
    EXPECT_EQ(editor.Texto(), QStringLiteral("Caro cliente\nMora em <<UF>><<Cidade>> hoje"));
    // A line no longer there is the last one.
    Deixar(&editor, 1, 0);
    editor.SetTexto(QStringLiteral("Uma linha"));
    Inserir(&editor, QStringLiteral("ID"));
    EXPECT_EQ(editor.Texto(), QStringLiteral("<<ID>>Uma linha"));
}

TEST_F(MontaMalaDiretaTest, ALetterTemplateIsSavedAsTipoZeroInUpperCase)
{
    auto *l = Abrir<TlstMontaMalaDireta>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de Malas diretas"));
    ASSERT_TRUE(dm->zqMalaDireta->Active());
    EXPECT_EQ(dm->zqMalaDireta->RecordCount(), 2);
    Clica(l, "BtnAdd");
    auto *f = MDI.FormCriado<TfchMontaMalaDireta>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ficha de montagem de mala direta"));
    Digita(f, "edtDescricao", QStringLiteral("aniversario"));
    f->Editor->SetTexto(QStringLiteral("Parabens "));
    Deixar(f->Editor, 0, 9);
    Inserir(f->Editor, QStringLiteral("Nome_Fantasia"));
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnOk");
    EXPECT_EQ(Gravado(QStringLiteral("SELECT CONCAT(tipo, '|', descricao, '|', texto) FROM `%1`.mala_direta "
                                     "WHERE idMalaDireta > 2")
                          .arg(Schema()))
                  .toString(),
              QStringLiteral("0|ANIVERSARIO|Parabens <<Nome_Fantasia>>"))
        << Mensagens().join(QLatin1Char('|')).toStdString();
}

TEST_F(MontaMalaDiretaTest, TheContractEditorMakesItsTemplateAndKeepsTheTextWhenTheSaveFails)
{
    auto *t = Abrir<TfrmTextoContrato>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Contrato de Vendas"));
    EXPECT_EQ(t->Editor->lbCampos->count(), 34);
    EXPECT_EQ(Gravado(QStringLiteral("SELECT CONCAT(COUNT(*), '|', MIN(descricao), '|', COALESCE(MIN(texto), '')) "
                                     "FROM `%1`.mala_direta WHERE tipo = 1")
                          .arg(Schema()))
                  .toString(),
              QStringLiteral("1|CONTRATO DE VENDAS|"));
    EXPECT_TRUE(t->Editor->Texto().isEmpty());

    Inserir(t->Editor, QStringLiteral("Valor_Venda_Ext"));
    Exec(QStringLiteral("CREATE TRIGGER mala_direta_falha BEFORE UPDATE ON mala_direta FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
    Clica(t, "BtnOk");
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("recusado"))) << presenter->lastText().toStdString();
    EXPECT_TRUE(Aberto<TfrmTextoContrato>());
    EXPECT_EQ(t->Editor->Texto(), QStringLiteral("<<Valor_Venda_Ext>>"));

    Exec(QStringLiteral("DROP TRIGGER mala_direta_falha"));
    Clica(t, "BtnOk");
    EXPECT_FALSE(Aberto<TfrmTextoContrato>());
    EXPECT_EQ(Gravado(QStringLiteral("SELECT texto FROM `%1`.mala_direta WHERE tipo = 1").arg(Schema())).toString(),
              QStringLiteral("<<Valor_Venda_Ext>>"));

    // Opened again: the same template, not a second one.
    t = Abrir<TfrmTextoContrato>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->Editor->Texto(), QStringLiteral("<<Valor_Venda_Ext>>"));
    EXPECT_EQ(Gravado(QStringLiteral("SELECT COUNT(*) FROM `%1`.mala_direta WHERE tipo = 1").arg(Schema())).toInt(), 1);
}

} // namespace

} // namespace Teste_UMontaMalaDireta
