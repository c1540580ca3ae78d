// The A1 certificate: both PKCS#12 forms open, the holder's CNPJ from the otherName or the CN,
// the serial lookup in a folder, and the checks before signing (dates, CNPJ root, near expiry).
#include "PkiTeste.h"
#include "fiscal/UCertificadoNFe.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UCertificadoNFe {

TEST(UCertificadoNFe, AbreOsDoisFormatosDePKCS12)
{
    struct Case
    {
        const char *arquivo;
        const char *cnpj;
    };
    const Case cases[] = {
        {"a1-legado.pfx", "11222333000181"}, // RC2-40 and 3DES: needs the legacy provider
        {"a1.pfx", "11222333000181"},        // AES-256 with PBKDF2
        {"a1-alfa.pfx", "12ABC34501DE35"},   // alphanumeric CNPJ, in the CN only
        {"a1-outro.pfx", "99888777000100"},
    };
    ASSERT_TRUE(CarregarProvedoresOpenSSL());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arquivo);
        QString erro;
        auto cert =
            TCertificadoNFe::DeArquivo(PkiTeste::Arquivo(QString::fromLatin1(c.arquivo)), PkiTeste::Senha(), erro);
        ASSERT_TRUE(cert) << erro.toStdString();
        EXPECT_EQ(cert->CNPJ(), QString::fromLatin1(c.cnpj));
        EXPECT_FALSE(cert->NumeroSerie().isEmpty());
        EXPECT_FALSE(cert->CertificadoBase64().contains('\n'));
        EXPECT_LT(cert->ValidoDe(), cert->ValidoAte());
    }
}

TEST(UCertificadoNFe, RecusaSenhaErradaEArquivoQueNaoEPfx)
{
    struct Case
    {
        QByteArray dados;
        QString senha;
        const char *mensagem;
    };
    const Case cases[] = {
        {PkiTeste::Ler(QStringLiteral("a1.pfx")), QStringLiteral("errada"), "A senha do certificado está incorreta."},
        {PkiTeste::Ler(QStringLiteral("a1-legado.pfx")), QString(), "A senha do certificado está incorreta."},
        {PkiTeste::Ler(QStringLiteral("a1.pem")), PkiTeste::Senha(),
         "O arquivo do certificado não é um PKCS#12 (.pfx) válido."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mensagem);
        QString erro;
        EXPECT_FALSE(TCertificadoNFe::DePKCS12(c.dados, c.senha, erro));
        EXPECT_EQ(erro, QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(erro.contains(c.senha.isEmpty() ? QStringLiteral("\x01") : c.senha));
    }
    QString erro;
    EXPECT_FALSE(
        TCertificadoNFe::DeArquivo(PkiTeste::Arquivo(QStringLiteral("nao-existe.pfx")), PkiTeste::Senha(), erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Arquivo do certificado não encontrado")));
}

TEST(UCertificadoNFe, PodeAssinarDentroDasDatasComARaizDoCNPJ)
{
    QString erro;
    auto a1 = TCertificadoNFe::DeArquivo(PkiTeste::Arquivo(QStringLiteral("a1.pfx")), PkiTeste::Senha(), erro);
    auto alfa = TCertificadoNFe::DeArquivo(PkiTeste::Arquivo(QStringLiteral("a1-alfa.pfx")), PkiTeste::Senha(), erro);
    ASSERT_TRUE(a1 && alfa);
    const QDateTime de = a1->ValidoDe();
    const QDateTime ate = a1->ValidoAte();
    struct Case
    {
        const char *nome;
        const TCertificadoNFe *cert;
        QString cnpj;
        QDateTime agora;
        bool pode;
        const char *inicioErro;
        bool aviso;
    };
    const Case cases[] = {
        {"em uso", a1.get(), QStringLiteral("11222333000181"), de.addDays(100), true, "", false},
        {"filial, mesma raiz", a1.get(), QStringLiteral("11.222.333/0002-62"), de.addDays(100), true, "", false},
        {"antes do início", a1.get(), QStringLiteral("11222333000181"), de.addSecs(-60), false,
         "O certificado digital ainda não é válido", false},
        {"vencido", a1.get(), QStringLiteral("11222333000181"), ate.addSecs(60), false,
         "O certificado digital está vencido", false},
        {"vence em 10 dias", a1.get(), QStringLiteral("11222333000181"), ate.addDays(-10), true, "", true},
        {"outra empresa", a1.get(), QStringLiteral("99888777000100"), de.addDays(100), false,
         "O certificado digital não é da empresa", false},
        {"CNPJ alfanumérico", alfa.get(), QStringLiteral("12.abc.345/01de-35"), de.addDays(100), true, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        QString motivo, aviso;
        EXPECT_EQ(c.cert->PodeAssinar(c.cnpj, c.agora, motivo, &aviso), c.pode);
        const QString prefixo = QString::fromUtf8(c.inicioErro);
        EXPECT_EQ(motivo.left(prefixo.size()), prefixo) << motivo.toStdString();
        EXPECT_EQ(!aviso.isEmpty(), c.aviso) << aviso.toStdString();
    }
}

TEST(UCertificadoNFe, AchaNaPastaPeloNumeroDeSerie)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    for (const char *n : {"a1-outro.pfx", "a1.pfx", "a1-alfa.pfx"}) {
        ASSERT_TRUE(QFile::copy(PkiTeste::Arquivo(QString::fromLatin1(n)), pasta.filePath(QString::fromLatin1(n))));
    }
    QString erro;
    auto esperado = TCertificadoNFe::DeArquivo(PkiTeste::Arquivo(QStringLiteral("a1.pfx")), PkiTeste::Senha(), erro);
    ASSERT_TRUE(esperado);
    // The store shows serials in lower case with separators.
    QString serie = esperado->NumeroSerie().toLower();
    for (int i = serie.size() - 2; i > 0; i -= 2) {
        serie.insert(i, QLatin1Char(':'));
    }
    auto achado = TCertificadoNFe::DaPasta(pasta.path(), serie, PkiTeste::Senha(), erro);
    ASSERT_TRUE(achado) << erro.toStdString();
    EXPECT_EQ(achado->CNPJ(), QStringLiteral("11222333000181"));
    EXPECT_FALSE(TCertificadoNFe::DaPasta(pasta.path(), QStringLiteral("0BADC0DE"), PkiTeste::Senha(), erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Certificado de número de série 0BADC0DE não encontrado")));
}

} // namespace Teste_UCertificadoNFe
