#include "fiscal/UTrocaArquivosNFe.h"

#include "core/Exception.h"
#include "core/ufrmStatus.h"
#include "fiscal/UXMLNFe.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

namespace UTrocaArquivosNFe {

struct Entidade
{
    const char *nome;
    char16_t caractere;
};

// The named entities of accented letters that the outside programs may write.
const Entidade s_entidades[] = {
    {"aacute", u'á'}, {"eacute", u'é'}, {"iacute", u'í'}, {"oacute", u'ó'}, {"uacute", u'ú'}, {"Aacute", u'Á'},
    {"Eacute", u'É'}, {"Iacute", u'Í'}, {"Oacute", u'Ó'}, {"Uacute", u'Ú'}, {"agrave", u'à'}, {"Agrave", u'À'},
    {"acirc", u'â'},  {"ecirc", u'ê'},  {"ocirc", u'ô'},  {"Acirc", u'Â'},  {"Ecirc", u'Ê'},  {"Ocirc", u'Ô'},
    {"atilde", u'ã'}, {"otilde", u'õ'}, {"Atilde", u'Ã'}, {"Otilde", u'Õ'}, {"ccedil", u'ç'}, {"Ccedil", u'Ç'},
    {"uuml", u'ü'},   {"Uuml", u'Ü'},   {"ordm", u'º'},   {"ordf", u'ª'},
};

} // namespace UTrocaArquivosNFe

TOcupacaoTrocaNFe::TOcupacaoTrocaNFe(bool &ocupado) : m_ocupado(ocupado)
{
    m_ocupado = true;
}

TOcupacaoTrocaNFe::~TOcupacaoTrocaNFe()
{
    m_ocupado = false;
    HideStatus();
}

void PausarComEventosNFe(int ms)
{
    if (ms <= 0) {
        return;
    }
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

void TEsperaArquivosNFe::Pausar() const
{
    if (Dormir) {
        Dormir(IntervaloMs);
    } else {
        QThread::msleep(static_cast<unsigned long>(qMax(0, IntervaloMs)));
    }
}

QDateTime TEsperaArquivosNFe::Momento() const
{
    return Agora ? Agora() : QDateTime::currentDateTime();
}

bool TEsperaArquivosNFe::Aguardar(int checagens, const std::function<bool()> &verificar) const
{
    for (int i = 0; i < checagens; ++i) {
        if (i > 0) {
            Pausar();
        }
        if (verificar()) {
            return true;
        }
    }
    return false;
}

namespace TrocaArquivosNFe {

QString PastaLocal(const QString &valor)
{
    QString p = valor.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) {
        p.chop(1);
    }
    return p;
}

QString Caminho(const QString &pasta, const QString &nome)
{
    if (pasta.isEmpty() || nome.isEmpty() || nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) ||
        nome.contains(QStringLiteral(".."))) {
        return {};
    }
    return pasta + QLatin1Char('/') + nome;
}

bool PastaExiste(const QString &valor)
{
    const QString p = PastaLocal(valor);
    return !p.isEmpty() && QFileInfo(p).isDir();
}

bool ChaveValida(const QString &chave)
{
    static const QRegularExpression formato(QStringLiteral("^[0-9]{6}[0-9A-Z]{12}[0-9]{26}$"));
    return formato.match(chave).hasMatch();
}

bool ChaveMDFeValida(const QString &chave)
{
    static const QRegularExpression formato(QStringLiteral("^[0-9]{6}[0-9A-Z]{12}[0-9]{2}58[0-9]{22}$"));
    return formato.match(chave).hasMatch();
}

QString CnpjLimpo(const QString &cnpj)
{
    QString r;
    for (QChar c : cnpj) {
        if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-') || c.isSpace()) {
            continue;
        }
        r += c.toUpper();
    }
    static const QRegularExpression formato(QStringLiteral("^[0-9A-Z]{14}$"));
    return formato.match(r).hasMatch() ? r : QString();
}

bool SoDigitos(const QString &texto)
{
    if (texto.isEmpty()) {
        return false;
    }
    for (QChar c : texto) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

QString DecodificarEntidades(const QString &texto)
{
    static const QRegularExpression entidade(QStringLiteral("&(#x[0-9A-Fa-f]{1,6}|#[0-9]{1,7}|[A-Za-z]{2,8});"));
    QString r;
    r.reserve(texto.size());
    qsizetype pos = 0;
    QRegularExpressionMatchIterator it = entidade.globalMatch(texto);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        r += texto.mid(pos, m.capturedStart() - pos);
        const QString nome = m.captured(1);
        QString troca;
        if (nome.startsWith(QStringLiteral("#x"))) {
            bool ok = false;
            const uint cp = nome.mid(2).toUInt(&ok, 16);
            if (ok && cp > 0 && cp <= 0x10FFFF) {
                const char32_t c = cp;
                troca = QString::fromUcs4(&c, 1);
            }
        } else if (nome.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint cp = nome.mid(1).toUInt(&ok, 10);
            if (ok && cp > 0 && cp <= 0x10FFFF) {
                const char32_t c = cp;
                troca = QString::fromUcs4(&c, 1);
            }
        } else if (nome == QLatin1String("lt")) {
            troca = QStringLiteral("<");
        } else if (nome == QLatin1String("gt")) {
            troca = QStringLiteral(">");
        } else if (nome == QLatin1String("amp")) {
            troca = QStringLiteral("&");
        } else if (nome == QLatin1String("quot")) {
            troca = QStringLiteral("\"");
        } else if (nome == QLatin1String("apos")) {
            troca = QStringLiteral("'");
        } else {
            for (const UTrocaArquivosNFe::Entidade &e : UTrocaArquivosNFe::s_entidades) {
                if (nome == QLatin1String(e.nome)) {
                    troca = QChar(e.caractere);
                    break;
                }
            }
        }
        r += troca.isEmpty() ? m.captured(0) : troca;
        pos = m.capturedEnd();
    }
    r += texto.mid(pos);
    return r;
}

QString Decodificar(const QByteArray &bytes)
{
    // A text that is not UTF-8 comes from a Windows host's code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError()) {
        texto = QString::fromLatin1(bytes);
    }
    return DecodificarEntidades(texto);
}

QByteArray TrocarEntidadesAcentos(const QByteArray &bytes)
{
    if (!bytes.contains('&')) {
        return bytes;
    }
    QByteArray r = bytes;
    for (const UTrocaArquivosNFe::Entidade &e : UTrocaArquivosNFe::s_entidades) {
        r.replace(QByteArray("&") + e.nome + ';', QString(QChar(e.caractere)).toUtf8());
    }
    return r;
}

QByteArray LerArquivo(const QString &arquivo, bool *lido)
{
    if (lido) {
        *lido = false;
    }
    QFile f(arquivo);
    if (arquivo.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray dados = f.read(TamanhoMaximoXML);
    if (lido) {
        *lido = f.error() == QFileDevice::NoError;
    }
    return dados;
}

bool GravarArquivo(const QString &arquivo, const QByteArray &dados, QString *erro)
{
    QSaveFile f(arquivo);
    if (arquivo.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit()) {
        if (erro) {
            *erro = QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString());
        }
        return false;
    }
    return true;
}

QString EscaparXML(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        switch (c.unicode()) {
        case '<':
            r += QStringLiteral("&lt;");
            break;
        case '>':
            r += QStringLiteral("&gt;");
            break;
        case '&':
            r += QStringLiteral("&amp;");
            break;
        case '"':
            r += QStringLiteral("&quot;");
            break;
        case '\'':
            r += QStringLiteral("&apos;");
            break;
        default:
            r += c;
        }
    }
    return r;
}

QString ChecarEvento(qsizetype notas, bool cancelamento, int nSeqEvento, const QString &texto)
{
    if (cancelamento) {
        if (notas != 1) {
            return QStringLiteral("Informe uma NFe para cancelamento");
        }
        if (texto.size() < 15 || texto.size() > 1000) {
            return QStringLiteral("O motivo para cancelamento da NFe deve ter no mínimo 15 caracteres e no máximo "
                                  "1000 caracteres.");
        }
        return {};
    }
    if (notas != 1) {
        return QStringLiteral("Informe uma NFe para carta de correção");
    }
    if (nSeqEvento < 1) {
        return QStringLiteral("O número seguencial de evento deve ser maior ou igual a um.");
    }
    if (nSeqEvento > 20) {
        // The layout's sequence has two digits and the authorities take at most twenty letters.
        return QStringLiteral("O número seguencial de evento deve ser no máximo 20.");
    }
    if (texto.size() < 15 || texto.size() > 1000) {
        return QStringLiteral("O texto deve conter no mínimo 15 e no máximo 1000 caracteres.");
    }
    return {};
}

TSituacaoNFe::TEstado EstadoConsulta(const QString &cStat)
{
    const QString c = cStat.trimmed();
    if (c == QLatin1String("100")) {
        return TSituacaoNFe::TEstado::Autorizada;
    }
    if (c == QLatin1String("217")) {
        return TSituacaoNFe::TEstado::Desconhecida;
    }
    for (const char *fim : {"101", "110", "151", "301", "302", "303"}) {
        if (c == QLatin1String(fim)) {
            return TSituacaoNFe::TEstado::Encerrada;
        }
    }
    return TSituacaoNFe::TEstado::Indefinida;
}

TInutilizacaoNFe Inutilizacao(const QString &ACNPJ, const QString &AJustificativa, int AModelo, int ASerie,
                              int ANumeroInicial, int ANumeroFinal, const QString &codCidade, const QDateTime &agora)
{
    TInutilizacaoNFe i;
    if (ACNPJ.trimmed().isEmpty()) {
        i.erro = QStringLiteral("Informe o CNPJ.");
    } else if (AJustificativa.trimmed().isEmpty()) {
        i.erro = QStringLiteral("Informe a Justificativa.");
    } else if (AModelo < 55) {
        i.erro = QStringLiteral("Informe o Modelo.");
    } else if (ASerie < 0) {
        i.erro = QStringLiteral("Informe a Série.");
    } else if (ANumeroInicial < 1) {
        i.erro = QStringLiteral("Informe o número inicial.");
    } else if (ANumeroFinal < 1) {
        i.erro = QStringLiteral("Informe o número final.");
    }
    if (!i.erro.isEmpty()) {
        return i;
    }
    // What goes into the identifier and so into the file names and commands: checked whole.
    i.cnpj = CnpjLimpo(ACNPJ);
    i.cUF = codCidade.trimmed().left(2);
    if (i.cnpj.isEmpty()) {
        i.erro = QStringLiteral("O CNPJ deve ter 14 caracteres (dígitos, ou letras e dígitos).");
    } else if (AModelo > 99 || ASerie > 999 || ANumeroInicial > 999999999 || ANumeroFinal > 999999999 ||
               ANumeroFinal < ANumeroInicial) {
        i.erro = QStringLiteral("Modelo, série ou faixa de números fora do leiaute.");
    } else if (i.cUF.size() != 2 || !SoDigitos(i.cUF)) {
        i.erro = QStringLiteral("Informe o código do município da empresa.");
    }
    if (!i.erro.isEmpty()) {
        return i;
    }
    i.ano = agora.toString(QStringLiteral("yy"));
    i.id = QStringLiteral("ID") + i.cUF + i.ano + i.cnpj + QString::number(AModelo) +
           QString::number(ASerie).rightJustified(3, QLatin1Char('0')) +
           QString::number(ANumeroInicial).rightJustified(9, QLatin1Char('0')) +
           QString::number(ANumeroFinal).rightJustified(9, QLatin1Char('0'));
    return i;
}

QString FormatarSubpasta(const QString &formato, const QDate &data)
{
    // The stored format is in the Windows form: "m" is the month except right after an hour,
    // "n" the minutes; Qt writes the month with "M" and the minutes with "m".
    QString qt;
    bool depoisHora = false;
    for (qsizetype i = 0; i < formato.size(); ++i) {
        const QChar c = formato[i];
        if (c == QLatin1Char('m') || c == QLatin1Char('M')) {
            qt += depoisHora ? QLatin1Char('m') : QLatin1Char('M');
            continue;
        }
        if (c == QLatin1Char('n') || c == QLatin1Char('N')) {
            qt += QLatin1Char('m');
            continue;
        }
        if (c == QLatin1Char('h') || c == QLatin1Char('H')) {
            depoisHora = true;
        } else if (c.isLetter()) {
            depoisHora = false;
        }
        qt += c == QLatin1Char('Y') ? QLatin1Char('y') : c == QLatin1Char('D') ? QLatin1Char('d') : c;
    }
    const QString r = QDateTime(data, QTime(0, 0)).toString(qt);
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!simples.match(r).hasMatch()) {
        return data.toString(QStringLiteral("yyyyMM"));
    }
    return r;
}

} // namespace TrocaArquivosNFe
