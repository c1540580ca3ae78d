// The printed forms read back from their PDF with pdftotext, the NFC-e form's ESC/POS bytes on
// a pseudo-terminal, and the emitter's choice of form by receipt-printer maker.
#include "../../devices/DispositivosFalsos.h"
#include "EmissorTeste.h"
#include "MiniImpressoraGravadora.h"
#include "core/Exception.h"
#include "fiscal/UDANFE.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

namespace Teste_UDANFE {

namespace {

QString TextoPDF(const QByteArray &pdf)
{
    QTemporaryDir d;
    const QString arquivo = d.filePath(QStringLiteral("danfe.pdf"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        return {};
    }
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TNotaNFe Autorizada(int modelo)
{
    TNotaNFe n = NotaTeste::Nota(modelo);
    n.Protocolo = NotaTeste::Protocolo(n.Chave());
    return n;
}

TEST(UDANFE, TheFormsCarryKeyItemsTotalsAndProtocol)
{
    struct Case
    {
        int modelo;
        TDestinoDANFE::TForma forma;
        bool cancelado;
        QStringList esperados;
    };
    const Case cases[] = {
        {55,
         TDestinoDANFE::TForma::A4,
         false,
         {QStringLiteral("DANFE"), QStringLiteral("RAÇÃO CÃES 15KG"), QStringLiteral("Shampoo & Condicionador"),
          QStringLiteral("399,80"), QStringLiteral("437,30"), QStringLiteral("135240000012345"),
          QStringLiteral("PET SHOP AMIGO FIEL LTDA"), QStringLiteral("11.222.333/0001-81")}},
        {55, TDestinoDANFE::TForma::A4, true, {QStringLiteral("CANCELADA")}},
        {65,
         TDestinoDANFE::TForma::NFCe80mm,
         false,
         {QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor"), QStringLiteral("RAÇÃO CÃES 15KG"),
          QStringLiteral("Valor a Pagar R$"), QStringLiteral("437,30"), QStringLiteral("135240000012345"),
          QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")}},
        {65, TDestinoDANFE::TForma::NFCe80mm, true, {QStringLiteral("NFC-e CANCELADA")}},
    };
    for (const Case &c : cases) {
        const TNotaNFe nota = Autorizada(c.modelo);
        const QString texto = TextoPDF(GerarPDFDANFE(TDocumentoDANFE{&nota, nullptr, c.cancelado}, c.forma));
        EXPECT_TRUE(texto.simplified().contains(ChaveFormatadaDANFE(nota.Chave()))) << c.modelo << texto.toStdString();
        for (const QString &e : c.esperados) {
            EXPECT_TRUE(texto.contains(e)) << c.modelo << " " << e.toStdString() << "\n" << texto.toStdString();
        }
    }
}

// An NFC-e issued in the off-line contingency (tpEmis 9) says so, as the DANFE NFC-e manual asks:
// "EMITIDA EM CONTINGÊNCIA" always, "Pendente de autorização" until its protocol came; a note
// issued normally says neither.
TEST(UDANFE, TheNFCeFormOfAContingencyNoteSaysSo)
{
    struct Case
    {
        const char *nome;
        const char *tpEmis;
        bool autorizada;
        bool contingencia, pendente;
    };
    const Case cases[] = {{"contingência pendente", "9", false, true, true},
                          {"contingência autorizada", "9", true, true, false},
                          {"normal", "1", true, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TNotaNFe nota = c.autorizada ? Autorizada(65) : NotaTeste::Nota(65);
        TNoXML *tpEmis = nota.InfNFe().Filho(QStringLiteral("ide/tpEmis"));
        ASSERT_NE(tpEmis, nullptr);
        tpEmis->Texto = QLatin1String(c.tpEmis);
        const QString texto =
            TextoPDF(GerarPDFDANFE(TDocumentoDANFE{&nota, nullptr, false}, TDestinoDANFE::TForma::NFCe80mm));
        EXPECT_EQ(texto.contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA")), c.contingencia) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("Pendente de autorização")), c.pendente) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("Protocolo de autorização")), c.autorizada) << texto.toStdString();
    }
}

// The NFC-e form names each payment means of the authority's tPag table, not only the first few.
TEST(UDANFE, TheNFCeFormNamesEveryPaymentMeansOfTheTable)
{
    const struct
    {
        const char *tPag, *nome;
    } cases[] = {{"10", "Vale Alimentação"},
                 {"13", "Vale Combustível"},
                 {"15", "Boleto Bancário"},
                 {"16", "Depósito Bancário"},
                 {"17", "PIX"},
                 {"18", "Transferência Bancária"},
                 {"19", "Programa de Fidelidade"},
                 {"20", "PIX Estático"},
                 {"21", "Crédito em Loja"},
                 {"22", "Pagamento Eletrônico não Informado"},
                 {"99", "Outros"}};
    for (const auto &c : cases) {
        TNotaNFe nota = Autorizada(65);
        TNoXML *tPag = nota.InfNFe().Filho(QStringLiteral("pag/detPag/tPag"));
        ASSERT_NE(tPag, nullptr);
        tPag->Texto = QLatin1String(c.tPag);
        const QString texto =
            TextoPDF(GerarPDFDANFE(TDocumentoDANFE{&nota, nullptr, false}, TDestinoDANFE::TForma::NFCe80mm));
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.nome))) << c.tPag << "\n" << texto.toStdString();
    }
}

// "Outros" is named by the description the note carries for it (xPag).
TEST(UDANFE, TheNFCeFormNamesOutrosByItsDescription)
{
    TNotaNFe nota = Autorizada(65);
    TNoXML *tPag = nota.InfNFe().Filho(QStringLiteral("pag/detPag/tPag"));
    ASSERT_NE(tPag, nullptr);
    tPag->Texto = QStringLiteral("99");
    nota.InfNFe().Filho(QStringLiteral("pag/detPag"))->Campo(QStringLiteral("xPag"), QStringLiteral("Carnê Digital"));
    const QString texto =
        TextoPDF(GerarPDFDANFE(TDocumentoDANFE{&nota, nullptr, false}, TDestinoDANFE::TForma::NFCe80mm));
    EXPECT_TRUE(texto.contains(QStringLiteral("Carnê Digital"))) << texto.toStdString();
}

// The approximate taxes the note carries (vTotTrib) are told on the form as the DANFE NFC-e
// manual gives them, "Tributos Totais Incidentes (Lei Federal 12.741/2012)" with their value, on
// the page and on the receipt printer's 48 columns; a note without vTotTrib says nothing of them.
TEST(UDANFE, TheNFCeFormTellsTheApproximateTaxesTheNoteCarries)
{
    for (const bool comTributos : {true, false}) {
        SCOPED_TRACE(comTributos);
        TNotaNFe nota = Autorizada(65);
        if (comTributos) {
            nota.InfNFe()
                .Filho(QStringLiteral("total/ICMSTot"))
                ->Campo(QStringLiteral("vTotTrib"), QStringLiteral("61.22"));
        }
        const TDocumentoDANFE doc{&nota, nullptr, false};
        const QString texto = TextoPDF(GerarPDFDANFE(doc, TDestinoDANFE::TForma::NFCe80mm)).simplified();
        EXPECT_EQ(texto.contains(QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012) R$ 61,22")),
                  comTributos)
            << texto.toStdString();
        auto gravacao = std::make_shared<TGravacaoImpressora>();
        TMiniImpressoraGravadora bobina(gravacao);
        ImprimirBobinaDANFE(doc, bobina);
        const QStringList linhas = gravacao->TodosOsTextos();
        EXPECT_EQ(linhas.join(QLatin1Char(' '))
                      .simplified()
                      .contains(QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012) R$ 61,22")),
                  comTributos)
            << linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(linhas.filter(QStringLiteral("R$ 61,22")).size(), comTributos ? 1 : 0);
        for (const QString &linha : linhas.filter(QRegularExpression(QStringLiteral("Tributos|12.741|61,22")))) {
            EXPECT_LE(linha.size(), 48) << linha.toStdString();
        }
    }
}

TEST(UDANFE, TheCorrectionLetterPrintsItsText)
{
    const TNotaNFe nota = Autorizada(55);
    const TEventoNFe cce = NotaTeste::Evento(TTipoEventoNFe::CCe, nota.Chave());
    const QString texto = TextoPDF(GerarPDFDANFE(TDocumentoDANFE{&nota, &cce, false}, TDestinoDANFE::TForma::A4));
    EXPECT_TRUE(texto.contains(QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA")));
    EXPECT_TRUE(texto.simplified().contains(QStringLiteral("Correção do endereço de entrega: número 50")));
    EXPECT_TRUE(texto.simplified().contains(ChaveFormatadaDANFE(nota.Chave())));
}

class DANFEEmissorTest : public EmissorFixture
{
protected:
    TMiniImpressora *Mini() { return TConfigIni::GetInstance()->MiniImpressora(); }
};

TEST_F(DANFEEmissorTest, TheNFCeFormGoesToTheReceiptPrinterAsEscPos)
{
    REQUIRE_TEST_DB();
    // An Epson printer that answers its status request as ready.
    TImpressoraPty pty(DispositivosFalsos::B({0x10, 0x04, 1}), DispositivosFalsos::B({0x12}));
    ASSERT_TRUE(pty.Valida());
    Mini()->SetFabricante(4);
    Mini()->SetPorta(pty.Caminho());
    EmissorTeste *e = Emissor(toNFCe);
    e->GetACBrNFe()->NotasFiscais = {Autorizada(65)};
    e->Imprimir();
    const QByteArray bytes = pty.Encerrar();
    EXPECT_TRUE(bytes.contains("\x1b@")) << bytes.left(20).toHex().toStdString();
    EXPECT_TRUE(bytes.contains("Valor a Pagar R$"));
    EXPECT_TRUE(bytes.contains(ChaveFormatadaDANFE(e->GetACBrNFe()->NotasFiscais.first().Chave()).toLatin1()));
    EXPECT_TRUE(bytes.contains("\x1d(k")) << "QR code";
    EXPECT_TRUE(bytes.contains("\x1dV")) << "cut";
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

TEST_F(DANFEEmissorTest, MakersWithoutAFormPrintNothing)
{
    REQUIRE_TEST_DB();
    for (TImpressoras fabricante : {TImpressoras::impDarumaDLL, TImpressoras::impNenhuma}) {
        TImpressoraDeTeste impressora(fabricante);
        Mini()->SetFabricante(int(fabricante));
        EmissorTeste *e = Emissor(toNFCe);
        e->GetACBrNFe()->NotasFiscais = {Autorizada(65)};
        e->Imprimir();
        e->ImprimirCancelado();
        EXPECT_EQ(0, impressora->Criados) << int(fabricante);
        EXPECT_TRUE(presenter->shown.isEmpty()) << int(fabricante);
    }
    EXPECT_EQ(TEmissorNFe::TFormaNFCe::Pagina, TEmissorNFe::FormaNFCe(6, TEmissorNFe::TFormaNFCe::Nenhuma));
    EXPECT_EQ(TEmissorNFe::TFormaNFCe::Bobina, TEmissorNFe::FormaNFCe(9, TEmissorNFe::TFormaNFCe::Bobina));
}

TEST_F(DANFEEmissorTest, WithoutANoteTheCancelledFileDialogEndsSilently)
{
    REQUIRE_TEST_DB();
    EmissorTeste *e = Emissor(toNFe);
    int paginas = 0;
    SetImpressaoPaginasDANFE([&paginas](const TDocumentoDANFE &, const TDestinoDANFE &) { ++paginas; });
    QStringList titulos;
    TEmissorNFe::SetSelecionarArquivo([&titulos](const QString &t, const QString &, const QString &) {
        titulos << t;
        return QString();
    });
    e->Imprimir();
    EXPECT_EQ(0, paginas);
    EXPECT_EQ(QStringList{QStringLiteral("Selecione a NFE")}, titulos);
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("O arquivo XML não foi encontrado.\rPor favor localize o arquivo manualmente."),
              presenter->shown.first().text);

    // With a note and a chosen event file the page form is printed.
    presenter = &ScriptedPresenter::Install();
    const TNotaNFe nota = Autorizada(55);
    e->GetACBrNFe()->NotasFiscais = {nota};
    TEventoNFe cce = NotaTeste::Evento(TTipoEventoNFe::CCe, nota.Chave());
    const QString arquivo = Arquivo(QStringLiteral("cce.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cce.Gravar());
    f.close();
    TEmissorNFe::SetSelecionarArquivo([&](const QString &t, const QString &, const QString &) {
        titulos << t;
        return arquivo;
    });
    e->ImprimirCCE();
    EXPECT_EQ(1, paginas);
    EXPECT_EQ(QStringLiteral("Selecione o Evento"), titulos.last());
    // A printer failure is one message.
    SetImpressaoPaginasDANFE(
        [](const TDocumentoDANFE &, const TDestinoDANFE &) { throw Exception(QStringLiteral("sem papel")); });
    e->Imprimir();
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Erro ao imprimir, por favor verifique a impressora."), presenter->shown.first().text);
    SetImpressaoPaginasDANFE({});
    TEmissorNFe::SetSelecionarArquivo({});
}

} // namespace

} // namespace Teste_UDANFE
