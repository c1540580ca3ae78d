// The internal use and consumption requests as their requester builds them: the list with its
// filters, search, refused deletes and row looks; the request form over the shared request query
// with its status combo, requester lookup and read-only states; the item form with the product
// lookup. And what the request screens share with the authorisation window and the print form.
#pragma once

#include "shell/ui/UfchBase.h"
#include "shell/ui/UfchMestreDetalhe.h"
#include "shell/ui/UlstBase.h"

#include <QStringList>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTableView;
class TComboBoxEx2;
class TConexao;
class TDBEditEx;
class TDataSet;
class TDateEditEx;
class TEditEx;
class TlstAuxiliar;

// The buttons of the sector, request and authorisation screens in the rights catalogue.
void RegistrarDireitosSolicitacao();

// How the request screens run a search dialog: exec() unless a test answers it.
inline std::function<int(TlstAuxiliar &)> ExecutarBuscaSolicitacao;
int ExecutarBuscaSolicitacaoDlg(TlstAuxiliar &busca);

// The sector combo: the head item, then every sector as "[id] name" by name.
QStringList ItensSetores(TConexao &conexao, const QString &primeiro);
// Captions and visibility of the request and item queries' fields.
void ColunasSolicitacao(TDataSet *query);
void ColunasItensSolicitacao(TDataSet *query);
// The row looks, decided per row by its own values: requests "2" struck out, "3" green, "4" red
// (bold where asked); items with `cancelado` "S" struck out.
void AparenciaSolicitacoes(QTableView *grade, TDataSet *query, bool negrito);
void AparenciaItens(QTableView *grade, TDataSet *query);

class TlstSolicitacao : public TlstBase
{
    Q_OBJECT
public:
    TlstSolicitacao();

    void cbSituacaoChange();
    void btnSolicitanteClick();
    void btnLimparClick();
    void BtnLocalizarClick();
    // Refused for "3" and "4"; otherwise the base's confirmed delete.
    void BtnDeleteClickSolicitacao();
    // "Imp. Solicitação": the print form when the list holds a request.
    void btnImpSolicitacaoClick();
    // "Comp. Entrega": the delivery receipt on the receipt printer.
    void BtnPrintClickEntrega();
    int IdSolicitante() const { return FIdSolicitante; }

    TComboBoxEx2 *cbSituacao;
    TComboBoxEx2 *cbSetor;
    TDateEditEx *edtDtInicio;
    TDateEditEx *edtDtFim;
    TEditEx *edtSolicitante;
    QPushButton *btnSolicitante;
    QPushButton *btnLimpar;
    QPushButton *btnImpSolicitacao;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    int FIdSolicitante = 0;
};

class TfmdSolicitacao : public TfmdMestreDetalhe
{
    Q_OBJECT
public:
    TfmdSolicitacao();

    void btnPessoaClick();
    void Salvar();
    void BtnLocalizarClickItens();
    bool SomenteLeitura() const { return FSomenteLeitura; }

    TComboBoxEx2 *cbSituacao;
    QPushButton *btnPessoa;
    TDBEditEx *edtNome;
    TDBEditEx *edtSetor;
    TDBEditEx *edtMotivo;
    TDBEditEx *edtMotivoCancelamento;
    TDBEditEx *edtDtEmissao;
    TDBEditEx *edtHrEmissao;
    TDBEditEx *edtDtResposta;
    TDBEditEx *edtHrResposta;
    QPlainTextEdit *mmObs;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    bool FSomenteLeitura = false;
};

class TfchSolicitacao : public TfchBase
{
    Q_OBJECT
public:
    TfchSolicitacao();

    void btnProdutoClick();
    void Salvar();

    QPushButton *btnProduto;
    TDBEditEx *edtIdProduto;
    TDBEditEx *edtProduto;
    TDBEditEx *edtUnid;
    TDBEditEx *edtQtde;
    TComboBoxEx2 *cbCancelado;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
};
