#include "shell/ui/UfraConfigGeral.h"

#include "core/ui/EditEx.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "shell/ui/UBaseForm.h"
#include "shell/ui/UfraConfigComum.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QCheckBox *UfraConfigGeral_Check(QWidget *parent, const char *nome, const QString &texto)
{
    auto *c = new QCheckBox(texto, parent);
    c->setObjectName(QLatin1String(nome));
    parent->layout()->addWidget(c);
    return c;
}

} // namespace

TfraConfigGeral::TfraConfigGeral(TConexao &conexao, QWidget *parent) : TAbaConfiguracao(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("tsGeral"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edtSerial = UfraConfig_Edit(this, "edtSerial", true);
    edtSerial->setReadOnly(true);
    form->addRow(QStringLiteral("Serial da maquina:"), edtSerial);
    layout->addLayout(form);
    cbRecalcPrecoVenda =
        UfraConfigGeral_Check(this, "cbRecalcPrecoVenda", QStringLiteral("Recalcular preço de venda automaticamente"));
    cbBloquearEstoqueNegativo =
        UfraConfigGeral_Check(this, "cbBloquearEstoqueNegativo", QStringLiteral("Bloquear estoque negativo"));
    cbObrigadoSPED = UfraConfigGeral_Check(this, "cbObrigadoSPED", QStringLiteral("Obrigado ao SPED"));
    cbBackupAutomatico =
        UfraConfigGeral_Check(this, "cbBackupAutomatico", QStringLiteral("Fazer backup apartir desse Terminal"));
    cbCalcularProducaoPropria = UfraConfigGeral_Check(this, "cbCalcularProducaoPropria",
                                                      QStringLiteral("Calcular estoque da produção própria"));
    cbModuloProducao = UfraConfigGeral_Check(this, "cbModuloProducao", QStringLiteral("Ativar módulo de produção"));
    layout->addStretch();
    // Any click on the first box clears the second, whatever the first box's new state.
    connect(cbCalcularProducaoPropria, &QCheckBox::clicked, this,
            Protegido(this, "cbCalcularProducaoPropriaClick", [this] { cbModuloProducao->setChecked(false); }));
}

void TfraConfigGeral::Carregar()
{
    edtSerial->setText(GetMachineSerial());
    cbRecalcPrecoVenda->setChecked(CfgBool(m_conexao, Cfg::InfoGeral_RecalcPrecoVenda));
    cbBloquearEstoqueNegativo->setChecked(CfgBool(m_conexao, Cfg::InfoGeral_BloquearEstoqueNegativo));
    cbObrigadoSPED->setChecked(CfgBool(m_conexao, Cfg::InfoGeral_ObrigadoSPEDA));
    cbBackupAutomatico->setChecked(TConfigIni::GetInstance()->BackupAutomatico());
    // Checked only for "S".
    cbCalcularProducaoPropria->setChecked(CfgText(m_conexao, Cfg::Estoque_CALCULAR_PRODUCAO_PROPRIA) ==
                                          QLatin1String("S"));
    cbModuloProducao->setChecked(CfgText(m_conexao, Cfg::Estoque_MODULO_PRODUCAO) == QLatin1String("S"));
}

bool TfraConfigGeral::Validar(QString &, QWidget *&)
{
    return true;
}

void TfraConfigGeral::Gravar()
{
    SetCfgBool(m_conexao, Cfg::InfoGeral_RecalcPrecoVenda, cbRecalcPrecoVenda->isChecked());
    SetCfgBool(m_conexao, Cfg::InfoGeral_BloquearEstoqueNegativo, cbBloquearEstoqueNegativo->isChecked());
    SetCfgBool(m_conexao, Cfg::InfoGeral_ObrigadoSPEDA, cbObrigadoSPED->isChecked());
    TConfigIni::GetInstance()->SetBackupAutomatico(cbBackupAutomatico->isChecked());
    SetCfgBool(m_conexao, Cfg::Estoque_CALCULAR_PRODUCAO_PROPRIA, cbCalcularProducaoPropria->isChecked());
    SetCfgBool(m_conexao, Cfg::Estoque_MODULO_PRODUCAO, cbModuloProducao->isChecked());
}
