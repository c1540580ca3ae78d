// Event requests against the official event schemas (PL_010 v1.30, events version 1.00) before
// they leave: requests written here by hand from the layouts of the cancellation
// (leiauteEventoCancNFe), the correction letter (leiauteCCe) and the recipient's awareness
// (leiauteConfRecebto), each valid one passing and each break of a rule those layouts set refused
// with a message naming the event, the schema and the element; and the requests our own writer
// makes, signed or not, passing the same check.
#include "fiscal/UEmissorNFe.h"
#include "NotaTeste.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace Teste_UEmissorNFe_SchemaEvento {

namespace {

// A key of 44 digits (the schema checks its form, the authority its digit).
const char *const SchemaEventoTest_Chave = "35261211222333000181550010000000011000000019";

// One request as the layout sets it: envEvento with one evento, the detEvento given whole.
QByteArray SchemaEventoTest_Pedido(const QString &tpEvento, const QString &cOrgao, const QString &det,
                                   bool assinado = true, const QString &chave = QLatin1String(SchemaEventoTest_Chave),
                                   const QString &seq = QStringLiteral("1"))
{
    const QString id = QStringLiteral("ID") + tpEvento + chave + seq.rightJustified(2, QLatin1Char('0'));
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                               "<idLote>1</idLote><evento versao=\"1.00\"><infEvento Id=\"%1\">"
                               "<cOrgao>%2</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>%3</chNFe>"
                               "<dhEvento>2026-12-19T10:00:00-03:00</dhEvento><tpEvento>%4</tpEvento>"
                               "<nSeqEvento>%5</nSeqEvento><verEvento>1.00</verEvento>"
                               "<detEvento versao=\"1.00\">%6</detEvento></infEvento>")
                    .arg(id, cOrgao, chave, tpEvento, seq, det);
    if (assinado) {
        x += QString::fromUtf8(GravarXML(NotaTeste::Assinatura(id)))
                 .remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>\\s*")));
    }
    x += QStringLiteral("</evento></envEvento>");
    return x.toUtf8();
}

QString SchemaEventoTest_Cancelamento(const QString &nProt, const QString &xJust)
{
    return QStringLiteral("<descEvento>Cancelamento</descEvento><nProt>%1</nProt><xJust>%2</xJust>").arg(nProt, xJust);
}

QString SchemaEventoTest_CCe(const QString &xCorrecao)
{
    return QStringLiteral("<descEvento>Carta de Correcao</descEvento><xCorrecao>%1</xCorrecao><xCondUso>%2</xCondUso>")
        .arg(xCorrecao, CondicaoUsoCCe);
}

TEST(SchemaEvento, HandWrittenRequestsPassOrAreToldWhatBreaksTheirLayout)
{
    const QString motivo = QStringLiteral("Venda desfeita a pedido do cliente");
    const QString protocolo = QStringLiteral("135260000000077");
    const QString texto = QStringLiteral("Correcao do endereco de entrega: numero 50");
    struct Case
    {
        const char *nome;
        QByteArray pedido;
        const char *evento; // empty: passes
        const char *xsd;
        const char *elemento;
    };
    const Case cases[] = {
        {"cancelamento", SchemaEventoTest_Pedido("110111", "35", SchemaEventoTest_Cancelamento(protocolo, motivo)), "",
         "", ""},
        {"cancelamento sem assinatura (o transmissor assina)",
         SchemaEventoTest_Pedido("110111", "35", SchemaEventoTest_Cancelamento(protocolo, motivo), false), "", "", ""},
        {"motivo de 14",
         SchemaEventoTest_Pedido("110111", "35", SchemaEventoTest_Cancelamento(protocolo, QString(14, u'a'))),
         "cancelamento", "envEventoCancNFe_v1.00.xsd", "xJust"},
        {"motivo de 256",
         SchemaEventoTest_Pedido("110111", "35", SchemaEventoTest_Cancelamento(protocolo, QString(256, u'a'))),
         "cancelamento", "envEventoCancNFe_v1.00.xsd", "xJust"},
        {"protocolo de 14 dígitos",
         SchemaEventoTest_Pedido("110111", "35", SchemaEventoTest_Cancelamento(protocolo.left(14), motivo)),
         "cancelamento", "envEventoCancNFe_v1.00.xsd", "nProt"},
        {"cancelamento sem protocolo",
         SchemaEventoTest_Pedido("110111", "35",
                                 QStringLiteral("<descEvento>Cancelamento</descEvento><xJust>") + motivo +
                                     QStringLiteral("</xJust>")),
         "cancelamento", "envEventoCancNFe_v1.00.xsd", "xJust"},
        {"carta de correção",
         SchemaEventoTest_Pedido("110110", "35", SchemaEventoTest_CCe(texto), true,
                                 QLatin1String(SchemaEventoTest_Chave), QStringLiteral("3")),
         "", "", ""},
        {"carta de correção de 1001",
         SchemaEventoTest_Pedido("110110", "35", SchemaEventoTest_CCe(QString(1001, u'b'))), "carta de correção",
         "envCCe_v1.00.xsd", "xCorrecao"},
        {"carta de correção com quebra de linha",
         SchemaEventoTest_Pedido("110110", "35",
                                 SchemaEventoTest_CCe(QStringLiteral("Correcao do\nendereco de entrega"))),
         "carta de correção", "envCCe_v1.00.xsd", "xCorrecao"},
        {"carta de correção sequência 21",
         SchemaEventoTest_Pedido("110110", "35", SchemaEventoTest_CCe(texto), true,
                                 QLatin1String(SchemaEventoTest_Chave), QStringLiteral("21")),
         "carta de correção", "envCCe_v1.00.xsd", "nSeqEvento"},
        {"carta de correção sem a condição de uso",
         SchemaEventoTest_Pedido("110110", "35",
                                 QStringLiteral("<descEvento>Carta de Correcao</descEvento><xCorrecao>") + texto +
                                     QStringLiteral("</xCorrecao><xCondUso>Use como quiser</xCondUso>")),
         "carta de correção", "envCCe_v1.00.xsd", "xCondUso"},
        {"ciência da operação",
         SchemaEventoTest_Pedido("210210", "91", QStringLiteral("<descEvento>Ciencia da Operacao</descEvento>")), "",
         "", ""},
        {"ciência descrita com acentos",
         SchemaEventoTest_Pedido("210210", "91", QStringLiteral("<descEvento>Ciência da Operação</descEvento>")),
         "manifestação do destinatário", "envConfRecebto_v1.00.xsd", "descEvento"},
        {"ciência com chave de 43",
         SchemaEventoTest_Pedido("210210", "91", QStringLiteral("<descEvento>Ciencia da Operacao</descEvento>"), true,
                                 QLatin1String(SchemaEventoTest_Chave).left(43)),
         "manifestação do destinatário", "envConfRecebto_v1.00.xsd", "chNFe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const QString r = ConferirSchemaEvento(c.pedido, NotaTeste::PastaSchemas());
        if (!*c.evento) {
            EXPECT_EQ(r, QString());
            continue;
        }
        EXPECT_TRUE(
            r.startsWith(QStringLiteral("O evento de %1 não passou na validação do schema %2 e não foi enviado:\r")
                             .arg(QString::fromUtf8(c.evento), QLatin1String(c.xsd))))
            << r.toStdString();
        EXPECT_TRUE(r.contains(QLatin1String(c.elemento))) << r.toStdString();
    }
    EXPECT_EQ(ConferirSchemaEvento("<consSitNFe/>", NotaTeste::PastaSchemas()),
              QStringLiteral("O pedido de evento não é um XML de envio de eventos (envEvento); nada foi enviado."));
    EXPECT_EQ(
        ConferirSchemaEvento(SchemaEventoTest_Pedido("110140", "35", QStringLiteral("<descEvento>EPEC</descEvento>")),
                             NotaTeste::PastaSchemas()),
        QStringLiteral("Tipo de evento \"110140\" sem schema conhecido; nada foi enviado."));
}

// The requests our writer makes for the three events pass the same schemas, signed or not.
TEST(SchemaEvento, OurOwnRequestsPassTheirSchemas)
{
    for (const TTipoEventoNFe tipo : {TTipoEventoNFe::Cancelamento, TTipoEventoNFe::CCe, TTipoEventoNFe::Ciencia}) {
        SCOPED_TRACE(int(tipo));
        TEventoNFe e;
        e.cOrgao = tipo == TTipoEventoNFe::Ciencia ? 91 : 35;
        e.tpAmb = 2;
        e.CNPJ = QStringLiteral("11222333000181");
        e.chNFe = QLatin1String(SchemaEventoTest_Chave);
        e.dhEvento = QDateTime(QDate(2026, 12, 19), QTime(10, 0), QTimeZone(-3 * 3600));
        e.tpEvento = tipo;
        e.nSeqEvento = tipo == TTipoEventoNFe::CCe ? 2 : 1;
        e.nProt = QStringLiteral("135260000000077");
        e.xJust = QStringLiteral("Venda desfeita a pedido do cliente");
        e.xCorrecao = QStringLiteral("Correção do endereço de entrega: número 50");
        EXPECT_EQ(ConferirSchemaEvento(GravarEnvEvento({e}, 7), NotaTeste::PastaSchemas()), QString());
        e.Assinatura = NotaTeste::Assinatura(e.Id());
        EXPECT_EQ(ConferirSchemaEvento(GravarEnvEvento({e}, 7), NotaTeste::PastaSchemas()), QString());
    }
}

} // namespace

} // namespace Teste_UEmissorNFe_SchemaEvento
