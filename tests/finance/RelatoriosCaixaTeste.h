// The data the cash reports' tests share (engine and screens): a chart whose codes share leading
// digits with a bank account and entries of both directions, and the sales of a month with their
// accounts by payment type; every figure of the tests is worked out from them.
#pragma once

#include "FinanceiroTeste.h"

namespace FinanceiroTeste {

template <class Base> class SementeRelatoriosCaixa : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped()) {
            return;
        }
        for (const char *t : {"itens_vendas", "servicos", "movimentacao", "vendas", "contas_caixa"}) {
            Base::Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Base::Exec(QStringLiteral(
            "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, tpTransferencia) VALUES "
            "('1', 'RECEITAS', 'S', 'C', 0), ('1.01', 'VENDAS', 'S', 'C', 0), ('1.01.001', 'BALCAO', 'L', 'C', 0), "
            "('10', 'OUTRAS', 'S', 'C', 0), ('10.01', 'JUROS', 'L', 'C', 0), ('2', 'DESPESAS', 'S', 'D', 0), "
            "('2.01', 'FORNECEDORES', 'L', 'D', 0), ('2.02', 'ALUGUEL', 'L', 'D', 0), ('9', 'BANCO', 'B', 'C', 0)"));
        Livro("1.01", "C", "100", "2026-03-05 10:00:00", "VENDA A");
        Livro("1.01", "D", "7", "2026-03-02 09:00:00", "ESTORNO");
        Livro("1.01", "C", "1000", "2026-04-01 00:00:00", "FORA");
        Livro("1.01.001", "C", "40", "2026-03-31 23:59:59", "BALCAO");
        Livro("10.01", "C", "5", "2026-03-10 10:00:00", "JUROS");
        Livro("2.01", "D", "60", "2026-03-01 00:00:00", "FORNECEDOR");
        Livro("9", "C", "11", "2026-03-01 00:00:00", "BANCO");
        SemearValoresTipoPg();
    }
    static void Livro(const char *conta, const char *tipo, const char *valor, const char *quando, const char *hist)
    {
        Base::Exec(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, "
                                  "codContasCaixa, caixa, idCaixa, codTipoPg, leitura) VALUES ('%1', NOW(), '%2', "
                                  "%3, '%4', '%5', 1, 1, '01', 0)")
                       .arg(QLatin1String(quando), QLatin1String(tipo), QLatin1String(valor), QLatin1String(hist),
                            QLatin1String(conta)));
    }
    static void Venda(int id, const char *status, const char *total, const char *entrada, const char *parcela)
    {
        Base::Exec(QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, vTotal, vEntrada, vParcela) "
                            "VALUES (%1, '%2', '2026-03-10', '14:00:00', %3, %4, %5)")
                 .arg(id)
                 .arg(QLatin1String(status), QLatin1String(total), QLatin1String(entrada), QLatin1String(parcela)));
    }
    static void Conta(const char *origem, int idOrigem, const char *tipoPg, int parcela, const char *valor,
                      const char *status, const char *vencimento, const char *historico)
    {
        Base::Exec(QStringLiteral("INSERT INTO contas (tpOrigem, idOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, "
                            "historico, codContasCaixa, dtLancamento, dtVencimento, dtBaixa, valor, valBaixa, "
                            "codTipoPg, idCaixa) VALUES ('%1', %2, 'C', '%3', 20, %4, 3, '%5', '1.01.001', "
                            "'2026-03-10 14:00:00', '%6', %7, %8, %9, '%10', 1)")
                 .arg(QLatin1String(origem))
                 .arg(idOrigem)
                 .arg(QLatin1String(status))
                 .arg(parcela)
                 .arg(QLatin1String(historico), QLatin1String(vencimento),
                      QLatin1String(*status == 'P' ? "'2026-03-10 14:00:00'" : "NULL"), QLatin1String(valor),
                      QLatin1String(*status == 'P' ? valor : "0"), QLatin1String(tipoPg)));
    }
    static void SemearValoresTipoPg()
    {
        Base::Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('03', 'CARTAO', 3)"));
        // A cash sale, paid; a remainder of it open.
        Venda(1, "F", "50", "0", "0");
        Base::Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, idVenda, stMov, dtMovimentacao, dtEmissao) "
                                  "SELECT seq, seq, IF(seq = 3, 'C', 'E'), '2026-03-10', '2026-03-10' FROM seq_1_to_6 "
                                  "WHERE seq IN (1, 2, 3, 6)"));
        Conta("MOV", 1, "01", 1, "50", "P", "2026-03-10", "VENDA 1");
        Conta("MOV", 1, "01", 2, "5", "A", "2026-03-20", "RST:1 VENDA 1");
        // A down payment paid and two instalments, one due after the range.
        Venda(2, "F", "100", "30", "70");
        Conta("MOV", 2, "01", 1, "30", "P", "2026-03-10", "ENTRADA");
        Conta("MOV", 2, "02", 2, "35", "A", "2026-03-25", "PARCELA 2");
        Conta("MOV", 2, "02", 3, "35", "A", "2026-04-25", "PARCELA 3");
        // A cancelled movement.
        Venda(3, "F", "20", "0", "0");
        Conta("MOV", 3, "01", 1, "20", "A", "2026-04-10", "CANCELADA");
        // Through service documents: one kept, one cancelled.
        Venda(4, "F", "15", "0", "0");
        Venda(5, "F", "9", "0", "0");
        Base::Exec(QStringLiteral("INSERT INTO servicos (idServico, idVenda, statusRps) VALUES (1, 4, 'R'), (2, 5, 'C')"));
        Conta("SER", 1, "02", 1, "15", "A", "2026-03-15", "SERVICO");
        Conta("SER", 2, "02", 1, "9", "C", "2026-03-15", "SERVICO CANCELADO");
        // An unfinished sale.
        Venda(6, "A", "999", "0", "0");
        Conta("MOV", 6, "01", 1, "999", "C", "2026-03-15", "ABERTA");
        Base::Con()->Commit();
    }
};

} // namespace FinanceiroTeste
