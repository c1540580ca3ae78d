// The receipt-printer drivers for printers of the print system (CUPS): text lines drawn on the
// page in a monospaced font, barcodes, logo, cut and drawer left aside. This unit is the only one
// of the device code that uses Qt PrintSupport; the factory reaches it through its hooks, which
// RegistrarImpressorasSpooler sets when the program starts.
#pragma once

#include "devices/UMiniImpressora.h"

#include <QFont>
#include <memory>

class QPainter;
class QPrinter;

class TSpooler : public AMiniImpressora
{
public:
    // The printer named by the settings file's receipt-printer key `impressora`, or the one
    // given; a name that matches no installed printer selects the default printer.
    TSpooler();
    explicit TSpooler(const QString &impressora);
    ~TSpooler() override;

    void TratarRetorno(short codigo) override;
    // Always a job, an empty one for an empty buffer; true unless the print system refuses it.
    bool Imprimir(bool LimparBuffer) override;
    void CarregarImagem(const QString &Arquivo) override;
    void AddTexto(const QString &Texto, const TFonteMiniImpressora *Fonte = nullptr) override;
    void AddCodigoBarras(const QString &CodigoBarras, TCodigoBarras Tipo) override;
    void AddCorte() override;
    void AddImagem() override;
    void LimparBuf() override;
    void AbrirGaveta() override;

    // The job's printer (its output can be sent to a PDF file).
    QPrinter *Printer() const { return m_printer.get(); }

    // How one "<Texto>" entry is drawn: the text with its leading blanks, the font size in
    // points, the width in characters it was aligned in, and the style flags.
    struct TLinhaSpooler
    {
        QString Texto;
        int Pontos = 8;
        int Largura = 48;
        bool Negrito = false;
        bool Italico = false;
        bool Sublinhado = false;
    };
    static TLinhaSpooler ComporLinha(const QString &entrada);

    // Index of the first installed printer named exactly so (case matters); -1 when none. The
    // print system is asked again at every call.
    static int IndiceImpressora(const QString &nome);

protected:
    int Y = 0;
    QString sImagem;
    QFont Fonte;

private:
    void Desenhar(QPainter &painter, const QString &entrada);

    std::unique_ptr<QPrinter> m_printer;
};

// The same driver under its own maker choice.
class TElginSpooler : public TSpooler
{
public:
    using TSpooler::TSpooler;
};

// Puts the spooler drivers (makers 2 and 6) and the list of installed printers into the factory.
void RegistrarImpressorasSpooler();
