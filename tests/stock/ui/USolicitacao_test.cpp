// Sectors, consumption requests, their authorisation and their printouts on the whole schema of
// the private server, under the offscreen platform: the request life cycle through the list, the
// request form and the item form; the authorisation window with its "SUC" exit movement and the
// stock the triggers move; the page report through pdftotext and the receipt-printer outputs on
// the recording driver.
#include "../../devices/DispositivosFalsos.h"
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "MiniImpressoraGravadora.h"
#include "TelaBaseTeste.h"
#include "core/Exception.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/USolicitacao.h"
#include "stock/ui/USetores.h"
#include "stock/ui/USolicitacao.h"
#include "stock/ui/UfrmSocilitacaoAutorizacao.h"
#include "stock/ui/UrptSolicitacaoUSOCONSUMO.h"

#include <QDir>
#include <QPdfWriter>
#include <QProcess>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

namespace Teste_USolicitacao {

namespace {

class SolicitacaoTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_sol"); }
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("sol_outra"), Schema()); }
    static void Segunda(const QString &sql) { TestDb::ExecOn(Outra(), sql); }
    static QVariant Valor(const QString &sql)
    {
        QSqlQuery q(Outra());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        home = std::make_unique<QTemporaryDir>();
        qputenv("KELMORA_HOME", home->path().toUtf8());
        SetConfigFileName(home->filePath(QStringLiteral("ZUVO.cfg")));
        TConfigIni::DeleteInstance();
        if (const QString erro = CriarBaseCompleta(Schema()); !erro.isEmpty()) {
            FAIL() << erro.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        if (TestDb::Available()) {
            QString erro;
            EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), Schema(), &erro)) << erro.toStdString();
        }
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
    }

    void prepare() override
    {
        for (const char *t : {"itens", "movimentacao", "solicitacao_itens", "solicitacao", "setores_por_operador",
                              "setores", "acesso_operadores", "produtos", "grupo_produtos"}) {
            Segunda(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'NFE'"));
        Segunda(QStringLiteral("DELETE FROM estoque WHERE idEstoque = 3"));
        for (const char *sql : {
                 "INSERT INTO estoque (idEstoque, status, descricao) VALUES (3, 'A', 'USO E CONSUMO')",
                 "INSERT INTO acesso_operadores (idOperador, nomeExibicao, login, tipo, `status`) VALUES "
                 "(1, 'ANA', 'ana', 'U', 0), (2, 'BRUNO', 'bruno', 'U', 0), (3, 'ANTIGO', 'antigo', 'U', 1)",
                 "INSERT INTO setores (idSetor, nome) VALUES (1, 'RECEPCAO'), (2, 'CLINICA'), (3, 'VAZIO')",
                 "INSERT INTO setores_por_operador (idOperador, idSetor) VALUES (1, 1), (1, 2), (2, 2)",
                 "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES (10, 'LIMPEZA', 'P')",
                 "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura) VALUES "
                 "(42, 10, 'DETERGENTE', 'UN', 'A', 'T'), "
                 "(43, 10, 'LUVAS DESCARTAVEIS DE PROCEDIMENTO M', 'CX', 'A', 'T'), "
                 "(44, 10, 'KIT LIMPEZA', 'UN', 'A', 'K')",
                 "INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, dtMovimentacao, dtEmissao) VALUES "
                 "(900, 'E', 'E', 'NFe', '2026-01-05', '2026-01-05')",
                 "INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, cancelado) VALUES "
                 "(900, 1, 42, 10, 3, 'N'), (900, 2, 43, 5, 3, 'N')",
             }) {
            Segunda(QString::fromUtf8(sql));
        }
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
        IdOperadorLogado = QStringLiteral("2");
        ExecutarBuscaSolicitacao = [this](TlstAuxiliar &d) {
            titulos << d.windowTitle();
            d.Pesquisar(false);
            TDataSet *z = d.zrqAuxiliar;
            QStringList linhas;
            int achada = -1;
            const int escolha = escolhas.isEmpty() ? -1 : escolhas.takeFirst();
            for (int i = 0; i < z->RecordCount(); ++i) {
                const QString id = z->RowValue(i, z->Fields(0)).toString();
                linhas << id;
                if (id.toInt() == escolha && achada < 0) {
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

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        ExecutarBuscaSolicitacao = nullptr;
        IdOperadorLogado.clear();
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }

    TDataSet &Sol() { return *dm->zqSolicitacao; }
    TDataSet &Itens() { return *dm->zqSolicitacaoItens; }
    template <class F> F *Tela()
    {
        return qobject_cast<F *>(MDI.FindForm(QString::fromLatin1(F::staticMetaObject.className())));
    }
    static TComboBoxEx2 *Combo(QWidget *w, const char *nome)
    {
        return w->findChild<TComboBoxEx2 *>(QString::fromLatin1(nome));
    }
    // A request as another workstation stored it; its id.
    qint64 Pedido(const char *status, std::initializer_list<std::pair<qint64, const char *>> itens = {},
                  int solicitante = 2)
    {
        Segunda(QStringLiteral("INSERT INTO solicitacao (status, dtEmissao, hrEmissao, idSolicitante, nomeSolicitante, "
                               "motivoSolicitacao) VALUES ('%1', CURDATE(), CURTIME(), %2, 'BRUNO', 'LIMPEZA')")
                    .arg(QLatin1String(status))
                    .arg(solicitante));
        const qint64 id = Valor(QStringLiteral("SELECT MAX(idSolicitacao) FROM solicitacao")).toLongLong();
        int n = 0;
        for (const auto &[produto, qtde] : itens) {
            Segunda(QStringLiteral("INSERT INTO solicitacao_itens (idSolicitacao, idItem, tipo, idProduto, qtde, "
                                   "cancelado) VALUES (%1, %2, 'P', %3, %4, 'N')")
                        .arg(id)
                        .arg(++n)
                        .arg(produto)
                        .arg(QLatin1String(qtde)));
        }
        return id;
    }
    // The stock of a product at the use location (effective items of effective movements), and
    // the product's total the triggers keep.
    QString EstoqueUso(qint64 produto)
    {
        return Valor(QStringLiteral("SELECT COALESCE(SUM(IF(m.modoMov = 'E', 1, -1) * i.qtde), 0) FROM itens i JOIN "
                                    "movimentacao m ON m.idMovimentacao = i.idMovimentacao WHERE m.stMov = 'E' AND "
                                    "i.cancelado = 'N' AND i.idEstoque = 3 AND i.idProduto = %1")
                         .arg(produto))
            .toString();
    }
    QString Total(qint64 produto)
    {
        return Valor(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = %1").arg(produto))
            .toString();
    }
    void ConfigUso(const QString *valor)
    {
        Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'NFE' AND chave = 'ESTOQUEPADRAOUSO'"));
        if (valor) {
            QSqlQuery q(Outra());
            q.prepare(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('NFE', "
                                     "'ESTOQUEPADRAOUSO', ?)"));
            q.addBindValue(valor->isNull() ? QString::fromLatin1("") : *valor);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }
    // The authorisation window on all statuses (" - Todos"), the request `id` current.
    TfrmSocilitacaoAutorizacao *Autorizacao(qint64 id)
    {
        auto *w = Abrir<TfrmSocilitacaoAutorizacao>();
        if (!w) {
            return nullptr;
        }
        w->cbSituacao->SetItemIndex(0);
        w->cbSituacaoChange();
        IrPara(id);
        return w;
    }
    bool IrPara(qint64 id)
    {
        for (int i = 0; i < Sol().RecordCount(); ++i) {
            if (Sol().RowValue(i, Sol().FieldByName(QStringLiteral("idSolicitacao"))).toLongLong() == id) {
                Sol().SetRecNo(i + 1);
                return true;
            }
        }
        return false;
    }
    QString StatusGravado(qint64 id)
    {
        return Valor(QStringLiteral("SELECT status FROM solicitacao WHERE idSolicitacao = %1").arg(id)).toString();
    }

    // A value inside the data module's own transaction.
    QString NaTransacaoDm(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TDM1> dm;
    QList<int> escolhas;
    QStringList titulos;
    QList<QStringList> ofertas;
};

// ---- sectors ----

TEST_F(SolicitacaoTest, SectorsRefuseAnEmptyNameAndASectorInUseStays)
{
    REQUIRE_TEST_DB();
    TlstSetores *l = Abrir<TlstSetores>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista de Setores"), l->windowTitle());
    Clica(l, "BtnAdd");
    auto *f = Tela<TfchSetores>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Ficha de Setores"), f->windowTitle());
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList{QStringLiteral("Informe o nome do setor.")}, Mensagens());
    EXPECT_TRUE(Aberto<TfchSetores>());
    Digita(f, "edtNome", QStringLiteral("banho"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchSetores>());
    EXPECT_EQ(1, Valor(QStringLiteral("SELECT COUNT(*) FROM setores WHERE nome = 'BANHO'")).toInt());

    // CLINICA (2) has operators: the database refuses, the sector stays; VAZIO (3) goes.
    struct Case
    {
        int setor;
        int restam;
    };
    const Case cases[] = {{2, 1}, {3, 0}};
    for (const Case &c : cases) {
        TDataSet &q = *dm->zqSetores;
        for (int i = 0; i < q.RecordCount(); ++i) {
            if (q.RowValue(i, q.FieldByName(QStringLiteral("idSetor"))).toInt() == c.setor) {
                q.SetRecNo(i + 1);
                l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"))
                    ->setCurrentIndex(l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"))->model()->index(i, 0));
            }
        }
        presenter->answers = {MsgResult::Yes};
        Clica(l, "BtnDelete");
        EXPECT_EQ(c.restam,
                  Valor(QStringLiteral("SELECT COUNT(*) FROM setores WHERE idSetor = %1").arg(c.setor)).toInt())
            << c.setor;
    }
}

// ---- request life cycle ----

TEST_F(SolicitacaoTest, ANewRequestOpensBeingBuiltAndSavesByItsStatusRule)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        int indice; // of the form's combo
        bool aceito;
        const char *gravado;
    };
    const Case cases[] = {{1, false, ""}, {0, true, "0"}, {2, true, "4"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.indice);
        TlstSolicitacao *l = Abrir<TlstSolicitacao>();
        ASSERT_NE(nullptr, l);
        Clica(l, "BtnAdd");
        auto *f = Tela<TfmdSolicitacao>();
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(QStringLiteral("[0] Montando"), f->cbSituacao->currentText());
        EXPECT_EQ(QDate::currentDate(), Sol().FieldByName(QStringLiteral("dtEmissao"))->AsDate());
        EXPECT_FALSE(Sol().FieldByName(QStringLiteral("hrEmissao"))->IsNull());
        presenter->shown.clear();
        Clica(f, "BtnOk");
        EXPECT_EQ(QStringList{QStringLiteral("Selecione o solicitante")}, Mensagens());
        escolhas = {1};
        Clica(f, "btnPessoa");
        EXPECT_EQ(QStringLiteral("ANA"), Texto(f, "edtNome"));
        presenter->shown.clear();
        Clica(f, "BtnOk");
        EXPECT_EQ(QStringList{QStringLiteral("Informe o motivo da solicitação.")}, Mensagens());
        Digita(f, "edtMotivo", QStringLiteral("limpeza da recepcao"));
        f->cbSituacao->SetItemIndex(c.indice);
        presenter->shown.clear();
        Clica(f, "BtnOk");
        if (c.aceito) {
            EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(Aberto<TfmdSolicitacao>());
            EXPECT_EQ(
                QString::fromLatin1(c.gravado),
                Valor(QStringLiteral("SELECT status FROM solicitacao ORDER BY idSolicitacao DESC LIMIT 1")).toString());
        } else {
            EXPECT_EQ(QStringList{QStringLiteral("Informe os itens da solicitação.")}, Mensagens());
            EXPECT_TRUE(Aberto<TfmdSolicitacao>());
            Clica(f, "BtnCancel");
        }
        l->Fechar();
        Processar();
    }
    // The requester was listed once per sector link: ANA twice, BRUNO, never the inactive one.
    ASSERT_FALSE(ofertas.isEmpty());
    EXPECT_EQ((QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}), ofertas.first());
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Funcionários"), titulos.first());
}

TEST_F(SolicitacaoTest, AnItemNeedsAProductAndAQuantityAndTheRequestThenWaits)
{
    REQUIRE_TEST_DB();
    TlstSolicitacao *l = Abrir<TlstSolicitacao>();
    ASSERT_NE(nullptr, l);
    Clica(l, "BtnAdd");
    auto *f = Tela<TfmdSolicitacao>();
    ASSERT_NE(nullptr, f);
    escolhas = {2};
    Clica(f, "btnPessoa");
    Digita(f, "edtMotivo", QStringLiteral("material"));
    Clica(f, "BtnAdd");
    auto *i = Tela<TfchSolicitacao>();
    ASSERT_NE(nullptr, i) << presenter->lastText().toStdString();
    presenter->shown.clear();
    Clica(i, "BtnOk");
    EXPECT_EQ(QStringList{QStringLiteral("Selecione um produto.")}, Mensagens());
    escolhas = {42};
    Clica(i, "btnProduto");
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Produtos"), titulos.last());
    // Only active products bought from third parties.
    EXPECT_EQ((QStringList{QStringLiteral("42"), QStringLiteral("43")}), ofertas.last());
    EXPECT_EQ(QStringLiteral("DETERGENTE"), Texto(i, "edtProduto"));
    Itens().FieldByName(QStringLiteral("qtde"))->SetValue(0);
    presenter->shown.clear();
    Clica(i, "BtnOk");
    EXPECT_EQ(QStringList{QStringLiteral("A quantidade não pode ser menor ou igual a zero.")}, Mensagens());
    Itens().FieldByName(QStringLiteral("qtde"))->SetValue(2);
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    Clica(i, "BtnOk");
    EXPECT_FALSE(Aberto<TfchSolicitacao>());
    EXPECT_EQ(1, Itens().RecordCount());
    f->cbSituacao->SetItemIndex(1);
    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfmdSolicitacao>()) << Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QStringLiteral("1|1|42|2.000|N"),
              Valor(QStringLiteral("SELECT CONCAT_WS('|', s.status, i.idItem, i.idProduto, i.qtde, i.cancelado) FROM "
                                   "solicitacao s JOIN solicitacao_itens i ON i.idSolicitacao = s.idSolicitacao"))
                  .toString());
}

TEST_F(SolicitacaoTest, DecidedRequestsAreReadOnlyAndOnlyUnauthorisedOnesAreDeleted)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *status;
        bool somenteLeitura;
        bool apagado;
        const char *combo;
    };
    const Case cases[] = {
        {"0", false, true, "[0] Montando"},   {"1", false, true, "[1] Aguardando"}, {"2", true, true, "[0] Montando"},
        {"3", true, false, "[3] Autorizado"}, {"4", true, false, "[4] Cancelada"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        const qint64 id = Pedido(c.status, {{42, "1"}});
        TlstSolicitacao *l = Abrir<TlstSolicitacao>();
        ASSERT_NE(nullptr, l);
        // BRUNO has one sector: one row per request.
        ASSERT_TRUE(IrPara(id));
        auto *g = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
        g->setCurrentIndex(g->model()->index(Sol().RecNo() - 1, 0));
        Clica(l, "BtnEdit");
        auto *f = Tela<TfmdSolicitacao>();
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(c.somenteLeitura, f->SomenteLeitura());
        EXPECT_EQ(!c.somenteLeitura, Botao(f, "BtnOk")->isEnabled());
        EXPECT_EQ(!c.somenteLeitura, Botao(f, "BtnAdd")->isEnabled());
        EXPECT_EQ(QString::fromLatin1(c.combo), f->cbSituacao->currentText());
        presenter->answers = {MsgResult::Yes};
        Clica(f, "BtnCancel");
        Processar();
        g->setCurrentIndex(g->model()->index(Sol().RecNo() - 1, 0));
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        Clica(l, "BtnDelete");
        EXPECT_EQ(c.apagado ? 0 : 1,
                  Valor(QStringLiteral("SELECT COUNT(*) FROM solicitacao WHERE idSolicitacao = %1").arg(id)).toInt());
        EXPECT_EQ(
            c.apagado ? 0 : 1,
            Valor(QStringLiteral("SELECT COUNT(*) FROM solicitacao_itens WHERE idSolicitacao = %1").arg(id)).toInt());
        if (!c.apagado) {
            EXPECT_EQ(QStringList{QStringLiteral("Esta solicitação não pode ser apagada!")}, Mensagens());
        }
        l->Fechar();
        Processar();
    }
}

TEST_F(SolicitacaoTest, TheListFiltersByBoundCodesAndListsATwoSectorRequesterTwice)
{
    REQUIRE_TEST_DB();
    const qint64 ana = Pedido("1", {}, 1);
    Pedido("0", {}, 2);
    TlstSolicitacao *l = Abrir<TlstSolicitacao>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(3, Sol().RecordCount()); // ANA's request once per sector
    EXPECT_EQ(QStringLiteral("Todos"), Texto(l, "edtSolicitante"));
    EXPECT_EQ((QStringList{QStringLiteral("- Todos"), QStringLiteral("[2] CLINICA"), QStringLiteral("[1] RECEPCAO"),
                           QStringLiteral("[3] VAZIO")}),
              l->cbSetor->Items());
    l->cbSituacao->SetItemIndex(2); // [1] Aguardando
    l->cbSituacaoChange();
    EXPECT_EQ(2, Sol().RecordCount());
    l->cbSetor->SetItemIndex(2); // RECEPCAO
    l->cbSituacaoChange();
    ASSERT_EQ(1, Sol().RecordCount());
    EXPECT_EQ(ana, Sol().FieldByName(QStringLiteral("idSolicitacao"))->AsInt64());
    EXPECT_FALSE(Sol().SQLText().contains(QStringLiteral("= 1")));
    escolhas = {2};
    l->cbSetor->SetItemIndex(0);
    l->cbSituacao->SetItemIndex(0);
    Clica(l, "btnSolicitante");
    EXPECT_EQ(QStringLiteral("BRUNO"), Texto(l, "edtSolicitante"));
    EXPECT_EQ(1, Sol().RecordCount());
    Clica(l, "btnLimpar");
    EXPECT_EQ(3, Sol().RecordCount());
    EXPECT_EQ(QStringLiteral("Todos"), Texto(l, "edtSolicitante"));
}

// ---- authorisation ----

TEST_F(SolicitacaoTest, AuthorisingNeedsTheUseLocationSetting)
{
    REQUIRE_TEST_DB();
    const QString vazio = QString::fromLatin1(""), zero = QStringLiteral("0"), texto = QStringLiteral("abc");
    const QString *valores[] = {nullptr, &vazio, &zero, &texto};
    for (const QString *v : valores) {
        ConfigUso(v);
        const qint64 id = Pedido("1", {{42, "2"}});
        auto *w = Autorizacao(id);
        ASSERT_NE(nullptr, w);
        presenter->shown.clear();
        w->actSolicitacaoAutorizarExecute();
        EXPECT_EQ(QStringList{QStringLiteral("Selecione o Estoque Padrão de Saída USO/CONSUMO")}, Mensagens());
        EXPECT_EQ(QStringLiteral("1"), StatusGravado(id));
        w->Fechar();
        Processar();
    }
}

TEST_F(SolicitacaoTest, AuthorisingWritesOneSucExitAndCancellingTwiceGivesTheStockBack)
{
    REQUIRE_TEST_DB();
    const QString uso = QStringLiteral("3");
    ConfigUso(&uso);
    const qint64 id = Pedido("1", {{42, "2"}, {43, "1"}});
    Segunda(QStringLiteral("UPDATE solicitacao_itens SET cancelado = 'S' WHERE idProduto = 43"));
    const QString total42 = Total(42);
    auto *w = Autorizacao(id);
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(3, w->IdEstoqueUso());
    presenter->answers = {MsgResult::Yes};
    w->actSolicitacaoAutorizarExecute();
    EXPECT_EQ(QStringLiteral("3"), StatusGravado(id)) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("Deseja autorizar a solicitação %1?").arg(id), presenter->shown.first().text);
    EXPECT_EQ(QStringLiteral("E|SUC|S|S|2"),
              Valor(QStringLiteral("SELECT CONCAT_WS('|', stMov, tpNota, modoMov, docProprio, idOperador) FROM "
                                   "movimentacao WHERE idSolicitacao = %1")
                        .arg(id))
                  .toString());
    EXPECT_EQ(QStringLiteral("1|42|2.000|3|N;2|43|1.000|3|S"),
              Valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', i.idItem, i.idProduto, i.qtde, i.idEstoque, "
                                   "i.cancelado) ORDER BY i.idItem SEPARATOR ';') FROM itens i JOIN movimentacao m ON "
                                   "m.idMovimentacao = i.idMovimentacao WHERE m.idSolicitacao = %1")
                        .arg(id))
                  .toString());
    EXPECT_EQ(QStringLiteral("8.000"), EstoqueUso(42));
    EXPECT_EQ(QStringLiteral("5.000"), EstoqueUso(43));

    // A second authorisation is refused while authorised.
    presenter->shown.clear();
    w->actSolicitacaoAutorizarExecute();
    EXPECT_EQ(QStringList{QStringLiteral("Esta solicitação já está Autorizada")}, Mensagens());

    // Cancel, authorise again, cancel again: the stock is as it began.
    const auto cancelar = [&] {
        presenter->answers = {MsgResult::Yes};
        presenter->inputs = {QStringLiteral("material devolvido ao estoque")};
        w->actSolicitacaoCancelarExecute();
    };
    cancelar();
    EXPECT_EQ(QStringLiteral("4"), StatusGravado(id)) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("10.000"), EstoqueUso(42));
    presenter->answers = {MsgResult::Yes};
    w->actSolicitacaoAutorizarExecute();
    EXPECT_EQ(QStringLiteral("3"), StatusGravado(id));
    EXPECT_EQ(QStringLiteral("8.000"), EstoqueUso(42));
    cancelar();
    EXPECT_EQ(QStringLiteral("10.000"), EstoqueUso(42));
    EXPECT_EQ(total42, Total(42));
    EXPECT_EQ(2, Valor(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idSolicitacao = %1 AND stMov = 'C' AND "
                                      "motivoCancelamento = 'material devolvido ao estoque'")
                           .arg(id))
                     .toInt());
}

TEST_F(SolicitacaoTest, ReasonsOfFourteenAndFifteenCharactersAndLongOnesCut)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QString motivo;
        const char *status;
        const char *gravado;
    };
    const Case cases[] = {
        {QStringLiteral("12345678901234"), "1", nullptr},
        {QStringLiteral("123456789012345"), "2", "123456789012345"},
        {QString(60, QLatin1Char('x')), "2", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.motivo.toStdString());
        const qint64 id = Pedido("1", {{42, "1"}});
        auto *w = Autorizacao(id);
        ASSERT_NE(nullptr, w);
        presenter->shown.clear();
        presenter->inputs = {c.motivo};
        w->actSolicitacaoNegarExecute();
        EXPECT_EQ(QString::fromLatin1(c.status), StatusGravado(id)) << presenter->lastText().toStdString();
        if (c.gravado) {
            EXPECT_EQ(
                QString::fromLatin1(c.gravado),
                Valor(QStringLiteral("SELECT motivoCancelamento FROM solicitacao WHERE idSolicitacao = %1").arg(id))
                    .toString());
        } else {
            EXPECT_EQ(QStringLiteral("O motivo deve conter no minimo 15 caracteres"), presenter->lastText());
            EXPECT_EQ(MsgFlags::Information, presenter->shown.last().flags);
        }
        w->Fechar();
        Processar();
    }
}

TEST_F(SolicitacaoTest, QuantitiesAreWholeNumbersGreaterThanZero)
{
    REQUIRE_TEST_DB();
    const qint64 id = Pedido("1", {{42, "1"}});
    auto *w = Autorizacao(id);
    ASSERT_NE(nullptr, w);
    ASSERT_TRUE(Itens().Active());
    ASSERT_EQ(1, Itens().RecordCount());
    struct Case
    {
        const char *digitado;
        const char *gravado;
        bool recusado;
    };
    const Case cases[] = {{"2,5", "1.000", true}, {"abc", "1.000", true}, {"3", "3.000", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.digitado);
        presenter->shown.clear();
        presenter->inputs = {QString::fromLatin1(c.digitado)};
        w->actAlterarQuantidadeExecute();
        EXPECT_EQ(
            QString::fromLatin1(c.gravado),
            Valor(QStringLiteral("SELECT qtde FROM solicitacao_itens WHERE idSolicitacao = %1").arg(id)).toString());
        if (c.recusado) {
            EXPECT_EQ(QStringLiteral("A quantidade informada deve ser maior que ZERO."), presenter->lastText());
        }
    }
    EXPECT_EQ(QStringLiteral("1"), presenter->shown.first().initial);
}

TEST_F(SolicitacaoTest, AllHidesRequestsBeingBuiltAndTheRightIsCheckedInTheHandler)
{
    REQUIRE_TEST_DB();
    Pedido("0");
    const qint64 aguardando = Pedido("1", {{42, "1"}});
    auto *w = Autorizacao(aguardando);
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(1, Sol().RecordCount());
    w->Fechar();
    Processar();

    // With the rights catalogued and nobody logged in, every operation is refused, also when
    // its handler is called directly.
    RegistrarDireitosSolicitacao();
    w = Autorizacao(aguardando);
    ASSERT_NE(nullptr, w);
    EXPECT_FALSE(Botao(w, "actSolicitacaoNegar")->isEnabled());
    presenter->shown.clear();
    presenter->inputs = {QStringLiteral("motivo suficiente para negar")};
    w->actSolicitacaoNegarExecute();
    EXPECT_EQ(QStringList{TUserControl::TextoSemPermissao()}, Mensagens());
    EXPECT_EQ(QStringLiteral("1"), StatusGravado(aguardando));
}

TEST_F(SolicitacaoTest, AFailingMovementWriteLeavesTheRequestAsItWas)
{
    REQUIRE_TEST_DB();
    const QString uso = QStringLiteral("3");
    ConfigUso(&uso);
    const qint64 id = Pedido("1", {{42, "2"}});
    auto *w = Autorizacao(id);
    ASSERT_NE(nullptr, w);
    // The movement items' statement is broken: the exit cannot be written.
    dm->zqItens->UpdateObject()->InsertSQL =
        QStringList{QStringLiteral("INSERT INTO tabela_que_nao_existe VALUES (1)")};
    presenter->answers = {MsgResult::Yes};
    presenter->shown.clear();
    w->actSolicitacaoAutorizarExecute();
    ASSERT_GE(presenter->shown.size(), 2);
    EXPECT_EQ(MsgFlags::Error, presenter->shown.last().flags);
    EXPECT_EQ(QStringLiteral("1"), StatusGravado(id));
    EXPECT_EQ(QStringLiteral("1"),
              NaTransacaoDm(QStringLiteral("SELECT status FROM solicitacao WHERE idSolicitacao = %1").arg(id)));
    EXPECT_EQ(QStringLiteral("0"),
              NaTransacaoDm(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idSolicitacao = %1").arg(id)));
    EXPECT_EQ(QStringLiteral("1"), Sol().FieldByName(QStringLiteral("status"))->AsString());
    EXPECT_EQ(QStringLiteral("10.000"), EstoqueUso(42));
}

// ---- printouts ----

QString SolicitacaoTest_PdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed";
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(SolicitacaoTest, ThePageReportCountsItemsAlsoForARequestWithoutItems)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        bool comItens;
        const char *contagens[3];
    };
    const Case cases[] = {{false, {"0", "0", "0"}}, {true, {"2", "1", "1"}}};
    QTemporaryDir dir;
    QString pdf;
    const TReportPreviewHook anterior = SetReportPreviewHook([&pdf](TReport &report, QWidget *, bool) {
        QPdfWriter writer(pdf);
        writer.setResolution(150);
        report.SetupDevice(writer);
        report.Prepare(writer);
        report.Render(writer);
    });
    for (const Case &c : cases) {
        const qint64 id = c.comItens ? Pedido("1", {{42, "2"}, {43, "1"}}) : Pedido("0");
        if (c.comItens) {
            Segunda(QStringLiteral("UPDATE solicitacao_itens SET cancelado = 'S' WHERE idProduto = 43"));
        }
        TlstSolicitacao *l = Abrir<TlstSolicitacao>();
        ASSERT_NE(nullptr, l);
        ASSERT_TRUE(IrPara(id));
        auto *g = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
        g->setCurrentIndex(g->model()->index(Sol().RecNo() - 1, 0));
        Clica(l, "btnImpSolicitacao");
        auto *r = Tela<TrptSolicitacaoUSOCONSUMO>();
        ASSERT_NE(nullptr, r);
        pdf = dir.filePath(QStringLiteral("sol%1.pdf").arg(id));
        presenter->shown.clear();
        r->BtnPrintClick();
        ASSERT_TRUE(QFile::exists(pdf)) << presenter->lastText().toStdString();
        const QString texto = SolicitacaoTest_PdfText(pdf).simplified();
        EXPECT_TRUE(texto.contains(QStringLiteral("Quantidade Itens Solicitados: ") + QLatin1String(c.contagens[0])))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Quantidade Itens Atendidos: ") + QLatin1String(c.contagens[1])));
        EXPECT_TRUE(texto.contains(QStringLiteral("Quantidade Itens Cancelados: ") + QLatin1String(c.contagens[2])));
        EXPECT_TRUE(texto.contains(QStringLiteral("Solicitante: 002 - BRUNO")));
        if (c.comItens) {
            EXPECT_TRUE(texto.contains(QStringLiteral("00000042 - DETERGENTE")));
        }
        r->close();
        l->Fechar();
        Processar();
    }
    SetReportPreviewHook(anterior);
}

TEST_F(SolicitacaoTest, TheTicketAndTheDeliveryReceiptOnTheReceiptPrinter)
{
    REQUIRE_TEST_DB();
    const qint64 id = Pedido("1", {{42, "2"}, {43, "1"}});
    TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(4);
    TImpressoraDeTeste impressora(TImpressoras::impEpsonPOS);
    TlstSolicitacao *l = Abrir<TlstSolicitacao>();
    ASSERT_NE(nullptr, l);
    ASSERT_TRUE(IrPara(id));
    auto *g = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
    g->setCurrentIndex(g->model()->index(Sol().RecNo() - 1, 0));
    Clica(l, "btnImpSolicitacao");
    auto *r = Tela<TrptSolicitacaoUSOCONSUMO>();
    ASSERT_NE(nullptr, r);
    r->rbMiniImpressora->setChecked(true);
    r->BtnPrintClick();
    ASSERT_EQ(1, impressora->Trabalhos.size()) << presenter->lastText().toStdString();
    const QStringList linhas = impressora->Ultimo().Textos();
    EXPECT_EQ(1, impressora->Ultimo().Contar(TItemGravado::TTipo::Imagem));
    EXPECT_TRUE(linhas.contains(QString(57, QLatin1Char('#'))));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Cód. Solicitação: ") +
                                QString::number(id).rightJustified(8, QLatin1Char('0'))));
    EXPECT_TRUE(linhas.contains(QStringLiteral("00000042 ") + QStringLiteral("DETERGENTE").leftJustified(28) +
                                QStringLiteral(" Qtde: 0002")))
        << linhas.join(QLatin1Char('\n')).toStdString();
    // A longer name is not cut: it pushes the quantity on.
    EXPECT_TRUE(linhas.contains(QStringLiteral("00000043 LUVAS DESCARTAVEIS DE PROCEDIMENTO M Qtde: 0001")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Kelmora")));
    EXPECT_EQ(1, impressora->Ultimo().LinhasCom(QStringLiteral("Solicitação USO/CONSUMO")).size());
    EXPECT_TRUE(impressora->Ultimo().LinhasCom(QStringLiteral("Solicitação USO/CONSUMO")).first().DuplaAltura());
    r->close();
    Processar();

    Clica(l, "BtnPrint");
    ASSERT_EQ(2, impressora->Trabalhos.size());
    EXPECT_TRUE(impressora->Ultimo().Textos().contains(QStringLiteral("42-DETERGENTE-Qtde: 2")));
    EXPECT_TRUE(impressora->Ultimo().Textos().contains(QStringLiteral("COMPROVANTE DE ENTREGA")));

    // With the maker "Nenhuma" the receipt says the printer is not there.
    TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(3);
    presenter->shown.clear();
    Clica(l, "BtnPrint");
    EXPECT_EQ(QStringList{QStringLiteral("Mini-Impressora Não CONECTADA")}, Mensagens());
    EXPECT_EQ(2, impressora->Trabalhos.size());
}

TEST_F(SolicitacaoTest, TheTicketReachesANetworkReceiptPrinter)
{
    REQUIRE_TEST_DB();
    const qint64 id = Pedido("1", {{42, "2"}});
    TImpressoraRede rede(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
    TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(4);
    TConfigIni::GetInstance()->MiniImpressora()->SetPorta(rede.Endereco());
    TlstSolicitacao *l = Abrir<TlstSolicitacao>();
    ASSERT_NE(nullptr, l);
    ASSERT_TRUE(IrPara(id));
    Clica(l, "btnImpSolicitacao");
    auto *r = Tela<TrptSolicitacaoUSOCONSUMO>();
    ASSERT_NE(nullptr, r);
    r->rbMiniImpressora->setChecked(true);
    presenter->shown.clear();
    r->BtnPrintClick();
    EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(QLatin1Char('|')).toStdString();
    const QByteArray bytes = rede.Encerrar(1);
    EXPECT_TRUE(bytes.contains(QByteArray(57, '#')));
    EXPECT_TRUE(bytes.contains(QByteArray(58, '#')) == false);
    EXPECT_TRUE(bytes.contains(
        QStringLiteral("00000042 %1 Qtde: 0002").arg(QStringLiteral("DETERGENTE").leftJustified(28)).toLatin1()));
    EXPECT_TRUE(bytes.contains(QString::number(id).rightJustified(8, QLatin1Char('0')).toLatin1()));
    TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(3);
    r->close();
}

} // namespace

} // namespace Teste_USolicitacao
