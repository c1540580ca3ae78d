#include "core/UCatalogoConfig.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"

#include <QVariant>
#include <initializer_list>

namespace {

// The scrambler table of the settings-table passwords.
constexpr int UCatalogoConfig_TabelaEmbaralhador = 2;

QString UCatalogoConfig_Nome(const TCfgChave &k)
{
    return k.grupo + QLatin1Char('/') + k.chave;
}

const char *UCatalogoConfig_NomeTipo(Cfg::TTipo tipo)
{
    switch (tipo) {
    case Cfg::Texto:
        return "texto";
    case Cfg::Inteiro:
        return "inteiro";
    case Cfg::Decimal:
        return "decimal";
    case Cfg::Booleano:
        return "booleano";
    case Cfg::FlagSN:
        return "S/N";
    case Cfg::Codigo:
        return "código";
    case Cfg::Hora:
        return "hora";
    case Cfg::Data:
        return "data";
    case Cfg::Embaralhado:
        return "senha embaralhada";
    case Cfg::Segredo:
        return "senha";
    }
    return "";
}

// A reader or writer used on an entry of another kind is a programming fault: say so
// rather than store or read a value in the wrong form.
void UCatalogoConfig_Exigir(const TCfgChave &k, std::initializer_list<Cfg::TTipo> tipos, const char *funcao)
{
    for (Cfg::TTipo t : tipos) {
        if (k.entrada->tipo == t) {
            return;
        }
    }
    throw Exception(QString::fromLatin1(funcao) + QStringLiteral(": \r") + UCatalogoConfig_Nome(k) +
                    QStringLiteral(" é uma configuração do tipo ") +
                    QString::fromUtf8(UCatalogoConfig_NomeTipo(k.entrada->tipo)) + QLatin1Char('.'));
}

// The stored text; false while the row is missing or its value is NULL.
bool UCatalogoConfig_Gravado(TConexao &conexao, const TCfgChave &k, QString &texto)
{
    const QVariant v = GetConfig(k.grupo, k.chave, QVariant(), conexao);
    if (!v.isValid()) {
        return false;
    }
    texto = v.toString();
    if (k.entrada->tipo == Cfg::Embaralhado && !texto.isEmpty()) {
        texto = UnscrambleText(texto, GetScrambleKey(), UCatalogoConfig_TabelaEmbaralhador);
    }
    return true;
}

QString UCatalogoConfig_Ler(TConexao &conexao, const TCfgChave &k, const QString &padrao)
{
    QString texto;
    return UCatalogoConfig_Gravado(conexao, k, texto) ? texto : padrao;
}

[[noreturn]] void UCatalogoConfig_Invalido(const QString &texto, const char *oQue)
{
    throw EConvertError(QLatin1Char('\'') + texto + QStringLiteral("' não é ") + QString::fromUtf8(oQue));
}

int UCatalogoConfig_ParaInt(const TCfgChave &k, const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() && k.entrada->tipo == Cfg::Codigo) {
        return 0;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) {
        UCatalogoConfig_Invalido(texto, "um número inteiro válido");
    }
    return n;
}

Currency UCatalogoConfig_ParaDecimal(const QString &texto)
{
    const QString t = texto.trimmed();
    bool ok = false;
    // Nothing writes thousands separators here, so a lone point can only be a decimal point.
    const Currency v = t.contains(QLatin1Char(',')) || !t.contains(QLatin1Char('.')) ? Currency::fromBrazilian(t, &ok)
                                                                                     : Currency::fromSql(t, &ok);
    if (!ok) {
        UCatalogoConfig_Invalido(texto, "um valor decimal válido");
    }
    return v;
}

bool UCatalogoConfig_ParaBool(const TCfgChave &k, const QString &texto)
{
    const QString t = texto.trimmed();
    if (k.entrada->tipo == Cfg::FlagSN) {
        return t.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
    }
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) {
        UCatalogoConfig_Invalido(texto, "um valor booleano válido");
    }
    return n != 0;
}

QTime UCatalogoConfig_ParaHora(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        return QTime();
    }
    QTime h = Datas::FromHMS(t);
    if (!h.isValid()) {
        h = QTime::fromString(t, QStringLiteral("HH:mm"));
    }
    if (!h.isValid()) {
        UCatalogoConfig_Invalido(texto, "uma hora válida");
    }
    return h;
}

QDateTime UCatalogoConfig_ParaMomento(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        return QDateTime();
    }
    QDateTime m = Datas::FromBRDateTime(t);
    if (!m.isValid()) {
        m = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    if (!m.isValid()) {
        const QDate d = Datas::FromBR(t);
        if (d.isValid()) {
            m = QDateTime(d, QTime(0, 0));
        }
    }
    if (!m.isValid()) {
        UCatalogoConfig_Invalido(texto, "uma data válida");
    }
    return m;
}

// The stored value converted, or the catalogue default; an entry without a built-in value
// gives `vazio` (zero, false) while the row is missing.
template <class T, class Conv>
T UCatalogoConfig_Tipado(TConexao &conexao, const TCfgChave &k, bool segundo, Conv conv, T vazio)
{
    QString texto;
    if (!UCatalogoConfig_Gravado(conexao, k, texto)) {
        texto = CfgDefaultText(k, segundo);
        if (texto.trimmed().isEmpty()) {
            return vazio;
        }
    }
    return conv(texto);
}

void UCatalogoConfig_Gravar(TConexao &conexao, const TCfgChave &k, const QString &texto, bool commit)
{
    SetConfig(k.grupo, k.chave, texto, commit, conexao);
}

} // namespace

TCfgLote::TCfgLote(TConexao &conexao, std::initializer_list<TCfgChave> chaves, TAninhado aninhado)
    : TConfigLote(conexao, Linhas(chaves), aninhado)
{
}

QList<std::pair<QString, QString>> TCfgLote::Linhas(std::initializer_list<TCfgChave> chaves)
{
    QList<std::pair<QString, QString>> l;
    for (const TCfgChave &k : chaves) {
        l.append({k.grupo, k.chave});
    }
    return l;
}

TCfgChave::TCfgChave(const Cfg::TConfigEntry &entry)
    : entrada(&entry), grupo(QString::fromUtf8(entry.grupo)), chave(QString::fromUtf8(entry.chave))
{
    if (entry.forma == Cfg::GrupoProduto) {
        grupo = GetProductCode();
    } else if (entry.forma != Cfg::Fixa) {
        throw Exception(QStringLiteral("TCfgChave: \r") + grupo + QStringLiteral(" precisa do nome da chave."));
    }
}

TCfgChave::TCfgChave(const Cfg::TConfigEntry &entry, const QString &parte)
    : entrada(&entry), grupo(QString::fromUtf8(entry.grupo)), chave(QString::fromUtf8(entry.chave))
{
    switch (entry.forma) {
    case Cfg::ChaveVariavel:
        chave = parte;
        break;
    case Cfg::PrefixoChave:
        chave += parte;
        break;
    default:
        throw Exception(QStringLiteral("TCfgChave: \r") + grupo + QLatin1Char('/') + chave +
                        QStringLiteral(" tem chave fixa."));
    }
    // An empty key would address the whole group's unnamed row, never a setting.
    if (parte.trimmed().isEmpty()) {
        throw Exception(QStringLiteral("TCfgChave: \r") + grupo + QStringLiteral(": chave vazia."));
    }
}

QString CfgDefaultText(const TCfgChave &chave, bool segundo)
{
    const Cfg::TConfigEntry &e = *chave.entrada;
    if (segundo && e.padrao2) {
        return QString::fromUtf8(e.padrao2);
    }
    // The clock only for a default that is a date: reading it costs a look at the time zone.
    const auto inicioMes = [] {
        const QDate hoje = QDate::currentDate();
        return QDate(hoje.year(), hoje.month(), 1);
    };
    switch (e.calculado) {
    case Cfg::SemCalculo:
    case Cfg::DoChamador:
        break;
    case Cfg::Agora:
        return Datas::ToBRDateTime(QDateTime::currentDateTime());
    case Cfg::Hoje:
        return Datas::ToBR(QDate::currentDate());
    case Cfg::PrimeiroDiaMesAnterior:
        return Datas::ToBR(inicioMes().addMonths(-1));
    case Cfg::UltimoDiaMesAnterior:
        return Datas::ToBR(inicioMes().addDays(-1));
    case Cfg::InicioDeOntem:
        return Datas::ToBRDateTime(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    case Cfg::PastaPrograma:
        return ProgramFolder();
    }
    return e.padrao ? QString::fromUtf8(e.padrao) : QString();
}

QString CfgText(TConexao &conexao, const TCfgChave &chave)
{
    return UCatalogoConfig_Ler(conexao, chave, CfgDefaultText(chave));
}

QString CfgText(TConexao &conexao, const TCfgChave &chave, TCfgPadrao2)
{
    return UCatalogoConfig_Ler(conexao, chave, CfgDefaultText(chave, true));
}

QString CfgText(TConexao &conexao, const TCfgChave &chave, const QString &padrao)
{
    return UCatalogoConfig_Ler(conexao, chave, padrao);
}

int CfgInt(TConexao &conexao, const TCfgChave &chave)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Inteiro, Cfg::Codigo}, "CfgInt");
    return UCatalogoConfig_Tipado(
        conexao, chave, false, [&](const QString &t) { return UCatalogoConfig_ParaInt(chave, t); }, 0);
}

int CfgInt(TConexao &conexao, const TCfgChave &chave, TCfgPadrao2)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Inteiro, Cfg::Codigo}, "CfgInt");
    return UCatalogoConfig_Tipado(
        conexao, chave, true, [&](const QString &t) { return UCatalogoConfig_ParaInt(chave, t); }, 0);
}

int CfgInt(TConexao &conexao, const TCfgChave &chave, int padrao)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Inteiro, Cfg::Codigo}, "CfgInt");
    QString texto;
    return UCatalogoConfig_Gravado(conexao, chave, texto) ? UCatalogoConfig_ParaInt(chave, texto) : padrao;
}

Currency CfgDecimal(TConexao &conexao, const TCfgChave &chave)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Decimal}, "CfgDecimal");
    return UCatalogoConfig_Tipado(conexao, chave, false, UCatalogoConfig_ParaDecimal, Currency());
}

Currency CfgDecimal(TConexao &conexao, const TCfgChave &chave, Currency padrao)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Decimal}, "CfgDecimal");
    QString texto;
    return UCatalogoConfig_Gravado(conexao, chave, texto) ? UCatalogoConfig_ParaDecimal(texto) : padrao;
}

bool CfgBool(TConexao &conexao, const TCfgChave &chave)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Booleano, Cfg::FlagSN}, "CfgBool");
    return UCatalogoConfig_Tipado(
        conexao, chave, false, [&](const QString &t) { return UCatalogoConfig_ParaBool(chave, t); }, false);
}

bool CfgBool(TConexao &conexao, const TCfgChave &chave, TCfgPadrao2)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Booleano, Cfg::FlagSN}, "CfgBool");
    return UCatalogoConfig_Tipado(
        conexao, chave, true, [&](const QString &t) { return UCatalogoConfig_ParaBool(chave, t); }, false);
}

bool CfgBool(TConexao &conexao, const TCfgChave &chave, bool padrao)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Booleano, Cfg::FlagSN}, "CfgBool");
    QString texto;
    return UCatalogoConfig_Gravado(conexao, chave, texto) ? UCatalogoConfig_ParaBool(chave, texto) : padrao;
}

QString CfgCode(TConexao &conexao, const TCfgChave &chave)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Codigo}, "CfgCode");
    return UCatalogoConfig_Ler(conexao, chave, CfgDefaultText(chave));
}

QString CfgCode(TConexao &conexao, const TCfgChave &chave, TCfgPadrao2)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Codigo}, "CfgCode");
    return UCatalogoConfig_Ler(conexao, chave, CfgDefaultText(chave, true));
}

QString CfgCode(TConexao &conexao, const TCfgChave &chave, const QString &padrao)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Codigo}, "CfgCode");
    return UCatalogoConfig_Ler(conexao, chave, padrao);
}

QTime CfgTime(TConexao &conexao, const TCfgChave &chave)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Hora}, "CfgTime");
    return UCatalogoConfig_ParaHora(UCatalogoConfig_Ler(conexao, chave, CfgDefaultText(chave)));
}

QTime CfgTime(TConexao &conexao, const TCfgChave &chave, const QTime &padrao)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Hora}, "CfgTime");
    QString texto;
    return UCatalogoConfig_Gravado(conexao, chave, texto) ? UCatalogoConfig_ParaHora(texto) : padrao;
}

QDate CfgDate(TConexao &conexao, const TCfgChave &chave)
{
    return CfgDateTime(conexao, chave).date();
}

QDate CfgDate(TConexao &conexao, const TCfgChave &chave, const QDate &padrao)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Data}, "CfgDate");
    QString texto;
    return UCatalogoConfig_Gravado(conexao, chave, texto) ? UCatalogoConfig_ParaMomento(texto).date() : padrao;
}

QDateTime CfgDateTime(TConexao &conexao, const TCfgChave &chave)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Data}, "CfgDateTime");
    return UCatalogoConfig_ParaMomento(UCatalogoConfig_Ler(conexao, chave, CfgDefaultText(chave)));
}

QDateTime CfgDateTime(TConexao &conexao, const TCfgChave &chave, const QDateTime &padrao)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Data}, "CfgDateTime");
    QString texto;
    return UCatalogoConfig_Gravado(conexao, chave, texto) ? UCatalogoConfig_ParaMomento(texto) : padrao;
}

QString CfgInfCplNFe(TConexao &conexao, int crt)
{
    return crt == 1 ? CfgText(conexao, Cfg::InfoGeral_infCplNFe, CfgPadrao2)
                    : CfgText(conexao, Cfg::InfoGeral_infCplNFe);
}

QString CfgCscNFCe(TConexao &conexao, const QString &colunaEmpresa)
{
    const QString csc = CfgText(conexao, Cfg::NFCe_CSC);
    return csc.isEmpty() ? colunaEmpresa : csc;
}

void SetCfgText(TConexao &conexao, const TCfgChave &chave, const QString &valor, bool commit)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Texto, Cfg::Codigo, Cfg::Embaralhado, Cfg::Segredo}, "SetCfgText");
    const bool embaralhar = chave.entrada->tipo == Cfg::Embaralhado && !valor.isEmpty();
    UCatalogoConfig_Gravar(
        conexao, chave, embaralhar ? ScrambleText(valor, GetScrambleKey(), UCatalogoConfig_TabelaEmbaralhador) : valor,
        commit);
}

void SetCfgInt(TConexao &conexao, const TCfgChave &chave, int valor, bool commit)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Inteiro, Cfg::Codigo}, "SetCfgInt");
    UCatalogoConfig_Gravar(conexao, chave, QString::number(valor), commit);
}

void SetCfgDecimal(TConexao &conexao, const TCfgChave &chave, Currency valor, bool commit)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Decimal}, "SetCfgDecimal");
    UCatalogoConfig_Gravar(conexao, chave, ConfigValueText(QVariant::fromValue(valor)), commit);
}

void SetCfgBool(TConexao &conexao, const TCfgChave &chave, bool valor, bool commit)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Booleano, Cfg::FlagSN}, "SetCfgBool");
    const bool sn = chave.entrada->tipo == Cfg::FlagSN;
    UCatalogoConfig_Gravar(conexao, chave,
                           sn ? (valor ? QStringLiteral("S") : QStringLiteral("N")) : ConfigValueText(valor), commit);
}

void SetCfgCode(TConexao &conexao, const TCfgChave &chave, const QString &valor, bool commit)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Codigo}, "SetCfgCode");
    UCatalogoConfig_Gravar(conexao, chave, valor, commit);
}

void SetCfgTime(TConexao &conexao, const TCfgChave &chave, const QTime &valor, bool commit)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Hora}, "SetCfgTime");
    UCatalogoConfig_Gravar(conexao, chave, valor.isValid() ? Datas::ToHMS(valor) : QString(), commit);
}

void SetCfgDate(TConexao &conexao, const TCfgChave &chave, const QDate &valor, bool commit)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Data}, "SetCfgDate");
    UCatalogoConfig_Gravar(conexao, chave, valor.isValid() ? Datas::ToBR(valor) : QString(), commit);
}

void SetCfgDateTime(TConexao &conexao, const TCfgChave &chave, const QDateTime &valor, bool commit)
{
    UCatalogoConfig_Exigir(chave, {Cfg::Data}, "SetCfgDateTime");
    UCatalogoConfig_Gravar(conexao, chave, valor.isValid() ? Datas::ToBRDateTime(valor) : QString(), commit);
}
