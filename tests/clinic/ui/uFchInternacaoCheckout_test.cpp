// A stay without a checkout shows its "Checkout" box empty, never the editor's earliest date.
#include "TelasClinicaTeste.h"
#include "clinic/ui/uFchInternacao.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"

namespace Teste_uFchInternacaoCheckout {

using DtoInternacao::TInternacaoDto;

namespace {

class UfchInternacaoCheckout_Fixture : public TelasClinicaTeste
{
protected:
    void SetUp() override
    {
        TelasClinicaTeste::SetUp();
        TfchInternacao::Hoje = [] { return QDate(2026, 3, 31); };
    }
    void TearDown() override
    {
        TfchInternacao::Hoje = nullptr;
        TelasClinicaTeste::TearDown();
    }
};

TEST_F(UfchInternacaoCheckout_Fixture, ANewStayShowsNoCheckoutDate)
{
    REQUIRE_TEST_DB();
    ClinicaTeste::Grava(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')"));
    TObjLst<TInternacaoDto> lista(true, true);
    TfchInternacao *f = Abrir<TfchInternacao>();
    ASSERT_NE(nullptr, f);
    f->Execute(&lista, new TInternacaoDto);
    EXPECT_TRUE(f->edtCheckout->text().trimmed().isEmpty()) << f->edtCheckout->text().toStdString();
    EXPECT_FALSE(f->edtCheckout->text().contains(QLatin1String("1752")));
    // Concluded, the checkout takes a date that shows as such.
    f->cbStatus->setCurrentIndex(int(DtoInternacao::TStatus::Concluida));
    EXPECT_TRUE(f->edtCheckout->text().contains(QLatin1Char('/'))) << f->edtCheckout->text().toStdString();
}

} // namespace

} // namespace Teste_uFchInternacaoCheckout
