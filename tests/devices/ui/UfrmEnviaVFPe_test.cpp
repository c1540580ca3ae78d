// The card-payment validator window on the real tables, under the offscreen platform, with the
// SAT driver of the tests as the workstation's SatAtual and a stand-in for the payment dialog:
// which coupons are listed, the receivable lookup cancelled, one receivable sent, answered and
// stored, and the lines that are stored without an answer or not stored at all.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "SatTeste.h"
#include "TelaBaseTeste.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "core/UProtecao.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoSistema.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/UEnviarPagamento.h"
#include "devices/USatFactory.h"
#include "devices/ui/UfrmEnviaVFPe.h"
#include "shell/UVariaveisGlobais.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <type_traits>

namespace Teste_UfrmEnviaVFPe {

namespace {

// The SAT driver of the tests, keeping every fiscal answer it is given.
class SatVFPe : public SatTeste
{
public:
    explicit SatVFPe(TCriacao c) : SatTeste(c) {}
    static ISat GetInstance() { return ObterInstancia<SatVFPe>(); }

    QStringList respostas; // the arguments of each answer, joined by "|"
    bool aceitar = true;

    bool RespostaFiscal(const QString &AIdPagamento, const QString &AChaveAcesso, const QString &ANsu,
                        const QString &ANumerodeAprovacao, const QString &ABandeira, const QString &AAdquirente,
                        const QString &AImpressaoFiscal, const QString &ANumeroDocumento, QString &AMsgRetorno) override
    {
        respostas << QStringList{AIdPagamento, AChaveAcesso,      ANsu,           ANumerodeAprovacao, ABandeira,
                                 AAdquirente,  AImpressaoFiscal, ANumeroDocumento}
                         .join(QLatin1Char('|'));
        AMsgRetorno = aceitar ? QStringLiteral("Recebido") : QStringLiteral("Erro resposta fiscal.\rSem resposta do Integrador.");
        return aceitar;
    }
};

class EnviaVFPeTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_vfpe"); }
    static QString T(const char *tabela) { return QStringLiteral("`%1`.`%2`").arg(Schema(), QLatin1String(tabela)); }

    void prepare() override
    {
        CriarModeloTeste(Schema(), [](TDB &db) {
            DefConfiguracoes(db);
            DefPaises(db);
            DefCidades(db);
            DefPessoas(db);
            DefTipoPg(db);
            DefContasCaixa(db);
            DefContas(db);
            DefMovimentacao(db);
        });
        TestDb::Exec(QStringLiteral("SET @exec_trigger = 1"));
        for (const char *t : {"contas", "movimentacao", "tipo_pg", "pessoas"}) {
            TestDb::Exec(QStringLiteral("DELETE FROM ") + T(t));
        }
        TestDb::Exec(QStringLiteral("SET @exec_trigger = NULL"));
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("tipo_pg") +
                     QStringLiteral(" (codTipoPg, descricao, tPag) VALUES ('CC', 'CREDITO', 3), ('CD', 'DEBITO', 4), "
                                    "('DI', 'DINHEIRO', 1), ('VA', 'VALE ALIM', 10)"));
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("pessoas") +
                     QStringLiteral(" (idPessoa, razaoSocial, tpCliente) VALUES (8, 'ANA PETS', 'S'), (9, 'BRUNO', 'S')"));
        // Coupons: number, kind, state, day, hour, customer.
        TestDb::Exec(
            QStringLiteral("INSERT INTO ") + T("movimentacao") +
            QStringLiteral(" (idMovimentacao, numNF, tpNota, stMov, dtMovimentacao, dtEmissao, hrEmissao, idPessoa, "
                           "nomePessoa, totalLiquido, chaveNFe) VALUES "
                           "(1, 101, 'CFe', 'E', '2024-05-31', '2024-05-31', '18:30:00', 8, 'ANA PETS', 50, 'CFe-101'), "
                           "(2, 102, 'NFCe', 'E', '2024-05-02', '2024-05-02', '09:00:00', 9, 'BRUNO', 80, 'NFCe-102'), "
                           "(3, 103, 'CFe', 'E', '2024-05-03', '2024-05-03', '10:00:00', 8, 'ANA PETS', 10, 'x'), "
                           "(4, 104, 'CFe', 'E', '2024-05-04', '2024-05-04', '10:00:00', 8, 'ANA PETS', 10, 'x'), "
                           "(5, 105, 'NFe', 'E', '2024-05-05', '2024-05-05', '10:00:00', 8, 'ANA PETS', 10, 'x'), "
                           "(6, 106, 'CFe', 'C', '2024-05-06', '2024-05-06', '10:00:00', 8, 'ANA PETS', 10, 'x'), "
                           "(7, 107, 'CFe', 'E', '2024-04-30', '2024-04-30', '23:59:00', 8, 'ANA PETS', 10, 'x'), "
                           "(8, 108, 'CFe', 'E', '2024-05-08', '2024-05-08', '10:00:00', 8, 'ANA PETS', 10, 'x'), "
                           "(9, 109, 'CFe', 'E', '2024-05-09', '2024-05-09', '10:00:00', 8, 'ANA PETS', 10, 'x')"));
        // Receivables: coupon 2 has two card ones; the others are cash, reported, payables,
        // of another origin, or of coupons that are not listed.
        TestDb::Exec(
            QStringLiteral("INSERT INTO ") + T("contas") +
            QStringLiteral(" (codContasCaixa, idConta, tpOrigem, tipo, idOrigem, idCaixa, codTipoPg, valor, parcela, qtdeParcelas, "
                           "NumeroControle, CodigoBandeira, NumeroAutorizacaoRede, DonoCartao, IdFila) VALUES "
                           "(NULL, 11, 'MOV', 'C', 1, 1, 'CC', 50, 1, 1, '000111', 2, 'AUT1', 'ANA', NULL), "
                           "(NULL, 21, 'MOV', 'C', 2, 1, 'CC', 30, 1, 1, '000211', 1, 'AUT21', 'BRUNO', NULL), "
                           "(NULL, 22, 'MOV', 'C', 2, 1, 'VA', 50, 1, 1, '000222', 99, 'AUT22', 'BRUNO', NULL), "
                           "(NULL, 31, 'MOV', 'C', 3, 1, 'DI', 10, 1, 1, NULL, NULL, NULL, NULL, NULL), "
                           "(NULL, 41, 'MOV', 'C', 4, 1, 'CC', 10, 1, 1, '1', 1, 'A', 'X', '777'), "
                           "(NULL, 51, 'MOV', 'C', 5, 1, 'CC', 10, 1, 1, '1', 1, 'A', 'X', NULL), "
                           "(NULL, 61, 'MOV', 'C', 6, 1, 'CC', 10, 1, 1, '1', 1, 'A', 'X', NULL), "
                           "(NULL, 71, 'MOV', 'C', 7, 1, 'CC', 10, 1, 1, '1', 1, 'A', 'X', NULL), "
                           "(NULL, 81, 'MOV', 'D', 8, 1, 'CC', 10, 1, 1, '1', 1, 'A', 'X', NULL), "
                           "(NULL, 91, 'DNF', 'C', 9, 1, 'CD', 10, 1, 1, '1', 1, 'A', 'X', NULL)"));
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        conexao->Disconnect();
        conexao->Database = Schema();
        conexao->Connect();
        // The workstation's SAT: the tests' driver through the factory, as the main window holds it.
        SetProtectionKey(QByteArray(32, 'k'));
        SetConfigFileName(pasta.path() + QStringLiteral("/empresa.cfg"));
        qputenv("KELMORA_HOME", QFile::encodeName(pasta.path()));
        TSat::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        TSatFactory::RegistrarDriver(1, [] { return SatVFPe::GetInstance(); });
        TConfigSATBlo::GetInstance(conexao.get())->Sat()->SetEquipamentoSAT(1);
        InstalarFabricaSat();
        satAtual = FabricaSat(*conexao);
        SatAtual = satAtual.get();
        sat = dynamic_cast<SatVFPe *>(GetSatAtual().get());
        DialogoEnviarPagamento = [this](QWidget *, uDtoFormaPgto::TFormaPgtoDto &linha, TTipoEnvio tipo) {
            enviadas << QStringList{linha.CodTipoPg(), linha.Descricao(), linha.Valor.toFixed(2),
                                    QString::number(linha.TipoNFCe()), linha.NumeroControle,
                                    QString::number(linha.CodigoBandeira), linha.DonoCartao}
                            .join(QLatin1Char('|'));
            tipos << tipo;
            if (!dialogoOk) {
                linha.IdPagamento.clear();
                return false;
            }
            linha.IdPagamento = idPagamento;
            linha.DonoCartao = QStringLiteral("ANA P SILVA");
            linha.InstituicaoFinanceira = QStringLiteral("STONE");
            linha.BinCartao = QStringLiteral("498765");
            linha.UltimosQuatroDigitos = QStringLiteral("4321");
            linha.DataExpiracao = QStringLiteral("12/29");
            if (valorZero) {
                linha.Valor = Currency();
            }
            return true;
        };
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        TfrmEnviaVFPe::ExecutarBusca = nullptr;
        DialogoEnviarPagamento = nullptr;
        SatAtual = nullptr;
        sat = nullptr;
        satAtual.reset();
        FabricaSat = nullptr;
        TSat::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        TSatFactory::RemoverDriver(1);
        SetConfigFileName(QString());
        qunsetenv("KELMORA_HOME");
    }

    // The window opened on the test's connection for May 2024.
    std::unique_ptr<TfrmEnviaVFPe> Abrir()
    {
        auto f = std::make_unique<TfrmEnviaVFPe>(*conexao, janela.get());
        f->show();
        f->dpInicio->SetDate(QDate(2024, 5, 1));
        f->dpFim->SetDate(QDate(2024, 5, 31));
        f->Atualizar();
        return f;
    }
    static QStringList Numeros(const TfrmEnviaVFPe &f)
    {
        QStringList l;
        for (int i = 0; i < f.zqLista->RecordCount(); ++i) {
            l << f.zqLista->RowValue(i, f.zqLista->FieldByName(QStringLiteral("Número"))).toString();
        }
        return l;
    }
    // Presses OK on the coupon of the row; the receivable lookup answered with `conta` (its
    // row, or -1 for Cancel).
    void Enviar(TfrmEnviaVFPe &f, int linha, int conta)
    {
        f.cxGrid->setCurrentIndex(f.cxGrid->model()->index(linha, 0));
        TfrmEnviaVFPe::ExecutarBusca = [&](TlstAuxiliar &d) {
            titulos << d.windowTitle();
            if (conta < 0) {
                return int(QDialog::Rejected);
            }
            d.Pesquisar(false);
            d.zrqAuxiliar->SetRecNo(conta + 1);
            for (int i = 0; i < d.DBGrid1->model()->columnCount(); ++i) {
                colunas << d.DBGrid1->model()->headerData(i, Qt::Horizontal).toString();
            }
            return int(QDialog::Accepted);
        };
        presenter->shown.clear();
        QTest::mouseClick(f.BtnOk, Qt::LeftButton);
    }
    // A receivable as stored: "IdFila|NumeroControle|CodigoBandeira|DonoCartao|InstituicaoFinanceira|BinCartao|UltimosQuatroDigitos|DataExpiracao".
    QString Conta(int idConta)
    {
        return NaTransacao(QStringLiteral("SELECT CONCAT_WS('|', IFNULL(IdFila, '-'), NumeroControle, CodigoBandeira, "
                                          "DonoCartao, IFNULL(InstituicaoFinanceira, '-'), IFNULL(BinCartao, '-'), "
                                          "IFNULL(UltimosQuatroDigitos, '-'), IFNULL(DataExpiracao, '-')) FROM contas "
                                          "WHERE idConta = ") +
                           QString::number(idConta))
            .toString();
    }

    QTemporaryDir pasta;
    std::unique_ptr<ISatAtual> satAtual;
    SatVFPe *sat = nullptr;
    QStringList enviadas;
    QList<TTipoEnvio> tipos;
    QStringList titulos;
    QStringList colunas;
    bool dialogoOk = true;
    bool valorZero = false;
    QString idPagamento = QStringLiteral("4711");
};

TEST(EnviaVFPeLinhaTest, TheReceivablesOfALineAndItsList)
{
    struct Case
    {
        QList<qint64> contas;
        const char *ids;
    };
    const Case cases[] = {{{}, "-1"}, {{5}, "5"}, {{5, 70, 9000000000}, "5, 70, 9000000000"}};
    for (const Case &c : cases) {
        UfrmEnviaVFPe::TFormaPgtoDto l;
        l.fContas = c.contas;
        EXPECT_EQ(QString::fromLatin1(c.ids), l.GetIdContas());
    }
    UfrmEnviaVFPe::TListaFormaPgto lista;
    auto *a = new UfrmEnviaVFPe::TFormaPgtoDto;
    a->SetCodTipoPg(QStringLiteral("CC"));
    auto *b = new UfrmEnviaVFPe::TFormaPgtoDto;
    b->SetCodTipoPg(QStringLiteral("CC"));
    lista.Add(a);
    lista.Add(b);
    EXPECT_EQ(a, lista.Find(QStringLiteral("CC")));
    EXPECT_EQ(nullptr, lista.Find(QStringLiteral("cc")));
    EXPECT_TRUE(lista.FindIndex(1));
    EXPECT_FALSE(lista.FindIndex(2));
    EXPECT_FALSE(lista.FindIndex(-1));
    // The sale's line and the window's share the short name; each is named by its unit.
    static_assert(std::is_base_of_v<uDtoFormaPgto::TFormaPgtoDto, UfrmEnviaVFPe::TFormaPgtoDto>);
}

TEST_F(EnviaVFPeTest, OnlyCouponsWithUnreportedCardReceivablesOfThePeriodAreListedOnce)
{
    REQUIRE_TEST_DB();
    ASSERT_NE(nullptr, sat);
    auto f = Abrir();
    EXPECT_EQ(QStringLiteral("Enviar Pagamento Fiscal"), f->windowTitle());
    EXPECT_EQ(QStringLiteral("Todos"), f->edtNomePessoa->text());
    // By emission date and hour: the last day of the period counts whole.
    EXPECT_EQ((QStringList{QStringLiteral("102"), QStringLiteral("101")}), Numeros(*f));
    QStringList cabecalhos;
    for (int i = 0; i < f->cxGrid->model()->columnCount(); ++i) {
        cabecalhos << f->cxGrid->model()->headerData(i, Qt::Horizontal).toString();
    }
    EXPECT_TRUE(cabecalhos.contains(QStringLiteral("Dt Emissão")));
    EXPECT_TRUE(cabecalhos.contains(QStringLiteral("Chave")));
    EXPECT_TRUE(cabecalhos.contains(QStringLiteral("Cliente")));
    EXPECT_EQ(QStringLiteral("9 - BRUNO"), f->zqLista->RowValue(0, f->zqLista->FieldByName(QStringLiteral("Cliente"))).toString());

    // The chosen customer's coupons only.
    TfrmEnviaVFPe::ExecutarBusca = [](TlstAuxiliar &d) {
        d.Pesquisar(false);
        for (int i = 1; i <= d.zrqAuxiliar->RecordCount(); ++i) {
            d.zrqAuxiliar->SetRecNo(i);
            if (d.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsInteger() == 8) {
                break;
            }
        }
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(f->BtnCliente, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("ANA PETS"), f->edtNomePessoa->text());
    EXPECT_EQ(QStringList{QStringLiteral("101")}, Numeros(*f));

    // A period without such coupons: OK only says so.
    f->dpInicio->SetDate(QDate(2023, 1, 1));
    f->dpFim->SetDate(QDate(2023, 1, 31));
    f->Atualizar();
    EXPECT_EQ(QStringList(), Numeros(*f));
    presenter->shown.clear();
    QTest::mouseClick(f->BtnOk, Qt::LeftButton);
    EXPECT_EQ(QStringList{QStringLiteral("Não há CFe/NFCe para Envio de Pagamento Fiscal.")}, Mensagens());
    EXPECT_EQ(QStringLiteral("Enviar Pagamento Fiscal"), presenter->shown.value(0).caption);
    EXPECT_TRUE(enviadas.isEmpty());
}

TEST_F(EnviaVFPeTest, CancellingTheReceivableLookupTouchesNothing)
{
    REQUIRE_TEST_DB();
    auto f = Abrir();
    Enviar(*f, 0, -1);
    EXPECT_EQ(QStringList{QStringLiteral("Lista auxiliar de Contas")}, titulos);
    EXPECT_TRUE(enviadas.isEmpty());
    EXPECT_TRUE(sat->respostas.isEmpty());
    EXPECT_EQ(QStringLiteral("-|000211|1|BRUNO|-|-|-|-"), Conta(21));
    EXPECT_EQ(QStringList(), Mensagens());
}

TEST_F(EnviaVFPeTest, EachOkSendsAnswersAndStoresOneReceivable)
{
    REQUIRE_TEST_DB();
    auto f = Abrir();
    Enviar(*f, 0, 0); // coupon 102, its credit-card receivable
    EXPECT_EQ((QStringList{QStringLiteral("Cód. PG"), QStringLiteral("Descrição"), QStringLiteral("Parcela"),
                           QStringLiteral("Qtde. Parcelas"), QStringLiteral("Valor"), QStringLiteral("NSU"),
                           QStringLiteral("Dono Cartão")}),
              colunas);
    EXPECT_EQ(QStringList{QStringLiteral("CC|CREDITO|30.00|3|000211|1|BRUNO")}, enviadas);
    EXPECT_EQ(QList<TTipoEnvio>{teManualContigencia}, tipos);
    // Id, key, NSU, authorisation, brand, acquirer, an empty fiscal print, the coupon's number.
    EXPECT_EQ(QStringList{QStringLiteral("4711|NFCe-102|000211|AUT21|1|STONE||102")}, sat->respostas);
    EXPECT_EQ(QStringLiteral("4711|000211|1|ANA P SILVA|STONE|498765|4321|12/29"), Conta(21));
    // Committed: another workstation sees it.
    EXPECT_EQ(QStringLiteral("4711"), Gravado(QStringLiteral("SELECT IdFila FROM ") + T("contas") +
                                             QStringLiteral(" WHERE idConta = 21"))
                                         .toString());
    EXPECT_EQ(QStringList(), Mensagens());
    // The coupon stays for its other card receivable.
    EXPECT_EQ((QStringList{QStringLiteral("102"), QStringLiteral("101")}), Numeros(*f));
    idPagamento = QStringLiteral("4712");
    Enviar(*f, 0, 0);
    EXPECT_EQ(QStringLiteral("CC|CREDITO|30.00|3|000211|1|BRUNO"), enviadas.value(0));
    EXPECT_EQ(QStringLiteral("VA|VALE ALIM|50.00|10|000222|99|BRUNO"), enviadas.value(1));
    EXPECT_TRUE(Conta(22).startsWith(QStringLiteral("4712|")));
    EXPECT_EQ(QStringList{QStringLiteral("101")}, Numeros(*f));
}

TEST_F(EnviaVFPeTest, WhatIsStoredAndAnsweredForEachOutcome)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        bool dialogoOk;
        QString id;
        bool valorZero;
        bool aceitar;
        bool respondida;
        const char *gravado;
        QString mensagem; // the start of the message shown; empty for none
    };
    const Case cases[] = {
        {"the dialog cancelled", false, QStringLiteral("4711"), false, true, false, "-", QString()},
        {"a line of value 0", true, QStringLiteral("4711"), true, true, false, "4711", QString()},
        {"a line without an id", true, QString(), false, true, false, "-",
         QStringLiteral("O validador não informou a identificação do pagamento")},
        {"the fiscal answer refused", true, QStringLiteral("4711"), false, false, true, "4711",
         QStringLiteral("O pagamento foi registrado no validador, mas a resposta fiscal não foi aceita e fica "
                        "pendente.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TestDb::Exec(QStringLiteral("UPDATE ") + T("contas") + QStringLiteral(" SET IdFila = NULL WHERE idConta = 11"));
        conexao->Commit();
        dialogoOk = c.dialogoOk;
        idPagamento = c.id;
        valorZero = c.valorZero;
        sat->aceitar = c.aceitar;
        sat->respostas.clear();
        enviadas.clear();
        auto f = Abrir();
        Enviar(*f, 1, 0); // coupon 101
        EXPECT_EQ(1, enviadas.size());
        EXPECT_EQ(c.respondida ? 1 : 0, sat->respostas.size());
        EXPECT_EQ(QString::fromLatin1(c.gravado), Conta(11).section(QLatin1Char('|'), 0, 0));
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(QStringList(), Mensagens());
        } else {
            ASSERT_EQ(1, presenter->shown.size());
            EXPECT_TRUE(presenter->shown[0].text.startsWith(c.mensagem)) << presenter->shown[0].text.toStdString();
        }
        // Listed still while its receivable has no id.
        EXPECT_EQ(c.gravado == QLatin1String("-"), Numeros(*f).contains(QStringLiteral("101")));
    }
}

} // namespace

} // namespace Teste_UfrmEnviaVFPe
