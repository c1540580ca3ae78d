// The customers-by-classification window under offscreen, opened from its menu item: every
// customer by classification (highest first) with the accountant, the birthdays of a month
// with the birth date in the third column and the address lines, a classification chosen in
// the search dialog and "Limpar", read back from the PDF; the empty result's warning; and a
// database error wrapped with the window's caption.
#include "../RelatoriosVendasTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "reports/ui/UrptClienteClassificacao.h"

#include <QCheckBox>
#include <QLineEdit>

namespace Teste_UrptClienteClassificacao {

class RptClienteClassificacaoTest : public RelatoriosTeste::TelaMenu
{
};

TEST_F(RptClienteClassificacaoTest, TheCustomersByClassificationAndTheBirthdaysOfAMonth)
{
    auto *rpt = Abrir<TrptClienteClassificacao>("ClienteporClassificacao1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->windowTitle(), QStringLiteral("Relatório de Clientes por Classificação"));
    ASSERT_EQ(rpt->cbContador->Items().size(), 2);
    EXPECT_EQ(rpt->cbContador->Items()[0], QStringLiteral("- Nenhum"));
    EXPECT_EQ(TComboBoxEx2::CodeOf(rpt->cbContador->Items()[1]).toString(), QStringLiteral("80"));
    EXPECT_FALSE(rpt->cbMes->isEnabled());
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    // (the headings' font joins "fi" into one glyph)
    EXPECT_TRUE(
        Linha(texto, QStringLiteral("Cliente ")).endsWith(QStringLiteral("Contador/Credenciado Tel Cidade Cel")));
    EXPECT_EQ(Linha(texto, QStringLiteral("70 - ")),
              QStringLiteral("70 - CLIENTE A OURO CONTADOR X 1111 CIDADE UM - SP 9999"));
    EXPECT_EQ(Linha(texto, QStringLiteral("71 - ")), QStringLiteral("71 - CLIENTE B PRATA 2222 CIDADE DOIS - RJ 8888"));
    EXPECT_EQ(Linha(texto, QStringLiteral("72 - ")), QStringLiteral("72 - CLIENTE C 3333 CIDADE UM - SP"));
    EXPECT_LT(texto.indexOf(QStringLiteral("71 - ")), texto.indexOf(QStringLiteral("70 - ")));
    EXPECT_LT(texto.indexOf(QStringLiteral("70 - ")), texto.indexOf(QStringLiteral("72 - ")));
    EXPECT_FALSE(texto.contains(QStringLiteral("VENDEDOR")));
    EXPECT_EQ(Linha(texto, QStringLiteral("Quantidade:")), QStringLiteral("Quantidade: 3"));
    // Three rows starting grey: the next print starts white.
    EXPECT_FALSE(rpt->gZebrado);

    // March's birthdays by day, the birth date in the third column, the addresses under the rows.
    rpt->chkAniversario->setChecked(true);
    EXPECT_TRUE(rpt->cbMes->isEnabled());
    rpt->cbMes->SetItemIndex(2);
    rpt->chkEndereco->setChecked(true);
    const QString marco = Imprimir(*rpt);
    EXPECT_TRUE(Linha(marco, QStringLiteral("Cliente ")).endsWith(QStringLiteral("ção Dt. Nascimento Tel Cidade Cel")));
    EXPECT_EQ(Linha(marco, QStringLiteral("70 - ")),
              QStringLiteral("70 - CLIENTE A OURO 15/03/1990 1111 CIDADE UM - SP 9999"));
    EXPECT_LT(marco.indexOf(QStringLiteral("71 - ")), marco.indexOf(QStringLiteral("70 - ")));
    EXPECT_FALSE(marco.contains(QStringLiteral("CLIENTE C")));
    EXPECT_EQ(Linha(marco, QStringLiteral("RUA A")), QStringLiteral("Endereço: RUA A, 10, CENTRO"));
    EXPECT_EQ(Linha(marco, QStringLiteral("Quantidade:")), QStringLiteral("Quantidade: 2"));

    // One classification, then "Limpar" and only the monthly customers.
    rpt->chkAniversario->setChecked(false);
    escolha = QStringLiteral("1");
    rpt->btnClassificacao->click();
    EXPECT_EQ(rpt->edtClassificacao->text(), QStringLiteral("OURO"));
    EXPECT_FALSE(rpt->chkComClassificacao->isEnabled());
    const QString ouro = Imprimir(*rpt);
    EXPECT_TRUE(ouro.contains(QStringLiteral("CLIENTE A")));
    EXPECT_FALSE(ouro.contains(QStringLiteral("CLIENTE B")));
    rpt->btnLimpar->click();
    EXPECT_TRUE(rpt->chkComClassificacao->isEnabled());
    EXPECT_EQ(rpt->edtCidade->text(), QStringLiteral("Todas"));
    EXPECT_EQ(rpt->edtUF->text(), QStringLiteral("****"));
    rpt->chkComClassificacao->setChecked(true);
    rpt->chkMensalistas->setChecked(true);
    const QString mensal = Imprimir(*rpt);
    EXPECT_EQ(Linha(mensal, QStringLiteral("Quantidade:")), QStringLiteral("Quantidade: 1"));

    // A city chosen in its dialog with no monthly customer: nothing to show.
    escolha = QStringLiteral("RJ");
    rpt->btnCidade->click();
    EXPECT_EQ(rpt->edtCidade->text(), QStringLiteral("CIDADE DOIS"));
    EXPECT_TRUE(Imprimir(*rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

TEST_F(RptClienteClassificacaoTest, ADatabaseErrorIsShownWrappedWithTheCaption)
{
    auto *rpt = Abrir<TrptClienteClassificacao>("ClienteporClassificacao1");
    ASSERT_NE(rpt, nullptr);
    dm->ZConnection->Rollback();
    Segunda(QStringLiteral("RENAME TABLE classificacao TO classificacao_fora"));
    const QString texto = Imprimir(*rpt);
    Segunda(QStringLiteral("RENAME TABLE classificacao_fora TO classificacao"));
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_TRUE(presenter->lastText().startsWith(
        QStringLiteral("Erro ao Imprimir Relatório Relatório de Clientes por Classificação.\r")))
        << presenter->lastText().toStdString();
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("classificacao")));
}

} // namespace Teste_UrptClienteClassificacao
