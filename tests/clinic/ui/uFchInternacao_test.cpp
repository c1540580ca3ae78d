// The hospitalisation record under offscreen: the checks before saving in their order with the
// focus on the editor to mend, under a fixed clock; a stay opened without a list (as the pet's
// history opens it) is read-only with no "Salvar".
#include "TelasClinicaTeste.h"
#include "clinic/ui/uFchInternacao.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditNumericEx.h"

#include <QPushButton>
#include <memory>

using DtoInternacao::TInternacaoDto;

namespace {

const QDate FchInternacaoTeste_Hoje(2026, 3, 31);

} // namespace

class FchInternacaoTest : public TelasClinicaTeste
{
protected:
    void SetUp() override
    {
        TelasClinicaTeste::SetUp();
        TfchInternacao::Hoje = [] { return FchInternacaoTeste_Hoje; };
    }
    void TearDown() override
    {
        TfchInternacao::Hoje = nullptr;
        TelasClinicaTeste::TearDown();
    }
    static QPushButton *Botao(QWidget *f, const char *nome) { return f->findChild<QPushButton *>(QLatin1String(nome)); }
    static QString Foco(QWidget *f) { return f->focusWidget() ? f->focusWidget()->objectName() : QString(); }
};

TEST_F(FchInternacaoTest, TheChecksBeforeSavingInOrderWithTheirFocus)
{
    REQUIRE_TEST_DB();
    ClinicaTeste::Grava(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')"));
    TObjLst<TInternacaoDto> lista(true, true);
    TfchInternacao *f = Abrir<TfchInternacao>();
    ASSERT_NE(nullptr, f);
    f->Execute(&lista, new TInternacaoDto);
    EXPECT_EQ(1, f->cbStatus->currentIndex()) << "a new stay is pending";
    EXPECT_EQ(700.0, f->edtValorCalcao->Value());
    struct Caso
    {
        int status;
        const char *cliente;
        const char *pet;
        const char *diaria;
        const char *leito;
        QDateTime checkin;
        QDateTime checkout;
        double calcao;
        const char *mensagem;
        const char *foco;
    };
    const QDateTime hoje(FchInternacaoTeste_Hoje, QTime(10, 0));
    const QDateTime fim = hoje.addDays(2);
    const Caso casos[] = {
        {0, "[20] A", "[1] R", "[4] D", "[1] L", hoje, fim, 700, "Selecione um status da consulta", "cbStatus"},
        {1, "A", "[1] R", "[4] D", "[1] L", hoje, fim, 700, "Selecione um cliente.", "edtCliente"},
        {1, "[20] A", "[0] ", "[4] D", "[1] L", hoje, fim, 700, "Selecione um pet.", "edtPet"},
        {1, "[20] A", "[1] R", "", "[1] L", hoje, fim, 700, "Selecione um tipo de diária de internação.", "edtDiaria"},
        {1, "[20] A", "[1] R", "[4] D", "L", hoje, fim, 700, "Selecione um leito.", "edtLeito"},
        {1, "[20] A", "[1] R", "[4] D", "[1] L", QDateTime(QDate(2025, 3, 30), QTime(23, 0)), fim, 700,
         "A data do checkin deve ser maior que 31/03/2025 00:00:00", "edtCheckin"},
        {1, "[20] A", "[1] R", "[4] D", "[1] L", QDateTime(QDate(2028, 3, 31), QTime(0, 1)), fim, 700,
         "A data do checkin da deve ser menor que 31/03/2028 00:00:00", "edtCheckin"},
        {2, "[20] A", "[1] R", "[4] D", "[1] L", hoje, hoje, 700, "O chackout deve ser posterior ao checkin",
         "edtCheckout"},
        {2, "[20] A", "[1] R", "[4] D", "[1] L", hoje, QDateTime(QDate(2028, 4, 1), QTime(0, 0)), 700,
         "A data do checkout da deve ser menor que 31/03/2028 00:00:00", "edtCheckout"},
        {1, "[20] A", "[1] R", "[4] D", "[1] L", hoje, fim, 0, "Informe o valor do calção.", "edtValorCalcao"},
        {2, "[20] A", "[1] R", "[4] D", "[1] L", hoje, fim, 700, nullptr, nullptr},
        {1, "[20] A", "[1] R", "[4] D", "[1] L", hoje, fim, 700, nullptr, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem ? c.mensagem : "ok");
        f->cbStatus->SetItemIndex(c.status);
        f->edtCliente->setText(QLatin1String(c.cliente));
        f->edtPet->setText(QLatin1String(c.pet));
        f->edtDiaria->setText(QLatin1String(c.diaria));
        f->edtLeito->setText(QLatin1String(c.leito));
        f->edtCheckin->setDateTime(c.checkin);
        f->edtCheckout->setDateTime(c.checkout);
        f->edtValorCalcao->SetValue(c.calcao);
        Botao(f, "BtnOk")->setFocus();
        const TReturnBoolean r = f->ValidarInternacao();
        if (!c.mensagem) {
            EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
            continue;
        }
        EXPECT_TRUE(r.HasError);
        EXPECT_EQ(QString::fromUtf8(c.mensagem).toStdString(), r.Mensage.toStdString());
        EXPECT_EQ(QLatin1String(c.foco), Foco(f));
    }
}

TEST_F(FchInternacaoTest, OpenedWithoutAListItIsReadOnlyWithoutSalvar)
{
    REQUIRE_TEST_DB();
    auto *d = new TInternacaoDto;
    d->IdCliente.SetValue(20);
    d->Cliente.SetValue(QStringLiteral("ANA"));
    d->Status.SetValue(DtoInternacao::TStatus::Pendente);
    d->DataHora.SetValue(QDateTime::currentDateTime());
    TfchInternacao *f = Abrir<TfchInternacao>();
    ASSERT_NE(nullptr, f);
    f->Execute(nullptr, d);
    EXPECT_TRUE(Botao(f, "BtnOk")->isHidden());
    for (TButtonEditEx *e : {f->edtCliente, f->edtPet, f->edtDiaria, f->edtLeito}) {
        EXPECT_FALSE(e->Button()->isEnabled()) << e->objectName().toStdString();
    }
    for (const char *b : {"btnExamesAdd", "btnExamesEdit", "btnExamesDelete", "btnReceituarioAdd", "btnAplicacoesAdd",
                          "btnAcompanhamentoAdd"}) {
        EXPECT_FALSE(Botao(f, b)->isEnabled()) << b;
    }
    EXPECT_FALSE(f->edtCheckin->isEnabled());
    EXPECT_EQ(QStringLiteral("[20] ANA"), f->edtCliente->text());
}
