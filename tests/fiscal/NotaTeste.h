// Notes, events and voiding requests of the tests, filled group by group the way the builder
// fills them, with a signature group of the layout's form (test bytes, not a real signature);
// and the folder of the official schemas that the tests validate against.
#pragma once

#include "fiscal/UDocumentoNFe.h"

#include <QDir>
#include <QTimeZone>
#include <QString>

namespace NotaTeste {

inline QString PastaSchemas()
{
    const QByteArray env = qgetenv("KELMORA_SCHEMAS_NFE");
    if (!env.isEmpty()) {
        return QString::fromLocal8Bit(env);
    }
    return QStringLiteral(KELMORA_SCHEMAS_NFE_DIR);
}

inline TNoXML Assinatura(const QString &id)
{
    return GrupoAssinatura(id, QStringLiteral("q83vEjRWeJq83vEjRWeJq83vEjQ="),
                           QStringLiteral("c2lnbmF0dXJlIGJ5dGVzIG9mIHRoZSB0ZXN0"),
                           QStringLiteral("Y2VydGlmaWNhdGUgYnl0ZXMgb2YgdGhlIHRlc3Q="));
}

struct ItemTeste
{
    QString codigo;
    QString descricao;
    Currency quantidade;
    Currency unitario;
};

// A note of model 55 or 65, number `numero`, issued on 2024-01-15, of two items by default; its
// numeric code is one the authority takes (not a run of rule B03-10).
inline TNotaNFe Nota(int modelo = 55, int numero = 123,
                 const QList<ItemTeste> &itens = {{QStringLiteral("001"), QStringLiteral("RAÇÃO CÃES 15KG"),
                                                   Currency(2), Currency::fromRaw(1999000)},
                                                  {QStringLiteral("002"), QStringLiteral("Shampoo & Condicionador"),
                                                   Currency::fromRaw(15000), Currency::fromRaw(250000)}})
{
    TNotaNFe n;
    TNoXML &ide = n.Grupo(QStringLiteral("ide"));
    ide.Campo(QStringLiteral("cUF"), 35)
        .Campo(QStringLiteral("cNF"), QStringLiteral("40817263"))
        .Campo(QStringLiteral("natOp"), QStringLiteral("VENDA DE MERCADORIA"))
        .Campo(QStringLiteral("mod"), modelo)
        .Campo(QStringLiteral("serie"), 1)
        .Campo(QStringLiteral("nNF"), numero)
        .Campo(QStringLiteral("dhEmi"), QStringLiteral("2024-01-15T10:30:00-03:00"))
        .Campo(QStringLiteral("tpNF"), 1)
        .Campo(QStringLiteral("idDest"), 1)
        .Campo(QStringLiteral("cMunFG"), 3550308)
        .Campo(QStringLiteral("tpImp"), modelo == 65 ? 4 : 1)
        .Campo(QStringLiteral("tpEmis"), 1)
        .Campo(QStringLiteral("tpAmb"), 2)
        .Campo(QStringLiteral("finNFe"), 1)
        .Campo(QStringLiteral("indFinal"), 1)
        .Campo(QStringLiteral("indPres"), 1)
        .Campo(QStringLiteral("procEmi"), 0)
        .Campo(QStringLiteral("verProc"), QStringLiteral("Kelmora 1.0"));
    TNoXML &emitente = n.Grupo(QStringLiteral("emit"));
    emitente.Campo(QStringLiteral("CNPJ"), QStringLiteral("11222333000181"))
        .Campo(QStringLiteral("xNome"), QStringLiteral("PET SHOP AMIGO FIEL LTDA"))
        .Campo(QStringLiteral("xFant"), QStringLiteral("Amigo Fiel"));
    emitente.Grupo(QStringLiteral("enderEmit"))
        .Campo(QStringLiteral("xLgr"), QStringLiteral("Rua das Flores"))
        .Campo(QStringLiteral("nro"), QStringLiteral("100"))
        .Campo(QStringLiteral("xBairro"), QStringLiteral("Centro"))
        .Campo(QStringLiteral("cMun"), 3550308)
        .Campo(QStringLiteral("xMun"), QStringLiteral("São Paulo"))
        .Campo(QStringLiteral("UF"), QStringLiteral("SP"))
        .Campo(QStringLiteral("CEP"), QStringLiteral("01001000"))
        .Campo(QStringLiteral("cPais"), 1058)
        .Campo(QStringLiteral("xPais"), QStringLiteral("BRASIL"));
    emitente.Campo(QStringLiteral("IE"), QStringLiteral("110042490114")).Campo(QStringLiteral("CRT"), 1);
    if (modelo == 55) {
        TNoXML &dest = n.Grupo(QStringLiteral("dest"));
        dest.Campo(QStringLiteral("CPF"), QStringLiteral("12345678909"))
            .Campo(QStringLiteral("xNome"), QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
        dest.Grupo(QStringLiteral("enderDest"))
            .Campo(QStringLiteral("xLgr"), QStringLiteral("Av. Brasil"))
            .Campo(QStringLiteral("nro"), QStringLiteral("5"))
            .Campo(QStringLiteral("xBairro"), QStringLiteral("Jardim"))
            .Campo(QStringLiteral("cMun"), 3550308)
            .Campo(QStringLiteral("xMun"), QStringLiteral("São Paulo"))
            .Campo(QStringLiteral("UF"), QStringLiteral("SP"))
            .Campo(QStringLiteral("CEP"), QStringLiteral("01002000"));
        dest.Campo(QStringLiteral("indIEDest"), 9).Campo(QStringLiteral("email"), QStringLiteral("cliente@example.com"));
    }
    Currency total;
    int nItem = 0;
    for (const ItemTeste &it : itens) {
        const Currency valor = Currency::fromRaw((it.quantidade.raw() * it.unitario.raw() + 5000) / 10000);
        total += valor;
        TNoXML &det = n.NovoItem(++nItem);
        det.Grupo(QStringLiteral("prod"))
            .Campo(QStringLiteral("cProd"), it.codigo)
            .Campo(QStringLiteral("cEAN"), QStringLiteral("SEM GTIN"))
            .Campo(QStringLiteral("xProd"), it.descricao)
            .Campo(QStringLiteral("NCM"), QStringLiteral("23091000"))
            .Campo(QStringLiteral("CFOP"), 5102)
            .Campo(QStringLiteral("uCom"), QStringLiteral("UN"))
            .Dec(QStringLiteral("qCom"), it.quantidade)
            .Dec(QStringLiteral("vUnCom"), it.unitario)
            .Dec(QStringLiteral("vProd"), valor)
            .Campo(QStringLiteral("cEANTrib"), QStringLiteral("SEM GTIN"))
            .Campo(QStringLiteral("uTrib"), QStringLiteral("UN"))
            .Dec(QStringLiteral("qTrib"), it.quantidade)
            .Dec(QStringLiteral("vUnTrib"), it.unitario)
            .Campo(QStringLiteral("indTot"), 1);
        TNoXML &imp = det.Grupo(QStringLiteral("imposto"));
        imp.Grupo(QStringLiteral("ICMS"))
            .Grupo(QStringLiteral("ICMSSN102"))
            .Campo(QStringLiteral("orig"), 0)
            .Campo(QStringLiteral("CSOSN"), 102);
        imp.Grupo(QStringLiteral("PIS")).Grupo(QStringLiteral("PISNT")).Campo(QStringLiteral("CST"), QStringLiteral("07"));
        imp.Grupo(QStringLiteral("COFINS"))
            .Grupo(QStringLiteral("COFINSNT"))
            .Campo(QStringLiteral("CST"), QStringLiteral("07"));
    }
    TNoXML &tot = n.Grupo(QStringLiteral("total")).Grupo(QStringLiteral("ICMSTot"));
    for (const char *campo : {"vBC", "vICMS", "vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST", "vFCPSTRet"}) {
        tot.Dec(QString::fromLatin1(campo), Currency());
    }
    tot.Dec(QStringLiteral("vProd"), total);
    for (const char *campo : {"vFrete", "vSeg", "vDesc", "vII", "vIPI", "vIPIDevol", "vPIS", "vCOFINS", "vOutro"}) {
        tot.Dec(QString::fromLatin1(campo), Currency());
    }
    tot.Dec(QStringLiteral("vNF"), total);
    n.Grupo(QStringLiteral("transp")).Campo(QStringLiteral("modFrete"), 9);
    TNoXML &pag = n.Grupo(QStringLiteral("pag"));
    pag.Grupo(QStringLiteral("detPag")).Campo(QStringLiteral("tPag"), QStringLiteral("01")).Dec(QStringLiteral("vPag"), total);
    n.Grupo(QStringLiteral("infAdic")).Campo(QStringLiteral("infCpl"), QStringLiteral("EMPRESA OPTANTE PELO SIMPLES NACIONAL."));
    n.Grupo(QStringLiteral("infRespTec"))
        .Campo(QStringLiteral("CNPJ"), QStringLiteral("11222333000181"))
        .Campo(QStringLiteral("xContato"), QStringLiteral("Suporte Kelmora"))
        .Campo(QStringLiteral("email"), QStringLiteral("suporte@example.com"))
        .Campo(QStringLiteral("fone"), QStringLiteral("1133334444"));
    QString erro;
    n.GerarChave(erro);
    if (modelo == 65) {
        TNoXML &supl = n.Raiz.Grupo(QStringLiteral("infNFeSupl"));
        supl.Campo(QStringLiteral("qrCode"),
                   QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + n.Chave() +
                       QStringLiteral("|2|2|1|0123456789ABCDEF0123456789ABCDEF01234567"))
            .Campo(QStringLiteral("urlChave"), QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"));
    }
    n.Raiz.Anexar(Assinatura(QStringLiteral("NFe") + n.Chave()));
    return n;
}

inline TProtNFe Protocolo(const QString &chave)
{
    TProtNFe p;
    p.tpAmb = QStringLiteral("2");
    p.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    p.chNFe = chave;
    p.dhRecbto = QStringLiteral("2024-01-15T10:30:05-03:00");
    p.nProt = QStringLiteral("135240000012345");
    p.digVal = QStringLiteral("q83vEjRWeJq83vEjRWeJq83vEjQ=");
    p.cStat = QStringLiteral("100");
    p.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    return p;
}

inline TEventoNFe Evento(TTipoEventoNFe tipo, const QString &chave)
{
    TEventoNFe e;
    e.cOrgao = tipo == TTipoEventoNFe::Ciencia ? 91 : 35;
    e.tpAmb = 2;
    e.CNPJ = QStringLiteral("11222333000181");
    e.chNFe = chave;
    e.dhEvento = QDateTime(QDate(2024, 1, 16), QTime(9, 0), QTimeZone(-3 * 3600));
    e.tpEvento = tipo;
    e.nSeqEvento = 1;
    e.nProt = QStringLiteral("135240000012345");
    e.xJust = QStringLiteral("Venda desfeita a pedido do cliente");
    e.xCorrecao = QStringLiteral("Correção do endereço de entrega: número 50");
    e.Assinatura = Assinatura(e.Id());
    return e;
}

} // namespace NotaTeste
