#include "shell/UfraConfigTEF.h"

#include "core/RadioGroupEx.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "shell/UBaseForm.h"
#include "shell/UfraConfigImpressora.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfraConfigTEF::TfraConfigTEF(TConexao &conexao, QWidget *parent) : TAbaConfiguracao(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("tsTEF"));
    setWindowTitle(QStringLiteral("TEF"));
    auto *layout = new QVBoxLayout(this);

    cbTef = new QCheckBox(QStringLiteral("Empresa Habilitada para TEF"), this);
    cbTef->setObjectName(QStringLiteral("cbTef"));
    rgTEF = new TRadioGroupEx(this);
    rgTEF->setObjectName(QStringLiteral("rgTEF"));
    rgTEF->setTitle(QStringLiteral("TEF"));
    rgTEF->AddItem(QStringLiteral("D-POS"), 0);
    rgTEF->AddItem(QStringLiteral("SITEF"), 1);

    grpDPOS = new QGroupBox(QStringLiteral("D-POS"), this);
    grpDPOS->setObjectName(QStringLiteral("grpDPOS"));
    auto *dpos = new QFormLayout(grpDPOS);
    edtCodigoLojaDPOS = ConfigDispositivos::CampoTexto(grpDPOS, "edtCodigoLojaDPOS");
    // A folder of this system: its letters are kept as typed.
    edtCaminhoCupom = ConfigDispositivos::CampoTexto(grpDPOS, "edtCaminhoCupom", true);
    btnSelecionarCaminhoTef = new QPushButton(QStringLiteral("..."), grpDPOS);
    btnSelecionarCaminhoTef->setObjectName(QStringLiteral("btnSelecionarCaminhoTef"));
    auto *caminho = new QHBoxLayout;
    caminho->addWidget(edtCaminhoCupom);
    caminho->addWidget(btnSelecionarCaminhoTef);
    spnPDV = ConfigDispositivos::Spin(grpDPOS, "spnPDV", 1, 999);
    dpos->addRow(QStringLiteral("Código Loja"), edtCodigoLojaDPOS);
    dpos->addRow(QStringLiteral("Caminho Comprovante"), caminho);
    dpos->addRow(QStringLiteral("Num. PDV"), spnPDV);

    grpSITEF = new QGroupBox(QStringLiteral("SITEF"), this);
    grpSITEF->setObjectName(QStringLiteral("grpSITEF"));
    auto *sitef = new QFormLayout(grpSITEF);
    edtCodigoLojaSITEF = ConfigDispositivos::CampoTexto(grpSITEF, "edtCodigoLojaSITEF");
    edtEnderecoIP = ConfigDispositivos::CampoTexto(grpSITEF, "edtEnderecoIP");
    edtNumeroTerminal = ConfigDispositivos::CampoTexto(grpSITEF, "edtNumeroTerminal");
    spnPortaPinPad = ConfigDispositivos::Spin(grpSITEF, "spnPortaPinPad", 0, 999);
    sitef->addRow(QStringLiteral("Código Loja"), edtCodigoLojaSITEF);
    sitef->addRow(QStringLiteral("Endereço IP"), edtEnderecoIP);
    sitef->addRow(QStringLiteral("Número Terminal"), edtNumeroTerminal);
    sitef->addRow(QStringLiteral("Porta Pinpad"), spnPortaPinPad);

    lblChaveRequisicao = new QLabel(QStringLiteral("Chave Requisição"), this);
    lblChaveRequisicao->setObjectName(QStringLiteral("lblChaveRequisicao"));
    edtChaveRequisicao = ConfigDispositivos::CampoTexto(this, "edtChaveRequisicao", true, true);

    layout->addWidget(cbTef);
    layout->addWidget(rgTEF);
    // Both groups share one place: only the chosen client's is shown.
    auto *lugar = new QGridLayout;
    lugar->addWidget(grpDPOS, 0, 0);
    lugar->addWidget(grpSITEF, 0, 0);
    layout->addLayout(lugar);
    layout->addWidget(lblChaveRequisicao);
    layout->addWidget(edtChaveRequisicao);
    layout->addStretch();

    connect(cbTef, &QCheckBox::toggled, this, Protegido(this, "cbTefClick", [this] { AtualizarVisibilidade(); }));
    connect(rgTEF, &TRadioGroupEx::ItemClicked, this,
            Protegido(this, "rgTEFClick", [this] { AtualizarVisibilidade(); }));
    connect(btnSelecionarCaminhoTef, &QPushButton::clicked, this,
            Protegido(this, "btnSelecionarCaminhoTefClick", [this] { btnSelecionarCaminhoTefClick(); }));
}

void TfraConfigTEF::AtualizarVisibilidade()
{
    const bool ativo = cbTef->isChecked();
    rgTEF->setVisible(ativo);
    lblChaveRequisicao->setVisible(ativo);
    edtChaveRequisicao->setVisible(ativo);
    grpDPOS->setVisible(ativo && rgTEF->ItemIndex() == 0);
    grpSITEF->setVisible(ativo && rgTEF->ItemIndex() == 1);
}

void TfraConfigTEF::btnSelecionarCaminhoTefClick()
{
    const QString pasta =
        ConfigDispositivos::EscolherPasta(this, QStringLiteral("Selecionar pasta do Comprovante de Operação do TEF."));
    if (!pasta.isEmpty()) {
        edtCaminhoCupom->setText(pasta);
    }
}

void TfraConfigTEF::Carregar()
{
    TTEF *tef = TConfigIni::GetInstance()->TEF();
    cbTef->setChecked(tef->AtivarTEF());
    rgTEF->SetItemIndex(tef->Tipo() == 1 ? 1 : 0);
    edtCaminhoCupom->setText(tef->CaminhoCupom());
    spnPDV->setValue(tef->PDV());
    const QString codigoLoja = CfgText(m_conexao, Cfg::TEF_CodigoLoja);
    edtCodigoLojaDPOS->setText(codigoLoja);
    edtCodigoLojaSITEF->setText(codigoLoja);
    edtEnderecoIP->setText(tef->EnderecoIP());
    edtNumeroTerminal->setText(tef->NumeroTerminal());
    spnPortaPinPad->setValue(tef->PortaPinPad());
    edtChaveRequisicao->setText(CfgText(m_conexao, Cfg::TEF_ChaveRequisicao));
    AtualizarVisibilidade();
}

bool TfraConfigTEF::Validar(QString &, QWidget *&)
{
    // Every value comes from a bounded spin or a free text: nothing can refuse the save.
    return true;
}

void TfraConfigTEF::Gravar()
{
    TTEF *tef = TConfigIni::GetInstance()->TEF();
    const int tipo = rgTEF->ItemIndex() == 1 ? 1 : 0;
    tef->SetAtivarTEF(cbTef->isChecked());
    tef->SetTipo(tipo);
    tef->SetCaminhoCupom(edtCaminhoCupom->text());
    tef->SetPDV(spnPDV->value());
    tef->SetEnderecoIP(edtEnderecoIP->text());
    tef->SetNumeroTerminal(edtNumeroTerminal->text());
    tef->SetPortaPinPad(spnPortaPinPad->value());
    SetCfgText(m_conexao, Cfg::TEF_CodigoLoja, tipo == 0 ? edtCodigoLojaDPOS->text() : edtCodigoLojaSITEF->text());
    SetCfgText(m_conexao, Cfg::TEF_ChaveRequisicao, edtChaveRequisicao->text());
}
