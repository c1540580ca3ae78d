// The exam request dialog: the requester and exam searches, the one check, the copy into the
// request field by field, an untouched request after Cancelar, and the keys.
#include "ConsultasDialogoTeste.h"
#include "clinic/ui/uFchConsultasExame.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/EditNumericEx.h"

#include <QPushButton>
#include <QTimer>

namespace Teste_uFchConsultasExame {

using namespace ClinicaTeste;
using DtoAmostrasExames::TAmostrasExamesDto;
using DtoAmostrasExames::TStatus;
using DtoExames::TTipoExame;

class ConsultasExameTest : public ConsultasDialogoTeste
{
};

TEST_F(ConsultasExameTest, ANewRequestIsRefusedWithoutAnExamAndTakesThePickedOnes)
{
    REQUIRE_TEST_DB();
    TAmostrasExamesDto exame;
    auto d = Dialogo<TfchConsultasExame>();
    EXPECT_EQ(QStringLiteral("Ficha de exames"), d->windowTitle());
    d->SetDto(&exame);
    EXPECT_EQ(QStringLiteral("[0] "), d->edtSolicitante->text());
    EXPECT_EQ(QStringLiteral("[0] "), d->edtExame->text());
    EXPECT_EQ(QString(), d->edtValor->text());
    const QString antes = Retrato(exame);

    d->BtnOk->click();
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Selecione um exame"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("Ficha de exames"), presenter->shown.last().caption);
    EXPECT_EQ(MsgFlags::Information, presenter->shown.last().flags);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(antes, Retrato(exame));

    Escolhe(Responsavel);
    d->edtSolicitantePropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Funcionários"), buscaTitulo);
    // Employees only, whatever their status.
    EXPECT_EQ((QList<qint64>{Responsavel, Inativo}), buscaIds);
    EXPECT_EQ(QStringLiteral("[21] JOSE AUXILIAR"), d->edtSolicitante->text());
    EXPECT_EQ(QStringLiteral("edtExame"), Foco(d.get()));

    Escolhe(ProdExame);
    d->edtExamePropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Exames"), buscaTitulo);
    // Active exams of a group.
    EXPECT_EQ((QList<qint64>{ProdExame, ProdExame2}), buscaIds);
    EXPECT_EQ(QStringLiteral("[5] HEMOGRAMA"), d->edtExame->text());
    EXPECT_DOUBLE_EQ(45.5, d->edtValor->Value());
    EXPECT_EQ(antes, Retrato(exame));

    d->BtnOk->click();
    EXPECT_EQ(1, presenter->shown.size());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(TfchConsultasDialogo::ResultadoOk, d->result());
    EXPECT_EQ(Responsavel, exame.IdSolicitante.Value());
    EXPECT_EQ(QStringLiteral("JOSE AUXILIAR"), exame.Solicitante.Value());
    EXPECT_EQ(qint64(ProdExame), exame.IdProduto.Value());
    EXPECT_EQ(QStringLiteral("HEMOGRAMA"), exame.Nome.Value());
    EXPECT_EQ(TStatus::Pendente, exame.Status.Value());
    EXPECT_EQ(QStringLiteral("45.5000"), exame.ValUn.Value().toFixed(4));
    EXPECT_EQ(QStringLiteral("1.0000"), exame.Qtde.Value().toFixed(4));
    EXPECT_EQ(QStringLiteral("45.5000"), exame.VSubTotal.Value().toFixed(4));
    EXPECT_EQ(QStringLiteral("45.5000"), exame.VTotal.Value().toFixed(4));
    EXPECT_EQ(QStringLiteral("5.5000"), exame.PComissaoVendedor.Value().toFixed(4));
    EXPECT_EQ(Analista, exame.IdAnalisador.Value());
    EXPECT_EQ(QStringLiteral("PAULO ANALISTA"), exame.Analisador.Value());
    EXPECT_EQ(QStringLiteral("12.2500"), exame.PComissaoAnalisador.Value().toFixed(4));
    EXPECT_EQ(QStringLiteral("S"), exame.Tipo.Value());
    EXPECT_EQ(TTipoExame::Quantitativo, exame.TipoExame.Value());
    EXPECT_TRUE(exame.Laudar.Value());
    EXPECT_FALSE(exame.Rapido.Value());
    EXPECT_EQ(TState::Insert, exame.State());
}

TEST_F(ConsultasExameTest, AnExamWithoutAnalyserGivesNoneAndAStoredRequestKeepsWhatWasNotPickedAgain)
{
    REQUIRE_TEST_DB();
    TAmostrasExamesDto exame;
    exame.IdAnalisador.SetValue(Analista);
    exame.Analisador.SetValue(QStringLiteral("PAULO ANALISTA"));
    exame.PComissaoAnalisador.SetValue(Currency::fromDouble(12.25));
    auto d = Dialogo<TfchConsultasExame>();
    d->SetDto(&exame);
    Escolhe(ProdExame2);
    d->edtExamePropertiesButtonClick();
    d->BtnOk->click();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(0, exame.IdAnalisador.Value());
    EXPECT_EQ(QString(), exame.Analisador.Value());
    EXPECT_EQ(QStringLiteral("0.0000"), exame.PComissaoAnalisador.Value().toFixed(4));
    EXPECT_EQ(TTipoExame::Qualitativo, exame.TipoExame.Value());
    EXPECT_FALSE(exame.Laudar.Value());
    EXPECT_TRUE(exame.Rapido.Value());
    // No requester picked: requester 0, empty name, commission as it was.
    EXPECT_EQ(0, exame.IdSolicitante.Value());
    EXPECT_TRUE(exame.PComissaoVendedor.IsNull());

    // Saved again without a pick: exam, price, analyser and flags kept; status and quantity reset.
    Grava(QStringLiteral("UPDATE produtos SET valVenda = 99 WHERE idProduto = %1").arg(ProdExame2));
    exame.Status.SetValue(TStatus::Cancelada);
    exame.Qtde.SetValue(Currency::fromDouble(3));
    exame.Laudar.SetValue(true);
    auto d2 = Dialogo<TfchConsultasExame>();
    d2->SetDto(&exame);
    d2->BtnOk->click();
    EXPECT_EQ(TfchConsultasDialogo::ResultadoOk, d2->result());
    EXPECT_EQ(TStatus::Pendente, exame.Status.Value());
    EXPECT_EQ(QStringLiteral("1.0000"), exame.Qtde.Value().toFixed(4));
    EXPECT_EQ(QStringLiteral("20.0000"), exame.ValUn.Value().toFixed(4));
    EXPECT_EQ(qint64(ProdExame2), exame.IdProduto.Value());
    EXPECT_TRUE(exame.Laudar.Value());
    EXPECT_TRUE(exame.Rapido.Value());
}

TEST_F(ConsultasExameTest, CancelAfterPicksLeavesTheRequestAsGivenAndEnterOrEscWork)
{
    REQUIRE_TEST_DB();
    TAmostrasExamesDto exame;
    exame.IdProduto.SetValue(qint64(ProdExame2));
    exame.Nome.SetValue(QStringLiteral("GLICOSE"));
    exame.ValUn.SetValue(Currency::fromDouble(20));
    const QString antes = Retrato(exame);
    auto d = Dialogo<TfchConsultasExame>();
    d->SetDto(&exame);

    // Enter in either box runs its search.
    Escolhe(Responsavel);
    Tecla(d->edtSolicitante, Qt::Key_Return);
    EXPECT_EQ(1, buscas);
    Escolhe(ProdExame);
    Tecla(d->edtExame, Qt::Key_Enter);
    EXPECT_EQ(1, buscas);
    EXPECT_EQ(QStringLiteral("[5] HEMOGRAMA"), d->edtExame->text());
    d->BtnCancel->click();
    EXPECT_EQ(TfchConsultasDialogo::ResultadoCancel, d->result());
    EXPECT_EQ(antes, Retrato(exame));

    auto d2 = Dialogo<TfchConsultasExame>();
    d2->SetDto(&exame);
    d2->edtExamePropertiesButtonClick();
    Tecla(d2->edtValor, Qt::Key_Escape);
    EXPECT_FALSE(d2->isVisible());
    EXPECT_EQ(TfchConsultasDialogo::ResultadoCancel, d2->result());
    EXPECT_EQ(antes, Retrato(exame));
}

TEST_F(ConsultasExameTest, RunModallyTheWindowsCloseGivesCancel)
{
    REQUIRE_TEST_DB();
    TAmostrasExamesDto exame;
    TfchConsultasExame d(janela.get());
    d.SetDto(&exame);
    QTimer::singleShot(0, &d, [&d] { d.close(); });
    EXPECT_EQ(TfchConsultasDialogo::ResultadoCancel, d.exec());
}

} // namespace Teste_uFchConsultasExame
