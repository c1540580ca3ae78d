// The birthdays screen under the offscreen platform, on the real tables: the window it opens
// with, the pets and persons lists with the Pet column shown or hidden, the list choice and the
// hidden check box remembered in the settings table, the printout by button and by Enter, Esc.
#include "TelasPetsTeste.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "petshop/ui/uFrmAniversariantes.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>

namespace Teste_uFrmAniversariantes {

using PetsTeste::Dono;
using PetsTeste::Le;
using PetsTeste::Pessoa;
using PetsTeste::Pet;

class FrmAniversariantesTest : public TelasPetsTeste
{
protected:
    void SetUp() override
    {
        TelasPetsTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        const QDate hoje = QDate::currentDate();
        const auto sql = [](const QDate &d) { return QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\''); };
        Pessoa(10, QStringLiteral("ANA"), QStringLiteral("'3333-1111'"), QStringLiteral("'99999-0000'"),
               sql(hoje.addYears(-30)));
        Pessoa(11, QStringLiteral("BRUNO"), QStringLiteral("NULL"), QStringLiteral("NULL"),
               sql(hoje.addDays(40).addYears(-30)));
        Pet(1, QStringLiteral("REX"), sql(hoje.addYears(-3)));
        Pet(2, QStringLiteral("TOBY"), sql(hoje.addDays(6).addYears(-2)));
        Pet(3, QStringLiteral("MIA"), sql(hoje.addDays(7).addYears(-2)));
        Dono(1, 10);
        Dono(1, 11);
        Dono(3, 10);
    }
    void TearDown() override
    {
        TelasPetsTeste::TearDown();
        SetReportPreviewHook(nullptr);
    }

    static TDBGridEx *Grade(QWidget *w) { return w->findChild<TDBGridEx *>(QStringLiteral("cxGrid1")); }
    static bool PetVisivel(TfrmAniversariantes *f)
    {
        return !Grade(f)->isColumnHidden(f->Aniversariantes()->FDMenTable()->ColumnIndex(QStringLiteral("Pet")));
    }
    static QStringList Linhas(TfrmAniversariantes *f)
    {
        QStringList l;
        for (const TAniversarianteDto *a : *f->Aniversariantes()) {
            l << a->Cliente.Value() + QLatin1Char(' ') + a->Pet.Value();
        }
        l.sort();
        return l;
    }
    static QString Setting(const char *chave)
    {
        return Le(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'FRMANIVERSARIANTES' AND chave = '%1'")
                      .arg(QLatin1String(chave)))
            .toString();
    }
};

TEST_F(FrmAniversariantesTest, OpensOnThePetsOfYesterdayToSixDaysAhead)
{
    REQUIRE_TEST_DB();
    TfrmAniversariantes *f = Abrir<TfrmAniversariantes>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Lista de Aniversariantes"), f->windowTitle());
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(hoje.addDays(-1), f->findChild<QDateEdit *>(QStringLiteral("dtwpInicio"))->date());
    EXPECT_EQ(hoje.addDays(6), f->findChild<QDateEdit *>(QStringLiteral("dtwpFim"))->date());
    auto *rg = f->findChild<TRadioGroupEx *>(QStringLiteral("rgLista"));
    EXPECT_EQ((QStringList{QStringLiteral("Pets"), QStringLiteral("Clientes")}), rg->GetItems());
    EXPECT_EQ(0, rg->ItemIndex());
    EXPECT_EQ((QStringList{QStringLiteral(" TOBY"), QStringLiteral("ANA REX"), QStringLiteral("BRUNO REX")}),
              Linhas(f));
    EXPECT_TRUE(PetVisivel(f));
    QAbstractItemModel *m = Grade(f)->model();
    QStringList titulos;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (!Grade(f)->isColumnHidden(c)) {
            titulos << m->headerData(c, Qt::Horizontal).toString();
        }
    }
    EXPECT_EQ((QStringList{QStringLiteral("Nascimento"), QStringLiteral("Cliente"), QStringLiteral("Pet"),
                           QStringLiteral("Contatos"), QStringLiteral("Endereco")}),
              titulos);
    EXPECT_FALSE(f->findChild<QCheckBox *>(QStringLiteral("cbExibirNaAbertura"))->isVisible());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();

    // A picker moved: the list follows.
    f->findChild<QDateEdit *>(QStringLiteral("dtwpFim"))->setDate(hoje.addDays(7));
    EXPECT_EQ((QStringList{QStringLiteral(" TOBY"), QStringLiteral("ANA MIA"), QStringLiteral("ANA REX"),
                           QStringLiteral("BRUNO REX")}),
              Linhas(f));
}

TEST_F(FrmAniversariantesTest, TheListChosenLastOpensNext)
{
    REQUIRE_TEST_DB();
    TfrmAniversariantes *f = Abrir<TfrmAniversariantes>();
    ASSERT_NE(nullptr, f);
    auto *rg = f->findChild<TRadioGroupEx *>(QStringLiteral("rgLista"));
    rg->Button(1)->click();
    EXPECT_EQ((QStringList{QStringLiteral("ANA MIA"), QStringLiteral("ANA REX")}), Linhas(f));
    EXPECT_FALSE(PetVisivel(f));
    EXPECT_EQ(QStringLiteral("1"), Setting("RGLISTA")) << "stored with a commit of its own";
    Tecla(Grade(f), Qt::Key_Escape);
    EXPECT_FALSE(Aberto<TfrmAniversariantes>());

    f = Abrir<TfrmAniversariantes>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(1, f->findChild<TRadioGroupEx *>(QStringLiteral("rgLista"))->ItemIndex());
    EXPECT_EQ((QStringList{QStringLiteral("ANA MIA"), QStringLiteral("ANA REX")}), Linhas(f));
    EXPECT_FALSE(PetVisivel(f));
}

TEST_F(FrmAniversariantesTest, TheHiddenCheckBoxKeepsItsSetting)
{
    REQUIRE_TEST_DB();
    TfrmAniversariantes *f = Abrir<TfrmAniversariantes>();
    ASSERT_NE(nullptr, f);
    auto *cb = f->findChild<QCheckBox *>(QStringLiteral("cbExibirNaAbertura"));
    EXPECT_FALSE(cb->isChecked());
    cb->click();
    EXPECT_EQ(QStringLiteral("True"), Setting("CBEXIBIRNAABERTURA"));
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfrmAniversariantes>());
    f = Abrir<TfrmAniversariantes>();
    ASSERT_NE(nullptr, f);
    cb = f->findChild<QCheckBox *>(QStringLiteral("cbExibirNaAbertura"));
    EXPECT_TRUE(cb->isChecked());
    cb->click();
    EXPECT_EQ(QStringLiteral("False"), Setting("CBEXIBIRNAABERTURA"));
}

TEST_F(FrmAniversariantesTest, ThePrintoutShowsTheGridUnderTheListsTitle)
{
    REQUIRE_TEST_DB();
    struct Impresso
    {
        QString titulo;
        QString filtro;
        QStringList colunas;
        int linhas = 0;
    };
    QList<Impresso> impressos;
    SetReportPreviewHook([&](TReport &r, QWidget *, bool modal) {
        EXPECT_TRUE(modal);
        Impresso i{r.Titulo, r.Filtro, {}, r.Rows()->Count()};
        for (const TReportColumn &c : r.Columns) {
            i.colunas << c.Caption;
        }
        impressos << i;
    });
    TfrmAniversariantes *f = Abrir<TfrmAniversariantes>();
    ASSERT_NE(nullptr, f);
    Clica(f, "BtnPrint");
    auto *rg = f->findChild<TRadioGroupEx *>(QStringLiteral("rgLista"));
    rg->Button(1)->click();
    Tecla(Grade(f), Qt::Key_Return);
    ASSERT_EQ(2, impressos.size());
    EXPECT_EQ(QStringLiteral("Lista de Aniversariantes"), impressos[0].titulo);
    EXPECT_EQ(QStringLiteral("Lista de Pets Aniversarianetes"), impressos[0].filtro);
    EXPECT_EQ((QStringList{QStringLiteral("Nascimento"), QStringLiteral("Cliente"), QStringLiteral("Pet"),
                           QStringLiteral("Contatos"), QStringLiteral("Endereco")}),
              impressos[0].colunas);
    EXPECT_EQ(3, impressos[0].linhas);
    EXPECT_EQ(QStringLiteral("Lista de Clientes Aniversarianetes"), impressos[1].filtro);
    EXPECT_EQ((QStringList{QStringLiteral("Nascimento"), QStringLiteral("Cliente"), QStringLiteral("Contatos"),
                           QStringLiteral("Endereco")}),
              impressos[1].colunas);
    EXPECT_EQ(2, impressos[1].linhas);
}

} // namespace Teste_uFrmAniversariantes
