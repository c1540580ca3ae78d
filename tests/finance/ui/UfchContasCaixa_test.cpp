// The chart of cash accounts under offscreen against the private server: the code edit's key
// filter ("1a.0-1" leaves "1.01"), the DRG rule, the save checks in their order, an account
// without entry kind offered by no list of a kind, sum accounts in bold and never offered, and
// the list's search.
#include "CadastrosCaixaTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "finance/ui/UfchContasCaixa.h"
#include "finance/ui/UlstContasCaixa.h"
#include "shell/ListaContasCaixa.h"

#include <QFont>
#include <QTableView>

namespace Teste_UfchContasCaixa {

using namespace FinanceiroTeste;

namespace {

class ContasCaixaTest : public CadastrosFixture
{
protected:
    void SetUp() override
    {
        CadastrosFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                            "('1', 'RECEITAS', 'S', 'C'), ('2', 'DESPESAS', 'S', 'D')"));
        Con()->Commit();
        TlstContasCaixa::ExecutarBusca = [this](TlstAuxiliar &d) { return Buscar(d); };
    }
    void TearDown() override
    {
        TlstContasCaixa::ExecutarBusca = nullptr;
        CadastrosFixture::TearDown();
    }
    TfchContasCaixa *Nova(TlstContasCaixa *l)
    {
        l->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->click();
        Processar();
        return Tela<TfchContasCaixa>();
    }
    static int Linha(const QString &codigo)
    {
        TDataSet *q = dm->zqContasCaixa;
        const TField *f = q->FieldByName(QStringLiteral("codContasCaixa"));
        for (int i = 0; i < q->RecordCount(); ++i) {
            if (q->RowValue(i, f).toString() == codigo) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(ContasCaixaTest, TheCodeTakesDigitsAndPointsOnlyAndDrgNoFixesTheBase)
{
    TlstContasCaixa *l = AbrirRelatorio<TlstContasCaixa>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Plano de Contas do Caixa"));
    TfchContasCaixa *f = Nova(l);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ficha de Contas do Caixa"));
    Digita(f, "DBENumReg", QStringLiteral("1a.0-1"));
    EXPECT_EQ(f->findChild<QLineEdit *>(QStringLiteral("DBENumReg"))->text(), QStringLiteral("1.01"));
    EXPECT_EQ(f->cbTipoLancamento->currentText(), QStringLiteral("- Sem Lanç."));
    EXPECT_EQ(f->cbDrg->currentIndex(), -1);

    f->cbDrgBase->setCurrentIndex(2);
    f->cbDrg->setCurrentIndex(1); // [N] Não
    EXPECT_EQ(f->cbDrgBase->currentText(), QStringLiteral("[0] Sem base"));
    EXPECT_FALSE(f->cbDrgBase->isEnabled());
    f->cbTransferencia->setCurrentIndex(1); // the rule runs again, DRG still "N"
    EXPECT_FALSE(f->cbDrgBase->isEnabled());
    f->cbDrg->setCurrentIndex(0); // [S] Sim
    EXPECT_TRUE(f->cbDrgBase->isEnabled());
    EXPECT_EQ(f->cbDrgBase->currentText(), QStringLiteral("[0] Sem base"));
}

TEST_F(ContasCaixaTest, SaveChecksInOrderAndAnAccountWithoutEntryKindIsOfferedByNoKind)
{
    TlstContasCaixa *l = AbrirRelatorio<TlstContasCaixa>();
    ASSERT_NE(nullptr, l);
    TfchContasCaixa *f = Nova(l);
    ASSERT_NE(nullptr, f);
    f->BtnOkClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informe o código de contas do caixa."));
    EXPECT_EQ(f->focusWidget(), f->findChild<QWidget *>(QStringLiteral("DBENumReg")));
    Digita(f, "DBENumReg", QStringLiteral("3.01"));
    f->BtnOkClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informe a descrição."));
    EXPECT_EQ(f->focusWidget(), f->descricao);
    EXPECT_EQ(Contar(QStringLiteral("contas_caixa WHERE codContasCaixa = '3.01'")), 0);

    Digita(f, "descricao", QStringLiteral("outras"));
    f->cbTipo->setCurrentIndex(1);          // [L] Lançamento
    f->cbDrg->setCurrentIndex(0);           // [S] Sim
    f->cbDrgBase->setCurrentIndex(2);       // [2] Livro caixa
    f->cbTransferencia->setCurrentIndex(0); // [0] Não
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    f->BtnOkClick();
    Processar();
    EXPECT_EQ(Tela<TfchContasCaixa>(), nullptr) << presenter->lastText().toStdString();
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT_WS('|', descricao, tipo, IFNULL(tipoLancamento, '-'), drg, drgBase, "
                                 "tpTransferencia) FROM contas_caixa WHERE codContasCaixa = '3.01'")),
              QStringLiteral("OUTRAS|L|-|S|2|0"));
    for (const char *tipo : {"C", "D"}) {
        const QStringList lista = GetListaContasCaixa(QLatin1String(tipo), 0);
        EXPECT_FALSE(lista.join(QLatin1Char('|')).contains(QLatin1String("[3.01]"))) << tipo;
    }
    EXPECT_TRUE(GetListaContasCaixa(QString(), 0).join(QLatin1Char('|')).contains(QLatin1String("[3.01]")));
}

TEST_F(ContasCaixaTest, SumAccountsAreBoldAndNeverOfferedAndTheSearchFindsAnAccount)
{
    TlstContasCaixa *l = AbrirRelatorio<TlstContasCaixa>();
    ASSERT_NE(nullptr, l);
    auto *grade = l->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(nullptr, grade);
    struct Caso
    {
        const char *codigo;
        bool negrito;
    };
    for (const Caso &c : {Caso{"1", true}, Caso{"1.01", false}, Caso{"2", true}, Caso{"2.09", false}}) {
        SCOPED_TRACE(c.codigo);
        const int linha = Linha(QString::fromLatin1(c.codigo));
        ASSERT_GE(linha, 0);
        const QVariant fonte = grade->model()->index(linha, 0).data(Qt::FontRole);
        EXPECT_EQ(fonte.isValid() && fonte.value<QFont>().bold(), c.negrito);
    }
    const QString todas = GetListaContasCaixa(QString(), 0).join(QLatin1Char('|'));
    EXPECT_FALSE(todas.contains(QLatin1String("[1]")));
    EXPECT_FALSE(todas.contains(QLatin1String("[2]")));
    // Codes sort as text: 1, 1.01, 2, 2.01 ...
    EXPECT_LT(Linha(QStringLiteral("1")), Linha(QStringLiteral("1.01")));
    EXPECT_LT(Linha(QStringLiteral("1.01")), Linha(QStringLiteral("2")));

    textoBusca = QStringLiteral("DEVOLUCOES");
    l->BtnLocalizarClick();
    EXPECT_EQ(titulos.value(0), QStringLiteral("Busca"));
    EXPECT_EQ(dm->zqContasCaixa->FieldByName(QStringLiteral("codContasCaixa"))->AsString(), QStringLiteral("2.01"));
    EXPECT_EQ(grade->currentIndex().row(), Linha(QStringLiteral("2.01")));
}

} // namespace

} // namespace Teste_UfchContasCaixa
