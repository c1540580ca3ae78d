#include "database/UDefGrupoProdutos.h"

void DefGrupoProdutos(TDB &db)
{
    DefCategorias(db);
    DefComposicao(db);
    DefFaixaPreco(db);
    DefFornecedorProdutos(db);
    DefGrupoProduto(db);
    DefGrupoProdutosImagem(db);
    DefMarcas(db);
    DefPrecos(db);
    DefProdutos(db);
    DefProdutosPet(db);
    DefProdutosBarras(db);
    DefProdutosImagem(db);
    DefProdutosOpcionais(db);
    DefProdutosTamanho(db);
    DefTabelaPrecos(db);
}
