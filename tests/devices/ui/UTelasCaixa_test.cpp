// The counter sale's closing with printing under offscreen, with the real screens: the pending
// NFC-e warning, the blind count posting its differences, the remaining balance forcing the
// withdrawal form in closing mode, everything committed once the session is closed; cancelling
// the withdrawal or the count rolls everything back with "Caixa não fechado.". And the preview.
#include "CaixaTeste.h"
#include "MiniImpressoraGravadora.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "devices/ui/UTelasCaixa.h"
#include "devices/ui/UfrmBatimentoCaixa.h"
#include "devices/ui/UfrmSangria.h"
#include "devices/ui/UfrmVisualizarCaixa.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

namespace Teste_UTelasCaixa {

using namespace CaixaTeste;

namespace {

class UTelasCaixaTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        RegistrarTelasCaixa();
        // The modal screens, answered in order as each one comes up.
        vigia = std::make_unique<QTimer>();
        vigia->setInterval(10);
        QObject::connect(vigia.get(), &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == ultima || respostas.empty()) {
                return;
            }
            ultima = modal;
            auto resposta = std::move(respostas.front());
            respostas.pop_front();
            resposta(modal);
        });
        vigia->start();
        Sessao(1, 1, Dia(8));
        Sessao(2, 3, Dia(7));
        Lanca(1, Dia(9), "C", "100.00", "01", "VEN");
        Lanca(1, Dia(9), "C", "20.00", "03", "VEN");
        // An NFC-e of the session still waiting for emission.
        Venda(1, Dia(10), "20.00", "03", QStringLiteral("A"), QStringLiteral("NFCe"), QStringLiteral("M"));
        Con()->Commit();
        agora = Dia(18);
    }
    void TearDown() override
    {
        vigia.reset();
        Fixture::TearDown();
    }

    // The count of what the drawer holds: 95 in cash (5 short), 5 in cheques (5 over), with
    // reasons; the card sale is a receivable and is not asked.
    void ContarCaixa()
    {
        respostas.push_back([this](QWidget *w) {
            auto *f = qobject_cast<TfrmBatimentoCaixa *>(w);
            if (!f) {
                ADD_FAILURE() << "not the count form: " << w->objectName().toStdString();
                w->close();
                return;
            }
            TBatimentoCaixaModel *m = f->cdsBatimentoCaixa;
            EXPECT_EQ(m->rowCount(), 2);
            m->setData(m->index(0, TBatimentoCaixaModel::colValorInformado), QStringLiteral("95,00"));
            m->setData(m->index(1, TBatimentoCaixaModel::colValorInformado), QStringLiteral("5,00"));
            f->BtnSalvar->click();
            m->setData(m->index(0, TBatimentoCaixaModel::colMotivo), QStringLiteral("faltou troco"));
            m->setData(m->index(1, TBatimentoCaixaModel::colMotivo), QStringLiteral("gorjeta"));
            f->BtnSalvar->click();
            contou = f->result() == QDialog::Accepted;
        });
    }
    int LivroVisto(const QString &onde)
    {
        QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("outra_estacao"), Schema());
        QSqlQuery q(outra);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM livro_caixa WHERE ") + onde));
        return q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<QTimer> vigia;
    std::deque<std::function<void(QWidget *)>> respostas;
    QWidget *ultima = nullptr;
    bool contou = false;
};

TEST_F(UTelasCaixaTest, FechamentoComBatimentoESangriaTotal)
{
    TImpressoraDeTeste impressora;
    ComImpressora();
    ContarCaixa();
    respostas.push_back([](QWidget *w) {
        auto *f = qobject_cast<TfrmSangria *>(w);
        if (!f) {
            ADD_FAILURE() << "not the withdrawal form";
            w->close();
            return;
        }
        EXPECT_TRUE(f->fFechamentoCaixa);
        EXPECT_EQ(f->ValorTotal, Moeda("120,00"));
        EXPECT_FALSE(f->cbTipoSangria->isEnabled());
        EXPECT_EQ(f->cbTipoSangria->currentText(), QStringLiteral("- Todos"));
        EXPECT_FALSE(f->edtValor->isEnabled());
        EXPECT_EQ(f->edtValor->text(), QStringLiteral("120,00"));
        f->BtnOk->click();
        EXPECT_EQ(f->result(), mrSangriaTotal);
    });
    ASSERT_TRUE(cc->FecharCaixa(1, 1, true, TSistemaOrigem::soTodos));
    EXPECT_TRUE(contou);
    EXPECT_TRUE(respostas.empty());
    QStringList textos;
    for (const ShownMessage &m : presenter->shown) {
        textos << m.caption + QStringLiteral(": ") + m.text;
    }
    EXPECT_EQ(textos, (QStringList{QStringLiteral("NFCe's Pendentes: foram detectadas 1 NFCe's em aberto, por favor vá "
                                                  "em Estoque >> Saída no Estoque e emita manualmente essas NFCe's."),
                                   QStringLiteral("Fechamento do caixa: Por favor, realize a sangria para executar o "
                                                  "fechamento.")}));
    EXPECT_EQ(presenter->shown.first().kind, QStringLiteral("timed"));
    // Committed: another workstation sees the count's differences, the withdrawals and the closing.
    EXPECT_EQ(LivroVisto(QStringLiteral("idCaixa = 1 AND codContasCaixa = 'BS' AND tipo = 'D' AND valor = 5 AND "
                                        "codTipoPg = '01' AND historico = 'Batimento Caixa: FALTOU TROCO' AND caixa = "
                                        "1 AND dtLancamento = '2026-03-10 18:00:00'")),
              1);
    EXPECT_EQ(LivroVisto(QStringLiteral("idCaixa = 1 AND codContasCaixa = 'BE' AND tipo = 'C' AND valor = 5 AND "
                                        "codTipoPg = '02' AND historico = 'Batimento Caixa: GORJETA'")),
              1);
    EXPECT_EQ(
        LivroVisto(QStringLiteral("idCaixa = 1 AND codContasCaixa = 'SAN' AND ((codTipoPg = '01' AND valor = "
                                  "95) OR (codTipoPg = '02' AND valor = 5) OR (codTipoPg = '03' AND valor = 20))")),
        3);
    EXPECT_EQ(LivroVisto(QStringLiteral("idCaixa = 2 AND codContasCaixa = 'SUP'")), 3);
    EXPECT_EQ(LivroVisto(QStringLiteral("codContasCaixa IN ('BE', 'BS') AND codTipoPg = '03'")), 0);
    QSqlQuery q(TestDb::SchemaConnection(QStringLiteral("outra_estacao"), Schema()));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT idOprFechamento, dtHrSaida FROM entrada_operadores WHERE idCaixa = 1")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toDateTime(), agora);
    // The withdrawal's receipt, then the closing report.
    ASSERT_EQ(impressora->Trabalhos.size(), 2);
    EXPECT_EQ(impressora->Trabalhos[0].Textos().value(1), QStringLiteral("SANGRIA"));
    EXPECT_TRUE(impressora->Trabalhos[0].Textos().contains(QStringLiteral("R$ 120,00")));
    const QStringList fechamento = impressora->Trabalhos[1].Textos();
    EXPECT_EQ(fechamento.value(1), QStringLiteral("FECHAMENTO DO CAIXA"));
    EXPECT_TRUE(fechamento.contains(QStringLiteral("                   Total sangrias:     R$ 120,00")));
    EXPECT_TRUE(fechamento.contains(QStringLiteral("                      Total Geral:       R$ 0,00")))
        << fechamento.join(QLatin1Char('\n')).toStdString();
}

// A day of cash, a sale on term, a boleto sale and a cheque sale: the count asks for cash and
// cheques only, the drawer matches, and the cash book of the session holds the cash and nothing
// of the receivables.
TEST_F(UTelasCaixaTest, BatimentoContaSoODinheiroEOsCheques)
{
    Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('04', 'CREDIARIO', 5), "
                        "('05', 'BOLETO', 15)"));
    Venda(1, Dia(11), "39.90", "04");
    Venda(1, Dia(12), "80.00", "05");
    Venda(1, Dia(13), "50.00", "02");
    Con()->Commit();
    QStringList pedidos;
    respostas.push_back([&pedidos](QWidget *w) {
        auto *f = qobject_cast<TfrmBatimentoCaixa *>(w);
        if (!f) {
            ADD_FAILURE() << "not the count form";
            w->close();
            return;
        }
        TBatimentoCaixaModel *m = f->cdsBatimentoCaixa;
        for (int r = 0; r < m->rowCount(); ++r) {
            pedidos << m->index(r, TBatimentoCaixaModel::colCodTipoPg).data().toString();
        }
        m->setData(m->index(0, TBatimentoCaixaModel::colValorInformado), QStringLiteral("100,00"));
        m->setData(m->index(1, TBatimentoCaixaModel::colValorInformado), QStringLiteral("50,00"));
        f->BtnSalvar->click();
        f->BtnSalvar->click();
    });
    respostas.push_back([](QWidget *w) {
        auto *f = qobject_cast<TfrmSangria *>(w);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->ValorTotal, Moeda("120,00"));
        f->BtnOk->click();
    });
    ASSERT_TRUE(cc->FecharCaixa(1, 1, true, TSistemaOrigem::soTodos));
    EXPECT_EQ(pedidos, (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    EXPECT_EQ(LivroVisto(QStringLiteral("codContasCaixa IN ('BE', 'BS')")), 0);
    EXPECT_EQ(LivroVisto(QStringLiteral("codTipoPg IN ('04', '05')")), 0);
    QSqlQuery q(TestDb::SchemaConnection(QStringLiteral("outra_estacao"), Schema()));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT SUM(IF(tipo = 'C', valor, 0)), SUM(IF(tipo = 'D', valor, 0)) FROM "
                                      "livro_caixa WHERE idCaixa = 1 AND codTipoPg = '01'")));
    ASSERT_TRUE(q.next());
    // The cash that came in is the cash counted, and all of it went to the safe.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 100.0);
}

TEST_F(UTelasCaixaTest, CancelarASangriaDesfazOBatimento)
{
    ContarCaixa();
    respostas.push_back([](QWidget *w) {
        auto *f = qobject_cast<TfrmSangria *>(w);
        ASSERT_TRUE(f);
        f->BtnCancel->click();
    });
    EXPECT_FALSE(cc->FecharCaixa(1, 1, true, TSistemaOrigem::soTodos));
    EXPECT_TRUE(contou);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Caixa não fechado."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Aviso"));
    EXPECT_EQ(LivroVisto(QStringLiteral("codContasCaixa <> 'VEN'")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM livro_caixa WHERE codContasCaixa <> 'VEN'")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM entrada_operadores WHERE idCaixa = 1 AND dtHrSaida IS NULL")),
              1);
}

TEST_F(UTelasCaixaTest, CancelarOBatimentoNaoGravaNada)
{
    respostas.push_back([](QWidget *w) {
        auto *f = qobject_cast<TfrmBatimentoCaixa *>(w);
        ASSERT_TRUE(f);
        f->BtnCancelar->click();
    });
    EXPECT_FALSE(cc->FecharCaixa(1, 1, true, TSistemaOrigem::soTodos));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Caixa não fechado."));
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM livro_caixa WHERE codContasCaixa <> 'VEN'")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM entrada_operadores WHERE idCaixa = 1 AND dtHrSaida IS NULL")),
              1);
}

TEST_F(UTelasCaixaTest, ContasDoBatimentoNaoConfiguradas)
{
    SetCfgCode(*Con(), Cfg::InfoGeral_codContasCaixaBatSaida, QString());
    Con()->Commit();
    EXPECT_FALSE(cc->FecharCaixa(1, 1, true, TSistemaOrigem::soTodos));
    ASSERT_GE(presenter->shown.size(), 2);
    EXPECT_EQ(presenter->shown[presenter->shown.size() - 2].text,
              QStringLiteral("Selecione o Cod. de Conta do Caixa para Batimento do Caixa - Saída."));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Caixa não fechado."));
}

TEST_F(UTelasCaixaTest, Previa)
{
    QString mostrado;
    respostas.push_back([&mostrado](QWidget *w) {
        auto *f = qobject_cast<TfrmVisualizarCaixa *>(w);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Visualizar Caixa"));
        EXPECT_TRUE(f->Memo1->isReadOnly());
        mostrado = f->Memo1->toPlainText();
        f->BtnSair->click();
    });
    cc->ExibirPrevia(1, TSistemaOrigem::soTodos);
    const int id = cc->GetIdEntradaOperador(1).Value;
    EXPECT_EQ(mostrado, cc->ImprimirCaixa(id, TSistemaOrigem::soTodos, TControleCaixa::TTipoImpressao::tiMiniImpressora)
                            .join(QLatin1Char('\n')));
    EXPECT_TRUE(mostrado.contains(QStringLiteral("MOVIMENTAÇÃO DO CAIXA ATUAL")));
}

} // namespace

} // namespace Teste_UTelasCaixa
