#include "fiscal/UXMLNFe.h"

#include "core/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringTokenizer>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

namespace UXMLNFe {

// Appends text as UTF-8; ASCII (the names and nearly every value of a note) is copied as is.
void Anexar(QByteArray &saida, QStringView texto)
{
    const qsizetype n = texto.size();
    const char16_t *c = texto.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i] >= 0x80) {
            saida += texto.toUtf8();
            return;
        }
    }
    const qsizetype inicio = saida.size();
    saida.resize(inicio + n);
    char *d = saida.data() + inicio;
    for (qsizetype i = 0; i < n; ++i) {
        d[i] = char(c[i]);
    }
}

void Escapar(QByteArray &saida, const QString &texto, bool atributo)
{
    // Runs without a character to escape go in one piece.
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char *troca = nullptr;
        switch (texto.at(i).unicode()) {
        case '&':
            troca = "&amp;";
            break;
        case '<':
            troca = "&lt;";
            break;
        case '>':
            troca = "&gt;";
            break;
        case '"':
            troca = atributo ? "&quot;" : nullptr;
            break;
        case '\'':
            troca = atributo ? "&#39;" : nullptr;
            break;
        default:
            break;
        }
        if (troca) {
            Anexar(saida, QStringView(texto).mid(inicio, i - inicio));
            saida += troca;
            inicio = i + 1;
        }
    }
    Anexar(saida, QStringView(texto).mid(inicio));
}

// True when RemoveAccents may have something to change: it maps only letters above ASCII.
bool TemAcento(const QString &texto)
{
    for (const QChar c : texto) {
        if (c.unicode() >= 0x80) {
            return true;
        }
    }
    return false;
}

QString Preparar(const QString &texto, const TOpcoesGravacaoXML &o)
{
    // Nothing before or after the value, no line breaks inside it: the layout's text types
    // refuse leading and trailing spaces.
    QString t = texto;
    if (t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\t'))) {
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    t = t.trimmed();
    if (o.RemoverAcentos && TemAcento(t)) {
        t = RemoveAccents(t);
    }
    return t;
}

// True when the text goes out as it is: printable ASCII with nothing to trim at either end and
// nothing that Preparar or Escapar would change (line breaks, tabs and other controls, letters
// above ASCII, '&', '<', '>', and in an attribute the quotes). Nearly every value of a note.
bool Limpo(QStringView texto, bool atributo)
{
    const qsizetype n = texto.size();
    if (n == 0) {
        return true;
    }
    const char16_t *c = texto.utf16();
    if (c[0] == u' ' || c[n - 1] == u' ') {
        return false;
    }
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i];
        if (u < 0x20 || u >= 0x7f || u == u'&' || u == u'<' || u == u'>' || (atributo && (u == u'"' || u == u'\''))) {
            return false;
        }
    }
    return true;
}

// Appends ASCII text known to be clean (see Limpo) byte for byte.
void AnexarAscii(QByteArray &saida, QStringView texto)
{
    const qsizetype n = texto.size();
    const qsizetype inicio = saida.size();
    saida.resize(inicio + n);
    char *d = saida.data() + inicio;
    const char16_t *c = texto.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        d[i] = char(c[i]);
    }
}

// A value as the layout takes it: clean text directly, anything else prepared and escaped.
void AnexarValor(QByteArray &saida, const QString &texto, const TOpcoesGravacaoXML &o, bool atributo)
{
    if (Limpo(texto, atributo)) {
        AnexarAscii(saida, texto);
    } else {
        Escapar(saida, Preparar(texto, o), atributo);
    }
}

// Writes the node unless it is empty (TNoXML::Vazio): a group whose children wrote nothing is
// taken back, so that each node is visited once.
void Gravar(QByteArray &saida, const TNoXML &no, const TOpcoesGravacaoXML &o)
{
    const bool folha = no.TodosFilhos().empty();
    if (folha && no.Vazio()) {
        return;
    }
    const qsizetype inicio = saida.size();
    saida += '<';
    Anexar(saida, no.Nome);
    for (const auto &a : no.Atributos) {
        saida += ' ';
        Anexar(saida, a.first);
        saida += "=\"";
        AnexarValor(saida, a.second, o, true);
        saida += '"';
    }
    saida += '>';
    if (folha) {
        AnexarValor(saida, no.Texto, o, false);
    } else {
        const qsizetype conteudo = saida.size();
        for (const auto &f : no.TodosFilhos()) {
            Gravar(saida, *f, o);
        }
        if (saida.size() == conteudo) {
            saida.truncate(inicio);
            return;
        }
    }
    saida += "</";
    Anexar(saida, no.Nome);
    saida += '>';
}

// Element and attribute names come from the parser's dictionary: one QString per name.
using NomesLidos = QHash<const xmlChar *, QString>;

const QString &Nome(NomesLidos &nomes, const xmlChar *nome)
{
    auto it = nomes.find(nome);
    if (it == nomes.end()) {
        it = nomes.insert(nome, QString::fromUtf8(reinterpret_cast<const char *>(nome)));
    }
    return *it;
}

void Converter(xmlNode *el, TNoXML &no, NomesLidos &nomes)
{
    no.Nome = Nome(nomes, el->name);
    for (xmlNs *ns = el->nsDef; ns; ns = ns->next) {
        const QString nome =
            ns->prefix ? QStringLiteral("xmlns:") + QString::fromUtf8(reinterpret_cast<const char *>(ns->prefix))
                       : QStringLiteral("xmlns");
        no.Atributo(nome, QString::fromUtf8(reinterpret_cast<const char *>(ns->href)));
    }
    for (xmlAttr *a = el->properties; a; a = a->next) {
        xmlChar *v = xmlNodeListGetString(el->doc, a->children, 1);
        no.Atributo(Nome(nomes, a->name), QString::fromUtf8(reinterpret_cast<const char *>(v ? v : BAD_CAST "")));
        xmlFree(v);
    }
    bool temElemento = false;
    for (xmlNode *c = el->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            temElemento = true;
            Converter(c, no.Grupo(QString()), nomes);
        }
    }
    if (!temElemento) {
        xmlNode *c = el->children;
        if (!c) {
            no.Texto.clear();
        } else if (c->type == XML_TEXT_NODE && !c->next) {
            // One text node, the usual field: its content needs no copy through libxml2.
            no.Texto = QString::fromUtf8(reinterpret_cast<const char *>(c->content ? c->content : BAD_CAST ""));
        } else {
            xmlChar *v = xmlNodeGetContent(el);
            no.Texto = QString::fromUtf8(reinterpret_cast<const char *>(v ? v : BAD_CAST ""));
            xmlFree(v);
        }
    }
}

struct Coletor
{
    QStringList erros;
};

void ColetarErro(void *ctx, const xmlError *e)
{
    auto *c = static_cast<Coletor *>(ctx);
    if (e && e->message && c->erros.size() < 200) {
        c->erros << QStringLiteral("linha %1: %2").arg(e->line).arg(QString::fromUtf8(e->message).trimmed());
    }
}

void ColetarErroMut(void *ctx, xmlErrorPtr e)
{
    ColetarErro(ctx, e);
}

// Every document and schema read here comes from a local file or from memory: libxml2's
// loader that refuses network addresses is set once for the process.
void SemRede()
{
    static const bool feito = [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        return true;
    }();
    (void)feito;
}

xmlDocPtr LerSeguro(const QByteArray &xml, QString *erro)
{
    SemRede();
    if (xml.size() > TamanhoMaximoXML) {
        if (erro) {
            *erro = QStringLiteral("O XML passa do tamanho máximo aceito.");
        }
        return nullptr;
    }
    xmlParserCtxtPtr ctx = xmlNewParserCtxt();
    if (!ctx) {
        if (erro) {
            *erro = QStringLiteral("Falha ao iniciar a leitura do XML.");
        }
        return nullptr;
    }
    // No entity substitution, no DTD loading, no network; libxml2's own size limits stay on. The
    // tree is only read (converted or validated) and freed: short texts may live inside their
    // nodes (XML_PARSE_COMPACT) instead of one allocation each.
    const int opcoes =
        XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_NOCDATA | XML_PARSE_COMPACT;
    xmlDocPtr doc = xmlCtxtReadMemory(ctx, xml.constData(), int(xml.size()), "memoria.xml", "UTF-8", opcoes);
    QString motivo;
    if (!doc) {
        const xmlError *e = xmlCtxtGetLastError(ctx);
        motivo = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("XML mal formado.");
    } else if (doc->intSubset || doc->extSubset) {
        motivo = QStringLiteral("O XML traz uma DTD, que não é aceita.");
        xmlFreeDoc(doc);
        doc = nullptr;
    } else if (!xmlDocGetRootElement(doc)) {
        motivo = QStringLiteral("O XML está vazio.");
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(ctx);
    if (!doc && erro) {
        *erro = motivo;
    }
    return doc;
}

struct SchemaCache
{
    QMutex mutex;
    QHash<QString, xmlSchemaPtr> schemas;
};

SchemaCache &Cache()
{
    static SchemaCache c;
    return c;
}

} // namespace UXMLNFe

QString TextoGravadoXML(const QString &texto, bool removerAcentos)
{
    TOpcoesGravacaoXML o;
    o.RemoverAcentos = removerAcentos;
    return UXMLNFe::Preparar(texto, o);
}

TNoXML::TNoXML(const TNoXML &outro) : Nome(outro.Nome), Texto(outro.Texto), Atributos(outro.Atributos)
{
    m_filhos.reserve(outro.m_filhos.size());
    for (const auto &f : outro.m_filhos) {
        m_filhos.push_back(std::make_unique<TNoXML>(*f));
    }
}

TNoXML &TNoXML::operator=(const TNoXML &outro)
{
    if (this != &outro) {
        TNoXML copia(outro);
        *this = std::move(copia);
    }
    return *this;
}

TNoXML &TNoXML::Grupo(const QString &nome)
{
    m_filhos.push_back(std::make_unique<TNoXML>(nome));
    return *m_filhos.back();
}

TNoXML &TNoXML::GrupoUnico(const QString &nome)
{
    if (TNoXML *f = Filho(nome)) {
        return *f;
    }
    return Grupo(nome);
}

TNoXML &TNoXML::Anexar(const TNoXML &no)
{
    m_filhos.push_back(std::make_unique<TNoXML>(no));
    return *m_filhos.back();
}

TNoXML &TNoXML::Campo(const QString &nome, const QString &valor)
{
    m_filhos.push_back(std::make_unique<TNoXML>(nome, valor));
    return *this;
}

TNoXML &TNoXML::Campo(const QString &nome, qint64 valor)
{
    return Campo(nome, QString::number(valor));
}

TNoXML &TNoXML::Dec(const QString &nome, Currency valor, int casas)
{
    const int c = casas < 0 ? CasasDecimais(nome) : casas;
    if (c <= 4) {
        return Campo(nome, valor.toFixed(c));
    }
    // More places than the money type keeps (unit prices): its four, then zeros.
    return Campo(nome, valor.toFixed(4) + QString(c - 4, QLatin1Char('0')));
}

TNoXML &TNoXML::DecD(const QString &nome, double valor, int casas)
{
    const int c = casas < 0 ? CasasDecimais(nome) : casas;
    const double escala = std::pow(10.0, c);
    double v = std::round(valor * escala) / escala;
    if (v == 0.0) {
        v = 0.0; // no "-0.00"
    }
    return Campo(nome, QString::number(v, 'f', c));
}

TNoXML &TNoXML::Atributo(const QString &nome, const QString &valor)
{
    for (auto &a : Atributos) {
        if (a.first == nome) {
            a.second = valor;
            return *this;
        }
    }
    Atributos.append({nome, valor});
    return *this;
}

QString TNoXML::ValorAtributo(const QString &nome) const
{
    for (const auto &a : Atributos) {
        if (a.first == nome) {
            return a.second;
        }
    }
    return {};
}

const TNoXML *TNoXML::Filho(const QString &caminho) const
{
    const TNoXML *atual = this;
    // The path's names are compared where they lie in it, without a list of copies.
    for (const QStringView parte : QStringView(caminho).tokenize(u'/', Qt::SkipEmptyParts)) {
        const TNoXML *achado = nullptr;
        for (const auto &f : atual->m_filhos) {
            if (f->Nome == parte) {
                achado = f.get();
                break;
            }
        }
        if (!achado) {
            return nullptr;
        }
        atual = achado;
    }
    return atual;
}

TNoXML *TNoXML::Filho(const QString &caminho)
{
    return const_cast<TNoXML *>(static_cast<const TNoXML *>(this)->Filho(caminho));
}

QList<const TNoXML *> TNoXML::Filhos(const QString &nome) const
{
    QList<const TNoXML *> r;
    for (const auto &f : m_filhos) {
        if (f->Nome == nome) {
            r << f.get();
        }
    }
    return r;
}

QString TNoXML::Valor(const QString &caminho) const
{
    const TNoXML *n = Filho(caminho);
    return n ? n->Texto : QString();
}

void TNoXML::Definir(const QString &nome, const QString &valor, const QString &anterior)
{
    if (TNoXML *f = Filho(nome)) {
        f->Texto = valor;
        return;
    }
    auto pos = m_filhos.end();
    for (auto it = m_filhos.begin(); it != m_filhos.end(); ++it) {
        if ((*it)->Nome == anterior) {
            pos = it + 1;
        }
    }
    m_filhos.insert(pos, std::make_unique<TNoXML>(nome, valor));
}

void TNoXML::Remover(const QString &nome)
{
    m_filhos.erase(std::remove_if(m_filhos.begin(), m_filhos.end(), [&](const auto &f) { return f->Nome == nome; }),
                   m_filhos.end());
}

bool TNoXML::Vazio() const
{
    if (m_filhos.empty()) {
        // A signature's algorithm elements carry only attributes.
        return QStringView(Texto).trimmed().isEmpty() && Atributos.isEmpty();
    }
    for (const auto &f : m_filhos) {
        if (!f->Vazio()) {
            return false;
        }
    }
    return true;
}

int CasasDecimais(const QString &campo)
{
    static const QHash<QString, int> casas = {
        {QStringLiteral("qCom"), 4},         {QStringLiteral("qTrib"), 4},          {QStringLiteral("vUnCom"), 10},
        {QStringLiteral("vUnTrib"), 10},     {QStringLiteral("pesoL"), 3},          {QStringLiteral("pesoB"), 3},
        {QStringLiteral("qBCProd"), 4},      {QStringLiteral("vAliqProd"), 4},      {QStringLiteral("qUnid"), 4},
        {QStringLiteral("vUnid"), 4},        {QStringLiteral("qBCMono"), 4},        {QStringLiteral("adRemICMS"), 4},
        {QStringLiteral("qBCMonoReten"), 4}, {QStringLiteral("adRemICMSReten"), 4}, {QStringLiteral("qBCMonoRet"), 4},
        {QStringLiteral("adRemICMSRet"), 4}, {QStringLiteral("qTemp"), 4},          {QStringLiteral("pMixGN"), 4},
        {QStringLiteral("qExport"), 4},
    };
    const auto it = casas.constFind(campo);
    if (it != casas.constEnd()) {
        return *it;
    }
    // Rates (pICMS, pRedBC, pMVAST, pFCP, pDif, pCredSN, ...) keep four places.
    if (campo.size() > 1 && campo[0] == QLatin1Char('p') && campo[1].isUpper()) {
        return 4;
    }
    return 2;
}

QByteArray GravarXML(const TNoXML &raiz, const TOpcoesGravacaoXML &opcoes)
{
    QByteArray saida;
    if (opcoes.Declaracao) {
        saida += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    }
    UXMLNFe::Gravar(saida, raiz, opcoes);
    return saida;
}

std::optional<TNoXML> LerXML(const QByteArray &xml, QString *erro)
{
    xmlDocPtr doc = UXMLNFe::LerSeguro(xml, erro);
    if (!doc) {
        return std::nullopt;
    }
    TNoXML raiz;
    UXMLNFe::NomesLidos nomes;
    UXMLNFe::Converter(xmlDocGetRootElement(doc), raiz, nomes);
    xmlFreeDoc(doc);
    return raiz;
}

std::optional<TNoXML> LerArquivoXMLNFe(const QString &arquivo, QString *erro)
{
    QFile f(arquivo);
    if (f.size() > TamanhoMaximoXML) {
        if (erro) {
            *erro = QStringLiteral("O XML passa do tamanho máximo aceito.");
        }
        return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro) {
            *erro = QStringLiteral("Arquivo não encontrado.");
        }
        return std::nullopt;
    }
    return LerXML(f.read(TamanhoMaximoXML + 1), erro);
}

bool TValidadorSchemaNFe::Validar(const QByteArray &xml, const QString &pasta, const QString &arquivoXsd,
                                  QStringList &erros)
{
    erros.clear();
    UXMLNFe::SemRede();
    const QString caminho = QDir(pasta).absoluteFilePath(arquivoXsd);
    if (!QFileInfo::exists(caminho)) {
        erros << QStringLiteral("Schema não encontrado: %1").arg(caminho);
        return false;
    }
    auto &cache = UXMLNFe::Cache();
    QMutexLocker trava(&cache.mutex);
    xmlSchemaPtr schema = cache.schemas.value(caminho, nullptr);
    if (!schema) {
        UXMLNFe::Coletor coletor;
        xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(QFile::encodeName(caminho).constData());
        xmlSchemaSetParserStructuredErrors(pctx, UXMLNFe::ColetarErroMut, &coletor);
        schema = xmlSchemaParse(pctx);
        xmlSchemaFreeParserCtxt(pctx);
        if (!schema) {
            erros << QStringLiteral("Schema inválido: %1").arg(caminho);
            erros << coletor.erros;
            return false;
        }
        cache.schemas.insert(caminho, schema);
    }
    QString erroLeitura;
    xmlDocPtr doc = UXMLNFe::LerSeguro(xml, &erroLeitura);
    if (!doc) {
        erros << erroLeitura;
        return false;
    }
    UXMLNFe::Coletor coletor;
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vctx, UXMLNFe::ColetarErroMut, &coletor);
    const int r = xmlSchemaValidateDoc(vctx, doc);
    xmlSchemaFreeValidCtxt(vctx);
    xmlFreeDoc(doc);
    erros = coletor.erros;
    if (r != 0 && erros.isEmpty()) {
        erros << QStringLiteral("O XML não é válido pelo schema %1.").arg(arquivoXsd);
    }
    return r == 0;
}
