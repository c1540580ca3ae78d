/*
 * Builds the tab's widgets and carries their values between the screen and two stores: the TTEF
 * object obtained from TConfigIni, and the settings reached through m_conexao. Carregar fills the
 * widgets, Validar checks the library paths, and Gravar writes the values back. Gravar writes
 * fields whether or not they are visible, so Carregar has to run first or blank widgets would
 * replace stored settings. AtualizarVisibilidade is the one place that decides what is shown; the
 * constructor does not call it, so the first correct layout comes from Carregar, and later ones
 * from the widgets' signals.
 */
#include "shell/UfraConfigTEF.h"

#include "core/RadioGroupEx.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "shell/UBaseForm.h"
#include "shell/UfraConfigImpressora.h"

#include <QCheckBox>
#include <QDir>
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
    // The item values follow the stored type: 0 is D-POS and 1 is SITEF. AtualizarVisibilidade,
    // Carregar and Gravar compare against these numbers, so a change here must be made there too.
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
    edtBibliotecaDPOS = ConfigDispositivos::CampoTexto(grpDPOS, "edtBibliotecaDPOS", true);
    dpos->addRow(QStringLiteral("Código Loja"), edtCodigoLojaDPOS);
    dpos->addRow(QStringLiteral("Caminho Comprovante"), caminho);
    dpos->addRow(QStringLiteral("Num. PDV"), spnPDV);
    dpos->addRow(QStringLiteral("Biblioteca D-POS"), edtBibliotecaDPOS);

    grpSITEF = new QGroupBox(QStringLiteral("SITEF"), this);
    grpSITEF->setObjectName(QStringLiteral("grpSITEF"));
    auto *sitef = new QFormLayout(grpSITEF);
    edtCodigoLojaSITEF = ConfigDispositivos::CampoTexto(grpSITEF, "edtCodigoLojaSITEF");
    edtEnderecoIP = ConfigDispositivos::CampoTexto(grpSITEF, "edtEnderecoIP");
    edtNumeroTerminal = ConfigDispositivos::CampoTexto(grpSITEF, "edtNumeroTerminal");
    spnPortaPinPad = ConfigDispositivos::Spin(grpSITEF, "spnPortaPinPad", 0, 999);
    edtBibliotecaSiTef = ConfigDispositivos::CampoTexto(grpSITEF, "edtBibliotecaSiTef", true);
    lblAmbienteTeste = new QLabel(grpSITEF);
    lblAmbienteTeste->setObjectName(QStringLiteral("lblAmbienteTeste"));
    lblAmbienteTeste->setWordWrap(true);
    lblAmbienteTeste->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    sitef->addRow(QStringLiteral("Código Loja"), edtCodigoLojaSITEF);
    sitef->addRow(QStringLiteral("Endereço IP"), edtEnderecoIP);
    sitef->addRow(QStringLiteral("Número Terminal"), edtNumeroTerminal);
    sitef->addRow(QStringLiteral("Porta Pinpad"), spnPortaPinPad);
    sitef->addRow(QStringLiteral("Biblioteca CliSiTef"), edtBibliotecaSiTef);
    sitef->addRow(lblAmbienteTeste);

    // The request key belongs to the tab and not to either group, so it stays visible for both
    // clients and depends on cbTef alone.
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

    // The signals are connected last because AtualizarVisibilidade reads and changes widgets from
    // both groups, which must all exist by then.
    connect(cbTef, &QCheckBox::toggled, this, Protegido(this, "cbTefClick", [this] { AtualizarVisibilidade(); }));
    connect(rgTEF, &TRadioGroupEx::ItemClicked, this,
            Protegido(this, "rgTEFClick", [this] { AtualizarVisibilidade(); }));
    connect(btnSelecionarCaminhoTef, &QPushButton::clicked, this,
            Protegido(this, "btnSelecionarCaminhoTefClick", [this] { btnSelecionarCaminhoTefClick(); }));
    // The store code and the terminal number both feed the test warning, so it is worked out again
    // at every change of either text.
    connect(edtCodigoLojaSITEF, &QLineEdit::textChanged, this,
            Protegido(this, "edtCodigoLojaSITEFChange", [this] { AtualizarVisibilidade(); }));
    connect(edtNumeroTerminal, &QLineEdit::textChanged, this,
            Protegido(this, "edtNumeroTerminalChange", [this] { AtualizarVisibilidade(); }));
}

// Works out the whole layout from the current widget state, so it can be called at any time and in
// any order. With the check on and index 1, SITEF shows and D-POS hides; with the check off, or an
// index that is neither 0 nor 1, both groups hide.
void TfraConfigTEF::AtualizarVisibilidade()
{
    const bool ativo = cbTef->isChecked();
    rgTEF->setVisible(ativo);
    lblChaveRequisicao->setVisible(ativo);
    edtChaveRequisicao->setVisible(ativo);
    grpDPOS->setVisible(ativo && rgTEF->ItemIndex() == 0);
    const bool sitef = ativo && rgTEF->ItemIndex() == 1;
    grpSITEF->setVisible(sitef);
    // Payments with the test store or terminal are not real: said while SiTef is chosen with one.
    const QString aviso =
        sitef ? AvisoAmbienteTesteSiTef(edtCodigoLojaSITEF->text(), edtNumeroTerminal->text()) : QString();
    lblAmbienteTeste->setText(aviso);
    // Hiding the empty label keeps it from taking up a row in the form.
    lblAmbienteTeste->setVisible(!aviso.isEmpty());
}

void TfraConfigTEF::btnSelecionarCaminhoTefClick()
{
    const QString pasta =
        ConfigDispositivos::EscolherPasta(this, QStringLiteral("Selecionar pasta do Comprovante de Operação do TEF."));
    // An empty result means no folder was picked, and the path already in the field stays.
    if (!pasta.isEmpty()) {
        edtCaminhoCupom->setText(pasta);
    }
}

void TfraConfigTEF::Carregar()
{
    TTEF *tef = TConfigIni::GetInstance()->TEF();
    cbTef->setChecked(tef->AtivarTEF());
    // Anything other than 1 selects D-POS, so an unexpected stored type still leaves one client
    // chosen and its group visible.
    rgTEF->SetItemIndex(tef->Tipo() == 1 ? 1 : 0);
    edtCaminhoCupom->setText(tef->CaminhoCupom());
    spnPDV->setValue(tef->PDV());
    // There is one stored store code but a field in each group; both receive it, so switching
    // client before saving still shows the code.
    const QString codigoLoja = CfgText(m_conexao, Cfg::TEF_CodigoLoja);
    edtCodigoLojaDPOS->setText(codigoLoja);
    edtCodigoLojaSITEF->setText(codigoLoja);
    edtEnderecoIP->setText(tef->EnderecoIP());
    edtNumeroTerminal->setText(tef->NumeroTerminal());
    spnPortaPinPad->setValue(tef->PortaPinPad());
    edtBibliotecaDPOS->setText(tef->BibliotecaDPOS());
    edtBibliotecaSiTef->setText(tef->BibliotecaSiTef());
    edtChaveRequisicao->setText(CfgText(m_conexao, Cfg::TEF_ChaveRequisicao));
    // Qt emits toggled and textChanged only when a value really changes, so loading values equal
    // to those on screen would trigger no update; this call settles the layout in every case.
    AtualizarVisibilidade();
}

// Checks both paths whichever client is chosen, because Gravar stores both. An empty path is
// accepted; a relative one such as "tef/cliente" is refused, with erro and foco set for the
// caller. On success neither of them is touched.
bool TfraConfigTEF::Validar(QString &erro, QWidget *&foco)
{
    // The client libraries are loaded by their full path only, never searched for.
    for (QLineEdit *edt : {edtBibliotecaDPOS, edtBibliotecaSiTef}) {
        // Trimmed as in Gravar, so the path tested is exactly the path stored.
        const QString caminho = edt->text().trimmed();
        if (!caminho.isEmpty() && !QDir::isAbsolutePath(caminho)) {
            erro = QStringLiteral("Informe o caminho completo da biblioteca do TEF.");
            foco = edt;
            return false;
        }
    }
    return true;
}

void TfraConfigTEF::Gravar()
{
    TTEF *tef = TConfigIni::GetInstance()->TEF();
    // Same fallback as in Carregar: an index of -1, with nothing selected, is saved as 0.
    const int tipo = rgTEF->ItemIndex() == 1 ? 1 : 0;
    // The remaining values are written even when the check is off, so turning TEF off does not
    // lose its configuration.
    tef->SetAtivarTEF(cbTef->isChecked());
    tef->SetTipo(tipo);
    tef->SetCaminhoCupom(edtCaminhoCupom->text());
    tef->SetPDV(spnPDV->value());
    tef->SetEnderecoIP(edtEnderecoIP->text());
    tef->SetNumeroTerminal(edtNumeroTerminal->text());
    tef->SetPortaPinPad(spnPortaPinPad->value());
    tef->SetBibliotecaDPOS(edtBibliotecaDPOS->text().trimmed());
    tef->SetBibliotecaSiTef(edtBibliotecaSiTef->text().trimmed());
    // Only the chosen client's field reaches the shared store code. With "001" under D-POS, "002"
    // under SITEF and type 1, "002" is stored, and the next Carregar shows it in both fields.
    SetCfgText(m_conexao, Cfg::TEF_CodigoLoja, tipo == 0 ? edtCodigoLojaDPOS->text() : edtCodigoLojaSITEF->text());
    SetCfgText(m_conexao, Cfg::TEF_ChaveRequisicao, edtChaveRequisicao->text());
}
