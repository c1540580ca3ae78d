// The sale store told a value its table cannot hold before the server is asked: a 10 MB
// observation, a 99,999,999,999-unit item, a price or a total past its DECIMAL column's digits,
// each refused with a message of the program's own in Portuguese (never the server's "Data too
// long" or "Out of range"), nothing written; the largest values that fit are stored as given.
#include "ScriptedPresenter.h"
#include "VendaTeste.h"
#include "core/Exception.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "sales/uBloVenda.h"

#include <functional>
#include <gtest/gtest.h>

namespace Teste_LimitesVenda {

using uDtoItensVenda::TItemVendaDto;

Currency Lv_M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

class LimitesVendaTest : public VendaTeste::Fixture
{
protected:
    void SetUp() override
    {
        VendaTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        // Committed at once: every case rolls its own sale back.
        TestDb::ExecOn(VendaTeste::Outra(),
                       QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome) VALUES (1, 1, 'P1')"));
    }
};

TEST_F(LimitesVendaTest, AValueItsColumnCannotHoldIsToldBeforeTheServerIsAsked)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TVendaDto &, TItemVendaDto &)> preparar;
        const char *mensagem; // null: stored
    };
    const Caso casos[] = {
        {"an observation of 10 MB",
         [](TVendaDto &v, TItemVendaDto &) { v.Obs = QString(10 * 1024 * 1024, QLatin1Char('x')); },
         "Venda: o texto de \"obs\" tem 10485760 bytes; o máximo é 65535.\rNada foi gravado."},
        {"an observation of 65,535 bytes fits",
         [](TVendaDto &v, TItemVendaDto &) { v.Obs = QString(65535, QLatin1Char('x')); }, nullptr},
        {"an observation of 65,535 bytes in two-byte letters does not",
         [](TVendaDto &v, TItemVendaDto &) { v.Obs = QString(32768, QChar(0x00E7)); },
         "Venda: o texto de \"obs\" tem 65536 bytes; o máximo é 65535.\rNada foi gravado."},
        {"99,999,999,999 units", [](TVendaDto &, TItemVendaDto &i) { i.Qtde = Lv_M("99999999999"); },
         "Item 1 - P1: o valor 99.999.999.999,000 em \"qtde\" está fora do limite aceito (de 0 a 999.999,999).\r"
         "Nada foi gravado."},
        {"999,999.999 units at 0.001 fit",
         [](TVendaDto &, TItemVendaDto &i) {
             i.Qtde = Lv_M("999999.999");
             i.ValUn = Lv_M("0.001");
         },
         nullptr},
        {"a price of 1,000,000.00", [](TVendaDto &, TItemVendaDto &i) { i.ValUn = Lv_M("1000000"); },
         "Item 1 - P1: o valor 1.000.000,000 em \"valUn\" está fora do limite aceito (de 0 a 999.999,999).\r"
         "Nada foi gravado."},
        {"a sale's subtotal past its column",
         [](TVendaDto &, TItemVendaDto &i) {
             i.Qtde = Lv_M("2");
             i.ValUn = Lv_M("999999");
         },
         "Venda: o valor 1.999.998,000 em \"subtotal\" está fora do limite aceito (de 0 a 999.999,999).\r"
         "Nada foi gravado."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ScriptedPresenter &tela = ScriptedPresenter::Install();
        TVendaBlo blo(conexao.get());
        TVendaDto &v = *blo.Registro();
        v.DtVenda = QDate(2026, 3, 2);
        v.HrVenda = QTime(10, 30);
        v.Status = svAberta;
        auto *i = new TItemVendaDto(true);
        i->IdProduto = 1;
        i->Nome = QStringLiteral("P1");
        i->Qtde = Lv_M("1");
        i->ValUn = Lv_M("10");
        i->Un = QStringLiteral("UN");
        i->Tipo = QStringLiteral("P");
        i->DtInclusao = QDate(2026, 3, 2);
        v.Itens.Add(i);
        c.preparar(v, *i);
        const TReturnBoolean r = blo.Gravar();
        if (c.mensagem) {
            EXPECT_TRUE(r.HasError);
            EXPECT_EQ(QString::fromUtf8(c.mensagem), r.Mensage);
            EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM vendas")));
        } else {
            EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
            EXPECT_EQ(QStringLiteral("1"), Texto(QStringLiteral("SELECT COUNT(*) FROM vendas")));
            EXPECT_EQ(i->Qtde.toSql(),
                      Currency::fromSql(Texto(QStringLiteral("SELECT qtde FROM itens_vendas"))).toSql());
            EXPECT_EQ(v.Obs.size(), Texto(QStringLiteral("SELECT CHAR_LENGTH(obs) FROM vendas")).toInt());
        }
        EXPECT_FALSE(r.Mensage.contains(QLatin1String("Data too long"))) << r.Mensage.left(200).toStdString();
        EXPECT_FALSE(r.Mensage.contains(QLatin1String("Out of range"))) << r.Mensage.left(200).toStdString();
        EXPECT_TRUE(tela.shown.isEmpty());
        conexao->Rollback();
    }
}

} // namespace Teste_LimitesVenda
