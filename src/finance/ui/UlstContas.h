// The working list of receivables or payables over the shared accounts query: the filters and
// the four totals (rules in finance/ListaContas), row looks, the person lookup and search, and
// the actions that open the launch, record, write-off, pay-from-credit, reversal, receipt,
// boleto, booklet, promissory note and itemised-lines screens. One kind per window, taken from
// TipoContaAtual when the window is made. Every refusal is checked in the action itself.
#pragma once

#include "finance/ListaContas.h"
#include "shell/ui/UlstBase.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class TComboBoxEx2;
class TDateEditEx;
class TEditEx;
class TlstAuxiliar;

class TlstContas : public TlstBase
{
    Q_OBJECT
public:
    explicit TlstContas(QWidget *parent = nullptr);

    // Run a modal dialog or a search instead of exec() (tests); the dialog's result.
    static inline std::function<int(QDialog &)> ExecutarDialogo;

    // Rebuilds the query's filter from the controls and reopens it; the cash-flow screen sets
    // the controls first.
    void Filtrar();
    // The four totals of the controls' choice.
    void CalcularContas();
    TFiltroContas FiltroAtual() const;
    bool Receber() const { return m_receber; }
    qint32 IdPessoa() const { return m_idPessoa; }

    void btnLancarClick();
    void btnBaixarClick();
    void btnBaixarCreditoClick();
    void btnEstornarClick();
    void btnCancelarClick();
    void btnBoletoClick();
    void btnBloquetoClick();
    void btnNotaPromissoriaClick();
    void btnAdicionaisClick();
    void btnPessoaClick();
    void btnLimparClick();
    void edtCodigoEnter();
    void BtnLocalizarClick();
    void BtnDeleteClickContas();
    void BtnPrintClickContas();
    void BtnAddClickContas();
    void BtnEditClickContas();

    TComboBoxEx2 *cbSituacao = nullptr;
    TComboBoxEx2 *cbFormaPgto = nullptr;
    TComboBoxEx2 *cbGrupos = nullptr;
    TEditEx *edtCodigo = nullptr;
    TEditEx *edtNome = nullptr;
    QPushButton *btnPessoa = nullptr;
    QPushButton *btnLimpar = nullptr;
    TDateEditEx *dpInicio = nullptr;
    TDateEditEx *dpFim = nullptr;
    QCheckBox *cbSomentePrazo = nullptr;
    QLabel *lblPessoa = nullptr;
    QLabel *lblContasPagas = nullptr;
    TEditEx *edtContasPagas = nullptr;
    TEditEx *edtContasVencer = nullptr;
    TEditEx *edtContasVencidas = nullptr;
    TEditEx *edtGeral = nullptr;
    TEditEx *edtContatos = nullptr;
    TEditEx *edtNomeFantasia = nullptr;
    QPushButton *btnLancar = nullptr;
    QPushButton *btnBaixar = nullptr;
    QPushButton *btnEstornar = nullptr;
    QPushButton *btnCancelar = nullptr;
    QPushButton *btnBaixarCredito = nullptr;
    QPushButton *btnAdicionais = nullptr;
    QPushButton *btnBoleto = nullptr;
    QPushButton *btnBloqueto = nullptr;
    QPushButton *btnNotaPromissoria = nullptr;

    bool bCalcular = false;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    void FormActivate() override;

private:
    int executar(QDialog &dialogo);
    bool vazia() const;
    bool semOperador() const;
    // The current row's column as text (the grid's chosen row first).
    QString campo(const char *nome) const;
    void sincronizarLinha();
    void mostrarContato();
    void filtrarECalcular();
    void depoisDoDialogo();
    QStringList idsSelecionados() const;

    bool m_receber = true;
    qint32 m_idPessoa = 0;
    bool m_mostrado = false;
};
