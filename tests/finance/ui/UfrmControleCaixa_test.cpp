// The register open and close screen under offscreen against the private server: the operator's
// registers with their last session; the three information boxes; opening a register and closing
// one opened by another operator who has no display name (still read as open); the grid after
// each call; an operator tied to no register.
#include "CadastrosCaixaTeste.h"
#include "core/ui/DBGridEx.h"
#include "finance/ui/UfrmControleCaixa.h"

#include <QTableView>

namespace Teste_UfrmControleCaixa {

using namespace FinanceiroTeste;

namespace {

class ControleCaixaTest : public CadastrosFixture
{
protected:
    void SetUp() override
    {
        CadastrosFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES (8, NULL, 'semnome') "
                            "ON DUPLICATE KEY UPDATE nomeExibicao = NULL"));
        Exec(QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (3, 'C', 'CAIXA TRES') "
                            "ON DUPLICATE KEY UPDATE descricao = 'CAIXA TRES'"));
        Exec(QStringLiteral("INSERT INTO operador_caixa (idOperador, idCaixa) VALUES (1, 2), (1, 3)"));
        // Register 3: an old closed session, then one opened by the operator without a display name.
        Exec(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, dtHrEntrada, "
                            "idOprFechamento, dtHrSaida) VALUES (getId('entrada_operadores'), 3, 1, "
                            "NOW() - INTERVAL 2 DAY, 1, NOW() - INTERVAL 1 DAY)"));
        Exec(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, dtHrEntrada) "
                            "VALUES (getId('entrada_operadores'), 3, 8, NOW())"));
        Con()->Commit();
    }
    // Each row as "ID|Descrição|Operador Abertura|Operador Fechamento|has a closing time".
    static QStringList Grade(TfrmControleCaixa *t)
    {
        TDataSet *q = t->zrqControleCaixa;
        QStringList l;
        for (int i = 0; i < q->RecordCount(); ++i) {
            const auto v = [&](const char *c) {
                const QVariant x = q->RowValue(i, q->FieldByName(QString::fromUtf8(c)));
                return x.isNull() ? QStringLiteral("-") : x.toString();
            };
            l << QStringList{v("ID Caixa"), v("Descrição"), v("Operador Abertura"), v("Operador Fechamento"),
                             v("DtHr. Fechamento") == QLatin1String("-") ? QStringLiteral("aberto?")
                                                                          : QStringLiteral("fechado")}
                     .join(QLatin1Char('|'));
        }
        return l;
    }
    static void Linha(TfrmControleCaixa *t, int linha)
    {
        t->cxGrid1->setCurrentIndex(t->cxGrid1->model()->index(linha, 0));
    }
};

TEST_F(ControleCaixaTest, OpensAndClosesTheOperatorsRegistersAndShowsTheirLastSession)
{
    auto *t = AbrirRelatorio<TfrmControleCaixa>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Controle do Caixa"));
    EXPECT_EQ(Grade(t), (QStringList{QStringLiteral("1|CAIXA BALCAO|Maria|-|aberto?"),
                                     QStringLiteral("2|CAIXA DOIS|-|-|aberto?"),
                                     QStringLiteral("3|CAIXA TRES|-|-|aberto?")}));
    struct Caso
    {
        int linha;
        bool abrir;
        const char *mensagem;
    };
    const Caso casos[] = {
        {0, true, "O caixa CAIXA BALCAO já está aberto"},
        {1, false, "O caixa CAIXA DOIS não está aberto"},
        // Opened by an operator without a display name: open all the same.
        {2, true, "O caixa CAIXA TRES já está aberto"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        Linha(t, c.linha);
        presenter->shown.clear();
        (c.abrir ? t->btnAbrir : t->btnFechar)->click();
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(presenter->shown.last().flags, int(MsgFlags::Information));
    }

    // Register 2 opened by the logged-in operator; No first changes nothing.
    Linha(t, 1);
    presenter->answers = {MsgResult::No};
    t->btnAbrir->click();
    EXPECT_EQ(Contar(QStringLiteral("entrada_operadores WHERE idCaixa = 2")), 0);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    t->btnAbrir->click();
    EXPECT_EQ(presenter->shown.value(0).text, QStringLiteral("Deseja abrir o caixa?"));
    EXPECT_EQ(Grade(t).value(1), QStringLiteral("2|CAIXA DOIS|Maria|-|aberto?"));
    EXPECT_EQ(Contar(QStringLiteral("entrada_operadores WHERE idCaixa = 2 AND idOprAbertura = 1 AND dtHrSaida IS NULL")),
              1);

    // Register 3, opened by another operator, is closed by the logged-in one.
    Linha(t, 2);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    t->Fecharcaixa1->trigger();
    EXPECT_EQ(presenter->shown.value(0).text, QStringLiteral("Deseja executar o fechamento do caixa?"));
    EXPECT_EQ(Grade(t).value(2), QStringLiteral("3|CAIXA TRES|-|Maria|fechado"));
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT(idOprAbertura, '|', idOprFechamento) FROM entrada_operadores WHERE "
                                 "idCaixa = 3 ORDER BY idEntradaOperador DESC LIMIT 1")),
              QStringLiteral("8|1"));
    presenter->shown.clear();
    t->btnFechar->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O caixa CAIXA TRES já está fechado"));
}

TEST_F(ControleCaixaTest, AnOperatorTiedToNoRegisterSeesAnEmptyGridAndTheButtonsDoNothing)
{
    IdOperadorLogado = QString::number(OperadorSemCaixa);
    auto *t = AbrirRelatorio<TfrmControleCaixa>();
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(Grade(t).isEmpty());
    t->btnAbrir->click();
    t->btnFechar->click();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(Contar(QStringLiteral("entrada_operadores")), 3);
}

} // namespace

} // namespace Teste_UfrmControleCaixa
