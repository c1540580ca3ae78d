// The numbering series of fiscal documents (table aidfs): their list, with the voiding of a
// range of NF-e or NFC-e numbers, and their record screen with the kind rule.
#pragma once

#include "registries/ui/UCatalogos.h"

#include <functional>

class QComboBox;
class QPushButton;
class TDBEditEx;
class TfrmInutilizacaoNFe;

// The kinds of document a series may be of, in the order the record screen offers them.
QStringList EspeciesAIDF();
// Whether the authorisation number of a kind is typed (the printed notes' kinds); the other
// kinds repeat the kind.
bool AidfDigitado(const QString &especie);

class TlstAIDF : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstAIDF();

    // "Inutilizar Sequência": the voiding dialog for the current row when its kind is exactly
    // "NFE" or "NFCE"; nothing otherwise.
    void BtnInutilizarClick();
    // How the dialog is run: exec() unless a test answers it.
    static inline std::function<int(TfrmInutilizacaoNFe &)> ExecutarInutilizacao;

    QPushButton *BtnInutilizar = nullptr;
};

class TfchAIDF : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchAIDF();

    QComboBox *cbEspecie = nullptr;
    TDBEditEx *edtAidf = nullptr;

protected:
    void FormShow() override;
    bool Validar() override;

private:
    // "AIDF" is typed only for "NFVC" and "NF1"; for the other kinds it takes the kind.
    void RegraEspecie();
    void AplicarLeituraAidf();
};
