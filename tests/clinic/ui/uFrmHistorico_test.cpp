// The pet history window on the real tables under the offscreen platform: the week from Monday to
// Sunday's last hour, the status texts and bracketed names, the "Sem" pet clearing the rows, and
// Enter opening a consultation for viewing or handing a hospitalisation's key to its hook.
#include "TelasClinicaTeste.h"
#include "clinic/ui/uFchConsultas.h"
#include "clinic/ui/uFrmHistorico.h"
#include "clinic/ui/uLstConsultas.h"
#include "core/UConexao.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UMDI.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>

namespace Teste_uFrmHistorico {

using namespace ClinicaTeste;

class FrmHistoricoTest : public TelasClinicaTeste
{
protected:
    void prepare() override
    {
        TelasClinicaTeste::prepare();
        Grava(QStringLiteral("DELETE FROM pets_proprietarios"));
        Pessoa(Cliente, QStringLiteral("MARIA CLIENTE"));
        Pessoa(Veterinario, QStringLiteral("DRA. ANA"));
        Pet(PetRex, QStringLiteral("REX"));
        Pet(31, QStringLiteral("MIMI"));
        Grava(QStringLiteral("INSERT INTO pets_proprietarios (idPet, idPessoa) VALUES (30, 10), (31, 10)"));
        Produto(ProdConsulta, 3, QStringLiteral("CONSULTA"));
        Produto(ProdExame, 5, QStringLiteral("HEMOGRAMA"));
        Produto(ProdInternacao, 4, QStringLiteral("DIARIA"));
        Venda(1, QString::number(Cliente));
        const struct
        {
            qint64 item, produto;
            int pet;
            const char *dataHora;
            int status;
            const char *vendedor;
        } itens[] = {
            {401, ProdConsulta, PetRex, "2026-12-14 00:00:00", 1, "20"},
            {402, ProdExame, PetRex, "2026-12-15 09:00:00", 4, "NULL"},
            {403, ProdInternacao, PetRex, "2026-12-16 10:00:00", 2, "20"},
            {404, ProdConsulta, PetRex, "2026-12-20 23:30:00", 3, "20"},
            {405, ProdConsulta, PetRex, "2026-12-21 00:00:00", 1, "20"},
            {406, ProdConsulta, 31, "2026-12-16 10:00:00", 1, "20"},
        };
        int n = 0;
        for (const auto &i : itens) {
            Item(i.item, 1, ++n, i.produto, QStringLiteral(", idPet, dataHora, status, idVendedor"),
                 QStringLiteral(", %1, '%2', %3, %4")
                     .arg(i.pet)
                     .arg(QLatin1String(i.dataHora))
                     .arg(i.status)
                     .arg(QLatin1String(i.vendedor)));
        }
    }
    void SetUp() override
    {
        TelasClinicaTeste::SetUp();
        TfrmHistorico::Hoje = [] { return QDate(2026, 12, 16); };
        TfrmHistorico::AbrirInternacaoPorItem = [this](qint64 item) { internacoes << item; };
    }
    void TearDown() override
    {
        TfrmHistorico::Hoje = nullptr;
        TfrmHistorico::ExecutarBusca = nullptr;
        TfrmHistorico::AbrirInternacaoPorItem = nullptr;
        TelasClinicaTeste::TearDown();
    }
    static QStringList Coluna(TfrmHistorico *h, int coluna)
    {
        QStringList l;
        for (int i = 0; i < h->fdmHistorico->rowCount(); ++i) {
            l << h->fdmHistorico->index(i, coluna).data().toString();
        }
        return l;
    }
    static void Enter(TfrmHistorico *h, int linha)
    {
        h->cxGrid1->setCurrentIndex(h->fdmHistorico->index(linha, 0));
        Tecla(h->cxGrid1, Qt::Key_Return);
    }
    QList<qint64> internacoes;
};

TEST_F(FrmHistoricoTest, TheWeekOfThePetWithItsTextsAndTheRecordsOpenedFromIt)
{
    REQUIRE_TEST_DB();
    TfrmHistorico *h = Abrir<TfrmHistorico>();
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(QStringLiteral("Histórico"), h->windowTitle());
    EXPECT_EQ(QDate(2026, 12, 14), h->dtpInicio->date());
    EXPECT_EQ(QDate(2026, 12, 20), h->dtpFim->date());
    EXPECT_EQ(QStringLiteral("[0] Selecione um pet"), h->edtPet->text());
    EXPECT_EQ(QStringLiteral("[0] Todos"), h->edtServico->text());
    EXPECT_EQ(0, h->fdmHistorico->rowCount());

    TfrmHistorico::ExecutarBusca = Escolher(PetRex);
    h->edtPetPropertiesButtonClick();
    EXPECT_EQ((QList<qint64>{0, PetRex, 31}), buscaIds);
    EXPECT_EQ((QStringList{"401", "402", "403", "404"}), Coluna(h, TfrmHistorico::colIDVendaItem));
    EXPECT_EQ((QStringList{"Agendado", "", "Concluído", "Cancelado"}), Coluna(h, TfrmHistorico::colStatus));
    EXPECT_EQ((QStringList{"[20] DRA. ANA", "", "[20] DRA. ANA", "[20] DRA. ANA"}),
              Coluna(h, TfrmHistorico::colFuncionario));
    EXPECT_EQ(QStringLiteral("[10] MARIA CLIENTE"), Coluna(h, TfrmHistorico::colCliente).value(0));
    EXPECT_EQ(QStringLiteral("[5] HEMOGRAMA"), Coluna(h, TfrmHistorico::colServico).value(1));

    // An exam row opens nothing; a hospitalisation's key goes to its hook.
    Enter(h, 1);
    EXPECT_FALSE(MDI.FindForm<TfchConsultas>());
    Enter(h, 2);
    EXPECT_EQ(QList<qint64>{403}, internacoes);
    EXPECT_FALSE(MDI.FindForm<TfchConsultas>());
    Enter(h, 3);
    auto *f = qobject_cast<TfchConsultas *>(MDI.FindForm(QStringLiteral("TfchConsultas")));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(qint64(404), f->Dto()->IdVendaItem.Value());
    EXPECT_TRUE(Botao(f, "BtnOk")->isHidden());
    EXPECT_TRUE(f->lbConsultas->isHidden());
    MDI.ApagaForm(f);
    Processar();

    // A failed read is shown under the window's caption and the rows stay.
    {
        TConexao fora; // never connected
        TConector *antes = h->fConector;
        h->fConector = &fora;
        presenter->shown.clear();
        h->dtpFim->setDate(QDate(2026, 12, 21));
        h->fConector = antes;
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(QStringLiteral("Histórico"), presenter->shown.first().caption);
        EXPECT_EQ(4, h->fdmHistorico->rowCount());
    }

    // "Sem" leaves no other pet's rows under it.
    TfrmHistorico::ExecutarBusca = Escolher(0);
    h->edtPetPropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("[0] Sem"), h->edtPet->text());
    EXPECT_EQ(0, h->fdmHistorico->rowCount());
}

TEST_F(FrmHistoricoTest, AnOpenRecordWithTypingIsDroppedOnlyWhenTheOperatorSaysSo)
{
    REQUIRE_TEST_DB();
    TlstConsultas::Hoje = [] { return QDate(2026, 12, 15); };
    TlstConsultas *l = AbrirPeloMenu<TlstConsultas>("Consultas1");
    ASSERT_NE(nullptr, l);
    ASSERT_GE(l->Lista()->Count(), 1);
    for (int i = 0; i < l->Lista()->Count(); ++i) {
        if (l->Lista()->Items(i)->IdVendaItem.Value() == 401) {
            l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"))
                ->setCurrentIndex(l->Lista()->FDMenTable()->index(i, 0));
        }
    }
    Clica(l, "BtnEdit");
    auto *f = qobject_cast<TfchConsultas *>(MDI.FindForm(QStringLiteral("TfchConsultas")));
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(qint64(401), f->Dto()->IdVendaItem.Value());
    EXPECT_FALSE(f->Alterada());
    f->mDiagnostico->setPlainText(QStringLiteral("DIGITADO"));
    EXPECT_TRUE(f->Alterada());

    TfrmHistorico *h = AbrirPeloMenu<TfrmHistorico>("HistoricodosPets1");
    ASSERT_NE(nullptr, h);
    TfrmHistorico::ExecutarBusca = Escolher(PetRex);
    h->edtPetPropertiesButtonClick();
    ASSERT_EQ(QStringLiteral("404"), Coluna(h, TfrmHistorico::colIDVendaItem).value(3));

    // Answered No: the record keeps its consultation and what was typed, in front.
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    Enter(h, 3);
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(MsgFlags::Question, presenter->shown.first().flags);
    EXPECT_EQ(qint64(401), f->Dto()->IdVendaItem.Value());
    EXPECT_EQ(QStringLiteral("DIGITADO"), f->mDiagnostico->toPlainText());
    EXPECT_EQ(f, principal->Ativa());

    // Answered Yes: the history's consultation is shown, for viewing only.
    Ativar(h);
    presenter->answers = {MsgResult::Yes};
    Enter(h, 3);
    EXPECT_EQ(qint64(404), f->Dto()->IdVendaItem.Value());
    EXPECT_TRUE(Botao(f, "BtnOk")->isHidden());
    // Nothing typed there: the next opening asks nothing.
    presenter->shown.clear();
    Ativar(h);
    Enter(h, 0);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(qint64(401), f->Dto()->IdVendaItem.Value());
    TlstConsultas::Hoje = nullptr;
}

// Its dates as the shop reads them, day first ("16/12/2026 10:00"), never the machine form
// ("2026-12-16T10:00:00").
TEST_F(FrmHistoricoTest, DatesShowDayFirst)
{
    REQUIRE_TEST_DB();
    TfrmHistorico *h = Abrir<TfrmHistorico>();
    ASSERT_NE(nullptr, h);
    TfrmHistorico::ExecutarBusca = Escolher(PetRex);
    h->edtPetPropertiesButtonClick();
    EXPECT_EQ((QStringList{"14/12/2026 00:00", "15/12/2026 09:00", "16/12/2026 10:00", "20/12/2026 23:30"}),
              Coluna(h, TfrmHistorico::colDataHora));
}

} // namespace Teste_uFrmHistorico
