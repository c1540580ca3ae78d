#include "shell/ui/UfrmCadastroEmpresa.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/UValidadores.h"
#include "core/ui/EditEx.h"
#include "core/ui/TextHelpersWidgets.h"
#include "core/ui/UMDI.h"
#include "shell/ui/UBaseForm.h"
#include "shell/ui/UfrmConfiguracoes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString UfrmCadastroEmpresa_Titulo = QStringLiteral("Cadastro da Empresa");

} // namespace

TfrmCadastroEmpresa::TfrmCadastroEmpresa(TDataSet *empresa, TConexao &conexao, QWidget *parent)
    : QWidget(parent), m_empresa(empresa), m_conexao(conexao)
{
    if (!m_empresa) {
        throw Exception(QStringLiteral("TfrmCadastroEmpresa.Create: o cadastro da empresa não foi aberto."));
    }
    setObjectName(QStringLiteral("frmCadastroEmpresa"));
    setWindowTitle(UfrmCadastroEmpresa_Titulo);
    setMinimumSize(520, 480);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form, 1);
    // Each edit takes what its column holds.
    auto campo = [&](const char *nome, const char *coluna, const QString &rotulo, int tamanho) {
        TEditEx *e = m_campos.Campo(this, form, nome, coluna, rotulo);
        e->setMaxLength(tamanho);
        return e;
    };
    // The name and address as wide as the issuer's on an NF-e (layout 4.00: emit/xNome, xFant and
    // the enderEmit texts take up to 60 characters), as the company's columns are.
    edtRazaoSocial = campo("edtRazaoSocial", "razaoSocial", QStringLiteral("Razão Social"), 60);
    edtNomeFantasia = campo("edtNomeFantasia", "nomeFantasia", QStringLiteral("Nome Fantasia"), 60);
    edtCNPJ = campo("edtCNPJ", "cnpj", QStringLiteral("CNPJ"), 18);
    edtIE = campo("edtIE", "ie", QStringLiteral("Ins. Estadual"), 20);
    cbCRT = UfraConfig_Lista(this, "cbCRT",
                             {QStringLiteral("[1] Simples Nacional"), QStringLiteral("[2] Simples Nacional – excesso"),
                              QStringLiteral("[3] Regime Normal")});
    cbCRT->setCurrentIndex(-1);
    UfraConfig_Linha(form, QStringLiteral("Código de Regime Tributário"), cbCRT);
    btnCidade = m_cidade.Criar(this, form, "edtUF", "edtCidade", "btnCidade");
    connect(btnCidade, &QPushButton::clicked, this, Protegido(this, "btnCidadeClick", [this] { btnCidadeClick(); }));
    campo("edtLogradouro", "logradouro", QStringLiteral("Logradouro"), 60);
    campo("edtNumero", "numero", QStringLiteral("Numero"), 60);
    campo("edtComplemento", "complemento", QStringLiteral("Complemento"), 60);
    campo("edtBairro", "bairro", QStringLiteral("Bairro"), 60);
    edtCEP = campo("edtCEP", "cep", QStringLiteral("CEP"), 8);
    edtCEP->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,8}")), edtCEP));

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    m_btnOk = new QPushButton(QStringLiteral("Salvar"), this);
    m_btnOk->setObjectName(QStringLiteral("BtnOk"));
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("BtnCancel"));
    botoes->addWidget(m_btnOk);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    connect(m_btnOk, &QPushButton::clicked, this, Protegido(this, "BtnOkClick", [this] { BtnOkClick(); }));
    connect(cancelar, &QPushButton::clicked, this, Protegido(this, "BtnCancelClick", [this] { BtnCancelClick(); }));
}

bool TfrmCadastroEmpresa::EmpresaCadastrada(const QString &cnpj)
{
    return IsValidCNPJ(cnpj);
}

void TfrmCadastroEmpresa::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_carregado || event->spontaneous()) {
        return;
    }
    m_carregado = true;
    try {
        carregar();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), UfrmCadastroEmpresa_Titulo, MsgFlags::Error);
    }
}

void TfrmCadastroEmpresa::carregar()
{
    UfraConfig_EditarLinha(*m_empresa);
    m_campos.Carregar(*m_empresa);
    m_cidade.Carregar(*m_empresa);
    UfraConfig_SelecionarCodigo(cbCRT, UfraConfig_Texto(*m_empresa, QStringLiteral("crt")), -1);
}

bool TfrmCadastroEmpresa::recusar(const QString &mensagem, QWidget *foco)
{
    ShowMessageBox(mensagem, UfrmCadastroEmpresa_Titulo, MsgFlags::Error);
    SetFocusSafe(foco);
    return false;
}

bool TfrmCadastroEmpresa::BtnOkClick()
{
    if (edtRazaoSocial->text().trimmed().isEmpty()) {
        return recusar(QStringLiteral("Informe a Razão Social."), edtRazaoSocial);
    }
    if (edtNomeFantasia->text().trimmed().isEmpty()) {
        return recusar(QStringLiteral("Informe o Nome Fantasia."), edtNomeFantasia);
    }
    if (!IsValidCNPJ(edtCNPJ->text())) {
        return recusar(QStringLiteral("O CNPJ não foi validado."), edtCNPJ);
    }
    if (m_cidade.Codigo().isEmpty()) {
        return recusar(QStringLiteral("Selecione a cidade da empresa"), btnCidade);
    }
    if (edtIE->text() != QLatin1String("1234567890") && !IsValidIE(edtIE->text(), m_cidade.UF())) {
        return recusar(QStringLiteral("IE Inválido."), edtIE);
    }
    if (UfraConfig_Codigo(cbCRT).isEmpty()) {
        return recusar(QStringLiteral("Selecione o Código de Regime Tributário."), cbCRT);
    }
    if (edtCEP->text().size() != 8) {
        return recusar(QStringLiteral("Informe o CEP com 8 dígitos."), edtCEP);
    }
    m_btnOk->setFocus();

    std::unique_ptr<TUnidadeTrabalho> unidade;
    const auto desfazer = [&unidade] {
        try {
            if (unidade) {
                unidade->Desfazer();
            }
        } catch (const Exception &) {
            // The message of the first failure is the one that counts.
        }
    };
    try {
        unidade = std::make_unique<TUnidadeTrabalho>(m_conexao);
        if (m_empresa->State() == TDataSetState::dsBrowse) {
            // After a save that failed at the commit: the row is edited again from the controls.
            m_empresa->Edit();
        }
        m_campos.Gravar(*m_empresa);
        m_cidade.Gravar(*m_empresa);
        UfraConfig_Gravar(*m_empresa, QStringLiteral("crt"), UfraConfig_Codigo(cbCRT));
        UfraConfig_Gravar(*m_empresa, QStringLiteral("cnpj"), RemoveSpecialChars(edtCNPJ->text(), false));
        if (!ValidateAndPost(*m_empresa)) {
            desfazer();
            return false;
        }
        unidade->Confirmar();
    } catch (const Exception &e) {
        desfazer();
        ShowMessageBox(e.message(), UfrmCadastroEmpresa_Titulo, MsgFlags::Error);
        return false;
    }
    TfrmConfiguracoes::AtualizarEmpresaGlobal(*m_empresa);
    emit Gravado();
    close();
    return true;
}

void TfrmCadastroEmpresa::BtnCancelClick()
{
    close();
}

void TfrmCadastroEmpresa::btnCidadeClick()
{
    m_cidade.Pesquisar(this, m_conexao);
}

void TfrmCadastroEmpresa::closeEvent(QCloseEvent *event)
{
    if (m_fechando) {
        event->accept();
        return;
    }
    m_fechando = true;
    if (m_empresa->State() == TDataSetState::dsEdit || m_empresa->State() == TDataSetState::dsInsert) {
        m_empresa->Cancel();
    }
    event->accept();
    MDI.ApagaForm(this);
}
