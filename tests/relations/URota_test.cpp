// A route's places on the private server: the lowest free place, adding all after the last,
// removing leaving a gap, "Subir" and "Descer" renumbering first, no route refused, and a route in
// use counted.
#include "EntregaTeste.h"
#include "core/Exception.h"
#include "relations/URota.h"

#include <gtest/gtest.h>

namespace Teste_URota {

namespace {

class RotaTest : public EntregaFixture
{
protected:
    QString sufixo() const override { return QStringLiteral("_rota"); }
    void SetUp() override
    {
        EntregaFixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM pessoas"));
        Exec(QStringLiteral("DELETE FROM rotas"));
        Exec(QStringLiteral("INSERT INTO rotas (idRota, nome) VALUES (1, 'NORTE'), (2, 'SUL')"));
        for (int id = 11; id <= 16; ++id) {
            Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (%1, 'C%1', 'S')").arg(id));
        }
        conexao->Commit();
    }
    // Customers placed in route 1: "id:place" pairs.
    void Colocar(const QList<QPair<int, int>> &lugares)
    {
        for (const auto &[id, ordem] : lugares) {
            Exec(QStringLiteral("UPDATE pessoas SET idRota = 1, ordem = %2 WHERE idPessoa = %1").arg(id).arg(ordem));
        }
        conexao->Commit();
    }
    QStringList Rota(int idRota = 1)
    {
        return Linhas(QStringLiteral("SELECT CONCAT(idPessoa, ':', COALESCE(ordem, '-')) FROM pessoas "
                                     "WHERE idRota = %1 ORDER BY ordem IS NULL, ordem, idPessoa")
                          .arg(idRota));
    }
};

TEST_F(RotaTest, AddingTakesTheLowestFreePlace)
{
    struct Case
    {
        const char *nome;
        QList<QPair<int, int>> antes;
        int lugar;
    };
    const Case cases[] = {
        {"empty route", {}, 1},
        {"after a run", {{11, 1}, {12, 2}, {13, 3}}, 4},
        {"into the gap", {{11, 1}, {12, 2}, {13, 4}}, 3},
        {"before the first", {{11, 2}, {12, 3}}, 1},
        {"a customer without a place", {{11, 1}, {12, 0}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Exec(QStringLiteral("UPDATE pessoas SET idRota = NULL, ordem = NULL"));
        Colocar(c.antes);
        Exec(QStringLiteral("UPDATE pessoas SET ordem = NULL WHERE ordem = 0"));
        conexao->Commit();
        TRota r(*conexao, 1);
        EXPECT_EQ(r.Adicionar(16), c.lugar);
        EXPECT_EQ(Linhas(QStringLiteral("SELECT ordem FROM pessoas WHERE idPessoa = 16 AND idRota = 1")),
                  QStringList{QString::number(c.lugar)});
    }
}

TEST_F(RotaTest, AddingAllContinuesAfterTheLast)
{
    Colocar({{11, 1}, {12, 2}, {13, 4}});
    TRota r(*conexao, 1);
    EXPECT_EQ(r.Adicionar(14), 3);
    r.AdicionarTodos({16, 15});
    EXPECT_EQ(Rota(), (QStringList{"11:1", "12:2", "14:3", "13:4", "16:5", "15:6"}));
}

TEST_F(RotaTest, RemovingLeavesAGapAndUpAndDownRenumberFirst)
{
    Colocar({{11, 1}, {12, 2}, {13, 3}});
    TRota r(*conexao, 1);
    r.Remover(12);
    EXPECT_EQ(Rota(), (QStringList{"11:1", "13:3"}));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CONCAT(COALESCE(idRota, '-'), COALESCE(ordem, '-')) FROM pessoas "
                                    "WHERE idPessoa = 12")),
              QStringList{"--"});
    // After the gap: 13 goes to the first place and no two customers share one.
    EXPECT_EQ(r.Subir(13), 1);
    EXPECT_EQ(Rota(), (QStringList{"13:1", "11:2"}));
    EXPECT_EQ(r.Subir(13), 1);
    EXPECT_EQ(Rota(), (QStringList{"13:1", "11:2"}));
    EXPECT_EQ(r.Descer(13), 2);
    EXPECT_EQ(Rota(), (QStringList{"11:1", "13:2"}));
    EXPECT_EQ(r.Descer(13), 2);
    EXPECT_EQ(Rota(), (QStringList{"11:1", "13:2"}));
    Colocar({{14, 7}, {15, 7}});
    EXPECT_EQ(r.Descer(11), 2);
    EXPECT_EQ(Rota(), (QStringList{"13:1", "11:2", "14:3", "15:4"}));
    r.RemoverTodos();
    EXPECT_TRUE(Rota().isEmpty());
}

TEST_F(RotaTest, NoRouteChosenIsRefused)
{
    for (const qint64 id : {qint64(-1), qint64(0), qint64(99)}) {
        TRota r(*conexao, id);
        try {
            r.Adicionar(11);
            ADD_FAILURE() << id;
        } catch (const Exception &ex) {
            EXPECT_EQ(ex.message(), QStringLiteral("Selecione uma rota."));
        }
        EXPECT_THROW(r.AdicionarTodos({11, 12}), Exception);
    }
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE idRota IS NOT NULL OR ordem IS NOT NULL")),
              QStringList{"0"});
    EXPECT_EQ(TRota::ChaveDoTexto(QStringLiteral("[12] NORTE")), 12);
    EXPECT_EQ(TRota::ChaveDoTexto(QStringLiteral("NORTE")), -1);
    EXPECT_EQ(TRota::ChaveDoTexto(QString()), -1);
}

// The customers' list showed 12 and 13 on no route; another workstation has since put 12 on
// route 2: adding him (alone or with others) to route 1 is refused naming his route, and he
// stays where the other put him.
TEST_F(RotaTest, ACustomerPlacedOnAnotherRouteMeanwhileIsNotTakenOffIt)
{
    // What the other workstation committed.
    Exec(QStringLiteral("UPDATE pessoas SET idRota = 2, ordem = 1 WHERE idPessoa = 12"));
    conexao->Commit();
    TRota r(*conexao, 1);
    const QString recusa =
        QStringLiteral("O cliente 12 - C12 já está na rota 2 - SUL (colocado por outra estação) e não foi adicionado a esta.");
    try {
        r.Adicionar(12);
        ADD_FAILURE() << "added";
    } catch (const Exception &ex) {
        EXPECT_EQ(ex.message(), recusa);
    }
    try {
        r.AdicionarTodos({13, 12});
        ADD_FAILURE() << "added";
    } catch (const Exception &ex) {
        EXPECT_EQ(ex.message(), recusa);
    }
    conexao->Commit();
    EXPECT_TRUE(Rota().isEmpty());
    EXPECT_EQ(Rota(2), QStringList{"12:1"});
    // A customer of this route itself, or of none, is placed as before.
    EXPECT_EQ(r.Adicionar(13), 1);
    EXPECT_EQ(r.Adicionar(13), 1);
}

TEST_F(RotaTest, ARouteInUseIsCounted)
{
    EXPECT_EQ(TRota::Clientes(*conexao, 1), 0);
    Colocar({{11, 1}});
    EXPECT_EQ(TRota::Clientes(*conexao, 1), 1);
    EXPECT_EQ(TRota::Clientes(*conexao, 2), 0);
}

} // namespace

} // namespace Teste_URota
