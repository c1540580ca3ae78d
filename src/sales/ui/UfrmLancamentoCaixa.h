// What the counter's supply and expense dialogs share: the OK ("Salvar e Sair") and "Cancelar"
// ("Cancelar e Sair") buttons, the keys the dialog sees before its controls (Enter runs OK, Esc
// "Cancelar"), the amount box that takes digits and the comma, and the end of an OK: the focus
// the rules name, the close after a posting, a failure shown with the dialog kept open.
#pragma once

#include "sales/CaixaBalcao.h"

#include <QDialog>
#include <functional>

class QFormLayout;
class QLineEdit;
class QPushButton;
class TConexao;

class TfrmLancamentoCaixa : public QDialog
{
    Q_OBJECT
public:
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    virtual void BtnOkClick() = 0;

protected:
    TfrmLancamentoCaixa(TConexao &conexao, const QString &caption, QWidget *parent);
    // The rows of the controls, above the buttons.
    QFormLayout *Campos() const { return m_campos; }
    // A money box named `nome` in a new row.
    QLineEdit *CampoValor(const char *nome, const QString &rotulo);
    // Runs the rules of OK; `foco` gives the control of the answer's focus.
    void Confirmar(const std::function<CaixaBalcao::TRespostaCaixa()> &regras,
                   const std::function<QWidget *(CaixaBalcao::TFocoCaixa)> &foco);
    // The controls are watched for Enter and Esc.
    void Observar(QWidget *controle);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    TConexao &m_conexao;

private:
    QFormLayout *m_campos = nullptr;
};
