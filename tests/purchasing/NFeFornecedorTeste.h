// Suppliers' notes of the purchasing tests, built group by group in the layout's order (4.00 by
// default, 3.10 and 2.00 on request) with a signature group of the layout's form (test bytes),
// and the folder of the official schemas.
#pragma once

#include "fiscal/UDocumentoNFe.h"

#include <QList>
#include <QString>

namespace NFeFornecedorTeste {

inline QString PastaSchemas()
{
    const QByteArray env = qgetenv("KELMORA_SCHEMAS_NFE");
    return env.isEmpty() ? QStringLiteral(KELMORA_SCHEMAS_NFE_DIR) : QString::fromLocal8Bit(env);
}

inline const QString CnpjEmpresa = QStringLiteral("11222333000181");
inline const QString CnpjFornecedor = QStringLiteral("11444777000161");

struct Item
{
    QString codigo;
    QString descricao;
    QString qCom;  // decimal text as the note carries it
    QString vProd; // the line total
    QString cfop = QStringLiteral("5102");
    bool simples = false; // CSOSN 102 instead of CST 00
};

struct Nota
{
    QString versao = QStringLiteral("4.00");
    bool proc = true;
    QString cnpjEmitente = CnpjFornecedor;
    QString cnpjDestinatario = CnpjEmpresa;
    int nNF = 321;
    int tpNF = 1;
    QString natOp = QStringLiteral("VENDA DE MERCADORIA");
    QList<Item> itens = {{QStringLiteral("CX-RACAO"), QStringLiteral("RACAO GATOS CX 12UN"), QStringLiteral("2.0000"),
                          QStringLiteral("240.00")},
                         {QStringLiteral("ar-77"), QStringLiteral("AREIA HIGIENICA"), QStringLiteral("3.5000"),
                          QStringLiteral("52.50"), QStringLiteral("5405"), true}};
    QList<QPair<QString, QString>> dups = {{QStringLiteral("2024-02-15"), QStringLiteral("100.00")},
                                           {QStringLiteral("2024-03-15"), QStringLiteral("100.00")},
                                           {QStringLiteral("2024-04-15"), QStringLiteral("92.50")}};
    QString refNFe;  // a referenced key, when set
    QString vNF = QStringLiteral("292.50");
    int finNFe = 1;
    // The emission and exit times of layouts 3.10 and later, with the issuer's offset.
    QString dhEmi = QStringLiteral("2024-01-15T10:30:00-03:00");
    QString dhSaiEnt = QStringLiteral("2024-01-16T08:05:00-03:00");
};

inline TNotaNFe Montar(const Nota &o)
{
    const bool v4 = o.versao == QLatin1String("4.00");
    const bool v2 = o.versao == QLatin1String("2.00");
    TNotaNFe n(o.versao);
    TNoXML &ide = n.Grupo(QStringLiteral("ide"));
    ide.Campo(QStringLiteral("cUF"), 35).Campo(QStringLiteral("cNF"), QStringLiteral("10203040"));
    ide.Campo(QStringLiteral("natOp"), o.natOp);
    if (!v4) {
        ide.Campo(QStringLiteral("indPag"), 1);
    }
    ide.Campo(QStringLiteral("mod"), 55).Campo(QStringLiteral("serie"), 2).Campo(QStringLiteral("nNF"), o.nNF);
    if (v2) {
        ide.Campo(QStringLiteral("dEmi"), QStringLiteral("2011-05-10"))
            .Campo(QStringLiteral("dSaiEnt"), QStringLiteral("2011-05-11"))
            .Campo(QStringLiteral("hSaiEnt"), QStringLiteral("14:30:00"));
    } else {
        ide.Campo(QStringLiteral("dhEmi"), o.dhEmi);
        if (!o.dhSaiEnt.isEmpty()) {
            ide.Campo(QStringLiteral("dhSaiEnt"), o.dhSaiEnt);
        }
    }
    ide.Campo(QStringLiteral("tpNF"), o.tpNF);
    if (!v2) {
        ide.Campo(QStringLiteral("idDest"), 1);
    }
    ide.Campo(QStringLiteral("cMunFG"), 3550308)
        .Campo(QStringLiteral("tpImp"), 1)
        .Campo(QStringLiteral("tpEmis"), 1)
        .Campo(QStringLiteral("tpAmb"), 2)
        .Campo(QStringLiteral("finNFe"), o.finNFe);
    if (!v2) {
        ide.Campo(QStringLiteral("indFinal"), 0).Campo(QStringLiteral("indPres"), 9);
    }
    ide.Campo(QStringLiteral("procEmi"), 0).Campo(QStringLiteral("verProc"), QStringLiteral("Fornecedor 2.1"));
    if (!o.refNFe.isEmpty()) {
        ide.Grupo(QStringLiteral("NFref")).Campo(QStringLiteral("refNFe"), o.refNFe);
    }
    TNoXML &emitente = n.Grupo(QStringLiteral("emit"));
    emitente.Campo(QStringLiteral("CNPJ"), o.cnpjEmitente).Campo(QStringLiteral("xNome"), QStringLiteral("DISTRIBUIDORA PET SUL LTDA"));
    emitente.Grupo(QStringLiteral("enderEmit"))
        .Campo(QStringLiteral("xLgr"), QStringLiteral("Rua do Comercio"))
        .Campo(QStringLiteral("nro"), QStringLiteral("900"))
        .Campo(QStringLiteral("xBairro"), QStringLiteral("Distrito Industrial"))
        .Campo(QStringLiteral("cMun"), 3550308)
        .Campo(QStringLiteral("xMun"), QStringLiteral("Sao Paulo"))
        .Campo(QStringLiteral("UF"), QStringLiteral("SP"))
        .Campo(QStringLiteral("CEP"), QStringLiteral("04001000"))
        .Campo(QStringLiteral("fone"), QStringLiteral("1140041234"));
    emitente.Campo(QStringLiteral("IE"), QStringLiteral("110042490114")).Campo(QStringLiteral("CRT"), 3);
    TNoXML &dest = n.Grupo(QStringLiteral("dest"));
    dest.Campo(QStringLiteral("CNPJ"), o.cnpjDestinatario).Campo(QStringLiteral("xNome"), QStringLiteral("PET SHOP AMIGO FIEL LTDA"));
    dest.Grupo(QStringLiteral("enderDest"))
        .Campo(QStringLiteral("xLgr"), QStringLiteral("Rua das Flores"))
        .Campo(QStringLiteral("nro"), QStringLiteral("100"))
        .Campo(QStringLiteral("xBairro"), QStringLiteral("Centro"))
        .Campo(QStringLiteral("cMun"), 3550308)
        .Campo(QStringLiteral("xMun"), QStringLiteral("Sao Paulo"))
        .Campo(QStringLiteral("UF"), QStringLiteral("SP"));
    if (!v2) {
        dest.Campo(QStringLiteral("indIEDest"), 1);
    }
    dest.Campo(QStringLiteral("IE"), QStringLiteral("110042490114"));
    int nItem = 0;
    for (const Item &it : o.itens) {
        TNoXML &det = n.NovoItem(++nItem);
        const QString ean = v4 ? QStringLiteral("SEM GTIN") : QStringLiteral("7891000100103");
        det.Grupo(QStringLiteral("prod"))
            .Campo(QStringLiteral("cProd"), it.codigo)
            .Campo(QStringLiteral("cEAN"), ean)
            .Campo(QStringLiteral("xProd"), it.descricao)
            .Campo(QStringLiteral("NCM"), QStringLiteral("23091000"))
            .Campo(QStringLiteral("CFOP"), it.cfop)
            .Campo(QStringLiteral("uCom"), QStringLiteral("CX"))
            .Campo(QStringLiteral("qCom"), it.qCom)
            .Campo(QStringLiteral("vUnCom"), QStringLiteral("1.0000000000"))
            .Campo(QStringLiteral("vProd"), it.vProd)
            .Campo(QStringLiteral("cEANTrib"), ean)
            .Campo(QStringLiteral("uTrib"), QStringLiteral("CX"))
            .Campo(QStringLiteral("qTrib"), it.qCom)
            .Campo(QStringLiteral("vUnTrib"), QStringLiteral("1.0000000000"))
            .Campo(QStringLiteral("indTot"), 1);
        TNoXML &imp = det.Grupo(QStringLiteral("imposto"));
        if (it.simples) {
            imp.Grupo(QStringLiteral("ICMS")).Grupo(QStringLiteral("ICMSSN102")).Campo(QStringLiteral("orig"), 0).Campo(
                QStringLiteral("CSOSN"), 102);
        } else {
            imp.Grupo(QStringLiteral("ICMS"))
                .Grupo(QStringLiteral("ICMS00"))
                .Campo(QStringLiteral("orig"), 1)
                .Campo(QStringLiteral("CST"), QStringLiteral("00"))
                .Campo(QStringLiteral("modBC"), 3)
                .Campo(QStringLiteral("vBC"), it.vProd)
                .Campo(QStringLiteral("pICMS"), QStringLiteral("18.0000"))
                .Campo(QStringLiteral("vICMS"), QStringLiteral("43.20"));
        }
        imp.Grupo(QStringLiteral("PIS"))
            .Grupo(QStringLiteral("PISAliq"))
            .Campo(QStringLiteral("CST"), QStringLiteral("01"))
            .Campo(QStringLiteral("vBC"), it.vProd)
            .Campo(QStringLiteral("pPIS"), QStringLiteral("1.6500"))
            .Campo(QStringLiteral("vPIS"), QStringLiteral("3.96"));
        imp.Grupo(QStringLiteral("COFINS"))
            .Grupo(QStringLiteral("COFINSAliq"))
            .Campo(QStringLiteral("CST"), QStringLiteral("01"))
            .Campo(QStringLiteral("vBC"), it.vProd)
            .Campo(QStringLiteral("pCOFINS"), QStringLiteral("7.6000"))
            .Campo(QStringLiteral("vCOFINS"), QStringLiteral("18.24"));
    }
    TNoXML &tot = n.Grupo(QStringLiteral("total")).Grupo(QStringLiteral("ICMSTot"));
    tot.Campo(QStringLiteral("vBC"), QStringLiteral("240.00")).Campo(QStringLiteral("vICMS"), QStringLiteral("43.20"));
    if (!v2) {
        tot.Campo(QStringLiteral("vICMSDeson"), QStringLiteral("0.00"));
    }
    if (v4) {
        tot.Campo(QStringLiteral("vFCP"), QStringLiteral("0.00"));
    }
    tot.Campo(QStringLiteral("vBCST"), QStringLiteral("0.00")).Campo(QStringLiteral("vST"), QStringLiteral("0.00"));
    if (v4) {
        tot.Campo(QStringLiteral("vFCPST"), QStringLiteral("0.00")).Campo(QStringLiteral("vFCPSTRet"), QStringLiteral("0.00"));
    }
    tot.Campo(QStringLiteral("vProd"), QStringLiteral("292.50"))
        .Campo(QStringLiteral("vFrete"), QStringLiteral("0.00"))
        .Campo(QStringLiteral("vSeg"), QStringLiteral("0.00"))
        .Campo(QStringLiteral("vDesc"), QStringLiteral("0.00"))
        .Campo(QStringLiteral("vII"), QStringLiteral("0.00"))
        .Campo(QStringLiteral("vIPI"), QStringLiteral("0.00"));
    if (v4) {
        tot.Campo(QStringLiteral("vIPIDevol"), QStringLiteral("0.00"));
    }
    tot.Campo(QStringLiteral("vPIS"), QStringLiteral("3.96"))
        .Campo(QStringLiteral("vCOFINS"), QStringLiteral("18.24"))
        .Campo(QStringLiteral("vOutro"), QStringLiteral("0.00"))
        .Campo(QStringLiteral("vNF"), o.vNF);
    TNoXML &transp = n.Grupo(QStringLiteral("transp"));
    transp.Campo(QStringLiteral("modFrete"), 1);
    transp.Grupo(QStringLiteral("vol"))
        .Campo(QStringLiteral("qVol"), 3)
        .Campo(QStringLiteral("esp"), QStringLiteral("CAIXA"))
        .Campo(QStringLiteral("pesoL"), QStringLiteral("30.500"))
        .Campo(QStringLiteral("pesoB"), QStringLiteral("31.250"));
    if (!o.dups.isEmpty()) {
        TNoXML &cobr = n.Grupo(QStringLiteral("cobr"));
        int nDup = 0;
        for (const auto &d : o.dups) {
            cobr.Grupo(QStringLiteral("dup"))
                .Campo(QStringLiteral("nDup"), QStringLiteral("%1").arg(++nDup, 3, 10, QLatin1Char('0')))
                .Campo(QStringLiteral("dVenc"), d.first)
                .Campo(QStringLiteral("vDup"), d.second);
        }
    }
    if (v4) {
        n.Grupo(QStringLiteral("pag"))
            .Grupo(QStringLiteral("detPag"))
            .Campo(QStringLiteral("tPag"), QStringLiteral("15"))
            .Campo(QStringLiteral("vPag"), o.vNF);
    }
    n.Grupo(QStringLiteral("infAdic"))
        .Campo(QStringLiteral("infAdFisco"), QStringLiteral("ICMS RECOLHIDO"))
        .Campo(QStringLiteral("infCpl"), QStringLiteral("PEDIDO 4455"));
    QString erro;
    n.GerarChave(erro);
    n.Raiz.Anexar(GrupoAssinatura(QStringLiteral("NFe") + n.Chave(), QStringLiteral("q83vEjRWeJq83vEjRWeJq83vEjQ="),
                                  QStringLiteral("c2lnbmF0dXJlIGJ5dGVzIG9mIHRoZSB0ZXN0"),
                                  QStringLiteral("Y2VydGlmaWNhdGUgYnl0ZXMgb2YgdGhlIHRlc3Q=")));
    if (o.proc) {
        TProtNFe p;
        p.versao = o.versao;
        p.tpAmb = QStringLiteral("2");
        p.verAplic = QStringLiteral("SP_NFE_PL009_V4");
        p.chNFe = n.Chave();
        p.dhRecbto = QStringLiteral("2024-01-15T10:30:05-03:00");
        p.nProt = QStringLiteral("135240000012345");
        p.digVal = QStringLiteral("q83vEjRWeJq83vEjRWeJq83vEjQ=");
        p.cStat = QStringLiteral("100");
        p.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
        n.Protocolo = p;
    }
    return n;
}

inline QByteArray Xml(const Nota &o)
{
    TNotaNFe n = Montar(o);
    return o.proc ? n.GravarProc() : n.GravarNFe();
}

} // namespace NFeFornecedorTeste
