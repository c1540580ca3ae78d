#include "database/UDefGrupoVendas.h"

void DefGrupoVendas(TDB &db)
{
    DefVendas(db);
    DefItensVendas(db);
    DefItensVendasPet(db);
    DefPlanoVendas(db);
    DefPontuacaoFidelidade(db);
    DefComissoes(db);
    DefMaquinetaPOS(db);
    DefCompras(db);
    DefItensCompras(db);
    DefSessoesCFe(db);
}
