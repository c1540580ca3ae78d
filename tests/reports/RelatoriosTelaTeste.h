// The report windows' tests: the suite's schema with a data module connected to it, the
// preview replaced by a PDF file read back with pdftotext, and the search dialogs answered by key.
#pragma once

#include "RelatoriosTeste.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "reports/ui/UrptGerencial.h"

#include <QProcess>
#include <QPushButton>
#include <QTimer>

namespace RelatoriosTeste {

class Tela : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        SetReportPreviewHook([this](TReport &r, QWidget *, bool) {
            ++previas;
            pdf = home->filePath(QStringLiteral("relatorio%1.pdf").arg(previas));
            r.ExportPDF(pdf);
        });
        ExecutarBuscaRelatorio = [this](TlstAuxiliar &busca) {
            busca.Pesquisar(false);
            TDataSet &q = *busca.zrqAuxiliar;
            for (q.First(); !q.Eof(); q.Next()) {
                if (q.Fields(0)->AsString() == escolha) {
                    return int(QDialog::Accepted);
                }
            }
            return int(QDialog::Rejected);
        };
    }
    void TearDown() override
    {
        SetReportPreviewHook(nullptr);
        ExecutarBuscaRelatorio = nullptr;
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
        Base::TearDown();
    }

    // Prints through the window's button; the PDF's text, or empty when nothing was previewed.
    QString Imprimir(TrptGerencial &rpt)
    {
        pdf.clear();
        rpt.BtnPrint->click();
        return pdf.isEmpty() ? QString() : Texto(pdf);
    }
    static QString Texto(const QString &arquivo)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed";
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The words of the first line holding `contem`, spaces collapsed.
    static QString Linha(const QString &texto, const QString &contem)
    {
        for (const QString &l : texto.split(QLatin1Char('\n'))) {
            if (l.contains(contem)) {
                return l.simplified();
            }
        }
        return QString();
    }

    std::unique_ptr<TDM1> dm;
    QString pdf;
    int previas = 0;
    QString escolha; // the first column's value of the row the search dialog takes
};

} // namespace RelatoriosTeste
