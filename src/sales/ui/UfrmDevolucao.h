// The returns of sold goods: the emitted exits of a period (of one customer), the chosen sale's
// items with what may still be returned, the quantity typed for each, the nature of operation
// and the stock location, and "Gerar", which writes the whole return in one unit of work.
#pragma once

#include "sales/Devolucao.h"
#include "shell/ui/UBaseForm.h"

#include <QList>

#include <functional>

class QComboBox;
class TlstAuxiliar;
class QLineEdit;
class QTableView;
class TDateEditEx;

class TfrmDevolucao : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmDevolucao(QWidget *parent = nullptr);

    // The sale list of the period and customer; the items of the selected sale.
    void dtpInicioChange();
    void CarregarItensVenda();
    void btnSolicitanteClick();
    void BitBtn1Click();
    void btnGerarClick();
    // "Buscar" (F3): a search over the sale list's conditions; the chosen sale is selected.
    void BtnLocalizarClick();
    // How the search dialog runs: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    // The returned quantity of a row of the item table; false after the message when it is
    // above what remains.
    bool DefinirQtdeDevolvida(int linha, const Currency &qtde);

    const QList<Devolucao::TVenda> &Vendas() const { return m_vendas; }
    const QList<Devolucao::TItem> &Itens() const { return m_itens; }
    int LinhaVenda() const;
    void SelecionarVenda(int linha);

    TDateEditEx *dtpInicio, *dtpFim;
    QLineEdit *edtCliente;
    QPushButton *btnSolicitante, *BitBtn1, *btnGerar, *btnSair;
    // BtnLocalizar ("Buscar") is the base's member.
    QComboBox *cbNatop, *cbEstoque;
    QTableView *dbgMovimentacao, *dbgItens;

protected:
    // F3 searches; on the sale grid Left and Right scroll it sideways and every key reads the
    // selected sale's items again.
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    friend class TDevolucaoVendasModelo;
    friend class TDevolucaoItensModelo;
    QList<Devolucao::TVenda> m_vendas;
    QList<Devolucao::TItem> m_itens;
    class TDevolucaoVendasModelo *m_modeloVendas;
    class TDevolucaoItensModelo *m_modeloItens;
    QString sIdCliente;
};
