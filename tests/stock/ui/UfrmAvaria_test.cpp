// The losses window under offscreen against the stock suite's schema: rows through the item
// dialog in its loss kind (value, quantity and motive rules), the loss movement with its items
// and totals, a motive longer than the column cut to it, and the "AVARIA" packing list with each
// motive read back from its PDF with pdftotext.
#include "MovimentoTeste.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "fiscal/ui/UrptRomaneio.h"
#include "stock/ui/UfrmAjusteItem.h"
#include "stock/ui/UfrmAvaria.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <deque>

namespace Teste_UfrmAvaria {

using namespace MovimentoTeste;

namespace {

struct Passo
{
    qint64 produto;
    const char *qtde;
    QString motivo;
};

class AvariaTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        TfrmAjusteItem::Executar = [this](TfrmAjusteItem &d) {
            if (passos.empty()) {
                return int(QDialog::Rejected);
            }
            const Passo p = passos.front();
            passos.pop_front();
            dialogos->produtos = {p.produto};
            d.btnProduto->click();
            d.edtQuantidade->setText(QString::fromLatin1(p.qtde));
            d.memMotivo->setPlainText(p.motivo);
            d.BtnOk->click();
            vistos << (d.isVisible() || d.result() != QDialog::Accepted ? presenter->lastText() : QString());
            return d.result();
        };
    }
    void TearDown() override
    {
        TfrmAjusteItem::Executar = nullptr;
        SetReportPreviewHook(nullptr);
        Fixture::TearDown();
    }
    TfrmAvaria *Abrir()
    {
        MDI.CriaForm<TfrmAvaria>();
        return MDI.FormCriado<TfrmAvaria>();
    }
    void Adicionar(TfrmAvaria *a, const Passo &p)
    {
        passos.push_back(p);
        QTest::mouseClick(a->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    }
    void Salvar(TfrmAvaria *a)
    {
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        QTest::mouseClick(a->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
        Processar();
    }
    static QString Texto(const QString &arquivo)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed";
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    std::deque<Passo> passos;
    QStringList vistos;
};

} // namespace

TEST_F(AvariaTest, LossesAreValuedAndWritten)
{
    TfrmAvaria *a = Abrir();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Perdas e Danos"));
    EXPECT_EQ(a->edtOperador->text(), QStringLiteral("[1] MARIA SOUZA"));
    const QString longo = QString(480, QLatin1Char('x')) + QStringLiteral(" embalagem rasgada no transporte");
    struct Case
    {
        Passo passo;
        const char *recusa;
    };
    const Case cases[] = {
        {{120, "0", QStringLiteral("quebrou")}, "A quantidade atual deve ser maior a ZERO."},
        {{120, "2", QString()}, "Digite o Motivo da Perda ou Dano."},
        {{120, "2", QStringLiteral("  ")}, "Digite o Motivo da Perda ou Dano."},
        {{120, "2", QStringLiteral("quebrou na entrega")}, ""},
        {{101, "1,5", QStringLiteral("vencido")}, ""},
        {{120, "10", longo}, ""}, // more than the recorded stock: accepted
    };
    for (const Case &c : cases) {
        const qsizetype antes = a->Linhas.size();
        Adicionar(a, c.passo);
        EXPECT_EQ(vistos.last(), QString::fromUtf8(c.recusa)) << c.passo.qtde;
        EXPECT_EQ(a->Linhas.size(), antes + (*c.recusa ? 0 : 1));
    }
    ASSERT_EQ(a->Linhas.size(), 3);
    // No acquisition value: the purchase price; with one, the acquisition value.
    EXPECT_EQ(a->Linhas[0].ValUn, Currency(9));
    EXPECT_EQ(a->Linhas[1].ValUn, Currency(28));
    EXPECT_EQ(a->Linhas[2].Motivo.size(), 500);
    const Currency antes120 = Local(120, 1);
    Salvar(a);
    EXPECT_EQ(Mensagens(), QStringList{"Deseja aplicar os ajustes?"});
    EXPECT_EQ(Novos(), QStringList{"AVA|S|E"});
    EXPECT_EQ(
        Linhas(QStringLiteral("SELECT i.idItem, i.idProduto, i.qtde, i.valUn, i.subTotal, i.idEstoque, "
                              "LENGTH(i.infAdicionais) FROM itens i WHERE i.idMovimentacao > %1 ORDER BY i.idItem")
                   .arg(ultimoAntes)),
        (QStringList{"1|120|2.000|9.0000|18.00|1|18", "2|101|1.500|28.0000|42.00|1|7",
                     "3|120|10.000|9.0000|90.00|1|500"}));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT totalBruto, totalLiquido, infAdFisco, COUNT(idNatOp) FROM movimentacao "
                                    "WHERE idMovimentacao > %1 GROUP BY idMovimentacao")
                         .arg(ultimoAntes)),
              QStringList{"150.00|150.00|Operador [1] Maria Souza|0"});
    EXPECT_EQ(Local(120, 1), antes120 - Currency(12));
    ASSERT_EQ(romaneios.size(), 1);
    EXPECT_EQ(romaneios[0].second, QStringLiteral("S"));
    EXPECT_FALSE(MDI.FindForm(QStringLiteral("TfrmAvaria")));
}

TEST_F(AvariaTest, PackingListWithMotives)
{
    QString pdf;
    bool retrato = false;
    SetReportPreviewHook([&](TReport &r, QWidget *, bool modal) {
        EXPECT_TRUE(modal);
        retrato = !r.Paisagem;
        pdf = home->filePath(QStringLiteral("romaneio.pdf"));
        r.ExportPDF(pdf);
    });
    SetImprimirRomaneio([this](qint64 id, const QString &modo) {
        romaneios << qMakePair(id, modo);
        ImprimirRomaneioMovimentacao(id, modo, nullptr);
    });
    TfrmAvaria *a = Abrir();
    ASSERT_NE(a, nullptr);
    Adicionar(a, {120, "2", QStringLiteral("quebrou na entrega")});
    Adicionar(a, {120, "1", QStringLiteral("mordido pelo gato")});
    ASSERT_EQ(a->Linhas.size(), 2);
    Salvar(a);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(retrato);
    const QString texto = Texto(pdf).simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("AVARIA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("SHAMPOO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Motivo: quebrou na entrega")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Motivo: mordido pelo gato")));
    EXPECT_LT(texto.indexOf(QStringLiteral("quebrou")), texto.indexOf(QStringLiteral("mordido")));
    // A loss has no fiscal columns.
    EXPECT_FALSE(texto.contains(QStringLiteral("Val. ICMS")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Lucro")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Chave de Acesso")));

    // A movement that does not exist.
    presenter->shown.clear();
    pdf.clear();
    ImprimirRomaneioMovimentacao(987654321, QStringLiteral("S"), nullptr);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
    EXPECT_TRUE(pdf.isEmpty());
}

} // namespace Teste_UfrmAvaria
