// The service-invoice files window under offscreen against the test server: the batch tab open
// with the company's folder, "Obter" refused without a file, 50 numbers imported over 10 free
// ones, a batch of 7 and an empty run, a reconciliation refreshing the pending count, the
// hidden numbering button, all through the files and folder the test answers for the choosers.
#include "ServicosTeste.h"
#include "app/UTelas.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "fiscal/uControleNfse.h"
#include "fiscal/ui/uFrmNfse.h"
#include "shell/UUserControl.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace Teste_uFrmNfse {

namespace {

QString U(const char *t)
{
    return QString::fromUtf8(t);
}

// A return-file line for one RPS: 49 fields, the taker that of person 10.
QString LinhaRetorno(int nfse, int rps)
{
    QStringList c(49);
    c[0] = QStringLiteral("N");
    c[1] = QString::number(nfse);
    c[2] = QStringLiteral("1");
    c[3] = QStringLiteral("NFSEV%1").arg(nfse);
    c[4] = QString::number(rps);
    c[5] = QStringLiteral("2026-03-10");
    c[6] = QStringLiteral("03/2026");
    c[7] = QStringLiteral("11222333000181");
    c[8] = QStringLiteral("ACME PET LTDA");
    c[10] = QStringLiteral("RUA DAS FLORES");
    c[11] = QStringLiteral("100");
    c[12] = QStringLiteral("SALA 1");
    c[13] = QStringLiteral("JARDIM PAULISTA");
    c[14] = QStringLiteral("01310100");
    c[15] = QStringLiteral("3550308");
    c[16] = QStringLiteral("35");
    c[17] = QStringLiteral("33334444");
    c[18] = QStringLiteral("contato@acme.com.br");
    c[19] = QStringLiteral("9609208");
    c[20] = QStringLiteral("1401");
    c[21] = QStringLiteral("1");
    c[22] = QStringLiteral("10.00");
    c[23] = QStringLiteral("10.00");
    c[24] = QStringLiteral("BANHO E TOSA");
    c[25] = QStringLiteral("AV PAULISTA 1000");
    c[26] = QStringLiteral("3550308");
    c[27] = QStringLiteral("35");
    for (int i : {28, 29, 30, 31, 32, 33, 34, 35, 41}) {
        c[i] = QStringLiteral("0.00");
    }
    c[36] = QStringLiteral("2");
    c[37] = QStringLiteral("10.00");
    c[38] = QStringLiteral("1");
    c[39] = QStringLiteral("7");
    c[40] = QStringLiteral("1");
    c[42] = QStringLiteral("10.00");
    c[43] = QStringLiteral("5.00");
    c[44] = QStringLiteral("0.50");
    c[45] = QStringLiteral("OBS");
    c[46] = QStringLiteral("1");
    return c.join(QLatin1Char('|'));
}

class FrmNfseTest : public ServicosTeste::Fixture
{
protected:
    QString sufixo() const override { return QStringLiteral("frmnfse"); }
    void SetUp() override
    {
        Fixture::SetUp();
        ASSERT_TRUE(lote.isValid() && entrada.isValid());
        Empresa.PastaISS = lote.path() + QLatin1Char('/');
        arquivos.clear();
        TfrmNfse::EscolherArquivo = [this](QWidget *, const QString &titulo, const QString &filtro) {
            titulos << titulo + QLatin1Char('|') + filtro;
            const QString a = arquivos.isEmpty() ? QString() : arquivos.takeFirst();
            return a;
        };
        TfrmNfse::EscolherPasta = [this](QWidget *, const QString &titulo) {
            titulos << titulo;
            return pastaEscolhida;
        };
    }
    void TearDown() override
    {
        TfrmNfse::EscolherArquivo = nullptr;
        TfrmNfse::EscolherPasta = nullptr;
        Fixture::TearDown();
    }
    TfrmNfse *Abrir()
    {
        MDI.CriaForm<TfrmNfse>();
        Processar();
        return MDI.FormCriado<TfrmNfse>();
    }
    QString Arquivo(const QString &nome, const QStringList &linhas)
    {
        const QString caminho = entrada.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linhas.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        return caminho;
    }
    template <class T> T *W(QWidget *tela, const char *nome)
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    void Clicar(QWidget *tela, const char *nome)
    {
        W<QPushButton>(tela, nome)->click();
        Processar();
    }
    QString Rotulo(QWidget *tela, const char *nome) { return W<QLabel>(tela, nome)->text(); }

    QTemporaryDir lote;
    QTemporaryDir entrada;
    QStringList arquivos;
    QStringList titulos;
    QString pastaEscolhida;
};

TEST_F(FrmNfseTest, OpensOnTheBatchTabWithTheCompanyFolder)
{
    TfrmNfse *f = Abrir();
    ASSERT_TRUE(f);
    EXPECT_EQ(QStringLiteral("NFSe"), f->windowTitle());
    auto *abas = W<QTabWidget>(f, "PageControl1");
    EXPECT_EQ(W<QWidget>(f, "tsGravar"), abas->currentWidget());
    EXPECT_EQ(lote.path() + QLatin1Char('/'), W<QLineEdit>(f, "edtPastaLote")->text());
    EXPECT_EQ(QStringLiteral("Aguardando"), Rotulo(f, "labelProgresso"));
    for (const char *l : {"lAtual", "lImportada", "lGravados", "lConciliada", "lPendente"}) {
        EXPECT_EQ(QStringLiteral("0000"), Rotulo(f, l)) << l;
    }
    EXPECT_FALSE(W<QPushButton>(f, "BitBtn1")->isVisibleTo(f));
    EXPECT_EQ(U("Obter código RPS"), abas->tabText(0));
    EXPECT_EQ(QStringLiteral("Gravar Arquivo de RPS em lote"), abas->tabText(1));
    EXPECT_EQ(QStringLiteral("Conciliar NFSe's"), abas->tabText(2));

    // The folder chooser: a trailing separator added; nothing chosen empties the edit.
    pastaEscolhida = entrada.path();
    Clicar(f, "btnPastaLote");
    EXPECT_EQ(entrada.path() + QLatin1Char('/'), W<QLineEdit>(f, "edtPastaLote")->text());
    EXPECT_EQ(QStringLiteral("Selecione pasta de destino do Lote."), titulos.last());
    pastaEscolhida.clear();
    Clicar(f, "btnPastaLote");
    EXPECT_TRUE(W<QLineEdit>(f, "edtPastaLote")->text().isEmpty());
    Clicar(f, "btnGravar");
    EXPECT_EQ(QStringLiteral("Selecione uma pasta"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("NFSe"), presenter->shown.last().caption);
}

TEST_F(FrmNfseTest, ImportBatchAndReconcile)
{
    Rps(1001, 1010);
    TfrmNfse *f = Abrir();
    ASSERT_TRUE(f);
    auto *abas = W<QTabWidget>(f, "PageControl1");

    // Nothing chosen: the message and no import.
    abas->setCurrentWidget(W<QWidget>(f, "tsObter"));
    Processar();
    EXPECT_EQ(QStringLiteral("0010"), Rotulo(f, "lAtual"));
    Clicar(f, "btnObter");
    EXPECT_EQ(QStringLiteral("Selecione um arquivo"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("0000"), Rotulo(f, "lImportada"));
    EXPECT_EQ(QStringLiteral("10"), Texto(QStringLiteral("SELECT COUNT(*) FROM rps")));

    // 50 new numbers over the 10 free ones.
    QStringList linhas{QStringLiteral("H|1.0|PROT0001|2026-03-01|1|50")};
    for (int n = 1; n <= 50; ++n) {
        linhas << QStringLiteral("R|%1|CODE%2").arg(n).arg(n, 4, 10, QLatin1Char('0'));
    }
    arquivos << Arquivo(QStringLiteral("aut.txt"), linhas);
    Clicar(f, "btnArquivoRps");
    EXPECT_EQ(U("Arquivo de autorizações de RPS|Autorização|*.txt"), titulos.last());
    Clicar(f, "btnObter");
    EXPECT_EQ(QStringLiteral("0010"), Rotulo(f, "lAtual"));
    EXPECT_EQ(QStringLiteral("0050"), Rotulo(f, "lImportada"));
    EXPECT_EQ(QStringLiteral("60"), Texto(QStringLiteral("SELECT COUNT(*) FROM rps WHERE disponivel = 'S'")));
    EXPECT_GT(W<QProgressBar>(f, "pbPrograsso")->maximum(), 0);

    // Seven items numbered through the hidden button, then one batch of 7 and an empty run.
    Documento(1, QStringLiteral("S"), QStringLiteral("2026-03-05"), 4);
    Documento(2, QStringLiteral("S"), QStringLiteral("2026-03-06"), 3);
    Clicar(f, "BitBtn1");
    EXPECT_EQ(QStringLiteral("7"), Texto(QStringLiteral("SELECT COUNT(numRps) FROM servicos_itens")));
    abas->setCurrentWidget(W<QWidget>(f, "tsGravar"));
    Processar();
    Clicar(f, "btnGravar");
    EXPECT_EQ(QStringLiteral("0007"), Rotulo(f, "lGravados"));
    EXPECT_EQ(1, QDir(lote.path()).entryList(QDir::Files).size());
    EXPECT_EQ(QStringLiteral("EE"),
              Texto(QStringLiteral("SELECT GROUP_CONCAT(statusRps ORDER BY idServico SEPARATOR '') FROM servicos")));
    Clicar(f, "btnGravar");
    EXPECT_EQ(QStringLiteral("0000"), Rotulo(f, "lGravados"));
    EXPECT_EQ(QStringLiteral("Sem NFEs pendentes."), Rotulo(f, "labelProgresso"));

    // The return of document 1's four RPS; a cancelled item of document 2 is never pending.
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos_itens SET cancelado = 'S' WHERE idServico = 2 AND "
                                         "idItem = 3"));
    abas->setCurrentWidget(W<QWidget>(f, "tsConciliar"));
    Processar();
    EXPECT_EQ(QStringLiteral("0006"), Rotulo(f, "lPendente"));
    Clicar(f, "btnConciliar");
    EXPECT_EQ(QStringLiteral("Selecione um arquivo"), presenter->lastText());
    const QString primeiro = Texto(QStringLiteral("SELECT MIN(numRps) FROM servicos_itens WHERE idServico = 1"));
    QStringList ret{QStringLiteral("R|1.0|501|4")};
    for (int i = 0; i < 4; ++i) {
        ret << LinhaRetorno(501 + i, primeiro.toInt() + i);
    }
    arquivos << Arquivo(QStringLiteral("ret.txt"), ret);
    Clicar(f, "btnArquivoNfse");
    EXPECT_EQ(QStringLiteral("Arquivo de retorno de NFSe|retorno|*.txt"), titulos.last());
    Clicar(f, "btnConciliar");
    EXPECT_EQ(QStringLiteral("0004"), Rotulo(f, "lConciliada"));
    EXPECT_EQ(QStringLiteral("0002"), Rotulo(f, "lPendente"));
}

TEST_F(FrmNfseTest, TheMenuEntryOpensTheWindow)
{
    auto *barra = new TMainMenuEx(janela.get());
    janela->setMenuBar(barra);
    auto *botoes = new TCategoryButtonsEx(janela.get());
    TMenuPrincipal m(janela.get(), barra, botoes);
    m.Conexao = dm->ZConnection;
    m.Direitos = [](const QString &) { return true; };
    m.Montar();
    RegistrarTelas(m);
    m.AplicarDireitos();
    TMenuItemEx *item = m.Item(QStringLiteral("ArquivosdeServicos1"));
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    Processar();
    ASSERT_TRUE(MDI.FormCriado<TfrmNfse>());
    MDI.FormCriado<TfrmNfse>()->Fechar();
    Processar();
    TfrmPermissoes::SetMenuPrincipal(nullptr);
    TUserControl::LimparCatalogoExtras();
}

} // namespace

} // namespace Teste_uFrmNfse
