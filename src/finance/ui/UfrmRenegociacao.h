// The renegotiation window: a customer's open receivables (or a supplier's open payables) listed
// by due date, some of them marked, and a new plan of a down payment and instalments with
// compound interest, discount and surcharge that replaces them in one transaction.
#pragma once

#include "core/Currency.h"
#include "finance/Renegociacao.h"
#include "shell/ui/UBaseForm.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
class TComboBoxEx2;
class TRadioGroupEx;
class TlstAuxiliar;

// The grid of the listed accounts: a thin model over the renegotiation's own rows; marked rows
// in blue bold.
class TContasRenegociacaoModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TContasRenegociacaoModel(TRenegociacao &renegociacao, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The rows were replaced, or one of them changed.
    void Recarregado();
    void LinhaAlterada(int row);

private:
    TRenegociacao &m_renegociacao;
};

class TfrmRenegociacao : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmRenegociacao(QWidget *parent = nullptr);
    ~TfrmRenegociacao() override;

    // Runs the person search dialog (tests answer it); exec() when empty.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void btnClienteClick();
    // Keeps the chosen person and lists their accounts.
    void SelecionarPessoa(const QString &idPessoa, const QString &nome, int dia);
    void CarregarContas();
    void SomarMarcadas();
    void Calcular();
    void actMarcarExecute();
    void actDesmarcarExecute();
    void cbEntradaChange();
    void seQtdeParcelasChange();
    void edtInterParcelasExit();
    void rgContasClick();
    void btnRenegociarClick();
    void LimparCampos();

    TRenegociacao &Renegociacao() { return m_renegociacao; }

    // Window state.
    QString sIdPessoa;
    int diaVencimento = 0;
    QString sContas;
    Currency vSubtotal, vEntrada, vDesconto, vAcrescimo;
    Currency pEntrada, pDesconto, pAcrescimo, pJuros;
    int nQtdeParcelas = 0;
    Currency vParcela;

    TRadioGroupEx *rgContas;
    QLabel *lblCliente;
    QPushButton *btnCliente;
    QLineEdit *edtCliente;
    QDateEdit *dtpInicio;
    QDateEdit *dtpFim;
    TComboBoxEx2 *cbCaixa;
    TComboBoxEx2 *cbContasCaixa;
    TComboBoxEx2 *cbTipoPgEnt;
    TComboBoxEx2 *cbTipoPgPar;
    QComboBox *cbEntrada;
    QLineEdit *edtpJuros;
    QLineEdit *edtvEntrada;
    QLineEdit *edtpEnttrada;
    QLineEdit *edtvDesconto;
    QLineEdit *edtpDesconto;
    QLineEdit *edtvAcrescimo;
    QLineEdit *edtpAcrescimo;
    QSpinBox *seQtdeParcelas;
    QLineEdit *edtInterParcelas;
    QLineEdit *edtValParcela;
    QLineEdit *edtTotalGeral;
    QLineEdit *edtDebitoTotal;
    QLineEdit *edtSubtotal;
    QTableView *cxGrid;
    QAction *actMarcar;
    QAction *actDesmarcar;
    QPushButton *btnRenegociar;
    QPushButton *btnSair;

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void marcar(int marca);
    TTipoConta tipo() const;

    TRenegociacao m_renegociacao;
    TContasRenegociacaoModel *m_model;
    TTipoConta m_tipoListado = tcCredito;
};
