// The tax-file screen from end to end, opened from the main window's menu as the operator does:
// the EFD and SINTEGRA files written, packed into one archive, uploaded to an HTTPS server of the
// test and announced through an SMTP server of the test, both on 127.0.0.1. What the servers got
// is read back by the rules of the outside: the multipart form (RFC 7578) holds the archive, the
// ZIP holds both files byte for byte, the mail's subject is an RFC 2047 word and its body base64
// ISO-8859-1 (RFC 2045), the login only after STARTTLS.
#include "../../fiscal/ServidorSmtpTeste.h"
#include "../EFDTeste.h"
#include "JanelaPrincipalTeste.h"
#include "ScriptedPresenter.h"
#include "ServidorHttpsTeste.h"
#include "accountingexport/UEmail.h"
#include "accountingexport/UEmailSMTP.h"
#include "accountingexport/USendSpedFile.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"
#include "taxfiles/UProgressoEFD.h"
#include "taxfiles/ui/UfrmSped.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <zip.h>

namespace Teste_UfrmSpedEnvio {

namespace {

QString SchemaEnvio()
{
    return EFDTeste::Schema() + QStringLiteral("_envio");
}

// The entries of a ZIP archive held in memory, by name.
QMap<QString, QByteArray> Abrir(const QByteArray &bytes)
{
    QMap<QString, QByteArray> r;
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t *fonte = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &erro);
    zip_t *z = fonte ? zip_open_from_source(fonte, ZIP_RDONLY, &erro) : nullptr;
    if (!z) {
        ADD_FAILURE() << "not a ZIP archive: " << zip_error_strerror(&erro);
        if (fonte) {
            zip_source_free(fonte);
        }
        zip_error_fini(&erro);
        return r;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        QByteArray dados(qsizetype(st.size), '\0');
        if (f) {
            zip_fread(f, dados.data(), st.size);
            zip_fclose(f);
        }
        r.insert(QString::fromUtf8(st.name), dados);
    }
    zip_close(z);
    zip_error_fini(&erro);
    return r;
}

// One part of a multipart/form-data body (RFC 7578) by its field name: its bytes.
QByteArray Campo(const ServidorHttpsTeste::Pedido &p, const QByteArray &nome)
{
    const QByteArray tipo = p.Cabecalho("Content-Type");
    const qsizetype b = tipo.indexOf("boundary=");
    if (b < 0) {
        return {};
    }
    QByteArray fronteira = tipo.mid(b + 9).trimmed();
    if (fronteira.startsWith('"')) {
        fronteira = fronteira.mid(1, fronteira.indexOf('"', 1) - 1);
    }
    const QByteArray sep = "--" + fronteira;
    qsizetype i = 0;
    while ((i = p.Corpo.indexOf(sep, i)) >= 0) {
        const qsizetype cab = i + sep.size() + 2;
        const qsizetype fimCab = p.Corpo.indexOf("\r\n\r\n", cab);
        if (fimCab < 0) {
            break;
        }
        const QByteArray cabecalhos = p.Corpo.mid(cab, fimCab - cab);
        const qsizetype proxima = p.Corpo.indexOf("\r\n" + sep, fimCab + 4);
        if (proxima < 0) {
            break;
        }
        if (cabecalhos.contains("name=\"" + nome + "\"")) {
            return p.Corpo.mid(fimCab + 4, proxima - fimCab - 4);
        }
        i = proxima + 2;
    }
    return {};
}

// An RFC 2047 encoded word ("=?UTF-8?B?...?=") decoded; other text as it is.
QString Palavra(const QByteArray &valor)
{
    const QByteArray v = valor.trimmed();
    if (v.startsWith("=?UTF-8?B?") && v.endsWith("?=")) {
        return QString::fromUtf8(QByteArray::fromBase64(v.mid(10, v.size() - 12)));
    }
    return QString::fromUtf8(v);
}

// A header of the mail as sent.
QByteArray Cabecalho(const QByteArray &mensagem, const QByteArray &nome)
{
    for (const QByteArray &l : mensagem.left(mensagem.indexOf("\r\n\r\n")).split('\n')) {
        if (l.startsWith(nome + ":")) {
            return l.mid(nome.size() + 1).trimmed();
        }
    }
    return {};
}

class UfrmSpedEnvio : public EFDTeste::Fixture
{
protected:
    QString schema() const override { return SchemaEnvio(); }
    void prepare() override { CriarModeloTeste(SchemaEnvio(), EFDTeste::DefinirTabelas); }
    void SetUp() override
    {
        EFDTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        ASSERT_TRUE(pasta.isValid());
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo IN ('InfoGeral', 'fortes', 'AvisoSPED')"));
        Empresa.RazaoSocial = QStringLiteral("Pet Feliz Ltda");
        Empresa.CNPJ = QStringLiteral("12345678000195");
        presenter = &ScriptedPresenter::Install();
        // The system's folder chooser, the file explorer and the progress window are the
        // desktop's: the test names the folder and keeps the rest quiet.
        TfrmSped::Hoje = [] { return QDate(2024, 3, 15); };
        TfrmSped::EscolherPasta = [this](QWidget *, const QString &) { return pasta.path(); };
        TfrmSped::AbrirPasta = [this](const QString &p) { abertas << p; };
        TfrmSped::ProgressoEFD = &mudo;
    }
    void TearDown() override
    {
        principal.reset();
        janela.reset();
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
        TfrmSped::Hoje = nullptr;
        TfrmSped::EscolherPasta = nullptr;
        TfrmSped::EnviarArquivo = nullptr;
        TfrmSped::PastasXML = nullptr;
        TfrmSped::AbrirPasta = nullptr;
        TfrmSped::ProgressoEFD = nullptr;
        CriarEmail = nullptr;
        SendSpedFileArquivoCA.clear();
        SetMessagePresenter(nullptr);
        EFDTeste::Fixture::TearDown();
    }
    // The program as it runs: the data module on the schema (its connection the shared one)
    // and the main window with its menu and table of screens.
    void Programa()
    {
        // What the fixture wrote becomes the database the data module sees.
        conexao->Commit();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, SchemaEnvio());
        dm->ZConnection->Connect();
        dm->TimerSPED->start(60 * 60 * 1000);
        janela = std::make_unique<QMainWindow>();
        principal = std::make_unique<TJanelaPrincipalTeste>(*janela);
        principal->Menu();
    }

    QTemporaryDir pasta;
    ScriptedPresenter *presenter = nullptr;
    UProgressoEFD::TProgressoMudo mudo;
    QStringList abertas;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<QMainWindow> janela;
    std::unique_ptr<TJanelaPrincipalTeste> principal;
};

TEST_F(UfrmSpedEnvio, GeraEmpacotaEnviaEAvisa)
{
    // The upload service: the first address gives the address of the upload, which takes the file.
    quint16 porta = 0;
    ServidorHttpsTeste::Servidor https([&porta](const ServidorHttpsTeste::Pedido &p) {
        if (p.Linha.startsWith("POST /servico")) {
            return ServidorHttpsTeste::Resposta{200, QStringLiteral("https://127.0.0.1:%1/envio").arg(porta).toUtf8()};
        }
        return ServidorHttpsTeste::Resposta{200, "Arquivo recebido"};
    });
    porta = https.Porta;
    ServidorSmtpTeste smtp;
    ASSERT_NE(https.Porta, 0);
    ASSERT_NE(smtp.Porta, 0);

    SetCfgText(*conexao, Cfg::InfoGeral_url, https.Url(QStringLiteral("/servico")));
    SetCfgText(*conexao, Cfg::AvisoSPED_ServidorSMTP, QStringLiteral("127.0.0.1"));
    SetCfgInt(*conexao, Cfg::AvisoSPED_PortaEmail, smtp.Porta);
    SetCfgText(*conexao, Cfg::AvisoSPED_UsuarioEmail, QStringLiteral("aviso"));
    SetCfgText(*conexao, Cfg::AvisoSPED_SenhaEmail, QStringLiteral("senha-do-aviso"));
    SetCfgText(*conexao, Cfg::AvisoSPED_NomeRemetente, QStringLiteral("Aviso SPED"));
    SetCfgText(*conexao, Cfg::AvisoSPED_EmailRemetente, QStringLiteral("aviso@fornecedor.com.br"));
    SetCfgText(*conexao, Cfg::AvisoSPED_EmailControle, QStringLiteral("controle@fornecedor.com.br"));
    SetCfgText(*conexao, Cfg::AvisoSPED_Site, QStringLiteral("https://arquivos.exemplo.com"));
    Programa();
    // The installation's trust store is the test's authorities.
    SendSpedFileArquivoCA = https.ArquivoCA;
    ASSERT_TRUE(CriarEmail) << "the table of screens binds the mail sender";
    CriarEmail = [&smtp] {
        auto m = std::make_unique<TEmailSMTP>();
        m->ArquivoCA = smtp.ArquivoCA;
        m->TimeoutSegundos = 10;
        return std::unique_ptr<TEmail>(std::move(m));
    };

    auto *tela = principal->AbrirPeloMenu<TfrmSped>("EFDSINTEGRA1");
    ASSERT_NE(nullptr, tela);
    EXPECT_FALSE(tela->GravarDadosECF);
    EXPECT_FALSE(tela->GravarDadosLMC);
    tela->cbSintegra->setChecked(true);
    ASSERT_TRUE(tela->cbEfd->isChecked());
    presenter->answers = {MsgResult::Ok, MsgResult::Yes};
    QTest::mouseClick(tela->btnGerar, Qt::LeftButton);

    for (const ShownMessage &m : presenter->shown) {
        EXPECT_NE(m.kind, QStringLiteral("timed")) << m.text.toStdString();
    }
    // The two files of February 2024 and the archive named after the first.
    const QDir saida(pasta.path());
    EXPECT_EQ(saida.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("EFD_20240201_20240229.rar"), QStringLiteral("EFD_20240201_20240229.txt"),
                           QStringLiteral("SINTEGRA_20240201_20240229.txt")}));
    auto ler = [&saida](const char *nome) {
        QFile f(saida.filePath(QLatin1String(nome)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray efd = ler("EFD_20240201_20240229.txt");
    EXPECT_TRUE(efd.startsWith("|0000|")) << efd.left(80).toStdString();
    EXPECT_TRUE(efd.contains("|H005|31122023|")) << "February asks for the inventory of the year before";

    // The upload: the service asked once, the archive posted once, byte for byte the one written.
    QList<ServidorHttpsTeste::Pedido> envios;
    int servicos = 0;
    for (const ServidorHttpsTeste::Pedido &p : https.Pedidos()) {
        servicos += p.Linha.startsWith("POST /servico") ? 1 : 0;
        if (p.Linha.startsWith("POST /envio")) {
            envios << p;
        }
    }
    EXPECT_EQ(servicos, 1);
    ASSERT_EQ(envios.size(), 1);
    const QByteArray arquivo = Campo(envios.first(), "p3");
    EXPECT_EQ(arquivo, ler("EFD_20240201_20240229.rar"));
    EXPECT_TRUE(envios.first().Corpo.contains("filename=\"EFD_20240201_20240229.rar\""));
    EXPECT_EQ(UnscrambleText(QString::fromUtf8(Campo(envios.first(), "p2")), SendSpedFileChave, SendSpedFileTabela),
              QStringLiteral("02/2024"));
    const QMap<QString, QByteArray> entradas = Abrir(arquivo);
    EXPECT_EQ(entradas.keys(), (QStringList{QStringLiteral("EFD_20240201_20240229.txt"),
                                            QStringLiteral("SINTEGRA_20240201_20240229.txt")}));
    EXPECT_EQ(entradas.value(QStringLiteral("EFD_20240201_20240229.txt")), efd);
    EXPECT_EQ(entradas.value(QStringLiteral("SINTEGRA_20240201_20240229.txt")), ler("SINTEGRA_20240201_20240229.txt"));

    // The notice: to the supplier's mailbox and the accountant, logged in only under TLS.
    QList<QByteArray> rcpt;
    bool autenticou = false;
    for (const ServidorSmtpTeste::Linha &l : smtp.Linhas()) {
        if (l.texto.startsWith("RCPT TO:")) {
            rcpt << l.texto.trimmed();
        }
        if (l.texto.startsWith("AUTH")) {
            autenticou = true;
            EXPECT_TRUE(l.tls) << "the password went in the clear";
        }
    }
    EXPECT_TRUE(autenticou);
    EXPECT_FALSE(smtp.Tudo().contains("senha-do-aviso"));
    EXPECT_EQ(rcpt, (QList<QByteArray>{"RCPT TO:<controle@fornecedor.com.br>", "RCPT TO:<contador@escritorio.com>"}));
    ASSERT_EQ(smtp.Mensagens().size(), 1);
    const QByteArray msg = smtp.Mensagens().first();
    EXPECT_EQ(Palavra(Cabecalho(msg, "Subject")),
              QStringLiteral("Arquivo de Movimentação SPED/Fortes: Pet Feliz Ltda Competência: 2024_02"));
    const QByteArray corpo = msg.mid(msg.indexOf("\r\n\r\n") + 4);
    EXPECT_EQ(QString::fromLatin1(QByteArray::fromBase64(corpo)),
              QStringLiteral("O Arquivo de Movimentação SPED/Fortes da Empresa Pet Feliz Ltda da Competência 2024_02 "
                             "se encontra no site https://arquivos.exemplo.com, Menu Área Restrita -> SPED."));
    EXPECT_TRUE(msg.count("Content-Disposition: attachment") == 0) << "the notice carries no attachment";

    // The user is told, the month recorded and the reminder switched off; Yes opens the folder.
    bool sucesso = false;
    for (const ShownMessage &m : presenter->shown) {
        sucesso =
            sucesso || (m.text == QStringLiteral("Email enviado com sucesso.") && m.caption == QStringLiteral("Email"));
    }
    EXPECT_TRUE(sucesso) << presenter->lastText().toStdString();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja ir para o local do(s) arquivo(s)?"));
    EXPECT_EQ(abertas.size(), 1);
    EXPECT_FALSE(dm->TimerSPED->isActive());
    EXPECT_EQ(
        ScalarOnSecond(QStringLiteral("SELECT valor FROM ") + SchemaEnvio() +
                       QStringLiteral(".configuracoes WHERE UPPER(grupo) = 'INFOGERAL' AND UPPER(chave) = 'MESSPED'"))
            .toString(),
        QStringLiteral("03/2024"));
}

} // namespace

} // namespace Teste_UfrmSpedEnvio
