#include "devices/CFe.h"

#include "core/uCalculo.h"

#include <QFile>
#include <QStringDecoder>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <memory>

namespace CFeXml {

struct TLiberaDoc
{
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using TDoc = std::unique_ptr<xmlDoc, TLiberaDoc>;

const xmlChar *X(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}

QString Q(const xmlChar *s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

// ---- Writing

xmlNode *Elemento(xmlNode *pai, const char *nome)
{
    xmlNode *n = xmlNewDocNode(pai->doc, nullptr, X(nome), nullptr);
    xmlAddChild(pai, n);
    return n;
}

// The value as a text node: the serialiser escapes it, nothing in it is read as markup.
xmlNode *Texto(xmlNode *pai, const char *nome, const QString &valor)
{
    xmlNode *n = Elemento(pai, nome);
    const QByteArray utf8 = valor.toUtf8();
    xmlAddChild(n, xmlNewDocText(pai->doc, X(utf8.constData())));
    return n;
}

void TextoSe(xmlNode *pai, const char *nome, const QString &valor)
{
    if (!valor.isEmpty()) {
        Texto(pai, nome, valor);
    }
}

void Atributo(xmlNode *no, const char *nome, const QString &valor)
{
    xmlNewProp(no, X(nome), X(valor.toUtf8().constData()));
}

QString Decimal(Currency valor, int casas)
{
    return valor.toFixed(casas);
}

void DecimalSe(xmlNode *pai, const char *nome, Currency valor, int casas)
{
    if (valor > Currency()) {
        Texto(pai, nome, Decimal(valor, casas));
    }
}

QString Digitos(int valor, int largura)
{
    return QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0'));
}

// Two decimals, three when the third one is not zero.
QString PrecoUnitario(Currency valor)
{
    return valor.rounded(2) == valor.rounded(3) ? Decimal(valor, 2) : Decimal(valor, 3);
}

// A percentage as the fraction the layout takes for PIS and COFINS rates.
QString Fracao(Currency percentual)
{
    return Decimal(percentual / Currency(100), 4);
}

QString DuasCasas(Currency valor)
{
    return Decimal(TCalculo::Arredondamento(valor, -2), 2);
}

// A line break and three blanks per level between element children.
void Indentar(xmlNode *no, int nivel)
{
    bool temElemento = false;
    for (xmlNode *c = no->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            temElemento = true;
            break;
        }
    }
    if (!temElemento) {
        return;
    }
    const QByteArray dentro = "\n" + QByteArray(3 * (nivel + 1), ' ');
    const QByteArray fora = "\n" + QByteArray(3 * nivel, ' ');
    for (xmlNode *c = no->children; c;) {
        xmlNode *proximo = c->next;
        if (c->type == XML_ELEMENT_NODE) {
            xmlAddPrevSibling(c, xmlNewDocText(no->doc, X(dentro.constData())));
            Indentar(c, nivel + 1);
        }
        c = proximo;
    }
    xmlAddChild(no, xmlNewDocText(no->doc, X(fora.constData())));
}

QString Serializar(xmlDoc *doc)
{
    Indentar(xmlDocGetRootElement(doc), 0);
    xmlBuffer *buffer = xmlBufferCreate();
    xmlSaveCtxt *ctxt = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    xmlSaveTree(ctxt, xmlDocGetRootElement(doc));
    xmlSaveClose(ctxt);
    QByteArray r(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    // A carriage return in a text node is written as a character reference, so the line ends
    // get theirs here; a line break inside a value reads back the same either way.
    r.replace("\n", "\r\n");
    return QString::fromUtf8(r);
}

TDoc NovoDocumento(const char *raiz, xmlNode *&infCFe)
{
    TDoc doc(xmlNewDoc(X("1.0")));
    xmlNode *r = xmlNewDocNode(doc.get(), nullptr, X(raiz), nullptr);
    xmlDocSetRootElement(doc.get(), r);
    infCFe = Elemento(r, "infCFe");
    return doc;
}

void EscreverDest(xmlNode *pai, const TCFeDest &dest, bool comNome)
{
    xmlNode *d = Elemento(pai, "dest");
    if (!dest.CNPJCPF.isEmpty()) {
        Texto(d, dest.CNPJCPF.size() == 14 ? "CNPJ" : "CPF", dest.CNPJCPF);
    }
    if (comNome) {
        TextoSe(d, "xNome", dest.xNome);
    }
}

QString Versao(const QString &versao)
{
    QString t = versao.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const Currency v = Currency::fromSql(t, &ok);
    if (ok && (v == Currency::fromRaw(700) || v == Currency::fromRaw(800))) {
        return v.toFixed(2);
    }
    throw ESat(QStringLiteral("Versão do leiaute do CF-e não suportada: \"%1\". Informe 0.07 ou 0.08.").arg(versao));
}

void ICMS(xmlNode *imposto, const TCFeDet &det, TRegimeTributario regime)
{
    const TCFeICMS &icms = det.Imposto.ICMS;
    const QString item = QString::number(det.nItem);
    if (icms.CST == icmsVazio) {
        throw ESat(QStringLiteral("Informe o CST ICMS do item %1.").arg(item));
    }
    const QString texto = TICMSSATDto::CstToString(icms.CST);
    xmlNode *grupo = Elemento(imposto, "ICMS");
    const QString orig = QString::number(int(icms.orig));
    if (regime == rtNormal) {
        const char *nome = nullptr;
        switch (icms.CST) {
        case icms00:
        case icms20:
        case icms90:
            nome = "ICMS00";
            break;
        case icms40:
        case icms41:
        case icms50:
        case icms60:
            nome = "ICMS40";
            break;
        default:
            throw ESat(QStringLiteral("O CST ICMS %1 do item %2 não é aceito no CF-e do regime normal.")
                           .arg(texto.isEmpty() ? QString::number(int(icms.CST)) : texto, item));
        }
        xmlNode *g = Elemento(grupo, nome);
        Texto(g, "Orig", orig);
        Texto(g, "CST", texto.right(2));
        if (qstrcmp(nome, "ICMS00") == 0) {
            Texto(g, "pICMS", Decimal(icms.pICMS, 2));
        }
        return;
    }
    const char *nome = nullptr;
    switch (icms.CST) {
    case csosn102:
    case csosn300:
    case csosn400:
    case csosn500:
        nome = "ICMSSN102";
        break;
    case csosn900:
        nome = "ICMSSN900";
        break;
    default:
        throw ESat(QStringLiteral("O CST ICMS %1 do item %2 não é aceito no CF-e do Simples Nacional.")
                       .arg(texto.isEmpty() ? QString::number(int(icms.CST)) : texto, item));
    }
    xmlNode *g = Elemento(grupo, nome);
    Texto(g, "Orig", orig);
    Texto(g, "CSOSN", texto);
    if (qstrcmp(nome, "ICMSSN900") == 0) {
        Texto(g, "pICMS", Decimal(icms.pICMS, 2));
    }
}

// PIS and COFINS take the same groups by code (their code lists share positions, so the COFINS
// code is matched by the PIS constants); `p` names the rate field.
void PisCofins(xmlNode *imposto, const char *tributo, const char *p, int cst, const QString &texto, Currency vBC,
               Currency percentual, Currency qBCProd, Currency vAliqProd, int nItem)
{
    const QString item = QString::number(nItem);
    const QString nomeTributo = QString::fromLatin1(tributo);
    if (texto.isEmpty()) {
        throw ESat(QStringLiteral("Informe o CST %1 do item %2.").arg(nomeTributo, item));
    }
    const QByteArray base = QByteArray(tributo);
    QByteArray sufixo;
    switch (cst) {
    case pis01:
    case pis02:
    case pis05:
        sufixo = "Aliq";
        break;
    case pis03:
        sufixo = "Qtde";
        break;
    case pis04:
    case pis06:
    case pis07:
    case pis08:
    case pis09:
        sufixo = "NT";
        break;
    case pis49:
        sufixo = "SN";
        break;
    case pis99:
        sufixo = "Outr";
        break;
    default:
        throw ESat(QStringLiteral("O CST %1 %2 do item %3 não é aceito no CF-e.").arg(nomeTributo, texto, item));
    }
    xmlNode *grupo = Elemento(imposto, base.constData());
    xmlNode *g = Elemento(grupo, (base + sufixo).constData());
    Texto(g, "CST", texto);
    const bool porQuantidade = sufixo == "Qtde" || (sufixo == "Outr" && qBCProd > Currency());
    if (sufixo == "Aliq" || (sufixo == "Outr" && !porQuantidade)) {
        Texto(g, "vBC", Decimal(vBC, 2));
        Texto(g, p, Fracao(percentual));
    } else if (porQuantidade) {
        Texto(g, "qBCProd", Decimal(qBCProd, 4));
        Texto(g, "vAliqProd", Decimal(vAliqProd, 4));
    }
}

// ---- Reading

xmlNode *Filho(const xmlNode *pai, const char *nome)
{
    if (!pai) {
        return nullptr;
    }
    for (xmlNode *c = pai->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, X(nome))) {
            return c;
        }
    }
    return nullptr;
}

QList<xmlNode *> Filhos(const xmlNode *pai, const char *nome)
{
    QList<xmlNode *> r;
    if (pai) {
        for (xmlNode *c = pai->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, X(nome))) {
                r << c;
            }
        }
    }
    return r;
}

// The first element child of the node, whatever its name.
xmlNode *PrimeiroElemento(const xmlNode *pai)
{
    if (pai) {
        for (xmlNode *c = pai->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE) {
                return c;
            }
        }
    }
    return nullptr;
}

QString Conteudo(const xmlNode *no)
{
    if (!no) {
        return QString();
    }
    xmlChar *c = xmlNodeGetContent(no);
    const QString r = Q(c);
    xmlFree(c);
    return r;
}

QString Ler(const xmlNode *pai, const char *nome)
{
    return Conteudo(Filho(pai, nome)).trimmed();
}

QString Propriedade(const xmlNode *no, const char *nome)
{
    if (!no) {
        return QString();
    }
    xmlChar *v = xmlGetProp(no, X(nome));
    const QString r = Q(v);
    xmlFree(v);
    return r;
}

[[noreturn]] void Invalido(const char *nome, const QString &valor)
{
    throw ESat(QStringLiteral("valor inválido em <%1>: \"%2\".").arg(QLatin1String(nome), valor));
}

Currency LerDecimal(const xmlNode *pai, const char *nome)
{
    const QString t = Ler(pai, nome);
    if (t.isEmpty()) {
        return Currency();
    }
    bool ok = false;
    const Currency v = Currency::fromSql(t, &ok);
    if (!ok) {
        Invalido(nome, t);
    }
    return v;
}

qint64 LerInteiro64(const xmlNode *pai, const char *nome)
{
    const QString t = Ler(pai, nome);
    if (t.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok) {
        Invalido(nome, t);
    }
    return v;
}

int LerInteiro(const xmlNode *pai, const char *nome)
{
    const qint64 v = LerInteiro64(pai, nome);
    if (v < INT_MIN || v > INT_MAX) {
        Invalido(nome, Ler(pai, nome));
    }
    return int(v);
}

QDate LerData(const xmlNode *pai, const char *nome)
{
    const QString t = Ler(pai, nome);
    if (t.isEmpty()) {
        return QDate();
    }
    const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) {
        Invalido(nome, t);
    }
    return d;
}

QTime LerHora(const xmlNode *pai, const char *nome)
{
    const QString t = Ler(pai, nome);
    if (t.isEmpty()) {
        return QTime();
    }
    const QTime h = QTime::fromString(t, QStringLiteral("HHmmss"));
    if (!h.isValid()) {
        Invalido(nome, t);
    }
    return h;
}

TDoc Analisar(const QByteArray &bytes, const char *codificacao)
{
    xmlResetLastError();
    // No network, no external entities, no DTD: a coupon is read as the data it holds.
    TDoc doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, codificacao,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        const xmlError *e = xmlGetLastError();
        QString motivo = e && e->message ? QString::fromUtf8(e->message).trimmed() : QString();
        throw ESat(QStringLiteral("XML inválido: %1").arg(motivo));
    }
    return doc;
}

xmlNode *InfCFe(xmlDoc *doc, const char *raiz)
{
    xmlNode *r = xmlDocGetRootElement(doc);
    if (!r || !xmlStrEqual(r->name, X(raiz))) {
        throw ESat(QStringLiteral("o documento não é um %1.").arg(QLatin1String(raiz)));
    }
    xmlNode *inf = Filho(r, "infCFe");
    if (!inf) {
        throw ESat(QStringLiteral("o documento não tem o grupo infCFe."));
    }
    return inf;
}

void LerIde(const xmlNode *no, TCFeIde &ide)
{
    ide.cUF = LerInteiro(no, "cUF");
    ide.cNF = Ler(no, "cNF");
    ide.mod = LerInteiro(no, "mod");
    ide.nserieSAT = LerInteiro64(no, "nserieSAT");
    ide.nCFe = LerInteiro(no, "nCFe");
    ide.dEmi = LerData(no, "dEmi");
    ide.hEmi = LerHora(no, "hEmi");
    ide.cDV = LerInteiro(no, "cDV");
    ide.tpAmb = LerInteiro(no, "tpAmb");
    ide.CNPJ = Ler(no, "CNPJ");
    ide.signAC = Ler(no, "signAC");
    ide.assinaturaQRCODE = Ler(no, "assinaturaQRCODE");
    ide.numeroCaixa = LerInteiro(no, "numeroCaixa");
}

void LerEmit(const xmlNode *no, TCFeEmit &em)
{
    em.CNPJ = Ler(no, "CNPJ");
    em.xNome = Ler(no, "xNome");
    em.xFant = Ler(no, "xFant");
    const xmlNode *e = Filho(no, "enderEmit");
    em.EnderEmit.xLgr = Ler(e, "xLgr");
    em.EnderEmit.nro = Ler(e, "nro");
    em.EnderEmit.xCpl = Ler(e, "xCpl");
    em.EnderEmit.xBairro = Ler(e, "xBairro");
    em.EnderEmit.xMun = Ler(e, "xMun");
    em.EnderEmit.CEP = Ler(e, "CEP");
    em.IE = Ler(no, "IE");
    em.IM = Ler(no, "IM");
    em.cRegTrib = Ler(no, "cRegTrib") == QLatin1String("3") ? rtNormal : rtSimplesNacional;
    const int issqn = LerInteiro(no, "cRegTribISSQN");
    em.cRegTribISSQN = issqn >= 1 && issqn <= 5 ? TRegimeTributarioISSQN(issqn - 1) : rtiNenhum;
    em.indRatISSQN = Ler(no, "indRatISSQN") == QLatin1String("S");
}

void LerDest(const xmlNode *no, TCFeDest &dest)
{
    dest.CNPJCPF = Ler(no, "CNPJ");
    if (dest.CNPJCPF.isEmpty()) {
        dest.CNPJCPF = Ler(no, "CPF");
    }
    dest.xNome = Ler(no, "xNome");
}

void LerInfAdic(const xmlNode *no, TCFeInfAdic &inf)
{
    inf.infCpl = Conteudo(Filho(no, "infCpl"));
    for (const xmlNode *o : Filhos(no, "obsFisco")) {
        inf.obsFisco << TCFeObsFisco{Propriedade(o, "xCampo"), Ler(o, "xTexto")};
    }
}

TCstCsosn LerCstICMS(const xmlNode *g, int nItem)
{
    QString codigo = Ler(g, "CST");
    if (!codigo.isEmpty()) {
        codigo.prepend(QLatin1Char('0'));
    } else {
        codigo = Ler(g, "CSOSN");
    }
    const int p = codigo.isEmpty() ? -1 : TICMSSATDto::StringToCst(codigo);
    if (p <= 0) {
        throw ESat(QStringLiteral("código de ICMS inválido no item %1: \"%2\".").arg(nItem).arg(codigo));
    }
    return TCstCsosn(p);
}

template <class E> E LerCstPisCofins(const xmlNode *g, int (*posicao)(const QString &), int vazio, int nItem)
{
    const QString codigo = Ler(g, "CST");
    const int p = codigo.isEmpty() ? -1 : posicao(codigo);
    if (p < 0 || p == vazio) {
        throw ESat(QStringLiteral("CST de PIS ou COFINS inválido no item %1: \"%2\".").arg(nItem).arg(codigo));
    }
    return E(p);
}

void LerDet(const xmlNode *no, TCFeDet &det)
{
    bool ok = false;
    const QString nItem = Propriedade(no, "nItem");
    det.nItem = nItem.toInt(&ok);
    if (!ok) {
        throw ESat(QStringLiteral("valor inválido em nItem: \"%1\".").arg(nItem));
    }
    const xmlNode *p = Filho(no, "prod");
    TCFeProd &prod = det.Prod;
    prod.cProd = Ler(p, "cProd");
    prod.cEAN = Ler(p, "cEAN");
    prod.xProd = Ler(p, "xProd");
    prod.NCM = Ler(p, "NCM");
    prod.CFOP = Ler(p, "CFOP");
    prod.uCom = Ler(p, "uCom");
    prod.qCom = LerDecimal(p, "qCom");
    prod.vUnCom = LerDecimal(p, "vUnCom");
    prod.vProd = LerDecimal(p, "vProd");
    const QString regra = Ler(p, "indRegra");
    if (regra == QLatin1String("A")) {
        prod.indRegra = irArredondamento;
    } else if (regra == QLatin1String("T")) {
        prod.indRegra = irTruncamento;
    } else {
        Invalido("indRegra", regra);
    }
    prod.vDesc = LerDecimal(p, "vDesc");
    prod.vOutro = LerDecimal(p, "vOutro");
    prod.vItem = LerDecimal(p, "vItem");
    prod.vRatDesc = LerDecimal(p, "vRatDesc");
    prod.vRatAcr = LerDecimal(p, "vRatAcr");
    for (const xmlNode *o : Filhos(p, "obsFiscoDet")) {
        prod.obsFiscoDet << TCFeObsFiscoDet{Propriedade(o, "xCampoDet"), Ler(o, "xTextoDet")};
    }

    const xmlNode *imposto = Filho(no, "imposto");
    det.Imposto.vItem12741 = LerDecimal(imposto, "vItem12741");
    if (const xmlNode *g = PrimeiroElemento(Filho(imposto, "ICMS"))) {
        TCFeICMS &icms = det.Imposto.ICMS;
        const int orig = LerInteiro(g, "Orig");
        if (orig < 0 || orig > 8) {
            Invalido("Orig", Ler(g, "Orig"));
        }
        icms.orig = TOrigemMercadoria(orig);
        icms.CST = LerCstICMS(g, det.nItem);
        icms.pICMS = LerDecimal(g, "pICMS");
        icms.vICMS = LerDecimal(g, "vICMS");
    }
    const Currency cem(100);
    if (const xmlNode *g = PrimeiroElemento(Filho(imposto, "PIS"))) {
        TCFePIS &pis = det.Imposto.PIS;
        pis.CST = LerCstPisCofins<TCstPis>(g, &TPISSATDto::StringToCst, pisVazio, det.nItem);
        pis.vBC = LerDecimal(g, "vBC");
        pis.pPIS = LerDecimal(g, "pPIS") * cem;
        pis.qBCProd = LerDecimal(g, "qBCProd");
        pis.vAliqProd = LerDecimal(g, "vAliqProd");
        pis.vPIS = LerDecimal(g, "vPIS");
    }
    if (const xmlNode *g = PrimeiroElemento(Filho(imposto, "COFINS"))) {
        TCFeCOFINS &cofins = det.Imposto.COFINS;
        cofins.CST = LerCstPisCofins<TCstCofins>(g, &TCOFINSSATDto::StringToCst, cofVazio, det.nItem);
        cofins.vBC = LerDecimal(g, "vBC");
        cofins.pCOFINS = LerDecimal(g, "pCOFINS") * cem;
        cofins.qBCProd = LerDecimal(g, "qBCProd");
        cofins.vAliqProd = LerDecimal(g, "vAliqProd");
        cofins.vCOFINS = LerDecimal(g, "vCOFINS");
    }
    det.infAdProd = Conteudo(Filho(no, "infAdProd"));
}

void LerTotal(const xmlNode *no, TCFeTotal &total)
{
    const xmlNode *t = Filho(no, "ICMSTot");
    total.ICMSTot.vICMS = LerDecimal(t, "vICMS");
    total.ICMSTot.vProd = LerDecimal(t, "vProd");
    total.ICMSTot.vDesc = LerDecimal(t, "vDesc");
    total.ICMSTot.vPIS = LerDecimal(t, "vPIS");
    total.ICMSTot.vCOFINS = LerDecimal(t, "vCOFINS");
    total.ICMSTot.vPISST = LerDecimal(t, "vPISST");
    total.ICMSTot.vCOFINSST = LerDecimal(t, "vCOFINSST");
    total.ICMSTot.vOutro = LerDecimal(t, "vOutro");
    total.vCFe = LerDecimal(no, "vCFe");
    const xmlNode *d = Filho(no, "DescAcrEntr");
    total.vDescSubtot = LerDecimal(d, "vDescSubtot");
    total.vAcresSubtot = LerDecimal(d, "vAcresSubtot");
    total.vCFeLei12741 = LerDecimal(no, "vCFeLei12741");
}

// The text of a file in the document's own encoding.
QString TextoDoArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        throw ESat(QStringLiteral("Arquivo não encontrado: %1").arg(arquivo));
    }
    const QByteArray bytes = f.readAll();
    const TDoc doc = Analisar(bytes, nullptr);
    const QString codificacao = Q(doc->encoding);
    if (!codificacao.isEmpty() && codificacao.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
        QStringDecoder decodificador(codificacao.toLatin1().constData());
        if (decodificador.isValid()) {
            return decodificador.decode(bytes);
        }
    }
    return QString::fromUtf8(bytes);
}

// A document of the kind `D` read from its text by `ler`; a failure is raised with the class's
// operation in front of its message.
template <class D, class F> D LerDocumento(const QString &xml, const char *raiz, const char *classe, F ler)
{
    try {
        const TDoc doc = Analisar(xml.toUtf8(), "UTF-8");
        D lido;
        ler(InfCFe(doc.get(), raiz), lido);
        return lido;
    } catch (const std::exception &e) {
        throw ESat(QLatin1String(classe) + QStringLiteral(".SetXMLString: ") + QString::fromUtf8(e.what()));
    }
}

// The document read from a file; cleared when the file cannot be read.
template <class D> void CarregarArquivo(D &documento, const QString &arquivo, const char *classe)
{
    QString texto;
    try {
        texto = TextoDoArquivo(arquivo);
    } catch (const std::exception &e) {
        documento.Clear();
        throw ESat(QLatin1String(classe) + QStringLiteral(".LoadFromFile: ") + QString::fromUtf8(e.what()));
    }
    documento.SetXMLString(texto);
}

} // namespace CFeXml

using namespace CFeXml;

// ---- TCFe

void TCFe::Clear()
{
    *this = TCFe();
}

void TCFe::PreencherVenda(const TSATDto &aVenda, const TConfigSat &aConfig)
{
    Clear();
    versaoDadosEnt = aConfig.versaoDadosEnt;
    Ide.CNPJ = aConfig.CnpjSH;
    Ide.signAC = aConfig.Assinatura;
    Ide.numeroCaixa = aConfig.NumeroCaixa;
    Emit.CNPJ = aConfig.Emitente.CNPJ;
    Emit.IE = aConfig.Emitente.IE;
    Emit.IM = aConfig.Emitente.IM;
    Emit.cRegTrib = aConfig.Emitente.RegTrib;
    Emit.cRegTribISSQN = aConfig.Emitente.RegTribIssqn;
    Emit.indRatISSQN = aConfig.Emitente.RateioIssqn;

    Dest.CNPJCPF = aVenda.Destinatario.CnpjCpf;
    Dest.xNome = aVenda.Destinatario.Nome;
    const TEnderecoSATDto &e = aVenda.Destinatario.Endereco;
    Entrega = TCFeEntrega{e.Logradouro, e.Numero, e.Complemento, e.Bairro, e.Cidade, e.UF};

    const bool simples = Emit.cRegTrib != rtNormal;
    for (const TItemSATDto *item : aVenda.Itens) {
        const TProdutoSATDto &p = *item->Produto();
        const TImpostosSATDto &i = *item->Impostos();
        TCFeDet d;
        d.nItem = item->Item;
        d.Prod.cProd = p.Codigo;
        d.Prod.cEAN = p.EAN;
        d.Prod.xProd = p.Nome;
        d.Prod.NCM = p.NCM;
        d.Prod.CFOP = p.CFOP;
        d.Prod.uCom = p.Unidade;
        d.Prod.indRegra = p.GetIndRegra();
        d.Prod.qCom = p.Quantidade();
        d.Prod.vUnCom = p.ValUnitario();
        d.Prod.vDesc = p.ValDesconto();
        d.Prod.vOutro = p.ValOutro();
        d.Prod.vRatDesc = p.ValRatDesc;
        d.Prod.vRatAcr = p.ValRatAcr;
        d.Imposto.ICMS.orig = i.ICMS.orig;
        d.Imposto.ICMS.CST = i.ICMS.CST;
        d.Imposto.ICMS.pICMS = i.ICMS.Percentual;
        d.Imposto.PIS.CST = simples ? pis49 : i.PIS.CST;
        d.Imposto.PIS.vBC = i.PIS.BaseCalculo;
        d.Imposto.PIS.pPIS = i.PIS.Percentual;
        d.Imposto.COFINS.CST = simples ? cof49 : i.COFINS.CST;
        d.Imposto.COFINS.vBC = i.COFINS.BaseCalculo;
        d.Imposto.COFINS.pCOFINS = i.COFINS.Percentual;
        d.Imposto.vItem12741 = item->GetValorLei12741();
        Det << d;
    }
    for (const TFormaPgtoSATDto *linha : aVenda.Pagamento) {
        Pgto.MP << TCFeMP{linha->Codigo, linha->Valor(), 999};
    }
    InfAdic.infCpl = aVenda.InfCpl;
    Total.vAcresSubtot = aVenda.GetRatAcrecimo();
    Total.vDescSubtot = aVenda.GetRatDesconto();
    Total.vCFeLei12741 = aVenda.GetValorLei12741();
}

QString TCFe::GerarXML() const
{
    const QString versaoTexto = Versao(versaoDadosEnt);
    if (Det.isEmpty()) {
        throw ESat(QStringLiteral("Informe no mínimo um item."));
    }
    if (Pgto.MP.isEmpty()) {
        throw ESat(QStringLiteral("Informe no mínimo uma forma de pagamento."));
    }
    xmlNode *inf = nullptr;
    const TDoc doc = NovoDocumento("CFe", inf);
    Atributo(inf, "versaoDadosEnt", versaoTexto);

    xmlNode *i = Elemento(inf, "ide");
    Texto(i, "CNPJ", Ide.CNPJ);
    Texto(i, "signAC", Ide.signAC);
    Texto(i, "numeroCaixa", Digitos(Ide.numeroCaixa, 3));

    xmlNode *e = Elemento(inf, "emit");
    Texto(e, "CNPJ", Emit.CNPJ);
    Texto(e, "IE", Emit.IE);
    TextoSe(e, "IM", Emit.IM);
    if (Emit.cRegTribISSQN != rtiNenhum) {
        Texto(e, "cRegTribISSQN", QString::number(int(Emit.cRegTribISSQN) + 1));
    }
    Texto(e, "indRatISSQN", Emit.indRatISSQN ? QStringLiteral("S") : QStringLiteral("N"));

    EscreverDest(inf, Dest, true);

    if (!Entrega.xLgr.isEmpty()) {
        xmlNode *g = Elemento(inf, "entrega");
        Texto(g, "xLgr", Entrega.xLgr);
        Texto(g, "nro", Entrega.nro);
        TextoSe(g, "xCpl", Entrega.xCpl);
        Texto(g, "xBairro", Entrega.xBairro);
        Texto(g, "xMun", Entrega.xMun);
        Texto(g, "UF", Entrega.UF);
    }

    for (const TCFeDet &d : Det) {
        xmlNode *n = Elemento(inf, "det");
        Atributo(n, "nItem", QString::number(d.nItem));
        xmlNode *p = Elemento(n, "prod");
        Texto(p, "cProd", d.Prod.cProd);
        TextoSe(p, "cEAN", d.Prod.cEAN);
        Texto(p, "xProd", d.Prod.xProd);
        TextoSe(p, "NCM", d.Prod.NCM);
        Texto(p, "CFOP", d.Prod.CFOP);
        Texto(p, "uCom", d.Prod.uCom);
        Texto(p, "qCom", Decimal(d.Prod.qCom, 4));
        Texto(p, "vUnCom", PrecoUnitario(d.Prod.vUnCom));
        Texto(p, "indRegra", d.Prod.indRegra == irTruncamento ? QStringLiteral("T") : QStringLiteral("A"));
        DecimalSe(p, "vDesc", d.Prod.vDesc, 2);
        DecimalSe(p, "vOutro", d.Prod.vOutro, 2);
        for (const TCFeObsFiscoDet &o : d.Prod.obsFiscoDet) {
            xmlNode *g = Elemento(p, "obsFiscoDet");
            Atributo(g, "xCampoDet", o.xCampoDet);
            Texto(g, "xTextoDet", o.xTextoDet);
        }
        xmlNode *imp = Elemento(n, "imposto");
        if (d.Imposto.vItem12741 > Currency()) {
            Texto(imp, "vItem12741", DuasCasas(d.Imposto.vItem12741));
        }
        ICMS(imp, d, Emit.cRegTrib);
        const TCFePIS &pis = d.Imposto.PIS;
        PisCofins(imp, "PIS", "pPIS", pis.CST, TPISSATDto::CstToString(pis.CST), pis.vBC, pis.pPIS, pis.qBCProd,
                  pis.vAliqProd, d.nItem);
        const TCFeCOFINS &cof = d.Imposto.COFINS;
        PisCofins(imp, "COFINS", "pCOFINS", cof.CST, TCOFINSSATDto::CstToString(cof.CST), cof.vBC, cof.pCOFINS,
                  cof.qBCProd, cof.vAliqProd, d.nItem);
        TextoSe(n, "infAdProd", d.infAdProd);
    }

    xmlNode *t = Elemento(inf, "total");
    if (Total.vDescSubtot > Currency() || Total.vAcresSubtot > Currency()) {
        xmlNode *g = Elemento(t, "DescAcrEntr");
        DecimalSe(g, "vDescSubtot", Total.vDescSubtot, 2);
        DecimalSe(g, "vAcresSubtot", Total.vAcresSubtot, 2);
    }
    if (Total.vCFeLei12741 > Currency()) {
        Texto(t, "vCFeLei12741", DuasCasas(Total.vCFeLei12741));
    }

    xmlNode *pg = Elemento(inf, "pgto");
    for (const TCFeMP &mp : Pgto.MP) {
        if (mp.cMP < 1 || mp.cMP > 99) {
            throw ESat(QStringLiteral("Meio de pagamento %1 não é aceito no CF-e.").arg(mp.cMP));
        }
        xmlNode *g = Elemento(pg, "MP");
        Texto(g, "cMP", Digitos(mp.cMP, 2));
        Texto(g, "vMP", Decimal(mp.vMP, 2));
        if (mp.cAdmC > 0) {
            Texto(g, "cAdmC", Digitos(mp.cAdmC, 3));
        }
    }

    if (!InfAdic.infCpl.isEmpty()) {
        Texto(Elemento(inf, "infAdic"), "infCpl", InfAdic.infCpl);
    }
    return Serializar(doc.get());
}

void TCFe::SetXMLString(const QString &aXML)
{
    Clear();
    TCFe lido = LerDocumento<TCFe>(aXML, "CFe", "TCFe", [](const xmlNode *inf, TCFe &l) {
        l.Id = Propriedade(inf, "Id");
        l.versao = Propriedade(inf, "versao");
        l.versaoDadosEnt = Propriedade(inf, "versaoDadosEnt");
        l.versaoSB = Propriedade(inf, "versaoSB");
        LerIde(Filho(inf, "ide"), l.Ide);
        LerEmit(Filho(inf, "emit"), l.Emit);
        LerDest(Filho(inf, "dest"), l.Dest);
        const xmlNode *en = Filho(inf, "entrega");
        l.Entrega = TCFeEntrega{Ler(en, "xLgr"),    Ler(en, "nro"),  Ler(en, "xCpl"),
                                Ler(en, "xBairro"), Ler(en, "xMun"), Ler(en, "UF")};
        for (const xmlNode *d : Filhos(inf, "det")) {
            TCFeDet item;
            LerDet(d, item);
            l.Det << item;
        }
        LerTotal(Filho(inf, "total"), l.Total);
        const xmlNode *pg = Filho(inf, "pgto");
        for (const xmlNode *mp : Filhos(pg, "MP")) {
            l.Pgto.MP << TCFeMP{LerInteiro(mp, "cMP"), LerDecimal(mp, "vMP"), LerInteiro(mp, "cAdmC")};
        }
        l.Pgto.vTroco = LerDecimal(pg, "vTroco");
        LerInfAdic(Filho(inf, "infAdic"), l.InfAdic);
    });
    lido.m_xmlLido = aXML;
    *this = std::move(lido);
}

void TCFe::LoadFromFile(const QString &aArquivo)
{
    CarregarArquivo(*this, aArquivo, "TCFe");
}

QString TCFe::GetAsXMLString() const
{
    return m_xmlLido.isEmpty() ? GerarXML() : m_xmlLido;
}

// ---- TCFeCanc

void TCFeCanc::Clear()
{
    *this = TCFeCanc();
}

QString TCFeCanc::GerarXML() const
{
    if (chCanc.isEmpty()) {
        throw ESat(QStringLiteral("Informe a chave do CF-e a cancelar."));
    }
    xmlNode *inf = nullptr;
    const TDoc doc = NovoDocumento("CFeCanc", inf);
    Atributo(inf, "chCanc", chCanc);
    xmlNode *i = Elemento(inf, "ide");
    Texto(i, "CNPJ", Ide.CNPJ);
    Texto(i, "signAC", Ide.signAC);
    Texto(i, "numeroCaixa", Digitos(Ide.numeroCaixa, 3));
    Elemento(inf, "emit");
    EscreverDest(inf, Dest, false);
    Elemento(inf, "total");
    return Serializar(doc.get());
}

void TCFeCanc::SetXMLString(const QString &aXML)
{
    Clear();
    TCFeCanc lido = LerDocumento<TCFeCanc>(aXML, "CFeCanc", "TCFeCanc", [](const xmlNode *inf, TCFeCanc &l) {
        l.Id = Propriedade(inf, "Id");
        l.chCanc = Propriedade(inf, "chCanc");
        l.versao = Propriedade(inf, "versao");
        l.dEmi = LerData(inf, "dEmi");
        l.hEmi = LerHora(inf, "hEmi");
        LerIde(Filho(inf, "ide"), l.Ide);
        LerEmit(Filho(inf, "emit"), l.Emit);
        LerDest(Filho(inf, "dest"), l.Dest);
        LerTotal(Filho(inf, "total"), l.Total);
        LerInfAdic(Filho(inf, "infAdic"), l.InfAdic);
    });
    lido.m_xmlLido = aXML;
    *this = std::move(lido);
}

void TCFeCanc::LoadFromFile(const QString &aArquivo)
{
    CarregarArquivo(*this, aArquivo, "TCFeCanc");
}

QString TCFeCanc::GetAsXMLString() const
{
    return m_xmlLido.isEmpty() ? GerarXML() : m_xmlLido;
}

void CFe2CFeCanc(const TCFe &aCFe, TCFeCanc &aCanc)
{
    if (aCFe.Id.isEmpty()) {
        throw ESat(QStringLiteral("CFe2CFeCanc: o CF-e não tem identificador (Id) para cancelar."));
    }
    aCanc.Clear();
    aCanc.chCanc = aCFe.Id;
    aCanc.Ide.CNPJ = aCFe.Ide.CNPJ;
    aCanc.Ide.signAC = aCFe.Ide.signAC;
    aCanc.Ide.numeroCaixa = aCFe.Ide.numeroCaixa;
    aCanc.Dest.CNPJCPF = aCFe.Dest.CNPJCPF;
}
