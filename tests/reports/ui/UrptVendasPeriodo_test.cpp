// The sales in a period under offscreen, opened from its menu item: the right "Selecionar
// Vendedor" off (the operator held to his linked seller, or "TODOS" without one) and on; the
// supervised figures behind the discount-release password (right, wrong and cancelled, the items
// not even read while refused); the items, plan, instalments and commission of a sale with
// "Detalhamento", cancelled items listed and counted. Figures computed here from the rows written.
#include "../RelatoriosVendasTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/USenhaHash.h"
#include "reports/ui/UrptVendasPeriodo.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace Teste_UrptVendasPeriodo {

class RptVendasPeriodoTest : public RelatoriosTeste::TelaMenu
{
protected:
    static void SetUpTestSuite()
    {
        TelaMenu::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("UPDATE produtos SET pImpVenda = 10 WHERE idProduto = 301"));
        Segunda(QStringLiteral("INSERT INTO plano_vendas (idPlanoVenda, nome, entradaMin, codTipoPgEnt, codTipoPgPar) "
                               "VALUES (2, '30 DIAS', 0, '01', '01')"));
        Segunda(QStringLiteral(
            "INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, idVendedor, idCliente, idPlanoVenda, subtotal, "
            "vDesconto, pDesconto, vTotal, comissao, vEntrada, qtdeParcelas, vParcela) VALUES "
            "(960, 'F', CURDATE(), '15:00:00', 51, 72, 2, 102, 2, 1.96, 100, 5, 20, 2, 40)"));
        Segunda(QStringLiteral(
            "INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, qtde, valUn, vDesconto, vTotal, cancelado, "
            "vAquisicao, custoUn) VALUES (960, 1, 301, 'RACAO', 2, 50, 1, 99, 'N', 20, 5), "
            "(960, 2, 303, 'FARINHA', 1, 3, 0, 3, 'S', 1, 0)"));
        Segunda(QStringLiteral("INSERT INTO setores (idSetor, nome) VALUES (1, 'VENDAS')"));
        QSqlQuery q(Outra());
        q.prepare(
            QStringLiteral("INSERT INTO acesso_operadores (idOperador, nomeExibicao, login, senha, operadorMaster, "
                           "tipo, status) VALUES (?, ?, ?, ?, ?, 'U', 0)"));
        const struct
        {
            int id;
            const char *login;
            int master;
        } operadores[] = {{7, "CHEFE", 1}, {8, "COMUM", 0}};
        for (const auto &o : operadores) {
            q.addBindValue(o.id);
            q.addBindValue(QString::fromLatin1(o.login));
            q.addBindValue(QString::fromLatin1(o.login));
            q.addBindValue(HashSenha(QStringLiteral("Senha#Teste-91")));
            q.addBindValue(o.master);
            ASSERT_TRUE(q.exec());
        }
        Segunda(QStringLiteral("INSERT INTO setores_por_operador (idOperador, idSetor, idPessoa) VALUES (8, 1, 50)"));
    }
    void TearDown() override
    {
        SetUserControlAtual(nullptr);
        uc.reset();
        IdOperadorLogado.clear();
        TelaMenu::TearDown();
    }
    // Logs one of the operators in as the main window's user control.
    void Entrar(const char *login)
    {
        uc = std::make_unique<TUserControl>(*dm->ZConnection);
        ASSERT_EQ(uc->Login(QString::fromLatin1(login), QStringLiteral("Senha#Teste-91")), TResultadoLogin::Ok);
        SetUserControlAtual(uc.get());
        IdOperadorLogado = QString::number(uc->IdOperador());
    }
    static QString Rs(const Currency &c) { return QStringLiteral("R$ ") + c.toBrazilian(2, true); }

    std::unique_ptr<TUserControl> uc;
};

TEST_F(RptVendasPeriodoTest, WithoutTheRightTheOperatorIsHeldToHisSeller)
{
    Entrar("COMUM");
    auto *rpt = Abrir<TrptVendasPeriodo>("VendasnoPeriodo1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->windowTitle(), QStringLiteral("Vendas no Período"));
    EXPECT_FALSE(rpt->btnVendedor->isEnabled());
    EXPECT_EQ(rpt->edtPessoas->text(), QStringLiteral("VENDEDOR UM"));
    EXPECT_EQ(rpt->IdVendedor, 50);
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(Linha(texto, QStringLiteral("Vendedor:")), QStringLiteral("Vendedor: VENDEDOR UM"));
    EXPECT_TRUE(texto.contains(QStringLiteral("900 ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("902 ")));
    EXPECT_FALSE(texto.contains(QStringLiteral("901 ")));
    EXPECT_FALSE(texto.contains(QStringLiteral("960 ")));
    EXPECT_TRUE(Linha(texto, QStringLiteral("Total de Vendas:"))
                    .startsWith(QStringLiteral("Total de Vendas: ") + Rs(Currency(64 + 180))));
}

TEST_F(RptVendasPeriodoTest, WithoutTheRightAndWithoutALinkedSellerAllSales)
{
    IdOperadorLogado = QStringLiteral("9");
    auto *rpt = Abrir<TrptVendasPeriodo>("VendasnoPeriodo1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_FALSE(rpt->btnVendedor->isEnabled());
    EXPECT_EQ(rpt->edtPessoas->text(), QStringLiteral("TODOS"));
    const QString texto = Imprimir(*rpt);
    EXPECT_EQ(Linha(texto, QStringLiteral("Vendedor:")), QStringLiteral("Vendedor: Todos"));
    EXPECT_TRUE(Linha(texto, QStringLiteral("Total de Vendas:"))
                    .startsWith(QStringLiteral("Total de Vendas: ") + Rs(Currency(64 + 60 + 180 + 100))));
}

TEST_F(RptVendasPeriodoTest, WithTheRightAnySellerAndTheSupervisedFigures)
{
    Entrar("CHEFE");
    auto *rpt = Abrir<TrptVendasPeriodo>("VendasnoPeriodo1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_TRUE(rpt->btnVendedor->isEnabled());
    EXPECT_EQ(rpt->edtPessoas->text(), QStringLiteral("TODOS"));
    escolha = QStringLiteral("51");
    rpt->btnVendedor->click();
    EXPECT_EQ(rpt->IdVendedor, 51);
    const QString dois = Imprimir(*rpt);
    EXPECT_TRUE(dois.contains(QStringLiteral("901 ")));
    EXPECT_TRUE(dois.contains(QStringLiteral("960 ")));
    EXPECT_FALSE(dois.contains(QStringLiteral("900 ")));
    escolha = QStringLiteral("72");
    rpt->btnCliente->click();
    EXPECT_EQ(rpt->edtCliente->text(), QStringLiteral("CLIENTE C"));

    SetCfgText(*dm->ZConnection, Cfg::InfoGeral_SenhaDesconto, QStringLiteral("4321"));
    // Wrong, then cancelled: unchecked, the prompt's message shown, the items never read.
    for (const bool cancelar : {false, true}) {
        presenter->passwords.clear();
        if (!cancelar) {
            presenter->passwords = {QStringLiteral("0000")};
        }
        rpt->cbMarkup->click();
        EXPECT_FALSE(rpt->cbMarkup->isChecked());
        EXPECT_EQ(presenter->lastText(), QStringLiteral("Senha errada."));
    }
    const QString fechado = Imprimir(*rpt);
    EXPECT_EQ(rpt->ItensLidos, 0);
    EXPECT_FALSE(fechado.contains(QStringLiteral("Custo Total")));

    // Right: the figures of sale 960 (the cancelled item counts).
    presenter->passwords = {QStringLiteral("4321")};
    rpt->cbMarkup->click();
    ASSERT_TRUE(rpt->cbMarkup->isChecked());
    const Currency custo = Currency(2 * 20) + Currency(1 * 1);
    const Currency lucro = Currency(2 * (50 - 20 - 5 - 5) - 1) + Currency(1 * (3 - 1));
    const Currency empresa(2 * 5);
    const QString resumo = Imprimir(*rpt);
    EXPECT_EQ(rpt->ItensLidos, 1);
    EXPECT_EQ(Linha(resumo, QStringLiteral("Custo Empresa:")),
              QStringLiteral("Custo Total: ") + Rs(custo) + QStringLiteral(" Lucro Real: ") + Rs(lucro - Currency(2)) +
                  QStringLiteral(" Custo Empresa: ") + Rs(empresa));
    EXPECT_FALSE(resumo.contains(QStringLiteral("Custo Emp:")));
    EXPECT_FALSE(resumo.contains(QStringLiteral("Comissão: 5,00%")));

    rpt->cbDetalhamento->setChecked(true);
    const QString detalhe = Imprimir(*rpt);
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(Linha(detalhe, QStringLiteral("72 - CLIENTE C")),
              QStringLiteral("960 ") + hoje + QStringLiteral(" 72 - CLIENTE C R$ 100,00 R$ 2,00 1,96 3333"));
    EXPECT_EQ(Linha(detalhe, QStringLiteral("Sub. Total")),
              QStringLiteral("Item Produto UN Qtde Val. Unit Desconto Sub. Total"));
    EXPECT_EQ(Linha(detalhe, QStringLiteral("RACAO")), QStringLiteral("1 RACAO KG 2,000 R$ 50,000 R$ 1,00 R$ 99,00"));
    EXPECT_EQ(Linha(detalhe, QStringLiteral("FARINHA")), QStringLiteral("2 FARINHA KG 1,000 R$ 3,000 R$ 0,00 R$ 3,00"));
    EXPECT_EQ(Linha(detalhe, QStringLiteral("P. Vendas:")),
              QStringLiteral("P. Vendas: 30 DIAS Entrada: R$ 20,00 Parcelamento: 02 X 40,00 Valor Total: R$ 100,00 "
                             "Desc. p/ Itens: R$ 1,00 Vendedor: VENDEDOR DOIS"));
    EXPECT_EQ(Linha(detalhe, QStringLiteral("Comissão: 5,00%")),
              QStringLiteral("Comissão: 5,00% 5,00$ Custo Total: ") + Rs(custo) + QStringLiteral(" Lucro Real: ") +
                  Rs(lucro - Currency(2)) + QStringLiteral(" Custo Emp: ") + Rs(empresa));

    // Unchecking asks nothing and hides the figures again.
    const qsizetype pedidos = presenter->shown.size();
    rpt->cbMarkup->click();
    EXPECT_EQ(presenter->shown.size(), pedidos);
    EXPECT_FALSE(Imprimir(*rpt).contains(QStringLiteral("Custo Total")));
}

} // namespace Teste_UrptVendasPeriodo
