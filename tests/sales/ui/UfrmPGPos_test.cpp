// The POS card dialog and the terminal choice under offscreen, on the settings and terminal
// tables of the private server: five or ten brands by the CE rule, the code of the entry chosen,
// the MF-e step with its two codes and the Enter that moves between them, the refusals, and the
// terminal catalogue with and without rows.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDB.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoVendas.h"
#include "sales/ui/UfrmPGPos.h"
#include "sales/ui/UfrmSelecionaMaquinetaPOS.h"
#include "shell/UVariaveisGlobais.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "ImpressaoQt.h"

namespace Teste_UfrmPGPos {

namespace {

class PGPosTest : public SchemaFixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_pos"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            DefConfiguracoes(db);
            DefMaquinetaPOS(db);
        });
    }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        presenter = &ScriptedPresenter::Install();
        if (conexao) {
            Exec(QStringLiteral("DELETE FROM configuracoes"));
            Exec(QStringLiteral("DELETE FROM maquineta_pos"));
        }
    }
    void TearDown() override
    {
        Empresa.UF.clear();
        SchemaFixture::TearDown();
    }
    void Config(const char *grupo, const char *chave, const char *valor)
    {
        Exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('%1', '%2', '%3')")
                 .arg(QLatin1String(grupo), QLatin1String(chave), QLatin1String(valor)));
    }
    std::unique_ptr<TfrmPGPos> Dialogo(bool vfpe, TTipoTransacao tipo = ttCredito)
    {
        auto d = std::make_unique<TfrmPGPos>(nullptr, conexao.get());
        d->fValorOperacao = Currency(25);
        d->fVFPe = vfpe;
        d->fTipoCD = tipo;
        d->show();
        return d;
    }
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(PGPosTest, FiveOrTenBrandsByTheCeRule)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *uf;
        const char *versao; // NFe/VersaoNFe, null for the default
        const char *nfce;   // NFCe/ativado, null for the default
        int quantos;
        int ultimo; // the code of the last entry
    } const casos[] = {
        {"ce", "0", "True", 5, 99},   {"CE", "0", "True", 5, 99},  {"CE", "1", "True", 10, 99},
        {"CE", "0", nullptr, 10, 99}, {"SP", "0", "True", 10, 99}, {"CE", nullptr, "True", 10, 99},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + (c.versao ? c.versao : "-") + " " + (c.nfce ? c.nfce : "-"));
        Exec(QStringLiteral("DELETE FROM configuracoes"));
        if (c.versao) {
            Config("NFe", "VersaoNFe", c.versao);
        }
        if (c.nfce) {
            Config("NFCe", "ativado", c.nfce);
        }
        Empresa.UF = QLatin1String(c.uf);
        auto d = Dialogo(false);
        ASSERT_EQ(c.quantos, d->lstBandeira->count());
        EXPECT_EQ(QStringLiteral("99-Outros"), d->lstBandeira->item(c.quantos - 1)->text());
        EXPECT_EQ(QStringLiteral("Tipo de Operação - Cartão Crédito R$ 25,00"), d->windowTitle());
        d->lstBandeira->setCurrentRow(c.quantos - 1);
        QTest::keyClick(d->lstBandeira, Qt::Key_Return);
        EXPECT_EQ(int(QDialog::Accepted), d->result());
        EXPECT_EQ(c.ultimo, d->fBandeira);
        EXPECT_TRUE(d->fNSU.isEmpty());
        EXPECT_TRUE(d->fCodigoAutorizacao.isEmpty());
    }
}

TEST_F(PGPosTest, TheMfeStepTakesBothCodes)
{
    REQUIRE_TEST_DB();
    auto d = Dialogo(true, ttDebito);
    EXPECT_EQ(QStringLiteral("Tipo de Operação - Cartão Débito R$ 25,00"), d->windowTitle());
    d->lstBandeira->setCurrentRow(5);
    QTest::keyClick(d->lstBandeira, Qt::Key_Return);
    EXPECT_EQ(0, d->result());
    EXPECT_EQ(eoNSU, d->EtapaOperacao);
    EXPECT_EQ(d->cNSU, d->pCartoes->currentWidget());
    EXPECT_EQ(6, d->fBandeira);

    struct Caso
    {
        const char *autorizacao, *nsu, *mensagem;
    } const recusas[] = {
        {"", "123", "Informe o Código de Autorização."},
        {"ab12", "", "Informe o NSU."},
    };
    for (const Caso &c : recusas) {
        d->edtCodigoAutorizacao->setText(QLatin1String(c.autorizacao));
        d->edtCodigoPagamento->setText(QLatin1String(c.nsu));
        d->BtnOkClick();
        EXPECT_EQ(0, d->result());
        EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->lastText());
    }
    // Enter in the authorisation box only moves on; Enter in the NSU box closes with OK.
    presenter->shown.clear();
    d->edtCodigoAutorizacao->setText(QStringLiteral("ab12"));
    d->edtCodigoPagamento->setText(QStringLiteral("777"));
    d->edtCodigoAutorizacao->setFocus();
    QTest::keyClick(d->edtCodigoAutorizacao, Qt::Key_Return);
    EXPECT_EQ(0, d->result());
    EXPECT_TRUE(presenter->shown.isEmpty());
    QTest::keyClick(d->edtCodigoPagamento, Qt::Key_Return);
    EXPECT_EQ(int(QDialog::Accepted), d->result());
    EXPECT_EQ(QStringLiteral("AB12"), d->fCodigoAutorizacao);
    EXPECT_EQ(QStringLiteral("777"), d->fNSU);
}

TEST_F(PGPosTest, CancelAsksFirst)
{
    REQUIRE_TEST_DB();
    auto d = Dialogo(false);
    presenter->answers = {MsgResult::No};
    QTest::keyClick(d->lstBandeira, Qt::Key_Escape);
    EXPECT_EQ(0, d->result());
    EXPECT_EQ(QStringLiteral("Deseja Cancelar a Operação"), presenter->lastText());
    QTest::keyClick(d->lstBandeira, Qt::Key_Escape);
    EXPECT_EQ(int(QDialog::Rejected), d->result());
}

TEST_F(PGPosTest, TheTerminalChoice)
{
    REQUIRE_TEST_DB();
    TDataSet zq(conexao.get());
    {
        TfrmSelecionaMaquinaPOS d(nullptr, &zq);
        d.show();
        EXPECT_TRUE(zq.Active());
        d.BtnOkClick();
        EXPECT_EQ(0, d.result());
        EXPECT_EQ(QStringLiteral("Não há Maquineta POS cadastrada."), presenter->lastText());
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(int(QDialog::Rejected), d.result());
        EXPECT_FALSE(zq.Active()) << "closed with the dialog";
    }
    Exec(QStringLiteral("INSERT INTO maquineta_pos (descricao, adquirente, serial, codigoEstabelecimento, "
                        "ChaveRequisicao) VALUES ('CAIXA 1', 'STONE', 'S1', 'E1', 'K1'), "
                        "('CAIXA 2', 'CIELO', 'S2', 'E2', 'K2')"));
    TfrmSelecionaMaquinaPOS d(nullptr, &zq);
    d.show();
    EXPECT_EQ(2, d.cxGrid->model()->rowCount());
    d.cxGrid->selectRow(1);
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(int(QDialog::Accepted), d.result());
    EXPECT_EQ((QStringList{"K2", "S2", "E2", "CIELO"}),
              (QStringList{d.fChaveRequisicao, d.fSerial, d.fCodigoEstabelecimento, d.fAdquirente}));
}

} // namespace

} // namespace Teste_UfrmPGPos
