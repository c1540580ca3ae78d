// The hospitalisation record under offscreen: the checks before saving in their order with the
// focus on the editor to mend, under a fixed clock; a stay opened without a list (as the pet's
// history opens it) is read-only with no "Salvar"; a prescription with a given dose and a given
// dose refused on "Apagar", the others leaving the tabs with nothing written before the save;
// Enter in a search editor runs its search.
#include "TelasClinicaTeste.h"
#include "clinic/Blo.Internacao.h"
#include "clinic/ui/uFchInternacao.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditNumericEx.h"

#include <QPushButton>
#include <memory>

namespace Teste_uFchInternacao {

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
    EXPECT_EQ(0.0, f->edtValorCalcao->Value()) << "no deposit the shop never typed";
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
        {1, "[20] A", "[1] R", "[4] D", "[1] L", hoje, fim, 0, "Informe o valor do caução.", "edtValorCalcao"},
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

// A stored pending stay with two prescriptions of Dipirona: A (id 1) with two pending doses, B
// (id 2) with one dose given; and a loose pending dose.
class FchInternacaoApagarTest : public FchInternacaoTest
{
protected:
    void SetUp() override
    {
        FchInternacaoTest::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        using namespace ClinicaTeste;
        Pessoa(20, QStringLiteral("ANA CLIENTE"));
        Pet(1, QStringLiteral("REX"));
        Produto(102, 4, QStringLiteral("DIARIA UTI"), QStringLiteral("250"));
        Produto(106, 6, QStringLiteral("DIPIRONA"), QStringLiteral("12"));
        Grava(QStringLiteral("DELETE FROM leitos"));
        Grava(QStringLiteral("INSERT INTO leitos (idLeito, identificacao) VALUES (1, 'BAIA 1')"));
        Venda(1, QStringLiteral("20"));
        Item(1, 1, 1, 102, QStringLiteral(", idLeito, idPet, status, estado, dataHora, qtde, valUn"),
             QStringLiteral(", 1, 1, 1, 1, NOW() - INTERVAL 1 DAY, 1, 250"));
        for (int r : {1, 2}) {
            Grava(QStringLiteral("INSERT INTO receituario_pet (idReceituarioPet, idVendaItem, idProduto, IntervaloHoras, "
                                 "dosagem, duracaoDias, dhInicio) VALUES (%1, 1, 106, 24, 1, 2, NOW())")
                      .arg(r));
        }
        const QString colunas = QStringLiteral(", idPet, idReceituarioPet, status, dataHora, qtde, valUn, cancelado");
        Item(2, 1, 2, 106, colunas, QStringLiteral(", 1, 1, 1, NOW(), 1, 12, 'N'"));
        Item(3, 1, 3, 106, colunas, QStringLiteral(", 1, 1, 1, NOW() + INTERVAL 1 DAY, 1, 12, 'N'"));
        Item(4, 1, 4, 106, colunas, QStringLiteral(", 1, 2, 2, NOW(), 1, 12, 'N'"));
        Item(5, 1, 5, 106, colunas, QStringLiteral(", 1, NULL, 1, NOW(), 1, 12, 'N'"));
    }
    void TearDown() override
    {
        TfchInternacao::ExecutarBusca = nullptr;
        FchInternacaoTest::TearDown();
    }
    static QString Aplicacoes(const TfchInternacao &f)
    {
        QStringList r;
        for (const TfchInternacao::TAplicacao *a : *f.ListaAplicacoes()) {
            r << QString::number(a->IdVendaItem.Value());
        }
        return r.join(QLatin1Char(','));
    }
    static void Seleciona(TDBGridEx *g, int linha) { g->setCurrentIndex(g->model()->index(linha, 0)); }
};

TEST_F(FchInternacaoApagarTest, PrescriptionsAndDosesLeaveTheTabsButAnAppliedDoseStays)
{
    REQUIRE_TEST_DB();
    BloInternacao::TInternacaoBlo blo(ConexaoCompartilhada());
    blo.SetObjectsOwnInList(false);
    TReturnObjLst<TInternacaoDto> r =
        blo.GetList(blo.GetDefaultSelect() << QStringLiteral("WHERE itens_vendas.idVendaItem = 1"));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(1, r.Value->Count());
    TObjLst<TInternacaoDto> lista(true, true);
    lista.Add(r.Value->Items(0));
    TfchInternacao *f = Abrir<TfchInternacao>();
    ASSERT_NE(nullptr, f);
    f->Execute(&lista, lista.Items(0));
    ASSERT_EQ(2, f->ListaReceituario()->Count()) << presenter->lastText().toStdString();
    ASSERT_EQ(QStringLiteral("2,3,4,5"), Aplicacoes(*f));
    for (const char *b : {"btnReceituarioDelete", "btnAplicacoesDelete"}) {
        EXPECT_TRUE(Botao(f, b)->isEnabled()) << b;
    }

    // B has a dose given: refused, nothing leaves.
    Seleciona(f->gridReceituario, 1);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Botao(f, "btnReceituarioDelete")->click();
    ASSERT_EQ(2, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Deseja apagar a prescrição?"), presenter->shown[0].text);
    EXPECT_EQ(QStringLiteral("A prescrição possui uma ou mais aplicações concluídas, por tanto, não pode ser apagado."),
              presenter->shown[1].text);
    EXPECT_EQ(MsgFlags::Error, presenter->shown[1].flags & 0xF0);
    EXPECT_EQ(2, f->ListaReceituario()->Count());

    // A leaves with its two doses; the database keeps them until the save.
    Seleciona(f->gridReceituario, 0);
    presenter->answers = {MsgResult::No};
    Botao(f, "btnReceituarioDelete")->click();
    EXPECT_EQ(2, f->ListaReceituario()->Count());
    presenter->answers = {MsgResult::Yes};
    Botao(f, "btnReceituarioDelete")->click();
    ASSERT_EQ(1, f->ListaReceituario()->Count());
    EXPECT_EQ(2, f->ListaReceituario()->Items(0)->IdReceituarioPet.Value());
    EXPECT_EQ(QStringLiteral("4,5"), Aplicacoes(*f));
    EXPECT_EQ(2, ClinicaTeste::Le(QStringLiteral("SELECT COUNT(*) FROM receituario_pet")).toInt());

    // The given dose stays; the loose one leaves.
    f->tabs->setCurrentIndex(3);
    Seleciona(f->gridAplicacoes, 0);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Botao(f, "btnAplicacoesDelete")->click();
    ASSERT_EQ(2, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Deseja apagar a aplicação?"), presenter->shown[0].text);
    EXPECT_EQ(QStringLiteral("A aplicação já foi concluída, por tanto, não pode ser apagada."), presenter->shown[1].text);
    EXPECT_EQ(QStringLiteral("4,5"), Aplicacoes(*f));
    Seleciona(f->gridAplicacoes, 1);
    presenter->answers = {MsgResult::Yes};
    Botao(f, "btnAplicacoesDelete")->click();
    EXPECT_EQ(QStringLiteral("4"), Aplicacoes(*f));
    EXPECT_EQ(4, ClinicaTeste::Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idProduto = 106")).toInt());

    // "Cancelar" writes nothing.
    Botao(f, "BtnCancel")->click();
    Processar();
    EXPECT_EQ(2, ClinicaTeste::Le(QStringLiteral("SELECT COUNT(*) FROM receituario_pet")).toInt());
    EXPECT_EQ(4, ClinicaTeste::Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idProduto = 106")).toInt());
}

TEST_F(FchInternacaoApagarTest, EnterInTheBedEditorRunsItsSearch)
{
    REQUIRE_TEST_DB();
    TObjLst<TInternacaoDto> lista(true, true);
    TfchInternacao *f = Abrir<TfchInternacao>();
    ASSERT_NE(nullptr, f);
    f->Execute(&lista, new TInternacaoDto);
    TfchInternacao::ExecutarBusca = Escolher(1);
    Tecla(f->edtLeito, Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Leitos"), buscaTitulo);
    EXPECT_EQ(QStringLiteral("[1] BAIA 1"), f->edtLeito->text());
    EXPECT_TRUE(Aberto<TfchInternacao>()) << "Enter there does not save";
    buscaTitulo.clear();
    Tecla(f->edtCliente, Qt::Key_Enter);
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Clientes"), buscaTitulo);
}

// A stay without a checkout shows its "Checkout" box empty, never the editor's earliest date.
TEST_F(FchInternacaoTest, ANewStayShowsNoCheckoutDate)
{
    REQUIRE_TEST_DB();
    ClinicaTeste::Grava(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')"));
    TObjLst<TInternacaoDto> lista(true, true);
    TfchInternacao *f = Abrir<TfchInternacao>();
    ASSERT_NE(nullptr, f);
    f->Execute(&lista, new TInternacaoDto);
    EXPECT_TRUE(f->edtCheckout->text().trimmed().isEmpty()) << f->edtCheckout->text().toStdString();
    EXPECT_FALSE(f->edtCheckout->text().contains(QLatin1String("1752")));
    // Concluded, the checkout takes a date that shows as such.
    f->cbStatus->setCurrentIndex(int(DtoInternacao::TStatus::Concluida));
    EXPECT_TRUE(f->edtCheckout->text().contains(QLatin1Char('/'))) << f->edtCheckout->text().toStdString();
}

} // namespace Teste_uFchInternacao
