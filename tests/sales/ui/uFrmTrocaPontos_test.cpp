// The points exchange under offscreen against the whole schema: the three checks in their order,
// the settings messages (nature before CFOP), the points of a product by the ABNT half, the
// nine-digit quantity, a committed exchange (movement, items with their taxes, debit) for a
// natural person and for a company with the note screens' hook, a failure after the first post
// leaving nothing, and two workstations unable to spend one balance twice.
#include "../../stock/MovimentoTeste.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "sales/TrocaPontos.h"
#include "sales/ui/uFrmTrocaPontos.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <atomic>
#include <thread>

namespace Teste_uFrmTrocaPontos {

namespace {

class TrocaPontosTest : public MovimentoTeste::Fixture
{
protected:
    static void SetUpTestSuite()
    {
        MovimentoTeste::Fixture::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (60, 'BRINDE FIDELIDADE', 'S')"));
        Segunda(QStringLiteral(
            "INSERT INTO pessoas (idPessoa, razaoSocial, nomeFantasia, tipo, tpCliente, cpfCnpj, rgIe, "
            "logradouro, numero, bairro, cep, tel, email, status) VALUES "
            "(700, 'MARIA DA SILVA', 'MARIA', 'F', 'S', '12345678909', '998877', 'RUA A', '10', 'CENTRO', "
            "'13000000', '1933334444', 'maria@mail.com', 'A'), "
            "(701, 'PET SHOP AMIGO LTDA', 'AMIGO', 'J', 'S', '11222333000181', '110042490114', 'AV B', '200', "
            "'JARDIM', '13100000', '1944445555', 'amigo@mail.com', 'A'), "
            "(702, 'FORNECEDOR', 'FORN', 'J', 'N', '', '', '', '', '', '', '', '', 'A')"));
        Segunda(QStringLiteral(
            "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, nome, un, codBarras, status, tpManufatura, "
            "valVenda, valCompra, cstICMS, pICMS, cstPIS, pPIS, cstCOFINS, pCOFINS, cstIPI, pIPI, origem) VALUES "
            "(140, 10, 1, 'BRINQUEDO BOLINHA', 'UN', '', 'A', 'T', 12.49, 5, '00', 18, '01', 1.65, '01', 7.6, '99', 0, "
            "NULL), "
            // Imported goods (origin 2): the note says so.
            "(141, 10, 1, 'BRINQUEDO CORDA', 'UN', '', 'A', 'T', 12.50, 5, '00', 18, '01', 1.65, '01', 7.6, '99', 0, 2), "
            "(142, 10, 1, 'COMEDOURO INOX', 'UN', '', 'A', 'T', "
            "3, 1, '00', 12, '01', 1.65, '01', 7.6, '99', 0, 0)"));
    }

    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Empresa = TEmpresa();
        Empresa.CRT = 1;
        TipoMovimentoAtual.clear();
        Fidelidade("NATOP", QStringLiteral("60"));
        Fidelidade("CFOP", QStringLiteral("5910"));
        Fidelidade("INFADFISCOFIDELIDADE", QStringLiteral("TROCA DE PONTOS"));
        ExecutarBuscaPontos = [this](TlstAuxiliar &busca) { return Responder(busca); };
    }

    void TearDown() override
    {
        ExecutarBuscaPontos = nullptr;
        TfrmTrocaPontos::AbrirNotas = nullptr;
        MovimentoTeste::Fixture::TearDown();
        if (TestDb::Available()) {
            Segunda(QStringLiteral("DELETE FROM pontuacao_fidelidade WHERE idCliente IN (700, 701)"));
            Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'CARTAOFIDELIDADE'"));
        }
        Empresa = TEmpresa();
        TipoMovimentoAtual.clear();
    }

    static void Fidelidade(const char *chave, const QString &valor)
    {
        Segunda(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('CARTAOFIDELIDADE', '%1', '%2')")
                    .arg(QLatin1String(chave), valor));
    }
    static void Credito(qint32 cliente, int pontos)
    {
        Segunda(QStringLiteral("INSERT INTO pontuacao_fidelidade (idPontuacao, idCliente, dtLancamento, tipo, pontos) "
                               "VALUES (getId('pontuacao_fidelidade'), %1, CURDATE(), 1, %2)")
                    .arg(cliente)
                    .arg(pontos));
    }

    // The search dialog answered with the row whose ID is next in `escolhas` (none: cancelled).
    int Responder(TlstAuxiliar &busca)
    {
        titulos << busca.windowTitle();
        if (escolhas.empty()) {
            return QDialog::Rejected;
        }
        const qint64 id = escolhas.front();
        escolhas.pop_front();
        // Searched for by its key, as the operator types it.
        busca.edtConsulta->setText(QString::number(id));
        busca.Pesquisar(false);
        TDataSet &q = *busca.zrqAuxiliar;
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.FieldByName(QStringLiteral("ID"))->AsInt64() == id) {
                visiveis.clear();
                for (int i = 0; i < q.FieldCount(); ++i) {
                    if (q.Fields(i)->Visible) {
                        visiveis << q.Fields(i)->FieldName();
                    }
                }
                return QDialog::Accepted;
            }
        }
        return QDialog::Rejected;
    }

    TfrmTrocaPontos *Abrir()
    {
        MDI.CriaForm<TfrmTrocaPontos>();
        tela = MDI.FormCriado<TfrmTrocaPontos>();
        Processar();
        return tela;
    }
    void Cliente(qint64 id)
    {
        escolhas.push_back(id);
        tela->btnCliente->click();
    }
    void Produto(qint64 id)
    {
        escolhas.push_back(id);
        Botao("BtnAdd")->click();
    }
    QPushButton *Botao(const char *nome) { return tela->findChild<QPushButton *>(QLatin1String(nome)); }
    void Quantidade(int linha, const QString &texto)
    {
        QAbstractItemModel *m = tela->DBGridEx1->model();
        m->setData(m->index(linha, 3), texto, Qt::EditRole);
    }
    QStringList Movimentos()
    {
        return Linhas(QStringLiteral("SELECT idMovimentacao FROM movimentacao WHERE idMovimentacao > %1")
                          .arg(ultimoAntes));
    }
    QString Debitos(qint32 cliente)
    {
        return Escalar(QStringLiteral("SELECT CONCAT(COUNT(*), '|', COALESCE(SUM(pontos), 0)) FROM "
                                      "pontuacao_fidelidade WHERE tipo = 2 AND idCliente = %1")
                           .arg(cliente))
            .toString();
    }

    QPointer<TfrmTrocaPontos> tela;
    std::deque<qint64> escolhas;
    QStringList titulos;
    QStringList visiveis;
};

} // namespace

TEST_F(TrocaPontosTest, ChecksComeInOrderAndAnExactBalancePasses)
{
    struct Case
    {
        const char *nome;
        bool cliente;
        int credito;
        int quantidade; // of product 140 (12 points each); 0: no row
        const char *mensagem;
    };
    const Case cases[] = {
        {"rows without a customer", false, 0, 1, "Selecione um cliente"},
        {"a customer without rows", true, 100, 0, "Adicione pelo menos um item"},
        {"one point above the balance", true, 35, 3, MsgSaldoExcedido},
        {"exactly the balance", true, 36, 3, "Deseja realizar a troca?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Segunda(QStringLiteral("DELETE FROM pontuacao_fidelidade WHERE idCliente = 700"));
        if (c.credito) {
            Credito(700, c.credito);
        }
        Abrir();
        ASSERT_TRUE(tela);
        if (c.cliente) {
            Cliente(700);
            EXPECT_EQ(tela->edtCliente->text(), QStringLiteral("[700] MARIA DA SILVA"));
            EXPECT_EQ(tela->labelSaldo->text(), PontosTexto(c.credito));
        } else {
            EXPECT_EQ(tela->labelSaldo->text(), QStringLiteral("00.000.000"));
        }
        if (c.quantidade) {
            Produto(140);
            Quantidade(0, QString::number(c.quantidade));
        }
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Botao("BtnOk")->click();
        ASSERT_FALSE(presenter->shown.isEmpty());
        EXPECT_EQ(presenter->shown.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Troca de pontos"));
        EXPECT_TRUE(tela) << "the screen stays";
        EXPECT_TRUE(Movimentos().isEmpty());
        tela->Fechar();
        Processar();
    }
}

TEST_F(TrocaPontosTest, SettingsMessagesNameTheNatureBeforeTheCfop)
{
    struct Case
    {
        const char *natOp;
        const char *cfop;
        const char *mensagem;
    };
    const Case cases[] = {
        {"0", "", "Selecione uma natureza de operação para cartão fidelidade em configurações livres"},
        {"60", "", "Selecione um CFOP para cartão fidelidade em configurações livres"},
    };
    Credito(700, 500);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mensagem);
        Fidelidade("NATOP", QLatin1String(c.natOp));
        Fidelidade("CFOP", QLatin1String(c.cfop));
        Abrir();
        Cliente(700);
        Produto(140);
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        Botao("BtnOk")->click();
        ASSERT_EQ(presenter->shown.size(), 2);
        EXPECT_EQ(presenter->shown.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(Movimentos().isEmpty());
        EXPECT_EQ(Debitos(700), QStringLiteral("0|0"));
        ASSERT_TRUE(tela);
        EXPECT_EQ(tela->Itens().size(), 1);
        tela->Fechar();
        Processar();
    }
}

TEST_F(TrocaPontosTest, PointsPerUnitRoundTheHalfUpAndQuantitiesKeepNineDigits)
{
    struct Case
    {
        qint64 produto;
        const char *fator;
        int pontos;
    };
    const Case cases[] = {
        {140, "1", 12}, // 12.49
        {141, "1", 13}, // 12.50
        {140, "2", 25}, // 24.98
        {141, "3", 38}, // 37.50
    };
    Abrir();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.produto) + " x " + c.fator);
        Fidelidade("PONTOSPORVALORDEVENDA", QLatin1String(c.fator));
        Produto(c.produto);
        ASSERT_FALSE(tela->Itens().isEmpty());
        EXPECT_EQ(tela->Itens().last().PontosUn, c.pontos);
        EXPECT_EQ(tela->Itens().last().Quantidade, 1);
    }
    EXPECT_EQ(titulos.last(), QStringLiteral("Lista auxiliar de Produtos"));
    EXPECT_EQ(visiveis, (QStringList{QStringLiteral("ID"), QStringLiteral("grupo"), QStringLiteral("Nome"),
                                     QStringLiteral("Unid."), QStringLiteral("Pontos")}));
    EXPECT_EQ(tela->Total(), 12 + 13 + 25 + 38);

    Quantidade(0, QStringLiteral("12345678901"));
    EXPECT_EQ(tela->Itens().at(0).Quantidade, 123456789);
    EXPECT_EQ(tela->DBGridEx1->model()->index(0, 3).data().toString(), QStringLiteral("123456789"));
    Quantidade(1, QStringLiteral("abc")); // refused: stays
    EXPECT_EQ(tela->Itens().at(1).Quantidade, 1);
    Quantidade(1, QStringLiteral("5"));
    EXPECT_EQ(tela->Total(), qint64(12) * 123456789 + 13 * 5 + 25 + 38);
    EXPECT_EQ(tela->labelTotal->text(), PontosTexto(tela->Total()));

    // Replacing puts another product on the row with quantity 1; no row comes from elsewhere.
    tela->DBGridEx1->setCurrentIndex(tela->DBGridEx1->model()->index(1, 0));
    escolhas.push_back(142);
    Botao("BtnEdit")->click();
    ASSERT_EQ(tela->Itens().size(), 4);
    EXPECT_EQ(tela->Itens().at(1).IdProduto, 142);
    EXPECT_EQ(tela->Itens().at(1).Quantidade, 1);
    EXPECT_EQ(tela->Itens().at(1).Nome, QStringLiteral("COMEDOURO INOX"));
    EXPECT_FALSE(tela->DBGridEx1->model()->insertRow(4));

    presenter->answers = {MsgResult::Yes};
    Botao("BtnDelete")->click();
    EXPECT_EQ(tela->Itens().size(), 3);
    EXPECT_EQ(presenter->shown.last().text, QStringLiteral("Deseja apagar o item?"));
}

TEST_F(TrocaPontosTest, AnExchangeWritesTheNoteBeingAssembledAndTheDebit)
{
    struct Case
    {
        qint32 cliente;
        bool gancho;
        const char *rgIe;
        const char *nome;
    };
    const Case cases[] = {
        {700, false, "NULL", "MARIA DA SILVA"},
        {701, true, "110042490114", "PET SHOP AMIGO LTDA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cliente);
        Credito(c.cliente, 200);
        QString tipoVisto;
        qint64 movimentoVisto = 0;
        bool emEdicao = false;
        TfrmTrocaPontos::AbrirNotas = nullptr;
        if (c.gancho) {
            TfrmTrocaPontos::AbrirNotas = [&](const QString &tipo, TDataSet &m) {
                tipoVisto = tipo;
                movimentoVisto = m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
                emEdicao = m.State() == TDataSetState::dsEdit;
            };
        }
        const qint64 antes = Escalar(QStringLiteral("SELECT COALESCE(MAX(idMovimentacao), 0) FROM movimentacao"))
                                 .toLongLong();
        Abrir();
        Cliente(c.cliente);
        Produto(140);
        Produto(141);
        Produto(142);
        Quantidade(1, QStringLiteral("2"));
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        Botao("BtnOk")->click();
        Processar();
        EXPECT_FALSE(tela) << "closed after the commit";
        // Without the notes screen the exchange is stored all the same and the operator is told
        // that the note cannot be opened.
        EXPECT_EQ(presenter->shown.size(), c.gancho ? 1 : 2) << presenter->lastText().toStdString();
        if (!c.gancho) {
            EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("A tela de notas não está disponível.")))
                << presenter->lastText().toStdString();
        }

        const QStringList movs = Linhas(
            QStringLiteral("SELECT idMovimentacao, finNFe, stMov, tpNota, modoMov, idNatOp, docProprio, idPessoa, "
                           "nomePessoa, cpfCnpj, logradouro, numero, bairro, cep, telefone, emial, rgIe, infAdFisco, "
                           "infCpl, uuId IS NOT NULL, dtMovimentacao = CURDATE(), numNF IS NULL OR numNF = 0 "
                           "FROM movimentacao WHERE idMovimentacao > %1")
                .arg(antes));
        ASSERT_EQ(movs.size(), 1);
        const QStringList m = movs.first().split(QLatin1Char('|'));
        const qint64 id = m.at(0).toLongLong();
        const QString pessoa = c.cliente == 700
                                   ? QStringLiteral("700|MARIA DA SILVA|12345678909|RUA A|10|CENTRO|13000000|"
                                                    "1933334444|maria@mail.com")
                                   : QStringLiteral("701|PET SHOP AMIGO LTDA|11222333000181|AV B|200|JARDIM|"
                                                    "13100000|1944445555|amigo@mail.com");
        EXPECT_EQ(m.mid(1, 6).join(QLatin1Char('|')), QStringLiteral("1|M|NFe|S|60|S"));
        EXPECT_EQ(m.mid(7, 9).join(QLatin1Char('|')), pessoa);
        EXPECT_EQ(m.at(16), QLatin1String(c.rgIe));
        EXPECT_EQ(m.at(17), QStringLiteral("TROCA DE PONTOS"));
        EXPECT_EQ(m.at(18), QStringLiteral("EMPRESA OPTANTE PELO SIMPLES NACIONAL.\r\nDOCUMENTO FISCAL NÃO GERA "
                                           "DIREITO A CRÉDITO FISCAL DE ICMS."));
        EXPECT_EQ(m.mid(19).join(QLatin1Char('|')), QStringLiteral("1|1|1"));
        EXPECT_EQ(Linhas(QStringLiteral("SELECT idItem, idProduto, idEstoque, codCfop, qtde, valUn, subTotal, cstICMS, "
                                        "pICMS, vICMS, cstPIS, vPIS, vCOFINS, orig FROM itens WHERE idMovimentacao = %1 "
                                        "ORDER BY idItem")
                             .arg(id)),
                  (QStringList{
                      QStringLiteral("1|140|1|5910|1.000|12.4900|12.49|00|18.00|2.25|01|0.21|0.95|0"),
                      QStringLiteral("2|141|1|5910|2.000|12.5000|25.00|00|18.00|4.50|01|0.41|1.90|2"),
                      QStringLiteral("3|142|1|5910|1.000|3.0000|3.00|00|12.00|0.36|01|0.05|0.23|0"),
                  }));
        EXPECT_EQ(Linhas(QStringLiteral("SELECT idCliente, tipo, pontos, dtLancamento = CURDATE() FROM "
                                        "pontuacao_fidelidade WHERE idMovimentacao = %1")
                             .arg(id)),
                  QStringList{QStringLiteral("%1|2|%2|1").arg(c.cliente).arg(12 + 26 + 3)});
        EXPECT_EQ(TipoMovimentoAtual, QStringLiteral("S"));
        if (c.gancho) {
            EXPECT_EQ(tipoVisto, QStringLiteral("S"));
            EXPECT_EQ(movimentoVisto, id);
            EXPECT_TRUE(emEdicao);
            dm->zqMovimentacao->Cancel();
        }
    }
}

TEST_F(TrocaPontosTest, AFailureAfterTheFirstPostLeavesNothingAndKeepsTheList)
{
    Credito(700, 100);
    Abrir();
    Cliente(700);
    Produto(140);
    Produto(141);
    Quantidade(1, QStringLiteral("0")); // the tax calculator refuses it after the movement is posted
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Botao("BtnOk")->click();
    Processar();
    ASSERT_TRUE(tela);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("A quantidade deve ser maior que zero."));
    EXPECT_TRUE(Movimentos().isEmpty());
    EXPECT_EQ(Escalar(QStringLiteral("SELECT COUNT(*) FROM itens WHERE idMovimentacao > %1").arg(ultimoAntes)).toInt(),
              0);
    EXPECT_EQ(Debitos(700), QStringLiteral("0|0"));
    ASSERT_EQ(tela->Itens().size(), 2);
    EXPECT_EQ(tela->Itens().at(1).Quantidade, 0);
    // The shared datasets are given back: no filter left, nothing open.
    EXPECT_FALSE(dm->zqMovimentacao->Active());
    EXPECT_TRUE(dm->zqMovimentacao->SQL().at(5).isEmpty());
    EXPECT_FALSE(dm->zqItens->Active());
    // The customer's row is free again: another workstation can lock it at once.
    TestDb::ExecOn(Outra(), QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    QSqlQuery q(Outra());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT idPessoa FROM pessoas WHERE idPessoa = 700 FOR UPDATE")))
        << q.lastError().text().toStdString();

    // Corrected, the same list goes through.
    Quantidade(1, QStringLiteral("1"));
    presenter->answers = {MsgResult::Yes};
    Botao("BtnOk")->click();
    Processar();
    EXPECT_FALSE(tela);
    EXPECT_EQ(Movimentos().size(), 1);
    EXPECT_EQ(Debitos(700), QStringLiteral("1|25"));
}

TEST_F(TrocaPontosTest, TwoWorkstationsCannotSpendOneBalanceTwice)
{
    Credito(700, 100);
    // The first workstation exchanges 80 points and has not committed yet.
    TItemTrocaPontos item;
    item.IdProduto = 140;
    item.Nome = QStringLiteral("BRINQUEDO BOLINHA");
    item.PontosUn = 80;
    item.Quantidade = 1;
    item.vUn = Currency::fromSql(QStringLiteral("12.49"));
    TTrocaPontos primeira(*dm);
    const TReturnInt64 r = primeira.Trocar(700, {item});
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();

    // The second one reads the balance under the same lock: it waits for the first.
    std::atomic<bool> terminou{false};
    qint32 saldoSegunda = -1;
    std::string erro;
    std::thread segunda([&] {
        try {
            TConexao b(QStringLiteral("troca_segunda"));
            ConfigureTestConexao(b, Schema());
            b.Connect();
            saldoSegunda = SaldoPontosTravado(b, 700);
            b.Rollback();
        } catch (const std::exception &e) {
            erro = e.what();
        }
        terminou = true;
    });
    bool esperando = false;
    while (!terminou && !esperando) {
        QSqlQuery q(Outra());
        esperando = q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                          "WHERE INFO LIKE 'SELECT idPessoa FROM pessoas%FOR UPDATE' "
                                          "AND ID <> CONNECTION_ID()")) &&
                    q.next() && q.value(0).toInt() > 0;
        QThread::msleep(20);
    }
    EXPECT_TRUE(esperando);
    dm->ZConnection->Commit();
    segunda.join();
    EXPECT_EQ(erro, "");
    EXPECT_EQ(saldoSegunda, 20) << "the second sees what the first spent: 80 more points are refused";
}

} // namespace Teste_uFrmTrocaPontos
