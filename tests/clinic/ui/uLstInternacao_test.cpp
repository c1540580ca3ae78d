// The hospitalisation board under offscreen against the private server: the pending stays in
// the table and in cards with a "Grave" stay coloured in both, the doses due loaded only on
// activation with the ten-minute timer started after each load, their colours under a fixed
// clock, and a double click confirming a dose with the operator's person, the card leaving.
#include "ModeloTeste.h"
#include "TelasClinicaTeste.h"
#include "clinic/ui/uFchConsultasAplicacao.h"
#include "clinic/ui/uFchInternacao.h"
#include "clinic/ui/uLstConsultas.h"
#include "clinic/ui/uLstInternacao.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoPessoas.h"
#include "shell/UVariaveisGlobais.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace Teste_uLstInternacao {

using namespace ClinicaTeste;

namespace {

const QDateTime LstInternacaoTeste_Dose(QDate::currentDate(), QTime(9, 0, 0));

} // namespace

class LstInternacaoTest : public TelasClinicaTeste
{
protected:
    void SetUp() override
    {
        TelasClinicaTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Grava(QStringLiteral("DELETE FROM configuracoes"));
        Pessoa(20, QStringLiteral("ANA CLIENTE"));
        Pessoa(7, QStringLiteral("VET JOSE"));
        Grava(QStringLiteral("UPDATE pessoas SET tpFuncionario = 'S' WHERE idPessoa = 7"));
        Pet(1, QStringLiteral("REX"));
        Produto(102, 4, QStringLiteral("DIARIA UTI"), QStringLiteral("250"));
        Produto(106, 6, QStringLiteral("DIPIRONA"), QStringLiteral("12"));
        Grava(QStringLiteral("DELETE FROM leitos"));
        Grava(QStringLiteral("INSERT INTO leitos (idLeito, identificacao) VALUES (1, 'BAIA 1')"));
        Venda(1, QStringLiteral("20"));
        Item(1, 1, 1, 102, QStringLiteral(", idLeito, idPet, status, estado, dataHora, qtde, valUn"),
             QStringLiteral(", 1, 1, 1, 3, NOW() - INTERVAL 1 DAY, 1, 250"));
        Item(2, 1, 2, 106, QStringLiteral(", idPet, status, dataHora, qtde, dosagem, valUn, cancelado"),
             QStringLiteral(", 1, 1, '%1', 1, 2, 12, 'N'").arg(LstInternacaoTeste_Dose.toString(Qt::ISODate)));
        IdPessoaOperador = 7;
        NomePessoaOperador = QStringLiteral("VET JOSE");
    }
    void TearDown() override
    {
        TlstInternacao::Agora = nullptr;
        TlstInternacao::ExecutarDialogo = nullptr;
        IdPessoaOperador = 0;
        NomePessoaOperador.clear();
        TelasClinicaTeste::TearDown();
    }
};

TEST_F(LstInternacaoTest, TheBoardShowsTheStaysInBothViewsAndTheDosesOnActivation)
{
    REQUIRE_TEST_DB();
    TlstInternacao *f = AbrirPeloMenu<TlstInternacao>("Internacao1");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Lista de internações"), f->windowTitle());
    ASSERT_EQ(1, f->Lista()->Count()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("Pendente"), f->cbStatus->currentText());
    EXPECT_EQ(QStringLiteral("[0] Sem"), f->edtPet->text());
    // Cards the first time.
    EXPECT_TRUE(f->rbCartao->isChecked());
    EXPECT_FALSE(f->cxGrid1DBCardView1->isHidden());
    const std::optional<TEstiloLinha> grave = f->EstiloInternacao(0);
    ASSERT_TRUE(grave.has_value());
    EXPECT_EQ(QColor(0xFF, 0xC1, 0xC1), grave->Fundo);
    ASSERT_TRUE(f->cxGrid1DBCardView1->EstiloLinha);
    EXPECT_EQ(QColor(0xFF, 0xC1, 0xC1), f->cxGrid1DBCardView1->EstiloLinha(0)->Fundo);
    f->rbTabela->setChecked(true);
    EXPECT_TRUE(f->cxGrid1DBCardView1->isHidden());
    EXPECT_FALSE(f->findChild<QWidget *>(QStringLiteral("cxGrid1"))->isHidden());

    // Opened in front: the doses due are read and the ten-minute reload runs.
    ASSERT_EQ(1, f->ListaAplicacoes()->Count()) << presenter->lastText().toStdString();
    EXPECT_TRUE(f->timeListaAplicacoes->isActive());
    EXPECT_EQ(600000, f->timeListaAplicacoes->interval());

    // Another screen in front, a new dose prescribed meanwhile: back on the board it is there.
    auto *consultas = AbrirPeloMenu<TlstConsultas>("Consultas1");
    ASSERT_NE(nullptr, consultas);
    Item(3, 1, 3, 106, QStringLiteral(", idPet, status, dataHora, qtde, dosagem, valUn, cancelado"),
         QStringLiteral(", 1, 1, '%1', 1, 2, 12, 'N'").arg(LstInternacaoTeste_Dose.toString(Qt::ISODate)));
    EXPECT_EQ(1, f->ListaAplicacoes()->Count()) << "read only when the board is in front";
    Ativar(f);
    EXPECT_EQ(2, f->ListaAplicacoes()->Count()) << presenter->lastText().toStdString();
    EXPECT_TRUE(f->timeListaAplicacoes->isActive());
    // Its menu item brings it to the front the same way; and so does the main window getting the
    // focus back, with a dose applied at another workstation.
    Ativar(consultas);
    EXPECT_EQ(f, AbrirPeloMenu<TlstInternacao>("Internacao1"));
    Grava(QStringLiteral("UPDATE itens_vendas SET status = 2 WHERE idVendaItem = 3"));
    SairEVoltar();
    EXPECT_EQ(1, f->ListaAplicacoes()->Count()) << presenter->lastText().toStdString();
    consultas->Fechar();
    Processar();

    // The display choice is kept for the next opening.
    f->close();
    Processar();
    EXPECT_EQ(QStringLiteral("0"), Le(QStringLiteral("SELECT valor FROM configuracoes WHERE chave = 'rgExibicao'"))
                                       .toString());
}

TEST_F(LstInternacaoTest, ADoseCardIsColouredByTheClock)
{
    REQUIRE_TEST_DB();
    TlstInternacao *f = AbrirPeloMenu<TlstInternacao>("Internacao1");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(1, f->ListaAplicacoes()->Count());
    struct Caso
    {
        QTime agora;
        QColor cor; // invalid: the view's own
    };
    const Caso casos[] = {
        {QTime(8, 49, 0), QColor()},
        {QTime(8, 49, 1), QColor(0xFF, 0xFF, 0x00)},
        {QTime(8, 59, 59), QColor(0xFF, 0xFF, 0x00)},
        {QTime(9, 0, 0), QColor(0xFF, 0x6F, 0x6F)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.agora.toString().toStdString());
        TlstInternacao::Agora = [&c] { return QDateTime(LstInternacaoTeste_Dose.date(), c.agora); };
        const std::optional<TEstiloLinha> e = f->gridAplicacoes->EstiloLinha(0);
        EXPECT_EQ(c.cor.isValid(), e.has_value());
        if (e && c.cor.isValid()) {
            EXPECT_EQ(c.cor, e->Fundo);
        }
    }
    f->ListaAplicacoes()->Items(0)->Status.SetValue(DtoAplicacoes::TStatus::Concluida);
    EXPECT_EQ(QColor(0xAA, 0xFF, 0xAA), f->gridAplicacoes->EstiloLinha(0)->Fundo);
    f->ListaAplicacoes()->Items(0)->Status.SetValue(DtoAplicacoes::TStatus::Cancelada);
    EXPECT_TRUE(f->gridAplicacoes->EstiloLinha(0)->Riscado);
}

TEST_F(LstInternacaoTest, ADoubleClickConfirmsTheDoseWithTheOperatorsPerson)
{
    REQUIRE_TEST_DB();
    TlstInternacao *f = AbrirPeloMenu<TlstInternacao>("Internacao1");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(1, f->ListaAplicacoes()->Count());

    // Cancelled in the dialog: nothing changes.
    TlstInternacao::ExecutarDialogo = [](QDialog &) { return TfchConsultasDialogo::ResultadoCancel; };
    f->ConfirmarAplicacao();
    EXPECT_EQ(1, f->ListaAplicacoes()->Count());
    EXPECT_EQ(QStringLiteral("1"), Le(QStringLiteral("SELECT status FROM itens_vendas WHERE idVendaItem = 2")).toString());

    QString responsavel;
    TlstInternacao::ExecutarDialogo = [&](QDialog &aDialogo) {
        auto &d = dynamic_cast<TfchConsultasAplicacao &>(aDialogo);
        responsavel = d.edtResponsavel->text();
        EXPECT_FALSE(d.cbStatus->isEnabled());
        d.BtnOk->click();
        return d.result();
    };
    emit f->gridAplicacoes->doubleClicked(f->gridAplicacoes->model()->index(0, 0));
    EXPECT_EQ(QStringLiteral("[7] VET JOSE"), responsavel);
    EXPECT_EQ(QStringLiteral("Aplicação Confirmada!"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("2|7|%1").arg(LstInternacaoTeste_Dose.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
              Le(QStringLiteral("SELECT CONCAT_WS('|', status, idVendedor, dataHora) FROM itens_vendas WHERE "
                                "idVendaItem = 2"))
                  .toString());
    EXPECT_TRUE(f->ListaAplicacoes()->IsEmpty());
    EXPECT_TRUE(f->timeListaAplicacoes->isActive());
}

TEST_F(LstInternacaoTest, AStayEditedWhileTheBoardIsReadAgainGoesBackToItsRowByKey)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')"));
    // The journal table the save writes, made as the system defines it.
    {
        const QString modelo = ClinicaTeste::Schema() + QStringLiteral("_diferenca");
        TDB db;
        PrepararModeloTeste(db, modelo);
        DefCidades(db);
        DefPessoas(db);
        DefDiferenca(db);
        db.CriarDB();
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1`.diferenca LIKE `%2`.diferenca")
                         .arg(ClinicaTeste::Schema(), modelo));
        TestDb::Exec(QStringLiteral("DROP DATABASE `%1`").arg(modelo));
    }
    // Its deposit already charged: the save writes no account.
    Grava(QStringLiteral("UPDATE itens_vendas SET idConta = 1 WHERE idVendaItem = 1"));
    TlstInternacao *f = AbrirPeloMenu<TlstInternacao>("Internacao1");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(1, f->Lista()->Count());
    f->rbTabela->setChecked(true);
    Clica(f, "BtnEdit");
    auto *ficha = qobject_cast<TfchInternacao *>(MDI.FindForm(QStringLiteral("TfchInternacao")));
    ASSERT_NE(nullptr, ficha);
    ASSERT_EQ(qint64(1), ficha->Dto()->IdVendaItem.Value());
    ficha->cbEstadoGeral->setCurrentIndex(int(DtoInternacao::TEstado::Normal));
    ficha->cbTipoPg->setCurrentIndex(ficha->cbTipoPg->findText(QStringLiteral("DINHEIRO"), Qt::MatchContains));
    // The board read again under the open record: the stay it handed over is freed.
    Ativar(f);
    f->cbEstado->setCurrentIndex(1);
    f->cbEstado->setCurrentIndex(0);
    ASSERT_EQ(1, f->Lista()->Count());
    Ativar(ficha);
    presenter->shown.clear();
    Clica(ficha, "BtnOk");
    Processar();
    EXPECT_FALSE(MDI.FindForm(QStringLiteral("TfchInternacao")))
        << Mensagens().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(QStringLiteral("1"),
              Le(QStringLiteral("SELECT estado FROM itens_vendas WHERE idVendaItem = 1")).toString());
    ASSERT_EQ(1, f->Lista()->Count());
    EXPECT_EQ(DtoInternacao::TEstado::Normal, f->Lista()->Items(0)->Estado.Value());
}

} // namespace Teste_uLstInternacao
