// The note editor and its item editor under offscreen on the stock suite's schema, over the data
// module's shared movement datasets: a note with items and references whose header's last edit
// is cancelled (the posted rows stay committed), the CFOP rules by destination, a kit on an exit
// split into its components, the stock check of an exit item (the stock row locked while the
// item saves) and an opening that changes nothing.
#include "../../stock/MovimentoTeste.h"
#include "app/UTelas.h"
#include "core/UCatalogoConfig.h"
#include "core/UDBUtils.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "fiscal/RegrasEditorNota.h"
#include "fiscal/ui/UfchMovimentacaoNFe.h"
#include "fiscal/ui/UfmdMovimentacaoNFe.h"
#include "fiscal/ui/UlstMovimentacaoNFe.h"
#include "sales/ui/uFrmTrocaPontos.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QPushButton *Botao(QWidget *tela, const char *nome)
{
    return tela->findChild<QPushButton *>(QLatin1String(nome));
}

class FmdMovimentacaoTest : public MovimentoTeste::Fixture
{
protected:
    static void SetUpTestSuite()
    {
        MovimentoTeste::Fixture::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (801, 'VENDA NOTA', 'S'), "
                               "(802, 'BONIFICACAO', 'S'), (803, 'COMPRA NOTA', 'E')"));
        Segunda(QStringLiteral("INSERT INTO cfops (codCfop, descricao, estoque, idNatOp) VALUES "
                               "('5101', 'VENDA PRODUCAO', 1, 801), ('6101', 'VENDA FORA', 1, 801), "
                               "('7101', 'VENDA EXTERIOR', 1, 801), ('1101', 'COMPRA', 1, 801), "
                               "('2101', 'COMPRA FORA', 1, 801), ('3101', 'COMPRA EXTERIOR', 1, 801), "
                               "('5910', 'BONIFICACAO', 1, 802)"));
    }
    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        TFactorySQLUpdate::Create(dm->zqNotasReferenciadas);
        Empresa.UF = QStringLiteral("SP");
        Empresa.CRT = 1;
        TipoMovimentoAtual = QStringLiteral("S");
        NaturezaTransferencia = false;
        MultiplosEstoques = false;
        // The lookup's location and price table, without asking.
        Segunda(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('INFOGERAL', "
                               "'IDESTOQUEPADRAOVENDA', '1'), ('INFOGERAL', 'IDPRECOPADRAOVENDA', '0')"));
    }
    void TearDown() override
    {
        if (TestDb::Available()) {
            if (area) {
                for (QMdiSubWindow *sw : area->subWindowList()) {
                    sw->close();
                }
                Processar();
            }
            Segunda(QStringLiteral("DELETE FROM notas_referenciadas WHERE idMovimentacao > %1").arg(ultimoAntes));
        }
        MovimentoTeste::Fixture::TearDown();
    }

    // A note of the test's own written by another workstation; its id.
    qint64 Nota(const char *modo, const char *uf = "SP", int natureza = 801)
    {
        Segunda(QStringLiteral("INSERT INTO movimentacao (modoMov, stMov, tpNota, idNatOp, uf, dtMovimentacao, "
                               "dtEmissao, nomePessoa) VALUES ('%1', 'M', 'NFe', %2, '%3', CURDATE(), CURDATE(), "
                               "'CLIENTE')")
                    .arg(QLatin1String(modo))
                    .arg(natureza)
                    .arg(QLatin1String(uf)));
        return Escalar(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao")).toLongLong();
    }

    // The shared header on that note, in edit, and the editor opened on it.
    TfmdMovimentacaoNFe *Abrir(qint64 id)
    {
        TDataSet &m = *dm->zqMovimentacao;
        if (!m.Active()) {
            m.Open();
        } else {
            m.Refresh();
        }
        for (m.First(); !m.Eof(); m.Next()) {
            if (m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64() == id) {
                m.Edit();
                return Novo();
            }
        }
        ADD_FAILURE() << "note " << id << " not found";
        return nullptr;
    }
    TfmdMovimentacaoNFe *Novo()
    {
        MDI.CriaForm<TfmdMovimentacaoNFe>();
        Processar();
        return MDI.FormCriado<TfmdMovimentacaoNFe>();
    }
    // Adicionar with the product the lookup is given; the item editor left open.
    TfchMovimentacaoNFe *Adicionar(TfmdMovimentacaoNFe *nota, qint64 produto)
    {
        dialogos->produtos = {produto};
        Botao(nota, "BtnAdd")->click();
        Processar();
        return MDI.FormCriado<TfchMovimentacaoNFe>();
    }
    QString Combo(QWidget *w, const char *nome)
    {
        return w->findChild<QComboBox *>(QLatin1String(nome))->currentText();
    }
};

TEST_F(FmdMovimentacaoTest, ItensEReferenciasFicamQuandoOCabecalhoECancelado)
{
    REQUIRE_TEST_DB();
    TDataSet &m = *dm->zqMovimentacao;
    m.Open();
    m.Append();
    TfmdMovimentacaoNFe *nota = Novo();
    ASSERT_NE(nota, nullptr);
    // A new exit note's defaults.
    EXPECT_EQ(nota->windowTitle(), QStringLiteral("Nota fiscal de SAIDA"));
    EXPECT_EQ(Combo(nota, "cbDocProprio"), QStringLiteral("[S] Sim"));
    EXPECT_EQ(Combo(nota, "cbSituacao"), QStringLiteral("[M] Montando"));
    EXPECT_EQ(Combo(nota, "cbFinalidade"), QStringLiteral("[1] Normal"));
    EXPECT_EQ(Combo(nota, "cbFrete"), QStringLiteral("[9] Sem frete"));
    EXPECT_EQ(Combo(nota, "cbNatOp"), QStringLiteral("[802]  BONIFICACAO")); // alphabetically first
    EXPECT_EQ(m.FieldByName(QStringLiteral("tpNota"))->AsString(), QStringLiteral("NFe"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("modoMov"))->AsString(), QStringLiteral("S"));
    bool destinatario = false;
    for (QLabel *l : nota->findChildren<QLabel *>()) {
        destinatario = destinatario || l->text() == QStringLiteral("Destinatário");
    }
    EXPECT_TRUE(destinatario);
    nota->cbNatOp->setCurrentIndex(nota->cbNatOp->findText(QStringLiteral("[801]  VENDA NOTA"))); // the user's
    m.FieldByName(QStringLiteral("nomePessoa"))->SetValue(QStringLiteral("CLIENTE ANTES"));

    presenter->answers = {MsgResult::No, MsgResult::No, MsgResult::No};
    for (qint64 produto : {120, 101, 104}) {
        TfchMovimentacaoNFe *item = Adicionar(nota, produto);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(dm->zqItens->FieldByName(QStringLiteral("idProduto"))->AsInt64(), produto);
        Botao(item, "BtnOk")->click();
        Processar();
        EXPECT_EQ(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    }
    const qint64 id = m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
    ASSERT_GT(id, ultimoAntes);
    // The references, as their dialog would post them.
    for (const char *chave :
         {"35260111222333000181550010000000011000000011", "35260111222333000181550010000000021000000021"}) {
        nota->btnAddRef->click();
        TDataSet &r = *dm->zqNotasReferenciadas;
        ASSERT_EQ(r.State(), TDataSetState::dsInsert);
        r.FieldByName(QStringLiteral("tipo"))->SetValue(1);
        r.FieldByName(QStringLiteral("refNFe"))->SetValue(QString::fromLatin1(chave));
        ASSERT_TRUE(ValidateAndPost(r));
    }
    // The header's last edit is cancelled; what was posted stays.
    if (m.State() == TDataSetState::dsBrowse) {
        m.Edit();
    }
    m.FieldByName(QStringLiteral("nomePessoa"))->SetValue(QStringLiteral("CLIENTE DEPOIS"));
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idItem, idProduto, cancelado FROM itens WHERE idMovimentacao = %1 ORDER "
                                    "BY idItem")
                         .arg(id)),
              (QStringList{"1|120|N", "2|101|N", "3|104|N"}));
    EXPECT_EQ(
        Escalar(QStringLiteral("SELECT COUNT(*) FROM notas_referenciadas WHERE idMovimentacao = %1").arg(id)).toInt(),
        2);
    EXPECT_EQ(
        Escalar(QStringLiteral("SELECT CONCAT(nomePessoa, '|', idNatOp) FROM movimentacao WHERE idMovimentacao = %1")
                    .arg(id))
            .toString(),
        QStringLiteral("CLIENTE ANTES|801"));

    // Reopened and saved: the edit is committed and the screen closes.
    nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(dm->zqItens->RecordCount(), 3);
    m.FieldByName(QStringLiteral("nomePessoa"))->SetValue(QStringLiteral("CLIENTE SALVO"));
    Botao(nota, "BtnOk")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    EXPECT_EQ(
        Escalar(QStringLiteral("SELECT nomePessoa FROM movimentacao WHERE idMovimentacao = %1").arg(id)).toString(),
        QStringLiteral("CLIENTE SALVO"));
}

TEST_F(FmdMovimentacaoTest, CfopPorDestinoEDirecao)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *uf;
        const char *digitos;
        QStringList lista;
        const char *cfopRecusado;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"SP",
         "15",
         {"[1101]  COMPRA", "[5101]  VENDA PRODUCAO"},
         "6101",
         "CFOP inválido para operação dentro do estado."},
        {"RJ",
         "26",
         {"[2101]  COMPRA FORA", "[6101]  VENDA FORA"},
         "5101",
         "CFOP inválido para operação fora do estado."},
        {"EX",
         "37",
         {"[3101]  COMPRA EXTERIOR", "[7101]  VENDA EXTERIOR"},
         "5101",
         "CFOP inválido para operação no exterior."},
        {"",
         "15",
         {"[1101]  COMPRA", "[5101]  VENDA PRODUCAO"},
         "2101",
         "CFOP inválido para operação dentro do estado."},
    };
    for (const Caso &c : casos) {
        const QString uf = QString::fromLatin1(c.uf);
        EXPECT_EQ(RegrasEditorNota::DigitosCfop(uf, QStringLiteral("SP")), QLatin1String(c.digitos)) << c.uf;
        EXPECT_EQ(RegrasEditorNota::ListaCfops(*dm->ZConnection, 801, uf, QStringLiteral("SP")), c.lista) << c.uf;
        const QString entrada = QString(QLatin1Char(c.digitos[0])) + QStringLiteral("101");
        const QString saida = QString(QLatin1Char(c.digitos[1])) + QStringLiteral("101");
        if (!uf.isEmpty()) {
            EXPECT_EQ(RegrasEditorNota::ConferirCfop(QStringLiteral("NFe"), uf, QStringLiteral("SP"), entrada),
                      QString());
            EXPECT_EQ(RegrasEditorNota::ConferirCfop(QStringLiteral("NFe"), uf, QStringLiteral("SP"), saida),
                      QString());
        }
        EXPECT_EQ(RegrasEditorNota::ConferirCfop(QStringLiteral("NFe"), uf, QStringLiteral("SP"),
                                                 QString::fromLatin1(c.cfopRecusado)),
                  QString::fromUtf8(c.mensagem))
            << c.uf;
        // Only NF-e notes are held to the destination.
        EXPECT_EQ(RegrasEditorNota::ConferirCfop(QStringLiteral("NVC"), uf, QStringLiteral("SP"),
                                                 QString::fromLatin1(c.cfopRecusado)),
                  QString());
    }
    // The item editor lists the exit's CFOPs of the note's destination.
    const qint64 id = Nota("S", "RJ");
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    TfchMovimentacaoNFe *item = Adicionar(nota, 120);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->cbCFOP->count(), 2);
    EXPECT_EQ(item->cbCFOP->itemText(0), QStringLiteral("[2101]  COMPRA FORA"));
    Botao(item, "BtnCancel")->click();
    Botao(nota, "BtnCancel")->click();
    Processar();
    // Salvar refuses an item whose CFOP does not suit the destination.
    const qint64 outra = Nota("S", "RJ");
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, codCfop, cancelado) "
                           "VALUES (%1, 1, 120, 1, 18, '5101', 'N')")
                .arg(outra));
    nota = Abrir(outra);
    ASSERT_NE(nota, nullptr);
    presenter->shown.clear();
    Botao(nota, "BtnOk")->click();
    Processar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("CFOP inválido para operação fora do estado."));
    EXPECT_NE(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr);
}

TEST_F(FmdMovimentacaoTest, KitNaSaidaViraSeusComponentes)
{
    REQUIRE_TEST_DB();
    const qint64 id = Nota("S");
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, codCfop, cancelado) "
                           "VALUES (%1, 1, 120, 1, 18, '5101', 'N')")
                .arg(id));
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    dialogos->produtos = {102};
    Botao(nota, "BtnAdd")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    EXPECT_EQ(IdItemAtual, 4);
    // Committed when the note closes (the header's post waits with the items).
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    EXPECT_EQ(
        Linhas(QStringLiteral("SELECT idItem, idProduto, qtde FROM itens WHERE idMovimentacao = %1 ORDER BY idItem")
                   .arg(id)),
        (QStringList{"1|120|1.000", "2|101|1.500", "3|104|2.000"}));
}

TEST_F(FmdMovimentacaoTest, EstoqueDoItemDescontaOsOutrosItensDaNota)
{
    REQUIRE_TEST_DB();
    const qint64 id = Nota("S");
    // Product 120 has 5 in stock; another item of the note takes 3, a cancelled one 4.
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, codCfop, cancelado) "
                           "VALUES (%1, 1, 120, 3, 18, '5101', 'N'), (%1, 2, 120, 4, 18, '5101', 'S')")
                .arg(id));
    const RegrasEditorNota::TEstoqueItem e = RegrasEditorNota::EstoqueDoItem(*dm->ZConnection, id, 3, 120);
    EXPECT_TRUE(e.Encontrado);
    EXPECT_EQ(e.Estoque, Currency(2));
    EXPECT_EQ(RegrasEditorNota::MensagemEstoque(e.Estoque, Currency(2)), QString());
    EXPECT_EQ(RegrasEditorNota::MensagemEstoque(e.Estoque, Currency(3)),
              QStringLiteral("Só existem 2,000 unidades disponíveis."));
    // The item itself does not count against its own quantity.
    EXPECT_EQ(RegrasEditorNota::EstoqueDoItem(*dm->ZConnection, id, 1, 120).Estoque, Currency(5));
    // Until this transaction ends the stock row is held: another workstation cannot take it.
    QSqlQuery outra(Outra());
    EXPECT_FALSE(
        outra.exec(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = 120 FOR UPDATE NOWAIT")));
    dm->ZConnection->Rollback();
    EXPECT_TRUE(
        outra.exec(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = 120 FOR UPDATE NOWAIT")))
        << outra.lastError().text().toStdString();
}

TEST_F(FmdMovimentacaoTest, ItemDeSaidaAlemDoEstoqueERecusado)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *modo;
        const char *qtde;
        bool aceito;
    };
    const Caso casos[] = {{"S", "2", true}, {"S", "3", false}, {"E", "30", true}};
    for (const Caso &c : casos) {
        TipoMovimentoAtual = QString::fromLatin1(c.modo);
        const qint64 id = Nota(c.modo, "SP", c.modo[0] == 'S' ? 801 : 803);
        Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, codCfop, cancelado) "
                               "VALUES (%1, 1, 120, 3, 18, '5101', 'N')")
                    .arg(id));
        TfmdMovimentacaoNFe *nota = Abrir(id);
        ASSERT_NE(nota, nullptr);
        dm->zqItens->Append();
        MDI.CriaForm<TfchMovimentacaoNFe>();
        Processar();
        TfchMovimentacaoNFe *item = MDI.FormCriado<TfchMovimentacaoNFe>();
        ASSERT_NE(item, nullptr);
        TDataSet &i = *dm->zqItens;
        i.FieldByName(QStringLiteral("idMovimentacao"))->SetValue(id);
        i.FieldByName(QStringLiteral("idItem"))->SetValue(2);
        i.FieldByName(QStringLiteral("idProduto"))->SetValue(120);
        i.FieldByName(QStringLiteral("qtde"))->SetValue(QString::fromLatin1(c.qtde));
        i.FieldByName(QStringLiteral("valUn"))->SetValue(18);
        if (item->cbCST_IPI->currentIndex() < 0) {
            item->cbCST_IPI->setCurrentIndex(0);
        }
        if (item->cbCFOP->count() == 0) {
            item->cbCFOP->addItem(QStringLiteral("[1101]  COMPRA"));
        }
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Botao(item, "BtnOk")->click();
        Processar();
        const int gravados =
            Escalar(QStringLiteral("SELECT COUNT(*) FROM itens WHERE idMovimentacao = %1").arg(id)).toInt();
        if (c.aceito) {
            EXPECT_EQ(gravados, 2) << c.modo << c.qtde << presenter->lastText().toStdString();
        } else {
            EXPECT_EQ(gravados, 1) << c.modo << c.qtde;
            EXPECT_EQ(presenter->lastText(), QStringLiteral("Só existem 2,000 unidades disponíveis."));
            EXPECT_NE(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr);
            Botao(item, "BtnCancel")->click();
            Processar();
        }
        Botao(nota, "BtnCancel")->click();
        Processar();
    }
}

TEST_F(FmdMovimentacaoTest, AbrirUmaNotaNaoMudaNada)
{
    REQUIRE_TEST_DB();
    const qint64 id = Nota("S", "SP", 801);
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, codCfop, cancelado) "
                           "VALUES (%1, 1, 120, 1, 18, '5949', 'N')")
                .arg(id));
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    // VENDA NOTA is not the first nature, and the combo stands on it.
    EXPECT_EQ(Combo(nota, "cbNatOp"), QStringLiteral("[801]  VENDA NOTA"));
    EXPECT_FALSE(dm->zqMovimentacao->FieldByName(QStringLiteral("idNatOp"))->Value() !=
                 dm->zqMovimentacao->FieldByName(QStringLiteral("idNatOp"))->OldValue());
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT codCfop FROM itens WHERE idMovimentacao = %1").arg(id)),
              QStringList{"5949"});
    EXPECT_EQ(Escalar(QStringLiteral("SELECT idNatOp FROM movimentacao WHERE idMovimentacao = %1").arg(id)).toInt(),
              801);
}

TEST_F(FmdMovimentacaoTest, SituacaoCanceladoCancelaAsContasAbertasESalva)
{
    REQUIRE_TEST_DB();
    const qint64 id = Nota("S");
    Segunda(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('DI', 'DINHEIRO')"));
    Segunda(QStringLiteral("INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao) VALUES ('1.01', 'VENDAS'), "
                           "('9.01', 'ESTORNOS')"));
    // One open account of the note and one paid.
    Segunda(QStringLiteral("INSERT INTO contas (tpOrigem, tipo, status, idOrigem, historico, codContasCaixa, idCaixa, "
                           "dtVencimento, valor, codTipoPg, valBaixa, dtBaixa) VALUES "
                           "('MOV', 'C', 'A', %1, 'Nota', '1.01', 1, CURDATE(), 100, 'DI', 0, NULL), "
                           "('MOV', 'C', 'P', %1, 'Nota', '1.01', 1, CURDATE(), 50, 'DI', 50, NOW())")
                .arg(id));
    IdCaixaAtual = 1;
    SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("9.01"), true);
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    nota->cbSituacao->setEnabled(true);
    nota->cbSituacao->setCurrentIndex(2); // [C] Cancelado
    dm->zqMovimentacao->FieldByName(QStringLiteral("motivoCancelamento"))->SetValue(QStringLiteral("DESISTENCIA"));
    presenter->shown.clear();
    Botao(nota, "BtnOk")->click();
    Processar();
    // The paid account is named and kept; the note is saved and the screen closed.
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Não foi Possível Cancelar essas Contas")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT status FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = %1 ORDER BY "
                                    "valor DESC")
                         .arg(id)),
              (QStringList{"C", "P"}));
    EXPECT_EQ(Escalar(QStringLiteral("SELECT CONCAT(stMov, '|', motivoCancelamento) FROM movimentacao WHERE "
                                     "idMovimentacao = %1")
                          .arg(id))
                  .toString(),
              QStringLiteral("C|DESISTENCIA"));
    Segunda(QStringLiteral("DELETE FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = %1").arg(id));
    IdCaixaAtual = 0;
}

TEST_F(FmdMovimentacaoTest, TrocaDePontosAbreAListaDeSaidaEANotaEmEdicao)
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
    ASSERT_TRUE(bool(TfrmTrocaPontos::AbrirNotas));
    TipoMovimentoAtual = QStringLiteral("E");
    const qint64 id = Nota("S");
    // The exchange's movement, alone in the shared dataset and in edit.
    TDataSet &mov = *dm->zqMovimentacao;
    ASSERT_TRUE(AddSQLCondition(mov, QStringLiteral("m.idMovimentacao = %1").arg(id)));
    mov.First();
    mov.Edit();
    TfrmTrocaPontos::AbrirNotas(QStringLiteral("S"), mov);
    Processar();
    EXPECT_EQ(TipoMovimentoAtual, QStringLiteral("S"));
    auto *lista = area->findChild<TlstMovimentacaoNFe *>();
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Lista de SAIDA do estoque"));
    TfmdMovimentacaoNFe *nota = MDI.FormCriado<TfmdMovimentacaoNFe>();
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->windowTitle(), QStringLiteral("Nota fiscal de SAIDA"));
    EXPECT_EQ(mov.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64(), id);
    EXPECT_EQ(mov.State(), TDataSetState::dsEdit);
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    lista->Fechar();
    Processar();
    TfrmPermissoes::SetMenuPrincipal(nullptr);
    TUserControl::LimparCatalogoExtras();
}

} // namespace
