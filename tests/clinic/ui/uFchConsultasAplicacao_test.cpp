// The dose application dialog: the status list, the checks in their order with their focus, the
// 12-month limits under a fixed clock, the copy into the application, the link to a prescription
// of the same medicine, the locks of a linked application, and an untouched object after Cancelar.
#include "ConsultasDialogoTeste.h"
#include "clinic/Blo.Aplicacoes.h"
#include "clinic/ui/uFchConsultasAplicacao.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditNumericEx.h"

#include <QPushButton>

namespace Teste_uFchConsultasAplicacao {

using namespace ClinicaTeste;
using BloAplicacoes::TAplicacoesBlo;
using DtoAplicacoes::TAplicacoesDto;
using DtoAplicacoes::TStatus;
using DtoReceituarioPet::TReceituarioPetDto;

namespace {

const QDateTime ConsultasAplicacaoTeste_Agora(QDate(2024, 2, 29), QTime(15, 40));

} // namespace

class ConsultasAplicacaoTest : public ConsultasDialogoTeste
{
protected:
    void SetUp() override
    {
        ConsultasDialogoTeste::SetUp();
        TfchConsultasAplicacao::Agora = [] { return ConsultasAplicacaoTeste_Agora; };
    }

    // A new application as the consultation record presets it, ready to be saved.
    static void Preparar(TAplicacoesDto &a)
    {
        a.idResponsavel.SetValue(int(Responsavel));
        a.Responsavel.SetValue(QStringLiteral("JOSE AUXILIAR"));
        a.IdProduto.SetValue(qint64(ProdAplicacao));
        a.Nome.SetValue(QStringLiteral("ANTIBIOTICO"));
        a.IdPet.SetValue(int(PetRex));
        a.DataHora.SetValue(QDateTime(QDate(2024, 2, 29), QTime(10, 0)));
        a.Status.SetValue(TStatus::Pendente);
        a.Dosagem.SetValue(1);
    }

    static TReceituarioPetDto *Prescricao(TObjLst<TReceituarioPetDto> &lista, int id, qint64 produto, int prescritor,
                                          const QString &nome, int dosagem, double valor)
    {
        auto *r = new TReceituarioPetDto;
        r->IdReceituarioPet.SetValue(id);
        r->IdProduto.SetValue(produto);
        r->IdPrescritor.SetValue(prescritor);
        r->Prescritor.SetValue(nome);
        r->Dosagem.SetValue(dosagem);
        r->ValUn.SetValue(Currency::fromDouble(valor));
        lista.Add(r);
        return r;
    }
};

TEST_F(ConsultasAplicacaoTest, ChecksComeInOrderEachInAnInformationBoxOnItsControl)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *responsavel;
        const char *produto;
        int status;
        QDateTime dataHora;
        const char *quantidade;
        const char *mensagem;
        const char *foco;
    };
    const QDateTime valida(QDate(2024, 2, 29), QTime(10, 0));
    const Caso casos[] = {
        {"[0] ", "[6] ANTIBIOTICO", 1, valida, "2", "Selecione um responsável.", "edtResponsavel"},
        {"JOSE", "[6] ANTIBIOTICO", 1, valida, "2", "Selecione um responsável.", "edtResponsavel"},
        {"[21] JOSE", "[0] ", 1, valida, "2", "Selecione um medicamento.", "edtProduto"},
        {"[21] JOSE", "[6] ANTIBIOTICO", 0, valida, "2", "Selecione o status da aplicação.", "cbStatus"},
        {"[21] JOSE", "[6] ANTIBIOTICO", -1, valida, "2", "Selecione o status da aplicação.", "cbStatus"},
        {"[21] JOSE", "[6] ANTIBIOTICO", 2, QDateTime(QDate(2023, 1, 10), QTime(8, 0)), "2",
         "A data da plicação não pode ser inferior a data 28/02/2023", "edtDataHora"},
        {"[21] JOSE", "[6] ANTIBIOTICO", 3, QDateTime(QDate(2025, 3, 1), QTime(0, 0)), "2",
         "A data da plicação não pode ser superior a data 28/02/2025", "edtDataHora"},
        {"[21] JOSE", "[6] ANTIBIOTICO", 1, valida, "0", "A quantidade deve ser maior que zero.", "edtQuantidade"},
        {"[21] JOSE", "[6] ANTIBIOTICO", 1, valida, "-3", "A quantidade deve ser maior que zero.", "edtQuantidade"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        presenter->shown.clear();
        TAplicacoesDto aplicacao;
        auto d = Dialogo<TfchConsultasAplicacao>();
        d->SetDto(&aplicacao);
        const QString antes = Retrato(aplicacao);
        d->edtResponsavel->setText(QString::fromUtf8(c.responsavel));
        d->edtProduto->setText(QString::fromUtf8(c.produto));
        d->cbStatus->setCurrentIndex(c.status);
        d->edtDataHora->setDateTime(c.dataHora);
        d->edtQuantidade->setText(QString::fromUtf8(c.quantidade));
        d->BtnOk->click();
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->lastText());
        EXPECT_EQ(MsgFlags::Information, presenter->shown.last().flags);
        EXPECT_EQ(QStringLiteral("Ficha de aplicação"), presenter->shown.last().caption);
        EXPECT_EQ(QString::fromUtf8(c.foco), Foco(d.get()));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(antes, Retrato(aplicacao));
    }
}

TEST_F(ConsultasAplicacaoTest, TwelveMonthLimitsAreCalendarMonthsFromTodayAtMidnight)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        QDateTime agora;
        QDateTime dataHora;
        bool aceita;
    };
    const QDateTime bissexto = ConsultasAplicacaoTeste_Agora;
    const QDateTime marco(QDate(2026, 3, 31), QTime(0, 0));
    const Caso casos[] = {
        {bissexto, QDateTime(QDate(2023, 2, 28), QTime(0, 0)), false},
        {bissexto, QDateTime(QDate(2023, 2, 28), QTime(0, 1)), true},
        {bissexto, QDateTime(QDate(2025, 2, 28), QTime(0, 0)), true},
        {bissexto, QDateTime(QDate(2025, 2, 28), QTime(0, 1)), false},
        {marco, QDateTime(QDate(2025, 3, 31), QTime(0, 0)), false},
        {marco, QDateTime(QDate(2025, 3, 31), QTime(0, 1)), true},
        {marco, QDateTime(QDate(2027, 3, 31), QTime(0, 0)), true},
        {marco, QDateTime(QDate(2027, 3, 31), QTime(23, 59)), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.dataHora.toString(Qt::ISODate).toStdString());
        presenter->shown.clear();
        TfchConsultasAplicacao::Agora = [&c] { return c.agora; };
        TAplicacoesDto aplicacao;
        Preparar(aplicacao);
        auto d = Dialogo<TfchConsultasAplicacao>();
        d->SetDto(&aplicacao);
        d->edtDataHora->setDateTime(c.dataHora);
        d->BtnOk->click();
        EXPECT_EQ(c.aceita, presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        if (c.aceita) {
            EXPECT_EQ(c.dataHora, aplicacao.DataHora.Value());
        }
    }
}

TEST_F(ConsultasAplicacaoTest, SalvarCopiesThePicksAndTheEditorsInOrder)
{
    REQUIRE_TEST_DB();
    TAplicacoesDto aplicacao;
    aplicacao.IdPet.SetValue(int(PetRex));
    aplicacao.DataHora.SetValue(QDateTime(QDate(2024, 2, 29), QTime(9, 15, 30)));
    aplicacao.Status.SetValue(TStatus::Pendente);
    auto d = Dialogo<TfchConsultasAplicacao>();
    EXPECT_EQ(QStringLiteral("Ficha de aplicação"), d->windowTitle());
    EXPECT_EQ((QStringList{QStringLiteral("Sem"), QStringLiteral("Pendente"), QStringLiteral("Concluida"),
                           QStringLiteral("Cancelada")}),
              d->cbStatus->Items());
    EXPECT_FALSE(d->liValor->isVisibleTo(d.get()));
    d->SetDto(&aplicacao);
    EXPECT_EQ(QStringLiteral("[0] "), d->edtResponsavel->text());
    EXPECT_EQ(1, d->cbStatus->currentIndex());
    EXPECT_TRUE(d->liResponsavel->isEnabled());
    EXPECT_TRUE(d->liProduto->isEnabled());

    Escolhe(Responsavel);
    d->edtResponsavelPropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Funcionários"), buscaTitulo);
    EXPECT_EQ((QList<qint64>{Responsavel, Inativo}), buscaIds);
    EXPECT_EQ(QStringLiteral("edtProduto"), Foco(d.get()));
    d->edtQuantidade->setText(QStringLiteral("4"));
    Escolhe(ProdVermifugo);
    d->edtProdutoPropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("Lista de Medicamentos"), buscaTitulo);
    // Active medicines, with or without a group.
    EXPECT_EQ((QList<qint64>{ProdAplicacao, ProdVermifugo, ProdSemGrupo}), buscaIds);
    EXPECT_EQ(QStringLiteral("edtDataHora"), Foco(d.get()));
    // A new medicine: its price, and the dose asked again.
    EXPECT_DOUBLE_EQ(0, d->edtQuantidade->Value());
    EXPECT_DOUBLE_EQ(7.35, d->edtValor->Value());

    d->cbStatus->setCurrentIndex(int(TStatus::Concluida));
    d->edtQuantidade->setText(QStringLiteral("2,7"));
    d->BtnOk->click();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(TfchConsultasDialogo::ResultadoOk, d->result());
    EXPECT_EQ(qint64(ProdVermifugo), aplicacao.IdProduto.Value());
    EXPECT_EQ(QStringLiteral("VERMIFUGO"), aplicacao.Nome.Value());
    EXPECT_EQ(Responsavel, aplicacao.idResponsavel.Value());
    EXPECT_EQ(QStringLiteral("JOSE AUXILIAR"), aplicacao.Responsavel.Value());
    EXPECT_EQ(QDateTime(QDate(2024, 2, 29), QTime(9, 15, 30)), aplicacao.DataHora.Value());
    EXPECT_EQ(TStatus::Concluida, aplicacao.Status.Value());
    EXPECT_EQ(QStringLiteral("1.0000"), aplicacao.Qtde.Value().toFixed(4));
    EXPECT_EQ(QStringLiteral("2.70"), aplicacao.Dosagem.Value().toFixed(2)); // as typed, never cut
    EXPECT_EQ(QStringLiteral("7.3500"), aplicacao.ValUn.Value().toFixed(4));
    EXPECT_EQ(QStringLiteral("7.3500"), aplicacao.VSubTotal.Value().toFixed(4));
    EXPECT_EQ(QStringLiteral("7.3500"), aplicacao.VTotal.Value().toFixed(4));
    EXPECT_EQ(QStringLiteral("5.5000"), aplicacao.PComissaoVendedor.Value().toFixed(4));
    EXPECT_EQ(QStringLiteral("P"), aplicacao.Tipo.Value());
    EXPECT_TRUE(aplicacao.IdReceituarioPet.IsNull());
}

TEST_F(ConsultasAplicacaoTest, LinkAsksOncePerPrescriptionOfTheMedicineAndTheSecondSalvarSaves)
{
    REQUIRE_TEST_DB();
    TObjLst<TReceituarioPetDto> receitas;
    Prescricao(receitas, 7, ProdAplicacao, Responsavel, QStringLiteral("JOSE AUXILIAR"), 2, 12.5);
    Prescricao(receitas, 8, ProdVermifugo, Veterinario, QStringLiteral("DRA. ANA VETERINARIA"), 9, 7.35);
    Prescricao(receitas, 9, ProdAplicacao, Veterinario, QStringLiteral("DRA. ANA VETERINARIA"), 3, 12.75);
    TAplicacoesDto aplicacao;
    Preparar(aplicacao);
    auto d = Dialogo<TfchConsultasAplicacao>();
    d->SetDto(&aplicacao);
    d->ListaReceituario = &receitas;
    const QString antes = Retrato(aplicacao);

    presenter->answers = {MsgResult::No, MsgResult::Yes};
    d->BtnOk->click();
    const QString pergunta =
        QStringLiteral("Existe um prescrição para o medicamento [6] ANTIBIOTICO.\rDeseja vincular a aplicação?");
    ASSERT_EQ(3, presenter->shown.size());
    for (int i : {0, 1}) {
        EXPECT_EQ(pergunta, presenter->shown.at(i).text);
        EXPECT_EQ(MsgFlags::Question, presenter->shown.at(i).flags);
        EXPECT_EQ(QStringLiteral("Ficha de aplicação"), presenter->shown.at(i).caption);
    }
    EXPECT_EQ(QStringLiteral("A aplicação foi vinculada, por favor verifique os dados e clique novamente em salvar"),
              presenter->lastText());
    EXPECT_EQ(MsgFlags::Information, presenter->shown.last().flags);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(antes, Retrato(aplicacao));
    EXPECT_EQ(QStringLiteral("[20] DRA. ANA VETERINARIA"), d->edtResponsavel->text());
    EXPECT_DOUBLE_EQ(3, d->edtQuantidade->Value());
    EXPECT_DOUBLE_EQ(12.75, d->edtValor->Value());
    EXPECT_FALSE(d->liResponsavel->isEnabled());
    EXPECT_FALSE(d->liProduto->isEnabled());

    d->BtnOk->click();
    EXPECT_EQ(3, presenter->shown.size()) << presenter->lastText().toStdString();
    EXPECT_EQ(TfchConsultasDialogo::ResultadoOk, d->result());
    EXPECT_EQ(9, aplicacao.IdReceituarioPet.Value());
    EXPECT_EQ(Veterinario, aplicacao.idResponsavel.Value());
    EXPECT_EQ(QStringLiteral("DRA. ANA VETERINARIA"), aplicacao.Responsavel.Value());
    EXPECT_EQ(3, aplicacao.Dosagem.Value());
    EXPECT_EQ(QStringLiteral("12.7500"), aplicacao.VTotal.Value().toFixed(4));
    // No pick: commission and kind as they were.
    EXPECT_TRUE(aplicacao.PComissaoVendedor.IsNull());
    EXPECT_TRUE(aplicacao.Tipo.IsNull());
}

TEST_F(ConsultasAplicacaoTest, NoToEveryPrescriptionSavesUnlinkedOnTheFirstClick)
{
    REQUIRE_TEST_DB();
    TObjLst<TReceituarioPetDto> receitas;
    Prescricao(receitas, 7, ProdAplicacao, Responsavel, QStringLiteral("JOSE AUXILIAR"), 2, 12.5);
    Prescricao(receitas, 9, ProdAplicacao, Veterinario, QStringLiteral("DRA. ANA VETERINARIA"), 3, 12.75);
    TAplicacoesDto aplicacao;
    Preparar(aplicacao);
    auto d = Dialogo<TfchConsultasAplicacao>();
    d->SetDto(&aplicacao);
    d->ListaReceituario = &receitas;
    presenter->answers = {MsgResult::No, MsgResult::No};
    d->BtnOk->click();
    EXPECT_EQ(2, presenter->shown.size());
    EXPECT_EQ(TfchConsultasDialogo::ResultadoOk, d->result());
    EXPECT_TRUE(aplicacao.IdReceituarioPet.IsNull());
    EXPECT_EQ(Responsavel, aplicacao.idResponsavel.Value());
    EXPECT_EQ(1, aplicacao.Dosagem.Value());
}

TEST_F(ConsultasAplicacaoTest, ALinkedApplicationKeepsItsMedicineAndItsResponsibleWhenItHasOne)
{
    REQUIRE_TEST_DB();
    TAplicacoesBlo blo(dm->ZConnection);
    const TReturnObjLst<TAplicacoesDto> r = blo.SelectIdVenda(1);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(1, r.Value->Count());
    TAplicacoesDto *gravada = r.Value->First();
    auto d = Dialogo<TfchConsultasAplicacao>();
    d->SetDto(gravada);
    EXPECT_EQ(QStringLiteral("[21] JOSE AUXILIAR"), d->edtResponsavel->text());
    EXPECT_EQ(QStringLiteral("[6] ANTIBIOTICO"), d->edtProduto->text());
    EXPECT_FALSE(d->liResponsavel->isEnabled());
    EXPECT_FALSE(d->liProduto->isEnabled());
    Escolhe(ProdVermifugo);
    d->edtProdutoPropertiesButtonClick();
    d->edtResponsavelPropertiesButtonClick();
    EXPECT_EQ(0, buscas);

    TAplicacoesDto semResponsavel;
    semResponsavel.IdReceituarioPet.SetValue(int(ClinicaTeste::Receita));
    semResponsavel.IdProduto.SetValue(qint64(ProdAplicacao));
    auto d2 = Dialogo<TfchConsultasAplicacao>();
    d2->SetDto(&semResponsavel);
    EXPECT_TRUE(d2->liResponsavel->isEnabled());
    EXPECT_FALSE(d2->liProduto->isEnabled());
}

TEST_F(ConsultasAplicacaoTest, CancelAfterPicksLeavesTheApplicationAsGiven)
{
    REQUIRE_TEST_DB();
    TAplicacoesBlo blo(dm->ZConnection);
    const TReturnObjLst<TAplicacoesDto> r = blo.SelectIdVenda(1);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    TAplicacoesDto *gravada = r.Value->First();
    // Unlinked, so that both picks are open.
    gravada->IdReceituarioPet.SetIsNull();
    const QString antes = Retrato(*gravada);
    auto d = Dialogo<TfchConsultasAplicacao>();
    d->SetDto(gravada);
    Escolhe(Inativo);
    Tecla(d->edtResponsavel, Qt::Key_Return);
    EXPECT_EQ(1, buscas);
    Escolhe(ProdVermifugo);
    Tecla(d->edtProduto, Qt::Key_Enter);
    EXPECT_EQ(1, buscas);
    EXPECT_EQ(QStringLiteral("[66] VERMIFUGO"), d->edtProduto->text());
    d->cbStatus->setCurrentIndex(3);
    Tecla(d->cbStatus, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(TfchConsultasDialogo::ResultadoCancel, d->result());
    EXPECT_EQ(antes, Retrato(*gravada));
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(ConsultasAplicacaoTest, AConfirmingCallerAdjustsTheEditorsAndADoseOfZeroIsStillRefused)
{
    REQUIRE_TEST_DB();
    TAplicacoesBlo blo(dm->ZConnection);
    const TReturnObjLst<TAplicacoesDto> r = blo.SelectIdVenda(1);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    TAplicacoesDto *pendente = r.Value->First();
    TfchConsultasAplicacao::Agora = [] { return QDateTime(QDate(2024, 3, 6), QTime(8, 0)); };
    auto d = Dialogo<TfchConsultasAplicacao>();
    d->SetDto(pendente);
    // As the doses-due view confirms a dose given by the logged-in operator's person.
    d->edtResponsavel->setText(QStringLiteral("[23] LUIZ AUSENTE"));
    d->edtProduto->Button()->setEnabled(false);
    d->cbStatus->setCurrentIndex(int(TStatus::Concluida));
    d->edtDataHora->setReadOnly(true);
    d->edtQuantidade->SetReadOnlyEx(true);
    Escolhe(ProdVermifugo);
    d->edtProdutoPropertiesButtonClick();
    EXPECT_EQ(0, buscas);

    pendente->Dosagem.SetValue(0);
    d->SetDto(pendente);
    d->edtResponsavel->setText(QStringLiteral("[23] LUIZ AUSENTE"));
    d->cbStatus->setCurrentIndex(int(TStatus::Concluida));
    d->BtnOk->click();
    EXPECT_EQ(QStringLiteral("A quantidade deve ser maior que zero."), presenter->lastText());

    pendente->Dosagem.SetValue(2);
    d->SetDto(pendente);
    d->edtResponsavel->setText(QStringLiteral("[23] LUIZ AUSENTE"));
    d->cbStatus->setCurrentIndex(int(TStatus::Concluida));
    d->BtnOk->click();
    EXPECT_EQ(TfchConsultasDialogo::ResultadoOk, d->result());
    EXPECT_EQ(Inativo, pendente->idResponsavel.Value());
    EXPECT_EQ(TStatus::Concluida, pendente->Status.Value());
    EXPECT_EQ(int(ClinicaTeste::Receita), pendente->IdReceituarioPet.Value());
    EXPECT_EQ(TState::Update, pendente->State());
}

} // namespace Teste_uFchConsultasAplicacao
