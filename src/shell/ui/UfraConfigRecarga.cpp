#include "shell/ui/UfraConfigRecarga.h"

#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/ui/ComboBoxEx2.h"
#include "shell/ListaContasCaixa.h"
#include "shell/ui/UfraConfigImpressora.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

TfraConfigRecarga::TfraConfigRecarga(TConexao &conexao, QWidget *parent) : TAbaConfiguracao(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("tsRecarga"));
    setWindowTitle(QStringLiteral("Recarga on-line"));
    auto *form = new QFormLayout(this);
    edtLoginLoja = ConfigDispositivos::CampoTexto(this, "edtLoginLoja");
    edtNomePrimario = ConfigDispositivos::CampoTexto(this, "edtNomePrimario");
    // A password is kept as typed.
    edtSenhaPrimaria = ConfigDispositivos::CampoTexto(this, "edtSenhaPrimaria", true, true);
    edtVersaoRecarga = ConfigDispositivos::CampoTexto(this, "edtVersaoRecarga");
    cbContasCaixaRegarca = new TComboBoxEx2(this);
    cbContasCaixaRegarca->setObjectName(QStringLiteral("cbContasCaixaRegarca"));
    cbContasCaixaRegarca->SetAutoDrop(false);
    cbCaixaRecarga = new TComboBoxEx2(this);
    cbCaixaRecarga->setObjectName(QStringLiteral("cbCaixaRecarga"));
    cbCaixaRecarga->SetAutoDrop(false);
    form->addRow(QStringLiteral("Login Loja"), edtLoginLoja);
    form->addRow(QStringLiteral("Nome primário"), edtNomePrimario);
    form->addRow(QStringLiteral("Senha primária"), edtSenhaPrimaria);
    form->addRow(QStringLiteral("Versão da API"), edtVersaoRecarga);
    // Host (and port) of the network, the authorities trusted for it, and how long one exchange may take.
    edtServidor = ConfigDispositivos::CampoTexto(this, "edtServidor", true);
    edtArquivoCA = ConfigDispositivos::CampoTexto(this, "edtArquivoCA", true);
    spnTempoLimite = ConfigDispositivos::Spin(this, "spnTempoLimite", 1, 600);
    form->addRow(QStringLiteral("Servidor"), edtServidor);
    form->addRow(QStringLiteral("Arquivo de CAs"), edtArquivoCA);
    form->addRow(QStringLiteral("Tempo limite (s)"), spnTempoLimite);
    form->addRow(QStringLiteral("Plano de contas do caixa"), cbContasCaixaRegarca);
    form->addRow(QStringLiteral("Conta do caixa"), cbCaixaRecarga);
}

void TfraConfigRecarga::Carregar()
{
    edtLoginLoja->setText(CfgText(m_conexao, Cfg::Regarga_LoginLoja));
    edtNomePrimario->setText(CfgText(m_conexao, Cfg::Regarga_NomePrimario));
    edtSenhaPrimaria->setText(CfgText(m_conexao, Cfg::Regarga_SenhaPrimaria));
    edtVersaoRecarga->setText(CfgText(m_conexao, Cfg::Regarga_VersaoRecarga));
    edtServidor->setText(CfgText(m_conexao, Cfg::Regarga_Servidor));
    edtArquivoCA->setText(CfgText(m_conexao, Cfg::Regarga_ArquivoCA));
    spnTempoLimite->setValue(CfgInt(m_conexao, Cfg::Regarga_TempoLimite));

    cbContasCaixaRegarca->SetItems(GetListaContasCaixa(QStringLiteral("C"), 2, m_conexao));
    cbCaixaRecarga->SetItems(ListFromQuery(m_conexao.Db(),
                                           QStringLiteral("SELECT idCaixa, descricao FROM caixas WHERE tipo = 'C'"),
                                           QStringLiteral("idCaixa"), false, QString(), QStringLiteral("descricao")));
    // The settings' own empty default: nothing chosen while the key is missing.
    cbContasCaixaRegarca->SetIndexByCode(CfgCode(m_conexao, Cfg::Regarga_ContasCaixaRegarca, QString()), -1);
    cbCaixaRecarga->SetIndexByCode(CfgCode(m_conexao, Cfg::Regarga_CaixaRecarga, QString()), -1);
}

bool TfraConfigRecarga::Validar(QString &, QWidget *&)
{
    return true;
}

void TfraConfigRecarga::Gravar()
{
    SetCfgText(m_conexao, Cfg::Regarga_LoginLoja, edtLoginLoja->text());
    SetCfgText(m_conexao, Cfg::Regarga_NomePrimario, edtNomePrimario->text());
    SetCfgText(m_conexao, Cfg::Regarga_SenhaPrimaria, edtSenhaPrimaria->text());
    SetCfgText(m_conexao, Cfg::Regarga_VersaoRecarga, edtVersaoRecarga->text());
    SetCfgText(m_conexao, Cfg::Regarga_Servidor, edtServidor->text().trimmed());
    SetCfgText(m_conexao, Cfg::Regarga_ArquivoCA, edtArquivoCA->text().trimmed());
    SetCfgInt(m_conexao, Cfg::Regarga_TempoLimite, spnTempoLimite->value());
    auto codigo = [](TComboBoxEx2 *c) { return c->currentIndex() < 0 ? QString() : BracketCode(c->currentText()); };
    SetCfgCode(m_conexao, Cfg::Regarga_ContasCaixaRegarca, codigo(cbContasCaixaRegarca));
    SetCfgCode(m_conexao, Cfg::Regarga_CaixaRecarga, codigo(cbCaixaRecarga));
}
