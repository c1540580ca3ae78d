// The internal processes on the private server: the conditions closed, read, overdue and pending
// against the server's date, the deadline moving as items are concluded and reopened, the history
// each step writes, the automatic owner, attachments kept byte for byte and proposed by their
// base name, and the purge one year after the closing.
#include "ProcessoInternoTeste.h"
#include "ScriptedPresenter.h"
#include "TravaTeste.h"
#include "core/Exception.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UBackupRestore.h"
#include "relations/UProcessos.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace Teste_UProcessos {

namespace {

class ProcessosTest : public ProcessoInternoFixture
{
protected:
    QString sufixo() const override { return QStringLiteral("_proc"); }
    void SetUp() override
    {
        ProcessoInternoFixture::SetUp();
        presenter = &ScriptedPresenter::Install();
    }
    QVariant Condicao(const QString &expr, qint64 id)
    {
        return Valor(QStringLiteral("SELECT ") + expr + QStringLiteral(" FROM processos pr WHERE pr.idProcesso = :id"),
                     id);
    }
    QDateTime Prazo(qint64 id) { return Condicao(TProcessos::SqlFimDoPrazo(), id).toDateTime(); }
    QDateTime Abertura(qint64 id) { return Condicao(TProcessos::SqlAbertura(), id).toDateTime(); }
    qint64 Item(qint64 idProcesso, int idItem)
    {
        return Valor(QStringLiteral("SELECT idProcessoItem FROM processos_itens WHERE idProcesso = :id AND idItem = %1")
                         .arg(idItem),
                     idProcesso)
            .toLongLong();
    }
    QStringList Textos(qint64 id)
    {
        QStringList r;
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT status, COALESCE(descricao, '') FROM processos_historico WHERE "
                                          "idProcesso = %1 ORDER BY idProcessoHistorico")
                               .arg(id)));
        while (q.next()) {
            r << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        }
        return r;
    }
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(ProcessosTest, ConditionsAgainstTheServersDate)
{
    struct Caso
    {
        const char *nome;
        int diasAtras;
        QList<int> prasos;
        bool lido, fechado, concluirTodos;
        bool esperaAtrasado, esperaPendente;
    };
    const Caso casos[] = {
        {"new, unread", 0, {5}, false, false, false, false, true},
        {"read, in time", 1, {5}, true, false, false, false, false},
        {"read, deadline yesterday", 3, {2}, true, false, false, true, true},
        {"read, deadline today is not overdue", 2, {2}, true, false, false, false, false},
        {"closed, all concluded", 10, {1}, false, true, true, false, false},
        {"unread, all concluded: no deadline", 10, {1}, false, false, true, false, true},
        {"read, all concluded: never overdue", 10, {1}, true, false, true, false, false},
        {"closed with an open late item", 10, {1}, true, true, false, true, true},
    };
    QList<qint64> pendentes;
    for (const Caso &c : casos) {
        const qint64 id = Processo(1, c.diasAtras, c.prasos);
        if (c.lido) {
            Historico(id, 2, QStringLiteral("NOW()"));
        }
        if (c.fechado) {
            Historico(id, 3, QStringLiteral("NOW()"));
        }
        if (c.concluirTodos) {
            Exec(QStringLiteral("UPDATE processos_itens SET conclusao = NOW() WHERE idProcesso = %1").arg(id));
        }
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.lido, Condicao(TProcessos::SqlLido(), id).toBool());
        EXPECT_EQ(c.fechado, Condicao(TProcessos::SqlFechado(), id).toBool());
        EXPECT_EQ(c.esperaAtrasado, Condicao(TProcessos::SqlAtrasado(), id).toBool());
        EXPECT_EQ(c.esperaPendente, Condicao(TProcessos::SqlPendente(), id).toBool());
        if (c.esperaPendente) {
            pendentes << id;
        }
    }
    Processo(2, 0, {5}); // another owner's pending process
    TProcessos p(*conexao, 1);
    EXPECT_EQ(pendentes.size(), p.Pendentes(1));
    TFiltroProcessos f;
    f.idProprietario = 1;
    f.status = TStatusFiltro::Pendentes;
    EXPECT_EQ(pendentes, p.Listar(f));
    EXPECT_EQ(1, p.Pendentes(2));
}

TEST_F(ProcessosTest, FiltersAreBoundAndSelect)
{
    const qint64 a = Processo(1, 5, {3}, 50);
    const qint64 b = Processo(2, 40, {3});
    Exec(QStringLiteral("UPDATE processos_itens SET conclusao = NOW() WHERE idProcesso = %1").arg(b));
    const qint64 c = Processo(2, 2, {3});
    Historico(c, 3, QStringLiteral("NOW()"));
    TProcessos p(*conexao, 1);
    TFiltroProcessos f;
    f.idProprietario = 777123;
    const TConsultaProcessos cq = TProcessos::Consulta(f);
    EXPECT_FALSE(cq.sql.contains(QLatin1String("777123")));
    EXPECT_TRUE(p.Listar(f).isEmpty());

    struct Caso
    {
        TStatusFiltro status;
        qint64 dono, setor, cliente;
        QList<qint64> esperado;
    };
    const QList<Caso> casos = {
        {TStatusFiltro::Todos, 0, 0, 0, {a, b, b, c, c}}, // BRUNO is linked to two sectors: one row per link
        {TStatusFiltro::Todos, 0, 20, 0, {b, c}},         {TStatusFiltro::Todos, 0, 0, 50, {a}},
        {TStatusFiltro::EmAberto, 0, 10, 0, {a}}, // b opened before the period
        {TStatusFiltro::Conferido, 2, 20, 0, {}}, // b has a concluded item, but outside the dates
        {TStatusFiltro::Encerrado, 2, 20, 0, {c}},
    };
    for (const Caso &k : casos) {
        TFiltroProcessos g;
        g.status = k.status;
        g.idProprietario = k.dono;
        g.idSetor = k.setor;
        g.idCliente = k.cliente;
        g.inicio = QDate::currentDate().addDays(-30);
        g.fim = QDate::currentDate();
        EXPECT_EQ(k.esperado, p.Listar(g)) << int(k.status) << " " << k.setor;
    }
    TFiltroProcessos g;
    g.status = TStatusFiltro::Conferido;
    g.inicio = QDate::currentDate().addDays(-60);
    g.fim = QDate::currentDate();
    g.idSetor = 20;
    EXPECT_EQ(QList<qint64>{b}, p.Listar(g));
    // The derived names the screens read.
    QSqlQuery q(conexao->Db());
    const TConsultaProcessos t = TProcessos::Consulta({.idCliente = 50});
    q.prepare(t.sql);
    for (const auto &v : t.parametros) {
        q.bindValue(v.first, v.second);
    }
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(QStringLiteral("ana"), q.value(QStringLiteral("Criador")).toString());
    EXPECT_EQ(QStringLiteral("ana"), q.value(QStringLiteral("Proprietario")).toString());
    EXPECT_EQ(QStringLiteral("ATENDIMENTO"), q.value(QStringLiteral("Setor")).toString());
    EXPECT_EQ(QStringLiteral("CLIENTE UM"), q.value(QStringLiteral("NomeCliente")).toString());
    EXPECT_TRUE(q.value(QStringLiteral("dtHrEncerramento")).isNull());
    EXPECT_EQ(Abertura(a).addDays(3), q.value(QStringLiteral("FimDoPrazo")).toDateTime());
}

TEST_F(ProcessosTest, DeadlineMovesAsItemsAreConcludedAndReopened)
{
    const qint64 id = Processo(1, 2, {10, 5, 7});
    TProcessos p(*conexao, 2);
    const QDateTime abertura = Abertura(id);
    EXPECT_EQ(QTime(9, 30), abertura.time());
    EXPECT_EQ(abertura.addDays(5), Prazo(id));
    EXPECT_TRUE(p.ConcluirItem(Item(id, 2)));
    EXPECT_EQ(abertura.addDays(7), Prazo(id));
    EXPECT_FALSE(p.ConcluirItem(Item(id, 2))); // a concluded item does not change
    EXPECT_TRUE(p.ConcluirItem(Item(id, 3)));
    EXPECT_EQ(abertura.addDays(10), Prazo(id));
    presenter->answers = {MsgResult::Yes};
    EXPECT_FALSE(p.ReabrirItem(Item(id, 2)));
    EXPECT_EQ(abertura.addDays(5), Prazo(id));
    EXPECT_TRUE(p.ConcluirItem(Item(id, 1)));
    EXPECT_TRUE(p.ConcluirItem(Item(id, 2)));
    EXPECT_TRUE(Prazo(id).isNull());
    EXPECT_EQ((QStringList{QStringLiteral("1:"), QStringLiteral("4:Concluído item 002"),
                           QStringLiteral("4:Concluído item 003"), QStringLiteral("4:Reaberto item 002"),
                           QStringLiteral("4:Concluído item 001"), QStringLiteral("4:Concluído item 002")}),
              Textos(id));
    EXPECT_EQ(2, Valor(QStringLiteral("SELECT MAX(idOperador) FROM processos_historico WHERE status = 4")).toInt());
}

TEST_F(ProcessosTest, ReadCloseReopenAndHistoryOnce)
{
    const qint64 id = Processo(2, 0, {1, 2});
    TProcessos p(*conexao, 2, QStringLiteral("Manutenção de Processos"));
    EXPECT_FALSE(p.HistoricoCriacao(id));
    EXPECT_TRUE(p.MarcarComoLido(id));
    EXPECT_FALSE(p.MarcarComoLido(id));
    EXPECT_FALSE(p.EncerrarProcesso(id));
    EXPECT_EQ(QStringLiteral("Um ou mais itens não foram concluídos"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("Manutenção de Processos"), presenter->shown.last().caption);
    p.ConcluirItem(Item(id, 1));
    p.ConcluirItem(Item(id, 2));
    presenter->answers = {MsgResult::No};
    EXPECT_FALSE(p.EncerrarProcesso(id));
    EXPECT_EQ(QStringLiteral("Deseja encerrar o processo?"), presenter->lastText());
    presenter->answers = {MsgResult::Yes, MsgResult::Yes};
    EXPECT_TRUE(p.EncerrarProcesso(id));
    EXPECT_FALSE(p.EncerrarProcesso(id)); // one closing entry
    EXPECT_TRUE(Condicao(TProcessos::SqlFechado(), id).toBool());
    // Reopening an item of a closed process opens it again.
    presenter->answers = {MsgResult::No};
    bool reaberto = true;
    EXPECT_FALSE(p.ReabrirItem(Item(id, 1), &reaberto));
    EXPECT_FALSE(reaberto);
    presenter->answers = {MsgResult::Yes};
    EXPECT_TRUE(p.ReabrirItem(Item(id, 1), &reaberto));
    EXPECT_TRUE(reaberto);
    EXPECT_FALSE(Condicao(TProcessos::SqlFechado(), id).toBool());
    EXPECT_TRUE(Condicao(TProcessos::SqlEncerramento(), id).isNull());
    EXPECT_EQ((QStringList{QStringLiteral("1:"), QStringLiteral("2:Leitura do processo"),
                           QStringLiteral("4:Concluído item 001"), QStringLiteral("4:Concluído item 002"),
                           QStringLiteral("4:Reaberto item 001")}),
              Textos(id));
    // A process without items may not be saved; the creation entry is written once.
    Exec(QStringLiteral("INSERT INTO processos (idCriador, idProprietario, descricao) VALUES (1, 1, 'VAZIO')"));
    const qint64 vazio = Valor(QStringLiteral("SELECT MAX(idProcesso) FROM processos")).toLongLong();
    EXPECT_FALSE(p.ChecaDados(vazio));
    EXPECT_EQ(QStringLiteral("Adicione um Processo!"), presenter->lastText());
    EXPECT_TRUE(p.HistoricoCriacao(vazio));
    EXPECT_FALSE(p.HistoricoCriacao(vazio));
    EXPECT_EQ(QStringList{QStringLiteral("1:")}, Textos(vazio));
}

TEST_F(ProcessosTest, StatusDescAndItemNumbers)
{
    const struct
    {
        QVariant status;
        const char *texto;
    } casos[] = {{1, "Criação"}, {2, "Visualização"}, {3, "Encerramento"},      {4, "Atualização"}, {0, ""},
                 {5, ""},        {QVariant(), ""},    {QStringLiteral("x"), ""}};
    for (const auto &c : casos) {
        EXPECT_EQ(QString::fromUtf8(c.texto), TProcessos::StatusDesc(c.status)) << c.status.toString().toStdString();
    }
    EXPECT_EQ(QStringLiteral("003"), TProcessos::NumeroItem(3));
    EXPECT_EQ(QStringLiteral("1234"), TProcessos::NumeroItem(1234));

    const qint64 id = Processo(1, 0, {});
    TProcessos p(*conexao, 1);
    p.AdicionarItem(id, QStringLiteral("A"), 1);
    p.AdicionarItem(id, QStringLiteral("B"), 2);
    p.AdicionarItem(id, QStringLiteral("C"), 3);
    Exec(QStringLiteral("DELETE FROM processos_itens WHERE idItem = 2"));
    p.AdicionarItem(id, QStringLiteral("D"), 4);
    EXPECT_EQ(4, Valor(QStringLiteral("SELECT idItem FROM processos_itens WHERE descricao = 'D'")).toInt());
}

// Two workstations add an item to the same process at once: this one adds it inside its unit and
// holds the process's row while the other one's addition waits for it; once this one commits,
// the other takes the next number.
TEST_F(ProcessosTest, TwoWorkstationsAddingAnItemAtOnceGetDistinctNumbers)
{
    const qint64 id = Processo(1, 0, {1, 2});
    conexao->Commit();
    const QSqlDatabase outraVista = TestDb::SchemaConnection(QStringLiteral("proc_outra"), schema());
    {
        TUnidadeTrabalho esta(*conexao);
        TProcessos p(*conexao, 1);
        p.AdicionarItem(id, QStringLiteral("ESTA"), 1);
        TravaTeste::Estacao outra(schema(), [id](TConexao &c) {
            TUnidadeTrabalho u(c);
            TProcessos o(c, 2);
            o.AdicionarItem(id, QStringLiteral("OUTRA"), 1);
            return u.Confirmar() ? QStringLiteral("ok") : QStringLiteral("falhou");
        });
        EXPECT_TRUE(TravaTeste::AguardarEspera(outraVista, schema()));
        EXPECT_TRUE(esta.Confirmar());
        EXPECT_EQ(outra.Fim().toStdString(), "ok");
    }
    QSqlQuery q(outraVista);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT idItem, descricao FROM processos_itens WHERE idProcesso = %1 "
                                      "ORDER BY idItem, idProcessoItem")
                           .arg(id)));
    QStringList itens;
    while (q.next()) {
        itens << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    }
    EXPECT_EQ(itens.join(QLatin1Char(';')).toStdString(), "1|ITEM;2|ITEM;3|ESTA;4|OUTRA");
}

// Two workstations reading, or closing, one process at once: the second waits for the first's
// entry, sees it once that one commits, and writes none of its own.
TEST_F(ProcessosTest, TwoWorkstationsReadingOrClosingAtOnceWriteTheEntryOnce)
{
    struct Caso
    {
        const char *nome;
        int status;
        std::function<bool(TProcessos &, qint64)> passo;
    };
    const Caso casos[] = {
        {"read", 2, [](TProcessos &p, qint64 id) { return p.MarcarComoLido(id); }},
        {"closed", 3, [](TProcessos &p, qint64 id) { return p.EncerrarProcesso(id); }},
    };
    const QSqlDatabase outraVista = TestDb::SchemaConnection(QStringLiteral("proc_outra"), schema());
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 id = Processo(1, 0, {1});
        Exec(QStringLiteral("UPDATE processos_itens SET conclusao = NOW() WHERE idProcesso = %1").arg(id));
        conexao->Commit();
        presenter->answers = {MsgResult::Yes, MsgResult::Yes};
        {
            TUnidadeTrabalho esta(*conexao);
            TProcessos p(*conexao, 1);
            ASSERT_TRUE(c.passo(p, id));
            const auto passo = c.passo;
            TravaTeste::Estacao outra(schema(), [id, passo](TConexao &con) {
                TProcessos o(con, 2);
                return passo(o, id) ? QStringLiteral("escreveu") : QStringLiteral("nada");
            });
            EXPECT_TRUE(TravaTeste::AguardarEspera(outraVista, schema()));
            EXPECT_TRUE(esta.Confirmar());
            EXPECT_EQ(outra.Fim().toStdString(), "nada");
        }
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM processos_historico WHERE idProcesso = :id AND "
                                       "status = %1")
                            .arg(c.status),
                        id)
                      .toInt(),
                  1);
    }
}

TEST_F(ProcessosTest, DistribuirProcessoTiesSectorAndNone)
{
    TProcessos p(*conexao, 1);
    EXPECT_EQ(1, p.DistribuirProcesso(0).idOperador); // tie at zero: the lowest key
    Processo(1, 0, {1});
    const TOperadorProcesso o = p.DistribuirProcesso(10);
    EXPECT_EQ(2, o.idOperador);
    EXPECT_EQ(QStringLiteral("bruno"), o.login);
    Processo(2, 0, {1});
    Processo(2, 0, {1});
    EXPECT_EQ(1, p.DistribuirProcesso(0).idOperador);
    EXPECT_EQ(2, p.DistribuirProcesso(20).idOperador); // CARLA is inactive, DANI takes no part
    EXPECT_THROW(p.DistribuirProcesso(30), Exception);
    Exec(QStringLiteral("UPDATE setores_por_operador SET processos = 0"));
    try {
        p.DistribuirProcesso(0);
        ADD_FAILURE() << "no candidate accepted";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Escolha o proprietário."))) << e.message().toStdString();
    }
}

TEST_F(ProcessosTest, AttachmentsKeptByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray bytes(5 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(118);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = char(gen.generate() & 0xff);
    }
    const QString origem = dir.filePath(QStringLiteral("laudo.bin"));
    {
        QFile f(origem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const qint64 id = Processo(1, 0, {1});
    TProcessos p(*conexao, 1);
    const qint64 h = p.InserirNoHistorico(id, QStringLiteral("Segue o laudo"), origem);
    const TArquivoProcesso a = p.Arquivo(h);
    EXPECT_EQ(QStringLiteral("laudo.bin"), a.nome);
    const QString destino = dir.filePath(QStringLiteral("baixado.bin"));
    TProcessos::GravarArquivo(destino, a.conteudo);
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == bytes);
    EXPECT_EQ(QStringLiteral("4:Segue o laudo"), Textos(id).last());

    // Unreadable: nothing written.
    const int antes = Textos(id).size();
    EXPECT_THROW(p.InserirNoHistorico(id, QStringLiteral("x"), dir.filePath(QStringLiteral("naoexiste.pdf"))),
                 Exception);
    EXPECT_EQ(antes, Textos(id).size());
    // Above what a backup of this server can restore: refused before anything is written.
    const qint64 limite = MaiorConteudoRestauravel(*conexao);
    const QString grande = dir.filePath(QStringLiteral("grande.bin"));
    {
        QFile g(grande);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        ASSERT_TRUE(g.resize(limite + 1));
    }
    try {
        p.InserirNoHistorico(id, QStringLiteral("x"), grande);
        ADD_FAILURE() << "a file above the limit accepted";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Nada foi gravado."))) << e.message().toStdString();
    }
    EXPECT_EQ(antes, Textos(id).size());
    EXPECT_EQ(1, Valor(QStringLiteral("SELECT COUNT(*) FROM arquivos")).toInt());
    // A text-only entry has no file.
    const qint64 h2 = p.InserirNoHistorico(id, QString());
    EXPECT_TRUE(p.Arquivo(h2).nome.isEmpty());
}

TEST_F(ProcessosTest, AnAttachmentAtTheLimitComesBackFromItsBackupAndABiggerRowRefusesTheBackup)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 limite = MaiorConteudoRestauravel(*conexao);
    ASSERT_GT(limite, 1 << 20);
    // The worst case for the dump: bytes it writes escaped, two for each.
    const char escapados[] = {'\0', '\'', '\\', '\n', '\r', '\x1a', '"'};
    QByteArray bytes(limite, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = escapados[i % qsizetype(sizeof escapados)];
    }
    const QString origem = dir.filePath(QStringLiteral("exame.bin"));
    {
        QFile f(origem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(bytes.size(), f.write(bytes));
    }
    const qint64 id = Processo(1, 0, {1});
    TProcessos p(*conexao, 1);
    const qint64 h = p.InserirNoHistorico(id, QStringLiteral("Exame anexado"), origem);
    conexao->Commit();

    TBackup backup;
    backup.Conector = conexao.get();
    backup.Local = dir.filePath(QStringLiteral("LOJA 20261225 100000.sql"));
    ASSERT_TRUE(backup.Execute(false)) << backup.Mensage().toStdString();
    Exec(QStringLiteral("DELETE FROM arquivos"));
    conexao->Commit();
    TRestore restore;
    restore.Conector = conexao.get();
    restore.Arquivo = backup.Local;
    ASSERT_TRUE(restore.Execute()) << restore.Mensage().left(500).toStdString();
    const TArquivoProcesso volta = p.Arquivo(h);
    EXPECT_EQ(QStringLiteral("exame.bin"), volta.nome);
    EXPECT_TRUE(volta.conteudo == bytes) << volta.conteudo.size() << " of " << bytes.size();

    // A row above it (written by other means) would make a dump that cannot load: no backup.
    QSqlQuery q(conexao->Db());
    ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE arquivos SET conteudo = :c WHERE idProcessoHistorico = :h")));
    q.bindValue(QStringLiteral(":c"), bytes + QByteArray(1, 'x'));
    q.bindValue(QStringLiteral(":h"), h);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    conexao->Commit();
    TBackup recusado;
    recusado.Conector = conexao.get();
    recusado.Local = dir.filePath(QStringLiteral("LOJA 20261225 110000.sql"));
    presenter->shown.clear();
    EXPECT_FALSE(recusado.Execute(true));
    EXPECT_EQ(QStringLiteral("O backup não foi feito: um registro da tabela \"arquivos\" guarda %1 bytes, mais do que "
                             "este servidor aceita carregar de volta em uma restauração (%2 bytes).\rReduza ou remova "
                             "esse conteúdo (um arquivo anexado, por exemplo) e faça o backup de novo.")
                  .arg(limite + 1)
                  .arg(limite),
              presenter->lastText());
    EXPECT_FALSE(QFile::exists(recusado.Local));
    QStringList arquivos = QDir(dir.path()).entryList(QDir::Files);
    arquivos.sort();
    EXPECT_EQ(QStringList({QStringLiteral("LOJA 20261225 100000.sql"), QStringLiteral("exame.bin")}), arquivos);
}

TEST_F(ProcessosTest, StoredNamesProposedAndShortened)
{
    const struct
    {
        QString guardado, proposto;
    } casos[] = {
        {QStringLiteral("../../x/evil.sh"), QStringLiteral("evil.sh")},
        {QStringLiteral("C:\\Users\\a\\nota.pdf"), QStringLiteral("nota.pdf")},
        {QStringLiteral(".."), QStringLiteral("arquivo")},
        {QStringLiteral("/etc/"), QStringLiteral("etc")},
        {QStringLiteral("a\x01\nb.txt"), QStringLiteral("ab.txt")},
        {QStringLiteral("..bashrc"), QStringLiteral("bashrc")},
        {QString(), QStringLiteral("arquivo")},
        {QStringLiteral("relatório final.xlsx"), QStringLiteral("relatório final.xlsx")},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(c.proposto, TProcessos::NomeProposto(c.guardado)) << c.guardado.toStdString();
    }
    const QString longo = QString(60, QLatin1Char('n')) + QStringLiteral(".pdf");
    const QString curto = TProcessos::NomeParaGuardar(longo);
    EXPECT_EQ(50, curto.size());
    EXPECT_TRUE(curto.endsWith(QLatin1String(".pdf")));
    EXPECT_EQ(QStringLiteral("a.pdf"), TProcessos::NomeParaGuardar(QStringLiteral("a.pdf")));
    EXPECT_EQ(50, TProcessos::NomeParaGuardar(QString(70, QLatin1Char('s'))).size());
}

TEST_F(ProcessosTest, PurgeOneYearAfterTheClosing)
{
    const qint64 fechado = Processo(1, 0, {1});
    Historico(fechado, 3, QStringLiteral("'2024-03-15 10:00:00'"));
    const qint64 reaberto = Processo(1, 0, {1});
    Historico(reaberto, 3, QStringLiteral("'2024-03-10 10:00:00'"));
    const qint64 aberto = Processo(2, 400, {1});
    TProcessos p(*conexao, 1);
    // An attachment of its own: the source's path is relative to the build folder under ccache.
    QTemporaryDir pasta;
    const QString anexo = pasta.filePath(QStringLiteral("anexo.txt"));
    {
        QFile f(anexo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("contrato assinado\n");
    }
    const qint64 h = p.InserirNoHistorico(fechado, QStringLiteral("anexo"), anexo);
    Exec(QStringLiteral("UPDATE processos_itens SET conclusao = NOW() WHERE idProcesso = %1").arg(reaberto));
    presenter->answers = {MsgResult::Yes};
    EXPECT_TRUE(p.ReabrirItem(Item(reaberto, 1)));
    conexao->Commit();

    EXPECT_EQ(0, p.ApagarProcessos(QDate(2025, 3, 15)));
    EXPECT_EQ(1, Valor(QStringLiteral("SELECT COUNT(*) FROM arquivos WHERE idProcessoHistorico = :id"), h).toInt());
    EXPECT_EQ(1, p.ApagarProcessos(QDate(2025, 3, 16)));
    EXPECT_EQ(0, Valor(QStringLiteral("SELECT COUNT(*) FROM processos WHERE idProcesso = :id"), fechado).toInt());
    EXPECT_EQ(0, Valor(QStringLiteral("SELECT COUNT(*) FROM processos_itens WHERE idProcesso = :id"), fechado).toInt());
    EXPECT_EQ(
        0, Valor(QStringLiteral("SELECT COUNT(*) FROM processos_historico WHERE idProcesso = :id"), fechado).toInt());
    EXPECT_EQ(0, Valor(QStringLiteral("SELECT COUNT(*) FROM arquivos")).toInt());
    EXPECT_EQ(2, Valor(QStringLiteral("SELECT COUNT(*) FROM processos")).toInt());
    EXPECT_EQ(
        2,
        Valor(QStringLiteral("SELECT COUNT(*) FROM processos WHERE idProcesso IN (%1, %2)").arg(reaberto).arg(aberto))
            .toInt());
    // Committed: another workstation sees the purge.
    EXPECT_EQ(
        0, ScalarOnSecond(
               QStringLiteral("SELECT COUNT(*) FROM `%1`.processos WHERE idProcesso = %2").arg(schema()).arg(fechado))
               .toInt());
}

} // namespace

} // namespace Teste_UProcessos
