// The receipt-printer driver that every receipt is printed through: its text style, the kinds of
// printer, barcode, alignment and density, the lists the settings screen offers, and the factory
// that creates the driver the workstation's settings name, one per print job.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TEscPosImpressora;

// Stored by their ordinal number as the settings file's receipt-printer maker.
enum class TImpressoras : int {
    impDarumaDLL = 0,
    impBematechPOS = 1,
    impSpooler = 2,
    impNenhuma = 3,
    impEpsonPOS = 4,
    impDarumaPOS = 5,
    impElginSpooler = 6,
    impElginPOS = 7,
    impTancaPOS = 8
};

enum class TCodigoBarras : int {
    ean13 = 0,
    ean8,
    upc_a,
    code93,
    code39,
    codabar,
    msi,
    code11,
    pdf,
    code128,
    i2of5,
    s2of5,
    qrCode
};

enum class TAlinhamento : int { AEsquerda = 0, Centralizado, ADireita };

enum class TDensidade : int { Condensado = 0, Normal, Expandido };

// One text style; the caller owns it and may pass the same one to many lines.
class TFonteMiniImpressora
{
public:
    bool Negrito = false;
    bool Italico = false;
    bool Sublinhado = false;
    TAlinhamento Alinhamento = TAlinhamento::AEsquerda;
    TDensidade Densidade = TDensidade::Normal;
    bool DuplaAltura = false;
    bool FonteElite = false;
};

class AMiniImpressora
{
public:
    AMiniImpressora();
    virtual ~AMiniImpressora();
    AMiniImpressora(const AMiniImpressora &) = delete;
    AMiniImpressora &operator=(const AMiniImpressora &) = delete;

    // Turns a device library's return code into an error; drivers without a library accept all.
    virtual void TratarRetorno(short codigo) = 0;
    // Sends the whole buffer as one job; true when it was sent. With `LimparBuffer` the buffer is
    // emptied afterwards, also when sending failed.
    virtual bool Imprimir(bool LimparBuffer) = 0;
    // Makes a logo picture file known to the driver.
    virtual void CarregarImagem(const QString &Arquivo) = 0;
    // One text line; no style means plain, left-aligned, normal density.
    virtual void AddTexto(const QString &Texto, const TFonteMiniImpressora *Fonte = nullptr) = 0;
    virtual void AddCodigoBarras(const QString &CodigoBarras, TCodigoBarras Tipo) = 0;
    virtual void AddCorte() = 0;
    // The logo stored in the printer.
    virtual void AddImagem() = 0;
    virtual void LimparBuf() = 0;
    // Opens the cash drawer at once (not buffered).
    virtual void AbrirGaveta() = 0;

    bool LinhaALinha() const { return fLinhaALinha; }
    void SetLinhaALinha(bool valor) { fLinhaALinha = valor; }
    bool Spooler() const { return fSpooler; }
    // The job buffer in the driver's own markup, one entry per added line.
    const QStringList &Texto() const { return lTexto; }
    // The ESC/POS component of the ESC/POS drivers (the fiscal extracts print on it); none else.
    TEscPosImpressora *GetACBrPosPrinter() const { return ACBrPosPrinter; }

    // The lists of the settings screen.
    static QStringList GetModeloImpressoras();
    static QStringList GetPortas(bool Serial);
    static QStringList GetImpressoras(TImpressoras Modelo);
    static QStringList GetBaud();
    static QStringList GetData();

protected:
    // The installed printers, as the print system reports them (empty when no spooler is built in).
    static QStringList ListaImpressorasWindows();
    // Runs a job's sending; with `LimparBuffer` the buffer is emptied afterwards, also when
    // sending failed (the error goes on to the caller).
    void EnviarTrabalho(bool LimparBuffer, const std::function<void()> &enviar);
    // A job's entries in the groups they are sent in: the first entry alone, then fifteen at a time.
    static QList<QStringList> Grupos(const QStringList &linhas);
    // "<tag>" + texto + "</tag>".
    static QString Envolver(const QString &tag, const QString &texto);

    bool fLinhaALinha = false;
    QStringList lTexto;
    TEscPosImpressora *ACBrPosPrinter = nullptr;
    bool fSpooler = false;
};

class TMiniImpressoraFactory
{
public:
    // The driver of the settings file's receipt-printer maker, or none (maker 3 or unknown).
    // Raises "TMiniImpressoraFactory.GetAMiniImpressora: " + the reason when it cannot be made.
    static std::unique_ptr<AMiniImpressora> GetAMiniImpressora();

    // Drivers that live outside the device engine (the spooler printers, a test's recorder) are
    // made through these hooks: a creator put in a maker's place, and the printer list of the
    // print system. Each returns the previous one; an empty creator restores the built-in driver.
    using TCriador = std::function<std::unique_ptr<AMiniImpressora>()>;
    using TListaImpressoras = std::function<QStringList()>;
    static TCriador RegistrarCriador(TImpressoras fabricante, TCriador criador);
    static TListaImpressoras RegistrarListaImpressoras(TListaImpressoras lista);
};
