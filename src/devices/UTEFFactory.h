// Gives the TEF client that the settings file's TEF section chooses, already started: the
// pending transactions of an earlier run read back and ended (confirmed when their sale was
// committed, undone otherwise) and the point-of-sale software identified.
#pragma once

#include "devices/UTEF.h"

#include <memory>

class TConexao;

class TTEFFactory
{
public:
    // Type 0 the DPOS client, 1 the SiTef client, any other none. Raises with the prefix
    // "TTEFFactory.GetTTEF: " when the client cannot be started, and then none is made.
    static std::unique_ptr<ATEF> GetTTEF(TConexao &conexao);
};
