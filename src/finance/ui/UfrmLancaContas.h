// The launch dialog of receivables and payables by hand: a person, an optional down payment and
// a run of equal instalments, posted through one launcher kept for the dialog's life (rules in
// finance/ULancaContas). The kind is the program-wide TipoContaAtual.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TComboBoxEx2;
class TDM1;
class TDateEditEx;
class TEditEx;
class TEditNumericEx;
class TLancamento;
class TSpinEditEx;
class TlstAuxiliar;

class TfrmLancaContas : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLancaContas(QWidget *parent = nullptr, TDM1 *dm = nullptr);
    ~TfrmLancaContas() override;

    // Runs the person search instead of showing it (tests); the dialog's result.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    TEditEx *edtCodPessoa = nullptr;
    TEditEx *edtNomePessoa = nullptr;
    QPushButton *btnPessoa = nullptr;
    TEditNumericEx *edtEntrada = nullptr;
    QLabel *LDtBase = nullptr;
    TDateEditEx *dtpBase = nullptr;
    TSpinEditEx *seQtdeParcelas = nullptr;
    TSpinEditEx *seIntervalo = nullptr;
    TEditNumericEx *edtValorPar = nullptr;
    TComboBoxEx2 *cbTipoPg = nullptr;
    TComboBoxEx2 *cbContaCaixa = nullptr;
    TEditEx *edtHistorico = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    // The chosen customer's due day (0 when none).
    int diaVencimento = 0;

    void btnPessoaClick();
    // The person as the search gives it.
    void SelecionarPessoa(qint32 idPessoa, const QString &nome, int dia);
    // The down payment typed: the label and the number of instalments follow it.
    void edtEntradaChange();
    void BtnOkClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool receber() const;
    TDM1 &dm() const;
    TDM1 *m_dm;
    std::unique_ptr<TLancamento> m_lancamento;
};
