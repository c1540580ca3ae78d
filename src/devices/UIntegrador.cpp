/*
 * Builds request documents with libxml2, drops them in one folder and polls another until a reply
 * with the same identifier turns up. Enviar drives it all: it checks both folders, has
 * MontarRequisicao produce the text, publishes it by rename, then passes each candidate file to
 * LerResposta and compares identifiers. The helpers in the namespace wrap libxml2's C calls, so
 * that documents are freed on every exit path and absent elements read as empty text. The calling
 * thread is blocked for the whole wait, and the result is also kept in m_ultima.
 */
#include "devices/UIntegrador.h"

#include "core/Exception.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace UIntegrador {

// Lets unique_ptr free the document with all the nodes linked into it, so nodes obtained from it
// must not outlive the IDoc.
struct ILiberaDoc
{
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using IDoc = std::unique_ptr<xmlDoc, ILiberaDoc>;

const xmlChar *IX(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}

// Looks only at direct children and returns the first match, ignoring case. A null parent gives
// null, which lets callers chain lookups without testing each level.
xmlNode *IFilho(xmlNode *pai, const char *nome)
{
    for (xmlNode *c = pai ? pai->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && xmlStrcasecmp(c->name, IX(nome)) == 0) {
            return c;
        }
    }
    return nullptr;
}

QString IConteudo(const xmlNode *no)
{
    if (!no) {
        return QString();
    }
    // libxml2 allocates this string and joins the text and CDATA below the node; it has to go back
    // through xmlFree once copied.
    xmlChar *c = xmlNodeGetContent(no);
    const QString r = c ? QString::fromUtf8(reinterpret_cast<const char *>(c)) : QString();
    xmlFree(c);
    return r;
}

// The value is added as a separate text node because xmlNewChild would parse its content argument
// for entity references; this way "&" and "<" are escaped on output.
xmlNode *ITexto(xmlNode *pai, const char *nome, const QString &valor)
{
    xmlNode *n = xmlNewChild(pai, nullptr, IX(nome), nullptr);
    xmlAddChild(n, xmlNewDocText(pai->doc, IX(valor.toUtf8().constData())));
    return n;
}

// A CDATA section cannot hold "]]>": such a text is cut into sections around it.
void ICData(xmlNode *pai, const QString &valor)
{
    const QByteArray utf8 = valor.toUtf8();
    qsizetype inicio = 0;
    while (true) {
        const qsizetype fim = utf8.indexOf("]]>", inicio);
        // The cut falls after "]]", leaving ">" to open the next section: "a]]>b" becomes "a]]"
        // and ">b", which a parser joins back. An empty value still gets one empty section.
        const QByteArray parte = fim < 0 ? utf8.mid(inicio) : utf8.mid(inicio, fim + 2 - inicio);
        xmlAddChild(pai, xmlNewCDataBlock(pai->doc, IX(parte.constData()), int(parte.size())));
        if (fim < 0) {
            break;
        }
        inicio = fim + 2;
    }
}

QString IComBarra(const QString &pasta)
{
    return pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
}

void IExigirPasta(const QString &pasta, const QString &qual)
{
    if (pasta.trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Informe a pasta de %1 do Integrador.").arg(qual));
    }
    const QFileInfo info(pasta);
    if (!info.isDir()) {
        throw Exception(QStringLiteral("Pasta de %1 do Integrador não encontrada: %2").arg(qual, pasta));
    }
}

} // namespace UIntegrador

using namespace UIntegrador;

QString TIntegrador::PrefixoArquivo()
{
    return QStringLiteral("kelmora-");
}

QByteArray TIntegrador::MontarRequisicao(const QString &aIdentificador, const QString &aComponente,
                                         const QString &aMetodo, const QList<TParametroIntegrador> &aParametros)
{
    IDoc doc(xmlNewDoc(IX("1.0")));
    xmlNode *raiz = xmlNewDocNode(doc.get(), nullptr, IX("Integrador"), nullptr);
    xmlDocSetRootElement(doc.get(), raiz);
    ITexto(xmlNewChild(raiz, nullptr, IX("Identificador"), nullptr), "Valor", aIdentificador);
    xmlNode *componente = xmlNewChild(raiz, nullptr, IX("Componente"), nullptr);
    xmlNewProp(componente, IX("Nome"), IX(aComponente.toUtf8().constData()));
    xmlNode *metodo = xmlNewChild(componente, nullptr, IX("Metodo"), nullptr);
    xmlNewProp(metodo, IX("Nome"), IX(aMetodo.toUtf8().constData()));
    xmlNode *parametros = xmlNewChild(metodo, nullptr, IX("Parametros"), nullptr);
    for (const TParametroIntegrador &p : aParametros) {
        xmlNode *parametro = xmlNewChild(parametros, nullptr, IX("Parametro"), nullptr);
        ITexto(parametro, "Nome", p.Nome);
        if (p.CData) {
            ICData(xmlNewChild(parametro, nullptr, IX("Valor"), nullptr), p.Valor);
        } else {
            ITexto(parametro, "Valor", p.Valor);
        }
    }
    xmlChar *saida = nullptr;
    int tamanho = 0;
    // The dump allocates its own buffer, so the bytes are copied into r before it is freed.
    xmlDocDumpMemoryEnc(doc.get(), &saida, &tamanho, "UTF-8");
    const QByteArray r(reinterpret_cast<const char *>(saida), tamanho);
    xmlFree(saida);
    return r;
}

TRespostaIntegrador TIntegrador::LerResposta(const QByteArray &aITexto)
{
    TRespostaIntegrador r;
    // No network, no entities, no DTD: a reply is only data.
    IDoc doc(xmlReadMemory(aITexto.constData(), int(aITexto.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode *raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // Malformed or half-written XML gives no document and ends here too, with Recebida false;
    // Enviar then simply reads the file again on its next pass.
    if (!raiz || xmlStrcasecmp(raiz->name, IX("Integrador")) != 0) {
        return r;
    }
    r.Recebida = true;
    r.Identificador = IConteudo(IFilho(IFilho(raiz, "Identificador"), "Valor")).trimmed();
    xmlNode *ir = IFilho(raiz, "IntegradorResposta");
    r.Codigo = IConteudo(IFilho(ir, "Codigo")).trimmed();
    r.Valor = IConteudo(IFilho(ir, "Valor"));
    xmlNode *resposta = IFilho(raiz, "Resposta");
    for (xmlNode *c = resposta ? resposta->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            // If two children share a name in lower case, the last one wins. Retorno below takes
            // the first instead.
            r.Resposta.insert(QString::fromUtf8(reinterpret_cast<const char *>(c->name)).toLower(), IConteudo(c));
        }
    }
    if (xmlNode *retorno = IFilho(resposta, "retorno")) {
        r.Retorno = IConteudo(retorno).trimmed();
        if (!r.Retorno.isEmpty()) {
            // Empty fields keep their place: "a||b" gives three entries, so positions stay stable.
            r.Campos = r.Retorno.split(QLatin1Char('|'));
        }
    }
    return r;
}

TRespostaIntegrador TIntegrador::Enviar(const QString &aIdentificador, const QString &aComponente,
                                        const QString &aMetodo, const QList<TParametroIntegrador> &aParametros)
{
    // Cleared first, so that after an exception or a timeout GetUltimaResposta does not show the
    // reply to an earlier request.
    m_ultima = TRespostaIntegrador();
    IExigirPasta(m_input, QStringLiteral("entrada"));
    IExigirPasta(m_output, QStringLiteral("saída"));
    const QString nome = PrefixoArquivo() + aIdentificador;
    const QString temporario = IComBarra(m_input) + nome + QStringLiteral(".tmp");
    const QString definitivo = IComBarra(m_input) + nome + QStringLiteral(".xml");
    {
        QFile f(temporario);
        // NewOnly refuses an existing file, so a temporary left under the same identifier raises
        // instead of being overwritten. The identifier becomes part of the file name and must be
        // valid there.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            throw Exception(QStringLiteral("Não foi possível gravar a requisição do Integrador %1: %2")
                                .arg(temporario, f.errorString()));
        }
        const QByteArray texto = MontarRequisicao(aIdentificador, aComponente, aMetodo, aParametros);
        // The flush brings out write errors, such as a full disk, while the temporary can still be
        // discarded. The enclosing block closes the file before the rename.
        if (f.write(texto) != texto.size() || !f.flush()) {
            const QString erro = f.errorString();
            f.close();
            QFile::remove(temporario);
            throw Exception(
                QStringLiteral("Não foi possível gravar a requisição do Integrador %1: %2").arg(temporario, erro));
        }
    }
    // A request already waiting under this name is never replaced; the new one is dropped and the
    // caller gets an exception.
    if (QFileInfo::exists(definitivo) || !QFile::rename(temporario, definitivo)) {
        QFile::remove(temporario);
        throw Exception(QStringLiteral("Não foi possível entregar a requisição ao Integrador: %1").arg(definitivo));
    }

    // A negative TempoEspera counts as zero, since QDeadlineTimer takes -1 as no limit at all.
    // With zero the output folder is still scanned once, because the deadline is tested after the
    // scan.
    QDeadlineTimer prazo(qMax(0, TempoEspera));
    while (true) {
        const QFileInfoList respostas =
            QDir(m_output).entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo &info : respostas) {
            QFile f(info.filePath());
            if (!f.open(QIODevice::ReadOnly)) {
                // A file that cannot be opened yet is left for the next pass.
                continue;
            }
            const TRespostaIntegrador r = LerResposta(f.readAll());
            f.close();
            // Replies to other identifiers stay in the folder untouched. The comparison is exact
            // and LerResposta trims its side, so an identifier with surrounding blanks would never
            // match.
            if (r.Recebida && r.Identificador == aIdentificador) {
                QFile::remove(info.filePath());
                // Takes away the request too, in case it is still in the input folder.
                QFile::remove(definitivo);
                m_ultima = r;
                return r;
            }
        }
        if (prazo.hasExpired()) {
            break;
        }
        QThread::msleep(20);
    }
    // Reached only on timeout, when m_ultima is still the blank reply set at the start.
    return m_ultima;
}
