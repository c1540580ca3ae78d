// The prescription dialog: its lists, the checks in their order with the control each leaves
// the focus on, the copy into the prescription, a locked prescriber and a kept odd interval for a
// stored one, the 16-bit limit of the numeric boxes, and an untouched object after Cancelar.
#include "ConsultasDialogoTeste.h"
#include "clinic/Blo.ReceituarioPet.h"
#include "clinic/ui/uFchConsultasPrescricao.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditNumericEx.h"

#include <QLineEdit>
#include <QPushButton>
#include <iterator>

namespace Teste_uFchConsultasPrescricao {

using namespace ClinicaTeste;
using BloReceituarioPet::TReceituarioPetBlo;
using DtoReceituarioPet::TModoAdmin;
using DtoReceituarioPet::TReceituarioPetDto;

class ConsultasPrescricaoTest : public ConsultasDialogoTeste
{
protected:
    // The consultation's stored prescription (interval 8, Oral, medicine 6).
    std::shared_ptr<TObjLst<TReceituarioPetDto>> Receitas()
    {
        TReceituarioPetBlo blo(dm->ZConnection);
        const TReturnObjLst<TReceituarioPetDto> r = blo.SelectByIdVendaItem(ItemConsulta);
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        return r.Value;
    }
};

TEST_F(ConsultasPrescricaoTest, ListsHoldTheRoutesByNumberAndTheEightHours)
{
    REQUIRE_TEST_DB();
    TReceituarioPetDto receita;
    auto d = Dialogo<TfchConsultasPrescricao>();
    EXPECT_EQ(QStringLiteral("Ficha de prescrição"), d->windowTitle());
    d->SetDto(&receita);
    const QStringList vias = d->cbAdministrar->Items();
    ASSERT_EQ(13, vias.size());
    EXPECT_EQ(QStringLiteral("Sem"), vias.first());
    EXPECT_EQ(QStringLiteral("Oral"), vias.at(int(TModoAdmin::Oral)));
    EXPECT_EQ(QStringLiteral("Sublingual"), vias.last());
    EXPECT_EQ(TfchConsultasPrescricao::Intervalos(), d->cbIntervalo->Items());
    EXPECT_EQ(0, d->cbAdministrar->currentIndex());
    EXPECT_EQ(QStringLiteral("[1]"), d->cbIntervalo->currentText());
    EXPECT_TRUE(d->liPrescritor->isEnabled());
    EXPECT_EQ(QStringLiteral("[0] "), d->edtMedicamento->text());
}

TEST_F(ConsultasPrescricaoTest, ChecksComeInOrderEachInAnErrorBoxOnItsControl)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *medicamento;
        int via;
        int intervalo; // index; -1 for none
        const char *dosagem;
        const char *duracao;
        const char *mensagem;
        const char *foco;
    };
    const Caso casos[] = {
        {"[0] ", 7, 5, "2", "5", "Selectione um medicamento.", "edtMedicamento"},
        {"SEM CODIGO", 7, 5, "2", "5", "Selectione um medicamento.", "edtMedicamento"},
        {"[6] ANTIBIOTICO", 0, 5, "2", "5", "Selecione uma via de administração.", "cbAdministrar"},
        {"[6] ANTIBIOTICO", 7, -1, "2", "5", "Selecione um intervalo de aplicação.", "cbIntervalo"},
        {"[6] ANTIBIOTICO", 7, 5, "0", "5", "Informe a dosagem.", "edtDosagem"},
        {"[6] ANTIBIOTICO", 7, 5, "-1", "5", "Informe a dosagem.", "edtDosagem"},
        {"[6] ANTIBIOTICO", 7, 5, "2,555", "5", "Informe a dosagem com no máximo duas casas decimais.", "edtDosagem"},
        {"[6] ANTIBIOTICO", 7, 5, "", "5", "Informe a dosagem.", "edtDosagem"},
        {"[6] ANTIBIOTICO", 7, 5, "2", "0", "Informe a duração em dias.", "edtDuracao"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        presenter->shown.clear();
        TReceituarioPetDto receita;
        auto d = Dialogo<TfchConsultasPrescricao>();
        d->SetDto(&receita);
        const QString antes = Retrato(receita);
        d->edtMedicamento->setText(QString::fromUtf8(c.medicamento));
        d->cbAdministrar->setCurrentIndex(c.via);
        d->cbIntervalo->setCurrentIndex(c.intervalo);
        d->edtDosagem->setText(QString::fromUtf8(c.dosagem));
        d->edtDuracao->setText(QString::fromUtf8(c.duracao));
        d->BtnOk->click();
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->lastText());
        EXPECT_EQ(MsgFlags::Error, presenter->shown.last().flags);
        EXPECT_EQ(QStringLiteral("Ficha de prescrição"), presenter->shown.last().caption);
        EXPECT_EQ(QString::fromUtf8(c.foco), Foco(d.get()));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(antes, Retrato(receita));
    }
}

TEST_F(ConsultasPrescricaoTest, SalvarCopiesTheEditorsWithTheDoseAsTyped)
{
    REQUIRE_TEST_DB();
    TReceituarioPetDto receita;
    receita.DhInicio.SetValue(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
    auto d = Dialogo<TfchConsultasPrescricao>();
    d->SetDto(&receita);
    EXPECT_EQ(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)), d->edtInicioTratamento->dateTime());

    Escolhe(Veterinario);
    d->edtPrescritorPropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Funcionários"), buscaTitulo);
    // Veterinarians only.
    EXPECT_EQ((QList<qint64>{Veterinario, Inativo}), buscaIds);
    EXPECT_EQ(QStringLiteral("edtMedicamento"), Foco(d.get()));
    Escolhe(ProdVermifugo);
    d->edtMedicamentoPropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Medicamentos"), buscaTitulo);
    // Active medicines of a group.
    EXPECT_EQ((QList<qint64>{ProdAplicacao, ProdVermifugo}), buscaIds);
    EXPECT_EQ(QStringLiteral("[66] VERMIFUGO"), d->edtMedicamento->text());

    d->cbAdministrar->setCurrentIndex(int(TModoAdmin::Subcutanea));
    d->cbIntervalo->setCurrentIndex(6);
    Digita(d.get(), "edtDosagem", QStringLiteral("2,5"));
    Digita(d.get(), "edtDuracao", QStringLiteral("7"));
    d->edtInicioTratamento->setDateTime(QDateTime(QDate(2026, 12, 18), QTime(8, 0, 0)));
    d->BtnOk->click();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(TfchConsultasDialogo::ResultadoOk, d->result());
    EXPECT_EQ(Veterinario, receita.IdPrescritor.Value());
    EXPECT_EQ(QStringLiteral("DRA. ANA VETERINARIA"), receita.Prescritor.Value());
    EXPECT_EQ(qint64(ProdVermifugo), receita.IdProduto.Value());
    EXPECT_EQ(QStringLiteral("VERMIFUGO"), receita.Nome.Value());
    EXPECT_EQ(TModoAdmin::Subcutanea, receita.ModoAdministracao.Value());
    EXPECT_EQ(12, receita.IntervaloHoras.Value());
    EXPECT_EQ(QStringLiteral("2.50"), receita.Dosagem.Value().toFixed(2));
    EXPECT_EQ(7, receita.DuracaoDias.Value());
    EXPECT_EQ(QDateTime(QDate(2026, 12, 18), QTime(8, 0, 0)), receita.DhInicio.Value());
    EXPECT_EQ(QStringLiteral("7.3500"), receita.ValUn.Value().toFixed(4));
    EXPECT_EQ(14, receita.GetQtdeAplicacoes());
}

TEST_F(ConsultasPrescricaoTest, AStoredPrescriptionKeepsItsPrescriberItsOddIntervalAndItsPrice)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("UPDATE receituario_pet SET intervaloHoras = 5 WHERE idReceituarioPet = %1").arg(Receita));
    auto lista = Receitas();
    ASSERT_TRUE(lista && lista->Count() == 1);
    TReceituarioPetDto *receita = lista->First();
    auto d = Dialogo<TfchConsultasPrescricao>();
    d->SetDto(receita);
    EXPECT_FALSE(d->liPrescritor->isEnabled());
    Escolhe(Responsavel);
    d->edtPrescritorPropertiesButtonClick();
    Tecla(d->edtMedicamento, Qt::Key_Escape);
    EXPECT_EQ(0, buscas);
    EXPECT_EQ(QStringLiteral("[20] DRA. ANA VETERINARIA"), d->edtPrescritor->text());
    EXPECT_EQ(QStringLiteral("[6] ANTIBIOTICO"), d->edtMedicamento->text());
    EXPECT_EQ(QStringLiteral("Oral"), d->cbAdministrar->currentText());
    // The odd interval stands as an entry of its own, in its place among the hours.
    EXPECT_EQ(QStringLiteral("[5]"), d->cbIntervalo->currentText());
    EXPECT_EQ(4, d->cbIntervalo->currentIndex());
    EXPECT_EQ(9, d->cbIntervalo->count());

    auto d2 = Dialogo<TfchConsultasPrescricao>();
    d2->SetDto(receita);
    d2->BtnOk->click();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(5, receita->IntervaloHoras.Value());
    EXPECT_EQ(2, receita->Dosagem.Value());
    EXPECT_EQ(5, receita->DuracaoDias.Value());
    EXPECT_EQ(QStringLiteral("12.5000"), receita->ValUn.Value().toFixed(4));
    EXPECT_EQ(QDateTime(QDate(2024, 3, 5), QTime(12, 0)), receita->DhInicio.Value());
    // Nothing changed: the stored prescription stays as read.
    EXPECT_EQ(TState::Ready, receita->State());

    // A new prescription after it is offered the eight hours again.
    TReceituarioPetDto nova;
    d2->SetDto(&nova);
    EXPECT_EQ(TfchConsultasPrescricao::Intervalos(), d2->cbIntervalo->Items());
}

TEST_F(ConsultasPrescricaoTest, CancelAfterAPickLeavesThePrescriptionAsGiven)
{
    REQUIRE_TEST_DB();
    auto lista = Receitas();
    ASSERT_TRUE(lista && lista->Count() == 1);
    TReceituarioPetDto *receita = lista->First();
    const QString antes = Retrato(*receita);
    auto d = Dialogo<TfchConsultasPrescricao>();
    d->SetDto(receita);
    Escolhe(ProdVermifugo);
    Tecla(d->edtMedicamento, Qt::Key_Return);
    EXPECT_EQ(1, buscas);
    EXPECT_EQ(QStringLiteral("[66] VERMIFUGO"), d->edtMedicamento->text());
    d->cbAdministrar->setCurrentIndex(1);
    Digita(d.get(), "edtDosagem", QStringLiteral("9"));
    d->BtnCancel->click();
    EXPECT_EQ(TfchConsultasDialogo::ResultadoCancel, d->result());
    EXPECT_EQ(antes, Retrato(*receita));
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(ConsultasPrescricaoTest, NumericBoxesTakeNoValueBeyondTheUnsigned16BitColumns)
{
    REQUIRE_TEST_DB();
    TReceituarioPetDto receita;
    auto d = Dialogo<TfchConsultasPrescricao>();
    d->SetDto(&receita);
    Digita(d.get(), "edtDuracao", QStringLiteral("70000"));
    EXPECT_EQ(QStringLiteral("7000"), d->edtDuracao->text());
    Digita(d.get(), "edtDuracao", QStringLiteral("65535"));
    EXPECT_EQ(QStringLiteral("65535"), d->edtDuracao->text());
    Digita(d.get(), "edtDosagem", QStringLiteral("65536"));
    EXPECT_EQ(QStringLiteral("6553"), d->edtDosagem->text());
    Digita(d.get(), "edtDosagem", QStringLiteral("65535,9"));
    EXPECT_EQ(QStringLiteral("65535,9"), d->edtDosagem->text());
    d->edtMedicamento->setText(QStringLiteral("[6] ANTIBIOTICO"));
    d->cbAdministrar->setCurrentIndex(7);
    d->BtnOk->click();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("65535.90"), receita.Dosagem.Value().toFixed(2));
    EXPECT_EQ(65535, receita.DuracaoDias.Value());
}

TEST_F(ConsultasPrescricaoTest, TypedTextFindsMedicinesByCodeNameOrPriceAndStaysAParameter)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *texto;
        QList<qint64> ids;
    };
    const Caso casos[] = {
        {"vermi", {ProdVermifugo}},       {"7.35", {ProdVermifugo}}, {"6", {ProdAplicacao, ProdVermifugo}},
        {" anti  bio ", {ProdAplicacao}}, {"x' OR '1'='1", {}},      {"%", {}},
    };
    QList<QList<qint64>> achados;
    TfchConsultasDialogo::ExecutarBusca = [&](TlstAuxiliar &b) {
        for (const Caso &c : casos) {
            b.edtConsulta->setText(QString::fromUtf8(c.texto));
            b.Pesquisar(false);
            QList<qint64> ids;
            for (int i = 0; i < b.zrqAuxiliar->RecordCount(); ++i) {
                b.zrqAuxiliar->SetRecNo(i + 1);
                ids << b.zrqAuxiliar->FieldByName(QStringLiteral("Id"))->AsInt64();
            }
            achados << ids;
        }
        return int(QDialog::Rejected);
    };
    TReceituarioPetDto receita;
    auto d = Dialogo<TfchConsultasPrescricao>();
    d->SetDto(&receita);
    d->edtMedicamentoPropertiesButtonClick();
    ASSERT_EQ(int(std::size(casos)), achados.size());
    for (int i = 0; i < achados.size(); ++i) {
        EXPECT_EQ(casos[i].ids, achados.at(i)) << casos[i].texto;
    }
    // Cancelled: nothing picked.
    EXPECT_EQ(QStringLiteral("[0] "), d->edtMedicamento->text());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

} // namespace Teste_uFchConsultasPrescricao
