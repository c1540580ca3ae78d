// The service document against the test server: ISS, PIS and COFINS of the service items, the
// header total without the referral value, saving twice, a document already sent left alone,
// items stored without RPS numbers, loading and cancelling, and nothing left after the rollback.
#include "FiscalTeste.h"
#include "core/Exception.h"
#include "fiscal/uBloServico.h"
#include "fiscal/uDtoServico.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"

#include <gtest/gtest.h>

namespace Teste_uBloServico {

namespace {

using uDtoItensVenda::TItemVendaDto;

Currency M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

class ServicoBloTest : public FiscalTeste::Fixture
{
protected:
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, codServico, idCnae, pSN, "
                            "cstPIS, pPIS, cstCOFINS, pCOFINS) VALUES "
                            "(1, 1, 'BANHO', '0501', 9609, 5, '07', 1.65, '07', 7.6),"
                            "(2, 1, 'TOSA', '0502', 9609, 2, '01', 1.65, '01', 7.6),"
                            "(3, 1, 'RACAO', NULL, NULL, 0, '01', 0, '01', 0)"));
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo, bairro, logradouro, numero) VALUES "
                            "(10, 'MARIA', 'F', 'CENTRO', 'RUA A', '10')"));
        venda.Cliente = std::make_unique<TPessoaDto>(conexao.get());
        venda.Cliente->SetIdpessoa(10);
        venda.IdVenda = 500;
        venda.Obs = QStringLiteral("OBS DA VENDA");
    }

    TItemVendaDto *Item(qint64 produto, const char *tipo, const char *qtde, const char *valUn)
    {
        auto *i = new TItemVendaDto(true);
        i->IdProduto = produto;
        i->Tipo = QLatin1String(tipo);
        i->Qtde = M(qtde);
        i->ValUn = M(valUn);
        i->IdItem = venda.Itens.Count() + 1;
        venda.Itens.Add(i);
        return i;
    }

    TVendaDto venda;
};

TEST_F(ServicoBloTest, TheDocumentOfTheSaleServices)
{
    Item(1, "S", "2", "10");
    Item(3, "P", "1", "99");                                   // goods go to the fiscal movement
    Item(2, "S", "1", "100")->Cancelado = QStringLiteral("S"); // cancelled: left out
    Item(2, "S", "1", "10")->VComissao3 = M("3");
    TServicoBlo blo(conexao.get());
    const TReturnBoolean r = blo.SetVenda(&venda);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const TServico &s = *blo.Registro();
    EXPECT_EQ(500, s.IdVenda);
    EXPECT_EQ(QStringLiteral("S"), s.ModoServ);
    EXPECT_EQ(QStringLiteral("A"), s.StatusRps);
    EXPECT_EQ(QDate::currentDate(), s.DtEmissao);
    EXPECT_EQ(10, s.IdPessoa);
    EXPECT_EQ(QStringLiteral("RUA A"), s.Logradouro);
    EXPECT_EQ(QStringLiteral("OBS DA VENDA"), s.Obs);
    ASSERT_EQ(2, s.Itens.Count());

    const TServicoItemDto &banho = *s.Itens[0];
    EXPECT_EQ(M("20"), banho.VSubTotal);
    EXPECT_EQ(M("20"), banho.BcISS);
    EXPECT_EQ(M("5"), banho.AliquotaISS);
    EXPECT_EQ(M("1"), banho.VISS);
    EXPECT_EQ(QStringLiteral("0501"), banho.CodigoISS);
    EXPECT_EQ(QStringLiteral("9609"), banho.Atividade);
    // PIS CST 07 takes no base, but the rate and value are written.
    EXPECT_EQ(QStringLiteral("07"), banho.CstPIS);
    EXPECT_EQ(Currency(), banho.BcPIS);
    EXPECT_EQ(M("1.65"), banho.PPIS);
    EXPECT_EQ(M("0.33"), banho.VPIS);
    EXPECT_EQ(Currency(), banho.BcCOFINS);
    EXPECT_EQ(M("1.52"), banho.VCOFINS);

    const TServicoItemDto &tosa = *s.Itens[1];
    EXPECT_EQ(4, tosa.IdItem);
    EXPECT_EQ(M("13"), tosa.VSubTotal); // with the referral value
    EXPECT_EQ(M("10"), tosa.BcPIS);     // CST 01 takes the base (quantity x price)
    EXPECT_EQ(M("0.26"), tosa.VISS);
    // The header total is quantity x price, without the referral value.
    EXPECT_EQ(M("30"), s.VTotal);

    blo.CalcularTotais();
    EXPECT_EQ(M("30"), s.VTotal);
}

TEST_F(ServicoBloTest, SavingTwiceAndCancelling)
{
    Item(1, "S", "2", "10");
    TServicoBlo blo(conexao.get());
    ASSERT_FALSE(blo.SetVenda(&venda).HasError);
    TReturnBoolean r = blo.Gravar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const int primeiro = blo.Registro()->IdServico;
    ASSERT_GT(primeiro, 0);
    EXPECT_EQ(QStringLiteral("20.00"), Texto(QStringLiteral("SELECT vTotal FROM servicos WHERE idServico = %1").arg(primeiro)));
    // The exchange numbers only items whose RPS number is NULL.
    EXPECT_EQ(QStringLiteral("<null>"),
              Texto(QStringLiteral("SELECT numRps FROM servicos_itens WHERE idServico = %1").arg(primeiro)));
    EXPECT_EQ(QStringLiteral("<null>"),
              Texto(QStringLiteral("SELECT numNfse FROM servicos_itens WHERE idServico = %1").arg(primeiro)));
    EXPECT_EQ(QStringLiteral("1.00"), Texto(QStringLiteral("SELECT vISS FROM servicos_itens WHERE idServico = %1").arg(primeiro)));

    // Finalised again: the first document turns "C", a new one in "A".
    ASSERT_FALSE(blo.SetVenda(&venda).HasError);
    r = blo.Gravar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const int segundo = blo.Registro()->IdServico;
    EXPECT_NE(primeiro, segundo);
    EXPECT_EQ(QStringLiteral("C"), Texto(QStringLiteral("SELECT statusRps FROM servicos WHERE idServico = %1").arg(primeiro)));
    EXPECT_EQ(QStringLiteral("A"), Texto(QStringLiteral("SELECT statusRps FROM servicos WHERE idServico = %1").arg(segundo)));

    // Loaded back with its items.
    TServicoBlo leitor(conexao.get());
    const TServico *s = leitor.Select(segundo);
    ASSERT_TRUE(s);
    EXPECT_EQ(segundo, s->IdServico);
    EXPECT_EQ(500, s->IdVenda);
    EXPECT_EQ(M("20"), s->VTotal);
    ASSERT_EQ(1, s->Itens.Count());
    EXPECT_EQ(M("1"), s->Itens[0]->VISS);
    EXPECT_EQ(0, s->Itens[0]->NumRps);
    EXPECT_EQ(0, leitor.Select(99999)->IdServico);
    EXPECT_THROW(leitor.Select(-1), EParamError);

    // Cancelling marks "C"; a document never stored does nothing.
    leitor.Select(segundo);
    leitor.Cancelar();
    EXPECT_EQ(QStringLiteral("C"), Texto(QStringLiteral("SELECT statusRps FROM servicos WHERE idServico = %1").arg(segundo)));
    TServicoBlo vazio(conexao.get());
    vazio.Cancelar();

    // Nothing committed.
    conexao->Rollback();
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM servicos")));
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM servicos_itens")));
}

TEST_F(ServicoBloTest, ADocumentAlreadySentIsLeftAlone)
{
    Item(1, "S", "1", "10");
    TServicoBlo blo(conexao.get());
    ASSERT_FALSE(blo.SetVenda(&venda).HasError);
    ASSERT_FALSE(blo.Gravar().HasError);
    const int id = blo.Registro()->IdServico;
    Exec(QStringLiteral("UPDATE servicos SET statusRps = 'E' WHERE idServico = %1").arg(id)); // the exchange sent it

    // Finalising the sale again reports it and writes nothing.
    ASSERT_FALSE(blo.SetVenda(&venda).HasError);
    const TReturnBoolean r = blo.Gravar();
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("TServicoBlo: O Serviço %1 não foi cancelada pois já foi Emitido.").arg(id), r.Mensage);
    EXPECT_EQ(QStringLiteral("1"), Texto(QStringLiteral("SELECT COUNT(*) FROM servicos WHERE idVenda = 500")));
    EXPECT_EQ(QStringLiteral("E"), Texto(QStringLiteral("SELECT statusRps FROM servicos WHERE idServico = %1").arg(id)));

    // Cancelling it says so too and leaves it as the municipality has it.
    TServicoBlo leitor(conexao.get());
    leitor.Select(id);
    Exec(QStringLiteral("UPDATE servicos SET statusRps = 'R' WHERE idServico = %1").arg(id));
    EXPECT_THROW(leitor.Cancelar(), Exception);
    EXPECT_EQ(QStringLiteral("R"), Texto(QStringLiteral("SELECT statusRps FROM servicos WHERE idServico = %1").arg(id)));
}

TEST_F(ServicoBloTest, FailuresAndArguments)
{
    EXPECT_THROW(TServicoBlo(nullptr), EParamError);
    TServicoBlo blo(conexao.get());
    EXPECT_THROW(blo.SetVenda(nullptr), EParamError);
    EXPECT_EQ(QStringLiteral("Informe a venda"), blo.AddItem(nullptr).Mensage);
    Item(1, "S", "0", "10"); // quantity 0: the calculator refuses it
    EXPECT_THROW(blo.SetVenda(&venda), EParamError);
    EXPECT_EQ(0, blo.Registro()->Itens.Count());
    // A database error comes back with the class name in front.
    auto item = std::make_unique<TServicoItemDto>();
    item->IdProduto = 999; // no such product
    item->Qtde = M("1");
    blo.Registro()->Itens.Add(item.release());
    const TReturnBoolean r = blo.Gravar();
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("TServicoBlo: "))) << r.Mensage.toStdString();
}

} // namespace

} // namespace Teste_uBloServico
