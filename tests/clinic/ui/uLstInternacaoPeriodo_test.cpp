// The board's period filter: without a date kind the "Dh. Inicio" and "Dh. Fim" editors are
// hidden together with their captions, and shown with them again for a period.
#include "TelasClinicaTeste.h"
#include "clinic/ui/uLstInternacao.h"
#include "core/ui/ComboBoxEx2.h"

#include <QLabel>

namespace Teste_uLstInternacaoPeriodo {

using namespace ClinicaTeste;

namespace {

class UlstInternacaoPeriodo_Fixture : public TelasClinicaTeste
{
protected:
    void TearDown() override
    {
        TlstInternacao::Agora = nullptr;
        TelasClinicaTeste::TearDown();
    }
};

TEST_F(UlstInternacaoPeriodo_Fixture, TheDateCaptionsAreHiddenWithTheirEditors)
{
    REQUIRE_TEST_DB();
    TlstInternacao *l = Abrir<TlstInternacao>();
    ASSERT_NE(nullptr, l);
    ASSERT_GT(l->cbTipoData->count(), 1);
    for (const int indice : {0, 1, 0}) {
        SCOPED_TRACE(indice);
        l->cbTipoData->setCurrentIndex(indice);
        l->cbTipoDataPropertiesChange();
        const bool periodo = indice > 0;
        for (const char *nome : {"edtDhInicio", "edtDhFim"}) {
            SCOPED_TRACE(nome);
            auto *editor = l->findChild<QWidget *>(QLatin1String(nome));
            auto *rotulo = l->findChild<QLabel *>(QStringLiteral("lbl") + QLatin1String(nome));
            ASSERT_NE(nullptr, editor);
            ASSERT_NE(nullptr, rotulo);
            EXPECT_EQ(editor->isVisibleTo(l), periodo);
            EXPECT_EQ(rotulo->isVisibleTo(l), periodo);
        }
    }
}

} // namespace

} // namespace Teste_uLstInternacaoPeriodo
