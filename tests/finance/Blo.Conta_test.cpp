// The account and cash-book data objects against the private server: every field of an account
// written and read back (a history longer than 50 characters whole, the person's name through the
// join), a missing number refused with its message, a customer's open receivables by due date,
// the remainders of account 1 found by their marker and never those of 12 or 105, the cash-book
// rows of a generating document with an apostrophe, and the generic insert of an entry.
#include "JobsTeste.h"
#include "finance/Blo.Conta.h"
#include "finance/Blo.LivroCaixa.h"

namespace Teste_Blo_Conta {

using namespace JobsTeste;

namespace {

class ContaBloTest : public Fixture
{
protected:
    QStringList Ids(const TReturnObjLst<TContaDto> &r) const
    {
        QStringList l;
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        if (r.Value) {
            for (int i = 0; i < r.Value->Count(); ++i) {
                l << QString::number(r.Value->Items(i)->IdConta.Value());
            }
        }
        return l;
    }
};

TEST_F(ContaBloTest, EveryFieldOfAnAccountIsWrittenAndReadBack)
{
    Pessoa(5, QStringLiteral("A"), QStringLiteral("0"), QString(), 10);
    Exec(QStringLiteral("INSERT INTO centro_custo (idCentroCusto, descricao) VALUES (7, 'LOJA')"));
    TContaBlo blo(dm->ZConnection);
    TContaDto &c = *blo.Registro();
    const QString historico = QStringLiteral("RST:3 ") + QString(200, QLatin1Char('h'));
    c.TpOrigem.SetValue(QStringLiteral("MOV"));
    c.Tipo.SetValue(QStringLiteral("C"));
    c.Status.SetValue(QStringLiteral("P"));
    c.IdOrigem.SetValue(4242);
    c.IdPessoa.SetValue(5);
    c.Parcela.SetValue(2);
    c.QtdeParcelas.SetValue(3);
    c.Historico.SetValue(historico);
    c.CodContasCaixa.SetValue(QStringLiteral("1.01"));
    c.CaixaLancamento.SetValue(9);
    c.IdCaixa.SetValue(1);
    c.DtLancamento.SetValue(QDateTime(QDate(2025, 3, 4), QTime(10, 11, 12)));
    c.DtVencimento.SetValue(QDate(2025, 4, 4));
    c.Valor.SetValue(Currency::fromSql(QStringLiteral("150.25")));
    c.ValDesconto.SetValue(Currency::fromSql(QStringLiteral("1.10")));
    c.ValMulta.SetValue(Currency::fromSql(QStringLiteral("2.20")));
    c.ValJuros.SetValue(Currency::fromSql(QStringLiteral("3.30")));
    c.ValTaxa.SetValue(Currency::fromSql(QStringLiteral("4.40")));
    c.CaixaBaixa.SetValue(9);
    c.DtBaixa.SetValue(QDateTime(QDate(2025, 4, 5), QTime(8, 9, 10)));
    c.CodTipoPg.SetValue(QStringLiteral("DI"));
    c.ValBaixa.SetValue(Currency::fromSql(QStringLiteral("150.25")));
    c.MotivoExtorno.SetValue(QStringLiteral("sem motivo"));
    c.CaixaExtorno.SetValue(9);
    c.DtExtorno.SetValue(QDateTime(QDate(2025, 4, 6), QTime(7, 8, 9)));
    c.IdCentroCusto.SetValue(7);
    c.TipoIntegracao.SetValue(1);
    c.NumeroControle.SetValue(QStringLiteral("123456"));
    c.CNPJRedeAdquirente.SetValue(QStringLiteral("11222333000181"));
    c.CodigoBandeira.SetValue(2);
    c.NumeroAutorizacaoRede.SetValue(QStringLiteral("AUT998877"));
    c.IdFila.SetValue(QStringLiteral("FILA01"));
    c.BinCartao.SetValue(QStringLiteral("411111"));
    c.DonoCartao.SetValue(QStringLiteral("JOAO TITULAR"));
    c.DataExpiracao.SetValue(QStringLiteral("12/29"));
    c.InstituicaoFinanceira.SetValue(QStringLiteral("BANCO EMISSOR"));
    c.UltimosQuatroDigitos.SetValue(QStringLiteral("1111"));
    const TReturnBoolean gravado = blo.Insert();
    ASSERT_FALSE(gravado.HasError) << gravado.Mensage.toStdString();
    const qint64 id = c.IdConta.Value();
    ASSERT_GT(id, 0);

    const TReturnCustom<TContaDto> lido = blo.SelectById(id);
    ASSERT_FALSE(lido.HasError) << lido.Mensage.toStdString();
    ASSERT_TRUE(lido.Value);
    const QList<TDtoProperty> &escritos = c.Properties();
    const QList<TDtoProperty> &lidos = lido.Value->Properties();
    ASSERT_EQ(escritos.size(), lidos.size());
    for (int i = 0; i < escritos.size(); ++i) {
        const TBaseField *e = escritos.at(i).Field;
        const TBaseField *l = lidos.at(i).Field;
        if (e->KeyField() == TKeyField::ForeignField) {
            continue;
        }
        EXPECT_EQ(l->GetValueToSQL(), e->GetValueToSQL()) << e->FieldName().toStdString();
    }
    EXPECT_EQ(lido.Value->Historico.Value(), historico);
    EXPECT_EQ(lido.Value->RazaoSocial.Value(), QStringLiteral("PESSOA 5"));
    EXPECT_EQ(Ids(blo.SelectByOrigem(QStringLiteral("MOV"), 4242)), QStringList{QString::number(id)});
    EXPECT_TRUE(Ids(blo.SelectByOrigem(QStringLiteral("MO'V"), 4242)).isEmpty());
}

TEST_F(ContaBloTest, AMissingNumberIsRefusedAndOpenReceivablesComeByDueDate)
{
    TContaBlo blo(dm->ZConnection);
    const TReturnCustom<TContaDto> nada = blo.SelectById(987654);
    EXPECT_TRUE(nada.HasError);
    EXPECT_EQ(nada.Mensage, QStringLiteral("A quantidade de registros de contas encontrada diverge de um."));

    Pessoa(5, QStringLiteral("A"), QStringLiteral("0"), QString(), 10);
    Pessoa(6, QStringLiteral("A"), QStringLiteral("0"), QString(), 10);
    EXPECT_TRUE(Ids(blo.GetDebitosEmAberto(6)).isEmpty());
    const qint64 tarde = Conta(5, QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("10"),
                               QStringLiteral("2025-05-10"), QStringLiteral("maio"));
    const qint64 cedo = Conta(5, QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("10"),
                              QStringLiteral("2025-02-10"), QStringLiteral("fevereiro"));
    Conta(5, QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("10"), QStringLiteral("2025-01-10"),
          QStringLiteral("paga"));
    Conta(5, QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("10"), QStringLiteral("2025-01-10"),
          QStringLiteral("a pagar"));
    Conta(6, QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("10"), QStringLiteral("2025-01-10"),
          QStringLiteral("a pagar"));
    EXPECT_EQ(Ids(blo.GetDebitosEmAberto(5)), (QStringList{QString::number(cedo), QString::number(tarde)}));
    EXPECT_TRUE(Ids(blo.GetDebitosEmAberto(6)).isEmpty());
}

TEST_F(ContaBloTest, RemaindersOfOneAreFoundByTheirMarkerNotThoseOfTwelveOrOneHundredFive)
{
    Pessoa(5, QStringLiteral("A"), QStringLiteral("0"), QString(), 10);
    const auto conta = [this](const char *status, const char *historico) {
        return QString::number(Conta(5, QStringLiteral("C"), QLatin1String(status), QStringLiteral("10"),
                                     QStringLiteral("2025-05-10"), QLatin1String(historico)));
    };
    const QString aberta = conta("A", "RST:1 venda 7");
    const QString paga = conta("P", "RST:1 venda 8");
    conta("A", "RST:12 venda 9");
    conta("A", "RST:105 venda 10");
    conta("A", "Venda RST:1 no meio");
    conta("P", "RST:10 venda 11");
    TContaBlo blo(dm->ZConnection);
    blo.Registro()->IdConta.SetValue(1);
    EXPECT_EQ(Ids(blo.GetContasVinculasEmAberto()), QStringList{aberta});
    EXPECT_EQ(Ids(blo.GetContasVinculasBaixadas()), QStringList{paga});
    EXPECT_EQ(MarcaRestoConta(12), QStringLiteral("RST:12 "));
}

TEST_F(ContaBloTest, CashBookRowsOfADocumentWithAnApostropheAndTheGenericInsert)
{
    TLivroCaixaBlo blo(dm->ZConnection);
    TLivroCaixaBlo outro(dm->ZConnection);
    const auto lancar = [&](TLivroCaixaBlo &b, const QString &doc, const char *valor, const char *leitura = "0") {
        TLivroCaixaDto &l = *b.Registro();
        l.DtLancamento.SetValue(QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
        l.DtCadastro.SetValue(QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
        l.Tipo.SetValue(QStringLiteral("C"));
        l.Valor.SetValue(Currency::fromSql(QLatin1String(valor)));
        l.Historico.SetValue(QStringLiteral("entrada"));
        l.CodContasCaixa.SetValue(QStringLiteral("1.01"));
        l.Caixa.SetValue(Operador);
        l.IdCaixa.SetValue(Caixa);
        l.DocGerador.SetValue(doc);
        l.CodTipoPg.SetValue(QStringLiteral("DI"));
        l.Leitura.SetValue(Currency::fromSql(QLatin1String(leitura)));
        const TReturnBoolean r = b.Insert();
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        return l.IdLivroCaixa.Value();
    };
    // A meter reading keeps the column's three decimals.
    const qint64 primeiro = lancar(blo, QStringLiteral("O'12"), "10.50", "130.255");
    lancar(outro, QStringLiteral("O12"), "3");
    const TReturnObjLst<TLivroCaixaDto> achados = blo.SelectByCodGerador(QStringLiteral("O'12"));
    ASSERT_FALSE(achados.HasError) << achados.Mensage.toStdString();
    ASSERT_EQ(achados.Value->Count(), 1);
    EXPECT_EQ(achados.Value->Items(0)->IdLivroCaixa.Value(), primeiro);
    EXPECT_EQ(achados.Value->Items(0)->Valor.Value(), Currency::fromSql(QStringLiteral("10.50")));
    EXPECT_EQ(achados.Value->Items(0)->Leitura.Value(), Currency::fromSql(QStringLiteral("130.255")));
    EXPECT_EQ(Linhas(QStringLiteral(
                  "SELECT docGerador, valor, caixa, idCaixa, leitura FROM livro_caixa ORDER BY idLivroCaixa")),
              (QStringList{QStringLiteral("O'12|10.50|9|1|130.255"), QStringLiteral("O12|3.00|9|1|0.000")}));
}

} // namespace

} // namespace Teste_Blo_Conta
