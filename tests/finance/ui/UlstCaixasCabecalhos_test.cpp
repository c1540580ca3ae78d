// The registers list's column headers: every shown column carries a caption, none the bare name of
// its column ("codBanco", "layout").
#include "CadastrosCaixaTeste.h"
#include "ImpressaoQt.h"
#include "finance/ui/UlstCaixas.h"

#include <QHeaderView>
#include <QTableView>

namespace Teste_UlstCaixasCabecalhos {

using namespace FinanceiroTeste;

namespace {

class CaixasCabecalhosTest : public CadastrosFixture
{
};

} // namespace

TEST_F(CaixasCabecalhosTest, EveryShownColumnHasACaption)
{
    auto *l = AbrirRelatorio<TlstCaixas>();
    ASSERT_NE(nullptr, l);
    auto *grade = l->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(nullptr, grade);
    QStringList cabecalhos;
    for (int c = 0; c < grade->model()->columnCount(); ++c) {
        if (!grade->isColumnHidden(c)) {
            cabecalhos << grade->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
    }
    // The captions of the record form (and of the city search for the city code).
    EXPECT_EQ(cabecalhos.join(QLatin1Char('|')),
              QStringLiteral("ID|Tipo|Descrição|Banco|Layout|Agência|Conta|Cód. Cedente|Convênio|Carteira|Modalidade|"
                             "Aceite|Custo|OBS|Cedente|CNPJ|Cod. Cidade|UF|Cidade|Bairro|Logradouro|Número"));
}

} // namespace Teste_UlstCaixasCabecalhos
