// The manifest list under offscreen against the test server: opened from the menu with its
// month and situations, the situation filter, delete only while being built, emission through
// the scripted back-end shown on the row, the cancel deadline and the cancel and close dialogs.
#include "ListaManifestoTeste.h"
#include "NumeracaoTeste.h"
#include "ScriptedPresenter.h"
#include "app/UTelas.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfiguracoes.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UMenuItemEx.h"
#include "database/UDM1.h"
#include "database/UDefGrupoTransporte.h"
#include "database/uFactorySQLUpdate.h"
#include "fiscal/UEmissorMDFe.h"
#include "fiscal/UEmissorMDFeFactory.h"
#include "fiscal/ui/UfrmCancelaMDFe.h"
#include "fiscal/ui/UfrmEncerraMDFe.h"
#include "fiscal/ui/UlstManifesto.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace Teste_UlstManifesto {

namespace {

using ListaManifestoTeste::EmissorLista;

class LstManifestoTest : public ::testing::Test
{
protected:
    QString schema() const { return TestDb::Connection().database.toLower() + QStringLiteral("_lstmdf"); }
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
        TFactorySQLUpdate::Create(dm->zqManifesto);
        for (const char *t : {"manifesto", "aidfs"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral("INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'São "
                            "Paulo'), ('3304557', 'RJ', 'Rio de Janeiro')"));
        Exec(QStringLiteral("INSERT IGNORE INTO pessoas (idPessoa, razaoSocial, cpfCnpj, rgIe, rntc, codCidade) VALUES "
                            "(903, 'CARLOS MOTORISTA', '529.982.247-25', '', '', '3550308')"));
        Exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES "
                            "(50, 'MDFE', '1', 'MDFE', 41)"));
        TEmissorMDFe::DeleteInstance();
        Empresa = TEmpresa();
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.UF = QStringLiteral("SP");
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.IE = QStringLiteral("110.042.490.114");
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.Logradouro = QStringLiteral("Rua das Flores");
        Empresa.Numero = QStringLiteral("100");
        Empresa.Bairro = QStringLiteral("Centro");
        Empresa.Cidade = QStringLiteral("São Paulo");
        Empresa.CEP = QStringLiteral("01001-000");
        Empresa.Ambiente = 2;
        Empresa.Enviadas = pasta.path() + QStringLiteral("/Enviadas\\");
        SetCfgText(*dm->ZConnection, Cfg::NFe_pastaSchemas, ManifestoTeste::PastaSchemas());
        SetConfig(QStringLiteral("NFe"), QStringLiteral("EmissorNFe"), QStringLiteral("0"), false, *dm->ZConnection);
        TEmissorMDFeFactory::RegistrarEmissor(0, &EmissorLista::Obter);
        hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
        TlstManifesto::ExecutarDialogo = nullptr;
        TlstManifesto::Relogio = nullptr;
    }
    void TearDown() override
    {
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
        TlstManifesto::ExecutarDialogo = nullptr;
        TlstManifesto::Relogio = nullptr;
        TfrmEncerraMDFe::ExecutarLista = nullptr;
        TEmissorMDFe::DeleteInstance();
        TEmissorMDFeFactory::RemoverEmissor(0);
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
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    void Manifesto(qint64 id, const QString &data, const char *situacao = "M")
    {
        ListaManifestoTeste::Manifesto([this](const QString &s) { Exec(s); }, id, data, QLatin1String(situacao));
    }
    TlstManifesto *Abrir()
    {
        dm->ZConnection->Commit();
        MDI.CriaForm<TlstManifesto>();
        Processar();
        return MDI.FormCriado<TlstManifesto>();
    }
    QList<qint64> Ids(TlstManifesto *l)
    {
        QList<qint64> r;
        TDataSet *q = l->ZQMestre();
        for (q->First(); !q->Eof(); q->Next()) {
            r << q->FieldByName(QStringLiteral("idManifesto"))->AsInt64();
        }
        return r;
    }
    void Linha(TlstManifesto *l, qint64 id)
    {
        TDataSet *q = l->ZQMestre();
        int linha = 0;
        for (q->First(); !q->Eof(); q->Next(), ++linha) {
            if (q->FieldByName(QStringLiteral("idManifesto"))->AsInt64() == id) {
                break;
            }
        }
        auto *grade = l->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1"));
        grade->setCurrentIndex(grade->model()->index(linha, 0));
        q->SetRecNo(linha + 1);
    }
    void Clicar(TlstManifesto *l, const char *botao)
    {
        QPushButton *b = l->findChild<QPushButton *>(QLatin1String(botao));
        ASSERT_TRUE(b) << botao;
        b->click();
        Processar();
    }

    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
    QTemporaryDir pasta;
    QString hoje;
};

TEST_F(LstManifestoTest, OpenedFromTheMenuWithTheMonthAndTheSituationFilter)
{
    Manifesto(1, hoje);
    Manifesto(2, hoje, "A");
    Manifesto(3, QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM-dd")));
    dm->ZConnection->Commit();
    auto *barra = new TMainMenuEx(janela.get());
    janela->setMenuBar(barra);
    auto *botoes = new TCategoryButtonsEx(janela.get());
    TMenuPrincipal m(janela.get(), barra, botoes);
    m.Conexao = dm->ZConnection;
    m.Direitos = [](const QString &) { return true; };
    m.Montar();
    RegistrarTelas(m);
    m.AplicarDireitos();
    TMenuItemEx *item = m.Item(QStringLiteral("ManifestoEletronico1"));
    ASSERT_TRUE(item);
    item->trigger();
    Processar();
    TlstManifesto *l = MDI.FormCriado<TlstManifesto>();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->windowTitle(), QString::fromUtf8("Lista de Manifesto Eletrônico"));
    EXPECT_EQ(l->dtpInicio->date().day(), 1);
    EXPECT_EQ(l->dtpFim->date().addDays(1).day(), 1);
    EXPECT_EQ(l->cbSituacao->currentText(), QStringLiteral("Todos"));
    EXPECT_EQ(Ids(l), (QList<qint64>{1, 2}));
    l->cbSituacao->setCurrentIndex(2); // [A] Emitido
    Processar();
    EXPECT_EQ(Ids(l), QList<qint64>{2});
    // Only the period changed: the grid stays until the situation changes.
    l->dtpInicio->setDate(QDate::currentDate().addMonths(-1));
    Processar();
    EXPECT_EQ(Ids(l), QList<qint64>{2});
    l->cbSituacao->setCurrentIndex(1); // [M] Montando
    Processar();
    EXPECT_EQ(Ids(l), (QList<qint64>{1, 3}));
    l->Fechar();
    Processar();
    TfrmPermissoes::SetMenuPrincipal(nullptr);
    TUserControl::LimparCatalogoExtras();
}

TEST_F(LstManifestoTest, OnlyAManifestBeingBuiltIsDeleted)
{
    Manifesto(1, hoje);
    Manifesto(2, hoje, "A");
    TlstManifesto *l = Abrir();
    ASSERT_TRUE(l);
    presenter->defaultAnswer = MsgResult::Yes;
    Linha(l, 2);
    Clicar(l, "BtnDelete");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM manifesto WHERE idManifesto = 2")), QStringLiteral("1"));
    Linha(l, 1);
    Clicar(l, "BtnDelete");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM manifesto WHERE idManifesto = 1")), QStringLiteral("0"));
}

TEST_F(LstManifestoTest, EmitShowsTheRowThenCancelAndCloseThroughTheirDialogs)
{
    Manifesto(1, hoje);
    Manifesto(2, hoje);
    TlstManifesto *l = Abrir();
    ASSERT_TRUE(l);
    EmissorLista *e = dynamic_cast<EmissorLista *>(TEmissorMDFeFactory::GetEmissorMDFe(*dm->ZConnection, toEmissao));
    ASSERT_NE(e, nullptr);
    const QDateTime emissao(QDate::currentDate(), QTime(8, 0));
    TlstManifesto::Relogio = [&emissao] { return emissao; };
    // A refused send: number, date and key show on the row, still being built.
    e->respostas = QStringLiteral("R");
    Linha(l, 1);
    Clicar(l, "btnMDFe");
    EXPECT_EQ(l->ZQMestre()->FieldByName(QStringLiteral("idManifesto"))->AsInt64(), 1);
    EXPECT_EQ(l->ZQMestre()->FieldByName(QStringLiteral("numMDF"))->AsInteger(), 42);
    EXPECT_EQ(l->ZQMestre()->FieldByName(QStringLiteral("situacao"))->AsString(), QStringLiteral("M"));
    EXPECT_EQ(l->ZQMestre()->FieldByName(QStringLiteral("chaveMDFe"))->AsString().size(), 44);
    e->respostas = QStringLiteral("AA");
    Clicar(l, "btnMDFe");
    EXPECT_EQ(l->ZQMestre()->FieldByName(QStringLiteral("situacao"))->AsString(), QStringLiteral("A"));
    Clicar(l, "btnMDFe");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O MDFe já foi Emitido."));
    Linha(l, 2);
    Clicar(l, "btnMDFe");
    EXPECT_EQ(l->ZQMestre()->FieldByName(QStringLiteral("numMDF"))->AsInteger(), 43);

    // Cancel: refused at 8 hours, the dialog at 7 h 59 min; a short reason refused by it.
    Linha(l, 1);
    TlstManifesto::Relogio = [&emissao] { return emissao.addSecs(8 * 3600); };
    Clicar(l, "BitBtn2");
    EXPECT_EQ(presenter->lastText(),
              QString::fromUtf8("Uma MDFe só pode ser cancelada em até 7 horas apos sua emissão."));
    TlstManifesto::Relogio = [&emissao] { return emissao.addSecs(7 * 3600 + 59 * 60); };
    e->cancelar = {};
    e->cancelar.HasError = false;
    presenter->defaultAnswer = MsgResult::Yes;
    const QString motivo = QStringLiteral("Carga devolvida ao remetente antes da saída do veículo");
    QStringList vistos;
    TlstManifesto::ExecutarDialogo = [&](QDialog &d) {
        auto *c = qobject_cast<TfrmCancelaMDFe *>(&d);
        if (!c) {
            return int(QDialog::Rejected);
        }
        vistos << c->edtChave->text();
        c->edtMotivo->setPlainText(QStringLiteral("curto demais"));
        c->btnGerar->click();
        vistos << presenter->lastText();
        c->edtMotivo->setPlainText(motivo);
        c->btnGerar->click();
        return c->result();
    };
    Clicar(l, "BitBtn2");
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos.at(0).size(), 44);
    EXPECT_EQ(vistos.at(1), QString::fromUtf8("O texto deve conter no mínimo 15 e no máximo 1000 caracteres."));
    EXPECT_EQ(l->ZQMestre()->FieldByName(QStringLiteral("situacao"))->AsString(), QStringLiteral("C"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT motivoCancelamento FROM manifesto WHERE idManifesto = 1")), motivo.left(50));

    // Close: the city list offers only the unloading city.
    Linha(l, 2);
    e->encerrar = {};
    e->encerrar.HasError = false;
    QStringList cidades;
    TfrmEncerraMDFe::ExecutarLista = [&cidades](QDialog &lista) {
        auto *itens = lista.findChild<QListWidget *>(QStringLiteral("lstCidades"));
        for (int i = 0; itens && i < itens->count(); ++i) {
            cidades << itens->item(i)->text();
        }
        return int(QDialog::Accepted);
    };
    TlstManifesto::ExecutarDialogo = [&](QDialog &d) {
        auto *c = qobject_cast<TfrmEncerraMDFe *>(&d);
        if (!c) {
            return int(QDialog::Rejected);
        }
        c->btnGerar->click();
        vistos << presenter->lastText();
        c->btnCidade->click();
        c->btnGerar->click();
        return c->result();
    };
    Clicar(l, "BitBtn4");
    EXPECT_EQ(vistos.last(), QStringLiteral("Selecione a cidade de encerramento do MDFe."));
    EXPECT_EQ(cidades, QStringList{QStringLiteral("RJ - Rio de Janeiro")});
    EXPECT_EQ(e->cidade, 3304557);
    EXPECT_EQ(l->ZQMestre()->FieldByName(QStringLiteral("situacao"))->AsString(), QStringLiteral("E"));
    Clicar(l, "BitBtn4");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O MDFe já foi encerrado."));
}

TEST_F(LstManifestoTest, MailAsksForAValidAddressAndServiceStateIsShown)
{
    Manifesto(1, hoje, "A");
    TlstManifesto *l = Abrir();
    ASSERT_TRUE(l);
    EmissorLista *e = dynamic_cast<EmissorLista *>(TEmissorMDFeFactory::GetEmissorMDFe(*dm->ZConnection, toEmissao));
    ASSERT_NE(e, nullptr);
    // An empty answer asks again; an invalid one ends the action.
    presenter->inputs = {QStringLiteral("   "), QStringLiteral("sem-arroba")};
    Clicar(l, "cxButton1");
    int perguntas = 0;
    for (const ShownMessage &m : presenter->shown) {
        perguntas += m.kind == QLatin1String("input") ? 1 : 0;
    }
    EXPECT_EQ(perguntas, 2);
    EXPECT_EQ(presenter->lastText(), QString::fromUtf8("Email Inválido."));
    e->servico = {};
    e->servico.HasError = false;
    e->servico.Value = true;
    Clicar(l, "btnSituacaoServico");
    EXPECT_EQ(presenter->lastText(), QString::fromUtf8("Serviço em Operação"));
    e->servico = {};
    e->servico.Mensage = QStringLiteral("Serviço Paralisado");
    Clicar(l, "btnSituacaoServico");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Serviço Paralisado"));
    // No emitter: said, nothing changed.
    SetConfig(QStringLiteral("NFe"), QStringLiteral("EmissorNFe"), QStringLiteral("7"), false, *dm->ZConnection);
    Clicar(l, "btnSituacaoServico");
    EXPECT_EQ(presenter->lastText(), QString::fromUtf8("Emissor de MDF-e não configurado"));
}

} // namespace

} // namespace Teste_UlstManifesto
