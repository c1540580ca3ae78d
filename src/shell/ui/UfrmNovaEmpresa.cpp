#include "shell/ui/UfrmNovaEmpresa.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UIniFile.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/UMDI.h"
#include "database/UDefZUVO.h"
#include "database/ui/UfrmSelecaoEmpresa.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

constexpr int UfrmNovaEmpresa_TamanhoNome = 40;
constexpr int UfrmNovaEmpresa_TamanhoBanco = 64;

// A short connection to the same server, outside the shared one: creating or dropping a
// database ends the session's transaction, and another window's pending work must not go with it.
void UfrmNovaEmpresa_Servidor(const TConexao &de, TConexao &para, const QString &banco)
{
    para.HostName = de.HostName;
    para.Port = de.Port;
    para.User = de.User;
    para.Password = de.Password;
    para.Socket = de.Socket;
    para.Database = banco;
}

void UfrmNovaEmpresa_Exec(TConexao &c, const QString &sql)
{
    QSqlQuery q(c.Db());
    if (!q.exec(sql)) {
        throw Exception(q.lastError().text());
    }
}

// The rights on the new company's database that its migration and the program use, with what
// each is for in the user's words.
struct UfrmNovaEmpresa_Direito
{
    const char *nome;
    const char *uso;
};
const UfrmNovaEmpresa_Direito UfrmNovaEmpresa_Direitos[] = {
    {"CREATE", "criar o banco de dados e as tabelas"},
    {"ALTER", "alterar as tabelas"},
    {"INDEX", "criar os índices"},
    {"REFERENCES", "criar as chaves estrangeiras"},
    {"TRIGGER", "criar os gatilhos"},
    {"CREATE ROUTINE", "criar as funções"},
    {"ALTER ROUTINE", "alterar as funções"},
    {"EXECUTE", "executar as funções"},
    {"SELECT", "ler os registros"},
    {"INSERT", "incluir registros"},
    {"UPDATE", "alterar registros"},
    {"DELETE", "excluir registros"},
    {"DROP", "apagar tabelas (e o banco de dados, se a criação falhar)"},
};

QString UfrmNovaEmpresa_UsoDoDireito(const QString &direito)
{
    for (const UfrmNovaEmpresa_Direito &d : UfrmNovaEmpresa_Direitos) {
        if (direito.compare(QLatin1String(d.nome), Qt::CaseInsensitive) == 0) {
            return QString::fromUtf8(d.uso) + QStringLiteral(" (") + QLatin1String(d.nome) + QLatin1Char(')');
        }
    }
    return direito.toUpper();
}

// The refusal of rights the account lacks, in the user's words, naming each right; `desfecho` says
// what became of the database.
const char *const UfrmNovaEmpresa_NadaCriado = "Nenhum banco de dados foi criado.";

QString UfrmNovaEmpresa_SemDireitos(const QString &conta, const QString &banco, const QStringList &direitos,
                                    const QString &desfecho = QString::fromUtf8(UfrmNovaEmpresa_NadaCriado))
{
    QStringList usos;
    for (const QString &d : direitos) {
        usos << UfrmNovaEmpresa_UsoDoDireito(d);
    }
    const bool um = usos.size() == 1;
    return QStringLiteral("A conta \"%1\" do servidor de banco de dados não tem %2 no banco de dados \"%3\": %4.\r"
                          "%5 Peça ao administrador do servidor %6 para a conta, ou crie a empresa com uma conta "
                          "que %7.")
        .arg(conta, um ? QStringLiteral("o direito") : QStringLiteral("os direitos"), banco,
             usos.join(QStringLiteral(", ")), desfecho,
             um ? QStringLiteral("esse direito") : QStringLiteral("esses direitos"),
             um ? QStringLiteral("o tenha") : QStringLiteral("os tenha"));
}

// The account the server knows the session by ("loja@localhost").
QString UfrmNovaEmpresa_Conta(TConexao &c)
{
    QSqlQuery q(c.Db());
    return q.exec(QStringLiteral("SELECT CURRENT_USER()")) && q.next() ? q.value(0).toString() : c.User;
}

// The rights of UfrmNovaEmpresa_Direitos the account lacks on `banco` as the catalogue shows its
// grants (on every database, or on names the database matches); empty when it has them all or
// when the catalogue cannot tell: an account that works through a role, whose rights the
// catalogue does not show it, is left to the server.
QStringList UfrmNovaEmpresa_DireitosFaltando(TConexao &c, const QString &banco)
{
    QSqlQuery q(c.Db());
    if (!q.exec(QStringLiteral("SELECT CURRENT_USER(), CURRENT_ROLE()")) || !q.next() || !q.value(1).isNull()) {
        return {};
    }
    const QString conta = q.value(0).toString();
    const qsizetype arroba = conta.lastIndexOf(QLatin1Char('@'));
    if (arroba < 0) {
        return {};
    }
    const QString grantee = QStringLiteral("'%1'@'%2'").arg(conta.left(arroba), conta.mid(arroba + 1));
    // A grant's database name is a pattern ("loja\_%"), matched as the server matches it.
    q.prepare(QStringLiteral("SELECT PRIVILEGE_TYPE FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = ? "
                             "UNION SELECT PRIVILEGE_TYPE FROM information_schema.SCHEMA_PRIVILEGES "
                             "WHERE GRANTEE = ? AND ? LIKE TABLE_SCHEMA"));
    q.addBindValue(grantee);
    q.addBindValue(grantee);
    q.addBindValue(banco);
    if (!q.exec()) {
        return {};
    }
    QSet<QString> tem;
    while (q.next()) {
        tem.insert(q.value(0).toString().toUpper());
    }
    if (tem.isEmpty()) {
        return {}; // not even USAGE: the catalogue does not show this account's grants
    }
    QStringList faltam;
    for (const UfrmNovaEmpresa_Direito &d : UfrmNovaEmpresa_Direitos) {
        if (!tem.contains(QLatin1String(d.nome))) {
            faltam << QLatin1String(d.nome);
        }
    }
    return faltam;
}

// A refusal of the server for want of a right, in the user's words with the right named; empty
// for any other failure. The server's texts name the command refused ("TRIGGER command denied
// to user ...") or the right ("you need (at least one of) the SUPER privilege(s)").
QString UfrmNovaEmpresa_Recusa(const QString &texto, const QString &conta, const QString &banco,
                               const QString &desfecho = QString::fromUtf8(UfrmNovaEmpresa_NadaCriado))
{
    static const QRegularExpression comando(QStringLiteral("([A-Z][A-Z ]*?) command denied to user"));
    static const QRegularExpression preciso(QStringLiteral("you need \\(at least one of\\) the (.+?) privilege"));
    static const QRegularExpression banco1044(QStringLiteral("Access denied for user '[^']*'@'[^']*' to database"));
    if (const QRegularExpressionMatch m = comando.match(texto); m.hasMatch()) {
        return UfrmNovaEmpresa_SemDireitos(conta, banco, {m.captured(1).trimmed()}, desfecho);
    }
    if (const QRegularExpressionMatch m = preciso.match(texto); m.hasMatch()) {
        return UfrmNovaEmpresa_SemDireitos(conta, banco, m.captured(1).split(QLatin1Char(',')), desfecho);
    }
    if (banco1044.match(texto).hasMatch()) {
        QStringList todos;
        for (const UfrmNovaEmpresa_Direito &d : UfrmNovaEmpresa_Direitos) {
            todos << QLatin1String(d.nome);
        }
        return UfrmNovaEmpresa_SemDireitos(conta, banco, todos, desfecho);
    }
    return QString();
}

// The name the current company takes in the company choice when its file has none yet.
QString UfrmNovaEmpresa_NomeAtual()
{
    const QString fantasia = Empresa.NomeFantasia.trimmed();
    return fantasia.isEmpty() ? Empresa.RazaoSocial.trimmed() : fantasia;
}

} // namespace

std::function<bool()> TfrmNovaEmpresa::Reiniciar = [] {
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
};

TfrmNovaEmpresa::TfrmNovaEmpresa(TConexao &conexao, QWidget *principal, QWidget *parent)
    : QWidget(parent), m_conexao(conexao), m_principal(principal)
{
    setObjectName(QStringLiteral("frmNovaEmpresa"));
    setWindowTitle(QStringLiteral("Nova Empresa"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edtNome = new QLineEdit(this);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->setMaxLength(UfrmNovaEmpresa_TamanhoNome);
    edtBanco = new QLineEdit(this);
    edtBanco->setObjectName(QStringLiteral("edtBanco"));
    edtBanco->setMaxLength(UfrmNovaEmpresa_TamanhoBanco);
    form->addRow(QStringLiteral("Nome da empresa"), edtNome);
    form->addRow(QStringLiteral("Banco de dados"), edtBanco);
    layout->addLayout(form);
    lblAviso = new QLabel(
        QStringLiteral("O banco de dados da nova empresa é criado no mesmo servidor da empresa atual, com a mesma "
                       "conexão. Nenhum dado da empresa atual é copiado.\nNa primeira vez que a nova empresa abrir, "
                       "cadastre o primeiro administrador dela e a \"Senha das configurações\" dela; depois vem o "
                       "\"Cadastro da Empresa\"."),
        this);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setWordWrap(true);
    layout->addWidget(lblAviso);
    auto *botoes = new QHBoxLayout;
    btnCriar = new QPushButton(QStringLiteral("Criar Empresa"), this);
    btnCriar->setObjectName(QStringLiteral("btnCriar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch();
    botoes->addWidget(btnCriar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);

    // The database follows the name until it is typed itself.
    connect(edtNome, &QLineEdit::textEdited, this, [this](const QString &texto) {
        if (!m_bancoDigitado) {
            edtBanco->setText(BancoDoNome(texto));
        }
    });
    connect(edtBanco, &QLineEdit::textEdited, this, [this] { m_bancoDigitado = !edtBanco->text().isEmpty(); });
    connect(btnCriar, &QPushButton::clicked, this, &TfrmNovaEmpresa::Criar);
    connect(btnCancelar, &QPushButton::clicked, this, &QWidget::close);
}

QString TfrmNovaEmpresa::BancoDoNome(const QString &nome)
{
    const QString simples = RemoveAccents(nome).toLower();
    QString banco;
    for (const QChar c : simples) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            banco += c;
        } else if (!banco.isEmpty() && !banco.endsWith(QLatin1Char('_'))) {
            banco += QLatin1Char('_');
        }
    }
    banco = banco.left(UfrmNovaEmpresa_TamanhoBanco);
    while (banco.endsWith(QLatin1Char('_'))) {
        banco.chop(1);
    }
    return banco;
}

QString TfrmNovaEmpresa::ProblemaNome(const QString &nome)
{
    const QString n = nome.trimmed();
    if (n.isEmpty()) {
        return QStringLiteral("Informe o nome da empresa.");
    }
    if (n.size() > UfrmNovaEmpresa_TamanhoNome) {
        return QStringLiteral("O nome da empresa pode ter até %1 caracteres.").arg(UfrmNovaEmpresa_TamanhoNome);
    }
    // The name becomes a file name in the program folder.
    static const QString proibidos = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : n) {
        if (proibidos.contains(c) || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            return QStringLiteral("O nome da empresa não pode ter os caracteres / \\ : * ? \" < > |.");
        }
    }
    return QString();
}

QString TfrmNovaEmpresa::ProblemaBanco(const QString &banco)
{
    if (banco.isEmpty()) {
        return QStringLiteral("Informe o nome do banco de dados.");
    }
    static const QRegularExpression valido(QStringLiteral("^[a-z0-9_]{1,%1}$").arg(UfrmNovaEmpresa_TamanhoBanco));
    static const QRegularExpression letra(QStringLiteral("[a-z]"));
    if (!valido.match(banco).hasMatch() || !letra.match(banco).hasMatch()) {
        return QStringLiteral("O nome do banco de dados pode ter só letras minúsculas sem acento, números e \"_\" "
                              "(ao menos uma letra, até %1 caracteres).")
            .arg(UfrmNovaEmpresa_TamanhoBanco);
    }
    return QString();
}

QString TfrmNovaEmpresa::ArquivoDoNome(const QString &nome)
{
    return QDir(ProgramFolder())
        .filePath(GetProductCode() + QLatin1Char(' ') + nome.trimmed() + QStringLiteral(".cfg"));
}

bool TfrmNovaEmpresa::BancoExiste(const QString &banco)
{
    TConexao catalogo;
    UfrmNovaEmpresa_Servidor(m_conexao, catalogo, QStringLiteral("information_schema"));
    catalogo.Connect();
    QSqlQuery q(catalogo.Db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE LOWER(SCHEMA_NAME) = LOWER(?)"));
    q.addBindValue(banco);
    if (!q.exec() || !q.next()) {
        throw Exception(q.lastError().text());
    }
    const bool existe = q.value(0).toInt() > 0;
    catalogo.Disconnect();
    return existe;
}

void TfrmNovaEmpresa::CriarBanco(const QString &banco)
{
    TConexao catalogo;
    UfrmNovaEmpresa_Servidor(m_conexao, catalogo, QStringLiteral("information_schema"));
    catalogo.Connect();
    const QString conta = UfrmNovaEmpresa_Conta(catalogo);
    // An account kept to its own company's database is told so before anything is made.
    if (const QStringList faltam = UfrmNovaEmpresa_DireitosFaltando(catalogo, banco); !faltam.isEmpty()) {
        catalogo.Disconnect();
        throw Exception(UfrmNovaEmpresa_SemDireitos(conta, banco, faltam));
    }
    {
        QSqlQuery q(catalogo.Db());
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + QuoteIdentifier(banco) +
                    QStringLiteral(" DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"))) {
            const QSqlError erro = q.lastError();
            catalogo.Disconnect();
            // 1007: it exists, where this account could not see it.
            if (erro.nativeErrorCode() == QLatin1String("1007")) {
                throw Exception(
                    QStringLiteral("O banco de dados \"%1\" já existe no servidor. Escolha outro nome.").arg(banco));
            }
            // 1044: no right to create it (the server does not say which; it is CREATE).
            if (erro.nativeErrorCode() == QLatin1String("1044")) {
                throw Exception(UfrmNovaEmpresa_SemDireitos(conta, banco, {QStringLiteral("CREATE")}));
            }
            const QString recusa = UfrmNovaEmpresa_Recusa(erro.databaseText(), conta, banco);
            if (!recusa.isEmpty()) {
                throw Exception(recusa);
            }
            throw Exception(
                QStringLiteral("O servidor não criou o banco de dados \"%1\": %2\r%3")
                    .arg(banco, erro.databaseText().trimmed(), QString::fromUtf8(UfrmNovaEmpresa_NadaCriado)));
        }
    }
    TConexao nova;
    UfrmNovaEmpresa_Servidor(m_conexao, nova, banco);
    try {
        // The same migration the start runs, on the database just made (empty: nothing to back
        // up), then its version recorded, so the first start of the new company finds it up to date.
        TDefZUVO definicao(nova, false);
        definicao.Eventos().Backup = nullptr;
        definicao.CriarBD();
        nova.Connect();
        {
            TUnidadeTrabalho unidade(nova);
            SetConfig(GetProductCode(), QStringLiteral("VersaoAtual"), GetFileVersion(), false, nova);
            unidade.Confirmar();
        }
        nova.Disconnect();
    } catch (const Exception &e) {
        nova.Disconnect();
        // This screen made it: whatever of it was made goes.
        QString desfecho = QStringLiteral("O banco de dados criado foi apagado de novo.");
        QSqlQuery q(catalogo.Db());
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + QuoteIdentifier(banco))) {
            const QSqlError erro = q.lastError();
            const bool semDireito = erro.nativeErrorCode() == QLatin1String("1044") ||
                                    !UfrmNovaEmpresa_Recusa(erro.databaseText(), conta, banco).isEmpty();
            desfecho = QStringLiteral("O banco de dados \"%1\" foi criado, mas ficou incompleto e não pôde ser "
                                      "apagado (%2): peça ao administrador do servidor que o apague.")
                           .arg(banco, semDireito ? QStringLiteral("a conta não tem o direito de apagá-lo, DROP")
                                                  : erro.databaseText().trimmed());
        }
        catalogo.Disconnect();
        const QString recusa = UfrmNovaEmpresa_Recusa(e.message(), conta, banco, desfecho);
        throw Exception(recusa.isEmpty()
                            ? QStringLiteral("A criação das tabelas do banco de dados \"%1\" falhou: %2\r%3")
                                  .arg(banco, e.message(), desfecho)
                            : recusa);
    }
    catalogo.Disconnect();
}

void TfrmNovaEmpresa::Criar()
{
    const QString nome = edtNome->text().trimmed();
    const QString banco = edtBanco->text().trimmed();
    auto recusa = [this](const QString &motivo, QLineEdit *campo) {
        ShowMessageBox(motivo, windowTitle(), MsgFlags::Warning);
        campo->setFocus();
    };
    if (const QString p = ProblemaNome(nome); !p.isEmpty()) {
        return recusa(p, edtNome);
    }
    if (const QString p = ProblemaBanco(banco); !p.isEmpty()) {
        return recusa(p, edtBanco);
    }
    const QString arquivo = ArquivoDoNome(nome);
    if (QFileInfo::exists(arquivo)) {
        return recusa(QStringLiteral("Já existe o arquivo de empresa \"%1\".").arg(QFileInfo(arquivo).fileName()),
                      edtNome);
    }
    TConfigIni::GetInstance(); // fixes the current file's name
    const QString origem = ConfigFileName();
    if (!QFileInfo::exists(origem)) {
        ShowMessageBox(
            QStringLiteral("O arquivo da empresa atual (\"%1\") não foi encontrado.").arg(QFileInfo(origem).fileName()),
            windowTitle(), MsgFlags::Error);
        return;
    }
    const bool atualSemNome = !TIniFile(origem).ValueExists(QStringLiteral("InfoGeral"), QStringLiteral("NomeEmpresa"));
    const QString nomeAtual = atualSemNome ? UfrmNovaEmpresa_NomeAtual() : QString();
    if (!nomeAtual.isEmpty() && nomeAtual.compare(nome, Qt::CaseInsensitive) == 0) {
        return recusa(QStringLiteral("Já existe uma empresa com o nome \"%1\".").arg(nome), edtNome);
    }
    for (const QString &outro : TfrmSelecaoEmpresa::ListarArquivosCfg(ProgramFolder())) {
        // The current file without a name is about to be named nomeAtual, compared above.
        const bool renomeado = !nomeAtual.isEmpty() && QFileInfo(outro) == QFileInfo(origem);
        if (!renomeado && NomeEmpresaDoArquivo(outro).compare(nome, Qt::CaseInsensitive) == 0) {
            return recusa(QStringLiteral("Já existe uma empresa com o nome \"%1\".").arg(nome), edtNome);
        }
        if (BancoDoArquivoEmpresa(outro).compare(banco, Qt::CaseInsensitive) == 0) {
            return recusa(QStringLiteral("A empresa \"%1\" já usa o banco de dados \"%2\".")
                              .arg(NomeEmpresaDoArquivo(outro), banco),
                          edtBanco);
        }
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (BancoExiste(banco)) {
            QApplication::restoreOverrideCursor();
            return recusa(
                QStringLiteral("O banco de dados \"%1\" já existe no servidor. Escolha outro nome.").arg(banco),
                edtBanco);
        }
        CriarBanco(banco);
    } catch (const Exception &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(QStringLiteral("Não foi possível criar a empresa.\r") + e.message(), windowTitle(),
                       MsgFlags::Error);
        return;
    }
    try {
        CriarArquivoEmpresa(origem, arquivo, nome, banco);
    } catch (const Exception &e) {
        // No database without its file: the one just made goes again.
        QString apagar;
        try {
            TConexao catalogo;
            UfrmNovaEmpresa_Servidor(m_conexao, catalogo, QStringLiteral("information_schema"));
            catalogo.Connect();
            UfrmNovaEmpresa_Exec(catalogo, QStringLiteral("DROP DATABASE ") + QuoteIdentifier(banco));
            catalogo.Disconnect();
        } catch (const Exception &d) {
            apagar = QStringLiteral("\rO banco de dados \"%1\" não pôde ser apagado: %2").arg(banco, d.message());
        }
        QApplication::restoreOverrideCursor();
        ShowMessageBox(QStringLiteral("Não foi possível criar a empresa.\r") + e.message() + apagar, windowTitle(),
                       MsgFlags::Error);
        return;
    }
    QApplication::restoreOverrideCursor();
    if (!nomeAtual.isEmpty()) {
        try {
            GravarNomeEmpresa(origem, nomeAtual);
        } catch (const Exception &) {
            // The current company is then listed by its file's name; nothing else depends on it.
        }
    }

    const int resposta = ShowMessageBox(
        QStringLiteral("Empresa \"%1\" criada, com o banco de dados \"%2\".\rDeseja abrir a nova empresa agora?\r"
                       "O programa fecha e abre de novo, com \"%1\" escolhida na \"Seleção de Empresa\".")
            .arg(nome, banco),
        windowTitle(), MsgFlags::Question);
    if (resposta == MsgResult::Yes) {
        AbrirNovaEmpresa(nome, arquivo);
        return;
    }
    ShowMessageBox(QStringLiteral("Para usar a nova empresa, feche o programa, abra de novo e escolha \"%1\" na "
                                  "\"Seleção de Empresa\".")
                       .arg(nome),
                   windowTitle(), MsgFlags::Information);
    close();
}

void TfrmNovaEmpresa::AbrirNovaEmpresa(const QString &nome, const QString &arquivo)
{
    const QString titulo = windowTitle();
    // Switching the company inside the running program would leave every screen, register and
    // setting of the first one behind: the program starts again on the new one instead.
    try {
        TIniFile lembrada(TfrmSelecaoEmpresa::ArquivoEscolhaLembrada());
        lembrada.WriteString(GetProductCode(), QStringLiteral("arquivo"), arquivo);
        lembrada.UpdateFile();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), titulo, MsgFlags::Error);
    }
    const QPointer<QWidget> principal = m_principal;
    close();
    const QString manual =
        QStringLiteral("Feche o programa e abra de novo; na \"Seleção de Empresa\", escolha \"%1\".").arg(nome);
    if (!principal || !principal->close()) {
        ShowMessageBox(manual, titulo, MsgFlags::Information);
        return;
    }
    if (!Reiniciar || !Reiniciar()) {
        ShowMessageBox(QStringLiteral("O programa não pôde ser aberto de novo.\r") + manual, titulo,
                       MsgFlags::Information);
    }
}

void TfrmNovaEmpresa::closeEvent(QCloseEvent *event)
{
    event->accept();
    MDI.ApagaForm(this);
}
