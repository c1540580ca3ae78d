// Notes, nfeProc, events and voiding written, read back and validated against the official
// schemas of layout 4.00; the answers the transmitters read; what the reader refuses.
#include "NotaTeste.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/uValidarChave.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace Teste_UDocumentoNFe {

namespace {

::testing::AssertionResult Valido(const QByteArray &xml, const char *xsd)
{
    QStringList erros;
    if (TValidadorSchemaNFe::Validar(xml, NotaTeste::PastaSchemas(), QString::fromLatin1(xsd), erros)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << erros.join(QLatin1Char('\n')).toStdString() << "\n" << xml.toStdString();
}

TEST(UDocumentoNFe, NotesOfBothModelsRoundTripAndValidate)
{
    for (int modelo : {55, 65}) {
        const TNotaNFe nota = NotaTeste::Nota(modelo);
        const QString chave = nota.Chave();
        ASSERT_EQ(44, chave.size()) << modelo;
        EXPECT_TRUE(TValidaChaveNFe(chave, [] { return QDate(2024, 2, 1); }).GetResultado().Value) << modelo;
        EXPECT_EQ(chave.right(1), nota.InfNFe().Valor(QStringLiteral("ide/cDV")));
        EXPECT_EQ(QString::number(modelo), chave.mid(20, 2));

        const QByteArray xml = nota.Gravar();
        EXPECT_TRUE(Valido(xml, "nfe_v4.00.xsd")) << modelo;
        EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns="));
        EXPECT_FALSE(xml.contains(">\n")) << "nothing between tags";
        EXPECT_TRUE(xml.contains("<qCom>2.0000</qCom><vUnCom>199.9000000000</vUnCom><vProd>399.80</vProd>"));
        EXPECT_TRUE(xml.contains("Shampoo &amp; Condicionador"));

        QString erro;
        const std::optional<TNotaNFe> lida = TNotaNFe::Ler(xml, &erro);
        ASSERT_TRUE(lida) << erro.toStdString();
        EXPECT_EQ(chave, lida->Chave());
        EXPECT_EQ(modelo, lida->Modelo());
        EXPECT_EQ(123, lida->Numero());
        EXPECT_EQ(2, lida->Itens().size());
        EXPECT_EQ(QDateTime(QDate(2024, 1, 15), QTime(13, 30), QTimeZone::utc()), lida->DataEmissao().toUTC());
        EXPECT_EQ(xml, lida->Gravar()) << "the same bytes again";
    }
}

TEST(UDocumentoNFe, EmptyGroupsAreLeftOutAndAccentsRemovedWhenAsked)
{
    TNotaNFe nota = NotaTeste::Nota();
    nota.Grupo(QStringLiteral("cobr")).Grupo(QStringLiteral("fat")).Campo(QStringLiteral("nFat"), QString());
    nota.InfNFe().Filho(QStringLiteral("emit"))->Definir(QStringLiteral("xFant"), QStringLiteral("  Amigo\r\nFiel "),
                                                        QStringLiteral("xNome"));
    const QByteArray xml = nota.Gravar(true);
    EXPECT_FALSE(xml.contains("cobr"));
    EXPECT_TRUE(xml.contains("<xFant>Amigo Fiel</xFant>"));
    EXPECT_TRUE(xml.contains("RACAO CAES 15KG"));
    EXPECT_TRUE(xml.contains("Sao Paulo"));
    EXPECT_FALSE(nota.Gravar(false).contains("RACAO"));
}

TEST(UDocumentoNFe, NfeProcKeepsTheProtocolAndValidates)
{
    TNotaNFe nota = NotaTeste::Nota();
    nota.Protocolo = NotaTeste::Protocolo(nota.Chave());
    const QByteArray xml = nota.Gravar();
    EXPECT_TRUE(xml.contains("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe"));
    EXPECT_TRUE(Valido(xml, "procNFe_v4.00.xsd"));
    const std::optional<TNotaNFe> lida = TNotaNFe::Ler(xml);
    ASSERT_TRUE(lida);
    ASSERT_TRUE(lida->Protocolo);
    EXPECT_EQ(QStringLiteral("135240000012345"), lida->Protocolo->nProt);
    EXPECT_EQ(QStringLiteral("100"), lida->Protocolo->cStat);
    EXPECT_EQ(xml, lida->Gravar());
    // The note alone, without its protocol, is again an NFe.
    EXPECT_TRUE(Valido(lida->GravarNFe(), "nfe_v4.00.xsd"));
}

TEST(UDocumentoNFe, TheSendingBatchValidates)
{
    const TNotaNFe a = NotaTeste::Nota(55, 10);
    const TNotaNFe b = NotaTeste::Nota(55, 11);
    const QByteArray lote = GravarEnviNFe({&a, &b}, 42, false);
    EXPECT_TRUE(Valido(lote, "enviNFe_v4.00.xsd"));
    EXPECT_TRUE(lote.contains("<idLote>42</idLote><indSinc>0</indSinc><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe"));
}

TEST(UDocumentoNFe, NotesTheSchemaRefuses)
{
    struct Case
    {
        const char *nome;
        std::function<void(TNotaNFe &)> estragar;
    };
    const Case cases[] = {
        {"no issuer", [](TNotaNFe &n) { n.InfNFe().Remover(QStringLiteral("emit")); }},
        {"a state code of one digit", [](TNotaNFe &n) { n.InfNFe().Filho(QStringLiteral("ide/cUF"))->Texto = QStringLiteral("5"); }},
        {"a value with three places",
         [](TNotaNFe &n) { n.InfNFe().Filho(QStringLiteral("total/ICMSTot/vNF"))->Texto = QStringLiteral("1.234"); }},
        {"no signature", [](TNotaNFe &n) { n.Raiz.Remover(QStringLiteral("Signature")); }},
    };
    for (const Case &c : cases) {
        TNotaNFe n = NotaTeste::Nota();
        c.estragar(n);
        QStringList erros;
        EXPECT_FALSE(TValidadorSchemaNFe::Validar(n.Gravar(), NotaTeste::PastaSchemas(), QStringLiteral("nfe_v4.00.xsd"),
                                                  erros))
            << c.nome;
        EXPECT_FALSE(erros.isEmpty()) << c.nome;
    }
}

TEST(UDocumentoNFe, EventsRoundTripAndValidate)
{
    const QString chave = NotaTeste::Nota().Chave();
    struct Case
    {
        TTipoEventoNFe tipo;
        const char *xsdEvento;
        const char *xsdLote;
        const char *xsdProc;
    };
    const Case cases[] = {
        {TTipoEventoNFe::Cancelamento, "eventoCancNFe_v1.00.xsd", "envEventoCancNFe_v1.00.xsd",
         "procEventoCancNFe_v1.00.xsd"},
        {TTipoEventoNFe::CCe, "CCe_v1.00.xsd", "envCCe_v1.00.xsd", "procCCeNFe_v1.00.xsd"},
        {TTipoEventoNFe::Ciencia, "confRecebto_v1.00.xsd", "envConfRecebto_v1.00.xsd", "procConfRecebtoNFe_v1.00.xsd"},
    };
    for (const Case &c : cases) {
        TEventoNFe e = NotaTeste::Evento(c.tipo, chave);
        EXPECT_EQ(QStringLiteral("ID%1%2").arg(int(c.tipo)).arg(chave) + QStringLiteral("01"), e.Id());
        const QByteArray xml = e.Gravar();
        EXPECT_TRUE(Valido(xml, c.xsdEvento)) << int(c.tipo);
        EXPECT_TRUE(Valido(GravarEnvEvento({e}, 7), c.xsdLote)) << int(c.tipo);

        TRetEventoNFe ret;
        ret.tpAmb = QStringLiteral("2");
        ret.verAplic = QStringLiteral("SP_EVENTOS_PL_100");
        ret.cOrgao = c.tipo == TTipoEventoNFe::Ciencia ? QStringLiteral("91") : QStringLiteral("35");
        ret.cStat = QStringLiteral("135");
        ret.xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
        ret.chNFe = chave;
        ret.tpEvento = QString::number(int(c.tipo));
        ret.nSeqEvento = QStringLiteral("1");
        ret.dhRegEvento = QStringLiteral("2024-01-16T09:00:03-03:00");
        ret.nProt = QStringLiteral("135240000054321");
        e.Retorno = ret;
        const QByteArray proc = e.Gravar();
        EXPECT_TRUE(Valido(proc, c.xsdProc)) << int(c.tipo);

        const std::optional<TEventoNFe> lido = TEventoNFe::Ler(proc);
        ASSERT_TRUE(lido) << int(c.tipo);
        EXPECT_EQ(c.tipo, lido->tpEvento);
        EXPECT_EQ(chave, lido->chNFe);
        ASSERT_TRUE(lido->Retorno);
        EXPECT_EQ(QStringLiteral("135240000054321"), lido->Retorno->nProt);
        EXPECT_EQ(proc, lido->Gravar());
    }
}

TEST(UDocumentoNFe, VoidingValidates)
{
    TInutNFe in;
    in.cUF = 35;
    in.ano = 24;
    in.CNPJ = QStringLiteral("11222333000181");
    in.mod = 65;
    in.serie = 1;
    in.nNFIni = 10;
    in.nNFFin = 20;
    in.xJust = QStringLiteral("Numeração pulada por falha do sistema");
    EXPECT_EQ(QStringLiteral("ID352411222333000181650010000000100000000 20").remove(QLatin1Char(' ')), in.Id());
    in.Assinatura = NotaTeste::Assinatura(in.Id());
    EXPECT_TRUE(Valido(in.Gravar(), "inutNFe_v4.00.xsd"));
}

QByteArray Gzip(const QByteArray &dados)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray saida(int(deflateBound(&z, uLong(dados.size())) + 32), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(int(z.total_out));
    deflateEnd(&z);
    return saida;
}

TEST(UDocumentoNFe, AnswersAreReadAlsoInsideSoap)
{
    TNotaNFe nota = NotaTeste::Nota();
    const QByteArray prot = GravarXML(NotaTeste::Protocolo(nota.Chave()).No(), {false, false});
    const QByteArray doc = nota.GravarNFe();
    struct Case
    {
        QByteArray xml;
        QString tipo, cStat;
        int protocolos, eventos, documentos;
    };
    const Case cases[] = {
        {"<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
         "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\"><retEnviNFe versao=\"4.00\" "
         "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>104</cStat>"
         "<xMotivo>Lote processado</xMotivo><cUF>35</cUF><dhRecbto>2024-01-15T10:30:05-03:00</dhRecbto>" +
             prot + "</retEnviNFe></nfeResultMsg></soap:Body></soap:Envelope>",
         QStringLiteral("retEnviNFe"), QStringLiteral("104"), 1, 0, 0},
        {"<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1</idLote><tpAmb>2</tpAmb>"
         "<verAplic>AN</verAplic><cOrgao>91</cOrgao><cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo>"
         "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN</verAplic><cOrgao>91</cOrgao>"
         "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo></infEvento></retEvento></retEnvEvento>",
         QStringLiteral("retEnvEvento"), QStringLiteral("128"), 0, 1, 0},
        {"<retDistDFeInt versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
         "<verAplicDFe>1</verAplicDFe><cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
         "<dhResp>2024-01-16T09:00:00-03:00</dhResp><ultNSU>000000000000001</ultNSU><maxNSU>000000000000001</maxNSU>"
         "<loteDistDFeInt><docZip NSU=\"000000000000001\" schema=\"procNFe_v4.00.xsd\">" +
             Gzip(doc).toBase64() + "</docZip><docZip NSU=\"2\" schema=\"x\">bm90IGd6aXA=</docZip></loteDistDFeInt></retDistDFeInt>",
         QStringLiteral("retDistDFeInt"), QStringLiteral("138"), 0, 0, 1},
        {"<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut><tpAmb>2</tpAmb>"
         "<verAplic>SP</verAplic><cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF>"
         "<nProt>135240000099999</nProt></infInut></retInutNFe>",
         QStringLiteral("retInutNFe"), QStringLiteral("102"), 0, 0, 0},
    };
    for (const Case &c : cases) {
        QString erro;
        const std::optional<TRetornoNFe> r = TRetornoNFe::Ler(c.xml, &erro);
        ASSERT_TRUE(r) << c.tipo.toStdString() << erro.toStdString();
        EXPECT_EQ(c.tipo, r->Tipo);
        EXPECT_EQ(c.cStat, r->cStat);
        EXPECT_EQ(c.protocolos, r->Protocolos.size()) << c.tipo.toStdString();
        EXPECT_EQ(c.eventos, r->Eventos.size()) << c.tipo.toStdString();
        ASSERT_EQ(c.documentos, r->Documentos.size()) << c.tipo.toStdString();
        if (c.documentos) {
            EXPECT_EQ(doc, r->Documentos.first().xml);
        }
    }
}

TEST(UDocumentoNFe, TheReaderRefusesDtdEntitiesNetworkAndSize)
{
    QTemporaryDir pasta;
    const QString segredo = pasta.filePath(QStringLiteral("segredo.txt"));
    QFile f(segredo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SEGREDO");
    f.close();
    const QByteArray externa = "<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY x SYSTEM \"file://" +
                               segredo.toUtf8() + "\">]><NFe><infNFe><ide>&x;</ide></infNFe></NFe>";
    const QByteArray bomba = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                             "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                             "<NFe><infNFe><ide>&c;</ide></infNFe></NFe>";
    const QByteArray rede = "<?xml version=\"1.0\"?><!DOCTYPE NFe SYSTEM \"http://127.0.0.1:1/x.dtd\"><NFe/>";
    const QByteArray grande = "<NFe>" + QByteArray(TamanhoMaximoXML, 'a') + "</NFe>";
    for (const QByteArray &xml : {externa, bomba, rede, grande, QByteArray("<NFe><infNFe></NFe>")}) {
        QString erro;
        EXPECT_FALSE(LerXML(xml, &erro)) << xml.left(80).toStdString();
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_FALSE(TNotaNFe::Ler(xml));
    }
    // A document that is no note is refused by the note reader.
    QString erro;
    EXPECT_FALSE(TNotaNFe::Ler("<evento/>", &erro));
    EXPECT_EQ(QStringLiteral("O XML não é uma NFe."), erro);
}

} // namespace

} // namespace Teste_UDocumentoNFe
