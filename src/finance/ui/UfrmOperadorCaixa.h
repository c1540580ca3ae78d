// The operators of one register: a check list of the active users, checked where the user may
// work with the register, and "Salvar", which adds the pairs newly checked and removes the ones
// unchecked in one unit of work, committed whole or not at all.
#pragma once

#include <QDialog>
#include <QSet>

class QPushButton;
class TCheckListBoxEx;
class TConexao;

class TfrmOperadorCaixa : public QDialog
{
    Q_OBJECT
public:
    TfrmOperadorCaixa(TConexao &conexao, int idCaixa, const QString &descricao, QWidget *parent = nullptr);

    // Fills the list and checks the register's operators (done on the first show).
    void Carregar();
    // "Salvar": the changes saved; the dialog closes when they are committed, and stays open
    // with the error shown otherwise.
    void BtnOkClick();
    void BitBtn1Click();

    TCheckListBoxEx *CheckListBox = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TConexao &m_conexao;
    int m_idCaixa;
    QString m_descricao;
    QSet<int> m_marcados; // the operators the register had when the list was filled
    bool m_carregado = false;
};
