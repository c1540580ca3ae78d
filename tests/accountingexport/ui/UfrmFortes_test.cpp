// The export screen offscreen: its first opening, the accountant's address, the archive with and
// without XML folders and what reaches the upload, and the inventory tab's run.
#include "../FortesTeste.h"
#include "ScriptedPresenter.h"
#include "accountingexport/UEstoqueFortes.h"
#include "accountingexport/UFortes.h"
#include "accountingexport/uDtoIIV.h"
#include "accountingexport/ui/UfrmFortes.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"
#include "core/ui/NavegadorGrade.h"
#include "shell/UVariaveisGlobais.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <zip.h>

namespace Teste_UfrmFortes {

namespace {

QStringList Entradas(const QString &arquivo)
{
    int erro = 0;
    zip_t *z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    QStringList nomes;
    if (!z) {
        ADD_FAILURE() << "no archive " << arquivo.toStdString();
        return nomes;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        nomes << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    }
    zip_close(z);
    nomes.sort();
    return nomes;
}

class UfrmFortes : public FortesTeste::Fixture
{
protected:
    void SetUp() override
    {
        FortesTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        ASSERT_TRUE(home.isValid() && pasta.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        presenter = &ScriptedPresenter::Install();
        presenter->answers = std::deque<int>(8, MsgResult::No);
        Empresa.CNPJ = QStringLiteral("11222333000181");
        Empresa.CRT = 3;
        Empresa.RazaoSocial = QStringLiteral("Pet Feliz Ltda");
        Empresa.Contador.EMail = QStringLiteral("contador@escritorio.com.br");
        TfrmFortes::PausaInicio = TfrmFortes::PausaPasso = 0;
        TfrmFortes::EnviarArquivo = [this](const QString &a, const QString &p, TConexao &, TReturnBoolean &r) {
            enviado = a;
            periodo = p;
            entradas = Entradas(a);
            r.HasError = false;
            r.Value = true;
        };
        TfrmFortes::EnviarAviso = [this](TFortes &) { ++avisos; };
        tela = std::make_unique<TfrmFortes>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->fConector = conexao.get();
    }
    void TearDown() override
    {
        tela.reset();
        TfrmFortes::EnviarArquivo = nullptr;
        TfrmFortes::EnviarAviso = nullptr;
        TfrmFortes::PastasXML = nullptr;
        Empresa = TEmpresa();
        SetMessagePresenter(nullptr);
        qunsetenv("KELMORA_HOME");
        FortesTeste::Fixture::TearDown();
    }
    // A March 2019 run of the transport file alone, into the temporary folder.
    void PrepararMarco()
    {
        tela->Execute();
        tela->edtCodigo->setText(QStringLiteral("55"));
        tela->edtLocal->setText(pasta.path() + QLatin1Char('/'));
        tela->dtpInicio->setDate(QDate(2019, 2, 15));
        tela->dtpFim->setDate(QDate(2019, 3, 31));
        for (QCheckBox *c : {tela->cbEntradasNF, tela->cbSaidasNF, tela->cbEntradaISS, tela->cbSaidaISS}) {
            c->setChecked(false);
        }
        tela->cbCTCs->setChecked(true);
    }

    QTemporaryDir home, pasta;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TfrmFortes> tela;
    QString enviado, periodo;
    QStringList entradas;
    int avisos = 0;
};

TEST_F(UfrmFortes, PrimeiraAberturaComOsPadroes)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    tela->Execute();
    const QDate hoje = QDate::currentDate();
    const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    EXPECT_EQ(tela->dtpInicio->date(), inicio);
    EXPECT_EQ(tela->dtpFim->date(), inicio.addDays(inicio.daysInMonth() - 1));
    EXPECT_EQ(tela->edtEstabelecimento->text(), QStringLiteral("0001"));
    for (QCheckBox *c : {tela->cbEntradasNF, tela->cbSaidasNF, tela->cbEntradaISS, tela->cbSaidaISS, tela->cbCTCs}) {
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    }
    EXPECT_FALSE(tela->cbIncluirXML->isChecked());
    EXPECT_EQ(tela->dtpFimIIV->date(), tela->dtpFim->date());
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Exportação para o Fortes - Leiaute 120"));
}

TEST_F(UfrmFortes, EmailDoContadorSemPontoComEhRecusado)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    PrepararMarco();
    Empresa.Contador.EMail.clear();
    presenter->inputs = {QStringLiteral("contador@escritorio.net.br")};
    tela->BtnOkClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("E-mail inválido"));
    EXPECT_TRUE(Empresa.Contador.EMail.isEmpty());
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
    // Nothing was stored: the code still reads as its default.
    EXPECT_TRUE(CfgText(*conexao, Cfg::fortes_codigo).isEmpty());
}

TEST_F(UfrmFortes, ArquivoDeMarcoPeriodoEMesSped)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    PrepararMarco();
    tela->BtnOkClick();
    EXPECT_EQ(enviado, pasta.path() + QStringLiteral("/FORTES_03_2019.rar"));
    EXPECT_EQ(periodo, QStringLiteral("03/2019"));
    EXPECT_EQ(entradas, QStringList{QStringLiteral("55_15022019_31032019_CTC.fs")});
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(CfgText(*conexao, Cfg::InfoGeral_MesSPED), QDate::currentDate().toString(QStringLiteral("MM/yyyy")));
    EXPECT_EQ(CfgText(*conexao, Cfg::fortes_codigo), QStringLiteral("55"));
}

TEST_F(UfrmFortes, PastasDeXMLEntramComTresNiveis)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    QTemporaryDir xmls;
    const QString pastaXml = xmls.path() + QStringLiteral("/NFe/2019/03");
    ASSERT_TRUE(QDir().mkpath(pastaXml));
    QFile f(pastaXml + QStringLiteral("/nota-nfe.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<NFe/>");
    f.close();
    TfrmFortes::PastasXML = [&](TConexao &, const QDate &, const QDate &) {
        TReturnList<QString> nfe;
        nfe.HasError = false;
        nfe.Value = std::make_shared<QList<QString>>(QList<QString>{pastaXml});
        TReturnList<QString> sat; // no SAT folders: no error text either
        return QList<TReturnList<QString>>{nfe, sat};
    };
    PrepararMarco();
    tela->cbIncluirXML->setChecked(true);
    tela->BtnOkClick();
    EXPECT_EQ(entradas,
              (QStringList{QStringLiteral("55_15022019_31032019_CTC.fs"), QStringLiteral("NFe/2019/03/nota-nfe.xml")}));

    // Without the box the same folders stay out.
    entradas.clear();
    tela->cbIncluirXML->setChecked(false);
    QFile::remove(pasta.path() + QStringLiteral("/FORTES_03_2019.rar"));
    presenter->answers = std::deque<int>(8, MsgResult::No);
    tela->BtnOkClick();
    EXPECT_EQ(entradas, QStringList{QStringLiteral("55_15022019_31032019_CTC.fs")});
}

TEST_F(UfrmFortes, InventarioSemLinhasPedeOFiltro)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    tela->Execute();
    tela->edtLocalIIV->setText(pasta.path() + QLatin1Char('/'));
    tela->btnIIVClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Flitre os produtos que devem constar no inventário"));
    tela->edtLocalIIV->setText(QStringLiteral("/x"));
    tela->btnIIVClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione uma pasta de destino válida!"));
}

TEST_F(UfrmFortes, NavegadorDoInventarioEditaGravaCancelaEExcluiSemIncluir)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    ExecTodos({
        "INSERT INTO cfops (codCfop, descricao, estoque) VALUES ('1102', 'Compra', 0)",
        "INSERT INTO produtos (idProduto, nome, un, cstICMS, pICMS, valCompra) VALUES "
        "(1, 'Racao', 'UN', '000', 18, 5.5), (2, 'Coleira', 'UN', '000', 18, 3), (3, 'Areia', 'KG', '000', 12, 2)",
        "INSERT INTO movimentacao (idMovimentacao, tpNota, stMov, modoMov, dtEmissao, dtMovimentacao) VALUES "
        "(10, 'NFe', 'E', 'E', '2019-12-01', '2019-12-01')",
        "INSERT INTO itens (idMovimentacao, idItem, idProduto, codCfop, qtde, subTotal, cstICMS, cancelado) VALUES "
        "(10, 1, 1, '1102', 10, 55, '000', 'N'), (10, 2, 2, '1102', 4, 12, '000', 'N'), "
        "(10, 3, 3, '1102', 6, 12, '000', 'N')",
    });
    tela->Execute();
    tela->show();
    tela->dtpFimIIV->setDate(QDate(2019, 12, 31));
    tela->btnFiltrarClick();
    ASSERT_EQ(tela->Inventario().size(), 3);
    auto botao = [this](const char *nome) {
        QPushButton *b = tela->navInventario->findChild<QPushButton *>(QString::fromLatin1(nome));
        EXPECT_NE(b, nullptr) << nome;
        return b;
    };
    EXPECT_EQ(tela->navInventario->findChild<QPushButton *>(QStringLiteral("nbInsert")), nullptr);
    const auto linha = [this] { return tela->grdInventario->currentIndex().row(); };
    const auto total = [this] {
        return QStringLiteral("Total: R$ ") + EstoqueFortes::Total(tela->Inventario()).toBrazilian(2);
    };
    // On the first row only the way forward, delete and edit are open.
    EXPECT_EQ(linha(), 0);
    EXPECT_FALSE(botao("nbFirst")->isEnabled());
    EXPECT_FALSE(botao("nbPost")->isEnabled());
    botao("nbLast")->click();
    EXPECT_EQ(linha(), 2);
    EXPECT_FALSE(botao("nbNext")->isEnabled());
    botao("nbPrior")->click();
    EXPECT_EQ(linha(), 1);

    // Edit opens the first editable cell, the stock; post writes it and the total follows.
    botao("nbEdit")->click();
    ASSERT_TRUE(tela->navInventario->Editando());
    EXPECT_EQ(tela->grdInventario->currentIndex().column(), 4);
    auto *editor = qobject_cast<QLineEdit *>(tela->grdInventario->indexWidget(tela->grdInventario->currentIndex()));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(botao("nbPost")->isEnabled());
    EXPECT_FALSE(botao("nbEdit")->isEnabled());
    editor->setText(QStringLiteral("7"));
    botao("nbPost")->click();
    EXPECT_FALSE(tela->navInventario->Editando());
    EXPECT_EQ(tela->Inventario().at(1).Estoque, Currency(7));
    EXPECT_EQ(tela->lblTotal->text(), total());

    // Cancel leaves the value as it was.
    botao("nbEdit")->click();
    editor = qobject_cast<QLineEdit *>(tela->grdInventario->indexWidget(tela->grdInventario->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("0"));
    botao("nbCancel")->click();
    EXPECT_FALSE(tela->navInventario->Editando());
    EXPECT_EQ(tela->Inventario().at(1).Estoque, Currency(7));

    // Delete removes the current row; the cursor stays on the row taking its place.
    botao("nbDelete")->click();
    ASSERT_EQ(tela->Inventario().size(), 2);
    EXPECT_EQ(tela->Inventario().at(0).IdProduto, 1);
    EXPECT_EQ(tela->Inventario().at(1).IdProduto, 3);
    EXPECT_EQ(linha(), 1);
    EXPECT_EQ(tela->lblTotal->text(), total());
}

// The inventory's code list is the form the regime stores, compared whole with the products'
// codes: CRT 2 (Simples Nacional over its sub-limit) and 3 list origin and CST, CRT 1 the CSOSNs.
// The records carry origin and CST in fields 8 and 9, and fields 14 and 15 only for a CSOSN.
TEST_F(UfrmFortes, ListaDoInventarioEhAFormaQueORegimeGuarda)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    ExecTodos({
        "INSERT INTO cfops (codCfop, descricao, estoque) VALUES ('1102', 'Compra', 0)",
        "INSERT INTO produtos (idProduto, nome, un, cstICMS, pICMS, valCompra) VALUES "
        "(1, 'Racao', 'UN', '000', 18, 5.5), (2, 'Areia', 'KG', '060', 0, 2), (3, 'Petisco', 'UN', '500', 0, 3)",
        "INSERT INTO movimentacao (idMovimentacao, tpNota, stMov, modoMov, dtEmissao, dtMovimentacao) VALUES "
        "(10, 'NFe', 'E', 'E', '2019-12-01', '2019-12-01')",
        "INSERT INTO itens (idMovimentacao, idItem, idProduto, codCfop, qtde, subTotal, cstICMS, cancelado) VALUES "
        "(10, 1, 1, '1102', 10, 55, '000', 'N'), (10, 2, 2, '1102', 6, 12, '060', 'N'), "
        "(10, 3, 3, '1102', 4, 12, '500', 'N')",
    });
    struct Caso
    {
        int crt;
        const char *rotulo;
        const char *primeiro; // the list's first entry
        const char *codigo;   // the entry checked
        qint64 produto;       // the one product listed
        const char *cst;      // fields 8 and 9 of its record
        const char *csosn;    // fields 14 and 15
    };
    const Caso casos[] = {
        {1, "CSOSN", "[101]", "[500]", 3, "5|00", "0|500"},
        {2, "CST", "[000]", "[060]", 2, "0|60", "|"},
        {3, "CST", "[000]", "[060]", 2, "0|60", "|"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.crt);
        Empresa.CRT = c.crt;
        tela->Execute();
        EXPECT_EQ(tela->lblCSTs->text(), QLatin1String(c.rotulo));
        ASSERT_GT(tela->clbCSTs->count(), 0);
        EXPECT_TRUE(tela->clbCSTs->item(0)->text().startsWith(QLatin1String(c.primeiro)));
        bool achou = false;
        for (int i = 0; i < tela->clbCSTs->count(); ++i) {
            QListWidgetItem *item = tela->clbCSTs->item(i);
            const bool este = item->text().startsWith(QLatin1String(c.codigo));
            item->setCheckState(este ? Qt::Checked : Qt::Unchecked);
            achou = achou || este;
        }
        ASSERT_TRUE(achou);
        tela->cbCSTCadastro->setChecked(true);
        tela->dtpFimIIV->setDate(QDate(2019, 12, 31));
        tela->btnFiltrarClick();
        ASSERT_EQ(tela->Inventario().size(), 1);
        EXPECT_EQ(tela->Inventario().at(0).IdProduto, c.produto);
        const auto lista = tela->MontarListaIIV();
        ASSERT_FALSE(lista.HasError) << lista.Mensage.toStdString();
        ASSERT_EQ(lista.Value->Count(), 1);
        const QString registro = (*lista.Value)[0]->GetRegistros()->at(0);
        EXPECT_EQ(registro.section(QLatin1Char('|'), 8, 9), QLatin1String(c.cst)) << registro.toStdString();
        EXPECT_EQ(registro.section(QLatin1Char('|'), 14, 15), QLatin1String(c.csosn)) << registro.toStdString();
    }
}

} // namespace

} // namespace Teste_UfrmFortes
