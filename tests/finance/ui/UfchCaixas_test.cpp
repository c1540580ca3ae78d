// The registers and bank accounts under offscreen against the private server: the record's
// kind, bank and layout rules as a case table (a new register, the bank "104" chosen and left,
// existing rows), the description check and the alphanumeric CNPJ, the city search, the list's
// search and its "Acesso ao caixa" entry, and the operators dialog, which saves only what was
// changed, leaves a pair another workstation added, and saves all or nothing.
#include "CadastrosCaixaTeste.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/IrParaLinha.h"
#include "finance/ui/UfchCaixas.h"
#include "finance/ui/UfrmOperadorCaixa.h"
#include "finance/ui/UlstCaixas.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>

namespace Teste_UfchCaixas {

using namespace FinanceiroTeste;

namespace {

class CaixasTest : public CadastrosFixture
{
protected:
    void SetUp() override
    {
        CadastrosFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao, codBanco, layout, aceite) VALUES "
                            "(3, 'B', 'BANCO UM', '001', 0, 'N'), (4, 'B', 'BANCO CAIXA', '104', 0, 'N') "
                            "ON DUPLICATE KEY UPDATE tipo = VALUES(tipo), descricao = VALUES(descricao), "
                            "codBanco = VALUES(codBanco), layout = VALUES(layout), aceite = VALUES(aceite)"));
        Exec(QStringLiteral("DELETE FROM caixas WHERE idCaixa > 4"));
        Con()->Commit();
        TlstCaixas::ExecutarBusca = [this](TlstAuxiliar &d) { return Buscar(d); };
        TfchCaixas::ExecutarBusca = [this](TlstAuxiliar &d) { return Buscar(d); };
    }
    void TearDown() override
    {
        TlstCaixas::ExecutarBusca = nullptr;
        TfchCaixas::ExecutarBusca = nullptr;
        TlstCaixas::ExecutarAcesso = nullptr;
        CadastrosFixture::TearDown();
    }
    static QTableView *Grade(QWidget *l) { return l->findChild<QTableView *>(QStringLiteral("cxGrid1")); }
    // The record screen of a new register, or of the register `id`, from the list's buttons.
    TfchCaixas *AbrirFicha(TlstCaixas *l, int id)
    {
        if (id == 0) {
            l->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->click();
        } else {
            TDataSet *q = dm->zqCaixas;
            EXPECT_TRUE(IrParaLinha(*q, q->FindField(QStringLiteral("idCaixa")), QString::number(id), Grade(l)));
            l->findChild<QPushButton *>(QStringLiteral("BtnEdit"))->click();
        }
        Processar();
        return Tela<TfchCaixas>();
    }
    static bool Mostrado(const QWidget *w) { return !w->isHidden(); }
};

TEST_F(CaixasTest, KindBankAndLayoutRulesDecideWhatIsSaved)
{
    struct Caso
    {
        const char *nome;
        int id;                // 0: a new register
        int tipo;              // the kind chosen, -1: as opened
        QList<int> bancos;     // the banks chosen one after the other
        bool grupoAoAbrir;     // the bank group shown on opening
        bool layoutAoAbrir;    // the layout list shown on opening
        const char *gravado;   // tipo|codBanco|layout|aceite as saved
    };
    const Caso casos[] = {
        {"new register", 0, -1, {}, false, false, "C|001|-|S"},
        {"104 chosen then left", 0, 1, {3, 2}, false, false, "B|237|1|S"},
        {"existing row keeps its layout", 3, -1, {2}, true, false, "B|237|0|N"},
        {"existing 104 row is fixed on SIGCB", 4, -1, {}, true, true, "B|104|1|N"},
    };
    TlstCaixas *l = AbrirRelatorio<TlstCaixas>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de Caixas"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TfchCaixas *f = AbrirFicha(l, c.id);
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Ficha de Caixas"));
        EXPECT_EQ(Mostrado(f->gbBanco), c.grupoAoAbrir);
        EXPECT_EQ(Mostrado(f->cbLayout), c.layoutAoAbrir);
        EXPECT_EQ(Mostrado(f->lLayout), c.layoutAoAbrir);
        if (c.id == 0) {
            EXPECT_EQ(f->cbTipo->currentText(), QStringLiteral("[C] Caixa Físico"));
            EXPECT_EQ(f->cbAceite->currentText(), QStringLiteral("[S] Sim"));
            Digita(f, "descricao", QString::fromLatin1(c.nome));
        }
        if (c.layoutAoAbrir) {
            EXPECT_EQ(f->cbLayout->currentText(), QStringLiteral("[1] SIGCB"));
            EXPECT_FALSE(f->cbLayout->isEnabled());
        }
        if (c.tipo >= 0) {
            f->cbTipo->setCurrentIndex(c.tipo);
            EXPECT_EQ(Mostrado(f->gbBanco), c.tipo != 0);
        }
        for (const int b : c.bancos) {
            f->cbBanco->setCurrentIndex(b);
            const bool caixa = TfchCaixas::Bancos().at(b).startsWith(QLatin1String("[104]"));
            EXPECT_EQ(Mostrado(f->cbLayout), caixa);
            EXPECT_EQ(f->cbLayout->isEnabled(), !caixa);
            if (caixa) {
                EXPECT_EQ(f->cbLayout->currentText(), QStringLiteral("[1] SIGCB"));
            }
        }
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        f->BtnOkClick();
        Processar();
        EXPECT_EQ(Tela<TfchCaixas>(), nullptr) << presenter->lastText().toStdString();
        const QString onde = c.id == 0 ? QStringLiteral("descricao = '%1'").arg(QString::fromLatin1(c.nome).toUpper())
                                       : QStringLiteral("idCaixa = %1").arg(c.id);
        EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT_WS('|', tipo, codBanco, IFNULL(layout, '-'), aceite) FROM caixas "
                                     "WHERE ") +
                      onde),
                  QString::fromLatin1(c.gravado));
    }
}

TEST_F(CaixasTest, DescriptionIsRequiredAndAnAlphanumericCnpjMustBeValid)
{
    TlstCaixas *l = AbrirRelatorio<TlstCaixas>();
    ASSERT_NE(nullptr, l);
    TfchCaixas *f = AbrirFicha(l, 0);
    ASSERT_NE(nullptr, f);
    f->BtnOkClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informe a descrição."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Ficha de Caixas"));
    EXPECT_EQ(f->focusWidget(), f->descricao);
    EXPECT_EQ(Contar(QStringLiteral("caixas")), 4);

    Digita(f, "descricao", QStringLiteral("banco letras"));
    f->cbTipo->setCurrentIndex(1);
    struct Caso
    {
        const char *digitado;
        const char *mensagem; // empty: saved
        const char *gravado;
    };
    const Caso casos[] = {
        {"12abc34501de36", "CNPJ inválido.", ""},
        {"12abc34501de35", "", "12.ABC.345/01DE-35"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        Digita(f, "cnpj", QString::fromLatin1(c.digitado));
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        f->BtnOkClick();
        Processar();
        if (*c.mensagem) {
            EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(f->focusWidget(), f->cnpj);
            EXPECT_EQ(Contar(QStringLiteral("caixas")), 4);
        } else {
            EXPECT_EQ(Tela<TfchCaixas>(), nullptr) << presenter->lastText().toStdString();
            EXPECT_EQ(Ler(QStringLiteral("SELECT cnpj FROM caixas WHERE descricao = 'BANCO LETRAS'")),
                      QString::fromLatin1(c.gravado));
        }
    }
    // A CNPJ of digits is kept as typed, as it always was.
    f = AbrirFicha(l, 3);
    ASSERT_NE(nullptr, f);
    Digita(f, "cnpj", QStringLiteral("11222333000199"));
    f->BtnOkClick();
    Processar();
    EXPECT_EQ(Ler(QStringLiteral("SELECT cnpj FROM caixas WHERE idCaixa = 3")), QStringLiteral("11.222.333/0001-99"));
}

TEST_F(CaixasTest, CitySearchFillsTheAddressAndListSearchFindsTheRegister)
{
    TlstCaixas *l = AbrirRelatorio<TlstCaixas>();
    ASSERT_NE(nullptr, l);
    textoBusca = QStringLiteral("BANCO CAIXA");
    l->BtnLocalizarClick();
    EXPECT_EQ(titulos.value(0), QStringLiteral("Busca"));
    EXPECT_EQ(dm->zqCaixas->FieldByName(QStringLiteral("idCaixa"))->AsInteger(), 4);

    TfchCaixas *f = AbrirFicha(l, 3);
    ASSERT_NE(nullptr, f);
    textoBusca = QStringLiteral("9999901");
    f->btnCidadeClick();
    EXPECT_EQ(titulos.value(1), QStringLiteral("Lista auxiliar de Cidades"));
    EXPECT_EQ(f->cidade->text(), QStringLiteral("Campinas"));
    EXPECT_EQ(f->uf->text(), QStringLiteral("SP"));
    f->obsDoBoleto->setPlainText(QStringLiteral("Não receber após o vencimento"));
    f->BtnOkClick();
    Processar();
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT_WS('|', codCidade, uf, cidade, obsDoBoleto) FROM caixas WHERE "
                                 "idCaixa = 3")),
              QStringLiteral("9999901|SP|Campinas|Não receber após o vencimento"));
}

class OperadorCaixaTest : public CaixasTest
{
protected:
    void SetUp() override
    {
        CaixasTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        // Only 1, 3, 4 and 5 are active users; 6 is inactive, 7 a profile.
        Exec(QStringLiteral("UPDATE acesso_operadores SET status = 1 WHERE idOperador NOT IN (1, 3)"));
        Exec(QStringLiteral("UPDATE acesso_operadores SET tipo = 'U', status = 0 WHERE idOperador IN (1, 3)"));
        Exec(QStringLiteral("INSERT INTO acesso_operadores (idOperador, nomeExibicao, login, tipo, status) VALUES "
                            "(4, 'Joao', 'joao', 'U', 0), (5, 'Ana', 'ana', 'U', 0), (6, 'Inativo', 'inativo', 'U', 1), "
                            "(7, 'Gerentes', 'gerentes', 'P', 0) ON DUPLICATE KEY UPDATE login = VALUES(login), "
                            "tipo = VALUES(tipo), status = VALUES(status)"));
        // Register 2: maria (kept) and joao (to be removed); ana is to be added.
        Exec(QStringLiteral("INSERT INTO operador_caixa (idOperador, idCaixa) VALUES (1, 2), (4, 2)"));
        Con()->Commit();
    }
    void TearDown() override
    {
        NaOutra(QStringLiteral("DROP TRIGGER IF EXISTS operador_caixa_teste_falha"));
        CaixasTest::TearDown();
    }
    static QStringList Pares()
    {
        return Linhas(QStringLiteral("SELECT idOperador FROM operador_caixa WHERE idCaixa = 2 ORDER BY idOperador"));
    }
    // The dialog of register 2 shown; its items and their checks as "[x] item".
    QStringList Itens(TfrmOperadorCaixa &dlg)
    {
        dlg.show();
        QStringList l;
        for (int i = 0; i < dlg.CheckListBox->count(); ++i) {
            l << (dlg.CheckListBox->Checked(i) ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) +
                     dlg.CheckListBox->item(i)->text();
        }
        return l;
    }
    static void Marcar(TfrmOperadorCaixa &dlg, const QString &item, bool marcado)
    {
        for (int i = 0; i < dlg.CheckListBox->count(); ++i) {
            if (dlg.CheckListBox->item(i)->text() == item) {
                dlg.CheckListBox->SetChecked(i, marcado);
            }
        }
    }
};

TEST_F(OperadorCaixaTest, TheListMenuOpensTheDialogOfTheCurrentRegister)
{
    TlstCaixas *l = AbrirRelatorio<TlstCaixas>();
    ASSERT_NE(nullptr, l);
    TDataSet *q = dm->zqCaixas;
    ASSERT_TRUE(IrParaLinha(*q, q->FindField(QStringLiteral("idCaixa")), QStringLiteral("2"), Grade(l)));
    QStringList vistos;
    TlstCaixas::ExecutarAcesso = [&](TfrmOperadorCaixa &dlg) {
        vistos = Itens(dlg);
        vistos.prepend(dlg.windowTitle());
        return int(QDialog::Rejected);
    };
    ASSERT_EQ(l->Acessoaocaixa1->text(), QStringLiteral("Acesso ao caixa"));
    l->Acessoaocaixa1->trigger();
    // Only active users: neither the inactive one nor the profile.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Acesso ao caixa CAIXA DOIS"), QStringLiteral("[x] [1] maria"),
                                   QStringLiteral("[ ] [3] semcaixa"), QStringLiteral("[x] [4] joao"),
                                   QStringLiteral("[ ] [5] ana")}));
}

TEST_F(OperadorCaixaTest, SavingAddsOneRemovesOneKeepsOneAndLeavesAnotherWorkstationsPair)
{
    TfrmOperadorCaixa dlg(*Con(), 2, QStringLiteral("CAIXA DOIS"));
    Itens(dlg);
    Marcar(dlg, QStringLiteral("[4] joao"), false);
    Marcar(dlg, QStringLiteral("[5] ana"), true);
    // Meanwhile another workstation gives register 2 to ana and to semcaixa.
    NaOutra(QStringLiteral("INSERT INTO operador_caixa (idOperador, idCaixa) VALUES (5, 2), (3, 2)"));
    dlg.BtnOkClick();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(Pares(), (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5")}));
}

TEST_F(OperadorCaixaTest, AFailingStatementSavesNothingAndSaysWhy)
{
    NaOutra(QStringLiteral("CREATE TRIGGER operador_caixa_teste_falha BEFORE DELETE ON operador_caixa FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'remocao recusada'"));
    TfrmOperadorCaixa dlg(*Con(), 2, QStringLiteral("CAIXA DOIS"));
    Itens(dlg);
    Marcar(dlg, QStringLiteral("[5] ana"), true);
    Marcar(dlg, QStringLiteral("[4] joao"), false);
    dlg.BtnOkClick();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_TRUE(presenter->lastText().contains(QLatin1String("remocao recusada"))) << presenter->lastText().toStdString();
    EXPECT_TRUE(dlg.isVisible());
    Con()->Commit(); // a later commit of the connection brings nothing of it
    EXPECT_EQ(Pares(), (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
}

} // namespace

} // namespace Teste_UfchCaixas
