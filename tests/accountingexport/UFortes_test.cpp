// The export driver over an empty month: which files it writes, their trailers recounted from
// the bytes on disk, the Windows-1252 form, and both outcomes with their dialogs.
#include "FortesTeste.h"
#include "ScriptedPresenter.h"
#include "accountingexport/UEmail.h"
#include "accountingexport/UFortes.h"
#include "accountingexport/URegCAB.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UFortes {

namespace {

// The file's lines split at CR LF, checked to end with one; a bare LF or CR fails the test.
QList<QByteArray> LinhasCRLF(const QString &arquivo)
{
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QList<QByteArray> linhas = bytes.split('\n');
    linhas.removeLast(); // after the last CR LF
    for (QByteArray &l : linhas) {
        EXPECT_TRUE(l.endsWith('\r'));
        l.chop(1);
        EXPECT_FALSE(l.contains('\r'));
    }
    return linhas;
}

// The trailer recounted: "TRA|" and the number of lines of the file, itself included.
void ConferirTrailer(const QString &arquivo)
{
    const QList<QByteArray> linhas = LinhasCRLF(arquivo);
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.last(), "TRA|" + QByteArray::number(linhas.size())) << arquivo.toStdString();
    for (int i = 0; i + 1 < linhas.size(); ++i) {
        EXPECT_FALSE(linhas.at(i).startsWith("TRA|"));
    }
}

class UFortes : public FortesTeste::Fixture
{
protected:
    void SetUp() override
    {
        FortesTeste::Fixture::SetUp();
        ASSERT_TRUE(home.isValid() && pasta.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        presenter = &ScriptedPresenter::Install();
        // Explorer is never opened: every Yes/No box is answered No.
        presenter->answers = std::deque<int>(8, MsgResult::No);
        Empresa.CRT = 3;
        Empresa.UF = QStringLiteral("SP");
    }
    void TearDown() override
    {
        Empresa = TEmpresa();
        SetMessagePresenter(nullptr);
        qunsetenv("KELMORA_HOME");
        FortesTeste::Fixture::TearDown();
    }
    std::unique_ptr<TFortes> Novo()
    {
        auto f = std::make_unique<TFortes>(*conexao);
        f->PausaInicio = 0;
        f->PausaPasso = 0;
        f->NomeSistemaOrigem = QStringLiteral("kelmora");
        f->Comentario = QStringLiteral("Sem comentarios.");
        f->CodigoFortes = QStringLiteral("55");
        f->Estabelecimento = QStringLiteral("0001");
        f->DataInicio = QDate(2019, 3, 1);
        f->DataFim = QDate(2019, 3, 31);
        return f;
    }
    QString Caminho() const { return pasta.path() + QLatin1Char('/'); }
    QStringList Arquivos() const { return QDir(pasta.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir home;
    QTemporaryDir pasta;
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(UFortes, SemChaveSoRodaOsCadastrosEDaSucesso)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    auto f = Novo();
    f->GerarEntradas = false;
    f->GerarSaidasNF = false;
    EXPECT_EQ(f->ContarPassos(), 6);
    EXPECT_EQ(f->Salvar(Caminho()), Caminho());
    EXPECT_TRUE(f->ArqGerados().isEmpty());
    EXPECT_TRUE(f->ArqErros.isEmpty());
    EXPECT_TRUE(Arquivos().isEmpty());
    // The header was built all the same.
    ASSERT_EQ(f->CAB->size(), 1);
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Arquivo gerado com sucesso!"));
    EXPECT_EQ(presenter->shown[0].text, QStringLiteral("Local do arquivo:\r") + Caminho() +
                                            QStringLiteral("\r\rDeseja ir para o local do arquivo?"));
    EXPECT_EQ(presenter->shown[0].flags, MsgFlags::InformationYesNo);
}

TEST_F(UFortes, SoCTCsDaUmArquivoComCabecalhoETrailerDois)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    auto f = Novo();
    f->GerarEntradas = false;
    f->GerarSaidasNF = false;
    f->GerarCTCs = true;
    EXPECT_EQ(f->ContarPassos(), 7);
    EXPECT_EQ(f->Salvar(Caminho()), Caminho());
    EXPECT_EQ(Arquivos(), QStringList{QStringLiteral("55_01032019_31032019_CTC.fs")});
    EXPECT_EQ(f->ArqGerados(), QStringList{Caminho() + QStringLiteral("55_01032019_31032019_CTC.fs")});
    const QList<QByteArray> linhas = LinhasCRLF(f->ArqGerados().at(0));
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].startsWith("CAB|"));
    EXPECT_EQ(linhas[1], "TRA|2");
}

TEST_F(UFortes, TodosOsArquivosComSeusNomesETrailers)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    ExecTodos({"INSERT INTO grupo_produtos (idgrupoProduto, descricao, SubTipo) VALUES (7, 'RACOES', '07'), "
               "(8, 'DIVERSOS', NULL)"});
    auto f = Novo();
    f->GerarCTCs = f->GerarISSEntradas = f->GerarISSSaidas = true;
    EXPECT_EQ(f->ContarPassos(), 14);
    EXPECT_EQ(f->Salvar(Caminho()), Caminho()) << f->ArqErros.join(QLatin1Char('\n')).toStdString();
    const QStringList esperados = {
        QStringLiteral("55_01032019_31032019_ENTRADAS.fs"),  QStringLiteral("55_01032019_31032019_SAIDAS_NF.fs"),
        QStringLiteral("55_01032019_31032019_CTC.fs"),       QStringLiteral("55_01032019_31032019_ISSENTRADAS.fs"),
        QStringLiteral("55_01032019_31032019_ISSSAIDAS.fs"),
    };
    QStringList gerados;
    for (const QString &a : f->ArqGerados()) {
        gerados << QFileInfo(a).fileName();
        ConferirTrailer(a);
    }
    EXPECT_EQ(gerados, esperados);
    // The groups are in the files that list them, and only there.
    for (const QString &a : f->ArqGerados()) {
        QFile arq(a);
        ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
        const bool temGrupos = arq.readAll().contains("\r\nGRP|");
        EXPECT_EQ(temGrupos, !a.endsWith(QLatin1String("_CTC.fs"))) << a.toStdString();
    }
}

TEST_F(UFortes, TextoEmWindows1252ECaractereSemFormaListado)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    auto f = Novo();
    f->GerarEntradas = false;
    f->GerarSaidasNF = false;
    f->GerarCTCs = true;
    f->Comentario = QStringLiteral("Ração € Ω");
    presenter->answers = {MsgResult::Ok, MsgResult::No};
    EXPECT_TRUE(f->Salvar(Caminho()).isEmpty());
    const QString arquivo = Caminho() + QStringLiteral("55_01032019_31032019_CTC.fs");
    const QList<QByteArray> linhas = LinhasCRLF(arquivo);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].contains("Ra\xE7\xE3o \x80 ?")) << linhas[0].toHex().toStdString();
    ASSERT_EQ(f->ArqErros.size(), 1);
    EXPECT_TRUE(f->ArqErros[0].contains(QStringLiteral("linha 1: U+03A9"))) << f->ArqErros[0].toStdString();
    EXPECT_TRUE(f->ArqErros[0].startsWith(QStringLiteral("55_01032019_31032019_CTC.fs: ")));
}

TEST_F(UFortes, ErroDeUmEscritorDeixaOsArquivosEDaOArquivoDeErros)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    // The transport documents' table is missing for this test only.
    Exec(QStringLiteral("RENAME TABLE conhecimento_transporte TO conhecimento_transporte_fora"));
    struct TVolta
    {
        std::function<void()> voltar;
        ~TVolta() { voltar(); }
    } volta{[this] { Exec(QStringLiteral("RENAME TABLE conhecimento_transporte_fora TO conhecimento_transporte")); }};
    presenter->answers = {MsgResult::Ok, MsgResult::No};
    auto f = Novo();
    f->GerarSaidasNF = false;
    f->GerarCTCs = true;
    EXPECT_TRUE(f->Salvar(Caminho()).isEmpty());
    EXPECT_EQ(Arquivos(), (QStringList{QStringLiteral("55_01032019_31032019_CTC.fs"),
                                       QStringLiteral("55_01032019_31032019_ENTRADAS.fs")}));
    // The participants read that table too: the errors come in the writers' order.
    ASSERT_EQ(f->ArqErros.size(), 2) << f->ArqErros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f->ArqErros[0].startsWith(QStringLiteral("PAR: "))) << f->ArqErros[0].toStdString();
    EXPECT_TRUE(f->ArqErros[1].startsWith(QStringLiteral("CTC: "))) << f->ArqErros[1].toStdString();
    ASSERT_EQ(f->ArqGerados().size(), 1);
    const QString erros = f->ArqGerados().at(0);
    EXPECT_EQ(erros, QDir(home.path()).filePath(QStringLiteral("Log/erros_fortes.txt")));
    QFile arq(erros);
    ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arq.readAll().contains("CTC: "));
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_EQ(presenter->shown[0].kind, QStringLiteral("timed"));
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Arquivo de Erros"));
    EXPECT_EQ(presenter->shown[0].text, QStringLiteral("O sistema encontrou ERROS na exportação.\rO arquivo do SPED "
                                                       "NÂO foi gerado."));
    EXPECT_EQ(presenter->shown[0].color, QColor(Qt::red));
    EXPECT_EQ(presenter->shown[1].caption, QStringLiteral("Arquivo de ERROS"));
    EXPECT_EQ(presenter->shown[1].text, QStringLiteral("Deseja ver o arquivo de ERROS?"));
}

// Keeps what the driver filled.
class TEmailGravado : public TEmail
{
public:
    explicit TEmailGravado(QList<TEmailGravado> *destino) : m_destino(destino) {}
    TEmailGravado(const TEmailGravado &) = default;
    void Enviar() override
    {
        EnvioConcluido = true;
        m_destino->append(*this);
    }

private:
    QList<TEmailGravado> *m_destino;
};

TEST_F(UFortes, AvisoComOsDadosDoGrupoEASenhaProtegida)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    SetCfgText(*conexao, Cfg::AvisoArquivos_ServidorSMTP, QStringLiteral("smtp.exemplo.com"));
    SetCfgText(*conexao, Cfg::AvisoArquivos_EmailControle, QStringLiteral("controle@exemplo.com"));
    SetCfgText(*conexao, Cfg::AvisoArquivos_SenhaEmail, QStringLiteral("segredo-do-aviso"));
    SetCfgText(*conexao, Cfg::AvisoArquivos_SiteArquivos, QStringLiteral("https://arquivos.exemplo.com"));
    QSqlQuery q(conexao->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT valor FROM configuracoes WHERE chave = 'SENHAEMAIL' AND grupo = "
                                      "'AVISOARQUIVOS'")) &&
                q.next());
    EXPECT_FALSE(q.value(0).toString().contains(QStringLiteral("segredo")));
    Empresa.Contador.EMail = QStringLiteral(" contador@escritorio.com.br ");
    QList<TEmailGravado> enviados;
    CriarEmail = [&enviados] { return std::make_unique<TEmailGravado>(&enviados); };
    auto f = Novo();
    f->RazaoSocial = QStringLiteral("Pet Feliz Ltda");
    f->EnvEmail();
    CriarEmail = nullptr;
    ASSERT_EQ(enviados.size(), 1);
    const TEmailGravado &m = enviados[0];
    EXPECT_EQ(m.Host, QStringLiteral("smtp.exemplo.com"));
    EXPECT_EQ(m.Porta, 587);
    EXPECT_EQ(m.Senha, QStringLiteral("segredo-do-aviso"));
    EXPECT_EQ(m.Destinatarios,
              (QStringList{QStringLiteral("controle@exemplo.com"), QStringLiteral("contador@escritorio.com.br")}));
    EXPECT_EQ(m.Assunto, QStringLiteral("Arquivo de Movimentação SPED/Fortes: Pet Feliz Ltda Competência: 2019_03"));
    EXPECT_EQ(m.Corpo, QStringList{QStringLiteral("O Arquivo de Movimentação SPED/Fortes da Empresa Pet Feliz Ltda da "
                                                  "Competência 2019_03 se encontra no site "
                                                  "https://arquivos.exemplo.com, Menu Área Restrita -> SPED.")});
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Email enviado com sucesso."));
}

TEST(UFortesNome, CodigoComSeparadorEhRecusadoAntesDeEscrever)
{
    for (const char *nome : {"55", "A-1_b"}) {
        EXPECT_TRUE(TFortes::NomeValido(QString::fromUtf8(nome))) << nome;
    }
    for (const char *nome : {"", "../x", "a/b", "a b", "ç1", "a\\b"}) {
        EXPECT_FALSE(TFortes::NomeValido(QString::fromUtf8(nome))) << nome;
    }
}

} // namespace

} // namespace Teste_UFortes
