/*
 * Converts fiscal documents between in-memory objects and XML. The writers (No, Gravar and the
 * batch functions) build a TNoXML tree in layout order and pass it to GravarXML; the readers (Ler,
 * De) go from LerXML through the tree into plain fields, reporting failure by nullopt and an
 * optional reason. A note stays a tree for its whole life, and its getters query that tree, while
 * events, protocols and voidings are field structs whose tree is rebuilt at each write. GerarChave
 * needs ide and emit filled in first. TRetornoNFe::Ler finds the service's answer inside its
 * envelope and collects protocols, events and inflated documents.
 */
#include "fiscal/UDocumentoNFe.h"

#include "fiscal/uValidarChave.h"

#include <QRandomGenerator>
#include <QTimeZone>
#include <utility>
#include <zlib.h>

namespace UDocumentoNFe {

QString Texto(const TNoXML &no, const QString &campo)
{
    return no.Valor(campo);
}

// Lets every reader take an optional error pointer: with null the reason is dropped and only the
// caller's nullopt tells of the failure.
void Falha(QString *erro, const QString &motivo)
{
    if (erro) {
        *erro = motivo;
    }
}

// The first element of that name anywhere below (answers come inside SOAP envelopes).
const TNoXML *Procurar(const TNoXML &no, const QString &nome)
{
    // The node itself is tested before its children, so an outer match wins over one nested inside
    // it. The pointer returned points into the caller's tree and is valid only as long as that
    // tree.
    if (no.Nome == nome) {
        return &no;
    }
    for (const auto &f : no.TodosFilhos()) {
        if (const TNoXML *r = Procurar(*f, nome)) {
            return r;
        }
    }
    return nullptr;
}

// Same depth-first walk as Procurar, but on the start of the name. TRetornoNFe::Ler depends on the
// outer element being tested first: with "ret", a retEnvEvento is returned before the retEvento
// elements it holds.
const TNoXML *ProcurarPrefixo(const TNoXML &no, const QString &prefixo)
{
    if (no.Nome.startsWith(prefixo)) {
        return &no;
    }
    for (const auto &f : no.TodosFilhos()) {
        if (const TNoXML *r = ProcurarPrefixo(*f, prefixo)) {
            return r;
        }
    }
    return nullptr;
}

// Gives the element name for a taxpayer number from its length alone: 11 characters make "CPF",
// and any other length, an empty text included, makes "CNPJ". Punctuation would count towards the
// length, so the number must be bare.
QString Documento(const QString &cnpjCpf)
{
    return cnpjCpf.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
}

} // namespace UDocumentoNFe

// TEventoNFe::No writes this text as xCondUso inside infEvento, the element the signature refers
// to, so changing even one character changes the digest. The pieces are joined as they stand; the
// space at the end of each line keeps the words apart.
const QString CondicaoUsoCCe = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 e "
    "pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.");

// The offset is written by hand from its seconds: -10800 gives 180 minutes, then 180 / 60 = 3 and
// 180 % 60 = 0, so "-03:00". The sign comes from the original offset because the minutes are taken
// as an absolute value.
QString DataHoraNFe(const QDateTime &dh)
{
    const int offset = dh.offsetFromUtc();
    const int minutos = std::abs(offset) / 60;
    return dh.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutos / 60, 2, 10, QLatin1Char('0'))
               .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// The conversion changes the clock reading and the offset but not the moment: 12:00 UTC for "AC"
// is written as 07:00:00-05:00. An invalid date skips the conversion.
QString DataHoraNFe(const QDateTime &dh, const QString &uf)
{
    return DataHoraNFe(dh.isValid() ? dh.toTimeZone(FusoHorarioUF(uf)) : dh);
}

QTimeZone FusoHorarioUF(const QString &uf)
{
    struct Fuso
    {
        const char *uf;
        const char *zona;
        int horas;
    };
    // The zone of each state's capital in the zone database, and its offset.
    static const Fuso fusos[] = {
        {"AC", "America/Rio_Branco", -5}, {"AL", "America/Maceio", -3},    {"AM", "America/Manaus", -4},
        {"AP", "America/Belem", -3},      {"BA", "America/Bahia", -3},     {"CE", "America/Fortaleza", -3},
        {"DF", "America/Sao_Paulo", -3},  {"ES", "America/Sao_Paulo", -3}, {"GO", "America/Sao_Paulo", -3},
        {"MA", "America/Fortaleza", -3},  {"MG", "America/Sao_Paulo", -3}, {"MS", "America/Campo_Grande", -4},
        {"MT", "America/Cuiaba", -4},     {"PA", "America/Belem", -3},     {"PB", "America/Fortaleza", -3},
        {"PE", "America/Recife", -3},     {"PI", "America/Fortaleza", -3}, {"PR", "America/Sao_Paulo", -3},
        {"RJ", "America/Sao_Paulo", -3},  {"RN", "America/Fortaleza", -3}, {"RO", "America/Porto_Velho", -4},
        {"RR", "America/Boa_Vista", -4},  {"RS", "America/Sao_Paulo", -3}, {"SC", "America/Sao_Paulo", -3},
        {"SE", "America/Maceio", -3},     {"SP", "America/Sao_Paulo", -3}, {"TO", "America/Araguaina", -3},
    };
    // Normalised so that " sp " finds the same row as "SP".
    const QString sigla = uf.trimmed().toUpper();
    for (const Fuso &f : fusos) {
        if (sigla == QLatin1String(f.uf)) {
            const QTimeZone zona(QByteArray(f.zona));
            // A system without this zone in its database gives an invalid QTimeZone, so the fixed
            // offset takes over. The constructor wants seconds: -5 hours becomes -18000.
            return zona.isValid() ? zona : QTimeZone(f.horas * 3600);
        }
    }
    return QTimeZone::systemTimeZone();
}

// The offset in the text stays with the result, so writing it again with the one-argument
// DataHoraNFe gives the same offset. Text that does not parse yields an invalid QDateTime, not an
// error; GerarChave tests for that to fall back on dEmi.
QDateTime LerDataHoraNFe(const QString &texto)
{
    QDateTime dh = QDateTime::fromString(texto.trimmed(), Qt::ISODate);
    return dh;
}

// Only builds the structure; no digest or signature is computed here. The algorithm names are a
// statement of what the signer must have done, so changing one here without changing the signer
// produces a signature that does not verify.
TNoXML GrupoAssinatura(const QString &uri, const QString &digestValue, const QString &signatureValue,
                       const QString &certificadoBase64)
{
    TNoXML s(QStringLiteral("Signature"));
    s.Atributo(QStringLiteral("xmlns"), NamespaceAssinatura);
    TNoXML &si = s.Grupo(QStringLiteral("SignedInfo"));
    si.Grupo(QStringLiteral("CanonicalizationMethod"))
        .Atributo(QStringLiteral("Algorithm"), QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    si.Grupo(QStringLiteral("SignatureMethod"))
        .Atributo(QStringLiteral("Algorithm"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1"));
    TNoXML &ref = si.Grupo(QStringLiteral("Reference"));
    // The caller passes the bare Id of the signed element; the '#' that makes it a same-document
    // reference is added here.
    ref.Atributo(QStringLiteral("URI"), QLatin1Char('#') + uri);
    TNoXML &tr = ref.Grupo(QStringLiteral("Transforms"));
    // Transforms apply in the order listed: the first takes the Signature element out of the
    // signed content, the second turns what remains into canonical bytes for the digest.
    tr.Grupo(QStringLiteral("Transform"))
        .Atributo(QStringLiteral("Algorithm"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature"));
    tr.Grupo(QStringLiteral("Transform"))
        .Atributo(QStringLiteral("Algorithm"), QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    ref.Grupo(QStringLiteral("DigestMethod"))
        .Atributo(QStringLiteral("Algorithm"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1"));
    ref.Campo(QStringLiteral("DigestValue"), digestValue);
    s.Campo(QStringLiteral("SignatureValue"), signatureValue);
    s.Grupo(QStringLiteral("KeyInfo")).Grupo(QStringLiteral("X509Data")).Campo(QStringLiteral("X509Certificate"),
                                                                              certificadoBase64);
    return s;
}

// The order of the calls is the order of the elements in the file, and the layout's schema
// prescribes it, so a new field must go in at its layout position.
TNoXML TProtNFe::No() const
{
    TNoXML p(QStringLiteral("protNFe"));
    p.Atributo(QStringLiteral("versao"), versao);
    TNoXML &inf = p.Grupo(QStringLiteral("infProt"));
    if (!Id.isEmpty()) {
        inf.Atributo(QStringLiteral("Id"), Id);
    }
    inf.Campo(QStringLiteral("tpAmb"), tpAmb)
        .Campo(QStringLiteral("verAplic"), verAplic)
        .Campo(QStringLiteral("chNFe"), chNFe)
        .Campo(QStringLiteral("dhRecbto"), dhRecbto)
        .Campo(QStringLiteral("nProt"), nProt)
        .Campo(QStringLiteral("digVal"), digVal)
        .Campo(QStringLiteral("cStat"), cStat)
        .Campo(QStringLiteral("xMotivo"), xMotivo);
    return p;
}

// Inverse of No(). Without infProt the result carries just versao and the other fields stay empty,
// so a caller has to look at cStat or nProt to know whether there is a protocol at all.
TProtNFe TProtNFe::De(const TNoXML &protNFe)
{
    TProtNFe p;
    p.versao = protNFe.ValorAtributo(QStringLiteral("versao"));
    const TNoXML *inf = protNFe.Filho(QStringLiteral("infProt"));
    if (!inf) {
        return p;
    }
    p.Id = inf->ValorAtributo(QStringLiteral("Id"));
    p.tpAmb = inf->Valor(QStringLiteral("tpAmb"));
    p.verAplic = inf->Valor(QStringLiteral("verAplic"));
    p.chNFe = inf->Valor(QStringLiteral("chNFe"));
    p.dhRecbto = inf->Valor(QStringLiteral("dhRecbto"));
    p.nProt = inf->Valor(QStringLiteral("nProt"));
    p.digVal = inf->Valor(QStringLiteral("digVal"));
    p.cStat = inf->Valor(QStringLiteral("cStat"));
    p.xMotivo = inf->Valor(QStringLiteral("xMotivo"));
    return p;
}

// infNFe is created at once with versao as its first attribute, so the getters and GrupoUnico find
// it. GerarChave later moves Id in front of versao.
TNotaNFe::TNotaNFe(const QString &versao) : Raiz(QStringLiteral("NFe"))
{
    Raiz.Atributo(QStringLiteral("xmlns"), NamespaceNFe);
    Raiz.Grupo(QStringLiteral("infNFe")).Atributo(QStringLiteral("versao"), versao);
}

TNoXML &TNotaNFe::InfNFe()
{
    return Raiz.GrupoUnico(QStringLiteral("infNFe"));
}

// A const note cannot create the missing group as the other overload does, so it hands out one
// shared empty node. The getters can then query the result without a null test, even when the tree
// has no infNFe.
const TNoXML &TNotaNFe::InfNFe() const
{
    static const TNoXML vazio;
    const TNoXML *inf = Raiz.Filho(QStringLiteral("infNFe"));
    return inf ? *inf : vazio;
}

// Each call adds another det, without checking whether nItem is already in use: unique,
// consecutive numbers are the caller's task. The reference returned points into the note's own
// tree.
TNoXML &TNotaNFe::NovoItem(int nItem)
{
    TNoXML &det = InfNFe().Grupo(QStringLiteral("det"));
    det.Atributo(QStringLiteral("nItem"), QString::number(nItem));
    return det;
}

QString TNotaNFe::Versao() const
{
    return InfNFe().ValorAtributo(QStringLiteral("versao"));
}

// "NFe" followed by the 44 digits gives the 44 digits; an Id without the prefix comes back
// unchanged.
QString TNotaNFe::Chave() const
{
    QString id = InfNFe().ValorAtributo(QStringLiteral("Id"));
    return id.startsWith(QLatin1String("NFe")) ? id.mid(3) : id;
}

// The number getters go through toInt, so a missing or non-numeric field reads as 0 and cannot be
// told from a written 0.
int TNotaNFe::Modelo() const
{
    return InfNFe().Valor(QStringLiteral("ide/mod")).toInt();
}

int TNotaNFe::Serie() const
{
    return InfNFe().Valor(QStringLiteral("ide/serie")).toInt();
}

int TNotaNFe::Numero() const
{
    return InfNFe().Valor(QStringLiteral("ide/nNF")).toInt();
}

QDateTime TNotaNFe::DataEmissao() const
{
    return LerDataHoraNFe(InfNFe().Valor(QStringLiteral("ide/dhEmi")));
}

// The pointers lead into this note's tree: they must not outlive the note or be kept across
// changes to its items.
QList<const TNoXML *> TNotaNFe::Itens() const
{
    return InfNFe().Filhos(QStringLiteral("det"));
}

// Gathers the parts of the key from the tree, lets TGeraChaveNFe compose it, and writes cNF, cDV
// and Id back only once that has succeeded. On failure those three keep their previous values, and
// erro holds the reason.
bool TNotaNFe::GerarChave(QString &erro)
{
    TNoXML &inf = InfNFe();
    TNoXML *ide = inf.Filho(QStringLiteral("ide"));
    const TNoXML *emitente = inf.Filho(QStringLiteral("emit"));
    if (!ide || !emitente) {
        erro = QStringLiteral("Informe a identificação e o emitente da nota.");
        return false;
    }
    const int modelo = ide->Valor(QStringLiteral("mod")).toInt();
    TGeraChaveNFe g(quint8(modelo), quint8(ide->Valor(QStringLiteral("tpAmb")).toInt()));
    g.cUF = ide->Valor(QStringLiteral("cUF")).toInt();
    g.dhEmi = LerDataHoraNFe(ide->Valor(QStringLiteral("dhEmi")));
    if (!g.dhEmi.isValid()) {
        // Layout 3.10 of the NFC-e carries the same field; older notes only the date.
        g.dhEmi = QDateTime(QDate::fromString(ide->Valor(QStringLiteral("dEmi")), Qt::ISODate), QTime(0, 0));
    }
    // The issuer is a company or a person: CPF is read only when CNPJ is empty.
    g.CnpjCpf = emitente->Valor(QStringLiteral("CNPJ"));
    if (g.CnpjCpf.isEmpty()) {
        g.CnpjCpf = emitente->Valor(QStringLiteral("CPF"));
    }
    g.modelo = QString::number(modelo);
    g.serie = ide->Valor(QStringLiteral("serie")).toInt();
    g.nNF = ide->Valor(QStringLiteral("nNF")).toInt();
    g.tpEmis = ide->Valor(QStringLiteral("tpEmis")).toInt();
    QString cNF = ide->Valor(QStringLiteral("cNF"));
    if (cNF.isEmpty()) {
        // A code that is neither the number nor a run of one digit.
        do {
            // The upper bound is exclusive, so the draw lies between 10000000 and 99999998 and has
            // eight digits without padding. It is repeated while it equals the note's number.
            cNF = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999));
        } while (cNF.toInt() == g.nNF);
    }
    // Pads a code that came from ide: "1234" becomes "00001234". The padded form goes both into
    // the key and back into ide, so the two agree.
    cNF = cNF.rightJustified(8, QLatin1Char('0'));
    g.cNF = cNF;
    if (!g.GeraID()) {
        erro = g.Erro;
        return false;
    }
    // In the layout cNF comes right after cUF, and cDV right after tpEmis; those neighbours are
    // named here because either field may not exist in ide yet.
    ide->Definir(QStringLiteral("cNF"), cNF, QStringLiteral("cUF"));
    ide->Definir(QStringLiteral("cDV"), QString::number(g.cDV), QStringLiteral("tpEmis"));
    inf.Atributo(QStringLiteral("Id"), g.ID);
    // Id comes before versao in the files of the layout.
    std::stable_sort(inf.Atributos.begin(), inf.Atributos.end(),
                     [](const auto &a, const auto &b) { return a.first == QLatin1String("Id") && b.first != a.first; });
    return true;
}

QByteArray TNotaNFe::GravarNFe(bool removerAcentos) const
{
    TOpcoesGravacaoXML o;
    o.RemoverAcentos = removerAcentos;
    return GravarXML(Raiz, o);
}

// Works on a copy of the tree, since removing xmlns from Raiz itself would leave GravarNFe writing
// a note without its namespace. The signed content keeps its meaning: infNFe inherits the same
// default namespace from nfeProc. Without a protocol the wrapper holds the note alone.
QByteArray TNotaNFe::GravarProc(bool removerAcentos) const
{
    TNoXML proc(QStringLiteral("nfeProc"));
    proc.Atributo(QStringLiteral("xmlns"), NamespaceNFe);
    proc.Atributo(QStringLiteral("versao"), Versao());
    TNoXML nfe = Raiz;
    // The namespace is declared once, on nfeProc.
    nfe.Atributos.removeIf([](const auto &a) { return a.first == QLatin1String("xmlns"); });
    proc.Anexar(nfe);
    if (Protocolo) {
        proc.Anexar(Protocolo->No());
    }
    TOpcoesGravacaoXML o;
    o.RemoverAcentos = removerAcentos;
    return GravarXML(proc, o);
}

// The presence of Protocolo alone decides the form; its cStat is not looked at.
QByteArray TNotaNFe::Gravar(bool removerAcentos) const
{
    return Protocolo ? GravarProc(removerAcentos) : GravarNFe(removerAcentos);
}

// Accepts both forms that Gravar produces and fills Raiz and, from an nfeProc, Protocolo. Assinado
// is left empty, so a note read here does not carry the bytes it was read from.
std::optional<TNotaNFe> TNotaNFe::Ler(const QByteArray &xml, QString *erro)
{
    QString motivo;
    std::optional<TNoXML> raiz = LerXML(xml, &motivo);
    if (!raiz) {
        UDocumentoNFe::Falha(erro, motivo);
        return std::nullopt;
    }
    // The tree read is moved into the note, not copied.
    TNotaNFe nota;
    if (raiz->Nome == QLatin1String("nfeProc")) {
        TNoXML *nfe = raiz->Filho(QStringLiteral("NFe"));
        if (!nfe) {
            UDocumentoNFe::Falha(erro, QStringLiteral("O nfeProc não traz a NFe."));
            return std::nullopt;
        }
        if (const TNoXML *prot = raiz->Filho(QStringLiteral("protNFe"))) {
            nota.Protocolo = TProtNFe::De(*prot);
        }
        nota.Raiz = std::move(*nfe);
        // Inside nfeProc the note usually inherits its namespace from the wrapper. Taken out of
        // it, the note needs its own declaration for GravarNFe to write a complete document.
        nota.Raiz.Atributo(QStringLiteral("xmlns"), NamespaceNFe);
    } else if (raiz->Nome == QLatin1String("NFe")) {
        nota.Raiz = std::move(*raiz);
    } else {
        UDocumentoNFe::Falha(erro, QStringLiteral("O XML não é uma NFe."));
        return std::nullopt;
    }
    // Without ide the getters would quietly answer 0 or empty text, so such a note is refused
    // here. The test runs after the move, and so covers both root forms.
    if (!nota.Raiz.Filho(QStringLiteral("infNFe/ide"))) {
        UDocumentoNFe::Falha(erro, QStringLiteral("A NFe não traz a identificação."));
        return std::nullopt;
    }
    return nota;
}

// The batch takes its versao from the first note, so notes of different layout versions must not
// be mixed. An empty list still produces a batch, marked 4.00. The pointers are dereferenced
// without a test and must not be null.
QByteArray GravarEnviNFe(const QList<const TNotaNFe *> &notas, qint64 idLote, bool sincrono)
{
    TNoXML envi(QStringLiteral("enviNFe"));
    envi.Atributo(QStringLiteral("xmlns"), NamespaceNFe);
    envi.Atributo(QStringLiteral("versao"), notas.isEmpty() ? QStringLiteral("4.00") : notas.first()->Versao());
    envi.Campo(QStringLiteral("idLote"), idLote);
    envi.Campo(QStringLiteral("indSinc"), sincrono ? 1 : 0);
    for (const TNotaNFe *n : notas) {
        envi.Anexar(n->Raiz);
    }
    return GravarXML(envi);
}

TNoXML TRetEventoNFe::No() const
{
    TNoXML r(QStringLiteral("retEvento"));
    r.Atributo(QStringLiteral("versao"), versao);
    TNoXML &inf = r.Grupo(QStringLiteral("infEvento"));
    if (!Id.isEmpty()) {
        inf.Atributo(QStringLiteral("Id"), Id);
    }
    inf.Campo(QStringLiteral("tpAmb"), tpAmb)
        .Campo(QStringLiteral("verAplic"), verAplic)
        .Campo(QStringLiteral("cOrgao"), cOrgao)
        .Campo(QStringLiteral("cStat"), cStat)
        .Campo(QStringLiteral("xMotivo"), xMotivo)
        .Campo(QStringLiteral("chNFe"), chNFe)
        .Campo(QStringLiteral("tpEvento"), tpEvento)
        .Campo(QStringLiteral("xEvento"), xEvento)
        .Campo(QStringLiteral("nSeqEvento"), nSeqEvento)
        .Campo(QStringLiteral("CNPJDest"), CNPJDest)
        .Campo(QStringLiteral("CPFDest"), CPFDest)
        .Campo(QStringLiteral("emailDest"), emailDest)
        .Campo(QStringLiteral("dhRegEvento"), dhRegEvento)
        .Campo(QStringLiteral("nProt"), nProt);
    return r;
}

// As with the protocol, a missing infEvento leaves everything but versao empty. The values stay as
// text, so No() writes back codes and dates just as the authority sent them.
TRetEventoNFe TRetEventoNFe::De(const TNoXML &retEvento)
{
    TRetEventoNFe r;
    r.versao = retEvento.ValorAtributo(QStringLiteral("versao"));
    const TNoXML *inf = retEvento.Filho(QStringLiteral("infEvento"));
    if (!inf) {
        return r;
    }
    r.Id = inf->ValorAtributo(QStringLiteral("Id"));
    r.tpAmb = inf->Valor(QStringLiteral("tpAmb"));
    r.verAplic = inf->Valor(QStringLiteral("verAplic"));
    r.cOrgao = inf->Valor(QStringLiteral("cOrgao"));
    r.cStat = inf->Valor(QStringLiteral("cStat"));
    r.xMotivo = inf->Valor(QStringLiteral("xMotivo"));
    r.chNFe = inf->Valor(QStringLiteral("chNFe"));
    r.tpEvento = inf->Valor(QStringLiteral("tpEvento"));
    r.xEvento = inf->Valor(QStringLiteral("xEvento"));
    r.nSeqEvento = inf->Valor(QStringLiteral("nSeqEvento"));
    r.CNPJDest = inf->Valor(QStringLiteral("CNPJDest"));
    r.CPFDest = inf->Valor(QStringLiteral("CPFDest"));
    r.emailDest = inf->Valor(QStringLiteral("emailDest"));
    r.dhRegEvento = inf->Valor(QStringLiteral("dhRegEvento"));
    r.nProt = inf->Valor(QStringLiteral("nProt"));
    return r;
}

// A cancellation with sequence 1 gives "ID110111", the key and "01": 54 characters with a 44-digit
// key. The signature refers to the event by this Id, so type, key and sequence must be final
// before signing.
QString TEventoNFe::Id() const
{
    return QStringLiteral("ID%1%2%3").arg(int(tpEvento)).arg(chNFe).arg(nSeqEvento, 2, 10, QLatin1Char('0'));
}

QString TEventoNFe::DescEvento() const
{
    switch (tpEvento) {
    case TTipoEventoNFe::CCe:
        return QStringLiteral("Carta de Correcao");
    case TTipoEventoNFe::Cancelamento:
        return QStringLiteral("Cancelamento");
    case TTipoEventoNFe::Ciencia:
        return QStringLiteral("Ciencia da Operacao");
    }
    // Reached only by a number cast to the enum that is none of its three values; De rejects those
    // before casting.
    return {};
}

// Builds the event afresh from the fields at every call, so an event changed after signing would
// go out with a signature for the older content. The common fields come first, then detEvento with
// what the type needs, then the signature beside infEvento, not inside it.
TNoXML TEventoNFe::No() const
{
    TNoXML ev(QStringLiteral("evento"));
    ev.Atributo(QStringLiteral("xmlns"), NamespaceNFe);
    ev.Atributo(QStringLiteral("versao"), QStringLiteral("1.00"));
    TNoXML &inf = ev.Grupo(QStringLiteral("infEvento"));
    inf.Atributo(QStringLiteral("Id"), Id());
    inf.Campo(QStringLiteral("cOrgao"), QStringLiteral("%1").arg(cOrgao, 2, 10, QLatin1Char('0')))
        .Campo(QStringLiteral("tpAmb"), tpAmb)
        .Campo(UDocumentoNFe::Documento(CNPJ), CNPJ)
        .Campo(QStringLiteral("chNFe"), chNFe)
        .Campo(QStringLiteral("dhEvento"), DataHoraNFe(dhEvento))
        .Campo(QStringLiteral("tpEvento"), int(tpEvento))
        .Campo(QStringLiteral("nSeqEvento"), nSeqEvento)
        .Campo(QStringLiteral("verEvento"), verEvento);
    TNoXML &det = inf.Grupo(QStringLiteral("detEvento"));
    det.Atributo(QStringLiteral("versao"), QStringLiteral("1.00"));
    det.Campo(QStringLiteral("descEvento"), DescEvento());
    switch (tpEvento) {
    case TTipoEventoNFe::Cancelamento:
        det.Campo(QStringLiteral("nProt"), nProt).Campo(QStringLiteral("xJust"), xJust);
        break;
    case TTipoEventoNFe::CCe:
        det.Campo(QStringLiteral("xCorrecao"), xCorrecao).Campo(QStringLiteral("xCondUso"), CondicaoUsoCCe);
        break;
    // Awareness carries nothing beyond descEvento.
    case TTipoEventoNFe::Ciencia:
        break;
    }
    if (Assinatura) {
        ev.Anexar(*Assinatura);
    }
    return ev;
}

// Without an answer the event is written alone, with its own xmlns; with one, event and answer
// share a procEventoNFe that declares the namespace for both.
QByteArray TEventoNFe::Gravar(bool removerAcentos) const
{
    TOpcoesGravacaoXML o;
    o.RemoverAcentos = removerAcentos;
    if (!Retorno) {
        return GravarXML(No(), o);
    }
    TNoXML proc(QStringLiteral("procEventoNFe"));
    proc.Atributo(QStringLiteral("xmlns"), NamespaceNFe);
    proc.Atributo(QStringLiteral("versao"), QStringLiteral("1.00"));
    TNoXML ev = No();
    ev.Atributos.removeIf([](const auto &a) { return a.first == QLatin1String("xmlns"); });
    proc.Anexar(ev);
    proc.Anexar(Retorno->No());
    return GravarXML(proc, o);
}

// Reads one evento element; Retorno is not touched, as the answer sits beside the event and Ler
// adds it. Id, descEvento and xCondUso are not read either: No() derives them again from the
// fields and constants.
std::optional<TEventoNFe> TEventoNFe::De(const TNoXML &evento, QString *erro)
{
    const TNoXML *inf = evento.Filho(QStringLiteral("infEvento"));
    if (evento.Nome != QLatin1String("evento") || !inf) {
        UDocumentoNFe::Falha(erro, QStringLiteral("O XML não é um evento de NFe."));
        return std::nullopt;
    }
    TEventoNFe e;
    e.cOrgao = inf->Valor(QStringLiteral("cOrgao")).toInt();
    e.tpAmb = inf->Valor(QStringLiteral("tpAmb")).toInt();
    e.CNPJ = inf->Valor(QStringLiteral("CNPJ"));
    if (e.CNPJ.isEmpty()) {
        e.CNPJ = inf->Valor(QStringLiteral("CPF"));
    }
    e.chNFe = inf->Valor(QStringLiteral("chNFe"));
    e.dhEvento = LerDataHoraNFe(inf->Valor(QStringLiteral("dhEvento")));
    const int tipo = inf->Valor(QStringLiteral("tpEvento")).toInt();
    // Checked before the cast because DescEvento and No() handle just these three types. A missing
    // or non-numeric tpEvento reads as 0 and is refused here too.
    if (tipo != int(TTipoEventoNFe::CCe) && tipo != int(TTipoEventoNFe::Cancelamento) &&
        tipo != int(TTipoEventoNFe::Ciencia)) {
        UDocumentoNFe::Falha(erro, QStringLiteral("Tipo de evento não tratado: %1").arg(tipo));
        return std::nullopt;
    }
    e.tpEvento = TTipoEventoNFe(tipo);
    e.nSeqEvento = inf->Valor(QStringLiteral("nSeqEvento")).toInt();
    e.verEvento = inf->Valor(QStringLiteral("verEvento"));
    e.nProt = inf->Valor(QStringLiteral("detEvento/nProt"));
    e.xJust = inf->Valor(QStringLiteral("detEvento/xJust"));
    e.xCorrecao = inf->Valor(QStringLiteral("detEvento/xCorrecao"));
    if (const TNoXML *s = evento.Filho(QStringLiteral("Signature"))) {
        // The signature is copied as a tree, so No() can append it again without knowing its
        // parts.
        e.Assinatura = *s;
    }
    return e;
}

std::optional<TEventoNFe> TEventoNFe::Ler(const QByteArray &xml, QString *erro)
{
    QString motivo;
    std::optional<TNoXML> raiz = LerXML(xml, &motivo);
    if (!raiz) {
        UDocumentoNFe::Falha(erro, motivo);
        return std::nullopt;
    }
    if (raiz->Nome == QLatin1String("procEventoNFe")) {
        const TNoXML *ev = raiz->Filho(QStringLiteral("evento"));
        if (!ev) {
            UDocumentoNFe::Falha(erro, QStringLiteral("O XML não é um evento de NFe."));
            return std::nullopt;
        }
        // When De fails it has already set erro, so the empty result is passed on as it is.
        std::optional<TEventoNFe> e = De(*ev, erro);
        if (e) {
            if (const TNoXML *ret = raiz->Filho(QStringLiteral("retEvento"))) {
                e->Retorno = TRetEventoNFe::De(*ret);
            }
        }
        return e;
    }
    // Any other root goes to De, which refuses whatever is not named evento.
    return De(*raiz, erro);
}

QByteArray GravarEnvEvento(const QList<TEventoNFe> &eventos, qint64 idLote)
{
    TNoXML env(QStringLiteral("envEvento"));
    env.Atributo(QStringLiteral("xmlns"), NamespaceNFe);
    env.Atributo(QStringLiteral("versao"), QStringLiteral("1.00"));
    env.Campo(QStringLiteral("idLote"), idLote);
    for (const TEventoNFe &e : eventos) {
        TNoXML ev = e.No();
        // The namespace is declared once on envEvento. Each ev is a fresh tree from No(), so
        // nothing in the caller's events changes.
        ev.Atributos.removeIf([](const auto &a) { return a.first == QLatin1String("xmlns"); });
        env.Anexar(ev);
    }
    return GravarXML(env);
}

// Every number is padded to a fixed width so that the parts can be told apart: cUF 35, ano 25, mod
// 55, serie 1 and range 1 to 10 give "ID3525", the CNPJ and "55001000000001000000010". A number
// too long for its width is not cut and would lengthen the Id.
QString TInutNFe::Id() const
{
    return QStringLiteral("ID%1%2%3%4%5%6%7")
        .arg(cUF, 2, 10, QLatin1Char('0'))
        .arg(ano, 2, 10, QLatin1Char('0'))
        .arg(CNPJ)
        .arg(mod, 2, 10, QLatin1Char('0'))
        .arg(serie, 3, 10, QLatin1Char('0'))
        .arg(nNFIni, 9, 10, QLatin1Char('0'))
        .arg(nNFFin, 9, 10, QLatin1Char('0'));
}

// ano is padded as in the Id (5 becomes "05"), while serie and the range go out as plain numbers,
// unlike their padded form there. The signature comes after infInut, whose Id it refers to.
TNoXML TInutNFe::No() const
{
    TNoXML in(QStringLiteral("inutNFe"));
    in.Atributo(QStringLiteral("xmlns"), NamespaceNFe);
    in.Atributo(QStringLiteral("versao"), versao);
    TNoXML &inf = in.Grupo(QStringLiteral("infInut"));
    inf.Atributo(QStringLiteral("Id"), Id());
    inf.Campo(QStringLiteral("tpAmb"), tpAmb)
        .Campo(QStringLiteral("xServ"), QStringLiteral("INUTILIZAR"))
        .Campo(QStringLiteral("cUF"), cUF)
        .Campo(QStringLiteral("ano"), QStringLiteral("%1").arg(ano, 2, 10, QLatin1Char('0')))
        .Campo(QStringLiteral("CNPJ"), CNPJ)
        .Campo(QStringLiteral("mod"), mod)
        .Campo(QStringLiteral("serie"), serie)
        .Campo(QStringLiteral("nNFIni"), nNFIni)
        .Campo(QStringLiteral("nNFFin"), nNFFin)
        .Campo(QStringLiteral("xJust"), xJust);
    if (Assinatura) {
        in.Anexar(*Assinatura);
    }
    return in;
}

QByteArray TInutNFe::Gravar(bool removerAcentos) const
{
    TOpcoesGravacaoXML o;
    o.RemoverAcentos = removerAcentos;
    return GravarXML(No(), o);
}

// Decodes, then inflates in pieces of 16384 bytes. The result is all or nothing: bad base64 that
// leaves no bytes, damaged or cut data and output above TamanhoMaximoXML all give an empty array.
// Every exit after inflateInit2 must call inflateEnd, or zlib's state leaks.
QByteArray DescompactarDocZip(const QByteArray &base64)
{
    const QByteArray comprimido = QByteArray::fromBase64(base64.trimmed());
    if (comprimido.isEmpty()) {
        return {};
    }
    // Zeroing matters: null zalloc and zfree make zlib use its own allocators, and inflateInit2
    // reads these fields.
    z_stream z{};
    // 16 + MAX_WBITS: the gzip wrapper the distribution service uses.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        return {};
    }
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(comprimido.constData()));
    z.avail_in = uInt(comprimido.size());
    QByteArray saida;
    char buffer[16384];
    int r = Z_OK;
    // Each pass offers the whole buffer again and keeps what was filled. For 20000 bytes of output
    // the first pass can append 16384 and the second 3616, ending with Z_STREAM_END.
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END) {
            inflateEnd(&z);
            return {};
        }
        saida.append(buffer, int(sizeof buffer - z.avail_out));
        // Tested after each piece, so memory use passes the limit by at most one buffer however
        // much a small input would expand to.
        if (saida.size() > TamanhoMaximoXML) {
            inflateEnd(&z);
            return {};
        }
        // Input used up, room left in the buffer and no end mark: no further progress is possible.
        // With a full buffer zlib may still hold output, so the loop goes on.
        if (z.avail_in == 0 && r != Z_STREAM_END && z.avail_out != 0) {
            break; // truncated data
        }
    }
    inflateEnd(&z);
    // zlib reports Z_STREAM_END only after checking the gzip trailer's checksum and length, so
    // partial output is dropped here.
    return r == Z_STREAM_END ? saida : QByteArray();
}

// Success means that an answer was found, not that the authority accepted anything: a rejection is
// read the same way, and the caller must judge cStat.
std::optional<TRetornoNFe> TRetornoNFe::Ler(const QByteArray &xml, QString *erro)
{
    QString motivo;
    std::optional<TNoXML> raiz = LerXML(xml, &motivo);
    if (!raiz) {
        UDocumentoNFe::Falha(erro, motivo);
        return std::nullopt;
    }
    const TNoXML *ret = UDocumentoNFe::ProcurarPrefixo(*raiz, QStringLiteral("ret"));
    if (!ret) {
        UDocumentoNFe::Falha(erro, QStringLiteral("A resposta não traz o retorno do serviço."));
        return std::nullopt;
    }
    TRetornoNFe r;
    r.Tipo = ret->Nome;
    // The voiding answer keeps its fields inside infInut.
    const TNoXML *campos = ret->Filho(QStringLiteral("infInut")) ? ret->Filho(QStringLiteral("infInut")) : ret;
    r.tpAmb = campos->Valor(QStringLiteral("tpAmb"));
    r.verAplic = campos->Valor(QStringLiteral("verAplic"));
    r.cStat = campos->Valor(QStringLiteral("cStat"));
    r.xMotivo = campos->Valor(QStringLiteral("xMotivo"));
    r.cUF = campos->Valor(QStringLiteral("cUF"));
    r.dhRecbto = campos->Valor(QStringLiteral("dhRecbto"));
    // The answer to a batch sent nests the receipt number in infRec; others carry nRec directly,
    // so that is tried second.
    r.nRec = campos->Valor(QStringLiteral("infRec/nRec"));
    if (r.nRec.isEmpty()) {
        r.nRec = campos->Valor(QStringLiteral("nRec"));
    }
    r.chNFe = campos->Valor(QStringLiteral("chNFe"));
    r.nProt = campos->Valor(QStringLiteral("nProt"));
    r.ultNSU = campos->Valor(QStringLiteral("ultNSU"));
    r.maxNSU = campos->Valor(QStringLiteral("maxNSU"));
    for (const TNoXML *p : ret->Filhos(QStringLiteral("protNFe"))) {
        r.Protocolos << TProtNFe::De(*p);
    }
    // Event answers come in two shapes, directly under the answer or wrapped with their event in a
    // procEventoNFe. Both end up in Eventos, the direct ones first.
    for (const TNoXML *e : ret->Filhos(QStringLiteral("retEvento"))) {
        r.Eventos << TRetEventoNFe::De(*e);
    }
    for (const TNoXML *pe : ret->Filhos(QStringLiteral("procEventoNFe"))) {
        if (const TNoXML *e = pe->Filho(QStringLiteral("retEvento"))) {
            r.Eventos << TRetEventoNFe::De(*e);
        }
    }
    if (const TNoXML *lote = ret->Filho(QStringLiteral("loteDistDFeInt"))) {
        for (const TNoXML *d : lote->Filhos(QStringLiteral("docZip"))) {
            TDocumentoDistribuicao doc;
            doc.NSU = d->ValorAtributo(QStringLiteral("NSU"));
            doc.schema = d->ValorAtributo(QStringLiteral("schema"));
            doc.xml = DescompactarDocZip(d->Texto.toLatin1());
            // A document that does not inflate is left out without an error, so Documentos can
            // hold fewer entries than the answer has docZip elements.
            if (!doc.xml.isEmpty()) {
                r.Documentos << doc;
            }
        }
    }
    return r;
}
