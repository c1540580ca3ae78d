// What the letter screens' tests share: the letter templates' schema (with the tables of cities
// and people when the test reads recipients) and the data module on it.
#pragma once

#include "../relations/ModuloTelaTeste.h"
#include "ModeloTeste.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProcessos.h"
#include "database/UDefGrupoSistema.h"

#include <QString>

class MalaDiretaTelaTeste : public ModuloTelaTeste
{
protected:
    static void CriarModeloMalaDireta(const QString &schema, bool pessoas)
    {
        CriarModeloTeste(schema, [pessoas](TDB &db) {
            DefConfiguracoes(db);
            DefAcessoOperadores(db);
            if (pessoas) {
                DefCidades(db);
                DefPessoas(db);
                DefPessoasKelmora(db);
            }
            DefMalaDireta(db);
        });
    }
};
