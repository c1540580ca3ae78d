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
    TConexao nova;
    UfrmNovaEmpresa_Servidor(m_conexao, nova, banco);
    try {
        // The same migration the start runs on a new database, then its version recorded, so
        // the first start of the new company finds it up to date.
        TDefZUVO(nova, false).CriarBD();
        nova.Connect();
        {
            TUnidadeTrabalho unidade(nova);
            SetConfig(GetProductCode(), QStringLiteral("VersaoAtual"), GetFileVersion(), false, nova);
            unidade.Confirmar();
        }
        nova.Disconnect();
    } catch (const Exception &e) {
        nova.Disconnect();
        // It did not exist before this screen asked: whatever of it was made goes.
        try {
            TConexao catalogo;
            UfrmNovaEmpresa_Servidor(m_conexao, catalogo, QStringLiteral("information_schema"));
            catalogo.Connect();
            UfrmNovaEmpresa_Exec(catalogo, QStringLiteral("DROP DATABASE IF EXISTS ") + QuoteIdentifier(banco));
            catalogo.Disconnect();
        } catch (const Exception &d) {
            throw Exception(e.message() + QStringLiteral("\rO banco de dados \"%1\" ficou incompleto e não pôde ser "
                                                         "apagado: %2")
                                              .arg(banco, d.message()));
        }
        throw;
    }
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
