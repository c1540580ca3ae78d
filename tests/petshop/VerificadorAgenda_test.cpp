// The schedule's one check of a professional's time on the real tables: half-hour slots compared,
// bookings without sale item counted for the professional their lines name, cancelled ones
// freeing their slot, and two workstations booking one professional's slot at once, each on its
// own connection, served one after the other under the professional's lock.
#include "PetsTeste.h"
#include "TravaTeste.h"
#include "core/Exception.h"
#include "core/UUnidadeTrabalho.h"
#include "petshop/Dto.AgendaServ.h"
#include "petshop/VerificadorAgenda.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <thread>

namespace Teste_VerificadorAgenda {

using DtoItensVendas::TStatus;
using PetsTeste::Grava;
using PetsTeste::Le;
using PetsTeste::Pessoa;

namespace {

const QDate VerificadorAgendaTeste_Dia(2030, 3, 6);

// A booking without sale item of professional 7 for pet 3 of customer 5.
void VerificadorAgendaTeste_Preencher(TAgendaServDto &a, const QTime &hora, int funcionario = 7)
{
    a.DataHora.SetValue(QDateTime(VerificadorAgendaTeste_Dia, hora));
    a.IdProduto.SetValue(12);
    a.Produto.SetValue(QStringLiteral("CONSULTA"));
    a.IdVendedor.SetValue(funcionario);
    a.Vendedor.SetValue(QStringLiteral("FUNCIONARIO %1").arg(funcionario));
    a.IdPet.SetValue(3);
    a.Pet.SetValue(QStringLiteral("REX"));
    a.IdCliente.SetValue(5);
    a.Cliente.SetValue(QStringLiteral("MARIA"));
}

// What one workstation's booking came to.
struct VerificadorAgendaTeste_Resultado
{
    bool gravado = false;
    qint32 idAgenda = 0;
    QList<qint32> conflitos;
    QString erro;
};

// One workstation books on a connection of its own (made in the calling thread): its unit, the
// booking, and its commit once `antesDeConfirmar` returns. Its session id goes to `sessao` once
// connected; with `largada` it starts when every workstation has arrived there.
VerificadorAgendaTeste_Resultado VerificadorAgendaTeste_Agendar(const QTime &hora,
                                                                const std::function<void()> &antesDeConfirmar = {},
                                                                std::promise<qint64> *sessao = nullptr,
                                                                std::latch *largada = nullptr)
{
    VerificadorAgendaTeste_Resultado r;
    try {
        TConexao c;
        ConfigureTestConexao(c, PetsTeste::Schema());
        c.Connect();
        if (sessao) {
            QSqlQuery q(c.Db());
            sessao->set_value(q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong()
                                                                                           : 0);
            sessao = nullptr;
        }
        if (largada) {
            largada->arrive_and_wait();
        }
        TUnidadeTrabalho u(c);
        TAgendaServDto a;
        VerificadorAgendaTeste_Preencher(a, hora);
        QList<VerificadorAgenda::TConflito> conflitos;
        const TReturnBoolean g = VerificadorAgenda::Agendar(c, a, false, &conflitos);
        if (g.HasError) {
            r.erro = g.Mensage;
            return r;
        }
        for (const VerificadorAgenda::TConflito &x : conflitos) {
            r.conflitos << x.IdAgenda;
        }
        r.gravado = g.Value;
        r.idAgenda = a.IdAgenda.Value();
        if (antesDeConfirmar) {
            antesDeConfirmar();
        }
        if (g.Value) {
            u.Confirmar();
        } else {
            u.Desfazer();
        }
    } catch (const Exception &e) {
        r.erro = e.message();
    }
    if (sessao) {
        sessao->set_value(0);
    }
    return r;
}

} // namespace

class VerificadorAgendaTest : public PetsTeste::Fixture
{
protected:
    void prepare() override
    {
        PetsTeste::Fixture::prepare();
        Pessoa(5, QStringLiteral("MARIA"));
        Pessoa(7, QStringLiteral("FUNCIONARIO 7"));
        Pessoa(8, QStringLiteral("FUNCIONARIO 8"));
        PetsTeste::Pet(3, QStringLiteral("REX"));
        Grava(QStringLiteral("INSERT INTO produtos (idProduto, nome, tipoProd) VALUES (12, 'CONSULTA', 3)"));
    }
    static int Agendamentos() { return Le(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")).toInt(); }
};

// A booking at a time that is not a slot, a cancelled one and one of another professional: only
// what overlaps the new booking's half hour for the same professional is in its way.
TEST_F(VerificadorAgendaTest, OnlyOverlappingLiveAppointmentsOfTheProfessionalCollide)
{
    Grava(QStringLiteral("INSERT INTO vendas (idVenda, tipo, status, idCliente) VALUES (1, 'PET', 'A', 5), "
                         "(2, 'PET', 'C', 5)"));
    Grava(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, idVendedor, status, "
                         "idPet) VALUES (101, 1, 1, 12, 7, %1, 3), (102, 1, 2, 12, 7, %2, 3), "
                         "(103, 2, 1, 12, 7, %1, 3)")
              .arg(int(TStatus::Pendente))
              .arg(int(TStatus::Cancelada)));
    // 08:00 of item 101, 09:00 of a cancelled item, 10:00 of a cancelled sale, 11:00 of another
    // professional, all of professional 7 but the last.
    Grava(QStringLiteral("INSERT INTO agenda_serv (idAgenda, idVendaItem, dataHora) VALUES "
                         "(1, 101, '2030-03-06 08:00:00'), (2, 102, '2030-03-06 09:00:00'), "
                         "(3, 103, '2030-03-06 10:00:00')"));
    Grava(QStringLiteral("INSERT INTO agenda_serv (idAgenda, dataHora, obs) VALUES (4, '2030-03-06 11:00:00', "
                         "'[12]  CONSULTA\\r[8] FUNCIONARIO 8\\r[3] REX\\r[5] MARIA\\r')"));
    struct Case
    {
        const char *nome;
        QTime hora;
        QList<qint32> conflitos;
    };
    const Case cases[] = {
        {"08:15 against 08:00", QTime(8, 15), {1}},
        {"07:45 against 08:00", QTime(7, 45), {1}},
        {"08:30 after 08:00", QTime(8, 30), {}},
        {"a cancelled item frees 09:00", QTime(9, 0), {}},
        {"a cancelled sale frees 10:00", QTime(10, 0), {}},
        {"another professional at 11:00", QTime(11, 0), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TAgendaServDto a;
        VerificadorAgendaTeste_Preencher(a, c.hora);
        QList<VerificadorAgenda::TConflito> conflitos;
        TUnidadeTrabalho u(*conexao);
        const TReturnBoolean r = VerificadorAgenda::Agendar(*conexao, a, false, &conflitos);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        QList<qint32> ids;
        for (const VerificadorAgenda::TConflito &x : conflitos) {
            ids << x.IdAgenda;
        }
        EXPECT_EQ(c.conflitos, ids);
        EXPECT_EQ(c.conflitos.isEmpty(), r.Value);
        EXPECT_EQ(c.conflitos.isEmpty(), a.IdAgenda.Value() > 0) << "written only when free";
        u.Desfazer();
    }
    // Booked on purpose: written despite the collision.
    TAgendaServDto a;
    VerificadorAgendaTeste_Preencher(a, QTime(8, 0));
    TUnidadeTrabalho u(*conexao);
    const TReturnBoolean r = VerificadorAgenda::Agendar(*conexao, a, true);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    EXPECT_GT(a.IdAgenda.Value(), 0);
    // A booking saved again does not collide with itself, but with item 101 still.
    const QList<VerificadorAgenda::TConflito> proprios =
        VerificadorAgenda::Conflitos(*conexao, a.DataHora.Value(), 7, 0, a.IdAgenda.Value());
    ASSERT_EQ(1, proprios.size());
    EXPECT_EQ(1, proprios.first().IdAgenda);
    EXPECT_EQ(QStringLiteral("agendamento [1] de 06/03/2030 08:00 (CONSULTA, REX)"),
              VerificadorAgenda::Descrever(proprios.first()));
}

// One workstation has booked 08:00 and not committed yet when another books 08:15 with the same
// professional: the second waits for the first's lock, then sees its booking and writes nothing.
TEST_F(VerificadorAgendaTest, ASecondWorkstationWaitsForTheFirstsBooking)
{
    TUnidadeTrabalho u(*conexao);
    TAgendaServDto a;
    VerificadorAgendaTeste_Preencher(a, QTime(8, 0));
    const TReturnBoolean r = VerificadorAgenda::Agendar(*conexao, a, false);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_TRUE(r.Value);

    std::promise<qint64> sessao;
    std::atomic<bool> terminou{false};
    VerificadorAgendaTeste_Resultado segunda;
    std::thread outra([&] {
        segunda = VerificadorAgendaTeste_Agendar(QTime(8, 15), {}, &sessao);
        terminou = true;
    });
    const qint64 idSessao = sessao.get_future().get();
    // The engine's status shows the wait at once (see TravaTeste.h).
    const bool esperou = TravaTeste::AguardarSessao(PetsTeste::Outra(), idSessao, [&] { return bool(terminou); });
    EXPECT_TRUE(esperou) << "the second booking did not wait for the professional";
    EXPECT_TRUE(u.Confirmar());
    outra.join();
    EXPECT_TRUE(segunda.erro.isEmpty()) << segunda.erro.toStdString();
    EXPECT_FALSE(segunda.gravado);
    EXPECT_EQ(QList<qint32>{a.IdAgenda.Value()}, segunda.conflitos);
    EXPECT_EQ(1, Agendamentos());
}

// Two workstations released together on one slot: one booking, one collision, whichever wins.
TEST_F(VerificadorAgendaTest, TwoWorkstationsAtOnceGetOneBooking)
{
    std::latch largada(2);
    VerificadorAgendaTeste_Resultado r[2];
    std::thread estacoes[2];
    for (int i = 0; i < 2; ++i) {
        estacoes[i] = std::thread([&, i] {
            r[i] = VerificadorAgendaTeste_Agendar(i == 0 ? QTime(8, 0) : QTime(8, 15), {}, nullptr, &largada);
        });
    }
    for (std::thread &t : estacoes) {
        t.join();
    }
    for (const VerificadorAgendaTeste_Resultado &x : r) {
        EXPECT_TRUE(x.erro.isEmpty()) << x.erro.toStdString();
    }
    ASSERT_NE(r[0].gravado, r[1].gravado);
    const VerificadorAgendaTeste_Resultado &ganhou = r[0].gravado ? r[0] : r[1];
    const VerificadorAgendaTeste_Resultado &perdeu = r[0].gravado ? r[1] : r[0];
    EXPECT_EQ(QList<qint32>{ganhou.idAgenda}, perdeu.conflitos);
    EXPECT_EQ(1, Agendamentos());
}

} // namespace Teste_VerificadorAgenda
