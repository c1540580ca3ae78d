// The note editor and its item editor under offscreen on the stock suite's schema, over the data
// module's shared movement datasets: a note with items and references whose header's last edit
// is cancelled (the posted rows stay committed), the CFOP rules by destination, a kit on an exit
// split into its components, the stock check of an exit item (the stock row locked while the
// item saves) and an opening that changes nothing.
#include "../../stock/MovimentoTeste.h"
#include "JanelaPrincipalTeste.h"
#include "app/UTelas.h"
#include "core/UCatalogoConfig.h"
#include "core/UDBUtils.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "fiscal/RegrasEditorNota.h"
#include "fiscal/RegrasTotaisNota.h"
#include "fiscal/RegrasValidacaoNota.h"
#include "fiscal/uValidarChave.h"
#include "fiscal/ui/UfchMovimentacaoNFe.h"
#include "fiscal/ui/UfchNFReferenciada.h"
#include "fiscal/ui/UfmdMovimentacaoNFe.h"
#include "fiscal/ui/UlstMovimentacaoNFe.h"
#include "registries/Blo.Impostos.h"
#include "sales/ui/uFrmTrocaPontos.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <functional>
#include <utility>
#include <vector>

namespace Teste_UfmdMovimentacaoNFe {

namespace {

// The lookup goes by object name through the whole widget tree below `tela`, so a button inside a
// tab or panel is found as well. Callers click the result without checking it, so the name given
// must be the objectName of an existing QPushButton.
QPushButton *Botao(QWidget *tela, const char *nome)
{
    return tela->findChild<QPushButton *>(QLatin1String(nome));
}

// The editors work on the datasets of the data module `dm`, so a test prepares rows in the
// database, puts `zqMovimentacao` on its note and only then opens the form. The usual path is
// Nota, Abrir, then Adicionar or a button click followed by Processar. Segunda plays the other
// workstation: what it writes is seen by the shared datasets after they are opened or refreshed.
// FormCriado returning nullptr is how the tests tell that a screen has closed.
class FmdMovimentacaoTest : public MovimentoTeste::Fixture
{
protected:
    // The base suite comes first because these rows go into the tables it prepares. Without a test
    // database the method returns early, and the tests themselves give up at REQUIRE_TEST_DB. The
    // rows are shared by the whole suite, so a test that changes one of them, such as an AIDF's
    // species or a CFOP's nature, puts it back before it ends.
    static void SetUpTestSuite()
    {
        MovimentoTeste::Fixture::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        // Two exit natures are needed: BONIFICACAO (802) sorts before VENDA NOTA (801), so a new
        // exit note starts on 802. A note stored with 801 therefore shows whether opening it keeps
        // its own nature or falls back to the first of the list.
        Segunda(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (801, 'VENDA NOTA', 'S'), "
                               "(802, 'BONIFICACAO', 'S'), (803, 'COMPRA NOTA', 'E')"));
        // This entry nature differs from 803 by alteraProduto 'S'. The price test books its note
        // under it, because there the entry has to reach the product's purchase and sale prices.
        Segunda(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo, alteraProduto) VALUES "
                               "(804, 'COMPRA ALTERA', 'E', 'S')"));
        // The first digit carries direction and destination: 1, 2 and 3 for entries inside the
        // state, from another state and from abroad, and 5, 6 and 7 for the matching exits. Six
        // codes belong to nature 801, so a list filtered by destination still holds one of each
        // direction, for example 1101 and 5101 inside the state. Nature 802 has 5910 alone, which
        // lets a change of nature be seen in the items.
        Segunda(QStringLiteral("INSERT INTO cfops (codCfop, descricao, estoque, idNatOp) VALUES "
                               "('5101', 'VENDA PRODUCAO', 1, 801), ('6101', 'VENDA FORA', 1, 801), "
                               "('7101', 'VENDA EXTERIOR', 1, 801), ('1101', 'COMPRA', 1, 801), "
                               "('2101', 'COMPRA FORA', 1, 801), ('3101', 'COMPRA EXTERIOR', 1, 801), "
                               "('5910', 'BONIFICACAO', 1, 802)"));
        // The cities may already be in the schema, so an existing row is overwritten with the
        // names the tests compare. The state 'EX' is what marks a destination abroad, both for the
        // CFOP digits and for the import declaration.
        Segunda(QStringLiteral("INSERT INTO cidades (codCidade, uf, cidade) VALUES (3304557, 'RJ', 'RIO DE JANEIRO'), "
                               "(3550308, 'SP', 'SAO PAULO'), (9999999, 'EX', 'EXTERIOR') ON DUPLICATE KEY UPDATE uf = VALUES(uf), "
                               "cidade = VALUES(cidade)"));
        // A customer in another state, one with an alphanumeric CNPJ, a supplier and a carrier.
        Segunda(QStringLiteral(
            "INSERT INTO pessoas (idPessoa, tpCliente, tpFornecedor, tpTransportador, tipo, razaoSocial, "
            "nomeFantasia, cpfCnpj, rgIe, codCidade, codPais, bairro, logradouro, numero, cep, tel, email, "
            "placaVeiculo, ufVeiculo, rntc) VALUES "
            "(15, 'S', 'N', 'N', 'J', 'CLIENTE QUINZE', 'QUINZE', '11222333000181', 'ISENTO', 3304557, 1058, "
            "'CENTRO', 'RUA A', '10', '20000000', '2199990000', 'q@x.com', NULL, NULL, NULL), "
            "(16, 'S', 'N', 'N', 'J', 'O''BRIEN & CIA', 'OBRIEN', '12ABC34501DE35', '', 3550308, 1058, "
            "'SE', 'RUA B', '20', '01000000', '', '', NULL, NULL, NULL), "
            "(17, 'N', 'S', 'N', 'J', 'FORNECEDOR DEZESSETE', '', '11222333000181', '', 3550308, 1058, "
            "'', 'RUA C', '1', '', '', '', NULL, NULL, NULL), "
            "(30, 'N', 'N', 'S', 'J', 'TRANSPORTES TRINTA', '', '11222333000181', '', 3304557, 1058, "
            "'PORTO', 'AV CAIS', '300', '', '', '', 'ABC1D23', 'RJ', '12345678')"));
        // AIDF 901 is the one Nota() puts on its headers. 902, of species NFCE, is picked by hand
        // in the AIDF test and renamed for a while in the access key test, which needs that
        // species to have no AIDF.
        Segunda(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf) VALUES (901, 'nfe', '1', 'aidf-nfe'), "
                               "(902, 'NFCE', '2', 'AIDF-NFCE')"));
    }
    // A key of the month, of model `modelo`, valid in every part.
    static QString Chave(const char *modelo)
    {
        // The part has 43 characters: 2 of state, 4 of year and month, 14 of CNPJ, 2 of model and
        // 21 for the rest. Those 21 begin with series 001 and number 000000123, which is why tests
        // that read a note from this key expect series "1" and number 123. The current month keeps
        // the key in step with notes issued today.
        const QString parte = QStringLiteral("35") + QDate::currentDate().toString(QStringLiteral("yyMM")) +
                              QStringLiteral("11222333000181") + QLatin1String(modelo) +
                              QStringLiteral("001000000123100000012");
        // The check digit depends on the month in the key, so it has to be computed at each run.
        // It brings the length to the 44 characters the editor demands.
        return parte + QString::number(DigitoChaveNFe(parte));
    }
    // The user leaving a field of the screen.
    static void Sair(QWidget *edit)
    {
        // Sending the event directly runs the field's leave handler before sendEvent returns,
        // whichever widget has the real focus. The test can check the effects on the next line,
        // without a Processar in between.
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &e);
    }
    // Every test starts from the same globals, because many of them change the company, the
    // direction or the transfer flag and do not all put them back. The base fixture runs first;
    // the lines after the early return need its data module and connection.
    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        TFactorySQLUpdate::Create(dm->zqNotasReferenciadas);
        // SP is the home state the CFOP rules compare with, so a note to SP is inside the state
        // and one to RJ outside. An empty IE passes the company check and the CEP has to be
        // filled, otherwise "Salvar" stops on the company before it reaches what a test wants to
        // see.
        Empresa.UF = QStringLiteral("SP");
        Empresa.IE.clear();
        Empresa.CEP = QStringLiteral("01001000");
        // With this regime the ICMS codes are the three-digit CSOSN ones, such as 102 or 500.
        // Tests about two-digit CST codes switch to 3 and restore the value at their end.
        Empresa.CRT = 1;
        // The direction is a global the screens read, so an entry test must set 'E' before it
        // opens the editor; the note's own modoMov is stored separately. The default here is an
        // exit.
        TipoMovimentoAtual = QStringLiteral("S");
        // Choosing a nature marked as a transfer turns this flag on, so it would leak from one
        // test into the next without the reset.
        NaturezaTransferencia = false;
        MultiplosEstoques = false;
        // The lookup's location and price table, without asking.
        Segunda(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('INFOGERAL', "
                               "'IDESTOQUEPADRAOVENDA', '1'), ('INFOGERAL', 'IDPRECOPADRAOVENDA', '0')"));
    }
    // Order matters here. The search hook and the register controller go first, then the windows
    // that still use the shared datasets are closed, then the references are deleted, and the base
    // fixture finishes last.
    void TearDown() override
    {
        // The hook is static and the tests give it lambdas that capture their local variables by
        // reference. Left in place, it would be called in a later test with references to
        // variables that no longer exist.
        TfmdMovimentacaoNFe::ExecutarBusca = nullptr;
        // The register controller keeps the connection it was first given.
        TControleCaixa::DeleteInstance();
        if (TestDb::Available()) {
            if (area) {
                // subWindowList() returns a copy, so closing windows inside the loop does not
                // disturb the iteration. A test that ended early on a failed ASSERT may have left
                // editors open, and this closes them before the rows they show are deleted.
                for (QMdiSubWindow *sw : area->subWindowList()) {
                    sw->close();
                }
                // Closing a window can leave deferred work in the event queue. It is run now,
                // while the datasets and the connection are still there.
                Processar();
            }
            // `ultimoAntes` is the highest movement id from before the test, so the condition
            // reaches the test's own notes alone. The references go before the base fixture's
            // cleanup, while their notes can still be told apart by id.
            Segunda(QStringLiteral("DELETE FROM notas_referenciadas WHERE idMovimentacao > %1").arg(ultimoAntes));
        }
        MovimentoTeste::Fixture::TearDown();
    }

    // A note of the test's own written by another workstation; its id.
    qint64 Nota(const char *modo, const char *uf = "SP", int natureza = 801)
    {
        // A paper species passes the whole-note check without a person or volumes.
        Segunda(QStringLiteral("INSERT INTO movimentacao (modoMov, stMov, tpNota, idNatOp, uf, dtMovimentacao, "
                               "dtEmissao, nomePessoa, idAidf, especie, serie) VALUES ('%1', 'M', 'NFe', %2, "
                               "'%3', CURDATE(), CURDATE(), 'CLIENTE', 901, 'NF1', '1')")
                    .arg(QLatin1String(modo))
                    .arg(natureza)
                    .arg(QLatin1String(uf)));
        // The highest id is the row just inserted, which holds as long as nothing else inserts a
        // movement between the two statements.
        const qint64 id = Escalar(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao")).toLongLong();
        // Using the id as the note number gives each note a number of its own, so the check for
        // repeated numbers does not stop a test that is about something else.
        Segunda(QStringLiteral("UPDATE movimentacao SET numNF = idMovimentacao WHERE idMovimentacao = %1").arg(id));
        return id;
    }

    // The shared header on that note, in edit, and the editor opened on it.
    TfmdMovimentacaoNFe *Abrir(qint64 id)
    {
        // The dataset is shared and usually still open from an earlier note of the same test. The
        // cursor position and the edit state set here are what the editor works on, so both must
        // be ready before the form is created.
        TDataSet &m = *dm->zqMovimentacao;
        if (!m.Active()) {
            m.Open();
        } else {
            // The note was inserted through the other connection after the dataset had been read,
            // so without this refresh the search below would not find it.
            m.Refresh();
        }
        for (m.First(); !m.Eof(); m.Next()) {
            if (m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64() == id) {
                // Edit comes before the form, as the lists do it: the editor shows the current row
                // and saves or cancels the edit already under way. Returning at once leaves the
                // cursor on the note.
                m.Edit();
                return Novo();
            }
        }
        // ADD_FAILURE records the failure but does not leave the function, since a fatal assertion
        // cannot be used where a value is returned. The nullptr makes the caller's ASSERT_NE end
        // the test.
        ADD_FAILURE() << "note " << id << " not found";
        return nullptr;
    }
    // The editor opens on whatever state the shared header is in, so this serves a new note after
    // Append as well as a stored one after Edit. Processar lets the form finish its opening before
    // the pointer is fetched.
    TfmdMovimentacaoNFe *Novo()
    {
        MDI.CriaForm<TfmdMovimentacaoNFe>();
        Processar();
        return MDI.FormCriado<TfmdMovimentacaoNFe>();
    }
    // Adicionar with the product the lookup is given; the item editor left open.
    TfchMovimentacaoNFe *Adicionar(TfmdMovimentacaoNFe *nota, qint64 produto)
    {
        // The list is read by the product lookup during the click, so it has to be set first. The
        // result is nullptr when no item editor stays open, as happens with a kit, whose
        // components are written directly.
        dialogos->produtos = {produto};
        Botao(nota, "BtnAdd")->click();
        Processar();
        return MDI.FormCriado<TfchMovimentacaoNFe>();
    }
    // The tax columns as the product choice leaves them, with an ICMS base.
    static void ZerarImpostos(TDataSet &i)
    {
        // Zero and empty are different here: ValidarItem refuses an editable tax field with no
        // value and asks for it by its hint, while 0 is accepted. That is why the columns receive
        // 0 instead of being cleared.
        for (const char *c : {"pRedICMS", "pICMS", "vICMS", "bcICMSST", "pICMSST", "vICMSST", "bcIPI", "pIPI", "vIPI",
                              "bcPIS", "pPIS", "vPIS", "bcCOFINS", "pCOFINS", "vCOFINS"}) {
            i.FieldByName(QLatin1String(c))->SetValue(0);
        }
        // The base is not zero because a zero base in an editable field raises a confirmation.
        // That question would take an answer the test has scripted for another one.
        i.FieldByName(QStringLiteral("bcICMS"))->SetValue(18);
    }
    // The caption of a field: its label's text.
    static QString Legenda(QWidget *tela, const char *nome)
    {
        // The labels are reached through their buddy, since they are not looked up by name. An
        // unknown field or a field without a label gives an empty string, which makes the caller's
        // comparison fail visibly.
        QWidget *campo = tela->findChild<QWidget *>(QLatin1String(nome));
        for (QLabel *l : tela->findChildren<QLabel *>()) {
            if (campo && l->buddy() == campo) {
                return l->text();
            }
        }
        return {};
    }
    // A note of one item worth `total`, open in the editor with the instalment choices made.
    TfmdMovimentacaoNFe *NotaParaParcelar(const char *total, qint64 &id)
    {
        // The id goes out through the reference even when the editor does not open, so the caller
        // can still tell which note it was. The item must be in the database before Abrir, because
        // the editor reads its items when it opens.
        id = Nota("S");
        // One unit makes unit price, subtotal and note total the same figure. QString::arg
        // replaces both occurrences of %2 in one call, so the text of `total` reaches valUn and
        // subTotal unchanged.
        Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, cstICMS, "
                               "cancelado) VALUES (%1, 1, 120, 1, %2, %2, '102', 'N')")
                    .arg(id)
                    .arg(QLatin1String(total)));
        MeiosDeParcelar();
        TfmdMovimentacaoNFe *nota = Abrir(id);
        if (!nota) {
            return nullptr;
        }
        // The instalments are shares of the header's total, which comes from the items. Without
        // this call the test would depend on when the editor itself refreshes its totals.
        nota->AtualizarTotais();
        Opcoes(nota);
        return nota;
    }
    // Cash and the sales account the instalments are generated with, the register's control off.
    void MeiosDeParcelar()
    {
        // INSERT IGNORE lets several tests of the suite call this: the rows may already be there
        // from an earlier one.
        Segunda(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('DI', 'DINHEIRO')"));
        Segunda(
            QStringLiteral("INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao) VALUES ('1.01', 'VENDAS')"));
        SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_ControleDoCaixa, false, true);
    }
    // The instalments chosen: the entry (when given), how many, the register, cash and the sales
    // account.
    static void Parcelar(TfmdMovimentacaoNFe *nota, const QString &entrada, int parcelas)
    {
        // An empty text leaves the down payment combo as it opened, with nothing picked. That is a
        // case of its own: 90.00 in 2 instalments without a choice gives 1|2|45.00 and 2|2|45.00,
        // the same as answering no.
        if (!entrada.isEmpty()) {
            Escolher(nota->cbEntrada, entrada);
        }
        nota->edtQtdeParcelas->setValue(parcelas);
        // The choices are found by their bracketed code alone, so the description behind it may be
        // anything. The entries exist because Opcoes added them if the editor's own lists lacked
        // them.
        Escolher(nota->cbCaixa, QStringLiteral("[1]"));
        Escolher(nota->cbFormaPagamento, QStringLiteral("[DI]"));
        Escolher(nota->cbContaCaixa, QStringLiteral("[1.01]"));
    }
    // The register, payment type and cash account the test's database has, none chosen.
    static void Opcoes(TfmdMovimentacaoNFe *nota)
    {
        // An entry is added only if findText does not find it, so the combos do not grow a second
        // copy when this runs twice on one editor. Clearing the choice at the end matters for the
        // order-of-checks test, which expects each of the three to be asked for in turn.
        for (const auto &[cb, item] : {std::pair{nota->cbCaixa, "[1]  CAIXA UM"},
                                       std::pair{nota->cbFormaPagamento, "[DI]  DINHEIRO"},
                                       std::pair{nota->cbContaCaixa, "[1.01]  VENDAS"}}) {
            if (cb->findText(QLatin1String(item)) < 0) {
                cb->addItem(QLatin1String(item));
            }
            cb->setCurrentIndex(-1);
        }
    }
    static void Escolher(QComboBox *cb, const QString &inicio)
    {
        // When nothing starts with the text, findText gives -1 and setCurrentIndex(-1) clears the
        // combo. A wrong code therefore does not fail here; it shows later as a message asking for
        // the choice.
        cb->setCurrentIndex(cb->findText(inicio, Qt::MatchStartsWith));
    }
    // The grid's rows as "parcela|qtdeParcelas|valor|historico".
    static QStringList Parcelas(TfmdMovimentacaoNFe *nota)
    {
        // The rows come from the editor's own dataset, so instalments not yet committed are seen
        // too. The walk leaves the cursor at the end. A row reads like "1|3|33.33|NFe: 57": first
        // of three, the amount with two decimals and the history with the note's number.
        QStringList r;
        TDataSet &c = *nota->zqContas;
        for (c.First(); !c.Eof(); c.Next()) {
            r << QStringList{c.FieldByName(QStringLiteral("parcela"))->AsString(),
                             c.FieldByName(QStringLiteral("qtdeParcelas"))->AsString(),
                             c.FieldByName(QStringLiteral("valor"))->AsCurrency().toFixed(2),
                             c.FieldByName(QStringLiteral("historico"))->AsString()}
                     .join(QLatin1Char('|'));
        }
        return r;
    }
    QString Combo(QWidget *w, const char *nome)
    {
        return w->findChild<QComboBox *>(QLatin1String(nome))->currentText();
    }
    // The exits list from the main window's menu, the note's row selected and "Editar": the
    // editor in front (nullptr after a failure); `lista` is the list.
    TfmdMovimentacaoNFe *EditarPelaLista(TJanelaPrincipalTeste &principal, qint64 id, TlstMovimentacaoNFe *&lista)
    {
        // The list is stored in the caller's pointer before the check, so the caller can bring it
        // to the front later even though the editor is what is returned.
        lista = principal.AbrirPeloMenu<TlstMovimentacaoNFe>("SaidanoEstoque1", dm->ZConnection);
        if (!lista) {
            ADD_FAILURE() << presenter->lastText().toStdString();
            return nullptr;
        }
        // RowValue reads a row without moving the cursor, so the search leaves the list's dataset
        // where it was. The cursor should follow from selecting the row in the grid, as it does
        // for the operator.
        TDataSet &m = *lista->ZQMestre();
        int linha = -1;
        for (int i = 0; i < m.RecordCount(); ++i) {
            if (m.RowValue(i, m.FieldByName(QStringLiteral("idMovimentacao"))).toLongLong() == id) {
                linha = i;
            }
        }
        if (linha < 0) {
            ADD_FAILURE() << "note " << id << " not listed";
            return nullptr;
        }
        // `linha` counts the rows of the dataset from zero and is used directly as a grid row, so
        // it relies on the grid showing them in the dataset's order.
        lista->findChild<QTableView *>(QStringLiteral("cxGrid1"))->selectRow(linha);
        Botao(lista, "BtnEdit")->click();
        Processar();
        auto *nota = principal.Tela<TfmdMovimentacaoNFe>();
        // EXPECT_NE reports and goes on, so the pointer may still be null when returned. The
        // callers repeat the check with ASSERT_NE before they use it.
        EXPECT_NE(nota, nullptr) << presenter->lastText().toStdString();
        return nota;
    }
};

// A whole life of a new exit note: defaults, three items, two references, a cancelled header edit
// and a later save. The point is which work belongs to the cancel: the items and references were
// posted one by one and stay, while the unposted change of the customer's name is dropped.
TEST_F(FmdMovimentacaoTest, ItensEReferenciasFicamQuandoOCabecalhoECancelado)
{
    REQUIRE_TEST_DB();
    TDataSet &m = *dm->zqMovimentacao;
    m.Open();
    // The insert is begun by hand because there is no list screen in this test. The editor
    // recognises a new record from this state and fills the defaults checked below.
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
    EXPECT_EQ(nota->cbEntrada->count(), 2);
    EXPECT_EQ(nota->cbCaixa->currentIndex(), -1);
    // Page 6 holds the import declaration, which another test shows appearing for an entry from
    // abroad. A new exit shows neither it nor page 7.
    EXPECT_FALSE(nota->pgcAbas->isTabVisible(6));
    EXPECT_FALSE(nota->pgcAbas->isTabVisible(7));
    bool destinatario = false;
    // The caption is searched by its text among all labels, since it is what the screen calls the
    // other party: on an exit the person receives the goods.
    for (QLabel *l : nota->findChildren<QLabel *>()) {
        destinatario = destinatario || l->text() == QStringLiteral("Destinatário");
    }
    EXPECT_TRUE(destinatario);
    nota->cbNatOp->setCurrentIndex(nota->cbNatOp->findText(QStringLiteral("[801]  VENDA NOTA"))); // the user's
    // This name is posted with the header when the first item needs it, so it is the value
    // expected back after the cancel. The AIDF and the paper species set next are there so that
    // the final "Salvar" passes.
    m.FieldByName(QStringLiteral("nomePessoa"))->SetValue(QStringLiteral("CLIENTE ANTES"));
    m.FieldByName(QStringLiteral("idAidf"))->SetValue(901);
    m.FieldByName(QStringLiteral("especie"))->SetValue(QStringLiteral("NF1"));

    // Each item: no other item. The exit's CSOSN leaves the ICMS base read-only: no question about it.
    Segunda(QStringLiteral("INSERT INTO num_series (idProduto, numSerie, idMovimentacaoEntrada) VALUES (101, 'N101', 1)"));
    // One answer for each item saved, as each save asks whether another item follows. The answers
    // are taken in order, so an unexpected extra question would shift them and show up in the
    // checks below.
    presenter->answers = {MsgResult::No, MsgResult::No, MsgResult::No};
    for (qint64 produto : {120, 101, 104}) {
        TfchMovimentacaoNFe *item = Adicionar(nota, produto);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(dm->zqItens->FieldByName(QStringLiteral("idProduto"))->AsInt64(), produto);
        // 101 is under serial control: its page shows, and the one unit leaving is ticked.
        EXPECT_EQ(item->pgcPaginas->isTabVisible(4), produto == 101);
        if (produto == 101) {
            // The grid of an exit lists the serial numbers in stock, with the tick in column 1.
            // The quantity leaving is one unit, so exactly one number has to be ticked for the
            // item to be saved.
            QTableWidget *grade = item->findChild<QTableWidget *>(QStringLiteral("DBGridEx1"));
            ASSERT_GT(grade->rowCount(), 0);
            grade->item(0, 1)->setCheckState(Qt::Checked);
        }
        Botao(item, "BtnOk")->click();
        Processar();
        // A closed item editor is the sign that the item was accepted. If it is still open, the
        // last message shown explains what was refused and is printed with the failure.
        EXPECT_EQ(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    }
    // The note had no id while it was only being inserted. Adding items forces the header to be
    // posted, and an id above `ultimoAntes` shows that the database has given it one.
    const qint64 id = m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
    ASSERT_GT(id, ultimoAntes);
    // The references, as their dialog would post them.
    for (const char *chave :
         {"35260111222333000181550010000000011000000011", "35260111222333000181550010000000021000000021"}) {
        // The click alone puts the references dataset in insert, and the test then does the
        // dialog's part by filling and posting it. Checking for dsInsert first ensures the values
        // go into a new row and do not overwrite the reference before it.
        nota->btnAddRef->click();
        TDataSet &r = *dm->zqNotasReferenciadas;
        ASSERT_EQ(r.State(), TDataSetState::dsInsert);
        r.FieldByName(QStringLiteral("tipo"))->SetValue(1);
        r.FieldByName(QStringLiteral("refNFe"))->SetValue(QString::fromLatin1(chave));
        ASSERT_TRUE(ValidateAndPost(r));
    }
    // The header's last edit is cancelled; what was posted stays.
    if (m.State() == TDataSetState::dsBrowse) {
        // Posting the items can leave the header in browse, and a field can only be changed in
        // edit or insert.
        m.Edit();
    }
    m.FieldByName(QStringLiteral("nomePessoa"))->SetValue(QStringLiteral("CLIENTE DEPOIS"));
    // The cancel of a changed header asks for confirmation, and Yes is what closes the editor.
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr);
    // The rows are read from the database and not from the dataset, which could still show items
    // that were never stored. The numbering 1, 2, 3 follows the order in which they were added.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idItem, idProduto, cancelado FROM itens WHERE idMovimentacao = %1 ORDER "
                                    "BY idItem")
                         .arg(id)),
              (QStringList{"1|120|N", "2|101|N", "3|104|N"}));
    // The serial number left with the note once the editor's work was committed.
    EXPECT_EQ(Escalar(QStringLiteral("SELECT idMovimentacaoSaida FROM num_series WHERE numSerie = 'N101'")).toLongLong(), id);
    // The row is removed because product 101 is under serial control, and a number left behind
    // would appear in the grid of a later test.
    Segunda(QStringLiteral("DELETE FROM num_series WHERE idProduto = 101"));
    EXPECT_EQ(
        Escalar(QStringLiteral("SELECT COUNT(*) FROM notas_referenciadas WHERE idMovimentacao = %1").arg(id)).toInt(),
        2);
    // Both halves matter: the name is the one from before the cancelled edit, and 801 is the
    // nature the user picked, not the default 802 the new note started with.
    EXPECT_EQ(
        Escalar(QStringLiteral("SELECT CONCAT(nomePessoa, '|', idNatOp) FROM movimentacao WHERE idMovimentacao = %1")
                    .arg(id))
            .toString(),
        QStringLiteral("CLIENTE ANTES|801"));

    // Reopened and saved: the edit is committed and the screen closes.
    nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    // The shared items dataset is read again for the reopened note, so three rows here mean that
    // the items came from storage and are linked to this header.
    EXPECT_EQ(dm->zqItens->RecordCount(), 3);
    m.FieldByName(QStringLiteral("nomePessoa"))->SetValue(QStringLiteral("CLIENTE SALVO"));
    Botao(nota, "BtnOk")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    EXPECT_EQ(
        Escalar(QStringLiteral("SELECT nomePessoa FROM movimentacao WHERE idMovimentacao = %1").arg(id)).toString(),
        QStringLiteral("CLIENTE SALVO"));
}

// The rules are first checked as plain functions and then through the screens that use them. The
// same nature serves all cases, so what changes the list and the verdict is the destination
// compared with the home state SP.
TEST_F(FmdMovimentacaoTest, CfopPorDestinoEDirecao)
{
    REQUIRE_TEST_DB();
    // `digitos` holds the accepted first digits, the entry's first and the exit's second: "26"
    // means that 2101 and 6101 suit the destination. `lista` is what the item editor would offer
    // and `cfopRecusado` a code that belongs to another destination.
    struct Caso
    {
        const char *uf;
        const char *digitos;
        QStringList lista;
        const char *cfopRecusado;
        const char *mensagem;
    };
    // The last case has no state at all and is treated as inside the home state, with digits "15".
    // Its refused code is 2101, so it also shows that an entry code of another state is caught and
    // not just an exit one.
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
        // The accepted codes are built from the digits, so "37" gives 3101 and 7101. Both exist in
        // the seeded table, which keeps this check and the list check on the same data.
        const QString entrada = QString(QLatin1Char(c.digitos[0])) + QStringLiteral("101");
        const QString saida = QString(QLatin1Char(c.digitos[1])) + QStringLiteral("101");
        // For the empty state the accepted codes are not tried here; its digits, its list and its
        // refusal are still checked.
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
    // The function result was checked above; here the same filter is seen through the combo. RJ is
    // outside SP and the nature owns both directions, so the two entries are 2101 and 6101, the
    // lower code first.
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    TfchMovimentacaoNFe *item = Adicionar(nota, 120);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->cbCFOP->count(), 2);
    EXPECT_EQ(item->cbCFOP->itemText(0), QStringLiteral("[2101]  COMPRA FORA"));
    // The item editor is closed before the note's, because both work on the shared datasets and
    // the item's pending insert has to end first.
    Botao(item, "BtnCancel")->click();
    Botao(nota, "BtnCancel")->click();
    Processar();
    // Salvar refuses an item whose CFOP does not suit the destination.
    const qint64 outra = Nota("S", "RJ");
    // The item goes straight into the table, past the item editor whose list would not have
    // offered 5101 for RJ. That leaves the check made by "Salvar" as the one place where it can be
    // stopped.
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, codCfop, cancelado) "
                           "VALUES (%1, 1, 120, 1, 18, '5101', 'N')")
                .arg(outra));
    nota = Abrir(outra);
    ASSERT_NE(nota, nullptr);
    // Messages from the opening are dropped, so the text compared below belongs to this save.
    presenter->shown.clear();
    Botao(nota, "BtnOk")->click();
    Processar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("CFOP inválido para operação fora do estado."));
    // The refusal keeps the editor open with the edit pending. The fixture's teardown closes it.
    EXPECT_NE(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr);
}

// Product 102 is a kit of 1.5 units of product 101 and 2 of product 104. Adding it to an exit must
// leave no line for the kit itself, so that the stock leaves from the products that really exist.
TEST_F(FmdMovimentacaoTest, KitNaSaidaViraSeusComponentes)
{
    REQUIRE_TEST_DB();
    const qint64 id = Nota("S");
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, codCfop, cancelado) "
                           "VALUES (%1, 1, 120, 1, 18, '5101', 'N')")
                .arg(id));
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    // The steps of Adicionar are written out because the expected outcome is the opposite: the
    // item editor must not be there afterwards.
    dialogos->produtos = {102};
    Botao(nota, "BtnAdd")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    // The next free item number after the stored 1 and the two components 2 and 3. A count that
    // ignored one of the components would give the next item a number already taken.
    EXPECT_EQ(IdItemAtual, 4);
    // Committed when the note closes (the header's post waits with the items).
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    // Item 1 keeps its data, and the components follow with the quantities of one kit. The kit's
    // own id 102 must not appear.
    EXPECT_EQ(
        Linhas(QStringLiteral("SELECT idItem, idProduto, qtde FROM itens WHERE idMovimentacao = %1 ORDER BY idItem")
                   .arg(id)),
        (QStringList{"1|120|1.000", "2|101|1.500", "3|104|2.000"}));
}

// The available quantity is what is in stock less what the other live items of the same note
// already take. The item being edited and cancelled items are left out, otherwise saving an
// unchanged item could be refused.
TEST_F(FmdMovimentacaoTest, EstoqueDoItemDescontaOsOutrosItensDaNota)
{
    REQUIRE_TEST_DB();
    const qint64 id = Nota("S");
    // Product 120 has 5 in stock; another item of the note takes 3, a cancelled one 4.
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, codCfop, cancelado) "
                           "VALUES (%1, 1, 120, 3, 18, '5101', 'N'), (%1, 2, 120, 4, 18, '5101', 'S')")
                .arg(id));
    // Item 3 does not exist yet, as when a new item is typed. From 5 in stock the 3 of item 1 are
    // taken and the 4 of the cancelled item 2 are not, which leaves 2.
    const RegrasEditorNota::TEstoqueItem e = RegrasEditorNota::EstoqueDoItem(*dm->ZConnection, id, 3, 120);
    EXPECT_TRUE(e.Encontrado);
    EXPECT_EQ(e.Estoque, Currency(2));
    // Asking for exactly what is left is accepted, with an empty message; 3 against 2 is the first
    // refusal. The message prints the available quantity with three decimals and a comma.
    EXPECT_EQ(RegrasEditorNota::MensagemEstoque(e.Estoque, Currency(2)), QString());
    EXPECT_EQ(RegrasEditorNota::MensagemEstoque(e.Estoque, Currency(3)),
              QStringLiteral("Só existem 2,000 unidades disponíveis."));
    // The item itself does not count against its own quantity.
    EXPECT_EQ(RegrasEditorNota::EstoqueDoItem(*dm->ZConnection, id, 1, 120).Estoque, Currency(5));
    // Until this transaction ends the stock row is held: another workstation cannot take it.
    QSqlQuery outra(Outra());
    // NOWAIT makes the statement fail at once when the row is locked. Without it the test would
    // hang until the lock wait ran out, since the same thread holds the other transaction.
    EXPECT_FALSE(
        outra.exec(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = 120 FOR UPDATE NOWAIT")));
    // Ending the transaction releases the lock that reading the stock had taken, and the very same
    // statement then succeeds. This ties the failure above to the lock and not to the statement.
    dm->ZConnection->Rollback();
    EXPECT_TRUE(
        outra.exec(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = 120 FOR UPDATE NOWAIT")))
        << outra.lastError().text().toStdString();
}

// The stock rule is seen here from the item editor's OK button, with item 1 of the note already
// taking 3 of the 5 units. It applies to exits alone: an entry of 30 brings goods in and must
// pass.
TEST_F(FmdMovimentacaoTest, ItemDeSaidaAlemDoEstoqueERecusado)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *modo;
        const char *qtde;
        bool aceito;
    };
    // With 2 units left, 2 is the largest exit accepted and 3 the smallest refused, so an error of
    // one in the comparison is caught on either side.
    const Caso casos[] = {{"S", "2", true}, {"S", "3", false}, {"E", "30", true}};
    for (const Caso &c : casos) {
        // Set before the note is opened, because the item editor takes the direction from this
        // global when it decides whether stock is checked.
        TipoMovimentoAtual = QString::fromLatin1(c.modo);
        const qint64 id = Nota(c.modo, "SP", c.modo[0] == 'S' ? 801 : 803);
        Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, codCfop, cancelado) "
                               "VALUES (%1, 1, 120, 3, 18, '5101', 'N')")
                    .arg(id));
        TfmdMovimentacaoNFe *nota = Abrir(id);
        ASSERT_NE(nota, nullptr);
        // Starting the insert and the form by hand skips the product lookup of "Adicionar". The
        // price of that is that the columns the lookup would have filled are set one by one below.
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
        ZerarImpostos(i);
        // An unchosen IPI code would stop the save before the stock check is reached, so the first
        // one is taken when the editor opened with none.
        if (item->cbCST_IPI->currentIndex() < 0) {
            item->cbCST_IPI->setCurrentIndex(0);
        }
        // Nature 803 owns no CFOP in the seeded table, so the entry's list is empty and one has to
        // be put there for the item to be complete.
        if (item->cbCFOP->count() == 0) {
            item->cbCFOP->addItem(QStringLiteral("[1101]  COMPRA"));
        }
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Botao(item, "BtnOk")->click();
        Processar();
        // Item 1 is always there, so 2 means that the new item was stored and 1 that it was
        // refused.
        const int gravados =
            Escalar(QStringLiteral("SELECT COUNT(*) FROM itens WHERE idMovimentacao = %1").arg(id)).toInt();
        if (c.aceito) {
            EXPECT_EQ(gravados, 2) << c.modo << c.qtde << presenter->lastText().toStdString();
        } else {
            EXPECT_EQ(gravados, 1) << c.modo << c.qtde;
            EXPECT_EQ(presenter->lastText(), QStringLiteral("Só existem 2,000 unidades disponíveis."));
            // After a refusal the item editor stays open for correction. It has to be cancelled
            // before the note, as its insert in the shared dataset is still pending.
            EXPECT_NE(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr);
            Botao(item, "BtnCancel")->click();
            Processar();
        }
        Botao(nota, "BtnCancel")->click();
        Processar();
    }
}

// The stored item has CFOP 5949, which is not among the codes of nature 801. If opening the note
// reapplied its nature, or the combo fell on its first entry, the item's CFOP or the header's
// nature would be rewritten without the user touching anything.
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
    // The header is in edit, so this compares the field with the value it was read with. The
    // comparison is written with a negated inequality, and it must find no pending change of
    // nature.
    EXPECT_FALSE(dm->zqMovimentacao->FieldByName(QStringLiteral("idNatOp"))->Value() !=
                 dm->zqMovimentacao->FieldByName(QStringLiteral("idNatOp"))->OldValue());
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    // The close commits the editor's work, so the database is read afterwards: a silent change
    // made during the opening would be stored by now.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT codCfop FROM itens WHERE idMovimentacao = %1").arg(id)),
              QStringList{"5949"});
    EXPECT_EQ(Escalar(QStringLiteral("SELECT idNatOp FROM movimentacao WHERE idMovimentacao = %1").arg(id)).toInt(),
              801);
}

// Fuel items normally name the tank they leave from. The test runs the same note twice, first with
// no tank table and then with one, because the save depends on whether the database keeps tanks at
// all: a notice in the first case, a refusal in the second.
TEST_F(FmdMovimentacaoTest, ItemDeCombustivelSemTanquesEGravadoComAviso)
{
    REQUIRE_TEST_DB();
    const qint64 id = Nota("S");
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, tipo, qtde, valUn, subTotal, "
                           "codCfop, cancelado) VALUES (%1, 1, 120, 'C', 10, 6, 60, '5949', 'N'), (%1, 2, 120, 'C', 5, "
                           "6, 30, '5949', 'N')")
                .arg(id));
    TJanelaPrincipalTeste principal(*janela, area);
    // Opened as the operator does: the list of exits from the menu, Editar on the note.
    auto abrir = [&]() -> TfmdMovimentacaoNFe * {
        auto *lista = principal.AbrirPeloMenu<TlstMovimentacaoNFe>("SaidanoEstoque1", dm->ZConnection);
        if (!lista) {
            return nullptr;
        }
        TDataSet *q = lista->ZQMestre();
        auto *grade = lista->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1"));
        int linha = 0;
        // The cursor and the counter advance together, so `linha` ends as the zero-based row of
        // the note. Testing Eof first keeps the field from being read past the last row.
        for (q->First(); !q->Eof() && q->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64() != id; q->Next()) {
            ++linha;
        }
        if (q->Eof()) {
            ADD_FAILURE() << "no row " << id;
            return nullptr;
        }
        // The grid and the dataset are both put on the note. The grid counts from 0 and SetRecNo
        // from 1, hence the + 1.
        grade->setCurrentIndex(grade->model()->index(linha, 0));
        q->SetRecNo(linha + 1);
        Botao(lista, "BtnEdit")->click();
        Processar();
        return MDI.FormCriado<TfmdMovimentacaoNFe>();
    };
    TfmdMovimentacaoNFe *nota = abrir();
    ASSERT_NE(nota, nullptr);
    presenter->shown.clear();
    Botao(nota, "BtnOk")->click();
    Processar();
    // The database keeps no tank list: the items are saved, and the operator is told so.
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    // All texts are gathered because the notice need not be the last message of the save. When it
    // is absent the failure prints the whole list.
    QStringList textos;
    for (const auto &m : presenter->shown) {
        textos << m.text;
    }
    EXPECT_TRUE(textos.contains(QStringLiteral("A lista de tanques não é mantida: itens de combustível 1, 2 gravados "
                                               "sem tanque.")))
        << textos.join(QLatin1Char('|')).toStdString();
    // A NULL tank would make the whole CONCAT null, so COALESCE turns it into 0. The expected
    // "1|C|0" says that the fuel item was stored and no tank was invented for it.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CONCAT(idItem, '|', tipo, '|', COALESCE(idTanque, 0)) FROM itens WHERE "
                                    "idMovimentacao = %1 ORDER BY idItem")
                         .arg(id)),
              (QStringList{"1|C|0", "2|C|0"}));

    // Where the database does keep tanks and the product has one, the tank is still asked for.
    Segunda(QStringLiteral("CREATE TABLE IF NOT EXISTS tanques (idTanque INT UNSIGNED NOT NULL PRIMARY KEY, "
                           "idProduto BIGINT UNSIGNED NOT NULL)"));
    // Product 120 now has a tank while its two stored items name none. The save stops at the first
    // of them, so the message names item 1 and says nothing of item 2.
    Segunda(QStringLiteral("INSERT INTO tanques (idTanque, idProduto) VALUES (1, 120)"));
    // The first editor has closed after its save, so the note is opened again from the menu. The
    // new attempt must notice the tank table that did not exist a moment ago.
    nota = abrir();
    ASSERT_NE(nota, nullptr);
    presenter->shown.clear();
    Botao(nota, "BtnOk")->click();
    Processar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione o Tanque do item 1"));
    EXPECT_NE(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr);
    // With a single item the sentence is in the singular. The save above covers the plural, with
    // its items joined by commas.
    EXPECT_EQ(RegrasEditorNota::AvisoSemTanque({QStringLiteral("3")}),
              QStringLiteral("A lista de tanques não é mantida: item de combustível 3 gravado sem tanque."));
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    // The table stays (the editor's connection may still hold it); without rows it keeps no tank.
    Segunda(QStringLiteral("DELETE FROM tanques"));
}

// Setting the situation to cancelled reaches beyond the header: the note's open accounts are
// cancelled with it, while a settled one is named to the user and left alone. That message is a
// notice, not a refusal, so the save must still go through.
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
    // The current register is a global, set for this test and put back to 0 at its end. The
    // account for reversals is configured next, as the cancellation may have to post against it.
    IdCaixaAtual = 1;
    SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("9.01"), true);
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    nota->cbSituacao->setEnabled(true);
    nota->cbSituacao->setCurrentIndex(2); // [C] Cancelado
    // The reason for the cancellation goes with the situation. Its text is read back below from
    // the stored row, which shows that both were saved together.
    dm->zqMovimentacao->FieldByName(QStringLiteral("motivoCancelamento"))->SetValue(QStringLiteral("DESISTENCIA"));
    presenter->shown.clear();
    Botao(nota, "BtnOk")->click();
    Processar();
    // The paid account is named and kept; the note is saved and the screen closed.
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Não foi Possível Cancelar essas Contas")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr);
    // The open account is worth 100 and the paid one 50, so the descending order puts the open one
    // first: it turns to C and the other stays P.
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

// The points exchange leaves its movement in the shared header and asks the program to show it.
// The route under test is the callback the table of screens installs: it must set the direction,
// open the list and then the editor, all without losing the row or its edit state.
TEST_F(FmdMovimentacaoTest, TrocaDePontosAbreAListaDeSaidaEANotaEmEdicao)
{
    REQUIRE_TEST_DB();
    // The menu bar and the button panel belong to the main window through their parent, while the
    // menu object below is a local of the test. That difference is why its registration has to be
    // undone at the end.
    auto *barra = new TMainMenuEx(janela.get());
    janela->setMenuBar(barra);
    auto *botoes = new TCategoryButtonsEx(janela.get());
    TMenuPrincipal m(janela.get(), barra, botoes);
    m.Conexao = dm->ZConnection;
    m.Direitos = [](const QString &) { return true; };
    m.Montar();
    RegistrarTelas(m);
    // RegistrarTelas is what fills this static callback. Calling it while empty would throw, so
    // the test ends here if the registration did not happen.
    ASSERT_TRUE(bool(TfrmTrocaPontos::AbrirNotas));
    // The direction starts as the opposite of the one asked for, so the later check for 'S' proves
    // that the callback changed it.
    TipoMovimentoAtual = QStringLiteral("E");
    const qint64 id = Nota("S");
    // The exchange's movement, alone in the shared dataset and in edit.
    TDataSet &mov = *dm->zqMovimentacao;
    // The condition narrows the shared dataset to the one movement, as the exchange leaves it.
    // Opening the list must not bring back the full set and move the cursor elsewhere.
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
    // The id and the edit state are checked after both screens are open: a refresh made by the
    // list would have put the dataset in browse or on another row.
    EXPECT_EQ(mov.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64(), id);
    EXPECT_EQ(mov.State(), TDataSetState::dsEdit);
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    // The list is closed while the local menu object still exists, since it was opened through
    // that menu's registrations.
    lista->Fechar();
    Processar();
    // The permissions screen would otherwise keep a pointer to `m`, which is destroyed when this
    // test returns. The extra catalogue entries are cleared for the same reason: they outlive the
    // test.
    TfrmPermissoes::SetMenuPrincipal(nullptr);
    TUserControl::LimparCatalogoExtras();
}

// The person field takes a number or a name. A number that matches someone of the right kind fills
// the header directly, a number that does not match opens the search, and plain text is left as
// typed. The second half takes a person through the search and saves the note.
TEST_F(FmdMovimentacaoTest, PessoaPeloNumeroDigitadoOuPeloDialogo)
{
    REQUIRE_TEST_DB();
    const qint64 id = Nota("S", "SP");
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    TDataSet &m = *dm->zqMovimentacao;
    struct Dialogo
    {
        QString titulo, filtro;
        bool fixo = false;
    };
    // This local list hides the fixture's member of the same name, which is not needed here: no
    // product is looked up in this test.
    QList<Dialogo> dialogos;
    // The hook replaces running the modal dialog: it receives the prepared search, notes how it
    // was set up and returns the dialog's result code. Rejected leaves the header as it was.
    TfmdMovimentacaoNFe::ExecutarBusca = [&](TlstAuxiliar &busca) {
        dialogos << Dialogo{busca.windowTitle(), busca.edtConsulta->text(), busca.fFixo};
        return int(QDialog::Rejected);
    };
    // 15 is a customer: taken without the dialog, with its city; "ISENTO" is a valid IE.
    nota->edtNome->setText(QStringLiteral("15"));
    Sair(nota->edtNome);
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_EQ(m.FieldByName(QStringLiteral("idPessoa"))->AsInt64(), 15);
    EXPECT_EQ(m.FieldByName(QStringLiteral("nomePessoa"))->AsString(), QStringLiteral("CLIENTE QUINZE"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("uf"))->AsString(), QStringLiteral("RJ"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("cidade"))->AsString(), QStringLiteral("RIO DE JANEIRO"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("codcidade"))->AsInt64(), 3304557);
    // The column is spelled `emial`, and the field has to be asked for under exactly that name.
    EXPECT_EQ(m.FieldByName(QStringLiteral("emial"))->AsString(), QStringLiteral("q@x.com"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("rgIe"))->AsString(), QStringLiteral("ISENTO"));
    // 17 is a supplier, 99 nobody: the customers' dialog opens with the number fixed.
    for (const char *numero : {"17", "99"}) {
        // Person 17 exists but is no customer and 99 does not exist at all. Both lead to the same
        // dialog, because a number is accepted only for the kind of person the direction calls
        // for.
        nota->edtNome->setText(QLatin1String(numero));
        Sair(nota->edtNome);
    }
    ASSERT_EQ(dialogos.size(), 2);
    EXPECT_EQ(dialogos[0].titulo, QStringLiteral("Lista auxiliar de Clientes"));
    EXPECT_EQ(dialogos[0].filtro, QStringLiteral("17"));
    EXPECT_TRUE(dialogos[1].fixo);
    EXPECT_EQ(dialogos[1].filtro, QStringLiteral("99"));
    // A name typed is no number: leaving it opens nothing.
    nota->edtNome->setText(QStringLiteral("ALGUEM"));
    Sair(nota->edtNome);
    EXPECT_EQ(dialogos.size(), 2);

    // The dialog's typed filter is a parameter (a quote finds the name) and the CNPJ keeps its letters.
    QStringList colunas;
    TfmdMovimentacaoNFe::ExecutarBusca = [&](TlstAuxiliar &busca) {
        // The quote in the name would end a text literal early if the filter were pasted into the
        // statement. Finding exactly one row below shows that it arrived as a value.
        busca.SetFiltro(QStringLiteral("O'BRIEN"), false);
        TDataSet *r = busca.zrqAuxiliar;
        for (int i = 0; i < r->FieldCount(); ++i) {
            // Hidden columns are skipped, so the list compared later is what the user sees, in its
            // order.
            if (r->Fields(i)->Visible) {
                colunas << r->Fields(i)->FieldName();
            }
        }
        EXPECT_EQ(r->RecordCount(), 1);
        // Accepting takes the row the search's dataset stands on, so the cursor is put on it
        // before Accepted is returned.
        r->First();
        return int(QDialog::Accepted);
    };
    nota->btnPessoa->click();
    Processar();
    EXPECT_EQ(colunas, (QStringList{"ID", "Tipo", "Razão Social", "Nome Fantasia", "CPF / CNPJ", "RG / IE", "UF",
                                    "Cidade", "Cod. Cidade", "Bairro", "Logradouro", "Número", "Complemento", "cep",
                                    "Telefone", "e-mail"}));
    EXPECT_EQ(m.FieldByName(QStringLiteral("cpfCnpj"))->AsString(), QStringLiteral("12ABC34501DE35"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("uf"))->AsString(), QStringLiteral("SP"));
    // Person 16 has no IE, and the field has to be emptied: the ISENTO of person 15, chosen
    // earlier in this test, must not stay on the header of another person.
    EXPECT_TRUE(m.FieldByName(QStringLiteral("rgIe"))->IsNull());
    Botao(nota, "BtnOk")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    // The stored row proves that the choice made in the dialog, id and document together, went
    // through the save.
    EXPECT_EQ(Escalar(QStringLiteral("SELECT CONCAT(idPessoa, '|', cpfCnpj) FROM movimentacao WHERE idMovimentacao = %1")
                          .arg(id))
                  .toString(),
              QStringLiteral("16|12ABC34501DE35"));
}

// An entry note gets its city, its AIDF and its carrier one after the other, and each choice has
// side effects on other columns or tabs. At the end the city abroad holds back the save until the
// import declaration is filled.
TEST_F(FmdMovimentacaoTest, CidadeAidfETransportador)
{
    REQUIRE_TEST_DB();
    TipoMovimentoAtual = QStringLiteral("E");
    const qint64 id = Nota("E", "SP", 803);
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    TDataSet &m = *dm->zqMovimentacao;
    QTabWidget *abas = nota->pgcAbas;
    EXPECT_FALSE(abas->isTabVisible(6));
    // The search picks the row whose first column holds the text.
    QString escolher;
    QStringList titulos;
    // The hook looks for `escolher` at the moment it runs, so the test changes that variable
    // between clicks and one lambda serves all searches. It filters by the text and walks to the
    // row whose first column equals it. Returning there leaves the cursor on the row to be taken.
    TfmdMovimentacaoNFe::ExecutarBusca = [&](TlstAuxiliar &busca) {
        titulos << busca.windowTitle();
        busca.SetFiltro(escolher, false);
        TDataSet *r = busca.zrqAuxiliar;
        for (r->First(); !r->Eof(); r->Next()) {
            if (r->Fields(0)->AsString() == escolher) {
                return int(QDialog::Accepted);
            }
        }
        return int(QDialog::Rejected);
    };
    escolher = QStringLiteral("EX");
    nota->btnCidade->click();
    EXPECT_EQ(m.FieldByName(QStringLiteral("cidade"))->AsString(), QStringLiteral("EXTERIOR"));
    // The city brings its code and its state, 'EX', into the header. The state is what makes page
    // 6 appear just below.
    EXPECT_EQ(m.FieldByName(QStringLiteral("codcidade"))->AsInt64(), 9999999);
    EXPECT_TRUE(abas->isTabVisible(6)); // an entry from abroad declares its import
    EXPECT_FALSE(abas->isTabVisible(7));

    // An NFC-e AIDF on a document issued by someone else: species and type, not its series.
    nota->cbDocProprio->setCurrentIndex(1); // [N] Não
    escolher = QStringLiteral("902");
    // The same AIDF is taken twice, with the document first someone else's and then the shop's
    // own. The species and the type follow the AIDF either way, but its text and series belong to
    // the shop's own documents, so in the first pass they stay out.
    nota->btnAidf->click();
    EXPECT_EQ(m.FieldByName(QStringLiteral("tpNota"))->AsString(), QStringLiteral("NFCe"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("especie"))->AsString(), QStringLiteral("NFCE"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("idAidf"))->AsInt64(), 902);
    EXPECT_TRUE(m.FieldByName(QStringLiteral("aidf"))->IsNull());
    nota->cbDocProprio->setCurrentIndex(0); // [S] Sim
    // `escolher` still holds 902, so this click picks the same row again. Now the AIDF's text and
    // its series 2 are filled as well.
    nota->btnAidf->click();
    EXPECT_EQ(m.FieldByName(QStringLiteral("aidf"))->AsString(), QStringLiteral("AIDF-NFCE"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("serie"))->AsString(), QStringLiteral("2"));
    EXPECT_EQ(nota->cbSituacao->currentText(), QStringLiteral("[M] Montando"));

    // The carrier by its number typed, with its vehicle.
    TDBEditEx *transp = nota->edtTransportador;
    transp->setText(QStringLiteral("30"));
    Sair(transp);
    EXPECT_EQ(m.FieldByName(QStringLiteral("IdTransportador"))->AsInt64(), 30);
    EXPECT_EQ(m.FieldByName(QStringLiteral("transportador"))->AsString(), QStringLiteral("TRANSPORTES TRINTA"));
    // The address is put together from street, district and number, in that order and separated by
    // spaces.
    EXPECT_EQ(m.FieldByName(QStringLiteral("enderecoTransp"))->AsString(), QStringLiteral("AV CAIS PORTO 300"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("cidadeTransp"))->AsString(), QStringLiteral("RIO DE JANEIRO"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("RNTC"))->AsString(), QStringLiteral("12345678"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("ufVeicTrans"))->AsString(), QStringLiteral("RJ"));
    // The hook ran three times in all, for the city and twice for the AIDF. The carrier's number
    // was resolved without a search, otherwise a fourth title would be here.
    EXPECT_EQ(titulos, (QStringList{"Lista auxiliar de Cidades", "Lista auxiliar de AIDFs", "Lista auxiliar de AIDFs"}));
    // The additional text and the transport reach the row through their tabs.
    nota->findChild<QPlainTextEdit *>(QStringLiteral("memInfCpl"))->setPlainText(QStringLiteral("TEXTO LIVRE"));
    // The import's declaration is asked for before the save.
    Botao(nota, "BtnOk")->click();
    Processar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informe todos os dados da declaração de importação."));
    // The refusal also brings the import page to the front, so the user lands where the data is
    // missing.
    EXPECT_EQ(abas->currentIndex(), 6);
    m.FieldByName(QStringLiteral("nDI"))->SetValue(QStringLiteral("DI-1"));
    m.FieldByName(QStringLiteral("dDI"))->SetValue(QDate::currentDate());
    m.FieldByName(QStringLiteral("xLocDesemb"))->SetValue(QStringLiteral("SANTOS"));
    // The first entry of each list will do: the check is that something is chosen, not what.
    nota->cbUFDesemb->setCurrentIndex(0);
    nota->cbViaTransp->setCurrentIndex(0);
    nota->cbIntermedio->setCurrentIndex(0);
    Botao(nota, "BtnOk")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    // The values come from four different places of the screen: carrier number, vehicle plate,
    // additional text and state. The state shows that the choice of the city survived the refused
    // save.
    EXPECT_EQ(Escalar(QStringLiteral("SELECT CONCAT(IdTransportador, '|', placaVeicTransp, '|', infCpl, '|', uf) "
                                     "FROM movimentacao WHERE idMovimentacao = %1")
                          .arg(id))
                  .toString(),
              QStringLiteral("30|ABC1D23|TEXTO LIVRE|EX"));
}

// Typing an access key on someone else's document fills the header from the key's own parts. A bad
// length or a model without an AIDF must stop with a message and leave the header untouched.
TEST_F(FmdMovimentacaoTest, ChaveDeNotaRecebida)
{
    REQUIRE_TEST_DB();
    TipoMovimentoAtual = QStringLiteral("E");
    // No NFC-e AIDF for this test (a saved note may hold the row).
    Segunda(QStringLiteral("UPDATE aidfs SET especie = 'NFVCX' WHERE especie = 'NFCE'"));
    const qint64 id = Nota("E", "SP", 803);
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    TDataSet &m = *dm->zqMovimentacao;
    // Nota() gives its header a person's name. It is cleared because the suppliers' search is
    // opened only when the key was read and there is still no name.
    m.FieldByName(QStringLiteral("nomePessoa"))->Clear();
    int dialogos = 0;
    TfmdMovimentacaoNFe::ExecutarBusca = [&](TlstAuxiliar &busca) {
        EXPECT_EQ(busca.windowTitle(), QStringLiteral("Lista auxiliar de Fornecedores"));
        ++dialogos;
        return int(QDialog::Rejected);
    };
    // The second entry says that the document was issued by someone else, and its text is checked
    // next because the rest of the test means nothing on the shop's own note.
    nota->cbDocProprio->setCurrentIndex(1);
    ASSERT_EQ(nota->cbDocProprio->currentText(), QStringLiteral("[N] Não"));
    struct Caso
    {
        QString chave;
        const char *mensagem; // empty: the key fills the header
    };
    // The order counts: the refused keys come first, while the CNPJ is still empty, so that the
    // null check after each of them is meaningful. The good key comes last and its effects are
    // checked after the loop.
    const Caso casos[] = {
        {QStringLiteral("35"), "A chave de acesso deve conter 44 caracteres."},
        {Chave("65"), "AIDF NFCe não cadastrada."},
        {Chave("55"), ""},
    };
    for (const Caso &c : casos) {
        presenter->shown.clear();
        nota->edtChaveNFe->setText(c.chave);
        Sair(nota->edtChaveNFe);
        // An empty text marks the case that should succeed. The first character is tested because
        // the pointer itself is never null here.
        if (*c.mensagem) {
            EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem));
            EXPECT_TRUE(m.FieldByName(QStringLiteral("cpfCnpj"))->IsNull());
            EXPECT_EQ(dialogos, 0);
        } else {
            EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        }
    }
    // Each value is a slice of the key: the CNPJ as it stands, the series 001 without its zeros
    // and the number 000000123 as 123. The species follows from model 55.
    EXPECT_EQ(m.FieldByName(QStringLiteral("cpfCnpj"))->AsString(), QStringLiteral("11222333000181"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("especie"))->AsString(), QStringLiteral("NFE"));
    // The first AIDF of the species: the schema's own.
    EXPECT_EQ(m.FieldByName(QStringLiteral("idAidf"))->AsInt64(),
              Escalar(QStringLiteral("SELECT MIN(idAidf) FROM aidfs WHERE especie = 'NFE'")).toLongLong());
    EXPECT_EQ(m.FieldByName(QStringLiteral("aidf"))->AsString(), QStringLiteral("NFE"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("serie"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("numNF"))->AsInt64(), 123);
    EXPECT_EQ(dialogos, 1); // no name yet: the suppliers' lookup
    // The AIDFs are shared by the suite, so the species renamed at the start is restored; other
    // tests look for the NFCE one.
    Segunda(QStringLiteral("UPDATE aidfs SET especie = 'NFCE' WHERE especie = 'NFVCX'"));
}

// The search runs over the items of the open note and moves the shared items dataset to the one
// chosen. It is how the user finds a line in a long note, so the position is the result that
// counts.
TEST_F(FmdMovimentacaoTest, BuscarPosicionaNoItem)
{
    REQUIRE_TEST_DB();
    const qint64 id = Nota("S");
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, codCfop, cancelado) "
                           "VALUES (%1, 1, 120, 1, 18, '5101', 'N'), (%1, 2, 101, 1, 50, '5101', 'N'), "
                           "(%1, 3, 104, 2, 12, '5101', 'N')")
                .arg(id));
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    int linhas = 0;
    TfmdMovimentacaoNFe::ExecutarBusca = [&](TlstAuxiliar &busca) {
        EXPECT_EQ(busca.windowTitle(), QStringLiteral("Busca"));
        // An empty filter lists everything the search can reach. Three rows mean that it is tied
        // to this note and not to the whole items table.
        busca.SetFiltro(QString(), false);
        linhas = busca.zrqAuxiliar->RecordCount();
        busca.SetFiltro(QStringLiteral("FARINHA"), false);
        // The filter leaves the flour product, which is item 3. Accepting with the cursor on it
        // should move the editor's items there.
        busca.zrqAuxiliar->First();
        return int(QDialog::Accepted);
    };
    Botao(nota, "BtnLocalizar")->click();
    Processar();
    EXPECT_EQ(linhas, 3); // this note's items only
    EXPECT_EQ(dm->zqItens->FieldByName(QStringLiteral("idItem"))->AsInteger(), 3);
}

// The item editor's reactions are followed on a single entry item: a CFOP with one tax rule, a
// CFOP with two, a typed subtotal, a discount above the subtotal, and then the checks of
// ValidarItem one at a time. The steps build on each other, so their order cannot be changed
// freely.
TEST_F(FmdMovimentacaoTest, ItemSaidaDeCamposERegraDoCfop)
{
    REQUIRE_TEST_DB();
    TipoMovimentoAtual = QStringLiteral("E");
    const qint64 id = Nota("E", "SP", 803);
    // Nature 803 has no CFOP of its own, so the two codes are lent to it for this test and given
    // back at the end. Otherwise the combo would be empty and no rule could be applied.
    Segunda(QStringLiteral("UPDATE cfops SET idNatOp = 803 WHERE codCfop IN ('1101', '5101')"));
    // The exit CFOP 5101 has one tax rule; 1101 has two, which are passed over in silence.
    Segunda(QStringLiteral("INSERT INTO impostos (codCfop, operacao, cstICMS, pRedICMS, pICMS, pAgrICMSST, "
                           "pRedICMSST, pICMSST, cstPIS, pPIS, cstCOFINS, pCOFINS, cstIPI, pIPI) VALUES "
                           "('5101', 'S', '500', 0, 7, 0, 0, 0, '49', 0.65, '49', 3, '03', 2), "
                           "('1101', 'E', '101', 0, 1, 0, 0, 0, '50', 1, '50', 1, '00', 1), "
                           "('1101', 'E', '102', 0, 2, 0, 0, 0, '50', 1, '50', 1, '00', 1)"));
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    TfchMovimentacaoNFe *item = Adicionar(nota, 120);
    ASSERT_NE(item, nullptr);
    TDataSet &i = *dm->zqItens;
    ASSERT_EQ(i.FieldByName(QStringLiteral("idProduto"))->AsInt64(), 120);
    // The list stands on 1101 (two rules): the product's codes stay, no message.
    presenter->shown.clear();
    EXPECT_EQ(item->cbCFOP->currentText(), QStringLiteral("[1101]  COMPRA"));
    // The code the product brought is kept, to show further down that 500 came from the rule and
    // was not there before.
    const QString icmsProduto = i.FieldByName(QStringLiteral("cstICMS"))->AsString();
    // 5101 has exactly one rule, so its codes and rates are taken over: 500 for the ICMS, 0.65 for
    // the PIS, 03 for the IPI. No question is asked, as there is nothing to choose between.
    item->cbCFOP->setCurrentIndex(item->cbCFOP->findText(QStringLiteral("[5101]  VENDA PRODUCAO")));
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_NE(icmsProduto, QStringLiteral("500"));
    EXPECT_EQ(i.FieldByName(QStringLiteral("cstICMS"))->AsString(), QStringLiteral("500"));
    // CSOSN 500 on the company's own entry leaves the ICMS rate read-only: the rule's 7 becomes 0.
    EXPECT_TRUE(item->findChild<TDBEditEx *>(QStringLiteral("dbepICMS"))->isReadOnly());
    EXPECT_EQ(i.FieldByName(QStringLiteral("pICMS"))->AsCurrency(), Currency());
    EXPECT_EQ(i.FieldByName(QStringLiteral("pPIS"))->AsCurrency(), Currency::fromSql(QStringLiteral("0.65")));
    EXPECT_EQ(i.FieldByName(QStringLiteral("cstIPI"))->AsString(), QStringLiteral("03"));
    // The columns and the combos have to agree, because the save takes the codes from the screen.
    // The code is followed by a description, hence the comparison of the leading part.
    EXPECT_EQ(item->cbCST_ICMS->currentText().left(5), QStringLiteral("[500]"));
    EXPECT_EQ(item->cbCST_IPI->currentText().left(4), QStringLiteral("[03]"));
    // Going back to the code with two rules changes nothing: the 500 from the rule before stays,
    // and there is no message either.
    item->cbCFOP->setCurrentIndex(item->cbCFOP->findText(QStringLiteral("[1101]  COMPRA")));
    EXPECT_EQ(i.FieldByName(QStringLiteral("cstICMS"))->AsString(), QStringLiteral("500"));
    EXPECT_TRUE(presenter->shown.isEmpty());

    // On the entry list a typed subtotal of 10.00 for 4 gives a unit value of 2.5.
    i.FieldByName(QStringLiteral("qtde"))->SetValue(4);
    // The text is typed as the user would, with a decimal comma, and leaving the field divides it
    // by the quantity: 10.00 / 4 = 2.5.
    item->DBEdit5->setText(QStringLiteral("10,00"));
    Sair(item->DBEdit5);
    EXPECT_EQ(i.FieldByName(QStringLiteral("valUn"))->AsCurrency(), Currency::fromSql(QStringLiteral("2.5")));
    // A discount above the subtotal is refused and keeps the focus.
    item->DBEdit6->setText(QStringLiteral("10,01"));
    // One cent above the subtotal of 10.00 is enough for the refusal. The discount is set back to
    // 0 right after, so that the later checks do not stop on it.
    Sair(item->DBEdit6);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O desconto NÃO pode ser maior que o subtoal."));
    item->DBEdit6->setText(QStringLiteral("0"));
    Sair(item->DBEdit6);

    // An editable tax field left empty names its hint; a zero ICMS base is asked about once the
    // code makes it editable.
    item->cbCST_ICMS->setCurrentIndex(item->cbCST_ICMS->findText(QStringLiteral("[900]"), Qt::MatchStartsWith));
    // Code 900 opens the ICMS fields that 500 had closed, and the captions take the suffix of the
    // simplified regime. An open base is what makes the zero base question possible in the next
    // step.
    EXPECT_FALSE(item->findChild<TDBEditEx *>(QStringLiteral("dbebcICMS"))->isReadOnly());
    EXPECT_EQ(Legenda(item, "dbepICMS"), QStringLiteral("% ICMS SN"));
    EXPECT_EQ(Legenda(item, "dbevICMS"), QStringLiteral("Valor ICMS SN"));
    // Two problems are set up at once to show the order of the checks. The zero base is asked
    // about first: No ends the validation there, Yes lets it go on to the missing PIS rate.
    i.FieldByName(QStringLiteral("pPIS"))->Clear();
    i.FieldByName(QStringLiteral("bcICMS"))->SetValue(0);
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    EXPECT_FALSE(item->ValidarItem());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Você tem certeza que a base de Cálculo deve ser zerada."));
    presenter->answers = {MsgResult::Yes};
    EXPECT_FALSE(item->ValidarItem());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informe o(a) Percentual do PIS"));
    // Both problems are removed, so that the gas cases below are stopped by their own rules.
    i.FieldByName(QStringLiteral("pPIS"))->SetValue(1);
    i.FieldByName(QStringLiteral("bcICMS"))->SetValue(40);
    // A gas item of ANP 210203001 needs its net weight and percentages summing to 100.
    struct Caso
    {
        const char *peso, *glp, *gnn, *gni;
        const char *mensagem;
    };
    // The first case fails on the weight although its percentages add up to 100. In the second 60
    // + 30 + 9.99 gives 99.99, one hundredth short, which is refused: the sum has to be exact. The
    // third passes both rules.
    const Caso casos[] = {
        {"0", "60", "30", "10", "Informe o peso liquido unitário no cadastro de produtos"},
        {"1", "60", "30", "9.99", "A soma dos campos %GLP + %GNn + %GNi deve ser igual a 100"},
        {"1", "60", "30", "10", ""},
    };
    i.FieldByName(QStringLiteral("tipo"))->SetValue(QStringLiteral("G"));
    i.FieldByName(QStringLiteral("comb_cProdANP"))->SetValue(QStringLiteral("210203001"));
    for (const Caso &c : casos) {
        i.FieldByName(QStringLiteral("pesoLiquido"))->SetValue(QString::fromLatin1(c.peso));
        i.FieldByName(QStringLiteral("comb_pGLP"))->SetValue(QString::fromLatin1(c.glp));
        i.FieldByName(QStringLiteral("comb_pGNn"))->SetValue(QString::fromLatin1(c.gnn));
        i.FieldByName(QStringLiteral("comb_pGNi"))->SetValue(QString::fromLatin1(c.gni));
        presenter->shown.clear();
        // An empty message stands for acceptance, so the expected result is the negation of its
        // first character. On acceptance no message at all may have been shown.
        EXPECT_EQ(item->ValidarItem(), !*c.mensagem) << c.gni;
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem)) << c.gni;
    }
    // The item is cancelled first and the note after it. The tax rules and the CFOPs' nature are
    // then put back, since they are shared with the tests that follow.
    Botao(item, "BtnCancel")->click();
    Processar();
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    Segunda(QStringLiteral("DELETE FROM impostos WHERE codCfop IN ('5101', '1101')"));
    Segunda(QStringLiteral("UPDATE cfops SET idNatOp = 801 WHERE codCfop IN ('1101', '5101')"));
}

// An entry booked as effective carries its prices to the product, provided the nature alters
// products and the two settings allow it. One item is a normal purchase and the other has a value
// but no quantity, which gives no price per unit to carry.
TEST_F(FmdMovimentacaoTest, EntradaEfetivaAtualizaOsPrecos)
{
    REQUIRE_TEST_DB();
    TipoMovimentoAtual = QStringLiteral("E");
    // The two settings are stored in the database, so they would outlive the test. They are
    // switched off again in its last lines.
    SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_RecalcPrecoVenda, true, true);
    SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_AlterarPrecoCompra, true, true);
    const qint64 id = Nota("E", "SP", 804);
    // 1.85 of discount on 25.00 is 7.4 %: a whole 7.
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, valDesconto, "
                           "codCfop, pPIS, pCOFINS, pICMS, pIPI, cancelado) VALUES "
                           "(%1, 1, 125, 10, 2.5, 25, 1.85, '1101', 1, 2, 12, 0, 'N')")
                .arg(id));
    // A complement's line (value without quantity) gives its product no unit price.
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, codCfop, "
                           "cancelado) VALUES (%1, 2, 120, 0, 0, 6.4, '1101', 'N')")
                .arg(id));
    // Taken before the note is saved, to be compared afterwards: product 120 must come out exactly
    // as it went in, both in cost and in sale price.
    const QStringList antes = Linhas(QStringLiteral("SELECT valCompra, valVenda FROM produtos WHERE idProduto = 120"));
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    // Nota() creates notes still being assembled. The prices are changed when the entry becomes
    // effective, so the situation is moved on before "Salvar".
    nota->cbSituacao->setCurrentIndex(1); // [E] Normal
    Botao(nota, "BtnOk")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    // The expected sale price is worked out by the same calculator, with the inputs the save
    // should have used: cost 2.5, discount 7 and purchase taxes 15, the sum of 1 for PIS, 2 for
    // COFINS, 12 for ICMS and 0 for IPI. The test thus pins the inputs and not the formula.
    TCalculaPrecoVenda esperado;
    esperado.SetPrecoCompra(Currency::fromSql(QStringLiteral("2.5")));
    esperado.SetDescontoPer(Currency(7));
    esperado.SetImpCompraPer(Currency(15));
    esperado.CalculoEspecial();
    // The comparison with CURDATE() gives 1 when the product was marked as updated today. The
    // other columns show the whole 7 of discount and the 15 of taxes as stored.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT valCompra, pDescontoComp, pImpCompra, valVenda, dtAtualizacao = CURDATE() "
                                    "FROM produtos WHERE idProduto = 125")),
              QStringList{QStringLiteral("2.500|7.00|15.00|%1|1").arg(esperado.PrecoVenda().toFixed(3, QLatin1Char('.')))});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT valCompra, valVenda FROM produtos WHERE idProduto = 120")), antes);
    SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_RecalcPrecoVenda, false, true);
    SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_AlterarPrecoCompra, false, true);
}

// A stored vehicle item has to come back to the screen with its choices and be saved again without
// losing them. The two awkward ones are a type kept as a number but listed with two digits, and an
// operation kept as NULL but listed under a letter.
TEST_F(FmdMovimentacaoTest, VeiculoEImportacaoNoItemEditado)
{
    REQUIRE_TEST_DB();
    TipoMovimentoAtual = QStringLiteral("E");
    const qint64 id = Nota("E", "EX", 801);
    // A vehicle bought abroad: its type stored as a number, "Sem informações" as no value.
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, tipo, qtde, valUn, subTotal, "
                           "codCfop, orig, cstICMS, cstIPI, cstPIS, cstCOFINS, bcICMS, pRedICMS, pICMS, vICMS, "
                           "bcICMSST, pICMSST, vICMSST, bcIPI, pIPI, vIPI, bcPIS, pPIS, vPIS, bcCOFINS, pCOFINS, "
                           "vCOFINS, veic_tpVeiculo, veic_tpOperacao, cancelado) VALUES "
                           "(%1, 1, 120, 'V', 1, 18, 18, '3101', '1', '102', '49', '50', '50', 18, 0, 0, 0, 0, 0, 0, "
                           "0, 0, 0, 0, 0, 0, 0, 0, 0, 6, NULL, 'N')")
                .arg(id));
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    ASSERT_EQ(dm->zqItens->RecordCount(), 1);
    Botao(nota, "BtnEdit")->click();
    Processar();
    TfchMovimentacaoNFe *item = MDI.FormCriado<TfchMovimentacaoNFe>();
    ASSERT_NE(item, nullptr);
    // Page 0 holds the vehicle's data and shows for an item of type 'V'; the pages for the other
    // special kinds stay hidden.
    EXPECT_TRUE(item->pgcPaginas->isTabVisible(0));
    EXPECT_FALSE(item->pgcPaginas->isTabVisible(1));
    EXPECT_FALSE(item->pgcPaginas->isTabVisible(2));
    // The number 6 has to find "[06]" and the NULL has to find "[N]". A plain text search for the
    // stored value would leave both combos empty, and the next save would then lose or refuse
    // them.
    EXPECT_EQ(item->cbTpVeiculo->currentText(), QStringLiteral("[06] Automóvel"));
    EXPECT_EQ(item->cbTpOperacao->currentText(), QStringLiteral("[N] Sem informações"));
    EXPECT_EQ(item->cbEspecieVeiculo->currentText(), QStringLiteral("[1] Passageiro"));
    // isHidden is asked instead of isVisible, because a widget on a page that is not in front is
    // not visible even when it is meant to be shown. The field belongs to the import, which a note
    // from abroad needs.
    EXPECT_FALSE(item->findChild<QWidget *>(QStringLiteral("dbenAdicao"))->isHidden());
    item->cbTpVeiculo->setCurrentIndex(item->cbTpVeiculo->findText(QStringLiteral("[14] Caminhão")));
    presenter->shown.clear();
    Botao(item, "BtnOk")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    // The changed type is stored as 14, the operation goes back to NULL and not to the letter N,
    // and the vehicle's species, which the stored item lacked, keeps the first choice the screen
    // showed.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT veic_tpVeiculo, veic_tpOperacao, veic_especieVeiculo FROM itens WHERE "
                                    "idMovimentacao = %1")
                         .arg(id)),
              QStringList{"14|NULL|1"});
}

// The unit price of a stored item follows its quantity when the selling mode works with tiers.
// Each case starts from the same stored item of 2 units at 45, since the change is cancelled at
// the end of the round.
TEST_F(FmdMovimentacaoTest, ItemEditadoComFaixasDeAtacarejoSegueAQuantidade)
{
    REQUIRE_TEST_DB();
    // Product 101 costs 45 from 0 units and 40 from 10 in its price table.
    const qint64 id = Nota("S");
    // The item names its stock and has its tax codes, so the editor opens on complete data and
    // what remains to be seen is the price.
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, tipo, qtde, valUn, subTotal, "
                           "codCfop, orig, cstICMS, cstIPI, cstPIS, cstCOFINS, idEstoque, cancelado) VALUES "
                           "(%1, 1, 101, 'P', 2, 45, 90, '5101', '0', '102', '99', '01', '01', 1, 'N')")
                .arg(id));
    struct Caso
    {
        const char *modo;
        const char *qtde;
        const char *valUn;
    };
    // Without the tiers the item keeps the price it was given, whatever the quantity.
    const Caso casos[] = {{"2", "10", "40"}, {"2", "3", "45"}, {"2", "12", "40"}, {"0", "10", "45"}};
    for (const Caso &caso : casos) {
        // The mode is set before the editor opens, so that the new screens work under it.
        SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_ModoVenda, QString::fromLatin1(caso.modo), true);
        TfmdMovimentacaoNFe *nota = Abrir(id);
        ASSERT_NE(nota, nullptr);
        ASSERT_EQ(dm->zqItens->RecordCount(), 1);
        Botao(nota, "BtnEdit")->click();
        Processar();
        TfchMovimentacaoNFe *item = MDI.FormCriado<TfchMovimentacaoNFe>();
        ASSERT_NE(item, nullptr);
        TDataSet &i = *dm->zqItens;
        i.FieldByName(QStringLiteral("qtde"))->SetValue(QString::fromLatin1(caso.qtde));
        // Setting the column does not go through the field's handler. Leaving the quantity field
        // is what looks up the tier and writes the unit value.
        Sair(item->dbEdtQtde);
        EXPECT_EQ(i.FieldByName(QStringLiteral("valUn"))->AsCurrency(), Currency::fromSql(QLatin1String(caso.valUn)))
            << caso.modo << " " << caso.qtde;
        Botao(item, "BtnCancel")->click();
        Processar();
        presenter->answers = {MsgResult::Yes};
        Botao(nota, "BtnCancel")->click();
        Processar();
    }
    // The mode is a stored setting, so it is returned to 0 for the tests that follow.
    SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_ModoVenda, QStringLiteral("0"), true);
}

// On an entry the serial numbers are typed into a grid that grows by itself, and they must match
// the quantity and be new. The refusals come first, so that the test can also see that a refused
// save records none of the numbers typed so far.
TEST_F(FmdMovimentacaoTest, NumerosDeSerieDoItemDeEntrada)
{
    REQUIRE_TEST_DB();
    TipoMovimentoAtual = QStringLiteral("E");
    // Nature 801 is used although this is an entry, because it owns the entry code 1101 the item
    // carries.
    const qint64 id = Nota("E", "SP", 801);
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, codCfop, "
                           "orig, cstICMS, cstIPI, cstPIS, cstCOFINS, cancelado) VALUES "
                           "(%1, 1, 120, 3, 10, 30, '1101', '0', '102', '49', '50', '50', 'N')")
                .arg(id));
    // One number already there: the page shows with it.
    Segunda(QStringLiteral("INSERT INTO num_series (idProduto, numSerie, idMovimentacaoEntrada) VALUES (120, 'S1', %1), "
                           "(120, 'OUTRA', %2)")
                .arg(id)
                .arg(id + 1000));
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    Botao(nota, "BtnEdit")->click();
    Processar();
    TfchMovimentacaoNFe *item = MDI.FormCriado<TfchMovimentacaoNFe>();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->pgcPaginas->isTabVisible(4));
    QTableWidget *grade = item->findChild<QTableWidget *>(QStringLiteral("DBGridEx1"));
    ASSERT_NE(grade, nullptr);
    ASSERT_EQ(grade->rowCount(), 2); // S1 and the empty row for the next number
    // Typing in the empty last row makes the grid add another one below it. The row for the next
    // number is thus there after each entry, and the empty one does not count as a number.
    grade->item(1, 0)->setText(QStringLiteral("S2"));
    ASSERT_EQ(grade->rowCount(), 3);
    // The same save is tried three times on one open editor. Messages are cleared first, so that
    // the text checked belongs to the current attempt, and one Yes is prepared for a question on
    // the way.
    const auto salvar = [&] {
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        Botao(item, "BtnOk")->click();
        Processar();
    };
    // S1 and S2 are two numbers for a quantity of 3, so the save stops on the difference.
    salvar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("A quantidade de núremos de série diverge da quantidade do produto."));
    ASSERT_NE(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr);
    // A number another note brought in: refused, nothing recorded.
    grade->item(2, 0)->setText(QStringLiteral("OUTRA"));
    salvar();
    EXPECT_EQ(presenter->lastText(),
              QStringLiteral("O número de série OUTRA já foi adicionado na nota ID %1").arg(id + 1000));
    // The count is still 1, the S1 put there at the start. S2 was valid but must not be stored
    // while another number of the same item is refused.
    EXPECT_EQ(Escalar(QStringLiteral("SELECT COUNT(*) FROM num_series WHERE idMovimentacaoEntrada = %1").arg(id)).toInt(),
              1);
    // Replacing the refused number completes the three, and the same editor can now be saved
    // without being reopened.
    grade->item(2, 0)->setText(QStringLiteral("S3"));
    salvar();
    EXPECT_EQ(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT numSerie FROM num_series WHERE idMovimentacaoEntrada = %1 ORDER BY numSerie")
                         .arg(id)),
              (QStringList{"S1", "S2", "S3"}));
    // The numbers are also written at the end of the note's additional text, in parentheses and
    // separated by commas, so that they go out with the document.
    EXPECT_TRUE(dm->zqMovimentacao->FieldByName(QStringLiteral("infCpl"))->AsString().endsWith(
        QStringLiteral(" (S1, S2, S3)")))
        << dm->zqMovimentacao->FieldByName(QStringLiteral("infCpl"))->AsString().toStdString();
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    // Both numbers of this note and the one of the other note belong to product 120, so this
    // single condition removes them all. Left behind, they would show the serial page for that
    // product in later tests.
    Segunda(QStringLiteral("DELETE FROM num_series WHERE idProduto = 120"));
}

// A received NF-e from supplier 17 that passes every check: own transport with its volumes, the
// key matching its CNPJ, series and number. The header in edit on the opened editor.
TfmdMovimentacaoNFe *FmdMovimentacaoTest_NotaRecebida(TfmdMovimentacaoNFe *nota, TDataSet &m, const QString &chave)
{
    // The choices made in combos come first and the plain columns after them. A case of the
    // validation table then changes one thing on top of this, so whatever is set here has to pass
    // on its own.
    nota->cbNatOp->setCurrentIndex(nota->cbNatOp->findText(QStringLiteral("[803]  COMPRA NOTA")));
    nota->cbDocProprio->setCurrentIndex(1); // [N] Não
    nota->cbFinalidade->setCurrentIndex(0);
    nota->cbFrete->setCurrentIndex(3); // own transport: volumes, no carrier
    // CNPJ, series and number repeat what Chave("55") puts in the key, and the species matches its
    // model: the validation compares the four with the key. The volumes and both weights are
    // filled because own transport asks for them, with the net weight below the gross.
    const std::initializer_list<std::pair<const char *, QVariant>> valores{
        {"especie", "NFe"}, {"idAidf", 901}, {"aidf", "NFE"}, {"serie", "1"}, {"numNF", 123}, {"chaveNFe", chave},
        {"idPessoa", 17}, {"cpfCnpj", "11222333000181"}, {"rgIe", ""}, {"uf", "SP"}, {"codcidade", 3550308},
        {"cep", "01001-000"}, {"bairro", "CENTRO"}, {"logradouro", "RUA C"}, {"numero", "1"},
        {"emial", "a@b.com"}, {"qtdeVolumes", 1}, {"especieVolumes", "CX"}, {"marcaVolumes", "M"},
        {"numeracaoVolumes", "1"}, {"pesoB", 2}, {"pesoL", 1}, {"cpfCnpjTransp", "11222333000181"}};
    for (const auto &[coluna, valor] : valores) {
        m.FieldByName(QLatin1String(coluna))->SetValue(valor);
    }
    return nota;
}

// Each case takes a note that passes and spoils one thing. "Salvar" must then show exactly one
// message, with the expected text and kind, put the focus on the field concerned and bring its tab
// to the front. That a single message appears is what proves that the checks stop at the first
// failure.
TEST_F(FmdMovimentacaoTest, ValidacaoParaNaPrimeiraFalhaComSeuCampo)
{
    REQUIRE_TEST_DB();
    TipoMovimentoAtual = QStringLiteral("E");
    const QString chave = Chave("55");
    const QDate hoje = QDate::currentDate();
    // The oldest date accepted is the first of January of the year in which the day twelve months
    // ago falls. Whatever today is, that is the start of last year, so the limit is between one
    // and two years back.
    const QDate limite(hoje.addMonths(-12).year(), 1, 1);
    const QString txtLimite = limite.toString(QStringLiteral("dd/MM/yyyy"));
    using Mudar = std::function<void(TfmdMovimentacaoNFe *, TDataSet &)>;
    // The change is packed in a function that runs later, once the case's editor exists. Column
    // and value are captured by value, since they must outlive this call.
    const auto campo = [](const char *coluna, QVariant valor) -> Mudar {
        return [coluna, valor](TfmdMovimentacaoNFe *, TDataSet &m) { m.FieldByName(QLatin1String(coluna))->SetValue(valor); };
    };
    // A pointer to member names the combo without an editor, which does not exist yet when the
    // table is built and is a different one in each round. Position -1 means that nothing is
    // chosen.
    const auto combo = [](QComboBox *TfmdMovimentacaoNFe::*cb, int pos) -> Mudar {
        return [cb, pos](TfmdMovimentacaoNFe *n, TDataSet &) { (n->*cb)->setCurrentIndex(pos); };
    };
    // `tipo` is the exact flag value the message is shown with, so an error shown as information
    // would be noticed. `aba` is the tab expected in front afterwards; -1 stands for no change,
    // which the loop reads as tab 0.
    struct Caso
    {
        const char *nome;
        Mudar mudar;
        QString mensagem;
        int tipo;
        const char *foco; // nullptr: the focus is not moved
        int aba = -1;
    };
    // The carrier and the volumes are asked of the shop's own notes only: a third party's note
    // comes as its issuer made it.
    const auto propria = [](Mudar mudar) -> Mudar {
        // The combo and the column are both set to own document before the case's change is
        // applied, so the checks see the same answer wherever they read it.
        return [mudar](TfmdMovimentacaoNFe *n, TDataSet &m) {
            n->cbDocProprio->setCurrentIndex(n->cbDocProprio->findText(QStringLiteral("[S]"), Qt::MatchStartsWith));
            m.FieldByName(QStringLiteral("docProprio"))->SetValue(QStringLiteral("S"));
            mudar(n, m);
        };
    };
    const int info = MsgFlags::Information;
    const std::vector<Caso> casos{
        {"IE da empresa", [](TfmdMovimentacaoNFe *, TDataSet &) { Empresa.IE = QStringLiteral("123"); },
         "IE do emitente Inválida.", MsgFlags::Error, nullptr},
        {"natureza", combo(&TfmdMovimentacaoNFe::cbNatOp, -1), "Selecione uma Natureza de Operação.", info, "cbNatOp"},
        {"doc. proprio", combo(&TfmdMovimentacaoNFe::cbDocProprio, -1), "Informe se é um documento próprio ou não.",
         info, "cbDocProprio"},
        {"aidf", campo("idAidf", QVariant()), "Selecione a AIDF.", info, "btnAidf"},
        {"serie", campo("serie", ""), "Informe a série.", info, "edtSerie"},
        {"finalidade", combo(&TfmdMovimentacaoNFe::cbFinalidade, -1), "Informe a finalidade da nota.", info,
         "cbFinalidade"},
        {"chave vazia", campo("chaveNFe", ""), "Informa a chave da NFe.", info, "edtChaveNFe"},
        {"chave de 43", campo("chaveNFe", chave.left(43)), "A chave da NFe deve possuir exatamente 44 caracteres..",
         info, "edtChaveNFe"},
        {"chave repetida",
         [this, chave](TfmdMovimentacaoNFe *, TDataSet &) {
             // Another movement already carries the key. It is an exit while the note under test
             // is an entry, which shows that the key has to be unique over both directions.
             Segunda(QStringLiteral("INSERT INTO movimentacao (dtMovimentacao, dtEmissao, modoMov, stMov, tpNota, "
                                    "chaveNFe) VALUES (CURDATE(), CURDATE(), 'S', 'E', "
                                    "'NFe', '%1')")
                         .arg(chave));
         },
         "A chave da NFe esta repetida.", info, "edtChaveNFe"},
        {"frete", combo(&TfmdMovimentacaoNFe::cbFrete, -1), "Selecione a modalidade do frete.", info, "cbFrete"},
        {"pessoa", campo("idPessoa", QVariant()), "Selecione Remetente/Destinatario.", info, "btnPessoa"},
        {"IE da pessoa", campo("rgIe", "123"), "IE do Remetente/Destinatario Inválida.", MsgFlags::Error, nullptr},
        {"CPF/CNPJ", campo("cpfCnpj", "123"), "CPF/CNPJ do Remetente/Destinatario Inválido.", MsgFlags::Error, nullptr},
        {"cep vazio", campo("cep", ""), "Informe o CEP Remetente/Destinatario.", info, "edtCep"},
        {"bairro", campo("bairro", ""), "Informe o bairro.", info, "edtBairro"},
        {"logradouro", campo("logradouro", ""), "Informe o logradouro.", info, "edtEndereco"},
        {"numero vazio", campo("numero", ""), "Informe o número.", info, "edtNumero"},
        {"numero S/N", campo("numero", "S/N"), "O campo número NÃO deve conter letras.", info, "edtNumero"},
        {"email", campo("emial", "a@"), "Email inválido.", info, "edtEmail"},
        {"cep invalido", campo("cep", "123"), "CEP inválido.", info, "edtCep"},
        {"transportador", propria([](TfmdMovimentacaoNFe *n, TDataSet &m) {
             // The note is moved from own transport to the first freight kind, and with it the
             // carrier's document becomes required. It is emptied in the same step.
             n->cbFrete->setCurrentIndex(0);
             m.FieldByName(QStringLiteral("cpfCnpjTransp"))->SetValue(QString());
         }),
         "Informe o CPF/CNPJ do transportador.", info, "edtCpfCnpjTransp", 2},
        // A person abroad needs no document or address, but the carrier of a contracted freight.
        {"exterior", propria([](TfmdMovimentacaoNFe *n, TDataSet &m) {
             // The address and the documents are emptied to show that they are not asked for
             // abroad. The carrier's document is emptied as well, and that is the one the message
             // must name.
             for (const char *c : {"cpfCnpj", "rgIe", "cep", "bairro", "logradouro", "numero", "cpfCnpjTransp"}) {
                 m.FieldByName(QLatin1String(c))->SetValue(QString());
             }
             m.FieldByName(QStringLiteral("codcidade"))->SetValue(9999999);
             n->cbFrete->setCurrentIndex(1);
         }),
         "Informe o CPF/CNPJ do transportador.", info, "edtCpfCnpjTransp", 2},
        {"volumes", propria(campo("qtdeVolumes", QVariant())), "Informe a quantidade de volumes.", info,
         "edtQtdeVolumes", 2},
        {"numeracao", propria(campo("numeracaoVolumes", "")), "Informe a numeração do(s) volume(s).", info,
         "edtNumeracaoVolumes", 2},
        {"peso liquido", propria(campo("pesoL", QVariant())), "Informe peso liquido.", info, "edtPesoL", 2},
        // Freight on the items of a note without freight: the bases leave it out, the total would
        // charge it.
        {"frete sem modalidade", propria([](TfmdMovimentacaoNFe *n, TDataSet &m) {
             // The total would include the 4.50 while the freight combo says there is none. The
             // message states the amount, so the user can find it among the items.
             n->cbFrete->setCurrentIndex(5);
             m.FieldByName(QStringLiteral("valFrete"))->SetValue(4.5);
         }),
         QStringLiteral("A nota está marcada \"[9] Sem frete\", mas os itens têm R$ 4,50 de frete. Escolha a "
                        "modalidade do frete ou retire o frete dos itens."),
         info, "cbFrete", 2},
        {"numero da NF", campo("numNF", QVariant()), "Informe o número da NF.", info, "edtNumNF"},
        {"numero repetido",
         [this](TfmdMovimentacaoNFe *, TDataSet &) {
             // The other entry agrees in person, species, series, AIDF and number, the combination
             // the check compares. It is removed with the note at the end of the round, otherwise
             // later cases would stop on it.
             Segunda(
                 QStringLiteral("INSERT INTO movimentacao (dtMovimentacao, dtEmissao, modoMov, stMov, tpNota, "
                                "idPessoa, especie, serie, aidf, "
                                "numNF) VALUES (CURDATE(), CURDATE(), 'E', 'E', 'NFe', 17, 'NFe', '1', 'NFE', 123)"));
         },
         "O número da nota fiscal está repetido.", info, "edtNumNF"},
        {"CNPJ da chave", campo("cpfCnpj", "12ABC34501DE35"), "O CNPJ do Remetente não confere com a Chave da NFe.",
         info, "btnPessoa"},
        {"especie da chave", campo("especie", "NF1"), "A espécie não confere com a Chave da NFe.", info, "edtNumNF"},
        {"serie da chave", campo("serie", "2"), "A série não confere com a Chave da NFe", info, "edtNumNF"},
        {"numero da chave", campo("numNF", 124), "O número da nota fiscal não confere com a Chave da NFe", info,
         "edtNumNF"},
        {"CEP da empresa", [](TfmdMovimentacaoNFe *, TDataSet &) { Empresa.CEP.clear(); }, "Informe o CEP da Empresa.",
         info, nullptr},
        {"emissao futura", campo("dtEmissao", hoje.addDays(1)), "A data de emissão não pode ser superior a data atual.",
         info, "edtDtEmissao"},
        {"emissao antiga", campo("dtEmissao", limite.addDays(-1)),
         QStringLiteral("A data de emissão não pode ser inferior a ") + txtLimite, info, "edtDtEmissao"},
        {"emissao de tres meses",
         [this, hoje](TfmdMovimentacaoNFe *, TDataSet &m) {
             // An old date is not refused but questioned, and the No prepared here turns the
             // question into a stop. The expected text counts the days from today, as three months
             // are not a fixed number of days.
             m.FieldByName(QStringLiteral("dtEmissao"))->SetValue(hoje.addMonths(-3));
             presenter->answers = {MsgResult::No};
         },
         QStringLiteral("A data de emissão é %1 Dia(s) inferior a data atual.Deseja continuar?")
             .arg(hoje.addMonths(-3).daysTo(hoje)),
         MsgFlags::Question, "edtDtEmissao"},
        {"entrada futura", campo("dtMovimentacao", hoje.addDays(1)),
         "A Dt. Entrada não pode ser superior a data atual.", info, "edtDtMovimentacao"},
        {"entrada antiga", campo("dtMovimentacao", limite.addDays(-1)),
         QStringLiteral("A Dt. Entrada não pode ser inferior a ") + txtLimite, info, "edtDtMovimentacao"},
        {"entrada antes da emissao", campo("dtMovimentacao", hoje.addDays(-1)),
         "A data da emissão não pode ser superior a data de movimentação", info, "edtDtEmissao"},
        {"complementar", combo(&TfmdMovimentacaoNFe::cbFinalidade, 1), "NFe complementar sem nota referenciada.", info,
         "btnAddRef", 5},
        {"devolucao", combo(&TfmdMovimentacaoNFe::cbFinalidade, 3), "NFe de devolução sem nota referenciada.", info,
         "btnAddRef", 5},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Two cases change the company itself, which is global and would spoil the rounds after
        // them.
        Empresa.IE.clear();
        Empresa.CEP = QStringLiteral("01001000");
        TfmdMovimentacaoNFe *nota = Abrir(Nota("E", "SP", 803));
        ASSERT_NE(nota, nullptr);
        TDataSet &m = *dm->zqMovimentacao;
        FmdMovimentacaoTest_NotaRecebida(nota, m, chave);
        // The starting point is fixed at tab 0 with the focus on the OK button. A case that
        // expects the focus not to move can then be recognised by finding it still there.
        nota->pgcAbas->setCurrentIndex(0);
        Botao(nota, "BtnOk")->setFocus();
        c.mudar(nota, m);
        presenter->shown.clear();
        Botao(nota, "BtnOk")->click();
        Processar();
        // The comparison is with the same pointer, so a note that was saved and closed ends the
        // test here and is not taken for a refusal.
        ASSERT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nota) << "the note was saved";
        ASSERT_FALSE(presenter->shown.isEmpty());
        EXPECT_EQ(presenter->shown.last().text, c.mensagem);
        EXPECT_EQ(presenter->shown.last().flags, c.tipo);
        // More than one message would mean that the validation went on after its first failure.
        // The first text is printed because it is the unexpected one.
        EXPECT_EQ(presenter->shown.size(), 1) << presenter->shown.first().text.toStdString();
        // focusWidget() gives the widget that would have the focus inside the editor, so the check
        // does not need the window to be active, which cannot be relied on in an offscreen run.
        const QWidget *foco = nota->focusWidget();
        EXPECT_EQ(foco ? foco->objectName() : QString(),
                  c.foco ? QString::fromLatin1(c.foco) : QStringLiteral("BtnOk"));
        EXPECT_EQ(nota->pgcAbas->currentIndex(), c.aba < 0 ? 0 : c.aba);
        // The window is closed rather than cancelled by its button, so no confirmation depends on
        // what the case left in the answers.
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
        // This also takes away the second movement some cases inserted, so the next round starts
        // with no repeated key or number.
        Segunda(QStringLiteral("DELETE FROM movimentacao WHERE idMovimentacao > %1").arg(ultimoAntes));
    }
    Empresa.IE.clear();
    Empresa.CEP = QStringLiteral("01001000");
}

TEST_F(FmdMovimentacaoTest, NotaValidaPassaEGuardaChaveECnpjAlfanumericosEmMaiusculas)
{
    REQUIRE_TEST_DB();
    TipoMovimentoAtual = QStringLiteral("E");
    // An issuer with an alphanumeric CNPJ, typed in lower case on the person and in the key.
    const QString parte = QStringLiteral("35") + QDate::currentDate().toString(QStringLiteral("yyMM")) +
                          QStringLiteral("12ABC34501DE35") + QStringLiteral("55") +
                          QStringLiteral("001000000123100000012");
    // The digit is computed over the capital letters, and the lower case version is made
    // afterwards. The key typed is thus the same key in another case, and it must be recognised as
    // valid.
    const QString chave = parte + QString::number(DigitoChaveNFe(parte));
    const qint64 id = Nota("E", "SP", 803);
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    TDataSet &m = *dm->zqMovimentacao;
    FmdMovimentacaoTest_NotaRecebida(nota, m, chave.toLower());
    m.FieldByName(QStringLiteral("cpfCnpj"))->SetValue(QStringLiteral("12abc34501de35"));
    // The operator and the unique id are emptied, so that finding them filled in the stored row
    // shows that the save put them there.
    m.FieldByName(QStringLiteral("idOperador"))->Clear();
    m.FieldByName(QStringLiteral("uuId"))->Clear();
    presenter->shown.clear();
    Botao(nota, "BtnOk")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfmdMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    // The comparisons in the query give 1 when the unique id and the issue hour were filled. The
    // rest of the row reads: key and CNPJ in capitals, someone else's document, purpose 1, freight
    // 3 and operator 1.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT chaveNFe, cpfCnpj, docProprio, finNFe, modFrete, idOperador, "
                                    "uuId IS NOT NULL AND uuId <> '', hrEmissao IS NOT NULL FROM movimentacao "
                                    "WHERE idMovimentacao = %1")
                         .arg(id)),
              (QStringList{chave + QStringLiteral("|12ABC34501DE35|N|1|3|1|1|1")}));
}

// The two duplicate checks are called directly, with rows that differ from the first in one
// respect at a time. The note's own id is passed so that saving it again does not find itself.
TEST_F(FmdMovimentacaoTest, ChaveENumeroRepetidosDeixamAPropriaNotaDeFora)
{
    REQUIRE_TEST_DB();
    const QString chave = Chave("55");
    // The AIDF is NULL on purpose: the later row has an empty text instead, and the two must count
    // as the same.
    Segunda(QStringLiteral("INSERT INTO movimentacao (dtMovimentacao, dtEmissao, modoMov, stMov, tpNota, idPessoa, "
                           "especie, serie, aidf, numNF, "
                           "chaveNFe) VALUES (CURDATE(), CURDATE(), 'E', 'E', 'NFe', 17, 'NFe', '1', NULL, 123, '%1')")
                .arg(chave));
    const qint64 propria = Escalar(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao")).toLongLong();
    TConexao &c = *dm->ZConnection;
    // Only its own row holds them.
    EXPECT_FALSE(RegrasValidacaoNota::ChaveRepetida(c, propria, chave));
    // The empty QString is how a missing AIDF reaches the function.
    EXPECT_FALSE(RegrasValidacaoNota::NumeroRepetido(c, propria, 17, QStringLiteral("NFe"), QStringLiteral("1"), QString(),
                                                     QStringLiteral("123")));
    // Another movement: an exit with the key, an entry of another person with the number.
    Segunda(QStringLiteral("INSERT INTO movimentacao (dtMovimentacao, dtEmissao, modoMov, stMov, tpNota, idPessoa, "
                           "especie, serie, numNF) VALUES "
                           "(CURDATE(), CURDATE(), 'E', 'E', 'NFe', 15, 'NFe', '1', 123), (CURDATE(), CURDATE(), 'S', "
                           "'E', 'NFe', 17, 'NFe', '1', 123)"));
    // Person 15 has an entry with the same number, and person 17 has an exit with it. Neither
    // counts: another supplier may use the number, and so may the shop's own exits.
    EXPECT_FALSE(RegrasValidacaoNota::NumeroRepetido(c, propria, 17, QStringLiteral("NFe"), QStringLiteral("1"),
                                                     QString(), QStringLiteral("123")));
    Segunda(QStringLiteral("INSERT INTO movimentacao (dtMovimentacao, dtEmissao, modoMov, stMov, tpNota, chaveNFe) "
                           "VALUES (CURDATE(), CURDATE(), 'S', 'E', 'NFe', '%1')")
                .arg(chave));
    EXPECT_TRUE(RegrasValidacaoNota::ChaveRepetida(c, propria, chave));
    // The same entry again, its AIDF empty where the first has none.
    Segunda(QStringLiteral("INSERT INTO movimentacao (dtMovimentacao, dtEmissao, modoMov, stMov, tpNota, idPessoa, "
                           "especie, serie, aidf, numNF) "
                           "VALUES (CURDATE(), CURDATE(), 'E', 'E', 'NFe', 17, 'NFe', '1', '', 123)"));
    // Now the person, direction, species, series and number agree, and the empty AIDF is taken as
    // equal to the NULL one. A plain SQL comparison with NULL would have missed this row.
    EXPECT_TRUE(RegrasValidacaoNota::NumeroRepetido(c, propria, 17, QStringLiteral("NFe"), QStringLiteral("1"), QString(),
                                                    QStringLiteral("123")));
    // The same call with series 2 finds nothing, so the series takes part in the comparison.
    EXPECT_FALSE(RegrasValidacaoNota::NumeroRepetido(c, propria, 17, QStringLiteral("NFe"), QStringLiteral("2"), QString(),
                                                     QStringLiteral("123")));
}

} // namespace

// These are plain functions, so the test needs no database and no fixture. The rule for the
// instalments is that the parts add up to the total to the cent, whatever the division leaves
// over.
TEST(RegrasTotaisNotaTest, PartesIguaisComOsCentavosNaUltima)
{
    struct Caso
    {
        const char *total;
        int partes;
        QStringList esperado;
    };
    // The parts are cut to the cent and the last takes the rest: 100.00 / 3 gives 33.33 twice and
    // then 33.34. In 0.02 / 3 each share is 0.0066, cut to 0.00, so the last one carries the whole
    // 0.02. Rounding to the nearest cent would have given 0.01 twice and nothing at the end.
    const Caso casos[] = {
        {"100.00", 3, {"33.33", "33.33", "33.34"}},
        {"100.01", 4, {"25.00", "25.00", "25.00", "25.01"}},
        {"1000", 4, {"250.00", "250.00", "250.00", "250.00"}},
        {"0.02", 3, {"0.00", "0.00", "0.02"}},
        {"50", 1, {"50.00"}},
        {"50", 0, {}},
    };
    for (const Caso &c : casos) {
        const Currency total = Currency::fromSql(QLatin1String(c.total));
        const QList<Currency> l = RegrasTotaisNota::Dividir(total, c.partes);
        QStringList texto;
        Currency soma;
        for (const Currency &v : l) {
            texto << v.toFixed(2);
            soma += v;
        }
        EXPECT_EQ(texto, c.esperado) << c.total << " / " << c.partes;
        // Zero parts give an empty list, whose sum is 0 and cannot equal the total of 50.
        if (c.partes > 0) {
            EXPECT_EQ(soma, total) << c.total;
        }
    }
    // Half a cent goes to the even cent.
    EXPECT_EQ(RegrasTotaisNota::CentavosMeioParaPar(Currency::fromSql(QStringLiteral("10.125"))),
              Currency::fromSql(QStringLiteral("10.12")));
    // In 10.135 the cent before the half is 3, an odd one, so it goes up to 10.14, while 10.125
    // stays at the even 10.12. The next value, 10.1251, is more than half and goes up although its
    // cent is even.
    EXPECT_EQ(RegrasTotaisNota::CentavosMeioParaPar(Currency::fromSql(QStringLiteral("10.135"))),
              Currency::fromSql(QStringLiteral("10.14")));
    EXPECT_EQ(RegrasTotaisNota::CentavosMeioParaPar(Currency::fromSql(QStringLiteral("10.1251"))),
              Currency::fromSql(QStringLiteral("10.13")));
}

// The totals are computed twice, by the test from its own table and by the editor from the stored
// items, and compared column by column. The items are chosen with odd cents, fractions of a unit
// and several ICMS codes, so that a column left out or added twice changes a sum.
TEST_F(FmdMovimentacaoTest, TotaisDaNotaSaoASomaDosItens)
{
    REQUIRE_TEST_DB();
    struct Item
    {
        const char *qtde, *subTotal, *desconto, *frete, *seguro, *outras, *cst, *bcIcms, *vIcms, *bcSt, *vSt, *ipi,
            *ii, *pis, *cofins, *fcp, *fcpSt, *fcpStRet, *pesoB, *pesoL;
    };
    const Item itens[] = {
        {"2", "100.00", "5.00", "10.00", "2.00", "1.00", "102", "100.00", "18.00", "50.00", "7.50", "5.00", "0", "1.65",
         "7.60", "1.00", "0.50", "0", "1.6", "1.5"},
        {"1.25", "33.33", "0", "0.01", "0", "0", "101", "33.33", "4.00", "0", "0", "0", "3.00", "0.55", "2.53", "0",
         "0", "0.20", "0.8", "0.7"},
        {"1", "0.67", "0.10", "0", "0.30", "0", "500", "0", "0", "10.00", "1.25", "0.07", "0", "0", "0", "0", "0.25",
         "0", "1", "0.9"},
    };
    const qint64 id = Nota("S");
    // The volumes need a species to be filled in, and ST counted in the total is the starting
    // point of the switch tested at the end.
    Segunda(QStringLiteral("UPDATE movimentacao SET especieVolumes = 'CX', somaICMSST = 'S' WHERE idMovimentacao = %1")
                .arg(id));
    // The expected totals summed here, item by item.
    QMap<QString, Currency> esperado;
    Currency qtde, pesoB, pesoL;
    int n = 0;
    for (const Item &i : itens) {
        // The values are inserted as text in groups of nine, nine and two, because one call of
        // arg() with several strings takes nine at most. Each call fills the lowest numbers still
        // open, so the order of the groups must follow the numbering in the statement.
        Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, "
                               "valDesconto, valFrete, valSeguro, valOutrasDespesas, cstICMS, bcICMS, vICMS, bcICMSST, "
                               "vICMSST, vIPI, vII, vPIS, vCOFINS, vFCP, vFCPST, vFCPSTRet, pesoBruto, pesoLiquido, "
                               "cancelado) VALUES (%1, %2, 120, %3, 1, %4, %5, %6, %7, %8, '%9', %10, %11, %12, %13, "
                               "%14, %15, %16, %17, %18, %19, %20, %21, %22, 'N')")
                    .arg(id)
                    .arg(++n)
                    .arg(QLatin1String(i.qtde), QLatin1String(i.subTotal), QLatin1String(i.desconto),
                         QLatin1String(i.frete), QLatin1String(i.seguro), QLatin1String(i.outras), QLatin1String(i.cst),
                         QLatin1String(i.bcIcms), QLatin1String(i.vIcms))
                    .arg(QLatin1String(i.bcSt), QLatin1String(i.vSt), QLatin1String(i.ipi), QLatin1String(i.ii),
                         QLatin1String(i.pis), QLatin1String(i.cofins), QLatin1String(i.fcp), QLatin1String(i.fcpSt),
                         QLatin1String(i.fcpStRet))
                    .arg(QLatin1String(i.pesoB), QLatin1String(i.pesoL)));
        const auto c = [](const char *t) { return Currency::fromSql(QLatin1String(t)); };
        esperado[QStringLiteral("totalBruto")] += c(i.subTotal);
        esperado[QStringLiteral("valDesconto")] += c(i.desconto);
        esperado[QStringLiteral("valFrete")] += c(i.frete);
        esperado[QStringLiteral("valSeguro")] += c(i.seguro);
        esperado[QStringLiteral("valOutrasDespesas")] += c(i.outras);
        esperado[QStringLiteral("bcICMS")] += c(i.bcIcms);
        // Code 101 gives the buyer a credit but charges no ICMS on the note, so its 4.00 stays out
        // of the total. The expected ICMS is the 18.00 of the first item alone, even though the
        // base of the second is counted.
        esperado[QStringLiteral("valICMS")] += QLatin1String(i.cst) == QLatin1String("101") ? Currency() : c(i.vIcms);
        esperado[QStringLiteral("bcICMSST")] += c(i.bcSt);
        esperado[QStringLiteral("valICMSST")] += c(i.vSt);
        esperado[QStringLiteral("valIPI")] += c(i.ipi);
        esperado[QStringLiteral("valII")] += c(i.ii);
        esperado[QStringLiteral("valPIS")] += c(i.pis);
        esperado[QStringLiteral("valCOFINS")] += c(i.cofins);
        esperado[QStringLiteral("valFCP")] += c(i.fcp);
        esperado[QStringLiteral("valFCPST")] += c(i.fcpSt);
        esperado[QStringLiteral("valFCPSTRet")] += c(i.fcpStRet);
        qtde += c(i.qtde);
        // The weights on an item are per unit, so they are multiplied by the quantity: 2 x 1.6 +
        // 1.25 x 0.8 + 1 x 1 = 5.2 gross, and in the same way 4.775 net.
        pesoB += c(i.qtde) * c(i.pesoB);
        pesoL += c(i.qtde) * c(i.pesoL);
    }
    // With these items: 134.00 - 5.10 + 10.01 + 2.30 + 1.00 + 3.00 + 5.07 = 150.28. ICMS, PIS and
    // COFINS are inside the prices and are not added.
    const Currency semSt = esperado[QStringLiteral("totalBruto")] - esperado[QStringLiteral("valDesconto")] +
                           esperado[QStringLiteral("valFrete")] + esperado[QStringLiteral("valSeguro")] +
                           esperado[QStringLiteral("valOutrasDespesas")] + esperado[QStringLiteral("valII")] +
                           esperado[QStringLiteral("valIPI")];
    // The substitution adds 8.75 of ST and 0.75 of its poverty fund, which makes 159.78.
    const Currency comSt = semSt + esperado[QStringLiteral("valICMSST")] + esperado[QStringLiteral("valFCPST")];
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    nota->AtualizarTotais();
    TDataSet &m = *dm->zqMovimentacao;
    // The map's keys are the header's column names, so a failure names the column that went wrong.
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it) {
        EXPECT_EQ(m.FieldByName(it.key())->AsCurrency(), it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(m.FieldByName(QStringLiteral("totalLiquido"))->AsCurrency(), comSt);
    EXPECT_TRUE(nota->rbSomaICMSSTSim->isChecked());
    // The text box is compared as well, in Brazilian format with two decimals, since the column
    // could be right while the screen still showed the old figure.
    EXPECT_EQ(nota->findChild<TDBEditEx *>(QStringLiteral("edtTotalLiquido"))->text(), comSt.toBrazilian(2, false));
    // The volumes follow on an exit with a species: 4.25 units make 4 volumes.
    EXPECT_EQ(m.FieldByName(QStringLiteral("qtdeVolumes"))->AsCurrency(), Currency(4));
    // The test checks its own sum here: 2 + 1.25 + 1 = 4.25. It is the figure the 4 volumes above
    // are cut from.
    EXPECT_EQ(qtde, Currency::fromSql(QStringLiteral("4.25")));
    EXPECT_EQ(m.FieldByName(QStringLiteral("pesoB"))->AsCurrency(), pesoB);
    EXPECT_EQ(m.FieldByName(QStringLiteral("pesoL"))->AsCurrency(), pesoL);
    // Without ICMS ST in the total both ST and FCP ST leave it at once.
    nota->rbSomaICMSSTNao->setChecked(true);
    EXPECT_EQ(m.FieldByName(QStringLiteral("somaICMSST"))->AsString(), QStringLiteral("N"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("totalLiquido"))->AsCurrency(), semSt);
    // Switching back has to give the earlier total again, which shows that it is computed anew
    // from its parts and not adjusted step by step.
    nota->rbSomaICMSSTSim->setChecked(true);
    EXPECT_EQ(m.FieldByName(QStringLiteral("totalLiquido"))->AsCurrency(), comSt);
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
}

// The instalments are generated from the button, looked at in the grid's dataset, generated a
// second time and finally read from the database. A down payment is a row of its own with the
// number 0 and counts as one more part of the division.
TEST_F(FmdMovimentacaoTest, GerarParcelasEmPartesQueSomamOTotal)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *total;
        const char *entrada;
        int parcelas;
        QStringList esperado;
    };
    // In the second case the down payment and 3 instalments make 4 parts of 100.01: 25.00 three
    // times and 25.01 at the end. The third has no instalments, so the down payment takes the
    // whole 1000.00. qtdeParcelas keeps the number of instalments and leaves the down payment out.
    const Caso casos[] = {
        {"100.00", "NÃO", 3, {"1|3|33.33", "2|3|33.33", "3|3|33.34"}},
        {"100.01", "SIM", 3, {"0|3|25.00", "1|3|25.00", "2|3|25.00", "3|3|25.01"}},
        {"1000.00", "SIM", 0, {"0|0|1000.00"}},
        {"90.00", "", 2, {"1|2|45.00", "2|2|45.00"}},
    };
    for (const Caso &caso : casos) {
        qint64 id = 0;
        TfmdMovimentacaoNFe *nota = NotaParaParcelar(caso.total, id);
        ASSERT_NE(nota, nullptr);
        Parcelar(nota, QString::fromUtf8(caso.entrada), caso.parcelas);
        // The number is known only at run time, as the note's id is used for it, so the history
        // text is added to the expected rows here.
        const QString numNF = dm->zqMovimentacao->FieldByName(QStringLiteral("numNF"))->AsString();
        QStringList esperado;
        for (const QString &e : caso.esperado) {
            esperado << e + QStringLiteral("|NFe: ") + numNF;
        }
        // Twice: the second run replaces the first one's rows.
        for (int vez = 0; vez < 2; ++vez) {
            presenter->shown.clear();
            presenter->answers = {MsgResult::Yes};
            nota->btnGerarPercelas->click();
            Processar();
            EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja gerar o parcelamento dessa movimentação?"));
            // On the second pass the same rows are expected again. Rows added to the old ones
            // would show as a list twice as long.
            EXPECT_EQ(Parcelas(nota), esperado) << caso.total;
        }
        presenter->answers = {MsgResult::Yes};
        Botao(nota, "BtnCancel")->click();
        Processar();
        // Kept with the editor's close, receivables of the note.
        EXPECT_EQ(Escalar(QStringLiteral("SELECT CONCAT(COUNT(*), '|', SUM(valor), '|', MIN(tipo), '|', MIN(status)) "
                                         "FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = %1")
                              .arg(id))
                      .toString(),
                  QStringLiteral("%1|%2|C|A").arg(caso.esperado.size()).arg(QLatin1String(caso.total)));
        // The accounts are removed by their origin, so that none stays behind for a note that the
        // teardown deletes.
        Segunda(QStringLiteral("DELETE FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = %1").arg(id));
    }
}

// With the ICMS ST kept out of the stored total (160,70) an NF-e still carries it in its own
// (167,40): the user is told, and the receivables are shares of what the note's duplicates will be.
TEST_F(FmdMovimentacaoTest, GerarParcelasComStForaDoTotalSegueOTotalDaNFe)
{
    REQUIRE_TEST_DB();
    const qint64 id = Nota("S");
    // Abroad: the address checks of a domestic recipient do not apply; no freight.
    Segunda(QStringLiteral("UPDATE movimentacao SET especie = 'NFe', idPessoa = 15, codcidade = '9999999', "
                           "somaICMSST = 'N', modFrete = 9, finNFe = 1 WHERE idMovimentacao = %1")
                .arg(id));
    // The subtotal is 160.70 and the ST on it 6.70, which makes the 167.40 of the electronic note.
    // The other taxes are left out so that the ST is the one difference between the two totals.
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, cstICMS, "
                           "bcICMSST, pICMSST, vICMSST, cancelado) VALUES (%1, 1, 120, 1, 160.70, 160.70, '202', "
                           "37.22, 18, 6.70, 'N')")
                .arg(id));
    MeiosDeParcelar();
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    nota->AtualizarTotais();
    // Confirms the starting point: the stored total leaves the ST out, so an instalment computed
    // from it would come to less than the note will show.
    EXPECT_EQ(dm->zqMovimentacao->FieldByName(QStringLiteral("totalLiquido"))->AsCurrency().toFixed(2), "160.70");
    Opcoes(nota);
    Parcelar(nota, QStringLiteral("NÃO"), 3);
    presenter->shown.clear();
    // Two dialogs are expected: first the notice, closed with Ok, and then the usual question. The
    // answers have to be in that order, and the count checked below makes sure nothing else was
    // asked.
    presenter->answers = {MsgResult::Ok, MsgResult::Yes};
    nota->btnGerarPercelas->click();
    Processar();
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_EQ(presenter->shown[0].text,
              QStringLiteral("Com \"Somar ICMS ST ao Total\" em \"NÃO\" o total da nota é R$ 160,70, mas a NF-e soma "
                             "o ICMS ST ao seu total: ela será emitida com R$ 167,40, e as parcelas são geradas sobre "
                             "R$ 167,40."));
    const QString numNF = dm->zqMovimentacao->FieldByName(QStringLiteral("numNF"))->AsString();
    // 167.40 / 3 is exactly 55.80, so the three rows are equal. Had the stored total been used,
    // they would be 53.56, 53.56 and 53.58.
    EXPECT_EQ(Parcelas(nota),
              (QStringList{"1|3|55.80|NFe: " + numNF, "2|3|55.80|NFe: " + numNF, "3|3|55.80|NFe: " + numNF}));
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    Segunda(QStringLiteral("DELETE FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = %1").arg(id));
}

// First the missing choices are supplied one by one, so each call gets one check further until the
// question appears. Then a settled instalment has to stop the regeneration before anything is
// asked or deleted, because the payment recorded on it would be lost.
TEST_F(FmdMovimentacaoTest, GerarParcelasConfereAntesERecusaUmaParcelaBaixada)
{
    REQUIRE_TEST_DB();
    qint64 id = 0;
    TfmdMovimentacaoNFe *nota = NotaParaParcelar("300.00", id);
    ASSERT_NE(nota, nullptr);
    // The checks in their order, each stopping before the question.
    const auto gerar = [&] {
        // The Yes is prepared on every call, though only the last stage asks. Were a check
        // skipped, the instalments would be generated and the question's text would show up in
        // place of the expected message.
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        nota->btnGerarPercelas->click();
        Processar();
        return presenter->lastText();
    };
    // The note opened with no down payment and no instalments, so there is nothing to divide the
    // total into.
    EXPECT_EQ(gerar(), QStringLiteral("Deve existir pelo menos a entrada ou uma parcela."));
    nota->edtQtdeParcelas->setValue(2);
    EXPECT_EQ(gerar(), QStringLiteral("Selecione um caixa."));
    Escolher(nota->cbCaixa, QStringLiteral("[1]"));
    EXPECT_EQ(gerar(), QStringLiteral("Selecione uma forma de pagamento."));
    Escolher(nota->cbFormaPagamento, QStringLiteral("[DI]"));
    EXPECT_EQ(gerar(), QStringLiteral("Selecione uma conta do caixa."));
    Escolher(nota->cbContaCaixa, QStringLiteral("[1.01]"));
    EXPECT_EQ(gerar(), QStringLiteral("Deseja gerar o parcelamento dessa movimentação?"));
    ASSERT_EQ(Parcelas(nota).size(), 2);
    presenter->answers = {MsgResult::Yes};
    // Closing the editor commits the two instalments. Until then they belong to its transaction,
    // and the other workstation could not settle one of them.
    Botao(nota, "BtnCancel")->click();
    Processar();
    // Another workstation settles the first instalment: regeneration names it and changes nothing.
    Segunda(QStringLiteral("UPDATE contas SET dtBaixa = '2026-03-02 10:00:00', valBaixa = valor, status = 'P' "
                           "WHERE tpOrigem = 'MOV' AND idOrigem = %1 AND parcela = 1")
                .arg(id));
    nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    // This is a new editor, so its lists have to be completed and the choices made again. All of
    // them are valid here, which leaves the settled instalment as the one reason to stop.
    Opcoes(nota);
    Escolher(nota->cbCaixa, QStringLiteral("[1]"));
    Escolher(nota->cbFormaPagamento, QStringLiteral("[DI]"));
    Escolher(nota->cbContaCaixa, QStringLiteral("[1.01]"));
    nota->edtQtdeParcelas->setValue(3);
    // The message names the account by its id, which the database gave, so it is read back to
    // build the expected start of the text.
    const QString idConta = Escalar(QStringLiteral("SELECT idConta FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = %1 "
                                                   "AND parcela = 1")
                                        .arg(id))
                                .toString();
    const QString msg = gerar();
    EXPECT_TRUE(msg.startsWith(QStringLiteral("A parcela 1 (conta %1").arg(idConta))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("02/03/2026"))) << msg.toStdString();
    // The whole list is searched, as the question might have been shown before the refusal and
    // hidden behind it as the last message.
    for (const ShownMessage &m : presenter->shown) {
        EXPECT_NE(m.text, QStringLiteral("Deseja gerar o parcelamento dessa movimentação?"));
    }
    // Three instalments were asked for, so 2 rows mean that the old ones are still in place.
    EXPECT_EQ(Parcelas(nota).size(), 2);
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    // The database confirms it: 150.00 each, the first with a settlement date (0 for "is null")
    // and the second still open.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT parcela, valor, dtBaixa IS NULL FROM contas WHERE tpOrigem = 'MOV' AND "
                                    "idOrigem = %1 ORDER BY parcela")
                         .arg(id)),
              (QStringList{"1|150.00|0", "2|150.00|1"}));
    Segunda(QStringLiteral("DELETE FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = %1").arg(id));
}

// A nature of its own with a CFOP per destination, 5152 and 6152 with a rule, 7152 without; and
// a two-item exit note of another nature in `uf`, open in the editor.
// The referenced-document dialog from the editor: a new reference shows the NF-e kind, the key
// group follows the kind's text, and the saved row keeps only the columns of its kind.
TEST_F(FmdMovimentacaoTest, ReferenciaGuardaSoAsColunasDoSeuTipo)
{
    REQUIRE_TEST_DB();
    // The class used for the reference dialog is a static setting. It is kept here and restored in
    // the last line, because other tests play the dialog's part themselves and do not expect a
    // form to open.
    const TFormClass antes = TfmdMovimentacaoNFe::FichaReferencia;
    TfmdMovimentacaoNFe::FichaReferencia = TFormClass::Of<TfchNFReferenciada>();
    const qint64 id = Nota("S");
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    const QString chave = Chave("55");
    // `esperado` lists the stored columns in the order of the query at the end. KEY is replaced by
    // the access key, which is generated at run time and cannot be written in the table.
    struct Case
    {
        int tipoFinal;
        const char *esperado; // tipo|refNFe|cUF|dtEmissao|CNPJ|modelo|serie|nNF|nECF|nCOO
    };
    // All columns are filled in each round, so what differs is what survives. Kind 1 keeps the
    // key; kind 3 keeps the model and the two coupon numbers; kind 2 keeps state, date, CNPJ,
    // model, series and number. A leftover from another kind shows as a value where NULL is
    // expected.
    const Case cases[] = {
        {1, "1|KEY|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"},
        {3, "3|NULL|NULL|NULL|NULL|2|NULL|NULL|7|8"},
        {2, "2|NULL|35|2026-01-15|11222333000181|2|1|123|NULL|NULL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tipoFinal);
        nota->btnAddRef->click();
        Processar();
        auto *f = MDI.FormCriado<TfchNFReferenciada>();
        ASSERT_NE(f, nullptr) << presenter->lastText().toStdString();
        EXPECT_EQ(f->cbTipo->currentText(), QStringLiteral("[1] NF-e"));
        EXPECT_TRUE(f->gbNFe->isVisibleTo(f));
        EXPECT_FALSE(f->gbNF->isVisibleTo(f));
        // The electronic consumer note uses the same key group as the NF-e, with its title and
        // caption changed. It is tried on the way, so the switch back from it is covered too.
        f->cbTipo->setCurrentIndex(3);
        EXPECT_EQ(f->gbNFe->title(), QStringLiteral("NFC-e"));
        EXPECT_EQ(f->lblChave->text(), QStringLiteral("Chave NFC-e"));
        // Every field filled under the paper note's kind, then the final kind chosen.
        f->cbTipo->setCurrentIndex(1);
        EXPECT_TRUE(f->gbNF->isVisibleTo(f));
        EXPECT_FALSE(f->gbNFe->isVisibleTo(f));
        TDataSet &r = *dm->zqNotasReferenciadas;
        r.FieldByName(QStringLiteral("refNFe"))->SetValue(chave);
        r.FieldByName(QStringLiteral("dtEmissao"))->SetValue(QDate(2026, 1, 15));
        r.FieldByName(QStringLiteral("CNPJ"))->SetValue(QStringLiteral("11222333000181"));
        r.FieldByName(QStringLiteral("modelo"))->SetValue(2);
        r.FieldByName(QStringLiteral("serie"))->SetValue(1);
        r.FieldByName(QStringLiteral("nNF"))->SetValue(123);
        r.FieldByName(QStringLiteral("nECF"))->SetValue(7);
        r.FieldByName(QStringLiteral("nCOO"))->SetValue(8);
        // The state is found by the end of its text, since the entry begins with the numeric code.
        // That code, 35, is what the row stores.
        f->cbUF->setCurrentIndex(f->cbUF->findText(QStringLiteral("SP"), Qt::MatchEndsWith));
        // The kinds are numbered from 1 and the combo from 0. The columns were filled before this
        // change, so the cleaning must happen for the kind valid at the save and not for the one
        // they were typed under.
        f->cbTipo->setCurrentIndex(c.tipoFinal - 1);
        // No other reference is wanted, so the dialog closes after this one and the next round
        // opens it afresh.
        presenter->answers = {MsgResult::No};
        Botao(f, "BtnOk")->click();
        Processar();
        EXPECT_EQ(MDI.FormCriado<TfchNFReferenciada>(), nullptr) << presenter->lastText().toStdString();
    }
    // The dialog's work is committed with the editor's (it waits while the editor's is open).
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    QStringList esperado;
    for (const Case &c : cases) {
        esperado << QString::fromLatin1(c.esperado).replace(QStringLiteral("KEY"), chave);
    }
    // The rows are ordered by their own id, the order in which the rounds stored them, so they can
    // be compared with the cases one by one.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, refNFe, cUF, dtEmissao, CNPJ, modelo, serie, nNF, nECF, nCOO FROM "
                                    "notas_referenciadas WHERE idMovimentacao = %1 ORDER BY idNotasReferenciadas")
                         .arg(id)),
              esperado);
    TfmdMovimentacaoNFe::FichaReferencia = antes;
}

// These tests change the nature of a note that already has items. The fixture adds a transfer
// nature with one CFOP for each destination, two of them with a tax rule, so the new code and the
// new taxes of an item can be told from the old ones. Everything it adds is removed after each
// test.
class NaturezaNotaTest : public FmdMovimentacaoTest
{
protected:
    void SetUp() override
    {
        FmdMovimentacaoTest::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        // It is marked as a transfer and leaves products alone, so choosing it must change both
        // the global transfer flag and the header's column for altering products.
        Segunda(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo, transferencia, alteraProduto) VALUES "
                               "(805, 'TRANSFERENCIA NOTA', 'S', 'S', 'N')"));
        Segunda(QStringLiteral("INSERT INTO cfops (codCfop, descricao, estoque, idNatOp) VALUES "
                               "('5152', 'TRANSF', 1, 805), ('6152', 'TRANSF FORA', 1, 805), "
                               "('7152', 'TRANSF EXTERIOR', 1, 805)"));
        // The ICMS rates differ, 18 inside the state and 12 outside, while PIS and COFINS are the
        // same. The ICMS of an item therefore tells which of the two rules was applied.
        Segunda(QStringLiteral("INSERT INTO impostos (codCfop, operacao, cstICMS, pRedICMS, pICMS, pAgrICMSST, "
                               "pRedICMSST, pICMSST, cstPIS, pPIS, cstCOFINS, pCOFINS, cstIPI, pIPI) VALUES "
                               "('5152', 'S', '00', 0, 18, 0, 0, 0, '01', 1.65, '01', 7.6, '50', 0), "
                               "('6152', 'S', '00', 0, 12, 0, 0, 0, '01', 1.65, '01', 7.6, '50', 0)"));
    }
    // The rules and the CFOPs go first. The nature goes last, after the base fixture has closed
    // the editors and removed the notes, since a saved header may still name it.
    void TearDown() override
    {
        if (TestDb::Available()) {
            Segunda(QStringLiteral("DELETE FROM impostos WHERE codCfop IN ('5152', '6152')"));
            Segunda(QStringLiteral("DELETE FROM cfops WHERE idNatOp = 805"));
        }
        FmdMovimentacaoTest::TearDown();
        if (TestDb::Available()) {
            Segunda(QStringLiteral("DELETE FROM nat_op WHERE idNatOp = 805"));
        }
    }
    // The note starts with nature 802 and CFOP 5910 and with all taxes at zero, so any effect of
    // the change is visible. `qtde2` lets a test make the second item impossible to calculate; its
    // price and subtotal stay at 5.
    TfmdMovimentacaoNFe *NotaDeDoisItens(const char *uf, qint64 &id, const char *qtde2 = "1")
    {
        id = Nota("S", uf, 802);
        Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, codCfop, "
                               "cstICMS, pICMS, bcICMS, vICMS, cancelado) VALUES "
                               "(%1, 1, 120, 2, 10, 20, '5910', '102', 0, 0, 0, 'N'), "
                               "(%1, 2, 120, %2, 5, 5, '5910', '102', 0, 0, 0, 'N')")
                    .arg(id)
                    .arg(QLatin1String(qtde2)));
        return Abrir(id);
    }
    // The items as "codCfop|cstICMS|pICMS|bcICMS|vICMS|vPIS" from the shared dataset.
    QStringList Itens()
    {
        // The walk ends past the last row, so a caller that wants to edit an item afterwards has
        // to go to the first one again.
        TDataSet &i = *dm->zqItens;
        QStringList r;
        for (i.First(); !i.Eof(); i.Next()) {
            const auto c = [&i](const char *n) { return i.FieldByName(QLatin1String(n))->AsCurrency().toFixed(2); };
            r << QStringList{i.FieldByName(QStringLiteral("codCfop"))->AsString(),
                             i.FieldByName(QStringLiteral("cstICMS"))->AsString(), c("pICMS"), c("bcICMS"), c("vICMS"),
                             c("vPIS")}
                     .join(QLatin1Char('|'));
        }
        return r;
    }
    QStringList ItensGravados(qint64 id)
    {
        // The same items as stored, without the PIS column. Compared with Itens(), it tells a
        // change held in the shared dataset from one that has reached the table.
        return Linhas(QStringLiteral("SELECT codCfop, cstICMS, pICMS, bcICMS, vICMS FROM itens WHERE idMovimentacao = "
                                     "%1 ORDER BY idItem")
                          .arg(id));
    }
};

TEST_F(NaturezaNotaTest, CadaItemTomaOCfopDoDestinoEOsImpostosDaSuaRegra)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *uf;
        QStringList itens;
    };
    // Inside the state the first item has 18 % of 20.00, 3.60, and 1.65 % of PIS, 0.33; the second
    // has 0.90 and 0.0825, stored as 0.08. Outside it the ICMS is 12 %, 2.40 and 0.60, and the PIS
    // is the same.
    const Caso casos[] = {
        {"SP", {"5152|00|18.00|20.00|3.60|0.33", "5152|00|18.00|5.00|0.90|0.08"}},
        {"RJ", {"6152|00|12.00|20.00|2.40|0.33", "6152|00|12.00|5.00|0.60|0.08"}},
        // Abroad the CFOP has no rule: the items keep their codes, rates and values.
        {"EX", {"7152|102|0.00|0.00|0.00|0.00", "7152|102|0.00|0.00|0.00|0.00"}},
    };
    for (const Caso &c : casos) {
        // The flag is put back in each round, as the round before has turned it on and the check
        // for it would otherwise prove nothing.
        NaturezaTransferencia = false;
        qint64 id = 0;
        TfmdMovimentacaoNFe *nota = NotaDeDoisItens(c.uf, id);
        ASSERT_NE(nota, nullptr) << c.uf;
        presenter->shown.clear();
        // Choosing in the combo is all the user does. The codes, rates and values of both items
        // have to follow from it without a message.
        Escolher(nota->cbNatOp, QStringLiteral("[805]"));
        EXPECT_TRUE(presenter->shown.isEmpty()) << c.uf << presenter->lastText().toStdString();
        EXPECT_EQ(Itens(), c.itens) << c.uf;
        TDataSet &m = *dm->zqMovimentacao;
        EXPECT_EQ(m.FieldByName(QStringLiteral("idNatOp"))->AsInt64(), 805) << c.uf;
        EXPECT_EQ(m.FieldByName(QStringLiteral("tipoNatOp"))->AsString(), QStringLiteral("S")) << c.uf;
        EXPECT_EQ(m.FieldByName(QStringLiteral("alteraProduto"))->AsString(), QStringLiteral("N")) << c.uf;
        EXPECT_TRUE(NaturezaTransferencia) << c.uf;
        // The text can be wider than the combo, so the tooltip repeats it and has to follow the
        // choice.
        EXPECT_EQ(nota->cbNatOp->toolTip(), nota->cbNatOp->currentText()) << c.uf;
        presenter->answers = {MsgResult::Yes};
        Botao(nota, "BtnCancel")->click();
        Processar();
    }
}

// Normal regime (CRT 3): the items keep their origin before the rule's CST ("100" is origin 1,
// CST 00), the item editor opens on that CST and origin, and "Salvar" stores it with its ICMS;
// never the exempt "[40]" nobody chose.
TEST_F(NaturezaNotaTest, RegimeNormalGuardaOrigemECstDaRegra)
{
    REQUIRE_TEST_DB();
    // The regime is global, so it is kept and restored. It is changed before the note opens,
    // because the lists of codes in the editors depend on it.
    const int crt = Empresa.CRT;
    Empresa.CRT = 3;
    NaturezaTransferencia = false;
    qint64 id = Nota("S", "SP", 802);
    // The stored code "141" is origin 1 followed by CST 41, so the origin appears both in its own
    // column and in the first digit. The new rule brings CST 00, and that digit must be kept.
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, codCfop, "
                           "orig, cstICMS, pICMS, bcICMS, vICMS, cstPIS, cstCOFINS, cancelado) VALUES "
                           "(%1, 1, 120, 2, 10, 20, '5910', 1, '141', 0, 0, 0, '07', '07', 'N')")
                .arg(id));
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    presenter->shown.clear();
    Escolher(nota->cbNatOp, QStringLiteral("[805]"));
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(Itens(), QStringList{"5152|100|18.00|20.00|3.60|0.33"});
    // Itens() has left the cursor at the end, and "Editar" opens the current row.
    dm->zqItens->First();
    Botao(nota, "BtnEdit")->click();
    Processar();
    TfchMovimentacaoNFe *item = MDI.FormCriado<TfchMovimentacaoNFe>();
    ASSERT_NE(item, nullptr);
    // The stored "100" is split between two combos: the CST without its first digit and the origin
    // from it. Saving joins them again, and the same row is expected after the save.
    EXPECT_EQ(item->cbCST_ICMS->currentText().left(4), QStringLiteral("[00]"));
    EXPECT_EQ(item->cbOrigem->currentText().left(3), QStringLiteral("[1]"));
    presenter->shown.clear();
    Botao(item, "BtnOk")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    EXPECT_EQ(Itens(), QStringList{"5152|100|18.00|20.00|3.60|0.33"});
    // A stored code the list lacks opens unchosen: "Salvar" asks for one instead of storing another.
    dm->zqItens->First();
    // The code is changed directly in the dataset, past the item editor, to get a value its list
    // does not have.
    dm->zqItens->Edit();
    dm->zqItens->FieldByName(QStringLiteral("cstICMS"))->SetValue(QStringLiteral("145"));
    dm->zqItens->Post();
    Botao(nota, "BtnEdit")->click();
    Processar();
    item = MDI.FormCriado<TfchMovimentacaoNFe>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->cbCST_ICMS->currentIndex(), -1);
    presenter->shown.clear();
    // An unchosen CST is refused. Had the combo fallen on its first entry when the item was
    // opened, this call would have passed and a different tax code would have been stored.
    EXPECT_FALSE(item->ValidarItem());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione o CST do ICMS."));
    Botao(item, "BtnCancel")->click();
    Processar();
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    Empresa.CRT = crt;
}

// The poverty fund's fields open by the item's code as the layout's ICMS groups carry them (CST
// 00: the fund on the ICMS; not its substitution; CST 40: none), and the destination state's
// "% FCP Dest." and "% ICMS Dest." are typed and stored: FCP = 100 x 2 / 100.
TEST_F(NaturezaNotaTest, FundoDePobrezaEPartilhaDoDestinoNoItem)
{
    REQUIRE_TEST_DB();
    const int crt = Empresa.CRT;
    Empresa.CRT = 3;
    NaturezaTransferencia = false;
    const qint64 id = Nota("S", "SP", 802);
    // A subtotal of 100 makes the percentages easy to follow: the 12 of ICMS is stored as 12.00
    // and a fund of 2 % must become 2.00. The fund's own columns are left out and have to be
    // filled by the editor.
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, codCfop, "
                           "orig, cstICMS, pICMS, bcICMS, vICMS, cstIPI, cstPIS, cstCOFINS, cancelado) VALUES "
                           "(%1, 1, 120, 2, 50, 100, '5910', 0, '000', 12, 100, 12, '53', '07', '07', 'N')")
                .arg(id));
    TfmdMovimentacaoNFe *nota = Abrir(id);
    ASSERT_NE(nota, nullptr);
    dm->zqItens->First();
    Botao(nota, "BtnEdit")->click();
    Processar();
    TfchMovimentacaoNFe *item = MDI.FormCriado<TfchMovimentacaoNFe>();
    ASSERT_NE(item, nullptr);
    // A short way to the fields by name. The result is null for an unknown name, so the two fields
    // for the destination are checked before they are used.
    const auto campo = [item](const char *nome) { return item->findChild<TDBEditEx *>(QLatin1String(nome)); };
    ASSERT_NE(campo("dbepFCPUFDest"), nullptr);
    ASSERT_NE(campo("dbepICMSUFDest"), nullptr);
    EXPECT_EQ(Legenda(item, "dbepFCPUFDest"), QStringLiteral("% FCP Dest."));
    EXPECT_EQ(Legenda(item, "dbepICMSUFDest"), QStringLiteral("% ICMS Dest."));
    EXPECT_FALSE(campo("dbepFCP")->isReadOnly());
    EXPECT_FALSE(campo("dbevFCP")->isReadOnly());
    EXPECT_TRUE(campo("dbepFCPST")->isReadOnly());
    EXPECT_TRUE(campo("dbepFCPSTRet")->isReadOnly());
    // The rate is typed with a comma and the field is left, which is what computes the fund from
    // the base. The test types no base and no value, so the 100.00 and 2.00 stored below come from
    // the editor.
    campo("dbepFCP")->setText(QStringLiteral("2,00"));
    Sair(campo("dbepFCP"));
    campo("dbepFCPUFDest")->setText(QStringLiteral("2,000"));
    Sair(campo("dbepFCPUFDest"));
    campo("dbepICMSUFDest")->setText(QStringLiteral("18,000"));
    Sair(campo("dbepICMSUFDest"));
    presenter->shown.clear();
    Botao(item, "BtnOk")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT cstICMS, bcFCP, pFCP, vFCP, pFCPUFDest, pICMSUFDest FROM itens WHERE "
                                    "idMovimentacao = %1")
                         .arg(id)),
              QStringList{"000|100.00|2.00|2.00|2.000|18.000"});
    // Exempt: the fund's fields close and go as 0; the destination's rates stay as typed.
    dm->zqItens->First();
    Botao(nota, "BtnEdit")->click();
    Processar();
    item = MDI.FormCriado<TfchMovimentacaoNFe>();
    ASSERT_NE(item, nullptr);
    // The exempt code closes fields that hold values from the first save. Those values must not be
    // stored behind closed fields, so they are expected as 0 in the next query.
    item->cbCST_ICMS->setCurrentIndex(item->cbCST_ICMS->findText(QStringLiteral("[40]"), Qt::MatchStartsWith));
    EXPECT_TRUE(item->findChild<TDBEditEx *>(QStringLiteral("dbepFCP"))->isReadOnly());
    presenter->shown.clear();
    Botao(item, "BtnOk")->click();
    Processar();
    EXPECT_EQ(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    // The code is stored with the origin 0 in front, "040". The ICMS fund is gone, while 2.000 and
    // 18.000 for the destination remain, as they do not hang on the code.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT cstICMS, bcFCP, pFCP, vFCP, pFCPUFDest, pICMSUFDest FROM itens WHERE "
                                    "idMovimentacao = %1")
                         .arg(id)),
              QStringList{"040|0.00|0.00|0.00|2.000|18.000"});
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
    Empresa.CRT = crt;
}

// Changing the nature rewrites several items, and it has to be all or nothing. Two ways of failing
// on the second item are tried, a failed read and a refused calculation. In both the first item,
// already worked on by then, must be found as it was.
TEST_F(NaturezaNotaTest, UmItemQueParaDeixaOsDoisComoEstavam)
{
    REQUIRE_TEST_DB();
    // The same two items in both forms: as the shared dataset shows them, with the PIS, and as the
    // table stores them, without it.
    const QStringList antes{"5910|102|0.00|0.00|0.00|0.00", "5910|102|0.00|0.00|0.00|0.00"};
    const QStringList gravados{"5910|102|0.00|0.00|0.00", "5910|102|0.00|0.00|0.00"};
    {
        // The tax rule read fails on the second item.
        qint64 id = 0;
        TfmdMovimentacaoNFe *nota = NotaDeDoisItens("SP", id);
        ASSERT_NE(nota, nullptr);
        int leituras = 0;
        // The reader of the tax rule is passed in, so the test can make it fail exactly on the
        // second call. The first goes to the real table, which means that item 1 has truly
        // received its new taxes before the failure.
        const RegrasEditorNota::TLerRegraCfop ler = [&leituras](TConexao &c, const QString &cfop) {
            if (++leituras == 2) {
                TReturnCustom<TImpostosDto> falha;
                falha.Mensage = QStringLiteral("Falha ao ler os impostos.");
                return falha;
            }
            TImpostosBlo blo(&c);
            return blo.SelectByCfop(cfop);
        };
        // The function is called directly because the combo's handler offers no way to pass a
        // reader. It works on the same two datasets as the editor.
        const RegrasEditorNota::TTrocaNatureza r =
            RegrasEditorNota::TrocarNatureza(*dm->zqMovimentacao, *dm->zqItens, 805, Empresa.UF, ler);
        EXPECT_EQ(leituras, 2);
        EXPECT_FALSE(r.Ok);
        // A failed read is reported as an ordinary refusal: Ok and Erro are both false, and the
        // reader's message is handed on unchanged.
        EXPECT_FALSE(r.Erro);
        EXPECT_EQ(r.Mensagem, QStringLiteral("Falha ao ler os impostos."));
        // The items must not stay in edit, as the next action of the user would then post or
        // cancel a half-made change.
        EXPECT_EQ(dm->zqItens->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(Itens(), antes);
        EXPECT_EQ(ItensGravados(id), gravados);
        presenter->answers = {MsgResult::Yes};
        Botao(nota, "BtnCancel")->click();
        Processar();
        // Nothing of the first item's pass waited in the transaction for the editor's end.
        EXPECT_EQ(ItensGravados(id), gravados);
    }
    {
        // The calculator refuses the second item's quantity: the message, and the header keeps
        // its nature.
        qint64 id = 0;
        // A quantity of 0 is enough for the calculator to refuse the second item. The failure now
        // comes through the combo, so the screen's own reaction is tested too.
        TfmdMovimentacaoNFe *nota = NotaDeDoisItens("SP", id, "0");
        ASSERT_NE(nota, nullptr);
        presenter->shown.clear();
        Escolher(nota->cbNatOp, QStringLiteral("[805]"));
        // One message, not one for each item. Its wording belongs to the calculator, so the test
        // asks only that it is not empty.
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_FALSE(presenter->lastText().isEmpty());
        EXPECT_EQ(Itens(), antes);
        // The header goes back to 802 with the items. Keeping 805 there would leave a note whose
        // nature and CFOPs contradict each other.
        EXPECT_EQ(dm->zqMovimentacao->FieldByName(QStringLiteral("idNatOp"))->AsInt64(), 802);
        EXPECT_EQ(Linhas(QStringLiteral("SELECT codCfop FROM itens WHERE idMovimentacao = %1 ORDER BY idItem").arg(id)),
                  (QStringList{"5910", "5910"}));
        presenter->answers = {MsgResult::Yes};
        Botao(nota, "BtnCancel")->click();
        Processar();
    }
}

// The editor as the main window runs it: opened from the exits list of the menu, its totals
// follow an item another workstation changed once the editor comes back to the front from the
// list, and again after the main window regains the focus.
TEST_F(FmdMovimentacaoTest, TheTotalsAreReadAgainWhenTheEditorComesBackToTheFront)
{
    REQUIRE_TEST_DB();
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    const qint64 id = Nota("S");
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, codCfop, "
                           "cancelado) VALUES (%1, 1, 120, 1, 18, 18, '5949', 'N')")
                .arg(id));
    // This helper plays the program's main window on the fixture's window and area, so that
    // activating a screen sends it what it would get in the running program.
    TJanelaPrincipalTeste principal(*janela, area);
    TlstMovimentacaoNFe *l = nullptr;
    auto *nota = EditarPelaLista(principal, id, l);
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(principal.Ativa(), nota);
    const auto total = [&] { return dm->zqMovimentacao->FieldByName(QStringLiteral("totalBruto"))->AsCurrency(); };
    // The figure the header shows right after the opening. It serves as the starting value, since
    // each later change of the item is a different multiple of 18.
    EXPECT_EQ(total(), Currency(18));
    // Another workstation changes the item while the editor is in front: nothing yet.
    Segunda(QStringLiteral("UPDATE itens SET qtde = 2, subTotal = 36 WHERE idMovimentacao = %1").arg(id));
    // Nothing has told the editor about the change, so the old total is expected. This also shows
    // that the later figure comes from the activation and not from a read that happens anyway.
    EXPECT_EQ(total(), Currency(18));
    // To the list and back: the totals are read again.
    principal.Ativar(l);
    EXPECT_EQ(principal.Ativa(), l);
    // Coming back to the front is the event under test. The items and the totals are read again,
    // and 2 x 18 gives 36.
    principal.Ativar(nota);
    EXPECT_EQ(total(), Currency(36));
    // The field is checked besides the column, because the user reads the total on the screen.
    auto *edt = nota->findChild<QLineEdit *>(QStringLiteral("edtTotalBruto"));
    ASSERT_NE(edt, nullptr);
    EXPECT_EQ(edt->text(), QStringLiteral("36,00"));
    // The operator leaves for another program and comes back.
    Segunda(QStringLiteral("UPDATE itens SET qtde = 3, subTotal = 54 WHERE idMovimentacao = %1").arg(id));
    // The window loses the focus to another program and gets it back, while the editor stays the
    // active screen all the time. It must react to this as it does to a change of screen.
    principal.SairEVoltar();
    EXPECT_EQ(total(), Currency(54));
    presenter->answers = {MsgResult::Yes};
    Botao(nota, "BtnCancel")->click();
    Processar();
}

// An own NF-e's duplicates and payments are its receivables: "Gerar Parcelas" makes 3 x 55,80 of
// a note of 167,40, an item of 48,24 is then added through the item editor, and "Salvar" refuses in
// words before anything is stored (the builder would otherwise send 3 x 71,88 the shop never
// bills); the instalments made again pass, and an instalment then edited in the grid is refused
// the same way. The note is opened from the exit list of the main window.
TEST_F(FmdMovimentacaoTest, ParcelasQueNaoSomamANotaNaoSaoSalvas)
{
    REQUIRE_TEST_DB();
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    const qint64 id = Nota("S");
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, codCfop, "
                           "cstICMS, cancelado) VALUES (%1, 1, 120, 1, 167.40, 167.40, '5101', '102', 'N')")
                .arg(id));
    MeiosDeParcelar();
    TJanelaPrincipalTeste principal(*janela, area);
    TlstMovimentacaoNFe *l = nullptr;
    auto *nota = EditarPelaLista(principal, id, l);
    ASSERT_NE(nota, nullptr);
    // The table of screens put the program's own stock dialogs in place: the product is chosen by key again.
    {
        // The ownership passes to SetEstoqueDialogos, while the fixture's `dialogos` keeps a plain
        // pointer to the same object so that Adicionar can set the product. The pointer is taken
        // before the move, which leaves `d` empty.
        auto d = std::make_unique<MovimentoTeste::DialogosPorChave>();
        dialogos = d.get();
        SetEstoqueDialogos(std::move(d));
    }
    // Each run makes the choices again from nothing, so it works the same on the first call and
    // after the item was added. The Yes answers the question that precedes the generation.
    const auto gerar = [&] {
        Opcoes(nota);
        Parcelar(nota, QStringLiteral("NÃO"), 3);
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        nota->btnGerarPercelas->click();
        Processar();
    };
    // The third part of each row is the amount, and section() counts from 0. The history is of no
    // interest here.
    const auto valores = [&] {
        QStringList r;
        for (const QString &p : Parcelas(nota)) {
            r << p.section(QLatin1Char('|'), 2, 2);
        }
        return r;
    };
    gerar();
    ASSERT_EQ(valores(), (QStringList{"55.80", "55.80", "55.80"})) << presenter->lastText().toStdString();

    // A second item through the item editor; the editor in front again reads its totals.
    TfchMovimentacaoNFe *item = Adicionar(nota, 120);
    ASSERT_NE(item, nullptr) << presenter->lastText().toStdString();
    TDataSet &i = *dm->zqItens;
    // The values are given directly, one unit at 48.24, and the taxes are set to zero so that the
    // note grows by exactly that amount.
    i.FieldByName(QStringLiteral("qtde"))->SetValue(1);
    i.FieldByName(QStringLiteral("valUn"))->SetValue(QStringLiteral("48.24"));
    i.FieldByName(QStringLiteral("subTotal"))->SetValue(QStringLiteral("48.24"));
    ZerarImpostos(i);
    if (item->cbCST_IPI->currentIndex() < 0) {
        item->cbCST_IPI->setCurrentIndex(0);
    }
    presenter->shown.clear();
    // The No answers whether another item follows, so the item editor closes after this one.
    presenter->answers = {MsgResult::No};
    Botao(item, "BtnOk")->click();
    Processar();
    ASSERT_EQ(MDI.FormCriado<TfchMovimentacaoNFe>(), nullptr) << presenter->lastText().toStdString();
    // The item waits with the note's other pending work on the editor's connection.
    principal.Ativar(nota);
    // 167.40 + 48.24 = 215.64, while the instalments still add up to 167.40. The difference is
    // what the save must notice.
    EXPECT_EQ(dm->zqMovimentacao->FieldByName(QStringLiteral("totalLiquido"))->AsCurrency().toFixed(2), "215.64");

    // The first message is returned, since a refusal has to come before any other text. An empty
    // result means that the save ended without a word.
    const auto salvar = [&] {
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        Botao(nota, "BtnOk")->click();
        Processar();
        return presenter->shown.isEmpty() ? QString() : presenter->shown.first().text;
    };
    EXPECT_EQ(salvar(), QStringLiteral("As parcelas somam R$ 167,40 e a NF-e R$ 215,64; gere as parcelas novamente."));
    ASSERT_EQ(principal.Tela<TfmdMovimentacaoNFe>(), nota) << "the editor stays open";
    // The user is taken to the instalments tab, where the button to make them again is.
    EXPECT_EQ(nota->pgcAbas->tabText(nota->pgcAbas->currentIndex()), QStringLiteral("Parcelamento"));

    // Made again on the note's total they are the note's: 71,88 each.
    gerar();
    // A third of 215.64 is 71.88 with nothing left over. The rows are three again, so the old ones
    // were replaced.
    ASSERT_EQ(valores(), (QStringList{"71.88", "71.88", "71.88"})) << presenter->lastText().toStdString();
    // An instalment edited in the grid no longer adds up either.
    QAbstractItemModel *grade = nota->grdParcelas->model();
    // The column is found by its heading, so the test does not depend on the order of the grid's
    // columns.
    int coluna = -1;
    for (int c = 0; c < grade->columnCount(); ++c) {
        if (grade->headerData(c, Qt::Horizontal).toString() == QLatin1String("Valor")) {
            coluna = c;
        }
    }
    ASSERT_GE(coluna, 0);
    // The change goes through the grid's model, as typing in the cell would. The sum becomes 70.00
    // + 71.88 + 71.88 = 213.76, which is 1.88 short of the note.
    ASSERT_TRUE(grade->setData(grade->index(0, coluna), QStringLiteral("70.00"), Qt::EditRole));
    EXPECT_EQ(salvar(), QStringLiteral("As parcelas somam R$ 213,76 e a NF-e R$ 215,64; gere as parcelas novamente."));
    ASSERT_EQ(principal.Tela<TfmdMovimentacaoNFe>(), nota);
    // Putting the amount back is enough to make the sum agree, so the check looks at the present
    // amounts and not at whether an instalment was touched.
    ASSERT_TRUE(grade->setData(grade->index(0, coluna), QStringLiteral("71.88"), Qt::EditRole));
    EXPECT_EQ(salvar(), QString());
    EXPECT_EQ(principal.Tela<TfmdMovimentacaoNFe>(), nullptr) << "saved and closed";
    // The table is read after the editor has closed: what was stored are the instalments that
    // passed, with neither the first 55.80 nor the 70.00 among them.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT valor FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = %1 ORDER BY "
                                    "parcela")
                         .arg(id)),
              (QStringList{"71.88", "71.88", "71.88"}));
    Segunda(QStringLiteral("DELETE FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = %1").arg(id));
}

} // namespace Teste_UfmdMovimentacaoNFe
