/*
 * Decides whether a guarded action is released. The public methods pick one of two kinds, and
 * validar does the work: it reads that kind's shop-wide password, asks the user, compares the
 * answer with it and only then tries the operators' personal passwords. The resets replace the
 * shop-wide password without asking. Titulo and Texto must be set before a check, as the password
 * box shows them.
 */
#include "core/UValidacao.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/USenhaHash.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Takes an int because TLiberacao is private to TSenha; 0 is lbDesconto, so the order of that enum
// matters here.
const Cfg::TConfigEntry &UValidacaoChave(int tipo)
{
    return tipo == 0 ? Cfg::InfoGeral_SenhaDesconto : Cfg::InfoGeral_SenhaCliente;
}

} // namespace

TSenha::TSenha(TConexao &Conetor) : fConetor(Conetor) {}

TReturnBoolean TSenha::ParaDesconto(bool MudarSenha)
{
    return validar(lbDesconto, MudarSenha);
}

TReturnBoolean TSenha::ParaCliente(bool MudarSenha)
{
    return validar(lbCliente, MudarSenha);
}

bool TSenha::ResetarSenhaDesconto()
{
    return resetar(lbDesconto);
}

bool TSenha::ResetarSenhaCliente()
{
    return resetar(lbCliente);
}

QString TSenha::NovaSenhaAleatoria()
{
    // The token releases supervised actions: it must not be guessable from earlier ones.
    QString s;
    for (int i = 0; i < 4; ++i) {
        // Digits are joined as text, so leading zeros stay: 0, 0, 4, 2 gives "0042".
        s += QChar(u'0' + int(QRandomGenerator::system()->bounded(10)));
    }
    return s;
}

TReturnBoolean TSenha::validar(TLiberacao tipo, bool mudarSenha)
{
    TReturnBoolean r;
    r.HasError = false;
    r.Value = true;
    r.Mensage = QStringLiteral("Sem Senha");
    try {
        const Cfg::TConfigEntry &chave = UValidacaoChave(tipo);
        const QString armazenada = CfgText(fConetor, chave);
        // With no shop-wide password set, the action is released without asking, and personal
        // passwords play no part.
        if (armazenada.isEmpty()) {
            return r;
        }
        QString digitada;
        // A cancelled box counts as a refusal, not as an error.
        if (!InputPasswordBox(Titulo, Texto, QString(), digitada)) {
            r.Value = false;
            r.Mensage = QStringLiteral("Senha errada.");
            return r;
        }
        if (ComparaConstante(digitada.toUtf8(), armazenada.toUtf8())) {
            r.Value = true;
            if (mudarSenha) {
                // Runs before the result is returned: if storing the new password raises, the
                // handler below turns the release into a refusal with HasError set. A personal
                // password leaves the shop-wide one as it is.
                SetCfgText(fConetor, chave, NovaSenhaAleatoria());
            }
        } else {
            r.Value = senhaDeOperador(tipo, digitada);
        }
        r.Mensage = r.Value ? QStringLiteral("Senha correta.") : QStringLiteral("Senha errada.");
    } catch (const std::exception &e) {
        r.HasError = true;
        r.Value = false;
        r.Mensage = QString::fromUtf8(e.what());
    }
    return r;
}

bool TSenha::senhaDeOperador(TLiberacao tipo, const QString &digitada)
{
    if (digitada.isEmpty()) {
        return false;
    }
    // Stored passwords are salted hashes: each candidate's hash is checked in turn, never
    // compared with the typed text in SQL. The column name is one of two fixed ones.
    const QString coluna = tipo == lbDesconto ? QStringLiteral("liberaDesconto") : QStringLiteral("liberaCliente");
    QSqlQuery q(fConetor.Db());
    q.setForwardOnly(true);
    // An operator may have the right in several sectors; DISTINCT keeps the slow hash from being
    // computed once per sector.
    const QString sql = QStringLiteral("SELECT DISTINCT o.idOperador, o.senha FROM acesso_operadores o "
                                       "JOIN setores_por_operador s ON s.idOperador = o.idOperador "
                                       "WHERE s.%1 = ?")
                            .arg(coluna);
    if (!q.prepare(sql)) {
        throw Exception(QStringLiteral("TSenha.Validar: ") + q.lastError().text());
    }
    q.addBindValue(1);
    if (!q.exec()) {
        throw Exception(QStringLiteral("TSenha.Validar: ") + q.lastError().text());
    }
    // Each well-formed hash costs a full derivation, so a wrong password takes longest: with 10
    // candidates, 10 derivations. A stored text that is not a hash is passed over cheaply.
    while (q.next()) {
        if (VerificaSenha(digitada, q.value(1).toString())) {
            return true;
        }
    }
    return false;
}

bool TSenha::resetar(TLiberacao tipo)
{
    // Failures reach the caller as raised, with their own message.
    const Cfg::TConfigEntry &chave = UValidacaoChave(tipo);
    // An empty setting means no password is asked for, so writing one here would start demanding
    // it.
    if (CfgText(fConetor, chave).isEmpty()) {
        return false;
    }
    SetCfgText(fConetor, chave, NovaSenhaAleatoria());
    return true;
}
