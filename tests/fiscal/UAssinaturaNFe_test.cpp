// The enveloped signature of notes, events and voiding requests: checked apart by the xmlsec1
// program against the test authority, a tampered copy refused, one certificate, no line feed,
// the layout's algorithms, and a signed note that survives being read and written again.
#include "NotaTeste.h"
#include "PkiTeste.h"
#include "fiscal/UAssinaturaNFe.h"
#include "fiscal/UCertificadoNFe.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UXMLNFe.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UAssinaturaNFe {

namespace {

std::unique_ptr<TCertificadoNFe> CertificadoA1()
{
    QString erro;
    auto c = TCertificadoNFe::DeArquivo(PkiTeste::Arquivo(QStringLiteral("a1.pfx")), PkiTeste::Senha(), erro);
    EXPECT_TRUE(c) << erro.toStdString();
    return c;
}

// The xmlsec1 program's verdict on a signed file, the signer's certificate checked against the
// test authority.
bool VerificaXmlsec1(const QByteArray &xml, const QString &elemento, QString *saida = nullptr)
{
    QTemporaryDir d;
    const QString arquivo = d.filePath(QStringLiteral("doc.xml"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write(xml);
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmlsec1"),
            {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), PkiTeste::Arquivo(QStringLiteral("ca.pem")),
             QStringLiteral("--id-attr:Id"), NamespaceNFe + QLatin1Char(':') + elemento, arquivo});
    p.waitForFinished(-1);
    if (saida) {
        *saida = QString::fromUtf8(p.readAllStandardError());
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TInutNFe Inutilizacao()
{
    TInutNFe i;
    i.cUF = 35;
    i.ano = 24;
    i.CNPJ = QStringLiteral("11222333000181");
    i.mod = 55;
    i.serie = 1;
    i.nNFIni = 10;
    i.nNFFin = 12;
    i.xJust = QStringLiteral("Numeração pulada por falha do sistema");
    return i;
}

} // namespace

TEST(UAssinaturaNFe, AlgoritmosDoLeiaute)
{
    // RSA-SHA1 as the layout asks; if a crypto policy drops SHA-1 signatures, this is the test
    // that fails (the signing test below fails with it).
    EXPECT_STREQ(AssinaturaNFe::MetodoAssinatura, "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    EXPECT_STREQ(AssinaturaNFe::MetodoDigest, "http://www.w3.org/2000/09/xmldsig#sha1");
    EXPECT_STREQ(AssinaturaNFe::Canonicalizacao, "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
}

TEST(UAssinaturaNFe, AssinaNotaEventoEInutilizacao)
{
    auto cert = CertificadoA1();
    ASSERT_TRUE(cert);
    TNotaNFe nota = NotaTeste::Nota(55, 321);
    struct Case
    {
        const char *nome;
        QByteArray xml;
        const char *elemento;
        QString id;
    };
    const Case cases[] = {
        {"nota", nota.GravarNFe(), "infNFe", QStringLiteral("NFe") + nota.Chave()},
        {"cancelamento", NotaTeste::Evento(TTipoEventoNFe::Cancelamento, nota.Chave()).Gravar(), "infEvento",
         NotaTeste::Evento(TTipoEventoNFe::Cancelamento, nota.Chave()).Id()},
        {"carta de correção", NotaTeste::Evento(TTipoEventoNFe::CCe, nota.Chave()).Gravar(), "infEvento",
         NotaTeste::Evento(TTipoEventoNFe::CCe, nota.Chave()).Id()},
        {"inutilização", Inutilizacao().Gravar(), "infInut", Inutilizacao().Id()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const QString elemento = QString::fromLatin1(c.elemento);
        QString erro;
        const std::optional<QByteArray> assinado = AssinarXMLNFe(c.xml, elemento, *cert, erro);
        ASSERT_TRUE(assinado) << erro.toStdString();
        EXPECT_FALSE(assinado->contains('\n'));
        EXPECT_FALSE(assinado->contains('\r'));
        EXPECT_EQ(assinado->count("<Signature xmlns"), 1);
        EXPECT_EQ(assinado->count("<X509Certificate>"), 1);
        EXPECT_TRUE(assinado->contains("URI=\"#" + c.id.toUtf8() + "\""));
        EXPECT_EQ(assinado->count("<Reference "), 1);
        EXPECT_TRUE(assinado->contains(AssinaturaNFe::MetodoAssinatura));
        QString saida;
        EXPECT_TRUE(VerificaXmlsec1(*assinado, elemento, &saida)) << saida.toStdString();
        const TVerificacaoAssinatura v = VerificarAssinaturaNFe(*assinado, elemento);
        EXPECT_TRUE(v.Valida) << v.Erro.toStdString();
        EXPECT_EQ(v.Certificados, 1);
        EXPECT_EQ(v.Certificado, cert->CertificadoBase64());
        EXPECT_EQ(QByteArray::fromBase64(v.DigestValue).size(), 20);

        // A tampered copy: one character of the signed content changed.
        QByteArray adulterado = *assinado;
        const qsizetype pos = adulterado.indexOf("</" + QByteArray(c.elemento) + ">");
        const qsizetype campo = adulterado.lastIndexOf("</", pos - 1);
        ASSERT_GT(campo, 0);
        adulterado[campo - 1] = adulterado[campo - 1] == 'X' ? 'Y' : 'X';
        EXPECT_FALSE(VerificaXmlsec1(adulterado, elemento));
        EXPECT_FALSE(VerificarAssinaturaNFe(adulterado, elemento).Valida);
    }
}

TEST(UAssinaturaNFe, NotaAssinadaLidaEGravadaDeNovoContinuaValida)
{
    auto cert = CertificadoA1();
    ASSERT_TRUE(cert);
    TNotaNFe nota = NotaTeste::Nota(65, 77);
    QString erro;
    const std::optional<QByteArray> assinado =
        AssinarXMLNFe(nota.GravarNFe(true), QStringLiteral("infNFe"), *cert, erro);
    ASSERT_TRUE(assinado) << erro.toStdString();
    std::optional<TNotaNFe> lida = TNotaNFe::Ler(*assinado, &erro);
    ASSERT_TRUE(lida) << erro.toStdString();
    QStringList errosSchema;
    EXPECT_TRUE(TValidadorSchemaNFe::Validar(lida->GravarNFe(true), NotaTeste::PastaSchemas(),
                                             QStringLiteral("nfe_v4.00.xsd"), errosSchema))
        << errosSchema.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(VerificaXmlsec1(lida->GravarNFe(true), QStringLiteral("infNFe")));
    lida->Protocolo = NotaTeste::Protocolo(lida->Chave());
    EXPECT_TRUE(VerificaXmlsec1(lida->GravarProc(true), QStringLiteral("infNFe")));
    // Signed again (the same key and content): the old signature is replaced, not added to.
    const std::optional<QByteArray> outra = AssinarXMLNFe(*assinado, QStringLiteral("infNFe"), *cert, erro);
    ASSERT_TRUE(outra);
    EXPECT_EQ(outra->count("<Signature xmlns"), 1);
}

// Signed in memory: the bytes returned are the ones the note keeps, they pass the schema and the
// outside verifier, and the note (which took only the Signature) writes what a full read of the
// signed bytes writes, the nfeProc with its protocol still valid.
TEST(UAssinaturaNFe, NotaAssinadaEmMemoriaGuardaOsBytesAssinados)
{
    auto cert = CertificadoA1();
    ASSERT_TRUE(cert);
    for (const int modelo : {55, 65}) {
        SCOPED_TRACE(modelo);
        TNotaNFe nota = NotaTeste::Nota(modelo, 78);
        QString erro;
        const std::optional<QByteArray> assinado = AssinarNotaNFe(nota, *cert, true, erro);
        ASSERT_TRUE(assinado) << erro.toStdString();
        EXPECT_EQ(nota.Assinado, *assinado);
        QStringList errosSchema;
        EXPECT_TRUE(TValidadorSchemaNFe::Validar(*assinado, NotaTeste::PastaSchemas(), QStringLiteral("nfe_v4.00.xsd"),
                                                 errosSchema))
            << errosSchema.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(VerificaXmlsec1(*assinado, QStringLiteral("infNFe")));
        const std::optional<TNotaNFe> lida = TNotaNFe::Ler(*assinado, &erro);
        ASSERT_TRUE(lida) << erro.toStdString();
        EXPECT_EQ(nota.GravarNFe(true), lida->GravarNFe(true));
        EXPECT_EQ(nota.Raiz.Filhos(QStringLiteral("Signature")).size(), 1);
        EXPECT_TRUE(VerificaXmlsec1(nota.GravarNFe(true), QStringLiteral("infNFe")));
        nota.Protocolo = NotaTeste::Protocolo(nota.Chave());
        EXPECT_TRUE(VerificaXmlsec1(nota.GravarProc(true), QStringLiteral("infNFe")));
        // Signed again: one signature still.
        ASSERT_TRUE(AssinarNotaNFe(nota, *cert, true, erro)) << erro.toStdString();
        EXPECT_EQ(nota.Raiz.Filhos(QStringLiteral("Signature")).size(), 1);
        EXPECT_EQ(nota.Assinado.count("<Signature xmlns"), 1);
    }
}

TEST(UAssinaturaNFe, RecusaOQueNaoPodeAssinar)
{
    auto cert = CertificadoA1();
    ASSERT_TRUE(cert);
    struct Case
    {
        QByteArray xml;
        const char *elemento;
        const char *mensagem;
    };
    const Case cases[] = {
        {"<NFe><infNFe>", "infNFe", "O XML não está bem formado."},
        {"<NFe><infNFe versao=\"4.00\"/></NFe>", "infNFe", "O XML não tem o grupo infNFe com o atributo Id."},
        {"<!DOCTYPE NFe [<!ENTITY e \"x\">]><NFe><infNFe Id=\"NFe1\">&e;</infNFe></NFe>", "infNFe",
         "O XML traz uma DTD, que um documento fiscal não tem."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mensagem);
        QString erro;
        EXPECT_FALSE(AssinarXMLNFe(c.xml, QString::fromLatin1(c.elemento), *cert, erro));
        EXPECT_EQ(erro, QString::fromUtf8(c.mensagem));
    }
}

} // namespace Teste_UAssinaturaNFe
