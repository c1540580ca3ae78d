#include "purchasing/ULeitorNFeFornecedor.h"

#include "core/ErrorLog.h"
#include "fiscal/UXMLNFe.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QStringView>
#include <utility>

namespace {

// Reading stops at the first refusal; the reason is kept for the caller.
struct ULeitorNFeFornecedor_Leitura
{
    QString erro;

    bool Falhar(const QString &motivo)
    {
        if (erro.isEmpty()) {
            erro = motivo;
        }
        return false;
    }

    // A decimal of the layout: an optional minus, digits, and at most one point followed by
    // digits. Missing gives 0 unless the field is required.
    Currency Dec(const TNoXML &no, const QString &caminho, bool obrigatorio = false)
    {
        const TNoXML *campo = no.Filho(caminho);
        if (!campo) {
            if (obrigatorio) {
                Falhar(QStringLiteral("A NF-e não traz o campo %1.").arg(caminho));
            }
            return {};
        }
        const QString texto = campo->Texto.trimmed();
        bool ok = !texto.isEmpty();
        int pontos = 0;
        int digitos = 0;
        for (int i = 0; ok && i < texto.size(); ++i) {
            const QChar c = texto.at(i);
            if (c == QLatin1Char('-') && i == 0) {
                continue;
            }
            if (c == QLatin1Char('.')) {
                ok = ++pontos == 1 && digitos > 0 && i + 1 < texto.size();
            } else if (c.unicode() >= '0' && c.unicode() <= '9') {
                ++digitos;
            } else {
                ok = false;
            }
        }
        Currency valor;
        if (ok) {
            valor = Currency::fromSql(texto, &ok);
        }
        if (!ok) {
            Falhar(QStringLiteral("Valor inválido no campo %1: \"%2\".").arg(caminho, texto.left(40)));
            return {};
        }
        return valor;
    }

    int Inteiro(const TNoXML &no, const QString &caminho, bool obrigatorio, int padrao = 0)
    {
        const TNoXML *campo = no.Filho(caminho);
        if (!campo) {
            if (obrigatorio) {
                Falhar(QStringLiteral("A NF-e não traz o campo %1.").arg(caminho));
            }
            return padrao;
        }
        bool ok = false;
        const int v = campo->Texto.trimmed().toInt(&ok);
        if (!ok) {
            Falhar(QStringLiteral("Valor inválido no campo %1: \"%2\".").arg(caminho, campo->Texto.left(40)));
            return padrao;
        }
        return v;
    }

    QString Texto(const TNoXML &no, const QString &caminho, bool obrigatorio = false)
    {
        const TNoXML *campo = no.Filho(caminho);
        if (!campo || campo->Texto.trimmed().isEmpty()) {
            if (obrigatorio) {
                Falhar(QStringLiteral("A NF-e não traz o campo %1.").arg(caminho));
            }
            return {};
        }
        return campo->Texto.trimmed();
    }

    // "yyyy-MM-ddThh:mm:ss" with its offset; the note's own clock is kept, not converted.
    QDateTime DataHora(const TNoXML &no, const QString &caminho)
    {
        const QString t = Texto(no, caminho);
        if (t.isEmpty()) {
            return {};
        }
        const QDateTime dh = QDateTime::fromString(t, Qt::ISODate);
        if (!dh.isValid()) {
            Falhar(QStringLiteral("Data inválida no campo %1: \"%2\".").arg(caminho, t.left(40)));
            return {};
        }
        return QDateTime(dh.date(), dh.time());
    }

    QDate Data(const TNoXML &no, const QString &caminho)
    {
        const QString t = Texto(no, caminho);
        if (t.isEmpty()) {
            return {};
        }
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid()) {
            Falhar(QStringLiteral("Data inválida no campo %1: \"%2\".").arg(caminho, t.left(40)));
        }
        return d;
    }
};

// The first child group whose name begins with one of the prefixes (ICMS00, ICMSSN102, PISAliq...).
const TNoXML *ULeitorNFeFornecedor_GrupoImposto(const TNoXML *pai, const QStringList &prefixos)
{
    if (!pai) {
        return nullptr;
    }
    for (const auto &f : pai->TodosFilhos()) {
        for (const QString &p : prefixos) {
            if (f->Nome.startsWith(p) && !f->TodosFilhos().empty()) {
                return f.get();
            }
        }
    }
    return nullptr;
}

bool ULeitorNFeFornecedor_Hostil(const QByteArray &xml, QString &erro)
{
    // A supplier's note never needs a DTD: any declaration is refused before libxml2 sees the
    // text, so that no entity is ever declared, expanded or fetched.
    static const QByteArray marcas[] = {QByteArrayLiteral("<!DOCTYPE"), QByteArrayLiteral("<!ENTITY"),
                                        QByteArrayLiteral("<!doctype"), QByteArrayLiteral("<!entity")};
    for (const QByteArray &m : marcas) {
        if (xml.contains(m)) {
            erro = QStringLiteral("O arquivo traz uma declaração de DTD ou de entidade, que não é aceita.");
            return true;
        }
    }
    // Text in UTF-16 (a byte-order mark or zero bytes) would slip past the scan above.
    if (xml.startsWith("\xFE\xFF") || xml.startsWith("\xFF\xFE") || xml.contains('\0')) {
        erro = QStringLiteral("O arquivo não está em UTF-8.");
        return true;
    }
    // The NF-e is written in UTF-8 (Manual de Orientação do Contribuinte, padrão de documento
    // XML): a note that declares another encoding is not one the authority received as such.
    const qsizetype inicio = xml.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (xml.mid(inicio, 5) == "<?xml") {
        const qsizetype fim = xml.indexOf("?>", inicio);
        static const QRegularExpression codificacao(QStringLiteral("\\bencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
        const QRegularExpressionMatch m =
            codificacao.match(QString::fromLatin1(xml.mid(inicio, fim < 0 ? 200 : fim - inicio).left(200)));
        if (m.hasMatch() && m.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
            erro = QStringLiteral("A NF-e declara a codificação %1, mas o leiaute da NF-e exige UTF-8.")
                       .arg(m.captured(1).left(30));
            return true;
        }
    }
    return false;
}

// The parser's own words go to the error log; the user reads what happened in his.
QString ULeitorNFeFornecedor_XmlInvalido(const QString &tecnico)
{
    WriteErrorLog(QStringLiteral("Leitura da NF-e do fornecedor: ") + tecnico);
    static const QRegularExpression linha(QStringLiteral("\\bline (\\d+)"));
    const QRegularExpressionMatch m = linha.match(tecnico);
    return QStringLiteral("O arquivo não é um XML válido: está incompleto ou malformado") +
           (m.hasMatch() ? QStringLiteral(" (linha %1).").arg(m.captured(1)) : QStringLiteral("."));
}

QString ULeitorNFeFornecedor_SchemaInvalido(const QString &xsd, const QStringList &erros)
{
    WriteErrorLog(QStringLiteral("Validação da NF-e do fornecedor pelo schema %1: %2")
                      .arg(xsd, erros.mid(0, 5).join(QStringLiteral(" | "))));
    const QString primeiro = erros.value(0);
    static const QRegularExpression elemento(QStringLiteral("Element '(?:\\{[^}]*\\})?([A-Za-z0-9_.:-]+)'"));
    const QRegularExpressionMatch m = elemento.match(primeiro);
    QString oque = QStringLiteral("a nota não segue o leiaute");
    if (m.hasMatch()) {
        const QString campo = m.captured(1);
        if (primeiro.contains(QLatin1String("Missing child element"))) {
            oque = QStringLiteral("falta um campo obrigatório dentro de %1").arg(campo);
        } else if (primeiro.contains(QLatin1String("not expected"))) {
            oque = QStringLiteral("o campo %1 não é esperado nessa posição").arg(campo);
        } else if (primeiro.contains(QLatin1String("attribute"))) {
            oque = QStringLiteral("um atributo de %1 não segue o leiaute").arg(campo);
        } else {
            oque = QStringLiteral("o valor do campo %1 não é aceito").arg(campo);
        }
    }
    return QStringLiteral("A NF-e não é válida pelo schema %1: %2.").arg(xsd, oque);
}

bool ULeitorNFeFornecedor_Validar(const QByteArray &xml, const QString &versao, bool proc, const QString &pasta,
                                  QString &erro)
{
    const QString xsd = (proc ? QStringLiteral("procNFe_v%1.xsd") : QStringLiteral("nfe_v%1.xsd")).arg(versao);
    QStringList erros;
    if (TValidadorSchemaNFe::Validar(xml, pasta, xsd, erros)) {
        return true;
    }
    erro = ULeitorNFeFornecedor_SchemaInvalido(xsd, erros);
    return false;
}

void ULeitorNFeFornecedor_Item(ULeitorNFeFornecedor_Leitura &l, const TNoXML &det, TNFeFornecedorItem &it)
{
    it.nItem = det.ValorAtributo(QStringLiteral("nItem")).toInt();
    const TNoXML *prod = det.Filho(QStringLiteral("prod"));
    if (!prod) {
        l.Falhar(QStringLiteral("O item %1 da NF-e não traz o produto.").arg(it.nItem));
        return;
    }
    it.cProd = l.Texto(*prod, QStringLiteral("cProd"), true);
    it.cEAN = l.Texto(*prod, QStringLiteral("cEAN"));
    it.xProd = l.Texto(*prod, QStringLiteral("xProd"), true);
    it.NCM = l.Texto(*prod, QStringLiteral("NCM"));
    it.CFOP = l.Texto(*prod, QStringLiteral("CFOP"), true);
    it.uCom = l.Texto(*prod, QStringLiteral("uCom"));
    it.uTrib = l.Texto(*prod, QStringLiteral("uTrib"));
    it.qCom = l.Dec(*prod, QStringLiteral("qCom"), true);
    it.vProd = l.Dec(*prod, QStringLiteral("vProd"), true);
    it.vFrete = l.Dec(*prod, QStringLiteral("vFrete"));
    it.vSeg = l.Dec(*prod, QStringLiteral("vSeg"));
    it.vDesc = l.Dec(*prod, QStringLiteral("vDesc"));
    it.vOutro = l.Dec(*prod, QStringLiteral("vOutro"));
    it.infAdProd = l.Texto(det, QStringLiteral("infAdProd"));

    const TNoXML *imposto = det.Filho(QStringLiteral("imposto"));
    if (!imposto) {
        return;
    }
    if (const TNoXML *icms = ULeitorNFeFornecedor_GrupoImposto(imposto->Filho(QStringLiteral("ICMS")),
                                                               {QStringLiteral("ICMS")})) {
        it.orig = l.Texto(*icms, QStringLiteral("orig"));
        it.CST = l.Texto(*icms, QStringLiteral("CST"));
        it.CSOSN = l.Texto(*icms, QStringLiteral("CSOSN"));
        it.pRedBC = l.Dec(*icms, QStringLiteral("pRedBC"));
        it.vBC = l.Dec(*icms, QStringLiteral("vBC"));
        it.pICMS = l.Dec(*icms, QStringLiteral("pICMS"));
        it.vICMS = l.Dec(*icms, QStringLiteral("vICMS"));
        it.pMVAST = l.Dec(*icms, QStringLiteral("pMVAST"));
        it.pRedBCST = l.Dec(*icms, QStringLiteral("pRedBCST"));
        it.vBCST = l.Dec(*icms, QStringLiteral("vBCST"));
        it.pICMSST = l.Dec(*icms, QStringLiteral("pICMSST"));
        it.vICMSST = l.Dec(*icms, QStringLiteral("vICMSST"));
        it.vBCFCP = l.Dec(*icms, QStringLiteral("vBCFCP"));
        it.pFCP = l.Dec(*icms, QStringLiteral("pFCP"));
        it.vFCP = l.Dec(*icms, QStringLiteral("vFCP"));
        it.vBCFCPST = l.Dec(*icms, QStringLiteral("vBCFCPST"));
        it.pFCPST = l.Dec(*icms, QStringLiteral("pFCPST"));
        it.vFCPST = l.Dec(*icms, QStringLiteral("vFCPST"));
        it.vBCFCPSTRet = l.Dec(*icms, QStringLiteral("vBCFCPSTRet"));
        it.pFCPSTRet = l.Dec(*icms, QStringLiteral("pFCPSTRet"));
        it.vFCPSTRet = l.Dec(*icms, QStringLiteral("vFCPSTRet"));
    }
    if (const TNoXML *pis = ULeitorNFeFornecedor_GrupoImposto(imposto->Filho(QStringLiteral("PIS")),
                                                              {QStringLiteral("PIS")})) {
        it.cstPIS = l.Texto(*pis, QStringLiteral("CST"));
        it.bcPIS = l.Dec(*pis, QStringLiteral("vBC"));
        it.pPIS = l.Dec(*pis, QStringLiteral("pPIS"));
        it.vPIS = l.Dec(*pis, QStringLiteral("vPIS"));
    }
    if (const TNoXML *cofins = ULeitorNFeFornecedor_GrupoImposto(imposto->Filho(QStringLiteral("COFINS")),
                                                                 {QStringLiteral("COFINS")})) {
        it.cstCOFINS = l.Texto(*cofins, QStringLiteral("CST"));
        it.bcCOFINS = l.Dec(*cofins, QStringLiteral("vBC"));
        it.pCOFINS = l.Dec(*cofins, QStringLiteral("pCOFINS"));
        it.vCOFINS = l.Dec(*cofins, QStringLiteral("vCOFINS"));
    }
    if (const TNoXML *ipi = ULeitorNFeFornecedor_GrupoImposto(imposto->Filho(QStringLiteral("IPI")),
                                                              {QStringLiteral("IPITrib"), QStringLiteral("IPINT")})) {
        it.cstIPI = l.Texto(*ipi, QStringLiteral("CST"));
        it.bcIPI = l.Dec(*ipi, QStringLiteral("vBC"));
        it.pIPI = l.Dec(*ipi, QStringLiteral("pIPI"));
        it.vIPI = l.Dec(*ipi, QStringLiteral("vIPI"));
    }
}

} // namespace

std::optional<TNFeFornecedor> LerNFeFornecedor(const QByteArray &xml, const QString &pastaSchemas, QString *erro)
{
    auto recusar = [&](const QString &motivo) -> std::optional<TNFeFornecedor> {
        if (erro) {
            *erro = motivo;
        }
        return std::nullopt;
    };
    if (xml.size() > TamanhoMaximoNFeFornecedor) {
        return recusar(QStringLiteral("O arquivo passa de 20 MB e não é lido."));
    }
    QString motivo;
    if (ULeitorNFeFornecedor_Hostil(xml, motivo)) {
        return recusar(motivo);
    }
    std::optional<TNoXML> raiz = LerXML(xml, &motivo);
    if (!raiz) {
        return recusar(ULeitorNFeFornecedor_XmlInvalido(motivo));
    }
    const bool proc = raiz->Nome == QLatin1String("nfeProc");
    const TNoXML *nfe = proc ? raiz->Filho(QStringLiteral("NFe")) : &*raiz;
    if (!nfe || nfe->Nome != QLatin1String("NFe")) {
        return recusar(QStringLiteral("O arquivo não é uma NF-e."));
    }
    const TNoXML *inf = nfe->Filho(QStringLiteral("infNFe"));
    if (!inf) {
        return recusar(QStringLiteral("A NF-e não traz o grupo infNFe."));
    }
    TNFeFornecedor n;
    n.Versao = inf->ValorAtributo(QStringLiteral("versao")).trimmed();
    if (n.Versao == QLatin1String("3.10") || n.Versao == QLatin1String("4.00")) {
        if (!ULeitorNFeFornecedor_Validar(xml, n.Versao, proc, pastaSchemas, motivo)) {
            return recusar(motivo);
        }
    } else if (n.Versao != QLatin1String("2.00")) {
        return recusar(QStringLiteral("Versão de leiaute da NF-e não aceita: \"%1\".").arg(n.Versao.left(10)));
    }

    // The fields below are required by the reader in every layout; for 2.00, which comes
    // without a shipped schema, they are the whole check.
    ULeitorNFeFornecedor_Leitura l;
    const QString id = inf->ValorAtributo(QStringLiteral("Id")).trimmed().toUpper();
    n.Chave = id.startsWith(QLatin1String("NFE")) ? id.mid(3) : QString();
    bool chaveOk = n.Chave.size() == 44;
    for (const QChar c : std::as_const(n.Chave)) {
        chaveOk = chaveOk && c.unicode() < 128 && c.isLetterOrNumber();
    }
    if (!chaveOk) {
        return recusar(QStringLiteral("A NF-e não traz uma chave de acesso válida no Id de infNFe."));
    }
    const TNoXML *ide = inf->Filho(QStringLiteral("ide"));
    const TNoXML *emitente = inf->Filho(QStringLiteral("emit"));
    if (!ide || !emitente) {
        return recusar(QStringLiteral("A NF-e não traz a identificação e o emitente."));
    }
    n.natOp = l.Texto(*ide, QStringLiteral("natOp"), true);
    n.serie = l.Inteiro(*ide, QStringLiteral("serie"), true);
    n.nNF = l.Inteiro(*ide, QStringLiteral("nNF"), true);
    n.tpNF = l.Inteiro(*ide, QStringLiteral("tpNF"), true);
    n.finNFe = l.Inteiro(*ide, QStringLiteral("finNFe"), false, 1);
    if (ide->Filho(QStringLiteral("dhEmi"))) {
        n.DataHoraEmissao = l.DataHora(*ide, QStringLiteral("dhEmi"));
    } else {
        const QDate d = l.Data(*ide, QStringLiteral("dEmi"));
        n.DataHoraEmissao = d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    if (!n.DataHoraEmissao.isValid()) {
        l.Falhar(QStringLiteral("A NF-e não traz a data de emissão."));
    }
    if (ide->Filho(QStringLiteral("dhSaiEnt"))) {
        n.DataHoraSaidaEntrada = l.DataHora(*ide, QStringLiteral("dhSaiEnt"));
    } else if (ide->Filho(QStringLiteral("dSaiEnt"))) {
        const QDate d = l.Data(*ide, QStringLiteral("dSaiEnt"));
        if (const QString h = l.Texto(*ide, QStringLiteral("hSaiEnt")); !h.isEmpty()) {
            n.HoraSaidaEntrada = QTime::fromString(h, QStringLiteral("HH:mm:ss"));
            if (!n.HoraSaidaEntrada.isValid()) {
                l.Falhar(QStringLiteral("Hora inválida no campo hSaiEnt: \"%1\".").arg(h.left(20)));
            }
        }
        n.DataHoraSaidaEntrada = QDateTime(d, n.HoraSaidaEntrada.isValid() ? n.HoraSaidaEntrada : QTime(0, 0));
    }
    for (const TNoXML *ref : ide->Filhos(QStringLiteral("NFref"))) {
        TNFeFornecedorReferencia r;
        r.refNFe = l.Texto(*ref, QStringLiteral("refNFe"));
        r.cUF = l.Texto(*ref, QStringLiteral("refNF/cUF"));
        r.AAMM = l.Texto(*ref, QStringLiteral("refNF/AAMM"));
        r.CNPJ = l.Texto(*ref, QStringLiteral("refNF/CNPJ"));
        r.mod = l.Texto(*ref, QStringLiteral("refNF/mod"));
        r.serie = l.Texto(*ref, QStringLiteral("refNF/serie"));
        r.nNF = l.Texto(*ref, QStringLiteral("refNF/nNF"));
        r.modECF = l.Texto(*ref, QStringLiteral("refECF/mod"));
        r.nECF = l.Texto(*ref, QStringLiteral("refECF/nECF"));
        r.nCOO = l.Texto(*ref, QStringLiteral("refECF/nCOO"));
        n.Referencias << r;
    }

    n.CnpjEmitente = l.Texto(*emitente, QStringLiteral("CNPJ"));
    if (n.CnpjEmitente.isEmpty()) {
        n.CnpjEmitente = l.Texto(*emitente, QStringLiteral("CPF"));
    }
    n.CnpjEmitente = n.CnpjEmitente.toUpper();
    if (n.CnpjEmitente.isEmpty()) {
        l.Falhar(QStringLiteral("A NF-e não traz o CNPJ ou o CPF do emitente."));
    }
    n.xNomeEmitente = l.Texto(*emitente, QStringLiteral("xNome"), true);
    n.IEEmitente = l.Texto(*emitente, QStringLiteral("IE"));
    n.IMEmitente = l.Texto(*emitente, QStringLiteral("IM"));
    if (const TNoXML *end = emitente->Filho(QStringLiteral("enderEmit"))) {
        TNFeFornecedorEndereco &e = n.EnderecoEmitente;
        e.xLgr = l.Texto(*end, QStringLiteral("xLgr"));
        e.nro = l.Texto(*end, QStringLiteral("nro"));
        e.xCpl = l.Texto(*end, QStringLiteral("xCpl"));
        e.xBairro = l.Texto(*end, QStringLiteral("xBairro"));
        e.cMun = l.Texto(*end, QStringLiteral("cMun"));
        e.xMun = l.Texto(*end, QStringLiteral("xMun"));
        e.UF = l.Texto(*end, QStringLiteral("UF"));
        e.CEP = l.Texto(*end, QStringLiteral("CEP"));
        e.fone = l.Texto(*end, QStringLiteral("fone"));
    }
    if (const TNoXML *dest = inf->Filho(QStringLiteral("dest"))) {
        n.CnpjDestinatario = l.Texto(*dest, QStringLiteral("CNPJ"));
        if (n.CnpjDestinatario.isEmpty()) {
            n.CnpjDestinatario = l.Texto(*dest, QStringLiteral("CPF"));
        }
        n.CnpjDestinatario = n.CnpjDestinatario.toUpper();
    }

    const QList<const TNoXML *> dets = inf->Filhos(QStringLiteral("det"));
    if (dets.isEmpty()) {
        l.Falhar(QStringLiteral("A NF-e não traz itens."));
    }
    for (const TNoXML *det : dets) {
        TNFeFornecedorItem it;
        ULeitorNFeFornecedor_Item(l, *det, it);
        n.Itens << it;
    }

    const TNoXML *tot = inf->Filho(QStringLiteral("total/ICMSTot"));
    if (!tot) {
        l.Falhar(QStringLiteral("A NF-e não traz o grupo total/ICMSTot."));
    } else {
        n.vBC = l.Dec(*tot, QStringLiteral("vBC"));
        n.vICMS = l.Dec(*tot, QStringLiteral("vICMS"));
        n.vBCST = l.Dec(*tot, QStringLiteral("vBCST"));
        n.vST = l.Dec(*tot, QStringLiteral("vST"));
        n.vFCP = l.Dec(*tot, QStringLiteral("vFCP"));
        n.vFCPST = l.Dec(*tot, QStringLiteral("vFCPST"));
        n.vFCPSTRet = l.Dec(*tot, QStringLiteral("vFCPSTRet"));
        n.vProd = l.Dec(*tot, QStringLiteral("vProd"), true);
        n.vFrete = l.Dec(*tot, QStringLiteral("vFrete"));
        n.vSeg = l.Dec(*tot, QStringLiteral("vSeg"));
        n.vDesc = l.Dec(*tot, QStringLiteral("vDesc"));
        n.vIPI = l.Dec(*tot, QStringLiteral("vIPI"));
        n.vPIS = l.Dec(*tot, QStringLiteral("vPIS"));
        n.vCOFINS = l.Dec(*tot, QStringLiteral("vCOFINS"));
        n.vOutro = l.Dec(*tot, QStringLiteral("vOutro"));
        n.vNF = l.Dec(*tot, QStringLiteral("vNF"), true);
    }
    if (const TNoXML *transp = inf->Filho(QStringLiteral("transp"))) {
        n.modFrete = l.Inteiro(*transp, QStringLiteral("modFrete"), false, 9);
        if (const TNoXML *vol = transp->Filho(QStringLiteral("vol"))) {
            TNFeFornecedorVolume v;
            v.qVol = l.Texto(*vol, QStringLiteral("qVol"));
            v.esp = l.Texto(*vol, QStringLiteral("esp"));
            v.marca = l.Texto(*vol, QStringLiteral("marca"));
            v.nVol = l.Texto(*vol, QStringLiteral("nVol"));
            v.pesoL = l.Dec(*vol, QStringLiteral("pesoL"));
            v.pesoB = l.Dec(*vol, QStringLiteral("pesoB"));
            n.Volume = v;
        }
    }
    if (const TNoXML *cobr = inf->Filho(QStringLiteral("cobr"))) {
        for (const TNoXML *dup : cobr->Filhos(QStringLiteral("dup"))) {
            TNFeFornecedorDuplicata d;
            d.nDup = l.Texto(*dup, QStringLiteral("nDup"));
            d.dVenc = l.Data(*dup, QStringLiteral("dVenc"));
            d.vDup = l.Dec(*dup, QStringLiteral("vDup"), true);
            n.Duplicatas << d;
        }
    }
    n.infAdFisco = l.Texto(*inf, QStringLiteral("infAdic/infAdFisco"));
    n.infCpl = l.Texto(*inf, QStringLiteral("infAdic/infCpl"));
    if (!l.erro.isEmpty()) {
        return recusar(l.erro);
    }
    return n;
}

std::optional<TNFeFornecedor> LerArquivoNFeFornecedor(const QString &arquivo, const QString &pastaSchemas,
                                                      QString *erro)
{
    const QFileInfo info(arquivo);
    if (!info.isFile()) {
        if (erro) {
            *erro = QStringLiteral("Arquivo não encontrado.");
        }
        return std::nullopt;
    }
    // The size is checked before a byte is read.
    if (info.size() > TamanhoMaximoNFeFornecedor) {
        if (erro) {
            *erro = QStringLiteral("O arquivo passa de 20 MB e não é lido.");
        }
        return std::nullopt;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro) {
            *erro = QStringLiteral("Arquivo não encontrado.");
        }
        return std::nullopt;
    }
    return LerNFeFornecedor(f.read(TamanhoMaximoNFeFornecedor + 1), pastaSchemas, erro);
}
