// The session report on the real schema: the whole text at 48 and 70 columns for one session
// closed by another operator (sales, a refund, a credit settlement, a supply and a withdrawal
// between registers, a long expense, count differences with and without reason, a cancelled
// sale, two sellers), the header of an open session and of one closed by its opening operator,
// the destination register's side of a transfer, and the closing receipt's styles.
#include "CaixaTeste.h"
#include "MiniImpressoraGravadora.h"
#include "core/TextHelpers.h"

namespace Teste_UControleCaixaRelatorio {

using namespace CaixaTeste;

namespace {

const QString DespesaLonga = QStringLiteral("Conserto da porta de vidro da loja e troca da fechadura principal do "
                                            "deposito dos fundos");

class UControleCaixaRelatorioTest : public Fixture
{
protected:
    // Register 1 from 08:00 to 18:00, opened by maria (1) and closed by joao (2) when `outro`.
    int Sessao1(bool fechada = true, bool outro = true)
    {
        const int id = fechada ? Sessao(1, 1, Dia(8), Dia(18), outro ? 2 : 1) : Sessao(1, 1, Dia(8));
        Sessao(2, 3, Dia(7));
        Sessao(3, 3, Dia(7));
        Venda(1, Dia(9), "150.00", "01", QStringLiteral("A"), QStringLiteral("NFCe"), QStringLiteral("F"), 10);
        Venda(1, Dia(9, 30), "80.00", "03", QStringLiteral("A"), QStringLiteral("NFCe"), QStringLiteral("F"), 11);
        Venda(1, Dia(9, 40), "1234.56", "01", QStringLiteral("A"), QStringLiteral("NFe"), QStringLiteral("F"), 10);
        Venda(1, Dia(10), "25.00", "01", QStringLiteral("C"));
        Venda(1, Dia(10), "99.00", "01", QStringLiteral("A"), QStringLiteral("NFCe"), QStringLiteral("C"));
        Venda(1, Dia(10), "98.00", "01", QStringLiteral("A"), QStringLiteral("NFCe"), QStringLiteral("F"), 0,
              QStringLiteral("RST:12"));
        Venda(1, Dia(19), "97.00", "01");
        Lanca(1, Dia(9), "C", "150.00", "01", "VEN", QStringLiteral("Venda 1"));
        Lanca(1, Dia(9, 30), "C", "80.00", "03", "VEN", QStringLiteral("Venda 2"));
        Lanca(1, Dia(9, 40), "C", "1234.56", "01", "VEN", QStringLiteral("Venda 3"));
        Lanca(1, Dia(10, 15), "D", "10.00", "01", "EST", QStringLiteral("Estorno da venda 1"));
        Lanca(1, Dia(11), "C", "30.00", "02", "VEN", QStringLiteral("Baixa [PgCred]"));
        Lanca(1, Dia(11), "C", "60.00", "01", "VEN", QStringLiteral("Pagamento C/Saldo"));
        // A supply from register 3 and a withdrawal to register 2.
        Lanca(3, Dia(11, 30), "D", "50.00", "01", "SAN", QStringLiteral("Sangria do caixa - Destino [1]"), 0, 3);
        Lanca(1, Dia(11, 30), "C", "50.00", "01", "SUP", QStringLiteral("Suprimento do caixa - Origem [3]"), 0, 3);
        Lanca(1, Dia(12), "D", "100.00", "01", "SAN", QStringLiteral("Sangria do caixa - Destino [2]"));
        Lanca(2, Dia(12), "C", "100.00", "01", "SUP", QStringLiteral("Suprimento do caixa - Origem [1]"));
        Lanca(1, Dia(13, 5, 7), "D", "45.90", "01", "DESP", DespesaLonga, 0, 3);
        Lanca(1, Dia(17, 59), "D", "4.10", "01", "BS", QStringLiteral("Batimento Caixa: FALTOU TROCO NA GAVETA"), 0, 2);
        Lanca(1, Dia(17, 59), "C", "2.00", "03", "BE", QStringLiteral("Batimento Caixa: "), 0, 2);
        Lanca(1, Dia(18, 30), "C", "500.00", "01", "VEN", QStringLiteral("Depois do fechamento"));
        Con()->Commit();
        agora = Dia(12, 30);
        return id;
    }
};

QString Linhas(const QStringList &l)
{
    return QLatin1Char('\n') + l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TEST_F(UControleCaixaRelatorioTest, Fechado48Colunas)
{
    const int id = Sessao1();
    const QStringList l = cc->ImprimirCaixa(id, TSistemaOrigem::soTodos, TControleCaixa::TTipoImpressao::tiMiniImpressora);
    for (const QString &s : l) {
        EXPECT_LE(s.size(), 48) << s.toStdString();
    }
    EXPECT_EQ(Linhas(l), QStringLiteral(R"(
################################################
             MOVIMENTAÇÃO DO CAIXA
################################################
Caixa: 1 - CAIXA BALCAO
Data Abertura:   10/03/2026 08:00:00
Data Fechamento: 10/03/2026 18:00:00
Operador Abertura:   1 - maria
Operador Fechamento: 2 - joao

Vendas.:

01 DINHEIRO                             1.384,56
02 CHEQUE                                   0,00
03 CARTAO                                  80,00
------------------------------------------------
                     Total vendas:   R$ 1.464,56

Recebimentos.:

FORMA RECEBIMENTO        V. RECEBIDO    V. CAIXA
01 DINHEIRO                 1.434,56    1.430,46
  Diferença -4,10
  Batimento Caixa: FALTOU TROCO NA GAVETA
02 CHEQUE                       0,00        0,00
03 CARTAO                      80,00       82,00
  Diferença 2,00
------------------------------------------------
               Total recebimentos:   R$ 1.512,46

           Total baixa de crédito:      R$ 30,00

                  SUPRIMENTOS
================================================
Ana           10/03/2026 11:30:00       R$ 50,00
                Total suprimentos:      R$ 50,00

                    SANGRIAS
================================================
Maria Souza   10/03/2026 12:00:00      R$ 100,00
                   Total sangrias:     R$ 100,00

                    DESPESAS
================================================
Ana           10/03/2026 13:05:07       R$ 45,90
  Conserto da porta de vidro da loja e troca da 
  fechadura principal do deposito dos fundos
                   Total despesas:      R$ 45,90

Cancelados(Meramente informativo):      R$ 25,00

                      Total Geral:   R$ 1.416,56
 
               www.kelmora.com.br
)"));
}

TEST_F(UControleCaixaRelatorioTest, Fechado70Colunas)
{
    const int id = Sessao1();
    const QStringList l = cc->ImprimirCaixa(id, TSistemaOrigem::soTodos, TControleCaixa::TTipoImpressao::tiA4);
    EXPECT_EQ(Linhas(l), QStringLiteral(R"(
######################################################################
                        MOVIMENTAÇÃO DO CAIXA
######################################################################
Caixa: 1 - CAIXA BALCAO
Data Abertura:   10/03/2026 08:00:00
Data Fechamento: 10/03/2026 18:00:00
Operador Abertura:   1 - maria
Operador Fechamento: 2 - joao

Vendas.:

01 DINHEIRO                                                   1.384,56
02 CHEQUE                                                         0,00
03 CARTAO                                                        80,00
----------------------------------------------------------------------
                                           Total vendas:   R$ 1.464,56

Recebimentos.:

FORMA RECEBIMENTO                   V. RECEBIDO               V. CAIXA
01 DINHEIRO                            1.434,56               1.430,46
  Diferença -4,10
  Batimento Caixa: FALTOU TROCO NA GAVETA
02 CHEQUE                                  0,00                   0,00
03 CARTAO                                 80,00                  82,00
  Diferença 2,00
----------------------------------------------------------------------
                                     Total recebimentos:   R$ 1.512,46

                                 Total baixa de crédito:      R$ 30,00

                             SUPRIMENTOS
======================================================================
Ana           10/03/2026 11:30:00 01 DINHEIRO                 R$ 50,00
                                      Total suprimentos:      R$ 50,00

                               SANGRIAS
======================================================================
Maria Souza   10/03/2026 12:00:00 01 DINHEIRO                R$ 100,00
                                         Total sangrias:     R$ 100,00

                               DESPESAS
======================================================================
Ana           10/03/2026 13:05:07 01 DINHEIRO                 R$ 45,90
  Conserto da porta de vidro da loja e troca da fechadura principal do
   deposito dos fundos
                                         Total despesas:      R$ 45,90

                      Cancelados(Meramente informativo):      R$ 25,00

                                            Total Geral:   R$ 1.416,56

Vendedores.:

00010 CARLOS VENDEDOR                                         1.384,56
00011 BEATRIZ VENDEDORA                                          80,00
----------------------------------------------------------------------
                              Total vendas por vendedor:   R$ 1.464,56
 
                          www.kelmora.com.br
)"));
}

TEST_F(UControleCaixaRelatorioTest, CabecalhoAbertoEDeUmOperador)
{
    struct Case
    {
        bool fechada;
        bool outro;
        QStringList cabecalho;
    };
    const Case cases[] = {
        {false,
         false,
         {QStringLiteral("          MOVIMENTAÇÃO DO CAIXA ATUAL"), QString(48, QLatin1Char('#')),
          QStringLiteral("Caixa: 1 - CAIXA BALCAO"), QStringLiteral("Data Abertura:   10/03/2026 08:00:00"),
          QStringLiteral("Operador Abertura:   1 - maria"), QString()}},
        {true,
         false,
         {QStringLiteral("             MOVIMENTAÇÃO DO CAIXA"), QString(48, QLatin1Char('#')),
          QStringLiteral("Caixa: 1 - CAIXA BALCAO"), QStringLiteral("Data Abertura:   10/03/2026 08:00:00"),
          QStringLiteral("Data Fechamento: 10/03/2026 18:00:00"), QStringLiteral("Operador: 1 - maria")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fechada);
        SetUp();
        const int id = Sessao1(c.fechada, c.outro);
        const QStringList l = cc->ImprimirCaixa(id, TSistemaOrigem::soTodos, TControleCaixa::TTipoImpressao::tiMiniImpressora);
        EXPECT_EQ(l.mid(1, c.cabecalho.size()), c.cabecalho);
        // While open the period ends now (12:30): the withdrawal at 12:00 counts, the expense at 13:05 not.
        if (!c.fechada) {
            EXPECT_TRUE(l.contains(QStringLiteral("                   Total sangrias:     R$ 100,00")));
            EXPECT_TRUE(l.contains(QStringLiteral("                   Total despesas:       R$ 0,00")));
        }
    }
}

// The transfer's other side: the destination register lists it under its supplies.
TEST_F(UControleCaixaRelatorioTest, TransferenciaNoCaixaDeDestino)
{
    Sessao1();
    const int id = cc->GetIdEntradaOperador(2).Value;
    const QStringList l = cc->ImprimirCaixa(id, TSistemaOrigem::soTodos, TControleCaixa::TTipoImpressao::tiMiniImpressora);
    const int i = int(l.indexOf(QStringLiteral("                  SUPRIMENTOS")));
    ASSERT_GE(i, 0);
    EXPECT_EQ(l.mid(i + 2, 2), (QStringList{QStringLiteral("Maria Souza   10/03/2026 12:00:00      R$ 100,00"),
                                            QStringLiteral("                Total suprimentos:     R$ 100,00")}));
    // The register that sent money in lists it under its withdrawals.
    const QStringList origem =
        cc->ImprimirCaixa(cc->GetIdEntradaOperador(3).Value, TSistemaOrigem::soTodos, TControleCaixa::TTipoImpressao::tiMiniImpressora);
    EXPECT_TRUE(origem.contains(QStringLiteral("Ana           10/03/2026 11:30:00       R$ 50,00")));
    EXPECT_TRUE(origem.contains(QStringLiteral("                   Total sangrias:      R$ 50,00")));
}

TEST_F(UControleCaixaRelatorioTest, ReciboDeFechamento)
{
    const int id = Sessao1();
    TImpressoraDeTeste impressora;
    ComImpressora();
    cc->ImprimirFechamento(1, TSistemaOrigem::soTodos);
    ASSERT_EQ(impressora->Trabalhos.size(), 1);
    const TTrabalhoGravado &t = impressora->Ultimo();
    const QStringList esperado = cc->ImprimirCaixa(id, TSistemaOrigem::soTodos, TControleCaixa::TTipoImpressao::tiMiniImpressora);
    QStringList textos = t.Textos();
    ASSERT_EQ(textos.size(), esperado.size());
    EXPECT_EQ(textos[1], QStringLiteral("FECHAMENTO DO CAIXA"));
    EXPECT_TRUE(t.Itens[1].Negrito());
    EXPECT_EQ(t.Itens[1].Alinhamento(), TAlinhamento::Centralizado);
    EXPECT_EQ(t.Itens[1].Densidade(), TDensidade::Expandido);
    for (int i = 0; i < textos.size(); ++i) {
        const QString &e = esperado[i];
        const TItemGravado &item = t.Itens[i];
        if (i == 1) {
            continue;
        }
        if (e.trimmed() == QLatin1String("SUPRIMENTOS") || e.trimmed() == QLatin1String("SANGRIAS") ||
            e.trimmed() == QLatin1String("DESPESAS")) {
            // Centred by the printer, not by spaces.
            EXPECT_EQ(textos[i], e.trimmed());
            EXPECT_TRUE(item.Negrito());
            EXPECT_EQ(item.Alinhamento(), TAlinhamento::Centralizado);
            EXPECT_EQ(item.Densidade(), TDensidade::Normal);
            continue;
        }
        EXPECT_EQ(textos[i], e) << i;
        const bool total =
            e.contains(QLatin1String("Total vendas:")) || e.contains(QLatin1String("Total recebimentos:")) ||
            e.contains(QStringLiteral("Total baixa de crédito:")) || e.contains(QLatin1String("Total Geral:"));
        EXPECT_EQ(item.Negrito(), total) << e.toStdString();
    }
    EXPECT_FALSE(textos.contains(QStringLiteral("Vendedores.:")));
    EXPECT_EQ(impressora->Liberados, impressora->Criados);
}

} // namespace

} // namespace Teste_UControleCaixaRelatorio
