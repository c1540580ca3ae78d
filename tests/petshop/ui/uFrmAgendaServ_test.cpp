// The service schedule under the offscreen platform on the real tables: the daily grid of an
// employee between the slots, the weekly grid's rows and captions, the styles its delegate
// paints, the navigation with the loads it causes, the reload on activation, and the actions:
// "Agendar", "R.A.P." turning a booking into a committed sale and opening its ticket, "Concluir",
// "Pagar" with its refusals, and the keys.
#include "TelasPetsTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "devices/UControleCaixa.h"
#include "petshop/ui/uFrmAgendaServ.h"
#include "petshop/ui/uFrmAgendamento.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>

namespace Teste_uFrmAgendaServ {

using DtoItensVendas::TStatus;
using PetsTeste::Dono;
using PetsTeste::Grava;
using PetsTeste::Le;
using PetsTeste::Pessoa;
using PetsTeste::Pet;

namespace {

// A booking's notes text with one line each for product, employee, pet and customer, parted by
// carriage returns. The bracketed codes are keys of rows that prepare inserts, and the R.A.P. test
// expects the sale built from this text to carry 12, 7, 3 and 5.
const QString FrmAgendaServTeste_Linhas = QStringLiteral("[12]  CONSULTA GERAL\r[7] DRA VET\r[3] REX\r[5] MARIA\r");

// Gives a date and time relative to today, so the tests hold on whatever day they run: -1 with
// "11:00:00" is yesterday at eleven, in the ISO order the tables take.
QString FrmAgendaServTeste_Momento(int aDias, const char *aHora)
{
    return QDate::currentDate().addDays(aDias).toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(aHora);
}

// The delegate's style of a cell, as it paints it.
class FrmAgendaServTeste_Delegate : public TDelegateAgenda
{
public:
    using TDelegateAgenda::initStyleOption;
};

} // namespace

// Fixture with a small set of people, one pet and three products. Servico adds a row backed by a
// sale item and Reserva a bare booking; the tests turn on the difference between these two kinds
// of row.
class FrmAgendaServTest : public TelasPetsTeste
{
protected:
    // The daily grid test also calls this directly after emptying the tables, so it has to build
    // the whole data set by itself each time.
    void prepare() override
    {
        TelasPetsTeste::prepare();
        Pessoa(5, QStringLiteral("MARIA"));
        Pessoa(7, QStringLiteral("DRA VET"));
        Pessoa(8, QStringLiteral("JOAO BANHISTA"));
        Pessoa(9, QStringLiteral("INATIVO"));
        // Sets everybody active, so it must run before the update of person 9 below, which would
        // otherwise be undone.
        Grava(QStringLiteral("UPDATE pessoas SET status = 'A'"));
        Grava(QStringLiteral("UPDATE pessoas SET tpVeterinario = 'S' WHERE idPessoa = 7"));
        Grava(QStringLiteral("UPDATE pessoas SET tpBanhador = 'S' WHERE idPessoa = 8"));
        // Person 9 has a role but is inactive, so its absence from the employee list shows that
        // the status is checked as well as the role.
        Grava(QStringLiteral("UPDATE pessoas SET tpTransportador = 'S', status = 'I' WHERE idPessoa = 9"));
        Pet(3, QStringLiteral("REX"));
        Dono(3, 5);
        // One product of each type, because the colours in the grids differ by type. The price
        // 85.5 of product 12 comes back as the total 85.500 in the R.A.P. test.
        Grava(QStringLiteral("INSERT INTO produtos (idProduto, nome, tipoProd, status, valVenda) VALUES "
                             "(12, 'CONSULTA GERAL', 3, 'A', 85.5), (13, 'BANHO', 2, 'A', 30), "
                             "(14, 'TRANSPORTE', 1, 'A', 20)"));
    }

    void TearDown() override
    {
        TelasPetsTeste::TearDown();
        // The three hooks are static and the tests fill them with lambdas that capture local
        // variables by reference. Left set, they would reach the next test with dangling
        // references.
        TfrmAgendaServ::AbrirRap = nullptr;
        TfrmAgendaServ::PagarVenda = nullptr;
        TfrmAgendaServ::ExecutarAgendamento = nullptr;
        TControleCaixa::DeleteInstance();
    }

    // A sale with one item of that product, employee and status, scheduled at aMomento.
    static void Servico(int aId, int aProduto, int aVendedor, TStatus aStatus, const QString &aMomento,
                        const char *aStatusVenda = "A")
    {
        // One number serves as key of the sale, its item and its appointment, so a test can
        // compare a sale's key directly with the appointment it selected. The same number must not
        // be given to Reserva in one test, as both insert it into agenda_serv.
        Grava(QStringLiteral("INSERT INTO vendas (idVenda, idCliente, tipo, status) VALUES (%1, 5, 'PET', '%2')")
                  .arg(aId)
                  .arg(QLatin1String(aStatusVenda)));
        Grava(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, idVendedor, status, "
                             "idPet) VALUES (%1, %1, 1, %2, %3, %4, 3)")
                  .arg(aId)
                  .arg(aProduto)
                  .arg(aVendedor)
                  .arg(int(aStatus)));
        Grava(QStringLiteral("INSERT INTO agenda_serv (idAgenda, idVendaItem, dataHora) VALUES (%1, %1, '%2')")
                  .arg(aId)
                  .arg(aMomento));
    }
    static void Reserva(int aId, const QString &aMomento, const QString &aObs = FrmAgendaServTeste_Linhas)
    {
        // Leaves idVendaItem out, which is what makes the row a booking and not a service. The two
        // texts go into one arg call, which replaces both markers in a single pass, so a percent
        // sign in the notes would not be taken for a marker.
        Grava(QStringLiteral("INSERT INTO agenda_serv (idAgenda, dataHora, obs) VALUES (%1, '%2', '%3')")
                  .arg(aId)
                  .arg(aMomento, aObs));
    }

    TfrmAgendaServ *Agenda() { return Abrir<TfrmAgendaServ>(); }
    static QTableView *Grade(TfrmAgendaServ *t, const char *nome)
    {
        return t->findChild<QTableView *>(QLatin1String(nome));
    }
    // Index 0 is the weekly tab and index 1 the daily one.
    static void Aba(TfrmAgendaServ *t, int aIndice) { t->findChild<QTabWidget *>()->setCurrentIndex(aIndice); }
    static void Funcionario(TfrmAgendaServ *t, int aCodigo)
    {
        auto *cb = t->findChild<TComboBoxEx2 *>(QStringLiteral("cbFuncionario"));
        // A negative code picks the first entry, "- Sem". Otherwise the search text includes the
        // closing bracket, so code 7 looks for "[7]" and cannot match an entry such as "[70]".
        cb->setCurrentIndex(aCodigo < 0 ? 0 : cb->findText(QStringLiteral("[%1]").arg(aCodigo), Qt::MatchStartsWith));
    }
    // The daily grid as "hh:mm" rows, an appointment's with its key.
    static QStringList Dia(TfrmAgendaServ *t)
    {
        QStringList l;
        QAbstractItemModel *m = Grade(t, "cxGridDiaria")->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            // Column 0 holds the appointment's key and gives an invalid variant on a free slot. A
            // taken row therefore reads "10:00#1" and a free one just "10:30".
            const QVariant id = m->index(r, 0).data();
            l << m->index(r, 1).data().toString() + (id.isValid() ? QLatin1Char('#') + id.toString() : QString());
        }
        return l;
    }
    // Selects the weekly cell of that appointment.
    static void SelecionarSemana(TfrmAgendaServ *t, int aIdAgenda)
    {
        Aba(t, 0);
        QTableView *g = Grade(t, "cxGridSemanal");
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            for (int c = 0; c < 7; ++c) {
                const QModelIndex i = g->model()->index(r, c);
                // The key is parsed out of the cell's text and comes out as 0 for an empty cell,
                // so the key asked for must be above 0. Only appointments within the seven days on
                // display can be found.
                if (RegrasAgendaServ::IdDaCelula(i.data(AgendaServUi::RoleTexto).toString()) == aIdAgenda) {
                    g->setCurrentIndex(i);
                    return;
                }
            }
        }
        // This records a failure without stopping the test, so the caller goes on with whatever
        // cell was current before.
        ADD_FAILURE() << "no cell of " << aIdAgenda;
    }
    static QString Legenda(TfrmAgendaServ *t) { return t->findChild<QLabel *>(QStringLiteral("lLegenda"))->text(); }
};

TEST_F(FrmAgendaServTest, OpensFromItsScreenWithTheWeekInFront)
{
    REQUIRE_TEST_DB();
    TfrmAgendaServ *t = Agenda();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(QStringLiteral("Agenda"), t->windowTitle());
    EXPECT_EQ(TfrmAgendaServ::TTipoAgenda::Semanal, t->AgendaExibida());
    QStringList botoes;
    for (const char *b : {"btnAgendar", "btnRap", "btnConcluir", "btnFinalizarVenda", "btnSair"}) {
        botoes << Botao(t, b)->text();
    }
    EXPECT_EQ((QStringList{"Agendar", "R.A.P.", "Concluir", "Pagar", "Sair"}), botoes);
    auto *cb = t->findChild<TComboBoxEx2 *>(QStringLiteral("cbFuncionario"));
    // MARIA is active but is given no role, and INATIVO has a role but is not active, so neither
    // is offered.
    EXPECT_EQ((QStringList{"- Sem", "[7]  DRA VET", "[8]  JOAO BANHISTA"}), cb->Items());
    EXPECT_EQ(0, cb->currentIndex());
    QStringList legenda;
    // The list is compared as a whole, so the order of the legend's labels counts as well as their
    // texts.
    for (QLabel *l : t->findChild<QWidget *>(QStringLiteral("pnlLegenda"))->findChildren<QLabel *>()) {
        legenda << l->text();
    }
    EXPECT_EQ((QStringList{"Transporte", "Tansp Con", "Higiene", "Higie Con", "Consulta", "Cons Con", "Finalisado",
                           "Cancelado"}),
              legenda);
    const QDate hoje = QDate::currentDate();
    // The week runs from today through today + 6, both ends included, and so is not tied to a
    // calendar week. The heading of column 0 checks the same start.
    EXPECT_EQ(hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  -  ") +
                  hoje.addDays(6).toString(QStringLiteral("dd/MM/yyyy")),
              Legenda(t));
    EXPECT_EQ(RegrasAgendaServ::TituloDia(hoje, QLocale()),
              Grade(t, "cxGridSemanal")->model()->headerData(0, Qt::Horizontal).toString());
    Aba(t, 1);
    EXPECT_EQ(TfrmAgendaServ::TTipoAgenda::Diaria, t->AgendaExibida());
    EXPECT_EQ(hoje.toString(QStringLiteral("dd/MM/yyyy")), Legenda(t));
    // Esc presses "Sair".
    Tecla(Grade(t, "cxGridDiaria"), Qt::Key_Escape);
    EXPECT_FALSE(Aberto<TfrmAgendaServ>());
}

TEST_F(FrmAgendaServTest, TheDailyGridOfTheChosenEmployee)
{
    REQUIRE_TEST_DB();
    QStringList livres;
    // Half-hour slots from 08:00 to 18:00 with both ends included: (1080 - 480) / 30 + 1 = 21 rows
    // on a free day.
    for (int m = 8 * 60; m <= 18 * 60; m += 30) {
        livres << QTime(m / 60, m % 60).toString(QStringLiteral("HH:mm"));
    }
    struct Case
    {
        const char *nome;
        // Runs after the tables were emptied and filled with the base data, so every case can use
        // the keys 1 and 2 afresh.
        std::function<void()> dados;
        int funcionario;
        QStringList esperado;
    };
    QStringList as0915 = livres;
    // Slots 0 to 3 are 08:00, 08:30, 09:00 and 09:30. An appointment at 09:15 fits no slot, so it
    // gets a row of its own at position 3 and the day has 22 rows.
    as0915.insert(3, QStringLiteral("09:15#1"));
    QStringList as1000 = livres;
    // Position 4 is the 10:00 slot. An appointment exactly on a slot takes that slot's row, so the
    // day keeps its 21 rows.
    as1000[4] = QStringLiteral("10:00#1");
    QStringList duas = livres;
    duas[4] = QStringLiteral("10:00#1");
    // Only the first of two appointments at the same time can take the slot; the second follows in
    // an added row.
    duas.insert(5, QStringLiteral("10:00#2"));
    const Case cases[] = {
        {"no appointments", [] {}, 7, livres},
        {"09:15", [] { Servico(1, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(0, "09:15:00")); }, 7, as0915},
        {"10:00", [] { Servico(1, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(0, "10:00:00")); }, 7, as1000},
        {"two at 10:00",
         [] {
             Servico(1, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(0, "10:00:00"));
             Servico(2, 13, 7, TStatus::Concluida, FrmAgendaServTeste_Momento(0, "10:00:00"));
         },
         7, duas},
        {"- Sem", [] { Servico(1, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(0, "10:00:00")); }, -1, livres},
        {"another employee's, and another day's",
         [] {
             // Each row misses the filter for one reason only: the first has the right day but
             // employee 8, the second has employee 7 but falls tomorrow.
             Servico(1, 12, 8, TStatus::Pendente, FrmAgendaServTeste_Momento(0, "10:00:00"));
             Servico(2, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(1, "10:00:00"));
         },
         7, livres},
        {"a booking without sale item", [] { Reserva(1, FrmAgendaServTeste_Momento(0, "10:00:00")); }, 7, livres},
    };
    for (const Case &c : cases) {
        // Empties the tables first because prepare inserts fixed keys, which are already there
        // from the fixture's start and from the case before.
        PetsTeste::Limpar();
        prepare();
        c.dados();
        TfrmAgendaServ *t = Agenda();
        ASSERT_NE(nullptr, t);
        Aba(t, 1);
        Funcionario(t, c.funcionario);
        EXPECT_EQ(c.esperado, Dia(t)) << c.nome;
        // Closes the form and lets pending events run before the next case replaces the data under
        // it.
        t->Fechar();
        Processar();
    }
}

TEST_F(FrmAgendaServTest, TheWeeklyGridAndItsStyles)
{
    REQUIRE_TEST_DB();
    TfrmAgendaServ *t = Agenda();
    ASSERT_NE(nullptr, t);
    QAbstractItemModel *m = Grade(t, "cxGridSemanal")->model();
    // An empty schedule still shows one blank row across the seven days.
    EXPECT_EQ(1, m->rowCount());
    EXPECT_EQ(7, m->columnCount());
    t->Fechar();
    Processar();

    // Keys 1, 2 and 3 share one day, so they must stack in one column in order of time, and that
    // fullest day sets the number of rows.
    Servico(1, 14, 8, TStatus::Pendente, FrmAgendaServTeste_Momento(2, "08:00:00"));
    // Here only the item is cancelled and the sale stays open, so the row is shown, unlike the one
    // with the cancelled sale further down.
    Servico(2, 13, 8, TStatus::Cancelada, FrmAgendaServTeste_Momento(2, "09:00:00"));
    Servico(3, 12, 7, TStatus::Concluida, FrmAgendaServTeste_Momento(2, "10:00:00"), "F");
    Reserva(4, FrmAgendaServTeste_Momento(0, "11:00:00"));
    // Yesterday lies before the first column, so this row must not appear.
    Servico(5, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(-1, "11:00:00"));
    // A cancelled sale is not shown at all.
    Servico(6, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(1, "11:00:00"), "C");
    t = Agenda();
    ASSERT_NE(nullptr, t);
    m = Grade(t, "cxGridSemanal")->model();
    ASSERT_EQ(3, m->rowCount());
    QStringList ids;
    for (int r = 0; r < 3; ++r) {
        QStringList linha;
        for (int c = 0; c < 7; ++c) {
            linha << QString::number(
                RegrasAgendaServ::IdDaCelula(m->index(r, c).data(AgendaServUi::RoleTexto).toString()));
        }
        ids << linha.join(QLatin1Char(' '));
    }
    // Each text is a grid row and each number the key found in that day's column, 0 meaning empty.
    // "4 0 1 0 0 0 0" has booking 4 today and service 1 two days from now.
    EXPECT_EQ((QStringList{"4 0 1 0 0 0 0", "0 0 2 0 0 0 0", "0 0 3 0 0 0 0"}), ids);
    EXPECT_TRUE(m->index(0, 2).data().toString().contains(QStringLiteral("TRANSPORTE")))
        << m->index(0, 2).data().toString().toStdString();

    FrmAgendaServTeste_Delegate d;
    // Asks the delegate for the style it would paint with, without drawing anything, so colours
    // and fonts can be compared as values.
    const auto estilo = [&](int r, int c) {
        QStyleOptionViewItem o;
        d.initStyleOption(&o, m->index(r, c));
        return o;
    };
    EXPECT_EQ(QColor(0x59, 0x9A, 0xFB), estilo(0, 2).backgroundBrush.color());
    const QStyleOptionViewItem cancelado = estilo(1, 2);
    // The cancelled item and the finished sale share this grey; only the struck-out font tells
    // them apart.
    EXPECT_EQ(QColor(0xC0, 0xC0, 0xC0), cancelado.backgroundBrush.color());
    EXPECT_TRUE(cancelado.font.strikeOut());
    EXPECT_EQ(11, cancelado.font.pixelSize());
    const QStyleOptionViewItem finalizado = estilo(2, 2);
    EXPECT_EQ(QColor(0xC0, 0xC0, 0xC0), finalizado.backgroundBrush.color());
    EXPECT_FALSE(finalizado.font.strikeOut());
    EXPECT_EQ(Qt::NoBrush, estilo(0, 0).backgroundBrush.style()); // the booking
    EXPECT_EQ(Qt::NoBrush, estilo(0, 1).backgroundBrush.style()); // an empty cell

    // The whole daily row takes its appointment's style.
    Aba(t, 1);
    Funcionario(t, 8);
    // Two steps forward bring the base day from today to today + 2, where employee 8 has the
    // transport at 08:00.
    t->btnProximoClick();
    t->btnProximoClick();
    QAbstractItemModel *dia = Grade(t, "cxGridDiaria")->model();
    ASSERT_EQ(QStringLiteral("08:00#1"), Dia(t).first());
    for (int c = 0; c < 7; ++c) {
        QStyleOptionViewItem o;
        d.initStyleOption(&o, dia->index(0, c));
        EXPECT_EQ(QColor(0x59, 0x9A, 0xFB), o.backgroundBrush.color()) << c;
    }
    QStyleOptionViewItem livre;
    // Row 1 is the free 08:30 slot: the transport took the 08:00 row and the cancelled bath sits
    // at 09:00.
    d.initStyleOption(&livre, dia->index(1, 3));
    EXPECT_EQ(Qt::NoBrush, livre.backgroundBrush.style());
}

TEST_F(FrmAgendaServTest, NavigationLoadsAWeekAtATimeAndTheWeekShownIsWhole)
{
    REQUIRE_TEST_DB();
    // The two appointments sit at the edges of what the steps below reach: today + 13 is the last
    // column once the week starts at today + 7, and today - 9 is the first column after nine steps
    // back.
    Servico(1, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(13, "18:00:00"));
    Servico(2, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(-9, "08:00:00"));
    TfrmAgendaServ *t = Agenda();
    ASSERT_NE(nullptr, t);
    const QDate hoje = QDate::currentDate();
    const int carregadas = t->Carregamentos();
    for (int i = 1; i <= 7; ++i) {
        Clica(t, "btnProximo");
        // The first seven steps forward must be served from what is already loaded.
        EXPECT_EQ(carregadas, t->Carregamentos()) << i;
    }
    EXPECT_EQ(hoje.addDays(7), t->Periodo().dtBase);
    // The base day now stands on the last day of the range, yet the week on display runs six days
    // past it. Those days must already be loaded, or the last columns would look empty.
    EXPECT_EQ(t->Periodo().dtFim, t->Periodo().dtBase);
    // The last column of the week shown holds the appointment past the range's end.
    QAbstractItemModel *m = Grade(t, "cxGridSemanal")->model();
    EXPECT_EQ(1, RegrasAgendaServ::IdDaCelula(m->index(0, 6).data(AgendaServUi::RoleTexto).toString()));
    EXPECT_EQ(hoje.addDays(7).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  -  ") +
                  hoje.addDays(13).toString(QStringLiteral("dd/MM/yyyy")),
              Legenda(t));
    // The eighth step takes the base day to today + 8, past the range's end at today + 7. It costs
    // one load, and the end moves on by seven days to today + 14.
    Clica(t, "btnProximo");
    EXPECT_EQ(carregadas + 1, t->Carregamentos());
    EXPECT_EQ(hoje.addDays(14), t->Periodo().dtFim);
    t->Fechar();
    Processar();

    t = Agenda();
    ASSERT_NE(nullptr, t);
    const int antes = t->Carregamentos();
    Clica(t, "btnAnterior");
    Clica(t, "btnAnterior");
    EXPECT_EQ(antes, t->Carregamentos());
    // Two steps back stay within the loaded range. The third reaches today - 3, which causes one
    // load and puts the start of the range at today - 9.
    Clica(t, "btnAnterior");
    EXPECT_EQ(antes + 1, t->Carregamentos());
    EXPECT_EQ(hoje.addDays(-9), t->Periodo().dtInicio);
    // Both tabs share the base day, so the daily view opens on today - 3. Six more steps taken
    // there reach today - 9, and the weekly view then starts on that day.
    Aba(t, 1);
    EXPECT_EQ(hoje.addDays(-3).toString(QStringLiteral("dd/MM/yyyy")), Legenda(t));
    for (int i = 0; i < 6; ++i) {
        Clica(t, "btnAnterior");
    }
    Aba(t, 0);
    m = Grade(t, "cxGridSemanal")->model();
    EXPECT_EQ(2, RegrasAgendaServ::IdDaCelula(m->index(0, 0).data(AgendaServUi::RoleTexto).toString()));
}

TEST_F(FrmAgendaServTest, EveryActivationReadsTheScheduleAgain)
{
    REQUIRE_TEST_DB();
    TfrmAgendaServ *t = Agenda();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(1, Grade(t, "cxGridSemanal")->model()->rowCount());
    // Written straight to the tables while the form is open, so the form can learn of it only by
    // loading again.
    Servico(1, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(0, "10:00:00"));
    // A second window has to take the activation first, since activating a window that is already
    // active would change nothing.
    auto *outra = area->addSubWindow(new QWidget);
    outra->show();
    area->setActiveSubWindow(outra);
    const int antes = t->Carregamentos();
    // The form's parent widget is the MDI subwindow that holds it, and that is what the area can
    // activate.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(t->parentWidget()));
    Processar();
    EXPECT_GT(t->Carregamentos(), antes);
    EXPECT_EQ(1, t->ListaAgenda()->Count());
}

TEST_F(FrmAgendaServTest, RapTurnsABookingIntoACommittedSaleAndOpensItsTicket)
{
    REQUIRE_TEST_DB();
    Reserva(40, FrmAgendaServTeste_Momento(1, "10:30:00"));
    // The shared pointers keep each sale object alive after the hook returns, so its values can be
    // read at the end of the step.
    QList<std::shared_ptr<DtoVendas::TVendasDto>> abertas;
    QList<QWidget *> donos;
    // Takes the place of opening the ticket and records who asked and with which sale.
    TfrmAgendaServ::AbrirRap = [&](QWidget *dono, std::shared_ptr<DtoVendas::TVendasDto> venda) {
        donos << dono;
        abertas << venda;
    };
    TfrmAgendaServ *t = Agenda();
    ASSERT_NE(nullptr, t);

    // Answered No: nothing happens.
    SelecionarSemana(t, 40);
    presenter->answers = {MsgResult::No};
    Clica(t, "btnRap");
    EXPECT_EQ(QStringList{QStringLiteral("Deseja criar a consulta agendada para ") +
                          QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy")) +
                          QStringLiteral(" 10:30:00?")},
              Mensagens());
    EXPECT_EQ(QStringLiteral("Agenda"), presenter->shown[0].caption);
    EXPECT_TRUE(abertas.isEmpty());
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM vendas")).toInt());

    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Clica(t, "btnRap");
    // One message means that only the question was shown; a failed conversion would add an error
    // after it.
    ASSERT_EQ(1, Mensagens().size()) << Mensagens().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(1, abertas.size());
    EXPECT_EQ(t, donos[0]);
    const qint64 idVenda = abertas[0]->IdVenda.Value();
    ASSERT_GT(idVenda, 0);
    EXPECT_EQ(QStringLiteral("PET"), abertas[0]->Tipo.Value());
    EXPECT_EQ(5, abertas[0]->IdCliente.Value());
    // Committed: another workstation sees the sale, its one pending item, and the link.
    EXPECT_EQ(
        QStringLiteral("PET|A|85.500"),
        Le(QStringLiteral("SELECT CONCAT_WS('|', tipo, status, vTotal) FROM vendas WHERE idVenda = %1").arg(idVenda))
            .toString());
    // In order: number of items, product, employee, pet, status and unit price. The three keys
    // come from the bracketed codes in the booking's notes, and status 1 is a pending item.
    EXPECT_EQ(QStringLiteral("1|12|7|3|1|85.500"),
              Le(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MAX(idProduto), MAX(idVendedor), MAX(idPet), "
                                "MAX(status), MAX(valUn)) FROM itens_vendas WHERE idVenda = %1")
                     .arg(idVenda))
                  .toString());
    // The appointment row itself is kept and now points at the new item, which turns the booking
    // into a service row.
    EXPECT_EQ(Le(QStringLiteral("SELECT idVendaItem FROM itens_vendas WHERE idVenda = %1").arg(idVenda)).toLongLong(),
              Le(QStringLiteral("SELECT idVendaItem FROM agenda_serv WHERE idAgenda = 40")).toLongLong());
    // Reloaded: the booking shows the sale's data and is coloured as a pending consultation.
    TAgendaServDto *a = t->LocalizarAgendamento(40);
    ASSERT_NE(nullptr, a);
    EXPECT_TRUE(a->TemItem());
    EXPECT_EQ(QStringLiteral("CONSULTA GERAL"), a->Produto.Value());
    EXPECT_EQ(QStringLiteral("A"), a->StatusVenda.Value());
    EXPECT_EQ(int(RegrasAgendaServ::TEstiloAgenda::CN), int(RegrasAgendaServ::Estilo(*a)));

    // Again on the service row: no question, its own sale.
    presenter->shown.clear();
    SelecionarSemana(t, 40);
    Clica(t, "btnRap");
    EXPECT_TRUE(Mensagens().isEmpty());
    ASSERT_EQ(2, abertas.size());
    EXPECT_EQ(idVenda, abertas[1]->IdVenda.Value());
    // Still one sale, so the second press opened the existing one and created nothing.
    EXPECT_EQ(1, Le(QStringLiteral("SELECT COUNT(*) FROM vendas")).toInt());

    // Nothing selected (Insert presses it): a new, empty ticket.
    Grade(t, "cxGridSemanal")->setCurrentIndex(QModelIndex());
    Tecla(Grade(t, "cxGridSemanal"), Qt::Key_Insert);
    ASSERT_EQ(3, abertas.size());
    // A sale key of 0 marks a ticket that has not been stored yet.
    EXPECT_EQ(0, abertas[2]->IdVenda.Value());
}

TEST_F(FrmAgendaServTest, AFailedConversionIsRolledBackAndOpensNothing)
{
    REQUIRE_TEST_DB();
    // Product, employee and pet have valid codes and only the customer's is not a number, so the
    // refusal can come from that line alone.
    Reserva(41, FrmAgendaServTeste_Momento(0, "10:30:00"),
            QStringLiteral("[12]  CONSULTA GERAL\r[7] DRA VET\r[3] REX\r[abc] MARIA\r"));
    bool aberta = false;
    TfrmAgendaServ::AbrirRap = [&](QWidget *, std::shared_ptr<DtoVendas::TVendasDto>) { aberta = true; };
    TfrmAgendaServ *t = Agenda();
    ASSERT_NE(nullptr, t);
    SelecionarSemana(t, 41);
    presenter->answers = {MsgResult::Yes};
    Clica(t, "btnRap");
    // The first message is the question answered with Yes, the second the error.
    ASSERT_EQ(2, Mensagens().size());
    EXPECT_TRUE(Mensagens()[1].startsWith(QStringLiteral("O agendamento não informa o cliente")))
        << Mensagens()[1].toStdString();
    EXPECT_EQ(MsgFlags::Error, presenter->shown[1].flags);
    EXPECT_FALSE(aberta);
    // Neither a sale nor an item may remain, and the booking must still be without an item so that
    // it stays a plain booking.
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM vendas")).toInt());
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas")).toInt());
    EXPECT_FALSE(t->LocalizarAgendamento(41)->TemItem());
}

TEST_F(FrmAgendaServTest, ConcluirMarksAPendingItemDone)
{
    REQUIRE_TEST_DB();
    Servico(1, 13, 8, TStatus::Pendente, FrmAgendaServTeste_Momento(0, "10:00:00"));
    Reserva(2, FrmAgendaServTeste_Momento(0, "11:00:00"));
    TfrmAgendaServ *t = Agenda();
    ASSERT_NE(nullptr, t);

    // A booking has no sale item to conclude, so it is refused at once, without the question. F6
    // stands for the button here.
    SelecionarSemana(t, 2);
    Tecla(Grade(t, "cxGridSemanal"), Qt::Key_F6);
    EXPECT_EQ(QStringList{QStringLiteral("Não é possivel concluir esse serviço.")}, Mensagens());
    EXPECT_EQ(MsgFlags::Information, presenter->shown[0].flags);

    presenter->shown.clear();
    SelecionarSemana(t, 1);
    presenter->answers = {MsgResult::No};
    Clica(t, "btnConcluir");
    EXPECT_EQ(QStringList{QStringLiteral("Deseja concluir esse serviço?")}, Mensagens());
    // Status 1 is pending and 2 is concluded, so the answer No has left the item as it was.
    EXPECT_EQ(1, Le(QStringLiteral("SELECT status FROM itens_vendas WHERE idVendaItem = 1")).toInt());

    presenter->answers = {MsgResult::Yes};
    Clica(t, "btnConcluir");
    EXPECT_EQ(2, Le(QStringLiteral("SELECT status FROM itens_vendas WHERE idVendaItem = 1")).toInt());
    // The form's own copy must follow the database: a concluded item of a bath product takes the
    // concluded hygiene style.
    EXPECT_EQ(int(RegrasAgendaServ::TEstiloAgenda::HbConcluido),
              int(RegrasAgendaServ::Estilo(*t->LocalizarAgendamento(1))));
    // Not pending any more.
    presenter->shown.clear();
    SelecionarSemana(t, 1);
    Clica(t, "btnConcluir");
    EXPECT_EQ(QStringList{QStringLiteral("Não é possivel concluir esse serviço.")}, Mensagens());
}

TEST_F(FrmAgendaServTest, PagarRefusesInItsOrderAndHandsAnOpenConcludedSaleOver)
{
    REQUIRE_TEST_DB();
    // The first three rows each stop at a different check: no sale item, an item still pending,
    // and a concluded item whose sale is already finished. Row 4 passes them all.
    Reserva(1, FrmAgendaServTeste_Momento(0, "08:00:00"));
    Servico(2, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(0, "09:00:00"));
    Servico(3, 12, 7, TStatus::Concluida, FrmAgendaServTeste_Momento(0, "10:00:00"), "F");
    Servico(4, 12, 7, TStatus::Concluida, FrmAgendaServTeste_Momento(0, "11:00:00"));
    Servico(5, 13, 8, TStatus::Cancelada, FrmAgendaServTeste_Momento(0, "12:00:00"));
    QList<qint64> pagas;
    bool aceita = true;
    // Records the sale handed over and returns the current value of aceita, which is captured by
    // reference so that the test can switch to a refusal later.
    TfrmAgendaServ::PagarVenda = [&](qint64 idVenda) {
        pagas << idVenda;
        return aceita;
    };
    TfrmAgendaServ *t = Agenda();
    ASSERT_NE(nullptr, t);
    struct Case
    {
        int agenda;
        QString mensagem;
    };
    const Case cases[] = {
        {1, QStringLiteral("Não é possivel realizar o pagamento de um agendamento.")},
        {2, QStringLiteral("O serviço não foi concluído")},
        {3, QStringLiteral("Essa venda já foi finalizada")},
    };
    for (const Case &c : cases) {
        presenter->shown.clear();
        SelecionarSemana(t, c.agenda);
        Clica(t, "btnFinalizarVenda");
        EXPECT_EQ(QStringList{c.mensagem}, Mensagens()) << c.agenda;
        // Reading with value gives a default entry when no message was shown, so a missing message
        // fails the comparison without an out-of-range access.
        EXPECT_EQ(MsgFlags::Information, presenter->shown.value(0).flags) << c.agenda;
    }
    EXPECT_TRUE(pagas.isEmpty());

    presenter->shown.clear();
    SelecionarSemana(t, 4);
    presenter->answers = {MsgResult::No};
    Clica(t, "btnFinalizarVenda");
    EXPECT_EQ(QStringList{QStringLiteral("Deseja finalizar a venda?")}, Mensagens());
    EXPECT_TRUE(pagas.isEmpty());
    presenter->answers = {MsgResult::Yes};
    Clica(t, "btnFinalizarVenda");
    EXPECT_EQ(QList<qint64>{4}, pagas);
    // A cancelled item of an open sale can still be paid; a refused hand-over changes nothing here.
    aceita = false;
    SelecionarSemana(t, 5);
    presenter->answers = {MsgResult::Yes};
    Clica(t, "btnFinalizarVenda");
    // The hook was reached with sale 5 even though it then refused, and the form stays open
    // afterwards.
    EXPECT_EQ((QList<qint64>{4, 5}), pagas);
    EXPECT_TRUE(Aberto<TfrmAgendaServ>());
}

TEST_F(FrmAgendaServTest, AgendarEditsABookingInPlaceAndNeverAServiceRow)
{
    REQUIRE_TEST_DB();
    Reserva(1, FrmAgendaServTeste_Momento(0, "08:00:00"));
    Servico(2, 12, 7, TStatus::Pendente, FrmAgendaServTeste_Momento(0, "09:00:00"));
    QList<qint32> editadas;
    int resposta = QDialog::Rejected;
    // Replaces running the dialog: it notes the key of the booking being edited and returns the
    // result held in resposta at that moment.
    TfrmAgendaServ::ExecutarAgendamento = [&](TfrmAgendamento &d) {
        editadas << d.Dto()->IdAgenda.Value();
        return resposta;
    };
    TfrmAgendaServ *t = Agenda();
    ASSERT_NE(nullptr, t);
    SelecionarSemana(t, 1);
    Clica(t, "btnAgendar");
    SelecionarSemana(t, 2);
    Clica(t, "btnAgendar");
    Grade(t, "cxGridSemanal")->setCurrentIndex(QModelIndex());
    const int antes = t->Carregamentos();
    // Only the last dialog is accepted, and the load count was taken just before it, so the single
    // extra load belongs to that acceptance.
    resposta = QDialog::Accepted;
    Clica(t, "btnAgendar");
    // The booking is edited under its own key 1. The service row and the empty selection both give
    // 0, which is a new booking.
    EXPECT_EQ((QList<qint32>{1, 0, 0}), editadas);
    EXPECT_EQ(antes + 1, t->Carregamentos());
}

} // namespace Teste_uFrmAgendaServ
