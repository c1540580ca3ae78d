// The consultation record on the real tables under the offscreen platform: a new consultation
// made through its pickers and tabs and saved whole, then reopened and numbered on; the checks of
// "Salvar" in order under a fixed clock and the hour entries of the settings; and the tabs'
// deletions of stored items.
#include "ConsultasDialogoTeste.h"
#include "clinic/Blo.Consultas.h"
#include "clinic/ui/uFchConsultas.h"
#include "clinic/ui/uFchConsultasAplicacao.h"
#include "clinic/ui/uFchConsultasExame.h"
#include "clinic/ui/uFchConsultasPrescricao.h"
#include "clinic/ui/uLstConsultas.h"
#include "core/UConfiguracoes.h"
#include "core/uObjListModel.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"

#include <QAction>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace Teste_uFchConsultas {

using namespace ClinicaTeste;
using DtoConsultas::TConsultasDto;

namespace {

const QDate FchConsultasTeste_Hoje(2026, 3, 31);

} // namespace

class FchConsultasTest : public ConsultasDialogoTeste
{
protected:
    void SetUp() override
    {
        ConsultasDialogoTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Grava(QStringLiteral("UPDATE pessoas SET tpCliente = 'S' WHERE idPessoa = %1").arg(Cliente));
        Grava(QStringLiteral("DELETE FROM configuracoes"));
        IdPessoaOperador = Veterinario;
        NomePessoaOperador = QStringLiteral("DRA. ANA VETERINARIA");
        TfchConsultas::Hoje = [] { return FchConsultasTeste_Hoje; };
    }
    void TearDown() override
    {
        TfchConsultas::Hoje = nullptr;
        TlstConsultas::Hoje = nullptr;
        TlstConsultas::ExecutarBusca = nullptr;
        TfchConsultas::ExecutarDialogo = nullptr;
        TfchConsultas::ExecutarBusca = nullptr;
        IdPessoaOperador = 0;
        NomePessoaOperador.clear();
        ConsultasDialogoTeste::TearDown();
    }

    // The item dialogs answered by filling their object as a user's "Salvar" would.
    void Dialogos()
    {
        TfchConsultas::ExecutarDialogo = [this](QDialog &d) {
            ++dialogos;
            if (auto *e = dynamic_cast<TfchConsultasExame *>(&d)) {
                const bool primeiro = proximoExame++ == 0;
                e->Dto()->IdProduto.SetValue(qint64(primeiro ? ProdExame : ProdExame2));
                e->Dto()->Nome.SetValue(primeiro ? QStringLiteral("HEMOGRAMA") : QStringLiteral("GLICOSE"));
                e->Dto()->Rapido.SetValue(!primeiro);
                e->Dto()->Status.SetValue(DtoAmostrasExames::TStatus::Pendente);
                e->Dto()->VTotal.SetValue(Currency::fromDouble(primeiro ? 45 : 20));
            } else if (auto *p = dynamic_cast<TfchConsultasPrescricao *>(&d)) {
                p->Dto()->IdProduto.SetValue(qint64(ProdAplicacao));
                p->Dto()->Nome.SetValue(QStringLiteral("ANTIBIOTICO"));
                p->Dto()->ModoAdministracao.SetValue(DtoReceituarioPet::TModoAdmin::Oral);
                p->Dto()->IntervaloHoras.SetValue(8);
                p->Dto()->Dosagem.SetValue(3);
                p->Dto()->DuracaoDias.SetValue(5);
                p->Dto()->ValUn.SetValue(Currency::fromDouble(12.5));
            } else if (auto *a = dynamic_cast<TfchConsultasAplicacao *>(&d)) {
                aplicacaoProposta = Retrato(*a->Dto());
            }
            return TfchConsultasDialogo::ResultadoOk;
        };
    }

    TfchConsultas *Ficha(TObjLst<TConsultasDto> *lista, TConsultasDto *dto)
    {
        TfchConsultas *f = Abrir<TfchConsultas>();
        if (f) {
            f->Execute(lista, dto);
        }
        return f;
    }

    static QPushButton *Botao(QWidget *f, const char *nome) { return f->findChild<QPushButton *>(QLatin1String(nome)); }

    static void Atual(TDBGridEx *grade, int linha) { grade->setCurrentIndex(grade->model()->index(linha, 0)); }

    int dialogos = 0;
    int proximoExame = 0;
    QString aplicacaoProposta;
};

TEST_F(FchConsultasTest, ANewConsultationThroughItsTabsIsSavedWholeAndNumberedOnWhenReopened)
{
    REQUIRE_TEST_DB();
    TObjLst<TConsultasDto> lista(true, true);
    auto nova = std::make_unique<TConsultasDto>();
    TfchConsultas *f = Ficha(&lista, nova.get());
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Ficha de consulta"), f->windowTitle());
    EXPECT_EQ(QStringLiteral("[20] DRA. ANA VETERINARIA"), f->edtVeterinario->text());
    EXPECT_EQ(QStringLiteral("Pendente"), f->cbStatus->currentText());
    EXPECT_EQ(QDate::currentDate(), f->edtData->date());
    EXPECT_EQ(-1, f->cbHora->currentIndex());
    EXPECT_EQ(21, f->cbHora->count());
    EXPECT_EQ(QStringList{QStringLiteral("ATUAL")}, QStringList{f->lbConsultas->item(0)->text()});

    TfchConsultas::ExecutarBusca = Escolher(ProdConsulta);
    f->edtProdutoPropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("Lista de Serviços"), buscaTitulo);
    EXPECT_EQ(QStringLiteral("[1] CONSULTA"), f->edtProduto->text());
    TfchConsultas::ExecutarBusca = Escolher(Cliente);
    f->edtClientePropertiesButtonClick();
    EXPECT_EQ(QStringLiteral("[10] MARIA CLIENTE"), f->edtCliente->text());
    f->edtPet->setText(QStringLiteral("[30] REX"));
    f->edtData->setDate(FchConsultasTeste_Hoje);
    f->cbHora->SetItemIndex(3);
    EXPECT_EQ(QDateTime(FchConsultasTeste_Hoje, QTime(9, 30)), f->DataHoraConsulta());

    Dialogos();
    // A tab's buttons act while their tab is shown.
    f->tabs->setCurrentIndex(1);
    f->btnExamesAdd->click();
    f->btnExamesAdd->click();
    f->tabs->setCurrentIndex(2);
    f->btnReceiruarioAdd->click();
    Atual(f->gridReceituario, 0);
    f->btnAplicarDose->click();
    ASSERT_EQ(4, dialogos);
    ASSERT_EQ(2, f->ListaExames()->Count());
    ASSERT_EQ(1, f->ListaAplicacoes()->Count());
    const auto *dose = f->ListaAplicacoes()->First();
    EXPECT_EQ(3, dose->Dosagem.Value());
    EXPECT_DOUBLE_EQ(12.5, dose->VTotal.Value().toDouble());
    EXPECT_EQ(QDateTime(FchConsultasTeste_Hoje, QTime(9, 30)), dose->DataHora.Value());

    Botao(f, "BtnOk")->click();
    ASSERT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    // The record saved its own copy and handed it to the list; the caller's object is as it was.
    ASSERT_EQ(1, lista.Count());
    EXPECT_FALSE(lista.Contains(nova.get()));
    EXPECT_EQ(0, nova->IdVendaItem.Value());
    TConsultasDto *salva = lista.First();
    Processar();
    const qint64 venda = salva->IdVenda.Value();
    ASSERT_GT(venda, 1);
    EXPECT_EQ(
        QStringLiteral("PET|A|197.500"),
        Le(QStringLiteral("SELECT CONCAT_WS('|', tipo, status, vTotal) FROM vendas WHERE idVenda = %1").arg(venda))
            .toString());
    EXPECT_EQ(QStringLiteral("1:1,2:5,3:55,4:6"),
              Le(QStringLiteral("SELECT GROUP_CONCAT(idItem, ':', idProduto ORDER BY idItem) FROM itens_vendas "
                                "WHERE idVenda = %1")
                     .arg(venda))
                  .toString());
    EXPECT_EQ(QStringLiteral("5"), Le(QStringLiteral("SELECT GROUP_CONCAT(i.idProduto) FROM itens_vendas i JOIN "
                                                     "amostras a ON a.idAmostra = i.idAmostra WHERE i.idVenda = %1")
                                          .arg(venda))
                                       .toString());
    EXPECT_EQ(QStringLiteral("2026-03-31 09:30:00"),
              Le(QStringLiteral("SELECT DATE_FORMAT(dataHora, '%Y-%m-%d %H:%i:%s') FROM agenda_serv WHERE "
                                "idVendaItem = %1")
                     .arg(salva->IdVendaItem.Value()))
                  .toString());
    EXPECT_EQ(
        Le(QStringLiteral("SELECT idReceituarioPet FROM receituario_pet WHERE idVendaItem = %1")
               .arg(salva->IdVendaItem.Value()))
            .toLongLong(),
        Le(QStringLiteral("SELECT idReceituarioPet FROM itens_vendas WHERE idVenda = %1 AND idItem = 4").arg(venda))
            .toLongLong());

    // Reopened from the list: the stored items are read back and a new exam is numbered 5.
    TfchConsultas *g = Ficha(&lista, salva);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(2, g->ListaExames()->Count());
    EXPECT_EQ(1, g->ListaReceituario()->Count());
    EXPECT_EQ(1, g->ListaAplicacoes()->Count());
    EXPECT_EQ(QStringLiteral("[09:30:00]"), g->cbHora->currentText());
    proximoExame = 0;
    g->tabs->setCurrentIndex(1);
    g->btnExamesAdd->click();
    Botao(g, "BtnOk")->click();
    ASSERT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(1, lista.Count());
    EXPECT_EQ(QStringLiteral("1:1,2:5,3:55,4:6,5:5"),
              Le(QStringLiteral("SELECT GROUP_CONCAT(idItem, ':', idProduto ORDER BY idItem) FROM itens_vendas "
                                "WHERE idVenda = %1")
                     .arg(venda))
                  .toString());
}

TEST_F(FchConsultasTest, TheChecksOfSalvarInOrderUnderAFixedClock)
{
    REQUIRE_TEST_DB();
    TObjLst<TConsultasDto> lista(true, true);
    auto nova = std::make_unique<TConsultasDto>();
    TfchConsultas *f = Ficha(&lista, nova.get());
    ASSERT_NE(nullptr, f);
    struct Caso
    {
        int status;
        const char *veterinario;
        QDate data;
        int hora;
        const char *produto;
        const char *cliente;
        const char *pet;
        const char *mensagem;
        const char *foco;
    };
    const QDate hoje = FchConsultasTeste_Hoje;
    const Caso casos[] = {
        {0, "[20] A", hoje, 0, "[1] C", "[10] M", "[30] R", "Selecione um status da consulta", "cbStatus"},
        {1, "[0] ", hoje, 0, "[1] C", "[10] M", "[30] R", "Selecione um veterinário", "edtVeterinario"},
        {1, "A", hoje, 0, "[1] C", "[10] M", "[30] R", "Selecione um veterinário", "edtVeterinario"},
        {1, "[20] A", QDate(2025, 3, 31), 0, "[1] C", "[10] M", "[30] R", nullptr, nullptr},
        {1, "[20] A", QDate(2025, 3, 30), 0, "[1] C", "[10] M", "[30] R",
         "A data da consulta deve ser maior que 31/03/2025 00:00:00", "edtData"},
        {1, "[20] A", QDate(2028, 3, 31), 0, "[1] C", "[10] M", "[30] R", nullptr, nullptr},
        {1, "[20] A", QDate(2028, 4, 1), 0, "[1] C", "[10] M", "[30] R",
         "A data da consulta da deve ser menor que 31/03/2028 00:00:00", "edtData"},
        {1, "[20] A", hoje, -1, "[1] C", "[10] M", "[30] R", "Informe a hora da consulta.", "cbHora"},
        {1, "[20] A", hoje, 0, "[0] ", "[10] M", "[30] R", "Selecione um tipo de consulta", "edtProduto"},
        {1, "[20] A", hoje, 0, "[1] C", "", "[30] R", "Selecione um cliente", "edtCliente"},
        {1, "[20] A", hoje, 0, "[1] C", "[10] M", "[0] ", "Selecione um pet,", "edtPet"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString() + " " + (c.mensagem ? c.mensagem : "ok"));
        f->cbStatus->SetItemIndex(c.status);
        f->edtVeterinario->setText(QLatin1String(c.veterinario));
        f->edtData->setDate(c.data);
        f->cbHora->SetItemIndex(c.hora);
        f->edtProduto->setText(QLatin1String(c.produto));
        f->edtCliente->setText(QLatin1String(c.cliente));
        f->edtPet->setText(QLatin1String(c.pet));
        Botao(f, "BtnOk")->setFocus();
        const TReturnBoolean r = f->ValidarConsulta();
        if (!c.mensagem) {
            EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
            continue;
        }
        EXPECT_TRUE(r.HasError);
        EXPECT_EQ(QString::fromUtf8(c.mensagem), r.Mensage);
        EXPECT_EQ(QLatin1String(c.foco), Foco(f));
    }
}

// Impossible vital signs typed in the record, at the visit or at the return, are refused on
// "Salvar" with the field's message and the focus on its box, and nothing is written; the edges
// of the ranges are then saved exactly as typed, the weight with its three decimals.
TEST_F(FchConsultasTest, ImpossibleVitalSignsAreRefusedNamingTheFieldAndTheEdgesAreStoredAsTyped)
{
    REQUIRE_TEST_DB();
    TObjLst<TConsultasDto> lista(true, true);
    auto nova = std::make_unique<TConsultasDto>();
    TfchConsultas *f = Ficha(&lista, nova.get());
    ASSERT_NE(nullptr, f);
    f->edtProduto->setText(QStringLiteral("[1] CONSULTA"));
    f->edtCliente->setText(QStringLiteral("[10] MARIA CLIENTE"));
    f->edtPet->setText(QStringLiteral("[30] REX"));
    f->edtData->setDate(FchConsultasTeste_Hoje);
    f->cbHora->SetItemIndex(3);
    const auto contar = [] {
        return Le(QStringLiteral("SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM vendas), (SELECT COUNT(*) FROM "
                                 "sinais_vitais), (SELECT COUNT(*) FROM itens_vendas))"))
            .toString();
    };
    const QString antes = contar();
    struct Caso
    {
        const char *caixa;
        double valor;
        bool retorno;
        const char *mensagem;
    };
    const char *temp = "A temperatura deve estar entre 15,0 e 45,0 °C (0 quando não medida).";
    const char *fc = "A frequência cardíaca deve estar entre 5 e 1000 bpm (0 quando não medida).";
    const Caso casos[] = {
        {"edtTemperatura", -2, false, temp},
        {"edtTemperatura", 105, false, temp},
        {"edtFreqCard", -5, false, fc},
        {"edtFreqCard", 40000, false, fc},
        {"edtPeso", 12345, false, "O peso deve estar entre 0,005 e 200,000 kg (0 quando não medido)."},
        {"edtPressaoSistolica", 999.9, false,
         "A pressão sistólica deve estar entre 4,0 e 300,0 (0 quando não medida)."},
        {"edtPressaoDiastolica", 1.5, false,
         "A pressão diastólica deve estar entre 2,0 e 250,0 (0 quando não medida)."},
        {"edtRetornoTemperatura", 105, true,
         "Retorno: A temperatura deve estar entre 15,0 e 45,0 °C (0 quando não medida)."},
        {"edtRetornoFreqCard", 40000, true,
         "Retorno: A frequência cardíaca deve estar entre 5 e 1000 bpm (0 quando não medida)."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.caixa) + " " + std::to_string(c.valor));
        for (TEditNumericEx *e : f->findChildren<TEditNumericEx *>()) {
            e->SetValue(0);
        }
        f->edtRetornoDataHora->setDateTime(c.retorno ? QDateTime(FchConsultasTeste_Hoje.addDays(7), QTime(14, 0))
                                                     : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        auto *caixa = f->findChild<TEditNumericEx *>(QLatin1String(c.caixa));
        ASSERT_NE(nullptr, caixa);
        caixa->SetValue(c.valor);
        presenter->shown.clear();
        Botao(f, "BtnOk")->click();
        EXPECT_EQ(QString::fromUtf8(c.mensagem).toStdString(), presenter->lastText().toStdString());
        if (!c.retorno) {
            EXPECT_EQ(QLatin1String(c.caixa), Foco(f));
        }
        EXPECT_EQ(antes, contar());
        EXPECT_TRUE(lista.IsEmpty());
    }

    f->edtRetornoDataHora->setDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    f->edtPeso->selectAll();
    QTest::keyClicks(f->edtPeso, QStringLiteral("12,346"));
    f->edtTemperatura->SetValue(45);
    f->edtFreqCard->SetValue(5);
    f->edtPressaoSistolica->SetValue(300);
    f->edtPressaoDiastolica->SetValue(2);
    presenter->shown.clear();
    Botao(f, "BtnOk")->click();
    ASSERT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    ASSERT_EQ(1, lista.Count());
    EXPECT_EQ(QStringLiteral("12.346|45.0|5|300.0|2.0"),
              Le(QStringLiteral("SELECT CONCAT_WS('|', s.peso, s.temp, s.fc, s.pressaoSis, s.pressaoDia) FROM "
                                "sinais_vitais s JOIN itens_vendas i ON i.idSinalVital = s.idSinalVital "
                                "WHERE i.idVendaItem = %1")
                     .arg(lista.First()->IdVendaItem.Value()))
                  .toString());
}

// The vet's commission is stored whichever way the vet came into the box: preset from the
// logged-in operator, or picked with "...".
TEST_F(FchConsultasTest, TheVetsCommissionIsTheSameWhetherPresetOrPicked)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("UPDATE pessoas SET comissaoVenda = 7.75 WHERE idPessoa = %1").arg(Veterinario));
    for (const bool escolhido : {false, true}) {
        SCOPED_TRACE(escolhido ? "picked" : "preset");
        TObjLst<TConsultasDto> lista(true, true);
        auto nova = std::make_unique<TConsultasDto>();
        TfchConsultas *f = Ficha(&lista, nova.get());
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(QStringLiteral("[20] DRA. ANA VETERINARIA"), f->edtVeterinario->text());
        if (escolhido) {
            TfchConsultas::ExecutarBusca = Escolher(Veterinario);
            f->edtVeterinarioPropertiesButtonClick();
            EXPECT_EQ(QStringLiteral("Lista auxiliar de Funcionários"), buscaTitulo);
        }
        f->edtProduto->setText(QStringLiteral("[1] CONSULTA"));
        f->edtCliente->setText(QStringLiteral("[10] MARIA CLIENTE"));
        f->edtPet->setText(QStringLiteral("[30] REX"));
        f->edtData->setDate(FchConsultasTeste_Hoje);
        f->cbHora->SetItemIndex(2);
        presenter->shown.clear();
        Botao(f, "BtnOk")->click();
        ASSERT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        ASSERT_EQ(1, lista.Count());
        EXPECT_EQ(QStringLiteral("7.750"),
                  Le(QStringLiteral("SELECT CONCAT(pComissaoVendedor) FROM itens_vendas WHERE idVendaItem = %1")
                         .arg(lista.First()->IdVendaItem.Value()))
                      .toString());
        Processar();
    }
}

TEST_F(FchConsultasTest, TheHourEntriesFollowTheScheduleSettings)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *primeiro;
        const char *ultimo;
        QStringList horas;
    };
    const Caso casos[] = {
        {"07:00:00", "07:30:00", {"[07:00:00]", "[07:30:00]"}},
        {"09:00:00", "08:00:00", {}},
        {"nada", "08:30:00", {"[08:00:00]", "[08:30:00]"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.primeiro);
        SetConfig(QStringLiteral("infoGeral"), QStringLiteral("primeiroAgendamento"), QLatin1String(c.primeiro), false,
                  *dm->ZConnection);
        SetConfig(QStringLiteral("infoGeral"), QStringLiteral("ultimoAgendamento"), QLatin1String(c.ultimo), false,
                  *dm->ZConnection);
        TfchConsultas f;
        EXPECT_EQ(c.horas, f.cbHora->Items());
    }
}

TEST_F(FchConsultasTest, AStoredExamStaysAndAStoredPrescriptionGoesWithItsApplicationsForGood)
{
    REQUIRE_TEST_DB();
    // The stored consultation at a time off the half-hour grid.
    Grava(QStringLiteral("UPDATE itens_vendas SET dataHora = '2026-03-20 09:10:00' WHERE idVendaItem = %1")
              .arg(ItemConsulta));
    BloConsultas::TConsultasBlo blo(dm->ZConnection);
    TReturnObjLst<TConsultasDto> lidas =
        blo.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(qint64(ItemConsulta)));
    ASSERT_FALSE(lidas.HasError) << lidas.Mensage.toStdString();
    ASSERT_EQ(1, lidas.Value->Count());
    TObjLst<TConsultasDto> lista(true, true);
    lista.Add(lidas.Value->Extract(lidas.Value->First()));
    TfchConsultas *f = Ficha(&lista, lista.First());
    ASSERT_NE(nullptr, f);
    // The stored time is offered in order, so the hour check passes and the time stays.
    EXPECT_EQ(QStringLiteral("[09:10:00]"), f->cbHora->currentText());
    EXPECT_EQ(QStringLiteral("[09:00:00]"), f->cbHora->Items().at(f->cbHora->currentIndex() - 1));
    ASSERT_EQ(2, f->ListaExames()->Count());
    ASSERT_EQ(1, f->ListaReceituario()->Count());
    ASSERT_EQ(1, f->ListaAplicacoes()->Count());

    f->tabs->setCurrentIndex(1);
    Atual(f->gridExames, 0);
    f->btnExamesDelete->click();
    EXPECT_EQ(2, f->ListaExames()->Count());
    EXPECT_EQ(QStringLiteral("Exames registrados para analise só podem ser excluidos pelo analista"),
              presenter->lastText());

    presenter->answers.push_back(MsgResult::No);
    f->tabs->setCurrentIndex(2);
    Atual(f->gridReceituario, 0);
    f->btnReceiruarioDelete->click();
    EXPECT_EQ(1, f->ListaReceituario()->Count());

    f->btnReceiruarioDelete->click();
    EXPECT_EQ(0, f->ListaReceituario()->Count());
    EXPECT_EQ(0, f->ListaAplicacoes()->Count());
    Botao(f, "BtnOk")->click();
    ASSERT_FALSE(Aberto<TfchConsultas>()) << presenter->lastText().toStdString();
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM receituario_pet")).toInt());
    EXPECT_EQ(
        0, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVendaItem = %1").arg(ItemAplicacao)).toInt());
    EXPECT_EQ(2, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idProduto IN (5, 55)")).toInt());
}

// A prescription deleted on another workstation while the stored consultation is open, after a
// dose of it was given on the screen: "Salvar" saves the rest, tells the vet what was deleted
// meanwhile and closes, instead of failing on every try.
TEST_F(FchConsultasTest, APrescriptionDeletedElsewhereWhileOpenIsToldAndTheRestSaved)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("UPDATE itens_vendas SET dataHora = '2026-03-20 09:00:00' WHERE idVendaItem = %1")
              .arg(ItemConsulta));
    BloConsultas::TConsultasBlo blo(dm->ZConnection);
    TReturnObjLst<TConsultasDto> lidas =
        blo.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(qint64(ItemConsulta)));
    ASSERT_FALSE(lidas.HasError) << lidas.Mensage.toStdString();
    ASSERT_EQ(1, lidas.Value->Count());
    TObjLst<TConsultasDto> lista(true, true);
    lista.Add(lidas.Value->Extract(lidas.Value->First()));
    TfchConsultas *f = Ficha(&lista, lista.First());
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(1, f->ListaReceituario()->Count());
    Dialogos();
    f->tabs->setCurrentIndex(2);
    Atual(f->gridReceituario, 0);
    f->btnAplicarDose->click();
    ASSERT_EQ(2, f->ListaAplicacoes()->Count());

    // The other workstation deletes the prescription (its stored dose goes with it).
    Grava(QStringLiteral("DELETE FROM receituario_pet WHERE idReceituarioPet = %1").arg(Receita));
    f->mDiagnostico->setPlainText(QStringLiteral("OTITE"));
    presenter->shown.clear();
    Botao(f, "BtnOk")->click();
    EXPECT_EQ(QStringLiteral("Outra estação apagou, enquanto esta ficha estava aberta: a prescrição de ANTIBIOTICO; "
                             "a aplicação de ANTIBIOTICO. Isso não foi gravado de novo; o restante foi gravado."),
              presenter->lastText());
    EXPECT_FALSE(Aberto<TfchConsultas>());
    EXPECT_EQ(
        QStringLiteral("OTITE"),
        Le(QStringLiteral("SELECT diagnostico FROM itens_vendas WHERE idVendaItem = %1").arg(ItemConsulta)).toString());
    // The dose given on the screen is stored, without the prescription that is gone.
    EXPECT_EQ(QStringLiteral("1|-"), Le(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), IFNULL(MAX(idReceituarioPet), "
                                                       "'-')) FROM itens_vendas WHERE idProduto = %1")
                                            .arg(ProdAplicacao))
                                         .toString());
}

// The consultation as the clinic runs it, from "Clínica > Consultas": a stored dose or prescription
// taken off its tab is deleted by "Salvar", in the unit that writes the sale's total, never at once.
// "Cancelar" after it leaves it stored and counted; after every commit the sale's total, which the
// counter's list of open sales shows, is the sum of its items.
TEST_F(FchConsultasTest, ADoseOrPrescriptionTakenOffGoesWithSalvarAndTheTotalIsAlwaysItsItems)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("DELETE FROM pets_proprietarios"));
    Grava(QStringLiteral("INSERT INTO pets_proprietarios (idPet, idPessoa) VALUES (%1, %2)").arg(PetRex).arg(Cliente));
    TlstConsultas::Hoje = [] { return FchConsultasTeste_Hoje; };
    TlstConsultas *l = AbrirPeloMenu<TlstConsultas>("Consultas1");
    ASSERT_NE(nullptr, l);
    const auto ficha = [] { return qobject_cast<TfchConsultas *>(MDI.FindForm(QStringLiteral("TfchConsultas"))); };
    const auto aba = [](TfchConsultas *f, const QString &titulo) {
        for (int i = 0; i < f->tabs->count(); ++i) {
            if (f->tabs->tabText(i) == titulo) {
                f->tabs->setCurrentIndex(i);
            }
        }
        ASSERT_EQ(titulo, f->tabs->tabText(f->tabs->currentIndex()));
    };
    const auto salvar = [this, &ficha] {
        presenter->shown.clear();
        Clica(ficha(), "BtnOk");
        EXPECT_FALSE(Aberto<TfchConsultas>()) << Mensagens().join(QStringLiteral(" | ")).toStdString();
    };
    // Reopened from the list's current row, as "Editar" does, after a look at the list.
    const auto editar = [this, l, &ficha] {
        Clica(l, "BtnEdit");
        TfchConsultas *f = ficha();
        EXPECT_NE(nullptr, f);
        if (f) {
            Ativar(l);
            Ativar(f);
        }
        return f;
    };

    Clica(l, "BtnAdd");
    TfchConsultas *f = ficha();
    ASSERT_NE(nullptr, f);
    TfchConsultas::ExecutarBusca = Escolher(ProdConsulta);
    f->edtProduto->Button()->trigger();
    TfchConsultas::ExecutarBusca = Escolher(Cliente);
    f->edtCliente->Button()->trigger();
    TfchConsultas::ExecutarBusca = Escolher(PetRex);
    f->edtPet->Button()->trigger();
    ASSERT_EQ(QStringLiteral("[30] REX"), f->edtPet->text());
    f->edtData->setDate(FchConsultasTeste_Hoje);
    f->cbHora->SetItemIndex(3);
    Dialogos();
    aba(f, QStringLiteral("Exames"));
    Clica(f, "btnExamesAdd");
    aba(f, QStringLiteral("Receituário"));
    Clica(f, "btnReceiruarioAdd");
    Atual(f->gridReceituario, 0);
    Clica(f, "btnAplicarDose");
    ASSERT_EQ(1, f->ListaAplicacoes()->Count());
    salvar();
    ASSERT_EQ(1, l->Lista()->Count());
    const qint64 venda = l->Lista()->First()->IdVenda.Value();
    // The sale's stored total beside its items not cancelled, as the counter reads them.
    const auto total = [venda] {
        return Le(QStringLiteral("SELECT CONCAT(CAST(v.vTotal AS DECIMAL(12, 2)), ' = ', (SELECT CAST(COALESCE(SUM("
                                 "i.vTotal), 0) AS DECIMAL(12, 2)) FROM itens_vendas i WHERE i.idVenda = v.idVenda AND "
                                 "i.status <> 3)) FROM vendas v WHERE v.idVenda = %1")
                      .arg(venda))
            .toString();
    };
    const auto doses = [venda] {
        return Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVenda = %1 AND idProduto = %2")
                      .arg(venda)
                      .arg(ProdAplicacao))
            .toInt();
    };
    const auto receitas = [] { return Le(QStringLiteral("SELECT COUNT(*) FROM receituario_pet")).toInt(); };
    const int receitasAntes = receitas();
    ASSERT_EQ(QStringLiteral("177.50 = 177.50"), total()); // 120,00 + 45,00 + 12,50
    ASSERT_EQ(1, doses());

    // Each case reopens the consultation and takes the stored dose or prescription off its tab
    // (the question answered Yes): nothing is deleted before "Salvar"; then "Cancelar" leaves it
    // stored and counted, "Salvar" deletes it and the total goes with it. A prescription takes its
    // stored dose off the tab with it.
    struct Retirada
    {
        const char *nome;
        bool receita;  // the prescription, else the dose
        bool doseNova; // first a new dose from the prescription, saved
        bool gravar;
        int doses;
        const char *total;
        int receitasApagadas;
    };
    const Retirada retiradas[] = {
        {"a dose, Cancelar", false, false, false, 1, "177.50 = 177.50", 0},
        {"a dose, Salvar", false, false, true, 0, "165.00 = 165.00", 0},
        {"a prescrição, Cancelar", true, true, false, 1, "177.50 = 177.50", 0},
        {"a prescrição, Salvar", true, false, true, 0, "165.00 = 165.00", 1},
    };
    const auto retirar = [&](const Retirada &c) {
        if (c.doseNova) {
            f = editar();
            ASSERT_NE(nullptr, f);
            aba(f, QStringLiteral("Receituário"));
            Atual(f->gridReceituario, 0);
            Clica(f, "btnAplicarDose");
            salvar();
            ASSERT_EQ(1, doses());
            ASSERT_EQ(QStringLiteral("177.50 = 177.50"), total());
        }
        f = editar();
        ASSERT_NE(nullptr, f);
        if (c.receita) {
            aba(f, QStringLiteral("Receituário"));
            ASSERT_EQ(1, f->ListaReceituario()->Count());
            Atual(f->gridReceituario, 0);
        } else {
            aba(f, QStringLiteral("Aplicações"));
            ASSERT_EQ(1, f->ListaAplicacoes()->Count());
            Atual(f->gridAplicacoes, 0);
        }
        presenter->answers = {MsgResult::Yes};
        Clica(f, c.receita ? "btnReceiruarioDelete" : "btnAplicacoesDelete");
        EXPECT_EQ(c.receita ? QStringLiteral("Deseja apagar a prescrição?")
                            : QStringLiteral("Deseja apagar a aplicação?"),
                  presenter->lastText());
        if (c.receita) {
            EXPECT_EQ(0, f->ListaReceituario()->Count());
        }
        EXPECT_EQ(0, f->ListaAplicacoes()->Count());
        EXPECT_EQ(1, doses()) << "deleted before Salvar";
        EXPECT_EQ(receitasAntes, receitas()) << "deleted before Salvar";
        if (c.gravar) {
            salvar();
        } else {
            Clica(f, "BtnCancel");
            ASSERT_FALSE(Aberto<TfchConsultas>());
        }
        EXPECT_EQ(receitasAntes - c.receitasApagadas, receitas());
        EXPECT_EQ(c.doses, doses());
        EXPECT_EQ(QLatin1String(c.total), total());
    };
    for (const Retirada &c : retiradas) {
        SCOPED_TRACE(c.nome);
        ASSERT_NO_FATAL_FAILURE(retirar(c));
    }
}

TEST_F(FchConsultasTest, AFailedReadOfTheSampleOpensForViewingOnlyWithSalvarOff)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("RENAME TABLE amostras TO amostras_fora"));
    TObjLst<TConsultasDto> lista(true, true);
    auto nova = std::make_unique<TConsultasDto>();
    TfchConsultas *f = Ficha(&lista, nova.get());
    Grava(QStringLiteral("RENAME TABLE amostras_fora TO amostras"));
    ASSERT_NE(nullptr, f);
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(MsgFlags::Information, presenter->shown.first().flags);
    EXPECT_EQ(QStringLiteral("Ficha de consulta"), presenter->shown.first().caption);
    EXPECT_FALSE(Botao(f, "BtnOk")->isEnabled());
    EXPECT_FALSE(f->btnExamesAdd->isEnabled());
    EXPECT_FALSE(f->edtData->isEnabled());
    const qsizetype mostradas = presenter->shown.size();
    f->BtnOkClick();
    EXPECT_EQ(mostradas, presenter->shown.size());
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE idVenda > 1")).toInt());
}

TEST_F(FchConsultasTest, TheLocksFollowTheSaleTheStatusAndTheList)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("UPDATE vendas SET status = 'F' WHERE idVenda = 1"));
    BloConsultas::TConsultasBlo blo(dm->ZConnection);
    auto le = [&blo] {
        TReturnObjLst<TConsultasDto> lidas =
            blo.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(qint64(ItemConsulta)));
        return std::unique_ptr<TConsultasDto>(lidas.Value->Extract(lidas.Value->First()));
    };
    TObjLst<TConsultasDto> lista(true, true);
    lista.Add(le().release());
    // A finished sale locks the status alone while the consultation is pending.
    TfchConsultas *f = Ficha(&lista, lista.First());
    ASSERT_NE(nullptr, f);
    EXPECT_FALSE(f->cbStatus->isEnabled());
    EXPECT_TRUE(f->edtData->isEnabled());
    EXPECT_TRUE(f->btnExamesAdd->isEnabled());
    EXPECT_FALSE(f->mAnamnese->isReadOnly());

    // Without a list: for viewing only.
    const std::unique_ptr<TConsultasDto> vista = le();
    Grava(QStringLiteral("UPDATE vendas SET status = 'A' WHERE idVenda = 1"));
    TfchConsultas *g = Ficha(nullptr, vista.get());
    ASSERT_NE(nullptr, g);
    EXPECT_FALSE(g->cbStatus->isEnabled());
    EXPECT_FALSE(g->edtData->isEnabled());
    EXPECT_FALSE(g->cbHora->isEnabled());
    EXPECT_FALSE(g->edtPet->Button()->isEnabled());
    EXPECT_FALSE(g->btnReceiruarioAdd->isEnabled());
    EXPECT_TRUE(g->mAnamnese->isReadOnly());
    EXPECT_TRUE(Botao(g, "BtnOk")->isHidden());
    EXPECT_TRUE(g->lbConsultas->isHidden());
    EXPECT_EQ(QStringLiteral("[20] DRA. ANA VETERINARIA"), g->edtVeterinario->text());
}

TEST_F(FchConsultasTest, TheSideListShowsThePetsOtherConsultationsReadOnlyAndKeepsWhatWasTyped)
{
    REQUIRE_TEST_DB();
    Venda(2, QString::number(Cliente));
    Venda(3, QString::number(Cliente));
    Pet(31, QStringLiteral("MIMI"));
    const struct
    {
        qint64 item, venda;
        int pet;
        const char *dataHora, *diagnostico;
    } anteriores[] = {
        {301, 1, PetRex, "2024-01-05 10:00:00", "D10"},
        {302, 2, PetRex, "2024-01-03 09:00:00", "D09"},
        {303, 3, PetRex, "2024-01-05 08:00:00", "D08"},
        {304, 3, 31, "2024-02-01 08:00:00", "MIMI"},
    };
    int n = 10;
    for (const auto &a : anteriores) {
        Item(a.item, a.venda, ++n, ProdConsulta, QStringLiteral(", nome, idPet, dataHora, status, diagnostico"),
             QStringLiteral(", 'CONSULTA', %1, '%2', 2, '%3'")
                 .arg(a.pet)
                 .arg(QLatin1String(a.dataHora), QLatin1String(a.diagnostico)));
    }
    Grava(QStringLiteral("INSERT INTO sinais_vitais (idSinalVital, idPet, peso) VALUES (901, 30, 4.5)"));
    Grava(QStringLiteral("UPDATE itens_vendas SET idSinalVital = 901 WHERE idVendaItem = 301"));

    BloConsultas::TConsultasBlo blo(dm->ZConnection);
    TReturnObjLst<TConsultasDto> lidas =
        blo.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(qint64(ItemConsulta)));
    TObjLst<TConsultasDto> lista(true, true);
    lista.Add(lidas.Value->Extract(lidas.Value->First()));
    TConsultasDto *editada = lista.First();
    TfchConsultas *f = Ficha(&lista, editada);
    ASSERT_NE(nullptr, f);
    auto entradas = [f] {
        QStringList l;
        for (int i = 0; i < f->lbConsultas->count(); ++i) {
            l << f->lbConsultas->item(i)->text();
        }
        return l;
    };
    // Its own consultation is not listed; the same day keeps the order of the hours.
    EXPECT_EQ((QStringList{"ATUAL", "03/01/2024", "05/01/2024", "05/01/2024"}), entradas());
    f->mDiagnostico->setPlainText(QStringLiteral("TYPED"));
    f->lbConsultas->setCurrentRow(2);
    EXPECT_EQ(QStringLiteral("D08"), f->mDiagnostico->toPlainText());
    EXPECT_EQ(QStringLiteral("3"), f->edtNumReg->text());
    EXPECT_TRUE(f->mDiagnostico->isReadOnly());
    EXPECT_FALSE(Botao(f, "BtnOk")->isEnabled());
    EXPECT_FALSE(f->btnExamesAdd->isEnabled());
    EXPECT_EQ(0.0, f->edtPeso->Value());
    // Another consultation of the edited one's own sale: the same record number, never copied.
    f->lbConsultas->setCurrentRow(3);
    EXPECT_EQ(QStringLiteral("D10"), f->mDiagnostico->toPlainText());
    EXPECT_EQ(QStringLiteral("1"), f->edtNumReg->text());
    EXPECT_EQ(4.5, f->edtPeso->Value());
    f->lbConsultas->setCurrentRow(1);
    EXPECT_EQ(QStringLiteral("D09"), f->mDiagnostico->toPlainText());
    // What was typed is kept in the record's own copy; the list's object stays as read.
    EXPECT_EQ(QStringLiteral("TYPED"), f->Dto()->Diagnostico.Value());
    EXPECT_EQ(QStringLiteral("TOSSE"), f->Dto()->Queixa.Value());
    EXPECT_NE(QStringLiteral("TYPED"), editada->Diagnostico.Value());

    f->lbConsultas->setCurrentRow(0);
    EXPECT_EQ(QStringLiteral("TYPED"), f->mDiagnostico->toPlainText());
    EXPECT_FALSE(f->mDiagnostico->isReadOnly());
    EXPECT_TRUE(Botao(f, "BtnOk")->isEnabled());

    // Another pet: its consultations only.
    f->edtPet->setText(QStringLiteral("[31] MIMI"));
    f->CarregarHistoricoPet();
    EXPECT_EQ((QStringList{"ATUAL", "01/02/2024"}), entradas());
    ASSERT_EQ(1, f->ListaConjunto()->Count());
    EXPECT_EQ(31, f->ListaConjunto()->First()->fDto->IdPet.Value());
}

} // namespace Teste_uFchConsultas
