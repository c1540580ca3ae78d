// The window where an operator decides on the consumption requests: authorise (writing the "SUC"
// exit movement), deny or cancel a request, withdraw or restore items and change quantities, each
// under its own right, checked again in the handler itself.
#pragma once

#include "shell/ui/UBaseForm.h"

#include <QStringList>
#include <functional>

class QAction;
class QPushButton;
class TComboBoxEx2;
class TDBGridEx;
class TDataSet;
class TDataSetModel;
class TDateEditEx;
class TEditEx;

class TfrmSocilitacaoAutorizacao : public TBaseForm
{
    Q_OBJECT
public:
    TfrmSocilitacaoAutorizacao();

    void cbSituacaoChange();
    void btnSolicitanteClick();
    void btnLimparClick();
    void actSolicitacaoAutorizarExecute();
    void actSolicitacaoNegarExecute();
    void actSolicitacaoCancelarExecute();
    void actItensAutorizarExecute();
    void actItensNegarExecute();
    void actAlterarQuantidadeExecute();

    int IdEstoqueUso() const { return FIdEstoqueUso; }
    int IdSolicitante() const { return FIdSolicitante; }

    TComboBoxEx2 *cbSituacao;
    TComboBoxEx2 *cbSetor;
    TDateEditEx *edtDtInicio;
    TDateEditEx *edtDtFim;
    TEditEx *edtSolicitante;
    QPushButton *btnSolicitante;
    QPushButton *btnLimpar;
    TDBGridEx *grdSolicitacoes;
    TDBGridEx *grdItens;
    QPushButton *btnSair;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    // The right of an operation, as the handler checks it.
    bool Pode(const char *acao);
    // The grid's chosen rows made current; false when there is no request.
    bool Atual();
    bool ItemAtual();
    QString Status() const;
    // The decision on the request written with the reason, and `depois` in the same transaction;
    // committed, or everything undone with the request as it was.
    void Decidir(const QString &status, const QString &motivo, const std::function<void()> &depois);

    TDataSet *zqSolicitacao;
    TDataSet *zqItens;
    TDataSetModel *m_modelSol;
    TDataSetModel *m_modelItens;
    QStringList FSQLSolicitacao;
    int FIdEstoqueUso = 0;
    int FIdSolicitante = 0;
};
