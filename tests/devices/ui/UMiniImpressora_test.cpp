// The printer tab of the settings screen offers the receipt-printer drivers' own lists: the
// makers, the baud rates and the data bits (the tab lives below the drivers and keeps copies).
#include "devices/UMiniImpressora.h"
#include "shell/ui/UfraConfigImpressora.h"

#include <gtest/gtest.h>

namespace Teste_UMiniImpressora {

TEST(UMiniImpressoraUi, ThePrinterTabOffersTheDriversLists)
{
    EXPECT_EQ(ConfigDispositivos::ModelosImpressora(), AMiniImpressora::GetModeloImpressoras());
    EXPECT_EQ(ConfigDispositivos::Bauds(), AMiniImpressora::GetBaud());
    EXPECT_EQ(ConfigDispositivos::DataBits(), AMiniImpressora::GetData());
}

} // namespace Teste_UMiniImpressora
