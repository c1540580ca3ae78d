// The bank-of-hours screens under offscreen against the private server: the list's rows and
// four totals over entries before, inside and after the period, for every employee and for one;
// the record's defaults, its half-hour steps, its checks in order (a negative or oversized value
// refused before the post) and the operator saved with the entry.
#include "BancoHorasTeste.h"
#include "ModuloTelaTeste.h"
#include "core/UDataSet.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "relations/ui/UfchBancoHoras.h"
#include "relations/ui/UlstBancoHoras.h"
#include "shell/UVariaveisGlobais.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>

namespace Teste_UlstBancoHoras {

namespace {

class BancoHorasTelaTest : public ModuloTelaTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_bancohoras_tela"); }
    void prepare() override { BancoHorasTeste::CriarModeloFuncionarios(Schema()); }
    void SetUp() override
    {
        ModuloTelaTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        AbrirModulo(Schema(),
                    {"SET FOREIGN_KEY_CHECKS = 0", "DELETE FROM banco_horas", "DELETE FROM pessoas",
                     "DELETE FROM acesso_operadores",
                     "INSERT INTO acesso_operadores (idOperador, nomeExibicao) VALUES (1, 'ADMIN'), (2, 'MARIA')",
                     "INSERT INTO pessoas (idPessoa, razaoSocial, tipo, tpFuncionario) VALUES "
                     "(30, 'ANA PEREIRA', 'F', 'S'), (31, 'BRUNO COSTA', 'F', 'S'), (32, 'CLIENTE', 'F', 'N')",
                     "INSERT INTO banco_horas (idBancoHora, idFuncionario, dtLancamento, tipo, horas, historico, "
                     "idOperador) VALUES "
                     "(1, 30, '2026-02-20', 'C', 4.0, 'ANTES', 1), (2, 30, '2026-02-25', 'D', 2.5, 'ANTES', 1), "
                     "(3, 30, '2026-03-01', 'C', 3.5, 'PRIMEIRO DIA', 1), (4, 31, '2026-03-10', 'D', 1.0, 'OUTRO', 1), "
                     "(5, 30, '2026-03-31', 'D', 0.5, 'ULTIMO DIA', 1), (6, 30, '2026-04-01', 'C', 9.0, 'DEPOIS', 1)",
                     "SET FOREIGN_KEY_CHECKS = 1"});
        IdOperadorLogado = QStringLiteral("2");
        const auto buscar = [this](TlstAuxiliar &d) {
            d.edtConsulta->setText(busca);
            d.Pesquisar(false);
            return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
        TlstBancoHoras::ExecutarBusca = buscar;
        TfchBancoHoras::ExecutarBusca = buscar;
    }
    void TearDown() override
    {
        TlstBancoHoras::ExecutarBusca = nullptr;
        TfchBancoHoras::ExecutarBusca = nullptr;
        IdOperadorLogado.clear();
        ModuloTelaTeste::TearDown();
    }
    TlstBancoHoras *AbrirMarco()
    {
        auto *t = Abrir<TlstBancoHoras>();
        if (t) {
            t->dtpInicio->setDate(QDate(2026, 3, 1));
            t->dtpFim->setDate(QDate(2026, 3, 31));
        }
        return t;
    }
    static QStringList Totais(TlstBancoHoras *t)
    {
        return {t->lblCredito->text(), t->lblDebito->text(), t->lblSaldoAnterior->text(), t->lblSaldoGeral->text()};
    }
    QStringList Ids() const
    {
        TDataSet *q = dm->zqBancoHoras;
        QStringList r;
        for (int i = 0; q->Active() && i < q->RecordCount(); ++i) {
            r << q->RowValue(i, q->FieldByName(QStringLiteral("idBancoHora"))).toString();
        }
        return r;
    }
    QString busca;
};

TEST_F(BancoHorasTelaTest, TheTotalsOfAPeriodForEveryEmployeeAndForOne)
{
    auto *t = AbrirMarco();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Lista de Banco de Horas"));
    // The grid's columns as they are shown, left to right.
    auto *grade = t->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(nullptr, grade);
    QStringList colunas;
    QHeaderView *cabecalho = grade->horizontalHeader();
    for (int v = 0; v < cabecalho->count(); ++v) {
        const int c = cabecalho->logicalIndex(v);
        if (!grade->isColumnHidden(c)) {
            colunas << grade->model()->headerData(c, Qt::Horizontal).toString();
        }
    }
    EXPECT_EQ(colunas, (QStringList{QStringLiteral("ID"), QString::fromUtf8("Cód. Funcionário"),
                                    QString::fromUtf8("Funcionário"), QString::fromUtf8("Dt. Lançamento"),
                                    QStringLiteral("Tipo"), QStringLiteral("Horas"), QString::fromUtf8("Histórico")}));
    // Both ends of the period count; what came before only in the balances.
    EXPECT_EQ(Ids(), (QStringList{"3", "4", "5"}));
    // Crédito, Débito, Saldo Anterior, Saldo Geral.
    EXPECT_EQ(Totais(t), (QStringList{"3,5", "1,5", "1,5", "3,5"}));

    busca = QStringLiteral("ANA");
    Clica(t, "btnClentes");
    EXPECT_EQ(t->IdFuncionario(), 30);
    EXPECT_EQ(Texto(t, "edtNome"), QStringLiteral("ANA PEREIRA"));
    EXPECT_EQ(Ids(), (QStringList{"3", "5"}));
    EXPECT_EQ(Totais(t), (QStringList{"3,5", "0,5", "1,5", "4,5"}));

    // A period before every entry: nothing in it, nothing before it.
    t->dtpInicio->setDate(QDate(2026, 1, 1));
    t->dtpFim->setDate(QDate(2026, 1, 31));
    EXPECT_TRUE(Ids().isEmpty());
    EXPECT_EQ(Totais(t), (QStringList{"0,0", "0,0", "0,0", "0,0"}));

    Clica(t, "Button1");
    EXPECT_EQ(t->IdFuncionario(), 0);
    EXPECT_EQ(Texto(t, "edtCodigo"), QStringLiteral("Todos"));
    t->dtpInicio->setDate(QDate(2026, 4, 1));
    t->dtpFim->setDate(QDate(2026, 4, 30));
    EXPECT_EQ(Ids(), (QStringList{"6"}));
    EXPECT_EQ(Totais(t), (QStringList{"9,0", "0,0", "3,5", "12,5"}));

    // A delete computes the totals again.
    t->dtpInicio->setDate(QDate(2026, 3, 1));
    t->dtpFim->setDate(QDate(2026, 3, 31));
    ASSERT_EQ(Ids(), (QStringList{"3", "4", "5"}));
    dm->zqBancoHoras->SetRecNo(2);
    t->findChild<QTableView *>(QStringLiteral("cxGrid1"))
        ->setCurrentIndex(t->findChild<QTableView *>(QStringLiteral("cxGrid1"))->model()->index(1, 0));
    presenter->answers = {MsgResult::Yes};
    Clica(t, "BtnDelete");
    EXPECT_EQ(Ids(), (QStringList{"3", "5"})) << Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Totais(t), (QStringList{"3,5", "0,5", "1,5", "4,5"}));
}

TEST_F(BancoHorasTelaTest, TheRecordChecksInOrderAndRefusesHoursTheColumnCannotHold)
{
    auto *t = AbrirMarco();
    ASSERT_NE(nullptr, t);
    Clica(t, "BtnAdd");
    auto *f = MDI.FormCriado<TfchBancoHoras>();
    ASSERT_NE(nullptr, f);
    TDataSet *q = dm->zqBancoHoras;
    ASSERT_EQ(q->State(), TDataSetState::dsInsert);
    // A new entry: credit, today, no hours.
    EXPECT_EQ(f->rgTipo->IndexByValue().toString(), QStringLiteral("C"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("dtLancamento"))->Value().toDate(), QDate::currentDate());
    EXPECT_EQ(f->edtHoras->text(), QStringLiteral("0,0"));
    // A step down at zero stays; steps of half an hour.
    QTest::mouseClick(f->btnMenos, Qt::LeftButton);
    EXPECT_EQ(f->edtHoras->text(), QStringLiteral("0,0"));
    QTest::mouseClick(f->btnMais, Qt::LeftButton);
    EXPECT_EQ(f->edtHoras->text(), QStringLiteral("0,5"));
    Tecla(f->edtHoras, Qt::Key_Up);
    Tecla(f->edtHoras, Qt::Key_Up);
    Tecla(f->edtHoras, Qt::Key_Down);
    EXPECT_EQ(f->edtHoras->text(), QStringLiteral("1,0"));

    const auto contar = [this] {
        return Gravado(QStringLiteral("SELECT COUNT(*) FROM `%1`.banco_horas").arg(Schema())).toInt();
    };
    struct Caso
    {
        const char *tipo;
        const char *horas; // as the row holds it
        qint64 funcionario;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"", "1.0", 30, "Selecione um tipo."},
        {"C", "0.0", 30, "Informe um valor válido para horas."},
        {"D", "0.5", 0, "Selecione o funcionário."},
        {"C", "-1.5", 30, "As horas não podem ser negativas."},
        {"C", "10000000.0", 30, nullptr}, // beyond DECIMAL(8,1): refused, whatever the words
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.horas);
        q->FieldByName(QStringLiteral("tipo"))->SetValue(*c.tipo ? QVariant(QString::fromLatin1(c.tipo)) : QVariant());
        q->FieldByName(QStringLiteral("horas"))->SetAsString(QString::fromLatin1(c.horas));
        q->FieldByName(QStringLiteral("idFuncionario"))->SetValue(c.funcionario ? QVariant(c.funcionario) : QVariant());
        presenter->shown.clear();
        Clica(f, "BtnOk");
        ASSERT_EQ(presenter->shown.size(), 1) << Mensagens().join(QLatin1Char('|')).toStdString();
        if (c.mensagem) {
            EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem));
        }
        EXPECT_EQ(contar(), 6);
        EXPECT_EQ(q->State(), TDataSetState::dsInsert);
        EXPECT_TRUE(Aberto<TfchBancoHoras>());
    }

    // The employee from the search, then a good entry, saved with the logged-in operator.
    q->FieldByName(QStringLiteral("tipo"))->SetAsString(QStringLiteral("D"));
    q->FieldByName(QStringLiteral("horas"))->SetAsString(QStringLiteral("2.5"));
    q->FieldByName(QStringLiteral("idFuncionario"))->Clear();
    busca = QStringLiteral("BRUNO");
    Clica(f, "btnFuncionario");
    EXPECT_EQ(Texto(f, "edtFuncionario"), QStringLiteral("BRUNO COSTA"));
    Digita(f, "edtHistorico", QStringLiteral("saida cedo"));
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnOk");
    EXPECT_EQ(contar(), 7) << Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        Gravado(QStringLiteral("SELECT CONCAT(idFuncionario, '|', tipo, '|', horas, '|', historico, '|', idOperador) "
                               "FROM `%1`.banco_horas WHERE idBancoHora > 6")
                    .arg(Schema()))
            .toString(),
        QStringLiteral("31|D|2.5|SAIDA CEDO|2"));
    EXPECT_FALSE(Aberto<TfchBancoHoras>());
    t->Calcular();
    EXPECT_EQ(Totais(t), (QStringList{"3,5", "1,5", "1,5", "3,5"})); // dated today, not in March 2026
}

TEST_F(BancoHorasTelaTest, TheTotalsAreReadAgainWhenTheListComesBackToTheFront)
{
    auto *t = AbrirPeloMenu<TlstBancoHoras>("BancodeHoras1");
    ASSERT_NE(nullptr, t);
    t->dtpInicio->setDate(QDate(2026, 3, 1));
    t->dtpFim->setDate(QDate(2026, 3, 31));
    EXPECT_EQ(Totais(t), (QStringList{"3,5", "1,5", "1,5", "3,5"}));
    // Adicionar puts the record in front; an entry is posted meanwhile.
    Clica(t, "BtnAdd");
    QWidget *ficha = principal->Ativa();
    ASSERT_NE(nullptr, ficha);
    ASSERT_NE(t, ficha);
    Exec(QStringLiteral("INSERT INTO banco_horas (idBancoHora, idFuncionario, dtLancamento, tipo, horas, historico, "
                        "idOperador) VALUES (7, 31, '2026-03-15', 'C', 2.0, 'NOVA', 2)"));
    EXPECT_EQ(Totais(t), (QStringList{"3,5", "1,5", "1,5", "3,5"})) << "behind the record";
    // Back to the list: the totals follow the table.
    Ativar(t);
    EXPECT_EQ(Totais(t), (QStringList{"5,5", "1,5", "1,5", "5,5"}));
    // Once per activation: the main window leaving and coming back reads nothing it must not.
    SairEVoltar();
    EXPECT_EQ(Totais(t), (QStringList{"5,5", "1,5", "1,5", "5,5"}));
}

} // namespace

} // namespace Teste_UlstBancoHoras
