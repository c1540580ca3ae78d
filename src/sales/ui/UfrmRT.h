// The RT beneficiary dialog ("Recursos Terceiros") of a sale order: the person who receives a
// share of the sale, chosen by a typed key or from the beneficiaries' lookup, and the amount of
// the share worked out from the person's percentage when the choice is saved.
#pragma once

#include "core/Currency.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;
class TConexao;
class TlstAuxiliar;

class TfrmRT : public QDialog
{
    Q_OBJECT
public:
    // On the given connection (the data module's when none is given).
    explicit TfrmRT(QWidget *parent = nullptr, TConexao *conexao = nullptr);

    // In and out; the caller reads them back after OK.
    int IdPessoaRT = 0;
    QString NomeRT;
    Currency pRT;
    Currency vRT;
    // The sale value the percentage applies to; set by the caller.
    Currency ValorVenda;

    // How the lookup is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // The typed key looked up (an empty text does nothing).
    void BuscarBeneficiario();
    void btnBeneficiarioClick();
    void BtnOkClick();

    QLineEdit *edtIdPessoaRT;
    QLineEdit *edtNomeRT;
    QPushButton *btnBeneficiario;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TConexao *conexao() const;
    TConexao *m_conexao;
};
