/*
 * Lets the user choose a folder and writes the scale maker's product file into it. Showing the
 * dialog ticks the product file and reads the stored folder; choosing another one stores it at
 * once, apart from the writing. Writing reads the products, asks a factory for the writer that
 * matches the chosen maker, hands it the list and saves to the folder in the box. The database
 * steps get their connection from conexao(), which throws when there is none.
 */
#include "stock/ui/UfrmGerarArquivos.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UMensagens.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/RadioGroupEx.h"
#include "shell/ui/UBaseForm.h"
#include "stock/UArqProdutos.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGerarArquivos::TfrmGerarArquivos(QWidget *parent, TConexao *conexao) : QDialog(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("frmGerarArquivos"));
    setWindowTitle(QStringLiteral("Gerar arquivos de carga"));
    auto *v = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    auto *gArquivos = new QGroupBox(QStringLiteral("Arquivos"), this);
    auto *la = new QVBoxLayout(gArquivos);
    clbArquivos = new TCheckListBoxEx(gArquivos);
    clbArquivos->setObjectName(QStringLiteral("clbArquivos"));
    clbArquivos->SetItems({QStringLiteral("Produtos")});
    la->addWidget(clbArquivos);
    rgFabricantes = new TRadioGroupEx(this);
    rgFabricantes->setObjectName(QStringLiteral("rgFabricantes"));
    rgFabricantes->setTitle(QStringLiteral("Fabricante"));
    // The value behind the chosen button is what CriarArqProdutos receives, so a new maker needs
    // both an item here and a writer there.
    rgFabricantes->AddItem(QStringLiteral("TOLEDO"), QStringLiteral("TOLEDO"));
    rgFabricantes->SetItemIndex(0);
    topo->addWidget(gArquivos);
    topo->addWidget(rgFabricantes);
    v->addLayout(topo);

    auto *lCaminho = new QLabel(QStringLiteral("Local de Arquivos do Banco"), this);
    v->addWidget(lCaminho);
    auto *caminho = new QHBoxLayout;
    edtCaminho = new QLineEdit(this);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    // Read-only, so the path comes from the stored setting or from Button1Click, which puts it in
    // the form with a closing separator.
    edtCaminho->setReadOnly(true);
    lCaminho->setBuddy(edtCaminho);
    Button1 = new QPushButton(QStringLiteral("..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    caminho->addWidget(edtCaminho, 1);
    caminho->addWidget(Button1);
    v->addLayout(caminho);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnImprimir = new QPushButton(QStringLiteral("Gravar"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), this);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    botoes->addWidget(btnImprimir);
    botoes->addWidget(BtnSair);
    v->addLayout(botoes);

    connect(Button1, &QPushButton::clicked, this, Protegido(this, "Button1Click", [this] { Button1Click(); }));
    connect(btnImprimir, &QPushButton::clicked, this,
            Protegido(this, "btnImprimirClick", [this] { btnImprimirClick(); }));
    connect(BtnSair, &QPushButton::clicked, this, &QDialog::reject);
}

// Looked up again at each call: the connection given to the constructor wins, then the shared one.
// It throws rather than return a null, so callers can use the reference without a test.
TConexao &TfrmGerarArquivos::conexao() const
{
    TConexao *c = m_conexao ? m_conexao : ConexaoCompartilhada();
    if (!c) {
        throw Exception(QStringLiteral("TfrmGerarArquivos: \rSem conexão com o banco de dados."));
    }
    return *c;
}

void TfrmGerarArquivos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at each show, so an item unticked earlier is ticked again when the dialog is reopened.
    clbArquivos->SetChecked(0, true);
    // conexao() can throw, so the read sits inside the guard; the box is then left as it was.
    GuardHandler(this, "FormShow", [this] {
        edtCaminho->setText(
            GetConfig(QStringLiteral("InfoGeral"), QStringLiteral("PastaCargaBalancas"), QString(), conexao())
                .toString());
    });
}

void TfrmGerarArquivos::Button1Click()
{
    const QString titulo = QStringLiteral("Selecionar pasta para arquivos de carga.");
    const QString pasta = EscolherPasta ? EscolherPasta(this, titulo)
                                        : QFileDialog::getExistingDirectory(this, titulo, edtCaminho->text());
    if (pasta.isEmpty()) {
        return; // cancelled: the box and the stored folder stay as they were
    }
    // cleanPath drops a trailing slash before one separator is added: on Windows "C:/carga/"
    // becomes "C:\carga\". The same text is shown, stored and later passed to Salvar.
    edtCaminho->setText(QDir::toNativeSeparators(QDir::cleanPath(pasta)) + QDir::separator());
    // Stored at the moment of the choice, so leaving without pressing Gravar does not bring the
    // old folder back.
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("PastaCargaBalancas"), edtCaminho->text(), true, conexao());
}

void TfrmGerarArquivos::btnImprimirClick()
{
    if (!clbArquivos->Checked(0)) {
        ShowMessageBox(QStringLiteral("Selecione o arquivo."), windowTitle(), MsgFlags::Error);
        return;
    }
    UArqProdutos::TListaProdutos lista;
    UArqProdutos::LerProdutosBalanca(conexao(), lista);
    // The writer is owned here and freed when the method ends; a null means that the factory has
    // none for this maker.
    std::unique_ptr<UArqProdutos::IArqProdutos> arquivo =
        UArqProdutos::CriarArqProdutos(rgFabricantes->IndexByValue().toString());
    if (!arquivo) {
        ShowMessageBox(QStringLiteral("Fabricante de balança não suportado."), windowTitle(), MsgFlags::Error);
        return;
    }
    // The list has to be set before Salvar, which takes nothing but the folder.
    arquivo->SetListaProdutos(lista);
    // A failed save shows its message and returns, so "Arquivo gerado." cannot follow it.
    try {
        arquivo->Salvar(edtCaminho->text());
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        return;
    }
    QString msg = QStringLiteral("Arquivo gerado.");
    // Asked after Salvar. Products left out do not count as a failure: the success message is
    // still shown, with their names added one to a line.
    const QStringList fora = arquivo->Recusados();
    if (!fora.isEmpty()) {
        msg += QStringLiteral("\r\rProdutos deixados de fora (código ou preço maior que o campo da balança):\r") +
               fora.join(QLatin1Char('\r'));
    }
    ShowMessageBox(msg, windowTitle(), MsgFlags::Information);
}
