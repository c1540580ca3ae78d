// The supplier codes of a product: which code each supplier uses for it, with a conversion
// factor. The list belongs to one product (opened from the product list) or to one supplier
// (opened from the person list); its record screen fills the side the list belongs to.
#pragma once

#include "registries/ui/UCatalogos.h"

#include <functional>

class QPushButton;
class TDBEditEx;
class TlstAuxiliar;

enum class TTipoFiltro { tfProduto, tfFornecedor };

class TlstFornecedorProduto : public TlstBase
{
    Q_OBJECT
public:
    TlstFornecedorProduto();

    // Set by the opener before Execute.
    TTipoFiltro fFiltro = TTipoFiltro::tfProduto;
    // Filters the list to the current product or person of the shared queries and opens it.
    void Execute();
    void BtnLocalizarClick();

    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

protected:
    void FormShow() override;

private:
    void AbrirFicha(bool novo);
};

class TfchFornecedorProduto : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchFornecedorProduto();

    TTipoFiltro fFiltro = TTipoFiltro::tfProduto;
    // Prepares the row for the mode: the list's side from the shared query, the other side's
    // lookup at once when it is still empty.
    void ConfigFicha();
    void btnProdutoClick();
    void btnFornecedorClick();

    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

protected:
    bool Validar() override;

private:
    void Gravar(const QString &campo, const QVariant &valor);
    bool Recusa(const QString &mensagem, QWidget *controle);

    TDBEditEx *dbeIdProduto, *dbeProduto, *dbeIdPessoa, *dbeFornecedor, *dbeCodFornecedor, *dbeFatorConversao;
    QPushButton *btnProduto, *btnFornecedor;
    bool m_configurando = false;
};
