#include "fiscal/UDAMDFE.h"

#include "core/Exception.h"
#include "fiscal/UDANFE.h"
#include "fiscal/UDANFEPintura.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The values of a repeated field below a group, joined.
QString UDAMDFE_Lista(const TNoXML *grupo, const QString &filhos, const QString &campo, const QString &separador)
{
    QStringList r;
    if (grupo) {
        for (const TNoXML *f : grupo->Filhos(filhos)) {
            r << f->Valor(campo);
        }
    }
    return r.join(separador);
}

} // namespace

void PintarDAMDFE(const TManifestoMDFe &manifesto, bool cancelado, QPagedPaintDevice &dispositivo)
{
    using namespace UDANFE;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        throw Exception(QStringLiteral("O DAMDFE só pode ser desenhado pelo programa com interface gráfica."));
    }
    dispositivo.setPageSize(QPageSize(QPageSize::A4));
    dispositivo.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&dispositivo);
    if (!p.isActive()) {
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    }
    Escalar(p, dispositivo);
    const TNoXML &inf = manifesto.InfMDFe();
    const QString chave = manifesto.Chave();
    const double e = 80, l = 2100 - 2 * e;
    double y = 80;
    p.setPen(QPen(Qt::black, 2));

    // Issuer and title.
    const TNoXML *emitente = inf.Filho(QStringLiteral("emit"));
    const QString ender = emitente ? emitente->Valor(QStringLiteral("enderEmit/xLgr")) + QStringLiteral(", ") +
                                         emitente->Valor(QStringLiteral("enderEmit/nro")) + QStringLiteral(" - ") +
                                         emitente->Valor(QStringLiteral("enderEmit/xMun")) + QStringLiteral("/") +
                                         emitente->Valor(QStringLiteral("enderEmit/UF"))
                                   : QString();
    Caixa(p, QRectF(e, y, l * 0.62, 200), QStringLiteral("EMITENTE"),
          (emitente ? emitente->Valor(QStringLiteral("xNome")) : QString()) + QLatin1Char('\n') +
              QStringLiteral("CNPJ: ") + Documento(emitente ? emitente->Valor(QStringLiteral("CNPJ")) : QString()) +
              QStringLiteral("  IE: ") + (emitente ? emitente->Valor(QStringLiteral("IE")) : QString()) +
              QLatin1Char('\n') + ender,
          24, Qt::AlignLeft);
    p.drawRect(QRectF(e + l * 0.62, y, l * 0.38, 200));
    Fonte(p, 30, true);
    p.drawText(QRectF(e + l * 0.62, y + 10, l * 0.38, 60), Qt::AlignCenter, QStringLiteral("DAMDFE"));
    Fonte(p, 18, false);
    p.drawText(QRectF(e + l * 0.62 + 10, y + 70, l * 0.38 - 20, 120), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Documento Auxiliar de Manifesto Eletrônico de Documentos Fiscais"));
    y += 200;

    // Key as bars, in text, the QR code beside them.
    const double qr = 300;
    p.drawRect(QRectF(e, y, l - qr, qr));
    Barras128(p, chave, QRectF(e + 30, y + 20, l - qr - 60, 140));
    Fonte(p, 16, false);
    p.drawText(QRectF(e + 10, y + 170, l - qr - 20, 30), Qt::AlignLeft, QStringLiteral("CHAVE DE ACESSO"));
    Fonte(p, 26, true);
    p.drawText(QRectF(e + 10, y + 200, l - qr - 20, 40), Qt::AlignCenter, ChaveFormatadaDANFE(chave));
    p.drawRect(QRectF(e + l - qr, y, qr, qr));
    QRCode(p, manifesto.Raiz.Valor(QStringLiteral("infMDFeSupl/qrCodMDFe")),
           QRectF(e + l - qr + 20, y + 20, qr - 40, qr - 40));
    y += qr;

    // Protocol.
    QString protocolo;
    if (manifesto.Protocolo) {
        protocolo = manifesto.Protocolo->nProt + QStringLiteral(" - ") + DataBr(manifesto.Protocolo->dhRecbto);
    } else {
        protocolo = QStringLiteral("MDF-e sem autorização de uso");
    }
    Caixa(p, QRectF(e, y, l, 80), QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), protocolo, 24, Qt::AlignCenter);
    y += 80;

    // Identification.
    const double c = l / 6;
    const QStringList rotulos = {QStringLiteral("MODELO"),     QStringLiteral("SÉRIE"),
                                 QStringLiteral("NÚMERO"),     QStringLiteral("EMISSÃO"),
                                 QStringLiteral("UF CARREG."), QStringLiteral("UF DESCARREG.")};
    const QStringList valores = {inf.Valor(QStringLiteral("ide/mod")),   inf.Valor(QStringLiteral("ide/serie")),
                                 inf.Valor(QStringLiteral("ide/nMDF")),  DataBr(inf.Valor(QStringLiteral("ide/dhEmi"))),
                                 inf.Valor(QStringLiteral("ide/UFIni")), inf.Valor(QStringLiteral("ide/UFFim"))};
    for (int i = 0; i < rotulos.size(); ++i) {
        Caixa(p, QRectF(e + i * c, y, c, 80), rotulos[i], valores[i], 22, Qt::AlignCenter);
    }
    y += 80;
    Caixa(p, QRectF(e, y, l, 80), QStringLiteral("PERCURSO"),
          inf.Valor(QStringLiteral("ide/UFIni")) + QStringLiteral(" > ") +
              UDAMDFE_Lista(inf.Filho(QStringLiteral("ide")), QStringLiteral("infPercurso"), QStringLiteral("UFPer"),
                            QStringLiteral(" > ")) +
              (inf.Filho(QStringLiteral("ide"))->Filhos(QStringLiteral("infPercurso")).isEmpty()
                   ? QString()
                   : QStringLiteral(" > ")) +
              inf.Valor(QStringLiteral("ide/UFFim")),
          22, Qt::AlignLeft);
    y += 80;

    // Totals.
    const double t = l / 4;
    Caixa(p, QRectF(e, y, t, 80), QStringLiteral("MODAL"), QStringLiteral("Rodoviário de Carga"), 22, Qt::AlignCenter);
    Caixa(p, QRectF(e + t, y, t, 80), QStringLiteral("QTD. NF-e"), inf.Valor(QStringLiteral("tot/qNFe")), 22,
          Qt::AlignCenter);
    Caixa(p, QRectF(e + 2 * t, y, t, 80), QStringLiteral("PESO TOTAL (KG)"),
          Moeda(inf.Valor(QStringLiteral("tot/qCarga")), 3), 22, Qt::AlignCenter);
    Caixa(p, QRectF(e + 3 * t, y, t, 80), QStringLiteral("VALOR DA CARGA"),
          Moeda(inf.Valor(QStringLiteral("tot/vCarga")), 2), 22, Qt::AlignCenter);
    y += 80;

    // Vehicles, drivers, vouchers.
    const TNoXML *rodo = inf.Filho(QStringLiteral("infModal/rodo"));
    QStringList placas;
    QString condutores;
    if (rodo) {
        placas << rodo->Valor(QStringLiteral("veicTracao/placa"));
        for (const TNoXML *r : rodo->Filhos(QStringLiteral("veicReboque"))) {
            placas << r->Valor(QStringLiteral("placa"));
        }
        for (const TNoXML *d : rodo->Filho(QStringLiteral("veicTracao"))
                                   ? rodo->Filho(QStringLiteral("veicTracao"))->Filhos(QStringLiteral("condutor"))
                                   : QList<const TNoXML *>()) {
            condutores += Documento(d->Valor(QStringLiteral("CPF"))) + QStringLiteral("  ") +
                          d->Valor(QStringLiteral("xNome")) + QLatin1Char('\n');
        }
    }
    Caixa(p, QRectF(e, y, l / 2, 160),
          QStringLiteral("VEÍCULOS (PLACA)  RNTRC ") +
              (rodo ? rodo->Valor(QStringLiteral("infANTT/RNTRC")) : QString()),
          placas.join(QStringLiteral("  ")), 22, Qt::AlignLeft);
    Caixa(p, QRectF(e + l / 2, y, l / 2, 160), QStringLiteral("CONDUTORES (CPF / NOME)"), condutores.trimmed(), 20,
          Qt::AlignLeft);
    y += 160;
    QString vales;
    if (const TNoXML *vp = rodo ? rodo->Filho(QStringLiteral("infANTT/valePed")) : nullptr) {
        for (const TNoXML *d : vp->Filhos(QStringLiteral("disp"))) {
            vales += Documento(d->Valor(QStringLiteral("CNPJForn"))) + QStringLiteral("  ") +
                     Documento(d->Valor(QStringLiteral("CNPJPg"))) + QStringLiteral("  ") +
                     d->Valor(QStringLiteral("nCompra")) + QLatin1Char('\n');
        }
    }
    Caixa(p, QRectF(e, y, l, 120), QStringLiteral("VALE-PEDÁGIO (FORNECEDOR / RESPONSÁVEL / COMPROVANTE)"),
          vales.trimmed(), 20, Qt::AlignLeft);
    y += 120;
    Caixa(p, QRectF(e, y, l, 240), QStringLiteral("OBSERVAÇÕES"),
          inf.Valor(QStringLiteral("infAdic/infCpl")) + QLatin1Char('\n') +
              inf.Valor(QStringLiteral("infAdic/infAdFisco")),
          20, Qt::AlignLeft);
    y += 240;
    if (inf.Valor(QStringLiteral("ide/tpAmb")) == QLatin1String("2")) {
        Fonte(p, 26, true);
        p.drawText(QRectF(e, y + 20, l, 50), Qt::AlignCenter,
                   QStringLiteral("EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    }
    if (cancelado) {
        Marca(p, QRectF(0, 0, 2100, 2970), QStringLiteral("CANCELADO"));
    }
    p.end();
}

QByteArray GerarPDFDAMDFE(const TManifestoMDFe &manifesto, bool cancelado)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&buffer);
        w.setResolution(300);
        w.setCreator(QStringLiteral("Kelmora"));
        w.setTitle(QStringLiteral("DAMDFE ") + manifesto.Chave());
        try {
            PintarDAMDFE(manifesto, cancelado, w);
        } catch (const Exception &) {
            return {};
        }
    }
    buffer.close();
    return pdf;
}

void ImprimirDAMDFENaFila(const TManifestoMDFe &manifesto, bool cancelado, const QString &fila)
{
    // A queue name as CUPS accepts it (lpadmin(8): 1 to 127 printable characters, none of "/",
    // "#" or a blank); one that begins with "-" would read as an option of lp.
    static const QRegularExpression nomeValido(
        QStringLiteral("^[^\\s\\p{Cc}/#\\\\'\"\\-][^\\s\\p{Cc}/#\\\\'\"]{0,126}$"));
    if (!fila.isEmpty() && !nomeValido.match(fila).hasMatch()) {
        throw Exception(QStringLiteral("Nome de fila de impressão inválido: \"%1\".").arg(fila));
    }
    const QByteArray pdf = GerarPDFDAMDFE(manifesto, cancelado);
    if (pdf.isEmpty()) {
        throw Exception(QStringLiteral("Não foi possível gerar o PDF do DAMDFE."));
    }
    QStringList argumentos;
    if (!fila.isEmpty()) {
        argumentos << QStringLiteral("-d") << fila;
    }
    // No file named: lp reads the job from its standard input.
    argumentos << QStringLiteral("-t") << QStringLiteral("DAMDFE ") + manifesto.Chave();
    const QString destino = fila.isEmpty() ? QStringLiteral("padrão") : QLatin1Char('"') + fila + QLatin1Char('"');
    QProcess lp;
    lp.setProgram(QStringLiteral("lp"));
    lp.setArguments(argumentos);
    lp.start();
    if (!lp.waitForStarted(15000)) {
        throw Exception(QStringLiteral("Não foi possível executar o comando lp do sistema de impressão (CUPS): %1")
                            .arg(lp.errorString()));
    }
    lp.write(pdf);
    lp.closeWriteChannel();
    if (!lp.waitForFinished(120000)) {
        lp.kill();
        lp.waitForFinished(5000);
        throw Exception(
            QStringLiteral("O sistema de impressão não respondeu ao enviar o DAMDFE para a fila %1.").arg(destino));
    }
    const QString saida = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        throw Exception(QStringLiteral("A fila de impressão %1 recusou o DAMDFE%2")
                            .arg(destino, saida.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + saida));
    }
}
