// The session report window under offscreen: the session search fills the field, an empty field
// is refused, and the 70-column report of the chosen session goes to an A4 page (written to PDF
// and read back with pdftotext) under the company header. And the withdrawal form from the menu.
#include "CaixaTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/UDataSet.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "devices/ui/UfrmSangria.h"
#include "devices/ui/UrptFechamentoCaixa.h"

#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace Teste_UrptFechamentoCaixa {

using namespace CaixaTeste;

namespace {

class UrptFechamentoCaixaTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Empresa = TEmpresa();
        Empresa.RazaoSocial = QStringLiteral("Pet Feliz Ltda");
        Empresa.Cidade = QStringLiteral("Campinas");
        Empresa.UF = QStringLiteral("SP");
        SetReportPreviewHook([this](TReport &r, QWidget *, bool) {
            pdf = home->filePath(QStringLiteral("fechamento.pdf"));
            r.ExportPDF(pdf);
            paginas = r.PageCount();
        });
    }
    void TearDown() override
    {
        SetReportPreviewHook(nullptr);
        TrptFechamentoCaixa::ExecutarBusca = nullptr;
        Fixture::TearDown();
    }
    static QString Texto(const QString &arquivo)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed";
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString pdf;
    int paginas = 0;
};

TEST_F(UrptFechamentoCaixaTest, BuscaEImpressaoEmPdf)
{
    Sessao(1, 1, Dia(7), Dia(7, 30), 1);
    const int id = Sessao(1, 2, Dia(8), Dia(18), 2);
    Lanca(1, Dia(9), "C", "321.00", "01", "VEN");
    Con()->Commit();
    TrptFechamentoCaixa rpt;
    rpt.show();
    EXPECT_EQ(rpt.windowTitle(), QStringLiteral("Fechamento do Caixa"));
    rpt.BtnPrintClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informe a abertura do caixa."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Fechamento do Caixa"));
    EXPECT_TRUE(pdf.isEmpty());
    // The search lists the newest opening first; OK takes the current row.
    TrptFechamentoCaixa::ExecutarBusca = [](TlstAuxiliar &busca) {
        EXPECT_EQ(busca.zrqAuxiliar->RecordCount(), 2);
        busca.zrqAuxiliar->First();
        EXPECT_EQ(busca.zrqAuxiliar->FieldByName(QStringLiteral("Abertura"))->AsString(),
                  QStringLiteral("10/03/26 08:00:00 Joao Pereira da Silva"));
        EXPECT_EQ(busca.zrqAuxiliar->FieldByName(QStringLiteral("Fechamento"))->AsString(),
                  QStringLiteral("10/03/26 18:00:00 Joao Pereira da Silva"));
        return int(QDialog::Accepted);
    };
    rpt.btnBuscarCaixa->click();
    EXPECT_EQ(rpt.edtCaixa->text(), QStringLiteral("[%1] CAIXA BALCAO").arg(id));
    rpt.BtnPrintClick();
    ASSERT_FALSE(pdf.isEmpty());
    // The memo of report lines stretches over the pages.
    EXPECT_EQ(paginas, 2);
    EXPECT_EQ(rpt.Linhas(), cc->ImprimirCaixa(id, TSistemaOrigem::soTodos, TControleCaixa::TTipoImpressao::tiA4));
    const QString texto = Texto(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Fechamento do Caixa")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Pet Feliz Ltda")));
    EXPECT_TRUE(texto.contains(QStringLiteral("MOVIMENTAÇÃO DO CAIXA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Operador: 2 - joao")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Vendedores.:")));
    EXPECT_TRUE(texto.contains(QStringLiteral("01 DINHEIRO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("R$ 321,00")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 1 de 2")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 2 de 2")));
    EXPECT_TRUE(texto.contains(TControleCaixa::Rodape()));
}

TEST_F(UrptFechamentoCaixaTest, SangriaDoMenu)
{
    Sessao(1, 1, Dia(8));
    Sessao(2, 3, Dia(8));
    Lanca(1, Dia(9), "C", "100.00", "01", "VEN");
    Lanca(1, Dia(9), "C", "7.50", "03", "VEN");
    Con()->Commit();
    agora = Dia(12);
    TfrmSangria f(*Con());
    f.Caixa = 1;
    f.IdOperador = 1;
    f.Login = QStringLiteral("maria");
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Sangria"));
    EXPECT_TRUE(f.cbTipoSangria->isEnabled());
    EXPECT_EQ(f.cbTipoSangria->itemText(0), QStringLiteral("- Todos"));
    EXPECT_EQ(f.cbTipoSangria->currentText(), QStringLiteral("[01]  DINHEIRO"));
    EXPECT_TRUE(f.edtValor->isEnabled());
    EXPECT_EQ(f.edtValor->text(), QStringLiteral("100,00"));
    f.cbTipoSangria->setCurrentIndex(0);
    EXPECT_FALSE(f.edtValor->isEnabled());
    EXPECT_EQ(f.edtValor->text(), QStringLiteral("107,50"));
    f.cbTipoSangria->setCurrentIndex(1);
    f.edtValor->setText(QStringLiteral("30,00"));
    f.BtnOk->click();
    EXPECT_EQ(f.result(), mrSangriaParcial);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    // Committed by the form.
    Con()->Rollback();
    EXPECT_EQ(cc->LimiteSangriaDespesa(QStringLiteral("01"), 1), Moeda("70,00"));
}

} // namespace

} // namespace Teste_UrptFechamentoCaixa
