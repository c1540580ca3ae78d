// Shared by the counter-sale window's benchmarks: the workstation's settings for a non-fiscal
// counter sale on register 1 with operator 1, and the singletons the window leaves behind.
#pragma once

#include "BenchSupport.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/UControleCaixa.h"
#include "sales/UBalanca.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/uEstoque.h"

#include <QString>
#include <memory>

namespace VendaBalcaoBench {

// Stock 1, the negative-stock block, no NFC-e and no SAT; `controleCaixa` and the default price
// table as given. Committed; register 1 and operator 1 become the current ones. False when the
// commit fails (written to stderr).
inline bool Configurar(TConexao &c, bool controleCaixa, const QString &idPrecoPadrao)
{
    SetCfgBool(c, Cfg::InfoGeral_ControleDoCaixa, controleCaixa);
    SetCfgBool(c, Cfg::InfoGeral_BloquearEstoqueNegativo, true);
    SetCfgCode(c, Cfg::InfoGeral_idEstoquePadraoVenda, QStringLiteral("1"));
    SetCfgCode(c, Cfg::InfoGeral_idPrecoPadraoVenda, idPrecoPadrao);
    SetCfgBool(c, Cfg::NFCe_ativado, false);
    TConfigSATBlo::GetInstance(&c)->Sat()->SetEquipamentoSAT(0);
    if (!BenchSupport::Confirmar(c)) {
        return false;
    }
    TControleCaixa::GetInstance(&c);
    IdCaixaAtual = 1;
    IdOperadorLogado = QStringLiteral("1");
    return true;
}

// Frees the window's singletons and drops `database` with the data module.
inline void Liberar(std::unique_ptr<TDM1> &dm, const QString &database)
{
    TEstoque::DeleteInstance();
    TBalancaACBr::DeleteInstance();
    TControleCaixa::DeleteInstance();
    BenchSupport::DescartarModuloDados(dm, database);
    TConfigIni::DeleteInstance();
}

} // namespace VendaBalcaoBench
