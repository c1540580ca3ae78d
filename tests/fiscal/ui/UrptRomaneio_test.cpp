// The packing list under offscreen against the stock suite's schema: a purchase note printed for
// its movement as the note list does (header, items with money and three-decimal unit values,
// item count, total, landscape), an exit chosen through the menu's movement choice, a transfer
// in portrait without the fiscal fields, the titles by kind, and a movement that does not exist.
#include "../../stock/MovimentoTeste.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "fiscal/ui/UrptRomaneio.h"

#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

namespace Teste_UrptRomaneio {

using namespace MovimentoTeste;

namespace {

class RomaneioTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        SetReportPreviewHook([this](TReport &r, QWidget *, bool modal) {
            EXPECT_TRUE(modal);
            paisagem = r.Paisagem;
            pdf = home->filePath(QStringLiteral("romaneio%1.pdf").arg(++previas));
            r.ExportPDF(pdf);
        });
        nota = ultimoAntes + 1;
        saida = ultimoAntes + 2;
        transf = ultimoAntes + 3;
        Segunda(
            QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, dtMovimentacao, "
                           "dtEmissao, numNF, especie, idPessoa, nomePessoa, cidade, uf, chaveNFe, bcICMS, valFrete, "
                           "totalLiquido) VALUES "
                           "(%1, 'E', 'E', 'NFe', '2026-02-03', '2026-02-01', 4512, 'NFE', 7, 'DISTRIBUIDORA SUL', "
                           "'CURITIBA', 'PR', '41260211222333000181550010000045121000045128', 1234.5, 17.25, 1290.37), "
                           "(%2, 'E', 'S', 'NFe', '2026-02-04', '2026-02-04', 88, 'NFE', 9, 'CLINICA BOA VISTA', "
                           "'SANTOS', 'SP', NULL, 0, 0, 36), "
                           "(%3, 'M', 'S', 'TRA', '2026-02-05', '2026-02-05', NULL, NULL, 12, 'PET FILIAL LTDA', "
                           "'NITEROI', 'RJ', NULL, 0, 0, 50)")
                .arg(nota)
                .arg(saida)
                .arg(transf));
        Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, vICMS, valDesconto, "
                               "valUn, subTotal, idEstoque, cancelado) VALUES "
                               "(%1, 1, 101, 10, 54, 0, 30.125, 301.25, 1, 'N'), "
                               "(%1, 2, 120, 2.5, 8.1, 1.5, 9, 21, 1, 'N'), "
                               "(%1, 3, 42, 96, 172.8, 0, 10, 960, 1, 'N'), "
                               "(%2, 1, 120, 2, 0, 0, 18, 36, 1, 'N'), "
                               "(%3, 1, 101, 1, 0, 0, 50, 50, 1, 'N')")
                    .arg(nota)
                    .arg(saida)
                    .arg(transf));
    }
    void TearDown() override
    {
        SetReportPreviewHook(nullptr);
        TrptRomaneio::ExecutarBusca = nullptr;
        Fixture::TearDown();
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
    // The words of the first line holding `contem`, spaces collapsed.
    static QString Linha(const QString &texto, const QString &contem)
    {
        for (const QString &l : texto.split(QLatin1Char('\n'))) {
            if (l.contains(contem)) {
                return l.simplified();
            }
        }
        return QString();
    }

    QString pdf;
    int previas = 0;
    bool paisagem = false;
    qint64 nota = 0, saida = 0, transf = 0;
};

TEST_F(RomaneioTest, ANoteFromTheListPrintsItsHeaderItemsCountAndTotal)
{
    REQUIRE_TEST_DB();
    ImprimirRomaneioMovimentacao(nota, QStringLiteral("E"), nullptr);
    ASSERT_FALSE(pdf.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_TRUE(paisagem);
    const QString t = Texto(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("ROMANEIO de ENTRADA"))) << t.toStdString();
    EXPECT_TRUE(
        Linha(t, QStringLiteral("Fornecedor:")).contains(QStringLiteral("Fornecedor: 00007 - DISTRIBUIDORA SUL")))
        << t.toStdString();
    EXPECT_TRUE(Linha(t, QStringLiteral("Chave de Acesso:"))
                    .contains(QStringLiteral("41260211222333000181550010000045121000045128")));
    const QString numero = Linha(t, QStringLiteral("Número:"));
    EXPECT_TRUE(numero.contains(QStringLiteral("Número: 4512"))) << numero.toStdString();
    EXPECT_TRUE(numero.contains(QStringLiteral("Especie: NFE")));
    EXPECT_TRUE(numero.contains(QStringLiteral("Base Cal.: R$1.234,50")));
    EXPECT_TRUE(numero.contains(QStringLiteral("Frete: R$17,25")));
    const QString datas = Linha(t, QStringLiteral("Dt. Emissão:"));
    EXPECT_TRUE(datas.contains(QStringLiteral("Dt. Emissão: 01/02/2026")));
    EXPECT_TRUE(datas.contains(QStringLiteral("Dt. Movimentação: 03/02/2026")));
    for (const char *cab :
         {"Produto", "Unid.", "Qtde.", "Val. ICMS", "Val. Desc.", "Val. UN", "Sub. Total", "Lucro %", "Preço Atual"}) {
        EXPECT_TRUE(t.contains(QString::fromUtf8(cab))) << cab;
    }
    EXPECT_EQ(Linha(t, QStringLiteral("RACAO PREMIUM")),
              QStringLiteral("00000101 - RACAO PREMIUM KG 10,000 R$54,00 R$0,00 R$30,125 R$301,25 0,00 R$50,000"));
    EXPECT_EQ(Linha(t, QStringLiteral("SHAMPOO")),
              QStringLiteral("00000120 - SHAMPOO UN 2,500 R$8,10 R$1,50 R$9,000 R$21,00 0,00 R$18,000"));
    EXPECT_EQ(Linha(t, QStringLiteral("AREIA")),
              QStringLiteral("00000042 - AREIA SANITARIA UN 96,000 R$172,80 R$0,00 R$10,000 R$960,00 0,00 R$20,000"));
    EXPECT_LT(t.indexOf(QStringLiteral("RACAO")), t.indexOf(QStringLiteral("SHAMPOO")));
    EXPECT_LT(t.indexOf(QStringLiteral("SHAMPOO")), t.indexOf(QStringLiteral("AREIA")));
    // Item rows, not quantities.
    EXPECT_EQ(Linha(t, QStringLiteral("Total:")), QStringLiteral("Total: 3"));
    EXPECT_EQ(Linha(t, QStringLiteral("Valor Total:")), QStringLiteral("Valor Total: R$1.290,37"));
    EXPECT_FALSE(t.contains(QStringLiteral("Motivo:")));
}

TEST_F(RomaneioTest, AnExitChosenFromTheMenuAndATransferInPortrait)
{
    REQUIRE_TEST_DB();
    MDI.CriaForm<TrptRomaneio>();
    auto *rpt = MDI.FormCriado<TrptRomaneio>();
    ASSERT_NE(rpt, nullptr);
    QPointer<TrptRomaneio> vivo(rpt);
    // Nothing chosen yet.
    rpt->BtnPrint->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione uma nota fiscal de Entrada"));
    EXPECT_TRUE(pdf.isEmpty());
    TrptRomaneio::ExecutarBusca = [&](TlstAuxiliar &busca) {
        busca.edtConsulta->setText(QStringLiteral("BOA VISTA"));
        busca.Pesquisar(false);
        TDataSet &q = *busca.zrqAuxiliar;
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.FieldByName(QStringLiteral("ID"))->AsInt64() == saida) {
                return int(QDialog::Accepted);
            }
        }
        return int(QDialog::Rejected);
    };
    rpt->Button1->click();
    EXPECT_EQ(rpt->ID(), QString::number(saida));
    EXPECT_EQ(rpt->Modo(), QStringLiteral("Saída"));
    EXPECT_EQ(rpt->edtNotaFiscal->text(), QStringLiteral("CLINICA BOA VISTA NF: 88"));
    rpt->BtnPrint->click();
    ASSERT_FALSE(pdf.isEmpty()) << presenter->lastText().toStdString();
    const QString t = Texto(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("ROMANEIO de SAÍDA"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Destinatário: 00009 - CLINICA BOA VISTA")));
    EXPECT_FALSE(t.contains(QStringLiteral("Fornecedor:")));
    Processar();
    EXPECT_TRUE(vivo.isNull()); // the window closes after its preview

    pdf.clear();
    ImprimirRomaneioMovimentacao(transf, QStringLiteral("S"), nullptr);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_FALSE(paisagem);
    const QString tr = Texto(pdf);
    EXPECT_TRUE(tr.contains(QStringLiteral("SAÍDA de TRANSFERENCIA"))) << tr.toStdString();
    EXPECT_TRUE(tr.contains(QStringLiteral("00000101 - RACAO PREMIUM")));
    for (const char *fiscal : {"Chave de Acesso", "Base Cal.", "Val. ICMS", "Lucro", "Preço Atual"}) {
        EXPECT_FALSE(tr.contains(QString::fromUtf8(fiscal))) << fiscal;
    }
    EXPECT_EQ(Linha(tr, QStringLiteral("Valor Total:")), QStringLiteral("Valor Total: R$50,00"));

    presenter->shown.clear();
    pdf.clear();
    ImprimirRomaneioMovimentacao(987654321, QStringLiteral("E"), nullptr);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
    EXPECT_TRUE(pdf.isEmpty());
}

TEST(Romaneio, TitlesByKindAndMode)
{
    struct Case
    {
        const char *tpNota, *modo, *titulo;
    };
    const Case cases[] = {
        {"AJU", "ENTRADA", "ENTRADA de AJUSTE"},
        {"AJU", "SAÍDA", "SAÍDA de AJUSTE"},
        {"AVA", "SAÍDA", "AVARIA"},
        {"TRA", "Entrada", "ENTRADA de TRANSFERENCIA"},
        {"NFe", "Saída", "ROMANEIO de SAÍDA"},
        {"CMP", "ENTRADA", "ROMANEIO de ENTRADA"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TrptRomaneio::Titulo(QLatin1String(c.tpNota), QString::fromUtf8(c.modo)), QString::fromUtf8(c.titulo))
            << c.tpNota;
    }
}

} // namespace

} // namespace Teste_UrptRomaneio
