// The store-transfer screens under offscreen on one migrated schema playing both stores: an exit
// typed through the list, the transfer window and the item form (the stock check counting the
// movement's other items, ties-to-even subtotals), saved effective, its packing list asked for,
// exported to a file, then entered at the other store through the import dialog and the engine
// (quantities times the link's factor, stock raised once, the same file refused), and the
// menu entries opening one list only.
#include "JanelaPrincipalTeste.h"
#include "../../stock/MovimentoTeste.h"
#include "ComprasTelaTeste.h"
#include "app/UTelas.h"
#include "core/UDataSet.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UMenuItemEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "purchasing/uTransferenciaEntreLojas.h"
#include "purchasing/ui/UlstTransferenciaLoja.h"
#include "shell/UUserControl.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"
#include "stock/UMovimentoEstoque.h"
#include "stock/uEstoque.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace Teste_UlstTransferenciaLoja {

namespace {

TEmpresa UlstTransferenciaLoja_Loja(const char *cnpj, const char *nome, const char *cidade)
{
    TEmpresa e;
    e.CNPJ = QString::fromLatin1(cnpj);
    e.RazaoSocial = QString::fromLatin1(nome);
    e.CodCidade = QString::fromLatin1(cidade);
    return e;
}

class TransferenciaTelasTest : public ComprasTeste::TelaFixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (!dm) {
            return;
        }
        for (const char *sql : {
                 "DELETE FROM itens",
                 "DELETE FROM movimentacao",
                 "DELETE FROM fornecedor_produtos",
                 "DELETE FROM configuracoes WHERE grupo = 'INFOGERAL' AND chave IN ('ESTOQUEPADRAOSAIDA', "
                 "'ESTOQUEPADRAOENT', 'BLOQUEARESTOQUENEGATIVO')",
                 "INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                 "('3304557', 'RJ', 'RIO DE JANEIRO')",
                 "INSERT IGNORE INTO pessoas (idPessoa, tipo, razaoSocial, cpfCnpj, codCidade, tpFornecedor) VALUES "
                 "(701, 'J', 'PET FILIAL LTDA', '22233344000183', '3304557', 'N')",
                 // A group the exit lookup lists: resale goods, not fractional, not of the restaurant.
                 "UPDATE grupo_produtos SET SubTipo = '00', tpFracionado = 'N', tpRestaurante = 'N' "
                 "WHERE idgrupoProduto = 10",
                 "INSERT IGNORE INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, valCompra, "
                 "valVenda) VALUES (201, 10, 'RACAO GATOS FD', 'FD', 'A', 'T', 7.5, 11), "
                 "(202, 10, 'PAO DA CASA', 'UN', 'A', 'P', 1, 2)",
                 "INSERT INTO produtos_estoque (idProduto, estoque) VALUES (101, 5), (201, 0) "
                 "ON DUPLICATE KEY UPDATE estoque = VALUES(estoque)",
                 "INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo) VALUES (801, 'TRANSFERENCIA SAIDA', 'S'), "
                 "(802, 'TRANSFERENCIA ENTRADA', 'E')",
                 "REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('INFOGERAL', 'ESTOQUEPADRAOSAIDA', '1'), "
                 "('INFOGERAL', 'ESTOQUEPADRAOENT', '1')",
             }) {
            Exec(QString::fromUtf8(sql));
        }
        for (TDataSet *ds : {dm->zqTransferenciaLoja, dm->zqItensTransferenciaLoja}) {
            TFactorySQLUpdate::Create(ds);
        }
        NomeOperadorLogado = QStringLiteral("Maria Souza");
        Empresa = UlstTransferenciaLoja_Loja("11444777000161", "PET CENTRO LTDA", "3550308");
        auto d = std::make_unique<MovimentoTeste::DialogosPorChave>();
        dialogos = d.get();
        SetEstoqueDialogos(std::move(d));
        AbrirJanela();
        ExecutarBuscaTransferencia = [this](TlstAuxiliar &b) { return Escolher(b, escolhaLoja); };
        SetImprimirRomaneio([this](qint64 id, const QString &modo) { romaneios << qMakePair(id, modo); });
    }
    void TearDown() override
    {
        ExecutarBuscaTransferencia = nullptr;
        ExecutarImportTransferencia = nullptr;
        ExecutarVinculosTransferencia = nullptr;
        EscolherPastaTransferencia = nullptr;
        SetImprimirRomaneio(nullptr);
        FecharJanela();
        SetEstoqueDialogos(nullptr);
        TEstoque::DeleteInstance();
        Empresa = TEmpresa();
        NomeOperadorLogado.clear();
        TipoMovimentoAtual.clear();
        Fixture::TearDown();
    }
    TlstTransferenciaLoja *AbrirLista(const char *modo)
    {
        TipoMovimentoAtual = QString::fromLatin1(modo);
        MDI.CriaForm<TlstTransferenciaLoja>();
        Processar();
        return Tela<TlstTransferenciaLoja>();
    }

    MovimentoTeste::DialogosPorChave *dialogos = nullptr;
    int escolhaLoja = 0;
    QList<QPair<qint64, QString>> romaneios;
};

TEST_F(TransferenciaTelasTest, AnExitTypedExportedAndEnteredAtTheOtherStore)
{
    REQUIRE_TEST_DB();
    // The child windows ordered as the main window orders them: a closed one gives the front back
    // to the one it was opened from.
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    TlstTransferenciaLoja *l = AbrirLista("S");
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de Transferência de Estoque entre Lojas - Saídas"));
    EXPECT_EQ(l->btnImportar->text(), QStringLiteral("Exportar"));
    Clica(l, "BtnAdd");
    Processar();
    TfmdTransferenciaLoja *f = Tela<TfmdTransferenciaLoja>();
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(f->btnExportar->isVisibleTo(f));
    escolhaLoja = 701;
    Clica(f, "btnLoja");
    EXPECT_EQ(f->edtRazaoSocial->text(), QStringLiteral("PET FILIAL LTDA"));

    // First item: 3 of the 5 units in stock.
    dialogos->produtos = {101};
    presenter->answers.push_back(MsgResult::No); // "Deseja inserir outro registro?"
    Clica(f, "BtnAdd");
    Processar();
    TfchTransferenciaLoja *i = Tela<TfchTransferenciaLoja>();
    ASSERT_NE(nullptr, i);
    EXPECT_EQ(i->edtProduto->text(), QStringLiteral("RACAO GATOS"));
    Digita(i, "edtQtde", QStringLiteral("3"));
    Clica(i, "BtnOk");
    Processar();
    ASSERT_EQ(nullptr, Tela<TfchTransferenciaLoja>()) << presenter->lastText().toStdString();
    const qint64 id = dm->zqTransferenciaLoja->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
    ASSERT_GT(id, 0);
    // The item record gone, the transfer is in front again and its totals follow the items.
    ASSERT_NE(nullptr, area->activeSubWindow());
    EXPECT_EQ(f, area->activeSubWindow()->widget());
    EXPECT_EQ(dm->zqTransferenciaLoja->FieldByName(QStringLiteral("totalBruto"))->AsCurrency(), Currency(60));

    // Second item of the same product: 3 more refused (2 left counting the first), 2 taken.
    dialogos->produtos = {101};
    Clica(f, "BtnAdd");
    Processar();
    i = Tela<TfchTransferenciaLoja>();
    ASSERT_NE(nullptr, i);
    presenter->shown.clear();
    Digita(i, "edtQtde", QStringLiteral("3"));
    Clica(i, "BtnOk");
    Processar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Só existem 2,000 unidades disponíveis."));
    ASSERT_EQ(i, Tela<TfchTransferenciaLoja>());
    presenter->answers.push_back(MsgResult::No);
    Digita(i, "edtQtde", QStringLiteral("2"));
    Clica(i, "BtnOk");
    Processar();
    ASSERT_EQ(nullptr, Tela<TfchTransferenciaLoja>()) << presenter->lastText().toStdString();
    EXPECT_EQ(dm->zqTransferenciaLoja->FieldByName(QStringLiteral("totalBruto"))->AsCurrency(), Currency(100));

    // Saved effective: the exit leaves the stock.
    f->cbSituacao->SetItemIndex(1);
    Clica(f, "BtnOk");
    Processar();
    ASSERT_EQ(nullptr, Tela<TfmdTransferenciaLoja>()) << presenter->lastText().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT stMov, tpNota, modoMov, idNatOp, idPessoa, totalBruto, totalLiquido, "
                                    "docProprio, uuId IS NOT NULL, dtMovimentacao = dtEmissao FROM movimentacao "
                                    "WHERE idMovimentacao = %1")
                         .arg(id)),
              "E|TRA|S|801|701|100.00|100.00|S|1|1");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idItem, idProduto, qtde, valUn, subTotal, idEstoque, cancelado FROM itens "
                                    "WHERE idMovimentacao = %1 ORDER BY idItem")
                         .arg(id)),
              "1|101|3.000|20.0000|60.00|1|N;2|101|2.000|20.0000|40.00|1|N");
    EXPECT_EQ(
        Linhas(QStringLiteral("SELECT CAST(estoque AS DECIMAL(12,3)) FROM produtos_estoque WHERE idProduto = 101")),
        "0.000");

    // The packing list of the row, then the export of the row to a folder.
    l->AplicarFiltro();
    Clica(l, "btnImprimir");
    EXPECT_EQ((QList<QPair<qint64, QString>>{{id, QStringLiteral("S")}}), romaneios);
    QTemporaryDir pasta;
    EscolherPastaTransferencia = [&pasta](QWidget *, const QString &titulo) {
        EXPECT_EQ(titulo, QStringLiteral("Selecione a pasta do arquivo de transferência para importar."));
        return pasta.path();
    };
    int aberturas = 0;
    ExecutarImportTransferencia = [&](TfrmImportTransferencia &d) {
        ++aberturas;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Exportação do Arquivo de Transferência"));
        EXPECT_FALSE(d.cbNatOp->isVisibleTo(&d));
        presenter->shown.clear();
        d.btnExecutar->click();
        EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um Destino."));
        d.btnArquivo->click();
        d.btnExecutar->click();
        EXPECT_EQ(presenter->lastText(), QStringLiteral("A geração do arquivo para envio foi concluida."));
        return int(QDialog::Accepted);
    };
    Clica(l, "btnImportar");
    EXPECT_EQ(1, aberturas);
    const QString arquivo = QDir(pasta.path())
                                .filePath(QStringLiteral("Transferencia_%1_de_%2.txt")
                                              .arg(id)
                                              .arg(QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"))));
    ASSERT_TRUE(QFile::exists(arquivo));
    l->Fechar();
    Processar();

    // Every code of the file is linked: the link window must not open.
    ExecutarVinculosTransferencia = [](TfrmFornecedorProduto &) {
        ADD_FAILURE() << "link window opened";
        return int(QDialog::Rejected);
    };
    // At the other store: the sender (person 500, store A's CNPJ) linked as supplier, product 101 of the sender is 201
    // here in packs of 12.
    Exec(QStringLiteral("INSERT INTO fornecedor_produtos (idFornecedorProduto, idPessoa, idProduto, codFornecedor, "
                        "fatorConversao) VALUES (1, 500, 201, '101', 12)"));
    Empresa = UlstTransferenciaLoja_Loja("22233344000183", "PET FILIAL LTDA", "3304557");
    l = AbrirLista("E");
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de Transferência de Estoque entre Lojas - Entradas"));
    EXPECT_EQ(l->btnImportar->text(), QStringLiteral("Importar"));
    bool recebido = false;
    ExecutarImportTransferencia = [&](TfrmImportTransferencia &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Importação do Arquivo de Transferência"));
        presenter->shown.clear();
        d.btnExecutar->click();
        EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione o Arquivo de Importação."));
        d.edtArquivo->setText(arquivo);
        d.cbNatOp->SetIndexByCode(802, 0);
        EXPECT_EQ(d.cbNatOp->currentText(), QStringLiteral("[802] TRANSFERENCIA ENTRADA"));
        d.btnExecutar->click();
        recebido = d.Recebido();
        return int(QDialog::Accepted);
    };
    Clica(l, "btnImportar");
    EXPECT_TRUE(recebido) << presenter->lastText().toStdString();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Recebimento concluido."));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT m.stMov, m.idPessoa, m.idNatOp, m.numFabricacao, i.idItem, i.idProduto, "
                                    "i.qtde FROM movimentacao m JOIN itens i ON i.idMovimentacao = m.idMovimentacao "
                                    "WHERE m.tpNota = 'TRA' AND m.modoMov = 'E' ORDER BY i.idItem")),
              QStringLiteral("E|500|802|%1|1|201|36.000;E|500|802|%1|2|201|24.000").arg(id).toStdString());
    EXPECT_EQ(
        Linhas(QStringLiteral("SELECT CAST(estoque AS DECIMAL(12,3)) FROM produtos_estoque WHERE idProduto = 201")),
        "60.000");
    // The entry shows in the entries list.
    EXPECT_EQ(1, l->ZQMestre()->RecordCount());

    // The same file again: refused, the stock raised once.
    recebido = true;
    ExecutarImportTransferencia = [&](TfrmImportTransferencia &d) {
        d.edtArquivo->setText(arquivo);
        d.btnExecutar->click();
        recebido = d.Recebido();
        return int(QDialog::Accepted);
    };
    Clica(l, "btnImportar");
    EXPECT_FALSE(recebido);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE tpNota = 'TRA' AND modoMov = 'E'")), "1");
    EXPECT_EQ(
        Linhas(QStringLiteral("SELECT CAST(estoque AS DECIMAL(12,3)) FROM produtos_estoque WHERE idProduto = 201")),
        "60.000");
}

TEST_F(TransferenciaTelasTest, ItemFormRefusalsAndTheNature)
{
    REQUIRE_TEST_DB();
    TlstTransferenciaLoja *l = AbrirLista("S");
    ASSERT_NE(nullptr, l);
    Clica(l, "BtnAdd");
    Processar();
    TfmdTransferenciaLoja *f = Tela<TfmdTransferenciaLoja>();
    ASSERT_NE(nullptr, f);
    // Without a nature nothing is posted.
    f->cbNatOp->setCurrentIndex(-1);
    presenter->shown.clear();
    Clica(f, "BtnAdd");
    Processar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione uma Natureza de Operação."));
    EXPECT_EQ(nullptr, Tela<TfchTransferenciaLoja>());
    f->cbNatOp->SetItemIndex(0);
    // A product made here is refused; none chosen leaves the form asking for one.
    dialogos->produtos = {202};
    Clica(f, "BtnAdd");
    Processar();
    TfchTransferenciaLoja *i = Tela<TfchTransferenciaLoja>();
    ASSERT_NE(nullptr, i);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O produto tem que ser de Terceiros."));
    Clica(i, "BtnOk");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um produto."));
    // With the setting off any quantity goes.
    Exec(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('INFOGERAL', "
                        "'BLOQUEARESTOQUENEGATIVO', 'False')"));
    dialogos->produtos = {101};
    Clica(i, "btnProduto");
    Digita(i, "edtQtde", QStringLiteral("0"));
    Clica(i, "BtnOk");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informe a quantidade."));
    Digita(i, "edtQtde", QStringLiteral("9"));
    presenter->answers.push_back(MsgResult::No);
    Clica(i, "BtnOk");
    Processar();
    EXPECT_EQ(nullptr, Tela<TfchTransferenciaLoja>()) << presenter->lastText().toStdString();
}

TEST(SubtotalItemTransferencia, HalvesGoToTheEvenCent)
{
    struct Case
    {
        const char *qtde, *valUn, *subtotal;
    };
    const Case cases[] = {
        {"1", "0.125", "0.12"},  {"1", "0.135", "0.14"}, {"3", "20", "60"},         {"2.5", "0.05", "0.12"},
        {"1", "0.1251", "0.13"}, {"0.333", "3", "1"},    {"1.5", "0.0833", "0.12"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SubtotalItemTransferencia(Currency::fromSql(QString::fromLatin1(c.qtde)),
                                            Currency::fromSql(QString::fromLatin1(c.valUn))),
                  Currency::fromSql(QString::fromLatin1(c.subtotal)))
            << c.qtde << " x " << c.valUn;
    }
}

// Last: the table of screens installs what stays for the rest of the program.
class TransferenciaMenuTest : public TransferenciaTelasTest
{
};

TEST_F(TransferenciaMenuTest, TheMenuOpensOneListAndRefusesASecond)
{
    REQUIRE_TEST_DB();
    auto *barra = new TMainMenuEx(janela.get());
    janela->setMenuBar(barra);
    auto *botoes = new TCategoryButtonsEx(janela.get());
    TMenuPrincipal m(janela.get(), barra, botoes);
    m.Conexao = dm->ZConnection;
    m.Direitos = [](const QString &) { return true; };
    m.Montar();
    RegistrarTelas(m);
    m.AplicarDireitos();
    TMenuItemEx *entradas = m.Item(QStringLiteral("Entradas1"));
    TMenuItemEx *saidas = m.Item(QStringLiteral("Saidas1"));
    ASSERT_TRUE(entradas && saidas);
    ASSERT_TRUE(saidas->isEnabled());
    saidas->trigger();
    Processar();
    TlstTransferenciaLoja *l = Tela<TlstTransferenciaLoja>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de Transferência de Estoque entre Lojas - Saídas"));
    entradas->trigger();
    Processar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Uma janela da Transferência já está aberta."));
    EXPECT_EQ(TipoMovimentoAtual, QStringLiteral("S"));
    EXPECT_EQ(1, area->subWindowList().size());
    l->Fechar();
    Processar();
    entradas->trigger();
    Processar();
    l = Tela<TlstTransferenciaLoja>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de Transferência de Estoque entre Lojas - Entradas"));
    l->Fechar();
    Processar();
    TfrmPermissoes::SetMenuPrincipal(nullptr);
    TUserControl::LimparCatalogoExtras();
}

// A stored transfer as the main window runs it: opened from the exits list of the menu, its
// totals follow an item another workstation changed once the transfer comes back to the front from
// the list, and again after the main window regains the focus.
TEST_F(TransferenciaTelasTest, TheTotalsAreReadAgainWhenTheTransferComesBackToTheFront)
{
    REQUIRE_TEST_DB();
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    Exec(QStringLiteral("INSERT INTO movimentacao (stMov, tpNota, modoMov, idNatOp, idPessoa, nomePessoa, "
                        "dtMovimentacao, dtEmissao, totalBruto, totalLiquido, docProprio) VALUES ('M', 'TRA', 'S', "
                        "801, 701, 'PET FILIAL LTDA', CURDATE(), CURDATE(), 60, 60, 'S')"));
    const qint64 id = QString::fromStdString(Linhas(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao")))
                          .toLongLong();
    ASSERT_GT(id, 0);
    Exec(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, idEstoque, "
                        "cancelado) VALUES (%1, 1, 101, 3, 20, 60, 1, 'N')")
             .arg(id));
    TJanelaPrincipalTeste principal(*janela, area);
    auto *l = principal.AbrirPeloMenu<TlstTransferenciaLoja>("Saidas1", dm->ZConnection);
    ASSERT_NE(nullptr, l) << presenter->lastText().toStdString();
    TDataSet *q = l->ZQMestre();
    ASSERT_NE(nullptr, q);
    int linha = -1;
    for (int r = 0; r < q->RecordCount(); ++r) {
        if (q->RowValue(r, q->FieldByName(QStringLiteral("idMovimentacao"))).toLongLong() == id) {
            linha = r;
        }
    }
    ASSERT_GE(linha, 0);
    l->findChild<QTableView *>(QStringLiteral("cxGrid1"))->selectRow(linha);
    Clica(l, "BtnEdit");
    Processar();
    TfmdTransferenciaLoja *f = Tela<TfmdTransferenciaLoja>();
    ASSERT_NE(nullptr, f) << presenter->lastText().toStdString();
    EXPECT_EQ(principal.Ativa(), f);
    const auto total = [&] { return dm->zqTransferenciaLoja->FieldByName(QStringLiteral("totalBruto"))->AsCurrency(); };
    EXPECT_EQ(total(), Currency(60));
    // Another workstation changes the item while the transfer is in front: nothing yet.
    Exec(QStringLiteral("UPDATE itens SET qtde = 4, subTotal = 80 WHERE idMovimentacao = %1").arg(id));
    EXPECT_EQ(total(), Currency(60));
    // To the list and back: the totals are read again.
    principal.Ativar(l);
    EXPECT_EQ(principal.Ativa(), l);
    principal.Ativar(f);
    EXPECT_EQ(total(), Currency(80));
    EXPECT_EQ(dm->zqTransferenciaLoja->FieldByName(QStringLiteral("totalLiquido"))->AsCurrency(), Currency(80));
    // The operator leaves for another program and comes back.
    Exec(QStringLiteral("UPDATE itens SET qtde = 5, subTotal = 100 WHERE idMovimentacao = %1").arg(id));
    principal.SairEVoltar();
    EXPECT_EQ(total(), Currency(100));
}

} // namespace

} // namespace Teste_UlstTransferenciaLoja
