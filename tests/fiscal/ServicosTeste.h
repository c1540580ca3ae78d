// What the tests of the service screens share: the fiscal tables with the RPS numbers on a
// schema of the program, a data module on it whose shared service queries post through their
// generated statements, a main window for the child windows, a scripted presenter, a few
// cities, persons and service products, and documents written as another workstation would.
#pragma once

#include "FiscalTeste.h"
#include "ScriptedPresenter.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "database/uFactorySQLUpdate.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTimer>
#include <memory>

namespace ServicosTeste {

// Goes to CriarModeloTeste as the definition of the schema, so a further table needed by these
// tests has to be declared from here.
inline void Definir(TDB &db)
{
    FiscalTeste::DefinirTabelas(db);
    DefRps(db);
}

// Each test works over two connections to one schema: `outra` seeds rows and reads results, while
// `dm` is the side the screens use. A derived class supplies only the suffix. SetUp goes from data
// to data module to window, and TearDown takes them down in reverse.
class Fixture : public ::testing::Test
{
protected:
    // The schema of the test program (each program its own, so that programs run in parallel).
    virtual QString sufixo() const = 0;
    // Only the database name is lowercased: a database "Testes" with the suffix "abc" gives
    // "testes_abc".
    QString schema() const { return TestDb::Connection().database.toLower() + QStringLiteral("_") + sufixo(); }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        CriarModeloTeste(schema(), Definir);
        outra = TestDb::SchemaConnection(QStringLiteral("serv_outra_") + sufixo(), schema());
        // Rows that refer to others go first: items before documents, documents before products
        // and persons, persons before cities.
        for (const char *t : {"servicos_itens", "servicos", "rps", "produtos", "pessoas", "cidades", "configuracoes"}) {
            TestDb::ExecOn(outra, QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        // Group 1 stays because product 3 below belongs to it and nothing here inserts it again.
        TestDb::ExecOn(outra, QStringLiteral("DELETE FROM grupo_produtos WHERE idgrupoProduto > 1"));
        TestDb::ExecOn(outra, QStringLiteral("INSERT INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', "
                                             "'SAO PAULO'), ('2211001', 'PI', 'TERESINA')"));
        // Person 10 is a customer with every field filled, 11 a customer whose document has only
        // three digits, and 12 a supplier that is not a customer. Persons 10 and 12 share one
        // CNPJ, so a lookup by document alone finds two rows.
        TestDb::ExecOn(outra,
                       QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, nomeFantasia, tipo, cpfCnpj, im, "
                                      "logradouro, numero, complemento, bairro, cep, codCidade, tel, email, "
                                      "tpCliente, tpFornecedor) VALUES "
                                      "(10, 'ACME PET LTDA', 'ACME', 'J', '11.222.333/0001-81', '123', 'RUA DAS "
                                      "FLORES', '100', 'SALA 1', 'JARDIM PAULISTA', '01310-100', '3550308', "
                                      "'(11)3333-4444', 'contato@acme.com.br', 'S', 'N'),"
                                      "(11, 'JOSE SEM DOCUMENTO', '', 'F', '123', '', 'RUA B', '1', '', 'CENTRO', "
                                      "'64000000', '2211001', '', '', 'S', 'N'),"
                                      "(12, 'FORNECEDOR DE SERVICO SA', '', 'J', '11.222.333/0001-81', '', 'RUA C', "
                                      "'2', '', 'CENTRO', '64000000', '2211001', '', '', 'N', 'S')"));
        TestDb::ExecOn(outra, QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES "
                                             "(2, 'SERVICOS', 'S')"));
        // Only product 1 is both active and in the service group: 2 is inactive and 3 sits in
        // group 1 without a service code. The price 10.005 carries half a cent, so rounding to two
        // places shows.
        TestDb::ExecOn(outra, QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, status, "
                                             "valVenda, cstPIS, cstCOFINS, pPIS, pCOFINS, codServico, idCnae, pSN) "
                                             "VALUES (1, 2, 'BANHO E TOSA', 'A', 10.005, '01', '01', 0.65, 3, "
                                             "'1401', 9609208, 5), (2, 2, 'SERVICO INATIVO', 'I', 1, '01', '01', 0, "
                                             "0, '1401', 9609208, 5), (3, 1, 'RACAO', 'A', 1, '01', '01', 0, 0, "
                                             "'', 0, 0)"));
        presenter = &ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        // Stopped so that it cannot fire while a test runs the event loop.
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema());
        dm->ZConnection->Connect();
        for (TDataSet *ds : {dm->zqServicos, dm->zqServicosItens}) {
            TFactorySQLUpdate::Create(ds);
        }
        // Empresa is global: starting from a fresh value keeps fields not set below from carrying
        // over between tests.
        Empresa = TEmpresa{};
        Empresa.RazaoSocial = QStringLiteral("PET SHOP MODELO LTDA");
        Empresa.NomeFantasia = QStringLiteral("PET MODELO");
        Empresa.CNPJ = QStringLiteral("11222333000181");
        Empresa.IM = QStringLiteral("98765");
        Empresa.Logradouro = QStringLiteral("AV PAULISTA 1000");
        Empresa.Cidade = QStringLiteral("SAO PAULO");
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.UF = QStringLiteral("SP");
        Empresa.CRT = 1;
        Empresa.TributacaoIss = 6;
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1100, 800);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp stopped early, so the window area and the data
        // module may still be null here.
        if (area) {
            for (QMdiSubWindow *sw : area->subWindowList()) {
                sw->close();
            }
            // Child windows that delete themselves on closing do so through a deferred event,
            // which has to run while the data module still exists.
            Processar();
        }
        // Deletes the area too, as its child, hence the pointer cleared next.
        janela.reset();
        area = nullptr;
        if (dm) {
            if (dm->ZConnection->Connected()) {
                // Drops what the test left uncommitted, along with its locks, which could
                // otherwise block the deletes of the next SetUp.
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
        Empresa = TEmpresa{};
    }

    // processEvents alone does not carry out deleteLater calls, so they are sent explicitly: once
    // for those already waiting, and again for those made while the events ran.
    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A document of `itens` items of product 1 (valUn 10, qtde 1), emitted on `dtEmissao`.
    void Documento(int id, const QString &modo, const QString &dtEmissao, int itens, const char *status = "A",
                   const char *cancelado = "N", int pessoa = 10)
    {
        // `dtEmissao` fills both dates, as %4 appears twice. The last arg call replaces %3 to %6
        // in one pass, so a percent sign inside a text is not taken for a marker.
        TestDb::ExecOn(outra, QStringLiteral("INSERT INTO servicos (idServico, idPessoa, modoServ, codcidade, "
                                             "logradouro, numero, bairro, dtEmissao, dtPrestacao, statusRps, "
                                             "cancelado, issRetido) VALUES (%1, %2, '%3', '3550308', 'RUA DO "
                                             "SERVICO', '50', 'CENTRO', '%4', '%4', '%5', '%6', 'N')")
                                  .arg(id)
                                  .arg(pessoa)
                                  .arg(modo, dtEmissao, QLatin1String(status), QLatin1String(cancelado)));
        // With no items only the header is written. The guard matters because a MariaDB sequence
        // counts down when its end is below its start, so seq_1_to_0 would still give rows.
        if (itens > 0) {
            // The taxes follow from the base of 10: ISS at 5% is 0.5, PIS at 0.65% is 0.065, kept
            // as 0.07, and COFINS at 3% is 0.30. Three items therefore add up to 30, 1.5, 0.21 and
            // 0.90. The discounts are not taken off vTotal.
            TestDb::ExecOn(outra, QStringLiteral("INSERT INTO servicos_itens (idServico, idItem, idProduto, valUn, "
                                                 "qtde, vTotal, bcISS, aliquotaISS, vISS, descCondicional, "
                                                 "descIncondicional, vPIS, vCOFINS) SELECT %1, seq, 1, 10, 1, 10, "
                                                 "10, 5, 0.5, 0.25, 0.50, 0.07, 0.30 FROM seq_1_to_%2")
                                      .arg(id)
                                      .arg(itens));
        }
    }

    // Adds available numbers, both ends included: Rps(1, 3) gives CODE0001 to CODE0003. LPAD also
    // cuts to four characters, so from 10000 on codes repeat earlier ones.
    void Rps(int de, int ate)
    {
        TestDb::ExecOn(outra, QStringLiteral("INSERT INTO rps (numero, codVer, disponivel) SELECT seq, "
                                             "CONCAT('CODE', LPAD(seq, 4, '0')), 'S' FROM seq_%1_to_%2")
                                  .arg(de)
                                  .arg(ate));
    }

    // A value as another workstation reads it (what was committed); "<null>", "<none>".
    QString Texto(const QString &sql)
    {
        QSqlQuery q(outra);
        // Decimals arrive as text with the column's scale, so 0.50 is compared as "0.50" and not
        // as a rounded double.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        if (!q.next()) {
            return QStringLiteral("<none>");
        }
        // Only the first column of the first row counts, and an empty text stays distinct from a
        // null.
        return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
    }

    // Being a separate connection, it does not see what `dm` has posted but not committed.
    QSqlDatabase outra;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<QMainWindow> janela;
    // Owned by `janela`, so it must not be deleted on its own.
    QMdiArea *area = nullptr;
};

} // namespace ServicosTeste
