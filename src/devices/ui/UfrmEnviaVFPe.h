// The card payments of CF-e and NFC-e coupons taken on a stand-alone card machine, reported to
// the fiscal payment validator: the coupons of a period with card receivables not yet reported,
// one receivable sent through the payment dialog, the validator's fiscal answer, and the
// validator's payment id with the card data stored in the receivables.
#pragma once

#include "core/uDtoFormaPgto.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QLineEdit;
class QPushButton;
class TConexao;
class TDataSet;
class TDataSetModel;
class TDateEditEx;
class TDBGridEx;
class TlstAuxiliar;

namespace UfrmEnviaVFPe {

// A payment line of the validator exchange: the sale's line and the receivables it stands for.
class TFormaPgtoDto : public uDtoFormaPgto::TFormaPgtoDto
{
public:
    TFormaPgtoDto() = default;
    QList<qint64> fContas; // idConta of the receivables
    // The ids joined by ", "; "-1" when there is none.
    QString GetIdContas() const;
};

class TListaFormaPgto : public TObjLst<TFormaPgtoDto>
{
public:
    TListaFormaPgto() : TObjLst<TFormaPgtoDto>(true) {}
    // The first line whose payment-type code equals the code exactly; null when none.
    TFormaPgtoDto *Find(const QString &CodTipoPg) const;
    bool FindIndex(qsizetype Index) const { return Index >= 0 && Index < Count(); }
};

} // namespace UfrmEnviaVFPe

class TfrmEnviaVFPe : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEnviaVFPe(TConexao &conector, QWidget *parent = nullptr);
    ~TfrmEnviaVFPe() override;

    // Opens the list query with the period (the end date's whole day) and the customer.
    void Atualizar();
    // "OK": one coupon, one receivable, one payment line sent, answered and stored.
    void BtnOkClick();
    // ". . .": the customer whose coupons are listed.
    void BtnClienteClick();

    // How the lookups are run: exec() unless a test answers them.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    TConexao *fConector;
    QStringList fSQL; // the list query's base text
    TDataSet *zqLista = nullptr;
    TDateEditEx *dpInicio = nullptr;
    TDateEditEx *dpFim = nullptr;
    QLineEdit *edtNomePessoa = nullptr;
    TDBGridEx *cxGrid = nullptr;
    QPushButton *BtnCliente = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancelar = nullptr;
    qint64 IdPessoa = 0; // the chosen customer; 0 for all

protected:
    void showEvent(QShowEvent *event) override;

private:
    int executar(TlstAuxiliar &busca);
    // The receivable chosen in the lookup as a new line of `linhas`; null when cancelled.
    UfrmEnviaVFPe::TFormaPgtoDto *escolherConta(UfrmEnviaVFPe::TListaFormaPgto &linhas);
    // The validator's fiscal answer for each line with a value and an id; the failures' texts.
    QStringList responderFiscal(const UfrmEnviaVFPe::TListaFormaPgto &linhas, const QString &chave,
                                const QString &numero);
    // One update per line that has a payment id, then the commit.
    void gravar(const UfrmEnviaVFPe::TListaFormaPgto &linhas);

    TDataSetModel *m_modelo = nullptr;
    bool m_mostrado = false;
};
