// Withdrawals, supplies and expenses on the real schema: the pairs of cash-book rows and the
// expense row written through the data module's shared cash book (left as it was found), none
// committed; the two receipts as the recording driver keeps them; the withdrawal form's checks
// in their order, its results 14 and 1 and its commit outside closing mode.
#include "CaixaTeste.h"
#include "MiniImpressoraGravadora.h"
#include "core/DateHelpers.h"
#include "core/TextHelpers.h"
#include "core/UMensagens.h"
#include "devices/USangria.h"

namespace Teste_USangria {

using namespace CaixaTeste;

namespace {

class USangriaTest : public Fixture
{
protected:
    // Register 1 open since 08:00, it being 12:00: 100,00 in cash, -20,00 in cheques, 0 in cards.
    void Saldo()
    {
        Sessao(1, 1, Dia(8));
        Sessao(2, 3, Dia(8));
        agora = Dia(12);
        Lanca(1, Dia(9), "C", "100.00", "01", "VEN");
        Lanca(1, Dia(9), "D", "20.00", "02", "ALUG");
        Con()->Commit();
    }
    struct Linha
    {
        int idCaixa;
        QString tipo;
        QString valor;
        QString codTipoPg;
        QString conta;
        QString historico;
        int operador;
        QDateTime lancamento;
        QDateTime cadastro;
    };
    QList<Linha> Livro()
    {
        QList<Linha> r;
        QSqlQuery q(Con()->Db());
        EXPECT_TRUE(q.exec(
            QStringLiteral("SELECT idCaixa, tipo, CAST(valor AS CHAR), codTipoPg, codContasCaixa, historico, caixa, "
                           "dtLancamento, dtCadastro FROM livro_caixa WHERE codContasCaixa NOT IN "
                           "('VEN', 'ALUG') ORDER BY idLivroCaixa")));
        while (q.next()) {
            r.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString(), q.value(5).toString(), q.value(6).toInt(), q.value(7).toDateTime(),
                         q.value(8).toDateTime()});
        }
        return r;
    }
};

TEST_F(USangriaTest, SangriaDeUmaFormaGravaOParSemConfirmar)
{
    Saldo();
    ASSERT_TRUE(cc->LancaSuprimentoSangria(TSuprimentoSangria::ssSangria, QStringLiteral("01"), Moeda("30,00"), 1, 2, 1,
                                           QStringLiteral("maria"), QStringLiteral("DINHEIRO")));
    const QList<Linha> l = Livro();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].idCaixa, 1);
    EXPECT_EQ(l[0].tipo, QStringLiteral("D"));
    EXPECT_EQ(l[0].valor, QStringLiteral("30.00"));
    EXPECT_EQ(l[0].codTipoPg, QStringLiteral("01"));
    EXPECT_EQ(l[0].conta, QStringLiteral("SAN"));
    EXPECT_EQ(l[0].historico, QStringLiteral("Sangria do caixa - Destino [2]"));
    EXPECT_EQ(l[0].operador, 1);
    EXPECT_EQ(l[0].lancamento, agora);
    EXPECT_EQ(l[0].cadastro, agora);
    EXPECT_EQ(l[1].idCaixa, 2);
    EXPECT_EQ(l[1].tipo, QStringLiteral("C"));
    EXPECT_EQ(l[1].conta, QStringLiteral("SUP"));
    EXPECT_EQ(l[1].historico, QStringLiteral("Suprimento do caixa - Origem [1]"));
    EXPECT_EQ(l[1].lancamento, agora);
    EXPECT_EQ(cc->LimiteSangriaDespesa(QStringLiteral("01"), 1), Moeda("70,00"));
    EXPECT_EQ(cc->LimiteSangriaDespesa(QStringLiteral("01"), 2), Moeda("30,00"));
    // The shared cash book was closed and is closed again; nothing was committed.
    EXPECT_FALSE(dm->zqLivroCaixa->Active());
    Con()->Rollback();
    EXPECT_TRUE(Livro().isEmpty());
}

TEST_F(USangriaTest, SangriaDeTudoUmParPorFormaComSaldo)
{
    Saldo();
    Lanca(1, Dia(9), "C", "12.34", "03", "VEN");
    TImpressoraDeTeste impressora;
    ComImpressora();
    ASSERT_TRUE(cc->LancaSuprimentoSangria(TSuprimentoSangria::ssSangria, QString(), Moeda("112,34"), 1, 2, 1,
                                           QStringLiteral("maria"), QStringLiteral("- Todos")));
    const QList<Linha> l = Livro();
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].codTipoPg, QStringLiteral("01"));
    EXPECT_EQ(l[0].valor, QStringLiteral("100.00"));
    EXPECT_EQ(l[2].codTipoPg, QStringLiteral("03"));
    EXPECT_EQ(l[2].valor, QStringLiteral("12.34"));
    EXPECT_EQ(cc->LimiteSangriaDespesa(QString(), 1), Moeda("-20,00"));
    // The receipt shows the total.
    ASSERT_EQ(impressora->Trabalhos.size(), 1);
    const QStringList esperado = {
        QString(48, QLatin1Char('#')),
        QStringLiteral("SANGRIA"),
        QString(48, QLatin1Char('#')),
        QStringLiteral("Caixa Origem:  1 - CAIXA BALCAO"),
        QStringLiteral("Caixa Destino: 2 - COFRE"),
        QStringLiteral("Data: 10/03/2026 12:00:00"),
        QStringLiteral("Operador: 1 - maria"),
        QStringLiteral("Tipo: - Todos"),
        QStringLiteral(" "),
        QStringLiteral("VALOR"),
        QStringLiteral("R$ 112,34"),
        QStringLiteral(" "),
        QStringLiteral(" "),
        PadCenter(TControleCaixa::Rodape(), QStringLiteral(" "), 48, false),
    };
    const TTrabalhoGravado &t = impressora->Ultimo();
    EXPECT_EQ(t.Textos(), esperado);
    for (int i : {1, 9, 10}) {
        EXPECT_TRUE(t.Itens[i].Negrito()) << i;
        EXPECT_EQ(t.Itens[i].Alinhamento(), TAlinhamento::Centralizado) << i;
        EXPECT_EQ(t.Itens[i].Densidade(), TDensidade::Expandido) << i;
    }
    EXPECT_FALSE(t.Itens[3].Negrito());
}

TEST_F(USangriaTest, SuprimentoReciboEDatasetAbertoPorOutraTela)
{
    Saldo();
    Lanca(2, Dia(9), "C", "500.00", "01", "VEN");
    // Another screen has the cash book open: the rows go into it and it stays open.
    ASSERT_TRUE(AddSQLCondition(*dm->zqLivroCaixa, QStringLiteral("l.idCaixa = 2"), true));
    const int antes = dm->zqLivroCaixa->RecordCount();
    TImpressoraDeTeste impressora;
    ComImpressora();
    ASSERT_TRUE(cc->LancaSuprimentoSangria(TSuprimentoSangria::ssSuprimento, QStringLiteral("01"), Moeda("50,00"), 2, 1,
                                           1, QStringLiteral("maria"), QStringLiteral("DINHEIRO")));
    EXPECT_TRUE(dm->zqLivroCaixa->Active());
    EXPECT_EQ(dm->zqLivroCaixa->RecordCount(), antes + 2);
    SQLRemoveWhere(*dm->zqLivroCaixa, false);
    EXPECT_EQ(cc->LimiteSangriaDespesa(QStringLiteral("01"), 1), Moeda("150,00"));
    const TTrabalhoGravado &t = impressora->Ultimo();
    EXPECT_EQ(t.Textos().mid(1, 5), (QStringList{QStringLiteral("SUPRIMENTO"), QString(48, QLatin1Char('#')),
                                                 QStringLiteral("Caixa Origem:  2 - COFRE"),
                                                 QStringLiteral("Caixa Destino: 1 - CAIXA BALCAO"),
                                                 QStringLiteral("Data: 10/03/2026 12:00:00")}));
}

TEST_F(USangriaTest, ContasNaoConfiguradas)
{
    Saldo();
    struct Case
    {
        const Cfg::TConfigEntry *vazia;
        const char *mensagem;
    };
    const Case cases[] = {
        {&Cfg::InfoGeral_codContasCaixaSangria, "Selecione o Cod. de Conta do Caixa para Sangria."},
        {&Cfg::InfoGeral_codContasCaixaSuprimento, "Selecione o Cod. de Conta do Caixa para Suprimento."},
    };
    for (const Case &c : cases) {
        SetCfgCode(*Con(), *c.vazia, QString());
        presenter->shown.clear();
        EXPECT_FALSE(cc->LancaSuprimentoSangria(TSuprimentoSangria::ssSangria, QStringLiteral("01"), Moeda("1,00"), 1,
                                                2, 1, QStringLiteral("maria"), QStringLiteral("DINHEIRO")));
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Aviso"));
        EXPECT_TRUE(Livro().isEmpty());
        SetCfgCode(*Con(), *c.vazia,
                   c.vazia == &Cfg::InfoGeral_codContasCaixaSangria ? QStringLiteral("SAN") : QStringLiteral("SUP"));
    }
}

TEST_F(USangriaTest, DespesaLinhaEReciboComDescricaoLonga)
{
    Saldo();
    TImpressoraDeTeste impressora;
    ComImpressora();
    const QString descricao = QStringLiteral("Conserto da porta de vidro da loja e troca da fechadura "
                                             "principal com chaves para o gerente");
    ASSERT_TRUE(cc->LancaDespesa(QStringLiteral("DESP"), QStringLiteral("01"), Moeda("45,90"), descricao, 1, 3,
                                 QStringLiteral("ana"), QStringLiteral("DINHEIRO")));
    const QList<Linha> l = Livro();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].tipo, QStringLiteral("D"));
    EXPECT_EQ(l[0].valor, QStringLiteral("45.90"));
    EXPECT_EQ(l[0].conta, QStringLiteral("DESP"));
    EXPECT_EQ(l[0].historico, descricao);
    EXPECT_EQ(l[0].operador, 3);
    EXPECT_EQ(l[0].idCaixa, 1);
    EXPECT_EQ(cc->LimiteSangriaDespesa(QStringLiteral("01"), 1), Moeda("54,10"));
    const QStringList esperado = {
        QString(48, QLatin1Char('#')),
        QStringLiteral("DESPESA"),
        QString(48, QLatin1Char('#')),
        QStringLiteral("Caixa Origem:  1 - CAIXA BALCAO"),
        QStringLiteral("Data: 10/03/2026 12:00:00"),
        QStringLiteral("Operador: 3 - ana"),
        QStringLiteral("Tipo: DINHEIRO"),
        QStringLiteral(" "),
        QStringLiteral("Descrição: ") + descricao.left(37),
        descricao.mid(37, 48),
        descricao.mid(85),
        QStringLiteral(" "),
        QStringLiteral("VALOR"),
        QStringLiteral("R$ 45,90"),
        QStringLiteral(" "),
        QStringLiteral(" "),
        PadCenter(TControleCaixa::Rodape(), QStringLiteral(" "), 48, false),
    };
    EXPECT_EQ(impressora->Ultimo().Textos(), esperado);
    Con()->Rollback();
    EXPECT_TRUE(Livro().isEmpty());
}

struct CasoConfirmar
{
    const char *nome;
    int reserva;
    const Cfg::TConfigEntry *vazia;
    const char *item;
    const char *valor;
    const char *limite;
    const char *valorTotal;
    bool fechamento;
    const char *mensagem;
    int flags;
    TFocoSangria foco;
    int resultado;
    int pares; // committed pairs afterwards
};

const CasoConfirmar casosConfirmar[] = {
    {"sem destino", 0, nullptr, "[01]  DINHEIRO", "10,00", "100,00", "0", false, "Selecione o Caixa de Destino.",
     MsgFlags::Error, TFocoSangria::Nenhum, 0, 0},
    {"sem conta de sangria", 2, &Cfg::InfoGeral_codContasCaixaSangria, "[01]  DINHEIRO", "10,00", "100,00", "0", false,
     "Selecione o Cod. de Conta do Caixa para Sangria.", MsgFlags::Error, TFocoSangria::Nenhum, 0, 0},
    {"sem conta de suprimento", 2, &Cfg::InfoGeral_codContasCaixaSuprimento, "[01]  DINHEIRO", "10,00", "100,00", "0",
     false, "Selecione o Cod. de Conta do Caixa para Suprimento.", MsgFlags::Error, TFocoSangria::Nenhum, 0, 0},
    {"valor zero", 2, nullptr, "[01]  DINHEIRO", "0", "100,00", "0", false,
     "O valor da sangria deve ser maior que zero.", MsgFlags::Error, TFocoSangria::Valor, 0, 0},
    {"acima do limite", 2, nullptr, "[01]  DINHEIRO", "100,01", "100,00", "0", false,
     "O valor da sangria não deve exceder 100.", MsgFlags::Error, TFocoSangria::Valor, 0, 0},
    {"acima do limite fracionado", 2, nullptr, "[03]  CARTAO", "13,00", "12,5", "0", false,
     "O valor da sangria não deve exceder 12,5.", MsgFlags::Error, TFocoSangria::Valor, 0, 0},
    {"sem forma", 2, nullptr, "", "10,00", "100,00", "0", false, "Selecione uma forma da sangria", MsgFlags::Error,
     TFocoSangria::Forma, 0, 0},
    {"destino igual ao caixa", 1, nullptr, "[01]  DINHEIRO", "10,00", "100,00", "0", false,
     "O caixa para suprimento/sangria NÃO pode ser iqual ao caixa padrão.", MsgFlags::Warning, TFocoSangria::Nenhum, 0,
     0},
    {"parte, do menu", 2, nullptr, "[01]  DINHEIRO", "100,00", "100,00", "0", false, "", 0, TFocoSangria::Nenhum, 1, 1},
    {"o total pedido", 2, nullptr, "[01]  DINHEIRO", "100,00", "100,00", "100,00", false, "", 0, TFocoSangria::Nenhum,
     14, 1},
    {"todos", 2, nullptr, "- Todos", "80,00", "80,00", "0", false, "", 0, TFocoSangria::Nenhum, 14, 1},
    {"no fechamento não confirma", 2, nullptr, "- Todos", "80,00", "80,00", "80,00", true, "", 0, TFocoSangria::Nenhum,
     14, 0},
};

class USangriaConfirmarTest : public USangriaTest, public ::testing::WithParamInterface<CasoConfirmar>
{
};

TEST_P(USangriaConfirmarTest, VerificacoesEmOrdem)
{
    const CasoConfirmar &c = GetParam();
    Saldo();
    SetCfgInt(*Con(), Cfg::InfoGeral_idCaixaSuprimentoSangria, c.reserva);
    if (c.vazia) {
        SetCfgCode(*Con(), *c.vazia, QString());
    }
    Con()->Commit();
    TPedidoSangria p;
    p.Item = QString::fromUtf8(c.item);
    p.Valor = Moeda(c.valor);
    p.Limite = Moeda(c.limite);
    p.ValorTotal = Moeda(c.valorTotal);
    p.Caixa = 1;
    p.Operador = 1;
    p.Login = QStringLiteral("maria");
    p.Fechamento = c.fechamento;
    const TRespostaSangria r = TSangria::Confirmar(*Con(), p, QStringLiteral("Sangria"));
    EXPECT_EQ(r.Resultado, c.resultado);
    EXPECT_EQ(r.Foco, c.foco);
    if (*c.mensagem) {
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Sangria"));
        EXPECT_EQ(presenter->shown.last().flags & (MsgFlags::Error | MsgFlags::Warning), c.flags);
    } else {
        EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    }
    Con()->Rollback();
    EXPECT_EQ(Livro().size(), 2 * c.pares);
}

INSTANTIATE_TEST_SUITE_P(Casos, USangriaConfirmarTest, ::testing::ValuesIn(casosConfirmar),
                         [](const ::testing::TestParamInfo<CasoConfirmar> &i) { return std::to_string(i.index); });

TEST_F(USangriaTest, FalhaNaSangriaDesfazEPrefixa)
{
    Saldo();
    TImpressoraDeTeste impressora;
    ComImpressora();
    impressora->ErroAoImprimir = QStringLiteral("Tampa aberta");
    TPedidoSangria p;
    p.Item = QStringLiteral("[01]  DINHEIRO");
    p.Valor = Moeda("10,00");
    p.Limite = Moeda("100,00");
    p.Caixa = 1;
    p.Operador = 1;
    try {
        TSangria::Confirmar(*Con(), p, QStringLiteral("Sangria"));
        ADD_FAILURE() << "no failure";
    } catch (const Exception &e) {
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("TfrmSangria.BtnOkClick\rTControleCaixa.LancaSuprimentoSangria\r")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(Livro().isEmpty());
}

} // namespace

} // namespace Teste_USangria
