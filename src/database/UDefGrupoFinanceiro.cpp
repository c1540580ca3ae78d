#include "database/UDefGrupoFinanceiro.h"

void DefGrupoFinanceiro(TDB &db)
{
    DefContas(db);
    DefDescriminacao(db);
    DefLivroCaixa(db);
    DefDiferenca(db);
    DefCaixas(db);
    DefContasCaixa(db);
    DefCheques(db);
    DefTipoPg(db);
    DefCentroCusto(db);
    DefEntradaOperadores(db);
    DefOperadorCaixa(db);
    DefBancos(db);
    DefBancoHoras(db);
    DefRemessasBoleto(db);
    DefRetornosBancarios(db);
}
