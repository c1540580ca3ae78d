#include "core/UConfig.h"

#include "core/UProtecao.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UIniFile.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSet>
#include <QtEndian>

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

// ---- section setters: each writes its key at once, then keeps the value

void TMiniImpressora::SetFabricante(int value)
{
    UConfigSet(*this, "MiniImpressora", "fabricante", value, m_fabricante, value);
}

void TMiniImpressora::SetImpressora(const QString &value)
{
    UConfigSet(*this, "MiniImpressora", "impressora", value, m_impressora, value);
}

void TMiniImpressora::SetPorta(const QString &value)
{
    UConfigSet(*this, "MiniImpressora", "porta", value, m_porta, value);
}

void TMiniImpressora::SetBaudRate(int value)
{
    UConfigSet(*this, "MiniImpressora", "baudrate", value, m_baudRate, value);
}

void TMiniImpressora::SetMensagem(const QString &value)
{
    UConfigSet(*this, "MiniImpressora", "mensagem", value, m_mensagem, value);
}

void TMiniImpressora::SetBibliotecaDaruma(const QString &value)
{
    UConfigSet(*this, "MiniImpressora", "BibliotecaDaruma", value, m_bibliotecaDaruma, value);
}

QString TMiniImpressora::BibliotecaDarumaPadrao()
{
    return QStringLiteral("/usr/lib/kelmora/libDarumaFramework.so");
}

void TImpressoraMatricial::SetTipo(int value)
{
    UConfigSet(*this, "ImpressaoMatricial", "usar", value, m_tipo, value);
}

void TImpressoraMatricial::SetPorta(const QString &value)
{
    UConfigSet(*this, "ImpressaoMatricial", "porta", value, m_porta, value);
}

void TECF::SetImpressora(int value)
{
    UConfigSet(*this, "ECF", "impressora", value, m_impressora, value);
}

void TECF::SetPorta(int value)
{
    UConfigSet(*this, "ECF", "porta", value, m_porta, value);
}

void TECF::SetMensagem(const QString &value)
{
    UConfigSet(*this, "ECF", "mensagem", value, m_mensagem, value);
}

void TECF::SetBaud(int value)
{
    UConfigSet(*this, "ECF", "baud", value, m_baud, value);
}

void TECF::SetData(int value)
{
    UConfigSet(*this, "ECF", "data", value, m_data, value);
}

void TECF::SetParity(int value)
{
    UConfigSet(*this, "ECF", "parity", value, m_parity, value);
}

void TECF::SetStop(int value)
{
    UConfigSet(*this, "ECF", "stop", value, m_stop, value);
}

void TECF::SetHandShake(int value)
{
    UConfigSet(*this, "ECF", "handShake", value, m_handShake, value);
}

void TECF::SetHardFlow(bool value)
{
    UConfigSet(*this, "ECF", "hardFlow", value, m_hardFlow, value);
}

void TECF::SetSoftFlow(bool value)
{
    UConfigSet(*this, "ECF", "softFlow", value, m_softFlow, value);
}

void TECF::SetCOOCancelavel(int value)
{
    UConfigSet(*this, "ECF", "COOCancelavel", value, m_cooCancelavel, value);
}

void TECF::SetSubtotal1(Currency value)
{
    UConfigSet(*this, "ECF", "Subtotal1", UConfigCurrencyText(value), m_subtotal1, value);
}

void TECF::SetSubtotal2(Currency value)
{
    UConfigSet(*this, "ECF", "Subtotal2", UConfigCurrencyText(value), m_subtotal2, value);
}

void TECF::SetEmitidoLX(bool value)
{
    UConfigSet(*this, "ECF", "EmitidoLX", value, m_emitidoLX, value);
}

void TConcentrador::SetModelo(int value)
{
    UConfigSet(*this, "concentrador", "modelo", value, m_modelo, value);
}

void TConcentrador::SetPorta(const QString &value)
{
    UConfigSet(*this, "concentrador", "porta", value, m_porta, value);
}

void TConcentrador::SetIP(const QString &value)
{
    UConfigSet(*this, "concentrador", "ip", value, m_ip, value);
}

void TConcentrador::SetGravaLog(bool value)
{
    UConfigSet(*this, "concentrador", "gravaLog", value, m_gravaLog, value);
}

void TPdv::SetEstoqueTempoReal(bool value)
{
    UConfigSet(*this, "pdv", "estoqueTempoReal", value, m_estoqueTempoReal, value);
}

void TTerminal::SetModelo(TACBrTERModelo value)
{
    UConfigSet(*this, "Terminal", "modelo", int(value), m_modelo, value);
}

void TTerminal::SetPorta(const QString &value)
{
    UConfigSet(*this, "Terminal", "porta", value, m_porta, value);
}

void TTerminal::SetComutadora(bool value)
{
    UConfigSet(*this, "Terminal", "comutadora", value, m_comutadora, value);
}

void TTEF::SetAtivarTEF(bool value)
{
    UConfigSet(*this, "TEF", "AtivarTEF", value, m_ativarTEF, value);
}

void TTEF::SetTipo(int value)
{
    UConfigSet(*this, "TEF", "Tipo", value, m_tipo, value);
}

void TTEF::SetCaminhoCupom(const QString &value)
{
    UConfigSet(*this, "TEF", "CaminhoCupom", value, m_caminhoCupom, value);
}

void TTEF::SetPDV(int value)
{
    UConfigSet(*this, "TEF", "PDV", value, m_pdv, value);
}

void TTEF::SetEnderecoIP(const QString &value)
{
    UConfigSet(*this, "TEF", "EnderecoIP", value, m_enderecoIP, value);
}

void TTEF::SetNumeroTerminal(const QString &value)
{
    UConfigSet(*this, "TEF", "NumeroTerminal", value, m_numeroTerminal, value);
}

void TTEF::SetPortaPinPad(int value)
{
    UConfigSet(*this, "TEF", "PortaPinPad", value, m_portaPinPad, value);
}

void TTEF::SetBibliotecaDPOS(const QString &value)
{
    UConfigSet(*this, "TEF", "BibliotecaDPOS", value, m_bibliotecaDPOS, value);
}

void TTEF::SetBibliotecaSiTef(const QString &value)
{
    UConfigSet(*this, "TEF", "BibliotecaSiTef", value, m_bibliotecaSiTef, value);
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

void TServOnline::SetServiceName(const QString &value)
{
    UConfigSet(*this, "sincserv", "servicename", value, m_serviceName, value);
}

void TServOnline::SetServiceDescription(const QString &value)
{
    UConfigSet(*this, "sincserv", "servicedescription", value, m_serviceDescription, value);
}

void TServOnline::SetTempoIntervalo(int value)
{
    UConfigSet(*this, "sincserv", "tempoIntervalo", value, m_tempoIntervalo, value);
}

void TServOnline::SetLogSinc(bool value)
{
    UConfigSet(*this, "sincserv", "LogSinc", value, m_logSinc, value);
}

void TServOnline::SetUltimoEnvio(const QDate &value)
{
    UConfigSet(*this, "Email", "UltimoEnvio", value, m_ultimoEnvio, value);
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

void TSATIni::SetNumeroSessao(int value)
{
    UConfigSet(*this, "SAT", "NumeroSessao", value, m_numeroSessao, value);
}

void TBalanca::SetModelo(TACBrBALModelo value)
{
    UConfigSet(*this, "BALANCA", "Modelo", int(value), m_modelo, value);
}

void TBalanca::SetPorta(const QString &value)
{
    UConfigSet(*this, "BALANCA", "Porta", value, m_porta, value);
}

void TBalanca::SetBaud(int value)
{
    UConfigSet(*this, "BALANCA", "Baud", value, m_baud, value);
}

void TBalanca::SetData(int value)
{
    UConfigSet(*this, "BALANCA", "Data", value, m_data, value);
}

void TBalanca::SetParity(TACBrSerialParity value)
{
    UConfigSet(*this, "BALANCA", "Parity", int(value), m_parity, value);
}

void TBalanca::SetStop(TACBrSerialStop value)
{
    UConfigSet(*this, "BALANCA", "Stop", int(value), m_stop, value);
}

void TBalanca::SetHandShake(TACBrHandShake value)
{
    UConfigSet(*this, "BALANCA", "HandShake", int(value), m_handShake, value);
}

void TNFe::SetUsarUniDANFE(bool value)
{
    UConfigSet(*this, "NFE", "UsarUniDANFE", value, m_usarUniDANFE, value);
}

void TNFe::SetCaminhoUniDANFE(const QString &value)
{
    UConfigSet(*this, "NFE", "CaminhoUniDANFE", value, m_caminhoUniDANFE, value);
}

void TAcessoREST::SetUsuario(const QString &value)
{
    UConfigSet(*this, "AcessoREST", "Usuario", value, m_usuario, value);
}

void TAcessoREST::SetSenha(const QString &value)
{
    UConfigSet(*this, "AcessoREST", "Senha", value, m_senha, value);
}

void TAcessoREST::SetPorta(int value)
{
    UConfigSet(*this, "AcessoREST", "Porta", value, m_porta, value);
}

void TAcessoREST::SetGravaLog(bool value)
{
    UConfigSet(*this, "AcessoREST", "GravaLog", value, m_gravaLog, value);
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

    m_ultChecAtualizacao = UConfigReadDate(*this, "infoGeral", "ultimaChecagemAtualizacao");
    m_sincronizar =
        UnscrambleText(UConfigReadText(*this, "Connection", "sincronizar", QString()), key, 2) == QLatin1String("S");
    m_idCaixa = UConfigReadIntOr(*this, "InfoGeral", "idCaixa", QStringLiteral("0"), 0);

    m_miniImpressora = std::make_unique<TMiniImpressora>();
    TMiniImpressora &mini = *m_miniImpressora;
    mini.m_fabricante = UConfigReadIntOr(mini, "MiniImpressora", "fabricante", QStringLiteral("3"), 0);
    mini.m_impressora = UConfigReadText(mini, "MiniImpressora", "impressora", QString());
    mini.m_porta = UConfigReadText(mini, "MiniImpressora", "porta", QStringLiteral("COM0"));
    mini.m_baudRate = UConfigReadIntStrict(mini, "MiniImpressora", "baudrate", 9600);
    mini.m_mensagem = UConfigReadText(mini, "MiniImpressora", "mensagem", QStringLiteral("Volte Sempre!!!"));
    mini.m_bibliotecaDaruma =
        UConfigReadText(mini, "MiniImpressora", "BibliotecaDaruma", TMiniImpressora::BibliotecaDarumaPadrao());
    m_baixaAutomatica = UConfigReadBool(*this, "MiniImpressora", "BaixaAutomatica", true);
    m_impComprovante = UConfigReadBool(*this, "MiniImpressora", "ImpComprovante", false);
    m_preVisualizarCFeNFCe = UConfigReadBool(*this, "MiniImpressora", "PreVisualizarCFeNFCe", false);
    m_backupAutomatico = UConfigReadBool(*this, "InfoGeral", "BackupAutomatico", true);

    m_impressoraMatricial = std::make_unique<TImpressoraMatricial>();
    m_impressoraMatricial->m_tipo =
        UConfigReadIntOr(*m_impressoraMatricial, "ImpressaoMatricial", "usar", QStringLiteral("0"), 0);
    m_impressoraMatricial->m_porta = UConfigReadText(*m_impressoraMatricial, "ImpressaoMatricial", "porta", QString());
    m_telaInicial = UConfigReadIntOr(*this, "InfoGeral", "TelaInicial", QStringLiteral("0"), 0);
    m_gerarEntrega = UConfigReadBool(*this, "vendas", "GerarEntrega", false);
    m_tipoBalanca = UConfigReadIntOr(*this, "InfoGeral", "TipoBalanca", QStringLiteral("0"), 0);
    m_gerarComprovante = UConfigReadBool(*this, "comprovante_entrega_parcial", "gerar_comprovante", true);
    m_gerarResumoCliente = UConfigReadBool(*this, "comprovante_entrega_parcial", "gerar_resumo_cliente", false);
    m_gerarResumoProduto = UConfigReadBool(*this, "comprovante_entrega_parcial", "gerar_resumo_produto", true);

    m_servOnline = std::make_unique<TServOnline>();
    TServOnline &serv = *m_servOnline;
    serv.m_serviceName = UConfigReadText(serv, "sincserv", "servicename",
                                         InstallationSetting(QStringLiteral("ServicoSincronizacaoNome")));
    serv.m_serviceDescription = UConfigReadText(serv, "sincserv", "servicedescription",
                                                InstallationSetting(QStringLiteral("ServicoSincronizacaoDescricao")));
    serv.m_tempoIntervalo = UConfigReadIntOr(serv, "sincserv", "tempoIntervalo", QStringLiteral("10"), 10);
    serv.m_logSinc = UConfigReadBool(serv, "sincserv", "LogSinc", false);
    serv.m_ultimoEnvio = UConfigReadDate(serv, "Email", "UltimoEnvio");

    m_ecf = std::make_unique<TECF>();
    TECF &ecf = *m_ecf;
    ecf.m_porta = UConfigReadIntOr(ecf, "ECF", "porta", QStringLiteral("0"), 0);
    ecf.m_impressora = UConfigReadIntOr(ecf, "ECF", "impressora", QStringLiteral("-1"), -1);
    ecf.m_mensagem = UConfigReadText(ecf, "ECF", "mensagem", QString());
    ecf.m_baud = UConfigReadIntOr(ecf, "ECF", "baud", QStringLiteral("115200"), 115200);
    ecf.m_data = UConfigReadIntOr(ecf, "ECF", "data", QStringLiteral("8"), 8);
    ecf.m_parity = UConfigReadIntOr(ecf, "ECF", "parity", QStringLiteral("2"), 2);
    ecf.m_stop = UConfigReadIntOr(ecf, "ECF", "stop", QStringLiteral("0"), 0);
    ecf.m_handShake = UConfigReadIntOr(ecf, "ECF", "handShake", QStringLiteral("2"), 2);
    ecf.m_hardFlow = UConfigReadBool(ecf, "ECF", "hardFlow", true);
    ecf.m_softFlow = UConfigReadBool(ecf, "ECF", "softFlow", false);
    ecf.m_cooCancelavel = UConfigReadIntOr(ecf, "ECF", "COOCancelavel", QStringLiteral("0"), 0);
    ecf.m_subtotal1 = UConfigReadCurrency(ecf, "ECF", "Subtotal1");
    ecf.m_subtotal2 = UConfigReadCurrency(ecf, "ECF", "Subtotal2");
    ecf.m_emitidoLX = UConfigReadBool(ecf, "ECF", "EmitidoLX", false);

    m_concentrador = std::make_unique<TConcentrador>();
    TConcentrador &conc = *m_concentrador;
    conc.m_modelo = UConfigReadIntOr(conc, "concentrador", "modelo", QStringLiteral("0"), 0);
    conc.m_porta = UConfigReadText(conc, "concentrador", "porta", QStringLiteral("0"));
    conc.m_ip = UConfigReadText(conc, "concentrador", "ip", QStringLiteral("127.0.0.1"));
    conc.m_gravaLog = UConfigReadBool(conc, "concentrador", "gravaLog", false);
    m_telaECFAberta = UConfigReadBool(*this, "InfoGeral", "TelaECFAberta", false);

    m_pdv = std::make_unique<TPdv>();
    m_pdv->m_estoqueTempoReal = UConfigReadBool(*m_pdv, "pdv", "estoqueTempoReal", true);

    m_terminal = std::make_unique<TTerminal>();
    TTerminal &term = *m_terminal;
    term.m_modelo = TACBrTERModelo(UConfigReadIntStrict(term, "Terminal", "modelo", 0));
    term.m_porta = UConfigReadText(term, "Terminal", "porta", QString());
    term.m_comutadora = UConfigReadBool(term, "Terminal", "comutadora", false);

    m_tef = std::make_unique<TTEF>();
    TTEF &tef = *m_tef;
    tef.m_ativarTEF = UConfigReadBool(tef, "TEF", "AtivarTEF", false);
    tef.m_tipo = UConfigReadIntOr(tef, "TEF", "Tipo", QStringLiteral("0"), 0);
    if (tef.m_tipo != 0 && tef.m_tipo != 1) {
        tef.m_tipo = 0;
    }
    tef.m_caminhoCupom = UConfigReadText(tef, "TEF", "CaminhoCupom", QString());
    tef.m_pdv = UConfigReadIntStrict(tef, "TEF", "PDV", 1);
    tef.m_enderecoIP = UConfigReadText(tef, "TEF", "EnderecoIP", QStringLiteral("127.0.0.1"));
    tef.m_numeroTerminal = UConfigReadText(tef, "TEF", "NumeroTerminal", QLatin1String(SiTefTerminalTeste));
    tef.m_portaPinPad = UConfigReadIntStrict(tef, "TEF", "PortaPinPad", 0);
    tef.m_bibliotecaDPOS = UConfigReadText(tef, "TEF", "BibliotecaDPOS", QString());
    tef.m_bibliotecaSiTef = UConfigReadText(tef, "TEF", "BibliotecaSiTef", QString());

    m_sat = std::make_unique<TSATIni>();
    m_sat->m_numeroSessao = UConfigReadIntStrict(*m_sat, "SAT", "NumeroSessao", 0);

    m_balanca = std::make_unique<TBalanca>();
    TBalanca &bal = *m_balanca;
    bal.m_modelo = TACBrBALModelo(UConfigReadIntStrict(bal, "BALANCA", "Modelo", 0));
    bal.m_porta = UConfigReadText(bal, "BALANCA", "Porta", QStringLiteral("COM1"));
    bal.m_baud = UConfigReadIntStrict(bal, "BALANCA", "Baud", 9600);
    bal.m_data = UConfigReadIntStrict(bal, "BALANCA", "Data", 8);
    bal.m_parity = TACBrSerialParity(UConfigReadIntStrict(bal, "BALANCA", "Parity", 0));
    bal.m_stop = TACBrSerialStop(UConfigReadIntStrict(bal, "BALANCA", "Stop", 0));
    bal.m_handShake = TACBrHandShake(UConfigReadIntStrict(bal, "BALANCA", "HandShake", 0));

    m_nfe = std::make_unique<TNFe>();
    m_nfe->m_usarUniDANFE = UConfigReadBool(*m_nfe, "NFE", "UsarUniDANFE", false);
    m_nfe->m_caminhoUniDANFE = UConfigReadText(*m_nfe, "NFE", "CaminhoUniDANFE", QString());

    // No default credential is built in: the installation file names one, if any.
    const QString restDefault = InstallationSetting(QStringLiteral("AcessoRESTPadrao"));
    m_acessoREST = std::make_unique<TAcessoREST>();
    TAcessoREST &rest = *m_acessoREST;
    rest.m_porta = UConfigReadIntStrict(rest, "AcessoREST", "Porta", 8082);
    rest.m_senha = UConfigReadText(rest, "AcessoREST", "Senha", restDefault);
    rest.m_usuario = UConfigReadText(rest, "AcessoREST", "Usuario", restDefault);
    rest.m_gravaLog = UConfigReadBool(rest, "AcessoREST", "GravaLog", false);
    m_bloquearFinalizacao = UConfigReadBool(*this, "vendas", "BloquearFinalizacao", false);
}

// ---- TConfigIni's own keys

void TConfigIni::SetUltChecAtualizacao(const QDate &value)
{
    UConfigSet(*this, "infoGeral", "ultimaChecagemAtualizacao", value, m_ultChecAtualizacao, value);
}

void TConfigIni::SetSincronizar(bool value)
{
    UConfigSet(*this, "Connection", "sincronizar",
               ScrambleText(value ? QStringLiteral("S") : QStringLiteral("N"), GetScrambleKey(), 2), m_sincronizar,
               value);
}

void TConfigIni::SetIdCaixa(int value)
{
    UConfigSet(*this, "InfoGeral", "idCaixa", value, m_idCaixa, value);
}

void TConfigIni::SetBaixaAutomatica(bool value)
{
    UConfigSet(*this, "MiniImpressora", "BaixaAutomatica", value, m_baixaAutomatica, value);
}

void TConfigIni::SetImpComprovante(bool value)
{
    UConfigSet(*this, "MiniImpressora", "ImpComprovante", value, m_impComprovante, value);
}

void TConfigIni::SetBackupAutomatico(bool value)
{
    UConfigSet(*this, "InfoGeral", "BackupAutomatico", value, m_backupAutomatico, value);
}

void TConfigIni::SetTelaInicial(int value)
{
    UConfigSet(*this, "InfoGeral", "TelaInicial", value, m_telaInicial, value);
}

void TConfigIni::SetGerarEntrega(bool value)
{
    UConfigSet(*this, "vendas", "GerarEntrega", value, m_gerarEntrega, value);
}

void TConfigIni::SetTipoBalanca(int value)
{
    UConfigSet(*this, "InfoGeral", "TipoBalanca", value, m_tipoBalanca, value);
}

void TConfigIni::SetGerarComprovante(bool value)
{
    UConfigSet(*this, "comprovante_entrega_parcial", "gerar_comprovante", value, m_gerarComprovante, value);
}

void TConfigIni::SetGerarResumoCliente(bool value)
{
    UConfigSet(*this, "comprovante_entrega_parcial", "gerar_resumo_cliente", value, m_gerarResumoCliente, value);
}

void TConfigIni::SetGerarResumoProduto(bool value)
{
    UConfigSet(*this, "comprovante_entrega_parcial", "gerar_resumo_produto", value, m_gerarResumoProduto, value);
}

void TConfigIni::SetTelaECFAberta(bool value)
{
    UConfigSet(*this, "InfoGeral", "TelaECFAberta", value, m_telaECFAberta, value);
}

void TConfigIni::SetPreVisualizarCFeNFCe(bool value)
{
    UConfigSet(*this, "MiniImpressora", "PreVisualizarCFeNFCe", value, m_preVisualizarCFeNFCe, value);
}

void TConfigIni::SetBloquearFinalizacao(bool value)
{
    UConfigSet(*this, "vendas", "BloquearFinalizacao", value, m_bloquearFinalizacao, value);
}
