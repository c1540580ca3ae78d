// The CF-e device tab of the settings screen ("SAT/MFe", sub-tabs "Dados", "Rede", "Impressão"):
// which device the workstation has, its library or integrator folders, activation code and
// signature, the network settings the SAT unit itself uses, and one printing option. The values
// are the SAT settings: the settings file, section "sat", and the settings table, group "SAT".
// The company tab writes the tax regimes; this tab the rest.
#pragma once

#include "shell/ui/UAbaConfiguracao.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TConexao;
class TRadioGroupEx;

class TfraConfigSAT : public TAbaConfiguracao
{
    Q_OBJECT
public:
    explicit TfraConfigSAT(TConexao &conexao, QWidget *parent = nullptr);

    void Carregar() override;
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

    // The defaults of the file keys that depend on the program folder.
    static QString PadraoIntegradorInput();
    static QString PadraoIntegradorOutput();
    static QString PadraoArqLog();
    static QString PadraoNomeDLL();

    void btnDiretorioXMLClick();
    void btnIntegradorInputClick();
    void btnIntegradorOutputClick();
    void btnArqLogClick();
    void btnNomeDLLClick();
    void rgRedeTipoInterClick();
    void rgRedeTipoLanClick();
    void cbRedeProxyChange();

signals:
    // "Cadastro de Maquinetas": the screen that hosts the tab opens the POS-terminal list.
    void CadastroMaquinetas();

private:
    void escolherPasta(QLineEdit *edit, const QString &titulo);

    TConexao &m_conexao;
    QTabWidget *pgSAT;
    // "Dados"
    TRadioGroupEx *rgEquipamento;
    QComboBox *cbModelo;
    QComboBox *cbAmbiente;
    QSpinBox *spnNumeroCaixa;
    QLineEdit *edtDiretorioXML;
    QLineEdit *edtIntegradorInput;
    QLineEdit *edtIntegradorOutput;
    QLineEdit *edtArqLog;
    QLineEdit *edtNomeDLL;
    QLineEdit *edtCodigoAtivacao;
    QSpinBox *spnPaginaDeCodigo;
    QLineEdit *edtVersaoEnt;
    QLineEdit *edtAssinatura;
    QLineEdit *edtChaveAcessoValidador;
    QPushButton *btnCadastroMaquinetas;
    QCheckBox *cbDeliveryVFPe;
    // "Rede"
    TRadioGroupEx *rgRedeTipoInter;
    TRadioGroupEx *rgRedeTipoLan;
    QGroupBox *grpWifi;
    QLineEdit *edtRedeSSID;
    QComboBox *cbRedeSeg;
    QLineEdit *edtRedeCodigo;
    QGroupBox *grpPPPoE;
    QLineEdit *edtRedeUsuario;
    QLineEdit *edtRedeSenha;
    QGroupBox *grpIPFixo;
    QLineEdit *edtRedeIP;
    QLineEdit *edtRedeMask;
    QLineEdit *edtRedeGW;
    QLineEdit *edtRedeDNS1;
    QLineEdit *edtRedeDNS2;
    QComboBox *cbRedeProxy;
    QLineEdit *edtProxyIp;
    QSpinBox *spnProxyPorta;
    QLineEdit *edtProxyUsuario;
    QLineEdit *edtProxySenha;
    // "Impressão"
    QCheckBox *cbImprimeEmUmaLinha;
};
