// `agenda_serv`: a booking of the service schedule, hung on the sale item of the service.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefAgendaServ(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "agenda_serv",
        .Versao = 1,
        .Campos = {
            // name         type        size dec null     sign      default key comment
            {"idAgenda",    tpInteger,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"idVendaItem", tpBigInt,   0,   0,  Nulo,    Unsigned},
            {"dataHora",    tpDateTime, 0,   0,  Nulo},
            {"obs",         tpText,     0,   0,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk_agendaServ_itensVenda", "itens_vendas", {{"idVendaItem", "idVendaItem"}}, Cascade, Cascade},
        },
    }, 5);
    // clang-format on
}
