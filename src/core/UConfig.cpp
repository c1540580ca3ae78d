#include "core/UConfig.h"

#include "core/UProtecao.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UIniFile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSet>
#include <QtEndian>

#include <tuple>
#include <type_traits>

namespace {

// The character tables of the scrambler. Files written by one build are read by the next:
// these texts never change.
const char *const UConfigTables[8] = {
    "3087216459",
    "q&ZXvW)]7YSO-4A#%RclHD`FI_ts}~1[53j,EbfQ=ghxroaM6\"^KdpL<*C.i/92eB(@|P\\;TVku?!J:$y8+n{NU'0mGwz>",
    "IrpKq6fMTwE_LhjRbziBHXZctUPG2DQun5mOaYg1x.8vCWJV93-0lA:NFkosedy74S",
    "2CL71jscPhIN4eknvOq9SJf8FrEtA0zd6ZWHTwMuiK3gapbVDQY5XmRxyBUloG",
    "LY96c~e}'x8d_a1\\q0{Qr=i/$Zb&#*Wo,:OG;[RwN%(yv|zHlgDk7nUu]?Vm>+3FBXf@)TI^\"C5sjS2<tAMP`Jh.E4K!-p",
    "E0TD;o%nJC<S@[Ug|VQ=7A'5$N2ae+8i&PqXx1/(w\"^b>Gt_F#B{~.KsWc3,)zv?yRmY9Zp64IfdrLHu:M!k\\lj-h}O]`*",
    "%jXcaLk_uG6}R,oWi.l?qg->8Hfw7z+)nyN$/te@Jv:;x5#I|`~O\\^DCQUm\"M]FY(!*rVEsdS1&4pTB93K[=h{'b0PZ<2A",
    "\\:_un!eV,rYI@hOG=g>FScoBd316s[9&{`l|Z}~#]8$xX<(4y.fM?q7AjJC\"R+-kiDQT%m)t^UK0PL5a;N2z'bpvw/EH*W",
};

QString UConfigTable(int table)
{
    if (table < 1 || table > 8) {
        throw Exception(QStringLiteral("ScrambleText: \rTabela de caracteres inválida (%1).").arg(table));
    }
    return QString::fromLatin1(UConfigTables[table - 1]);
}

int UConfigShift(int key, int table, qint64 position, int size)
{
    const qint64 s = qint64(key) * 31 + qint64(table) * 17 + position * (qAbs(key) % 7 + 3) + position * position;
    return int(((s % size) + size) % size);
}

QString &UConfigFileNameSlot()
{
    static QString fileName;
    return fileName;
}

QString UConfigSettingsPath()
{
    QString &path = UConfigFileNameSlot();
    if (path.isEmpty()) {
        path = ProgramFolder() + GetProductCode() + QStringLiteral(".cfg");
    }
    return path;
}

bool UConfigIsPasswordKey(const QString &section, const QString &key)
{
    if (section.compare(QLatin1String("AcessoREST"), Qt::CaseInsensitive) == 0 &&
        key.compare(QLatin1String("Senha"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    for (const char *name : {"Sat_CodAtiv", "Rede_Codigo", "Rede_Senha", "Proxy_Senha"}) {
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString UConfigToText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return QString::number(Datas::DateToDays(value.toDate()));
    default:
        return value.toString();
    }
}

// An installation secret; a new random one is kept in the installation file when none is set.
QByteArray UConfigSecret(const QString &name)
{
    QString secret = InstallationSetting(name);
    if (secret.isEmpty()) {
        QByteArray random(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        secret = QString::fromLatin1(random.toHex());
        SetInstallationSetting(name, secret);
    }
    return secret.toUtf8();
}

// Typed reading of one key, with the conversions that the settings file's values allow.
QString UConfigReadText(TBaseConfig &cfg, const char *section, const char *key, const QString &defaultValue)
{
    return cfg.ReadValue(QLatin1String(section), QLatin1String(key), defaultValue).toString();
}

int UConfigReadIntOr(TBaseConfig &cfg, const char *section, const char *key, const QString &defaultValue,
                     int notANumber)
{
    bool ok = false;
    const int value = UConfigReadText(cfg, section, key, defaultValue).trimmed().toInt(&ok);
    return ok ? value : notANumber;
}

int UConfigReadIntStrict(TBaseConfig &cfg, const char *section, const char *key, int defaultValue)
{
    const QString text = UConfigReadText(cfg, section, key, QString::number(defaultValue));
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido").arg(text));
    }
    return value;
}

bool UConfigReadBool(TBaseConfig &cfg, const char *section, const char *key, bool defaultValue)
{
    const QString text =
        UConfigReadText(cfg, section, key, defaultValue ? QStringLiteral("True") : QStringLiteral("False")).trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' não é um valor booleano válido").arg(text));
    }
    return number != 0;
}

QDate UConfigReadDate(TBaseConfig &cfg, const char *section, const char *key)
{
    return Datas::DaysToDate(UConfigReadIntOr(cfg, section, key, QStringLiteral("0"), 0));
}

QChar UConfigDecimalPoint()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

Currency UConfigReadCurrency(TBaseConfig &cfg, const char *section, const char *key)
{
    QString text = UConfigReadText(cfg, section, key, QStringLiteral("0")).trimmed();
    text.replace(UConfigDecimalPoint(), QLatin1Char('.'));
    bool ok = false;
    const Currency value = Currency::fromSql(text, &ok);
    return ok ? value : Currency();
}

QString UConfigCurrencyText(Currency value)
{
    return value.toPlain(UConfigDecimalPoint());
}

void UConfigWrite(TBaseConfig &cfg, const char *section, const char *key, const QVariant &value)
{
    cfg.WriteValue(QLatin1String(section), QLatin1String(key), value);
}

// Writes the key at once, then keeps the value: a failed write leaves the property as it was.
template <typename T>
void UConfigSet(TBaseConfig &cfg, const char *section, const char *key, const QVariant &stored, T &member,
                const T &value)
{
    UConfigWrite(cfg, section, key, stored);
    member = value;
}

// Every plain key of the settings file, declared once: the class and property, the member, the
// section and key, and how the key is read (UConfigRead<kind> with its default). readAll reads
// every key of the table into its member; each setter writes its key at once, then keeps the
// value (a failed write leaves the property as it was). The connection sections (scrambled, and
// named by the connector's kind) and the synchronisation flag (scrambled) are written by hand.
#define UCONFIG_CHAVES(X)                                                                                              \
    X(TMiniImpressora, Fabricante, m_fabricante, "MiniImpressora", "fabricante", IntOr, QStringLiteral("3"), 0)        \
    X(TMiniImpressora, Impressora, m_impressora, "MiniImpressora", "impressora", Text, QString())                      \
    X(TMiniImpressora, Porta, m_porta, "MiniImpressora", "porta", Text, QStringLiteral("COM0"))                        \
    X(TMiniImpressora, BaudRate, m_baudRate, "MiniImpressora", "baudrate", IntStrict, 9600)                            \
    X(TMiniImpressora, Mensagem, m_mensagem, "MiniImpressora", "mensagem", Text, QStringLiteral("Volte Sempre!!!"))    \
    X(TMiniImpressora, BibliotecaDaruma, m_bibliotecaDaruma, "MiniImpressora", "BibliotecaDaruma", Text,              \
      TMiniImpressora::BibliotecaDarumaPadrao())                                                                       \
    X(TImpressoraMatricial, Tipo, m_tipo, "ImpressaoMatricial", "usar", IntOr, QStringLiteral("0"), 0)                 \
    X(TImpressoraMatricial, Porta, m_porta, "ImpressaoMatricial", "porta", Text, QString())                            \
    X(TECF, Impressora, m_impressora, "ECF", "impressora", IntOr, QStringLiteral("-1"), -1)                            \
    X(TECF, Porta, m_porta, "ECF", "porta", IntOr, QStringLiteral("0"), 0)                                             \
    X(TECF, Mensagem, m_mensagem, "ECF", "mensagem", Text, QString())                                                  \
    X(TECF, Baud, m_baud, "ECF", "baud", IntOr, QStringLiteral("115200"), 115200)                                      \
    X(TECF, Data, m_data, "ECF", "data", IntOr, QStringLiteral("8"), 8)                                                \
    X(TECF, Parity, m_parity, "ECF", "parity", IntOr, QStringLiteral("2"), 2)                                          \
    X(TECF, Stop, m_stop, "ECF", "stop", IntOr, QStringLiteral("0"), 0)                                                \
    X(TECF, HandShake, m_handShake, "ECF", "handShake", IntOr, QStringLiteral("2"), 2)                                 \
    X(TECF, HardFlow, m_hardFlow, "ECF", "hardFlow", Bool, true)                                                       \
    X(TECF, SoftFlow, m_softFlow, "ECF", "softFlow", Bool, false)                                                      \
    X(TECF, COOCancelavel, m_cooCancelavel, "ECF", "COOCancelavel", IntOr, QStringLiteral("0"), 0)                     \
    X(TECF, Subtotal1, m_subtotal1, "ECF", "Subtotal1", Currency)                                                      \
    X(TECF, Subtotal2, m_subtotal2, "ECF", "Subtotal2", Currency)                                                      \
    X(TECF, EmitidoLX, m_emitidoLX, "ECF", "EmitidoLX", Bool, false)                                                   \
    X(TConcentrador, Modelo, m_modelo, "concentrador", "modelo", IntOr, QStringLiteral("0"), 0)                        \
    X(TConcentrador, Porta, m_porta, "concentrador", "porta", Text, QStringLiteral("0"))                               \
    X(TConcentrador, IP, m_ip, "concentrador", "ip", Text, QStringLiteral("127.0.0.1"))                                \
    X(TConcentrador, GravaLog, m_gravaLog, "concentrador", "gravaLog", Bool, false)                                    \
    X(TPdv, EstoqueTempoReal, m_estoqueTempoReal, "pdv", "estoqueTempoReal", Bool, true)                               \
    X(TTerminal, Modelo, m_modelo, "Terminal", "modelo", IntStrict, 0)                                                 \
    X(TTerminal, Porta, m_porta, "Terminal", "porta", Text, QString())                                                 \
    X(TTerminal, Comutadora, m_comutadora, "Terminal", "comutadora", Bool, false)                                      \
    X(TTEF, AtivarTEF, m_ativarTEF, "TEF", "AtivarTEF", Bool, false)                                                   \
    X(TTEF, Tipo, m_tipo, "TEF", "Tipo", IntOr, QStringLiteral("0"), 0)                                                \
    X(TTEF, CaminhoCupom, m_caminhoCupom, "TEF", "CaminhoCupom", Text, QString())                                      \
    X(TTEF, PDV, m_pdv, "TEF", "PDV", IntStrict, 1)                                                                    \
    X(TTEF, EnderecoIP, m_enderecoIP, "TEF", "EnderecoIP", Text, QStringLiteral("127.0.0.1"))                          \
    X(TTEF, NumeroTerminal, m_numeroTerminal, "TEF", "NumeroTerminal", Text, QLatin1String(SiTefTerminalTeste))        \
    X(TTEF, PortaPinPad, m_portaPinPad, "TEF", "PortaPinPad", IntStrict, 0)                                            \
    X(TTEF, BibliotecaDPOS, m_bibliotecaDPOS, "TEF", "BibliotecaDPOS", Text, QString())                                \
    X(TTEF, BibliotecaSiTef, m_bibliotecaSiTef, "TEF", "BibliotecaSiTef", Text, QString())                             \
    X(TServOnline, ServiceName, m_serviceName, "sincserv", "servicename", Text,                                        \
      InstallationSetting(QStringLiteral("ServicoSincronizacaoNome")))                                                 \
    X(TServOnline, ServiceDescription, m_serviceDescription, "sincserv", "servicedescription", Text,                   \
      InstallationSetting(QStringLiteral("ServicoSincronizacaoDescricao")))                                            \
    X(TServOnline, TempoIntervalo, m_tempoIntervalo, "sincserv", "tempoIntervalo", IntOr, QStringLiteral("10"), 10)    \
    X(TServOnline, LogSinc, m_logSinc, "sincserv", "LogSinc", Bool, false)                                             \
    X(TServOnline, UltimoEnvio, m_ultimoEnvio, "Email", "UltimoEnvio", Date)                                           \
    X(TSATIni, NumeroSessao, m_numeroSessao, "SAT", "NumeroSessao", IntStrict, 0)                                      \
    X(TBalanca, Modelo, m_modelo, "BALANCA", "Modelo", IntStrict, 0)                                                   \
    X(TBalanca, Porta, m_porta, "BALANCA", "Porta", Text, QStringLiteral("COM1"))                                      \
    X(TBalanca, Baud, m_baud, "BALANCA", "Baud", IntStrict, 9600)                                                      \
    X(TBalanca, Data, m_data, "BALANCA", "Data", IntStrict, 8)                                                         \
    X(TBalanca, Parity, m_parity, "BALANCA", "Parity", IntStrict, 0)                                                   \
    X(TBalanca, Stop, m_stop, "BALANCA", "Stop", IntStrict, 0)                                                         \
    X(TBalanca, HandShake, m_handShake, "BALANCA", "HandShake", IntStrict, 0)                                          \
    X(TNFe, UsarUniDANFE, m_usarUniDANFE, "NFE", "UsarUniDANFE", Bool, false)                                          \
    X(TNFe, CaminhoUniDANFE, m_caminhoUniDANFE, "NFE", "CaminhoUniDANFE", Text, QString())                             \
    X(TNFe, ImpressoraDAMDFE, m_impressoraDAMDFE, "NFE", "ImpressoraDAMDFE", Text, QString())                          \
    X(TAcessoREST, Usuario, m_usuario, "AcessoREST", "Usuario", Text, restDefault)                                     \
    X(TAcessoREST, Senha, m_senha, "AcessoREST", "Senha", Text, restDefault)                                           \
    X(TAcessoREST, Porta, m_porta, "AcessoREST", "Porta", IntStrict, 8082)                                             \
    X(TAcessoREST, GravaLog, m_gravaLog, "AcessoREST", "GravaLog", Bool, false)                                        \
    X(TConfigIni, UltChecAtualizacao, m_ultChecAtualizacao, "infoGeral", "ultimaChecagemAtualizacao", Date)            \
    X(TConfigIni, IdCaixa, m_idCaixa, "InfoGeral", "idCaixa", IntOr, QStringLiteral("0"), 0)                           \
    X(TConfigIni, BaixaAutomatica, m_baixaAutomatica, "MiniImpressora", "BaixaAutomatica", Bool, true)                 \
    X(TConfigIni, ImpComprovante, m_impComprovante, "MiniImpressora", "ImpComprovante", Bool, false)                   \
    X(TConfigIni, BackupAutomatico, m_backupAutomatico, "InfoGeral", "BackupAutomatico", Bool, true)                   \
    X(TConfigIni, TelaInicial, m_telaInicial, "InfoGeral", "TelaInicial", IntOr, QStringLiteral("0"), 0)               \
    X(TConfigIni, GerarEntrega, m_gerarEntrega, "vendas", "GerarEntrega", Bool, false)                                 \
    X(TConfigIni, TipoBalanca, m_tipoBalanca, "InfoGeral", "TipoBalanca", IntOr, QStringLiteral("0"), 0)               \
    X(TConfigIni, GerarComprovante, m_gerarComprovante, "comprovante_entrega_parcial", "gerar_comprovante", Bool,      \
      true)                                                                                                            \
    X(TConfigIni, GerarResumoCliente, m_gerarResumoCliente, "comprovante_entrega_parcial", "gerar_resumo_cliente",     \
      Bool, false)                                                                                                     \
    X(TConfigIni, GerarResumoProduto, m_gerarResumoProduto, "comprovante_entrega_parcial", "gerar_resumo_produto",     \
      Bool, true)                                                                                                      \
    X(TConfigIni, TelaECFAberta, m_telaECFAberta, "InfoGeral", "TelaECFAberta", Bool, false)                           \
    X(TConfigIni, PreVisualizarCFeNFCe, m_preVisualizarCFeNFCe, "MiniImpressora", "PreVisualizarCFeNFCe", Bool, false) \
    X(TConfigIni, BloquearFinalizacao, m_bloquearFinalizacao, "vendas", "BloquearFinalizacao", Bool, false)

// The setter's parameter: texts and dates by reference, the rest by value.
template <typename T>
using UConfigParam = std::conditional_t<std::is_same_v<T, QString> || std::is_same_v<T, QDate>, const T &, T>;

// The value as the file stores it: amounts with the workstation's decimal point, enumerations
// by their ordinal number, the rest as they are (UConfigToText renders Booleans and dates).
template <typename T> QVariant UConfigStored(const T &value)
{
    if constexpr (std::is_enum_v<T>) {
        return int(value);
    } else if constexpr (std::is_same_v<T, Currency>) {
        return UConfigCurrencyText(value);
    } else {
        return QVariant::fromValue(value);
    }
}

template <typename T, typename V> void UConfigAtribuir(T &member, const V &read)
{
    member = static_cast<T>(read);
}

std::unique_ptr<TConfigIni> &UConfigInstance()
{
    static std::unique_ptr<TConfigIni> instance;
    return instance;
}

} // namespace

void SetConfigFileName(const QString &fileName)
{
    UConfigFileNameSlot() = fileName;
}

QString ConfigFileName()
{
    return UConfigFileNameSlot();
}

int GetScrambleKey()
{
    bool ok = false;
    const int configured = InstallationSetting(QStringLiteral("ChaveEmbaralhador")).trimmed().toInt(&ok);
    if (ok) {
        return configured;
    }
    int sum = 0;
    for (const QChar c : GetProductCode()) {
        sum += c.unicode();
    }
    return sum % 89 + 1;
}

QString ScrambleText(const QString &text, int key, int table)
{
    const QString chars = UConfigTable(table);
    const int size = int(chars.size());
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int index = int(chars.indexOf(text[i]));
        if (index < 0) {
            throw Exception(QStringLiteral("Password Contem o caractere inválido (") + text[i] + QLatin1Char(')'));
        }
        out += chars[(index + UConfigShift(key, table, i, size)) % size];
    }
    return out;
}

QString UnscrambleText(const QString &text, int key, int table)
{
    const QString chars = UConfigTable(table);
    const int size = int(chars.size());
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int index = int(chars.indexOf(text[i]));
        if (index < 0) {
            throw Exception(QStringLiteral("Password Contem um caractere inválido (") + text[i] + QLatin1Char(')'));
        }
        out += chars[(index - UConfigShift(key, table, i, size) + size) % size];
    }
    return out;
}

QString ScrambleMarkers()
{
    return QStringLiteral("BUCTSLWIYZDEQRFVMPKHNXAOGJ");
}

bool IsProtectedPassword(const QString &stored)
{
    return IsProtectedSecret(stored);
}

QString ProtectPassword(const QString &plain)
{
    return plain.isEmpty() ? QString() : ProtectSecret(plain, QStringLiteral("TConfigIni"));
}

QString UnprotectPassword(const QString &stored)
{
    try {
        return UnprotectSecret(stored, QStringLiteral("TConfigIni"));
    } catch (const Exception &) {
        // Protected on another installation (or altered): the password must be typed again.
        return QString();
    }
}

QString GetDailySupportPassword(const QDate &date)
{
    const QDate day = date.isValid() ? date : QDate::currentDate();
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArray("kelmora-suporte") + day.toString(QStringLiteral("yyyyMMdd")).toLatin1(),
        UConfigSecret(QStringLiteral("SegredoSuporte")), QCryptographicHash::Sha256);
    const quint32 number = qFromBigEndian<quint32>(mac.constData()) % 1000000u;
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

// ---- company files

namespace {
const QString UConfigSecaoNome = QStringLiteral("InfoGeral");
const QString UConfigChaveNome = QStringLiteral("NomeEmpresa");
const QString UConfigSecaoServidor = QStringLiteral("Servidor");
} // namespace

QString NomeEmpresaDoArquivo(const QString &arquivo)
{
    const QString nome = TIniFile(arquivo).ReadString(UConfigSecaoNome, UConfigChaveNome, QString()).trimmed();
    if (!nome.isEmpty()) {
        return nome;
    }
    QString base = QFileInfo(arquivo).completeBaseName();
    if (base.startsWith(GetProductCode(), Qt::CaseInsensitive)) {
        base = base.mid(GetProductCode().size());
    }
    while (!base.isEmpty() &&
           (base.at(0) == QLatin1Char(' ') || base.at(0) == QLatin1Char('-') || base.at(0) == QLatin1Char('_'))) {
        base.remove(0, 1);
    }
    base = base.trimmed();
    return base.isEmpty() ? QStringLiteral("Empresa principal") : base;
}

void GravarNomeEmpresa(const QString &arquivo, const QString &nome)
{
    TIniFile ini(arquivo);
    ini.WriteString(UConfigSecaoNome, UConfigChaveNome, nome);
    ini.UpdateFile();
}

QString BancoDoArquivoEmpresa(const QString &arquivo)
{
    const QString guardado = TIniFile(arquivo).ReadString(UConfigSecaoServidor, QStringLiteral("Database"), QString());
    try {
        return UnscrambleText(guardado, GetScrambleKey(), 2);
    } catch (const Exception &) {
        return QString();
    }
}

void CriarArquivoEmpresa(const QString &origem, const QString &destino, const QString &nome, const QString &banco)
{
    if (QFileInfo::exists(destino)) {
        throw Exception(
            QStringLiteral("CriarArquivoEmpresa: \rO arquivo \"%1\" já existe.").arg(QFileInfo(destino).fileName()));
    }
    const TIniFile base(origem);
    if (!base.Exists()) {
        throw Exception(QStringLiteral("CriarArquivoEmpresa: \rO arquivo \"%1\" não foi encontrado.")
                            .arg(QFileInfo(origem).fileName()));
    }
    TIniFile novo(destino);
    for (const char *chave : {"HostName", "Port", "User", "Password"}) {
        const QString k = QLatin1String(chave);
        novo.WriteString(UConfigSecaoServidor, k, base.ReadString(UConfigSecaoServidor, k, QString()));
    }
    novo.WriteString(UConfigSecaoServidor, QStringLiteral("Database"), ScrambleText(banco, GetScrambleKey(), 2));
    novo.WriteString(UConfigSecaoNome, UConfigChaveNome, nome);
    novo.UpdateFile();
}

// ---- TBaseConfig

QVariant TBaseConfig::ReadValue(const QString &section, const QString &key, const QVariant &defaultValue,
                                const QString &fileName)
{
    const TIniFile ini(fileName.isEmpty() ? UConfigSettingsPath() : fileName);
    if (!ini.Exists()) {
        m_newConfig = true;
    }
    const QString text = ini.ReadString(section, key, UConfigToText(defaultValue));
    if (UConfigIsPasswordKey(section, key) && ini.ValueExists(section, key)) {
        return UnprotectPassword(text);
    }
    return text;
}

void TBaseConfig::WriteValue(const QString &section, const QString &key, const QVariant &value, const QString &fileName)
{
    TIniFile ini(fileName.isEmpty() ? UConfigSettingsPath() : fileName);
    if (!ini.Exists()) {
        m_newConfig = true;
    }
    QString text = UConfigToText(value);
    if (UConfigIsPasswordKey(section, key)) {
        text = ProtectPassword(text);
    }
    ini.WriteString(section, key, text);
    ini.UpdateFile();
}

// ---- TConectorZeos

QString TConectorZeos::section() const
{
    return m_tipo == tcLocal ? QStringLiteral("Connection") : QStringLiteral("Servidor");
}

void TConectorZeos::read()
{
    const QString s = section();
    auto get = [&](const char *key, int table) {
        return UnscrambleText(ReadValue(s, QLatin1String(key), QString()).toString(), m_key, table);
    };
    m_database = get("Database", 2);
    m_hostName = get("HostName", 3);
    m_password = get("Password", 2);
    bool ok = false;
    const int port = get("Port", 2).trimmed().toInt(&ok);
    m_port = ok ? port : 3306;
    m_user = get("User", 2);
}

void TConectorZeos::SetDatabase(const QString &value)
{
    WriteValue(section(), QStringLiteral("Database"), ScrambleText(value, m_key, 2));
    m_database = value;
}

void TConectorZeos::SetHostName(const QString &value)
{
    WriteValue(section(), QStringLiteral("HostName"), ScrambleText(value, m_key, 3));
    m_hostName = value;
}

void TConectorZeos::SetPassword(const QString &value)
{
    QString stored;
    try {
        stored = ScrambleText(value, m_key, 2);
    } catch (const Exception &) {
        // The refused character would be a piece of the password: it is not repeated.
        throw Exception(QStringLiteral("Password Contem o caractere inválido (*)"));
    }
    WriteValue(section(), QStringLiteral("Password"), stored);
    m_password = value;
}

void TConectorZeos::SetPort(int value)
{
    WriteValue(section(), QStringLiteral("Port"), ScrambleText(QString::number(value), m_key, 2));
    m_port = value;
}

void TConectorZeos::SetUser(const QString &value)
{
    WriteValue(section(), QStringLiteral("User"), ScrambleText(value, m_key, 2));
    m_user = value;
}

// ---- the setters of the table

#define UCONFIG_SETTER(Classe, Nome, membro, secao, chave, ...)                                                        \
    void Classe::Set##Nome(UConfigParam<decltype(Classe::membro)> value)                                               \
    {                                                                                                                  \
        UConfigSet(*this, secao, chave, UConfigStored(value), membro, value);                                          \
    }
UCONFIG_CHAVES(UCONFIG_SETTER)
#undef UCONFIG_SETTER

QString TMiniImpressora::BibliotecaDarumaPadrao()
{
    return QStringLiteral("/usr/lib/kelmora/libDarumaFramework.so");
}

const char *const SiTefTerminalTeste = "SE000001";

QString AvisoAmbienteTesteSiTef(const QString &codigoLoja, const QString &numeroTerminal)
{
    const bool loja = codigoLoja.trimmed() == QString::fromUtf8(Cfg::TEF_CodigoLoja.padrao);
    const bool terminal = numeroTerminal.trimmed().compare(QLatin1String(SiTefTerminalTeste), Qt::CaseInsensitive) == 0;
    if (!loja && !terminal) {
        return QString();
    }
    const QString aviso =
        QStringLiteral("Atenção: o TEF SiTef está em ambiente de teste (código de loja ou terminal de "
                       "teste). Os pagamentos não serão reais.");
    // Once per log file: each day's log (and each program folder's) says it once.
    static QSet<QString> registrados;
    const QString log = ErrorLogFileName(QDate::currentDate());
    if (!registrados.contains(log)) {
        registrados.insert(log);
        try {
            WriteErrorLog(aviso);
        } catch (const Exception &) {
            // The warning is shown anyway; a log that cannot be written does not stop it.
        }
    }
    return aviso;
}

QString SatPadraoArqLog()
{
    return ProgramFolder() + QStringLiteral("Log/Sat.txt");
}

QString SatPadraoNomeDLL()
{
    return ProgramFolder() + QStringLiteral("libsat.so");
}

QString SatPadraoIntegradorInput()
{
    return ProgramFolder() + QStringLiteral("Integrador/Input/");
}

QString SatPadraoIntegradorOutput()
{
    return ProgramFolder() + QStringLiteral("Integrador/Output/");
}

// ---- TConfigIni

TConfigIni::TConfigIni()
{
    throw Exception(QStringLiteral("Para obter um TConfigIni invoque o método GetIntance"));
}

TConfigIni::TConfigIni(TCreateKey) {}

TConfigIni::~TConfigIni() = default;

TConfigIni *TConfigIni::GetInstance()
{
    std::unique_ptr<TConfigIni> &instance = UConfigInstance();
    if (!instance) {
        auto created = std::unique_ptr<TConfigIni>(new TConfigIni(TCreateKey{}));
        try {
            created->readAll();
        } catch (const Exception &e) {
            Exception::raiseWithPrefix(QStringLiteral("TConfigIni.GetInstance: "), e.message());
        }
        instance = std::move(created);
    }
    return instance.get();
}

void TConfigIni::DeleteInstance()
{
    UConfigInstance().reset();
}

void TConfigIni::readAll()
{
    const int key = GetScrambleKey();
    m_conectorLocal = std::make_unique<TConectorZeos>();
    m_conectorLocal->m_tipo = tcLocal;
    m_conectorLocal->m_key = key;
    m_conectorLocal->read();
    m_conectorServidor = std::make_unique<TConectorZeos>();
    m_conectorServidor->m_tipo = tcServidor;
    m_conectorServidor->m_key = key;
    m_conectorServidor->read();

    m_miniImpressora = std::make_unique<TMiniImpressora>();
    m_impressoraMatricial = std::make_unique<TImpressoraMatricial>();
    m_ecf = std::make_unique<TECF>();
    m_concentrador = std::make_unique<TConcentrador>();
    m_pdv = std::make_unique<TPdv>();
    m_terminal = std::make_unique<TTerminal>();
    m_tef = std::make_unique<TTEF>();
    m_servOnline = std::make_unique<TServOnline>();
    m_sat = std::make_unique<TSATIni>();
    m_balanca = std::make_unique<TBalanca>();
    m_nfe = std::make_unique<TNFe>();
    m_acessoREST = std::make_unique<TAcessoREST>();

    // No default credential is built in: the installation file names one, if any.
    const QString restDefault = InstallationSetting(QStringLiteral("AcessoRESTPadrao"));
    const auto secoes = std::tie(*this, *m_miniImpressora, *m_impressoraMatricial, *m_ecf, *m_concentrador, *m_pdv,
                                 *m_terminal, *m_tef, *m_servOnline, *m_sat, *m_balanca, *m_nfe, *m_acessoREST);
#define UCONFIG_LER(Classe, Nome, membro, secao, chave, Leitura, ...)                                                  \
    {                                                                                                                  \
        Classe &cfg = std::get<Classe &>(secoes);                                                                      \
        UConfigAtribuir(cfg.membro, UConfigRead##Leitura(cfg, secao, chave __VA_OPT__(, ) __VA_ARGS__));               \
    }
    UCONFIG_CHAVES(UCONFIG_LER)
#undef UCONFIG_LER

    m_sincronizar =
        UnscrambleText(UConfigReadText(*this, "Connection", "sincronizar", QString()), key, 2) == QLatin1String("S");
    // Only the two card-payment clients this program drives.
    if (m_tef->m_tipo != 0 && m_tef->m_tipo != 1) {
        m_tef->m_tipo = 0;
    }
}

// ---- TConfigIni's own keys

void TConfigIni::SetSincronizar(bool value)
{
    UConfigSet(*this, "Connection", "sincronizar",
               ScrambleText(value ? QStringLiteral("S") : QStringLiteral("N"), GetScrambleKey(), 2), m_sincronizar,
               value);
}

#undef UCONFIG_CHAVES
