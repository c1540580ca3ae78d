// The three receivables reports under offscreen against the private server, read back from
// their PDF: the fee report's fee and sale totals by competence and by due date; the collection
// report's gross value and extra lines per account, its counts, and only overdue accounts
// regardless of the period; the end-of-contract report's last instalments of a month, settled or
// not, without the one before last and the cancelled one.
#include "RelatorioFinanceiroTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "finance/ui/EscolhasReceber.h"
#include "finance/ui/UrptCobranca.h"
#include "finance/ui/UrptDescriminacaoHonorarios.h"
#include "finance/ui/UrptParcelasEmAberto.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

namespace Teste_UrptCobranca {

using namespace FinanceiroTeste;

namespace {

class RelatoriosReceberTest : public RelatorioFixture
{
protected:
    void SetUp() override
    {
        RelatorioFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM descriminacao"));
        Con()->Commit();
        const QDate hoje = QDate::currentDate();
        dia10 = QDate(hoje.year(), hoje.month(), 10);
        mes = dia10.toString(QStringLiteral("MM/yyyy"));
        honorarios = Conta("C", Cliente, "141.50", dia10, QStringLiteral("COMPETENCIA: ") + mes + QStringLiteral(" HON"));
        Exec(QStringLiteral("INSERT INTO descriminacao (idConta, idItem, nome, qtde, valUn, vTotal) VALUES "
                            "(%1, 0, 'Honorarios', 1, 100, 100), (%1, 1, 'Taxa', 1, 6, 6), "
                            "(%1, 2, 'Racao', 1, 35.5, 35.5)")
                 .arg(honorarios));
        Con()->Commit();
        simples = Conta("C", Cliente, "60.00", dia10, "VENDA SIMPLES");
        ExecutarBuscaReceber = [this](TlstAuxiliar &d) {
            d.edtConsulta->setText(textoBusca);
            d.Pesquisar(false);
            return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        ExecutarBuscaReceber = nullptr;
        RelatorioFixture::TearDown();
        Exec(QStringLiteral("DELETE FROM descriminacao"));
        Con()->Commit();
    }
    static QString Codigo(qint64 id) { return QStringLiteral("%1").arg(id, 12, 10, QLatin1Char('0')); }

    QDate dia10;
    QString mes;
    qint64 honorarios = 0, simples = 0;
    QString textoBusca;
};

TEST_F(RelatoriosReceberTest, FeeTotals)
{
    auto *r = AbrirRelatorio<TrptDescriminacaoHonorarios>();
    ASSERT_NE(nullptr, r);
    EXPECT_FALSE(r->dtpFim->isVisibleTo(r));
    struct Case
    {
        int data; // 0 competence, 1 due date
        QDate inicio, fim;
        const char *filtro;
        bool linhas;
    };
    const Case cases[] = {
        {0, dia10, dia10, "COMPETENCIA: ", true},
        {1, dia10.addDays(-1), dia10.addDays(1), "VENCIMENTO DE ", true},
        {1, dia10.addDays(1), dia10.addDays(5), nullptr, false},
        {0, dia10.addMonths(1), dia10.addMonths(1), nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        r->RadioGroup1->SetItemIndex(c.data);
        r->RadioGroup1Click();
        r->dtpInicio->SetDate(c.inicio);
        r->dtpFim->SetDate(c.fim);
        presenter->shown.clear();
        Imprimir(r);
        if (!c.linhas) {
            EXPECT_TRUE(texto.isEmpty());
            EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
            continue;
        }
        EXPECT_TRUE(texto.contains(QString::fromLatin1(c.filtro))) << texto.toStdString();
        EXPECT_EQ(LinhaInicio(QStringLiteral("Honorarios ")), QStringLiteral("Honorarios 106,00"));
        EXPECT_EQ(LinhaInicio(QStringLiteral("Vendas ")), QStringLiteral("Vendas 35,50"));
        EXPECT_EQ(LinhaInicio(QStringLiteral("Total ")), QStringLiteral("Total 141,50"));
        EXPECT_FALSE(texto.contains(QStringLiteral("VENDA SIMPLES")));
    }
}

TEST_F(RelatoriosReceberTest, CollectionGrossAndExtraLines)
{
    const qint64 atrasada = Conta("C", Cliente, "10.00", dia10.addMonths(-2), "ATRASADA");
    auto *r = AbrirRelatorio<TrptCobranca>();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Contas a Receber(Cobrança)"));
    Imprimir(r);
    EXPECT_TRUE(Linha(Codigo(honorarios)).contains(QStringLiteral(" 100,00 41,50 141,50 "))) << Linha(Codigo(honorarios)).toStdString();
    EXPECT_TRUE(Linha(Codigo(simples)).contains(QStringLiteral(" 60,00 0,00 60,00 "))) << Linha(Codigo(simples)).toStdString();
    EXPECT_EQ(LinhaInicio(QStringLiteral("Quantidade:")), QStringLiteral("Quantidade: 2"));
    EXPECT_EQ(LinhaInicio(QStringLiteral("Quantidade Clientes:")), QStringLiteral("Quantidade Clientes: 1"));
    EXPECT_EQ(LinhaInicio(QStringLiteral("Total: ")), QStringLiteral("Total: 201,50"));
    EXPECT_TRUE(Linha(QStringLiteral("00000020 JOÃO DA SILVA")).contains(QStringLiteral("Campinas")));
    EXPECT_TRUE(Linha(Codigo(atrasada)).isEmpty());
    // Only overdue accounts: the period does not count.
    r->cbMostrarVencidas->setChecked(true);
    EXPECT_FALSE(r->dtpInicio->isEnabled());
    Imprimir(r);
    EXPECT_FALSE(Linha(Codigo(atrasada)).isEmpty());
    EXPECT_TRUE(texto.contains(QStringLiteral("Apenas Contas Vencídas")));
    // A chosen customer who has none of these accounts: nothing to print.
    Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (23, 'ANA O''NEIL 10%', 'S') "
                        "ON DUPLICATE KEY UPDATE razaoSocial = VALUES(razaoSocial)"));
    Con()->Commit();
    textoBusca = QStringLiteral("O'NEIL 10%");
    r->BitBtn1Click();
    EXPECT_EQ(r->edtCliente->text(), QStringLiteral("ANA O'NEIL 10%"));
    Imprimir(r);
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

TEST_F(RelatoriosReceberTest, EndOfContract)
{
    const QDate hoje = QDate::currentDate();
    const int mesContrato = hoje.month() % 12 + 1; // another month of this year
    const QDate venc(hoje.year(), mesContrato, 15);
    struct Parcela
    {
        int parcela;
        const char *status;
        const char *historico;
        QDate vencimento;
    };
    const Parcela linhas[] = {
        {12, "A", "DOZE ABERTA", venc},
        {12, "P", "DOZE PAGA", venc},
        {11, "A", "ONZE", venc},
        {12, "C", "DOZE CANCELADA", venc},
        {12, "A", "DOZE OUTRO MES", venc.addMonths(1)},
    };
    for (const Parcela &l : linhas) {
        const qint64 id = Conta("C", Cliente, "50.00", l.vencimento, QString::fromLatin1(l.historico),
                                QString::fromLatin1(l.status));
        Exec(QStringLiteral("UPDATE contas SET parcela = %2, qtdeParcelas = 12 WHERE idConta = %1").arg(id).arg(l.parcela));
    }
    Con()->Commit();
    auto *r = AbrirRelatorio<TrptParcelasEmAberto>();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(r->edtParcelamento->value(), 12);
    EXPECT_EQ(r->cbMes->currentIndex(), hoje.month() - 1);
    r->cbMes->setCurrentIndex(mesContrato - 1);
    Imprimir(r);
    EXPECT_EQ(LinhaInicio(QStringLiteral("Total: 1")), QStringLiteral("Total: 100,00"));
    EXPECT_EQ(LinhaInicio(QStringLiteral("Total: 2")), QStringLiteral("Total: 2"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Parcelamento: 12 Mês: ") + MesesParcelasEmAberto().at(mesContrato - 1)));
    EXPECT_EQ(texto.count(QStringLiteral("00000020 - JOÃO DA SILVA")), 2);
    // The 11th of 12 is no plan's last instalment: a plan of 11 finds nothing.
    r->edtParcelamento->setValue(11);
    Imprimir(r);
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

} // namespace

} // namespace Teste_UrptCobranca
