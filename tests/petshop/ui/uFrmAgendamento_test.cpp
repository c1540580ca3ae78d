// The booking dialog under the offscreen platform on the real tables: the hour list from the
// settings, the filling from a booking's text, the four searches with their rules (active
// consultations only, the chosen customer's pets only, the pet's owner taken as the customer,
// another customer dropping the pet), the checks, the save with its commit, a refused commit
// that leaves the dialog and the appointment as they were, and the question before a booking
// that collides with another of the veterinarian, also one another workstation is saving.
#include "TelaPendenteTeste.h"
#include "TelasPetsTeste.h"
#include "TravaTeste.h"
#include "core/UConfiguracoes.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "petshop/Dto.AgendaServ.h"
#include "petshop/VerificadorAgenda.h"
#include "petshop/ui/uFrmAgendamento.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace Teste_uFrmAgendamento {

using PetsTeste::Dono;
using PetsTeste::Grava;
using PetsTeste::Le;
using PetsTeste::Pessoa;
using PetsTeste::Pet;

class FrmAgendamentoTest : public TelasPetsTeste
{
protected:
    void prepare() override
    {
        TelasPetsTeste::prepare();
        Pessoa(5, QStringLiteral("MARIA CLIENTE"));
        Pessoa(6, QStringLiteral("JOAO CLIENTE"));
        Pessoa(7, QStringLiteral("DRA VETERINARIA"));
        Grava(QStringLiteral("UPDATE pessoas SET tpVeterinario = 'S', tpCliente = 'N' WHERE idPessoa = 7"));
        Pet(3, QStringLiteral("REX"));
        Pet(4, QStringLiteral("TOBY"));
        Dono(3, 5);
        Dono(4, 6);
        Grava(QStringLiteral("INSERT INTO produtos (idProduto, nome, tipoProd, status, valVenda) VALUES "
                             "(12, 'CONSULTA GERAL', 3, 'A', 85.5), (13, 'CONSULTA INATIVA', 3, 'I', 10), "
                             "(14, 'BANHO', 2, 'A', 30)"));
    }

    void TearDown() override
    {
        TelasPetsTeste::TearDown();
        TfrmAgendamento::ExecutarBusca = nullptr;
    }

    static TButtonEditEx *Campo(TfrmAgendamento &d, const char *nome)
    {
        return d.findChild<TButtonEditEx *>(QLatin1String(nome));
    }
    // The search of a pick field answered with that row.
    void Buscar(TfrmAgendamento &d, const char *campo, const QVariant &id, const QString &coluna = QStringLiteral("ID"))
    {
        TfrmAgendamento::ExecutarBusca = Escolher(QString(), coluna, id);
        emit Campo(d, campo)->ButtonClick();
    }
    // Everything chosen for a booking of customer 5's pet 3 with the veterinarian at 10:00.
    void Preencher(TfrmAgendamento &d)
    {
        d.cbHora->setCurrentIndex(d.cbHora->findText(QStringLiteral("[10:00:00]")));
        Buscar(d, "edtProduto", 12);
        Buscar(d, "edtVeterinario", 7);
        Buscar(d, "edtCliente", 5);
        Buscar(d, "edtPet", 3);
    }
};

TEST_F(FrmAgendamentoTest, TheHourListComesFromTheSettings)
{
    REQUIRE_TEST_DB();
    {
        TfrmAgendamento d;
        EXPECT_EQ(QStringLiteral("Agendamento"), d.windowTitle());
        EXPECT_EQ(21, d.cbHora->count());
        EXPECT_EQ(QStringLiteral("[08:00:00]"), d.cbHora->itemText(0));
        EXPECT_EQ(QStringLiteral("[18:00:00]"), d.cbHora->itemText(20));
        EXPECT_EQ(-1, d.cbHora->currentIndex());
        EXPECT_EQ(QDate::currentDate(), d.edtData->date());
        EXPECT_EQ(QStringLiteral("Salvar"), d.BtnOk->text());
        EXPECT_EQ(QStringLiteral("Cancelar"), d.BtnCancel->text());
    }
    Grava(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('INFOGERAL', 'PRIMEIROAGENDAMENTO', "
                         "'09:00:00'), ('INFOGERAL', 'ULTIMOAGENDAMENTO', '12:00:00')"));
    {
        TfrmAgendamento d;
        EXPECT_EQ(7, d.cbHora->count());
        EXPECT_EQ(QStringLiteral("[12:00:00]"), d.cbHora->itemText(6));
    }
    Grava(QStringLiteral("UPDATE configuracoes SET valor = 'meio-dia' WHERE chave = 'ULTIMOAGENDAMENTO'"));
    TfrmAgendamento d;
    EXPECT_EQ(19, d.cbHora->count());
    EXPECT_EQ(QStringLiteral("[18:00:00]"), d.cbHora->itemText(18));
}

TEST_F(FrmAgendamentoTest, ANewBookingIsSavedCommittedAndCopiedIntoTheAppointment)
{
    REQUIRE_TEST_DB();
    TAgendaServDto a;
    TfrmAgendamento d;
    d.SetDto(&a);
    for (const char *c : {"edtProduto", "edtVeterinario", "edtCliente", "edtPet"}) {
        EXPECT_EQ(QStringLiteral("[0]"), Campo(d, c)->text()) << c;
        EXPECT_TRUE(Campo(d, c)->isReadOnly()) << c;
    }
    d.show();
    // Nothing chosen, then an hour only.
    Clica(&d, "BtnOk");
    EXPECT_EQ(QStringList{QStringLiteral("Selecione uma hora para a consulta.")}, Mensagens());
    EXPECT_EQ(QStringLiteral("Agendamento"), presenter->shown[0].caption);
    EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
    d.cbHora->setCurrentIndex(0);
    Clica(&d, "BtnOk");
    EXPECT_EQ(QStringLiteral("Selecione uma consulta."), presenter->lastText());
    EXPECT_EQ(QDialog::Rejected, d.result());

    presenter->shown.clear();
    Preencher(d);
    EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QStringLiteral("[12] CONSULTA GERAL"), Campo(d, "edtProduto")->text());
    EXPECT_EQ(QStringLiteral("[7] DRA VETERINARIA"), Campo(d, "edtVeterinario")->text());
    EXPECT_EQ(QStringLiteral("[5] MARIA CLIENTE"), Campo(d, "edtCliente")->text());
    EXPECT_EQ(QStringLiteral("[3] REX"), Campo(d, "edtPet")->text());
    Clica(&d, "BtnOk");
    EXPECT_TRUE(Mensagens().isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(QDialog::Accepted, d.result());
    ASSERT_GT(a.IdAgenda.Value(), 0);
    EXPECT_EQ(TState::Ready, a.State());
    EXPECT_EQ(QDateTime(QDate::currentDate(), QTime(10, 0)), a.DataHora.Value());
    // Committed: another workstation reads the booking's lines.
    EXPECT_EQ(QStringLiteral("[12]  CONSULTA GERAL\r[7] DRA VETERINARIA\r[3] REX\r[5] MARIA CLIENTE\r"),
              Le(QStringLiteral("SELECT obs FROM agenda_serv WHERE idAgenda = %1").arg(a.IdAgenda.Value())).toString());
    EXPECT_TRUE(Le(QStringLiteral("SELECT idVendaItem FROM agenda_serv")).isNull());
}

TEST_F(FrmAgendamentoTest, TheDateCheckIsForNewBookingsOnly)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("INSERT INTO agenda_serv (idAgenda, dataHora, obs) VALUES (40, '2024-03-06 09:15:00', "
                         "'[12]  CONSULTA GERAL\r[7] DRA VETERINARIA\r[3] REX\r[5] MARIA CLIENTE\r')"));
    {
        TAgendaServDto a;
        TfrmAgendamento d;
        d.SetDto(&a);
        d.show();
        Preencher(d);
        d.edtData->SetDate(QDate::currentDate().addDays(-1));
        Clica(&d, "BtnOk");
        EXPECT_EQ(QStringLiteral("A data de um agendamento não pode ser inferior a data atual."),
                  presenter->lastText());
        EXPECT_EQ(0, a.IdAgenda.Value());
    }
    // A stored booking at 09:15, no slot: filled from its lines, with no hour until one is picked.
    TAgendaServDto a;
    a.IdAgenda.SetValue(40);
    a.DataHora.SetValue(QDateTime(QDate(2024, 3, 6), QTime(9, 15)));
    a.Obs.SetValue(QStringLiteral("[12]  CONSULTA GERAL\r[7] DRA VETERINARIA\r[3] REX\r[5] MARIA CLIENTE\r"));
    a.MarkRecorded();
    TfrmAgendamento d;
    d.SetDto(&a);
    d.show();
    EXPECT_EQ(QDate(2024, 3, 6), d.edtData->date());
    EXPECT_EQ(-1, d.cbHora->currentIndex());
    EXPECT_EQ(QStringLiteral("[12]  CONSULTA GERAL"), Campo(d, "edtProduto")->text());
    EXPECT_EQ(QStringLiteral("[5] MARIA CLIENTE"), Campo(d, "edtCliente")->text());
    EXPECT_EQ(QStringLiteral("[3] REX"), Campo(d, "edtPet")->text());
    presenter->shown.clear();
    Clica(&d, "BtnOk");
    EXPECT_EQ(QStringLiteral("Selecione uma hora para a consulta."), presenter->lastText());
    d.cbHora->setCurrentIndex(d.cbHora->findText(QStringLiteral("[09:30:00]")));
    Clica(&d, "BtnOk");
    EXPECT_EQ(QDialog::Accepted, d.result()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("2024-03-06 09:30:00|[12]  CONSULTA GERAL"),
              Le(QStringLiteral("SELECT CONCAT(dataHora, '|', SUBSTRING_INDEX(obs, '\r', 1)) FROM agenda_serv "
                                "WHERE idAgenda = 40"))
                  .toString());
}

TEST_F(FrmAgendamentoTest, TheSearchesAndTheirRules)
{
    REQUIRE_TEST_DB();
    TAgendaServDto a;
    TfrmAgendamento d;
    d.SetDto(&a);
    d.show();

    // Only active consultations.
    TfrmAgendamento::ExecutarBusca = [this](TlstAuxiliar &b) {
        int r = Escolher(QString(), QStringLiteral("ID"), QVariant())(b);
        QStringList ids;
        for (int i = 1; i <= b.zrqAuxiliar->RecordCount(); ++i) {
            b.zrqAuxiliar->SetRecNo(i);
            ids << b.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsString();
        }
        EXPECT_EQ(QStringList{QStringLiteral("12")}, ids);
        return r;
    };
    emit Campo(d, "edtProduto")->ButtonClick();
    EXPECT_EQ(QStringLiteral("Lista de Serviços"), buscaTitulo);
    EXPECT_EQ((QStringList{"ID", "Nome", "Unid.", "Preço", "Referência", "Grupo"}), buscaColunas);
    EXPECT_EQ(QStringLiteral("[0]"), Campo(d, "edtProduto")->text());

    // A pet chosen while no customer is: its owner becomes the customer.
    Buscar(d, "edtPet", 4);
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Pets"), buscaTitulo);
    EXPECT_FALSE(buscaColunas.contains(QStringLiteral("idPessoa")));
    EXPECT_EQ(QStringLiteral("[4] TOBY"), Campo(d, "edtPet")->text());
    EXPECT_EQ(QStringLiteral("[6] JOAO CLIENTE"), Campo(d, "edtCliente")->text());
    // The same customer again keeps the pet; another drops it.
    Buscar(d, "edtCliente", 6);
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Clientes"), buscaTitulo);
    EXPECT_EQ(QStringLiteral("RG/IE"), buscaColunas.value(4));
    EXPECT_EQ(QStringLiteral("[4] TOBY"), Campo(d, "edtPet")->text());
    Buscar(d, "edtCliente", 5);
    EXPECT_EQ(QStringLiteral("[5] MARIA CLIENTE"), Campo(d, "edtCliente")->text());
    EXPECT_EQ(QString(), Campo(d, "edtPet")->text());
    // With a customer chosen, only that customer's pets, the key bound as a value.
    int linhas = -1;
    TfrmAgendamento::ExecutarBusca = [&](TlstAuxiliar &b) {
        const int r = Escolher(QString(), QStringLiteral("ID"), 3)(b);
        linhas = b.zrqAuxiliar->RecordCount();
        return r;
    };
    emit Campo(d, "edtPet")->ButtonClick();
    EXPECT_EQ(1, linhas);
    EXPECT_TRUE(buscaSql.contains(QStringLiteral(":idCliente"))) << buscaSql.toStdString();
    EXPECT_EQ(QStringLiteral("[3] REX"), Campo(d, "edtPet")->text());
    // A search closed without a choice changes nothing.
    TfrmAgendamento::ExecutarBusca = Escolher(QString(), QStringLiteral("ID"), QVariant());
    emit Campo(d, "edtCliente")->ButtonClick();
    EXPECT_EQ(QStringLiteral("[3] REX"), Campo(d, "edtPet")->text());
    // Veterinarians only.
    Buscar(d, "edtVeterinario", 7);
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Funcionários"), buscaTitulo);
    EXPECT_EQ((QStringList{"ID", "Nome"}), buscaColunas);
    // Enter in a pick field runs its search.
    TfrmAgendamento::ExecutarBusca = Escolher(QString(), QStringLiteral("ID"), 12);
    Tecla(Campo(d, "edtProduto"), Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("[12] CONSULTA GERAL"), Campo(d, "edtProduto")->text());
}

TEST_F(FrmAgendamentoTest, ARefusedCommitLeavesTheDialogAndTheAppointmentAsTheyWere)
{
    REQUIRE_TEST_DB();
    TAgendaServDto a;
    TfrmAgendamento d;
    d.SetDto(&a);
    d.show();
    Preencher(d);
    TConexao &c = *dm->ZConnection;
    c.Commit();
    QSqlQuery q(c.Db());
    ASSERT_TRUE(q.exec(QStringLiteral("XA START 'kelmora_agendamento'")));
    Clica(&d, "BtnOk");
    ASSERT_FALSE(Mensagens().isEmpty());
    EXPECT_EQ(QStringLiteral("Agendamento"), presenter->shown.last().caption);
    EXPECT_NE(QDialog::Accepted, d.result());
    EXPECT_EQ(0, a.IdAgenda.Value());
    EXPECT_EQ(TState::New, a.State());
    EXPECT_EQ(QStringLiteral("[3] REX"), Campo(d, "edtPet")->text());
    EXPECT_EQ(QStringLiteral("[10:00:00]"), d.cbHora->currentText());
    q.exec(QStringLiteral("XA END 'kelmora_agendamento'"));
    q.exec(QStringLiteral("XA ROLLBACK 'kelmora_agendamento'"));
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")).toInt());

    // Saved again once the server takes the commit.
    presenter->shown.clear();
    Clica(&d, "BtnOk");
    EXPECT_EQ(QDialog::Accepted, d.result()) << presenter->lastText().toStdString();
    EXPECT_GT(a.IdAgenda.Value(), 0);
    EXPECT_EQ(1, Le(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")).toInt());
}

// A stock request open in another window holds its authorisation on the shared connection: a
// booking saved or refused meanwhile neither stores it nor takes it away, and the request's own
// Salvar stores it once, with the booking.
TEST_F(FrmAgendamentoTest, AnOpenStockRequestSurvivesTheBookingAndItsRefusal)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        bool comHora; // without an hour the booking is refused
        int agendas;  // bookings stored after the request's Salvar
    };
    const Case cases[] = {{"booked", true, 1}, {"refused", false, 1}};
    Grava(QStringLiteral("CREATE TABLE IF NOT EXISTS solicitacao (idSolicitacao BIGINT PRIMARY KEY, status CHAR(1), "
                         "motivoSolicitacao VARCHAR(50))"));
    Grava(QStringLiteral("DELETE FROM solicitacao"));
    Grava(QStringLiteral("INSERT INTO solicitacao VALUES (77, '1', 'RACAO'), (78, '1', 'AREIA')"));
    int id = 77;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TAgendaServDto a;
        TfrmAgendamento d;
        d.SetDto(&a);
        d.show();
        Preencher(d);
        if (!c.comHora) {
            d.cbHora->setCurrentIndex(-1);
        }
        TTelaPendenteTeste pedido(*dm->ZConnection);
        const QString status = QStringLiteral("SELECT status FROM solicitacao WHERE idSolicitacao = %1").arg(id);
        ASSERT_TRUE(
            pedido.Editar(QStringLiteral("UPDATE solicitacao SET status = '3' WHERE idSolicitacao = %1").arg(id)));
        Clica(&d, "BtnOk");
        EXPECT_EQ(c.comHora, d.result() == QDialog::Accepted) << presenter->lastText().toStdString();
        EXPECT_EQ(QStringLiteral("1"), Le(status).toString()); // not committed by the booking
        EXPECT_TRUE(pedido.Pendente());
        {
            QSqlQuery q(dm->ZConnection->Db());
            ASSERT_TRUE(q.exec(status) && q.next());
            EXPECT_EQ(QStringLiteral("3"), q.value(0).toString()) << "the booking took the request's work away";
        }
        ASSERT_TRUE(pedido.Salvar());
        EXPECT_EQ(QStringLiteral("3"), Le(status).toString());
        EXPECT_EQ(c.agendas, Le(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")).toInt());
        EXPECT_FALSE(TUnidadeTrabalho::Pendente(*dm->ZConnection));
        ++id;
    }
}

namespace {

QString FrmAgendamentoTeste_Pergunta(const char *hora)
{
    return QStringLiteral("Já existe agendamento de DRA VETERINARIA às %1. Deseja agendar assim mesmo?")
        .arg(QLatin1String(hora));
}

// A booking of the veterinarian 7 stored today at `hora`, as the dialog writes it.
void FrmAgendamentoTeste_Agendado(const char *hora)
{
    Grava(QStringLiteral("INSERT INTO agenda_serv (dataHora, obs) VALUES ('%1 %2', "
                         "'[12]  CONSULTA GERAL\r[7] DRA VETERINARIA\r[3] REX\r[5] MARIA CLIENTE\r')")
              .arg(QDate::currentDate().toString(Qt::ISODate), QLatin1String(hora)));
}

} // namespace

// Appointments of the veterinarian less than half an hour from the booking make the dialog ask
// first, naming the time in the way; No writes nothing and keeps the dialog, Yes books. Cancelled
// appointments, another veterinarian's and the next slot leave the booking alone.
TEST_F(FrmAgendamentoTest, ACollidingBookingIsAskedForFirst)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("UPDATE pessoas SET tpVeterinario = 'S' WHERE idPessoa = 6"));
    Grava(QStringLiteral("INSERT INTO vendas (idVenda, tipo, status, idCliente) VALUES (1, 'PET', 'A', 5), "
                         "(2, 'PET', 'C', 5)"));
    Grava(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, idVendedor, status, "
                         "idPet) VALUES (101, 1, 1, 14, 7, 3, 3), (102, 2, 1, 14, 7, 1, 3), (103, 1, 2, 14, 6, 1, 3)"));
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    struct Case
    {
        const char *nome;
        std::function<void()> antes;
        QString pergunta; // empty: booked without asking
    };
    const Case cases[] = {
        {"a booking at 10:15", [] { FrmAgendamentoTeste_Agendado("10:15:00"); }, FrmAgendamentoTeste_Pergunta("10:15")},
        {"a booking at 09:45", [] { FrmAgendamentoTeste_Agendado("09:45:00"); }, FrmAgendamentoTeste_Pergunta("09:45")},
        {"a service of the veterinarian at 10:00",
         [hoje] {
             Grava(QStringLiteral("UPDATE itens_vendas SET status = 1 WHERE idVendaItem = 101"));
             Grava(QStringLiteral("INSERT INTO agenda_serv (idVendaItem, dataHora) VALUES (101, '%1 10:00:00')")
                       .arg(hoje));
         },
         FrmAgendamentoTeste_Pergunta("10:00")},
        {"a cancelled item at 10:00",
         [hoje] {
             Grava(QStringLiteral("UPDATE itens_vendas SET status = 3 WHERE idVendaItem = 101"));
             Grava(QStringLiteral("INSERT INTO agenda_serv (idVendaItem, dataHora) VALUES (101, '%1 10:00:00')")
                       .arg(hoje));
         },
         QString()},
        {"a cancelled sale at 10:00",
         [hoje] {
             Grava(QStringLiteral("INSERT INTO agenda_serv (idVendaItem, dataHora) VALUES (102, '%1 10:00:00')")
                       .arg(hoje));
         },
         QString()},
        {"another veterinarian at 10:00",
         [hoje] {
             Grava(QStringLiteral("INSERT INTO agenda_serv (idVendaItem, dataHora) VALUES (103, '%1 10:00:00')")
                       .arg(hoje));
         },
         QString()},
        {"the next slot", [] { FrmAgendamentoTeste_Agendado("10:30:00"); }, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Grava(QStringLiteral("DELETE FROM agenda_serv"));
        c.antes();
        const int antes = Le(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")).toInt();
        TAgendaServDto a;
        TfrmAgendamento d;
        d.SetDto(&a);
        d.show();
        Preencher(d);
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Clica(&d, "BtnOk");
        if (c.pergunta.isEmpty()) {
            EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(QDialog::Accepted, d.result());
            EXPECT_EQ(antes + 1, Le(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")).toInt());
            continue;
        }
        EXPECT_EQ(QStringList{c.pergunta}, Mensagens());
        EXPECT_EQ(MsgFlags::Question, presenter->shown[0].flags & MsgFlags::Question);
        EXPECT_NE(QDialog::Accepted, d.result());
        EXPECT_EQ(0, a.IdAgenda.Value());
        EXPECT_EQ(antes, Le(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")).toInt());
        EXPECT_FALSE(TUnidadeTrabalho::Pendente(*dm->ZConnection));
        // Booked on purpose.
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        Clica(&d, "BtnOk");
        EXPECT_EQ(QStringList{c.pergunta}, Mensagens());
        EXPECT_EQ(QDialog::Accepted, d.result());
        EXPECT_GT(a.IdAgenda.Value(), 0);
        EXPECT_EQ(antes + 1, Le(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")).toInt());
    }
}

// Another workstation books the veterinarian at 10:00 and has not committed when this one saves
// the same slot: this one waits for it, then asks; answered No, one booking remains.
TEST_F(FrmAgendamentoTest, TwoWorkstationsBookingOneSlotGetOneBookingAndOneQuestion)
{
    REQUIRE_TEST_DB();
    qint64 estaSessao = 0;
    {
        QSqlQuery q(dm->ZConnection->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next());
        estaSessao = q.value(0).toLongLong();
    }
    TAgendaServDto a;
    TfrmAgendamento d;
    d.SetDto(&a);
    d.show();
    Preencher(d);

    std::promise<void> agendou;
    std::atomic<bool> terminou{false};
    std::atomic<bool> esperou{false};
    QString falhaOutra;
    std::thread outra([&] {
        bool avisado = false;
        try {
            // Qt SQL connections belong to the thread that made them.
            TConexao c;
            ConfigureTestConexao(c, PetsTeste::Schema());
            c.Connect();
            TUnidadeTrabalho u(c);
            TAgendaServDto b;
            b.DataHora.SetValue(QDateTime(QDate::currentDate(), QTime(10, 0)));
            b.IdProduto.SetValue(12);
            b.Produto.SetValue(QStringLiteral("CONSULTA GERAL"));
            b.IdVendedor.SetValue(7);
            b.Vendedor.SetValue(QStringLiteral("DRA VETERINARIA"));
            b.IdPet.SetValue(4);
            b.Pet.SetValue(QStringLiteral("TOBY"));
            b.IdCliente.SetValue(6);
            b.Cliente.SetValue(QStringLiteral("JOAO CLIENTE"));
            const TReturnBoolean r = VerificadorAgenda::Agendar(c, b, false);
            if (r.HasError || !r.Value) {
                falhaOutra = r.Mensage.isEmpty() ? QStringLiteral("not booked") : r.Mensage;
            }
            agendou.set_value();
            avisado = true;
            // The engine's status shows the wait at once (see TravaTeste.h).
            esperou = TravaTeste::AguardarSessao(c.Db(), estaSessao, [&] { return bool(terminou); });
            u.Confirmar();
        } catch (const Exception &e) {
            falhaOutra = e.message();
            if (!avisado) {
                agendou.set_value();
            }
        }
    });
    agendou.get_future().wait();
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    Clica(&d, "BtnOk");
    terminou = true;
    outra.join();
    EXPECT_TRUE(falhaOutra.isEmpty()) << falhaOutra.toStdString();
    EXPECT_TRUE(esperou) << "this workstation did not wait for the other's booking";
    EXPECT_EQ(QStringList{FrmAgendamentoTeste_Pergunta("10:00")}, Mensagens());
    EXPECT_NE(QDialog::Accepted, d.result());
    EXPECT_EQ(1, Le(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")).toInt());
    EXPECT_EQ(QStringLiteral("[4] TOBY"),
              Le(QStringLiteral("SELECT SUBSTRING_INDEX(SUBSTRING_INDEX(obs, '\r', 3), '\r', -1) FROM agenda_serv"))
                  .toString());
}

} // namespace Teste_uFrmAgendamento
