// Generated data of a grown shop for the benchmarks of the lists a shop opens all day, at two
// sizes in one run: 1x (30,000 products and 10,000 persons; KELMORA_BENCH_PRODUTOS sets another
// count of products, the persons a third of it) and ten times that, so that each benchmark prints
// how its time grows with the shop.
#pragma once

#include "core/UConexao.h"

#include "BenchSupport.h"
#include <QString>

#include <algorithm>
#include <cstdio>

namespace LojaCrescida {

// The products of 1x.
inline int Produtos()
{
    bool ok = false;
    const int n = BenchSupport::Env("KELMORA_BENCH_PRODUTOS").toInt(&ok);
    return ok && n > 0 ? n : 30000;
}

inline int Pessoas()
{
    return std::max(1, Produtos() / 3);
}

// The two sizes, by the factor over 1x.
constexpr int Fatores[2] = {1, 10};

// Groups, brands and `n` products: every 17th inactive, every 50th made by the system; the insert
// trigger adds their stock rows, which get a quantity.
inline bool GerarProdutos(TConexao &c, int n)
{
    using BenchSupport::Exec;
    return Exec(c, QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                                  "(2, 'RACOES', 'P', '00'), (3, 'ACESSORIOS', 'P', '00'), (4, 'HIGIENE', 'P', "
                                  "'00'), (5, 'BANHO E TOSA', 'S', '09')")) &&
           Exec(c, QStringLiteral("INSERT INTO marcas (idMarca, descricao) VALUES (1, 'PURINA'), (2, 'PEDIGREE'), "
                                  "(3, 'WHISKAS'), (4, 'GOLDEN'), (5, 'PREMIER')")) &&
           Exec(c, QStringLiteral(
                       "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, status, automatico, nome, "
                       "descricao, referencia, un, codBarras, localizacao, ncm, valVenda, valAquisicao, custo, "
                       "EstoqueMin) "
                       "SELECT seq, 1 + seq % 5, 1 + seq % 5, IF(seq % 17 = 0, 'I', 'A'), IF(seq % 50 = 0, 'S', "
                       "'N'), CONCAT(ELT(1 + seq % 8, 'RACAO', 'COLEIRA', 'SHAMPOO', 'AREIA', 'PETISCO', "
                       "'BRINQUEDO', 'VERMIFUGO', 'ANTIPULGAS'), ' ', ELT(1 + (seq DIV 8) % 5, 'GATO', 'CAO', "
                       "'PASSARO', 'PEIXE', 'ROEDOR'), ' ', 1 + seq % 20, 'KG'), REPEAT('descricao longa ', 12), "
                       "CONCAT('REF-', LPAD(seq * 7 % 1000003, 7, '0')), 'UN', CONCAT('789', LPAD(seq, 10, "
                       "'0')), CONCAT('P', seq % 40), '23091000', 10 + seq % 300, 5 + seq % 150, 6 + seq % 160, "
                       "seq % 7 FROM seq_1_to_%1")
                       .arg(n)) &&
           Exec(c, QStringLiteral("UPDATE produtos_estoque SET estoque = idProduto % 50"));
}

// `n` persons (customers, some suppliers), their names spread over the alphabet.
inline bool GerarPessoas(TConexao &c, int n)
{
    using BenchSupport::Exec;
    return Exec(
        c, QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, nomeFantasia, tpCliente, tpFornecedor, cpfCnpj, "
                          "tel, cel, email, logradouro, numero, bairro, cep, status) "
                          "SELECT seq, CONCAT(ELT(1 + seq % 12, 'ANA', 'BRUNO', 'CARLA', 'DANIEL', 'EDUARDA', "
                          "'FABIO', 'GABRIELA', 'HUGO', 'ISABEL', 'JOAO', 'LUCAS', 'MARIA'), ' ', ELT(1 + (seq DIV "
                          "12) % 10, 'SILVA', 'SANTOS', 'OLIVEIRA', 'SOUZA', 'RODRIGUES', 'FERREIRA', 'ALVES', "
                          "'PEREIRA', 'LIMA', 'GOMES'), ' ', seq * 7919 % 100003), CONCAT('PET ', seq), 'S', "
                          "IF(seq % 20 = 0, 'S', 'N'), LPAD(seq, 11, '0'), '1133334444', '11999998888', "
                          "CONCAT('cliente', seq, '@exemplo.com.br'), 'RUA DAS FLORES', seq % 900, 'CENTRO', "
                          "'01001000', 'A' FROM seq_1_to_%1")
               .arg(n));
}

} // namespace LojaCrescida
