// The sale-plan screens under offscreen against the whole schema, through the data module's
// shared plan query: a new plan active by default, the instalment count writing its intervals,
// intervals typed, pasted and kept, the three checks of "Salvar", the locked down-payment option,
// the list's columns and its search.
#include "../../stock/MovimentoTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "sales/ui/UfchPlanoVendas.h"
#include "sales/ui/UlstPlanoVendas.h"

#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <functional>

namespace Teste_UfchPlanoVendas {

namespace {

class PlanoVendasTest : public MovimentoTeste::Fixture
{
protected:
    static void SetUpTestSuite()
    {
        MovimentoTeste::Fixture::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO'), "
                               "('15', 'BOLETO')"));
    }
    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        TFactorySQLUpdate::Create(dm->zqPlanoVendas);
        antes = Escalar(QStringLiteral("SELECT COALESCE(MAX(idPlanoVenda), 0) FROM plano_vendas")).toLongLong();
        presenter->defaultAnswer = MsgResult::No; // no other record after a save
    }
    void TearDown() override
    {
        TlstPlanoVendas::ExecutarBusca = nullptr;
        MovimentoTeste::Fixture::TearDown();
        if (TestDb::Available()) {
            Segunda(QStringLiteral("DELETE FROM plano_vendas WHERE idPlanoVenda > %1").arg(antes));
        }
    }

    TlstPlanoVendas *Lista()
    {
        MDI.CriaForm<TlstPlanoVendas>();
        auto *l = MDI.FormCriado<TlstPlanoVendas>();
        EXPECT_NE(l, nullptr);
        Processar();
        return l;
    }
    // The record screen on a new row (Adicionar) or on the stored plan `id` (Editar).
    TfchPlanoVendas *Ficha(qint64 id = 0)
    {
        TlstPlanoVendas *l = Lista();
        if (!l) {
            return nullptr;
        }
        if (id == 0) {
            l->BtnAddClick();
        } else {
            TDataSet *q = dm->zqPlanoVendas;
            q->Close();
            q->Open();
            for (q->First(); !q->Eof(); q->Next()) {
                if (q->FieldByName(QStringLiteral("idPlanoVenda"))->AsInt64() == id) {
                    break;
                }
            }
            l->BtnEditClick();
        }
        Processar();
        auto *f = MDI.FormCriado<TfchPlanoVendas>();
        EXPECT_NE(f, nullptr);
        return f;
    }
    static void Digitar(QLineEdit *e, const QString &texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }
    static void Clica(QWidget *w, const char *nome)
    {
        auto *b = w->findChild<QPushButton *>(QLatin1String(nome));
        ASSERT_NE(b, nullptr) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Leaves the field as Tab does.
    static void Sair(TfchPlanoVendas *f) { f->cbAtivo->setFocus(Qt::TabFocusReason); }
    QStringList Erros() const
    {
        QStringList r;
        for (const ShownMessage &m : presenter->shown) {
            if (m.flags == MsgFlags::Error) {
                r << m.text;
            }
        }
        return r;
    }
    QString Gravado(qint64 id, const char *campos)
    {
        return Linhas(QStringLiteral("SELECT %1 FROM plano_vendas WHERE idPlanoVenda = %2")
                          .arg(QLatin1String(campos))
                          .arg(id))
            .value(0, QStringLiteral("<none>"));
    }
    qint64 Ultimo()
    {
        return Escalar(QStringLiteral("SELECT COALESCE(MAX(idPlanoVenda), 0) FROM plano_vendas")).toLongLong();
    }

    qint64 antes = 0;
};

TEST_F(PlanoVendasTest, NewPlansThroughTheRecordScreen)
{
    const QString zero = QStringLiteral("A quantidade de parcelas deve ser igual a ZERO se a entrada for IGUAL a 100%");
    const QString obrigatoria =
        QStringLiteral("A quantidade de parcelas é obrigatória para planos com entrada INFERIOR a 100%");
    struct Case
    {
        const char *nome;
        const char *entradaMin;
        int parcelas;          // -1: the count untouched
        const char *intervalo; // typed into the interval field after the count; null: untouched
        int mostradas;         // the count shown before saving
        QString erro;          // empty: saved
        const char *gravado;   // ativo|entradaMin|intervalo|baixarEntrada|codTipoPgEnt|codTipoPgPar
    };
    const Case cases[] = {
        {"a prazo", "0", 4, nullptr, 4, QString(), "S|0.00|30\\30\\30\\30|N|01|01"},
        {"duas vezes", "10", -1, "30\\60", 2, QString(), "S|10.00|30\\60|N|01|01"},
        {"colado", "10", -1, "\\30\\", 1, QString(), "S|10.00|30|N|01|01"},
        {"a vista", "100", -1, nullptr, 0, QString(), "S|100.00|NULL|N|01|01"},
        {"a vista com parcelas", "100", 2, nullptr, 2, zero, nullptr},
        {"metade sem parcelas", "50", -1, nullptr, 0, obrigatoria, nullptr},
    };
    for (const Case &c : cases) {
        presenter->shown.clear();
        presenter->answers.clear();
        // The first save asks for another record on the same screen; the others close it.
        presenter->answers.push_back(&c == cases ? MsgResult::Yes : MsgResult::No);
        const qint64 ultimoAntes = Ultimo();
        TfchPlanoVendas *f = Ficha();
        ASSERT_NE(f, nullptr) << c.nome;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Ficha de plano de vendas"));
        EXPECT_EQ(f->cbAtivo->currentText(), QStringLiteral("[S] Sim")) << c.nome;
        EXPECT_EQ(f->cbTipoPgEnt->currentText(), QStringLiteral("[01] DINHEIRO")) << c.nome;
        EXPECT_FALSE(f->rgBaixarEntrada->isEnabled()) << c.nome; // no minimum yet
        Digitar(f->edtNome, QString::fromLatin1(c.nome));
        Digitar(f->edtEntradaMin, QString::fromLatin1(c.entradaMin));
        Sair(f);
        EXPECT_EQ(f->rgBaixarEntrada->isEnabled(), QLatin1String(c.entradaMin) != QLatin1String("0")) << c.nome;
        if (c.parcelas >= 0) {
            f->edtQtdeParcelas->setFocus();
            f->edtQtdeParcelas->selectAll();
            QTest::keyClicks(f->edtQtdeParcelas, QString::number(c.parcelas));
        }
        if (c.intervalo) {
            f->edtIntervalo->setFocus();
            f->edtIntervalo->selectAll();
            f->edtIntervalo->insert(QString::fromLatin1(c.intervalo)); // pasted: no key filter
            Sair(f);
        }
        EXPECT_EQ(f->edtQtdeParcelas->value(), c.mostradas) << c.nome;
        Clica(f, "BtnOk");
        Processar();
        if (!c.erro.isEmpty()) {
            EXPECT_EQ(Erros(), QStringList{c.erro}) << c.nome;
            EXPECT_EQ(Ultimo(), ultimoAntes) << c.nome;
            ASSERT_TRUE(MDI.FormCriado<TfchPlanoVendas>()) << c.nome;
            f->Fechar();
            Processar();
            continue;
        }
        EXPECT_EQ(Erros(), QStringList()) << c.nome;
        const qint64 id = Ultimo();
        EXPECT_EQ(Gravado(id, "nome"), QString::fromLatin1(c.nome).toUpper()) << c.nome;
        EXPECT_EQ(Gravado(id, "ativo, entradaMin, intervalo, baixarEntrada, codTipoPgEnt, codTipoPgPar"),
                  QString::fromLatin1(c.gravado))
            << c.nome;
    }
}

TEST_F(PlanoVendasTest, StoredIntervalsSurviveAndTheCountRewritesThem)
{
    Segunda(QStringLiteral("INSERT INTO plano_vendas (nome, ativo, entradaMin, intervalo, codTipoPgEnt, "
                           "codTipoPgPar, baixarEntrada) VALUES ('TRES VEZES', 'N', 20, '30\\\\60\\\\90', '15', "
                           "'01', 'S')"));
    const qint64 id = Ultimo();
    TfchPlanoVendas *f = Ficha(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->edtQtdeParcelas->value(), 3);
    EXPECT_EQ(f->edtIntervalo->text(), QStringLiteral("30\\60\\90"));
    EXPECT_EQ(f->cbAtivo->currentText(), QStringLiteral("[N] Não"));
    EXPECT_EQ(f->cbTipoPgEnt->currentText(), QStringLiteral("[15] BOLETO"));
    EXPECT_TRUE(f->rgBaixarEntrada->isEnabled());
    Clica(f, "BtnOk");
    Processar();
    EXPECT_EQ(Gravado(id, "ativo, intervalo, codTipoPgEnt, codTipoPgPar, baixarEntrada"),
              QStringLiteral("N|30\\60\\90|15|01|S"));

    // The count changed by hand: 30\30. The interval field refuses a doubled separator and letters.
    f = Ficha(id);
    ASSERT_NE(f, nullptr);
    f->edtQtdeParcelas->setFocus();
    f->edtQtdeParcelas->selectAll();
    QTest::keyClicks(f->edtQtdeParcelas, QStringLiteral("2"));
    EXPECT_EQ(f->edtIntervalo->text(), QStringLiteral("30\\30"));
    f->edtIntervalo->setFocus();
    f->edtIntervalo->end(false);
    QTest::keyClicks(f->edtIntervalo, QStringLiteral("\\\\x45"));
    EXPECT_EQ(f->edtIntervalo->text(), QStringLiteral("30\\30\\45"));
    Digitar(f->edtIntervalo, QStringLiteral("\\7"));
    EXPECT_EQ(f->edtIntervalo->text(), QStringLiteral("7"));

    // A minimum of 0 forces "N" and locks the option.
    Digitar(f->edtEntradaMin, QStringLiteral("0"));
    Sair(f);
    EXPECT_FALSE(f->rgBaixarEntrada->isEnabled());
    Clica(f, "BtnOk");
    Processar();
    EXPECT_EQ(Gravado(id, "entradaMin, intervalo, baixarEntrada"), QStringLiteral("0.00|7|N"));
}

TEST_F(PlanoVendasTest, TheListShowsItsColumnsAndFindsAPlan)
{
    Segunda(QStringLiteral("INSERT INTO plano_vendas (nome, ativo, entradaMin, intervalo, codTipoPgEnt, "
                           "codTipoPgPar) VALUES ('PRIMEIRO', 'S', 0, '30', '01', '15'), "
                           "('SEGUNDO', 'S', 0, '30', '15', '15')"));
    const qint64 segundo = Ultimo();
    TlstPlanoVendas *l = Lista();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de plano de vendas"));
    auto *grade = l->findChild<QTableView *>();
    ASSERT_NE(grade, nullptr);
    QStringList titulos;
    for (int c = 0; c < grade->model()->columnCount(); ++c) {
        if (!grade->isColumnHidden(c)) {
            titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
        }
    }
    EXPECT_EQ(titulos,
              (QStringList{QStringLiteral("ID"), QStringLiteral("Nome"), QStringLiteral("Ativo"),
                           QStringLiteral("Entr. Min. %"), QStringLiteral("Desc. Max. %"), QStringLiteral("Juros %"),
                           QStringLiteral("Comissão %"), QStringLiteral("Intervalo"), QStringLiteral("Tipo Pgto. Ent."),
                           QStringLiteral("Tipo Pgto. Par")}));
    QString titulo;
    TlstPlanoVendas::ExecutarBusca = [&](TlstAuxiliar &d) {
        titulo = d.windowTitle();
        d.edtConsulta->setText(QStringLiteral("SEGUNDO"));
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    Clica(l, "BtnLocalizar");
    EXPECT_EQ(titulo, QStringLiteral("Busca"));
    EXPECT_EQ(dm->zqPlanoVendas->FieldByName(QStringLiteral("idPlanoVenda"))->AsInt64(), segundo);
    EXPECT_EQ(dm->zqPlanoVendas->FieldByName(QStringLiteral("tipoPgEnt"))->AsString(), QStringLiteral("BOLETO"));
}

} // namespace

} // namespace Teste_UfchPlanoVendas
