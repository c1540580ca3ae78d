// The counter's basics that the tests of service tickets paid at the register start from, as SQL
// run in order after the start: the groups of services (10) and of goods for sale (11), the
// products' fiscal codes of a counter sale (after the products), the counter's register (1), cash
// (01) and the sales and reversal cash accounts (1.01, 1.02).
#pragma once

namespace BalcaoTeste {

inline const char *const Grupos =
    "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, tpRestaurante, "
    "comissaoVenda) VALUES (10, 'SERVICOS', 'S', '00', 'N', 'N', 0), (11, 'REVENDA', 'P', '00', 'N', 'N', 0)";
inline const char *const CodigosFiscais = "UPDATE produtos SET cstIPI = '99', codCFOP = '5102', cstICMS = '102', "
                                          "cstPIS = '49', cstCOFINS = '49', ncm = '23091000'";
inline const char *const Caixa = "REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA BALCAO')";
inline const char *const Dinheiro =
    "REPLACE INTO tipo_pg (codTipoPg, descricao, parcelado, taxa, tPag) VALUES ('01', 'DINHEIRO', 'N', 0, 1)";
inline const char *const ContasVenda = "REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) "
                                       "VALUES ('1.01', 'VENDAS', 'L', 'C'), ('1.02', 'ESTORNOS', 'L', 'D')";

} // namespace BalcaoTeste
