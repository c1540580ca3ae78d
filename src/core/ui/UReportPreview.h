// The screen side of the banded report: the print flow of the report screens (rows checked,
// pages counted, preview opened) and the preview itself, which prints through Qt (CUPS)
// and saves the report in the form its save dialog's file type names.
#pragma once

#include "core/ReportExport.h"

#include <QString>
#include <QStringList>
#include <functional>

class QPrintPreviewDialog;
class QWidget;
class TReport;

// The print flow: the hourglass while the rows are read and the pages counted; with no rows
// the warning "Não existe dados para exibir." and false; otherwise the preview (maximised, at
// least most of the screen, the page fitted to its width),
// modal or not, and true. A failure raises "Erro ao Imprimir Relatório " + caption + ".\r" +
// the message. A preview that is not modal closes with `parent` and needs `report` alive.
// With `semLinhasMostra` a report without rows is previewed too (its bands at the end stand alone).
bool PrintReport(TReport &report, QWidget *parent, const QString &caption, bool modal, bool semLinhasMostra = false);

// What the print flow does with a checked, counted report in place of the preview (tests
// render it to a PDF file). An empty function brings the preview back; the previous one is returned.
using TReportPreviewHook = std::function<void(TReport &report, QWidget *parent, bool modal)>;
TReportPreviewHook SetReportPreviewHook(TReportPreviewHook hook);

// Sizes and zooms a preview before it is shown: the page fitted to the width, the window
// maximised and at least most of its screen; a roll's (a receipt's) window about the page's width.
void EnquadrarPreview(QPrintPreviewDialog &dlg, QWidget *parent);

// The preview dialog of a prepared report (not shown yet); it is deleted when closed.
QPrintPreviewDialog *CreateReportPreview(TReport &report, QWidget *parent);

// The save dialog's file types, PDF first (the default); the kind of each, in the same order.
QStringList ReportSaveFilters();
TReportExportKind ReportSaveFilterKind(const QString &filter);
// Saves the report as `kind`: asks before replacing a file that exists (each page's file for
// SVG), writes under a temporary name and renames, and shows a failure in a message box.
// True when the files were written.
bool SaveReportAs(TReport &report, const QString &fileName, TReportExportKind kind);
