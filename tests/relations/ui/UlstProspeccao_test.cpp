// Prospecting under offscreen against the private server: the list's filters (period, quote,
// state, reaction, seller), a state written in lower case and a missing quote request shown by
// their captions, the colours of the states and the count on "Mapa"; the map page of the listed
// visits with a name made of script tags and a place that is no coordinate; the record, which
// refuses a quote without its sale and saves the state with the sale chosen; and the report.
#include "EntregaTeste.h"
#include "TelaBaseTeste.h"
#include "core/UDataSet.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "database/UDefGrupoPessoas.h"
#include "core/USenhaHash.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "relations/ui/UfchProspeccao.h"
#include "relations/ui/UlstProspeccao.h"
#include "relations/ui/UrptProspeccao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace Teste_UlstProspeccao {

namespace {

class ProspeccaoTelaTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_prospeccao"); }
    void prepare() override
    {
        CriarModeloTeste(Schema(), [](TDB &db) {
            DefConfiguracoes(db);
            DefAcessoOperadores(db);
            DefAcessoMenu(db);
            DefAcessoMenuEx(db);
            DefAcessoLogados(db);
            DefLogs(db);
            DefCidades(db);
            DefPessoas(db);
            DefPessoasKelmora(db);
            DefSetores(db);
            DefSetoresPorOperador(db);
            DefTipoPg(db);
            DefPlanoVendas(db);
            DefVendas(db);
            DefProspeccao(db);
        });
    }
    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        qputenv("KELMORA_HOME", pasta.path().toUtf8());
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        for (const char *sql : {
                 "SET FOREIGN_KEY_CHECKS = 0", "DELETE FROM prospeccao", "DELETE FROM vendas", "DELETE FROM pessoas",
                 "INSERT INTO pessoas (idPessoa, razaoSocial, tpFuncionario, tpVendedor) VALUES "
                 "(50, 'VENDEDOR UM', 'S', 'S'), (51, 'VENDEDOR DOIS', 'S', 'S')",
                 "INSERT INTO vendas (idVenda, idVendedor, idCliente, razaoSocial, status, dtVenda, vTotal) VALUES "
                 "(600, 50, NULL, 'ANA', 'F', '2026-03-10', 10), (601, 51, NULL, 'BETO', 'R', '2026-03-11', 20)",
                 "INSERT INTO prospeccao (idProspeccao, idVendedor, idVenda, status, reacao, solicitouOrcamento, "
                 "dtProspeccao, hrProspeccao, nome, tel, cel, obs, coordenadas) VALUES "
                 "(1, 50, NULL, 'n', 2, NULL, '2026-03-10', '09:00:00', '</script><script>alert(1)</script>', "
                 "'1111', NULL, 'VOLTAR', '-23.5,-46.6'), "
                 "(2, 51, NULL, 'C', 1, 'S', '2026-03-11', '10:00:00', 'LOJA B', '2222', '9999', NULL, 'x,y'), "
                 "(3, 50, NULL, 'F', 0, 'N', '2026-03-12', '11:30:00', 'LOJA C', NULL, '8888', '', '-22.9,-43.2'), "
                 "(4, 50, NULL, 'A', 3, 'S', '2026-03-20', '12:00:00', 'LOJA D', NULL, NULL, NULL, NULL)"}) {
            QSqlQuery q(dm->ZConnection->Db());
            EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << q.lastError().text().toStdString();
        }
        dm->ZConnection->Commit();
    }
    void TearDown() override
    {
        SetUserControlAtual(nullptr);
        uc.reset();
        IdOperadorLogado.clear();
        TlstProspeccao::ExecutarBusca = nullptr;
        TfchProspeccao::ExecutarBusca = nullptr;
        TrptProspeccao::ExecutarBusca = nullptr;
        SetReportPreviewHook(nullptr);
        TelaBaseTeste::TearDown();
        dm.reset();
        qunsetenv("KELMORA_HOME");
    }
    static void Semana(TlstProspeccao *t)
    {
        t->dtInicio->setDate(QDate(2026, 3, 9));
        t->dtFim->setDate(QDate(2026, 3, 15));
    }
    QStringList Ids(const char *campo = "idProspeccao")
    {
        TDataSet *q = dm->zqProspeccao;
        QStringList r;
        for (int i = 0; q->Active() && i < q->RecordCount(); ++i) {
            r << q->RowValue(i, q->FieldByName(QLatin1String(campo))).toString();
        }
        return r;
    }
    QString Gravado(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }
    static int Escolher(TlstAuxiliar &d, const QString &texto)
    {
        d.edtConsulta->setText(texto);
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    }

    // A plain operator whose sector links him to seller 50, logged in.
    void EntrarComum()
    {
        QSqlQuery q(dm->ZConnection->Db());
        for (const char *sql : {"DELETE FROM setores_por_operador", "DELETE FROM setores", "DELETE FROM acesso_operadores",
                                "INSERT INTO setores (idSetor, nome) VALUES (1, 'VENDAS')",
                                "INSERT INTO setores_por_operador (idOperador, idSetor, idPessoa) VALUES (8, 1, 50)"}) {
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql << q.lastError().text().toStdString();
        }
        q.prepare(QStringLiteral("INSERT INTO acesso_operadores (idOperador, nomeExibicao, login, senha, operadorMaster, "
                                 "tipo, status) VALUES (8, 'COMUM', 'COMUM', ?, 0, 'U', 0)"));
        q.addBindValue(HashSenha(QStringLiteral("Senha#Teste-91")));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        dm->ZConnection->Commit();
        RegistrarDireitosProspeccao();
        uc = std::make_unique<TUserControl>(*dm->ZConnection);
        ASSERT_EQ(uc->Login(QStringLiteral("COMUM"), QStringLiteral("Senha#Teste-91")), TResultadoLogin::Ok);
        SetUserControlAtual(uc.get());
        IdOperadorLogado = QString::number(uc->IdOperador());
    }

    QTemporaryDir pasta;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TUserControl> uc;
};

TEST_F(ProspeccaoTelaTest, ListFiltersCaptionsColoursAndCount)
{
    auto *t = Abrir<TlstProspeccao>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Lista de Prospecção"));
    EXPECT_EQ(t->dtInicio->date().dayOfWeek(), 1);
    Semana(t);
    EXPECT_EQ(Ids(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(t->btnMapa->text(), QStringLiteral("Mapa 3"));
    // A state in lower case and a missing quote request.
    EXPECT_EQ(Ids("Situacap"), (QStringList{"Negociando", "Cancelada", "Finalizada"}));
    EXPECT_EQ(Ids("orcamento"), (QStringList{"Não", "Sim", "Não"}));
    EXPECT_EQ(Ids("nomeReacao"), (QStringList{"Demonstrou Interesse", "Receptivo", "Indiferente"}));
    EXPECT_EQ(TlstProspeccao::CorDaSituacao(QStringLiteral("n")), QColor(Qt::blue));
    EXPECT_EQ(TlstProspeccao::CorDaSituacao(QStringLiteral("C")), QColor(Qt::red));
    EXPECT_EQ(TlstProspeccao::CorDaSituacao(QStringLiteral("F")), QColor(Qt::green));
    EXPECT_FALSE(TlstProspeccao::CorDaSituacao(QStringLiteral("A")).isValid());

    t->cbSituacao->setCurrentIndex(2); // "Negociando"
    EXPECT_EQ(Ids(), QStringList{"1"});
    EXPECT_EQ(t->btnMapa->text(), QStringLiteral("Mapa 1"));
    t->cbSituacao->setCurrentIndex(0);
    t->cbSolOrcamento->setCurrentIndex(1); // "Sim"
    EXPECT_EQ(Ids(), QStringList{"2"});
    t->cbSolOrcamento->setCurrentIndex(2); // "Não": the missing request is no "N"
    EXPECT_EQ(Ids(), QStringList{"3"});
    t->cbSolOrcamento->setCurrentIndex(0);
    t->cbReacao->setCurrentIndex(3); // "Demonstrou Interesse"
    EXPECT_EQ(Ids(), QStringList{"1"});
    t->cbReacao->setCurrentIndex(0);

    TlstProspeccao::ExecutarBusca = [](TlstAuxiliar &d) { return Escolher(d, QStringLiteral("DOIS")); };
    Clica(t, "btnVendedor");
    EXPECT_EQ(t->edtVendedor->text(), QStringLiteral("VENDEDOR DOIS"));
    EXPECT_EQ(Ids(), QStringList{"2"});
    ASSERT_TRUE(t->btnLimpar->isEnabled());
    Clica(t, "btnLimpar");
    EXPECT_EQ(t->edtCodVendedor->text(), QStringLiteral("TODOS"));
    EXPECT_EQ(Ids(), (QStringList{"1", "2", "3"}));

    // "Buscar" by the reaction's caption.
    TlstProspeccao::ExecutarBusca = [](TlstAuxiliar &d) { return Escolher(d, QStringLiteral("Recep")); };
    t->BtnLocalizarClick();
    EXPECT_EQ(dm->zqProspeccao->FieldByName(QStringLiteral("idProspeccao"))->AsString(), QStringLiteral("2"));
}

TEST_F(ProspeccaoTelaTest, WithoutTheRightTheOperatorSeesOnlyHisSeller)
{
    EntrarComum();
    auto *t = Abrir<TlstProspeccao>();
    ASSERT_NE(nullptr, t);
    Semana(t);
    EXPECT_EQ(t->edtCodVendedor->text(), QStringLiteral("50"));
    EXPECT_EQ(t->edtVendedor->text(), QStringLiteral("VENDEDOR UM"));
    EXPECT_FALSE(t->btnVendedor->isEnabled());
    EXPECT_FALSE(t->btnLimpar->isEnabled());
    EXPECT_EQ(Ids(), (QStringList{"1", "3"}));
    t->btnLimparClick();
    EXPECT_EQ(Ids(), (QStringList{"1", "3"}));
}

TEST_F(ProspeccaoTelaTest, TheMapPageEscapesNamesAndDropsBadPlaces)
{
    auto *t = Abrir<TlstProspeccao>();
    ASSERT_NE(nullptr, t);
    Semana(t);
    const QStringList linhas = t->Marcadores();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0],
              QStringLiteral("-23.5,-46.6|</script><script>alert(1)</script>\\nVENDEDOR UM 10/03/2026 09:00:00"));
    Clica(t, "BtnAdd");
    QFile f(pasta.filePath(QStringLiteral("mapa.html")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_EQ(html.count(QStringLiteral("PutMarker(")), 3); // the function and two markers
    EXPECT_FALSE(html.contains(QStringLiteral("<script>alert")));
    EXPECT_FALSE(html.contains(QStringLiteral("</script><script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("alert(1)")));
    EXPECT_FALSE(html.contains(QStringLiteral("LOJA B")));
    EXPECT_TRUE(html.contains(QStringLiteral("LOJA C")));
}

TEST_F(ProspeccaoTelaTest, TheRecordNeedsTheSaleOfAQuote)
{
    auto *t = Abrir<TlstProspeccao>();
    ASSERT_NE(nullptr, t);
    Semana(t);
    TDataSet *q = dm->zqProspeccao;
    q->SetRecNo(1);
    Clica(t, "BtnEdit");
    Processar();
    auto *f = MDI.FormCriado<TfchProspeccao>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ficha de Prospecção"));
    EXPECT_EQ(f->cbSituacao->currentText(), QStringLiteral("Negociando"));
    EXPECT_FALSE(f->chkSolicitouOrcamento->isChecked());
    EXPECT_EQ(f->rgReacao->ItemIndex(), 2);
    f->cbSituacao->setCurrentIndex(2); // "Cancelada"
    Clica(f, "BtnOk");
    Processar();
    EXPECT_EQ(Gravado(QStringLiteral("SELECT status FROM prospeccao WHERE idProspeccao = 1")), QStringLiteral("C"));

    q->SetRecNo(2); // LOJA B asked for a quote
    Clica(t, "BtnEdit");
    Processar();
    f = MDI.FormCriado<TfchProspeccao>();
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(f->chkSolicitouOrcamento->isChecked());
    f->cbSituacao->setCurrentIndex(3); // "Finalizada"
    Clica(f, "BtnOk");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione uma Venda para esta Prospecção."));
    ASSERT_NE(nullptr, MDI.FormCriado<TfchProspeccao>());
    TfchProspeccao::ExecutarBusca = [](TlstAuxiliar &d) { return Escolher(d, QStringLiteral("BETO")); };
    Clica(f, "btnVenda");
    Clica(f, "BtnOk");
    Processar();
    EXPECT_EQ(Gravado(QStringLiteral("SELECT CONCAT(status, ' ', idVenda) FROM prospeccao WHERE idProspeccao = 2")),
              QStringLiteral("F 601"));
}

TEST_F(ProspeccaoTelaTest, TheReportPerSeller)
{
    QString pdf;
    SetReportPreviewHook([&](TReport &r, QWidget *, bool) {
        pdf = pasta.filePath(QStringLiteral("prospeccao.pdf"));
        r.ExportPDF(pdf);
    });
    auto *r = Abrir<TrptProspeccao>();
    ASSERT_NE(nullptr, r);
    r->dtInicio->setDate(QDate(2026, 3, 1));
    r->dtFim->setDate(QDate(2026, 3, 31));
    r->BtnPrint->click();
    ASSERT_FALSE(pdf.isEmpty()) << presenter->lastText().toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("Prospecção")));
    EXPECT_TRUE(texto.contains(QStringLiteral("VENDEDOR UM")));
    EXPECT_TRUE(texto.contains(QStringLiteral("2222/9999")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Demonstrou Interesse")));
    EXPECT_TRUE(texto.contains(QStringLiteral("LOJA D")));
    // Only the visit with notes has the second line.
    EXPECT_EQ(texto.count(QStringLiteral("Obs:")), 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("Obs: VOLTAR")));
    EXPECT_LT(texto.indexOf(QStringLiteral("VENDEDOR DOIS")), texto.indexOf(QStringLiteral("VENDEDOR UM")));
}

} // namespace

} // namespace Teste_UlstProspeccao
