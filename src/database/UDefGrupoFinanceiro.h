// The financial tables: accounts with their itemisation, the cash book, customer credit,
// cash and bank accounts, the chart of cash accounts, cheques, payment types, cost centres,
// cash-register openings and permissions, banks, the bank of hours, the boleto remittance files
// and the bank return files written off.
#pragma once

class TDB;

void DefContas(TDB &db);
void DefDescriminacao(TDB &db);
void DefLivroCaixa(TDB &db);
void DefDiferenca(TDB &db);
void DefCaixas(TDB &db);
void DefContasCaixa(TDB &db);
void DefCheques(TDB &db);
void DefTipoPg(TDB &db);
void DefCentroCusto(TDB &db);
void DefEntradaOperadores(TDB &db);
void DefOperadorCaixa(TDB &db);
void DefBancos(TDB &db);
void DefBancoHoras(TDB &db);
void DefRemessasBoleto(TDB &db);
void DefRetornosBancarios(TDB &db);

// All of the above, in this order.
void DefGrupoFinanceiro(TDB &db);
