// The list of consultations on the real tables under the offscreen platform: the starting period
// under a fixed date with its whole last day, the status and pet filters with the pet search, the
// record opened from the list, and "Apagar" with its refusals and its own commit.
#include "TelasClinicaTeste.h"
#include "clinic/ui/uFchConsultas.h"
#include "clinic/ui/uLstConsultas.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UMDI.h"

#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace Teste_uLstConsultas {

using namespace ClinicaTeste;

namespace {

const QDate LstConsultasTeste_Hoje(2026, 12, 14);

} // namespace

class LstConsultasTest : public TelasClinicaTeste
{
protected:
    enum : int { Joao = 11, Mimi = 31 };

    void prepare() override
    {
        TelasClinicaTeste::prepare();
        Grava(QStringLiteral("DELETE FROM pets_proprietarios"));
        Pessoa(Cliente, QStringLiteral("MARIA CLIENTE"));
        Pessoa(Joao, QStringLiteral("JOAO DONO"));
        Pet(PetRex, QStringLiteral("REX"));
        Pet(Mimi, QStringLiteral("MIMI"));
        Grava(QStringLiteral("INSERT INTO pets_proprietarios (idPet, idPessoa) VALUES (30, 10), (30, 11), (31, 10)"));
        Produto(ProdConsulta, 3, QStringLiteral("CONSULTA"), QStringLiteral("120"));
        Venda(1, QString::number(Cliente));
        Venda(2, QString::number(Cliente), QStringLiteral("PET"), QStringLiteral("F"));
        const struct
        {
            qint64 item, venda;
            int pet;
            const char *dataHora;
            int status;
        } itens[] = {
            {201, 1, PetRex, "2026-12-13 00:00:00", 1}, {202, 1, PetRex, "2026-12-21 23:30:00", 1},
            {203, 1, Mimi, "2026-12-22 00:00:00", 1},   {204, 1, Mimi, "2026-12-12 23:59:59", 1},
            {205, 1, Mimi, "2026-12-15 10:00:00", 2},   {206, 2, Mimi, "2026-12-16 10:00:00", 1},
        };
        int n = 0;
        for (const auto &i : itens) {
            Item(i.item, i.venda, ++n, ProdConsulta, QStringLiteral(", nome, idPet, dataHora, status"),
                 QStringLiteral(", 'CONSULTA', %1, '%2', %3").arg(i.pet).arg(QLatin1String(i.dataHora)).arg(i.status));
        }
    }

    void SetUp() override
    {
        TelasClinicaTeste::SetUp();
        TlstConsultas::Hoje = [] { return LstConsultasTeste_Hoje; };
    }
    void TearDown() override
    {
        TlstConsultas::Hoje = nullptr;
        TlstConsultas::ExecutarBusca = nullptr;
        TelasClinicaTeste::TearDown();
    }

    static QList<qint64> Itens(TlstConsultas *l)
    {
        QList<qint64> r;
        for (auto *c : *l->Lista()) {
            r << c->IdVendaItem.Value();
        }
        std::sort(r.begin(), r.end());
        return r;
    }
    static void Linha(TlstConsultas *l, qint64 item)
    {
        auto *grade = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
        for (int i = 0; i < l->Lista()->Count(); ++i) {
            if (l->Lista()->Items(i)->IdVendaItem.Value() == item) {
                grade->setCurrentIndex(grade->model()->index(i, 0));
            }
        }
    }
};

TEST_F(LstConsultasTest, StartsOnItsPeriodPendingWithoutPetAndFiltersByStatusAndPet)
{
    REQUIRE_TEST_DB();
    TlstConsultas *l = Abrir<TlstConsultas>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista de consultas"), l->windowTitle());
    EXPECT_EQ(QDate(2026, 12, 13), l->edtDtInicio->date());
    EXPECT_EQ(QDate(2026, 12, 21), l->edtDtFim->date());
    EXPECT_EQ(QStringLiteral("Pendente"), l->cbStatus->currentText());
    EXPECT_EQ(QStringLiteral("[0] Sem"), l->edtPet->text());
    EXPECT_TRUE(Botao(l, "BtnLocalizar")->isHidden());
    // The first instant of the first day and the last hour of the last day are inside.
    EXPECT_EQ((QList<qint64>{201, 202, 206}), Itens(l));

    l->cbStatus->setCurrentIndex(0); // as the user picks it
    EXPECT_EQ((QList<qint64>{201, 202, 205, 206}), Itens(l));

    // The search offers "[0] Sem" first and a pet of two owners once.
    TlstConsultas::ExecutarBusca = Escolher(Mimi);
    l->edtPetPropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Pets"), buscaTitulo);
    EXPECT_EQ((QList<qint64>{0, PetRex, Mimi}), buscaIds);
    EXPECT_EQ(QStringLiteral("[31] MIMI"), l->edtPet->text());
    EXPECT_EQ((QList<qint64>{205, 206}), Itens(l));

    TlstConsultas::ExecutarBusca = Escolher(0);
    l->edtPetPropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("[0] Sem"), l->edtPet->text());
    EXPECT_EQ((QList<qint64>{201, 202, 205, 206}), Itens(l));
}

TEST_F(LstConsultasTest, EditarOpensTheRecordOnTheListsOwnConsultation)
{
    REQUIRE_TEST_DB();
    TlstConsultas *l = Abrir<TlstConsultas>();
    ASSERT_NE(nullptr, l);
    Linha(l, 202);
    Clica(l, "BtnEdit");
    auto *f = qobject_cast<TfchConsultas *>(MDI.FindForm(QStringLiteral("TfchConsultas")));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(l->Lista()->GetObject(), f->Dto());
    EXPECT_EQ(qint64(202), f->Dto()->IdVendaItem.Value());
    EXPECT_FALSE(f->lbConsultas->isHidden());
}

TEST_F(LstConsultasTest, ApagarRefusesAnOpenRecordAndAClosedSaleAndCommitsADeletion)
{
    REQUIRE_TEST_DB();
    TlstConsultas *l = Abrir<TlstConsultas>();
    ASSERT_NE(nullptr, l);

    // The record open on that very consultation.
    Linha(l, 201);
    Clica(l, "BtnEdit");
    ASSERT_TRUE(MDI.FindForm<TfchConsultas>());
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    EXPECT_EQ(QStringList{QStringLiteral("Feche a ficha desta consulta antes de apagá-la.")}, Mensagens());
    EXPECT_EQ(1, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVendaItem = 201")).toInt());
    MDI.ApagaForm(MDI.FindForm(QStringLiteral("TfchConsultas")));
    Processar();

    // A consultation of a finished sale.
    Linha(l, 206);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    EXPECT_EQ((QStringList{QStringLiteral("Deseja apagar o registro atual?"),
                           QStringLiteral("Só é possível apagar a consulta de uma venda em aberto.")}),
              Mensagens());
    EXPECT_EQ(1, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVendaItem = 206")).toInt());

    // Answered No: nothing goes.
    Linha(l, 202);
    presenter->answers = {MsgResult::No};
    Clica(l, "BtnDelete");
    EXPECT_EQ(1, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVendaItem = 202")).toInt());

    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    EXPECT_EQ((QList<qint64>{201, 206}), Itens(l));
    MDI.ApagaForm(l);
    Processar();
    // Committed: another workstation no longer sees it once the screen is gone.
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVendaItem = 202")).toInt());
    EXPECT_EQ(2, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVendaItem IN (201, 206)")).toInt());
}

TEST_F(LstConsultasTest, ARecordLeftOpenKeepsItsConsultationWhenTheListCloses)
{
    REQUIRE_TEST_DB();
    TlstConsultas *l = Abrir<TlstConsultas>();
    ASSERT_NE(nullptr, l);
    Linha(l, 202);
    Clica(l, "BtnEdit");
    auto *f = qobject_cast<TfchConsultas *>(MDI.FindForm(QStringLiteral("TfchConsultas")));
    ASSERT_NE(nullptr, f);
    MDI.ApagaForm(l);
    Processar();
    ASSERT_FALSE(MDI.FindForm<TlstConsultas>());
    EXPECT_EQ(nullptr, f->Lista());
    EXPECT_EQ(qint64(202), f->Dto()->IdVendaItem.Value());
}

} // namespace Teste_uLstConsultas
