// The sale list under offscreen against the whole schema and the data module: the period from
// yesterday 00:00 to the opening moment, the customer mode that ignores it, the totals of a
// filter of cancelled sales only, cancelling a sale whose movement became an NF-e (warned,
// unchanged), reopening that cancels the movement and its receivables, "Apagar" refused for
// reserved and finalised sales, typed text in "Cliente" that never reaches SQL, and the proposal
// through a stand-in mail sender with its PDF read back.
#include "../../stock/MovimentoTeste.h"
#include "accountingexport/UEmail.h"
#include "core/NumberText.h"
#include "core/UCatalogoConfig.h"
#include "devices/UControleCaixa.h"
#include "fiscal/uDtoVenda.h"
#include "sales/RegrasListaVendas.h"
#include "sales/uVenda.h"
#include "sales/ui/UfmdVendas.h"
#include "sales/ui/UlstVendas.h"

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

namespace Teste_UlstVendas {

namespace {

class LstVendasTest : public MovimentoTeste::Fixture
{
protected:
    static void SetUpTestSuite()
    {
        MovimentoTeste::Fixture::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        for (const char *sql : {
                 "SET FOREIGN_KEY_CHECKS = 0",
                 "INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')",
                 "INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (80, 'CLIENTE LISTA', 'S'), "
                 "(81, 'CLIENTE NFE', 'S'), (82, 'CLIENTE REABRE', 'S')",
                 "INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (5, 'C', 'CAIXA 5')",
                 "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('3.01', 'ESTORNO', 'L', 'D')",
             }) {
            Segunda(QString::fromLatin1(sql));
        }
    }
    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        for (const char *sql : {
                 "DELETE FROM vendas WHERE idVenda BETWEEN 9800 AND 9899",
                 "DELETE FROM contas WHERE idPessoa IN (80, 81, 82)",
                 "INSERT INTO vendas (idVenda, status, idCliente, razaoSocial, dtVenda, hrVenda, vTotal) VALUES "
                 "(9801, 'A', 80, 'CLIENTE LISTA', CURDATE() - INTERVAL 1 DAY, '00:00:01', 10), "
                 "(9802, 'R', 80, 'CLIENTE LISTA', CURDATE(), '00:00:00', 20), "
                 "(9803, 'F', 80, 'CLIENTE LISTA', CURDATE(), '00:00:00', 40), "
                 "(9804, 'C', 80, 'CLIENTE LISTA', CURDATE(), '00:00:00', 80), "
                 "(9805, 'A', 80, 'CLIENTE LISTA', CURDATE() - INTERVAL 2 DAY, '23:59:59', 160), "
                 "(9806, 'F', 81, 'CLIENTE NFE', CURDATE() - INTERVAL 5 DAY, '10:00:00', 50), "
                 "(9807, 'F', 82, 'CLIENTE REABRE', CURDATE() - INTERVAL 5 DAY, '10:00:00', 70)",
                 "INSERT INTO movimentacao (idMovimentacao, dtMovimentacao, dtEmissao, idVenda, tpNota, stMov) VALUES "
                 "(98060, CURDATE(), CURDATE(), 9806, 'NFE', 'E'), (98070, CURDATE(), CURDATE(), 9807, 'VB', 'E')",
                 "INSERT INTO contas (tpOrigem, idOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, historico, "
                 "codContasCaixa, dtLancamento, dtVencimento, valor, codTipoPg, idCaixa) VALUES "
                 "('MOV', 98070, 'C', 'A', 82, 1, 1, 'Venda 9807', '1.01', NOW(), CURDATE() + INTERVAL 30 DAY, 70, "
                 "'01', 5)",
             }) {
            Segunda(QString::fromLatin1(sql));
        }
        TFactorySQLUpdate::Create(dm->zqVendas);
        SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_ControleDoCaixa, false);
        SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("3.01"));
        dm->ZConnection->Commit();
        IdCaixaAtual = 5;
        presenter->defaultAnswer = MsgResult::Yes;
    }
    void TearDown() override
    {
        if (tela) {
            tela->Fechar();
            Processar();
        }
        IdCaixaAtual = 0;
        TControleCaixa::DeleteInstance();
        MovimentoTeste::Fixture::TearDown();
    }
    void Abrir()
    {
        MDI.CriaForm<TlstVendas>();
        tela = MDI.FormCriado<TlstVendas>();
        ASSERT_TRUE(tela);
        Processar();
    }
    QList<qint64> Ids()
    {
        QList<qint64> r;
        TDataSet *q = tela->ZQMestre();
        for (q->First(); !q->Eof(); q->Next()) {
            const qint64 id = q->FieldByName(QStringLiteral("idVenda"))->AsInt64();
            if (id >= 9800 && id < 9900) {
                r << id;
            }
        }
        return r;
    }
    void IrPara(qint64 id)
    {
        TDataSet *q = tela->ZQMestre();
        for (q->First(); !q->Eof(); q->Next()) {
            if (q->FieldByName(QStringLiteral("idVenda"))->AsInt64() == id) {
                return;
            }
        }
        ADD_FAILURE() << "no row " << id;
    }
    QStringList Mostrados(const char *tipo) const
    {
        QStringList r;
        for (const ShownMessage &m : presenter->shown) {
            if (m.kind == QLatin1String(tipo)) {
                r << m.text;
            }
        }
        return r;
    }
    static QString R(int v) { return CurrencyToTextF(Currency(v), ffCurrency, 2); }

    QPointer<TlstVendas> tela;
};

TEST_F(LstVendasTest, ThePeriodRunsFromYesterdayToTheOpeningMoment)
{
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    Abrir();
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Lista de Vendas"));
    EXPECT_EQ(tela->edtDataInicio->dateTime(), QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    EXPECT_GE(tela->edtDataFim->dateTime(), antes);
    EXPECT_LE(tela->edtDataFim->dateTime(), QDateTime::currentDateTime());
    EXPECT_EQ(tela->edtVendedor->text(), QStringLiteral("TODOS"));
    EXPECT_EQ(Ids(), (QList<qint64>{9801, 9802, 9803, 9804}));
    EXPECT_EQ(tela->edtEmAberto->text(), R(30));
    EXPECT_EQ(tela->edtConcluidas->text(), R(40));
    EXPECT_EQ(tela->edtTotal->text(), R(70));
    EXPECT_EQ(tela->edtCanceladas->text(), R(80));
    // A situation narrows the list; only cancelled sales give zero in the three others.
    tela->cbSituacao->setCurrentIndex(4);
    emit tela->cbSituacao->activated(4);
    EXPECT_EQ(Ids(), QList<qint64>{9804});
    EXPECT_EQ(tela->edtEmAberto->text(), R(0));
    EXPECT_EQ(tela->edtConcluidas->text(), R(0));
    EXPECT_EQ(tela->edtTotal->text(), R(0));
    EXPECT_EQ(tela->edtCanceladas->text(), R(80));
}

TEST_F(LstVendasTest, ACustomerListsAllHisSalesWhateverTheirDate)
{
    Abrir();
    tela->cbSituacao->setCurrentIndex(1);
    tela->edtCliente->setText(QStringLiteral("80"));
    tela->btnClienteClick();
    EXPECT_EQ(tela->edtCliente->text(), QStringLiteral("[80] CLIENTE LISTA"));
    EXPECT_EQ(tela->cbSituacao->currentIndex(), 0);
    EXPECT_EQ(Ids(), (QList<qint64>{9801, 9802, 9803, 9804, 9805}));
    EXPECT_EQ(tela->edtEmAberto->text(), R(190));
    // Changing the situation returns to the period.
    emit tela->cbSituacao->activated(0);
    EXPECT_EQ(Ids(), (QList<qint64>{9801, 9802, 9803, 9804}));
}

TEST_F(LstVendasTest, RowsTakeTheColourOfTheirSaleStatus)
{
    Abrir();
    tela->edtCliente->setText(QStringLiteral("80"));
    tela->btnClienteClick();
    auto *grade = tela->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1"));
    ASSERT_TRUE(grade);
    QAbstractItemModel *modelo = grade->model();
    struct Case
    {
        const char *status;
        QVariant cor;
    };
    const Case cases[] = {{"C", QColor(Qt::red)}, {"F", QColor(Qt::darkGreen)}, {"R", QColor(Qt::blue)}, {"A", QVariant()}};
    TDataSet *q = tela->ZQMestre();
    int vistos = 0;
    for (int linha = 0; linha < modelo->rowCount(); ++linha) {
        q->First();
        for (int i = 0; i < linha; ++i) {
            q->Next();
        }
        const QString status = q->FieldByName(QStringLiteral("status"))->AsString();
        for (const Case &c : cases) {
            if (status == QLatin1String(c.status)) {
                SCOPED_TRACE(c.status);
                EXPECT_EQ(modelo->data(modelo->index(linha, 0), Qt::ForegroundRole), c.cor);
                ++vistos;
            }
        }
    }
    EXPECT_EQ(vistos, 5);
}

TEST_F(LstVendasTest, TypedTextInClienteNeverReachesSql)
{
    Abrir();
    const char *const corpus[] = {
        "'; DROP TABLE vendas; --",
        "50%",
        "%",
        "_",
        "\\' OR 1=1 --",
        "[80'] x",
        "[abc] nome",
        "\" OR \"\"=\"",
        "[9999999999999999999999] grande",
        "[80] OR 1=1",
    };
    for (const char *texto : corpus) {
        SCOPED_TRACE(texto);
        tela->edtCliente->setText(QString::fromUtf8(texto));
        presenter->shown.clear();
        tela->AplicarFiltro(true);
        tela->AtualizarTotais(true);
        EXPECT_TRUE(Mostrados("box").isEmpty());
        const qint64 id = RegrasListaVendas::IdEntreColchetes(QString::fromUtf8(texto));
        EXPECT_EQ(Ids(), id == 80 ? (QList<qint64>{9801, 9802, 9803, 9804, 9805}) : QList<qint64>{});
    }
    EXPECT_EQ(Escalar(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE idVenda BETWEEN 9800 AND 9899")).toInt(), 7);
}

TEST_F(LstVendasTest, ApagarOnlyForOpenSales)
{
    Abrir();
    struct Case
    {
        qint64 id;
        bool apagada;
    };
    const Case cases[] = {{9802, false}, {9803, false}, {9801, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        IrPara(c.id);
        presenter->shown.clear();
        tela->BtnDeleteVendaClick();
        Processar();
        EXPECT_EQ(Escalar(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE idVenda = %1").arg(c.id)).toInt(),
                  c.apagada ? 0 : 1);
        if (!c.apagada) {
            EXPECT_EQ(Mostrados("box"), QStringList{QStringLiteral("Esta venda NÃO pode ser apagada")});
        }
    }
}

TEST_F(LstVendasTest, CancellingASaleWhoseMovementBecameAnNFeIsWarnedAndChangesNothing)
{
    Abrir();
    tela->edtCliente->setText(QStringLiteral("81"));
    tela->btnClienteClick();
    IrPara(9806);
    presenter->shown.clear();
    tela->btnCancelarClick();
    EXPECT_EQ(Mostrados("box"),
              (QStringList{QStringLiteral("Deseja cancelar essa venda?"),
                           QStringLiteral("A movimentação 98060 não foi cancelada pois já foi convertida em NFe")}));
    EXPECT_EQ(Escalar(QStringLiteral("SELECT status FROM vendas WHERE idVenda = 9806")).toString(),
              QStringLiteral("F"));
    EXPECT_EQ(Escalar(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = 98060")).toString(),
              QStringLiteral("E"));
}

TEST_F(LstVendasTest, ReopeningCancelsTheMovementAndItsReceivables)
{
    Abrir();
    tela->edtCliente->setText(QStringLiteral("82"));
    tela->btnClienteClick();
    IrPara(9807);
    presenter->shown.clear();
    tela->btnReabrirClick();
    EXPECT_EQ(Escalar(QStringLiteral("SELECT status FROM vendas WHERE idVenda = 9807")).toString(), QStringLiteral("A"))
        << Mostrados("box").join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Escalar(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = 98070")).toString(),
              QStringLiteral("C"));
    EXPECT_EQ(Escalar(QStringLiteral("SELECT GROUP_CONCAT(status) FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = "
                                     "98070"))
                  .toString(),
              QStringLiteral("C"));
    // Reopening again is refused; cancelling it now marks it at once (no live documents left).
    presenter->shown.clear();
    IrPara(9807);
    tela->btnReabrirClick();
    EXPECT_EQ(Mostrados("box"), QStringList{QStringLiteral("A venda já está aberta.")});
    IrPara(9807);
    tela->btnCancelarClick();
    EXPECT_EQ(Escalar(QStringLiteral("SELECT status FROM vendas WHERE idVenda = 9807")).toString(),
              QStringLiteral("C"));
}

TEST_F(LstVendasTest, AFailingStepRollsBackEveryStep)
{
    // Without a register the paid account's reversal is refused: nothing of the attempt stays.
    Segunda(QStringLiteral("UPDATE contas SET status = 'P', valBaixa = 70, dtBaixa = NOW() WHERE tpOrigem = 'MOV' AND "
                           "idOrigem = 98070"));
    IdCaixaAtual = 0;
    Abrir();
    tela->edtCliente->setText(QStringLiteral("82"));
    tela->btnClienteClick();
    IrPara(9807);
    presenter->shown.clear();
    tela->btnCancelarClick();
    const QStringList caixas = Mostrados("box");
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_TRUE(caixas[1].startsWith(QStringLiteral("UlstVendas.CancelaMovimentacao\r"))) << caixas[1].toStdString();
    EXPECT_EQ(Escalar(QStringLiteral("SELECT status FROM vendas WHERE idVenda = 9807")).toString(),
              QStringLiteral("F"));
    EXPECT_EQ(Escalar(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = 98070")).toString(),
              QStringLiteral("E"));
    EXPECT_EQ(
        Escalar(QStringLiteral("SELECT status FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = 98070")).toString(),
        QStringLiteral("P"));
}

// The mail sender's stand-in: what it was given, and the attachment's text while it exists.
class EmailGravado : public TEmail
{
public:
    explicit EmailGravado(std::vector<EmailGravado> *enviados) : m_enviados(enviados) {}
    void Enviar() override
    {
        for (const QString &a : Anexos) {
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), a, QStringLiteral("-")});
            textos << (p.waitForFinished(120000) && p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput())
                                                                      : QStringLiteral("<pdftotext failed>"));
        }
        EnvioConcluido = true;
        m_enviados->push_back(*this);
    }
    QStringList textos;

private:
    std::vector<EmailGravado> *m_enviados;
};

TEST_F(LstVendasTest, TheProposalGoesByMailWithItsPdfFromAPrivateFolder)
{
    Segunda(QStringLiteral("UPDATE pessoas SET email = 'lista@example.com' WHERE idPessoa = 80"));
    Segunda(QStringLiteral("INSERT IGNORE INTO pessoas (idPessoa, razaoSocial, tpVendedor, cel) VALUES "
                           "(83, 'VENDEDOR CARLOS', 'S', '11 98888-7777')"));
    Segunda(QStringLiteral("UPDATE vendas SET idVendedor = 83 WHERE idVenda = 9803"));
    SetCfgText(*dm->ZConnection, Cfg::Email_EmailRemetente, QStringLiteral("vendas@loja.example"));
    SetCfgText(*dm->ZConnection, Cfg::Email_SenhaEmail, QStringLiteral("s3nha-secreta"));
    SetCfgText(*dm->ZConnection, Cfg::Email_ServidorSMTP, QStringLiteral("smtp.loja.example"));
    SetCfgInt(*dm->ZConnection, Cfg::Email_PortaEmail, 2525);
    dm->ZConnection->Commit();
    Empresa.RazaoSocial = QStringLiteral("PET SHOP LTDA");
    Empresa.Tel = QStringLiteral("11 3333-4444");
    Empresa.Logradouro = QStringLiteral("RUA DAS FLORES");
    Empresa.Numero = QStringLiteral("10");
    Empresa.Bairro = QStringLiteral("CENTRO");
    Empresa.Cidade = QStringLiteral("SAO PAULO");
    Empresa.UF = QStringLiteral("SP");
    Abrir();

    // No sender yet: said plainly.
    IrPara(9803);
    presenter->shown.clear();
    tela->btnEnvEmailClick();
    ASSERT_EQ(Mostrados("box").size(), 1);
    EXPECT_TRUE(Mostrados("box")[0].contains(QStringLiteral("não está disponível")));

    std::vector<EmailGravado> enviados;
    CriarEmail = [&enviados] { return std::make_unique<EmailGravado>(&enviados); };
    IrPara(9803);
    presenter->shown.clear();
    tela->btnEnvEmailClick();
    CriarEmail = nullptr;
    ASSERT_EQ(enviados.size(), 1u) << presenter->lastText().toStdString();
    const EmailGravado &m = enviados[0];
    EXPECT_EQ(m.NomeRemetente, QStringLiteral("Vendas"));
    EXPECT_EQ(m.EmailRemetente, QStringLiteral("vendas@loja.example"));
    EXPECT_EQ(m.Usuario, QStringLiteral("vendas@loja.example"));
    EXPECT_EQ(m.Destinatarios, QStringList{QStringLiteral("lista@example.com")});
    EXPECT_EQ(m.Assunto, QStringLiteral("Referente a Proposta: 9803"));
    EXPECT_EQ(m.Corpo, (QStringList{QStringLiteral("Obrigado por seu contato!"),
                                    QStringLiteral("Qualquer dúvida estamos a sua disposição."), " ", " ", " ", " ",
                                    QStringLiteral("VENDEDOR CARLOS CEL: 11 98888-7777"), " ",
                                    QStringLiteral("PET SHOP LTDA"), QStringLiteral("TEL: 11 3333-4444"),
                                    QStringLiteral("RUA DAS FLORES, 10 - CENTRO SAO PAULO-SP")}));
    EXPECT_FALSE(m.Compactar);
    EXPECT_EQ(m.Senha, QStringLiteral("s3nha-secreta"));
    EXPECT_EQ(m.Host, QStringLiteral("smtp.loja.example"));
    EXPECT_EQ(m.Porta, 2525);
    ASSERT_EQ(m.Anexos.size(), 1);
    EXPECT_EQ(QFileInfo(m.Anexos[0]).fileName(), QStringLiteral("Proposta.pdf"));
    EXPECT_FALSE(QFileInfo::exists(m.Anexos[0])); // the private folder went with the send
    ASSERT_EQ(m.textos.size(), 1);
    EXPECT_TRUE(m.textos[0].contains(QStringLiteral("CLIENTE LISTA"))) << m.textos[0].toStdString();
    EXPECT_TRUE(m.textos[0].contains(QStringLiteral("9803"))) << m.textos[0].toStdString();
    EXPECT_EQ(Mostrados("box"), QStringList{QStringLiteral("Email enviado com sucesso.")});
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Email"));
    // The password is shown nowhere.
    for (const ShownMessage &s : presenter->shown) {
        EXPECT_FALSE(s.text.contains(QStringLiteral("s3nha")));
    }

    // A customer without an address.
    tela->edtCliente->setText(QStringLiteral("81"));
    tela->btnClienteClick();
    IrPara(9806);
    presenter->shown.clear();
    CriarEmail = [&enviados] { return std::make_unique<EmailGravado>(&enviados); };
    tela->btnEnvEmailClick();
    CriarEmail = nullptr;
    EXPECT_EQ(Mostrados("box"), QStringList{QStringLiteral("Cliente não tem email cadastrado.")});
    EXPECT_EQ(enviados.size(), 1u);
}

TEST_F(LstVendasTest, AddAndEditOpenTheOrderScreenOnTheListsSaleAndRefreshAfterIt)
{
    Abrir();
    IrPara(9802);
    tela->BtnEditVendaClick();
    Processar();
    TfmdVendas *ficha = MDI.FormCriado<TfmdVendas>();
    ASSERT_NE(ficha, nullptr);
    EXPECT_EQ(ficha->Venda(), tela->Venda());
    EXPECT_EQ(tela->Venda()->GetDados()->IdVenda, 9802);
    EXPECT_EQ(ficha->edtStatus->text(), QStringLiteral("Reservado"));
    // Another workstation cancels a sale meanwhile: the list shows it once the order screen closes.
    Segunda(QStringLiteral("UPDATE vendas SET status = 'C' WHERE idVenda = 9801"));
    ficha->Fechar();
    Processar();
    EXPECT_EQ(tela->edtCanceladas->text(), R(90));

    tela->BtnAddVendaClick();
    Processar();
    ficha = MDI.FormCriado<TfmdVendas>();
    ASSERT_NE(ficha, nullptr);
    EXPECT_EQ(tela->Venda()->GetDados()->IdVenda, 0);
    EXPECT_EQ(tela->Venda()->GetDados()->Status, svAberta);
    ficha->Fechar();
    Processar();

    // With no rows, Editar says so.
    tela->cbSituacao->setCurrentIndex(2);
    tela->edtDataInicio->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    tela->edtDataFim->setDateTime(QDateTime(QDate(2000, 1, 2), QTime(0, 0)));
    tela->AplicarFiltro(false);
    presenter->shown.clear();
    tela->BtnEditVendaClick();
    EXPECT_EQ(Mostrados("box"), QStringList{QStringLiteral("Não existe registro para exibir.")});
}

TEST_F(LstVendasTest, AnOperatorLinkedToASellerSeesHisSalesUntilLimpar)
{
    Segunda(QStringLiteral("INSERT IGNORE INTO pessoas (idPessoa, razaoSocial, tpVendedor) VALUES "
                           "(84, 'VENDEDORA LIA', 'S')"));
    Segunda(QStringLiteral("INSERT IGNORE INTO setores (idSetor, nome) VALUES (93, 'VENDAS')"));
    Segunda(QStringLiteral("INSERT INTO setores_por_operador (idOperador, idSetor, idPessoa) VALUES (1, 93, 84)"));
    Segunda(QStringLiteral("UPDATE vendas SET idVendedor = 84 WHERE idVenda IN (9802, 9803)"));
    Abrir();
    Segunda(QStringLiteral("DELETE FROM setores_por_operador WHERE idOperador = 1 AND idSetor = 93"));
    EXPECT_EQ(tela->edtIdVendedor->text(), QStringLiteral("84"));
    EXPECT_EQ(tela->edtVendedor->text(), QStringLiteral("VENDEDORA LIA"));
    EXPECT_EQ(Ids(), (QList<qint64>{9802, 9803}));
    EXPECT_EQ(tela->edtTotal->text(), R(60));
    tela->btnLimparClick();
    EXPECT_EQ(tela->edtIdVendedor->text(), QStringLiteral("TODOS"));
    EXPECT_EQ(tela->edtVendedor->text(), QStringLiteral("Todos"));
    EXPECT_EQ(Ids(), (QList<qint64>{9801, 9802, 9803, 9804}));
}

} // namespace

} // namespace Teste_UlstVendas
