// One fiscal operation code (a row of cfops) in memory: its nature of operation, description and
// whether items of the code move stock, and whether it was read from the table or is to be inserted.
#pragma once

#include <QString>

class TCfopDto
{
public:
    explicit TCfopDto(bool pesquisado) : fPesquisado(pesquisado) {}

    // Empty code and description, nature 0, moving stock; the read mark stays.
    void Clear()
    {
        fCodCfop.clear();
        fIdNatOp = 0;
        fDescricao.clear();
        fEstoque = true;
    }

    bool fPesquisado = false;
    QString fCodCfop;
    int fIdNatOp = 0;
    QString fDescricao;
    bool fEstoque = true;
};
