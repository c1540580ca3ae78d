// The CF-e extract in the page layout: the reference coupon and its cancellation written to PDF,
// their text read back with pdftotext in order, the QR code read back from the rendered page;
// the drivers' dispatch by the receipt printer's maker index, with the settings' printer,
// preview switch and software house handed to the page printer, and its failure shown.
#include "ConexaoTeste.h"
#include "ConfiguracoesTeste.h"
#include "CuponsTeste.h"
#include "DispositivosFalsos.h"
#include "SatTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConfig.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/CFe.h"
#include "devices/UMiniImpressora.h"
#include "devices/USat.h"
#include "devices/ui/UExtratoCFePagina.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UExtratoCFePagina {

namespace {

QString UExtratoCFePaginaTeste_Texto(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        return QStringLiteral("<pdftotext falhou>");
    }
    // Line breaks of wrapped lines read as blanks.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("\\s+")),
                                                                 QStringLiteral(" "));
}

QString UExtratoCFePaginaTeste_QR(const QImage &pagina)
{
    const QImage cinza = pagina.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result r = ZXing::ReadBarcode(
        ZXing::ImageView(cinza.constBits(), cinza.width(), cinza.height(), ZXing::ImageFormat::Lum,
                         int(cinza.bytesPerLine())),
        hints);
    return r.isValid() ? QString::fromStdString(r.text()) : QStringLiteral("<sem QR>");
}

class SatPagina : public SatTeste
{
public:
    explicit SatPagina(TCriacao c) : SatTeste(c) {}
    static std::shared_ptr<SatPagina> Criar() { return std::static_pointer_cast<SatPagina>(ObterInstancia<SatPagina>()); }
    using TSat::ImprimirExtrato;
};

} // namespace

class ExtratoCFePaginaTest : public ::testing::Test
{
protected:
    QTemporaryDir pasta;
};

TEST_F(ExtratoCFePaginaTest, TheReferenceCouponsPageGivesItsTextsAndQRCode)
{
    TCFe venda;
    venda.SetXMLString(QString::fromUtf8(CuponsTeste::CupomAutorizado));
    TCFeCanc cancelamento;
    cancelamento.SetXMLString(QString::fromUtf8(CuponsTeste::CupomCancelamento));
    struct Case
    {
        const char *nome;
        const TCFe *venda;
        const TCFeCanc *cancelamento;
        std::vector<const char *> textos; // in the order they print
        const char *qr;
    };
    const Case cases[] = {
        {"venda", &venda, nullptr,
         {"AMIGO FIEL", "PET SHOP AMIGO FIEL LTDA", "AV PAULISTA, 1000, LOJA 2, BELA VISTA, SAO PAULO, 01310100",
          "CNPJ: 14200166000166 IE: 111111111111",
          "=TESTE=", // letter-spaced: the text reader joins its letters "Extrato No. 000123",
          "CUPOM FISCAL ELETRÔNICO - SAT", "CPF do Consumidor: 14808815893", "Nome: Maria & Filhos",
          "# COD DESC QTD UN VL UN R$ (VL TR R$)* VL ITEM R$",
          "001 1001 RAÇÃO PREMIUM CÃES 3KG 2.0000 UN X 45,90 (19,61) 91,80",
          "002 2002 SHAMPOO 1.5000 FR X 12,345 (0,00) 18,52", "TOTAL R$ 106,52", "Meio de pagamento 01: R$ 60,00",
          "Meio de pagamento 03: R$ 50,00", "Troco R$ 3,48", "Pedido #55",
          "*Valor aproximado dos tributos deste cupom R$ 22,06 (Lei Fed. 12.741/2012)", "SAT No. 900004019",
          "03/06/2024 - 14:30:15", "3524 0614 2001 6600 0166 5990 0004 0190 0012 3456 7891", "Kelmora Sistemas",
          "www.kelmora.com.br"},
         "35240614200166000166599000040190001234567891|20240603143015|106.52|14808815893|Q1JDb2RlQXNzaW5hdHVyYQ=="},
        {"cancelamento", nullptr, &cancelamento,
         {"PET SHOP AMIGO FIEL LTDA", "Extrato No. 000124", "CUPOM FISCAL ELETRÔNICO - SAT CANCELAMENTO",
          "DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO", "CPF do Consumidor: 14808815893", "TOTAL R$ 106,52",
          "03/06/2024 - 14:30:15", "3524 0614 2001 6600 0166 5990 0004 0190 0012 3456 7891",
          "DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO", "03/06/2024 - 14:45:00",
          "3524 0614 2001 6600 0166 5990 0004 0190 0012 4456 7893", "Kelmora Sistemas", "www.kelmora.com.br"},
         "35240614200166000166599000040190001244567893|20240603144500|106.52|14808815893|UVJDYW5j"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TExtratoPagina e;
        e.Venda = c.venda;
        e.Cancelamento = c.cancelamento;
        e.Sistema = QStringLiteral("Kelmora Sistemas");
        e.Site = QStringLiteral("www.kelmora.com.br");
        const TExtratoCFePagina pagina(e);
        EXPECT_NEAR(72.76, pagina.LarguraMm(), 0.01);
        const QString pdf = pasta.filePath(QLatin1String(c.nome) + QStringLiteral(".pdf"));
        ASSERT_NO_THROW(pagina.ExportPDF(pdf));
        const QString texto = UExtratoCFePaginaTeste_Texto(pdf);
        qsizetype de = 0;
        for (const char *esperado : c.textos) {
            const qsizetype em = texto.indexOf(QString::fromUtf8(esperado), de);
            EXPECT_GE(em, 0) << esperado << "\nin: " << texto.toStdString();
            de = em < 0 ? de : em;
        }
        EXPECT_EQ(QLatin1String(c.qr), UExtratoCFePaginaTeste_QR(pagina.Imagem(12)));
    }
}

TEST_F(ExtratoCFePaginaTest, APageThatCannotBeWrittenRaises)
{
    TCFe venda;
    venda.SetXMLString(QString::fromUtf8(CuponsTeste::CupomAutorizado));
    TExtratoPagina e;
    e.Venda = &venda;
    EXPECT_THROW(TExtratoCFePagina(e).ExportPDF(pasta.filePath(QStringLiteral("nao/existe/x.pdf"))), Exception);
}

class ExtratoCFePaginaDespachoTest : public ConexaoFixture
{
protected:
    void prepare() override { TestDb::EmptyConfigTable(); }
    void SetUp() override
    {
        ConexaoFixture::SetUp();
        TSat::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        sat = SatPagina::Criar();
        cupom = config.Arquivo(QStringLiteral("cupom.xml"));
        cancelado = config.Arquivo(QStringLiteral("cancelado.xml"));
        QFile f(cupom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CuponsTeste::CupomAutorizado);
        QFile g(cancelado);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(CuponsTeste::CupomCancelamento);
        InstalarExtratoCFePagina();
        TExtratoCFePagina::Saida = [this](const TExtratoCFePagina &p) {
            if (falhar) {
                throw Exception(QStringLiteral("sem papel"));
            }
            Paginas.push_back(p.Linhas());
            Extratos.push_back(p.Extrato());
        };
    }
    void TearDown() override
    {
        TExtratoCFePagina::Saida = nullptr;
        SetImpressaoExtratoPagina(nullptr);
        sat.reset();
        TSat::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        ConexaoFixture::TearDown();
    }
    ConfigSAT::TSatConfig &satConfig() { return *TConfigSATBlo::GetInstance(conexao.get())->Sat(); }

    TConfigTeste config;
    std::shared_ptr<SatPagina> sat;
    QString cupom, cancelado;
    bool falhar = false;
    std::vector<std::vector<TLinhaExtrato>> Paginas;
    std::vector<TExtratoPagina> Extratos;
};

TEST_F(ExtratoCFePaginaDespachoTest, ThePrintSystemsMakersTakeThePageLayout)
{
    REQUIRE_TEST_DB();
    satConfig().SetNomeSoftwareHouse(QStringLiteral("Kelmora Sistemas"));
    satConfig().SetSiteSoftwareHouse(QStringLiteral("www.kelmora.com.br"));
    config.Mini()->SetImpressora(QStringLiteral("Balcao"));
    TConfigIni::GetInstance()->SetPreVisualizarCFeNFCe(true);
    struct Case
    {
        TImpressoras fabricante;
        bool cancelamento;
        bool pagina;
    };
    const Case cases[] = {{TImpressoras::impSpooler, false, true},       {TImpressoras::impElginSpooler, true, true},
                          {TImpressoras::impNenhuma, false, false},      {TImpressoras::impDarumaDLL, false, false},
                          {TImpressoras(9), false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.fabricante));
        Paginas.clear();
        Extratos.clear();
        config.Mini()->SetFabricante(int(c.fabricante));
        ScriptedPresenter &respostas = ScriptedPresenter::Install();
        sat->ImprimirExtrato(c.cancelamento ? cancelado : cupom, c.cancelamento, QStringLiteral("SAT"));
        EXPECT_TRUE(respostas.shown.isEmpty());
        ASSERT_EQ(c.pagina ? 1u : 0u, Paginas.size());
        if (!c.pagina) {
            continue;
        }
        const TExtratoPagina &e = Extratos.front();
        EXPECT_EQ(QStringLiteral("Balcao"), e.Impressora);
        EXPECT_TRUE(e.Preview);
        EXPECT_EQ(275, e.LarguraBobina);
        EXPECT_EQ(QStringLiteral("Kelmora Sistemas"), e.Sistema);
        EXPECT_EQ(QStringLiteral("www.kelmora.com.br"), e.Site);
        const std::vector<TLinhaExtrato> &linhas = Paginas.front();
        ASSERT_FALSE(linhas.empty());
        const QString titulo = c.cancelamento ? QStringLiteral("CUPOM FISCAL ELETRÔNICO - SAT CANCELAMENTO")
                                              : QStringLiteral("CUPOM FISCAL ELETRÔNICO - SAT");
        EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [&](const TLinhaExtrato &l) { return l.Texto == titulo; }));
        EXPECT_EQ(QStringLiteral("www.kelmora.com.br"), linhas.back().Texto);
    }
}

TEST_F(ExtratoCFePaginaDespachoTest, AReceiptMakerKeepsTheReceiptLayout)
{
    REQUIRE_TEST_DB();
    TImpressoraRede rede(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
    config.Mini()->SetFabricante(int(TImpressoras::impEpsonPOS));
    config.Mini()->SetPorta(rede.Endereco());
    ScriptedPresenter &respostas = ScriptedPresenter::Install();
    sat->ImprimirExtrato(cupom, false, QStringLiteral("SAT"));
    EXPECT_TRUE(rede.Encerrar(1).contains("Extrato No. 000123"));
    EXPECT_TRUE(respostas.shown.isEmpty());
    EXPECT_TRUE(Paginas.empty());
}

TEST_F(ExtratoCFePaginaDespachoTest, APageFailureIsShownNeverRaised)
{
    REQUIRE_TEST_DB();
    satConfig();
    config.Mini()->SetFabricante(int(TImpressoras::impSpooler));
    struct Case
    {
        bool semImpressao; // no page printer installed
        bool cancelamento;
        const char *legenda, *mensagem;
    };
    const Case cases[] = {{false, false, "MFe", "Erro ao imprimir CFe, por favor verifique a impressora"},
                          {false, true, "MFe", "Erro ao imprimir cancelamento, por favor verifique a impressora"},
                          {true, false, "SAT", "Erro ao imprimir CFe, por favor verifique a impressora"}};
    falhar = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mensagem);
        if (c.semImpressao) {
            SetImpressaoExtratoPagina(nullptr);
        }
        ScriptedPresenter &respostas = ScriptedPresenter::Install();
        EXPECT_NO_THROW(sat->ImprimirExtrato(c.cancelamento ? cancelado : cupom, c.cancelamento, QLatin1String(c.legenda)));
        ASSERT_EQ(1, respostas.shown.size());
        EXPECT_EQ(QString::fromUtf8(c.mensagem), respostas.shown.first().text);
        EXPECT_EQ(c.cancelamento ? QStringLiteral("SAT") : QLatin1String(c.legenda), respostas.shown.first().caption);
    }
}

} // namespace Teste_UExtratoCFePagina
