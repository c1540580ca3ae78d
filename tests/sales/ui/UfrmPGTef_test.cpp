// The TEF card dialog under offscreen with the DPOS client over the stand-in library: the
// operation list, caption and transaction record for each card kind and instalment count (the
// library's record of each call shows the mode and count sent), the instalment page, the minimum
// rules, the discount granted, one transaction however often OK is asked for, a refusal, and the
// message panel of the SiTef kind.
#include "ScriptedPresenter.h"
#include "TefVendaTeste.h"
#include "core/Currency.h"
#include "core/UConfig.h"
#include "sales/ui/UfrmPGTef.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include "ImpressaoQt.h"

namespace Teste_UfrmPGTef {

namespace {

Currency M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

class PGTefTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        presenter = &ScriptedPresenter::Install();
        tef = std::make_unique<TefVendaTeste>();
    }
    void TearDown() override { tef.reset(); }
    std::unique_ptr<TfrmPGTef> Dialogo(TTipoTransacao tipo, int parcelas, const char *valor, bool data = false)
    {
        auto d = std::make_unique<TfrmPGTef>();
        d->Tef = tef->dpos.get();
        d->fTipoCD = tipo;
        d->fQtdeParcelas = parcelas;
        d->fValorOperacao = M(valor);
        d->fNomeFormaPG = QStringLiteral("[02] CARTAO");
        if (data) {
            d->fData = QDateTime(QDate(2030, 1, 15), QTime(0, 0));
        }
        d->show();
        return d;
    }
    QStringList Itens(const TfrmPGTef &d) const
    {
        QStringList out;
        for (int i = 0; i < d.lbTipoTef->count(); ++i) {
            out << d.lbTipoTef->item(i)->text();
        }
        return out;
    }
    // Mode and instalment count of the transactions the library received, "<mode>/<count>".
    QStringList Enviadas() const
    {
        QStringList out;
        for (const char *e :
             {"TransacaoCartaoCreditoCompleta", "TransacaoCartaoDebitoCompleta", "TransacaoCartaoVoucherCompleta"}) {
            for (const QString &l : tef->Chamadas(QLatin1String(e))) {
                const QStringList c = l.split(QLatin1Char('|'));
                out << (c.size() > 5 ? c[4] + QLatin1Char('/') + c[5] : QStringLiteral("AV/01"));
            }
        }
        return out;
    }

    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TefVendaTeste> tef;
};

TEST_F(PGTefTest, OperationsByCardKindAndInstalments)
{
    struct Caso
    {
        const char *nome;
        TTipoTransacao tipo;
        int parcelas;
        const char *valor;
        bool data;
        const char *itens;   // the list, joined by "|"
        const char *legenda; // the caption
        int linha;           // the entry chosen; -1: the timer's own OK
        const char *qtde;    // typed in the instalment box first, or null
        int resultado;       // 1 OK, 0 still open
        const char *mensagem;
        const char *enviadas; // what the library received
        UTEF::TTipoOperacao operacao;
        int contagem;
        const char *valorParcelas;
    } const casos[] = {
        {"credit paid at once starts by itself", ttCredito, 1, "100", false, "1-À Vista",
         "Tipo de Operação - Cartão Crédito R$ 100,00", -1, nullptr, 1, "", "AV/01", UTEF::toAV, 1, "100"},
        {"credit in 3 of 9,99 financed by the administrator", ttCredito, 3, "9.99", false,
         "2-Financ. ADM|3-Financ. Loja", "Tipo de Operação - Cartão Crédito R$ 9,99", 0, nullptr, 1, "", "FA/03", UTEF::toFA,
         3, "3.33"},
        {"credit in 3 of 9,99 financed by the shop is under the minimum", ttCredito, 3, "9.99", false,
         "2-Financ. ADM|3-Financ. Loja", "Tipo de Operação - Cartão Crédito R$ 9,99", 1, nullptr, 0,
         "O Valor Mínimo Parcelado deve ser igual ou superior a 10 Reais.", "", UTEF::toAV, 3, "0"},
        {"100,00 in 3 financed by the shop", ttCredito, 3, "100", false, "2-Financ. ADM|3-Financ. Loja",
         "Tipo de Operação - Cartão Crédito R$ 100,00", 1, nullptr, 1, "", "FL/03", UTEF::toFL, 3, "33.33"},
        {"debit at once with a date offers the pre-dated debit", ttDebito, 1, "50", true, "1-À Vista|3-Pré-Datado",
         "Tipo de Operação - Cartão Débito R$ 50,00", 1, nullptr, 1, "", "PD/01", UTEF::toPD, 1, "50"},
        {"pre-dated debit under 10,00 is refused", ttDebito, 1, "9.99", true, "1-À Vista|3-Pré-Datado",
         "Tipo de Operação - Cartão Débito R$ 9,99", 1, nullptr, 0,
         "O Valor Mínimo Parcelado deve ser igual ou superior a 10 Reais.", "", UTEF::toAV, 1, "0"},
        // The DPOS client has no code of a debit in instalments: nothing goes, the dialog stays open.
        {"debit in 2 offers only instalments, which the client refuses", ttDebito, 2, "50", false, "2-Parcelamento",
         "Tipo de Operação - Cartão Débito R$ 50,00", -1, nullptr, 0, "", "", UTEF::toPA, 2, "25"},
        {"no count: the instalment page first, silently", ttCredito, 0, "150", false,
         "1-À Vista|2-Financ. ADM|3-Financ. Loja", "Tipo de Operação - Cartão Crédito R$ 150,00", 1, nullptr, 0, "", "",
         UTEF::toAV, 0, "0"},
        {"no count: one instalment is below the minimum", ttCredito, 0, "150", false,
         "1-À Vista|2-Financ. ADM|3-Financ. Loja", "Tipo de Operação - Cartão Crédito R$ 150,00", 1, "01", 0,
         "O Parcelamento Mínimo é de 2 Vezes", "", UTEF::toAV, 0, "0"},
        {"no count: four instalments", ttCredito, 0, "150", false, "1-À Vista|2-Financ. ADM|3-Financ. Loja",
         "Tipo de Operação - Cartão Crédito R$ 150,00", 1, "04", 1, "", "FA/04", UTEF::toFA, 4, "37.5"},
        {"voucher of a term line keeps its count", ttVoucher, 2, "10", false, "1-À Vista",
         "Tipo de Operação - Voucher R$ 10,00", -1, nullptr, 1, "", "AV/01", UTEF::toAV, 2, "5"},
        {"private label is never sent by this client", ttPrivateLabel, 1, "10", false, "1-À Vista",
         "Tipo de Operação - Private Label R$ 10,00", -1, nullptr, -1, "", "", UTEF::toAV, 1, "10"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tef->biblioteca->Escrever(QStringLiteral("registro.txt"), QString());
        presenter->shown.clear();
        auto d = Dialogo(c.tipo, c.parcelas, c.valor, c.data);
        EXPECT_EQ(QString::fromUtf8(c.itens), Itens(*d).join(QLatin1Char('|')));
        EXPECT_EQ(QString::fromUtf8(c.legenda), d->windowTitle());
        EXPECT_TRUE(d->Timer1->isActive());
        EXPECT_EQ(c.parcelas > 0, d->edtQtdeParcelas->isReadOnly());
        if (c.linha < 0) {
            d->Timer1Timer();
        } else {
            d->Timer1Timer(); // more than one entry: the tick does nothing
            d->lbTipoTef->setCurrentRow(c.linha);
            if (c.qtde) {
                d->BtnOkClick(); // the instalment page, silently
                EXPECT_EQ(d->tsQtdeParcelas, d->pgcOperacao->currentWidget());
                d->edtQtdeParcelas->setText(QLatin1String(c.qtde));
            }
            d->BtnOkClick();
        }
        const int esperado = c.resultado < 0 ? int(QDialog::Rejected) : c.resultado;
        EXPECT_EQ(esperado, d->result());
        EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->lastText());
        EXPECT_EQ(QString::fromUtf8(c.enviadas), Enviadas().join(QLatin1Char('|')));
        if (c.resultado == 1) {
            EXPECT_EQ(c.operacao, d->Transacao.TipoOperacao);
            EXPECT_EQ(c.contagem, d->Transacao.NumeroParcelas);
            EXPECT_EQ(M(c.valorParcelas), d->Transacao.ValorParcelas);
            EXPECT_EQ(M(c.valor), d->Transacao.Valor);
            EXPECT_EQ(QStringLiteral("[02] CARTAO"), d->Transacao.NomeFormaPG);
            EXPECT_EQ(0, d->Transacao.COO);
        }
        if (c.resultado == 0 && !c.qtde && c.parcelas == 0) {
            EXPECT_EQ(d->tsQtdeParcelas, d->pgcOperacao->currentWidget());
            EXPECT_EQ(QStringLiteral("00"), d->edtQtdeParcelas->text());
        }
        if (c.resultado == 0) {
            EXPECT_TRUE(d->BtnOk->isEnabled());
            EXPECT_TRUE(d->BtnCancelar->isEnabled());
        }
    }
}

TEST_F(PGTefTest, OneTransactionPerConfirmationAndTheDiscountGranted)
{
    // 5,00 granted by the network, in cents at position 51 of the extended log record.
    tef->Cenario({QStringLiteral("log.estendido=") +
                  TefVendaTeste::Registro({{51, QStringLiteral("000000000500")}, {75, QStringLiteral("0001")}})});
    auto d = Dialogo(ttCredito, 1, "100");
    d->Timer1Timer();
    // A key and a click arriving after the timer's OK start nothing more.
    QTest::keyClick(d->lbTipoTef, Qt::Key_Return);
    d->BtnOkClick();
    EXPECT_EQ(1, tef->Chamadas(QStringLiteral("TransacaoCartaoCreditoCompleta")).size());
    EXPECT_EQ(int(QDialog::Accepted), d->result()) << d->lMensagemOperador->text().toStdString();
    EXPECT_EQ(M("5"), d->fValorDesconto);
    EXPECT_FALSE(d->BtnOk->isEnabled());
    EXPECT_EQ(1, tef->dpos->GetTransacoesEfetuadas().Count());
}

TEST_F(PGTefTest, ARefusalKeepsTheDialogForCancel)
{
    tef->Cenario({QStringLiteral("retorno.TransacaoCartaoCreditoCompleta=11")});
    auto d = Dialogo(ttCredito, 1, "100");
    d->Timer1Timer();
    EXPECT_EQ(0, d->result());
    EXPECT_TRUE(d->BtnOk->isEnabled());
    EXPECT_EQ(QStringLiteral("Transação não efetuada."), d->lMensagemOperador->text());
    // Cancel answered No stays; Yes closes refused.
    presenter->answers = {MsgResult::No};
    QTest::keyClick(d->lbTipoTef, Qt::Key_Escape);
    EXPECT_EQ(0, d->result());
    EXPECT_EQ(QStringLiteral("Deseja Cancelar a Operação"), presenter->lastText());
    d->BtnCancelarClick();
    EXPECT_EQ(int(QDialog::Rejected), d->result());
    EXPECT_TRUE(tef->dpos->GetTransacoesEfetuadas().IsEmpty());
}

TEST_F(PGTefTest, TheSiTefKindShowsItsMessagePanel)
{
    struct Caso
    {
        int tipo;
        bool painel;
        int altura;
    } const casos[] = {{0, false, 195}, {1, true, 424}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        TConfigIni::GetInstance()->TEF()->SetTipo(c.tipo);
        auto d = Dialogo(ttCredito, 3, "100");
        EXPECT_EQ(c.painel, !d->pMensagem->isHidden());
        EXPECT_EQ(c.altura, d->height());
        EXPECT_EQ(c.painel, tef->dpos->Visor() == d.get());
        if (c.painel) {
            tef->dpos->Visor()->MensagemOperador(QStringLiteral("INSIRA O CARTAO"));
            EXPECT_EQ(QStringLiteral("INSIRA O CARTAO"), d->lMensagemOperador->text());
            tef->dpos->Visor()->HabilitarBotaoCancelar(false);
            EXPECT_FALSE(d->BtnCancelar->isEnabled());
        }
        d.reset();
        EXPECT_EQ(nullptr, tef->dpos->Visor()) << "the client is not left with a freed dialog";
    }
}

} // namespace

} // namespace Teste_UfrmPGTef
