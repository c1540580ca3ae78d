// The company tabs of the settings screen: "Cadastro da Empresa" (identity, address, tax regime,
// with the three fields that also feed the SAT settings) and "Contador" (the accountant).
#pragma once

#include "shell/ui/UAbaConfiguracao.h"
#include "shell/ui/UfraConfigComum.h"

class QComboBox;
class QPushButton;
class TConexao;
class TDataSet;
class TEditEx;

class TfraConfigEmpresa : public TAbaConfiguracao
{
    Q_OBJECT
public:
    TfraConfigEmpresa(TDataSet *empresa, TConexao &conexao, QWidget *parent = nullptr);

    void Carregar() override;
    // The CNPJ, the state registration and the city; the city's message is shown here.
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

    // The city chosen on the tab (it may differ from the row until the save).
    QString CodCidade() const { return m_cidade.Codigo(); }

    // ". . ." beside the city.
    void btnCidadeClick();

private:
    void aplicarLucro();

    TDataSet *m_empresa;
    TConexao &m_conexao;
    TCamposEmpresa m_campos;
    TCidadeEmpresa m_cidade{"codCidade", "uf", "cidade"};
    TEditEx *edtCNPJ = nullptr;
    TEditEx *edtIE = nullptr;
    TEditEx *edtCodReceita = nullptr;
    QPushButton *btnCidade = nullptr;
    QComboBox *cbCRT = nullptr;
    QComboBox *cbRegTribIssqn = nullptr;
    QComboBox *cbIndRateioIssqn = nullptr;
    QComboBox *cbLucro = nullptr;
    QComboBox *cbPerfil = nullptr;
    QComboBox *cbTpAtividade = nullptr;
};

class TfraConfigContador : public TAbaConfiguracao
{
    Q_OBJECT
public:
    TfraConfigContador(TDataSet *empresa, TConexao &conexao, QWidget *parent = nullptr);

    void Carregar() override;
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

    // ". . ." beside the accountant's city.
    void BitBtn2Click();

private:
    TDataSet *m_empresa;
    TConexao &m_conexao;
    TCamposEmpresa m_campos;
    TCidadeEmpresa m_cidade{"contadorCodCidade", "contadoruf", "contadorcidade"};
};
