// "Cadastro da Empresa": the first entry of the company's identity on a database whose company
// row has no valid CNPJ (the settings screen shows these fields read-only): legal and trade
// name, CNPJ (digits or alphanumeric), state registration checked for the city's state, tax
// regime and the address with the city search. Saving writes the one row of `empresa` through
// the shared company dataset, commits and refreshes the program-wide company record.
#pragma once

#include "shell/ui/UfraConfigComum.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class TConexao;
class TDataSet;
class TEditEx;

class TfrmCadastroEmpresa : public QWidget
{
    Q_OBJECT
public:
    TfrmCadastroEmpresa(TDataSet *empresa, TConexao &conexao, QWidget *parent = nullptr);

    // True when the company row holds a valid CNPJ (nothing to ask).
    static bool EmpresaCadastrada(const QString &cnpj);

    // "Salvar": checks every field (the first fault shown, its field focused, nothing written),
    // then writes and commits the row and closes; false when anything stopped it.
    bool BtnOkClick();
    // "Cancelar": closes, the row as it was.
    void BtnCancelClick();
    // ". . ." beside the city.
    void btnCidadeClick();

signals:
    // The row was written and the program-wide company record refreshed.
    void Gravado();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void carregar();
    bool recusar(const QString &mensagem, QWidget *foco);

    TDataSet *m_empresa;
    TConexao &m_conexao;
    TCamposEmpresa m_campos;
    TCidadeEmpresa m_cidade{"codCidade", "uf", "cidade"};
    TEditEx *edtRazaoSocial = nullptr;
    TEditEx *edtNomeFantasia = nullptr;
    TEditEx *edtCNPJ = nullptr;
    TEditEx *edtIE = nullptr;
    TEditEx *edtCEP = nullptr;
    QComboBox *cbCRT = nullptr;
    QPushButton *btnCidade = nullptr;
    QPushButton *m_btnOk = nullptr;
    bool m_carregado = false;
    bool m_fechando = false;
};
