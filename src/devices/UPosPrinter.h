// The receipt-printer drivers for ESC/POS printers: lines kept in our tag language and sent to the
// ESC/POS component in groups, and the presets of the makers (model, serial parameters, timing).
#pragma once

#include "devices/UEscPos.h"
#include "devices/UMiniImpressora.h"

#include <memory>

class TPosPrinter : public AMiniImpressora
{
public:
    // The port from the settings file's receipt-printer section, or the one given; the component
    // is created with the printer check set but not activated (the presets activate it).
    TPosPrinter();
    explicit TPosPrinter(const QString &Porta);
    ~TPosPrinter() override;

    // Milliseconds to wait before each group of lines is sent.
    int TimeSleep = 50;
    // Five blank lines at the end of every job.
    bool PularLinha = false;

    void TratarRetorno(short codigo) override;
    bool Imprimir(bool LimparBuffer) override;
    void CarregarImagem(const QString &Arquivo) override;
    void AddTexto(const QString &Texto, const TFonteMiniImpressora *Fonte = nullptr) override;
    void AddCodigoBarras(const QString &CodigoBarras, TCodigoBarras Tipo) override;
    void AddCorte() override;
    void AddImagem() override;
    void LimparBuf() override;
    void AbrirGaveta() override;

protected:
    // A test puts its own component in place of the one created here.
    void TrocarComponente(std::unique_ptr<TEscPosImpressora> componente);
    // The presets: model, timing, device parameters and code page, then Ativar.
    void Preparar(TEscPosModelo modelo, int tempo, bool pular, const QString &parametros,
                  TEscPosPaginaCodigo pagina = TEscPosPaginaCodigo::pc850);
    // "BAUD=" and the settings file's baud rate.
    static QString BaudConfigurado();

private:
    std::unique_ptr<TEscPosImpressora> m_componente;
};

class TBematechPos : public TPosPrinter
{
public:
    TBematechPos();
    explicit TBematechPos(const QString &Porta);
};

class TEpsonPos : public TPosPrinter
{
public:
    TEpsonPos();
    explicit TEpsonPos(const QString &Porta);
};

class TDarumaPos : public TPosPrinter
{
public:
    TDarumaPos();
    explicit TDarumaPos(const QString &Porta);
};

class TElginPos : public TPosPrinter
{
public:
    TElginPos();
    explicit TElginPos(const QString &Porta);
};

class TTancaPos : public TPosPrinter
{
public:
    TTancaPos();
    explicit TTancaPos(const QString &Porta);
};
