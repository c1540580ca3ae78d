// The card-payment tab of the settings screen ("TEF"): the TEF client of the workstation (settings
// file, section "TEF") and the store code and request key that all workstations share (settings table).
#pragma once

#include "shell/UAbaConfiguracao.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TConexao;
class TRadioGroupEx;

class TfraConfigTEF : public TAbaConfiguracao
{
    Q_OBJECT
public:
    explicit TfraConfigTEF(TConexao &conexao, QWidget *parent = nullptr);

    void Carregar() override;
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

    // The visibility rule of the check and the radio, and the test-environment warning.
    void AtualizarVisibilidade();
    void btnSelecionarCaminhoTefClick();

private:
    TConexao &m_conexao;
    QCheckBox *cbTef;
    TRadioGroupEx *rgTEF;
    QGroupBox *grpDPOS;
    QLineEdit *edtCodigoLojaDPOS;
    QLineEdit *edtCaminhoCupom;
    QPushButton *btnSelecionarCaminhoTef;
    QSpinBox *spnPDV;
    QLineEdit *edtBibliotecaDPOS;
    QGroupBox *grpSITEF;
    QLineEdit *edtCodigoLojaSITEF;
    QLineEdit *edtEnderecoIP;
    QLineEdit *edtNumeroTerminal;
    QSpinBox *spnPortaPinPad;
    QLineEdit *edtBibliotecaSiTef;
    QLabel *lblAmbienteTeste;
    QLabel *lblChaveRequisicao;
    QLineEdit *edtChaveRequisicao;
};
