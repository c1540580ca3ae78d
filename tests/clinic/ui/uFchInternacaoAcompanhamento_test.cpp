// The follow-up dialog under offscreen: a new follow-up opens with the caller's defaults and
// empty vital signs, the date limits and the responsible are checked, "Salvar" fills the
// follow-up and its vital-signs record without writing a row, the stored vital signs are shown
// and kept as the record to update, "Cancelar" changes nothing; and through the record screen's
// tab, a stay closed without saving leaves no vital-signs row.
#include "TelasClinicaTeste.h"
#include "clinic/ui/uFchInternacao.h"
#include "clinic/ui/uFchInternacaoAcompanhamento.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditNumericEx.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace Teste_uFchInternacaoAcompanhamento {

using DtoAcompanhamento::TAcompanhamentoDto;
using DtoAcompanhamento::TNivelDor;

namespace {

const QDate FchInternacaoAcompanhamentoTeste_Hoje(2026, 2, 28);

int FchInternacaoAcompanhamentoTeste_Linhas()
{
    return ClinicaTeste::Le(QStringLiteral("SELECT COUNT(*) FROM sinais_vitais")).toInt();
}

} // namespace

class FchInternacaoAcompanhamentoTest : public TelasClinicaTeste
{
protected:
    void SetUp() override
    {
        TelasClinicaTeste::SetUp();
        TfchInternacaoAcompanhamento::Hoje = [] { return FchInternacaoAcompanhamentoTeste_Hoje; };
    }
    void TearDown() override
    {
        TfchInternacaoAcompanhamento::Hoje = nullptr;
        TfchInternacao::ExecutarDialogo = nullptr;
        TelasClinicaTeste::TearDown();
    }
};

TEST_F(FchInternacaoAcompanhamentoTest, ANewFollowUpIsFilledOnSalvarAndNothingIsWritten)
{
    REQUIRE_TEST_DB();
    TAcompanhamentoDto a;
    a.IdResponsavel.SetValue(7);
    a.Responsavel.SetValue(QStringLiteral("JOAO"));
    const QDateTime quando(FchInternacaoAcompanhamentoTeste_Hoje, QTime(10, 30));
    a.DataHora.SetValue(quando);
    TfchInternacaoAcompanhamento d;
    d.fConector = dm->ZConnection;
    d.IdPet = 3;
    d.SetDto(&a);
    EXPECT_EQ(QStringLiteral("Ficha de acompanhamento"), d.windowTitle());
    EXPECT_EQ(QStringLiteral("[7] JOAO"), d.edtResponsavel->text());
    EXPECT_EQ(quando, d.edtDataHora->dateTime());
    ASSERT_EQ(5, d.cbNivelDor->count());
    EXPECT_EQ(QStringLiteral("Não_informado"), d.cbNivelDor->currentText());
    EXPECT_EQ(QStringLiteral("Intensa"), d.cbNivelDor->itemText(4));
    EXPECT_EQ(0.0, d.edtPeso->Value());
    EXPECT_EQ(0.0, d.edtPressaoSistolica->Value());

    d.edtPeso->SetValue(4.25);
    d.edtPressaoSistolica->SetValue(12);
    d.edtFreqCard->SetValue(90);
    d.cbNivelDor->SetItemIndex(3);
    d.mObservacoes->setPlainText(QStringLiteral("ALIMENTOU-SE"));
    d.BtnOk->click();
    EXPECT_EQ(TfchConsultasDialogo::ResultadoOk, d.result()) << presenter->lastText().toStdString();
    EXPECT_EQ(TNivelDor::Moderada, a.NivelDor.Value());
    EXPECT_EQ(QStringLiteral("ALIMENTOU-SE"), a.Obs.Value());
    EXPECT_EQ(QStringLiteral("JOAO"), a.Responsavel.Value());
    EXPECT_EQ(7, a.IdResponsavel.Value());
    const std::unique_ptr<DtoSinaisVitais::TSinaisVitaisDto> s = d.TakeSinaisVitais();
    ASSERT_TRUE(s);
    EXPECT_EQ(TState::Insert, s->State());
    EXPECT_EQ(3, s->IdPet.Value());
    EXPECT_EQ(quando, s->DataHora.Value());
    EXPECT_EQ(Currency::fromDouble(4.25), s->Peso.Value());
    EXPECT_EQ(Currency(12), s->PressaoSis.Value());
    EXPECT_EQ(90, s->FC.Value());
    EXPECT_EQ(0, FchInternacaoAcompanhamentoTeste_Linhas());
}

TEST_F(FchInternacaoAcompanhamentoTest, TheDateLimitsAndTheResponsibleAreChecked)
{
    REQUIRE_TEST_DB();
    TAcompanhamentoDto a;
    TfchInternacaoAcompanhamento d;
    d.fConector = dm->ZConnection;
    d.SetDto(&a);
    // 28/02/2026 back 12 months and forward 24.
    const QDateTime l1(QDate(2025, 2, 28), QTime(0, 0));
    const QDateTime l2(QDate(2028, 2, 28), QTime(0, 0));
    struct Caso
    {
        QDateTime quando;
        const char *responsavel;
        const char *mensagem;
    };
    const Caso casos[] = {
        {l1, "[7] JOAO", nullptr},
        {l1.addSecs(-1), "[7] JOAO", "A data do eve ser maior que 28/02/2025 00:00:00"},
        {l2, "[7] JOAO", nullptr},
        {l2.addSecs(1), "[7] JOAO", "A data do deve ser menor que 28/02/2028 00:00:00"},
        {l2, "[0] NINGUEM", "Selecione um responsavel"},
        {l2, "JOAO", "Selecione um responsavel"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem ? c.mensagem : "ok");
        d.edtDataHora->setDateTime(c.quando);
        d.edtResponsavel->setText(QString::fromUtf8(c.responsavel));
        const TReturnBoolean r = d.ValidarAcompanhamento();
        EXPECT_EQ(c.mensagem != nullptr, r.HasError);
        if (c.mensagem) {
            EXPECT_EQ(QString::fromUtf8(c.mensagem), r.Mensage);
        }
    }
}

// A blood pressure typed with its decimal (12,9 in cmHg) is kept as typed, not rounded to 13, and
// the edges of every sign's range are kept exactly; an impossible sign, or a diastolic above the
// systolic, is refused on Salvar with the field's message and the focus on its box, the dialog
// stays open and no row is written.
TEST_F(FchInternacaoAcompanhamentoTest, VitalSignsKeepWhatIsTypedAndImpossibleOnesAreRefused)
{
    REQUIRE_TEST_DB();
    TAcompanhamentoDto a;
    a.IdResponsavel.SetValue(7);
    a.Responsavel.SetValue(QStringLiteral("JOAO"));
    a.DataHora.SetValue(QDateTime(FchInternacaoAcompanhamentoTeste_Hoje, QTime(10, 30)));
    {
        TfchInternacaoAcompanhamento d;
        d.fConector = dm->ZConnection;
        d.IdPet = 3;
        d.SetDto(&a);
        d.edtPressaoSistolica->selectAll();
        QTest::keyClicks(d.edtPressaoSistolica, QStringLiteral("12,9"));
        d.edtPressaoDiastolica->selectAll();
        QTest::keyClicks(d.edtPressaoDiastolica, QStringLiteral("8,5"));
        EXPECT_EQ(12.9, d.edtPressaoSistolica->Value());
        d.BtnOk->click();
        EXPECT_EQ(TfchConsultasDialogo::ResultadoOk, d.result()) << presenter->lastText().toStdString();
        const std::unique_ptr<DtoSinaisVitais::TSinaisVitaisDto> s = d.TakeSinaisVitais();
        ASSERT_TRUE(s);
        EXPECT_EQ(Currency::fromSql(QStringLiteral("12.9")), s->PressaoSis.Value());
        EXPECT_EQ(Currency::fromSql(QStringLiteral("8.5")), s->PressaoDia.Value());
    }
    struct Caso
    {
        double peso, temp, fc, sis, dia;
        const char *mensagem; // none: accepted, kept as typed
        const char *foco;
    };
    const Caso casos[] = {
        {0.005, 15, 5, 4, 2, nullptr, nullptr},
        {200, 45, 1000, 300, 250, nullptr, nullptr},
        {12345, 38, 100, 12, 8, "O peso deve estar entre 0,005 e 200,000 kg (0 quando não medido).", "edtPeso"},
        {10, -2, 100, 12, 8, "A temperatura deve estar entre 15,0 e 45,0 °C (0 quando não medida).", "edtTemperatura"},
        {10, 105, 100, 12, 8, "A temperatura deve estar entre 15,0 e 45,0 °C (0 quando não medida).", "edtTemperatura"},
        {10, 38, -5, 12, 8, "A frequência cardíaca deve estar entre 5 e 1000 bpm (0 quando não medida).",
         "edtFreqCard"},
        {10, 38, 40000, 12, 8, "A frequência cardíaca deve estar entre 5 e 1000 bpm (0 quando não medida).",
         "edtFreqCard"},
        {10, 38, 100, -1, 8, "A pressão sistólica deve estar entre 4,0 e 300,0 (0 quando não medida).",
         "edtPressaoSistolica"},
        {10, 38, 100, 1000, 8, "A pressão sistólica deve estar entre 4,0 e 300,0 (0 quando não medida).",
         "edtPressaoSistolica"},
        {10, 38, 100, 12, -0.5, "A pressão diastólica deve estar entre 2,0 e 250,0 (0 quando não medida).",
         "edtPressaoDiastolica"},
        {10, 38, 100, 300, 1000, "A pressão diastólica deve estar entre 2,0 e 250,0 (0 quando não medida).",
         "edtPressaoDiastolica"},
        {10, 38, 100, 8, 12.5, "A pressão diastólica não pode ser maior que a sistólica.", "edtPressaoDiastolica"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem ? c.mensagem : "aceito");
        TfchInternacaoAcompanhamento d(janela.get());
        d.setModal(false);
        d.show();
        QApplication::setActiveWindow(&d);
        d.fConector = dm->ZConnection;
        d.IdPet = 3;
        d.SetDto(&a);
        d.edtPeso->SetValue(c.peso);
        d.edtTemperatura->SetValue(c.temp);
        d.edtFreqCard->SetValue(c.fc);
        d.edtPressaoSistolica->SetValue(c.sis);
        d.edtPressaoDiastolica->SetValue(c.dia);
        presenter->shown.clear();
        d.BtnOk->click();
        if (!c.mensagem) {
            ASSERT_EQ(TfchConsultasDialogo::ResultadoOk, d.result()) << presenter->lastText().toStdString();
            const std::unique_ptr<DtoSinaisVitais::TSinaisVitaisDto> s = d.TakeSinaisVitais();
            ASSERT_TRUE(s);
            EXPECT_EQ(Currency::fromDouble(c.peso), s->Peso.Value());
            EXPECT_EQ(Currency::fromDouble(c.temp), s->Temp.Value());
            EXPECT_EQ(qint32(c.fc), s->FC.Value());
            EXPECT_EQ(Currency::fromDouble(c.sis), s->PressaoSis.Value());
            EXPECT_EQ(Currency::fromDouble(c.dia), s->PressaoDia.Value());
            continue;
        }
        EXPECT_NE(TfchConsultasDialogo::ResultadoOk, d.result());
        EXPECT_EQ(QString::fromUtf8(c.mensagem).toStdString(), presenter->lastText().toStdString());
        EXPECT_EQ(QLatin1String(c.foco), d.focusWidget() ? d.focusWidget()->objectName() : QString());
    }
    EXPECT_EQ(0, FchInternacaoAcompanhamentoTeste_Linhas());
}

TEST_F(FchInternacaoAcompanhamentoTest, StoredVitalSignsAreShownAndCancelarChangesNothing)
{
    REQUIRE_TEST_DB();
    ClinicaTeste::Grava(QStringLiteral("INSERT INTO pets (idPet, nome) VALUES (3, 'REX')"));
    ClinicaTeste::Grava(QStringLiteral("INSERT INTO sinais_vitais (idSinalVital, idPet, dataHora, peso, temp, "
                                       "pressaoSis) VALUES (5, 3, NOW(), 3.2, 38.5, 11)"));
    TAcompanhamentoDto a;
    a.IdSinalVital.SetValue(5);
    a.IdResponsavel.SetValue(7);
    a.DataHora.SetValue(QDateTime(FchInternacaoAcompanhamentoTeste_Hoje, QTime(8, 0)));
    a.NivelDor.SetValue(TNivelDor::Intensa);
    a.MarkRecorded();
    TfchInternacaoAcompanhamento d;
    d.fConector = dm->ZConnection;
    d.IdPet = 3;
    d.SetDto(&a);
    EXPECT_EQ(3.2, d.edtPeso->Value());
    EXPECT_EQ(11.0, d.edtPressaoSistolica->Value());
    EXPECT_EQ(QStringLiteral("Intensa"), d.cbNivelDor->currentText());
    d.edtPeso->SetValue(9);
    d.cbNivelDor->SetItemIndex(1);
    d.edtResponsavel->setText(QStringLiteral("[8] OUTRO"));
    d.BtnCancel->click();
    EXPECT_EQ(TfchConsultasDialogo::ResultadoCancel, d.result());
    EXPECT_EQ(TState::Ready, a.State());
    EXPECT_EQ(TNivelDor::Intensa, a.NivelDor.Value());

    // Saved, the stored row is the one to update: no second row.
    TfchInternacaoAcompanhamento e;
    e.fConector = dm->ZConnection;
    e.IdPet = 3;
    e.SetDto(&a);
    e.edtPeso->SetValue(3.4);
    e.BtnOk->click();
    const std::unique_ptr<DtoSinaisVitais::TSinaisVitaisDto> s = e.TakeSinaisVitais();
    ASSERT_TRUE(s);
    EXPECT_EQ(5, s->IdSinalVital.Value());
    EXPECT_EQ(TState::Update, s->State());
}

TEST_F(FchInternacaoAcompanhamentoTest, TheRecordTabKeepsTheVitalSignsUntilTheStayIsSaved)
{
    REQUIRE_TEST_DB();
    TObjLst<DtoInternacao::TInternacaoDto> lista(true, true);
    TfchInternacao *f = Abrir<TfchInternacao>();
    ASSERT_NE(nullptr, f);
    f->Execute(&lista, new DtoInternacao::TInternacaoDto);
    f->edtPet->setText(QStringLiteral("[3] REX"));
    int vezes = 0;
    double pesoMostrado = -1;
    TfchInternacao::ExecutarDialogo = [&](QDialog &aDialogo) {
        auto &d = dynamic_cast<TfchInternacaoAcompanhamento &>(aDialogo);
        ++vezes;
        pesoMostrado = d.edtPeso->Value();
        d.edtResponsavel->setText(QStringLiteral("[7] JOAO"));
        d.edtPeso->SetValue(4.5 + vezes);
        d.BtnOk->click();
        return d.result();
    };
    f->tabs->setCurrentIndex(0);
    Clica(f, "btnAcompanhamentoAdd");
    ASSERT_EQ(1, f->ListaAcompanhamento()->Count()) << vezes << presenter->lastText().toStdString();
    f->gridAcompanhamento->setCurrentIndex(f->gridAcompanhamento->model()->index(0, 1));
    Clica(f, "btnAcompanhamentoEdit");
    EXPECT_EQ(2, vezes);
    EXPECT_EQ(5.5, pesoMostrado) << "the second showing keeps the first's record";
    EXPECT_EQ(0, FchInternacaoAcompanhamentoTeste_Linhas());
    f->close();
    Processar();
    dm->ZConnection->Commit();
    EXPECT_EQ(0, FchInternacaoAcompanhamentoTeste_Linhas());
}

} // namespace Teste_uFchInternacaoAcompanhamento
