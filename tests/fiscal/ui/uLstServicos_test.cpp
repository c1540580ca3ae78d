// The service-document screens under offscreen against the test server: both menu entries with
// their captions, the week's filter and the refused second window; the situation filter as a
// case table; the document's next item, the numbered item cancelled instead of deleted and sent
// as a cancellation line; numbering on save committed once; the item's calculations and checks.
#include "JanelaPrincipalTeste.h"
#include "ServicosTeste.h"
#include "app/UTelas.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "fiscal/uControleNfse.h"
#include "fiscal/ui/uFchServicos.h"
#include "fiscal/ui/uFmdServicos.h"
#include "fiscal/ui/uLstServicos.h"
#include "shell/UUserControl.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace Teste_uLstServicos {

namespace {

QString U(const char *t)
{
    return QString::fromUtf8(t);
}

QString Hoje(int dias = 0)
{
    return QDate::currentDate().addDays(dias).toString(QStringLiteral("yyyy-MM-dd"));
}

class LstServicosTest : public ServicosTeste::Fixture
{
protected:
    QString sufixo() const override { return QStringLiteral("lstserv"); }
    void SetUp() override
    {
        Fixture::SetUp();
        presenter->defaultAnswer = MsgResult::No;
        ExecutarBuscaServicos = nullptr;
    }
    void TearDown() override
    {
        ExecutarBuscaServicos = nullptr;
        Fixture::TearDown();
    }
    TlstServicos *Abrir(bool saida)
    {
        ServicoSaida = saida;
        MDI.CriaForm<TlstServicos>();
        Processar();
        return MDI.FormCriado<TlstServicos>();
    }
    QList<int> Ids(TlstServicos *l)
    {
        QList<int> r;
        TDataSet *q = l->ZQMestre();
        for (q->First(); !q->Eof(); q->Next()) {
            r << q->FieldByName(QStringLiteral("idServico"))->AsInteger();
        }
        return r;
    }
    // The list on document `id`, then its document screen through Editar.
    TfmdServicos *Editar(TlstServicos *l, int id)
    {
        TDataSet *q = l->ZQMestre();
        int linha = 0;
        for (q->First(); !q->Eof(); q->Next(), ++linha) {
            if (q->FieldByName(QStringLiteral("idServico"))->AsInteger() == id) {
                break;
            }
        }
        auto *grade = l->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1"));
        grade->setCurrentIndex(grade->model()->index(linha, 0));
        q->SetRecNo(linha + 1);
        l->findChild<QPushButton *>(QStringLiteral("BtnEdit"))->click();
        Processar();
        return MDI.FormCriado<TfmdServicos>();
    }
    // The item row `item` current in the document screen.
    void Item(TfmdServicos *f, int item)
    {
        TDataSet *d = f->ZQDetalhe();
        int linha = 0;
        for (d->First(); !d->Eof(); d->Next(), ++linha) {
            if (d->FieldByName(QStringLiteral("idItem"))->AsInteger() == item) {
                break;
            }
        }
        auto *grade = f->findChild<QAbstractItemView *>(QStringLiteral("DBGridEx"));
        if (grade) {
            grade->setCurrentIndex(grade->model()->index(linha, 0));
        }
        d->SetRecNo(linha + 1);
    }
};

TEST_F(LstServicosTest, BothMenuEntriesWithTheirCaptionsAndTheWeek)
{
    Documento(1, QStringLiteral("S"), Hoje(), 1);
    Documento(2, QStringLiteral("E"), Hoje(), 1, "A", "N", 12);
    Documento(3, QStringLiteral("S"), Hoje(-8), 1); // last week
    auto *barra = new TMainMenuEx(janela.get());
    janela->setMenuBar(barra);
    auto *botoes = new TCategoryButtonsEx(janela.get());
    TMenuPrincipal m(janela.get(), barra, botoes);
    m.Conexao = dm->ZConnection;
    m.Direitos = [](const QString &) { return true; };
    m.Montar();
    RegistrarTelas(m);
    m.AplicarDireitos();
    TMenuItemEx *entrada = m.Item(QStringLiteral("EntradadeServicos1"));
    TMenuItemEx *saida = m.Item(QStringLiteral("SaidadeServicos1"));
    ASSERT_TRUE(entrada && saida);
    saida->trigger();
    Processar();
    TlstServicos *l = MDI.FormCriado<TlstServicos>();
    ASSERT_TRUE(l);
    EXPECT_EQ(U("Lista de SAIDA de serviços"), l->windowTitle());
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(1, l->dtpInicio->date().dayOfWeek());
    EXPECT_EQ(7, l->dtpFim->date().dayOfWeek());
    EXPECT_TRUE(l->dtpInicio->date() <= hoje && hoje <= l->dtpFim->date());
    EXPECT_EQ(QStringLiteral("Todos"), l->cbSituacao->currentText());
    EXPECT_EQ(QList<int>{1}, Ids(l));
    entrada->trigger();
    Processar();
    EXPECT_EQ(U("Uma janela do serviço já está aberta."), presenter->lastText());
    EXPECT_TRUE(ServicoSaida);
    EXPECT_EQ(1, area->subWindowList().size());
    l->Fechar();
    Processar();
    entrada->trigger();
    Processar();
    l = MDI.FormCriado<TlstServicos>();
    ASSERT_TRUE(l);
    EXPECT_FALSE(ServicoSaida);
    EXPECT_EQ(U("Lista de ENTRADA de serviços"), l->windowTitle());
    EXPECT_EQ(QList<int>{2}, Ids(l));
    l->Fechar();
    Processar();
    TfrmPermissoes::SetMenuPrincipal(nullptr);
    TUserControl::LimparCatalogoExtras();
}

TEST_F(LstServicosTest, TheDocumentKeepsItsFederalFiguresAndTheItemShowsItsWithholdingsAndNfse)
{
    Documento(1, QStringLiteral("S"), Hoje(), 1);
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos_itens SET vIRRF = 1.50, vINSS = 11, vCSLL = 1, numNfse = "
                                         "345, codVerNfse = 'AB12CD34', obs = 'primeira' WHERE idServico = 1"));
    TJanelaPrincipalTeste principal(*janela, area);
    auto *l = principal.AbrirPeloMenu<TlstServicos>("SaidadeServicos1", dm->ZConnection);
    ASSERT_TRUE(l);
    TfmdServicos *f = Editar(l, 1);
    ASSERT_TRUE(f);
    // Each figure typed in its own edit, under its caption, reaches its own column.
    struct Caso
    {
        const char *edit, *rotulo, *digitado, *coluna, *gravado;
    };
    const Caso casos[] = {
        {"edtVRecTribCofins", "Rec. Trib. COFINS", "1000,00", "vRecTribCofins", "1000.00"},
        {"edtVRecTribPis", "Rec. Trib.  PIS", "1000,01", "vRecTribPis", "1000.01"},
        {"edtVRecTribCsl", "Rec. Trib. CSL", "900,00", "vRecTribCsl", "900.00"},
        {"edtVRecTribIrpj", "Rec. Trib.  IRPJ", "800,00", "vRecTribIrpj", "800.00"},
        {"edtVCofinsRetFonte", "COFINS Ret Fonte", "30,00", "vCofinsRetFonte", "30.00"},
        {"edtVPisRetFonte", "PIS Ret. Fonte", "6,50", "vPisRetFonte", "6.50"},
        {"edtVCslRetFonte", "CSL Ret. Fonte", "10,00", "vCslRetFonte", "10.00"},
        {"edtVIrpjRetFonte", "IRPJ Ret. Fonte", "4,80", "vIrpjRetFonte", "4.80"},
        {"edtVInssRetFonte", "INSS Ret. Fonte", "110,00", "vInssRetFonte", "110.00"},
        {"edtVIrrfRetFonte", "IRRF Ret. Fonte", "15,00", "vIrrfRetFonte", "15.00"},
        {"edtAMIDF", "AMIDF", "AM12345", "AMIDF", "AM12345"},
        {"edtVSus", "Val SUS", "2,25", "vSus", "2.25"},
    };
    for (const Caso &c : casos) {
        auto *e = f->findChild<QLineEdit *>(QLatin1String(c.edit));
        ASSERT_TRUE(e) << c.edit;
        auto *rotulo = f->findChild<QLabel *>(QStringLiteral("lbl") + QLatin1String(c.edit));
        ASSERT_TRUE(rotulo) << c.edit;
        EXPECT_EQ(QString::fromUtf8(c.rotulo), rotulo->text());
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromUtf8(c.digitado));
    }
    ASSERT_TRUE(f->mmObs);
    f->mmObs->setFocus();
    f->mmObs->setPlainText(QStringLiteral("Retenções conforme contrato\nsegunda linha"));
    presenter->answers = {MsgResult::No}; // no numbering
    f->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    EXPECT_FALSE(MDI.FindForm<TfmdServicos>()) << presenter->lastText().toStdString();
    for (const Caso &c : casos) {
        EXPECT_EQ(QString::fromUtf8(c.gravado),
                  Texto(QStringLiteral("SELECT %1 FROM servicos WHERE idServico = 1").arg(QLatin1String(c.coluna))))
            << c.coluna;
    }
    EXPECT_EQ(U("Retenções conforme contrato\nsegunda linha"),
              Texto(QStringLiteral("SELECT obs FROM servicos WHERE idServico = 1")));

    // The item: the federal withholdings and the NFS-e shown read only; its notes kept.
    f = Editar(l, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(U("Retenções conforme contrato\nsegunda linha"), f->mmObs->toPlainText());
    Item(f, 1);
    f->findChild<QPushButton *>(QStringLiteral("BtnEdit"))->click();
    Processar();
    TfchServicos *i = MDI.FormCriado<TfchServicos>();
    ASSERT_TRUE(i);
    struct Mostrado
    {
        const char *edit, *texto;
    };
    for (const Mostrado &m : {Mostrado{"dbeVIRRF", "1,50"}, Mostrado{"dbeVINSS", "11,00"}, Mostrado{"dbeVCSLL", "1,00"},
                              Mostrado{"dbeNumNfse", "345"}, Mostrado{"dbeCodVerNfse", "AB12CD34"}}) {
        auto *e = i->findChild<QLineEdit *>(QLatin1String(m.edit));
        ASSERT_TRUE(e) << m.edit;
        EXPECT_EQ(QLatin1String(m.texto), e->text()) << m.edit;
        EXPECT_TRUE(e->isReadOnly()) << m.edit;
    }
    EXPECT_EQ(QStringLiteral("NFSe"), i->findChild<QGroupBox *>(QStringLiteral("gbNfse"))->title());
    ASSERT_TRUE(i->mmObs);
    EXPECT_EQ(QStringLiteral("primeira"), i->mmObs->toPlainText());
    i->mmObs->setFocus();
    i->mmObs->setPlainText(QStringLiteral("troca do horário"));
    presenter->answers = {MsgResult::No};
    i->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    EXPECT_FALSE(MDI.FindForm<TfchServicos>()) << presenter->lastText().toStdString();
    presenter->answers = {MsgResult::No};
    f->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    EXPECT_EQ(U("troca do horário"), Texto(QStringLiteral("SELECT obs FROM servicos_itens WHERE idServico = 1")));
}

TEST_F(LstServicosTest, SituationFilter)
{
    Documento(1, QStringLiteral("S"), Hoje(), 1, "A");
    Documento(2, QStringLiteral("S"), Hoje(), 1, "E");
    Documento(3, QStringLiteral("S"), Hoje(), 1, "R");
    Documento(4, QStringLiteral("S"), Hoje(), 1, "E", "S");
    Documento(5, QStringLiteral("S"), Hoje(), 1, "A", "S");
    Documento(6, QStringLiteral("E"), Hoje(), 1, "A", "S", 12);
    TlstServicos *l = Abrir(true);
    ASSERT_TRUE(l);
    struct Caso
    {
        const char *situacao;
        QList<int> ids;
    };
    const Caso casos[] = {{"Todos", {1, 2, 3, 4, 5}},
                          {"[A] Aguardando", {1, 5}},
                          {"[E] Enviado", {2, 4}},
                          {"[R] Recebido", {3}},
                          {"Cancelado", {4, 5}}};
    for (const Caso &c : casos) {
        l->cbSituacao->setCurrentText(U(c.situacao));
        l->cbSituacaoChange();
        EXPECT_EQ(c.ids, Ids(l)) << c.situacao;
    }
    // A text typed into the period never reaches the statement: the dates are bound.
    l->dtpInicio->setDate(QDate::currentDate().addDays(1));
    l->cbSituacao->setCurrentIndex(0);
    l->cbSituacaoChange();
    EXPECT_TRUE(Ids(l).isEmpty());
}

TEST_F(LstServicosTest, NumberedItemIsCancelledAndSentAsCancellation)
{
    QTemporaryDir lote;
    ASSERT_TRUE(lote.isValid());
    Documento(1, QStringLiteral("S"), Hoje(), 3);
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos_itens SET numRps = 70 + idItem, codVerRps = CONCAT("
                                         "'CODEV00', idItem) WHERE idServico = 1"));
    TlstServicos *l = Abrir(true);
    ASSERT_TRUE(l);
    TfmdServicos *f = Editar(l, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(U("Ficha de Serviços"), f->windowTitle());
    Item(f, 2);
    // No reason: nothing changes.
    presenter->answers = {MsgResult::Yes};
    presenter->inputs = {QString()};
    f->BtnDeleteServicoClick();
    EXPECT_EQ(U("Itens com número de RPS não podem ser apagados apenas cancelados.\rDeseja concela o item atual?"),
              presenter->shown[presenter->shown.size() - 2].text);
    EXPECT_EQ(U("Informe o motivo do cancelamento (obrigatório)"), presenter->lastText());
    EXPECT_EQ(3, f->ZQDetalhe()->RecordCount());
    presenter->answers = {MsgResult::Yes};
    presenter->inputs = {QStringLiteral("ERRO DE DIGITACAO")};
    Item(f, 2);
    f->BtnDeleteServicoClick();
    EXPECT_EQ(3, f->ZQDetalhe()->RecordCount());
    f->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    EXPECT_FALSE(MDI.FormCriado<TfmdServicos>() && MDI.FormCriado<TfmdServicos>()->isVisible());
    EXPECT_EQ(QStringLiteral("3"), Texto(QStringLiteral("SELECT COUNT(*) FROM servicos_itens WHERE idServico = 1")));
    EXPECT_EQ(QStringLiteral("S|ERRO DE DIGITACAO"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', cancelado, motivoCancelamento) FROM servicos_itens WHERE "
                                   "idServico = 1 AND idItem = 2")));
    // The next batch carries it as a "C" line.
    TControleNfse controle(dm->ZConnection);
    EXPECT_EQ(3, controle.EnviarLoteRPS(lote.path() + QLatin1Char('/')));
    const QStringList arquivos = QDir(lote.path()).entryList(QDir::Files);
    ASSERT_EQ(1, arquivos.size());
    QFile a(QDir(lote.path()).filePath(arquivos[0]));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(a.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("\nC|72|CODEV002|"))) << texto.toStdString();

    // A document already sent keeps its rows in the list too.
    l->cbSituacaoChange();
    presenter->shown.clear();
    l->BtnDeleteServicoClick();
    EXPECT_EQ(U("Serviços com número de RPS não podem ser apagados apenas cancelados."), presenter->lastText());
    EXPECT_EQ(QStringLiteral("1"), Texto(QStringLiteral("SELECT COUNT(*) FROM servicos WHERE idServico = 1")));
}

TEST_F(LstServicosTest, NextItemAndNumberingOnSave)
{
    Rps(1, 10);
    Documento(1, QStringLiteral("S"), Hoje(), 2);
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos_itens SET idItem = 5 WHERE idServico = 1 AND idItem = 2"));
    TestDb::ExecOn(outra, QStringLiteral("INSERT INTO servicos_itens (idServico, idItem, idProduto, valUn, qtde) "
                                         "VALUES (1, 2, 1, 10, 1)"));
    TlstServicos *l = Abrir(true);
    ASSERT_TRUE(l);
    TfmdServicos *f = Editar(l, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(6, f->ObterProximoItem());
    // Saving asks before numbering every unnumbered item of the document, then commits once.
    presenter->answers = {MsgResult::Yes};
    Item(f, 1);
    f->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    EXPECT_EQ(U("Deseja atribuir RPSs aos serviços selecionados?"), presenter->shown.value(0).text);
    EXPECT_EQ(QStringLiteral("1,2,3"), Texto(QStringLiteral("SELECT GROUP_CONCAT(numRps ORDER BY idItem) FROM "
                                                            "servicos_itens WHERE idServico = 1")));
    EXPECT_EQ(QStringLiteral("7"), Texto(QStringLiteral("SELECT COUNT(*) FROM rps WHERE disponivel = 'S'")));
}

TEST_F(LstServicosTest, ACurrentNumberedItemLeavesTheOthers)
{
    Rps(1, 10);
    Documento(1, QStringLiteral("S"), Hoje(), 2);
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos_itens SET numRps = 90 WHERE idServico = 1 AND idItem = 1"));
    TlstServicos *l = Abrir(true);
    TfmdServicos *f = Editar(l, 1);
    ASSERT_TRUE(f);
    Item(f, 1);
    f->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_EQ(QStringLiteral("<null>"),
              Texto(QStringLiteral("SELECT numRps FROM servicos_itens WHERE idServico = 1 AND idItem = 2")));
}

TEST_F(LstServicosTest, TheDocumentChecksAndTheItemScreen)
{
    TlstServicos *l = Abrir(true);
    ASSERT_TRUE(l);
    l->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->click();
    Processar();
    TfmdServicos *f = MDI.FormCriado<TfmdServicos>();
    ASSERT_TRUE(f);
    EXPECT_EQ(QDate::currentDate(), f->ZQMestre()->FieldByName(QStringLiteral("dtEmissao"))->AsDate());
    EXPECT_EQ(U("[N] Não"), f->cbIssRetido->currentText());
    EXPECT_EQ(QStringList{U("[] Sem Valor")}.first(), f->cbEspecie->itemText(0));
    EXPECT_EQ(2, f->cbEspecie->count());
    f->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->click();
    Processar();
    EXPECT_EQ(QStringLiteral("Selecione um cliente."), presenter->lastText());
    // The taker chosen through the search (customers only for an exit), then the city.
    QStringList vistos;
    ExecutarBuscaServicos = [&vistos](TlstAuxiliar &b) {
        vistos << b.windowTitle();
        TDataSet *z = b.zrqAuxiliar;
        z->Open();
        for (z->First(); !z->Eof(); z->Next()) {
            const TField *cidade = z->FindField(QStringLiteral("Cod. Cidade"));
            const bool porCidade = b.windowTitle() == QLatin1String("Lista auxiliar de Cidades");
            const QString id = porCidade ? cidade->AsString() : z->Fields(0)->AsString();
            if (id == (porCidade ? QLatin1String("2211001") : QLatin1String("11"))) {
                return int(QDialog::Accepted);
            }
        }
        return int(QDialog::Rejected);
    };
    f->btnClienteClick();
    EXPECT_EQ(QStringLiteral("JOSE SEM DOCUMENTO"),
              f->ZQMestre()->FieldByName(QStringLiteral("razaoSocial"))->AsString());
    EXPECT_EQ(QStringLiteral("2211001"), f->ZQMestre()->FieldByName(QStringLiteral("codcidade"))->AsString());
    f->btnCidadeClick();
    EXPECT_EQ(4, f->cbEspecie->count());
    EXPECT_EQ((QStringList{QStringLiteral("Lista auxiliar de Clientes"), QStringLiteral("Lista auxiliar de Cidades")}),
              vistos);
    // Adding an item posts the document; the item screen takes number 1 and computes.
    f->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->click();
    Processar();
    EXPECT_EQ(1, ProximoItem);
    TfchServicos *i = MDI.FormCriado<TfchServicos>();
    ASSERT_TRUE(i);
    EXPECT_EQ(U("Item do Serviço"), i->windowTitle());
    EXPECT_EQ(4, i->cbCST_PIS->currentIndex());
    EXPECT_TRUE(i->cbCST_PIS->currentText().startsWith(QStringLiteral("[07]")));
    TDataSet *d = i->ZQMestre();
    i->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    EXPECT_EQ(U("Selecione um Serviço."), presenter->lastText());
    // The service search lists active products of service groups only; the choice copies its
    // price, rates and codes.
    QList<int> listados;
    int buscas = 0;
    ExecutarBuscaServicos = [&listados, &buscas](TlstAuxiliar &b) {
        ++buscas;
        EXPECT_EQ(QStringLiteral("Lista Produtos"), b.windowTitle());
        TDataSet *z = b.zrqAuxiliar;
        z->Open();
        listados.clear();
        for (z->First(); !z->Eof(); z->Next()) {
            listados << z->Fields(0)->AsInteger();
        }
        z->First();
        return buscas == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    i->btnServicoClick();
    EXPECT_EQ(QList<int>{1}, listados);
    EXPECT_EQ(QStringLiteral("BANHO E TOSA"), d->FieldByName(QStringLiteral("nome"))->AsString());
    EXPECT_EQ(QStringLiteral("1401"), d->FieldByName(QStringLiteral("codigoISS"))->AsString());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("10.005")), d->FieldByName(QStringLiteral("valUn"))->AsCurrency());
    EXPECT_TRUE(i->cbCST_PIS->currentText().startsWith(QStringLiteral("[07]")));
    d->FieldByName(QStringLiteral("qtde"))->SetAsCurrency(Currency(2));
    d->FieldByName(QStringLiteral("deducoes"))->SetAsCurrency(Currency::fromSql(QStringLiteral("1.50")));
    d->FieldByName(QStringLiteral("aliquotaISS"))->SetAsCurrency(Currency(5));
    i->CalcularSubTotal();
    i->CalcularISS();
    EXPECT_EQ(Currency::fromSql(QStringLiteral("20.01")), d->FieldByName(QStringLiteral("vSubTotal"))->AsCurrency());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("18.51")), d->FieldByName(QStringLiteral("bcISS"))->AsCurrency());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("20.01")), d->FieldByName(QStringLiteral("bcPIS"))->AsCurrency());
    // Another item: the number goes up and the service search opens again.
    presenter->answers = {MsgResult::Yes};
    i->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    EXPECT_EQ(U("Deseja inserir outro registro?"), presenter->lastText());
    EXPECT_EQ(2, ProximoItem);
    EXPECT_EQ(2, buscas);
    presenter->answers = {MsgResult::Yes};
    i->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
    Processar();
    // The item waits with the document's pending work: nothing is committed yet.
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM servicos_itens")));
    // The exit's taker without a valid CPF/CNPJ: a warning at save, not a refusal.
    presenter->shown.clear();
    presenter->answers = {MsgResult::No}; // no numbering
    f->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_TRUE(presenter->shown[0].text.startsWith(U("O CPF/CNPJ do cliente não será aceito na NFS-e: ")));
    EXPECT_EQ(QStringLiteral("1|07|18.51"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', idItem, cstPIS, bcISS) FROM servicos_itens")));
    EXPECT_EQ(QStringLiteral("S|2211001"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', modoServ, codcidade) FROM servicos")));
}

} // namespace

namespace {

TEST_F(LstServicosTest, PrintingFromTheListNumbersAWaitingDocumentFirst)
{
    Rps(1, 10);
    Documento(1, QStringLiteral("S"), Hoje(), 2, "A");
    Documento(2, QStringLiteral("S"), Hoje(), 1, "E");
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos_itens SET numRps = 90 WHERE idServico = 2"));
    int impressos = 0;
    const TReportPreviewHook anterior = SetReportPreviewHook([&impressos](TReport &, QWidget *, bool) { ++impressos; });
    TlstServicos *l = Abrir(true);
    ASSERT_TRUE(l);
    auto *grade = l->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1"));
    struct Caso
    {
        int linha;
        bool pergunta;
        const char *numeros;
    };
    const Caso casos[] = {{1, false, "1,2,90"}, {0, true, "1,2,90"}};
    for (const Caso &c : casos) {
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        grade->setCurrentIndex(grade->model()->index(c.linha, 0));
        l->ZQMestre()->SetRecNo(c.linha + 1);
        l->BtnPrintServicoClick();
        EXPECT_EQ(c.pergunta, !presenter->shown.isEmpty()) << c.linha;
        if (c.pergunta) {
            EXPECT_EQ(U("Deseja atribuir RPSs aos serviços selecionados?"), presenter->shown[0].text);
        }
    }
    EXPECT_EQ(2, impressos);
    EXPECT_EQ(QStringLiteral("1,2,90"),
              Texto(QStringLiteral("SELECT GROUP_CONCAT(numRps ORDER BY idServico, idItem) FROM servicos_itens")));
    SetReportPreviewHook(anterior);
}

} // namespace

namespace {

TEST_F(LstServicosTest, ASentDocumentKeepsItsUnnumberedItems)
{
    Documento(1, QStringLiteral("E"), Hoje(), 2, "E", "N", 12);
    TlstServicos *l = Abrir(false);
    ASSERT_TRUE(l);
    TfmdServicos *f = Editar(l, 1);
    ASSERT_TRUE(f);
    Item(f, 1);
    presenter->answers = {MsgResult::No};
    f->BtnDeleteServicoClick();
    EXPECT_EQ(U("Itens com número de RPS não podem ser apagados apenas cancelados.\rDeseja concela o item atual?"),
              presenter->lastText());
    EXPECT_EQ(2, f->ZQDetalhe()->RecordCount());
    f->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    EXPECT_EQ(QStringLiteral("2|N"), Texto(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MAX(cancelado)) FROM "
                                                          "servicos_itens WHERE idServico = 1")));
    EXPECT_EQ(QStringLiteral("E"), Texto(QStringLiteral("SELECT modoServ FROM servicos WHERE idServico = 1")));
}

} // namespace

namespace {

TEST_F(LstServicosTest, AnEntryTakesASupplier)
{
    TlstServicos *l = Abrir(false);
    ASSERT_TRUE(l);
    l->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->click();
    Processar();
    TfmdServicos *f = MDI.FormCriado<TfmdServicos>();
    ASSERT_TRUE(f);
    QString titulo;
    QList<int> listados;
    ExecutarBuscaServicos = [&titulo, &listados](TlstAuxiliar &b) {
        titulo = b.windowTitle();
        TDataSet *z = b.zrqAuxiliar;
        z->Open();
        EXPECT_TRUE(z->FindField(QStringLiteral("Id. Fornecedor")));
        for (z->First(); !z->Eof(); z->Next()) {
            listados << z->Fields(0)->AsInteger();
        }
        z->First();
        return int(QDialog::Accepted);
    };
    f->btnClienteClick();
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Fornecedores"), titulo);
    EXPECT_EQ(QList<int>{12}, listados);
    EXPECT_EQ(QStringLiteral("12"), f->ZQMestre()->FieldByName(QStringLiteral("idPessoa"))->AsString());
    // An entry's supplier is not checked for the service invoice: no warning.
    presenter->shown.clear();
    f->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("E|12"), Texto(QStringLiteral("SELECT CONCAT_WS('|', modoServ, idPessoa) FROM servicos")));
}

} // namespace

namespace {

TEST_F(LstServicosTest, AFailedDocumentPostNumbersNothing)
{
    Rps(1, 10);
    Documento(1, QStringLiteral("S"), Hoje(), 2);
    TestDb::ExecOn(outra, QStringLiteral("CREATE TRIGGER servicos_recusa_teste BEFORE UPDATE ON servicos FOR EACH ROW "
                                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'ALTERACAO RECUSADA'"));
    TlstServicos *l = Abrir(true);
    TfmdServicos *f = Editar(l, 1);
    ASSERT_TRUE(f);
    f->ZQMestre()->FieldByName(QStringLiteral("bairro"))->SetValue(QStringLiteral("OUTRO BAIRRO"));
    Item(f, 1);
    presenter->answers = {MsgResult::Yes, MsgResult::Yes};
    f->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
    Processar();
    TestDb::ExecOn(outra, QStringLiteral("DROP TRIGGER servicos_recusa_teste"));
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("ALTERACAO RECUSADA")))
        << presenter->lastText().toStdString();
    for (const ShownMessage &m : presenter->shown) {
        EXPECT_NE(U("Deseja atribuir RPSs aos serviços selecionados?"), m.text);
    }
    EXPECT_TRUE(MDI.FormCriado<TfmdServicos>()); // the screen stays with what was typed
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(numRps) FROM servicos_itens")));
    EXPECT_EQ(QStringLiteral("10"), Texto(QStringLiteral("SELECT COUNT(*) FROM rps WHERE disponivel = 'S'")));
    EXPECT_EQ(QStringLiteral("OUTRO BAIRRO"), f->ZQMestre()->FieldByName(QStringLiteral("bairro"))->AsString());
}

TEST_F(LstServicosTest, TheDocumentPrintsTheItemUnderTheCursor)
{
    Documento(1, QStringLiteral("S"), Hoje(), 3);
    int paginas = -1;
    const TReportPreviewHook anterior =
        SetReportPreviewHook([&paginas](TReport &r, QWidget *, bool) { paginas = r.PageCount(); });
    TlstServicos *l = Abrir(true);
    TfmdServicos *f = Editar(l, 1);
    ASSERT_TRUE(f);
    Item(f, 2);
    f->BtnPrintServicoClick();
    SetReportPreviewHook(anterior);
    EXPECT_EQ(1, paginas);
}

} // namespace

} // namespace Teste_uLstServicos
