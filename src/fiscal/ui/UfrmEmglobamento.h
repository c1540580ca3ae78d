// Grouping a customer's consumer coupons into one NF-e ("Englobamento"): the coupons of a
// period, customer and product, the selection markers, the exit nature and "Gerar Nota", which
// writes the note being assembled through the grouping engine and commits it as one unit.
#pragma once

#include "shell/ui/UBaseForm.h"

#include <QtGlobal>
#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TlstAuxiliar;

class TfrmEmglobamento : public TBaseForm
{
    Q_OBJECT
public:
    TfrmEmglobamento();

    // Shows the search dialog (tests answer it); its exec() when not set.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void dtpInicioChange();
    void btnSolicitanteClick();
    void BitBtn2Click();
    void btnLimparClick();
    void dbgCuponsDblClick();
    void actIncluirExecute();
    void actRemoverExecute();
    void btnGerarNotaClick();
    void btnSairClick();
    // The customer and product chosen as the search dialogs would (0: none / all).
    void EscolherCliente(qint64 idPessoa, const QString &razaoSocial);
    void EscolherProduto(qint64 idProduto, const QString &nome);

    QDateEdit *dtpInicio = nullptr;
    QDateEdit *dtpFim = nullptr;
    QLineEdit *edtSolicitante = nullptr;
    QPushButton *btnSolicitante = nullptr;
    QLineEdit *edtProduto = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *btnLimpar = nullptr;
    QTableView *dbgCupons = nullptr;
    QStandardItemModel *zqCupons = nullptr;
    QTableView *dbgItens = nullptr;
    QStandardItemModel *zqItensCupom = nullptr;
    QLineEdit *edtMovimentacao = nullptr;
    QComboBox *cbNatop = nullptr;
    QPushButton *btnGerarNota = nullptr;
    QPushButton *btnSair = nullptr;
    QAction *actIncluir = nullptr;
    QAction *actRemover = nullptr;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    void FormShow() override;

private:
    qint64 CupomAtual() const;
    void MarcarLinhas();
    void CarregarItens();
    void SetSelecao(const QString &selecao);

    QString sIdPessoa;
    QString sIdProduto;
};
