// What the top-up screen tests share: a schema of their own built by the program's schema, the
// data module on it, a main window whose child-window area hosts the screens, scripted dialogs,
// the local network peer with the store's credentials, and a receipt printer listening on
// 127.0.0.1.
#pragma once

#include "../devices/DispositivosFalsos.h"
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "RecargaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "devices/UMiniImpressora.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace RecargaTeste {

class TelaRecargaTeste : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        ChaveDeTeste();
        schema = TestDb::Connection().database.toLower() + QStringLiteral("_tela");
        if (const QString erro = CriarBaseCompleta(schema); !erro.isEmpty()) {
            FAIL() << erro.toStdString();
        }
        for (const char *sql : {
                 "INSERT INTO tipo_pg (codTipoPg, descricao, idPessoa, parcelado, taxa) VALUES "
                 "('DI', 'DINHEIRO', NULL, 'N', 0), ('PX', 'PIX', NULL, 'N', 0)",
                 "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('1.05', 'RECARGAS', 'L', 'C')",
                 "INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (2, 'C', 'CAIXA 2')",
                 "INSERT INTO acesso_operadores (idOperador, nomeExibicao) VALUES (9, 'NOVE')",
             }) {
            TestDb::ExecOn(OutraEstacao(), QString::fromUtf8(sql));
        }
    }
    static void TearDownTestSuite()
    {
        if (TestDb::Available() && !schema.isEmpty()) {
            QString erro;
            EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), schema, &erro)) << erro.toStdString();
        }
    }
    // Another workstation's view of the schema (auto-commit).
    static QSqlDatabase OutraEstacao() { return TestDb::SchemaConnection(QStringLiteral("tela_recarga"), schema); }
    static QStringList Linhas(const QString &sql)
    {
        QSqlQuery q(OutraEstacao());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        QStringList r;
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i) {
                c << q.value(i).toString();
            }
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        for (const char *t : {"livro_caixa", "contas", "configuracoes"}) {
            TestDb::ExecOn(OutraEstacao(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        presenter = &ScriptedPresenter::Install();
        config = std::make_unique<TConfigTeste>();
        impressora =
            std::make_unique<TImpressoraRede>(DispositivosFalsos::B({0x10, 0x04, 1}), DispositivosFalsos::B({0x12}));
        config->Mini()->SetFabricante(int(TImpressoras::impEpsonPOS));
        config->Mini()->SetPorta(impressora->Endereco());
        config->Mini()->SetMensagem(QStringLiteral("OBRIGADO PELA PREFERENCIA"));
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema);
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
        ASSERT_EQ(DM1, dm.get());
        IdOperadorLogado = QStringLiteral("9");
        NomeOperadorLogado = QStringLiteral("NOVE");
        Empresa.RazaoSocial = QStringLiteral("PET FELIZ LTDA");
        Empresa.CNPJ = QStringLiteral("11222333000181");
        Empresa.UF = QStringLiteral("SP");
        TConexao &c = *dm->ZConnection;
        rede.Configurar(c);
        SetCfgText(c, Cfg::Regarga_LoginLoja, QStringLiteral("LOJA1"));
        SetCfgText(c, Cfg::Regarga_SenhaPrimaria, QStringLiteral("s&nha"));
        SetCfgCode(c, Cfg::Regarga_CaixaRecarga, QStringLiteral("2"));
        SetCfgCode(c, Cfg::Regarga_ContasCaixaRegarca, QStringLiteral("1.05"));
        c.Commit();
        SetUserControlAtual(nullptr);
        TUserControl::LimparCatalogoExtras();
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1100, 760);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
    }
    void TearDown() override
    {
        if (!TestDb::Available()) {
            return;
        }
        if (area) {
            for (QMdiSubWindow *sw : area->subWindowList()) {
                sw->close();
            }
        }
        Processar();
        janela.reset();
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        impressora.reset();
        config.reset();
        IdOperadorLogado.clear();
        NomeOperadorLogado.clear();
        Empresa = TEmpresa();
        TUserControl::LimparCatalogoExtras();
    }

    // Lets closed screens go.
    static void Processar()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    template <class T> T *Aberta() const
    {
        return qobject_cast<T *>(MDI.FindForm(QString::fromLatin1(T::staticMetaObject.className())));
    }
    template <class T> static T *W(QWidget *tela, const char *nome)
    {
        T *w = tela ? tela->findChild<T *>(QString::fromLatin1(nome)) : nullptr;
        EXPECT_TRUE(w) << nome;
        return w;
    }
    bool Mostrou(const QString &texto) const
    {
        for (const ShownMessage &m : presenter->shown) {
            if (m.text == texto) {
                return true;
            }
        }
        return false;
    }
    QString Mostradas() const
    {
        QStringList t;
        for (const ShownMessage &m : presenter->shown) {
            t << m.text;
        }
        return t.join(QStringLiteral(" / "));
    }

    static inline QString schema;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConfigTeste> config;
    std::unique_ptr<TImpressoraRede> impressora;
    std::unique_ptr<TDM1> dm;
    Rede rede;
    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
};

} // namespace RecargaTeste
