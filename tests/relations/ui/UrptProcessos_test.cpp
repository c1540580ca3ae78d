// The two process reports under offscreen against the private server, rendered to PDF and read
// back with pdftotext: processes by owner with their items, counters and last status; the
// open-items option that still counts the concluded ones; the owner total counting what the
// filters left out; a page per owner when asked; and the history entries per owner of a
// period, the last day counted whole.
#include "ModuloTelaTeste.h"
#include "ProcessoInternoTeste.h"
#include "core/UDataSet.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "relations/URelatorioProcessos.h"
#include "relations/ui/UrptProcessos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

namespace Teste_UrptProcessos {

namespace {

class RelatorioProcessosTest : public ModuloTelaTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_rptproc"); }
    void prepare() override { CriarModeloProcessos(Schema()); }
    void SetUp() override
    {
        ModuloTelaTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        AbrirModulo(Schema(),
                    {"SET FOREIGN_KEY_CHECKS = 0", "DELETE FROM arquivos", "DELETE FROM processos_historico",
                     "DELETE FROM processos_itens", "DELETE FROM processos", "DELETE FROM setores_por_operador",
                     "DELETE FROM setores", "DELETE FROM acesso_operadores", "DELETE FROM pessoas",
                     "SET FOREIGN_KEY_CHECKS = 1",
                     "INSERT INTO acesso_operadores (idOperador, login, nomeExibicao, tipo, status) VALUES "
                     "(1, 'ana', 'Ana', 'U', 0), (2, 'bruno', 'Bruno', 'U', 0)",
                     "INSERT INTO setores (idSetor, nome) VALUES (10, 'ATENDIMENTO'), (20, 'CLINICA')",
                     "INSERT INTO setores_por_operador (idOperador, idSetor, processos) VALUES (1, 10, 1), (2, 20, 1)",
                     "INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (50, 'CLIENTE UM', 'S')"});
        SetReportPreviewHook([this](TReport &r, QWidget *, bool) {
            pdfs << pasta.filePath(QStringLiteral("processos%1.pdf").arg(pdfs.size()));
            r.ExportPDF(pdfs.last());
        });
    }
    void TearDown() override
    {
        SetReportPreviewHook(nullptr);
        TrptProcessos::ExecutarBusca = nullptr;
        ModuloTelaTeste::TearDown();
    }
    // A process of `dono` for customer 50 opened `diasAtras` days ago; items (praso, concluded).
    qint64 Processo(qint64 dono, int diasAtras, const QList<std::pair<int, bool>> &itens)
    {
        Exec(QStringLiteral("INSERT INTO processos (idCriador, idCliente, idProprietario, descricao) VALUES "
                            "(1, 50, %1, 'TAREFA')")
                 .arg(dono));
        QSqlQuery q(dm->ZConnection->Db());
        q.exec(QStringLiteral("SELECT MAX(idProcesso) FROM processos"));
        q.next();
        const qint64 id = q.value(0).toLongLong();
        Historico(id, 1, QStringLiteral("NOW() - INTERVAL %1 DAY").arg(diasAtras));
        int n = 0;
        for (const auto &[praso, concluido] : itens) {
            ++n;
            Exec(QStringLiteral("INSERT INTO processos_itens (idProcesso, idItem, descricao, praso, conclusao) VALUES "
                                "(%1, %2, 'PASSO %2 DO %1', %3, %4)")
                     .arg(id)
                     .arg(n)
                     .arg(praso)
                     .arg(concluido ? QStringLiteral("NOW()") : QStringLiteral("NULL")));
        }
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
    QString Imprimir(QWidget *t)
    {
        const qsizetype antes = pdfs.size();
        Clica(t, "BtnPrint");
        if (pdfs.size() == antes) {
            ADD_FAILURE() << "no preview: " << presenter->lastText().toStdString();
            return {};
        }
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfs.last(), QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static QString Depois(const QString &texto, const QString &marca, const QString &rotulo)
    {
        const qsizetype i = texto.indexOf(marca);
        const qsizetype j = i < 0 ? -1 : texto.indexOf(rotulo, i);
        return j < 0 ? QString() : texto.mid(j + rotulo.size()).section(QLatin1Char('\n'), 0, 0).simplified();
    }
    QTemporaryDir pasta;
    QStringList pdfs;
};

TEST(RelatorioProcessosValores, DiasCodigoEStatus)
{
    const QDate hoje(2026, 3, 10);
    const struct
    {
        QDateTime abertura;
        QString dias;
    } casos[] = {
        {QDateTime(hoje, QTime(8, 0)), QStringLiteral("0 Dia")},            // opened today
        {QDateTime(hoje.addDays(-1), QTime(8, 0)), QStringLiteral("0 Dia")}, // 16 hours
        {QDateTime(hoje.addDays(-1), QTime(0, 0)), QStringLiteral("1 Dia")},
        {QDateTime(hoje.addDays(-5), QTime(0, 0)), QStringLiteral("5 Dias")},
        {QDateTime(hoje.addDays(-3), QTime(12, 0)), QStringLiteral("2 Dias")},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(DiasDoProcesso(c.abertura, hoje), c.dias) << c.abertura.toString().toStdString();
    }
    EXPECT_EQ(CodigoProcesso(7), QStringLiteral("000000000007"));
    const QString status[] = {QString(), QStringLiteral("Aberto"), QStringLiteral("Lido"), QStringLiteral("Encerrado"),
                              QStringLiteral("Atualizado"), QString()};
    for (int s = 0; s <= 5; ++s) {
        EXPECT_EQ(StatusAtualProcesso(s), status[s]);
    }
}

TEST_F(RelatorioProcessosTest, ProcessosPorDonoComItensEContadores)
{
    const qint64 aberto = Processo(1, 3, {{5, false}, {7, true}});
    const qint64 fechado = Processo(1, 2, {{5, true}});
    Historico(fechado, 3, QStringLiteral("NOW() - INTERVAL 1 DAY"));
    Historico(fechado, 4, QStringLiteral("NOW()")); // a free update after the closing
    const qint64 doBruno = Processo(2, 0, {{1, false}});
    Processo(2, 0, {}); // without items: not listed, but counted in the owner's total
    dm->ZConnection->Commit();

    auto *t = Abrir<TrptProcessos>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Relatório de Processos"));
    EXPECT_EQ(t->cbStatus->currentText(), QStringLiteral("-Todos"));
    EXPECT_EQ(t->edtCodigoPessoa->text(), QStringLiteral("*******"));
    EXPECT_EQ(t->cbSetor->count(), 3);
    EXPECT_EQ(t->dtpInicio->date().day(), 1);

    QString s = Imprimir(t);
    SCOPED_TRACE(s.toStdString());
    EXPECT_TRUE(s.contains(QStringLiteral("Relatório de Processos")));
    EXPECT_TRUE(s.contains(QStringLiteral("Periodo de:") + t->dtpInicio->date().toString(QStringLiteral("dd/MM/yyyy"))));
    const qsizetype ana = s.indexOf(QStringLiteral("Proprietário: ana"));
    const qsizetype bruno = s.indexOf(QStringLiteral("Proprietário: bruno"));
    ASSERT_GE(ana, 0);
    EXPECT_GT(bruno, ana);
    EXPECT_TRUE(s.contains(QStringLiteral("Número: ") + CodigoProcesso(aberto)));
    EXPECT_EQ(Depois(s, CodigoProcesso(aberto), QStringLiteral("Situação:")), QStringLiteral("Aberto"));
    EXPECT_EQ(Depois(s, CodigoProcesso(fechado), QStringLiteral("Situação:")), QStringLiteral("Atualizado"));
    EXPECT_EQ(Depois(s, CodigoProcesso(aberto), QStringLiteral("Dias:")), QStringLiteral("2 Dias")); // 2 days and some hours
    EXPECT_TRUE(s.contains(QStringLiteral("PASSO 2 DO %1").arg(aberto)));
    EXPECT_EQ(Depois(s, CodigoProcesso(aberto), QStringLiteral("Itens total:")), QStringLiteral("2"));
    // Ana's group: both listed count as open ("Atualizado" is not "Encerrado"), three items, one open.
    EXPECT_EQ(Depois(s, QStringLiteral("Proprietário: ana"), QStringLiteral("Processos em aberto:")), QStringLiteral("2"));
    EXPECT_EQ(Depois(s, QStringLiteral("Proprietário: ana"), QStringLiteral("Processos fechados:")), QStringLiteral("0"));
    EXPECT_EQ(Depois(s, CodigoProcesso(fechado), QStringLiteral("Itens em aberto:")), QStringLiteral("0"));
    // Bruno: one listed, two in all.
    EXPECT_TRUE(s.contains(QStringLiteral("Número: ") + CodigoProcesso(doBruno)));
    EXPECT_EQ(Depois(s, QStringLiteral("Proprietário: bruno"), QStringLiteral("Processos total:")), QStringLiteral("2"));

    // Only open items printed; the footers still count the concluded ones.
    t->cbItensProcessos->setChecked(true);
    s = Imprimir(t);
    EXPECT_FALSE(s.contains(QStringLiteral("PASSO 2 DO %1").arg(aberto)));
    EXPECT_TRUE(s.contains(QStringLiteral("PASSO 1 DO %1").arg(aberto)));
    EXPECT_TRUE(s.contains(QStringLiteral("Número: ") + CodigoProcesso(fechado)));
    EXPECT_EQ(Depois(s, CodigoProcesso(aberto), QStringLiteral("Itens fechados:")), QStringLiteral("1"));

    // The owner chosen in its search; the sector list follows the owner's.
    TrptProcessos::ExecutarBusca = [](TlstAuxiliar &busca) {
        EXPECT_EQ(busca.windowTitle(), QStringLiteral("Lista auxiliar de Responsáveis"));
        busca.Pesquisar(false);
        TDataSet &q = *busca.zrqAuxiliar;
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.Fields(0)->AsString() == QLatin1String("2")) {
                return int(QDialog::Accepted);
            }
        }
        return int(QDialog::Rejected);
    };
    t->btnResponsavel->click();
    EXPECT_EQ(t->edtResponsavel->text(), QStringLiteral("bruno"));
    EXPECT_EQ(t->cbSetor->currentData().toLongLong(), 20);
    s = Imprimir(t);
    EXPECT_LT(s.indexOf(QStringLiteral("Proprietário: ana")), 0);
    EXPECT_GE(s.indexOf(QStringLiteral("Proprietário: bruno")), 0);

    // "Encerrado" within the period: nothing of Bruno's.
    t->cbStatus->setCurrentText(QStringLiteral("Encerrado"));
    presenter->shown.clear();
    Clica(t, "BtnPrint");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
    t->btnLimpar->click();
    EXPECT_EQ(t->edtResponsavel->text(), QStringLiteral("Todos"));
    EXPECT_EQ(t->IdProprietario(), 0);
}

// "Pular Página a Cada Proprietário.": each owner on pages of his own; without it they share one.
TEST_F(RelatorioProcessosTest, PularPaginaPoeCadaProprietarioEmSuaPagina)
{
    Processo(1, 3, {{5, false}});
    Processo(1, 2, {{5, true}});
    Processo(2, 0, {{1, false}});
    dm->ZConnection->Commit();

    auto *t = Abrir<TrptProcessos>();
    ASSERT_NE(nullptr, t);
    const auto paginas = [](const QString &texto) { return texto.split(QLatin1Char('\f'), Qt::SkipEmptyParts); };
    QStringList p = paginas(Imprimir(t));
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(p[0].contains(QStringLiteral("Proprietário: ana")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("Proprietário: bruno")));

    t->cbPular->setChecked(true);
    p = paginas(Imprimir(t));
    ASSERT_EQ(p.size(), 2);
    SCOPED_TRACE(p.join(QStringLiteral("\n----\n")).toStdString());
    EXPECT_TRUE(p[0].contains(QStringLiteral("Proprietário: ana")));
    EXPECT_FALSE(p[0].contains(QStringLiteral("Proprietário: bruno")));
    EXPECT_EQ(Depois(p[0], QStringLiteral("Proprietário: ana"), QStringLiteral("Processos total:")), QStringLiteral("2"));
    EXPECT_TRUE(p[1].contains(QStringLiteral("Proprietário: bruno")));
    EXPECT_FALSE(p[1].contains(QStringLiteral("Proprietário: ana")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("Página 2 de 2")));

    t->cbPular->setChecked(false);
    EXPECT_EQ(paginas(Imprimir(t)).size(), 1);
}

TEST_F(RelatorioProcessosTest, EntradasPorProprietarioNoPeriodo)
{
    const QDate fimMes = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(1).addDays(-1);
    const qint64 a = Processo(1, 0, {{1, false}});
    Historico(a, 2, QStringLiteral("NOW()"));
    Historico(a, 4, QStringLiteral("'%1 18:00:00'").arg(fimMes.toString(Qt::ISODate)));
    Historico(a, 4, QStringLiteral("'%1 09:00:00'").arg(fimMes.addDays(1).toString(Qt::ISODate))); // next month
    const qint64 b = Processo(2, 0, {{1, false}});
    Historico(b, 3, QStringLiteral("NOW()"));
    dm->ZConnection->Commit();

    auto *t = Abrir<TrptProcessosPorProprietario>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Processos por proprietário"));
    EXPECT_EQ(t->dtpFim->date(), fimMes);
    QString s = Imprimir(t);
    SCOPED_TRACE(s.toStdString());
    EXPECT_EQ(s.section(QStringLiteral("Ana"), 1).section(QLatin1Char('\n'), 0, 0).simplified(),
              QStringLiteral("1 1 0 1"));
    EXPECT_EQ(s.section(QStringLiteral("Bruno"), 1).section(QLatin1Char('\n'), 0, 0).simplified(),
              QStringLiteral("1 0 1 0"));
    EXPECT_EQ(s.section(QStringLiteral("Totais"), 1).section(QLatin1Char('\n'), 0, 0).simplified(),
              QStringLiteral("2 1 1 1"));
    // One sector: only its operators.
    t->cbSetor->setCurrentIndex(t->cbSetor->findData(qint64(20)));
    s = Imprimir(t);
    EXPECT_FALSE(s.contains(QStringLiteral("Ana")));
    EXPECT_TRUE(s.contains(QStringLiteral("Bruno")));
}

} // namespace

} // namespace Teste_UrptProcessos
