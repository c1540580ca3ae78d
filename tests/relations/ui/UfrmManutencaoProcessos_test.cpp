// The process maintenance screen under offscreen against the private server, with scripted
// answers: the operator's pending processes on opening, mark as read once, conclude, reopen
// removing the closing entry, close refused with an open item, F4 only in conference mode, the
// purge on opening the conference, the history dialog, the attachment's proposed name and the
// item text refused without its right.
#include "ModuloTelaTeste.h"
#include "ProcessoInternoTeste.h"
#include "core/UConexao.h"
#include "database/UDM1.h"
#include "relations/UProcessos.h"
#include "relations/ui/UfrmInserirNoHistorico.h"
#include "relations/ui/UfrmManutencaoProcessos.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

namespace Teste_UfrmManutencaoProcessos {

namespace {

class ManutencaoProcessosTelaTest : public ModuloTelaTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_manutproc_tela"); }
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
             "DELETE FROM processos_itens", "DELETE FROM processos", "DELETE FROM setores_por_operador",
             "DELETE FROM setores", "DELETE FROM acesso_operadores", "DELETE FROM pessoas",
             "SET FOREIGN_KEY_CHECKS = 1",
             "INSERT INTO acesso_operadores (idOperador, login, nomeExibicao, tipo, status) VALUES "
             "(1, 'ana', 'Ana', 'U', 0), (2, 'bruno', 'Bruno', 'U', 0), (3, 'carla', 'Carla', 'U', 1)",
             "INSERT INTO setores (idSetor, nome) VALUES (10, 'ATENDIMENTO')",
             "INSERT INTO setores_por_operador (idOperador, idSetor, processos) VALUES (1, 10, 1), (2, 10, 1)"});
        IdOperadorLogado = QStringLiteral("1");
    }
    void TearDown() override
    {
        TfrmManutencaoProcessos::EscolherDestino = nullptr;
        TfrmManutencaoProcessos::InserirNoHistorico = nullptr;
        TfrmInserirNoHistorico::EscolherArquivo = nullptr;
        IdOperadorLogado.clear();
        ModuloTelaTeste::TearDown();
    }
    QString Valor(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }
    // A process of `dono` opened `diasAtras` days ago, with open items of these deadlines.
    qint64 Processo(qint64 dono, int diasAtras, const QList<int> &prasos)
    {
        Exec(QStringLiteral("INSERT INTO processos (idCriador, idProprietario, descricao) VALUES (1, %1, 'TAREFA')")
                 .arg(dono));
        const qint64 id = Valor(QStringLiteral("SELECT MAX(idProcesso) FROM processos")).toLongLong();
        Historico(id, 1, QStringLiteral("NOW() - INTERVAL %1 DAY").arg(diasAtras));
        int n = 0;
        for (const int p : prasos) {
            Exec(QStringLiteral("INSERT INTO processos_itens (idProcesso, idItem, descricao, praso) VALUES "
                                "(%1, %2, 'ITEM %2', %3)")
                     .arg(id)
                     .arg(++n)
                     .arg(p));
        }
        dm->ZConnection->Commit();
        return id;
    }
    void Historico(qint64 id, int status, const QString &momento)
    {
        Exec(QStringLiteral("INSERT INTO processos_historico (idProcesso, idOperador, dtHrRegistro, status) VALUES "
                            "(%1, 1, %2, %3)")
                 .arg(id)
                 .arg(momento)
                 .arg(status));
    }
    int Entradas(qint64 id, int status)
    {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM processos_historico WHERE idProcesso = %1 AND status = %2")
                         .arg(id)
                         .arg(status))
            .toInt();
    }
    TfrmManutencaoProcessos *AbrirModo(bool conferencia)
    {
        MDI.CriaForm(QStringLiteral("TfrmManutencaoProcessos"),
                     [conferencia] { return static_cast<QWidget *>(new TfrmManutencaoProcessos(conferencia)); });
        auto *t = MDI.FormCriado<TfrmManutencaoProcessos>();
        EXPECT_NE(nullptr, t) << presenter->lastText().toStdString();
        QApplication::setActiveWindow(janela.get());
        return t;
    }
    static QList<qint64> Listados(TfrmManutencaoProcessos *t)
    {
        QList<qint64> r;
        for (int l = 0; l < t->fdmProcessos->rowCount(); ++l) {
            r << t->fdmProcessos->item(l, 0)->data(Qt::UserRole).toLongLong();
        }
        return r;
    }
    static void Tecla(QWidget *w, int tecla)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key(tecla));
    }
};

TEST_F(ManutencaoProcessosTelaTest, AbreNosPendentesDoOperadorEFiltraPorStatus)
{
    const qint64 meuNovo = Processo(1, 0, {5});
    const qint64 deOutro = Processo(2, 0, {5});
    const qint64 meuLido = Processo(1, 0, {5});
    Historico(meuLido, 2, QStringLiteral("NOW()"));
    const qint64 meuAtrasado = Processo(1, 10, {2});
    Historico(meuAtrasado, 2, QStringLiteral("NOW()"));
    dm->ZConnection->Commit();

    TfrmManutencaoProcessos *t = AbrirModo(false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Manutenção de Processos"));
    EXPECT_EQ(t->cbFuncionario->currentText(), QStringLiteral("Ana"));
    EXPECT_EQ(t->cbFuncionario->count(), 3); // Todos, Ana, Bruno
    EXPECT_EQ(t->cbStatus->currentText(), QStringLiteral("Pendentes"));
    EXPECT_FALSE(t->dtpInicio->isEnabled());
    EXPECT_TRUE(t->btnEncerrar->isHidden());
    EXPECT_EQ(Listados(t), (QList<qint64>{meuNovo, meuAtrasado}));
    EXPECT_EQ(t->lQuantidade->text(), QStringLiteral("0002"));
    EXPECT_EQ(t->fdmProcessos->item(1, 0)->foreground().color(), QColor(Qt::red));

    t->cbFuncionario->setCurrentIndex(0);
    EXPECT_EQ(Listados(t), (QList<qint64>{meuNovo, deOutro, meuAtrasado}));
    // A date alone does not refresh; the next status change does.
    t->cbStatus->setCurrentText(QStringLiteral("Em aberto"));
    EXPECT_TRUE(t->dtpInicio->isEnabled());
    EXPECT_EQ(Listados(t).size(), 4); // the one opened 10 days ago is within the month
    t->dtpInicio->setDate(QDate::currentDate().addDays(-2));
    EXPECT_EQ(Listados(t).size(), 4);
    t->cbStatus->setCurrentText(QStringLiteral("Todos"));
    t->cbStatus->setCurrentText(QStringLiteral("Em aberto"));
    EXPECT_EQ(Listados(t), (QList<qint64>{meuNovo, deOutro, meuLido}));
}

TEST_F(ManutencaoProcessosTelaTest, LidoConcluirReabrirEEncerrar)
{
    const qint64 id = Processo(1, 0, {5, 7});
    TfrmManutencaoProcessos *t = AbrirModo(true);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Conferência de Processos"));
    EXPECT_FALSE(t->btnEncerrar->isHidden());
    t->cbStatus->setCurrentText(QStringLiteral("Todos"));
    ASSERT_TRUE(t->Posicionar(id));

    // Read once, however often.
    t->btnMarcarComoLido->click();
    Tecla(t->dbgProcessos, Qt::Key_L);
    EXPECT_EQ(Entradas(id, 2), 1);
    EXPECT_EQ(t->fdmHistorico->item(0, 2)->text(), TProcessos::StatusDesc(2));

    // Close refused while an item is open.
    presenter->shown.clear();
    Tecla(t->dbgProcessos, Qt::Key_F4);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Um ou mais itens não foram concluídos"));
    EXPECT_EQ(Entradas(id, 3), 0);

    // Conclude both (F6 in the items grid and the button), then close.
    t->dbgItens->setCurrentIndex(t->fdmItens->index(0, 0));
    Tecla(t->dbgItens, Qt::Key_F6);
    t->dbgItens->setCurrentIndex(t->fdmItens->index(1, 0));
    t->BitBtn2->click();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM processos_itens WHERE conclusao IS NULL")),
              QStringLiteral("0"));
    EXPECT_TRUE(t->fdmItens->item(0, 0)->font().bold());
    EXPECT_EQ(t->fdmHistorico->item(0, 4)->text(), QStringLiteral("Concluído item 002"));
    presenter->answers = {MsgResult::Yes};
    Tecla(t->dbgProcessos, Qt::Key_F4);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja encerrar o processo?"));
    EXPECT_EQ(Entradas(id, 3), 1);
    EXPECT_EQ(t->ProcessoAtual(), id); // "Todos" keeps it current
    EXPECT_FALSE(t->fdmProcessos->item(0, 3)->text().isEmpty());

    // Reopen with No writes nothing; with Yes the closing entry goes.
    t->dbgItens->setCurrentIndex(t->fdmItens->index(0, 0));
    presenter->answers = {MsgResult::No};
    Tecla(t->dbgItens, Qt::Key_F7);
    EXPECT_EQ(Entradas(id, 3), 1);
    presenter->answers = {MsgResult::Yes};
    t->BitBtn3->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja reabrir o Item?"));
    EXPECT_EQ(Entradas(id, 3), 0);
    EXPECT_EQ(t->ProcessoAtual(), id);
    EXPECT_TRUE(t->fdmProcessos->item(0, 3)->text().isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT descricao FROM processos_historico WHERE status = 4 ORDER BY "
                                   "idProcessoHistorico DESC LIMIT 1")),
              QStringLiteral("Reaberto item 001"));
    // Committed: another workstation sees it.
    QSqlQuery outra(TestDb::SchemaConnection(QStringLiteral("manutproc_outra"), Schema()));
    ASSERT_TRUE(outra.exec(QStringLiteral("SELECT COUNT(*) FROM processos_historico WHERE status = 4")));
    ASSERT_TRUE(outra.next());
    EXPECT_EQ(outra.value(0).toInt(), 3); // two conclusions and one reopening
}

TEST_F(ManutencaoProcessosTelaTest, F4NaoFazNadaNaManutencao)
{
    const qint64 id = Processo(1, 0, {});
    TfrmManutencaoProcessos *t = AbrirModo(false);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->ProcessoAtual(), id);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Tecla(t->dbgProcessos, Qt::Key_F4);
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_EQ(Entradas(id, 3), 0);
    Tecla(t->dbgProcessos, Qt::Key_Escape);
    EXPECT_FALSE(Aberto<TfrmManutencaoProcessos>());
}

TEST_F(ManutencaoProcessosTelaTest, ConferenciaApagaOsEncerradosHaMaisDeUmAno)
{
    const qint64 velho = Processo(1, 400, {});
    Historico(velho, 3, QStringLiteral("NOW() - INTERVAL 370 DAY"));
    const qint64 recente = Processo(1, 400, {});
    Historico(recente, 3, QStringLiteral("NOW() - INTERVAL 200 DAY"));
    dm->ZConnection->Commit();
    TfrmManutencaoProcessos *m = AbrirModo(false);
    ASSERT_TRUE(m);
    m->close();
    Processar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM processos")), QStringLiteral("2"));
    TfrmManutencaoProcessos *t = AbrirModo(true);
    ASSERT_TRUE(t);
    EXPECT_EQ(Valor(QStringLiteral("SELECT GROUP_CONCAT(idProcesso) FROM processos")), QString::number(recente));
    t->cbStatus->setCurrentText(QStringLiteral("Todos"));
    EXPECT_EQ(Listados(t), (QList<qint64>{recente}));
}

TEST_F(ManutencaoProcessosTelaTest, HistoricoComArquivoEDownloadComNomeLimpo)
{
    const qint64 id = Processo(1, 0, {5});
    QTemporaryDir pasta;
    const QString origem = pasta.filePath(QStringLiteral("laudo.bin"));
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i) {
        bytes.append(char(i * 7));
    }
    {
        QFile f(origem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TfrmManutencaoProcessos *t = AbrirModo(false);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->ProcessoAtual(), id);
    TfrmInserirNoHistorico::EscolherArquivo = [&origem](QWidget *, const QString &titulo, const QString &) {
        EXPECT_EQ(titulo, QStringLiteral("Adicionar Arquivo"));
        return origem;
    };
    TfrmManutencaoProcessos::InserirNoHistorico = [origem](QWidget *pai, TProcessos &p, qint64 idProcesso) {
        TfrmInserirNoHistorico d(p, idProcesso, pai);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Inserir no Histórico"));
        d.mmObservacoes->setPlainText(QStringLiteral("RESULTADO"));
        d.btnSelecionarArquivo->click();
        EXPECT_EQ(d.edtArquivo->text(), QFileInfo(origem).filePath());
        d.btnSalvar->click();
        return d.result() == QDialog::Accepted;
    };
    t->BitBtn1->click();
    ASSERT_GE(t->fdmHistorico->rowCount(), 1);
    EXPECT_EQ(t->fdmHistorico->item(0, 4)->text(), QStringLiteral("RESULTADO"));
    EXPECT_EQ(t->fdmHistorico->item(0, 3)->text(), QStringLiteral("laudo.bin"));
    EXPECT_TRUE(t->dbtArquivo->isEnabled());
    // Committed at once.
    QSqlQuery outra(TestDb::SchemaConnection(QStringLiteral("manutproc_outra"), Schema()));
    ASSERT_TRUE(outra.exec(QStringLiteral("SELECT COUNT(*) FROM arquivos")));
    ASSERT_TRUE(outra.next());
    EXPECT_EQ(outra.value(0).toInt(), 1);

    // A hostile stored name is proposed by its base name only; the bytes arrive unchanged.
    Exec(QStringLiteral("UPDATE arquivos SET nome = '../../x/evil.sh'"));
    dm->ZConnection->Commit();
    QString proposto, titulo;
    const QString destino = pasta.filePath(QStringLiteral("baixado.sh"));
    TfrmManutencaoProcessos::EscolherDestino = [&](QWidget *, const QString &ti, const QString &p, const QString &) {
        titulo = ti;
        proposto = p;
        return destino;
    };
    presenter->answers = {MsgResult::No};
    t->dbtArquivo->click();
    EXPECT_TRUE(proposto.isEmpty());
    presenter->answers = {MsgResult::Yes};
    t->dbtArquivo->click();
    EXPECT_EQ(titulo, QStringLiteral("Salvar arquivo"));
    EXPECT_EQ(proposto, QStringLiteral("evil.sh"));
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

TEST_F(ManutencaoProcessosTelaTest, TextoDoItemSoComODireito)
{
    const qint64 id = Processo(1, 0, {5});
    {
        TfrmManutencaoProcessos *t = AbrirModo(false);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->ProcessoAtual(), id);
        EXPECT_FALSE(t->dbmDescricao->isReadOnly());
        t->dbmDescricao->setFocus();
        t->dbmDescricao->setPlainText(QStringLiteral("TEXTO NOVO"));
        t->dbgItens->setFocus(); // leaving the text posts and commits
        EXPECT_EQ(Valor(QStringLiteral("SELECT descricao FROM processos_itens")), QStringLiteral("TEXTO NOVO"));
        t->close();
        Processar();
    }
    // Nobody logged in holds a catalogued right: the text is read-only but still enabled.
    RegistrarDireitosManutencaoProcessos();
    TfrmManutencaoProcessos *t = AbrirModo(false);
    ASSERT_TRUE(t);
    t->show();
    EXPECT_TRUE(t->dbmDescricao->isEnabled());
    EXPECT_TRUE(t->dbmDescricao->isReadOnly());
    EXPECT_FALSE(t->BitBtn2->isEnabled());
    t->dbmDescricao->setFocus();
    QTest::keyClicks(t->dbmDescricao, QStringLiteral("XYZ"));
    t->dbgItens->setFocus();
    EXPECT_EQ(Valor(QStringLiteral("SELECT descricao FROM processos_itens")), QStringLiteral("TEXTO NOVO"));
}

} // namespace

} // namespace Teste_UfrmManutencaoProcessos
