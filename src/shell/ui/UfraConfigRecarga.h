// The mobile top-up tab of the settings screen ("Recarga on-line"): the store's account at the
// top-up network, where the network is reached, and the cash account and register its sales go
// to (settings table, "Regarga").
#pragma once

#include "shell/ui/UAbaConfiguracao.h"

class QLineEdit;
class QSpinBox;
class TComboBoxEx2;
class TConexao;

class TfraConfigRecarga : public TAbaConfiguracao
{
    Q_OBJECT
public:
    explicit TfraConfigRecarga(TConexao &conexao, QWidget *parent = nullptr);

    void Carregar() override;
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

private:
    TConexao &m_conexao;
    QLineEdit *edtLoginLoja;
    QLineEdit *edtNomePrimario;
    QLineEdit *edtSenhaPrimaria;
    QLineEdit *edtVersaoRecarga;
    TComboBoxEx2 *cbContasCaixaRegarca;
    TComboBoxEx2 *cbCaixaRecarga;
    QLineEdit *edtServidor;
    QLineEdit *edtArquivoCA;
    QSpinBox *spnTempoLimite;
};
