// The fiscal document tabs of the settings screen: "NF-e/ NFC-e/MDF-e" (the emitter, the
// exchange folders, taxes typed by hand, NFC-e, the transmission's waits) with the import of
// the outside transmitter's configuration file, and "NFSe" (the municipal tax regime, the
// exchange folder and the secondary activity codes).
#pragma once

#include "shell/ui/UAbaConfiguracao.h"
#include "shell/ui/UfraConfigComum.h"

#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class TConexao;
class TDataSet;
class TEditEx;

// The folders of the outside transmitter's configuration file (UniNfeConfig.xml): the texts of
// the document element's children of those names, empty when missing. The file is read without
// network access and without loading or expanding any entity. Raises
// "LerConfigUniNFe: " and the reader's message when the file is not well-formed XML.
struct TConfigUniNFe
{
    QString PastaXmlEnviado;
    QString PastaXmlEnvio;
    QString PastaXmlRetorno;
    QString PastaXmlErro;
    QString diretorioSalvarComo;
};
TConfigUniNFe LerConfigUniNFe(const QString &arquivo);
// The transmitter's subfolder pattern as a date format: "A" year, "M" month, "D" day ("AM" gives
// "yyyymm").
QString FormatoPastaUniNFe(const QString &diretorioSalvarComo);

class TfraConfigNFe : public TAbaConfiguracao
{
    Q_OBJECT
public:
    TfraConfigNFe(TDataSet *empresa, TConexao &conexao, QWidget *parent = nullptr);

    void Carregar() override;
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

    // Handlers.
    void rgEmissorNFeClick();
    void cbNFCeClick();
    void BitBtn9Click();
    void btnImportarConfigUniNfeClick();

private:
    int emissor() const;
    void pasta(TEditEx *edit, const QString &titulo);

    TDataSet *m_empresa;
    TConexao &m_conexao;
    TCamposEmpresa m_campos;
    QString m_arquivadas;
    bool m_arquivadasImportada = false;
    QList<QRadioButton *> m_emissores;
    TEditEx *edtCNAE = nullptr;
    QComboBox *cbAmbiente = nullptr;
    QLabel *lblAguardando = nullptr;
    TEditEx *edtAguardando = nullptr;
    TEditEx *edtEnviar = nullptr;
    TEditEx *edtEnviadas = nullptr;
    TEditEx *edtRetorno = nullptr;
    TEditEx *edtRecusadas = nullptr;
    QPushButton *btnAgardando = nullptr;
    QPushButton *btnEnviar = nullptr;
    QPushButton *btnRecusadas = nullptr;
    TEditEx *edtPrazoCancelamento = nullptr;
    TEditEx *edtFormatoPasta = nullptr;
    QPushButton *btnImportarConfigUniNfe = nullptr;
    QList<QCheckBox *> m_impostos;
    QCheckBox *cbNFCe = nullptr;
    QGroupBox *gbNFCe = nullptr;
    TEditEx *edtIdToken = nullptr;
    TEditEx *edtCSC = nullptr;
    QComboBox *cbNatOp = nullptr;
    QCheckBox *cbAjustarAguardar = nullptr;
    QSpinBox *edtAguardar = nullptr;
    QSpinBox *edtTentativas = nullptr;
    QSpinBox *edtIntervalo = nullptr;
    QSpinBox *edtTimeOut = nullptr;
    QComboBox *cbVersaoNFCe = nullptr;
    QComboBox *cbSSLType = nullptr;
};

class TfraConfigNFSe : public TAbaConfiguracao
{
    Q_OBJECT
public:
    // `codCidade` gives the company's city as chosen on the company tab.
    TfraConfigNFSe(TDataSet *empresa, TConexao &conexao, std::function<QString()> codCidade, QWidget *parent = nullptr);

    void Carregar() override;
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

    // The entries of "Tributação ISS" for a municipality code.
    static QStringList ItensTributacaoISS(int codCidade);
    // The secondary codes as kept in `cnaeSecundarios`.
    QString CnaesSecundarios() const { return m_cnaes; }

    void tsNFSeShow();
    void btnCnaesAddClick();
    void btnCnaesDeleteClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CarregarTributacaoISS();
    void AtualizarCnaesSecundarios();

    TDataSet *m_empresa;
    TConexao &m_conexao;
    std::function<QString()> m_codCidade;
    TCamposEmpresa m_campos;
    QString m_cnaes;
    QString m_tributacaoIss; // the row's code, until an entry is chosen here
    QComboBox *cbTributacaoISS = nullptr;
    TEditEx *edtPastaISS = nullptr;
    QTableWidget *gridCnaes = nullptr;
};
