// The MDF-e builder: turns one stored cargo manifest (table manifesto and its child tables) into
// a manifest of layout 3.00, road modal, inside the emitter's holder (or one of its own), and
// writes its unsigned file in a private folder of the user. It only reads the database.
#pragma once

#include "core/uReturnCustom.h"

#include <QString>
#include <functional>

class TConexao;
class TComponenteMDFe;

class TRaizXMLMDFe
{
public:
    // With a holder, the manifest is built in it as its owner configured it; without one, the
    // builder makes and configures its own from the settings.
    explicit TRaizXMLMDFe(TConexao &aConector, TComponenteMDFe *aACBrMDFe = nullptr);
    ~TRaizXMLMDFe();
    TRaizXMLMDFe(const TRaizXMLMDFe &) = delete;
    TRaizXMLMDFe &operator=(const TRaizXMLMDFe &) = delete;

    qint64 Manifesto() const { return FMDF; }
    void SetManifesto(qint64 value) { FMDF = value; }

    // Builds the manifest and writes its file; raises "TRaizXMLMDFe.Salvar" + CR + the reason on
    // any failure.
    bool Salvar();
    // The 44-digit key of the first manifest held; empty without one.
    QString ChaveMDFe() const;
    QString FileName() const { return fFileName; }
    // The schema and rule check of the manifests held: HasError with the errors in Value.
    TReturnString Validar();

    TComponenteMDFe *Componente() const { return fACBrMDFe; }

    // The folder above the private output folder (TEMP, else the system's temporary folder).
    void SetPastaTemporaria(const QString &pasta) { fPastaTemporaria = pasta; }
    // The private folder the files go to: created with mode 0700, refused when it is a link or
    // another user's.
    QString PastaSaida() const;
    // Counts the reads opened (tests see that a refused manifest opens none).
    int LeiturasAbertas() const { return fLeituras; }

private:
    void Construir();

    bool bDestruirACBr = false;
    QString fFileName;
    TComponenteMDFe *fACBrMDFe = nullptr;
    qint64 FMDF = 0;
    TConexao *FConector = nullptr;
    QString fPastaTemporaria;
    int fLeituras = 0;
};
