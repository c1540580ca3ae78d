// A process edited in memory and written in one unit: numbers never given twice (the highest
// deleted one included), stored items changed and deleted, the creation entry once, and a unit
// undone leaving nothing on the server and the edit as it was.
#include "ProcessoInternoTeste.h"
#include "core/Exception.h"
#include "core/UUnidadeTrabalho.h"
#include "relations/ProcessoEmEdicao.h"
#include "relations/UProcessos.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace Teste_ProcessoEmEdicao {

namespace {

class ProcessoEmEdicaoTest : public ProcessoInternoFixture
{
protected:
    QString sufixo() const override { return QStringLiteral("_proc_edicao"); }
    static TItemProcessoEdicao Novo(const QString &texto, int praso)
    {
        TItemProcessoEdicao i;
        i.descricao = texto;
        i.praso = praso;
        return i;
    }
    QString Itens(qint64 id)
    {
        return Valor(QStringLiteral("SELECT GROUP_CONCAT(idItem, ':', descricao, ':', praso ORDER BY idItem) FROM "
                                    "processos_itens WHERE idProcesso = :id"),
                     id)
            .toString();
    }
};

TEST_F(ProcessoEmEdicaoTest, NumerosNuncaRepetidosEGravacaoUnica)
{
    TProcessos processos(*conexao, 1);
    TProcessoEmEdicao e;
    e.Carregar(*conexao, 0);
    const qint64 a = e.GuardarItem(Novo(QStringLiteral("A"), 2));
    e.GuardarItem(Novo(QStringLiteral("B"), 3));
    const qint64 c = e.GuardarItem(Novo(QStringLiteral("C"), 4));
    // The highest one deleted: its number is not given again.
    e.ApagarItem(c);
    qint64 d = e.GuardarItem(Novo(QStringLiteral("D"), 5));
    ASSERT_NE(nullptr, e.Item(d));
    EXPECT_EQ(e.Item(d)->idItem, 4);
    TItemProcessoEdicao mudado = *e.Item(a);
    mudado.descricao = QStringLiteral("A2");
    EXPECT_EQ(e.GuardarItem(mudado), a);
    EXPECT_EQ(e.Item(a)->idItem, 1);
    // An item deleted while its record was open is not brought back.
    TItemProcessoEdicao apagado = *e.Item(d);
    e.ApagarItem(d);
    EXPECT_EQ(e.GuardarItem(apagado), 0);
    EXPECT_EQ(e.Itens().size(), 2);
    d = e.GuardarItem(Novo(QStringLiteral("D"), 5));
    EXPECT_EQ(e.Item(d)->idItem, 5);

    TMestreProcessoEdicao mestre;
    mestre.idCriador = 1;
    mestre.idProprietario = 2;
    mestre.descricao = QStringLiteral("TAREFA");
    qint64 id = 0;
    {
        TUnidadeTrabalho u(*conexao);
        id = e.Gravar(*conexao, processos, mestre);
        u.Confirmar();
    }
    EXPECT_EQ(Itens(id), QStringLiteral("1:A2:2,2:B:3,5:D:5"));

    // Read again: a stored item changed, one deleted, one added after the highest number.
    TProcessoEmEdicao s;
    s.Carregar(*conexao, id);
    ASSERT_EQ(s.Itens().size(), 3);
    TItemProcessoEdicao b = s.Itens().at(1);
    b.praso = 9;
    s.GuardarItem(b);
    s.ApagarItem(s.Itens().at(2).chave);
    EXPECT_EQ(s.Item(s.GuardarItem(Novo(QStringLiteral("E"), 1)))->idItem, 6);
    {
        TUnidadeTrabalho u(*conexao);
        EXPECT_EQ(s.Gravar(*conexao, processos, mestre), id);
        u.Confirmar();
    }
    EXPECT_EQ(Itens(id), QStringLiteral("1:A2:2,2:B:9,6:E:1"));
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT COUNT(*) FROM processos_historico WHERE idProcesso = :id AND status = 1"), id)
            .toInt(),
        1);

    // A unit undone: nothing of a new process stays, and the edit can be written again.
    TProcessoEmEdicao n;
    n.Carregar(*conexao, 0);
    n.GuardarItem(Novo(QStringLiteral("X"), 1));
    {
        TUnidadeTrabalho u(*conexao);
        n.Gravar(*conexao, processos, mestre);
        u.Desfazer();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM processos")).toInt(), 1);
    EXPECT_EQ(n.IdProcesso(), 0);
    ASSERT_EQ(n.Itens().size(), 1);
    EXPECT_EQ(n.Itens().at(0).idProcessoItem, 0);
}

} // namespace

} // namespace Teste_ProcessoEmEdicao
