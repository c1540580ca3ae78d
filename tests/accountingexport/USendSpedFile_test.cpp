// The archive upload against an HTTPS server of the test on 127.0.0.1: empty answers, a failing
// try, refusals in capitals only, and an upload address that is not https.
#include "FortesTeste.h"
#include "ScriptedPresenter.h"
#include "ServidorHttpsTeste.h"
#include "accountingexport/USendSpedFile.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "shell/UVariaveisGlobais.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>

namespace Teste_USendSpedFile {

namespace {

class USendSpedFile : public FortesTeste::Fixture
{
protected:
    void SetUp() override
    {
        FortesTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        presenter = &ScriptedPresenter::Install();
        Empresa.CNPJ = QStringLiteral("11222333000181");
        ASSERT_TRUE(pasta.isValid());
        arquivo = pasta.filePath(QStringLiteral("FORTES_03_2019.rar"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK");
    }
    void TearDown() override
    {
        SendSpedFileArquivoCA.clear();
        Empresa = TEmpresa();
        SetMessagePresenter(nullptr);
        FortesTeste::Fixture::TearDown();
    }
    // The service gives `destino` (filled with the server's own address when empty) and the
    // upload answers `resposta`; `falhas` first requests of the service fail with 500.
    TReturnBoolean Enviar(ServidorHttpsTeste::Servidor &s)
    {
        SendSpedFileArquivoCA = s.ArquivoCA;
        SetCfgText(*conexao, Cfg::InfoGeral_url, s.Url(QStringLiteral("/servico")));
        TReturnBoolean r;
        SendSpedFile(arquivo, QStringLiteral("03/2019"), *conexao, r);
        return r;
    }
    static int Contar(const ServidorHttpsTeste::Servidor &s, const char *caminho)
    {
        int n = 0;
        for (const auto &p : s.Pedidos()) {
            n += p.Linha.startsWith(QByteArray("POST ") + caminho) ? 1 : 0;
        }
        return n;
    }

    QTemporaryDir pasta;
    QString arquivo;
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(USendSpedFile, ServicoSemEnderecoTresVezes)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    ServidorHttpsTeste::Servidor s([](const ServidorHttpsTeste::Pedido &) { return ServidorHttpsTeste::Resposta{}; });
    const TReturnBoolean r = Enviar(s);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(r.Mensage, QStringLiteral("Não foi possível obter a URL para envio do arquivo."));
    EXPECT_EQ(Contar(s, "/servico"), 3);
    EXPECT_EQ(Contar(s, "/envio"), 0);
}

TEST_F(USendSpedFile, UmaTentativaFalhaEDepoisEnvia)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    std::atomic<int> pedidos{0};
    quint16 porta = 0;
    ServidorHttpsTeste::Servidor s([&](const ServidorHttpsTeste::Pedido &p) {
        if (p.Linha.startsWith("POST /servico")) {
            if (pedidos++ == 0) {
                return ServidorHttpsTeste::Resposta{500, {}};
            }
            return ServidorHttpsTeste::Resposta{200, QStringLiteral("https://127.0.0.1:%1/envio").arg(porta).toUtf8()};
        }
        return ServidorHttpsTeste::Resposta{200, "Arquivo recebido; erro nenhum"};
    });
    porta = s.Porta;
    const TReturnBoolean r = Enviar(s);
    EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    EXPECT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(Contar(s, "/envio"), 1);
    EXPECT_TRUE(QFile::exists(arquivo));
    // The form fields read back: the company and the month unscrambled, the archive by its name.
    for (const auto &p : s.Pedidos()) {
        if (!p.Linha.startsWith("POST /envio")) {
            continue;
        }
        auto campo = [&p](const QByteArray &nome) {
            const QByteArray marca = "name=\"" + nome + "\"";
            const qsizetype i = p.Corpo.indexOf(marca);
            const qsizetype ini = p.Corpo.indexOf("\r\n\r\n", i) + 4;
            return p.Corpo.mid(ini, p.Corpo.indexOf("\r\n--", ini) - ini);
        };
        EXPECT_EQ(UnscrambleText(QString::fromUtf8(campo("p1")), SendSpedFileChave, SendSpedFileTabela),
                  QStringLiteral("11222333000181"));
        EXPECT_EQ(UnscrambleText(QString::fromUtf8(campo("p2")), SendSpedFileChave, SendSpedFileTabela),
                  QStringLiteral("03/2019"));
        EXPECT_TRUE(p.Corpo.contains("filename=\"FORTES_03_2019.rar\""));
        EXPECT_EQ(campo("p3"), "PK");
    }
}

TEST_F(USendSpedFile, RecusaEmMaiusculasEEnderecoHttp)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    quint16 porta = 0;
    QByteArray destino;
    ServidorHttpsTeste::Servidor s([&](const ServidorHttpsTeste::Pedido &p) {
        if (p.Linha.startsWith("POST /servico")) {
            return ServidorHttpsTeste::Resposta{200, destino};
        }
        return ServidorHttpsTeste::Resposta{200, "ERRO: periodo ja enviado"};
    });
    porta = s.Porta;
    destino = QStringLiteral("https://127.0.0.1:%1/envio").arg(porta).toUtf8();
    TReturnBoolean r = Enviar(s);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(r.Mensage, QStringLiteral("ERRO: periodo ja enviado"));

    // A plain address is never posted to: three refused tries.
    destino = QStringLiteral("http://127.0.0.1:%1/envio").arg(porta).toUtf8();
    presenter->shown.clear();
    r = Enviar(s);
    EXPECT_EQ(r.Mensage, QStringLiteral("Não foi possível enviar o arquivo, servidor não responde."));
    EXPECT_EQ(presenter->shown.size(), 3);
    EXPECT_EQ(Contar(s, "/envio"), 1);
}

} // namespace

} // namespace Teste_USendSpedFile
