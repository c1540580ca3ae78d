// The cheques under offscreen against the private server: the list's date, state and kind
// filters (a cheque without account under neither kind) and its search matching quotes and
// percent signs literally; the record's account chooser refused without a kind, taking the
// account's value and due date, the bank chooser and the saved state; the cheque report's counts
// and sums by state and the position report's "CRÉDITO" and "DÉBITO" groups.
#include "RelatorioFinanceiroTeste.h"
#include "core/UDataSet.h"
#include "core/UDBUtils.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "finance/ui/UCheques.h"
#include "finance/ui/UrptCheques.h"
#include "finance/ui/UrptPosicaoCheques.h"

#include <QLineEdit>

namespace Teste_UCheques {

using namespace FinanceiroTeste;

namespace {

class ChequesTest : public RelatorioFixture
{
protected:
    void SetUp() override
    {
        RelatorioFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM cheques"));
        Exec(QStringLiteral("REPLACE INTO bancos (codBanco, nome) VALUES ('001', 'BANCO DO BRASIL'), "
                            "('237', 'BRADESCO')"));
        Con()->Commit();
        const QDate hoje = QDate::currentDate();
        dia10 = QDate(hoje.year(), hoje.month(), 10);
        receber = Conta("C", Cliente, "150.00", dia10, "Venda 10");
        pagar = Conta("D", Fornecedor, "80.00", dia10, "Compra 7");
        ch1 = Cheque(receber, "A", "JOAO TITULAR", "100.00");
        ch2 = Cheque(pagar, "C", "LOJA TITULAR", "80.00");
        ch3 = Cheque(0, "D", "O'Brien 50%", "25.50");
        TUserControl::LimparCatalogoExtras();
        TlstCheques::ExecutarBusca = [this](TlstAuxiliar &d) { return Buscar(d); };
        TfchCheques::ExecutarBusca = [this](TlstAuxiliar &d) { return Buscar(d); };
    }
    void TearDown() override
    {
        TlstCheques::ExecutarBusca = nullptr;
        TfchCheques::ExecutarBusca = nullptr;
        if (dm && dm->zqCheques) {
            SQLReset(*dm->zqCheques);
        }
        RelatorioFixture::TearDown();
        Exec(QStringLiteral("DELETE FROM cheques"));
        Con()->Commit();
    }
    int Buscar(TlstAuxiliar &d)
    {
        titulos << d.windowTitle();
        d.edtConsulta->setText(textoBusca);
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    }
    static qint64 Cheque(qint64 conta, const char *status, const char *titular, const char *valor)
    {
        QSqlQuery q(dm->ZConnection->Db());
        q.prepare(QStringLiteral("INSERT INTO cheques (idConta, codBanco, agencia, conta, numero, valor, dtCadastro, "
                                 "bomPara, status, proprietario) VALUES (?, '001', '1234', '5678', ?, ?, CURDATE(), "
                                 "CURDATE(), ?, ?)"));
        q.addBindValue(conta > 0 ? QVariant(conta) : QVariant());
        q.addBindValue(QStringLiteral("N%1").arg(QString::fromUtf8(titular).left(4)));
        q.addBindValue(QString::fromLatin1(valor));
        q.addBindValue(QString::fromLatin1(status));
        q.addBindValue(QString::fromUtf8(titular));
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        const qint64 id = q.lastInsertId().toLongLong();
        Con()->Commit();
        return id;
    }
    static QStringList Ids()
    {
        QStringList ids;
        TDataSet *q = dm->zqCheques;
        const TField *f = q->FieldByName(QStringLiteral("idCheque"));
        for (int i = 0; i < q->RecordCount(); ++i) {
            ids << q->RowValue(i, f).toString();
        }
        ids.sort();
        return ids;
    }
    static QString Id(qint64 id) { return QString::number(id); }

    QDate dia10;
    qint64 receber = 0, pagar = 0, ch1 = 0, ch2 = 0, ch3 = 0;
    QString textoBusca;
    QStringList titulos;
};

TEST_F(ChequesTest, ListFiltersAndLiteralSearch)
{
    TlstCheques *l = AbrirRelatorio<TlstCheques>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de Cheques"));
    struct Case
    {
        int status;
        int tipo;
        QStringList ids;
    };
    const Case cases[] = {
        {0, 0, {Id(ch1), Id(ch2), Id(ch3)}},
        {2, 0, {Id(ch2)}},
        {3, 0, {Id(ch3)}},
        {0, 1, {Id(ch1)}},
        {0, 2, {Id(ch2)}}, // the cheque without account has no kind
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status * 10 + c.tipo);
        l->cbStatus->setCurrentIndex(c.status);
        l->cbTipo->setCurrentIndex(c.tipo);
        QStringList esperado = c.ids;
        esperado.sort();
        EXPECT_EQ(Ids(), esperado);
    }
    l->cbStatus->setCurrentIndex(0);
    l->cbTipo->setCurrentIndex(0);
    // Quotes and percent signs are looked for as typed: "50%" is not the 150.00 of another row.
    struct Busca
    {
        QString texto;
        qint64 esperado;
    };
    const Busca buscas[] = {{QStringLiteral("O'Brien 50%"), ch3}, {QStringLiteral("50%"), ch3}, {QStringLiteral("LOJA"), ch2}};
    for (const Busca &b : buscas) {
        SCOPED_TRACE(b.texto.toStdString());
        textoBusca = b.texto;
        l->BtnLocalizarClick();
        EXPECT_EQ(dm->zqCheques->FieldByName(QStringLiteral("idCheque"))->AsInt64(), b.esperado);
    }
    textoBusca = QStringLiteral("%'");
    dm->zqCheques->First();
    const qint64 antes = dm->zqCheques->FieldByName(QStringLiteral("idCheque"))->AsInt64();
    l->BtnLocalizarClick();
    EXPECT_EQ(dm->zqCheques->FieldByName(QStringLiteral("idCheque"))->AsInt64(), antes);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

TEST_F(ChequesTest, RecordChoosesAccountAndBank)
{
    TlstCheques *l = AbrirRelatorio<TlstCheques>();
    ASSERT_NE(nullptr, l);
    l->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->click();
    QCoreApplication::processEvents();
    auto *f = MDI.FormCriado<TfchCheques>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ficha de Cheques"));
    f->btnContaClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Escolha um tipo de conta."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Ficha de Cheques"));
    EXPECT_TRUE(titulos.isEmpty());
    f->cbTipo->setCurrentIndex(0); // [C] Crédito
    textoBusca = QStringLiteral("Venda 10");
    f->btnContaClick();
    TDataSet *q = dm->zqCheques;
    EXPECT_EQ(q->FieldByName(QStringLiteral("idConta"))->AsInt64(), receber);
    EXPECT_EQ(q->FieldByName(QStringLiteral("valor"))->AsCurrency(), Currency::fromSql(QStringLiteral("150")));
    EXPECT_EQ(q->FieldByName(QStringLiteral("bomPara"))->AsDate(), dia10);
    EXPECT_EQ(f->edtCliente->text(), QStringLiteral("JOÃO DA SILVA"));
    textoBusca = QStringLiteral("BRADESCO");
    f->btnBancoClick();
    EXPECT_EQ(f->edtNomeBanco->text(), QStringLiteral("BRADESCO"));
    f->cbStatus->setCurrentIndex(2); // [D] Devolvido
    presenter->answers = {MsgResult::No};
    f->Salvar();
    QCoreApplication::processEvents();
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT(idConta, '|', codBanco, '|', valor, '|', status, '|', "
                                 "dtCadastro = CURDATE()) FROM cheques WHERE idConta = %1 AND codBanco = '237'")
                      .arg(receber)),
              QStringLiteral("%1|237|150.00|D|1").arg(receber));
    // The account the cheque pays is not touched.
    EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(receber)), QStringLiteral("A"));
}

TEST_F(ChequesTest, ReportsByStateAndKind)
{
    TrptCheques *r = AbrirRelatorio<TrptCheques>();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Relatório de Cheques"));
    Imprimir(r);
    EXPECT_EQ(LinhaInicio(QStringLiteral("Qtde. TOTAL:")), QStringLiteral("Qtde. TOTAL: 3"));
    EXPECT_EQ(LinhaInicio(QStringLiteral("Qtde. Devolvido:")), QStringLiteral("Qtde. Devolvido: 1"));
    EXPECT_EQ(LinhaInicio(QStringLiteral("Valor TOTAL:")), QStringLiteral("Valor TOTAL: 205,50"));
    EXPECT_EQ(LinhaInicio(QStringLiteral("Valor Compensado:")), QStringLiteral("Valor Compensado: 80,00"));
    EXPECT_TRUE(Linha(QStringLiteral("O'Brien 50%")).contains(QStringLiteral("Devolvido")));
    const QDate hoje = QDate::currentDate();
    EXPECT_TRUE(texto.contains(QStringLiteral("Período de: ") +
                               QDate(hoje.year(), hoje.month(), 1).toString(QStringLiteral("dd/MM/yyyy")) +
                               QStringLiteral(" a ")));
    r->cbStatus->setCurrentIndex(1); // [A] Aberto
    Imprimir(r);
    EXPECT_EQ(LinhaInicio(QStringLiteral("Qtde. TOTAL:")), QStringLiteral("Qtde. TOTAL: 1"));
    EXPECT_TRUE(texto.simplified().contains(QStringLiteral("Status: [A] Aberto Tipo: - Todos")));

    TrptPosicaoCheques *p = AbrirRelatorio<TrptPosicaoCheques>();
    ASSERT_NE(nullptr, p);
    Imprimir(p);
    const int credito = texto.indexOf(QStringLiteral("CRÉDITO"));
    const int debito = texto.indexOf(QStringLiteral("DÉBITO"));
    ASSERT_GE(credito, 0) << texto.toStdString();
    ASSERT_GT(debito, credito);
    EXPECT_GT(texto.indexOf(QStringLiteral("JOAO TITULAR")), credito);
    EXPECT_LT(texto.indexOf(QStringLiteral("JOAO TITULAR")), debito);
    EXPECT_GT(texto.indexOf(QStringLiteral("O'Brien 50%")), debito);
    EXPECT_GT(texto.indexOf(QStringLiteral("LOJA TITULAR")), debito);
    EXPECT_EQ(texto.count(QStringLiteral("DÉBITO")), 1);
    EXPECT_EQ(LinhaInicio(QStringLiteral("Devolvidos:")), QStringLiteral("Devolvidos: 0000"));
}

} // namespace

} // namespace Teste_UCheques
