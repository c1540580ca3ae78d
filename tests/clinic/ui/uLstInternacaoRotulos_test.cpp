// The captions of the base form's fields carry names of their own ("lbl" and the control's name),
// so a screen (or a test) finds the caption of "Dh. Inicio" with its date editor.
#include "TelasClinicaTeste.h"
#include "clinic/ui/uLstInternacao.h"

#include <QLabel>

namespace Teste_uLstInternacaoRotulos {

using namespace ClinicaTeste;

namespace {

class UlstInternacaoRotulos_Fixture : public TelasClinicaTeste
{
protected:
    void TearDown() override
    {
        TlstInternacao::Agora = nullptr;
        TelasClinicaTeste::TearDown();
    }
};

TEST_F(UlstInternacaoRotulos_Fixture, EachFieldCaptionIsNamedAfterItsControl)
{
    REQUIRE_TEST_DB();
    TlstInternacao *l = Abrir<TlstInternacao>();
    ASSERT_NE(nullptr, l);
    struct Case
    {
        const char *rotulo;
        const char *texto;
        const char *controle;
    };
    const Case cases[] = {{"lbledtDhInicio", "Dh. Inicio", "edtDhInicio"}, {"lbledtDhFim", "Dh. Fim", "edtDhFim"}};
    for (const Case &c : cases) {
        auto *r = l->findChild<QLabel *>(QLatin1String(c.rotulo));
        ASSERT_NE(nullptr, r) << c.rotulo;
        EXPECT_EQ(QString::fromUtf8(c.texto), r->text());
        ASSERT_NE(nullptr, r->buddy());
        EXPECT_EQ(QLatin1String(c.controle), r->buddy()->objectName());
    }
}

} // namespace

} // namespace Teste_uLstInternacaoRotulos
