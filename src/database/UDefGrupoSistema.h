// The tables that serve the program itself: users, rights, logins, log and messages of the
// user control, the settings table with the key function getId, the change journal, the
// update lock and the attachments of process history entries.
#pragma once

class TDB;

void DefAcessoOperadores(TDB &db);
void DefAcessoMenu(TDB &db);
void DefAcessoMenuEx(TDB &db);
void DefAcessoLogados(TDB &db);
void DefLogs(TDB &db);
void DefMensagens(TDB &db);
void DefConfiguracoes(TDB &db);
void DefSqlSync(TDB &db);
void DefBlock(TDB &db);
void DefArquivos(TDB &db);

void DefGrupoSistema(TDB &db);
