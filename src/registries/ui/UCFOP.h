// The operation codes (CFOP) with their one tax rule: the list over the shared CFOP query and
// the record screen that edits the code together with its rule, whose rates open by CST.
#pragma once

#include "registries/Blo.Impostos.h"
#include "registries/ui/UCatalogos.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TComboBoxEx2;
class TDBEditEx;
class TDBRadioGroupEx;
class TPainelImpostos;

class TlstCFOP : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstCFOP();
    QStringList SQLBusca() const override;
};

class TfchCFOP : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchCFOP();
    ~TfchCFOP() override;

    // How the revenue-nature search is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void btnApagarImpostoClick();
    void btnNatReceitaClick(bool pis);
    // The rule bound to the screen (none before the first Ok with a CST ICMS on a CFOP without one).
    const TImpostosDto *Regra() const { return m_regra.get(); }

protected:
    void FormShow() override;
    void FormClose() override;
    bool Validar() override;
    bool PostarJunto() override;
    void DesfazerJunto() override;

private:
    QString Cfop() const;
    bool Entrada() const;
    void CarregarRegra();
    void cbCstICMSChange();

    TComboBoxEx2 *cbNatOp;
    TDBRadioGroupEx *rgEstoque;
    TDBEditEx *edtCodigo, *edtDescricao;
    std::unique_ptr<TPainelImpostos> m_painel;
    QLabel *lblCstICMSGravado;
    QPushButton *btnApagarImposto;
    std::unique_ptr<TImpostosBlo> m_blo;
    std::unique_ptr<TImpostosDto> m_regra;
    std::unique_ptr<TImpostosDto> m_regraAntes; // as it was before the write in progress
    bool m_carregando = false;
};
