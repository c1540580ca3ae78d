#include "fiscal/URegimeICMS.h"

#include "core/RegimeCRT.h"

#include <QStringList>

namespace RegimeICMS {

namespace {

bool URegimeICMS_Digitos(const QString &s)
{
    if (s.isEmpty()) {
        return false;
    }
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

} // namespace

bool UsaCST(int crt)
{
    return RegimeCRT::UsaCST(crt);
}

int TCodigo::Numero() const
{
    return Valido ? Codigo.toInt() : -1;
}

bool CSTValido(const QString &cst)
{
    return RegimeCRT::CSTValido(cst);
}

bool CSOSNValido(const QString &csosn)
{
    return RegimeCRT::CSOSNValido(csosn);
}

bool OrigemValida(const QString &orig)
{
    return RegimeCRT::OrigemValida(orig);
}

TCodigo Ler(int crt, const QString &cstICMS, const QString &orig)
{
    TCodigo r;
    const QString c = cstICMS.trimmed();
    const QString o = orig.trimmed();
    if (!URegimeICMS_Digitos(c) || c.size() > 3) {
        r.Erro = c.isEmpty() ? QStringLiteral("situação tributária do ICMS não informada.")
                             : QStringLiteral("situação tributária do ICMS \"%1\" fora da tabela.").arg(c);
        return r;
    }
    QString origem = o;
    // CRT 2 once kept the CSOSN: a code of that table that is no origin and CST of the item is
    // such a code, and the authority refuses it from CRT 2.
    if (RegimeCRT::CSOSNForaDoRegime(crt, c, o)) {
        r.Codigo = c;
        r.Erro = QStringLiteral("CSOSN \"%1\" não é aceito no regime do CRT 2 (Simples Nacional com excesso de "
                                "sublimite); informe o CST do ICMS.")
                     .arg(c);
        return r;
    }
    // Outside the normal regime a code below 100 is a CST as earlier notes kept it ("060"); no
    // CSOSN starts with 0.
    if (UsaCST(crt) || c.toInt() < 100) {
        r.CST = true;
        if (UsaCST(crt) && c.size() == 3) {
            origem = c.left(1);
            r.Codigo = c.mid(1);
        } else {
            r.Codigo = QString::number(c.toInt()).rightJustified(2, QLatin1Char('0'));
        }
        if (!CSTValido(r.Codigo)) {
            r.Erro = UsaCST(crt) && c.size() == 3
                         ? QStringLiteral("situação tributária do ICMS \"%1\" (origem %2, CST %3) fora da tabela.")
                               .arg(c, origem, r.Codigo)
                         : QStringLiteral("situação tributária do ICMS \"%1\" fora da tabela.").arg(c);
            return r;
        }
    } else {
        r.Codigo = c;
        if (!CSOSNValido(c)) {
            r.Erro = QStringLiteral("situação tributária do ICMS \"%1\" fora da tabela.").arg(c);
            return r;
        }
    }
    if (!OrigemValida(origem)) {
        r.Erro = origem.isEmpty() ? QStringLiteral("origem da mercadoria não informada.")
                                  : QStringLiteral("origem da mercadoria \"%1\" fora da tabela.").arg(origem);
        return r;
    }
    r.Origem = origem.toInt();
    r.Valido = true;
    return r;
}

int Numero(int crt, const QString &cstICMS)
{
    // Whatever its origin: a composed code is taken with its own digit as the item's origin.
    const QString c = cstICMS.trimmed();
    return Ler(crt, c, UsaCST(crt) && c.size() == 3 ? c.left(1) : QStringLiteral("0")).Numero();
}

QString Compor(int crt, const QString &codigo, const QString &orig)
{
    const TCodigo c = Ler(crt, codigo, orig);
    if (!c.Valido) {
        return {};
    }
    if (!c.CST) {
        return c.Codigo;
    }
    // A bare CST takes the item's own origin; a composed one keeps the origin it carries.
    return UsaCST(crt) ? QString::number(c.Origem) + c.Codigo : c.Codigo;
}

QString Mensagem(const QString &item, const TCodigo &c)
{
    return QStringLiteral("Item %1: %2").arg(item, c.Erro);
}

} // namespace RegimeICMS
