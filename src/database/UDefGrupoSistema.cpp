#include "database/UDefGrupoSistema.h"

void DefGrupoSistema(TDB &db)
{
    DefAcessoOperadores(db);
    DefAcessoMenu(db);
    DefAcessoMenuEx(db);
    DefAcessoLogados(db);
    DefLogs(db);
    DefMensagens(db);
    DefConfiguracoes(db);
    DefSqlSync(db);
    DefBlock(db);
    DefArquivos(db);
}
