// The coupon extract of the SAT drivers in the receipt layout, printed through the receipt
// printer of the settings: issuer, extract number, items, totals, payments, remarks, the
// tax-burden value, the device's serial number and moment, the access key in groups of four,
// its Code 128 barcode and the QR code of the coupon. The makers that print through the print
// system get the page layout through the installed page printer.
#include "devices/USatExtrato.h"

#include "core/Exception.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/USat.h"

#include "core/TextHelpers.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "devices/CFe.h"
#include "devices/UEscPos.h"
#include "devices/UMiniImpressora.h"

#include <QStringList>
#include <utility>

namespace USatExtrato {

QString Valor(Currency v)
{
    return CurrencyToTextF(v, ffNumber, 2);
}

// Shows a third decimal only when it counts. For 5.499 the roundings 5.50 and 5.499 differ, so
// three places are printed; for 5.4996 both give 5.50, so two are enough.
QString ValorUnitario(Currency v)
{
    return CurrencyToTextF(v, ffNumber, v.rounded(2) == v.rounded(3) ? 2 : 3);
}

// OnlyDigits drops any prefix or punctuation first. A 44-digit key gives eleven groups of four;
// with another length the last group may be shorter, and an empty key gives an empty line.
QString Grupos(const QString &chave)
{
    const QString digitos = OnlyDigits(chave);
    QStringList partes;
    for (qsizetype i = 0; i < digitos.size(); i += 4) {
        partes << digitos.mid(i, 4);
    }
    return partes.join(QLatin1Char(' '));
}

// The label is chosen by length alone, so the number has to come as bare digits: 14 characters
// mean a CNPJ, any other length is labelled CPF.
QString Documento(const QString &cnpjCpf)
{
    return cnpjCpf.isEmpty() ? QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")
                             : (cnpjCpf.size() == 14 ? QStringLiteral("CNPJ do Consumidor: ")
                                                     : QStringLiteral("CPF do Consumidor: ")) +
                                   cnpjCpf;
}

// The extract's lines, kept with their style; the receipt layout writes them in the tag
// language of the ESC/POS layer, with the texts from the coupon escaped so they always print
// as they are.
class TLinhas
{
public:
    // The texts are stored as they come, without escaping. EmTags escapes them for the receipt, so
    // the page layout can use the same lines without undoing anything.
    void Texto(const QString &t) { m_linhas.push_back({TEstiloLinhaExtrato::Texto, t}); }
    void Centro(const QString &t) { m_linhas.push_back({TEstiloLinhaExtrato::Centro, t}); }
    void Titulo(const QString &t) { m_linhas.push_back({TEstiloLinhaExtrato::Titulo, t}); }
    void Condensado(const QString &t) { m_linhas.push_back({TEstiloLinhaExtrato::Condensado, t}); }
    // For the two code styles, Code128 and QRCode, where the text is the content to encode and not
    // words to print.
    void Codigo(TEstiloLinhaExtrato estilo, const QString &codigo) { m_linhas.push_back({estilo, codigo}); }
    const std::vector<TLinhaExtrato> &Linhas() const { return m_linhas; }

private:
    std::vector<TLinhaExtrato> m_linhas;
};

// Escaping comes before the tags are added. In the other order the layout's own tags would be
// escaped too, and without it a "<n>" in a product name would act as a tag.
QString EmTags(const TLinhaExtrato &l)
{
    const QString t = EscPosTexto(l.Texto);
    switch (l.Estilo) {
    case TEstiloLinhaExtrato::Texto:
        return t;
    case TEstiloLinhaExtrato::Centro:
        return QStringLiteral("<ce>") + t + QStringLiteral("</ce>");
    case TEstiloLinhaExtrato::Titulo:
        return QStringLiteral("<ce><n>") + t + QStringLiteral("</n></ce>");
    case TEstiloLinhaExtrato::Condensado:
        return QStringLiteral("<c>") + t + QStringLiteral("</c>");
    case TEstiloLinhaExtrato::Code128:
        return QStringLiteral("<ce><code128>") + t + QStringLiteral("</code128></ce>");
    case TEstiloLinhaExtrato::QRCode:
        return QStringLiteral("<ce><qrcode>") + t + QStringLiteral("</qrcode></ce>");
    }
    return t;
}

void Cabecalho(TLinhas &l, const TCFeEmit &emitente, int tpAmb)
{
    // The trade name is the title with the legal name below it; when there is no trade name the
    // legal name moves up and is not printed twice.
    l.Titulo(emitente.xFant.isEmpty() ? emitente.xNome : emitente.xFant);
    if (!emitente.xFant.isEmpty()) {
        l.Centro(emitente.xNome);
    }
    const TCFeEnderEmit &ender = emitente.EnderEmit;
    QStringList partes;
    for (const QString &p : {ender.xLgr, ender.nro, ender.xCpl, ender.xBairro, ender.xMun, ender.CEP}) {
        // Blank address parts are left out, so a missing complement does not leave two commas in a
        // row.
        if (!p.trimmed().isEmpty()) {
            partes << p;
        }
    }
    l.Centro(partes.join(QStringLiteral(", ")));
    l.Centro(QStringLiteral("CNPJ: %1  IE: %2  IM: %3").arg(emitente.CNPJ, emitente.IE, emitente.IM));
    // In the fiscal layouts tpAmb 2 is the test environment, so the paper is marked as having no
    // real sale behind it.
    if (tpAmb == 2) {
        l.Titulo(QStringLiteral("= T E S T E ="));
    }
}

// Prints one document's identification: serial number, moment, grouped key and barcode. An empty
// qr leaves out the QR code, which Cancelamento uses for its first block.
void Rodape(TLinhas &l, qint64 serie, const QDate &data, const QTime &hora, const QString &chave, const QString &qr)
{
    l.Centro(QStringLiteral("SAT No. %1").arg(serie));
    l.Centro(data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
             hora.toString(QStringLiteral("HH:mm:ss")));
    l.Centro(Grupos(chave));
    // The barcode takes the key's digits without the spaces that Grupos adds for reading.
    l.Codigo(TEstiloLinhaExtrato::Code128, OnlyDigits(chave));
    if (!qr.isEmpty()) {
        l.Codigo(TEstiloLinhaExtrato::QRCode, qr);
    }
}

// Joins five fields with "|": key digits, date and time as one run of 14 digits, total with two
// decimals (10.5 becomes "10.50"), consumer document and signature. A sale without a consumer
// document keeps its empty field, so the signature stays in fifth place.
QString ConteudoQR(const QString &id, const QDate &d, const QTime &h, Currency total, const QString &doc,
                   const QString &assinatura)
{
    return QStringList{OnlyDigits(id), d.toString(QStringLiteral("yyyyMMdd")) + h.toString(QStringLiteral("HHmmss")),
                       total.toFixed(2), doc, assinatura}
        .join(QLatin1Char('|'));
}

// Builds the sale's lines from top to bottom; the order of the calls is the order on paper.
TLinhas Venda(const TCFe &c)
{
    TLinhas l;
    Cabecalho(l, c.Emit, c.Ide.tpAmb);
    // Padded to six digits: coupon 42 prints as "000042".
    l.Titulo(QStringLiteral("Extrato No. %1").arg(c.Ide.nCFe, 6, 10, QLatin1Char('0')));
    l.Titulo(QStringLiteral("CUPOM FISCAL ELETRÔNICO - SAT"));
    l.Texto(Documento(c.Dest.CNPJCPF));
    if (!c.Dest.xNome.isEmpty()) {
        l.Texto(QStringLiteral("Nome: ") + c.Dest.xNome);
    }
    // The asterisk beside the tax column points to the note on approximate taxes printed after the
    // payments.
    l.Condensado(QStringLiteral("# COD DESC QTD UN VL UN R$ (VL TR R$)* VL ITEM R$"));
    for (const TCFeDet &d : c.Det) {
        // The item number is filled first, and the seven texts then go in through a single arg
        // call. Chaining them one by one would let a "%5" inside a product description be taken
        // for a placeholder.
        l.Condensado(QStringLiteral("%1 %2 %3 %4 %5 X %6 (%7) %8")
                         .arg(d.nItem, 3, 10, QLatin1Char('0'))
                         .arg(d.Prod.cProd, d.Prod.xProd, d.Prod.qCom.toFixed(4), d.Prod.uCom,
                              ValorUnitario(d.Prod.vUnCom), Valor(d.Imposto.vItem12741), Valor(d.Prod.vProd)));
    }
    l.Titulo(QStringLiteral("TOTAL R$ %1").arg(Valor(c.Total.vCFe)));
    for (const TCFeMP &mp : c.Pgto.MP) {
        l.Texto(QStringLiteral("Meio de pagamento %1: R$ %2").arg(mp.cMP, 2, 10, QLatin1Char('0')).arg(Valor(mp.vMP)));
    }
    l.Texto(QStringLiteral("Troco R$ %1").arg(Valor(c.Pgto.vTroco)));
    if (!c.InfAdic.infCpl.isEmpty()) {
        l.Texto(c.InfAdic.infCpl);
    }
    l.Condensado(QStringLiteral("*Valor aproximado dos tributos deste cupom R$ %1 (Lei Fed. 12.741/2012)")
                     .arg(Valor(c.Total.vCFeLei12741)));
    Rodape(l, c.Ide.nserieSAT, c.Ide.dEmi, c.Ide.hEmi, c.Id,
           ConteudoQR(c.Id, c.Ide.dEmi, c.Ide.hEmi, c.Total.vCFe, c.Dest.CNPJCPF, c.Ide.assinaturaQRCODE));
    return l;
}

// Prints two identification blocks. The first belongs to the cancelled coupon (chCanc with dEmi
// and hEmi of c itself), the second to the cancellation (Id with the moment in Ide). Mixing the
// pairs would put the wrong time beside a key. Only the second block has a QR code, and items and
// payments are not listed.
TLinhas Cancelamento(const TCFeCanc &c)
{
    TLinhas l;
    Cabecalho(l, c.Emit, c.Ide.tpAmb);
    l.Titulo(QStringLiteral("Extrato No. %1").arg(c.Ide.nCFe, 6, 10, QLatin1Char('0')));
    l.Titulo(QStringLiteral("CUPOM FISCAL ELETRÔNICO - SAT CANCELAMENTO"));
    l.Centro(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO"));
    l.Texto(Documento(c.Dest.CNPJCPF));
    l.Titulo(QStringLiteral("TOTAL R$ %1").arg(Valor(c.Total.vCFe)));
    Rodape(l, c.Ide.nserieSAT, c.dEmi, c.hEmi, c.chCanc, QString());
    l.Centro(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO"));
    Rodape(l, c.Ide.nserieSAT, c.Ide.dEmi, c.Ide.hEmi, c.Id,
           ConteudoQR(c.Id, c.Ide.dEmi, c.Ide.hEmi, c.Total.vCFe, c.Dest.CNPJCPF, c.Ide.assinaturaQRCODE));
    return l;
}

} // namespace USatExtrato

std::vector<TLinhaExtrato> ExtratoVenda(const TCFe &c)
{
    // Linhas() refers into a temporary, but the return by value copies the lines before that
    // temporary is destroyed.
    return USatExtrato::Venda(c).Linhas();
}

std::vector<TLinhaExtrato> ExtratoCancelamento(const TCFeCanc &c)
{
    return USatExtrato::Cancelamento(c).Linhas();
}

namespace USatExtrato {

// A static inside a function is created at first use, so the page printer can be installed even
// while other files' globals are still being built. Until then it is empty.
TImpressaoExtratoPagina &ImpressaoPagina()
{
    static TImpressaoExtratoPagina impressao;
    return impressao;
}

} // namespace USatExtrato

// Gives back the previous printer, so a caller can put it back later. Passing an empty one
// uninstalls it.
TImpressaoExtratoPagina SetImpressaoExtratoPagina(TImpressaoExtratoPagina impressao)
{
    return std::exchange(USatExtrato::ImpressaoPagina(), std::move(impressao));
}

// Prints the coupon from the named file, or the one the driver already holds when the name is
// empty. Standard exceptions end in a message box and do not reach the caller, who gets no sign of
// success or failure.
void TSat::ImprimirExtrato(const QString &NomeArquivo, bool aCancelamento, const QString &aLegenda)
{
    using namespace USatExtrato;
    const int fabricante = TConfigIni::GetInstance()->MiniImpressora()->Fabricante();
    // These makers print nothing, and without a message. The upper bound is impTancaPOS, so a
    // maker numbered above it is ignored until this test is widened.
    if (fabricante == int(TImpressoras::impNenhuma) || fabricante == int(TImpressoras::impDarumaDLL) ||
        fabricante < 0 || fabricante > int(TImpressoras::impTancaPOS)) {
        return;
    }
    try {
        // Loading overwrites the coupon held by the driver, which is also the one Cancelar works
        // on when it gets no file name.
        if (!NomeArquivo.isEmpty()) {
            if (aCancelamento) {
                fCFeCanc->LoadFromFile(NomeArquivo);
            } else {
                fCFe->LoadFromFile(NomeArquivo);
            }
        }
        if (fabricante == int(TImpressoras::impSpooler) || fabricante == int(TImpressoras::impElginSpooler)) {
            // The print system's printers take the page layout.
            const TImpressaoExtratoPagina &impressao = ImpressaoPagina();
            if (!impressao) {
                throw Exception(QStringLiteral("O extrato em página não está disponível."));
            }
            TConfigIni *ini = TConfigIni::GetInstance();
            ConfigSAT::TSatConfig *cfg = TConfigSATBlo::GetInstance()->Sat();
            // Only one of the two coupon pointers is set, and that tells the page printer which
            // layout to use. The driver keeps ownership of the coupon.
            TExtratoPagina extrato;
            if (aCancelamento) {
                extrato.Cancelamento = fCFeCanc.get();
            } else {
                extrato.Venda = fCFe.get();
            }
            extrato.Impressora = ini->MiniImpressora()->Impressora();
            extrato.Preview = ini->PreVisualizarCFeNFCe();
            extrato.Sistema = cfg->NomeSoftwareHouse();
            extrato.Site = cfg->SiteSoftwareHouse();
            impressao(extrato);
            return;
        }
        const TLinhas extrato = aCancelamento ? Cancelamento(*fCFeCanc) : Venda(*fCFe);
        QStringList linhas;
        for (const TLinhaExtrato &l : extrato.Linhas()) {
            linhas << EmTags(l);
        }
        // The object p stays in scope until the cut because pos is a bare pointer obtained from
        // it. If either is missing, the method returns without printing.
        std::unique_ptr<AMiniImpressora> p = TMiniImpressoraFactory::GetAMiniImpressora();
        if (!p) {
            return;
        }
        TEscPosImpressora *pos = p->GetACBrPosPrinter();
        if (!pos) {
            return;
        }
        // Four lines between coupons, then the cut.
        pos->Imprimir(linhas.join(QLatin1Char('\n')) + QStringLiteral("\n\n\n\n\n"));
        // The cut follows the feed: of the five line breaks sent, the first ends the last line and
        // the other four leave blank paper.
        pos->CortarPapel();
    } catch (const std::exception &) {
        // The caller's caption is used for a sale only; a cancellation shows "SAT" whatever was
        // passed.
        ShowMessageBox(aCancelamento ? QStringLiteral("Erro ao imprimir cancelamento, por favor verifique a impressora")
                                     : QStringLiteral("Erro ao imprimir CFe, por favor verifique a impressora"),
                       aCancelamento ? QStringLiteral("SAT") : aLegenda, MsgFlags::Error);
    }
}
