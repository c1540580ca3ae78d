// The writer of imported products: reads one produtos row into a product as sold and writes
// such a product back as a whole row (75 columns, one statement with parameters). It never
// commits: the import's transaction decides. The record is shared, so that it outlives the
// writer with whoever took it.
#pragma once

#include "core/UConexao.h"
#include "registries/uDtoProduto.h"

#include <QtGlobal>
#include <memory>

// The generic product table access of Blo.Produtos has the same short class name; each lives
// in a namespace named after its unit.
namespace uBloProdutos {

class TProdutosBlo
{
public:
    explicit TProdutosBlo(TConexao *aConector);
    TProdutosBlo(const TProdutosBlo &) = delete;
    TProdutosBlo &operator=(const TProdutosBlo &) = delete;

    const std::shared_ptr<TProdutoDto> &Registro() const { return fRegistro; }

    void Clear();
    // Inserts Registro when its ID is 0 or less (the new key from getId becomes its ID) or when
    // forceInsert is set (a positive ID is kept, although a key is still taken); otherwise
    // updates the row of its ID. On any failure ID becomes 0 and core's Exception is raised with
    // "TProdutosBlo.Gravar: Erro ao Gravar Produtos.\r" and the database's message.
    void Gravar(bool forceInsert = false);
    // Reads the row of that key into Registro and returns it; none (Registro untouched) when
    // there is no such row. A negative id raises core's Exception, and so does a database error.
    std::shared_ptr<TProdutoDto> SelectById(qint64 id);

private:
    TConexao *fConector;
    std::shared_ptr<TProdutoDto> fRegistro;
};

} // namespace uBloProdutos
