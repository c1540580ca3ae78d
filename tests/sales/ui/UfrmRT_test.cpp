// The RT beneficiary dialog under offscreen against the whole schema: "0" and the refusal on a
// sale without RT, the amount of 5 % on 1.234,56, a typed key of a person who is no beneficiary,
// a key nobody has, the lookup restricted to beneficiaries, letters ignored and Cancel.
#include "../../stock/EstoqueTeste.h"
#include "core/ui/UlstAuxiliar.h"
#include "sales/ui/UfrmRT.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace Teste_UfrmRT {

namespace {

class FrmRTTest : public EstoqueTeste::Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(
            q.exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpBeneficiario, tpCliente, pRT) VALUES "
                                  "(801, 'ARQUITETA ANA', 'S', 'N', 5), (802, 'CLIENTE CARLOS', 'N', 'S', 2), "
                                  "(803, 'ARQUITETO BRUNO', 'S', 'N', 3)")))
            << q.lastError().text().toStdString();
    }
    void TearDown() override
    {
        TfrmRT::ExecutarBusca = nullptr;
        Base::TearDown();
    }

    // Shows the dialog on the values, runs `passos` while it is open, then Esc when it still is.
    int Mostrar(TfrmRT &dlg, const std::function<void()> &passos)
    {
        QTimer::singleShot(0, &dlg, [&] {
            passos();
            if (dlg.isVisible()) {
                QTest::keyClick(&dlg, Qt::Key_Escape);
            }
        });
        return dlg.exec();
    }
    static void Digitar(TfrmRT &dlg, const QString &texto)
    {
        dlg.edtIdPessoaRT->setFocus();
        dlg.edtIdPessoaRT->selectAll();
        QTest::keyClick(dlg.edtIdPessoaRT, Qt::Key_Backspace);
        QTest::keyClicks(dlg.edtIdPessoaRT, texto);
    }
    QStringList Mensagens() const
    {
        QStringList r;
        for (const ShownMessage &m : presenter->shown) {
            r << m.caption + QStringLiteral(": ") + m.text;
        }
        return r;
    }
};

TEST_F(FrmRTTest, TypedKeysAndTheSaveRule)
{
    struct Case
    {
        const char *nome;
        const char *digitado; // typed then Enter in the field; null: nothing typed
        int resultado;
        int id;
        const char *nomeRT, *pRT, *vRT;
        bool recusado;
    };
    const Case cases[] = {
        {"nothing chosen", nullptr, QDialog::Rejected, 0, "", "0", "0", true},
        {"a beneficiary", "801", QDialog::Accepted, 801, "ARQUITETA ANA", "5", "61.728", false},
        {"a person who is no beneficiary", "802", QDialog::Accepted, 802, "CLIENTE CARLOS", "2", "24.6912", false},
        {"letters are ignored", "8x0a1", QDialog::Accepted, 801, "ARQUITETA ANA", "5", "61.728", false},
        {"a key nobody has", "99999", QDialog::Rejected, 0, "", "0", "0", true},
    };
    for (const Case &c : cases) {
        presenter->shown.clear();
        TfrmRT dlg(nullptr, conexao.get());
        dlg.ValorVenda = Currency::fromSql(QStringLiteral("1234.56"));
        QString mostrado;
        const int r = Mostrar(dlg, [&] {
            mostrado = dlg.edtIdPessoaRT->text();
            if (c.digitado) {
                Digitar(dlg, QString::fromLatin1(c.digitado));
                QTest::keyClick(dlg.edtIdPessoaRT, Qt::Key_Return);
            }
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        });
        EXPECT_EQ(mostrado, QStringLiteral("0")) << c.nome;
        EXPECT_EQ(r, c.resultado) << c.nome;
        EXPECT_EQ(dlg.IdPessoaRT, c.id) << c.nome;
        EXPECT_EQ(dlg.NomeRT, QString::fromLatin1(c.nomeRT)) << c.nome;
        EXPECT_EQ(dlg.pRT, Currency::fromSql(QLatin1String(c.pRT))) << c.nome;
        EXPECT_EQ(dlg.vRT, Currency::fromSql(QLatin1String(c.vRT))) << c.nome;
        EXPECT_EQ(Mensagens(), c.recusado ? QStringList{QStringLiteral("Recursos Terceiros: Selecione um beneficiário")}
                                          : QStringList())
            << c.nome;
    }
}

TEST_F(FrmRTTest, AnUnknownKeyCannotRemoveTheBeneficiaryAndCancelKeepsTheCallersValues)
{
    TfrmRT dlg(nullptr, conexao.get());
    dlg.IdPessoaRT = 801;
    dlg.NomeRT = QStringLiteral("ARQUITETA ANA");
    dlg.pRT = Currency(5);
    dlg.vRT = Currency(50);
    dlg.ValorVenda = Currency(1000);
    QString nomeMostrado;
    const int r = Mostrar(dlg, [&] {
        nomeMostrado = dlg.edtNomeRT->text();
        Digitar(dlg, QStringLiteral("99999"));
        QTest::mouseClick(dlg.BtnOk, Qt::LeftButton); // looked up on the way: nobody, refused
        EXPECT_TRUE(dlg.edtIdPessoaRT->text().isEmpty());
        EXPECT_TRUE(dlg.edtNomeRT->text().isEmpty());
    });
    EXPECT_EQ(nomeMostrado, QStringLiteral("ARQUITETA ANA"));
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Recursos Terceiros: Selecione um beneficiário")});
}

TEST_F(FrmRTTest, TheLookupListsOnlyBeneficiaries)
{
    QStringList titulos, nomes;
    QString busca;
    TfrmRT::ExecutarBusca = [&](TlstAuxiliar &d) {
        titulos << d.windowTitle();
        d.edtConsulta->setText(busca);
        d.Pesquisar(false);
        nomes.clear();
        for (d.zrqAuxiliar->First(); !d.zrqAuxiliar->Eof(); d.zrqAuxiliar->Next()) {
            nomes << d.zrqAuxiliar->FieldByName(QStringLiteral("Nome"))->AsString();
        }
        d.zrqAuxiliar->First();
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    TfrmRT dlg(nullptr, conexao.get());
    dlg.ValorVenda = Currency(200);
    dlg.vRT = Currency(9);
    busca = QStringLiteral("ARQUITET");
    const int r = Mostrar(dlg, [&] {
        QTest::mouseClick(dlg.btnBeneficiario, Qt::LeftButton);
        EXPECT_TRUE(dlg.vRT.isZero()); // a choice from the lookup clears the amount until Salvar
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Lista auxiliar de Beneficiarios")});
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("ARQUITETA ANA"), QStringLiteral("ARQUITETO BRUNO")}));
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(dlg.IdPessoaRT, 801);
    EXPECT_EQ(dlg.vRT, Currency(10));

    busca = QStringLiteral("CARLOS"); // a customer, not a beneficiary: not listed
    TfrmRT outro(nullptr, conexao.get());
    Mostrar(outro, [&] { QTest::mouseClick(outro.btnBeneficiario, Qt::LeftButton); });
    EXPECT_TRUE(nomes.isEmpty());
    EXPECT_EQ(outro.IdPessoaRT, 0);
}

} // namespace

} // namespace Teste_UfrmRT
