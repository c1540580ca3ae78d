// The A4 label sheet: the chosen labels three to a row on A4 paper, as shelf labels
// ("Gondola": name, barcode digits, key, price and the shop's logo) or price labels
// ("Etiqueta": name, price and the EAN-13 picture), previewed, printed and saved from the
// report's preview.
#pragma once

#include "shell/ui/UBaseForm.h"
#include "stock/UEtiquetasJanela.h"

#include <QList>
#include <memory>

class TRadioGroupEx;
class TReport;

class TrptEtiquetaA4 : public TBaseForm
{
    Q_OBJECT
public:
    // Settings on the data module's shared connection unless another is given (not owned).
    explicit TrptEtiquetaA4(TConexao *conexao = nullptr);
    ~TrptEtiquetaA4() override;

    // The sheet's rows, one label each, in order.
    QList<TItemEtiqueta> fdmtProdutos;

    // "Gondola" (0) or "Etiqueta" (1).
    TRadioGroupEx *rgTipoImpressao = nullptr;

    // With rows: stores the print kind, shows the sheet's preview modally and closes; without:
    // "Não existe dados para exibir.".
    void BtnPrintClick();
    void BtnCancelClick();

    // The sheet of the chosen kind over the rows (the caller keeps it while it is used).
    std::unique_ptr<TReport> Relatorio() const;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    TConexao *conexao() const;

    QWidget *pnlBotoes = nullptr;
    TConexao *m_conexao;
};
