// The import window of suppliers' NF-e files: a folder's notes that concern the company and are
// not imported yet (or one note downloaded by its key), their details, and "Importar", which
// registers the missing suppliers, has the user link the unlinked codes and writes each ticked
// note on its own commit.
#pragma once

#include "core/uReturnCustom.h"
#include "purchasing/UImportarXML.h"
#include "shell/ui/UBaseForm.h"

#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TCheckListBoxEx;
class TComboBoxEx2;
class TfrmFornecedorProduto;

class TfrmImportarXML : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmImportarXML(QWidget *parent = nullptr);
    ~TfrmImportarXML() override;

    // The folder dialog (tests answer it); the system's folder dialog when unset. Empty: cancelled.
    static inline std::function<QString(QWidget *)> EscolherPasta;
    // Shows the link window modally (tests answer it); exec() when unset.
    static inline std::function<int(TfrmFornecedorProduto &)> ExecutarVinculos;
    // The download dialog: the full name of the saved file when it ended with OK, else empty.
    static inline std::function<QString(QWidget *)> BaixarXML;

    void btnPastaClick();
    void btnDownloadXMLClick();
    void BitBtn1Click();
    void BitBtn5Click();
    void cbNatopChange();
    void BtnOkClick();
    void BtnCancelClick();

    void CarregarPasta(const QString &pasta);
    TReturnBoolean CarregarXML(const QString &arquivo);
    void ExibirNota(int posicao);
    void Limpar(bool limparPasta);

    const QList<TNFeFornecedor> &Notas() const { return m_notas; }

    TCheckListBoxEx *clbNotas = nullptr;
    QLineEdit *edtPasta = nullptr;
    TComboBoxEx2 *cbImpCadastro = nullptr;
    TComboBoxEx2 *cbNatop = nullptr;
    TComboBoxEx2 *cbCFOP = nullptr;
    TComboBoxEx2 *cbCaixa = nullptr;
    TComboBoxEx2 *cbFormaPgto = nullptr;
    TComboBoxEx2 *cbContasCaixa = nullptr;
    QLabel *labelMsg = nullptr;
    QLabel *lNatureza = nullptr;
    QLabel *lSerie = nullptr;
    QLabel *lNumero = nullptr;
    QLabel *lEmitDest = nullptr;
    QLabel *lMovimentacao = nullptr;
    QPlainTextEdit *MemoProdutos = nullptr;
    QPushButton *btnDownloadXML = nullptr;
    QPushButton *btnPasta = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BtnImportar = nullptr; // "Importar" (objectName BtnOk)
    QPushButton *BtnSair = nullptr;     // "Sair" (objectName BtnCancel)

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    TEscolhasImportacaoNFe escolhas() const;
    QString pastaSchemas() const;

    QList<TNFeFornecedor> m_notas;
};
