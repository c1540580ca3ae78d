#include "shell/UUserControl.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/USenhaHash.h"
#include "core/UUnidadeTrabalho.h"
#include "shell/UEmailUserControl.h"
#include "shell/USenhaSuporte.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariantMap>

namespace {

TUserControl *g_userControlAtual = nullptr;

QList<TDireitoExtra> &UUserControlCatalogo()
{
    static QList<TDireitoExtra> catalogo;
    return catalogo;
}

// Runs one statement with every ":name" bound from `params`; raises the server's message.
QSqlQuery UUserControlExec(TConexao &conexao, const QString &sql, const QVariantMap &params = {})
{
    if (!conexao.Connected()) {
        conexao.Connect();
    }
    QSqlQuery q(conexao.Db());
    ExecNamedSQL(q, sql, [&](const QString &name) { return params.value(name); });
    return q;
}

QString UUserControlAgora()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

// The one-time code kept in `keyUsers`: "reset$<valid until yyyyMMddhhmmss>$<wrong tries>$<SHA-256>".
struct UUserControlCodigo
{
    QDateTime validade;
    int erros = 0;
    QString hash;

    static bool Ler(const QString &texto, UUserControlCodigo &c)
    {
        const QStringList p = texto.split(QLatin1Char('$'));
        if (p.size() != 4 || p[0] != QLatin1String("reset")) {
            return false;
        }
        c.validade = QDateTime::fromString(p[1], QStringLiteral("yyyyMMddhhmmss"));
        c.erros = p[2].toInt();
        c.hash = p[3];
        return c.validade.isValid() && !c.hash.isEmpty();
    }
    QString Texto() const
    {
        return QStringLiteral("reset$%1$%2$%3")
            .arg(validade.toString(QStringLiteral("yyyyMMddhhmmss")))
            .arg(erros)
            .arg(hash);
    }
};

TOperador UUserControlOperador(const QSqlQuery &q)
{
    TOperador o;
    o.idOperador = q.value(QStringLiteral("idOperador")).toInt();
    o.nomeExibicao = q.value(QStringLiteral("nomeExibicao")).toString();
    o.login = q.value(QStringLiteral("login")).toString();
    o.email = q.value(QStringLiteral("email")).toString();
    o.master = q.value(QStringLiteral("operadorMaster")).toInt() == 1;
    o.tipo = q.value(QStringLiteral("tipo")).toString();
    if (o.tipo.isEmpty()) {
        o.tipo = QStringLiteral("U");
    }
    o.idGrupoOperadores = q.value(QStringLiteral("idGrupoOperadores")).toInt();
    o.inativo = q.value(QStringLiteral("status")).toInt() == 1;
    o.expira = q.value(QStringLiteral("userExpired")).toInt() == 1;
    o.dataExpiracao =
        QDate::fromString(q.value(QStringLiteral("dataExpiracao")).toString(), QStringLiteral("dd/MM/yyyy"));
    return o;
}

#define UUSERCONTROL_COLUNAS                                                                                           \
    "SELECT idOperador, nomeExibicao, login, email, operadorMaster, tipo, idGrupoOperadores, status, userExpired, "    \
    "dataExpiracao"
const QString UUserControlCampos = QStringLiteral(UUSERCONTROL_COLUNAS " FROM acesso_operadores ");
const QString UUserControlCamposSenha = QStringLiteral(UUSERCONTROL_COLUNAS ", senha FROM acesso_operadores ");
#undef UUSERCONTROL_COLUNAS

// The same work for an unknown login as for a known one, so the answer's time does not tell.
const QString &UUserControlHashFicticio()
{
    static const QString h = HashSenha(QStringLiteral("kelmora-ficticio"));
    return h;
}

// Refused at login after its expiry date (an expiring operator without a date is refused too).
bool UUserControlExpirado(const TOperador &op)
{
    return op.expira && (!op.dataExpiracao.isValid() || op.dataExpiracao < QDate::currentDate());
}

// An operator who can log in and administer: a master, active, not a profile, not expired.
bool UUserControlAdministra(const TOperador &op)
{
    return op.master && !op.inativo && !op.EhPerfil() && !UUserControlExpirado(op);
}

const QString &UUserControlTextoUltimoAdministrador()
{
    static const QString texto = QStringLiteral("Deve existir pelo menos um administrador ativo.");
    return texto;
}

TReturnBoolean UUserControlOk()
{
    TReturnBoolean r;
    r.HasError = false;
    r.Value = true;
    return r;
}

TReturnBoolean UUserControlErro(const QString &mensagem)
{
    TReturnBoolean r;
    r.Mensage = mensagem;
    return r;
}

} // namespace

TUserControl *UserControlAtual()
{
    return g_userControlAtual;
}

void SetUserControlAtual(TUserControl *userControl)
{
    g_userControlAtual = userControl;
}

TUserControl::TUserControl(TConexao &conexao, const QString &modulo)
    : m_conexao(conexao), m_modulo(modulo.isEmpty() ? GetProductCode() : modulo)
{
}

TUserControl::~TUserControl()
{
    if (g_userControlAtual == this) {
        g_userControlAtual = nullptr;
    }
    OnSessaoMudou = nullptr; // its window may already be gone
    if (Logado()) {
        try {
            Logout();
        } catch (...) {
            // The connection may be gone at the end of the run; the row is replaced at the next login.
        }
    }
}

// --- Session -----------------------------------------------------------------------------------

bool TUserControl::ExisteUsuario()
{
    QSqlQuery q = UUserControlExec(m_conexao, QStringLiteral("SELECT COUNT(*) FROM acesso_operadores "
                                                             "WHERE COALESCE(tipo, 'U') <> 'P'"));
    return q.next() && q.value(0).toInt() > 0;
}

TReturnInteger TUserControl::CriarPrimeiroAdministrador(const QString &nome, const QString &login, const QString &email,
                                                        const QString &senha, const QString &senhaSuporte)
{
    TReturnInteger r;
    try {
        TUnidadeTrabalho unidade(m_conexao);
        if (ExisteUsuario()) {
            r.Mensage = QStringLiteral("Já existe usuário cadastrado.");
            return r;
        }
        if (login.trimmed().isEmpty()) {
            r.Mensage = QStringLiteral("Informe o login.");
            return r;
        }
        if (senha.isEmpty()) {
            r.Mensage = QStringLiteral("Informe a senha.");
            return r;
        }
        UUserControlExec(m_conexao,
                         QStringLiteral("INSERT INTO acesso_operadores (nomeExibicao, login, senha, email, "
                                        "operadorMaster, tipo, status, userExpired, userDaySun) "
                                        "VALUES (:nome, :login, :senha, :email, 1, 'U', 0, 0, 0)"),
                         {{QStringLiteral("nome"), nome.trimmed().isEmpty() ? login.trimmed() : nome.trimmed()},
                          {QStringLiteral("login"), login.trimmed()},
                          {QStringLiteral("senha"), HashSenha(senha)},
                          {QStringLiteral("email"), email.trimmed()}});
        if (!senhaSuporte.isEmpty()) {
            GravarSenhaSuporte(m_conexao, senhaSuporte);
        }
        unidade.Confirmar();
        if (Login(login, senha) != TResultadoLogin::Ok) {
            r.Mensage = QStringLiteral("Falha ao entrar com o administrador criado.");
            return r;
        }
        Log(QStringLiteral("Administrador inicial criado: ") + login.trimmed(), 2);
        r.HasError = false;
        r.Value = IdOperador();
    } catch (const Exception &e) {
        r.Mensage = e.message();
    }
    return r;
}

TResultadoLogin TUserControl::Login(const QString &login, const QString &senha)
{
    if (Logado()) {
        Logout();
    }
    QSqlQuery q = UUserControlExec(
        m_conexao, UUserControlCamposSenha + QStringLiteral("WHERE login = :login AND COALESCE(tipo, 'U') <> 'P'"),
        {{QStringLiteral("login"), login.trimmed()}});
    if (!q.next() || login.trimmed().isEmpty()) {
        VerificaSenha(senha, UUserControlHashFicticio());
        m_idLogin.clear();
        Log(QStringLiteral("Tentativa de login com usuário inexistente"), 1);
        return TResultadoLogin::Invalido;
    }
    TOperador op = UUserControlOperador(q);
    if (!VerificaSenha(senha, q.value(QStringLiteral("senha")).toString())) {
        Log(QStringLiteral("Senha inválida no login de ") + op.login, 1);
        return TResultadoLogin::Invalido;
    }
    if (op.inativo) {
        Log(QStringLiteral("Login recusado, usuário inativo: ") + op.login, 1);
        return TResultadoLogin::Inativo;
    }
    if (UUserControlExpirado(op)) {
        Log(QStringLiteral("Login recusado, usuário expirado: ") + op.login, 1);
        return TResultadoLogin::Expirado;
    }

    TUnidadeTrabalho unidade(m_conexao);
    const QString maquina = GetMachineSerial().left(50);
    // A row left by a run that ended without logout on this workstation is replaced.
    UUserControlExec(m_conexao,
                     QStringLiteral("DELETE FROM acesso_logados WHERE idOperador = :id AND modulo = :modulo AND "
                                    "maquina = :maquina"),
                     {{QStringLiteral("id"), op.idOperador},
                      {QStringLiteral("modulo"), m_modulo},
                      {QStringLiteral("maquina"), maquina}});
    const QString idLogin = QUuid::createUuid().toString(); // 38 characters with the braces
    UUserControlExec(m_conexao,
                     QStringLiteral("INSERT INTO acesso_logados (idLogin, idOperador, modulo, maquina, data) "
                                    "VALUES (:idLogin, :id, :modulo, :maquina, :data)"),
                     {{QStringLiteral("idLogin"), idLogin},
                      {QStringLiteral("id"), op.idOperador},
                      {QStringLiteral("modulo"), m_modulo},
                      {QStringLiteral("maquina"), maquina},
                      {QStringLiteral("data"), UUserControlAgora()}});
    static_cast<TOperador &>(m_sessao) = op;
    m_idLogin = idLogin;
    carregarDireitos();
    SetAuditUser(m_conexao, QString::number(op.idOperador), op.nomeExibicao);
    Log(QStringLiteral("Login: ") + op.login, 0);
    unidade.Confirmar();
    if (OnSessaoMudou) {
        OnSessaoMudou();
    }
    return TResultadoLogin::Ok;
}

void TUserControl::Logout()
{
    if (!Logado()) {
        return;
    }
    TUnidadeTrabalho unidade(m_conexao);
    Log(QStringLiteral("Logout: ") + m_sessao.login, 0);
    UUserControlExec(m_conexao, QStringLiteral("DELETE FROM acesso_logados WHERE idLogin = :idLogin"),
                     {{QStringLiteral("idLogin"), m_idLogin}});
    m_sessao = TSessao();
    m_idLogin.clear();
    ClearAuditUser(m_conexao);
    unidade.Confirmar();
    if (OnSessaoMudou) {
        OnSessaoMudou();
    }
}

// --- Rights ------------------------------------------------------------------------------------

void TUserControl::carregarDireitos()
{
    m_sessao.menus.clear();
    m_sessao.extras.clear();
    QList<int> ids{m_sessao.idOperador};
    if (m_sessao.idGrupoOperadores > 0) {
        ids << m_sessao.idGrupoOperadores;
    }
    for (int id : ids) {
        m_sessao.menus.unite(DireitosMenu(id));
        m_sessao.extras.unite(DireitosExtras(id));
    }
}

bool TUserControl::Revalidar()
{
    if (!Logado()) {
        return false;
    }
    // The operator's row and every right of his and of his profile, each read by its key.
    QSqlQuery q = UUserControlExec(
        m_conexao,
        QStringLiteral(
            "SELECT 'O' AS k, idOperador, nomeExibicao, login, email, operadorMaster, tipo, idGrupoOperadores, "
            "status, userExpired, dataExpiracao, CAST(NULL AS CHAR(250)) AS menu, CAST(NULL AS CHAR(250)) AS form "
            "FROM acesso_operadores WHERE idOperador = :id "
            "UNION ALL SELECT 'M', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, m.menu, NULL "
            "FROM acesso_operadores o JOIN acesso_menu m ON m.idOperador IN (o.idOperador, o.idGrupoOperadores) "
            "AND m.modulo = :modulo WHERE o.idOperador = :id "
            "UNION ALL SELECT 'E', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, x.menu, x.nomeForm "
            "FROM acesso_operadores o JOIN acesso_menuex x ON x.idOperador IN (o.idOperador, o.idGrupoOperadores) "
            "AND x.modulo = :modulo WHERE o.idOperador = :id"),
        {{QStringLiteral("id"), m_sessao.idOperador}, {QStringLiteral("modulo"), m_modulo}});
    bool achou = false;
    TOperador op;
    QSet<QString> menus;
    QSet<QString> extras;
    while (q.next()) {
        const QString k = q.value(0).toString();
        if (k == QLatin1String("O")) {
            achou = true;
            op = UUserControlOperador(q);
        } else if (k == QLatin1String("M")) {
            menus.insert(q.value(QStringLiteral("menu")).toString());
        } else {
            extras.insert(
                ChaveExtra(q.value(QStringLiteral("form")).toString(), q.value(QStringLiteral("menu")).toString()));
        }
    }
    if (!achou || op.inativo || op.EhPerfil() || UUserControlExpirado(op)) {
        const QString login = m_sessao.login;
        Log(QStringLiteral("Sessão encerrada, usuário bloqueado: ") + login, 1);
        Logout();
        return false;
    }
    static_cast<TOperador &>(m_sessao) = op;
    m_sessao.menus = menus;
    m_sessao.extras = extras;
    return true;
}

bool TUserControl::Permitido(const QString &chaveMenu) const
{
    if (!Logado()) {
        return false;
    }
    return m_sessao.master || m_sessao.menus.contains(chaveMenu);
}

bool TUserControl::PermitidoEx(const QString &form, const QString &control) const
{
    bool catalogado = false;
    for (const TDireitoExtra &d : UUserControlCatalogo()) {
        if (d.form == form && d.control == control) {
            catalogado = true;
            break;
        }
    }
    if (!catalogado) {
        return true;
    }
    if (!Logado()) {
        return false;
    }
    return m_sessao.master || m_sessao.extras.contains(ChaveExtra(form, control));
}

std::function<bool(const QString &)> TUserControl::MenuRights() const
{
    return [this](const QString &chave) { return Permitido(chave); };
}

QSet<QString> TUserControl::DireitosMenu(int idOperador)
{
    QSet<QString> s;
    QSqlQuery q = UUserControlExec(
        m_conexao, QStringLiteral("SELECT menu FROM acesso_menu WHERE idOperador = :id AND modulo = :modulo"),
        {{QStringLiteral("id"), idOperador}, {QStringLiteral("modulo"), m_modulo}});
    while (q.next()) {
        s.insert(q.value(0).toString());
    }
    return s;
}

QSet<QString> TUserControl::DireitosExtras(int idOperador)
{
    QSet<QString> s;
    QSqlQuery q = UUserControlExec(
        m_conexao,
        QStringLiteral("SELECT nomeForm, menu FROM acesso_menuex WHERE idOperador = :id AND modulo = :modulo"),
        {{QStringLiteral("id"), idOperador}, {QStringLiteral("modulo"), m_modulo}});
    while (q.next()) {
        s.insert(ChaveExtra(q.value(0).toString(), q.value(1).toString()));
    }
    return s;
}

TReturnBoolean TUserControl::negado() const
{
    return UUserControlErro(TextoSemPermissao());
}

TReturnBoolean TUserControl::GravarDireitos(int idOperador, const QSet<QString> &menus, const QSet<QString> &extras)
{
    if (!PodeAdministrar()) {
        return negado();
    }
    try {
        TUnidadeTrabalho unidade(m_conexao);
        const QVariantMap chave{{QStringLiteral("id"), idOperador}, {QStringLiteral("modulo"), m_modulo}};
        UUserControlExec(m_conexao,
                         QStringLiteral("DELETE FROM acesso_menu WHERE idOperador = :id AND modulo = :modulo"), chave);
        UUserControlExec(
            m_conexao, QStringLiteral("DELETE FROM acesso_menuex WHERE idOperador = :id AND modulo = :modulo"), chave);
        for (const QString &m : menus) {
            QVariantMap p = chave;
            p.insert(QStringLiteral("menu"), m);
            UUserControlExec(m_conexao,
                             QStringLiteral("INSERT INTO acesso_menu (idOperador, modulo, menu) "
                                            "VALUES (:id, :modulo, :menu)"),
                             p);
        }
        for (const QString &e : extras) {
            const qsizetype ponto = e.indexOf(QLatin1Char('.'));
            QVariantMap p = chave;
            p.insert(QStringLiteral("form"), e.left(ponto));
            p.insert(QStringLiteral("menu"), e.mid(ponto + 1));
            UUserControlExec(m_conexao,
                             QStringLiteral("INSERT INTO acesso_menuex (idOperador, modulo, menu, nomeForm) "
                                            "VALUES (:id, :modulo, :menu, :form)"),
                             p);
        }
        unidade.Confirmar();
        const TOperador op = Operador(idOperador);
        Log(QStringLiteral("Permissões alteradas: ") + (op.EhPerfil() ? op.nomeExibicao : op.login), 2);
        if (idOperador == m_sessao.idOperador || idOperador == m_sessao.idGrupoOperadores) {
            carregarDireitos();
        }
        return UUserControlOk();
    } catch (const Exception &e) {
        return UUserControlErro(e.message());
    }
}

void TUserControl::RegistrarDireitoExtra(const TDireitoExtra &direito)
{
    for (const TDireitoExtra &d : UUserControlCatalogo()) {
        if (d.form == direito.form && d.control == direito.control) {
            return;
        }
    }
    UUserControlCatalogo().append(direito);
}

const QList<TDireitoExtra> &TUserControl::CatalogoExtras()
{
    return UUserControlCatalogo();
}

void TUserControl::LimparCatalogoExtras()
{
    UUserControlCatalogo().clear();
}

// --- Operators and profiles --------------------------------------------------------------------

QList<TOperador> TUserControl::Operadores()
{
    QList<TOperador> l;
    QSqlQuery q = UUserControlExec(m_conexao, UUserControlCampos + QStringLiteral("ORDER BY tipo DESC, nomeExibicao"));
    while (q.next()) {
        l << UUserControlOperador(q);
    }
    return l;
}

TOperador TUserControl::Operador(int idOperador)
{
    QSqlQuery q = UUserControlExec(m_conexao, UUserControlCampos + QStringLiteral("WHERE idOperador = :id"),
                                   {{QStringLiteral("id"), idOperador}});
    return q.next() ? UUserControlOperador(q) : TOperador();
}

bool TUserControl::loginEmUso(const QString &login, int exceto)
{
    QSqlQuery q = UUserControlExec(
        m_conexao, QStringLiteral("SELECT COUNT(*) FROM acesso_operadores WHERE login = :login AND idOperador <> :id"),
        {{QStringLiteral("login"), login}, {QStringLiteral("id"), exceto}});
    return q.next() && q.value(0).toInt() > 0;
}

bool TUserControl::ultimoAdministrador(int idOperador)
{
    // Every master row is locked until the caller's commit or rollback: a workstation that
    // demotes another administrator at the same time waits here and then counts the result.
    QSqlQuery q = UUserControlExec(
        m_conexao, UUserControlCampos + QStringLiteral("WHERE operadorMaster = 1 ORDER BY idOperador FOR UPDATE"));
    bool administra = false;
    int outros = 0;
    while (q.next()) {
        const TOperador o = UUserControlOperador(q);
        if (!UUserControlAdministra(o)) {
            continue;
        }
        if (o.idOperador == idOperador) {
            administra = true;
        } else {
            ++outros;
        }
    }
    return administra && outros == 0;
}

void TUserControl::gravarSenha(int idOperador, const QString &senha)
{
    // A new password also ends any pending reset code.
    UUserControlExec(
        m_conexao,
        QStringLiteral("UPDATE acesso_operadores SET senha = :senha, keyUsers = NULL WHERE idOperador = :id"),
        {{QStringLiteral("senha"), HashSenha(senha)}, {QStringLiteral("id"), idOperador}});
}

TReturnInteger TUserControl::SalvarOperador(TOperador &op, const QString &senhaNova)
{
    TReturnInteger r;
    if (!PodeAdministrar()) {
        r.Mensage = TextoSemPermissao();
        return r;
    }
    const bool novo = op.idOperador == 0;
    op.nomeExibicao = op.nomeExibicao.trimmed();
    op.login = op.EhPerfil() ? QString() : op.login.trimmed();
    op.email = op.email.trimmed();
    if (op.nomeExibicao.isEmpty()) {
        r.Mensage = op.EhPerfil() ? QStringLiteral("Informe o nome do perfil.") : QStringLiteral("Informe o nome.");
        return r;
    }
    try {
        TUnidadeTrabalho unidade(m_conexao);
        if (!op.EhPerfil()) {
            if (op.login.isEmpty()) {
                r.Mensage = QStringLiteral("Informe o login.");
                return r;
            }
            if (loginEmUso(op.login, op.idOperador)) {
                r.Mensage = QStringLiteral("Já existe um usuário com este login.");
                return r;
            }
            if (novo && senhaNova.isEmpty()) {
                r.Mensage = QStringLiteral("Informe a senha.");
                return r;
            }
        } else {
            op.master = false;
            op.idGrupoOperadores = 0;
        }
        // Made a profile, inactive, expired or no longer master: the last one who can log in
        // as administrator keeps that right.
        if (!novo && !UUserControlAdministra(op) && ultimoAdministrador(op.idOperador)) {
            unidade.Desfazer(); // releases the rows locked by the count
            r.Mensage = UUserControlTextoUltimoAdministrador();
            return r;
        }
        const QVariantMap p{
            {QStringLiteral("id"), op.idOperador},
            {QStringLiteral("nome"), op.nomeExibicao.left(30)},
            {QStringLiteral("login"), op.login.isEmpty() ? QVariant() : QVariant(op.login.left(30))},
            {QStringLiteral("email"), op.email.left(150)},
            {QStringLiteral("master"), op.master ? 1 : 0},
            {QStringLiteral("tipo"), op.EhPerfil() ? QStringLiteral("P") : QStringLiteral("U")},
            {QStringLiteral("grupo"), op.idGrupoOperadores > 0 ? QVariant(op.idGrupoOperadores) : QVariant()},
            {QStringLiteral("status"), op.inativo ? 1 : 0},
            {QStringLiteral("expira"), op.expira ? 1 : 0},
            {QStringLiteral("data"), op.expira ? op.dataExpiracao.toString(QStringLiteral("dd/MM/yyyy")) : QString()}};
        if (novo) {
            QSqlQuery q = UUserControlExec(
                m_conexao,
                QStringLiteral("INSERT INTO acesso_operadores (nomeExibicao, login, email, operadorMaster, tipo, "
                               "idGrupoOperadores, status, userExpired, dataExpiracao, userDaySun) "
                               "VALUES (:nome, :login, :email, :master, :tipo, :grupo, :status, :expira, :data, 0)"),
                p);
            op.idOperador = q.lastInsertId().toInt();
        } else {
            UUserControlExec(m_conexao,
                             QStringLiteral("UPDATE acesso_operadores SET nomeExibicao = :nome, login = :login, "
                                            "email = :email, operadorMaster = :master, tipo = :tipo, "
                                            "idGrupoOperadores = :grupo, status = :status, userExpired = :expira, "
                                            "dataExpiracao = :data WHERE idOperador = :id"),
                             p);
        }
        if (!op.EhPerfil() && !senhaNova.isEmpty()) {
            gravarSenha(op.idOperador, senhaNova);
        }
        unidade.Confirmar();
    } catch (const Exception &e) {
        r.Mensage = e.message();
        return r;
    }
    const QString quem = op.EhPerfil() ? op.nomeExibicao : op.login;
    Log((novo ? (op.EhPerfil() ? QStringLiteral("Perfil incluído: ") : QStringLiteral("Usuário incluído: "))
              : (op.EhPerfil() ? QStringLiteral("Perfil alterado: ") : QStringLiteral("Usuário alterado: "))) +
            quem,
        2);
    if (!op.EhPerfil()) {
        notificar(op, novo ? QStringLiteral("Inclusão de usuário") : QStringLiteral("Alteração de usuário"));
    }
    r.HasError = false;
    r.Value = op.idOperador;
    return r;
}

TReturnBoolean TUserControl::ApagarOperador(int idOperador)
{
    if (!PodeAdministrar()) {
        return negado();
    }
    if (idOperador == IdOperador()) {
        return UUserControlErro(QStringLiteral("O usuário logado não pode ser apagado."));
    }
    try {
        TUnidadeTrabalho unidade(m_conexao);
        const TOperador op = Operador(idOperador);
        if (op.idOperador == 0) {
            return UUserControlErro(QStringLiteral("Registro não encontrado."));
        }
        if (ultimoAdministrador(idOperador)) {
            unidade.Desfazer(); // releases the rows locked by the count
            return UUserControlErro(UUserControlTextoUltimoAdministrador());
        }
        if (op.EhPerfil()) {
            UUserControlExec(m_conexao,
                             QStringLiteral("UPDATE acesso_operadores SET idGrupoOperadores = NULL "
                                            "WHERE idGrupoOperadores = :id"),
                             {{QStringLiteral("id"), idOperador}});
        }
        UUserControlExec(m_conexao, QStringLiteral("DELETE FROM acesso_operadores WHERE idOperador = :id"),
                         {{QStringLiteral("id"), idOperador}});
        unidade.Confirmar();
        Log((op.EhPerfil() ? QStringLiteral("Perfil apagado: ") + op.nomeExibicao
                           : QStringLiteral("Usuário apagado: ") + op.login),
            2);
        return UUserControlOk();
    } catch (const Exception &e) {
        return UUserControlErro(e.message());
    }
}

// --- Passwords ---------------------------------------------------------------------------------

TReturnBoolean TUserControl::TrocarSenha(const QString &senhaAtual, const QString &senhaNova)
{
    if (!Logado()) {
        return UUserControlErro(QStringLiteral("Nenhum usuário logado."));
    }
    try {
        TUnidadeTrabalho unidade(m_conexao);
        QSqlQuery q =
            UUserControlExec(m_conexao, QStringLiteral("SELECT senha FROM acesso_operadores WHERE idOperador = :id"),
                             {{QStringLiteral("id"), IdOperador()}});
        if (!q.next() || !VerificaSenha(senhaAtual, q.value(0).toString())) {
            Log(QStringLiteral("Troca de senha recusada, senha atual incorreta: ") + LoginOperador(), 1);
            return UUserControlErro(QStringLiteral("A senha atual não confere."));
        }
        if (senhaNova.isEmpty()) {
            return UUserControlErro(QStringLiteral("Informe a nova senha."));
        }
        gravarSenha(IdOperador(), senhaNova);
        unidade.Confirmar();
    } catch (const Exception &e) {
        return UUserControlErro(e.message());
    }
    Log(QStringLiteral("Senha alterada: ") + LoginOperador(), 2);
    notificar(Operador(IdOperador()), QStringLiteral("Alteração de senha"));
    return UUserControlOk();
}

TReturnBoolean TUserControl::GravarSenhaConfiguracoes(const QString &senhaOperador, const QString &senhaNova)
{
    if (!Logado()) {
        return UUserControlErro(QStringLiteral("Nenhum usuário logado."));
    }
    if (!PodeAdministrar()) {
        Log(QStringLiteral("Senha das configurações recusada, sem permissão: ") + LoginOperador(), 1);
        return negado();
    }
    try {
        TUnidadeTrabalho unidade(m_conexao);
        QSqlQuery q =
            UUserControlExec(m_conexao, QStringLiteral("SELECT senha FROM acesso_operadores WHERE idOperador = :id"),
                             {{QStringLiteral("id"), IdOperador()}});
        if (!q.next() || !VerificaSenha(senhaOperador, q.value(0).toString())) {
            Log(QStringLiteral("Senha das configurações recusada, senha do usuário incorreta: ") + LoginOperador(), 1);
            return UUserControlErro(QStringLiteral("A sua senha não confere."));
        }
        if (senhaNova.isEmpty()) {
            return UUserControlErro(QStringLiteral("Informe a nova senha das configurações."));
        }
        GravarSenhaSuporte(m_conexao, senhaNova);
        unidade.Confirmar();
    } catch (const Exception &e) {
        return UUserControlErro(e.message());
    }
    Log(QStringLiteral("Senha das configurações alterada por ") + LoginOperador(), 2);
    return UUserControlOk();
}

TReturnBoolean TUserControl::SolicitarRedefinicao(const QString &login)
{
    if (!EmailAtivo() && !m_envia) {
        return UUserControlErro(QStringLiteral("O envio de email não está configurado. Procure o administrador."));
    }
    try {
        TUnidadeTrabalho unidade(m_conexao);
        QSqlQuery q = UUserControlExec(m_conexao,
                                       UUserControlCampos +
                                           QStringLiteral("WHERE login = :login AND COALESCE(tipo, 'U') <> 'P' AND "
                                                          "COALESCE(status, 0) <> 1"),
                                       {{QStringLiteral("login"), login.trimmed()}});
        if (login.trimmed().isEmpty() || !q.next()) {
            Log(QStringLiteral("Redefinição de senha pedida para usuário inexistente"), 1);
            return UUserControlOk();
        }
        const TOperador op = UUserControlOperador(q);
        if (op.email.isEmpty()) {
            Log(QStringLiteral("Redefinição de senha pedida sem email cadastrado: ") + op.login, 1);
            return UUserControlOk();
        }
        const QString codigo = NovoCodigoSeguro();
        UUserControlCodigo c;
        c.validade = QDateTime::currentDateTime().addSecs(MinutosValidadeCodigo * 60);
        c.hash = HashCodigo(codigo);
        UUserControlExec(m_conexao, QStringLiteral("UPDATE acesso_operadores SET keyUsers = :k WHERE idOperador = :id"),
                         {{QStringLiteral("k"), c.Texto()}, {QStringLiteral("id"), op.idOperador}});
        unidade.Confirmar();
        TMensagemEmail m;
        m.para = op.email;
        m.assunto = QStringLiteral("Lembrete de senha");
        m.texto = QStringLiteral("Olá, %1.\r\n\r\nFoi pedida a redefinição da senha do login %2.\r\n"
                                 "Código para redefinir a senha: %3\r\n"
                                 "O código vale uma única vez, por %4 minutos.\r\n\r\n"
                                 "Se não foi você quem pediu, ignore este email: sua senha continua a mesma.\r\n")
                      .arg(op.nomeExibicao, op.login, codigo)
                      .arg(MinutosValidadeCodigo);
        const TReturnBoolean enviado = enviar(m);
        if (enviado.HasError) {
            return enviado;
        }
        Log(QStringLiteral("Código de redefinição de senha enviado: ") + op.login, 1);
        return UUserControlOk();
    } catch (const Exception &e) {
        return UUserControlErro(e.message());
    }
}

TReturnBoolean TUserControl::RedefinirSenha(const QString &login, const QString &codigo, const QString &senhaNova)
{
    const TReturnBoolean invalido = UUserControlErro(QStringLiteral("Código inválido ou vencido."));
    if (senhaNova.isEmpty()) {
        return UUserControlErro(QStringLiteral("Informe a nova senha."));
    }
    try {
        TUnidadeTrabalho unidade(m_conexao);
        QSqlQuery q = UUserControlExec(m_conexao,
                                       QStringLiteral("SELECT idOperador, keyUsers FROM acesso_operadores WHERE "
                                                      "login = :login AND COALESCE(tipo, 'U') <> 'P'"),
                                       {{QStringLiteral("login"), login.trimmed()}});
        if (login.trimmed().isEmpty() || !q.next()) {
            return invalido;
        }
        const int id = q.value(0).toInt();
        UUserControlCodigo c;
        if (!UUserControlCodigo::Ler(q.value(1).toString(), c)) {
            return invalido;
        }
        if (c.validade < QDateTime::currentDateTime() || c.erros >= MaxErrosCodigo) {
            UUserControlExec(m_conexao,
                             QStringLiteral("UPDATE acesso_operadores SET keyUsers = NULL WHERE idOperador = :id"),
                             {{QStringLiteral("id"), id}});
            unidade.Confirmar();
            return invalido;
        }
        if (!ComparaConstante(HashCodigo(codigo).toLatin1(), c.hash.toLatin1())) {
            ++c.erros;
            UUserControlExec(m_conexao,
                             QStringLiteral("UPDATE acesso_operadores SET keyUsers = :k WHERE idOperador = :id"),
                             {{QStringLiteral("k"), c.erros >= MaxErrosCodigo ? QVariant() : QVariant(c.Texto())},
                              {QStringLiteral("id"), id}});
            unidade.Confirmar();
            Log(QStringLiteral("Código de redefinição de senha incorreto: ") + login.trimmed(), 1);
            return invalido;
        }
        gravarSenha(id, senhaNova);
        unidade.Confirmar();
        Log(QStringLiteral("Senha redefinida pelo código enviado por email: ") + login.trimmed(), 2);
        notificar(Operador(id), QStringLiteral("Alteração de senha"));
        return UUserControlOk();
    } catch (const Exception &e) {
        return UUserControlErro(e.message());
    }
}

// --- Log and mail ------------------------------------------------------------------------------

void TUserControl::Log(const QString &mensagem, int nivel)
{
    try {
        TUnidadeTrabalho unidade(m_conexao);
        UUserControlExec(m_conexao,
                         QStringLiteral("INSERT INTO logs (APPLICATIONID, IDUSER, MSG, DATA, NIVEL) "
                                        "VALUES (:app, :user, :msg, :data, :nivel)"),
                         {{QStringLiteral("app"), m_modulo},
                          {QStringLiteral("user"), qMax(0, IdOperador())},
                          {QStringLiteral("msg"), mensagem.left(250)},
                          {QStringLiteral("data"), UUserControlAgora()},
                          {QStringLiteral("nivel"), nivel}});
        unidade.Confirmar();
    } catch (const Exception &e) {
        try {
            WriteErrorLog(QStringLiteral("TUserControl.Log: ") + e.message());
        } catch (...) {
        }
    }
}

bool TUserControl::EmailAtivo()
{
    try {
        return LerConfigEmail(m_conexao).Ativo();
    } catch (const Exception &) {
        return false;
    }
}

TReturnBoolean TUserControl::enviar(const TMensagemEmail &mensagem)
{
    if (m_envia) {
        return m_envia(mensagem);
    }
    const TConfigEmail config = LerConfigEmail(m_conexao);
    if (!config.Ativo()) {
        return UUserControlErro(QStringLiteral("O envio de email não está configurado. Procure o administrador."));
    }
    return EnviarEmailSMTP(config, mensagem.para, mensagem.assunto, mensagem.texto);
}

QString TUserControl::perfilDe(const TOperador &op)
{
    if (op.idGrupoOperadores > 0) {
        return Operador(op.idGrupoOperadores).nomeExibicao;
    }
    return op.master ? QStringLiteral("Administrador") : QString();
}

void TUserControl::notificar(const TOperador &op, const QString &titulo)
{
    // The notices are on only with complete mail settings (or a sender installed by the caller).
    if (op.email.isEmpty() || (!m_envia && !EmailAtivo())) {
        return;
    }
    try {
        TMensagemEmail m;
        m.para = op.email;
        m.assunto = titulo;
        m.texto = QStringLiteral("%1\r\n\r\nNome: %2\r\nLogin: %3\r\nEmail: %4\r\nPerfil: %5\r\n")
                      .arg(titulo, op.nomeExibicao, op.login, op.email, perfilDe(op));
        const TReturnBoolean r = enviar(m);
        if (r.HasError) {
            WriteErrorLog(QStringLiteral("TUserControl.Notificar: ") + r.Mensage);
        }
    } catch (...) {
        // A notice that cannot be sent does not undo the change it reports.
    }
}
