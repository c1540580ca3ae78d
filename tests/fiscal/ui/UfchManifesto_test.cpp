// The manifest editor and its row forms under offscreen against the test server: a new manifest
// put together from the list's Adicionar (AIDF chosen late, the loading state narrowing the next
// city search, route states numbered in order, drivers, traction and trailer, the NF-e search
// leaving out NF-e of live manifests, seals), Salvar refused at each check in order, then saved;
// and an emitted manifest that opens read-only.
#include "JanelaPrincipalTeste.h"
#include "NumeracaoTeste.h"
#include "ScriptedPresenter.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "database/UDefGrupoTransporte.h"
#include "database/uFactorySQLUpdate.h"
#include "fiscal/ui/UfchCidadeManifesto.h"
#include "fiscal/ui/UfchFilhoManifesto.h"
#include "fiscal/ui/UfchLacreManifesto.h"
#include "fiscal/ui/UfchManifesto.h"
#include "fiscal/ui/UfchMotorista.h"
#include "fiscal/ui/UfchNFeManifesto.h"
#include "fiscal/ui/UfchPercuso.h"
#include "fiscal/ui/UfchUnidTransp.h"
#include "fiscal/ui/UfchValePedagio.h"
#include "fiscal/ui/UfchVeiculoReboque.h"
#include "fiscal/ui/UlstManifesto.h"
#include "shell/UVariaveisGlobais.h"

#include "ImpressaoQt.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

namespace Teste_UfchManifesto {

// Texts as texts in the failures.
namespace {

const QString ChaveLivre = QStringLiteral("35260311222333000181550010000001241000000019");
const QString ChaveEmUso = QStringLiteral("35260311222333000181550010000001251000000016");
const QString ChaveCancelada = QStringLiteral("35260311222333000181550010000001261000000013");

class FmdManifestoTest : public ::testing::Test
{
protected:
    QString schema() const { return TestDb::Connection().database.toLower() + QStringLiteral("_fmdmdf"); }
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefManifesto(db);
            DefCidadeManifesto(db);
            DefNfeManifesto(db);
            DefUnidadesTransporte(db);
            DefLacres(db);
            DefPercuso(db);
            DefMotorista(db);
            DefVeiculos(db);
            DefValesPed(db);
        });
        presenter = &ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema());
        dm->ZConnection->Connect();
        for (TDataSet *q : {dm->zqManifesto, dm->zqCidadeCarregamento, dm->zqPercuso, dm->zqLacres, dm->zqVeiculoTracao,
                            dm->zqMotorista, dm->zqVeiculoReboque, dm->zqValesPed, dm->zqCidadeDescarregamento,
                            dm->zqNFeMDF, dm->zqUnidTransp, dm->zqLacresUnidTransp}) {
            TFactorySQLUpdate::Create(q);
        }
        for (const char *t : {"lacres", "unidades_transporte", "manifesto", "aidfs", "movimentacao"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral("INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'São "
                            "Paulo'), ('3509502', 'SP', 'Campinas'), ('3304557', 'RJ', 'Rio de Janeiro')"));
        Exec(QStringLiteral("INSERT IGNORE INTO pessoas (idPessoa, tipo, razaoSocial, cpfCnpj, rgIe, rntc, codCidade) "
                            "VALUES (903, 'F', 'CARLOS MOTORISTA', '52998224725', '', '', '3550308')"));
        Exec(QStringLiteral("INSERT IGNORE INTO pessoas (idPessoa, tipo, tpTransportador, razaoSocial, cpfCnpj, rgIe, "
                            "rntc, codCidade) VALUES (904, 'J', 'S', 'TRANSPORTES ALFA LTDA', '11222333000181', "
                            "'110042490114', '12345678', '3304557')"));
        Exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES "
                            "(50, 'MDFE', '1', 'MDFE', 41), (51, 'NFE', '1', 'NFE', 9)"));
        // Three emitted NF-e to Rio: one free, one carried by a manifest being built, one by a
        // cancelled manifest.
        int n = 1;
        for (const QString &chave : {ChaveLivre, ChaveEmUso, ChaveCancelada}) {
            Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, dtMovimentacao, dtEmissao, tpNota, stMov, "
                                "chaveNFe, codcidade, nomePessoa, totalLiquido, pesoB) VALUES (%1, '2026-03-10', "
                                "'2026-03-10', 'NFe', 'E', '%2', '3304557', 'CLIENTE %1', 1500.50, 320.125)")
                     .arg(n++)
                     .arg(chave));
        }
        for (const auto &[id, situacao, mov] : {std::tuple{77, "M", 2}, std::tuple{78, "C", 3}}) {
            Exec(QStringLiteral("INSERT INTO manifesto (idManifesto, dtEmissao, hrEmissao, situacao, tpEmit, idAidf) "
                                "VALUES (%1, '2026-03-10', '09:00:00', '%2', 2, 50)")
                     .arg(id)
                     .arg(QLatin1String(situacao)));
            Exec(QStringLiteral("INSERT INTO cidade_manifesto (idCidadeManifesto, idManifesto, codCidade, tipo) VALUES "
                                "(%1, %1, '3304557', 'D')")
                     .arg(id));
            Exec(QStringLiteral("INSERT INTO nfe_manifesto (idCidadeManifesto, idMovimentacao) VALUES (%1, %2)")
                     .arg(id)
                     .arg(mov));
        }
        dm->ZConnection->Commit();
        Empresa = TEmpresa();
        Empresa.CodCidade = QStringLiteral("3550308");
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
        FichasManifesto::ExecutarBusca = [this](TlstAuxiliar &b) { return Responder(b); };
    }
    void TearDown() override
    {
        FichasManifesto::ExecutarBusca = nullptr;
        if (area) {
            for (QMdiSubWindow *sw : area->subWindowList()) {
                sw->close();
            }
            Processar();
        }
        janela.reset();
        area = nullptr;
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
        Empresa = TEmpresa();
    }
    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Exec(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QString Texto(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QStringList r;
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i) {
                c << q.value(i).toString();
            }
            r << c.join(QLatin1Char('|'));
        }
        return r.join(QLatin1Char(';'));
    }

    // The searches: what each listed (its first two columns), and the row the test picks.
    struct Escolha
    {
        QString coluna, valor; // an empty column cancels the search
    };
    std::deque<Escolha> escolhas;
    QStringList titulos;
    QList<QStringList> listados;
    int Responder(TlstAuxiliar &b)
    {
        b.Pesquisar(false);
        TDataSet *z = b.zrqAuxiliar;
        QStringList linhas;
        for (z->First(); !z->Eof(); z->Next()) {
            linhas << z->Fields(0)->AsString() + QLatin1Char('|') + z->Fields(1)->AsString();
        }
        titulos << b.windowTitle();
        listados << linhas;
        EXPECT_FALSE(escolhas.empty()) << b.windowTitle().toStdString();
        if (escolhas.empty()) {
            return QDialog::Rejected;
        }
        const Escolha e = escolhas.front();
        escolhas.pop_front();
        for (z->First(); !e.coluna.isEmpty() && !z->Eof(); z->Next()) {
            if (z->FieldByName(e.coluna)->AsString() == e.valor) {
                return QDialog::Accepted;
            }
        }
        return QDialog::Rejected;
    }

    template <class T> T *Clicar(QWidget *w, const char *botao)
    {
        auto *b = w->findChild<QPushButton *>(QLatin1String(botao));
        EXPECT_TRUE(b) << botao;
        if (b) {
            b->click();
        }
        Processar();
        return MDI.FormCriado<T>();
    }
    void Clicar(QWidget *w, const char *botao) { Clicar<QWidget>(w, botao); }
    // Salvar of a row's form with the answer to "Deseja inserir outro registro?" (a refusal's
    // message takes it instead).
    void Salvar(QWidget *ficha, int outro = MsgResult::No)
    {
        presenter->answers.push_back(outro);
        Clicar(ficha, "BtnOk");
        presenter->answers.clear();
    }
    QString Ultima() const { return presenter->lastText(); }

    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
};

TEST_F(FmdManifestoTest, ANewManifestPutTogetherThenSavedAfterEachCheck)
{
    MDI.CriaForm<TlstManifesto>();
    Processar();
    TlstManifesto *lista = MDI.FormCriado<TlstManifesto>();
    ASSERT_TRUE(lista);
    auto *ed = Clicar<TfmdManifesto>(lista, "BtnAdd");
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->windowTitle(), QString::fromUtf8("Manifesto Eletrônico"));
    TDataSet *m = dm->zqManifesto;
    EXPECT_EQ(m->FieldByName(QStringLiteral("dtEmissao"))->AsDate(), QDate::currentDate());
    EXPECT_EQ(ed->cbTipoEmitente->currentText(), QString::fromUtf8("Não prestador de serviço de transporte"));
    EXPECT_EQ(ed->cbSituacao->currentText(), QStringLiteral("[M] Montando"));
    ed->dbeRNTRC->setFocus();
    QTest::keyClicks(ed->dbeRNTRC, QStringLiteral("12ab34"));
    EXPECT_EQ(ed->dbeRNTRC->text(), QStringLiteral("1234"));
    ed->dbeCodAgPorto->setFocus();

    // No AIDF yet: nothing is posted and no form opens.
    Clicar(ed, "btnAddCarregamento");
    EXPECT_EQ(Ultima(), QStringLiteral("Selecione a AIDF."));
    EXPECT_FALSE(MDI.FindForm<TfchCidadeManifesto>());
    escolhas.push_back({QString::fromUtf8("Id. AIDF"), QStringLiteral("50")});
    Clicar(ed, "btnAIDF");
    EXPECT_EQ(listados.last(), QStringList{QStringLiteral("50|MDFE")});

    // The first loading city: the header takes the series' next number, and the search lists
    // every state.
    escolhas.push_back({QStringLiteral("Cidade"), QString::fromUtf8("São Paulo")});
    auto *cidade = Clicar<TfchCidadeManifesto>(ed, "btnAddCarregamento");
    ASSERT_TRUE(cidade);
    EXPECT_EQ(listados.last().size(), 4); // with the migration's own "EXTERIOR"
    EXPECT_EQ(Texto(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = 50")), QStringLiteral("42"));
    EXPECT_EQ(m->FieldByName(QStringLiteral("numMDF"))->AsInteger(), 42);
    Salvar(cidade);
    EXPECT_FALSE(MDI.FindForm<TfchCidadeManifesto>());
    EXPECT_EQ(ed->UFIni(), QStringLiteral("SP"));

    // The next loading city is searched in SP only; the same city again is refused.
    escolhas.push_back({QStringLiteral("Cidade"), QStringLiteral("Campinas")});
    cidade = Clicar<TfchCidadeManifesto>(ed, "btnAddCarregamento");
    ASSERT_TRUE(cidade);
    EXPECT_EQ(listados.last(), (QStringList{QStringLiteral("SP|Campinas"), QString::fromUtf8("SP|São Paulo")}));
    Salvar(cidade);
    escolhas.push_back({QStringLiteral("Cidade"), QString::fromUtf8("São Paulo")});
    cidade = Clicar<TfchCidadeManifesto>(ed, "btnAddCarregamento");
    ASSERT_TRUE(cidade);
    Salvar(cidade);
    EXPECT_EQ(Ultima(), QString::fromUtf8("Cidade já adicionado."));
    Clicar(cidade, "BtnCancel");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM cidade_manifesto WHERE tipo = 'C' AND idManifesto = %1")
                        .arg(m->FieldByName(QStringLiteral("idManifesto"))->AsInt64())),
              QStringLiteral("2"));

    // Two route states one after the other take consecutive numbers; the loading state is refused.
    auto *percuso = Clicar<TfchPercuso>(ed, "btnAddPercuso");
    ASSERT_TRUE(percuso);
    percuso->cbEstado->setCurrentIndex(percuso->cbEstado->findText(QString::fromUtf8("[SP] São Paulo")));
    Salvar(percuso);
    EXPECT_EQ(Ultima(), QStringLiteral("O Percuso não pode ser o Estado de Carregamento ou Descarregamento."));
    percuso->cbEstado->setCurrentIndex(percuso->cbEstado->findText(QStringLiteral("[MG] Minas Gerais")));
    Salvar(percuso, MsgResult::Yes);
    ASSERT_TRUE(MDI.FindForm<TfchPercuso>());
    percuso->cbEstado->setCurrentIndex(percuso->cbEstado->findText(QString::fromUtf8("[PR] Paraná")));
    Salvar(percuso);
    EXPECT_FALSE(MDI.FindForm<TfchPercuso>());
    EXPECT_EQ(Texto(QStringLiteral("SELECT UFPer, idItem FROM percuso ORDER BY idItem")), QStringLiteral("MG|1;PR|2"));

    // No NF-e before an unloading city.
    Clicar(ed, "btnAddNFe");
    EXPECT_EQ(Ultima(), QStringLiteral("Cadastre uma Cidade de Descarregamento."));
    EXPECT_FALSE(MDI.FindForm<TfchNFeManifesto>());

    // A seal of the manifest.
    auto *lacre = Clicar<TfchLacreManifesto>(ed, "btnAddLacres");
    ASSERT_TRUE(lacre);
    Salvar(lacre);
    EXPECT_EQ(Ultima(), QString::fromUtf8("Digite o Número do Lacre."));
    dm->zqLacres->FieldByName(QStringLiteral("nLacre"))->SetValue(QStringLiteral("LAC001"));
    Salvar(lacre);
    EXPECT_FALSE(MDI.FindForm<TfchLacreManifesto>());

    // A trailer: capacity 0 refused.
    auto *reboque = Clicar<TfchVeiculoReboque>(ed, "btnAddReboque");
    ASSERT_TRUE(reboque);
    TDataSet *r = dm->zqVeiculoReboque;
    reboque->cbTipoCarroceria->setCurrentIndex(2);
    r->FieldByName(QStringLiteral("placaVeiculo"))->SetValue(QStringLiteral("REB1A23"));
    r->FieldByName(QStringLiteral("tara"))->SetValue(3000);
    reboque->cbUFVeiculo->setCurrentIndex(reboque->cbUFVeiculo->findText(QStringLiteral("SP")));
    Salvar(reboque);
    EXPECT_EQ(Ultima(), QString::fromUtf8("O Valor da Capacidade em KG do Veículo não pode ser zero."));
    r->FieldByName(QStringLiteral("capKG"))->SetValue(20000);
    Salvar(reboque);
    EXPECT_FALSE(MDI.FindForm<TfchVeiculoReboque>());
    EXPECT_EQ(Texto(QStringLiteral("SELECT tipo, placaVeiculo, tpCar, UF, capKG FROM veiculos")),
              QStringLiteral("R|REB1A23|02|SP|20000"));

    // Salvar stops at each check in order; each is mended before the next press.
    TDataSet *t = dm->zqVeiculoTracao;
    struct Passo
    {
        const char *mensagem;
        std::function<void()> corrigir;
    };
    const Passo passos[] = {
        {"Selecione o Tipo de Carroceria.", [&] { ed->cbTipoCarroceria->setCurrentIndex(2); }},
        {"Digite a Placa do Veículo.",
         [&] { t->FieldByName(QStringLiteral("placaVeiculo"))->SetValue(QStringLiteral("ABC1D23")); }},
        {"Digite a Tara Veículo.", [&] { t->FieldByName(QStringLiteral("tara"))->SetValue(8000); }},
        {"Selecione o UF do Veículo.", [&] { ed->cbUFVeiculo->setCurrentIndex(ed->cbUFVeiculo->findText("SP")); }},
        {"Selecione Tipo de Rodado.",
         [&] {
             ed->cbTipoRodado->setCurrentIndex(2);
             ed->cbVeiculoTerceiros->click();
             escolhas.push_back({QString::fromUtf8("Cód. Proprietário"), QStringLiteral("904")});
             Clicar(ed, "btnPessoa");
         }},
        {"Selecione Tipo de Proprietário.",
         [&] {
             // A company owner brings its state registration along.
             EXPECT_EQ(ed->razaoSocial->text(), QStringLiteral("TRANSPORTES ALFA LTDA"));
             EXPECT_EQ(ed->rgIe->text(), QStringLiteral("110042490114"));
             EXPECT_EQ(ed->rntc->text(), QStringLiteral("12345678"));
             EXPECT_EQ(ed->ufPes->text(), QStringLiteral("RJ"));
             ed->cbTipoProprietario->setCurrentIndex(1);
         }},
        {"Selecione um Motorista para o Manifesto",
         [&] {
             escolhas.push_back({QStringLiteral("Id. Pessoa"), QStringLiteral("903")});
             auto *motorista = Clicar<TfchMotorista>(ed, "btnAddMotorista");
             ASSERT_TRUE(motorista);
             Salvar(motorista);
         }},
        {"Selecione o Estado de Descarregamento.",
         [&] {
             ed->cbEstadoDescarregamento->setCurrentIndex(
                 ed->cbEstadoDescarregamento->findText(QStringLiteral("[RJ] Rio de Janeiro")));
         }},
        {"Selecione uma NFe para o Manifesto",
         [&] {
             escolhas.push_back({QStringLiteral("Cidade"), QStringLiteral("Rio de Janeiro")});
             auto *descarga = Clicar<TfchCidadeManifesto>(ed, "btnAddDescarregamento");
             ASSERT_TRUE(descarga);
             EXPECT_EQ(listados.last(), QStringList{QStringLiteral("RJ|Rio de Janeiro")});
             Salvar(descarga);
             // The search leaves out the NF-e of the manifest being built, not the cancelled one's.
             escolhas.push_back({QStringLiteral("ID"), QStringLiteral("1")});
             auto *nfe = Clicar<TfchNFeManifesto>(ed, "btnAddNFe");
             ASSERT_TRUE(nfe);
             EXPECT_EQ(listados.last(),
                       (QStringList{QStringLiteral("1|") + ChaveLivre, QStringLiteral("3|") + ChaveCancelada}));
             EXPECT_TRUE(nfe->chaveNFe->isReadOnly());
             EXPECT_EQ(nfe->nomePessoa->text(), QStringLiteral("CLIENTE 1"));
             Salvar(nfe);
         }},
    };
    for (const Passo &p : passos) {
        presenter->shown.clear();
        Clicar(ed, "BtnOk");
        ASSERT_TRUE(MDI.FindForm<TfmdManifesto>()) << p.mensagem;
        EXPECT_EQ(Ultima(), QString::fromUtf8(p.mensagem));
        p.corrigir();
        Processar();
    }
    EXPECT_EQ(ed->edtQtdeNFe->text(), QStringLiteral("1"));
    presenter->shown.clear();
    Clicar(ed, "BtnOk");
    EXPECT_TRUE(presenter->shown.isEmpty()) << Ultima().toStdString();
    EXPECT_FALSE(MDI.FindForm<TfmdManifesto>());

    // What was stored (and committed: a second look from a fresh transaction sees it).
    dm->ZConnection->Rollback();
    const QString id = Texto(QStringLiteral("SELECT MAX(idManifesto) FROM manifesto WHERE idManifesto < 77 OR "
                                            "idManifesto > 78"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT situacao, numMDF, tpEmit, UFIni, UFFim, RNTRC, CAST(vCarga AS CHAR), "
                                   "CAST(pesoCarga AS CHAR) FROM "
                                   "manifesto WHERE idManifesto = %1")
                        .arg(id)),
              QStringLiteral("M|42|2|SP|RJ|1234|1500.50|320.125"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT placaVeiculo, tara, tpCar, tpRod, UF, idPessoa, tipoProp FROM veiculos "
                                   "WHERE tipo = 'T' AND idManifesto = %1")
                        .arg(id)),
              QStringLiteral("ABC1D23|8000|02|03|SP|904|1"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT idPessoa FROM motorista WHERE idManifesto = %1").arg(id)),
              QStringLiteral("903"));
    EXPECT_EQ(Texto(QStringLiteral(
                        "SELECT n.chaveNFe, CAST(n.totalNFe AS CHAR) FROM nfe_manifesto n JOIN cidade_manifesto c ON "
                        "c.idCidadeManifesto = n.idCidadeManifesto WHERE c.idManifesto = %1")
                        .arg(id)),
              ChaveLivre + QStringLiteral("|1500.50"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT nLacre FROM lacres WHERE idManifesto = %1").arg(id)),
              QStringLiteral("LAC001"));
}

// A stored NF-e of a manifest shows its addressee, read from its movement, in the grid and in its
// form; saving the form writes the table's own columns only (a new row, which takes the name
// from the search, is saved the same way in the test above).
TEST_F(FmdManifestoTest, AStoredNFeOfAManifestShowsItsName)
{
    Exec(QStringLiteral("INSERT INTO manifesto (idManifesto, dtEmissao, hrEmissao, situacao, tpEmit, idAidf, aidf, "
                        "serie, numMDF, UFFim) VALUES (6, CURDATE(), '09:00:00', 'M', 2, 50, 'MDFE', '1', 43, 'RJ')"));
    Exec(QStringLiteral("INSERT INTO cidade_manifesto (idCidadeManifesto, idManifesto, codCidade, tipo) VALUES "
                        "(61, 6, '3550308', 'C'), (62, 6, '3304557', 'D')"));
    Exec(QStringLiteral("INSERT INTO nfe_manifesto (idCidadeManifesto, idMovimentacao, chaveNFe, totalNFe, pesoNFe) "
                        "VALUES (62, 1, '%1', 1500.50, 320.125)")
             .arg(ChaveLivre));
    dm->ZConnection->Commit();
    MDI.CriaForm<TlstManifesto>();
    Processar();
    TlstManifesto *lista = MDI.FormCriado<TlstManifesto>();
    ASSERT_TRUE(lista);
    TDataSet *m = dm->zqManifesto;
    for (m->First(); !m->Eof() && m->FieldByName(QStringLiteral("idManifesto"))->AsInt64() != 6; m->Next()) {
    }
    ASSERT_FALSE(m->Eof());
    auto *ed = Clicar<TfmdManifesto>(lista, "BtnEdit");
    ASSERT_TRUE(ed);
    auto *grade = ed->findChild<QAbstractItemView *>(QStringLiteral("dbgNFe"));
    ASSERT_TRUE(grade);
    ASSERT_EQ(grade->model()->rowCount(), 1);
    int coluna = -1;
    for (int i = 0; i < grade->model()->columnCount(); ++i) {
        if (grade->model()->headerData(i, Qt::Horizontal).toString() == QString::fromUtf8("Razão Social")) {
            coluna = i;
        }
    }
    ASSERT_EQ(coluna, 1);
    EXPECT_EQ(grade->model()->index(0, coluna).data().toString(), QStringLiteral("CLIENTE 1"));
    auto *nfe = Clicar<TfchNFeManifesto>(ed, "btnEditNFe");
    ASSERT_TRUE(nfe);
    EXPECT_EQ(nfe->nomePessoa->text(), QStringLiteral("CLIENTE 1"));
    EXPECT_TRUE(nfe->nomePessoa->isReadOnly());
    Salvar(nfe);
    EXPECT_FALSE(MDI.FindForm<TfchNFeManifesto>()) << Ultima().toStdString();
    dm->ZConnection->Commit();
    EXPECT_EQ(Texto(QStringLiteral("SELECT idMovimentacao, CAST(pesoNFe AS CHAR) FROM nfe_manifesto WHERE "
                                   "idCidadeManifesto = 62")),
              QStringLiteral("1|320.125"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT nomePessoa FROM movimentacao WHERE idMovimentacao = 1")),
              QStringLiteral("CLIENTE 1"));
}

TEST_F(FmdManifestoTest, TheTrailerGridShowsItsOwner)
{
    Exec(QStringLiteral("INSERT INTO manifesto (idManifesto, dtEmissao, hrEmissao, situacao, tpEmit, idAidf, aidf, "
                        "serie, numMDF, UFFim) VALUES (6, CURDATE(), '09:00:00', 'M', 2, 50, 'MDFE', '1', 43, 'RJ')"));
    Exec(QStringLiteral("INSERT INTO veiculos (idManifesto, idPessoa, tipo, tipoProp, cInt, UF, placaVeiculo, "
                        "RENAVAM, tara, capKG, capM3, tpCar) VALUES (6, 904, 'R', 1, '7', 'SP', 'ABC1D23', "
                        "'12345678901', 5000, 20000, 60, '2'), (6, NULL, 'R', NULL, '8', 'MG', 'XYZ9K87', '', 4000, "
                        "0, 0, '1')"));
    dm->ZConnection->Commit();
    TJanelaPrincipalTeste principal(*janela, area);
    auto *lista = principal.AbrirPeloMenu<TlstManifesto>("ManifestoEletronico1", dm->ZConnection);
    ASSERT_TRUE(lista);
    TDataSet *m = dm->zqManifesto;
    for (m->First(); !m->Eof() && m->FieldByName(QStringLiteral("idManifesto"))->AsInt64() != 6; m->Next()) {
    }
    ASSERT_FALSE(m->Eof());
    auto *ed = Clicar<TfmdManifesto>(lista, "BtnEdit");
    ASSERT_TRUE(ed);
    auto *grade = ed->findChild<QTableView *>(QStringLiteral("dbgReboque"));
    ASSERT_TRUE(grade);
    ASSERT_EQ(grade->model()->rowCount(), 2);
    // The columns as the grid shows them, left to right, and the two rows' cells under them.
    QStringList titulos, terceiro, proprio;
    QHeaderView *h = grade->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c)) {
            continue;
        }
        titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
        terceiro << grade->model()->index(0, c).data().toString();
        proprio << grade->model()->index(1, c).data().toString();
    }
    EXPECT_EQ(titulos, (QStringList{"Cód. Interno", "Placa", "RENAVAM", "Tipo de Carroceria", "UF Licenciamento",
                                    "Tara (KG)", "Capacidade (KG)", "Capacidade (M3)", "Propriedade", "RNTRC", "Nome",
                                    "CPF/CNPJ", "IE", "UF", "Tipo de Proprietário"}));
    EXPECT_EQ(terceiro, (QStringList{"7", "ABC1D23", "12345678901", "Fechada/Baú", "SP", "5000", "20000", "60",
                                     "Terceiros", "12345678", "TRANSPORTES ALFA LTDA", "11222333000181", "110042490114",
                                     "RJ", "TAC Independente"}));
    EXPECT_EQ(proprio.mid(8), (QStringList{"Próprio", "", "", "", "", "", ""}));
}

TEST_F(FmdManifestoTest, RowFormsOfAStoredManifestRefuseAndDeleteAsTheySay)
{
    Exec(QStringLiteral("INSERT INTO manifesto (idManifesto, dtEmissao, hrEmissao, situacao, tpEmit, idAidf, aidf, "
                        "serie, numMDF, UFFim) VALUES (5, CURDATE(), '09:00:00', 'M', 2, 50, 'MDFE', '1', 42, 'RJ')"));
    Exec(QStringLiteral("INSERT INTO cidade_manifesto (idCidadeManifesto, idManifesto, codCidade, tipo) VALUES "
                        "(51, 5, '3550308', 'C'), (52, 5, '3304557', 'D')"));
    Exec(QStringLiteral("INSERT INTO percuso (idManifesto, idItem, UFPer) VALUES (5, 1, 'MG')"));
    Exec(QStringLiteral("INSERT INTO nfe_manifesto (idNfeManifesto, idCidadeManifesto, chaveNFe, totalNFe, pesoNFe) "
                        "VALUES (52, 52, '%1', 10, 1)")
             .arg(ChaveLivre));
    Exec(QStringLiteral("INSERT INTO unidades_transporte (idNfeManifesto, tpUnidTransp, identiUnidTransp) VALUES "
                        "(52, 1, 'ABC1D23')"));
    dm->ZConnection->Commit();
    MDI.CriaForm<TlstManifesto>();
    Processar();
    TlstManifesto *lista = MDI.FormCriado<TlstManifesto>();
    ASSERT_TRUE(lista);
    TDataSet *m = dm->zqManifesto;
    for (m->First(); !m->Eof() && m->FieldByName(QStringLiteral("idManifesto"))->AsInt64() != 5; m->Next()) {
    }
    ASSERT_FALSE(m->Eof());
    auto *ed = Clicar<TfmdManifesto>(lista, "BtnEdit");
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->UFIni(), QStringLiteral("SP"));
    EXPECT_EQ(ed->edtQtdeNFe->text(), QStringLiteral("1"));
    EXPECT_EQ(ed->cbEstadoDescarregamento->currentText(), QStringLiteral("[RJ] Rio de Janeiro"));
    auto *grade = ed->findChild<QAbstractItemView *>(QStringLiteral("dbgNFe"));
    ASSERT_TRUE(grade);
    QStringList colunas;
    for (int i = 0; i < grade->model()->columnCount(); ++i) {
        colunas << grade->model()->headerData(i, Qt::Horizontal).toString();
    }
    EXPECT_EQ(colunas, (QStringList{QStringLiteral("Chave NFe"), QString::fromUtf8("Razão Social"),
                                    QStringLiteral("Valor NFe"), QStringLiteral("Peso NFe")}));

    // A traction vehicle of another manifest is reused with its owner.
    Exec(QStringLiteral("INSERT INTO veiculos (idManifesto, tipo, cInt, UF, placaVeiculo, RENAVAM, tara, capKG, capM3, "
                        "tpRod, tpCar, idPessoa, tipoProp) VALUES (77, 'T', 'CAM09', 'RJ', 'XYZ9K88', '98765432100', "
                        "7000, 12000, 40, '02', '01', 904, 2)"));
    escolhas.push_back({QStringLiteral("Placa"), QStringLiteral("XYZ9K88")});
    Clicar(ed, "btnSelecionaVeiculo");
    EXPECT_EQ(titulos.last(), QString::fromUtf8("Lista auxiliar de Veículos"));
    EXPECT_EQ(dm->zqVeiculoTracao->FieldByName(QStringLiteral("placaVeiculo"))->AsString(), QStringLiteral("XYZ9K88"));
    EXPECT_EQ(ed->cbTipoRodado->currentIndex(), 1);
    EXPECT_EQ(ed->cbTipoCarroceria->currentIndex(), 1);
    EXPECT_EQ(ed->cbUFVeiculo->currentText(), QStringLiteral("RJ"));
    EXPECT_TRUE(ed->cbVeiculoTerceiros->isChecked());
    EXPECT_EQ(ed->cbTipoProprietario->currentIndex(), 2);
    EXPECT_EQ(ed->rgIe->text(), QStringLiteral("110042490114"));
    // Clearing the box takes the owner away.
    ed->cbVeiculoTerceiros->click();
    EXPECT_TRUE(dm->zqVeiculoTracao->FieldByName(QStringLiteral("idPessoa"))->IsNull());
    EXPECT_EQ(ed->rgIe->text(), QString());
    EXPECT_FALSE(ed->findChild<QPushButton *>(QStringLiteral("btnPessoa"))->isEnabled());

    // A route state saved unchanged keeps its number; the same state again is refused.
    auto *percuso = Clicar<TfchPercuso>(ed, "btnEditPercuso");
    ASSERT_TRUE(percuso);
    EXPECT_EQ(percuso->cbEstado->currentText(), QStringLiteral("[MG] Minas Gerais"));
    Salvar(percuso);
    EXPECT_FALSE(MDI.FindForm<TfchPercuso>());
    percuso = Clicar<TfchPercuso>(ed, "btnAddPercuso");
    ASSERT_TRUE(percuso);
    percuso->cbEstado->setCurrentIndex(percuso->cbEstado->findText(QStringLiteral("[MG] Minas Gerais")));
    Salvar(percuso);
    EXPECT_EQ(Ultima(), QString::fromUtf8("Estado de Percuso já adicionado."));
    Clicar(percuso, "BtnCancel");
    EXPECT_EQ(Texto(QStringLiteral("SELECT UFPer, idItem FROM percuso WHERE idManifesto = 5")), QStringLiteral("MG|1"));

    // An NF-e that still has a transport unit is not deleted, and the screen says why.
    presenter->answers.push_back(MsgResult::Yes);
    Clicar(ed, "btnDeletarNFe");
    presenter->answers.clear();
    EXPECT_TRUE(Ultima().startsWith(QStringLiteral("A NFe possui Unidades de Transporte"))) << Ultima().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_manifesto WHERE idNfeManifesto = 52")),
              QStringLiteral("1"));

    // With the unloading city in the company's own city, the search lists the NF-e of the
    // loading city; a typed key the validator refuses is not saved.
    Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, dtMovimentacao, dtEmissao, tpNota, stMov, chaveNFe, "
                        "codcidade) VALUES (4, '2026-03-10', '2026-03-10', 'NFe', 'E', "
                        "'35260311222333000181550010000001271000000010', '3550308')"));
    Empresa.CodCidade = QStringLiteral("3304557");
    escolhas.push_back({});
    auto *nfe = Clicar<TfchNFeManifesto>(ed, "btnAddNFe");
    ASSERT_TRUE(nfe);
    EXPECT_EQ(listados.last(), QStringList{QStringLiteral("4|35260311222333000181550010000001271000000010")});
    dm->zqNFeMDF->FieldByName(QStringLiteral("chaveNFe"))->SetValue(ChaveLivre.left(43) + QLatin1Char('0'));
    Salvar(nfe);
    ASSERT_TRUE(MDI.FindForm<TfchNFeManifesto>());
    EXPECT_EQ(presenter->shown.last().flags & 0x7F, MsgFlags::Error);
    EXPECT_NE(Ultima(), QString::fromUtf8("Selecione ou informe uma NFe."));
    Clicar(nfe, "BtnCancel");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_manifesto")), QStringLiteral("3"));

    // A trailer unit is stored as type 2.
    auto *unidade = Clicar<TfchUnidTransp>(ed, "btnAddUnidTransp");
    ASSERT_TRUE(unidade);
    unidade->cbTipoUnidade->setCurrentIndex(1);
    dm->zqUnidTransp->FieldByName(QStringLiteral("identiUnidTransp"))->SetValue(QStringLiteral("REB1A23"));
    Salvar(unidade);
    EXPECT_FALSE(MDI.FindForm<TfchUnidTransp>());
    EXPECT_EQ(Texto(QStringLiteral("SELECT tpUnidTransp FROM unidades_transporte WHERE identiUnidTransp = 'REB1A23'")),
              QStringLiteral("2"));

    // Deleting the last loading city empties the loading state and the route.
    presenter->answers.push_back(MsgResult::Yes);
    Clicar(ed, "btnDeletarCarregamento");
    presenter->answers.clear();
    EXPECT_EQ(ed->UFIni(), QString());
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM percuso WHERE idManifesto = 5")), QStringLiteral("0"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM cidade_manifesto WHERE idManifesto = 5 AND tipo = 'C'")),
              QStringLiteral("0"));
    presenter->answers.push_back(MsgResult::Yes);
    Clicar(ed, "BtnCancel");
    EXPECT_FALSE(MDI.FindForm<TfmdManifesto>());
}

// A toll voucher is saved with its value (layout 3.00a requires `vValePed`): without it the form
// says so and keeps the row; the value typed in the form is what is stored.
TEST_F(FmdManifestoTest, TollVoucherIsSavedWithItsValue)
{
    Exec(QStringLiteral("INSERT INTO manifesto (idManifesto, dtEmissao, hrEmissao, situacao, tpEmit, idAidf, aidf, "
                        "serie, numMDF, UFFim) VALUES (6, CURDATE(), '09:00:00', 'M', 2, 50, 'MDFE', '1', 43, 'RJ')"));
    dm->ZConnection->Commit();
    MDI.CriaForm<TlstManifesto>();
    Processar();
    TlstManifesto *lista = MDI.FormCriado<TlstManifesto>();
    ASSERT_TRUE(lista);
    TDataSet *m = dm->zqManifesto;
    for (m->First(); !m->Eof() && m->FieldByName(QStringLiteral("idManifesto"))->AsInt64() != 6; m->Next()) {
    }
    ASSERT_FALSE(m->Eof());
    auto *ed = Clicar<TfmdManifesto>(lista, "BtnEdit");
    ASSERT_TRUE(ed);
    auto *vale = Clicar<TfchValePedagio>(ed, "btnAddVale");
    ASSERT_TRUE(vale);
    ASSERT_TRUE(vale->findChild<TDBEditEx *>(QStringLiteral("vValePed")));
    TDataSet *q = dm->zqValesPed;
    q->FieldByName(QStringLiteral("CNPJForn"))->SetValue(QStringLiteral("11.444.777/0001-61"));
    q->FieldByName(QStringLiteral("nCompra"))->SetValue(QStringLiteral("778899"));
    Salvar(vale);
    EXPECT_EQ(Ultima(), QString::fromUtf8("Digite o valor do Vale Pedágio."));
    ASSERT_TRUE(MDI.FindForm<TfchValePedagio>());
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM vales_ped WHERE idManifesto = 6")), QStringLiteral("0"));
    vale->vValePed->setFocus();
    vale->vValePed->selectAll();
    QTest::keyClicks(vale->vValePed, QStringLiteral("35,70"));
    vale->nCompra->setFocus();
    Processar();
    Salvar(vale);
    EXPECT_FALSE(MDI.FindForm<TfchValePedagio>()) << Ultima().toStdString();
    EXPECT_EQ(
        Texto(QStringLiteral("SELECT CNPJForn, nCompra, CAST(vValePed AS CHAR) FROM vales_ped WHERE idManifesto = 6")),
        QStringLiteral("11444777000161|778899|35.70"));
    presenter->answers.push_back(MsgResult::Yes);
    Clicar(ed, "BtnCancel");
}

TEST_F(FmdManifestoTest, AnEmittedManifestOpensReadOnly)
{
    Exec(QStringLiteral("UPDATE manifesto SET situacao = 'A', dtEmissao = CURDATE() WHERE idManifesto = 78"));
    dm->ZConnection->Commit();
    MDI.CriaForm<TlstManifesto>();
    Processar();
    TlstManifesto *lista = MDI.FormCriado<TlstManifesto>();
    ASSERT_TRUE(lista);
    TDataSet *m = dm->zqManifesto;
    for (m->First(); !m->Eof() && m->FieldByName(QStringLiteral("idManifesto"))->AsInt64() != 78; m->Next()) {
    }
    ASSERT_FALSE(m->Eof());
    auto *ed = Clicar<TfmdManifesto>(lista, "BtnEdit");
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->cbSituacao->currentText(), QStringLiteral("[A] Emitido"));
    for (const char *b : {"BtnOk", "btnAIDF", "btnAddCarregamento", "btnEditDescarregamento", "btnDeletarNFe"}) {
        EXPECT_FALSE(ed->findChild<QPushButton *>(QLatin1String(b))->isEnabled()) << b;
    }
    EXPECT_TRUE(ed->dbePlaca->isReadOnly());
    // Cancelar of an existing manifest asks; No keeps the screen.
    presenter->answers.push_back(MsgResult::No);
    Clicar(ed, "BtnCancel");
    EXPECT_EQ(Ultima(), QString::fromUtf8("Deseja sair sem salvar as alterações?"));
    EXPECT_TRUE(MDI.FindForm<TfmdManifesto>());
    presenter->answers.push_back(MsgResult::Yes);
    Clicar(ed, "BtnCancel");
    EXPECT_FALSE(MDI.FindForm<TfmdManifesto>());
}

} // namespace

} // namespace Teste_UfchManifesto
