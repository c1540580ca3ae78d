// The service-ticket screens under offscreen on the program's start (the real migration, the data
// module, the register controller and the table of screens): a seller, a customer with two pets,
// a groomer who also drives, a vet, services of every kind and a payment type; the searches
// answered by picking rows by their ID in the order the test queues them.
#pragma once

#include "BalcaoTeste.h"
#include "ProgramaCaixaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "app/UTelas.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/uObjList.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UMenuItemEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "petshop/ui/uFchRap.h"
#include "petshop/ui/uFmdRap.h"
#include "petshop/ui/uLstRap.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <deque>
#include <memory>
#include "ImpressaoQt.h"

struct SufixoRap
{
    static constexpr const char *Nome = "_rap";
};

class RapTeste : public TProgramaCaixaFixture<SufixoRap>
{
protected:
    static void SetUpTestSuite()
    {
        TProgramaCaixaFixture::SetUpTestSuite();
        if (!TestDb::Available() || !StartupOk) {
            return;
        }
        for (const char *sql : {
                 BalcaoTeste::Grupos,
                 "INSERT INTO marcas (idMarca, descricao) VALUES (1, 'MARCA X')",
                 "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, nome, un, codBarras, status, tpManufatura, "
                 "valVenda, valCompra, tipoProd) VALUES "
                 "(100, 10, 1, 'BANHO', 'UN', '', 'A', 'T', 50, 0, 2), "
                 "(101, 10, 1, 'TRANSPORTE', 'UN', '', 'A', 'T', 20, 0, 1), "
                 "(102, 10, 1, 'INTERNACAO', 'UN', '', 'A', 'T', 120, 0, 4), "
                 "(103, 10, 1, 'CONSULTA', 'UN', '', 'A', 'T', 80, 0, 3), "
                 "(104, 11, 1, 'RACAO', 'UN', '', 'A', 'T', 30, 10, 0)",
                 BalcaoTeste::CodigosFiscais,
                 "UPDATE produtos_estoque SET estoque = 100000",
                 BalcaoTeste::Caixa,
                 "REPLACE INTO pessoas (idPessoa, razaoSocial, tpCliente, tpVendedor, tpBanhador, tpTransportador, "
                 "tpVeterinario) VALUES "
                 "(10, 'VENDEDORA', 'N', 'S', 'N', 'N', 'N'), "
                 "(20, 'ANA CLIENTE', 'S', 'N', 'N', 'N', 'N'), "
                 "(30, 'BETO BANHOS', 'N', 'N', 'S', 'S', 'N'), "
                 "(31, 'CARLA BANHOS', 'N', 'N', 'S', 'N', 'N'), "
                 "(40, 'DRA VET', 'N', 'N', 'N', 'N', 'S')",
                 "REPLACE INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES (1, 'Maria', 'maria')",
                 BalcaoTeste::Dinheiro,
                 BalcaoTeste::ContasVenda,
                 "INSERT INTO pets (idPet, nome) VALUES (1, 'REX'), (2, 'MIMI')",
                 "INSERT INTO pets_proprietarios (idPet, idPessoa) VALUES (1, 20), (2, 20)",
             }) {
            Exec(QString::fromUtf8(sql));
        }
    }

    static void Exec(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        dm->ZConnection->Commit();
    }
    static QVariant Valor(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    static int Contar(const QString &sql) { return Valor(sql).toInt(); }
    static void Config(const Cfg::TConfigEntry &chave, const char *valor)
    {
        SetCfgCode(*dm->ZConnection, chave, QString::fromLatin1(valor), true);
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(StartupOk);
        presenter = &ScriptedPresenter::Install();
        IdCaixaAtual = 1;
        IdOperadorLogado = QStringLiteral("1");
        for (const char *t : {"agenda_serv", "livro_caixa", "contas", "itens", "movimentacao", "itens_vendas", "vendas",
                              "entrada_operadores"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        Exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_rap_falha"));
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INTERNACAO'"));
        SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_ControleDoCaixa, false, true);
        Config(Cfg::InfoGeral_codContasCaixaVenda, "1.01");
        Config(Cfg::InfoGeral_codContaCaixaEstorno, "1.02");
        Config(Cfg::InfoGeral_idEstoquePadraoVenda, "1");
        SetCfgBool(*dm->ZConnection, Cfg::NFCe_ativado, false, true);
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1200, 800);
        auto *barra = new TMainMenuEx(janela.get());
        janela->setMenuBar(barra);
        auto *botoes = new TCategoryButtonsEx(janela.get());
        menu = std::make_unique<TMenuPrincipal>(janela.get(), barra, botoes);
        menu->Conexao = dm->ZConnection;
        menu->Direitos = [](const QString &) { return true; };
        menu->Montar();
        RegistrarTelas(*menu);
        menu->AplicarDireitos();
        // Nobody is logged in: catalogued controls would be closed, so the rights are noted and
        // the catalogue emptied.
        for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
            if (d.grupo == QLatin1String("RAP")) {
                direitosRap << d.form + QLatin1Char('.') + d.control;
            }
        }
        TUserControl::LimparCatalogoExtras();
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
        const auto escolher = [this](TlstAuxiliar &d) {
            titulos << d.windowTitle();
            d.edtConsulta->setText(QString());
            d.Pesquisar(false);
            sqls << d.zrqAuxiliar->SQLText();
            if (escolhas.empty()) {
                return int(QDialog::Rejected);
            }
            const QString id = escolhas.front();
            escolhas.pop_front();
            for (int i = 0; i < d.zrqAuxiliar->RecordCount(); ++i) {
                d.zrqAuxiliar->SetRecNo(i + 1);
                if (d.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->Value().toString() == id) {
                    return int(QDialog::Accepted);
                }
            }
            ofertados << QStringLiteral("ausente:") + id;
            return int(QDialog::Rejected);
        };
        TfchRap::ExecutarBusca = escolher;
        TfmdRap::ExecutarBusca = escolher;
    }

    void TearDown() override
    {
        if (!TestDb::Available() || !janela) {
            return;
        }
        TfchRap::ExecutarBusca = nullptr;
        TfmdRap::ExecutarBusca = nullptr;
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
        menu.reset();
        janela.reset();
        TfrmPermissoes::SetMenuPrincipal(nullptr);
        dm->ZConnection->Rollback();
        Exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_rap_falha"));
        IdOperadorLogado.clear();
    }

    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList Textos() const
    {
        QStringList r;
        for (const ShownMessage &m : presenter->shown) {
            r << m.text;
        }
        return r;
    }

    static QTableView *Grade(QWidget *tela) { return tela->findChild<QTableView *>(QStringLiteral("cxGrid1")); }

    template <class T> T *Aberta() const
    {
        return qobject_cast<T *>(MDI.FindForm(QString::fromLatin1(T::staticMetaObject.className())));
    }

    // The ticket list from its menu item.
    TlstRap *AbrirLista()
    {
        TMenuItemEx *item = menu->Item(QStringLiteral("RAPs1"));
        EXPECT_NE(item, nullptr);
        EXPECT_TRUE(item && item->isEnabled());
        if (!item) {
            return nullptr;
        }
        item->trigger();
        Processar();
        return Aberta<TlstRap>();
    }

    // A new ticket through the list's Adicionar, with its seller and customer chosen.
    TfmdRap *NovaFichaDaLista(TlstRap *l)
    {
        l->BtnAddClick();
        Processar();
        TfmdRap *f = Aberta<TfmdRap>();
        EXPECT_NE(f, nullptr);
        if (f) {
            escolhas = {QStringLiteral("10"), QStringLiteral("20")};
            f->edtVendedorPropertiesButtonClick();
            f->edtClientePropertiesButtonClick();
        }
        return f;
    }

    // A new ticket screen as the schedule opens it (no list).
    TfmdRap *NovaFicha()
    {
        MDI.CriaForm<TfmdRap>();
        auto *f = MDI.FormCriado<TfmdRap>();
        EXPECT_NE(f, nullptr);
        if (!f) {
            return nullptr;
        }
        rapSemLista = std::make_unique<DtoVendas::TVendasDto>();
        f->Execute(rapSemLista.get());
        escolhas = {QStringLiteral("10"), QStringLiteral("20")};
        f->edtVendedorPropertiesButtonClick();
        f->edtClientePropertiesButtonClick();
        return f;
    }

    // The item dialog on a new item of the ticket, with the pet, the service and the employee
    // chosen (an empty id leaves the search cancelled).
    TfchRap *NovoItem(TfmdRap *f, const QString &pet, const QString &servico, const QString &funcionario)
    {
        f->BtnAddClick();
        Processar();
        auto *i = Aberta<TfchRap>();
        EXPECT_NE(i, nullptr) << Textos().join(QLatin1Char('|')).toStdString();
        if (!i) {
            return nullptr;
        }
        if (!pet.isEmpty()) {
            escolhas = {pet};
            i->edtPetPropertiesButtonClick();
        }
        escolhas = {servico};
        i->edtProdutoPropertiesButtonClick();
        if (!funcionario.isEmpty()) {
            escolhas = {funcionario};
            i->edtFuncionarioPropertiesButtonClick();
        }
        return i;
    }

    // Index of a slot in the hour list ("08:00:00" is 0).
    static int Slot(const QString &hora)
    {
        const QTime t = QTime::fromString(hora, QStringLiteral("hh:mm:ss"));
        return int(QTime(8, 0).secsTo(t) / 1800);
    }

    // Confirms the item dialog; true when it closed (the item was taken).
    bool Ok(TfchRap *i)
    {
        i->BtnOkClick();
        Processar();
        return Aberta<TfchRap>() == nullptr;
    }

    // An item added and confirmed in one go: service at today + dias at hora, delivery slot
    // (empty for none), deposit value (negative: leave the dialog's).
    bool Item(TfmdRap *f, const QString &pet, const QString &servico, const QString &funcionario, int dias,
              const QString &hora, const QString &entrega = QString(), double calcao = -1)
    {
        TfchRap *i = NovoItem(f, pet, servico, funcionario);
        if (!i) {
            return false;
        }
        i->edtData->SetDate(QDate::currentDate().addDays(dias));
        i->cbHora->setCurrentIndex(Slot(hora));
        if (!entrega.isEmpty()) {
            i->cbHrEntrega->setCurrentIndex(Slot(entrega) + 1);
        }
        if (calcao >= 0) {
            i->edtValorCalcao->SetValue(calcao);
        }
        return Ok(i);
    }

    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
    std::unique_ptr<TMenuPrincipal> menu;
    std::unique_ptr<DtoVendas::TVendasDto> rapSemLista;
    std::deque<QString> escolhas;
    QStringList titulos;
    QStringList sqls;
    QStringList ofertados;
    QStringList direitosRap;
};
