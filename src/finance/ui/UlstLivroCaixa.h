// The cash book: the entries of a period over the shared cash-book query, filtered by register
// and payment type, with the opening balance, the period's credits and debits and the closing
// balance (rules in finance/RegrasLivroCaixa), the search, the movement print, the transfer
// dialog and the write-off of a receivable by its number.
#pragma once

#include "finance/RegrasLivroCaixa.h"
#include "shell/ui/UlstBase.h"

#include <QColor>
#include <QDialog>
#include <functional>

class QPushButton;
class TComboBoxEx2;
class TDateEditEx;
class TEditEx;
class TlstAuxiliar;

// The cash book's screens' buttons in the rights group "Livro Caixa".
void RegistrarDireitosLivroCaixa();

class TlstLivroCaixa : public TlstBase
{
    Q_OBJECT
public:
    explicit TlstLivroCaixa(QWidget *parent = nullptr);

    // Run a modal dialog (the write-off, the transfer) or the search instead of exec() (tests).
    static inline std::function<int(QDialog &)> ExecutarDialogo;
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // The filter of the controls for a register key.
    RegrasLivroCaixa::TFiltro Filtro(const QString &chave) const;
    // The text colour of a grid row: green for a credit, red for a debit; invalid (the default
    // style) for any other row.
    QColor CorDaLinha(int linha) const;
    // The key of the chosen register item (empty for the keyless "Geral").
    QString ChaveCaixa() const;
    void FiltrarLancamentos(const QString &chave);
    void MostrarFimSomado();
    void CalcularSaldos(const QString &chave);
    // The print query of the controls' choice.
    RegrasLivroCaixa::TConsulta MontarSQLImpressao() const;

    void cbCaixaChange();
    void btnFiltrarClick();
    void BtnAddClickLivro();
    void BtnEditClickLivro();
    void BtnDeleteClickLivro();
    void BtnLocalizarClick();
    void BtnPrintClickLivro();
    void btnTransferenciaClick();
    void edtBaixaEnter();

    TComboBoxEx2 *cbCaixa = nullptr;
    TComboBoxEx2 *cbFormaPgto = nullptr;
    TDateEditEx *dpInicio = nullptr;
    TDateEditEx *dpFim = nullptr;
    QPushButton *btnFiltrar = nullptr;
    TEditEx *edtSaldoAnterior = nullptr;
    TEditEx *edtCredDia = nullptr;
    TEditEx *edtDebDia = nullptr;
    TEditEx *edtSaldoAcumulado = nullptr;
    TEditEx *edtBaixa = nullptr;
    QPushButton *btnTransferencia = nullptr;

    bool bCalcular = false;
    // The register key of the last filter, for the search.
    QString FChave;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    void FormActivate() override;

private:
    int executar(QDialog &dialogo);
    bool semOperador() const;
    void filtrarECalcular();
    bool m_mostrado = false;
};
