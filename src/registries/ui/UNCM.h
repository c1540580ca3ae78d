// The fiscal classifications of goods (NCM) with their entry and exit tax rules: the list over
// the shared NCM query, which also opens the adjustment of product taxes by NCM position, and
// the record screen that edits the NCM with its two rules.
#pragma once

#include "registries/Dto.Impostos.h"
#include "registries/ui/UCatalogos.h"
#include "registries/ui/UPainelImpostos.h"

#include <functional>
#include <memory>

class QDialog;
class QPushButton;
class QTabWidget;
class TDBEditEx;

class TlstNCM : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstNCM();
    // "Ajuste por posição": the adjustment dialog, modal, owned by the list.
    void btnAjustePosicaoClick();
    // How the adjustment dialog is run: exec() unless a test answers it.
    static inline std::function<int(QDialog &)> ExecutarAjuste;

private:
    QPushButton *btnAjustePosicao;
};

class TfchNCM : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchNCM();
    ~TfchNCM() override;

    static inline TExecutarBusca ExecutarBusca;

    // The rules as loaded (none when the read failed).
    const TImpostosDto *RegraEntrada() const { return m_entrada.get(); }
    const TImpostosDto *RegraSaida() const { return m_saida.get(); }

protected:
    void FormCreate() override;
    bool Validar() override;
    bool PostarJunto() override;
    void DesfazerJunto() override;

private:
    void CarregarRegras();
    bool PostarRegra(TImpostosDto &regra);
    void btnNatReceitaClick(bool pis);

    TDBEditEx *edtCodigo, *edtDescricao;
    QTabWidget *pcImpostos;
    std::unique_ptr<TPainelImpostos> m_painelEntrada, m_painelSaida;
    std::unique_ptr<TImpostosDto> m_entrada, m_saida;
    std::unique_ptr<TImpostosDto> m_entradaAntes, m_saidaAntes;
    bool m_leituraFalhou = false;
};
