#include "database/UDatasetsDM1.h"

#include "core/UDataSet.h"
#include "database/UDM1.h"

#include <QList>
#include <functional>

namespace {

// The items of a movement: read alike for fiscal movements and for store transfers.
QStringList UDatasetsDM1_ItensSQL()
{
    return {QStringLiteral("SELECT i.*,"),
            QStringLiteral("  p.nome, p.un"),
            QStringLiteral("FROM itens i"),
            QStringLiteral("LEFT JOIN produtos p ON p.idProduto = i.idProduto"),
            QStringLiteral("WHERE idMovimentacao= :idMovimentacao"),
            QString(),
            QStringLiteral("ORDER BY idMovimentacao,  i.idItem"),
            QString()};
}

} // namespace

const QList<TDatasetDM1> &DatasetsDM1()
{
    static const QList<TDatasetDM1> list = {
        {&TDM1::zqMovimentacao, &TDM1::dsMovimentacao, "zqMovimentacao", "dsMovimentacao", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT m.*,"),
          QStringLiteral("  p.razaoSocial, n.descricao AS descNatOp, pa.pais, n.descricao AS natOp, n.tipo AS tipoNatOp,"
                         "  n.alteraProduto, t.razaoSocial AS transportador, t.cpfCnpj AS cpfCnpjTransp, t.rgIe AS rgIeTransp"),
          QStringLiteral("FROM movimentacao m"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = m.idPessoa LEFT JOIN nat_op n ON n.idNatOp = m.idNatOp LEFT JOIN paises pa ON pa.codPais = m.codPais"
                         " LEFT JOIN pessoas t ON t.idPessoa = m.IdTransportador"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY m.idMovimentacao"),
          QString()}},
        {&TDM1::zqItens, &TDM1::dsItens, "zqItens", "dsItens", &TDM1::zqMovimentacao, UDatasetsDM1_NovoId,
         UDatasetsDM1_ItensSQL()},
        {&TDM1::zqEmpresa, &TDM1::dsEmpresa, "zqEmpresa", "dsEmpresa", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM empresa"),
          QString(),
          QString(),
          QString(),
          QString(),
          QString()}},
        {&TDM1::zqTipoPg, &TDM1::dsTipoPg, "zqTipoPg", "dsTipoPg", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT t.idTipoPg, t.codTipoPg, t.descricao, p.razaoSocial AS Nome, t.parcelado, t.taxa,"),
          QStringLiteral("  t.idPessoa, t.tPag"),
          QStringLiteral("FROM tipo_pg t"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = t.idPessoa"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY t.codTipoPg"),
          QString()}},
        {&TDM1::zqContas, &TDM1::dsContas, "zqContas", "dsContas", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT c.*,"),
          QStringLiteral("  p.razaoSocial, cc.descricao AS descContaCaixa, cu.descricao AS descCentroCusto, cx.descricao AS descCaixa,"
                         "  p.razaoSocial AS Nome, p.nomeFantasia, CONCAT_WS(' / ', NULLIF(p.tel, ''), NULLIF(p.cel, '')) AS Contatos"),
          QStringLiteral("FROM contas c"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa LEFT JOIN contas_caixa cc ON cc.codContasCaixa = c.codContasCaixa LEFT JOIN centro_custo cu ON cu.idCentroCusto = c.idCentroCusto LEFT JOIN caixas cx ON cx.idCaixa = c.idCaixa"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY c.dtVencimento, c.idConta"),
          QString()}},
        {&TDM1::zqPessoas, &TDM1::dsPessoas, "zqPessoas", "dsPessoas", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT p.*,"),
          QStringLiteral("  c.cidade, c.uf, cl.descricao AS descClassificacao, g.razaoSocial AS nomeGerente, pa.pais"),
          QStringLiteral("FROM pessoas p"),
          QStringLiteral("LEFT JOIN cidades c ON c.codCidade = p.codCidade LEFT JOIN classificacao cl ON cl.idClassificacao = p.idClassificacao LEFT JOIN pessoas g ON g.idPessoa = p.idGerente LEFT JOIN paises pa ON pa.codPais = p.codPais"),
          QString(),
          QString(),
          // The key after the name: a list read a page at a time reads the same rows again.
          QStringLiteral("ORDER BY p.razaoSocial, p.idPessoa"),
          QString()}},
        {&TDM1::zqCidades, &TDM1::dsCidades, "zqCidades", "dsCidades", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM cidades"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY cidade"),
          QString()}},
        {&TDM1::zqGrupoProdutos, &TDM1::dsGrupoProdutos, "zqGrupoProdutos", "dsGrupoProdutos", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT g.*,"),
          QStringLiteral("  c.descricao AS Categoria"),
          QStringLiteral("FROM grupo_produtos g"),
          QStringLiteral("JOIN categorias c ON c.idCategoria = g.idCategoria"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY g.idgrupoProduto"),
          QString()}},
        {&TDM1::zqProdutos, &TDM1::dsProdutos, "zqProdutos", "dsProdutos", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT p.*,"),
          QStringLiteral("  g.descricao AS grupo, g.tipo, e.estoque, ma.descricao AS marca"),
          QStringLiteral("FROM produtos p"),
          QStringLiteral("LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto LEFT JOIN produtos_estoque e ON e.idProduto = p.idProduto LEFT JOIN marcas ma ON ma.idMarca = p.idMarca"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY p.idProduto"),
          QString()}},
        {&TDM1::zqNatOp, &TDM1::dsNatOp, "zqNatOp", "dsNatOp", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM nat_op"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idNatOp"),
          QString()}},
        {&TDM1::zqCFOPs, &TDM1::dsCFOPs, "zqCFOPs", "dsCFOPs", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT c.*,"),
          QStringLiteral("  n.descricao AS NatOp"),
          QStringLiteral("FROM cfops c"),
          QStringLiteral("LEFT JOIN nat_op n ON n.idNatOp = c.idNatOp"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY c.codCfop"),
          QString()}},
        {&TDM1::zqAIDFs, &TDM1::dsAIDFs, "zqAIDFs", "dsAIDFs", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM aidfs"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idAidf"),
          QString()}},
        {&TDM1::zqContasCaixa, &TDM1::dsContasCaixa, "zqContasCaixa", "dsContasCaixa", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT *,"),
          QStringLiteral("  CASE drg WHEN 'S' THEN 'Sim' WHEN 'N' THEN 'Não' ELSE '' END AS DRG1"),
          QStringLiteral("FROM contas_caixa"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY codContasCaixa"),
          QString()}},
        {&TDM1::zqLivroCaixa, &TDM1::dsLivroCaixa, "zqLivroCaixa", "dsLivroCaixa", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT l.*,"),
          QStringLiteral("  cc.descricao AS contaCaixa, o.login AS Operador, cx.descricao AS nomeCaixa, c.idPessoa, p.razaoSocial"),
          QStringLiteral("FROM livro_caixa l"),
          QStringLiteral("LEFT JOIN contas_caixa cc ON cc.codContasCaixa = l.codContasCaixa LEFT JOIN acesso_operadores o ON o.idOperador = l.caixa LEFT JOIN caixas cx ON cx.idCaixa = l.idCaixa LEFT JOIN contas c ON c.idConta = l.docGerador LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY l.idLivroCaixa"),
          QString()}},
        {&TDM1::zqBancos, &TDM1::dsBancos, "zqBancos", "dsBancos", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM bancos"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY codBanco"),
          QString()}},
        {&TDM1::zqCheques, &TDM1::dsCheques, "zqCheques", "dsCheques", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT ch.*,"),
          QStringLiteral("  c.idPessoa, p.razaoSocial, b.nome AS nomeBanco, c.historico, c.tipo, p.razaoSocial AS cliente"),
          QStringLiteral("FROM cheques ch"),
          QStringLiteral("LEFT JOIN contas c ON c.idConta = ch.idConta LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa LEFT JOIN bancos b ON b.codBanco = ch.codBanco"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY ch.bomPara, ch.idCheque"),
          QString()}},
        {&TDM1::zqPlanoVendas, &TDM1::dsPlanoVendas, "zqPlanoVendas", "dsPlanoVendas", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT pv.*,"),
          QStringLiteral("  te.descricao AS tipoPgEnt, tp.descricao AS tipoPgPar"),
          QStringLiteral("FROM plano_vendas pv"),
          QStringLiteral("LEFT JOIN tipo_pg te ON te.codTipoPg = pv.codTipoPgEnt LEFT JOIN tipo_pg tp ON tp.codTipoPg = pv.codTipoPgPar"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY pv.idPlanoVenda"),
          QString()}},
        {&TDM1::zqVendas, &TDM1::dsVendas, "zqVendas", "dsVendas", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT v.*,"),
          QStringLiteral("  c.razaoSocial AS nomeCliente, vd.razaoSocial AS nomeVendedor, pv.nome AS nomePlanoVenda, ci.cidade, ci.uf"),
          QStringLiteral("FROM vendas v"),
          QStringLiteral("LEFT JOIN pessoas c ON c.idPessoa = v.idCliente LEFT JOIN pessoas vd ON vd.idPessoa = v.idVendedor LEFT JOIN plano_vendas pv ON pv.idPlanoVenda = v.idPlanoVenda LEFT JOIN cidades ci ON ci.codCidade = c.codCidade"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY v.idVenda"),
          QString()}},
        {&TDM1::zqItensVendas, &TDM1::dsItensVendas, "zqItensVendas", "dsItensVendas", &TDM1::zqVendas, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT i.*"),
          QString(),
          QStringLiteral("FROM itens_vendas i"),
          QString(),
          QStringLiteral("WHERE i.idVenda= :idVenda"),
          QString(),
          QStringLiteral("ORDER BY i.idVenda, i.idItem"),
          QString()}},
        {&TDM1::zqNcm, &TDM1::dsNcm, "zqNcm", "dsNcm", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM ncm"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY codNcm"),
          QString()}},
        {&TDM1::zqClassificacao, &TDM1::dsClassificacao, "zqClassificacao", "dsClassificacao", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM classificacao"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idClassificacao"),
          QString()}},
        {&TDM1::zqCaixas, &TDM1::dsCaixas, "zqCaixas", "dsCaixas", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM caixas"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idCaixa"),
          QString()}},
        {&TDM1::zqOperadorCaixa, &TDM1::dsOperadorCaixa, "zqOperadorCaixa", "dsOperadorCaixa", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT oc.*,"),
          QStringLiteral("  o.nomeExibicao, c.descricao AS descCaixa"),
          QStringLiteral("FROM operador_caixa oc"),
          QStringLiteral("LEFT JOIN acesso_operadores o ON o.idOperador = oc.idOperador LEFT JOIN caixas c ON c.idCaixa = oc.idCaixa"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY oc.idOperador, oc.idCaixa"),
          QString()}},
        {&TDM1::zqComposicao, &TDM1::dsComposicao, "zqComposicao", "dsComposicao", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT c.*,"),
          QStringLiteral("  p.nome, p.un, p.valAquisicao AS valCompra"),
          QStringLiteral("FROM composicao c"),
          QStringLiteral("LEFT JOIN produtos p ON p.idProduto = c.idComponente"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY c.idComposto, c.idComponente"),
          QString()}},
        {&TDM1::zqOrdemServico, &TDM1::dsOrdemServico, "zqOrdemServico", "dsOrdemServico", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM ordem_servico"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idOrdemServico"),
          QString()}},
        {&TDM1::zqHistorico, &TDM1::dsHistorico, "zqHistorico", "dsHistorico", &TDM1::zqOrdemServico, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT h.*,"),
          QStringLiteral("  o.nomeExibicao, s.descricao AS descStatus"),
          QStringLiteral("FROM historico h"),
          QStringLiteral("LEFT JOIN acesso_operadores o ON o.idOperador = h.idOperador LEFT JOIN status s ON s.idStatus = h.idStatus"),
          QStringLiteral("WHERE h.idOrdemServico= :idOrdemServico"),
          QString(),
          QStringLiteral("ORDER BY h.idHistorico desc"),
          QString()}},
        {&TDM1::zqSolicitacao, &TDM1::dsSolicitacao, "zqSolicitacao", "dsSolicitacao", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT s.*,"),
          QStringLiteral("  o.nomeExibicao, se.nome AS nomeSetor"),
          QStringLiteral("FROM solicitacao s"),
          QStringLiteral("LEFT JOIN acesso_operadores o ON o.idOperador = s.idSolicitante LEFT JOIN setores_por_operador so ON so.idOperador = s.idSolicitante LEFT JOIN setores se ON se.idSetor = so.idSetor"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY s.idSolicitacao"),
          QString()}},
        {&TDM1::zqSolicitacaoItens, &TDM1::dsSoliticitacaoItens, "zqSolicitacaoItens", "dsSoliticitacaoItens", &TDM1::zqSolicitacao, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT i.*,"),
          QStringLiteral("  p.nome, p.un"),
          QStringLiteral("FROM solicitacao_itens i"),
          QStringLiteral("LEFT JOIN produtos p ON p.idProduto = i.idProduto"),
          QStringLiteral("WHERE i.idSolicitacao= :idSolicitacao"),
          QString(),
          QStringLiteral("ORDER BY i.idSolicitacao,  i.idItem"),
          QString()}},
        {&TDM1::zqSetores, &TDM1::dsSetores, "zqSetores", "dsSetores", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM setores"),
          QString(),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY nome")}},
        {&TDM1::zqComissoes, &TDM1::dsComissoes, "zqComissoes", "dsComissoes", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM comissoes"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idComissao"),
          QString()}},
        {&TDM1::zqDiferenca, &TDM1::dsDiferenca, "zqDiferenca", "dsDiferenca", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM diferenca"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idDiferenca"),
          QString()}},
        {&TDM1::zqRotas, &TDM1::dsRotas, "zqRotas", "dsRotas", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT r.*,"),
          QStringLiteral("  p.razaoSocial AS nomeVendedor"),
          QStringLiteral("FROM rotas r"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = r.idVendedor"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY r.nome"),
          QString()}},
        {&TDM1::zqEntrega, &TDM1::dsEntrega, "zqEntrega", "dsEntrega", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT e.*,"),
          QStringLiteral("  o.nomeExibicao, v.idCliente, p.razaoSocial, c.cidade, c.uf"),
          QStringLiteral("FROM entrega e"),
          QStringLiteral("LEFT JOIN acesso_operadores o ON o.idOperador = e.idRespEntrega LEFT JOIN vendas v ON v.idVenda = e.idVenda LEFT JOIN pessoas p ON p.idPessoa = v.idCliente LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY e.idEntrega"),
          QString()}},
        {&TDM1::zqEntregaItens, &TDM1::dsEntregaItens, "zqEntregaItens", "dsEntregaItens", &TDM1::zqEntrega, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM entrega_itens"),
          QString(),
          QStringLiteral("WHERE idEntrega= :idEntrega"),
          QString(),
          QStringLiteral("ORDER BY idEntrega, idItem"),
          QString()}},
        {&TDM1::zqTabelaPrecos, &TDM1::dsTabelaPrecos, "zqTabelaPrecos", "dsTabelaPrecos", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM tabela_precos"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idTabelaPreco"),
          QString()}},
        {&TDM1::zqPrecos, &TDM1::dsPrecos, "zqPrecos", "dsPrecos", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT pr.*,"),
          QStringLiteral("  t.nome AS nomeTabelaPreco"),
          QStringLiteral("FROM precos pr"),
          QStringLiteral("LEFT JOIN tabela_precos t ON t.idTabelaPreco = pr.idTabelaPreco"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY pr.idTabelaPreco, pr.qtde"),
          QString()}},
        {&TDM1::zqEstoque, &TDM1::dsEstoque, "zqEstoque", "dsEstoque", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM estoque"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idEstoque"),
          QString()}},
        {&TDM1::zqSetoresPorOperador, &TDM1::dsSetoresPorOperador, "zqSetoresPorOperador", "dsSetoresPorOperador", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT so.*,"),
          QStringLiteral("  o.nomeExibicao, s.nome AS nomeSetor, p.razaoSocial"),
          QStringLiteral("FROM setores_por_operador so"),
          QStringLiteral("LEFT JOIN acesso_operadores o ON o.idOperador = so.idOperador LEFT JOIN setores s ON s.idSetor = so.idSetor LEFT JOIN pessoas p ON p.idPessoa = so.idPessoa"),
          QString(),
          QStringLiteral("ORDER BY o.nomeExibicao"),
          QString(),
          QString()}},
        {&TDM1::zqDescriminacao, &TDM1::dsDescriminacao, "zqDescriminacao", "dsDescriminacao", &TDM1::zqContas, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM descriminacao"),
          QString(),
          QStringLiteral("WHERE idConta= :idConta"),
          QString(),
          QStringLiteral("ORDER BY idItem"),
          QString()}},
        {&TDM1::zqNumSeries, &TDM1::dsNumSeries, "zqNumSeries", "dsNumSeries", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM num_series"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idProduto, numSerie"),
          QString()}},
        {&TDM1::zqFornecedorProdutos, &TDM1::dsFornecedorProdutos, "zqFornecedorProdutos", "dsFornecedorProdutos", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT f.*,"),
          QStringLiteral("  p.razaoSocial, pr.nome"),
          QStringLiteral("FROM fornecedor_produtos f"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = f.idPessoa LEFT JOIN produtos pr ON pr.idProduto = f.idProduto"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY f.idProduto, f.idPessoa"),
          QString()}},
        {&TDM1::zqCompras, &TDM1::dsCompras, "zqCompras", "dsCompras", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT c.*,"),
          QStringLiteral("  p.razaoSocial, ci.cidade, ci.uf"),
          QStringLiteral("FROM compras c"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa LEFT JOIN cidades ci ON ci.codCidade = p.codCidade"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY c.idCompra"),
          QString()}},
        {&TDM1::zqItensCompras, &TDM1::dsItensCompras, "zqItensCompras", "dsItensCompras", &TDM1::zqCompras, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT i.*,"),
          QStringLiteral("  p.nome, p.un"),
          QStringLiteral("FROM itens_compras i"),
          QStringLiteral("LEFT JOIN produtos p ON p.idProduto = i.idProduto"),
          QStringLiteral("WHERE i.idCompra= :idCompra"),
          QString(),
          QStringLiteral("ORDER BY i.idItem"),
          QString()}},
        {&TDM1::zqNatReceita, &TDM1::dsNatReceita, "zqNatReceita", "dsNatReceita", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM nat_receita"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idNatReceita"),
          QString()}},
        {&TDM1::zqFaixaPreco, &TDM1::dsFaixaPreco, "zqFaixaPreco", "dsFaixaPreco", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM faixa_preco"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idFaixaPreco"),
          QString()}},
        {&TDM1::zqServicos, &TDM1::dsServicos, "zqServicos", "dsServicos", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT s.*,"),
          QStringLiteral("  p.razaoSocial, c.cidade, c.uf"),
          QStringLiteral("FROM servicos s"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = s.idPessoa LEFT JOIN cidades c ON c.codCidade = s.codcidade"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY s.idServico"),
          QString()}},
        {&TDM1::zqServicosItens, &TDM1::dsServicosItens, "zqServicosItens", "dsServicosItens", &TDM1::zqServicos, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT i.*,"),
          QStringLiteral("  p.nome, p.un"),
          QStringLiteral("FROM servicos_itens i"),
          QStringLiteral("LEFT JOIN produtos p ON p.idProduto = i.idProduto"),
          QStringLiteral("WHERE idServico = :idServico"),
          QString(),
          QStringLiteral("ORDER BY i.idServico,  i.idItem"),
          QString()}},
        {&TDM1::zqConhecimentoTransporte, &TDM1::dsConhecimentoTransporte, "zqConhecimentoTransporte", "dsConhecimentoTransporte", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT ct.*,"),
          QStringLiteral("  p.razaoSocial, c.cidade AS cidadeColeta"),
          QStringLiteral("FROM conhecimento_transporte ct"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = ct.remetente LEFT JOIN cidades c ON c.codCidade = ct.codCidadeColeta"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY ct.idConhecimentoTransporte"),
          QString()}},
        {&TDM1::zqNotasReferenciadas, &TDM1::dsNotasReferenciadas, "zqNotasReferenciadas", "dsNotasReferenciadas", &TDM1::zqMovimentacao, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM notas_referenciadas"),
          QString(),
          QStringLiteral("WHERE idMovimentacao= :idMovimentacao"),
          QString(),
          QStringLiteral("ORDER BY idNotasReferenciadas"),
          QString()}},
        {&TDM1::zqCnaes, &TDM1::dsCnaes, "zqCnaes", "dsCnaes", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM cnaes"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idCnae"),
          QString()}},
        {&TDM1::zqCps, &TDM1::dsCps, "zqCps", "dsCps", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM cps"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY codServico"),
          QString()}},
        {&TDM1::zqManifesto, &TDM1::dsManifesto, "zqManifesto", "dsManifesto", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM manifesto"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idManifesto"),
          QString()}},
        {&TDM1::zqCidadeCarregamento, &TDM1::dsCidadeCarregamento, "zqCidadeCarregamento", "dsCidadeCarregamento", &TDM1::zqManifesto, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT c.*,"),
          QStringLiteral("  ci.cidade, ci.uf"),
          QStringLiteral("FROM cidade_manifesto c"),
          QStringLiteral("LEFT JOIN cidades ci ON ci.codCidade = c.codCidade"),
          QStringLiteral("WHERE c.tipo = \"C\" AND c.idManifesto = :idManifesto"),
          QString(),
          QStringLiteral("ORDER BY c.idManifesto"),
          QString()}},
        {&TDM1::zqPercuso, &TDM1::dsPercuso, "zqPercuso", "dsPercuso", &TDM1::zqManifesto, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM percuso"),
          QString(),
          QStringLiteral("WHERE idManifesto = :idManifesto"),
          QString(),
          QStringLiteral("ORDER BY idItem"),
          QString()}},
        {&TDM1::zqLacres, &TDM1::dsLacres, "zqLacres", "dsLacres", &TDM1::zqManifesto, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM lacres"),
          QString(),
          QStringLiteral("WHERE idManifesto = :idManifesto"),
          QString(),
          QStringLiteral("ORDER BY idLacre"),
          QString()}},
        {&TDM1::zqVeiculoTracao, &TDM1::dsVeiculoTracao, "zqVeiculoTracao", "dsVeiculoTracao", nullptr, UDatasetsDM1_VeiculoTracao,
         {QStringLiteral("SELECT v.*,"),
          QStringLiteral("  p.razaoSocial, c.cidade, c.uf"),
          QStringLiteral("FROM veiculos v"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = v.idPessoa LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
          QStringLiteral("WHERE v.tipo = \"T\""),
          QString(),
          QStringLiteral("ORDER BY v.idVeiculo"),
          QString()}},
        {&TDM1::zqMotorista, &TDM1::dsMotorista, "zqMotorista", "dsMotorista", &TDM1::zqManifesto, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT m.*,"),
          QStringLiteral("  p.razaoSocial, p.cpfCnpj"),
          QStringLiteral("FROM motorista m"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = m.idPessoa"),
          QStringLiteral("WHERE m.idManifesto = :idManifesto"),
          QString(),
          QStringLiteral("ORDER BY p.razaoSocial"),
          QString()}},
        {&TDM1::zqVeiculoReboque, &TDM1::dsVeiculoReboque, "zqVeiculoReboque", "dsVeiculoReboque", &TDM1::zqManifesto, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT v.*,"),
          QStringLiteral("  p.razaoSocial, p.cpfCnpj, p.rgIe, p.rntc, c.cidade, c.uf, c.uf AS ufPes"),
          QStringLiteral("FROM veiculos v"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = v.idPessoa LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
          QStringLiteral("WHERE v.tipo = \"R\" AND v.idManifesto = :idManifesto"),
          QString(),
          QStringLiteral("ORDER BY v.idVeiculo"),
          QString()}},
        {&TDM1::zqValesPed, &TDM1::dsValesPed, "zqValesPed", "dsValesPed", &TDM1::zqManifesto, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM vales_ped"),
          QString(),
          QStringLiteral("WHERE idManifesto = :idManifesto"),
          QString(),
          QStringLiteral("ORDER BY idValesPed"),
          QString()}},
        {&TDM1::zqCidadeDescarregamento, &TDM1::dsCidadeDescarregamento, "zqCidadeDescarregamento", "dsCidadeDescarregamento", &TDM1::zqManifesto, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT c.*,"),
          QStringLiteral("  ci.cidade, ci.uf"),
          QStringLiteral("FROM cidade_manifesto c"),
          QStringLiteral("LEFT JOIN cidades ci ON ci.codCidade = c.codCidade"),
          QStringLiteral("WHERE c.tipo = \"D\" AND c.idManifesto = :idManifesto"),
          QString(),
          QStringLiteral("ORDER BY c.idManifesto"),
          QString()}},
        {&TDM1::zqUnidTransp, &TDM1::dsUnidTransp, "zqUnidTransp", "dsUnidTransp", &TDM1::zqNFeMDF, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM unidades_transporte"),
          QString(),
          QStringLiteral("WHERE idNfeManifesto = :idNfeManifesto"),
          QString(),
          QStringLiteral("ORDER BY idUnidTransp"),
          QString()}},
        {&TDM1::zqLacresUnidTransp, &TDM1::dsLacresUnidTransp, "zqLacresUnidTransp", "dsLacresUnidTransp", &TDM1::zqUnidTransp, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM lacres"),
          QString(),
          QStringLiteral("WHERE idUnidTransp = :idUnidTransp"),
          QString(),
          QStringLiteral("ORDER BY idLacre"),
          QString()}},
        {&TDM1::zqProspeccao, &TDM1::dsProspeccao, "zqProspeccao", "dsProspeccao", nullptr, UDatasetsDM1_SemEventos,
         {QStringLiteral("SELECT pr.*,"),
          QStringLiteral("  p.razaoSocial AS nomeVendedor"),
          QStringLiteral("FROM prospeccao pr"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = pr.idVendedor"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY pr.idProspeccao"),
          QString()}},
        {&TDM1::zqProcessos, &TDM1::dsProcessos, "zqProcessos", "dsProcessos", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT pr.*,"),
          QStringLiteral("  cr.nomeExibicao AS nomeCriador, pp.nomeExibicao AS nomeProprietario, s.nome AS nomeSetor, p.razaoSocial AS nomeCliente, (SELECT MIN(h.dtHrRegistro) FROM processos_historico h WHERE h.idProcesso = pr.idProcesso AND h.status = 1) AS abertura, (SELECT MAX(h.dtHrRegistro) FROM processos_historico h WHERE h.idProcesso = pr.idProcesso AND h.status = 3) AS encerramento, (SELECT MAX(it.praso) FROM processos_itens it WHERE it.idProcesso = pr.idProcesso) AS prazo"),
          QStringLiteral("FROM processos pr"),
          QStringLiteral("LEFT JOIN acesso_operadores cr ON cr.idOperador = pr.idCriador LEFT JOIN acesso_operadores pp ON pp.idOperador = pr.idProprietario LEFT JOIN setores_por_operador so ON so.idOperador = pr.idProprietario LEFT JOIN setores s ON s.idSetor = so.idSetor LEFT JOIN pessoas p ON p.idPessoa = pr.idCliente"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY pr.idProcesso"),
          QString()}},
        {&TDM1::zqProcessosHistorico, &TDM1::dsProcessosHistorico, "zqProcessosHistorico", "dsProcessosHistorico", &TDM1::zqProcessos, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT h.*,"),
          QStringLiteral("  o.nomeExibicao, a.nome AS nomeArquivo"),
          QStringLiteral("FROM processos_historico h"),
          QStringLiteral("LEFT JOIN acesso_operadores o ON o.idOperador = h.idOperador LEFT JOIN arquivos a ON a.idProcessoHistorico = h.idProcessoHistorico"),
          QStringLiteral("WHERE idProcesso= :idProcesso"),
          QString(),
          QStringLiteral("ORDER BY h.dtHrRegistro desc"),
          QString()}},
        {&TDM1::zqProcessosBase, &TDM1::dsProcessosBase, "zqProcessosBase", "dsProcessosBase", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM processos_base"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idProcessoBase"),
          QString()}},
        {&TDM1::zqProcessosItens, &TDM1::dsProcessosItens, "zqProcessosItens", "dsProcessosItens", &TDM1::zqProcessos, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM processos_itens"),
          QString(),
          QStringLiteral("WHERE idProcesso= :idProcesso"),
          QString(),
          QStringLiteral("ORDER BY idITem"),
          QString()}},
        {&TDM1::zqArquivos, &TDM1::dsArquivos, "zqArquivos", "dsArquivos", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM arquivos"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idArquivo"),
          QString()}},
        {&TDM1::zqBancoHoras, &TDM1::dsBancoHoras, "zqBancoHoras", "dsBancoHoras", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT b.*,"),
          QStringLiteral("  p.razaoSocial AS nomeFuncionario, o.nomeExibicao"),
          QStringLiteral("FROM banco_horas b"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = b.idFuncionario LEFT JOIN acesso_operadores o ON o.idOperador = b.idOperador"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY b.dtLancamento, b.idBancoHora"),
          QString()}},
        {&TDM1::zqCentroCusto, &TDM1::dsCentroCusto, "zqCentroCusto", "dsCentroCusto", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM centro_custo"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idCentroCusto"),
          QString()}},
        {&TDM1::zqMalaDireta, &TDM1::dsMalaDireta, "zqMalaDireta", "dsMalaDireta", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM mala_direta"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idMalaDireta"),
          QString()}},
        {&TDM1::zqMaquinetaPOS, &TDM1::dsMaquinetaPOS, "zqMaquinetaPOS", "dsMaquinetaPOS", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM maquineta_pos"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idMaquinetaPOS"),
          QString()}},
        {&TDM1::zqTransferenciaLoja, &TDM1::dsTransferenciaLoja, "zqTransferenciaLoja", "dsTransferenciaLoja", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT m.*,"),
          QStringLiteral("  p.razaoSocial, n.descricao AS descNatOp, pa.pais, o.nomeExibicao"),
          QStringLiteral("FROM movimentacao m"),
          QStringLiteral("LEFT JOIN pessoas p ON p.idPessoa = m.idPessoa LEFT JOIN nat_op n ON n.idNatOp = m.idNatOp LEFT JOIN paises pa ON pa.codPais = m.codPais LEFT JOIN acesso_operadores o ON o.idOperador = m.idOperador"),
          QString(),
          QString(),
          QStringLiteral("ORDER BY m.idMovimentacao"),
          QString()}},
        {&TDM1::zqItensTransferenciaLoja, &TDM1::dsItensTransferenciaLoja, "zqItensTransferenciaLoja", "dsItensTransferenciaLoja", &TDM1::zqTransferenciaLoja, UDatasetsDM1_NovoId,
         UDatasetsDM1_ItensSQL()},
        {&TDM1::zqCategorias, &TDM1::dsCategorias, "zqCategorias", "dsCategorias", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM categorias"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idCategoria"),
          QString()}},
        {&TDM1::zqProdutosBarras, &TDM1::dsProdutosBarras, "zqProdutosBarras", "dsProdutosBarras", &TDM1::zqProdutos, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM produtos_barras"),
          QString(),
          QStringLiteral("WHERE idProduto = :idProduto"),
          QString(),
          QStringLiteral("ORDER BY idProdutoBarra"),
          QString()}},
        {&TDM1::zqMarcas, &TDM1::dsMarcas, "zqMarcas", "dsMarcas", nullptr, UDatasetsDM1_NovoId,
         {QStringLiteral("SELECT *"),
          QString(),
          QStringLiteral("FROM marcas"),
          QString(),
          QString(),
          QString(),
          QStringLiteral("ORDER BY idMarca"),
          QString()}},
        {&TDM1::zqNFeMDF, &TDM1::dsNFeMDF, "zqNFeMDF", "dsNFeMDF", &TDM1::zqCidadeDescarregamento, UDatasetsDM1_NovoId,
         // The grid shows the addressee after the key; the generated statements write only the
         // table's own columns (they read its catalogue), so the joined ones are never written.
         {QStringLiteral("SELECT n.idNfeManifesto, n.idCidadeManifesto, n.idMovimentacao, n.chaveNFe, m.nomePessoa,"),
          QStringLiteral("  n.totalNFe, n.pesoNFe, m.numNF, m.dtEmissao"),
          QStringLiteral("FROM nfe_manifesto n"),
          QStringLiteral("LEFT JOIN movimentacao m ON m.idMovimentacao = n.idMovimentacao"),
          QStringLiteral("WHERE n.idCidadeManifesto = :idCidadeManifesto"),
          QString(),
          QStringLiteral("ORDER BY n.idCidadeManifesto"),
          QString()}},
    };
    return list;
}

namespace {

QString UDatasetsDM1_Mapa(const QString &codigo, const QStringList &pares)
{
    for (int i = 0; i + 1 < pares.size(); i += 2) {
        if (pares[i] == codigo) {
            return pares[i + 1];
        }
    }
    return QString();
}

// A calculated field that keeps its value when the code is none of the listed ones.
void UDatasetsDM1_SetMapa(TDataSet &ds, const char *campo, const QString &codigo, const QStringList &pares)
{
    const QString texto = UDatasetsDM1_Mapa(codigo, pares);
    if (!texto.isEmpty()) {
        ds.FieldByName(QLatin1String(campo))->SetValue(texto);
    }
}

QString UDatasetsDM1_Text(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QLatin1String(campo))->AsString();
}

double UDatasetsDM1_Num(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QLatin1String(campo))->AsFloat();
}

Currency UDatasetsDM1_Cur(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QLatin1String(campo))->AsCurrency();
}

void UDatasetsDM1_Calc(TDataSet &ds, const QStringList &campos, std::function<void(TDataSet &)> calc)
{
    for (const QString &c : campos) {
        ds.AddField(c, TFieldKind::fkCalculated);
    }
    ds.OnCalcFields = std::move(calc);
}

void UDatasetsDM1_Pesos(TDataSet &d)
{
    const double qtde = UDatasetsDM1_Num(d, "qtde");
    d.FieldByName(QStringLiteral("pesoBrutoTotal"))->SetAsFloat(UDatasetsDM1_Num(d, "pesoBruto") * qtde);
    d.FieldByName(QStringLiteral("pesoLiquidoTotal"))->SetAsFloat(UDatasetsDM1_Num(d, "pesoLiquido") * qtde);
}

} // namespace

void TDM1::CriaDatasets()
{
    for (const TDatasetDM1 &def : DatasetsDM1()) {
        auto *ds = new TDataSet(ZConnection, this);
        ds->setObjectName(QLatin1String(def.Nome));
        ds->SetSQL(def.SQL);
        this->*def.zq = ds;
        // The dataset is its own data source: grids and details read it directly.
        this->*def.ds = ds;
        if (def.Eventos != UDatasetsDM1_SemEventos) {
            if (def.Eventos == UDatasetsDM1_VeiculoTracao) {
                ds->BeforePost = [this](TDataSet &d) { zqVeiculoTracaoBeforePost(d); };
            } else {
                ds->BeforePost = [this](TDataSet &d) { AssignNewIdBeforePost(d); };
            }
            ds->AfterPost = [this](TDataSet &d) { ResetPrimaryViolation(d); };
            ds->OnPostError = [this](TDataSet &d, QString &m, TDataAction &a) { PostError(d, m, a); };
        }
    }
    for (const TDatasetDM1 &def : DatasetsDM1()) {
        if (def.Mestre) {
            (this->*def.zq)->SetMasterSource(this->*def.Mestre);
        }
    }
    CalculaCampos();
}

void TDM1::CalculaCampos()
{
    UDatasetsDM1_Calc(*zqItens, {QStringLiteral("CodDescProd"), QStringLiteral("QtdeUn"), QStringLiteral("pesoBrutoTotal"),
                                 QStringLiteral("pesoLiquidoTotal")},
                      [](TDataSet &d) {
                          d.FieldByName(QStringLiteral("CodDescProd"))
                              ->SetValue(UDatasetsDM1_Text(d, "idProduto") + QLatin1Char(' ') +
                                         UDatasetsDM1_Text(d, "nome"));
                          d.FieldByName(QStringLiteral("QtdeUn"))
                              ->SetValue(UDatasetsDM1_Text(d, "qtde") + QLatin1Char(' ') + UDatasetsDM1_Text(d, "un"));
                          UDatasetsDM1_Pesos(d);
                      });
    UDatasetsDM1_Calc(*zqContas, {QStringLiteral("Parcelas")}, [](TDataSet &d) {
        d.FieldByName(QStringLiteral("Parcelas"))
            ->SetValue(UDatasetsDM1_Text(d, "parcela").rightJustified(3, QLatin1Char('0')) + QStringLiteral(" / ") +
                       UDatasetsDM1_Text(d, "qtdeParcelas").rightJustified(3, QLatin1Char('0')));
    });
    UDatasetsDM1_Calc(*zqItensCompras, {QStringLiteral("totalParcial")}, [](TDataSet &d) {
        d.FieldByName(QStringLiteral("totalParcial"))
            ->SetAsCurrency(UDatasetsDM1_Cur(d, "subTotal") + UDatasetsDM1_Cur(d, "valFrete"));
    });
    UDatasetsDM1_Calc(*zqItensVendas,
                      {QStringLiteral("vUnComissao3"), QStringLiteral("M2"), QStringLiteral("CodDescProd"),
                       QStringLiteral("pesoBrutoTotal"), QStringLiteral("pesoLiquidoTotal")},
                      [](TDataSet &d) {
                          d.FieldByName(QStringLiteral("vUnComissao3"))
                              ->SetAsCurrency(UDatasetsDM1_Cur(d, "valUn") + UDatasetsDM1_Cur(d, "vComissao3"));
                          d.FieldByName(QStringLiteral("M2"))
                              ->SetValue(UDatasetsDM1_Text(d, "qtdeM2") + QStringLiteral(" X ") +
                                         UDatasetsDM1_Text(d, "alturaM2") + QStringLiteral(" X ") +
                                         UDatasetsDM1_Text(d, "larguraM2"));
                          d.FieldByName(QStringLiteral("CodDescProd"))
                              ->SetValue(UDatasetsDM1_Text(d, "idProduto") + QLatin1Char('-') +
                                         UDatasetsDM1_Text(d, "nome"));
                          UDatasetsDM1_Pesos(d);
                      });
    UDatasetsDM1_Calc(*zqComposicao, {QStringLiteral("qtdeCalc"), QStringLiteral("subtotal")}, [](TDataSet &d) {
        d.FieldByName(QStringLiteral("qtdeCalc"))->SetAsFloat(UDatasetsDM1_Num(d, "qtde") - UDatasetsDM1_Num(d, "perda"));
        d.FieldByName(QStringLiteral("subtotal"))
            ->SetAsFloat(UDatasetsDM1_Num(d, "valCompra") * UDatasetsDM1_Num(d, "qtde"));
    });
    UDatasetsDM1_Calc(*zqVendas, {QStringLiteral("nomeStatus")}, [](TDataSet &d) {
        UDatasetsDM1_SetMapa(d, "nomeStatus", UDatasetsDM1_Text(d, "status").toUpper(),
                             {QStringLiteral("A"), QStringLiteral("Aberto"), QStringLiteral("R"),
                              QStringLiteral("Reservado"), QStringLiteral("C"), QStringLiteral("Cancelado"),
                              QStringLiteral("F"), QStringLiteral("Finalizado")});
    });
    UDatasetsDM1_Calc(*zqManifesto, {QStringLiteral("Status")}, [](TDataSet &d) {
        UDatasetsDM1_SetMapa(d, "Status", UDatasetsDM1_Text(d, "situacao").toUpper(),
                             {QStringLiteral("M"), QStringLiteral("Montando"), QStringLiteral("A"),
                              QStringLiteral("Emitido"), QStringLiteral("E"), QStringLiteral("Encerrado"),
                              QStringLiteral("C"), QStringLiteral("Cancelado")});
    });
    UDatasetsDM1_Calc(*zqNotasReferenciadas, {QStringLiteral("TipoDesc")}, [](TDataSet &d) {
        UDatasetsDM1_SetMapa(d, "TipoDesc", UDatasetsDM1_Text(d, "tipo").trimmed(),
                             {QStringLiteral("1"), QStringLiteral("NF-e"), QStringLiteral("2"),
                              QStringLiteral("NF (NF1, NFVC)"), QStringLiteral("3"), QStringLiteral("CF"),
                              QStringLiteral("4"), QStringLiteral("NFC-e"), QStringLiteral("5"), QStringLiteral("CF-e")});
    });
    UDatasetsDM1_Calc(*zqSolicitacao, {QStringLiteral("situacao")}, [](TDataSet &d) {
        const QString status = UDatasetsDM1_Text(d, "status");
        if (!status.isEmpty()) {
            UDatasetsDM1_SetMapa(d, "situacao", status.left(1),
                                 {QStringLiteral("0"), QStringLiteral("Montando"), QStringLiteral("1"),
                                  QStringLiteral("Aguardando"), QStringLiteral("2"), QStringLiteral("Negada"),
                                  QStringLiteral("3"), QStringLiteral("Autorizada"), QStringLiteral("4"),
                                  QStringLiteral("Cancelada")});
        }
    });
    UDatasetsDM1_Calc(*zqProcessosHistorico, {QStringLiteral("StatusDesc")}, [](TDataSet &d) {
        UDatasetsDM1_SetMapa(d, "StatusDesc", UDatasetsDM1_Text(d, "status").trimmed(),
                             {QStringLiteral("1"), QStringLiteral("Criação"), QStringLiteral("2"),
                              QStringLiteral("Visualização"), QStringLiteral("3"), QStringLiteral("Encerramento"),
                              QStringLiteral("4"), QStringLiteral("Atualização")});
    });
    UDatasetsDM1_Calc(*zqProcessosBase, {QStringLiteral("descProcesso")}, [](TDataSet &d) {
        d.FieldByName(QStringLiteral("descProcesso"))->SetValue(UDatasetsDM1_Text(d, "descricao").left(100));
    });
    UDatasetsDM1_Calc(*zqProspeccao,
                      {QStringLiteral("nomeReacao"), QStringLiteral("Situacap"), QStringLiteral("orcamento")},
                      [](TDataSet &d) {
                          bool ok = false;
                          const int reacao = UDatasetsDM1_Text(d, "reacao").trimmed().toInt(&ok);
                          UDatasetsDM1_SetMapa(d, "nomeReacao", QString::number(ok ? reacao : -1),
                                               {QStringLiteral("0"), QStringLiteral("Indiferente"),
                                                QStringLiteral("1"), QStringLiteral("Receptivo"), QStringLiteral("2"),
                                                QStringLiteral("Demonstrou Interesse"), QStringLiteral("3"),
                                                QStringLiteral("Outros")});
                          UDatasetsDM1_SetMapa(d, "Situacap", UDatasetsDM1_Text(d, "status").toUpper(),
                                               {QStringLiteral("A"), QStringLiteral("Aguardando"), QStringLiteral("N"),
                                                QStringLiteral("Negociando"), QStringLiteral("C"),
                                                QStringLiteral("Cancelada"), QStringLiteral("F"),
                                                QStringLiteral("Finalizada")});
                          d.FieldByName(QStringLiteral("orcamento"))
                              ->SetValue(UDatasetsDM1_Text(d, "solicitouOrcamento") == QLatin1String("S")
                                             ? QStringLiteral("Sim")
                                             : QStringLiteral("Não"));
                      });
    UDatasetsDM1_Calc(*zqUnidTransp, {QStringLiteral("Tipounid")}, [](TDataSet &d) {
        UDatasetsDM1_SetMapa(d, "Tipounid", UDatasetsDM1_Text(d, "tpUnidTransp").trimmed(),
                             {QStringLiteral("1"), QStringLiteral("Rodoviário Tração"), QStringLiteral("2"),
                              QStringLiteral("Rodoviário Reboque")});
    });
    UDatasetsDM1_Calc(*zqVeiculoReboque,
                      {QStringLiteral("TipoCarroceria"), QStringLiteral("Propriedade"),
                       QStringLiteral("TipoProprietario")},
                      [](TDataSet &d) {
                          UDatasetsDM1_SetMapa(d, "TipoCarroceria", UDatasetsDM1_Text(d, "tpCar").trimmed(),
                                               {QStringLiteral("0"), QStringLiteral("Não Aplicável"),
                                                QStringLiteral("1"), QStringLiteral("Aberta"), QStringLiteral("2"),
                                                QStringLiteral("Fechada/Baú"), QStringLiteral("3"),
                                                QStringLiteral("Granelera"), QStringLiteral("4"),
                                                QStringLiteral("Porta Container"), QStringLiteral("5"),
                                                QStringLiteral("Sider")});
                          if (d.FieldByName(QStringLiteral("idPessoa"))->AsInteger() != 0) {
                              d.FieldByName(QStringLiteral("Propriedade"))->SetValue(QStringLiteral("Terceiros"));
                              UDatasetsDM1_SetMapa(d, "TipoProprietario", UDatasetsDM1_Text(d, "tipoProp").trimmed(),
                                                   {QStringLiteral("0"), QStringLiteral("TAC – Agregado"),
                                                    QStringLiteral("1"), QStringLiteral("TAC Independente"),
                                                    QStringLiteral("2"), QStringLiteral("Outros")});
                          } else {
                              d.FieldByName(QStringLiteral("Propriedade"))->SetValue(QStringLiteral("Próprio"));
                              d.FieldByName(QStringLiteral("TipoProprietario"))->SetValue(QString());
                          }
                      });
}
