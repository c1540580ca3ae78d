// The list of consultations on the real tables under the offscreen platform: the starting period
// under a fixed date with its whole last day, the status and pet filters with the pet search, the
// record opened from the list, and "Apagar" with its refusals and its own commit; the record on a
// copy of its own, so that saves, reloads, deletions and the list closing in any order leave the
// list showing exactly the table's rows.
#include "TelasClinicaTeste.h"
#include "clinic/ui/uFchConsultas.h"
#include "clinic/ui/uLstConsultas.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UMDI.h"
#include "shell/UVariaveisGlobais.h"

#include <QPlainTextEdit>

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
        Pessoa(Veterinario, QStringLiteral("DRA. ANA"));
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
        TfchConsultas::Hoje = [] { return LstConsultasTeste_Hoje; };
        IdPessoaOperador = Veterinario;
        NomePessoaOperador = QStringLiteral("DRA. ANA");
    }
    void TearDown() override
    {
        TlstConsultas::Hoje = nullptr;
        TlstConsultas::ExecutarBusca = nullptr;
        TfchConsultas::Hoje = nullptr;
        TfchConsultas::ExecutarBusca = nullptr;
        IdPessoaOperador = 0;
        NomePessoaOperador.clear();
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
    // The consultations of the table the list's filters choose (period 13 to 21/12/2026, status
    // 0 for all), as another workstation reads them.
    static QList<qint64> DaTabela(int status)
    {
        QList<qint64> r;
        const QString sql =
            QStringLiteral("SELECT GROUP_CONCAT(i.idVendaItem ORDER BY i.idVendaItem) FROM itens_vendas i JOIN "
                           "produtos p ON p.idProduto = i.idProduto WHERE p.tipoProd = 3 AND i.dataHora >= "
                           "'2026-12-13' AND i.dataHora < '2026-12-22'%1")
                .arg(status ? QStringLiteral(" AND i.status = %1").arg(status) : QString());
        for (const QString &t : Le(sql).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            r << t.toLongLong();
        }
        return r;
    }
    static TfchConsultas *Ficha()
    {
        return qobject_cast<TfchConsultas *>(MDI.FindForm(QStringLiteral("TfchConsultas")));
    }
    // What Salvar asks of a new consultation: the service chosen in its search, the customer,
    // the pet, the day and the hour.
    void Preencher(TfchConsultas *f)
    {
        TfchConsultas::ExecutarBusca = Escolher(ProdConsulta);
        f->edtProdutoPropertiesButtonClick();
        f->edtCliente->setText(QStringLiteral("[10] MARIA CLIENTE"));
        f->edtPet->setText(QStringLiteral("[30] REX"));
        f->edtData->setDate(LstConsultasTeste_Hoje);
        f->cbHora->SetItemIndex(3);
    }
    // Salvar pressed; true when the record saved and closed.
    bool Salvar(TfchConsultas *f)
    {
        presenter->shown.clear();
        Clica(f, "BtnOk");
        Processar();
        return presenter->shown.isEmpty() && !Ficha();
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
    // A copy of the list's consultation, the list's own object untouched by what is typed there.
    EXPECT_NE(l->Lista()->GetObject(), f->Dto());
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
    // And saves on without it.
    f->mDiagnostico->setPlainText(QStringLiteral("OTITE"));
    f->cbHora->SetItemIndex(3);
    f->edtVeterinario->setText(QStringLiteral("[20] DRA. ANA"));
    ASSERT_TRUE(Salvar(f)) << Mensagens().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(QStringLiteral("OTITE"),
              Le(QStringLiteral("SELECT diagnostico FROM itens_vendas WHERE idVendaItem = 202")).toString());
}

TEST_F(LstConsultasTest, ANewConsultationSavedThenTheListReloadedDeletedOrClosed)
{
    REQUIRE_TEST_DB();
    TlstConsultas *l = AbrirPeloMenu<TlstConsultas>("Consultas1");
    ASSERT_NE(nullptr, l);
    Clica(l, "BtnAdd");
    TfchConsultas *f = Ficha();
    ASSERT_NE(nullptr, f);
    Preencher(f);
    ASSERT_TRUE(Salvar(f)) << Mensagens().join(QStringLiteral(" | ")).toStdString();
    const QList<qint64> pendentes = DaTabela(1);
    ASSERT_EQ(4, pendentes.size());
    EXPECT_EQ(pendentes, Itens(l));
    const qint64 primeira = pendentes.last();
    EXPECT_EQ(primeira, l->Lista()->GetObject()->IdVendaItem.Value()) << "the saved one is the current row";

    // The filter reloads the list, and Adicionar works on.
    l->cbStatus->setCurrentIndex(0);
    EXPECT_EQ(DaTabela(0), Itens(l));
    Clica(l, "BtnAdd");
    f = Ficha();
    ASSERT_NE(nullptr, f);
    Preencher(f);
    ASSERT_TRUE(Salvar(f)) << Mensagens().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(DaTabela(0), Itens(l));
    EXPECT_EQ(6, Itens(l).size());

    // The first new one deleted, another Adicionar, and the list closed under the record.
    Linha(l, primeira);
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    EXPECT_EQ(DaTabela(0), Itens(l));
    EXPECT_FALSE(Itens(l).contains(primeira));
    Clica(l, "BtnAdd");
    f = Ficha();
    ASSERT_NE(nullptr, f);
    l->Fechar();
    Processar();
    ASSERT_FALSE(MDI.FindForm<TlstConsultas>());
    Preencher(f);
    ASSERT_TRUE(Salvar(f)) << Mensagens().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(6, DaTabela(0).size());

    // Opened again, the list shows the table.
    l = AbrirPeloMenu<TlstConsultas>("Consultas1");
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(DaTabela(1), Itens(l));
}

TEST_F(LstConsultasTest, AnEditWithTheListReloadedMeanwhileSavesTheRecordsOwnCopy)
{
    REQUIRE_TEST_DB();
    TlstConsultas *l = AbrirPeloMenu<TlstConsultas>("Consultas1");
    ASSERT_NE(nullptr, l);
    Linha(l, 202);
    Clica(l, "BtnEdit");
    TfchConsultas *f = Ficha();
    ASSERT_NE(nullptr, f);
    f->mDiagnostico->setPlainText(QStringLiteral("DERMATITE"));
    f->cbHora->SetItemIndex(3);
    f->edtVeterinario->setText(QStringLiteral("[20] DRA. ANA"));
    // The list read again (its objects freed) while the record is open, twice.
    Ativar(l);
    l->cbStatus->setCurrentIndex(2);
    EXPECT_EQ(DaTabela(2), Itens(l));
    l->cbStatus->setCurrentIndex(1);
    Ativar(f);
    ASSERT_TRUE(Salvar(f)) << Mensagens().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(QStringLiteral("DERMATITE"),
              Le(QStringLiteral("SELECT diagnostico FROM itens_vendas WHERE idVendaItem = 202")).toString());
    EXPECT_EQ(DaTabela(1), Itens(l));
    EXPECT_EQ(qint64(202), l->Lista()->GetObject()->IdVendaItem.Value());
    EXPECT_EQ(QStringLiteral("DERMATITE"), l->Lista()->GetObject()->Diagnostico.Value());
}

TEST_F(LstConsultasTest, AViewingOnlyOpeningLeavesTheNextOneWithSalvarAndItsSideList)
{
    REQUIRE_TEST_DB();
    TlstConsultas *l = AbrirPeloMenu<TlstConsultas>("Consultas1");
    ASSERT_NE(nullptr, l);
    // As the pet's history opens one: without a list, its object freed at once.
    {
        MDI.CriaForm<TfchConsultas>();
        auto vista = std::make_unique<DtoConsultas::TConsultasDto>();
        vista->Assign(*l->Lista()->Items(0));
        Ficha()->Execute(nullptr, vista.get());
    }
    TfchConsultas *f = Ficha();
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(Botao(f, "BtnOk")->isHidden());
    EXPECT_TRUE(f->lbConsultas->isHidden());
    Ativar(l);
    Linha(l, 202);
    Clica(l, "BtnEdit");
    ASSERT_EQ(f, Ficha());
    EXPECT_EQ(qint64(202), f->Dto()->IdVendaItem.Value());
    EXPECT_FALSE(Botao(f, "BtnOk")->isHidden());
    EXPECT_FALSE(f->lbConsultas->isHidden());
    EXPECT_TRUE(f->edtData->isEnabled());
    f->cbHora->SetItemIndex(3);
    f->edtVeterinario->setText(QStringLiteral("[20] DRA. ANA"));
    EXPECT_TRUE(Salvar(f)) << Mensagens().join(QStringLiteral(" | ")).toStdString();
}

} // namespace Teste_uLstConsultas
