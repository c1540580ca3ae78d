// What the account receipt and the promissory note dialogs share: the panel of the printer kind
// and the matrix port (shown for the matrix kinds only), the kind and port remembered in the
// company settings file, and the sending of a roll job to the port.
#pragma once

#include "core/ui/UReport.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>

class QLabel;
class QPainter;
class QPushButton;
class TComboBoxEx2;
class TEditEx;

class TDialogoImpressaoMatricial : public QDialog
{
    Q_OBJECT
public:
    TComboBoxEx2 *cbTipoImpressora = nullptr;
    QLabel *lblPorta = nullptr;
    TEditEx *edtPorta = nullptr;
    QPushButton *btnImprimir = nullptr;
    QPushButton *btnCancelar = nullptr;

    // Chooses the remembered kind (as TipoValido reads it) and port; showing calls it.
    void Execute();
    // Prints in the chosen kind; false when nothing was printed.
    virtual bool Imprimir() = 0;

protected:
    TDialogoImpressaoMatricial(QWidget *parent, const QString &nome, const QString &titulo, const QStringList &tipos);

    // A stored or chosen kind as this dialog uses it.
    virtual int TipoValido(int tipo) const = 0;
    // The chosen kind, stored with the port text into the settings; the kind returned.
    int GuardarTipo();
    // The roll job to the port without its surrounding blanks: an empty port is refused with its
    // message and the focus; a port that is no character device nor print queue, or a failed
    // write, shows the cause. True when sent.
    bool EnviarBobina(const QByteArray &job);

    void showEvent(QShowEvent *event) override;

private:
    void atualizarPorta();
    bool m_executado = false;
};

// The hourglass for the time of one print.
struct TAmpulhetaImpressao
{
    TAmpulhetaImpressao();
    ~TAmpulhetaImpressao();
};

// A one-page document of the dialogs' A4 and A5 kinds: the report with one free band filling
// the page, without page header.
void MontarPaginaDocumento(TReport &r, const QString &titulo, bool a5, TReportDesenho desenho);

// Writes such a page top down: a frame, the title with the line of three values under it, then
// lines of text that wrap inside the frame.
class TPaginaDocumento
{
public:
    TPaginaDocumento(QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info);
    void Cabecalho(const QString &titulo, const QString &esquerda, const QString &centro, const QString &direita);
    void Linha(const QString &texto, double pt, bool negrito, Qt::Alignment al = Qt::AlignLeft, double altura = 5.5);

    QPainter &p;
    const TReportDesenhoInfo &info;
    double x = 0;
    double w = 0;
    double y = 0; // where the next line goes, in millimetres
};
