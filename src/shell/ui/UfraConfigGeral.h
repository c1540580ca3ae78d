// The "Geral" tab of the settings screen: the workstation's serial, and the stock, price and
// backup options.
#pragma once

#include "shell/ui/UAbaConfiguracao.h"

class QCheckBox;
class QLineEdit;
class TConexao;

class TfraConfigGeral : public TAbaConfiguracao
{
    Q_OBJECT
public:
    explicit TfraConfigGeral(TConexao &conexao, QWidget *parent = nullptr);

    void Carregar() override;
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

private:
    TConexao &m_conexao;
    QLineEdit *edtSerial = nullptr;
    QCheckBox *cbRecalcPrecoVenda = nullptr;
    QCheckBox *cbBloquearEstoqueNegativo = nullptr;
    QCheckBox *cbObrigadoSPED = nullptr;
    QCheckBox *cbBackupAutomatico = nullptr;
    QCheckBox *cbCalcularProducaoPropria = nullptr;
    QCheckBox *cbModuloProducao = nullptr;
};
