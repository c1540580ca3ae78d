// The close of a counter sale without its screen, on a real sale object and the settings table of
// the private server: the sums, change and term split of worked examples step by step, the refill
// of the first cash box, the supervised surcharge and discount, the refusals of the confirmation,
// and the exact payment lines each close hands to the sale; then card lines charged once, a
// retry that charges only what is left, and a failed hand-over undone on the sale.
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TefVendaTeste.h"
#include "VendaTeste.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/uDtoFormaPgto.h"
#include "database/UDM1.h"
#include "fiscal/uDtoItensVenda.h"
#include "fiscal/uDtoVenda.h"
#include "sales/UFinalizaVenda.h"
#include "sales/uVenda.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "ImpressaoQt.h"

namespace Teste_UFinalizaVenda {

namespace {

using uDtoFormaPgto::TFormaPgtoDto;
using uDtoFormaPgto::TListaFormaPgto;
using F = TFinalizaVenda;

Currency M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

// Cash, the store's own instalments, credit card, debit card and a voucher (the last three by card).
std::unique_ptr<TListaFormaPgto> Tipos()
{
    auto l = std::make_unique<TListaFormaPgto>();
    const struct
    {
        const char *cod, *nome;
        int tpag;
    } tipos[] = {
        {"01", "DINHEIRO", 1}, {"02", "CREDIARIO", 5}, {"03", "CREDITO", 3}, {"04", "DEBITO", 4}, {"05", "VALE", 10}};
    for (const auto &t : tipos) {
        auto *f = new TFormaPgtoDto;
        f->SetCodTipoPg(QLatin1String(t.cod));
        f->SetDescricao(QLatin1String(t.nome));
        f->fTipoNFCe = quint8(t.tpag);
        f->TEF = t.tpag == 3 || t.tpag == 4 || t.tpag >= 10;
        l->Add(f);
    }
    return l;
}

// The lines as "<kind>:<code>:<value>" for the lines with a value or a kind other than cash; the
// kinds E (paid now), P (term, with "/<count>") and C (credit), "-" none.
QString Linhas(const TListaFormaPgto &l)
{
    QStringList out;
    for (const TFormaPgtoDto *f : l) {
        const char *k = "-";
        switch (f->Tipo) {
        case uDtoFormaPgto::tfpEntrada:
            k = "E";
            break;
        case uDtoFormaPgto::tfpParcela:
            k = "P";
            break;
        case uDtoFormaPgto::tfpCredito:
            k = "C";
            break;
        default:
            break;
        }
        QString s = QLatin1String(k) + QLatin1Char(':') + f->CodTipoPg() + QLatin1Char(':') + f->Valor.toSql();
        if (f->Tipo == uDtoFormaPgto::tfpParcela) {
            s += QLatin1Char('/') + QString::number(f->QtdeParcelas);
        }
        if (f->TrasacaoEfetuada) {
            s += QLatin1Char('*');
        }
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

class FinalizaVendaTest : public VendaTeste::Fixture
{
protected:
    void SetUp() override
    {
        VendaTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        presenter = &ScriptedPresenter::Install();
        Exec(QStringLiteral("DELETE FROM configuracoes"));
        Exec(QStringLiteral(
            "INSERT INTO configuracoes (grupo, chave, valor) VALUES ('InfoGeral', 'codContasCaixaVenda', '1.01')"));
        IdCaixaAtual = 1;
    }
    void TearDown() override
    {
        fin.reset();
        venda.reset();
        IdCaixaAtual = 0;
        VendaTeste::Fixture::TearDown();
    }
    // A new sale of these items and a dialog prepared on it.
    void Nova(std::initializer_list<const char *> valores, const char *taxa = "0", bool parcial = false)
    {
        fin.reset();
        venda = std::make_unique<TVenda>(conexao.get(), TModoVenda::VendaBalcao);
        venda->NewVenda();
        venda->PagamentoParcial = parcial;
        Itens(valores);
        fin = std::make_unique<TFinalizaVenda>(*conexao);
        fin->ClienteTEF = [this] { return tef; };
        fin->LiberaOperacao = [this](const QString &) { return liberar; };
        fin->ValorTaxa = M(taxa);
        fin->PercentTaxa = M(taxa);
        fin->TaxaServico = !fin->ValorTaxa.isZero();
        fin->Preparar(*venda, Tipos(), Currency(50));
        presenter->shown.clear();
    }
    void Itens(std::initializer_list<const char *> valores)
    {
        for (const char *v : valores) {
            auto *i = new uDtoItensVenda::TItemVendaDto(true);
            i->Qtde = Currency(1);
            i->ValUn = M(v);
            i->Tipo = QStringLiteral("P");
            i->Un = QStringLiteral("UN");
            venda->AddItem(i);
        }
    }
    // Types a cash, credit or term value box as the dialog's change handler sees it.
    void Digitar(int caixa, const char *texto)
    {
        if (caixa >= F::cxPrazo1) {
            fin->Prazo[size_t(caixa - F::cxPrazo1)].Valor = QString::fromUtf8(texto);
            fin->AtualizaTotais(caixa);
            return;
        }
        if (caixa == F::cxCredito) {
            fin->ValCredito = QString::fromUtf8(texto);
        } else {
            fin->ValRec[size_t(caixa)] = QString::fromUtf8(texto);
        }
        if (caixa == F::cxValRec1) {
            fin->DigitadoValRec1();
        }
        fin->AlteradaCaixa(caixa);
    }
    QStringList Mensagens() const
    {
        QStringList out;
        for (const ShownMessage &m : presenter->shown) {
            out << m.text;
        }
        return out;
    }
    // The lines the sale took, or "<none>" while it took none of this dialog.
    QString Entregues() const
    {
        return venda->GetListaFormaPgto() == fin->fLstFormaPgto ? Linhas(*venda->GetListaFormaPgto())
                                                                : QStringLiteral("<none>");
    }

    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TVenda> venda;
    std::unique_ptr<TFinalizaVenda> fin;
    bool liberar = true;
    ATEF *tef = nullptr;
};

const char *const Titulo = "Fechar Venda";

TEST_F(FinalizaVendaTest, WorkedExamplesEndInThePaymentLinesOfTheSale)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *nome;
        std::function<void()> passos; // builds the sale and types, checking the sums on the way
        F::TFimConfirmacao fim;
        const char *mensagem; // the last message of the confirmation
        const char *linhas;   // what the sale took
        const char *troco;    // the change the sale keeps
        const char *total;    // the sale's total after the hand-over
    };
    const Caso casos[] = {
        {"a fee of 10,00 on 100,00: box 1 keeps 110,00 until typed, then refills to 60,00",
         [&] {
             Nova({"100"}, "10");
             EXPECT_EQ(QStringLiteral("110,00"), fin->ValRec[0]);
             EXPECT_EQ(QStringLiteral("10"), fin->vAcrescimo);
             Digitar(1, "50,00");
             EXPECT_EQ(QStringLiteral("110,00"), fin->ValRec[0]);
             EXPECT_EQ(M("50"), fin->Troco);
             Digitar(F::cxValRec1, "0");
             EXPECT_FALSE(fin->bValRec1Informado);
             Digitar(1, "50,00");
             EXPECT_EQ(QStringLiteral("60,00"), fin->ValRec[0]);
             EXPECT_EQ(Currency(), fin->Troco);
         },
         F::fcOk, "Deseja pagar?", "E:01:60 E:02:50 -:03:0 -:04:0 -:05:0 P:01:0/1", "0", "110"},
        {"cash 100,00 and a term of 50,00 on 120,00: the term cut to 20,00, no change",
         [&] {
             Nova({"120"});
             Digitar(F::cxValRec1, "100,00");
             Digitar(F::cxPrazo1, "50,00");
             EXPECT_EQ(M("20"), fin->aPrazo);
             EXPECT_EQ(Currency(), fin->Troco);
             EXPECT_EQ(QStringLiteral("50,00"), fin->Prazo[0].Valor) << "the box being typed keeps its text";
             Digitar(1, "0,00");
             EXPECT_EQ(QStringLiteral("20,00"), fin->Prazo[0].Valor);
         },
         F::fcOk, "Deseja pagar?", "E:01:100 -:02:0 -:03:0 -:04:0 -:05:0 P:01:20/1", "0", "120"},
        {"cash 150,00 and a term of 50,00 on 120,00: no term part, change 30,00 off the cash",
         [&] {
             Nova({"120"});
             Digitar(F::cxValRec1, "150,00");
             Digitar(F::cxPrazo1, "50,00");
             EXPECT_EQ(Currency(), fin->aPrazo);
             EXPECT_EQ(M("30"), fin->Troco);
         },
         F::fcOk, "Deseja pagar?", "E:01:120 -:02:0 -:03:0 -:04:0 -:05:0 P:01:0/1", "30", "120"},
        {"Enter at 99,99 on 100,00 confirms and reports the missing cent; 99,98 does not confirm",
         [&] {
             Nova({"100"});
             Digitar(F::cxValRec1, "99,98");
             EXPECT_FALSE(fin->PodeConfirmarComEnter());
             Digitar(F::cxValRec1, "99,99");
             EXPECT_TRUE(fin->PodeConfirmarComEnter());
         },
         F::fcAbertoFocoValRec1, "Ainda falta R$ 0,01.", "<none>", "0", "100"},
        {"10 % surcharge on a subtotal of 200,00, then 10 % discount clears it",
         [&] {
             Nova({"150", "50"});
             fin->pAcrescimo = QStringLiteral("5");
             fin->vDesconto = QStringLiteral("0");
             fin->SairAcrescimoDesconto(F::adVDesconto, QLatin1String(Titulo));
             EXPECT_EQ(QStringLiteral("5"), fin->pAcrescimo) << "an empty box of the other kind changes nothing";
             fin->pAcrescimo = QStringLiteral("10");
             fin->SairAcrescimoDesconto(F::adPAcrescimo, QLatin1String(Titulo));
             EXPECT_EQ(QStringLiteral("20"), fin->vAcrescimo);
             EXPECT_EQ(M("220"), fin->Total);
             fin->pDesconto = QStringLiteral("10");
             fin->SairAcrescimoDesconto(F::adPDesconto, QLatin1String(Titulo));
             EXPECT_EQ((QStringList{"0", "0", "10", "20"}),
                       (QStringList{fin->pAcrescimo, fin->vAcrescimo, fin->pDesconto, fin->vDesconto}));
             EXPECT_EQ(M("180"), fin->Total);
             EXPECT_EQ(M("20"), fin->Troco);
         },
         F::fcOk, "Deseja pagar?", "E:01:180 -:02:0 -:03:0 -:04:0 -:05:0 P:01:0/1", "20", "180"},
        {"a refused supervisor password sets the typed surcharge to zero",
         [&] {
             Nova({"100"});
             liberar = false;
             fin->vAcrescimo = QStringLiteral("15");
             fin->SairAcrescimoDesconto(F::adVAcrescimo, QLatin1String(Titulo));
             liberar = true;
             EXPECT_EQ(QStringLiteral("0"), fin->vAcrescimo);
             EXPECT_EQ(M("100"), fin->Total);
         },
         F::fcOk, "Deseja pagar?", "E:01:100 -:02:0 -:03:0 -:04:0 -:05:0 P:01:0/1", "0", "100"},
        {"a card line of 120,00 on 100,00 is refused",
         [&] {
             Nova({"100"});
             Digitar(F::cxValRec1, "0");
             Digitar(2, "120,00");
             EXPECT_EQ(QStringLiteral("0,00"), fin->ValRec[0]);
         },
         F::fcAberto, "Pagamento no cartão não pode ultrapassar o valor total da venda.", "<none>", "0", "100"},
        {"credit above the customer's balance is refused",
         [&] {
             Nova({"100"});
             Digitar(F::cxValRec1, "0");
             Digitar(F::cxCredito, "60,00");
             EXPECT_EQ(QStringLiteral("40,00"), fin->ValRec[0]);
         },
         F::fcAberto, "Crédito informado não pode ultrapassar o crédito disponível.", "<none>", "0", "100"},
        {"credit within the balance becomes one credit line",
         [&] {
             Nova({"100"});
             Digitar(F::cxValRec1, "0");
             Digitar(F::cxCredito, "30,00");
         },
         F::fcOk, "Deseja pagar?", "E:01:70 -:02:0 -:03:0 -:04:0 -:05:0 P:01:0/1 C:01:30", "0", "100"},
        {"a partial payment with a term value is refused",
         [&] {
             Nova({"100"}, "0", true);
             Digitar(F::cxValRec1, "0");
             Digitar(F::cxPrazo1, "30,00");
         },
         F::fcAberto, "Pagamento parcial só é permitido à vista.", "<none>", "0", "100"},
        {"a partial payment in cash is handed over",
         [&] {
             Nova({"100"}, "0", true);
             Digitar(F::cxValRec1, "40,00");
         },
         F::fcOk, "Ainda falta R$ 60,00\rDeseja realizar um pagamento parcial da conta?",
         "E:01:40 -:02:0 -:03:0 -:04:0 -:05:0 P:01:0/1", "0", "100"},
        {"a box whose text is no number counts as zero",
         [&] {
             Nova({"100"});
             Digitar(1, "1,2,3");
             Digitar(F::cxCredito, ",");
             EXPECT_EQ(M("100"), fin->avista);
             EXPECT_EQ(Currency(), fin->vCredito);
             EXPECT_EQ(Currency(), fin->Troco);
         },
         F::fcOk, "Deseja pagar?", "E:01:100 -:02:0 -:03:0 -:04:0 -:05:0 P:01:0/1", "0", "100"},
        {"money missing without partial payment keeps the dialog open",
         [&] {
             Nova({"100"});
             Digitar(F::cxValRec1, "40,00");
         },
         F::fcAbertoFocoValRec1, "Ainda falta R$ 60,00.", "<none>", "0", "100"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.passos();
        const F::TFimConfirmacao fim = fin->Confirmar(QLatin1String(Titulo));
        EXPECT_EQ(c.fim, fim);
        const QStringList m = Mensagens();
        EXPECT_EQ(QString::fromUtf8(c.mensagem), m.isEmpty() ? QString() : m.last()) << m.join(" | ").toStdString();
        EXPECT_EQ(QString::fromUtf8(c.linhas), Entregues());
        EXPECT_EQ(M(c.troco), venda->GetTroco());
        EXPECT_EQ(M(c.total), venda->GetDados()->GetTotal(true, true, true));
        for (const ShownMessage &s : presenter->shown) {
            EXPECT_EQ(QString::fromUtf8(Titulo), s.caption);
        }
    }
}

TEST_F(FinalizaVendaTest, SettingsAndRegisterAreCheckedBeforeAnyLine)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *nome;
        std::function<void()> preparar;
        const char *mensagem;
    } const casos[] = {
        {"no cash account of sale receipts", [&] { Exec(QStringLiteral("DELETE FROM configuracoes")); },
         "Selecione um plano de contas do caixa em Manutenção >> Configurações livres >> Vendas >> Conta Caixa "
         "padrão."},
        {"no cash register", [&] { IdCaixaAtual = 0; },
         "Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Nova({"100"});
        c.preparar();
        EXPECT_EQ(F::fcAberto, fin->Confirmar(QLatin1String(Titulo)));
        EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->lastText());
        EXPECT_EQ(QStringLiteral("<none>"), Entregues());
        EXPECT_EQ(Currency(), fin->fLstFormaPgto->Items(0)->Valor) << "no line was filled";
        Exec(QStringLiteral("DELETE FROM configuracoes"));
        Exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) "
                            "VALUES ('InfoGeral', 'codContasCaixaVenda', '1.01')"));
        IdCaixaAtual = 1;
    }
}

TEST_F(FinalizaVendaTest, AFailedHandOverLeavesNoSurchargeOnTheSale)
{
    REQUIRE_TEST_DB();
    Nova({"100"});
    fin->vAcrescimo = QStringLiteral("10");
    fin->SairAcrescimoDesconto(F::adVAcrescimo, QLatin1String(Titulo));
    Digitar(1, "10,00");
    // A discount box typed past its exit handler: the surcharge reaches the sale, then the sale
    // refuses the discount.
    fin->vDesconto = QStringLiteral("500");
    EXPECT_EQ(F::fcCancelado, fin->Confirmar(QLatin1String(Titulo)));
    EXPECT_EQ(QStringLiteral("frmPagamento.\rO valor do desconto é maior que o valor da venda."),
              presenter->lastText());
    EXPECT_EQ(M("100"), venda->GetDados()->GetTotal(true, true, true)) << "the surcharge was undone";
    EXPECT_EQ(QStringLiteral("<none>"), Entregues());
}

// The card lines charged through the DPOS client over the stand-in library: the credit line
// approved, the debit line refused and retried alone; Cancel then ends the approved transactions
// once and empties the list.
class FinalizaVendaTefTest : public FinalizaVendaTest
{
protected:
    void SetUp() override
    {
        FinalizaVendaTest::SetUp();
        if (!conexao) {
            return;
        }
        falso = std::make_unique<TefVendaTeste>();
        tef = falso->dpos.get();
    }
    void TearDown() override
    {
        fin.reset();
        tef = nullptr;
        falso.reset();
        FinalizaVendaTest::TearDown();
    }
    void Cenario(const QStringList &linhas) { falso->Cenario(linhas); }
    QStringList Chamadas(const QString &exportacao) const { return falso->Chamadas(exportacao); }
    // The card dialog as the TEF dialog runs it: one transaction of the line's amount.
    void DialogoSimples()
    {
        fin->DialogoTEF = [this](const TFormaPgtoDto &linha, TTipoTransacao tipo, int parcelas, Currency &desconto) {
            TTransacao t;
            t.NomeFormaPG = QLatin1Char('[') + linha.CodTipoPg() + QStringLiteral("] ") + linha.Descricao();
            t.Tipo = tipo;
            t.Valor = linha.Valor;
            t.NumeroParcelas = std::max(parcelas, 1);
            t.ValorParcelas = linha.Valor;
            ++dialogos;
            try {
                if (!tef->EfetuaTransacao(t)) {
                    return false;
                }
            } catch (const Exception &) {
                return false; // the dialog ends refused
            }
            desconto = tef->GetDesconto();
            return true;
        };
    }

    std::unique_ptr<TefVendaTeste> falso;
    int dialogos = 0;
};

TEST_F(FinalizaVendaTefTest, ARetryChargesOnlyTheLineLeftAndCancelEndsTheApprovedOnce)
{
    REQUIRE_TEST_DB();
    // Credit approved; debit refused, then approved.
    Cenario({QStringLiteral("retorno.TransacaoCartaoDebitoCompleta=11")});
    Nova({"100"});
    DialogoSimples();
    Digitar(F::cxValRec1, "0");
    Digitar(2, "60,00");
    Digitar(3, "40,00");
    presenter->answers = {MsgResult::Yes, MsgResult::Yes}; // pay, try again
    EXPECT_EQ(F::fcAberto, fin->Confirmar(QLatin1String(Titulo)));
    EXPECT_EQ(F::mSomenteRepetir, fin->Modo);
    EXPECT_EQ(QStringLiteral("Deseja tentar Novamente?"), presenter->lastText());
    EXPECT_TRUE(fin->CaixaBloqueada(2));
    EXPECT_FALSE(fin->CaixaBloqueada(3));
    EXPECT_EQ(M("100"), tef->ValorTotal) << "the client's total is the card sum";
    EXPECT_EQ(1, tef->GetTransacoesEfetuadas().Count());

    // The second confirmation charges the debit line alone.
    Cenario({});
    EXPECT_EQ(F::fcOk, fin->Confirmar(QLatin1String(Titulo)));
    EXPECT_EQ(1, Chamadas(QStringLiteral("TransacaoCartaoCreditoCompleta")).size());
    EXPECT_EQ(2, Chamadas(QStringLiteral("TransacaoCartaoDebitoCompleta")).size());
    EXPECT_EQ(3, dialogos);
    EXPECT_EQ(QStringLiteral("-:01:0 -:02:0 E:03:60* E:04:40* -:05:0 P:01:0/1"), Entregues());
    const TFormaPgtoDto &credito = *fin->fLstFormaPgto->Items(2);
    EXPECT_EQ(1, credito.TipoIntegracao);
    EXPECT_EQ(QStringLiteral("000123"), credito.NumeroControle);
    EXPECT_EQ(2, tef->GetTransacoesEfetuadas().Count()) << "left unconfirmed for the window";
    EXPECT_TRUE(Chamadas(QStringLiteral("ConfirmaCartaoCredito")).isEmpty());

    // Cancel asked and answered Yes: the client ends what it approved, once, and the list empties.
    presenter->answers = {MsgResult::Yes};
    EXPECT_TRUE(fin->Cancelar(QLatin1String(Titulo)));
    EXPECT_EQ(QStringLiteral("Deseja cancelar a finalização?\rSe sim, o sistema irá cancelar qualquer operação TEF "
                             "já realizada."),
              presenter->lastText());
    EXPECT_EQ(1, Chamadas(QStringLiteral("FinalizaTransacao")).size());
    EXPECT_TRUE(tef->GetTransacoesEfetuadas().IsEmpty());
}

// A card line charged earlier whose transaction the client no longer lists (it undid the whole
// document when a later card came without its number) stops the close: the sale is never
// stored on it; Cancel then ends what is left.
TEST_F(FinalizaVendaTefTest, ACardLineTheClientNoLongerListsStopsTheClose)
{
    REQUIRE_TEST_DB();
    Cenario({QStringLiteral("retorno.TransacaoCartaoDebitoCompleta=11")});
    Nova({"100"});
    DialogoSimples();
    Digitar(F::cxValRec1, "0");
    Digitar(2, "60,00");
    Digitar(3, "40,00");
    presenter->answers = {MsgResult::Yes, MsgResult::Yes}; // pay, try again
    ASSERT_EQ(F::fcAberto, fin->Confirmar(QLatin1String(Titulo)));
    ASSERT_EQ(1, tef->GetTransacoesEfetuadas().Count());
    // The client undid the document of the sale: the credit's transaction is gone.
    tef->GetTransacoesEfetuadas().Clear();
    Cenario({QStringLiteral("controle=000456")});
    presenter->shown.clear();
    EXPECT_EQ(F::fcAberto, fin->Confirmar(QLatin1String(Titulo)));
    EXPECT_EQ(QStringLiteral("O pagamento com cartão de 60,00 foi desfeito pelo TEF.\rCancele o fechamento e passe "
                             "os cartões novamente."),
              presenter->lastText());
    EXPECT_EQ(F::mSomenteRepetir, fin->Modo);
    EXPECT_EQ(QStringLiteral("<none>"), Entregues()) << "nothing handed to the sale";
    // Again: still refused, nothing charged twice.
    EXPECT_EQ(F::fcAberto, fin->Confirmar(QLatin1String(Titulo)));
    EXPECT_EQ(2, Chamadas(QStringLiteral("TransacaoCartaoDebitoCompleta")).size());
    presenter->answers = {MsgResult::Yes};
    EXPECT_TRUE(fin->Cancelar(QLatin1String(Titulo)));
    EXPECT_EQ(1, Chamadas(QStringLiteral("FinalizaTransacao")).size());
    EXPECT_TRUE(tef->GetTransacoesEfetuadas().IsEmpty());
}

TEST_F(FinalizaVendaTefTest, RefusedAndNotRetriedLocksThePaidLinesAndCancelKeepsThem)
{
    REQUIRE_TEST_DB();
    Cenario({QStringLiteral("retorno.TransacaoCartaoDebitoCompleta=11")});
    Nova({"100"});
    DialogoSimples();
    Digitar(F::cxValRec1, "0");
    Digitar(2, "60,00");
    Digitar(3, "40,00");
    presenter->answers = {MsgResult::Yes, MsgResult::No};
    EXPECT_EQ(F::fcAberto, fin->Confirmar(QLatin1String(Titulo)));
    EXPECT_EQ(F::mEditarResto, fin->Modo);
    EXPECT_TRUE(fin->CaixaBloqueada(2));

    // The rest paid in cash instead: the credit line is not charged again.
    Digitar(3, "0,00");
    Digitar(F::cxValRec1, "40,00");
    EXPECT_EQ(F::fcOk, fin->Confirmar(QLatin1String(Titulo)));
    EXPECT_EQ(1, Chamadas(QStringLiteral("TransacaoCartaoCreditoCompleta")).size());
    EXPECT_EQ(1, Chamadas(QStringLiteral("TransacaoCartaoDebitoCompleta")).size());
    EXPECT_EQ(QStringLiteral("E:01:40 -:02:0 E:03:60* E:04:0 -:05:0 P:01:0/1"), Entregues());

    // Cancel answered No: the approved transaction stays listed for the window, nothing ended.
    presenter->answers = {MsgResult::No};
    EXPECT_FALSE(fin->Cancelar(QLatin1String(Titulo)));
    EXPECT_TRUE(Chamadas(QStringLiteral("FinalizaTransacao")).isEmpty());
    EXPECT_EQ(1, tef->GetTransacoesEfetuadas().Count());

    // A client that cannot end them keeps them too, and says so.
    Cenario({QStringLiteral("retorno.FinalizaTransacao=11")});
    EXPECT_THROW(fin->CancelaTef(), Exception);
    EXPECT_EQ(1, tef->GetTransacoesEfetuadas().Count());
}

} // namespace

} // namespace Teste_UFinalizaVenda
