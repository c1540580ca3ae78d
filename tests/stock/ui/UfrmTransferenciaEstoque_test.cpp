// The transfer between stock locations under offscreen against the stock suite's schema: opened
// from the locations list, items picked through the stock lookup, both effective movements with
// one identifier and their items in order, the balances the triggers leave, the refusals, the
// rollback of a failed entry, the origin checked per product against its stock when saving, and
// the receipt as the bytes a network receipt printer on
// 127.0.0.1 receives, printed only after the commit.
#include "../../devices/DispositivosFalsos.h"
#include "MovimentoTeste.h"
#include "VendaConcorrente.h"
#include "devices/UEscPos.h"
#include "devices/UMiniImpressora.h"
#include "stock/ui/UEstoques.h"
#include "stock/ui/UfrmTransferenciaEstoque.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace Teste_UfrmTransferenciaEstoque {

using namespace MovimentoTeste;

namespace {

const char *const Nome50 = "RACAO SUPER PREMIUM PARA CAES ADULTOS 15KG ABCDEFG";

class TransferenciaTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo) VALUES "
                               "(3, 'TRANSFERENCIA SAIDA', 'S'), (4, 'TRANSFERENCIA ENTRADA', 'E')"));
        // A product with a name of 50 characters and 5 units at the first location.
        Segunda(QStringLiteral("INSERT IGNORE INTO produtos (idProduto, idgrupoProduto, idMarca, nome, un, codBarras, "
                               "status, tpManufatura, valVenda, valCompra) VALUES (130, 10, 1, '%1', 'SC', '', 'A', "
                               "'T', 99.9, 45.5)")
                    .arg(QLatin1String(Nome50)));
        Segunda(
            QStringLiteral("INSERT IGNORE INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, "
                           "dtMovimentacao, dtEmissao) VALUES (9000, 'E', 'E', 'NFe', '2026-01-05', '2026-01-05')"));
        Segunda(
            QStringLiteral("INSERT IGNORE INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, cancelado) "
                           "VALUES (9000, 1, 130, 5, 1, 'N')"));
        ultimoAntes = Escalar(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao")).toLongLong();
        TfrmTransferenciaEstoque::Relogio = [] { return QDateTime(QDate(2026, 3, 16), QTime(14, 30, 5)); };
    }
    void TearDown() override
    {
        TfrmTransferenciaEstoque::Relogio = nullptr;
        Fixture::TearDown();
    }

    // The transfer window opened from the locations list on location `origem`.
    TfrmTransferenciaEstoque *Abrir(qint32 origem)
    {
        MDI.CriaForm<TlstEstoques>();
        auto *lista = MDI.FormCriado<TlstEstoques>();
        EXPECT_NE(lista, nullptr);
        if (!lista) {
            return nullptr;
        }
        auto *grade = lista->findChild<QTableView *>(QStringLiteral("cxGrid1"));
        grade->setCurrentIndex(grade->model()->index(origem - 1, 0));
        QTest::mouseClick(lista->BtnTransferencia, Qt::LeftButton);
        auto *t = qobject_cast<TfrmTransferenciaEstoque *>(MDI.FindForm(QStringLiteral("TfrmTransferenciaEstoque")));
        EXPECT_NE(t, nullptr);
        return t;
    }
    static void Destino(TfrmTransferenciaEstoque *t, qint32 local)
    {
        for (int i = 0; i < t->cbEstoqueDestino->count(); ++i) {
            if (t->cbEstoqueDestino->itemText(i).startsWith(QStringLiteral("[%1]").arg(local))) {
                t->cbEstoqueDestino->setCurrentIndex(i);
            }
        }
    }
    // Adds an item through the record: the product by key, the quantity typed; the messages the
    // record showed (it stays open on a refusal and is closed then).
    QStringList Item(TfrmTransferenciaEstoque *t, qint64 produto, const QString &qtde)
    {
        presenter->shown.clear();
        QTest::mouseClick(t->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
        auto *f = qobject_cast<TfchTransferenciaEstoque *>(MDI.FindForm(QStringLiteral("TfchTransferenciaEstoque")));
        if (!f) {
            ADD_FAILURE() << "no item record";
            return {};
        }
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Ficha Transferência de Estoque "));
        dialogos->produtos = {produto};
        QTest::mouseClick(f->btnProduto, Qt::LeftButton);
        EXPECT_EQ(f->edtQtde->text(), QStringLiteral("1,000"));
        f->edtQtde->setText(qtde);
        QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
        Processar();
        if (auto *aberta = MDI.FindForm(QStringLiteral("TfchTransferenciaEstoque"))) {
            static_cast<TfchTransferenciaEstoque *>(aberta)->Fechar();
            Processar();
        }
        return Mensagens();
    }
    void Gravar(TfrmTransferenciaEstoque *t, int resposta)
    {
        presenter->shown.clear();
        presenter->answers = {resposta};
        QTest::mouseClick(t->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
        Processar();
    }
    bool Aberta() { return MDI.FindForm(QStringLiteral("TfrmTransferenciaEstoque")) != nullptr; }
};

} // namespace

TEST_F(TransferenciaTest, BalancesMoveAndTheTotalStays)
{
    const Currency origem = Local(101, 1), destino = Local(101, 2), total = Total(101);
    ASSERT_EQ(origem, Currency(7));
    TfrmTransferenciaEstoque *t = Abrir(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Transferência de Estoque"));
    EXPECT_EQ(t->cbEstoqueOrigem->currentText(), QStringLiteral("[1] GERAL"));
    EXPECT_FALSE(t->cbEstoqueOrigem->isEnabled());
    EXPECT_EQ(t->cbEstoqueDestino->currentIndex(), -1);
    EXPECT_EQ(t->cbNatOrigem->currentText(), QStringLiteral("[3] TRANSFERENCIA SAIDA"));
    EXPECT_EQ(t->cbNatDestino->currentText(), QStringLiteral("[1] COMPRA"));
    EXPECT_EQ(t->findChild<QPushButton *>(QStringLiteral("BtnDelete"))->text(), QStringLiteral("Remover"));
    EXPECT_EQ(t->findChild<QPushButton *>(QStringLiteral("BtnOk"))->text(), QStringLiteral("Gravar"));

    // Two items of one product, then the rest of it: together the whole origin stock.
    EXPECT_TRUE(Item(t, 101, QStringLiteral("2,5")).isEmpty());
    EXPECT_TRUE(Item(t, 101, QStringLiteral("4,5")).isEmpty());
    ASSERT_EQ(t->cdsTransferencia.size(), 2);
    EXPECT_EQ(t->cdsTransferencia[0].estoqueOrigem, Currency(7));
    EXPECT_EQ(t->cdsTransferencia[0].valVenda, Currency(50));
    EXPECT_EQ(dialogos->estoquesVistos, (QList<qint32>{1, 1}));
    Destino(t, 2);
    Gravar(t, MsgResult::No);
    EXPECT_EQ(Mensagens(), (QStringList{"Deseja Imprimir o Comprovante?"}));
    EXPECT_FALSE(Aberta());

    EXPECT_EQ(Novos(), (QStringList{"TRA|S|E", "TRA|E|E"}));
    const QString de =
        QStringLiteral(" FROM movimentacao WHERE idMovimentacao > %1 ORDER BY idMovimentacao").arg(ultimoAntes);
    const QStringList cab = Linhas(QStringLiteral("SELECT idNatOp, docProprio, infCpl, idOperador, totalBruto, "
                                                  "totalLiquido, dtMovimentacao, hrMovimentacao") +
                                   de);
    EXPECT_EQ(cab, (QStringList{"3|S|1-Maria Souza|1|0.00|0.00|2026-03-16|14:30:05",
                                "1|S|1-Maria Souza|1|0.00|0.00|2026-03-16|14:30:05"}));
    const QStringList uuids = Linhas(QStringLiteral("SELECT DISTINCT uuId") + de);
    ASSERT_EQ(uuids.size(), 1);
    EXPECT_EQ(uuids[0].size(), 36);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT m.modoMov, i.idItem, i.idProduto, i.qtde, i.valUn, i.idEstoque, "
                                    "COALESCE(i.codCfop, '-') FROM itens i JOIN movimentacao m ON m.idMovimentacao = "
                                    "i.idMovimentacao WHERE m.idMovimentacao > %1 ORDER BY m.idMovimentacao, i.idItem")
                         .arg(ultimoAntes)),
              (QStringList{"S|1|101|2.500|30.0000|1|-", "S|2|101|4.500|30.0000|1|-", "E|1|101|2.500|30.0000|2|-",
                           "E|2|101|4.500|30.0000|2|-"}));
    EXPECT_EQ(Local(101, 1), origem - Currency(7));
    EXPECT_EQ(Local(101, 2), destino + Currency(7));
    EXPECT_EQ(Total(101), total);
}

TEST_F(TransferenciaTest, QuantityLimitsOfTheItemRecord)
{
    struct Case
    {
        const char *qtde;
        bool aceito;
        const char *mensagem;
    };
    const Case cases[] = {
        {"7", true, ""},
        {"7,001", false, "O estoque Transferido não pode ultrapassar o Estoque de Origem"},
        {"0", false, "A quantidade transferida deve ser maior que zero."},
        {"", false, "A quantidade transferida deve ser maior que zero."},
        {"-3", false, "A quantidade transferida deve ser maior que zero."},
    };
    TfrmTransferenciaEstoque *t = Abrir(1);
    ASSERT_NE(t, nullptr);
    for (const Case &c : cases) {
        const qsizetype antes = t->cdsTransferencia.size();
        const QStringList m = Item(t, 101, QString::fromLatin1(c.qtde));
        EXPECT_EQ(t->cdsTransferencia.size(), antes + (c.aceito ? 1 : 0)) << c.qtde;
        EXPECT_EQ(m, c.aceito ? QStringList() : QStringList{QString::fromUtf8(c.mensagem)}) << c.qtde;
    }
}

TEST_F(TransferenciaTest, SameLocationOrNoDestinationWritesNothing)
{
    const Currency origem = Local(101, 1);
    TfrmTransferenciaEstoque *t = Abrir(1);
    ASSERT_NE(t, nullptr);
    Gravar(t, MsgResult::No); // an empty list: nothing at all
    EXPECT_TRUE(Mensagens().isEmpty());
    ASSERT_TRUE(Item(t, 101, QStringLiteral("1")).isEmpty());

    Destino(t, 1);
    Gravar(t, MsgResult::No);
    EXPECT_EQ(Mensagens(), (QStringList{"O Estoque de Destino não pode ser igual ao de Origem!"}));
    EXPECT_TRUE(Novos().isEmpty());

    // No destination: the exit was written, the entry cannot be; both go.
    t->cbEstoqueDestino->setCurrentIndex(-1);
    Gravar(t, MsgResult::No);
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_TRUE(presenter->shown[1].text.contains(QStringLiteral("frmTransferência.GerarEntrada")))
        << presenter->shown[1].text.toStdString();
    EXPECT_EQ(presenter->shown[1].flags, MsgFlags::Error);
    EXPECT_TRUE(Novos().isEmpty());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM itens WHERE idMovimentacao > %1").arg(ultimoAntes)),
              QStringList{"0"});
    EXPECT_EQ(Local(101, 1), origem);
    EXPECT_TRUE(Aberta());
    EXPECT_EQ(t->cdsTransferencia.size(), 1);
}

TEST_F(TransferenciaTest, ReceiptOnTheNetworkPrinterAfterTheCommit)
{
    TConfigTeste config;
    TImpressoraRede rede(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
    config.Mini()->SetFabricante(int(TImpressoras::impEpsonPOS));
    config.Mini()->SetPorta(rede.Endereco());

    // A transfer that fails prints nothing.
    {
        TfrmTransferenciaEstoque *t = Abrir(1);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(Item(t, 130, QStringLiteral("2")).isEmpty());
        Gravar(t, MsgResult::Yes);
        EXPECT_TRUE(Novos().isEmpty());
        EXPECT_EQ(rede.Fechadas(), 0);
        Destino(t, 2);
        Gravar(t, MsgResult::Yes);
        EXPECT_FALSE(Aberta());
        for (const ShownMessage &m : presenter->shown) {
            EXPECT_EQ(m.text, QStringLiteral("Deseja Imprimir o Comprovante?"));
        }
    }
    const QByteArray bytes = rede.Encerrar(1);
    EXPECT_EQ(Novos(), (QStringList{"TRA|S|E", "TRA|E|E"}));
    const QString nome = QString::fromLatin1(Nome50);
    auto tem = [&bytes](const QString &texto) {
        return bytes.contains(EscPosCodificar(texto, TEscPosPaginaCodigo::pc850));
    };
    EXPECT_TRUE(tem(QStringLiteral("0001 ") + nome.right(43)));
    EXPECT_FALSE(tem(nome.left(8)));
    EXPECT_TRUE(tem(QStringLiteral("16 DE MARÇO DE 2026 ") + QString(28, QLatin1Char('_'))));
    EXPECT_TRUE(tem(QStringLiteral("TRANSFER")));
    EXPECT_TRUE(tem(QStringLiteral("CRIADOR: Maria Souza")));
    EXPECT_TRUE(tem(QStringLiteral("ESTOQUE DESTINO: [2] LOJA")));
    EXPECT_TRUE(tem(QStringLiteral("             2,00  SC         45,50        99,90")));
}

TEST_F(TransferenciaTest, PrinterMissingStillTransfers)
{
    TConfigTeste config;
    config.Mini()->SetFabricante(int(TImpressoras::impEpsonPOS));
    config.Mini()->SetPorta(QStringLiteral("127.0.0.1:1"));
    TfrmTransferenciaEstoque *t = Abrir(1);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Item(t, 130, QStringLiteral("1")).isEmpty());
    Destino(t, 2);
    Gravar(t, MsgResult::Yes);
    EXPECT_EQ(Mensagens(), (QStringList{"Deseja Imprimir o Comprovante?", "Mini-Impressora Não CONECTADA"}));
    EXPECT_EQ(Novos(), (QStringList{"TRA|S|E", "TRA|E|E"}));
    EXPECT_FALSE(Aberta());
}

// With negative stock blocked, the origin is checked when saving against the lines summed per
// product and the stock read under lock: two lines of one product that pass one by one, a sale
// committed between input and save, a sale of another workstation that commits while the save
// waits for it. With the rule off the transfer goes through.
TEST_F(TransferenciaTest, TheOriginIsCheckedPerProductWhenSaving)
{
    struct Case
    {
        const char *nome;
        bool regra;
        QStringList qtdes;   // the lines of product 101 (7 at the origin)
        const char *vendido; // another workstation's sale at the origin; empty for none
        bool durante;        // the sale commits while the save waits for its lock
        QString recusa;      // empty: written
        const char *origemDepois;
    };
    const QString mensagem = QStringLiteral("O estoque Transferido de RACAO PREMIUM (%1) ultrapassa o Estoque de "
                                            "Origem (%2).");
    const Case cases[] = {
        {"two lines over the origin", true, {"4", "4"}, "", false, mensagem.arg("8,000", "7,000"), "7"},
        {"two lines up to the origin", true, {"4", "3"}, "", false, QString(), "0"},
        {"a sale between input and save", true, {"6"}, "2", false, mensagem.arg("6,000", "5,000"), "5"},
        {"a sale while saving", true, {"6"}, "2", true, mensagem.arg("6,000", "5,000"), "5"},
        {"a sale while saving that leaves enough", true, {"5"}, "2", true, QString(), "0"},
        {"rule off", false, {"4", "4"}, "", false, QString(), "-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Config("BloquearEstoqueNegativo", c.regra ? QStringLiteral("True") : QStringLiteral("False"));
        TfrmTransferenciaEstoque *t = Abrir(1);
        ASSERT_NE(t, nullptr);
        for (const QString &q : c.qtdes) {
            ASSERT_TRUE(Item(t, 101, q).isEmpty()) << q.toStdString();
        }
        Destino(t, 2);
        const QString vendido = QString::fromLatin1(c.vendido);
        if (vendido.isEmpty()) {
            Gravar(t, MsgResult::No);
        } else {
            EstoqueTeste::VendaConcorrente venda(Schema(), EstoqueTeste::IdSessao(*dm->ZConnection), 101, vendido, 1);
            if (!c.durante) {
                venda.Fim();
            }
            Gravar(t, MsgResult::No);
            venda.Fim();
            EXPECT_TRUE(venda.Erro().isEmpty()) << venda.Erro().toStdString();
            if (c.durante) {
                EXPECT_TRUE(venda.Esperou()) << "the save did not wait for the sale's stock row";
            }
        }
        const QString transferencias =
            QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE tpNota = 'TRA' AND idMovimentacao > %1")
                .arg(ultimoAntes);
        if (c.recusa.isEmpty()) {
            EXPECT_EQ(Mensagens(), (QStringList{"Deseja Imprimir o Comprovante?"}));
            EXPECT_FALSE(Aberta());
            EXPECT_EQ(Linhas(transferencias), QStringList{"2"});
        } else {
            EXPECT_EQ(Mensagens(), (QStringList{"Deseja Imprimir o Comprovante?", c.recusa}));
            ASSERT_EQ(presenter->shown.size(), 2);
            EXPECT_EQ(presenter->shown[1].flags, MsgFlags::Error);
            EXPECT_TRUE(Aberta());
            EXPECT_EQ(t->cdsTransferencia.size(), c.qtdes.size());
            EXPECT_EQ(Linhas(transferencias), QStringList{"0"});
            t->Fechar();
            Processar();
        }
        EXPECT_EQ(Local(101, 1), Currency::fromSql(QString::fromLatin1(c.origemDepois)));
        Segunda(QStringLiteral("DELETE FROM itens WHERE idMovimentacao > %1").arg(ultimoAntes));
        Segunda(QStringLiteral("DELETE FROM movimentacao WHERE idMovimentacao > %1").arg(ultimoAntes));
    }
}

} // namespace Teste_UfrmTransferenciaEstoque
