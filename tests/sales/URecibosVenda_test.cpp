// The receipt-printer printouts of a sale on the recording driver (lines and styles) and on the
// ESC/POS driver of a network printer on 127.0.0.1 (bytes): the receipt with its wrapping, phone
// and payment variants, the vouchers, the promissory note, and the card receipts over a scripted
// card-payment client with the retry question and the spooler question answered by script.
#include "../devices/DispositivosFalsos.h"
#include "MiniImpressoraGravadora.h"
#include "ScriptedPresenter.h"
#include "TefRoteiro.h"
#include "core/NumberText.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/uDtoFormaPgto.h"
#include "database/UDM1.h"
#include "devices/UMiniImpressora.h"
#include "devices/UTEF.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "sales/URecibosVenda.h"
#include "sales/uVenda.h"
#include "shell/UVariaveisGlobais.h"

#include "ImpressaoQt.h"
#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_URecibosVenda {

namespace {

using uDtoFormaPgto::TFormaPgtoDto;
using uDtoFormaPgto::TListaFormaPgto;
using uDtoItensVenda::TItemVendaDto;

Currency URecibosVendaTest_M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

TFormaPgtoDto *URecibosVendaTest_Linha(uDtoFormaPgto::TTipoFormaPgto tipo, int tPag, const char *valor,
                                       const char *descricao, QDate vencimento = QDate())
{
    auto *f = new TFormaPgtoDto;
    f->SetCodTipoPg(QStringLiteral("01"));
    f->SetDescricao(QLatin1String(descricao));
    f->SetTipoNFCe(quint8(tPag));
    f->Tipo = tipo;
    f->Valor = URecibosVendaTest_M(valor);
    if (vencimento.isValid()) {
        f->SetVencimento(vencimento);
    }
    return f;
}

TItemVendaDto *URecibosVendaTest_Item(qint64 produto, const char *nome, const char *qtde, const char *valUn)
{
    auto *i = new TItemVendaDto(true);
    i->IdProduto = produto;
    i->Nome = QLatin1String(nome);
    i->Qtde = URecibosVendaTest_M(qtde);
    i->ValUn = URecibosVendaTest_M(valUn);
    i->Tipo = QStringLiteral("P");
    i->Un = QStringLiteral("UN");
    return i;
}

class RecibosVendaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        presenter = &ScriptedPresenter::Install();
        Empresa = TEmpresa();
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO LTDA");
        Empresa.CNPJ = QStringLiteral("12345678000195");
        Empresa.Tel = QStringLiteral("1930304040");
        Empresa.Cidade = QStringLiteral("Campinas");
        Empresa.UF = QStringLiteral("SP");
        IdCaixaAtual = 1;
        IdOperadorLogado = QStringLiteral("5");
        NomeOperadorLogado = QStringLiteral("ANA");
        config.Mini()->SetFabricante(int(TImpressoras::impEpsonPOS));
        anterior = SetRelogioRecibos(TRelogioRecibos{[] { return QDateTime(QDate(2025, 3, 6), QTime(9, 5, 0)); },
                                                     [this](int ms) { esperas << ms; }});
        perguntaAnterior = SetPerguntaReimprimir([this](const QString &texto, bool naoHabilitado) {
            perguntas << texto + (naoHabilitado ? QStringLiteral(" [Não]") : QString());
            if (respostas.empty()) {
                return false;
            }
            const bool r = respostas.front();
            respostas.pop_front();
            return r;
        });
        venda.NewVenda();
        TVendaDto *v = venda.GetDados();
        v->IdVenda = 123;
        v->DtVenda = QDate(2025, 3, 5);
        v->HrVenda = QTime(14, 30, 15);
        v->Cliente = std::make_unique<TPessoaDto>(nullptr);
        v->Cliente->ForceId(20);
        v->Cliente->Razaosocial = nome60;
        v->Cliente->Cpfcnpj = QStringLiteral("123.456.789-09");
        v->Cliente->Tel = QStringLiteral("(19)3232-1000");
        v->Cliente->Cel = QStringLiteral("(19)99999-0000");
        v->Cliente->Logradouro = QStringLiteral("Rua das Flores");
        v->Cliente->Numero = QStringLiteral("45");
        v->Cliente->Bairro = QStringLiteral("Centro");
        v->Cliente->Cidade = QStringLiteral("Campinas");
        v->Cliente->Uf = QStringLiteral("SP");
        v->Cliente->Cep = QStringLiteral("13000-000");
        v->Vendedor = std::make_unique<TPessoaDto>(nullptr);
        v->Vendedor->ForceId(7);
        v->Vendedor->Razaosocial = QStringLiteral("MARIA");
        venda.AddItem(URecibosVendaTest_Item(101, "RACAO", "2", "40"));
        cancelado = URecibosVendaTest_Item(102, "COLEIRA", "1", "15");
        venda.AddItem(cancelado);
        venda.CancelItem(cancelado);
    }
    void TearDown() override
    {
        SetRelogioRecibos(anterior);
        SetPerguntaReimprimir(perguntaAnterior);
        Empresa = TEmpresa();
        SetMessagePresenter(nullptr);
    }
    void Pagar(std::initializer_list<TFormaPgtoDto *> linhas)
    {
        auto lst = std::make_shared<TListaFormaPgto>();
        for (TFormaPgtoDto *l : linhas) {
            lst->Add(l);
        }
        venda.SetPagamento(lst);
    }
    QStringList Caixas() const
    {
        QStringList out;
        for (const ShownMessage &m : presenter->shown) {
            out << m.caption + QStringLiteral(": ") + m.text;
        }
        return out;
    }

    TConfigTeste config;
    ScriptedPresenter *presenter = nullptr;
    TConexao conexao;
    TVenda venda{&conexao, TModoVenda::VendaBalcao};
    TItemVendaDto *cancelado = nullptr;
    const QString nome60 = QStringLiteral("0123456789").repeated(6);
    TRelogioRecibos anterior;
    TPerguntaReimprimir perguntaAnterior;
    QList<int> esperas;
    QStringList perguntas;
    std::deque<bool> respostas;
};

TEST_F(RecibosVendaTest, TheReceiptOfACashSaleWithChange)
{
    Pagar({URecibosVendaTest_Linha(uDtoFormaPgto::tfpEntrada, 1, "100", "DINHEIRO")});
    ASSERT_EQ(URecibosVendaTest_M("20"), venda.GetTroco());
    TImpressoraDeTeste impressora;
    TRecibosVenda(venda).Imprimir();
    ASSERT_EQ(1, impressora->Trabalhos.size());
    // The postal code does not fit after the address: it opens a line of its own, whole.
    const QString rua = QStringLiteral("RUA: Rua das Flores, 45, Centro, Campinas-SP");
    const QString h(48, QLatin1Char('#'));
    const QStringList esperado{
        QStringLiteral("PET SHOP AMIGO LTDA"),
        QStringLiteral("CNPJ: 12345678000195            FONE: 1930304040"),
        QStringLiteral(" "),
        h,
        QStringLiteral("PEDIDO"),
        h,
        QStringLiteral("venda: 0000123               05/03/2025 14:30:15"),
        QStringLiteral("Não é Válido como cupom fiscal"),
        QString(),
        QStringLiteral("VENDEDOR: MARIA"),
        QStringLiteral(" "),
        QStringLiteral("CLIENTE:  ") + nome60.left(38),
        QStringLiteral("          ") + nome60.mid(38),
        QStringLiteral("CPF:      123.456.789-09"),
        QStringLiteral("FONES:    (19)99999-0000 / (19)3232-1000"),
        rua,
        QStringLiteral("          CEP: 13000-000"),
        QString(),
        QStringLiteral("ITENS"),
        QStringLiteral("ITEM PRODUTO"),
        QStringLiteral("        QTDE   VAL.UN    ACRE.   DESC.  SUBTOTAL"),
        QString(48, QLatin1Char('=')),
        QStringLiteral("0001 101-RACAO"),
        QStringLiteral("       2,00    40,000     0,00    0,00     80,00"),
        QString(48, QLatin1Char('-')),
        QStringLiteral("                        +ACRESCIMO:      R$ 0,00"),
        QStringLiteral("                        -DESCONTO:       R$ 0,00"),
        QStringLiteral("                        =TOTAL:         R$ 80,00"),
        QStringLiteral("                          DINHEIRO:    R$ 100,00"),
        QStringLiteral("                        TROCO:          R$ 20,00"),
        h,
        QStringLiteral("Caixa: 1"),
        QStringLiteral("Operador: 5 ANA"),
        QString(),
        QStringLiteral("Não é Válido como cupom fiscal"),
        QStringLiteral("Volte Sempre!!!"),
    };
    const TTrabalhoGravado &t = impressora->Ultimo();
    EXPECT_EQ(esperado, t.Textos());
    EXPECT_EQ(1, t.Contar(TItemGravado::TTipo::Imagem));
    const QList<TItemGravado> titulo = t.LinhasCom(QStringLiteral("PEDIDO"));
    ASSERT_EQ(1, titulo.size());
    EXPECT_TRUE(titulo[0].Negrito());
    EXPECT_EQ(TDensidade::Expandido, titulo[0].Densidade());
    EXPECT_EQ(TAlinhamento::Centralizado, titulo[0].Alinhamento());
    const QList<TItemGravado> itens = t.LinhasCom(QStringLiteral("ITENS"));
    ASSERT_EQ(1, itens.size());
    EXPECT_TRUE(itens[0].Negrito());
    EXPECT_EQ(TDensidade::Normal, itens[0].Densidade());
    // The payment line keeps what was paid: a reprint prints 100,00 again, not 120,00.
    EXPECT_EQ(URecibosVendaTest_M("80"), venda.GetListaFormaPgto()->Items(0)->Valor);
    TRecibosVenda(venda).Imprimir();
    EXPECT_EQ(esperado, impressora->Ultimo().Textos());
    EXPECT_TRUE(presenter->shown.isEmpty()) << Caixas().join(QLatin1Char('|')).toStdString();
}

// A PIX line is followed by its transaction id, whole, over as many lines as it takes.
TEST_F(RecibosVendaTest, APixLinePrintsItsTransactionIdWhole)
{
    TFormaPgtoDto *pix = URecibosVendaTest_Linha(uDtoFormaPgto::tfpEntrada, 17, "80", "PIX");
    const QString id = QStringLiteral("E18208336202612191605") + QString(59, QLatin1Char('7'));
    pix->NumeroAutorizacaoRede = id;
    Pagar({pix});
    TImpressoraDeTeste impressora;
    TRecibosVenda(venda).Imprimir();
    const QStringList t = impressora->Ultimo().Textos();
    const qsizetype i = t.indexOf(QStringLiteral("                               PIX:     R$ 80,00"));
    ASSERT_GE(i, 0) << t.join(QLatin1Char('|')).toStdString();
    const QString todo = QStringLiteral("ID PIX: ") + id;
    EXPECT_EQ(todo.left(48), t.value(i + 1));
    EXPECT_EQ(QStringLiteral("        ") + todo.mid(48, 40), t.value(i + 2));
    EXPECT_TRUE(t.value(i + 3).contains(QStringLiteral("TROCO:"))) << t.value(i + 3).toStdString();
}

// The customer's postal code is printed whole, "00000-000", on the address's last line when it fits
// there, else on a line of its own; never cut between two lines.
TEST_F(RecibosVendaTest, ThePostalCodeIsNeverCutBetweenTwoLines)
{
    struct Caso
    {
        const char *nome;
        QString logradouro;
        QString cep;
        QStringList linhas; // from "RUA:" to the blank line after the address
    };
    const QString recuo(10, QLatin1Char(' '));
    const Caso casos[] = {
        {"a short address takes it on its line",
         QStringLiteral("R"),
         QStringLiteral("13000000"),
         {QStringLiteral("RUA: R, 45, Centro, Campinas-SP CEP: 13000-000")}},
        {"the code typed with its dash",
         QStringLiteral("R"),
         QStringLiteral("13000-000"),
         {QStringLiteral("RUA: R, 45, Centro, Campinas-SP CEP: 13000-000")}},
        // 33 + 15 = 48: the last column.
        {"exactly the line's width",
         QStringLiteral("R X"),
         QStringLiteral("13000000"),
         {QStringLiteral("RUA: R X, 45, Centro, Campinas-SP CEP: 13000-000")}},
        {"one character more opens a line",
         QStringLiteral("R XY"),
         QStringLiteral("13000000"),
         {QStringLiteral("RUA: R XY, 45, Centro, Campinas-SP"), recuo + QStringLiteral("CEP: 13000-000")}},
        {"a wrapped address: after its last line",
         QStringLiteral("Avenida Doutor Joao Batista de Oliveira"),
         QStringLiteral("13000000"),
         {QStringLiteral("RUA: Avenida Doutor Joao Batista de Oliveira, 45"),
          recuo + QStringLiteral(", Centro, Campinas-SP CEP: 13000-000")}},
        {"no postal code",
         QStringLiteral("Rua XY"),
         QString(),
         {QStringLiteral("RUA: Rua XY, 45, Centro, Campinas-SP")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        venda.GetDados()->Cliente->Logradouro = c.logradouro;
        venda.GetDados()->Cliente->Cep = c.cep;
        Pagar({URecibosVendaTest_Linha(uDtoFormaPgto::tfpEntrada, 1, "80", "DINHEIRO")});
        TImpressoraDeTeste impressora;
        TRecibosVenda(venda).Imprimir();
        const QStringList t = impressora->Ultimo().Textos();
        const qsizetype i = t.indexOf(c.linhas.first());
        ASSERT_GE(i, 0) << t.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(c.linhas, t.mid(i, c.linhas.size())) << t.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QString(), t.value(i + c.linhas.size()));
    }
}

TEST_F(RecibosVendaTest, ReceiptVariants)
{
    struct Case
    {
        const char *nome;
        const char *tel;
        const char *cel;
        bool parcial;
        bool semPagamento;
        QStringList presentes;
        QStringList ausentes;
    };
    const Case cases[] = {
        {"both phones", "1", "2", false, false, {QStringLiteral("FONES:    2 / 1")}, {}},
        {"only the mobile", "", "2", false, false, {QStringLiteral("FONES:    2")}, {QStringLiteral("FONES:    2 / ")}},
        {"only the phone", "1", "", false, false, {QStringLiteral("FONES:    1")}, {}},
        {"no phone", "", "", false, false, {}, {QStringLiteral("FONES:")}},
        {"paid in part",
         "",
         "",
         true,
         false,
         {QStringLiteral("PAGAMENTO PARCIAL"), QStringLiteral("                        RESTANTE:       R$ 50,00"),
          QStringLiteral("                          DINHEIRO:     R$ 30,00")},
         {QStringLiteral("TROCO:"), QStringLiteral("PEDIDO")}},
        {"without payment lines",
         "",
         "",
         false,
         true,
         {QStringLiteral("                        TROCO:           R$ 0,00")},
         {QStringLiteral("DINHEIRO")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        venda.GetDados()->Cliente->Tel = QLatin1String(c.tel);
        venda.GetDados()->Cliente->Cel = QLatin1String(c.cel);
        venda.PagamentoParcial = c.parcial;
        if (!c.semPagamento) {
            Pagar({URecibosVendaTest_Linha(uDtoFormaPgto::tfpEntrada, 1, c.parcial ? "30" : "80", "DINHEIRO")});
        } else {
            venda.GetListaFormaPgto()->Clear();
        }
        TImpressoraDeTeste impressora;
        TRecibosVenda(venda).Imprimir();
        ASSERT_EQ(1, impressora->Trabalhos.size());
        const QStringList textos = impressora->Ultimo().Textos();
        for (const QString &p : c.presentes) {
            EXPECT_TRUE(textos.contains(p)) << p.toStdString();
        }
        for (const QString &a : c.ausentes) {
            EXPECT_TRUE(impressora->Ultimo().LinhasCom(a).isEmpty()) << a.toStdString();
        }
        EXPECT_TRUE(impressora->Ultimo().LinhasCom(QStringLiteral("COLEIRA")).isEmpty());
        EXPECT_TRUE(presenter->shown.isEmpty());
    }
}

TEST_F(RecibosVendaTest, TheReceiptOnANetworkPrinterAndItsFailure)
{
    Pagar({URecibosVendaTest_Linha(uDtoFormaPgto::tfpEntrada, 1, "80", "DINHEIRO")});
    {
        TImpressoraRede rede(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
        config.Mini()->SetPorta(rede.Endereco());
        TRecibosVenda(venda).Imprimir();
        const QByteArray b = rede.Encerrar(1);
        EXPECT_TRUE(b.contains("venda: 0000123")) << b.toStdString();
        EXPECT_TRUE(b.contains("Volte Sempre!!!"));
        EXPECT_FALSE(b.contains("COLEIRA"));
        EXPECT_TRUE(presenter->shown.isEmpty()) << Caixas().join(QLatin1Char('|')).toStdString();
    }
    // Nobody listens on the port: the operator is told, nothing is raised.
    config.Mini()->SetPorta(QStringLiteral("127.0.0.1:1"));
    TRecibosVenda(venda).Imprimir();
    EXPECT_EQ(QStringList{QStringLiteral("Venda: Erro ao imprimir venda, por favor verifique a impressora")}, Caixas());
}

TEST_F(RecibosVendaTest, NoPrinterPrintsNothing)
{
    config.Mini()->SetFabricante(int(TImpressoras::impNenhuma));
    TImpressoraDeTeste impressora(TImpressoras::impNenhuma);
    TTefRoteiro tef;
    tef.Comprovante = QStringList{QStringLiteral("VIA CLIENTE")};
    TRecibosVenda r(venda, &tef);
    r.Imprimir();
    r.ImprimirPreVenda();
    r.ImprimirPromissoria();
    const TReturnBoolean t = r.ImprimirTEF(QStringLiteral("000123"));
    EXPECT_TRUE(t.Value);
    EXPECT_FALSE(t.HasError);
    EXPECT_EQ(0, impressora->Criados);
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_TRUE(perguntas.isEmpty());
}

TEST_F(RecibosVendaTest, VouchersOnePerWholeUnit)
{
    struct Case
    {
        const char *qtde;
        int vales;
    };
    const Case cases[] = {{"2.5", 2}, {"0.5", 0}, {"1", 1}, {"3", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.qtde);
        venda.GetDados()->Itens.Items(0)->Qtde = URecibosVendaTest_M(c.qtde);
        cancelado->Qtde = URecibosVendaTest_M("4");
        TImpressoraDeTeste impressora;
        TRecibosVenda(venda).ImprimirPreVenda();
        ASSERT_EQ(c.vales, impressora->Trabalhos.size());
        for (const TTrabalhoGravado &t : impressora->Trabalhos) {
            EXPECT_EQ(
                (QStringList{QStringLiteral("VALE"), QStringLiteral("                             06/03/2025 09:05:00"),
                             QString(48, QLatin1Char('#')), QStringLiteral("101-RACAO")}),
                t.Textos());
            EXPECT_TRUE(t.Itens[0].Negrito());
            EXPECT_EQ(TDensidade::Expandido, t.Itens[0].Densidade());
            EXPECT_EQ(TAlinhamento::Centralizado, t.Itens[0].Alinhamento());
            EXPECT_EQ(TDensidade::Expandido, t.Itens[3].Densidade());
            EXPECT_EQ(TAlinhamento::AEsquerda, t.Itens[3].Alinhamento());
        }
    }
    // A long product name: 24, then 5 blanks and 19 at a time.
    venda.GetDados()->Itens.Items(0)->Qtde = URecibosVendaTest_M("1");
    venda.GetDados()->Itens.Items(0)->Nome = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    TImpressoraDeTeste impressora;
    TRecibosVenda(venda).ImprimirPreVenda();
    ASSERT_EQ(1, impressora->Trabalhos.size());
    EXPECT_EQ((QStringList{QStringLiteral("101-ABCDEFGHIJKLMNOPQRST"), QStringLiteral("     UVWXYZ")}),
              impressora->Ultimo().Textos().mid(3));
}

TEST_F(RecibosVendaTest, ThePromissoryNoteOfTheCashInstalments)
{
    // A total of 130,00: two cash-like instalments of 50,00 and a card one of 30,00.
    venda.GetDados()->Itens.Items(0)->Qtde = URecibosVendaTest_M("3.25");
    auto lst = std::make_shared<TListaFormaPgto>();
    lst->Add(URecibosVendaTest_Linha(uDtoFormaPgto::tfpParcela, 1, "50", "CARNE", QDate(2025, 4, 10)));
    lst->Add(URecibosVendaTest_Linha(uDtoFormaPgto::tfpParcela, 99, "50", "CARNE", QDate(2025, 4, 20)));
    lst->Add(URecibosVendaTest_Linha(uDtoFormaPgto::tfpParcela, 3, "30", "CARTAO", QDate(2025, 5, 30)));
    venda.SetPagamento(lst);
    TRecibosVenda r(venda);
    QDate vencimento;
    EXPECT_EQ(URecibosVendaTest_M("100"), r.ValorPromissoria(&vencimento));
    EXPECT_EQ(QDate(2025, 4, 20), vencimento);

    TImpressoraDeTeste impressora;
    r.ImprimirPromissoria();
    ASSERT_EQ(1, impressora->Trabalhos.size());
    const TTrabalhoGravado &t = impressora->Ultimo();
    const QStringList textos = t.Textos();
    const QString e(48, QLatin1Char('*'));
    ASSERT_GE(textos.size(), 7);
    EXPECT_EQ((QStringList{e, QStringLiteral("NOTA PROMISSORIA"), e, QString(),
                           QStringLiteral("N: 0000123        VENCIMENTO 20 de Abril de 2025"),
                           QStringLiteral("                                    VALOR 100,00"), QString()}),
              textos.mid(0, 7));
    const QList<TItemGravado> titulo = t.LinhasCom(QStringLiteral("NOTA PROMISSORIA"));
    ASSERT_EQ(1, titulo.size());
    EXPECT_TRUE(titulo[0].DuplaAltura());
    EXPECT_TRUE(titulo[0].Negrito());
    // The promise in pieces of 48, up to the empty line before the place of payment.
    const qsizetype fim = textos.indexOf(QStringLiteral("PAGAVEL EM: Campinas - SP"));
    ASSERT_GT(fim, 8);
    const QString promessa = textos.mid(7, fim - 8).join(QString());
    EXPECT_EQ(QStringLiteral("A(os) ") + ValueInWords(Currency(20), false) + QStringLiteral(" de Abril de ") +
                  ValueInWords(Currency(2025), false) +
                  QStringLiteral(" pagar por esta única via de NOTA PROMISSÓRIA a PET SHOP AMIGO LTDA, CPF/CNPJ: "
                                 "12345678000195 OU A SUA ORDEM A QUANTIA DE ") +
                  ValueInWords(Currency(100), true) + QStringLiteral(" EM MOEDA CORRENTE DESTE PAIS. "),
              promessa)
        << promessa.toStdString();
    for (const QString &l : textos) {
        EXPECT_LE(l.size(), 48) << l.toStdString();
    }
    EXPECT_TRUE(textos.contains(QStringLiteral("PAGAVEL EM: Campinas - SP")));
    EXPECT_TRUE(textos.contains(QStringLiteral("EMITENTE:   ") + nome60.left(36)));
    EXPECT_TRUE(textos.contains(QStringLiteral("    05 de Março de 2025 ________________________")));
    const QList<TItemGravado> assinatura = t.LinhasCom(QStringLiteral("assinatura do emitente"));
    ASSERT_EQ(1, assinatura.size());
    EXPECT_EQ(TAlinhamento::ADireita, assinatura[0].Alinhamento());

    // Card instalments alone, or no customer: no note.
    auto cartao = std::make_shared<TListaFormaPgto>();
    cartao->Add(URecibosVendaTest_Linha(uDtoFormaPgto::tfpParcela, 3, "130", "CARTAO", QDate(2025, 5, 30)));
    venda.SetPagamento(cartao);
    TImpressoraDeTeste outra;
    TRecibosVenda(venda).ImprimirPromissoria();
    EXPECT_EQ(0, outra->Trabalhos.size());
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(RecibosVendaTest, CardReceipts)
{
    TTefRoteiro tef;
    tef.Comprovante = QStringList{QStringLiteral("VIA CLIENTE"), QString(), QStringLiteral("CARTAO ****1234")};
    {
        TImpressoraDeTeste impressora;
        const TReturnBoolean r = TRecibosVenda(venda, &tef).ImprimirTEF(QStringLiteral("000123"));
        EXPECT_TRUE(r.Value);
        EXPECT_FALSE(r.HasError);
        ASSERT_EQ(1, impressora->Trabalhos.size());
        EXPECT_TRUE(impressora->Ultimo().LinhaALinha);
        EXPECT_EQ((QStringList{QStringLiteral("VIA CLIENTE"), QStringLiteral(" "), QStringLiteral("CARTAO ****1234")}),
                  impressora->Ultimo().Textos());
        EXPECT_EQ(QStringList{QStringLiteral("GetImpressao(000123)")}, tef.Chamadas);
        EXPECT_TRUE(esperas.isEmpty());
    }
    // A spooler printer: the pause through the clock, then the question.
    struct Case
    {
        int resposta;
        bool value;
        bool hasError;
        int perguntas;
    };
    const Case cases[] = {{MsgResult::Yes, true, false, 0}, {MsgResult::No, true, true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resposta);
        presenter->shown.clear();
        presenter->answers = {c.resposta};
        perguntas.clear();
        esperas.clear();
        TImpressoraDeTeste impressora(TImpressoras::impEpsonPOS, true);
        const TReturnBoolean r = TRecibosVenda(venda, &tef).ImprimirTEF(QStringLiteral("000123"));
        EXPECT_EQ(c.value, r.Value);
        EXPECT_EQ(c.hasError, r.HasError);
        EXPECT_EQ(QList<int>{3000}, esperas);
        EXPECT_EQ(QStringList{QStringLiteral("TEF: Impressão ocorreu normalmente?")}, Caixas());
        EXPECT_EQ(c.perguntas, perguntas.size());
    }
}

TEST_F(RecibosVendaTest, FailedCardReceiptsAskToTryAgain)
{
    TTefRoteiro tef;
    tef.Comprovante = QStringList{QStringLiteral("VIA CLIENTE")};
    TImpressoraDeTeste impressora;
    impressora->ErroAoImprimir = QStringLiteral("sem papel");
    const QString erro = QStringLiteral("TEF: Erro de Conexão com a Impressora.");
    const QString pergunta = QStringLiteral("Deseja continuar a impressão do Comprovante? [Não]");

    // ImprimirTEF: "Sim" leaves Value false (the caller calls again), "Não" gives up.
    respostas = {true};
    TReturnBoolean r = TRecibosVenda(venda, &tef).ImprimirTEF(QStringLiteral("1"));
    EXPECT_FALSE(r.Value);
    EXPECT_TRUE(r.HasError);
    respostas = {false};
    r = TRecibosVenda(venda, &tef).ImprimirTEF(QStringLiteral("1"));
    EXPECT_TRUE(r.Value);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ((QStringList{erro, erro}), Caixas());
    EXPECT_EQ((QStringList{pergunta, pergunta}), perguntas);

    // ReimprimirTEF loops while "Sim".
    presenter->shown.clear();
    perguntas.clear();
    tef.Chamadas.clear();
    respostas = {true, true, false};
    TRecibosVenda(venda, &tef).ReimprimirTEF();
    EXPECT_EQ(3, perguntas.size());
    EXPECT_EQ(3, presenter->shown.size());
    EXPECT_EQ((QStringList{QStringLiteral("ReimpressaoCupom"), QStringLiteral("GetImpressao()"),
                           QStringLiteral("GetImpressao()"), QStringLiteral("GetImpressao()")}),
              tef.Chamadas);

    // The client refuses the reprint: nothing else happens.
    tef.Chamadas.clear();
    perguntas.clear();
    tef.RespostaReimpressao = false;
    TRecibosVenda(venda, &tef).ReimprimirTEF();
    EXPECT_EQ(QStringList{QStringLiteral("ReimpressaoCupom")}, tef.Chamadas);
    EXPECT_TRUE(perguntas.isEmpty());
}

TEST_F(RecibosVendaTest, CancellingTheLastCardPayment)
{
    struct Case
    {
        const char *nome;
        bool cancela;
        bool falha;
        QStringList chamadas;
    };
    const Case cases[] = {
        {"printed at once",
         true,
         false,
         {QStringLiteral("CancelamentoPagamento()"), QStringLiteral("GetImpressao()"),
          QStringLiteral("FinalizaTransacao")}},
        {"printed after a retry refused",
         true,
         true,
         {QStringLiteral("CancelamentoPagamento()"), QStringLiteral("GetImpressao()"),
          QStringLiteral("FinalizaTransacao")}},
        {"refused by the client", false, false, {QStringLiteral("CancelamentoPagamento()")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TTefRoteiro tef;
        tef.Comprovante = QStringList{QStringLiteral("CANCELAMENTO")};
        tef.RespostaCancelamento = c.cancela;
        TImpressoraDeTeste impressora;
        if (c.falha) {
            impressora->ErroAoImprimir = QStringLiteral("sem papel");
        }
        TRecibosVenda(venda, &tef).CancelarTEF();
        EXPECT_EQ(c.chamadas, tef.Chamadas);
    }
}

TEST(RecibosVendaQuebraTest, WrapsWithAnIndent)
{
    struct Case
    {
        const char *texto;
        int largura;
        int recuo;
        QStringList linhas;
    };
    const Case cases[] = {
        {"", 10, 2, {QString()}},
        {"ABCDEFGHIJ", 10, 2, {QStringLiteral("ABCDEFGHIJ")}},
        {"ABCDEFGHIJK", 10, 2, {QStringLiteral("ABCDEFGHIJ"), QStringLiteral("  K")}},
        {"ABCDEFGHIJKLMNOPQRSTU",
         10,
         2,
         {QStringLiteral("ABCDEFGHIJ"), QStringLiteral("  KLMNOPQR"), QStringLiteral("  STU")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.linhas, QuebrarRecibo(QLatin1String(c.texto), c.largura, c.recuo)) << c.texto;
    }
}

} // namespace

} // namespace Teste_URecibosVenda
