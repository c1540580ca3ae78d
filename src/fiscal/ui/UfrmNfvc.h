// The model-2 paper consumer note ("NFVC"): the header (cancelled, nature, AIDF, number,
// emission, CFOP), one entry field for product codes with a quantity and the commands F, I and
// L, the item grid and the total; the document is built in the movement writer and saved by the
// note's rules in one unit of work.
#pragma once

#include <QDialog>
#include <QtGlobal>

#include <memory>

#include "core/Currency.h"
#include "fiscal/uBloAidfs.h"

#include <QString>
#include <functional>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TConexao;

namespace uBloMovimentacao {
class TMovimentacaoBlo;
}

// What the manual item dialog leaves for the note after OK.
struct TItemManualNfvc
{
    qint64 IdProduto = 0;
    QString Nome;
    QString Un;
    QString CstIcms;
    QString Manufatura;
    qint64 IdEstoque = 0;
    Currency Qtde;
    Currency ValUn;
    Currency Acrescimo;
    Currency Desconto;
    Currency Estoque;
};

class TfrmNfvc : public QDialog
{
    Q_OBJECT
public:
    // The manual item dialog of the counter sale, with the price open to change; false when it
    // was not confirmed. Bound by the table of screens.
    static inline std::function<bool(QWidget *pai, TConexao &conexao, TItemManualNfvc &item)> EntradaManual;

    explicit TfrmNfvc(QWidget *parent = nullptr);
    ~TfrmNfvc() override;

    TConexao *fConector = nullptr;
    int fNumero = 0;
    // Creates the writer on fConector, fills the lists and clears the form.
    void Execute();

    void edtLancamentoEnter();
    void cbNatOpChange();
    void cbAifdChange();
    void BtnOkClick();
    void btnLimparClick();
    void btnSairClick();
    void LancarCodigo(const QString &texto);
    void AdicionarManual();
    void CancelarItem();
    void LimparNfvc();
    uBloMovimentacao::TMovimentacaoBlo *Blo() const { return bloMvimentcao.get(); }

    QComboBox *cbCancelado = nullptr;
    QComboBox *cbNatOp = nullptr;
    QComboBox *cbAifd = nullptr;
    QLineEdit *edtNumero = nullptr;
    QDateEdit *dtpEmissao = nullptr;
    QComboBox *cbCfop = nullptr;
    QLineEdit *edtLancamento = nullptr;
    QTableView *DBGridEx1 = nullptr;
    QStandardItemModel *cdsItens = nullptr;
    QLabel *lblTotal = nullptr;
    QPushButton *btnLimpar = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *btnSair = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AdicionarItem(std::unique_ptr<class TItemMovimentacaoDto> item);
    void ExibirProximoNumero(int ultimo);
    void ExibirTotal();
    const TAidfDto *AidfAtual() const;

    std::unique_ptr<uBloMovimentacao::TMovimentacaoBlo> bloMvimentcao;
    TAidfsStrings fAidfs;
};
