// The screens as a user reaches them from the main menu of the started program: the stock
// adjustment saved from its item dialog and its product search, the hooks of the table of screens
// left unbound, the record edits against their columns, the maintenance menu before the login,
// a record kept while another screen opens, and the records laid out to the window's width.
#include "ProgramaTeste.h"
#include "clinic/ui/uFchLotes.h"
#include "clinic/ui/uFmdExames.h"
#include "clinic/ui/uFmdLotes.h"
#include "clinic/ui/uLstExames.h"
#include "clinic/ui/uLstLotes.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/IFieldBinding.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "petshop/ui/uFmdRap.h"
#include "reports/ui/UrptAlmoxarifado.h"
#include "reports/ui/UrptComposicao.h"
#include "reports/ui/UrptCustoVeiculo.h"
#include "reports/ui/UrptMovimentacaoAnalitico.h"
#include "reports/ui/UrptProdutoEstoqueMinimo.h"
#include "reports/ui/UrptProdutoFornecedor.h"
#include "reports/ui/UrptProdutosTributacao.h"
#include "reports/ui/UrptRelacaoSimplesProduto.h"
#include "reports/ui/UrptTotalPorCFOP.h"
#include "reports/ui/UrptTotalPorCST.h"
#include "reports/ui/UrptTributacaoPisCofins.h"
#include "petshop/ui/uFrmAgendaServ.h"
#include "relations/ui/UProcessosBase.h"
#include "relations/ui/UfmdCriaProcessos.h"
#include "relations/ui/UfrmManutencaoProcessos.h"
#include "relations/ui/UlstCriaProcessos.h"
#include "relations/ui/UrptProcessos.h"
#include "sales/ui/UDocumentosVenda.h"
#include "sales/ui/UfmdVendas.h"
#include "shell/ui/UfrmConfiguracoes.h"
#include "stock/UMovimentoEstoque.h"
#include "stock/ui/UfrmAjuste.h"
#include "stock/ui/UfrmAjusteItem.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QTableView>
#include <QTimer>

namespace Teste_UTelasPrograma {

using namespace ProgramaTeste;

namespace {

class TelasProgramaTest : public Fixture
{
protected:
    static QDialog *Modal(const char *nome)
    {
        QDialog *d = nullptr;
        Espera([&] {
            d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            return d && d->objectName() == QLatin1String(nome);
        });
        return d && d->objectName() == QLatin1String(nome) ? d : nullptr;
    }
};

// The exam catalogue and a laboratory batch from the menu on the migrated database: an exam made
// with the one analyser and saved, then a batch of one sample with that exam.
TEST_F(TelasProgramaTest, AnExamFromTheCatalogueMenuAndABatchOfOneSampleWithIt)
{
    Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, "
                        "tpRestaurante) VALUES (11, 'LABORATORIO', 'S', '00', 'N', 'N')"));
    Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpAnalista, tpCliente, tpVendedor) VALUES "
                        "(77, 'LAB CENTRAL', 'S', 'S', 'S')"));
    dm->ZConnection->Commit();
    Menu("Exames1");
    auto *exames = Tela<TlstExames>();
    ASSERT_NE(nullptr, exames);
    QTest::mouseClick(exames->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto *exame = Tela<TfmdExames>();
    ASSERT_NE(nullptr, exame);
    EXPECT_EQ(QStringLiteral("[77] LAB CENTRAL"), exame->edtAnalisador->text());
    exame->edtNome->setText(QStringLiteral("HEMOGRAMA"));
    exame->cbGrupoProduto->SetIndexByCode(QStringLiteral("11"), 0);
    exame->cbTipoExame->setCurrentIndex(2);
    exame->edtValor->SetValue(40);
    exame->BtnOkClick();
    EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(1, exames->Lista()->Count());
    const qint64 idExame = exames->Lista()->First()->IdProduto.Value();

    Menu("Lotes1");
    auto *lotes = Tela<TlstLotes>();
    ASSERT_NE(nullptr, lotes);
    QTest::mouseClick(lotes->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto *lote = Tela<TfmdLotes>();
    ASSERT_NE(nullptr, lote);
    lote->edtVendedor->setText(QStringLiteral("[77] LAB CENTRAL"));
    lote->edtCliente->setText(QStringLiteral("[77] LAB CENTRAL"));
    QTest::mouseClick(lote->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto *amostra = Tela<TfchLotes>();
    ASSERT_NE(nullptr, amostra);
    ASSERT_EQ(1, amostra->clbExames->count());
    amostra->clbExames->SetChecked(0, true);
    amostra->edtDtColeta->SetDate(QDate::currentDate());
    amostra->edtReferencia->setText(QStringLiteral("R1"));
    presenter->answers.push_back(MsgResult::No);
    amostra->BtnOkClick();
    ASSERT_EQ(1, lote->ListaAmostras()->Count());
    lote->BtnOkClick();
    EXPECT_EQ(QStringList{QStringLiteral("Deseja inserir outra amostra?")}, Mensagens());
    ASSERT_EQ(1, lotes->Lista()->Count());
    EXPECT_EQ(QStringLiteral("LOT|40.000|1"),
              Valor(QStringLiteral("SELECT CONCAT_WS('|', v.tipo, CONCAT(v.vTotal), i.idItem) FROM vendas v JOIN "
                                   "itens_vendas i ON i.idVenda = v.idVenda WHERE i.idProduto = %1")
                        .arg(idExame))
                  .toString());
    // The program's database is shared by the tests that follow.
    for (const QString &sql :
         {QStringLiteral("DELETE FROM itens_vendas WHERE idProduto = %1").arg(idExame),
          QStringLiteral("DELETE FROM amostras WHERE idVenda IN (SELECT idVenda FROM vendas WHERE tipo = 'LOT')"),
          QStringLiteral("DELETE FROM vendas WHERE tipo = 'LOT'"),
          QStringLiteral("DELETE FROM produtos WHERE idProduto = %1").arg(idExame),
          QStringLiteral("DELETE FROM pessoas WHERE idPessoa = 77"),
          QStringLiteral("DELETE FROM grupo_produtos WHERE idgrupoProduto = 11")}) {
        Exec(sql);
    }
    dm->ZConnection->Commit();
}

// The first item of an adjustment: the product chosen in the search, 20 counted, Salvar; then
// the adjustment applied writes the entry of 20 units.
TEST_F(TelasProgramaTest, AStockAdjustmentItemIsSavedAndTheAdjustmentApplied)
{
    Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, "
                        "tpRestaurante) VALUES (10, 'REVENDA', 'P', '00', 'N', 'N')"));
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, valVenda, "
                        "valCompra) VALUES (42, 10, 'RACAO PREMIUM', 'UN', 'A', 'T', 39.9, 20)"));
    dm->ZConnection->Commit();
    Menu("Ajuste1");
    auto *ajuste = Tela<TfrmAjuste>();
    ASSERT_NE(nullptr, ajuste);

    bool salvo = false;
    QTimer::singleShot(0, [&] {
        auto *item = qobject_cast<TfrmAjusteItem *>(Modal("frmAjusteItem"));
        ASSERT_NE(nullptr, item);
        QTimer::singleShot(0, [&] {
            auto *busca = qobject_cast<TlstAuxiliar *>(Modal("lstAuxiliar"));
            ASSERT_NE(nullptr, busca);
            Espera([&] { return busca->zrqAuxiliar->Active() && !busca->zrqAuxiliar->IsEmpty(); });
            QTest::mouseClick(busca->BtnOk, Qt::LeftButton);
        });
        QTest::mouseClick(item->btnProduto, Qt::LeftButton);
        EXPECT_EQ(42, item->Id());
        item->edtQuantidade->setText(QStringLiteral("20"));
        QTest::mouseClick(item->BtnOk, Qt::LeftButton);
        salvo = item->result() == QDialog::Accepted;
        if (!salvo) {
            item->reject();
        }
    });
    QTest::mouseClick(ajuste->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    EXPECT_TRUE(salvo) << Mensagens().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(1, ajuste->Linhas.size());
    EXPECT_EQ(QStringLiteral("20"), ajuste->Linhas.first().Ajuste.toSql());

    // The packing list of the entry is shown once everything is committed.
    QStringList romaneios;
    QTimer fechar;
    QObject::connect(&fechar, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            romaneios << m->windowTitle();
            m->close();
        }
    });
    fechar.start(50);
    presenter->answers = {MsgResult::Yes};
    QTest::mouseClick(ajuste->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    fechar.stop();
    EXPECT_EQ(1, romaneios.size()) << romaneios.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Espera([] { return !MDI.FindForm<TfrmAjuste>(); })) << Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(20.0, Valor(QStringLiteral("SELECT SUM(qtde) FROM itens i JOIN movimentacao m USING (idMovimentacao) "
                                         "WHERE m.tpNota = 'AJU' AND i.idProduto = 42"))
                        .toDouble());
}

} // namespace

namespace {

using LimitesTest = TelasProgramaTest;

// Every text edit bound to a column of a record screen opened to add takes exactly what the
// column holds.
TEST_F(LimitesTest, EveryBoundEditOfTheRecordScreensTakesWhatItsColumnHolds)
{
    QTimer fechar; // a dialog a screen might ask on opening is closed
    QObject::connect(&fechar, &QTimer::timeout, [] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            m->close();
        }
    });
    fechar.start(100);
    int conferidos = 0;
    QStringList fichas;
    for (const char *item : {"Classificacoes1", "Categorias1", "Marcas1", "TiposdePG1", "CFOPs1", "NCMs1",
                             "GrupodeProdutos1", "Pessoas1", "Produtos1", "LocaisdeEstocagem1", "Setores1",
                             "NaturezadeOperacao1", "AIDFs1", "TabeladePrecos1", "PlanodeVendas1"}) {
        SCOPED_TRACE(item);
        Menu(item);
        QList<QMdiSubWindow *> antes = w->MdiArea()->subWindowList();
        ASSERT_FALSE(antes.isEmpty());
        QWidget *lista = antes.last()->widget();
        auto *add = lista->findChild<QPushButton *>(QStringLiteral("BtnAdd"));
        ASSERT_NE(nullptr, add);
        QTest::mouseClick(add, Qt::LeftButton);
        QCoreApplication::processEvents();
        const QList<QMdiSubWindow *> depois = w->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        ASSERT_GT(depois.size(), antes.size()) << Mensagens().join(QLatin1Char('|')).toStdString();
        QWidget *ficha = depois.last()->widget();
        fichas << ficha->objectName();
        for (TDBEditEx *e : ficha->findChildren<TDBEditEx *>()) {
            IFieldBinding *f = e->Field();
            if (!f || f->isNumeric() || !e->inputMask().isEmpty()) {
                continue;
            }
            const QStringList origem = f->origin().split(QLatin1Char('.'));
            if (origem.size() != 2) {
                continue;
            }
            const QVariant tamanho = Valor(
                QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                               "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1' AND COLUMN_NAME = '%2' AND "
                               "DATA_TYPE IN ('char', 'varchar')")
                    .arg(origem[0], origem[1]));
            if (tamanho.isNull()) {
                continue; // a joined or calculated column, or no text
            }
            EXPECT_EQ(tamanho.toInt(), e->maxLength()) << e->objectName().toStdString() << " " << f->origin().toStdString();
            ++conferidos;
        }
        for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
            sw->close();
        }
        Espera([this] { return w->MdiArea()->subWindowList().isEmpty(); });
    }
    EXPECT_GT(conferidos, 40) << fichas.join(QLatin1Char('|')).toStdString();
}

// A payment type's code and its fee as the record screen shows and takes them: the code stops
// at the column's size and the fee shows in the Brazilian form.
TEST_F(LimitesTest, APaymentTypesCodeStopsAtItsColumnAndItsFeeShowsInTheBrazilianForm)
{
    Exec(QStringLiteral("DELETE FROM tipo_pg"));
    Exec(QStringLiteral("INSERT INTO tipo_pg (idTipoPg, codTipoPg, descricao, parcelado, taxa) VALUES "
                        "(7, 'CH', 'CHEQUE', 'N', 2.5)"));
    dm->ZConnection->Commit();
    Menu("TiposdePG1");
    QWidget *lista = w->MdiArea()->subWindowList().last()->widget();
    QTest::mouseClick(lista->findChild<QPushButton *>(QStringLiteral("BtnEdit")), Qt::LeftButton);
    QWidget *ficha = w->MdiArea()->subWindowList(QMdiArea::CreationOrder).last()->widget();
    auto *taxa = ficha->findChild<TDBEditEx *>(QStringLiteral("edtTaxa"));
    ASSERT_NE(nullptr, taxa);
    EXPECT_EQ(QStringLiteral("2,50"), taxa->text());
    auto *codigo = ficha->findChild<TDBEditEx *>(QStringLiteral("edtCodTipoPg"));
    ASSERT_NE(nullptr, codigo);
    const int tamanho = Valor(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                                             "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'tipo_pg' AND "
                                             "COLUMN_NAME = 'codTipoPg'"))
                            .toInt();
    codigo->setFocus();
    codigo->selectAll();
    QTest::keyClicks(codigo, QStringLiteral("DINHEIRO"));
    EXPECT_EQ(QStringLiteral("DINHEIRO").left(tamanho), codigo->text());
}

} // namespace

namespace {

class AntesDoLoginTest : public TelasProgramaTest
{
protected:
    AntesDoLoginTest() { entrar = false; }
};

// Before the login the maintenance menu offers only the settings (behind the support password)
// and the update check; backup and restore wait for an operator with the right.
TEST_F(AntesDoLoginTest, TheMaintenanceMenuOffersOnlyWhatALoginNeeds)
{
    struct Case
    {
        const char *item;
        bool antes;
        bool depois;
    };
    const Case cases[] = {
        {"mnuManutencao", true, true},      {"Configuracoes1", true, true}, {"AtualizarSistema1", true, true},
        {"ConfiguracoesLivres1", false, true}, {"NovaEmpresa1", false, true}, {"Backup1", false, true},
        {"Restore1", false, true},          {"Sobre1", false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.antes, Acao(c.item)->isEnabled()) << c.item;
    }
    // The settings ask the support password first.
    presenter->passwords = {QStringLiteral("errada")};
    presenter->shown.clear();
    Acao("Configuracoes1")->trigger();
    // A mistyped password is said to be wrong.
    EXPECT_EQ(QStringList({QStringLiteral("Por favor digite a senha."), QStringLiteral("Senha incorreta.")}),
              Mensagens());
    EXPECT_EQ(nullptr, MDI.FindForm(QStringLiteral("TfrmConfiguracoes")));
    presenter->passwords = {GetDailySupportPassword()};
    Acao("Configuracoes1")->trigger();
    EXPECT_NE(nullptr, MDI.FindForm(QStringLiteral("TfrmConfiguracoes"))) << Mensagens().join(QLatin1Char('|')).toStdString();
    for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
        if (sw->widget()->objectName() == QLatin1String("TfrmConfiguracoes")) {
            sw->close();
        }
    }
    Espera([] { return !MDI.FindForm(QStringLiteral("TfrmConfiguracoes")); });
    Entrar();
    for (const Case &c : cases) {
        EXPECT_EQ(c.depois, Acao(c.item)->isEnabled()) << c.item;
    }
}

} // namespace

namespace {

using FichasTest = TelasProgramaTest;

// A product record half typed survives another screen opened from the menu: coming back, what
// was typed is there and the record is still being added.
TEST_F(FichasTest, ARecordBeingTypedSurvivesAnotherScreenOpenedFromTheMenu)
{
    Menu("Produtos1");
    QWidget *lista = w->MdiArea()->subWindowList().last()->widget();
    QTest::mouseClick(lista->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    QWidget *ficha = w->MdiArea()->subWindowList(QMdiArea::CreationOrder).last()->widget();
    ASSERT_EQ(QStringLiteral("TfchProdutos"), ficha->objectName());
    Digita(ficha, "dbeNome", QStringLiteral("RACAO GATO"));
    Menu("NCMs1");
    ASSERT_NE(nullptr, MDI.FindForm(QStringLiteral("TlstNCM")));
    w->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(ficha->parentWidget()));
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringLiteral("RACAO GATO"), ficha->findChild<QLineEdit *>(QStringLiteral("dbeNome"))->text());
    EXPECT_EQ(TDataSetState::dsInsert, dm->zqProdutos->State());
    EXPECT_EQ(QStringLiteral("RACAO GATO"), dm->zqProdutos->FieldByName(QStringLiteral("nome"))->AsString());
    // The NCM list left with Sair: the record is still as typed.
    QWidget *ncm = MDI.FindForm(QStringLiteral("TlstNCM"));
    ASSERT_NE(nullptr, ncm);
    QTest::mouseClick(ncm->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    Espera([] { return !MDI.FindForm(QStringLiteral("TlstNCM")); });
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringLiteral("RACAO GATO"), ficha->findChild<QLineEdit *>(QStringLiteral("dbeNome"))->text());
    EXPECT_EQ(TDataSetState::dsInsert, dm->zqProdutos->State());
    EXPECT_EQ(QStringLiteral("RACAO GATO"), dm->zqProdutos->FieldByName(QStringLiteral("nome"))->AsString());
}

// The person and product records use the window's width: no horizontal scroll bar at 1366x768,
// and their fields spread over most of it.
TEST_F(FichasTest, ThePersonAndProductRecordsFitTheWindow)
{
    for (const char *item : {"Pessoas1", "Produtos1"}) {
        SCOPED_TRACE(item);
        Menu(item);
        QWidget *lista = w->MdiArea()->subWindowList().last()->widget();
        QTest::mouseClick(lista->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
        QWidget *ficha = w->MdiArea()->subWindowList(QMdiArea::CreationOrder).last()->widget();
        QCoreApplication::processEvents();
        int direita = 0;
        for (QLineEdit *e : ficha->findChildren<QLineEdit *>()) {
            if (e->isVisible()) {
                direita = qMax(direita, e->mapTo(ficha, QPoint(e->width(), 0)).x());
            }
        }
        for (QScrollArea *s : ficha->findChildren<QScrollArea *>()) {
            if (s->isVisible()) {
                EXPECT_FALSE(s->horizontalScrollBar()->isVisible()) << s->objectName().toStdString();
            }
        }
        EXPECT_GT(direita, ficha->width() * 3 / 4) << ficha->width();
        for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
            sw->close();
        }
        Espera([this] { return w->MdiArea()->subWindowList().isEmpty(); });
    }
}

} // namespace

namespace {

using GanchosTest = TelasProgramaTest;

// The hooks the table of screens binds, as its source names them ("Class::Hook = [...]",
// "SetHook(...)" at the start of a line).
QStringList GanchosDaTabela()
{
    QFile f(QStringLiteral(KELMORA_SOURCE_DIR "/src/app/UTelas.cpp"));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString texto = QString::fromUtf8(f.readAll());
    QStringList ganchos;
    static const QRegularExpression atribuicao(QStringLiteral("\\b([A-Z]\\w*::[A-Z]\\w*)\\s*=\\s*\\["));
    static const QRegularExpression membro(QStringLiteral("\\bm\\.([A-Z]\\w*)\\s*=\\s*\\["));
    static const QRegularExpression setter(QStringLiteral("(?m)^\\s*(Set[A-Z]\\w*)\\("));
    for (const QRegularExpression *re : {&atribuicao, &membro, &setter}) {
        for (auto it = re->globalMatch(texto); it.hasNext();) {
            ganchos << it.next().captured(1);
        }
    }
    ganchos.removeDuplicates();
    return ganchos;
}

// Every hook the table binds, unbound and then reached as the screens reach it, says that its
// function is missing instead of failing.
TEST_F(GanchosTest, EveryHookOfTheTableUnboundSaysSoInsteadOfFailing)
{
    struct Gancho
    {
        std::function<void()> desligar; // unbinds the hook and returns a way back
        std::function<QString()> alcancar; // what the screens do; the message they give
        std::function<void()> religar;
    };
    auto dito = [this] { return Mensagens().join(QLatin1Char('|')); };
    QMap<QString, Gancho> tabela;
    {
        static TImprimirRomaneio antes;
        tabela.insert(QStringLiteral("SetImprimirRomaneio"),
                      {[] { antes = SetImprimirRomaneio(nullptr); },
                       [dito] {
                           ImprimirRomaneio(1, QStringLiteral("E"));
                           return dito();
                       },
                       [] { SetImprimirRomaneio(antes); }});
    }
    const auto estatico = [&](const char *nome, auto &gancho, std::function<QString()> alcancar) {
        using G = std::decay_t<decltype(gancho)>;
        auto guardado = std::make_shared<G>();
        tabela.insert(QString::fromLatin1(nome), {[&gancho, guardado] {
                                                      *guardado = gancho;
                                                      gancho = nullptr;
                                                  },
                                                  std::move(alcancar), [&gancho, guardado] { gancho = *guardado; }});
    };
    estatico("DocumentosVenda::ImprimirCarneBloqueto", DocumentosVenda::ImprimirCarneBloqueto, [dito] {
        DocumentosVenda::CarneBloqueto(nullptr, QStringLiteral("1"), QStringLiteral("Vendas"));
        return dito();
    });
    estatico("DocumentosVenda::MostrarCarneBoleto", DocumentosVenda::MostrarCarneBoleto, [dito] {
        DocumentosVenda::CarneBoleto(nullptr, QStringLiteral("1"), QStringLiteral("Vendas"));
        return dito();
    });
    estatico("DocumentosVenda::MostrarNotaPromissoria", DocumentosVenda::MostrarNotaPromissoria, [dito] {
        DocumentosVenda::NotaPromissoria(nullptr, TNota(), TPessoaNota(), TPessoaNota(), QStringLiteral("Vendas"));
        return dito();
    });
    estatico("TfmdRap::AbrirNoCaixa", TfmdRap::AbrirNoCaixa, [] { return TfmdRap::PagarNoCaixa(1).Mensage; });
    estatico("TfmdVendas::AbrirFichaPessoa", TfmdVendas::AbrirFichaPessoa, [this, dito] {
        Menu("VendaDireta1");
        if (auto *v = Tela<TfmdVendas>()) {
            v->btnNovoClick();
        }
        return dito();
    });
    estatico("TfrmAgendaServ::AbrirRap", TfrmAgendaServ::AbrirRap, [this, dito] {
        Menu("Agenda1");
        if (auto *a = Tela<TfrmAgendaServ>()) {
            a->btnRapClick();
        }
        return dito();
    });
    estatico("TfrmConfiguracoes::PendenciasNFCe", TfrmConfiguracoes::PendenciasNFCe, [this, dito] {
        // A company the settings save as it is; "Usar NFC-e" turned on there.
        Exec(QStringLiteral("REPLACE INTO cidades (codCidade, cidade, uf) VALUES ('3550308', 'SAO PAULO', 'SP')"));
        Exec(QStringLiteral("UPDATE empresa SET codCidade = '3550308', cidade = 'SAO PAULO', uf = 'SP'"));
        dm->ZConnection->Commit();
        presenter->passwords = {GetDailySupportPassword()};
        Menu("Configuracoes1");
        if (auto *cfg = Tela<TfrmConfiguracoes>()) {
            if (auto *nfce = cfg->findChild<QCheckBox *>(QStringLiteral("cbNFCe"))) {
                nfce->setChecked(true);
            }
            cfg->Salvar();
        }
        SetCfgBool(*dm->ZConnection, Cfg::NFCe_ativado, false, true);
        return dito();
    });
    estatico("TfrmPrincipal::LerPessoaOperador", TfrmPrincipal::LerPessoaOperador, [this, dito] {
        Acao("LoginLogout1")->trigger();
        Espera([this] { return Login() != nullptr; });
        Entrar();
        return dito();
    });

    const QStringList ganchos = GanchosDaTabela();
    ASSERT_GT(ganchos.size(), 8);
    // Reached by their screens' own tests, with data those screens need first.
    const QStringList comDados = {QStringLiteral("TfrmVendaBalcao::AbrirSangria"),
                                  QStringLiteral("TfrmAgendaServ::PagarVenda"), QStringLiteral("TfmdRap::ImprimirVenda"),
                                  QStringLiteral("TfrmConfiguracoes::AbrirCadastroMaquinetas"),
                                  QStringLiteral("GravarTerminalGertec"),
                                  QStringLiteral("TfrmFortes::PastasXML"),
                                  QStringLiteral("TfrmTrocaPontos::AbrirNotas"),
                                  QStringLiteral("TfrmHistorico::AbrirInternacaoPorItem"),
                                  QStringLiteral("TfrmControle::SalvarVenda"),
                                  QStringLiteral("TfrmControle::RecusaSalvarVenda"),
                                  QStringLiteral("TlstProtudos::AbrirGeracaoCompras"),
                                  QStringLiteral("TlstMovimentacaoNFe::ImportarTxt"),
                                  QStringLiteral("TlstMovimentacaoNFe::NotaModelo2"),
                                  QStringLiteral("TfrmNfvc::EntradaManual"),
                                  QStringLiteral("TlstMovimentacaoNFe::CancelarNota"),
                                  QStringLiteral("TlstMovimentacaoNFe::CartaCorrecao")};
    for (const QString &nome : ganchos) {
        SCOPED_TRACE(nome.toStdString());
        if (comDados.contains(nome)) {
            continue;
        }
        ASSERT_TRUE(tabela.contains(nome)) << "a hook of the table that this test does not reach";
        const Gancho &g = tabela[nome];
        presenter->shown.clear();
        g.desligar();
        const QString mensagem = g.alcancar();
        g.religar();
        EXPECT_TRUE(mensagem.contains(QStringLiteral("não está disponível"))) << mensagem.toStdString();
        for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
            sw->close();
        }
        Espera([this] { return w->MdiArea()->subWindowList().isEmpty(); });
    }
}

// The process screens from their menu, one at a time: while the process list is open the quick
// creation and the process report do nothing; once it is closed they open.
TEST_F(TelasProgramaTest, TheProcessScreensOpenFromTheirMenuOneAtATime)
{
    const auto fechar = [](QWidget *t) {
        t->close();
        QCoreApplication::processEvents();
    };
    Menu("Processos1");
    auto *lista = Tela<TlstCriaProcessos>();
    ASSERT_NE(nullptr, lista);
    Menu("CriacaoRapidadeProcessos1");
    Menu("Processos2");
    EXPECT_EQ(nullptr, Tela<TfmdCriaProcessos>());
    EXPECT_EQ(nullptr, Tela<TrptProcessos>());
    fechar(lista);
    Menu("CriacaoRapidadeProcessos1");
    auto *rapida = Tela<TfmdCriaProcessos>();
    ASSERT_NE(nullptr, rapida);
    EXPECT_TRUE(rapida->Rapida());
    Menu("ManutencaodeProcessos1");
    EXPECT_EQ(nullptr, Tela<TfrmManutencaoProcessos>());
    fechar(rapida);
    for (const char *item : {"Processos2", "ProcessosporProprietarios1", "ProcessosBase1"}) {
        Menu(item);
    }
    QWidget *telas[] = {Tela<TrptProcessos>(), Tela<TrptProcessosPorProprietario>(), Tela<TlstProcessosBase>()};
    for (QWidget *t : telas) {
        ASSERT_NE(nullptr, t);
        fechar(t);
    }
}

} // namespace

namespace {

using MalaDiretaBancoHorasTest = TelasProgramaTest;

// The letters, the contract template, the bank of hours and the pay slip open from their items.
TEST_F(MalaDiretaBancoHorasTest, TheLetterHoursAndSlipScreensOpenFromTheirMenuItems)
{
    const char *const itens[][2] = {{"MalaDireta1", "TlstMontaMalaDireta"}, {"MalaDireta2", "TrptMalaDireta"},
                                    {"EditarContrato1", "TfrmTextoContrato"}, {"BancodeHoras1", "TlstBancoHoras"},
                                    {"ContraCheque1", "TrptContraCheque"}};
    for (const auto &i : itens) {
        SCOPED_TRACE(i[0]);
        Menu(i[0]);
        EXPECT_NE(nullptr, MDI.FindForm(QString::fromLatin1(i[1]))) << Mensagens().join(QLatin1Char('|')).toStdString();
        for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
            sw->close();
        }
        Espera([this] { return w->MdiArea()->subWindowList().isEmpty(); });
    }
}

// The tax, movement, product and vehicle reports, each from its menu item through the table.
TEST_F(TelasProgramaTest, TheTaxMovementProductAndVehicleReportsOpenFromTheirMenuItems)
{
    const std::pair<const char *, std::function<QWidget *()>> casos[] = {
        {"TributacaoPISCOFINS1", [this] { return static_cast<QWidget *>(Tela<TrptTributacaoPisCofins>()); }},
        {"TotalporCFOP1", [this] { return static_cast<QWidget *>(Tela<TrptTotalPorCFOP>()); }},
        {"TotalporCST1", [this] { return static_cast<QWidget *>(Tela<TrptTotalPorCST>()); }},
        {"ProdutosporTributacao1", [this] { return static_cast<QWidget *>(Tela<TrptProdutosTributacao>()); }},
        {"MovimentacaoAnalitica1", [this] { return static_cast<QWidget *>(Tela<TrptMovimentacaoAnalitico>()); }},
        {"ProdutosporFornecedor1", [this] { return static_cast<QWidget *>(Tela<TrptProdutoFornecedor>()); }},
        {"ProdutosabaixodoEstoqueMinimo1", [this] { return static_cast<QWidget *>(Tela<TrptProdutoEstoqueMinimo>()); }},
        {"RelacaoSimplesdeProdutos1", [this] { return static_cast<QWidget *>(Tela<TrptRelacaoSimplesProduto>()); }},
        {"Composicao1", [this] { return static_cast<QWidget *>(Tela<TrptComposicao>()); }},
        {"SaidaporSetor1", [this] { return static_cast<QWidget *>(Tela<TrptAlmoxarifado>()); }},
        {"CustoporVeiculo1", [this] { return static_cast<QWidget *>(Tela<TrptCustoVeiculo>()); }},
    };
    for (const auto &[menu, tela] : casos) {
        Menu(menu);
        QWidget *janela = tela();
        ASSERT_NE(nullptr, janela) << menu;
        EXPECT_NE(nullptr, janela->findChild<QPushButton *>(QStringLiteral("BtnPrint"))) << menu;
        for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
            sw->close();
        }
        Espera([this] { return w->MdiArea()->subWindowList().isEmpty(); });
    }
}

// A report printed from its menu item opens its preview in a window a user can read: most of the
// screen, the page fitted to the width (it once came up as a strip at a few per cent).
TEST_F(TelasProgramaTest, AReportsPreviewOpensLargeWithThePageFittedToItsWidth)
{
    Exec(QStringLiteral("INSERT IGNORE INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, "
                        "tpRestaurante) VALUES (11, 'ACESSORIOS', 'P', '00', 'N', 'N')"));
    Exec(QStringLiteral("INSERT IGNORE INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, "
                        "valVenda, valCompra) VALUES (43, 11, 'COLEIRA', 'UN', 'A', 'T', 25, 10)"));
    dm->ZConnection->Commit();
    Menu("RelacaoSimplesdeProdutos1");
    auto *tela = Tela<TrptRelacaoSimplesProduto>();
    ASSERT_NE(nullptr, tela);
    auto *imprimir = tela->findChild<QPushButton *>(QStringLiteral("BtnPrint"));
    ASSERT_NE(nullptr, imprimir);

    QSize tamanho;
    QRect livre;
    QPrintPreviewWidget::ZoomMode modo = QPrintPreviewWidget::CustomZoom;
    qreal zoom = 0;
    bool larguraMarcada = false;
    bool visto = false;
    const auto examina = [&] {
        QPrintPreviewDialog *d = nullptr;
        Espera([&] {
            for (QWidget *t : QApplication::topLevelWidgets()) {
                if (t->isVisible() && t->objectName() == QLatin1String("ReportPreview")) {
                    d = qobject_cast<QPrintPreviewDialog *>(t);
                }
            }
            return d != nullptr;
        });
        if (!d) {
            return;
        }
        visto = true;
        QCoreApplication::processEvents();
        tamanho = d->size();
        livre = d->screen()->availableGeometry();
        if (auto *p = d->findChild<QPrintPreviewWidget *>()) {
            modo = p->zoomMode();
            zoom = p->zoomFactor();
        }
        if (auto *a = d->findChild<QAction *>(QStringLiteral("fitWidthAction"))) {
            larguraMarcada = a->isChecked();
        }
        d->close();
    };
    QTimer::singleShot(0, examina);
    QTest::mouseClick(imprimir, Qt::LeftButton);
    if (!visto) {
        examina();
    }
    ASSERT_TRUE(visto) << Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_GE(tamanho.width(), livre.width() * 8 / 10);
    EXPECT_GE(tamanho.height(), livre.height() * 8 / 10);
    EXPECT_LE(tamanho.width(), livre.width());
    EXPECT_LE(tamanho.height(), livre.height());
    EXPECT_EQ(modo, QPrintPreviewWidget::FitToWidth);
    EXPECT_TRUE(larguraMarcada);
    // An A4 page across a window of about 720 pixels: well above half its size, never a few per cent.
    EXPECT_GT(zoom, 0.5);
}

} // namespace

} // namespace Teste_UTelasPrograma
