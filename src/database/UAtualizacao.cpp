#include "database/UAtualizacao.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UMensagens.h"
#include "core/ufrmStatus.h"
#include "database/UDownload.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <spawn.h>
#include <unistd.h>

extern char **environ;

namespace {

const QString UAtualizacao_Caption = QStringLiteral("Atualização");
const QString UAtualizacao_Agente =
    QStringLiteral("Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:25.0) Gecko/20100101 Firefox/25.0");

QString UAtualizacao_Erro(const QSqlQuery &q)
{
    const QString db = q.lastError().databaseText().trimmed();
    return db.isEmpty() ? q.lastError().text().trimmed() : db;
}

QSqlQuery UAtualizacao_Exec(TConexao &conexao, const QString &sql, const QVariantMap &params = {})
{
    QSqlQuery q(conexao.Db());
    if (!q.prepare(sql)) {
        throw Exception(UAtualizacao_Erro(q));
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        q.bindValue(it.key(), it.value());
    }
    if (!q.exec()) {
        throw Exception(UAtualizacao_Erro(q));
    }
    return q;
}

// Up to three tries; a failed or empty answer is tried again.
QString UAtualizacao_Pedir(const QString &url, const QString &campo, const QString &valor)
{
    TPostMultipart pedido;
    pedido.Url = url;
    pedido.Campos = {{campo, valor}};
    pedido.UserAgent = UAtualizacao_Agente;
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        const TRespostaHTTP r = PostMultipart(pedido);
        if (r.Ok && !r.Texto.trimmed().isEmpty()) {
            return r.Texto.trimmed();
        }
    }
    return QString();
}

bool UAtualizacao_Ativa()
{
    const QString v = InstallationSetting(QStringLiteral("AtualizacaoAtiva")).trimmed();
    return v.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

QString UAtualizacao_Temp()
{
    QString temp = qEnvironmentVariable("TEMP");
    if (temp.isEmpty()) {
        temp = QDir::tempPath();
    }
    return QDir(temp).absolutePath() + QLatin1Char('/');
}

} // namespace

TAtualizador::TAtualizador()
    : Encerrar([] { QCoreApplication::quit(); }),
      fArquivoDestino(UAtualizacao_Temp() + QStringLiteral("Atualizador") + GetProductCode() + QStringLiteral(".zlib"))
{
}

QString TAtualizador::PastaAtualizador() const
{
    return UAtualizacao_Temp() + QStringLiteral("Atualizador") + GetProductCode() + QLatin1Char('/');
}

QString TAtualizador::CodificarPasta(const QString &pasta)
{
    QString p = pasta;
    p.replace(QLatin1Char(' '), QLatin1Char('|'));
    p.replace(QLatin1Char(':'), QLatin1Char('^'));
    p.replace(QLatin1Char('\\'), QLatin1Char('~'));
    return p;
}

QString TAtualizador::LinhaIdentificacao(int chave, int tabela) const
{
    // Punctuation goes, the letters of an alphanumeric CNPJ stay.
    const QString linha =
        RemoveSpecialChars(CNPJ, true) + QLatin1Char('!') + GetProductCode() + QLatin1Char('!') + GetFileVersion();
    const QString marcadores = ScrambleMarkers();
    return QString(marcadores[tabela - 1]) + marcadores[chave - 1] + ScrambleText(linha, chave, tabela);
}

bool TAtualizador::ChecaPermissaoConexao()
{
    if (!Conector) {
        return true;
    }
    try {
        QSqlQuery q = UAtualizacao_Exec(*Conector, QStringLiteral("SELECT COUNT(*) FROM block WHERE serial <> :serial"),
                                        {{QStringLiteral(":serial"), GetMachineSerial()}});
        return !q.next() || q.value(0).toInt() == 0;
    } catch (const Exception &) {
        return true; // an older database without the lock table, or a read that failed
    }
}

void TAtualizador::LiberaConexoes()
{
    if (!Conector) {
        return;
    }
    QSqlQuery q = UAtualizacao_Exec(*Conector, QStringLiteral("DELETE FROM block WHERE serial = :serial"),
                                    {{QStringLiteral(":serial"), GetMachineSerial()}});
    if (q.numRowsAffected() > 0) {
        Conector->Commit();
    }
}

bool TAtualizador::BloquearConexoes()
{
    const QString serial = GetMachineSerial();
    // Two workstations that take the lock at the same moment are serialised by a named lock
    // of the server, so the emptiness check and the insert are one step for them.
    const QString nome =
        QStringLiteral("kelmora_block_") +
        QString::fromLatin1(
            QCryptographicHash::hash(Conector->Database.toLower().toUtf8(), QCryptographicHash::Md5).toHex());
    QSqlQuery lock =
        UAtualizacao_Exec(*Conector, QStringLiteral("SELECT GET_LOCK(:nome, 30)"), {{QStringLiteral(":nome"), nome}});
    if (!lock.next() || lock.value(0).toInt() != 1) {
        return false;
    }
    bool nosso = false;
    try {
        UAtualizacao_Exec(*Conector,
                          QStringLiteral("INSERT INTO block (serial) SELECT :serial FROM DUAL "
                                         "WHERE NOT EXISTS (SELECT 1 FROM block)"),
                          {{QStringLiteral(":serial"), serial}});
        Conector->Commit();
        QSqlQuery q = UAtualizacao_Exec(
            *Conector, QStringLiteral("SELECT SUM(serial = :serial), SUM(serial <> :outro) FROM block"),
            {{QStringLiteral(":serial"), serial}, {QStringLiteral(":outro"), serial}});
        nosso = q.next() && q.value(0).toInt() > 0 && q.value(1).toInt() == 0;
    } catch (...) {
        UAtualizacao_Exec(*Conector, QStringLiteral("SELECT RELEASE_LOCK(:nome)"), {{QStringLiteral(":nome"), nome}});
        throw;
    }
    UAtualizacao_Exec(*Conector, QStringLiteral("SELECT RELEASE_LOCK(:nome)"), {{QStringLiteral(":nome"), nome}});
    return nosso;
}

bool TAtualizador::AssinaturaValida(const QString &arquivo, const QByteArray &assinatura, const QString &chavePublica)
{
    const QByteArray der = QByteArray::fromBase64(chavePublica.trimmed().toLatin1());
    if (der.isEmpty() || assinatura.isEmpty()) {
        return false;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray dados = f.readAll();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    EVP_PKEY *chave = d2i_PUBKEY(nullptr, &p, long(der.size()));
    if (!chave) {
        return false;
    }
    bool ok = false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Ed25519 signs the message itself; RSA and EC keys sign its SHA-256.
    const EVP_MD *md = EVP_PKEY_id(chave) == EVP_PKEY_ED25519 ? nullptr : EVP_sha256();
    if (ctx && EVP_DigestVerifyInit(ctx, nullptr, md, nullptr, chave) == 1) {
        ok = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(assinatura.constData()),
                              size_t(assinatura.size()), reinterpret_cast<const unsigned char *>(dados.constData()),
                              size_t(dados.size())) == 1;
    }
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(chave);
    return ok;
}

bool TAtualizador::Baixar(const QString &url, const QString &arquivo)
{
    ShowProgress(UAtualizacao_Caption, QStringLiteral("Download em andamento"), QString(), 100);
    int passos = 0;
    TDownload d;
    d.URLDownload = url;
    d.FileName = arquivo;
    d.Progresso = [&passos](qint64 total, qint64 recebido) {
        const int alvo = total > 0 ? int(recebido * 100 / total) : 0;
        while (passos < alvo) {
            StepProgress();
            ++passos;
        }
    };
    bool ok = false;
    try {
        ok = d.Execute();
    } catch (...) {
        HideProgress();
        throw;
    }
    HideProgress();
    if (!ok) {
        throw Exception(QStringLiteral("Falha no download de %1: %2").arg(url, d.Erro()));
    }
    return ok;
}

TComandoAtualizador TAtualizador::ComandoAtualizador() const
{
    TComandoAtualizador c;
    c.Pasta = PastaAtualizador();
    c.Programa = c.Pasta + QStringLiteral("Atualizador.exe");
    c.Argumentos = {Conector->HostName, QString::number(Conector->Port),
                    Conector->Database, Conector->User,
                    Conector->Database, CodificarPasta(QDir::toNativeSeparators(ProgramFolder()))};
    c.Entrada = {Conector->Password, QString::number(GetScrambleKey())};
    return c;
}

bool TAtualizador::ExecutarAtualizador()
{
    const TComandoAtualizador c = ComandoAtualizador();
    QFile::setPermissions(c.Programa, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The updater outlives the program, so it is spawned on its own, with the secrets on a
    // pipe as its standard input.
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0) {
        return false;
    }
    QList<QByteArray> args{QFile::encodeName(c.Programa)};
    for (const QString &a : c.Argumentos) {
        args << a.toUtf8();
    }
    QList<char *> argv;
    for (QByteArray &a : args) {
        argv << a.data();
    }
    argv << nullptr;
    const QByteArray pasta = QFile::encodeName(c.Pasta);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, tubo[0], STDIN_FILENO);
    posix_spawn_file_actions_addchdir_np(&acoes, pasta.constData());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args.first().constData(), &acoes, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&attr);
    ::close(tubo[0]);
    if (rc != 0) {
        ::close(tubo[1]);
        return false;
    }
    const QByteArray entrada = (c.Entrada.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    qsizetype escrito = 0;
    while (escrito < entrada.size()) {
        const ssize_t n = ::write(tubo[1], entrada.constData() + escrito, size_t(entrada.size() - escrito));
        if (n <= 0) {
            break;
        }
        escrito += n;
    }
    ::close(tubo[1]);
    return true;
}

TRetornoAtualizacao TAtualizador::Execute(TTipoAtualizador tipo)
{
    TRetornoAtualizacao r;
    try {
        if (!UAtualizacao_Ativa() || !Conector) {
            return r;
        }
        TConfigIni *ini = TConfigIni::GetInstance();
        if (tipo == Automatica && ini->UltChecAtualizacao() == QDate::currentDate()) {
            return r;
        }

        const int chave = int(QRandomGenerator::global()->bounded(1, 6));
        const int tabela = int(QRandomGenerator::global()->bounded(5, 9));
        const QString linha = URLEncodeText(LinhaIdentificacao(chave, tabela));

        const QString url =
            GetConfig(QStringLiteral("InfoGeral"), QStringLiteral("url"), QString(), *Conector).toString().trimmed();
        const QString endereco = UAtualizacao_Pedir(url, QStringLiteral("serv"), QStringLiteral("atualizar"));
        if (!endereco.contains(QLatin1String(".com"))) {
            r.Mensagem = QStringLiteral("Não foi possível verificar se o sistema tem atualizações disponíveis.");
            ShowMessageBox(r.Mensagem, UAtualizacao_Caption, MsgFlags::Information);
            return r;
        }
        const QString resposta = UAtualizacao_Pedir(endereco, QStringLiteral("line"), linha);
        if (resposta.isEmpty()) {
            r.Mensagem = QStringLiteral("Esta versão do sistema não possui atualizações disponíveis.");
            ShowMessageBox(r.Mensagem, UAtualizacao_Caption, MsgFlags::Information);
            ini->SetUltChecAtualizacao(QDate::currentDate());
            return r;
        }

        const QString marcadores = ScrambleMarkers();
        const int tabelaResp = resposta.size() > 2 ? int(marcadores.indexOf(resposta[0])) + 1 : 0;
        const int chaveResp = resposta.size() > 2 ? int(marcadores.indexOf(resposta[1])) + 1 : 0;
        if (tabelaResp < 1 || tabelaResp > 8 || chaveResp < 1) {
            throw Exception(QStringLiteral("Resposta inválida do serviço de atualização."));
        }
        const QString texto = UnscrambleText(resposta.mid(2), chaveResp, tabelaResp);
        fMD5 = texto.left(32);
        const QString pacote = texto.mid(32).trimmed();
        if (fMD5.size() != 32 || pacote.isEmpty()) {
            throw Exception(QStringLiteral("Resposta inválida do serviço de atualização."));
        }

        Baixar(pacote, fArquivoDestino);
        const QString arquivoAssinatura = fArquivoDestino + QStringLiteral(".sig");
        QFile::remove(arquivoAssinatura);
        const QString chavePublica = InstallationSetting(QStringLiteral("ChaveAtualizacao"));
        QByteArray assinatura;
        if (!chavePublica.trimmed().isEmpty()) {
            TDownload sig;
            sig.URLDownload = pacote + QStringLiteral(".sig");
            sig.FileName = arquivoAssinatura;
            if (sig.Execute()) {
                QFile f(arquivoAssinatura);
                if (f.open(QIODevice::ReadOnly)) {
                    assinatura = f.readAll();
                }
            }
        }
        // Nothing of the package is unpacked or run unless its digest matches and it carries a
        // valid signature of the installation's key.
        if (FileMD5(fArquivoDestino).compare(fMD5, Qt::CaseInsensitive) != 0 ||
            !AssinaturaValida(fArquivoDestino, assinatura, chavePublica)) {
            r.Situacao = saAtualizacaoPendente;
            r.Mensagem = QStringLiteral("O arquivo de atualização está corrompido.");
            ShowMessageBox(r.Mensagem, UAtualizacao_Caption, MsgFlags::Information);
            return r;
        }
        const QString pasta = PastaAtualizador();
        QDir().mkpath(pasta);
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        UnpackUpdateArchive(fArquivoDestino, pasta, TUnpackProgress());
        if (!QFileInfo::exists(pasta + QStringLiteral("Atualizador.exe"))) {
            r.Situacao = saAtualizacaoPendente;
            r.Mensagem = QStringLiteral("O arquivo de atualização está corrompido.");
            ShowMessageBox(r.Mensagem, UAtualizacao_Caption, MsgFlags::Information);
            return r;
        }

        const int qtdeServ = GetConfig(QStringLiteral("MYSQL"), QStringLiteral("QTDESERV"), 1, *Conector).toInt();
        const int idServ = GetConfig(QStringLiteral("MYSQL"), QStringLiteral("IDSERV"), 1, *Conector).toInt();
        const int versaoBD = GetConfig(QStringLiteral("MYSQL"), QStringLiteral("VERSAO_BD"), 0, *Conector).toInt();
        const QString versaoAtual =
            GetConfig(GetProductCode(), QStringLiteral("VersaoAtual"), QStringLiteral("0.0.0.0"), *Conector).toString();
        const bool principal = idServ == 1 || qtdeServ <= 1;
        if (principal && VersaoBD >= versaoBD && CompareVersions(versaoAtual, GetFileVersion()) != 1) {
            if (!BloquearConexoes()) {
                // Another workstation is updating this database: two updaters must not migrate it at once.
                r.Mensagem = QStringLiteral("Outra estação está atualizando o sistema. Tente novamente mais tarde.");
                ShowMessageBox(r.Mensagem, UAtualizacao_Caption, MsgFlags::Information);
                return r;
            }
        }

        r.Situacao = saAtualizando;
        r.Mensagem = QStringLiteral("Fazendo download.");
        const bool iniciado = ExecutarAtualizador();
        ini->SetUltChecAtualizacao(QDate::currentDate());
        if (!iniciado) {
            // The lock would keep every other workstation out until this one starts again.
            LiberaConexoes();
            r.Situacao = saAtualizacaoPendente;
            r.Mensagem = QStringLiteral("Não foi possível iniciar o atualizador.");
            ShowMessageBox(r.Mensagem, UAtualizacao_Caption, MsgFlags::Information);
            return r;
        }
        if (Encerrar) {
            Encerrar();
        }
        return r;
    } catch (const std::exception &e) {
        const QString msg = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).message()
                                                                : QString::fromUtf8(e.what());
        try {
            LiberaConexoes();
        } catch (const Exception &) {
            // The original failure is what the caller must see.
        }
        throw Exception(QStringLiteral("TAtualizador.Execute: \r") + msg);
    }
}
