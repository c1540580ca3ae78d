// The coupon extract of the SAT drivers in the receipt layout, printed through the receipt
// printer of the settings: issuer, extract number, items, totals, payments, remarks, the
// tax-burden value, the device's serial number and moment, the access key in groups of four,
// its Code 128 barcode and the QR code of the coupon.
#include "devices/USat.h"

#include "core/TextHelpers.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "devices/CFe.h"
#include "devices/UMiniImpressora.h"

#include <QRegularExpression>
#include <QStringList>

namespace USatExtrato {

QString Valor(Currency v)
{
    return CurrencyToTextF(v, ffNumber, 2);
}

QString Grupos(const QString &chave)
{
    const QString digitos = OnlyDigits(chave);
    QStringList partes;
    for (qsizetype i = 0; i < digitos.size(); i += 4) {
        partes << digitos.mid(i, 4);
    }
    return partes.join(QLatin1Char(' '));
}

QString Documento(const QString &cnpjCpf)
{
    return cnpjCpf.isEmpty() ? QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")
                             : (cnpjCpf.size() == 14 ? QStringLiteral("CNPJ do Consumidor: ")
                                                     : QStringLiteral("CPF do Consumidor: ")) +
                                   cnpjCpf;
}

void Cabecalho(AMiniImpressora &p, const TCFeEmit &emitente, int tpAmb)
{
    TFonteMiniImpressora centro;
    centro.Alinhamento = TAlinhamento::Centralizado;
    TFonteMiniImpressora negrito = centro;
    negrito.Negrito = true;
    p.AddTexto(emitente.xFant.isEmpty() ? emitente.xNome : emitente.xFant, &negrito);
    if (!emitente.xFant.isEmpty()) {
        p.AddTexto(emitente.xNome, &centro);
    }
    const TCFeEnderEmit &ender = emitente.EnderEmit;
    p.AddTexto(QStringList{ender.xLgr, ender.nro, ender.xCpl, ender.xBairro, ender.xMun, ender.CEP}.filter(QRegularExpression(QStringLiteral("\\S")))
                   .join(QStringLiteral(", ")),
               &centro);
    p.AddTexto(QStringLiteral("CNPJ: %1  IE: %2  IM: %3").arg(emitente.CNPJ, emitente.IE, emitente.IM), &centro);
    if (tpAmb == 2) {
        p.AddTexto(QStringLiteral("= T E S T E ="), &negrito);
    }
}

void Rodape(AMiniImpressora &p, qint64 serie, const QDate &data, const QTime &hora, const QString &chave,
            const QString &qr)
{
    TFonteMiniImpressora centro;
    centro.Alinhamento = TAlinhamento::Centralizado;
    p.AddTexto(QStringLiteral("SAT No. %1").arg(serie), &centro);
    p.AddTexto(data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                   hora.toString(QStringLiteral("HH:mm:ss")),
               &centro);
    p.AddTexto(Grupos(chave), &centro);
    p.AddCodigoBarras(OnlyDigits(chave), TCodigoBarras::code128);
    if (!qr.isEmpty()) {
        p.AddCodigoBarras(qr, TCodigoBarras::qrCode);
    }
}

} // namespace USatExtrato

void TSat::ImprimirExtrato(const QString &NomeArquivo, bool aCancelamento, const QString &aLegenda)
{
    using namespace USatExtrato;
    const int fabricante = TConfigIni::GetInstance()->MiniImpressora()->Fabricante();
    if (fabricante == int(TImpressoras::impNenhuma) || fabricante == int(TImpressoras::impDarumaDLL) ||
        fabricante < 0 || fabricante > int(TImpressoras::impTancaPOS)) {
        return;
    }
    try {
        if (!NomeArquivo.isEmpty()) {
            if (aCancelamento) {
                fCFeCanc->LoadFromFile(NomeArquivo);
            } else {
                fCFe->LoadFromFile(NomeArquivo);
            }
        }
        std::unique_ptr<AMiniImpressora> p = TMiniImpressoraFactory::GetAMiniImpressora();
        if (!p) {
            return;
        }
        TFonteMiniImpressora centro;
        centro.Alinhamento = TAlinhamento::Centralizado;
        TFonteMiniImpressora negrito = centro;
        negrito.Negrito = true;
        TFonteMiniImpressora condensado;
        condensado.Densidade = TDensidade::Condensado;
        if (!aCancelamento) {
            const TCFe &c = *fCFe;
            Cabecalho(*p, c.Emit, c.Ide.tpAmb);
            p->AddTexto(QStringLiteral("Extrato No. %1").arg(c.Ide.nCFe, 6, 10, QLatin1Char('0')), &negrito);
            p->AddTexto(QStringLiteral("CUPOM FISCAL ELETRÔNICO - SAT"), &negrito);
            p->AddTexto(Documento(c.Dest.CNPJCPF));
            if (!c.Dest.xNome.isEmpty()) {
                p->AddTexto(QStringLiteral("Nome: ") + c.Dest.xNome);
            }
            p->AddTexto(QStringLiteral("# COD DESC QTD UN VL UN R$ (VL TR R$)* VL ITEM R$"), &condensado);
            for (const TCFeDet &d : c.Det) {
                p->AddTexto(QStringLiteral("%1 %2 %3 %4 %5 X %6 (%7) %8")
                                .arg(d.nItem, 3, 10, QLatin1Char('0'))
                                .arg(d.Prod.cProd, d.Prod.xProd, d.Prod.qCom.toFixed(4), d.Prod.uCom,
                                     Valor(d.Prod.vUnCom), Valor(d.Imposto.vItem12741), Valor(d.Prod.vProd)),
                            &condensado);
            }
            p->AddTexto(QStringLiteral("TOTAL R$ %1").arg(Valor(c.Total.vCFe)), &negrito);
            for (const TCFeMP &mp : c.Pgto.MP) {
                p->AddTexto(QStringLiteral("Meio de pagamento %1: R$ %2").arg(mp.cMP, 2, 10, QLatin1Char('0')).arg(Valor(mp.vMP)));
            }
            p->AddTexto(QStringLiteral("Troco R$ %1").arg(Valor(c.Pgto.vTroco)));
            if (!c.InfAdic.infCpl.isEmpty()) {
                p->AddTexto(c.InfAdic.infCpl);
            }
            p->AddTexto(QStringLiteral("*Valor aproximado dos tributos deste cupom R$ %1 (Lei Fed. 12.741/2012)")
                            .arg(Valor(c.Total.vCFeLei12741)),
                        &condensado);
            const QString qr = QStringList{OnlyDigits(c.Id),
                                           c.Ide.dEmi.toString(QStringLiteral("yyyyMMdd")) +
                                               c.Ide.hEmi.toString(QStringLiteral("HHmmss")),
                                           c.Total.vCFe.toFixed(2), c.Dest.CNPJCPF, c.Ide.assinaturaQRCODE}
                                   .join(QLatin1Char('|'));
            Rodape(*p, c.Ide.nserieSAT, c.Ide.dEmi, c.Ide.hEmi, c.Id, qr);
        } else {
            const TCFeCanc &c = *fCFeCanc;
            Cabecalho(*p, c.Emit, c.Ide.tpAmb);
            p->AddTexto(QStringLiteral("Extrato No. %1").arg(c.Ide.nCFe, 6, 10, QLatin1Char('0')), &negrito);
            p->AddTexto(QStringLiteral("CUPOM FISCAL ELETRÔNICO - SAT CANCELAMENTO"), &negrito);
            p->AddTexto(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO"), &centro);
            p->AddTexto(Documento(c.Dest.CNPJCPF));
            p->AddTexto(QStringLiteral("TOTAL R$ %1").arg(Valor(c.Total.vCFe)), &negrito);
            Rodape(*p, c.Ide.nserieSAT, c.dEmi, c.hEmi, c.chCanc, QString());
            p->AddTexto(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO"), &centro);
            const QString qr = QStringList{OnlyDigits(c.Id),
                                           c.Ide.dEmi.toString(QStringLiteral("yyyyMMdd")) +
                                               c.Ide.hEmi.toString(QStringLiteral("HHmmss")),
                                           c.Total.vCFe.toFixed(2), c.Dest.CNPJCPF, c.Ide.assinaturaQRCODE}
                                   .join(QLatin1Char('|'));
            Rodape(*p, c.Ide.nserieSAT, c.Ide.dEmi, c.Ide.hEmi, c.Id, qr);
        }
        // Room between coupons before the cut.
        for (int i = 0; i < 4; ++i) {
            p->AddTexto(QString());
        }
        p->AddCorte();
        p->Imprimir(true);
    } catch (const std::exception &) {
        ShowMessageBox(aCancelamento ? QStringLiteral("Erro ao imprimir cancelamento, por favor verifique a impressora")
                                     : QStringLiteral("Erro ao imprimir CFe, por favor verifique a impressora"),
                       aCancelamento ? QStringLiteral("SAT") : aLegenda, MsgFlags::Error);
    }
}
