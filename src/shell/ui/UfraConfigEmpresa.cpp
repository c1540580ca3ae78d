#include "shell/ui/UfraConfigEmpresa.h"

#include "core/RegimeCRT.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UValidadores.h"
#include "core/ui/EditEx.h"
#include "shell/ui/UBaseForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// "masked text, up to n digits"
void UfraConfigEmpresa_Digitos(TEditEx *e, int n)
{
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(n)), e));
    e->setMaxLength(n);
}

} // namespace

TfraConfigEmpresa::TfraConfigEmpresa(TDataSet *empresa, TConexao &conexao, QWidget *parent)
    : TAbaConfiguracao(parent), m_empresa(empresa), m_conexao(conexao)
{
    setObjectName(QStringLiteral("tsEmpresa"));
    auto *form = new QFormLayout(UfraConfig_Conteudo(this));
    auto campo = [&](const char *nome, const char *coluna, const QString &rotulo) {
        return m_campos.Campo(this, form, nome, coluna, rotulo);
    };
    campo("edtRazaoSocial", "razaoSocial", QStringLiteral("Razão Social"))->SetReadOnlyEx(true);
    campo("edtNomeFantasia", "nomeFantasia", QStringLiteral("Nome Fantasia"))->SetReadOnlyEx(true);
    edtCNPJ = campo("edtCNPJ", "cnpj", QStringLiteral("CNPJ"));
    edtCNPJ->SetReadOnlyEx(true);
    edtIE = campo("edtIE", "ie", QStringLiteral("Ins. Estadual"));
    UfraConfigEmpresa_Digitos(campo("edtIM", "im", QStringLiteral("Ins. Municipal")), 15);
    UfraConfigEmpresa_Digitos(campo("edtCPF", "cpf", QStringLiteral("CPF")), 15);
    campo("edtSuframa", "suframa", QStringLiteral("SULFRAMA"));
    UfraConfigEmpresa_Digitos(campo("edtTelefone", "tel", QStringLiteral("Telefone")), 15);

    btnCidade = m_cidade.Criar(this, form, "edtUF", "edtCidade", "btnCidade");
    connect(btnCidade, &QPushButton::clicked, this, Protegido(this, "btnCidadeClick", [this] { btnCidadeClick(); }));

    campo("edtBairro", "bairro", QStringLiteral("Bairro"));
    campo("edtLogradouro", "logradouro", QStringLiteral("Logradouro"));
    campo("edtNumero", "numero", QStringLiteral("Numero"));
    campo("edtComplemento", "complemento", QStringLiteral("Complemento"));
    campo("edtCEP", "cep", QStringLiteral("CEP"));
    EditEx_KeepTypedCase(campo("edtEmail", "email", QStringLiteral("e-mail")));
    campo("edtHomePage", "homePage", QStringLiteral("Home Page"));

    cbCRT = UfraConfig_Lista(this, "cbCRT",
                             {QStringLiteral("[1] Simples Nacional"), QStringLiteral("[2] Simples Nacional – excesso"),
                              QStringLiteral("[3] Regime Normal")});
    UfraConfig_Linha(form, QStringLiteral("Código de Regime Tributário"), cbCRT);
    cbRegTribIssqn = UfraConfig_Lista(this, "cbRegTribIssqn",
                                      {QStringLiteral("Microempresa Municipal"), QStringLiteral("Estimativa"),
                                       QStringLiteral("Sociedade Profissionais"), QStringLiteral("Cooperativa"),
                                       QStringLiteral("MEI"), QString()});
    UfraConfig_Linha(form, QStringLiteral("Regime Tributario ISSQN"), cbRegTribIssqn);
    cbIndRateioIssqn =
        UfraConfig_Lista(this, "cbIndRateioIssqn", {QStringLiteral("[N] Não"), QStringLiteral("[S] Sim")});
    UfraConfig_Linha(form, QStringLiteral("Indicador Rateio ISSQN"), cbIndRateioIssqn);
    cbLucro = UfraConfig_Lista(this, "cbLucro", {QStringLiteral("[R] Real"), QStringLiteral("[P] Presumido")});
    UfraConfig_Linha(form, QStringLiteral("Lucro"), cbLucro);
    cbPerfil = UfraConfig_Lista(this, "cbPerfil", {QStringLiteral("[A] Perfil A"), QStringLiteral("[B] Perfil B")});
    UfraConfig_Linha(form, QStringLiteral("Perfil SPED"), cbPerfil);
    cbTpAtividade =
        UfraConfig_Lista(this, "cbTpAtividade",
                         {QStringLiteral("[0] Industrial ou equiparado a industrial"), QStringLiteral("[1] Outros")});
    UfraConfig_Linha(form, QStringLiteral("Tipo de atividade (SPED)"), cbTpAtividade);
    campo("edtDiaPgICMS", "diaPagamentoICMS", QStringLiteral("Dia Pg ICMS"))
        ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), this));
    edtCodReceita = campo("edtCodReceita", "codigoReceita", QStringLiteral("Cód da Receita"));
    UfraConfigEmpresa_Digitos(edtCodReceita, 5);
    connect(cbCRT, &QComboBox::currentIndexChanged, this, Protegido(this, "cbCRTChange", [this] { aplicarLucro(); }));
}

void TfraConfigEmpresa::aplicarLucro()
{
    const bool normal = UfraConfig_Codigo(cbCRT) == QLatin1String("3");
    if (!normal) {
        cbLucro->setCurrentIndex(-1);
    }
    cbLucro->setEnabled(normal);
}

void TfraConfigEmpresa::Carregar()
{
    m_campos.Carregar(*m_empresa);
    m_cidade.Carregar(*m_empresa);
    UfraConfig_SelecionarCodigo(cbPerfil, UfraConfig_Texto(*m_empresa, QStringLiteral("perfil")), 1);
    UfraConfig_SelecionarCodigo(cbTpAtividade, UfraConfig_Texto(*m_empresa, QStringLiteral("tpAtividade")), 1);
    if (edtCodReceita->text().isEmpty()) {
        edtCodReceita->setText(QStringLiteral("1210"));
    }
    UfraConfig_SelecionarCodigo(cbCRT, UfraConfig_Texto(*m_empresa, QStringLiteral("crt")), -1);
    UfraConfig_SelecionarCodigo(cbLucro, UfraConfig_Texto(*m_empresa, QStringLiteral("lucro")), -1);
    aplicarLucro();
    const int regTribIssqn = CfgInt(m_conexao, Cfg::SAT_Sat_RegTribIssqn);
    cbRegTribIssqn->setCurrentIndex(regTribIssqn >= 0 && regTribIssqn < cbRegTribIssqn->count() ? regTribIssqn : -1);
    cbIndRateioIssqn->setCurrentIndex(CfgBool(m_conexao, Cfg::SAT_Sat_IndRateio) ? 1 : 0);
}

bool TfraConfigEmpresa::Validar(QString &erro, QWidget *&foco)
{
    if (!IsValidCNPJ(edtCNPJ->text())) {
        erro = QStringLiteral("O CNPJ não foi validado.");
        foco = edtCNPJ;
        return false;
    }
    if (edtIE->text() != QLatin1String("1234567890") && !IsValidIE(edtIE->text(), m_cidade.UF())) {
        erro = QStringLiteral("IE Inválido.");
        foco = edtIE;
        return false;
    }
    if (m_cidade.Codigo().isEmpty()) {
        // An information, not an error: shown here, so the screen adds nothing.
        ShowMessageBox(QStringLiteral("Selecione a cidade da empresa"), UfraConfig_Titulo, MsgFlags::Information);
        erro.clear();
        foco = btnCidade;
        return false;
    }
    return true;
}

void TfraConfigEmpresa::Gravar()
{
    m_campos.Gravar(*m_empresa);
    m_cidade.Gravar(*m_empresa);
    UfraConfig_Gravar(*m_empresa, QStringLiteral("perfil"), UfraConfig_Codigo(cbPerfil));
    UfraConfig_Gravar(*m_empresa, QStringLiteral("tpAtividade"), UfraConfig_Codigo(cbTpAtividade));
    const QString crt = UfraConfig_Codigo(cbCRT);
    UfraConfig_Gravar(*m_empresa, QStringLiteral("crt"), crt);
    UfraConfig_Gravar(*m_empresa, QStringLiteral("lucro"), UfraConfig_Codigo(cbLucro));
    UfraConfig_Gravar(*m_empresa, QStringLiteral("cnpj"), RemoveSpecialChars(edtCNPJ->text(), false));

    // The SAT settings that follow the company's regime: the CF-e knows the Simples Nacional (0,
    // written with CSOSNs) and the normal regime (1, with CSTs). A company over the Simples
    // sub-limit (CRT 2) writes CSTs like the normal regime, so it is 1 too; no regime chosen
    // keeps what is stored.
    if (!crt.isEmpty()) {
        SetCfgInt(m_conexao, Cfg::SAT_Sat_RegTrib, RegimeCRT::UsaCST(crt.toInt()) ? 1 : 0);
    }
    SetCfgInt(m_conexao, Cfg::SAT_Sat_RegTribIssqn,
              cbRegTribIssqn->currentIndex() < 0 ? cbRegTribIssqn->count() - 1 : cbRegTribIssqn->currentIndex());
    SetCfgBool(m_conexao, Cfg::SAT_Sat_IndRateio, cbIndRateioIssqn->currentIndex() == 1);
}

void TfraConfigEmpresa::btnCidadeClick()
{
    m_cidade.Pesquisar(this, m_conexao);
}

// ---- Contador

TfraConfigContador::TfraConfigContador(TDataSet *empresa, TConexao &conexao, QWidget *parent)
    : TAbaConfiguracao(parent), m_empresa(empresa), m_conexao(conexao)
{
    setObjectName(QStringLiteral("tsContador"));
    auto *form = new QFormLayout(UfraConfig_Conteudo(this));
    auto campo = [&](const char *nome, const char *coluna, const QString &rotulo) {
        return m_campos.Campo(this, form, nome, coluna, rotulo);
    };
    campo("edtContadorNome", "contadorNome", QStringLiteral("Nome"));
    campo("edtContadorCpf", "contadorCpf", QStringLiteral("CPF"));
    campo("edtContadorCrc", "contadorCrc", QStringLiteral("CRC"));
    campo("edtContadorCnpj", "contadorCnpj", QStringLiteral("CNPJ do Escrtório"));
    campo("edtContadorTel", "contadorTel", QStringLiteral("Telefone"));
    campo("edtContadorFax", "contadorFax", QStringLiteral("Fax"));
    EditEx_KeepTypedCase(campo("edtContadorEMail", "contadorEMail", QStringLiteral("E-mail")));
    QPushButton *botao = m_cidade.Criar(this, form, "edtContadorUF", "edtContadorCidade", "BitBtn2");
    connect(botao, &QPushButton::clicked, this, Protegido(this, "BitBtn2Click", [this] { BitBtn2Click(); }));
    campo("edtContadorBairro", "contadorBairro", QStringLiteral("Bairro"));
    campo("edtContadorLogradouro", "contadorLogradouro", QStringLiteral("Logradouro"));
    campo("edtContadorNumero", "contadorNumero", QStringLiteral("Número"));
    campo("edtContadorComplemento", "contadorComplemento", QStringLiteral("Complemento"));
    campo("edtContadorCep", "contadorCep", QStringLiteral("CEP"));
}

void TfraConfigContador::Carregar()
{
    m_campos.Carregar(*m_empresa);
    m_cidade.Carregar(*m_empresa);
}

bool TfraConfigContador::Validar(QString &, QWidget *&)
{
    return true;
}

void TfraConfigContador::Gravar()
{
    m_campos.Gravar(*m_empresa);
    m_cidade.Gravar(*m_empresa);
}

void TfraConfigContador::BitBtn2Click()
{
    m_cidade.Pesquisar(this, m_conexao);
}
