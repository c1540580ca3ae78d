#include "fiscal/ui/UDANFEImpressao.h"

#include "core/Exception.h"
#include "core/UConfig.h"
#include "core/ui/UReportPreview.h"
#include "fiscal/UDAMDFE.h"
#include "fiscal/UEmissorMDFe.h"
#include "fiscal/UEmissorNFe.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStringList>

namespace UDANFEImpressao {

// "Caption|pattern|Caption|pattern" as the emitter gives it, in the dialog's form.
QString Filtro(const QString &filtro)
{
    const QStringList partes = filtro.split(QLatin1Char('|'));
    QStringList r;
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
        QString padrao = partes[i + 1];
        padrao.replace(QLatin1Char(';'), QLatin1Char(' '));
        r << partes[i].section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + padrao + QLatin1Char(')');
    }
    return r.join(QStringLiteral(";;"));
}

} // namespace UDANFEImpressao

void ImprimirPaginasDANFE(const TDocumentoDANFE &doc, const TDestinoDANFE &destino)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!destino.Impressora.isEmpty()) {
        printer.setPrinterName(destino.Impressora);
    }
    printer.setDocName(QStringLiteral("DANFE"));
    if (!destino.Previsualizar) {
        PintarDANFE(doc, destino.Forma, printer);
        return;
    }
    QPrintPreviewDialog dlg(&printer, QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("DANFEPreview"));
    dlg.setWindowTitle(QStringLiteral("DANFE"));
    EnquadrarPreview(dlg, QApplication::activeWindow());
    QString erro;
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter *p) {
        try {
            PintarDANFE(doc, destino.Forma, *p);
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
    });
    dlg.exec();
    if (!erro.isEmpty()) {
        throw Exception(erro);
    }
}

void ImprimirDAMDFE(const TManifestoMDFe &manifesto, bool cancelado)
{
    // A workstation that names its DAMDFE queue prints there at once, as the other fiscal forms do.
    if (TConfigIni *ini = TConfigIni::GetInstance(); ini && ini->NFE() && !ini->NFE()->ImpressoraDAMDFE().isEmpty()) {
        ImprimirDAMDFENaFila(manifesto, cancelado, ini->NFE()->ImpressoraDAMDFE());
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("DAMDFE"));
    QPrintPreviewDialog dlg(&printer, QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("DAMDFEPreview"));
    dlg.setWindowTitle(QStringLiteral("DAMDFE"));
    EnquadrarPreview(dlg, QApplication::activeWindow());
    QString erro;
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter *p) {
        try {
            PintarDAMDFE(manifesto, cancelado, *p);
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
    });
    dlg.exec();
    if (!erro.isEmpty()) {
        throw Exception(erro);
    }
}

void InstalarImpressaoDANFE()
{
    SetImpressaoPaginasDANFE(ImprimirPaginasDANFE);
    TEmissorMDFe::SetImpressaoDAMDFE(ImprimirDAMDFE);
    const auto selecionar = [](const QString &titulo, const QString &extensao, const QString &filtro) {
        QFileDialog dlg(QApplication::activeWindow(), titulo, QString(), UDANFEImpressao::Filtro(filtro));
        dlg.setObjectName(QStringLiteral("dlgSelecionarXML"));
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setDefaultSuffix(QString(extensao).remove(QStringLiteral("*.")).remove(QLatin1Char('*')));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
            return QString();
        }
        return dlg.selectedFiles().first();
    };
    TEmissorNFe::SetSelecionarArquivo(selecionar);
    TEmissorMDFe::SetSelecionarArquivo(selecionar);
}
