// The authority's rule checks of NF-e and NFC-e (layout 4.00) that the program can break, written
// from the Manual de Orientação do Contribuinte and its technical notes, for the tests to run on
// every note the program builds or sends, besides the schema and the signature. It reads the XML
// with Qt's stream reader and sums in integer cents: nothing of the program's own XML or money
// code takes part. The rules:
// - B03-10 (897): cNF is not nNF nor one of the codes of one repeated digit or the ascending runs.
// - A02 key (502): the Id is "NFe" and the key of cUF, AAMM of dhEmi, the issuer's CNPJ, mod,
//   serie, nNF, tpEmis and cNF, with cDV its modulo-11 digit.
// - O01-10 (742): an NFC-e (model 65) carries no IPI group.
// - N12 and N12a (590 and 591): a CSOSN only from CRT 1 and 4 (the Simples Nacional), a CST from
//   any other; N11: the item's origin (table A) as the item has it, where the test says.
// - W03-10 to W15-10 (531 to 538, 564, 601 to 604, 863; the FCP totals of NT 2016.002): every
//   total of ICMSTot the sum of the items' fields (vProd of the items with indTot 1), and W16-10
//   (610): vNF = vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg + vOutro + vII + vIPI +
//   vIPIDevol (+ vServ of the ISSQN total).
// - YA03 and YA09 for the NFC-e (NT 2016.002; 865, 866, 869): the payments cover vNF, and the
//   change vTroco is their excess over it.
// - YA02a (NT 2020.006; 441): a payment of means 99 ("Outros") names it in xPag, 2 to 60
//   characters, on the NF-e and the NFC-e.
// - An authorised note's protocol (nfeProc): the note's own key, cStat 100 or 150, an nProt.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <memory>
#include <optional>
#include <vector>

namespace RegrasNFeTeste {

// An element with its text, attributes and children, namespaces dropped.
struct No
{
    QString nome, texto;
    QMap<QString, QString> atributos;
    std::vector<std::unique_ptr<No>> filhos;

    const No *Filho(const QString &caminho) const
    {
        const No *n = this;
        for (const QString &parte : caminho.split(QLatin1Char('/'))) {
            const No *achado = nullptr;
            for (const auto &f : n->filhos) {
                if (f->nome == parte) {
                    achado = f.get();
                    break;
                }
            }
            if (!achado) {
                return nullptr;
            }
            n = achado;
        }
        return n;
    }
    QList<const No *> Filhos(const QString &nome) const
    {
        QList<const No *> r;
        for (const auto &f : filhos) {
            if (f->nome == nome) {
                r << f.get();
            }
        }
        return r;
    }
    QString Valor(const QString &caminho) const
    {
        const No *n = Filho(caminho);
        return n ? n->texto : QString();
    }
    // Every element of that name below this one, at any depth.
    void Todos(const QString &nome, QList<const No *> &r) const
    {
        for (const auto &f : filhos) {
            if (f->nome == nome) {
                r << f.get();
            }
            f->Todos(nome, r);
        }
    }
};

inline std::unique_ptr<No> Ler(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    auto raiz = std::make_unique<No>();
    std::vector<No *> pilha{raiz.get()};
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            auto n = std::make_unique<No>();
            n->nome = r.name().toString();
            for (const QXmlStreamAttribute &a : r.attributes()) {
                n->atributos.insert(a.name().toString(), a.value().toString());
            }
            No *p = n.get();
            pilha.back()->filhos.push_back(std::move(n));
            pilha.push_back(p);
        } else if (r.isCharacters() && !r.isWhitespace()) {
            pilha.back()->texto += r.text().toString();
        } else if (r.isEndElement()) {
            pilha.pop_back();
        }
    }
    if (r.hasError()) {
        return nullptr;
    }
    return raiz;
}

// A decimal of the layout in cents; empty when it has more than two places or is no decimal.
inline std::optional<qint64> Centavos(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        return 0;
    }
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? t : t.left(ponto);
    QString fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
    if (fracao.size() > 2) {
        return std::nullopt;
    }
    fracao = fracao.leftJustified(2, QLatin1Char('0'));
    bool ok1 = false, ok2 = false;
    const qint64 i = inteira.toLongLong(&ok1);
    const qint64 f = fracao.toLongLong(&ok2);
    if (!ok1 || !ok2 || inteira.startsWith(QLatin1Char('-'))) {
        return std::nullopt;
    }
    return i * 100 + f;
}

inline QString Reais(qint64 centavos)
{
    return QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

// The modulo-11 check digit of a key's first 43 digits (weights 2 to 9 from the right; remainders
// 0 and 1 give 0), as the MOC gives it.
inline int DigitoChave(const QString &k43)
{
    int soma = 0, peso = 2;
    for (qsizetype i = k43.size() - 1; i >= 0; --i) {
        soma += (k43.at(i).unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// One broken rule: its code in the MOC, the authority's status code and what is wrong.
struct Falha
{
    QString regra, cStat, texto;
    QString Linha() const { return QStringLiteral("%1 (%2): %3").arg(regra, cStat, texto); }
};

// The rules above on one NFe element. `origens`: the origin each item (nItem) has, where the test
// knows it.
inline QList<Falha> ConferirNFe(const No &nfe, const QMap<int, int> &origens = {})
{
    QList<Falha> f;
    const No *inf = nfe.Filho(QStringLiteral("infNFe"));
    if (!inf) {
        return {{QStringLiteral("A01"), QStringLiteral("225"), QStringLiteral("sem infNFe")}};
    }
    const QString mod = inf->Valor(QStringLiteral("ide/mod"));
    const bool nfce = mod == QLatin1String("65");
    const QString cNF = inf->Valor(QStringLiteral("ide/cNF"));
    const QString nNF = inf->Valor(QStringLiteral("ide/nNF"));

    // B03-10: the numeric code.
    static const QStringList sequencias = {"00000000", "11111111", "22222222", "33333333", "44444444",
                                           "55555555", "66666666", "77777777", "88888888", "99999999",
                                           "12345678", "23456789", "34567890", "45678901", "56789012",
                                           "67890123", "78901234", "89012345", "90123456", "01234567"};
    if (cNF.toLongLong() == nNF.toLongLong() || sequencias.contains(cNF)) {
        f << Falha{QStringLiteral("B03-10"), QStringLiteral("897"),
                   QStringLiteral("cNF %1 com nNF %2: código numérico em formato inválido").arg(cNF, nNF)};
    }

    // The key in the Id.
    const QString id = inf->atributos.value(QStringLiteral("Id"));
    const QString dhEmi = inf->Valor(QStringLiteral("ide/dhEmi"));
    QString doc = inf->Valor(QStringLiteral("emit/CNPJ"));
    if (doc.isEmpty()) {
        doc = inf->Valor(QStringLiteral("emit/CPF"));
    }
    const QString k43 = inf->Valor(QStringLiteral("ide/cUF")) + dhEmi.mid(2, 2) + dhEmi.mid(5, 2) +
                        doc.rightJustified(14, QLatin1Char('0')) + mod +
                        inf->Valor(QStringLiteral("ide/serie")).rightJustified(3, QLatin1Char('0')) +
                        nNF.rightJustified(9, QLatin1Char('0')) + inf->Valor(QStringLiteral("ide/tpEmis")) + cNF;
    const QString chave = id.mid(3);
    if (!id.startsWith(QLatin1String("NFe")) || chave.size() != 44 || chave.left(43) != k43 ||
        chave.right(1) != QString::number(DigitoChave(k43)) ||
        inf->Valor(QStringLiteral("ide/cDV")) != chave.right(1)) {
        f << Falha{QStringLiteral("A02"), QStringLiteral("502"),
                   QStringLiteral("Id %1 não é a chave dos campos da nota (%2 e o dígito)").arg(id, k43)};
    }

    const QString crt = inf->Valor(QStringLiteral("emit/CRT"));
    const bool simples = crt == QLatin1String("1") || crt == QLatin1String("4");
    const auto campo = [](const No *no, const char *nome) -> qint64 {
        if (!no) {
            return 0;
        }
        const std::optional<qint64> c = Centavos(no->Valor(QLatin1String(nome)));
        return c.value_or(0);
    };
    // Item sums, by the total's name.
    QMap<QString, qint64> soma;
    for (const No *det : inf->Filhos(QStringLiteral("det"))) {
        const QString nItem = det->atributos.value(QStringLiteral("nItem"));
        const No *prod = det->Filho(QStringLiteral("prod"));
        const No *imp = det->Filho(QStringLiteral("imposto"));
        if (nfce && imp && imp->Filho(QStringLiteral("IPI"))) {
            f << Falha{QStringLiteral("O01-10"), QStringLiteral("742"),
                       QStringLiteral("item %1: NFC-e com grupo do IPI").arg(nItem)};
        }
        const No *icms = nullptr;
        if (const No *g = imp ? imp->Filho(QStringLiteral("ICMS")) : nullptr; g && !g->filhos.empty()) {
            icms = g->filhos.front().get();
        }
        if (icms) {
            const bool temCsosn = icms->Filho(QStringLiteral("CSOSN")) != nullptr;
            if (simples && !temCsosn) {
                f << Falha{QStringLiteral("N12"), QStringLiteral("590"),
                           QStringLiteral("item %1: CST %2 de emissor do Simples Nacional (CRT %3)")
                               .arg(nItem, icms->Valor(QStringLiteral("CST")), crt)};
            }
            if (!simples && temCsosn) {
                f << Falha{QStringLiteral("N12a"), QStringLiteral("591"),
                           QStringLiteral("item %1: CSOSN %2 de emissor que não é do Simples Nacional (CRT %3)")
                               .arg(nItem, icms->Valor(QStringLiteral("CSOSN")), crt)};
            }
            const QString orig = icms->Valor(QStringLiteral("orig"));
            if (origens.contains(nItem.toInt()) && orig != QString::number(origens.value(nItem.toInt()))) {
                f << Falha{QStringLiteral("N11"), QStringLiteral("-"),
                           QStringLiteral("item %1: origem %2 na nota, %3 no item")
                               .arg(nItem, orig)
                               .arg(origens.value(nItem.toInt()))};
            }
            for (const char *c : {"vBC", "vICMS", "vICMSDeson", "vFCP", "vBCST", "vFCPST", "vFCPSTRet"}) {
                soma[QLatin1String(c)] += campo(icms, c);
            }
            soma[QStringLiteral("vST")] += campo(icms, "vICMSST");
        }
        if (prod) {
            if (prod->Valor(QStringLiteral("indTot")) == QLatin1String("1")) {
                soma[QStringLiteral("vProd")] += campo(prod, "vProd");
            }
            for (const char *c : {"vFrete", "vSeg", "vDesc", "vOutro"}) {
                soma[QLatin1String(c)] += campo(prod, c);
            }
        }
        if (imp) {
            soma[QStringLiteral("vII")] += campo(imp->Filho(QStringLiteral("II")), "vII");
            soma[QStringLiteral("vIPI")] += campo(imp->Filho(QStringLiteral("IPI/IPITrib")), "vIPI");
            for (const char *t : {"PIS", "COFINS"}) {
                const No *g = imp->Filho(QLatin1String(t));
                if (g && !g->filhos.empty()) {
                    soma[QStringLiteral("v") + QLatin1String(t)] +=
                        campo(g->filhos.front().get(), (QByteArray("v") + t).constData());
                }
            }
            const No *uf = imp->Filho(QStringLiteral("ICMSUFDest"));
            for (const char *c : {"vFCPUFDest", "vICMSUFDest", "vICMSUFRemet"}) {
                soma[QLatin1String(c)] += campo(uf, c);
            }
        }
        soma[QStringLiteral("vIPIDevol")] += campo(det->Filho(QStringLiteral("impostoDevol/IPI")), "vIPIDevol");
    }

    const No *tot = inf->Filho(QStringLiteral("total/ICMSTot"));
    if (!tot) {
        f << Falha{QStringLiteral("W02"), QStringLiteral("225"), QStringLiteral("sem ICMSTot")};
        return f;
    }
    struct Total
    {
        const char *nome, *regra, *cStat;
    };
    const Total totais[] = {
        {"vBC", "W03-10", "531"},       {"vICMS", "W04-10", "532"},      {"vICMSDeson", "W04a-10", "-"},
        {"vFCPUFDest", "W04c-10", "-"}, {"vICMSUFDest", "W04e-10", "-"}, {"vICMSUFRemet", "W04g-10", "-"},
        {"vFCP", "W04h-10", "-"},       {"vBCST", "W05-10", "533"},      {"vST", "W06-10", "534"},
        {"vFCPST", "W06a-10", "-"},     {"vFCPSTRet", "W06b-10", "-"},   {"vProd", "W07-10", "564"},
        {"vFrete", "W08-10", "535"},    {"vSeg", "W09-10", "536"},       {"vDesc", "W10-10", "537"},
        {"vII", "W11-10", "601"},       {"vIPI", "W12-10", "538"},       {"vIPIDevol", "W12a-10", "863"},
        {"vPIS", "W13-10", "602"},      {"vCOFINS", "W14-10", "603"},    {"vOutro", "W15-10", "604"},
    };
    for (const Total &t : totais) {
        const QString nome = QLatin1String(t.nome);
        const std::optional<qint64> escrito = Centavos(tot->Valor(nome));
        const bool presente = tot->Filho(nome) != nullptr;
        if (!presente && soma.value(nome) == 0) {
            continue;
        }
        if (!escrito || *escrito != soma.value(nome)) {
            f << Falha{QLatin1String(t.regra), QLatin1String(t.cStat),
                       QStringLiteral("total %1 = %2, soma dos itens %3")
                           .arg(nome, tot->Valor(nome), Reais(soma.value(nome)))};
        }
    }
    const auto t = [&](const char *c) { return campo(tot, c); };
    const qint64 vServ = campo(inf->Filho(QStringLiteral("total/ISSQNtot")), "vServ");
    const qint64 vNF = t("vProd") - t("vDesc") - t("vICMSDeson") + t("vST") + t("vFCPST") + t("vFrete") + t("vSeg") +
                       t("vOutro") + t("vII") + t("vIPI") + t("vIPIDevol") + vServ;
    if (vNF != t("vNF")) {
        f << Falha{
            QStringLiteral("W16-10"), QStringLiteral("610"),
            QStringLiteral("vNF %1, a soma dos seus valores %2").arg(tot->Valor(QStringLiteral("vNF")), Reais(vNF))};
    }

    // "Outros" says what the means was (NT 2020.006, field YA02a).
    if (const No *pag = inf->Filho(QStringLiteral("pag"))) {
        for (const No *d : pag->Filhos(QStringLiteral("detPag"))) {
            const qsizetype n = d->Valor(QStringLiteral("xPag")).trimmed().size();
            if (d->Valor(QStringLiteral("tPag")) == QLatin1String("99") && (n < 2 || n > 60)) {
                f << Falha{QStringLiteral("YA02a"), QStringLiteral("441"),
                           QStringLiteral("pagamento 99 (Outros) sem a descrição do meio de pagamento (xPag)")};
            }
        }
    }

    // The payments of an NFC-e cover its value; the change is their excess (NT 2016.002).
    if (nfce) {
        const No *pag = inf->Filho(QStringLiteral("pag"));
        qint64 pago = 0;
        if (pag) {
            for (const No *d : pag->Filhos(QStringLiteral("detPag"))) {
                pago += campo(d, "vPag");
            }
        }
        const bool temTroco = pag && pag->Filho(QStringLiteral("vTroco"));
        const qint64 troco = pag ? campo(pag, "vTroco") : 0;
        if (pago < t("vNF")) {
            f << Falha{QStringLiteral("YA03"), QStringLiteral("865"),
                       QStringLiteral("pagamentos %1 abaixo de vNF %2").arg(Reais(pago), Reais(t("vNF")))};
        } else if (pago > t("vNF") && !temTroco) {
            f << Falha{QStringLiteral("YA09"), QStringLiteral("866"),
                       QStringLiteral("pagamentos %1 acima de vNF %2 sem troco").arg(Reais(pago), Reais(t("vNF")))};
        } else if (troco != pago - t("vNF")) {
            f << Falha{
                QStringLiteral("YA09"), QStringLiteral("869"),
                QStringLiteral("troco %1, pagamentos %2 menos vNF %3").arg(Reais(troco), Reais(pago), Reais(t("vNF")))};
        }
    }
    return f;
}

// Every NFe of a note, a batch (enviNFe) or an authorised note (nfeProc); a document that does not
// parse, or holds no NFe, is one failure.
inline QList<Falha> ConferirDocumento(const QByteArray &xml, const QMap<int, int> &origens = {})
{
    const std::unique_ptr<No> raiz = Ler(xml);
    if (!raiz) {
        return {{QStringLiteral("XML"), QStringLiteral("243"), QStringLiteral("XML mal formado")}};
    }
    QList<const No *> notas;
    raiz->Todos(QStringLiteral("NFe"), notas);
    if (notas.isEmpty()) {
        return {{QStringLiteral("XML"), QStringLiteral("225"), QStringLiteral("nenhuma NFe no documento")}};
    }
    QList<Falha> f;
    for (const No *n : notas) {
        f << ConferirNFe(*n, origens);
    }
    return f;
}

// The lines of the failures of ConferirDocumento: empty when every rule holds.
inline QStringList Conferir(const QByteArray &xml, const QMap<int, int> &origens = {})
{
    QStringList r;
    for (const Falha &f : ConferirDocumento(xml, origens)) {
        r << f.Linha();
    }
    return r;
}

// An authorised note (nfeProc): the note's rules, and a protocol of that very key, authorised
// (100, or 150 out of time) and numbered.
inline QStringList ConferirAutorizada(const QByteArray &nfeProc)
{
    QStringList r = Conferir(nfeProc);
    const std::unique_ptr<No> raiz = Ler(nfeProc);
    const No *proc = raiz ? raiz->Filho(QStringLiteral("nfeProc")) : nullptr;
    const No *prot = proc ? proc->Filho(QStringLiteral("protNFe/infProt")) : nullptr;
    if (!prot) {
        return r << QStringLiteral("nfeProc sem protocolo");
    }
    const QString chave = proc->Filho(QStringLiteral("NFe/infNFe"))
                              ? proc->Filho(QStringLiteral("NFe/infNFe"))->atributos.value(QStringLiteral("Id")).mid(3)
                              : QString();
    if (prot->Valor(QStringLiteral("chNFe")) != chave || chave.isEmpty()) {
        r << QStringLiteral("protocolo da chave %1 numa nota de chave %2")
                 .arg(prot->Valor(QStringLiteral("chNFe")), chave);
    }
    const QString cStat = prot->Valor(QStringLiteral("cStat"));
    if (cStat != QLatin1String("100") && cStat != QLatin1String("150")) {
        r << QStringLiteral("protocolo com cStat %1, não de autorização").arg(cStat);
    }
    if (prot->Valor(QStringLiteral("nProt")).trimmed().isEmpty()) {
        r << QStringLiteral("protocolo sem nProt");
    }
    return r;
}

} // namespace RegrasNFeTeste
