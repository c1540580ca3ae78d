// The operators' links to sectors on the shared link query, under the offscreen platform: the
// list and its columns, the three lookups (the operator's listing only active users), the two
// messages, a link added and one refused for its pair, a save that leaves the mobile password
// as stored, the rights groups, and the main menu's item with the login's first link.
#include "ConexaoTeste.h"
#include "PessoasTeste.h"
#include "TelaBaseTeste.h"
#include "app/UTelas.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UMenuItemEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "database/uFactorySQLUpdate.h"
#include "registries/ui/UfchOperadores.h"
#include "registries/ui/UlstOperadores.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UPrincipal.h"
#include "shell/UUserControl.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTimer>

namespace Teste_UfchOperadores {

namespace {

using PessoasTeste::T;

class OperadoresTest : public TelaBaseTeste
{
protected:
    void prepare() override
    {
        PessoasTeste::CriarTabelas();
        PessoasTeste::Reiniciar();
        const auto exec = [](const char *tabela, const char *valores) {
            TestDb::Exec(QStringLiteral("INSERT INTO ") + T(tabela) + QLatin1Char(' ') + QLatin1String(valores));
        };
        exec("acesso_operadores", "(idOperador, nomeExibicao, tipo, `status`) VALUES (1, 'ADMIN', 'U', 0), "
                                  "(2, 'GERENTES', 'G', 0), (3, 'ANTIGO', 'U', 1), (4, 'CAIXA', 'U', 0)");
        exec("setores", "(idSetor, nome) VALUES (2, 'CAIXA'), (5, 'BANHO')");
        exec("pessoas", "(idPessoa, razaoSocial, tpFuncionario) VALUES (50, 'JOAO', 'S'), (51, 'CLIENTE', 'N'), "
                        "(52, 'ANA', 'S')");
        exec("setores_por_operador", "(idOperador, idSetor, idPessoa, senhaMobile, liberaDesconto, liberaCliente) "
                                     "VALUES (1, 5, 52, 'abc123', 1, 0), (1, 2, 50, NULL, 0, 0)");
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, PessoasTeste::Schema());
        dm->ZConnection->Connect();
        TFactorySQLUpdate::Create(dm->zqSetoresPorOperador);
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        TfchOperadores::ExecutarBusca = nullptr;
        TfrmPrincipal::LerPessoaOperador = nullptr;
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }

    TDataSet &Q() { return *dm->zqSetoresPorOperador; }
    QString V(const char *campo)
    {
        const TField *f = Q().FieldByName(QString::fromLatin1(campo));
        return f->IsNull() ? QString() : f->AsString();
    }
    template <class F> F *Tela()
    {
        return qobject_cast<F *>(MDI.FindForm(QString::fromLatin1(F::staticMetaObject.className())));
    }
    // The lookups answered with the row whose first column is `escolha`; the rows each offered.
    void Escolher(QList<QStringList> &ofertas, QStringList &titulos, QList<int> escolhas)
    {
        TfchOperadores::ExecutarBusca = [&ofertas, &titulos, escolhas](TlstAuxiliar &d) mutable {
            titulos << d.windowTitle();
            d.Pesquisar(false);
            TDataSet *z = d.zrqAuxiliar;
            QStringList linhas;
            int achada = -1;
            const int escolha = escolhas.isEmpty() ? -1 : escolhas.takeFirst();
            for (int i = 0; i < z->RecordCount(); ++i) {
                const QString id = z->RowValue(i, z->Fields(0)).toString();
                linhas << id + QLatin1Char(' ') + z->RowValue(i, z->Fields(1)).toString();
                if (id.toInt() == escolha) {
                    achada = i + 1;
                }
            }
            ofertas << linhas;
            if (achada < 0) {
                return int(QDialog::Rejected);
            }
            z->SetRecNo(achada);
            return int(QDialog::Accepted);
        };
    }

    std::unique_ptr<TDM1> dm;
};

TEST_F(OperadoresTest, TheListShowsTheLinksUnderTheirCaptionsWithoutASearch)
{
    REQUIRE_TEST_DB();
    TlstOperadores *l = Abrir<TlstOperadores>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista de Operadores por Setor"), l->windowTitle());
    EXPECT_TRUE(Q().Active());
    EXPECT_EQ(2, Q().RecordCount());
    auto *g = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
    QStringList colunas;
    for (int v = 0; v < g->model()->columnCount(); ++v) {
        colunas << g->model()->headerData(g->horizontalHeader()->logicalIndex(v), Qt::Horizontal).toString();
    }
    EXPECT_EQ((QStringList{QStringLiteral("Cód. Operador"), QStringLiteral("Operador"), QStringLiteral("Cód. Setor"),
                           QStringLiteral("Setor"), QStringLiteral("Cód. Pessoa"), QStringLiteral("Nome")}),
              colunas);
    EXPECT_FALSE(Botao(l, "BtnLocalizar")->isVisible());
}

TEST_F(OperadoresTest, ALinkIsAddedThroughTheThreeLookups)
{
    REQUIRE_TEST_DB();
    QList<QStringList> ofertas;
    QStringList titulos;
    Escolher(ofertas, titulos, {4, 2, 50});
    TlstOperadores *l = Abrir<TlstOperadores>();
    ASSERT_NE(nullptr, l);
    Clica(l, "BtnAdd");
    TfchOperadores *f = Tela<TfchOperadores>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Ficha de Operadores por Setor"), f->windowTitle());
    Clica(f, "btnOperador");
    Clica(f, "btnSetor");
    Clica(f, "btnPessoa");
    EXPECT_EQ((QStringList{QStringLiteral("Lista Auxiliar de Operadores"), QStringLiteral("Lista Auxiliar de Setores"),
                           QStringLiteral("Lista Auxiliar de Pessoas")}),
              titulos);
    ASSERT_EQ(3, ofertas.size());
    EXPECT_EQ((QStringList{QStringLiteral("1 ADMIN"), QStringLiteral("4 CAIXA")}), ofertas[0]);
    EXPECT_EQ((QStringList{QStringLiteral("2 CAIXA"), QStringLiteral("5 BANHO")}), ofertas[1]);
    EXPECT_EQ((QStringList{QStringLiteral("50 JOAO"), QStringLiteral("52 ANA")}), ofertas[2]);
    EXPECT_EQ(QStringLiteral("CAIXA"), Texto(f, "dbeOperador"));
    EXPECT_EQ(QStringLiteral("CAIXA"), Texto(f, "dbeSetor"));
    EXPECT_EQ(QStringLiteral("JOAO"), Texto(f, "dbePessoa"));
    {
        // On its box: the check box spans the record's width, wider than its caption.
        auto *cb = f->findChild<QCheckBox *>(QStringLiteral("cbLiberaCliente"));
        QTest::mouseClick(cb, Qt::LeftButton, {}, QPoint(8, cb->height() / 2));
    }
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList{QStringLiteral("Deseja inserir outro registro?")}, Mensagens());
    EXPECT_FALSE(Aberto<TfchOperadores>());
    EXPECT_EQ(
        QStringLiteral("4|2|50|0|1"),
        Gravado(QStringLiteral("SELECT CONCAT_WS('|', idOperador, idSetor, idPessoa, COALESCE(liberaDesconto, 0), "
                               "liberaCliente) FROM ") +
                T("setores_por_operador") + QStringLiteral(" WHERE idOperador = 4"))
            .toString());
}

TEST_F(OperadoresTest, TheMessagesOfAMissingOperatorOrSectorAndARepeatedPair)
{
    REQUIRE_TEST_DB();
    QList<QStringList> ofertas;
    QStringList titulos;
    Escolher(ofertas, titulos, {1, 5});
    TlstOperadores *l = Abrir<TlstOperadores>();
    ASSERT_NE(nullptr, l);
    Clica(l, "BtnAdd");
    TfchOperadores *f = Tela<TfchOperadores>();
    ASSERT_NE(nullptr, f);
    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_EQ((QStringList{QStringLiteral("Selecione um Operador!"), QStringLiteral("Selecione um Setor!")}),
              Mensagens());
    for (const ShownMessage &m : presenter->shown) {
        EXPECT_EQ(MsgFlags::Error, m.flags);
        EXPECT_EQ(QStringLiteral("Ficha de Operadores por Setor"), m.caption);
    }
    Clica(f, "btnOperador");
    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList{QStringLiteral("Selecione um Setor!")}, Mensagens());

    // The pair (1, 5) is stored already: the database refuses it and nothing is kept.
    Clica(f, "btnSetor");
    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList{QStringLiteral("Já existe um registro com esse código.")}, Mensagens());
    EXPECT_TRUE(Aberto<TfchOperadores>());
    EXPECT_EQ(2, Gravado(QStringLiteral("SELECT COUNT(*) FROM ") + T("setores_por_operador")).toInt());
}

TEST_F(OperadoresTest, ASaveLeavesTheMobilePasswordAsStored)
{
    REQUIRE_TEST_DB();
    TlstOperadores *l = Abrir<TlstOperadores>();
    ASSERT_NE(nullptr, l);
    for (int i = 1; i <= Q().RecordCount(); ++i) {
        Q().SetRecNo(i);
        if (V("idSetor") == QLatin1String("5")) {
            break;
        }
    }
    ASSERT_EQ(QStringLiteral("5"), V("idSetor"));
    Clica(l, "BtnEdit");
    TfchOperadores *f = Tela<TfchOperadores>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("1"), Texto(f, "DBENumReg"));
    EXPECT_TRUE(f->findChild<QCheckBox *>(QStringLiteral("cbLiberaDesconto"))->isChecked());
    EXPECT_FALSE(f->findChild<QCheckBox *>(QStringLiteral("cbLiberaCliente"))->isChecked());
    {
        // On its box: the check box spans the record's width, wider than its caption.
        auto *cb = f->findChild<QCheckBox *>(QStringLiteral("cbLiberaDesconto"));
        QTest::mouseClick(cb, Qt::LeftButton, {}, QPoint(8, cb->height() / 2));
    }
    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList(), Mensagens());
    EXPECT_FALSE(Aberto<TfchOperadores>());
    EXPECT_EQ(QStringLiteral("abc123|0|52"),
              Gravado(QStringLiteral("SELECT CONCAT_WS('|', senhaMobile, liberaDesconto, idPessoa) FROM ") +
                      T("setores_por_operador") + QStringLiteral(" WHERE idOperador = 1 AND idSetor = 5"))
                  .toString());
}

TEST_F(OperadoresTest, TheRightsGroupOfBothScreens)
{
    REQUIRE_TEST_DB();
    RegistrarDireitosOperadores();
    QStringList direitos;
    for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
        direitos << d.form + QLatin1Char('.') + d.control + QLatin1Char(':') + d.grupo;
    }
    EXPECT_EQ((QStringList{QStringLiteral("lstOperadores.BtnAdd:Operadores por Setor"),
                           QStringLiteral("lstOperadores.BtnEdit:Operadores por Setor"),
                           QStringLiteral("lstOperadores.BtnDelete:Operadores por Setor"),
                           QStringLiteral("fchOperadores.BtnOk:Operadores por Setor")}),
              direitos);
}

// The table of screens binds the menu item and the login's first link; it registers rights for
// the rest of the program, so this runs last.
TEST_F(OperadoresTest, TheMenuItemOpensTheListAndTheLoginTakesTheFirstLink)
{
    REQUIRE_TEST_DB();
    auto *menu = new TMainMenuEx(janela.get());
    janela->setMenuBar(menu);
    auto *botoes = new TCategoryButtonsEx(janela.get());
    TMenuPrincipal m(janela.get(), menu, botoes);
    m.Conexao = dm->ZConnection;
    m.Direitos = [](const QString &) { return true; };
    m.Montar();
    RegistrarTelas(m);
    m.AplicarDireitos();

    TMenuItemEx *item = m.Item(QStringLiteral("SetoresporOperador1"));
    ASSERT_NE(nullptr, item);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_NE(nullptr, Tela<TlstOperadores>());

    // Operator 1 has the sectors 5 and 2: the first link is the one of sector 2, whatever the
    // order the rows were written in.
    ASSERT_TRUE(TfrmPrincipal::LerPessoaOperador);
    const TfrmPrincipal::TPessoaOperador p = TfrmPrincipal::LerPessoaOperador(*dm->ZConnection, 1);
    EXPECT_FALSE(p.HasError) << p.Mensage.toStdString();
    EXPECT_TRUE(p.Encontrado);
    EXPECT_EQ(50, p.IdPessoa);
    EXPECT_EQ(QStringLiteral("JOAO"), p.RazaoSocial);
    const TfrmPrincipal::TPessoaOperador semLink = TfrmPrincipal::LerPessoaOperador(*dm->ZConnection, 4);
    EXPECT_FALSE(semLink.HasError);
    EXPECT_FALSE(semLink.Encontrado);
    TfrmPermissoes::SetMenuPrincipal(nullptr);
}

} // namespace

} // namespace Teste_UfchOperadores
