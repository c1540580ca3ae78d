// Store transfers on the shared transfer queries: the list of entries or exits (TipoMovimentoAtual)
// with its period and situation, the transfer window with its store, nature and items, the item
// form with the stock check of exits, and the dialog that exports an exit to a store-transfer
// file or enters a received file at this store.
#pragma once

#include "core/Currency.h"
#include "shell/ui/UfchBase.h"
#include "shell/ui/UfchMestreDetalhe.h"
#include "shell/ui/UlstBase.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TComboBoxEx2;
class TDBDateEditEx;
class TDBEditEx;
class TDataSet;
class TDateEditEx;
class TfrmFornecedorProduto;
class TfrmImportTransferencia;
class TlstAuxiliar;

// The buttons of the transfer screens in the rights catalogue (group "Transferência Entre Lojas").
void RegistrarDireitosTransferencia();

// What the transfer screens ask the user outside their own windows; the dialogs unless a test
// answers them.
inline std::function<int(TlstAuxiliar &)> ExecutarBuscaTransferencia;
inline std::function<QString(QWidget *parent, const QString &titulo)> EscolherPastaTransferencia;
inline std::function<QString(QWidget *parent)> EscolherArquivoTransferencia;
inline std::function<int(TfrmImportTransferencia &)> ExecutarImportTransferencia;
inline std::function<int(TfrmFornecedorProduto &)> ExecutarVinculosTransferencia;

class TlstTransferenciaLoja : public TlstBase
{
    Q_OBJECT
public:
    TlstTransferenciaLoja();

    void AplicarFiltro();
    // The packing list of the current movement.
    void btnImprimirClick();
    // The import (entries) or export (exits) dialog; the list is read again after it.
    void btnImportarClick();

    TDateEditEx *edtDtInicio;
    TDateEditEx *edtDtFim;
    TComboBoxEx2 *cbSituacao;
    QPushButton *btnImprimir;
    QPushButton *btnImportar;

protected:
    void FormShow() override;

private:
    bool comLinhas() const;
    QString m_modo;
};

class TfmdTransferenciaLoja : public TfmdMestreDetalhe
{
    Q_OBJECT
public:
    TfmdTransferenciaLoja();

    bool PrepararCabecalho();
    void CalcularTotais();
    // 1 without items, else the last item's number plus one.
    int ProximoItem() const;
    void btnLojaClick();
    void btnPastaClick();
    void btnExportarClick();
    void BtnAddClickTransf();
    void BtnOkClickTransf();

    QPushButton *btnLoja;
    TDBEditEx *edtRazaoSocial;
    TDBEditEx *edtCNPJ;
    TDBEditEx *edtCidade;
    TDBEditEx *edtUf;
    TDBDateEditEx *edtDtEmissao;
    TDBEditEx *edtHrEmissao;
    QLineEdit *edtPasta;
    QPushButton *btnPasta;
    TComboBoxEx2 *cbNatOp;
    TComboBoxEx2 *cbSituacao;
    TDBEditEx *edtTotal;
    QPlainTextEdit *mmObs;
    QPushButton *btnExportar;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;

private:
    void editar();
    QString m_modo;
    bool m_carregando = false;
};

class TfchTransferenciaLoja : public TfchBase
{
    Q_OBJECT
public:
    TfchTransferenciaLoja();

    void btnProdutoClick();
    void CalcularSubtotal();
    bool ValidarItem();
    bool VerificarEstoque();
    void BtnOkClickTransf();

    QPushButton *btnProduto;
    TDBEditEx *edtIdProduto;
    TDBEditEx *edtProduto;
    TDBEditEx *edtQtde;
    TDBEditEx *edtUn;
    TDBEditEx *edtValUn;
    TDBEditEx *edtSubTotal;
    QLineEdit *edtValCompra;
    TComboBoxEx2 *cbEstoque;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PostarJunto() override;

private:
    bool m_calculando = false;
};

// Entries: a received file entered at this store; exits: the list's current exit written to a folder.
class TfrmImportTransferencia : public QDialog
{
    Q_OBJECT
public:
    TfrmImportTransferencia(QWidget *parent, TConexao &conexao, qint64 idMovimentacao);

    void btnArquivoClick();
    void btnExecutarClick();
    // True after an import that was written and kept.
    bool Recebido() const { return m_recebido; }

    QLineEdit *edtArquivo;
    QPushButton *btnArquivo;
    TComboBoxEx2 *cbNatOp;
    TComboBoxEx2 *cbEstoque;
    QPushButton *btnExecutar;
    QPushButton *btnCancelar;

private:
    TConexao &m_conexao;
    qint64 m_idMovimentacao;
    bool m_entrada;
    bool m_recebido = false;
};
