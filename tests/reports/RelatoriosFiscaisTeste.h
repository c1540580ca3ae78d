// The tax, movement and product reports' fixture, on top of the management reports' suite, in
// March 2025 (far from the suite's movements around today): an emitted entry and two emitted
// exits with a cancelled line and one product on two lines of one note, an exit of April, a
// movement being built, two suppliers of one product, a composed product and one without
// components, authorised and unauthorised consumption requests of operators in sectors, and a
// vehicle's expense accounts with odometer readings, one of them lower than the one before.
#pragma once

#include "ImpressaoQt.h"
#include "RelatoriosTelaTeste.h"

#include "shell/UVariaveisGlobais.h"
#include <QFile>

namespace RelatoriosTeste {

// Supplies the report tests with a fixed set of rows and a fixture that prints through the report
// windows. Fiscal inserts these statements once per suite, after the rows of Base, and runs each
// test with Empresa.CRT set to 3. Imprimir clicks a window's print button and returns the text of
// the resulting PDF, in which LinhaS finds a line and Linhas counts them. Many rows sit just
// outside a period or in another status, so a filter that lets them in changes a total visibly.
const char *const DadosFiscais[] = {
    "INSERT INTO cfops (codCfop, descricao, estoque, idNatOp) VALUES ('1102', 'COMPRA', 0, NULL), "
    "('5405', 'VENDA ST', 0, NULL)",
    "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, tpRestaurante) VALUES "
    "(13, 'PET K', 'P', '00', 'N', 'N'), (14, 'PRODUCAO K', 'P', '00', 'N', 'N')",
    "INSERT INTO pessoas (idPessoa, razaoSocial, tpFornecedor, tpCliente, tel) VALUES "
    "(501, 'FORNECEDOR ALFA', 'S', 'N', '1111-1111'), (502, 'FORNECEDOR BETA', 'S', 'N', '2222-2222'), "
    "(503, 'CLIENTE GAMA', 'N', 'S', '')",
    "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, ncm, cstICMS, pICMS, cstPIS, "
    "pPIS, cstCOFINS, pCOFINS, valCompra, valVenda, valAquisicao, EstoqueMin, referencia) VALUES "
    "(401, 13, 'RACAO K', 'KG', 'A', 'T', '23091000', '000', 18, '01', 1.65, '01', 7.6, 10, 20, 11, 100, 'R1'), "
    "(402, 13, 'COLEIRA K', 'UN', 'A', 'T', '42010000', '060', 0, '04', 0, '04', 0, 5, 12, 6, 50, 'C1'), "
    "(403, 14, 'PETISCO K', 'UN', 'A', 'P', '', '000', 18, '01', 1.65, '01', 7.6, 0, 30, 0, 0, 'P1'), "
    "(404, 14, 'KIT VAZIO K', 'UN', 'A', 'P', '', '000', 18, '01', 1.65, '01', 7.6, 0, 9, 0, 0, 'K1'), "
    "(405, 13, 'INATIVO K', 'UN', 'I', 'T', '23091000', '000', 18, '01', 1.65, '01', 7.6, 1, 2, 1, 20, 'I1'), "
    "(406, 13, 'SEM ESTOQUE K', 'UN', 'A', 'T', '23091000', '000', 18, '01', 1.65, '01', 7.6, 1, 2, 1, 10, 'S1')",
    "INSERT INTO fornecedor_produtos (idPessoa, idProduto, codFornecedor) VALUES (501, 401, 'A1'), (502, 401, 'B1'), "
    "(501, 402, 'A2')",
    "INSERT INTO composicao (idComposto, idComponente, qtde) VALUES (403, 401, 2), (403, 402, 0.5)",
    "INSERT INTO precos (idTabelaPreco, idProduto, valVenda, qtde) VALUES (1, 401, 18.5, 0)",
    "INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('K1', 'DINHEIRO K', 1), ('K2', 'CARTAO K', 3)",
    "INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, especie, serie, numNF, idPessoa, nomePessoa, "
    "dtMovimentacao, hrMovimentacao, hrEmissao, dtEmissao, totalBruto, bcICMS, valICMS, valOutrasDespesas, "
    "valDesconto, totalLiquido) VALUES "
    "(101, 'E', 'E', 'NFe', '', '1', 1001, 501, 'FORNECEDOR ALFA', '2025-03-05', '08:00:00', NULL, '2025-03-05', "
    "120, 118, 21.24, 0, 0, 125), "
    "(102, 'E', 'S', 'NFe', '', '1', 2001, 503, 'CLIENTE GAMA', '2025-03-10', NULL, NULL, '2025-03-10', "
    "94, 82, 14.76, 0, 0, 96), "
    "(103, 'E', 'S', 'NFCe', '', '2', 2002, NULL, '', '2025-03-31', '23:30:00', NULL, '2025-03-31', "
    "40, 40, 7.2, 1.5, 0, 41.5), "
    "(104, 'E', 'S', 'NFe', '', '1', 2003, 503, 'CLIENTE GAMA', '2025-04-01', '10:00:00', NULL, '2025-04-01', "
    "100, 100, 18, 0, 0, 100), "
    "(105, 'M', 'S', 'NFe', '', '1', 2004, 503, 'CLIENTE GAMA', '2025-03-15', '10:00:00', NULL, '2025-03-15', "
    "70, 70, 12.6, 0, 0, 70), "
    "(107, 'E', 'E', 'AJU', '', '', 0, NULL, '', '2025-03-07', '10:00:00', NULL, '2025-03-07', 5, 0, 0, 0, 0, 5)",
    "INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, valFrete, valSeguro, "
    "valOutrasDespesas, valDesconto, bcICMS, vICMS, idEstoque, codCfop, cstICMS, cstPIS, cancelado) VALUES "
    "(101, 1, 401, 10, 10, 98, 5, 0, 0, 0, 98, 17.64, 1, '1102', '000', '50', 'N'), "
    "(101, 2, 402, 4, 5, 20, 0, 0, 0, 0, 20, 3.6, 1, '1102', '060', '50', 'N'), "
    "(102, 1, 401, 3, 20, 60, 0, 2, 0, 0, 60, 10.8, 1, '5102', '000', '01', 'N'), "
    "(102, 2, 401, 1, 22, 22, 0, 0, 0, 0, 22, 3.96, 1, '5102', '000', '01', 'N'), "
    "(102, 3, 402, 2, 12, 24, 0, 0, 0, 0, 24, 4.32, 1, '5405', '060', '04', 'S'), "
    "(102, 4, 402, 1, 12, 12, 0, 0, 0, 0, 12, 2.16, 1, '5405', '060', '04', 'N'), "
    "(103, 1, 401, 2, 20, 40, 0, 0, 1.5, 0, 40, 7.2, 1, '5102', '000', '01', 'N'), "
    "(104, 1, 401, 5, 20, 100, 0, 0, 0, 0, 100, 18, 1, '5949', '000', '01', 'N'), "
    "(105, 1, 401, 7, 10, 70, 0, 0, 0, 0, 70, 12.6, 1, '5102', '000', '01', 'N'), "
    "(107, 1, 405, 5, 1, 5, 0, 0, 0, 0, 0, 0, 1, NULL, NULL, NULL, 'N')",
    // The stored balances the stock reports read, whatever the triggers made of the movements.
    "INSERT INTO produtos_estoque (idProduto, estoque) VALUES (401, 30), (402, 10), (405, 0) "
    "ON DUPLICATE KEY UPDATE estoque = VALUES(estoque)",
    "DELETE FROM produtos_estoque WHERE idProduto IN (403, 404, 406)",
    "INSERT INTO setores (idSetor, nome) VALUES (21, 'MANUTENCAO K'), (22, 'LIMPEZA K')",
    "INSERT INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES (31, 'OP UM', 'opum'), "
    "(32, 'OP DOIS', 'opdois')",
    "INSERT INTO setores_por_operador (idOperador, idSetor) VALUES (31, 21), (32, 21), (32, 22)",
    "INSERT INTO solicitacao (idSolicitacao, status, dtResposta, idSolicitante, nomeSolicitante) VALUES "
    "(601, '3', '2025-03-12', 31, 'OP UM'), (602, '3', '2025-03-20', 31, 'OP UM'), "
    "(603, '1', '2025-03-13', 31, 'OP UM'), (604, '3', '2025-03-14', 32, 'OP DOIS'), "
    "(605, '3', '2025-04-02', 31, 'OP UM')",
    "INSERT INTO solicitacao_itens (idSolicitacao, idItem, idProduto, qtde, cancelado) VALUES "
    "(601, 1, 401, 2, 'N'), (601, 2, 402, 1, 'S'), (602, 1, 401, 3, 'N'), (603, 1, 402, 9, 'N'), "
    "(604, 1, 402, 4, 'N'), (605, 1, 401, 100, 'N')",
    "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
    "('9', 'VEICULOS K', 'S', 'D'), ('9.01', 'VEICULO ABC', 'L', 'D'), ('9.01.01', 'COMBUSTIVEL ABC', 'L', 'D'), "
    "('9.02', 'VEICULO XYZ', 'L', 'D')",
    "INSERT INTO contas (idConta, tpOrigem, idOrigem, tipo, status, idCaixa, parcela, qtdeParcelas, dtLancamento, "
    "dtVencimento, valor, dtBaixa, valBaixa, codTipoPg, codContasCaixa) VALUES "
    "(701, 'MOV', 102, 'C', 'A', 1, 1, 2, '2025-03-10', '2025-04-10', 48, NULL, 0, 'K1', '9.02'), "
    "(702, 'MOV', 102, 'C', 'P', 1, 2, 2, '2025-03-10', '2025-05-10', 48, '2025-03-10 12:00:00', 48, 'K2', '9.02'), "
    "(703, 'MOV', 101, 'D', 'A', 1, 1, 1, '2025-03-05', '2025-04-05', 125, NULL, 0, 'K1', '9.02')",
    "INSERT INTO livro_caixa (idLivroCaixa, dtLancamento, dtCadastro, tipo, valor, historico, codContasCaixa, "
    "caixa, idCaixa, codTipoPg, leitura) VALUES "
    "(801, '2025-03-03 10:00:00', NOW(), 'D', 150, 'ABASTECIMENTO', '9.01', 1, 1, 'K1', 1000.5), "
    "(802, '2025-03-10 09:00:00', NOW(), 'D', 80.25, 'TROCA DE OLEO', '9.01.01', 1, 1, 'K1', 1200), "
    "(803, '2025-03-20 09:00:00', NOW(), 'D', 20, 'LAVAGEM', '9.01', 1, 1, 'K1', 1150), "
    "(804, '2025-04-05 09:00:00', NOW(), 'D', 999, 'FORA DO PERIODO', '9.01', 1, 1, 'K1', 2000), "
    "(805, '2025-03-08 09:00:00', NOW(), 'D', 40, 'PEDAGIO', '9.02', 1, 1, 'K1', 500)",
};

// The amounts are chosen so that a wrong filter shows. In movement 102 the lines not cancelled add
// up to 60 + 22 + 12 = 94, its gross total; counting the cancelled line of 24 would give 118. Its
// ICMS base of 82 is 60 + 22, with 10.80 + 3.96 = 14.76 of tax. Movement 103 falls at 23:30 on 31
// March, so a period whose end stops at midnight of that day would lose it.
class Fiscal : public Tela
{
protected:
    // Runs once per suite, so the tests share these rows and a change made by one stays for those
    // after it unless it is undone. In March, operator 31 has 2 + 3 = 5 of product 401 in requests
    // of status 3; the 100 of request 605 belong to April. Operator 32 is in sectors 21 and 22, so
    // a join by sector meets request 604 twice.
    static void SetUpTestSuite()
    {
        // Base goes first because these rows are added on top of what it prepares.
        Base::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        // The order of the array matters: products come before the compositions, prices and items
        // that name them, and the balances come after the movements so that they overwrite what
        // triggers made of those. Product 401 then holds 30 against a minimum of 100, so 70 are
        // missing, and 402 holds 10 against 50. Products 403, 404 and 406 end with no balance row
        // at all, which differs from 405, whose balance is zero.
        for (const char *sql : DadosFiscais) {
            // The expense rows also rely on the account codes: 9.01.01 lies under 9.01, and
            // together they spend 150 + 80.25 + 20 = 250.25 in March. The 40 of 9.02 and the 999
            // of April must stay out of that sum. The readings there run 1000.5, 1200 and 1150, so
            // the last step is negative.
            Segunda(QString::fromUtf8(sql));
        }
    }
    void SetUp() override
    {
        Tela::SetUp();
        // Saved after Tela::SetUp, so the value put back later is the one that setup left.
        crt = Empresa.CRT;
        Empresa.CRT = 3;
    }
    void TearDown() override
    {
        // Empresa is global and outlives the fixture; without this the forced value would reach
        // later tests. It is undone before Tela::TearDown, the reverse of SetUp.
        Empresa.CRT = crt;
        Tela::TearDown();
    }

    // Prints through the window's button; the PDF's text, or empty when nothing was previewed.
    // KELMORA_TEXTO_RELATORIOS names a file that collects the texts, for reading them by hand.
    template <class T> QString Imprimir(T &rpt)
    {
        // Emptied first, so that a click that previews nothing can't return the text of the report
        // printed before it.
        pdf.clear();
        // The text is read on the next line, so the preview has to fill pdf before click()
        // returns.
        rpt.BtnPrint->click();
        const QString texto = pdf.isEmpty() ? QString() : Texto(pdf);
        const QString copia = qEnvironmentVariable("KELMORA_TEXTO_RELATORIOS");
        if (!copia.isEmpty()) {
            QFile f(copia);
            // Appending keeps the texts of earlier prints and earlier runs, parted by the line of
            // equal signs. If the file can't be opened the copy is skipped and the test goes on.
            if (f.open(QIODevice::Append)) {
                f.write(texto.toUtf8() + "\n=====\n");
            }
        }
        return texto;
    }

    // The first line holding `contem` once its spaces are collapsed, collapsed.
    static QString LinhaS(const QString &texto, const QString &contem)
    {
        // Only the line is collapsed, not the text sought, so `contem` must have single blanks
        // between its words. An empty result means no line matched.
        for (const QString &l : texto.split(QLatin1Char('\n'))) {
            if (l.simplified().contains(contem)) {
                return l.simplified();
            }
        }
        return QString();
    }
    // How many lines hold `contem` once their spaces are collapsed.
    static int Linhas(const QString &texto, const QString &contem)
    {
        int n = 0;
        for (const QString &l : texto.split(QLatin1Char('\n'))) {
            // Counts lines, not occurrences: a line that holds the text twice adds one.
            n += l.simplified().contains(contem) ? 1 : 0;
        }
        return n;
    }

    // Holds the Empresa.CRT found by SetUp until TearDown restores it.
    int crt = 0;
};

} // namespace RelatoriosTeste
