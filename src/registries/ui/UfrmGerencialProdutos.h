// "Ajuste por Grupo de Produtos": one field of every product of a group (optionally only those
// a supplier supplies) set by one statement per "Aplicar", the group's average cost
// percentages, and "Calcular", which works out the group's sale prices again from the ticked
// percentages and commits the whole group or, on an error, none of it.
#pragma once

#include "registries/UAjusteProdutos.h"
#include "registries/ui/UPaginaAjuste.h"
#include "registries/ui/UPainelImpostos.h"

#include <QDialog>
#include <QList>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TComboBoxEx2;
class TConexao;
class TDataSet;
class TEditNumericEx;

class TfrmGerencialProdutos : public QDialog
{
    Q_OBJECT
public:
    // `produtos` is the shared product query that "Calcular" walks.
    TfrmGerencialProdutos(QWidget *owner, TConexao &conexao, TDataSet *produtos);
    ~TfrmGerencialProdutos() override;

    // The chosen group's key; set by the opener (which locks the group selector) or by the selector.
    QString FID;
    static inline TExecutarBusca ExecutarBusca;

    // The field update of one row: the group check, the confirmation and the one statement.
    void AplicarCampo(const TPaginaAjuste &pagina, const TLinhaAjuste &linha);
    void CarregarMedias();
    void btnCalcularClick();
    void Buscar(const TPaginaAjuste &pagina, const TLinhaAjuste &linha);
    void btnFornecedorClick();
    // The supplier key of "Fornecedor:" (0 for every product of the group).
    int IdFornecedor() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct TPercentualTela
    {
        QCheckBox *marca;
        TEditNumericEx *valor;
    };
    void RegraObter();
    bool GrupoEscolhido();
    TRecalculoPrecos Opcoes() const;

    TConexao &m_conexao;
    TDataSet *m_produtos;
    TComboBoxEx2 *cbGrupo, *cbAcao;
    QLineEdit *edtNome;
    QPushButton *btnFornecedor, *btnCalcular, *btnSair;
    QTabWidget *pcPaginas;
    std::unique_ptr<TPaginaAjuste> m_geral, m_entrada, m_saida;
    // Desc. Compra, Imposto Compra, Frete, Seguro, Outras Despesas, IPI, Custo Empresa, Margem de
    // Lucro, Comissão, Impostos Venda.
    QList<TPercentualTela> m_percentuais;
    QCheckBox *cbObterImpCompra, *cbObterImpVenda;
    QProgressBar *pbProgresso;
    bool m_mostrado = false;
};
