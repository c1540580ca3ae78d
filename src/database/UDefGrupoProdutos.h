// The tables of products and prices: the product register with its barcodes, pictures,
// composition and supplier codes, the product groups, categories and brands, and the prices.
#pragma once

class TDB;

void DefCategorias(TDB &db);
void DefComposicao(TDB &db);
void DefFaixaPreco(TDB &db);
void DefFornecedorProdutos(TDB &db);
void DefGrupoProduto(TDB &db); // the table grupo_produtos
void DefGrupoProdutosImagem(TDB &db);
void DefMarcas(TDB &db);
void DefPrecos(TDB &db);
void DefProdutos(TDB &db);
void DefProdutosBarras(TDB &db);
void DefProdutosImagem(TDB &db);
// The optional add-ons sold with a product, and a product's prices by size.
void DefProdutosOpcionais(TDB &db);
void DefProdutosTamanho(TDB &db);
void DefTabelaPrecos(TDB &db);
// The pet-shop columns of produtos; after DefProdutos.
void DefProdutosPet(TDB &db);

// The group's tables in the order of work (categories before the groups whose default rows
// point to them).
void DefGrupoProdutos(TDB &db);
