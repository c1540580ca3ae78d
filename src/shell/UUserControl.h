// The user control: operators and profiles in `acesso_operadores`, their rights over the main
// menu (`acesso_menu`) and over catalogued controls of other screens (`acesso_menuex`), the
// session of the logged-in operator (`acesso_logados`), the action log (`logs`), password
// change and the one-time password reset by mail. No widgets here: the screens call this.
#pragma once

#include "core/uReturnCustom.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class TConexao;

// One row of `acesso_operadores`: an operator (tipo "U") or a profile (tipo "P") whose rights
// its operators share.
struct TOperador
{
    int idOperador = 0;
    QString nomeExibicao;
    QString login;
    QString email;
    bool master = false;
    QString tipo = QStringLiteral("U");
    int idGrupoOperadores = 0; // the profile, 0 for none
    bool inativo = false;      // `status` 1
    bool expira = false;       // `userExpired` 1: refused after `dataExpiracao`
    QDate dataExpiracao;

    bool EhPerfil() const { return tipo == QLatin1String("P"); }
};

// A right over a control of another screen, catalogued by the main window.
struct TDireitoExtra
{
    QString form;    // the screen's objectName ("lstCaixas")
    QString control; // the control's objectName ("BtnAdd")
    QString caption; // shown in the rights editor ("Adicionar")
    QString grupo;   // its group in the rights editor ("Caixas")
};

struct TMensagemEmail
{
    QString para;
    QString assunto;
    QString texto;
};
// Sends one notice; the default goes through SMTP with the settings group "Email".
using TEnviaEmail = std::function<TReturnBoolean(const TMensagemEmail &)>;

enum class TResultadoLogin { Ok, Invalido, Inativo, Expirado };

class TUserControl
{
public:
    static constexpr int MaxTentativas = 4;
    static constexpr int MinutosValidadeCodigo = 30;
    static constexpr int MaxErrosCodigo = 5;

    // `modulo` is the application identifier stored in the rights, logins and log rows.
    explicit TUserControl(TConexao &conexao, const QString &modulo = QString());
    ~TUserControl(); // logs out a session still open
    TUserControl(const TUserControl &) = delete;
    TUserControl &operator=(const TUserControl &) = delete;

    TConexao &Conexao() const { return m_conexao; }
    QString Modulo() const { return m_modulo; }

    // The main-menu key whose right lets a non-master operator administer users, profiles and
    // rights (the main window's "Acesso" item); masters always may.
    QString ChaveMenuAcesso;

    // --- Session ---------------------------------------------------------------------------
    bool Logado() const { return m_sessao.idOperador > 0; }
    int IdOperador() const { return m_sessao.idOperador; }
    QString NomeOperador() const { return m_sessao.nomeExibicao; }
    QString LoginOperador() const { return m_sessao.login; }
    bool Master() const { return Logado() && m_sessao.master; }
    QString IdLogin() const { return m_idLogin; }
    // Called after every login and logout (the main window rebuilds its menus there).
    std::function<void()> OnSessaoMudou;

    // True when `acesso_operadores` holds any operator (profiles do not count).
    bool ExisteUsuario();
    // Only on a database without operators: creates the first master operator and logs in. A
    // `senhaSuporte` given becomes the shop's password of the system settings (in the same unit
    // of work); without one the day's support code stays in use.
    TReturnInteger CriarPrimeiroAdministrador(const QString &nome, const QString &login, const QString &email,
                                              const QString &senha, const QString &senhaSuporte = QString());
    // Checks login and password; on success records the session in `acesso_logados`, names
    // the operator in the connection's audit variables and logs the login. Raises on
    // database failures.
    TResultadoLogin Login(const QString &login, const QString &senha);
    // Removes this session's row, clears the audit variables and logs the logout.
    void Logout();

    // --- Rights ----------------------------------------------------------------------------
    // Rights of the logged-in operator (own rows and his profile's); masters have all, nobody
    // logged in has none.
    bool Permitido(const QString &chaveMenu) const;
    // A control not in the catalogue is not controlled and always allowed.
    bool PermitidoEx(const QString &form, const QString &control) const;
    // The callback for TMainMenuEx::EnableMenus.
    std::function<bool(const QString &)> MenuRights() const;
    // Reads the logged-in operator's state and rights again, in one statement: a right removed
    // or an operator locked by an administrator on another workstation holds from the next
    // screen opened, without a new login. The session of an operator found inactive, expired,
    // made a profile or removed ends here (logged out, with a line in the log). False when no
    // session is left. Raises on database failures.
    bool Revalidar();
    bool PodeAdministrar() const { return Master() || Permitido(ChaveMenuAcesso); }

    // The rights stored for one operator or profile (its own rows only).
    QSet<QString> DireitosMenu(int idOperador);
    // Extra rights as "form.control".
    QSet<QString> DireitosExtras(int idOperador);
    // Replaces them; needs PodeAdministrar. Commits.
    TReturnBoolean GravarDireitos(int idOperador, const QSet<QString> &menus, const QSet<QString> &extras);
    static QString ChaveExtra(const QString &form, const QString &control) { return form + QLatin1Char('.') + control; }

    // The process-wide catalogue of extra rights (filled by the main window at start).
    static void RegistrarDireitoExtra(const TDireitoExtra &direito);
    static const QList<TDireitoExtra> &CatalogoExtras();
    static void LimparCatalogoExtras();

    // --- Operators and profiles ------------------------------------------------------------
    QList<TOperador> Operadores();
    TOperador Operador(int idOperador);
    // Inserts (idOperador 0) or updates; a new operator needs a password, an empty one keeps
    // the stored password. Needs PodeAdministrar. Refuses to leave nobody who can log in as
    // administrator (the last one made a profile, inactive, expired or not master). Sends the
    // notice. Commits.
    TReturnInteger SalvarOperador(TOperador &operador, const QString &senhaNova);
    // Needs PodeAdministrar; refuses the logged-in operator and the last one who can log in as
    // administrator. Commits.
    TReturnBoolean ApagarOperador(int idOperador);

    // --- Passwords -------------------------------------------------------------------------
    // The logged-in operator's own password. Sends the notice. Commits.
    TReturnBoolean TrocarSenha(const QString &senhaAtual, const QString &senhaNova);
    // Sets or changes the shop's password of the system settings: only an operator who may
    // administer users, confirming with his own password (no old settings password is asked,
    // so a lost one is reset the same way). Kept as a salted hash. Commits.
    TReturnBoolean GravarSenhaConfiguracoes(const QString &senhaOperador, const QString &senhaNova);
    // Mails a one-time code to the operator of that login. The answer is the same whether or
    // not the login exists, so the window does not tell who is registered.
    TReturnBoolean SolicitarRedefinicao(const QString &login);
    // Sets a new password with the mailed code: valid once, for MinutosValidadeCodigo minutes,
    // and discarded after MaxErrosCodigo wrong codes.
    TReturnBoolean RedefinirSenha(const QString &login, const QString &codigo, const QString &senhaNova);

    // --- Log and mail ----------------------------------------------------------------------
    // One row of `logs` for the logged-in operator (0 when none). Never raises.
    void Log(const QString &mensagem, int nivel = 0);
    void SetEnviaEmail(TEnviaEmail envia) { m_envia = std::move(envia); }
    // Whether the mail settings are complete (the notices are on).
    bool EmailAtivo();

    // Texts shown by the screens.
    static QString TextoSemPermissao() { return QStringLiteral("Você não tem permissão para executar esta ação."); }

private:
    struct TSessao : TOperador
    {
        QSet<QString> menus;
        QSet<QString> extras;
    };
    void carregarDireitos();
    void gravarSenha(int idOperador, const QString &senha);
    bool loginEmUso(const QString &login, int exceto);
    // Whether that operator is the only one who can log in as administrator; locks the master
    // rows for the rest of the caller's transaction.
    bool ultimoAdministrador(int idOperador);
    void notificar(const TOperador &op, const QString &titulo);
    TReturnBoolean enviar(const TMensagemEmail &mensagem);
    TReturnBoolean negado() const;
    QString perfilDe(const TOperador &op);

    TConexao &m_conexao;
    QString m_modulo;
    TSessao m_sessao;
    QString m_idLogin;
    TEnviaEmail m_envia;
};

// The user control of the main window, which the per-screen rights objects use.
TUserControl *UserControlAtual();
void SetUserControlAtual(TUserControl *userControl);
