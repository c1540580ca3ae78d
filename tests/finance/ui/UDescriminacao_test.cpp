// The itemised lines' list and record under offscreen, over the data module's lines of the
// current account: the columns, a new line numbered after the last one with its total computed
// when the quantity or unit value is left, the numbering going on when another line is inserted at
// once, the required description and value, the account's value left as it was, and the rights
// of both windows under "Adicionais".
#include "JobsTelaTeste.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/ui/DBEditEx.h"
#include "finance/ui/UDescriminacao.h"
#include "shell/UUserControl.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace Teste_UDescriminacao {

using namespace JobsTeste;

namespace {

class UDescriminacaoTest : public TelaFixture
{
protected:
    void SetUp() override
    {
        TelaFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Pessoa(101, "A", "100", QString(), 10);
        conta = Conta(101, "C", "A", "150.00", "2025-03-10", "COMPETENCIA: 03/2025");
        Exec(QStringLiteral("INSERT INTO descriminacao (idConta, idItem, nome, qtde, valUn, vTotal) VALUES "
                            "(%1, 0, 'Honorarios', 1, 100, 100), (%1, 3, 'Ajuste', 1, 50, 50)")
                 .arg(conta));
        dm->ZConnection->Commit();
        ASSERT_TRUE(AddSQLCondition(*dm->zqContas, QStringLiteral("c.idConta = %1").arg(conta), true));
    }
    void TearDown() override
    {
        if (dm) {
            SQLReset(*dm->zqDescriminacao);
            SQLReset(*dm->zqContas);
        }
        TelaFixture::TearDown();
    }
    static void Digitar(QLineEdit *e, const QString &texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }

    qint64 conta = 0;
};

TEST_F(UDescriminacaoTest, NovaLinhaNumeradaComTotal)
{
    TlstDescriminacao *l = Abrir<TlstDescriminacao>();
    ASSERT_NE(nullptr, l);
    auto *grade = l->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(nullptr, grade);
    EXPECT_EQ(2, grade->model()->rowCount());
    QStringList titulos;
    for (int c = 0; c < grade->model()->columnCount(); ++c) {
        titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ((QStringList{"Item", "Descrição", "Qtde", "Val. Un", "Total"}), titulos);

    // Yes to "Deseja inserir outro registro?" once, then No.
    presenter->answers = {MsgResult::Yes, MsgResult::No};
    QTest::mouseClick(Botao(l, "BtnAdd"), Qt::LeftButton);
    Processar();
    auto *f = MDI.FormCriado<TfchDescriminacao>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(4, f->ProximoItem());
    Digitar(f->edtNome, QStringLiteral("Taxa extra"));
    Digitar(f->edtQtde, QStringLiteral("2"));
    Digitar(f->edtValUn, QStringLiteral("3,5"));
    f->edtNome->setFocus();
    EXPECT_EQ(Currency::fromSql(QStringLiteral("7")), dm->zqDescriminacao->FieldByName(QStringLiteral("vTotal"))->AsCurrency());
    QTest::mouseClick(Botao(f, "BtnOk"), Qt::LeftButton);
    Processar();
    EXPECT_EQ(5, f->ProximoItem());
    Digitar(f->edtNome, QStringLiteral("Outra"));
    Digitar(f->edtQtde, QStringLiteral("1"));
    Digitar(f->edtValUn, QStringLiteral("4"));
    QTest::mouseClick(Botao(f, "BtnOk"), Qt::LeftButton);
    Processar();
    EXPECT_EQ((QStringList{"0|100.000", "3|50.000", "4|7.000", "5|4.000"}),
              GravadoLinhas(QStringLiteral("SELECT idItem, vTotal FROM descriminacao WHERE idConta = %1 ORDER BY "
                                           "idItem")
                                .arg(conta)));
    // The account's value is the fee run's to recompute.
    EXPECT_EQ(QStringLiteral("150.00"), Gravado(QStringLiteral("SELECT valor FROM contas WHERE idConta = %1").arg(conta)));
}

TEST_F(UDescriminacaoTest, DescricaoEValorExigidos)
{
    TlstDescriminacao *l = Abrir<TlstDescriminacao>();
    ASSERT_NE(nullptr, l);
    QTest::mouseClick(Botao(l, "BtnAdd"), Qt::LeftButton);
    Processar();
    auto *f = MDI.FormCriado<TfchDescriminacao>();
    ASSERT_NE(nullptr, f);
    QTest::mouseClick(Botao(f, "BtnOk"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Digite a Descrição do Adicional!"), presenter->lastText());
    Digitar(f->edtNome, QStringLiteral("Sem valor"));
    QTest::mouseClick(Botao(f, "BtnOk"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Digite o Valor do Adicional!"), presenter->lastText());
    EXPECT_EQ(2, Gravado(QStringLiteral("SELECT COUNT(*) FROM descriminacao")).toInt());
}

TEST_F(UDescriminacaoTest, DireitosNoGrupoAdicionais)
{
    RegistrarDireitosDescriminacao();
    QStringList direitos;
    for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
        direitos << d.form + QLatin1Char('.') + d.control + QLatin1Char('|') + d.grupo;
    }
    EXPECT_EQ((QStringList{"lstDescriminacao.BtnAdd|Adicionais", "lstDescriminacao.BtnEdit|Adicionais",
                           "lstDescriminacao.BtnDelete|Adicionais", "fchDescriminacao.BtnOk|Adicionais"}),
              direitos);
}

} // namespace

} // namespace Teste_UDescriminacao
