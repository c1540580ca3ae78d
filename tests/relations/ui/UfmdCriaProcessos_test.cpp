// The process creation screens under offscreen against the private server, with scripted
// answers: the base-process list and record, the creation screen refusing a process without
// items, items numbered after the highest one, text and deadline taken from a base process,
// the owner distributed within the chosen sector, the history dialog, and the process list
// filtering by creator and owner, opening the creation screen and deleting with cascades.
// Another workstation (a second connection) locks and changes process rows while the screen is
// open without waiting; the save writes everything at once, or nothing when it fails.
#include "ModuloTelaTeste.h"
#include "ProcessoInternoTeste.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "relations/UProcessos.h"
#include "relations/ui/UProcessosBase.h"
#include "relations/ui/UfmdCriaProcessos.h"
#include "relations/ui/UfrmInserirNoHistorico.h"
#include "relations/ui/UlstCriaProcessos.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace Teste_UfmdCriaProcessos {

namespace {

class CriaProcessosTelaTest : public ModuloTelaTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_criaproc_tela"); }
    void prepare() override { CriarModeloProcessos(Schema()); }
    void SetUp() override
    {
        ModuloTelaTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        AbrirModulo(
            Schema(),
            {"SET FOREIGN_KEY_CHECKS = 0", "DELETE FROM arquivos", "DELETE FROM processos_historico",
             "DELETE FROM processos_itens", "DELETE FROM processos", "DELETE FROM processos_base",
             "DELETE FROM setores_por_operador", "DELETE FROM setores", "DELETE FROM acesso_operadores",
             "DELETE FROM pessoas", "SET FOREIGN_KEY_CHECKS = 1",
             "INSERT INTO acesso_operadores (idOperador, login, nomeExibicao, tipo, status) VALUES "
             "(1, 'ana', 'Ana', 'U', 0), (2, 'bruno', 'Bruno', 'U', 0), (3, 'carla', 'Carla', 'U', 0)",
             "INSERT INTO setores (idSetor, nome) VALUES (10, 'ATENDIMENTO'), (20, 'CLINICA')",
             "INSERT INTO setores_por_operador (idOperador, idSetor, processos) VALUES (1, 10, 1), (2, 20, 1), "
             "(3, 10, 1)",
             "INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (50, 'CLIENTE UM', 'S')",
             "INSERT INTO processos_base (idProcessoBase, descricao, praso) VALUES (7, 'LIGAR PARA O CLIENTE', 4)"});
        IdOperadorLogado = QStringLiteral("1");
    }
    void TearDown() override
    {
        TfmdCriaProcessos::ExecutarBusca = nullptr;
        TfmdCriaProcessos::InserirNoHistorico = nullptr;
        TlstCriaProcessos::ExecutarBusca = nullptr;
        TlstProcessosBase::ExecutarBusca = nullptr;
        IdOperadorLogado.clear();
        ModuloTelaTeste::TearDown();
    }
    // Read by another workstation: only what was committed.
    static QString Outra(const QString &sql)
    {
        QSqlQuery q(TestDb::SchemaConnection(QStringLiteral("criaproc_outra"), Schema()));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }
    // Another workstation takes rows under lock (and lets them go) with a one-second lock wait:
    // empty when it got them, else the statement and the server's refusal.
    static QString OutraTrava(const QStringList &sqls)
    {
        QSqlQuery q(TestDb::SchemaConnection(QStringLiteral("criaproc_trava"), Schema()));
        QString erro;
        for (const QString &sql : QStringList{QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"),
                                              QStringLiteral("START TRANSACTION")} +
                                      sqls) {
            if (!q.exec(sql)) {
                erro = sql + QStringLiteral(": ") + q.lastError().text();
                break;
            }
        }
        q.exec(QStringLiteral("ROLLBACK"));
        return erro;
    }
    // What another workstation writes and commits.
    static void OutraGrava(const QString &sql)
    {
        QSqlQuery q(TestDb::SchemaConnection(QStringLiteral("criaproc_outra"), Schema()));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // A search dialog answered with the row whose first column holds `chave`.
    static std::function<int(TlstAuxiliar &)> Escolher(const QString &chave, QString *titulo = nullptr)
    {
        return [chave, titulo](TlstAuxiliar &busca) {
            if (titulo) {
                *titulo = busca.windowTitle();
            }
            busca.Pesquisar(false);
            TDataSet &q = *busca.zrqAuxiliar;
            for (q.First(); !q.Eof(); q.Next()) {
                if (q.Fields(0)->AsString() == chave) {
                    return int(QDialog::Accepted);
                }
            }
            return int(QDialog::Rejected);
        };
    }
    // Adds an item through the item record; the text from the base process when `base`.
    void AdicionarItem(TfmdCriaProcessos *t, const QString &texto, int praso, bool base = false)
    {
        Botao(t, "BtnAdd")->click();
        auto *f = MDI.FormCriado<TfchCriaProcessos>();
        ASSERT_NE(nullptr, f) << presenter->lastText().toStdString();
        if (base) {
            TfmdCriaProcessos::ExecutarBusca = Escolher(QStringLiteral("7"));
            f->btnSelecionarDescricao->click();
            EXPECT_EQ(f->sePraso->value(), 4);
        } else {
            f->dbmDescricao->setPlainText(texto);
            f->sePraso->setValue(praso);
        }
        presenter->answers = {MsgResult::No}; // no further item
        Botao(f, "BtnOk")->click();
        Processar();
        EXPECT_FALSE(Aberto<TfchCriaProcessos>());
    }
    QStringList Itens(TfmdCriaProcessos *t)
    {
        QStringList r;
        for (int l = 0; l < t->fdmItens->rowCount(); ++l) {
            r << t->fdmItens->item(l, 0)->text() + QLatin1Char(' ') + t->fdmItens->item(l, 2)->text();
        }
        return r;
    }
};

TEST_F(CriaProcessosTelaTest, ProcessosBaseListaEFicha)
{
    auto *l = Abrir<TlstProcessosBase>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de processos Base"));
    Botao(l, "BtnAdd")->click();
    auto *f = MDI.FormCriado<TfchProcessosBase>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ficha de processos base"));
    EXPECT_EQ(f->sePraso->value(), 1);
    f->sePraso->setValue(12);
    f->dbmDescricao->setPlainText(QStringLiteral("CONFERIR VACINAS"));
    presenter->answers = {MsgResult::No};
    Botao(f, "BtnOk")->click();
    Processar();
    EXPECT_EQ(Outra(QStringLiteral("SELECT praso FROM processos_base WHERE descricao = 'CONFERIR VACINAS'")),
              QStringLiteral("12"));
    TlstProcessosBase::ExecutarBusca = Escolher(QStringLiteral("7"));
    Botao(l, "BtnLocalizar")->click();
    EXPECT_EQ(l->ZQMestre()->FieldByName(QStringLiteral("idProcessoBase"))->AsString(), QStringLiteral("7"));
}

TEST_F(CriaProcessosTelaTest, CriacaoRapidaComItensEDistribuicaoNoSetor)
{
    // A process of another operator, which another workstation works on meanwhile.
    OutraGrava(QStringLiteral("INSERT INTO processos (idProcesso, idCriador, idProprietario, descricao) VALUES "
                              "(101, 2, 1, 'DE BRUNO')"));
    auto *t = AbrirPeloMenu<TfmdCriaProcessos>("CriacaoRapidadeProcessos1");
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(t->Rapida());
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Ficha de Criação de Processos"));
    EXPECT_EQ(t->edtCriador->text(), QStringLiteral("ana"));
    EXPECT_EQ(t->cbProprietario->currentText(), QStringLiteral("Automático"));

    // Without items nothing is saved and the screen stays.
    presenter->shown.clear();
    Botao(t, "BtnOk")->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Adicione um Processo!"));
    ASSERT_TRUE(Aberto<TfmdCriaProcessos>());

    QTest::keyClicks(t->edtDescricao, QStringLiteral("revisar cadastro"));
    EXPECT_EQ(t->edtDescricao->text(), QStringLiteral("REVISAR CADASTRO"));
    TfmdCriaProcessos::ExecutarBusca = Escolher(QStringLiteral("50"));
    t->btnCliente->click();
    EXPECT_EQ(t->edtCliente->text(), QStringLiteral("CLIENTE UM"));
    AdicionarItem(t, QStringLiteral("PRIMEIRO"), 3);
    AdicionarItem(t, QString(), 0, true);
    AdicionarItem(t, QStringLiteral("TERCEIRO"), 9);
    EXPECT_EQ(Itens(t), (QStringList{QStringLiteral("001 PRIMEIRO"), QStringLiteral("002 LIGAR PARA O CLIENTE"),
                                     QStringLiteral("003 TERCEIRO")}));
    // Deleting 002 does not give its number again: the next is 004.
    t->dbgItens->setCurrentIndex(t->fdmItens->index(1, 0));
    presenter->answers = {MsgResult::Yes};
    Botao(t, "BtnDelete")->click();
    AdicionarItem(t, QStringLiteral("QUARTO"), 2);
    EXPECT_EQ(Itens(t).last(), QStringLiteral("004 QUARTO"));
    // Nothing is written while the operator types: no number yet, nothing on another
    // workstation, and nothing of the process tables held by a lock.
    EXPECT_EQ(t->IdProcesso(), 0);
    EXPECT_TRUE(t->DBENumReg->text().isEmpty());
    EXPECT_EQ(Outra(QStringLiteral("SELECT COUNT(*) FROM processos")), QStringLiteral("1"));
    EXPECT_EQ(OutraTrava({QStringLiteral("SELECT idProcesso FROM processos FOR UPDATE"),
                          QStringLiteral("UPDATE processos SET descricao = 'DE BRUNO' WHERE idProcesso = 101"),
                          QStringLiteral("SELECT idProcessoItem FROM processos_itens FOR UPDATE"),
                          QStringLiteral("SELECT idProcessoHistorico FROM processos_historico FOR UPDATE")}),
              QString());

    // "Automático" in the sector CLINICA: Bruno, its only operator.
    t->cbSetor->setCurrentIndex(t->cbSetor->findData(qint64(20)));
    EXPECT_EQ(t->cbProprietario->count(), 2); // Automático, Bruno
    Botao(t, "BtnOk")->click();
    Processar();
    EXPECT_FALSE(Aberto<TfmdCriaProcessos>()) << presenter->lastText().toStdString();
    // Everything at once, on the process the database numbered.
    const QString id = Outra(QStringLiteral("SELECT idProcesso FROM processos WHERE idProcesso <> 101"));
    EXPECT_EQ(Outra(QStringLiteral("SELECT CONCAT(idCriador, ' ', idProprietario, ' ', idCliente, ' ', descricao) "
                                   "FROM processos WHERE idProcesso = %1")
                        .arg(id)),
              QStringLiteral("1 2 50 REVISAR CADASTRO"));
    EXPECT_EQ(Outra(QStringLiteral("SELECT GROUP_CONCAT(idItem, ':', praso ORDER BY idItem) FROM processos_itens "
                                   "WHERE idProcesso = %1")
                        .arg(id)),
              QStringLiteral("1:3,3:9,4:2")); // 002 was deleted
    EXPECT_EQ(
        Outra(QStringLiteral("SELECT COUNT(*) FROM processos_historico WHERE status = 1 AND idProcesso = %1").arg(id)),
        QStringLiteral("1"));
}

TEST_F(CriaProcessosTelaTest, FalhaAoSalvarNaoGravaNadaEMantemOsItens)
{
    // The creation entry refused by the server while the session asks for it, as a failure in
    // the middle of the save (after the process and its items).
    dm->ZConnection->Commit();
    OutraGrava(QStringLiteral("DROP TRIGGER IF EXISTS trg_criaproc_falha"));
    OutraGrava(QStringLiteral("CREATE TRIGGER trg_criaproc_falha BEFORE INSERT ON processos_historico FOR EACH ROW "
                              "BEGIN IF @criaproc_falhar = 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                              "'Falha forcada'; END IF; END"));
    auto *t = AbrirPeloMenu<TfmdCriaProcessos>("CriacaoRapidadeProcessos1");
    ASSERT_NE(nullptr, t);
    QTest::keyClicks(t->edtDescricao, QStringLiteral("falha"));
    t->cbProprietario->setCurrentIndex(t->cbProprietario->findData(qint64(3)));
    AdicionarItem(t, QStringLiteral("PRIMEIRO"), 3);
    AdicionarItem(t, QStringLiteral("SEGUNDO"), 5);
    Exec(QStringLiteral("SET @criaproc_falhar = 1"));
    presenter->shown.clear();
    Botao(t, "BtnOk")->click();
    Processar();
    ASSERT_TRUE(Aberto<TfmdCriaProcessos>());
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("TfmdCriaProcessos.BtnOkClick\rNão foi possível gravar "
                                                                "o processo; nada foi gravado.")))
        << presenter->lastText().toStdString();
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("Falha forcada"))) << presenter->lastText().toStdString();
    EXPECT_EQ(Outra(QStringLiteral("SELECT COUNT(*) FROM processos")), QStringLiteral("0"));
    EXPECT_EQ(Outra(QStringLiteral("SELECT COUNT(*) FROM processos_itens")), QStringLiteral("0"));
    EXPECT_EQ(Itens(t), (QStringList{QStringLiteral("001 PRIMEIRO"), QStringLiteral("002 SEGUNDO")}));
    EXPECT_EQ(t->edtDescricao->text(), QStringLiteral("FALHA"));
    EXPECT_EQ(t->IdProcesso(), 0);
    // Nothing is left held either.
    EXPECT_EQ(OutraTrava({QStringLiteral("SELECT idProcesso FROM processos FOR UPDATE")}), QString());

    // Salvar again, once the server accepts: everything, once.
    Exec(QStringLiteral("SET @criaproc_falhar = 0"));
    Botao(t, "BtnOk")->click();
    Processar();
    EXPECT_FALSE(Aberto<TfmdCriaProcessos>()) << presenter->lastText().toStdString();
    EXPECT_EQ(
        Outra(QStringLiteral("SELECT CONCAT(COUNT(*), ' ', MAX(idProprietario), ' ', MAX(descricao)) FROM processos")),
        QStringLiteral("1 3 FALHA"));
    EXPECT_EQ(Outra(QStringLiteral("SELECT GROUP_CONCAT(idItem, ':', descricao ORDER BY idItem) FROM processos_itens")),
              QStringLiteral("1:PRIMEIRO,2:SEGUNDO"));
    EXPECT_EQ(Outra(QStringLiteral("SELECT COUNT(*) FROM processos_historico WHERE status = 1")), QStringLiteral("1"));
    dm->ZConnection->Commit();
    OutraGrava(QStringLiteral("DROP TRIGGER trg_criaproc_falha"));
}

TEST_F(CriaProcessosTelaTest, EdicaoReleSobTravaAoSalvar)
{
    OutraGrava(QStringLiteral("INSERT INTO processos (idProcesso, idCriador, idProprietario, descricao) VALUES "
                              "(101, 1, 2, 'DE ANA')"));
    OutraGrava(QStringLiteral("INSERT INTO processos_itens (idProcesso, idItem, descricao, praso) VALUES "
                              "(101, 1, 'A', 2), (101, 2, 'B', 3)"));
    OutraGrava(QStringLiteral("INSERT INTO processos_historico (idProcesso, idOperador, dtHrRegistro, status) VALUES "
                              "(101, 1, NOW(), 1)"));
    auto *l = AbrirPeloMenu<TlstCriaProcessos>("Processos1");
    ASSERT_NE(nullptr, l);
    ASSERT_TRUE(l->Posicionar(101));
    Botao(l, "BtnEdit")->click();
    auto *t = MDI.FormCriado<TfmdCriaProcessos>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->DBENumReg->text(), QStringLiteral("101"));
    EXPECT_EQ(Itens(t), (QStringList{QStringLiteral("001 A"), QStringLiteral("002 B")}));
    // 002 changed, 001 deleted, a new item numbered 003.
    t->dbgItens->setCurrentIndex(t->fdmItens->index(1, 0));
    Botao(t, "BtnEdit")->click();
    auto *f = MDI.FormCriado<TfchCriaProcessos>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(f->edtItem->text(), QStringLiteral("002"));
    EXPECT_EQ(f->sePraso->value(), 3);
    f->dbmDescricao->setPlainText(QStringLiteral("B REVISTO"));
    Botao(f, "BtnOk")->click();
    Processar();
    t->dbgItens->setCurrentIndex(t->fdmItens->index(0, 0));
    presenter->answers = {MsgResult::Yes};
    Botao(t, "BtnDelete")->click();
    AdicionarItem(t, QStringLiteral("NOVO"), 1);
    EXPECT_EQ(Itens(t), (QStringList{QStringLiteral("002 B REVISTO"), QStringLiteral("003 NOVO")}));
    // Buscar looks over the items as edited, the new one too.
    QString titulo;
    TfmdCriaProcessos::ExecutarBusca = [&titulo](TlstAuxiliar &busca) {
        titulo = busca.windowTitle();
        busca.Pesquisar(false);
        TDataSet &q = *busca.zrqAuxiliar;
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.FieldByName(QStringLiteral("Item"))->AsString() == QLatin1String("002")) {
                return int(QDialog::Accepted);
            }
        }
        return int(QDialog::Rejected);
    };
    t->dbgItens->setCurrentIndex(t->fdmItens->index(1, 0));
    Botao(t, "BtnLocalizar")->click();
    EXPECT_EQ(titulo, QStringLiteral("Lista auxiliar de Clientes"));
    EXPECT_EQ(t->dbgItens->currentIndex().row(), 0);

    // Meanwhile another workstation locks and changes the process and adds an item 003.
    EXPECT_EQ(
        OutraTrava({QStringLiteral("SELECT idProcesso FROM processos WHERE idProcesso = 101 FOR UPDATE"),
                    QStringLiteral("SELECT idProcessoItem FROM processos_itens WHERE idProcesso = 101 FOR UPDATE")}),
        QString());
    OutraGrava(QStringLiteral("INSERT INTO processos_itens (idProcesso, idItem, descricao, praso) VALUES "
                              "(101, 3, 'DE OUTRA', 7)"));
    Botao(t, "BtnOk")->click();
    Processar();
    EXPECT_FALSE(Aberto<TfmdCriaProcessos>()) << presenter->lastText().toStdString();
    // Read again under the lock: the new item goes above the stored 003; no second creation entry.
    EXPECT_EQ(Outra(QStringLiteral("SELECT GROUP_CONCAT(idItem, ':', descricao ORDER BY idItem) FROM processos_itens "
                                   "WHERE idProcesso = 101")),
              QStringLiteral("2:B REVISTO,3:DE OUTRA,4:NOVO"));
    EXPECT_EQ(Outra(QStringLiteral("SELECT COUNT(*) FROM processos_historico WHERE idProcesso = 101")),
              QStringLiteral("1"));
}

TEST_F(CriaProcessosTelaTest, ItemApagadoEmOutraEstacaoRecusaASalvar)
{
    OutraGrava(QStringLiteral("INSERT INTO processos (idProcesso, idCriador, idProprietario, descricao) VALUES "
                              "(101, 1, 2, 'DE ANA')"));
    OutraGrava(QStringLiteral("INSERT INTO processos_itens (idProcesso, idItem, descricao, praso) VALUES "
                              "(101, 1, 'A', 2), (101, 2, 'B', 3)"));
    OutraGrava(QStringLiteral("INSERT INTO processos_historico (idProcesso, idOperador, dtHrRegistro, status) VALUES "
                              "(101, 1, NOW(), 1)"));
    auto *l = AbrirPeloMenu<TlstCriaProcessos>("Processos1");
    ASSERT_NE(nullptr, l);
    ASSERT_TRUE(l->Posicionar(101));
    Botao(l, "BtnEdit")->click();
    auto *t = MDI.FormCriado<TfmdCriaProcessos>();
    ASSERT_NE(nullptr, t);
    t->dbgItens->setCurrentIndex(t->fdmItens->index(0, 0));
    Botao(t, "BtnEdit")->click();
    auto *f = MDI.FormCriado<TfchCriaProcessos>();
    ASSERT_NE(nullptr, f);
    f->dbmDescricao->setPlainText(QStringLiteral("A REVISTO"));
    Botao(f, "BtnOk")->click();
    Processar();
    QTest::keyClicks(t->edtDescricao, QStringLiteral(" MUDADO"));
    OutraGrava(QStringLiteral("DELETE FROM processos_itens WHERE idProcesso = 101 AND idItem = 1"));
    presenter->shown.clear();
    Botao(t, "BtnOk")->click();
    Processar();
    ASSERT_TRUE(Aberto<TfmdCriaProcessos>());
    EXPECT_EQ(
        presenter->lastText(),
        QStringLiteral("TfmdCriaProcessos.BtnOkClick\rO item 001 foi apagado em outra estação; nada foi gravado."));
    EXPECT_EQ(Outra(QStringLiteral("SELECT descricao FROM processos WHERE idProcesso = 101")),
              QStringLiteral("DE ANA"));
    EXPECT_EQ(Outra(QStringLiteral("SELECT GROUP_CONCAT(descricao) FROM processos_itens")), QStringLiteral("B"));
    EXPECT_EQ(Outra(QStringLiteral("SELECT COUNT(*) FROM processos_historico")), QStringLiteral("1"));
    // The whole process deleted elsewhere: refused too, nothing written.
    OutraGrava(QStringLiteral("DELETE FROM processos WHERE idProcesso = 101"));
    Botao(t, "BtnOk")->click();
    Processar();
    ASSERT_TRUE(Aberto<TfmdCriaProcessos>());
    EXPECT_EQ(presenter->lastText(),
              QStringLiteral("TfmdCriaProcessos.BtnOkClick\rO processo 101 foi apagado em outra estação; nada foi "
                             "gravado."));
    EXPECT_EQ(Outra(QStringLiteral("SELECT COUNT(*) FROM processos")), QStringLiteral("0"));
    EXPECT_EQ(Outra(QStringLiteral("SELECT COUNT(*) FROM processos_itens")), QStringLiteral("0"));
}

TEST_F(CriaProcessosTelaTest, ListaFiltraEditaComHistoricoEApaga)
{
    for (const char *sql : {
             "INSERT INTO processos (idProcesso, idCriador, idProprietario, descricao) VALUES (101, 1, 2, 'DE ANA'), "
             "(102, 2, 1, 'DE BRUNO'), (103, 1, 3, 'ANTIGO')",
             "INSERT INTO processos_itens (idProcesso, idItem, descricao, praso) VALUES (101, 1, 'A', 2), "
             "(102, 1, 'B', 2), (103, 1, 'C', 1)",
             "INSERT INTO processos_historico (idProcesso, idOperador, dtHrRegistro, status) VALUES "
             "(101, 1, NOW(), 1), (102, 2, NOW(), 1), (103, 1, NOW() - INTERVAL 3 MONTH, 1)",
         }) {
        Exec(QString::fromUtf8(sql));
    }
    dm->ZConnection->Commit();
    auto *l = Abrir<TlstCriaProcessos>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de Criação de Processos"));
    EXPECT_EQ(l->cbCriador->currentData().toLongLong(), 1);
    EXPECT_EQ(l->cbProprietario->currentText(), QStringLiteral("Todos"));
    ASSERT_EQ(l->fdmProcessos->rowCount(), 1); // 103 has no entry within the month
    EXPECT_EQ(l->fdmProcessos->item(0, 8)->text(), QStringLiteral("101"));
    // A date alone does not refresh; the next owner change does.
    l->dtpInicio->setDate(QDate::currentDate().addYears(-1));
    EXPECT_EQ(l->fdmProcessos->rowCount(), 1);
    l->cbProprietario->setCurrentIndex(l->cbProprietario->findData(qint64(3)));
    ASSERT_EQ(l->fdmProcessos->rowCount(), 1);
    EXPECT_EQ(l->fdmProcessos->item(0, 8)->text(), QStringLiteral("103"));
    EXPECT_TRUE(l->fdmProcessos->item(0, 0)->font().bold()); // overdue
    l->cbProprietario->setCurrentIndex(0);
    EXPECT_EQ(l->fdmProcessos->rowCount(), 2);
    TlstCriaProcessos::ExecutarBusca = Escolher(QStringLiteral("101"));
    Botao(l, "BtnLocalizar")->click();
    EXPECT_EQ(l->ProcessoAtual(), 101);

    // Editar: the creation screen on the process; the history dialog writes an entry.
    Botao(l, "BtnEdit")->click();
    auto *t = MDI.FormCriado<TfmdCriaProcessos>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->IdProcesso(), 101);
    EXPECT_EQ(t->cbProprietario->currentText(), QStringLiteral("Bruno"));
    EXPECT_EQ(t->cbSetor->currentData().toLongLong(), 20);
    EXPECT_FALSE(t->edtAbertura->text().isEmpty());
    TfmdCriaProcessos::InserirNoHistorico = [](QWidget *pai, TProcessos &p, qint64 idProcesso) {
        TfrmInserirNoHistorico d(p, idProcesso, pai);
        d.mmObservacoes->setPlainText(QStringLiteral("LIGUEI"));
        d.btnSalvar->click();
        return d.result() == QDialog::Accepted;
    };
    t->btnInserirHistorico->click();
    ASSERT_GE(t->fdmHistorico->rowCount(), 2);
    EXPECT_EQ(t->fdmHistorico->item(0, 4)->text(), QStringLiteral("LIGUEI"));
    // Cancelar on a stored process asks; No stays.
    presenter->answers = {MsgResult::No};
    Botao(t, "BtnCancel")->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja sair sem salvar as alterações?"));
    ASSERT_TRUE(Aberto<TfmdCriaProcessos>());
    presenter->answers = {MsgResult::Yes};
    Botao(t, "BtnCancel")->click();
    Processar();
    EXPECT_FALSE(Aberto<TfmdCriaProcessos>());
    // What was posted is committed on closing.
    EXPECT_EQ(Outra(QStringLiteral("SELECT COUNT(*) FROM processos_historico WHERE idProcesso = 101 AND status = 4")),
              QStringLiteral("1"));

    // Apagar takes the items and the history along.
    ASSERT_TRUE(l->Posicionar(101));
    presenter->answers = {MsgResult::Yes};
    Botao(l, "BtnDelete")->click();
    EXPECT_EQ(Outra(QStringLiteral("SELECT COUNT(*) FROM processos_itens WHERE idProcesso = 101")),
              QStringLiteral("0"));
    EXPECT_EQ(Outra(QStringLiteral("SELECT COUNT(*) FROM processos_historico WHERE idProcesso = 101")),
              QStringLiteral("0"));
    EXPECT_EQ(l->fdmProcessos->rowCount(), 1);
}

TEST_F(CriaProcessosTelaTest, TeclasEBuscaDoProprietario)
{
    auto *t = Abrir<TfmdCriaProcessos>();
    ASSERT_NE(nullptr, t);
    Processar();
    // P opens the owner search; the choice sets the sector and the owner lists.
    QString titulo;
    TfmdCriaProcessos::ExecutarBusca = Escolher(QStringLiteral("2"), &titulo);
    t->dbgItens->setFocus();
    QTest::keyClick(t->dbgItens, Qt::Key_P);
    EXPECT_EQ(titulo, QStringLiteral("Lista auxiliar de Responsáveis"));
    EXPECT_EQ(t->cbSetor->currentData().toLongLong(), 20);
    EXPECT_EQ(t->cbProprietario->currentText(), QStringLiteral("Bruno"));
    // D focuses the description, where letters are typed as text.
    t->dbgItens->setFocus();
    QTest::keyClick(t->dbgItens, Qt::Key_D);
    EXPECT_TRUE(t->edtDescricao->hasFocus());
    QTest::keyClicks(t->edtDescricao, QStringLiteral("cp"));
    EXPECT_EQ(t->edtDescricao->text(), QStringLiteral("CP"));
    EXPECT_EQ(titulo, QStringLiteral("Lista auxiliar de Responsáveis")); // no search opened by the letters
    // A chosen owner is kept when the process is saved.
    AdicionarItem(t, QStringLiteral("UNICO"), 1);
    Botao(t, "BtnOk")->click();
    Processar();
    EXPECT_EQ(Outra(QStringLiteral("SELECT idProprietario FROM processos")), QStringLiteral("2"));
}

TEST_F(CriaProcessosTelaTest, DireitosComLegendasEGrupos)
{
    TUserControl::LimparCatalogoExtras();
    RegistrarDireitosProcessos();
    struct Caso
    {
        const char *tela, *controle, *legenda, *grupo;
    };
    const Caso casos[] = {
        {"lstProcessosBase", "BtnDelete", "Apagar", "Processos Base"},
        {"fchProcessosBase", "sePraso", "Alterar Prazo", "Processos Base"},
        {"lstCriaProcessos", "BtnAdd", "Adicionar Processo", "Processos"},
        {"fmdCriaProcessos", "btnInserirHistorico", "Inserir no Histórico (I)", "Processos"},
        {"fmdCriaProcessos", "dbtArquivo", "Arquivo", "Processos"},
        {"fchCriaProcessos", "btnSelecionarDescricao", "Selecionar Processos Base", "Processos"},
    };
    const QList<TDireitoExtra> &catalogo = TUserControl::CatalogoExtras();
    EXPECT_EQ(catalogo.size(), 17);
    for (const Caso &c : casos) {
        const bool achado = std::any_of(catalogo.begin(), catalogo.end(), [&c](const TDireitoExtra &d) {
            return d.form == QLatin1String(c.tela) && d.control == QLatin1String(c.controle) &&
                   d.caption == QString::fromUtf8(c.legenda) && d.grupo == QString::fromUtf8(c.grupo);
        });
        EXPECT_TRUE(achado) << c.tela << "." << c.controle;
    }
    // Nobody logged in holds a catalogued right: the list's Adicionar is closed and says so.
    auto *l = Abrir<TlstCriaProcessos>();
    ASSERT_NE(nullptr, l);
    Processar();
    EXPECT_FALSE(Botao(l, "BtnAdd")->isEnabled());
    l->BtnAddClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não é possivel inserir registros"));
    EXPECT_FALSE(Aberto<TfmdCriaProcessos>());
    TUserControl::LimparCatalogoExtras();
}

} // namespace

} // namespace Teste_UfmdCriaProcessos
