// The note list under offscreen against the whole schema and the data module's shared movement
// query: the filter as a case table over rows of both directions compared with a SELECT of its
// own, the search with typed text as a parameter, deletes refused for coupons and keyed notes,
// a grouping note whose 40 coupons (past what a joined list of keys would hold) are released
// only with a delete that committed, the conversion of a sale that another workstation has not
// emitted meanwhile, the duplicate, the cancellation limits, the hooks of the screens still to
// come called with the row's id, the DANFE of an archived note read back with pdftotext, and
// both stock menu entries reaching the list once.
#include "../../stock/MovimentoTeste.h"
#include "EmissorTeste.h"
#include "NotaTeste.h"
#include "app/UTelas.h"
#include "core/UCatalogoConfig.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "fiscal/RegrasListaMovimentacao.h"
#include "fiscal/UDANFE.h"
#include "fiscal/ui/UlstMovimentacaoNFe.h"
#include "shell/UUserControl.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

namespace Teste_UlstMovimentacaoNFe {

namespace {

// A key of 44 digits for coupon or note n.
QString Chave(int n, const char *modelo = "65")
{
    return QStringLiteral("35260111222333000181") + QLatin1String(modelo) + QStringLiteral("001") +
           QString::number(n).rightJustified(19, QLatin1Char('0'));
}

QString Sql(const QDateTime &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The emitter of these tests: the service status answers as the test sets it.
class EmissorLista : public EmissorTeste
{
public:
    static inline TReturnBoolean servico;
    TReturnBoolean ConsultaServico() override { return servico; }
};

class LstMovimentacaoTest : public MovimentoTeste::Fixture
{
protected:
    static void SetUpTestSuite()
    {
        MovimentoTeste::Fixture::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (701, 'COMPRA TESTE', 'E'), "
                               "(702, 'VENDA TESTE', 'S'), (703, 'REMESSA TESTE', 'S')"));
    }
    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        const QDateTime agora = QDateTime::currentDateTime();
        const QString h23 = Sql(agora.addSecs(-23 * 3600 - 60));
        const QString h25 = Sql(agora.addSecs(-25 * 3600 - 60));
        // The rows of the lists (7001-7099), coupons (7100-7199), both directions.
        QStringList linhas{
            "(7001, 'E', 'NFe', 'M', 701, CURDATE(), NULL, 'N', NULL)",
            "(7002, 'E', 'NFe', 'E', 701, CURDATE(), NULL, 'N', NULL)",
            "(7003, 'E', 'AJU', 'E', NULL, CURDATE(), NULL, 'N', NULL)",
            "(7004, 'E', 'CMP', 'E', NULL, CURDATE(), NULL, 'N', NULL)",
            "(7005, 'E', 'NFe', 'E', 701, CURDATE() - INTERVAL 1 MONTH, NULL, 'N', NULL)",
            QStringLiteral("(7006, 'S', 'NFe', 'E', 702, CURDATE(), '%1', 'N', 'CLIENTE O''BRIEN')")
                .arg(Chave(6, "55")),
            "(7007, 'S', 'NFe', 'C', 703, CURDATE(), NULL, 'N', NULL)",
            "(7008, 'S', 'VB', 'E', NULL, CURDATE(), NULL, 'N', 'CLIENTE VENDA')",
            "(7009, 'S', 'NFCe', 'E', 702, CURDATE(), NULL, 'N', NULL)",
            "(7010, 'S', 'PRO', 'E', NULL, CURDATE(), NULL, 'N', NULL)",
            "(7011, 'S', 'NVC', 'M', 702, CURDATE(), NULL, 'N', NULL)",
            QStringLiteral("(7012, 'S', 'CF', 'E', NULL, CURDATE(), '%1', 'N', NULL)").arg(Chave(12)),
            "(7013, 'S', 'TRA', 'M', 703, CURDATE(), NULL, 'N', NULL)",
            QStringLiteral("(7014, 'S', 'NFe', 'E', 702, CURDATE() - INTERVAL 1 MONTH, '%1', 'N', NULL)")
                .arg(Chave(14, "55")),
            // A grouping note being assembled and one emitted with its key.
            "(7050, 'S', 'NFe', 'M', 702, CURDATE(), NULL, 'N', 'AGRUPADORA')",
            QStringLiteral("(7051, 'S', 'NFe', 'E', 702, CURDATE(), '%1', 'N', NULL)").arg(Chave(51, "55")),
            // Coupons without a key (ECF) and with one, grouped elsewhere.
            "(7140, 'S', 'CF', 'E', NULL, CURDATE(), '', 'S', NULL)",
        };
        for (int i = 0; i < 40; ++i) {
            linhas << QStringLiteral("(%1, 'S', 'NFCe', 'E', NULL, CURDATE(), '%2', 'S', NULL)")
                          .arg(7100 + i)
                          .arg(Chave(100 + i));
        }
        for (int i = 0; i < 3; ++i) {
            linhas << QStringLiteral("(%1, 'S', 'NFCe', 'E', NULL, CURDATE(), '%2', 'S', NULL)")
                          .arg(7141 + i)
                          .arg(Chave(141 + i));
        }
        for (QString &l : linhas) {
            l.insert(l.size() - 1, QStringLiteral(", CURDATE()"));
        }
        Segunda(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, modoMov, tpNota, stMov, idNatOp, "
                               "dtMovimentacao, chaveNFe, englobamento, nomePessoa, dtEmissao) VALUES ") +
                linhas.join(QStringLiteral(", ")));
        Segunda(QStringLiteral("UPDATE movimentacao SET dtEmissao = dtMovimentacao, numNF = 15, numCCe = 0 WHERE "
                               "idMovimentacao BETWEEN 7000 AND 7199"));
        // Emitted notes 23 and 25 hours ago; the first groups three coupons.
        Segunda(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, modoMov, tpNota, stMov, dtMovimentacao, "
                               "dtEmissao, hrEmissao, chaveNFe) VALUES (7020, 'S', 'NFe', 'E', CURDATE(), DATE('%1'), "
                               "TIME('%1'), '%3'), (7021, 'S', 'NFe', 'E', CURDATE(), DATE('%2'), TIME('%2'), '%4'), "
                               "(7022, 'S', 'NFCe', 'C', CURDATE(), CURDATE(), CURTIME(), '%5')")
                    .arg(h23, h25, Chave(20, "55"), Chave(21, "55"), Chave(22)));
        QStringList refs;
        for (int i = 0; i < 40; ++i) {
            refs << QStringLiteral("(7050, 4, '%1')").arg(Chave(100 + i));
        }
        refs << QStringLiteral("(7050, 3, NULL)");
        for (int i = 0; i < 3; ++i) {
            refs << QStringLiteral("(7020, 4, '%1')").arg(Chave(141 + i));
        }
        Segunda(QStringLiteral("INSERT INTO notas_referenciadas (idMovimentacao, tipo, refNFe) VALUES ") +
                refs.join(QStringLiteral(", ")));
        presenter->defaultAnswer = MsgResult::No;
        editados.clear();
    }
    void TearDown() override
    {
        TlstMovimentacaoNFe::NotaModelo2 = nullptr;
        TlstMovimentacaoNFe::EditorNota = TFormClass{};
        TlstMovimentacaoNFe::CancelarNota = nullptr;
        TlstMovimentacaoNFe::CartaCorrecao = nullptr;
        TlstMovimentacaoNFe::ImportarTxt = nullptr;
        TlstMovimentacaoNFe::EmitirNota = nullptr;
        TlstMovimentacaoNFe::EscolherArquivo = nullptr;
        TlstMovimentacaoNFe::ExecutarBusca = nullptr;
        if (TestDb::Available()) {
            Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'LSTMOVIMENTACAO' OR (grupo = "
                                   "'INFOGERAL' AND chave = 'PRASOCANCELAMENTO')"));
            Segunda(QStringLiteral("DROP TABLE IF EXISTS trava_teste"));
        }
        MovimentoTeste::Fixture::TearDown();
    }

    TlstMovimentacaoNFe *Abrir(const char *modo)
    {
        TipoMovimentoAtual = QString::fromLatin1(modo);
        MDI.CriaForm<TlstMovimentacaoNFe>();
        lista = MDI.FormCriado<TlstMovimentacaoNFe>();
        Processar();
        return lista;
    }
    QList<qint64> Ids(qint64 ate = 7099)
    {
        QList<qint64> r;
        TDataSet *q = lista->ZQMestre();
        for (q->First(); !q->Eof(); q->Next()) {
            const qint64 id = q->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
            if (id >= 7000 && id <= ate) {
                r << id;
            }
        }
        return r;
    }
    QList<qint64> Esperados(const QString &sql)
    {
        QList<qint64> r;
        for (const QString &l : Linhas(sql)) {
            r << l.toLongLong();
        }
        return r;
    }
    void IrPara(qint64 id)
    {
        TDataSet *q = lista->ZQMestre();
        auto *grade = lista->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1"));
        int linha = 0;
        for (q->First(); !q->Eof(); q->Next(), ++linha) {
            if (q->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64() == id) {
                grade->setCurrentIndex(grade->model()->index(linha, 0));
                q->SetRecNo(linha + 1);
                return;
            }
        }
        ADD_FAILURE() << "no row " << id;
    }
    QPushButton *Botao(const char *nome) { return lista->findChild<QPushButton *>(QString::fromLatin1(nome)); }
    void Clicar(const char *nome)
    {
        QPushButton *b = Botao(nome);
        ASSERT_TRUE(b) << nome;
        b->click();
        Processar();
    }
    QString Valor(const QString &sql) { return Escalar(sql).toString(); }
    int Englobados(int de, int ate)
    {
        return Escalar(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao BETWEEN %1 AND %2 AND "
                                      "englobamento = 'S'")
                           .arg(de)
                           .arg(ate))
            .toInt();
    }
    void EditorDeTeste()
    {
        TlstMovimentacaoNFe::EditorNota = TFormClass{
            QStringLiteral("TfmdNotaTeste"), [this] {
                TDataSet *q = DM1->zqMovimentacao;
                editados << qMakePair(int(q->State()), q->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64());
                auto *w = new QWidget;
                return w;
            }};
    }

    QPointer<TlstMovimentacaoNFe> lista;
    QList<QPair<int, qint64>> editados;
};

// --- Opening and filter ------------------------------------------------------------------------

TEST_F(LstMovimentacaoTest, EachDirectionHasItsCaptionPeriodAndLists)
{
    Abrir("E");
    ASSERT_TRUE(lista);
    EXPECT_EQ(QStringLiteral("Lista de ENTRADA no estoque"), lista->windowTitle());
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(QDate(hoje.year(), hoje.month(), 1), lista->dtpInicio->date());
    EXPECT_EQ(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), lista->dtpFim->date());
    EXPECT_EQ(13, lista->cbTipo->count());
    EXPECT_EQ(QStringLiteral("Vendas"), lista->cbTipo->itemText(12));
    EXPECT_FALSE(Botao("btnConverterEmNFe")->isVisible());
    EXPECT_EQ((QStringList{QStringLiteral("Todos"), QStringLiteral("[M] Montando"), QStringLiteral("[E] Emitida"),
                           QStringLiteral("[C] Cancelada")}),
              QStringList({lista->cbSituacao->itemText(0), lista->cbSituacao->itemText(1),
                           lista->cbSituacao->itemText(2), lista->cbSituacao->itemText(3)}));
    EXPECT_EQ(QStringLiteral("- Todos"), lista->cbNatop->itemText(0));
    EXPECT_NE(-1, lista->cbNatop->findText(QStringLiteral("[701]  COMPRA TESTE")));
    EXPECT_EQ(-1, lista->cbNatop->findText(QStringLiteral("[702]  VENDA TESTE")));
    EXPECT_EQ((QList<qint64>{7001, 7002, 7003}), Ids());
    // Leaving stores the type position; the exit list's "Produção" is past the entry list's end.
    lista->cbTipo->setCurrentIndex(4);
    Clicar("BtnOk");
    EXPECT_FALSE(lista);
    EXPECT_EQ(QStringLiteral("4"), Valor(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = "
                                                        "'LSTMOVIMENTACAO' AND chave = 'CBNATOP_INDEX'")));
    Abrir("S");
    EXPECT_EQ(QStringLiteral("Lista de SAIDA do estoque"), lista->windowTitle());
    EXPECT_EQ(4, lista->cbTipo->currentIndex());
    ASSERT_EQ(14, lista->cbTipo->count());
    EXPECT_EQ(QStringLiteral("Produção"), lista->cbTipo->itemText(13));
    EXPECT_TRUE(Botao("btnConverterEmNFe")->isVisible());
    lista->cbTipo->setCurrentIndex(13);
    Clicar("BtnOk");
    Abrir("E");
    EXPECT_EQ(0, lista->cbTipo->currentIndex());
}

TEST_F(LstMovimentacaoTest, TheFilterListsWhatAnIndependentSelectFinds)
{
    struct Case
    {
        const char *modo;
        int tipo;
        int situacao;
        int natOp; // 0: every nature
        bool mesAnterior;
        const char *onde; // the same filter written by hand
    };
    const Case cases[] = {
        {"E", 0, 0, 0, false, "tpNota <> 'CMP'"},
        {"E", 0, 0, 0, true, "tpNota <> 'CMP'"},
        {"E", 4, 0, 0, false, "tpNota = 'NFe'"},
        {"E", 4, 2, 0, false, "tpNota = 'NFe' AND stMov = 'E'"},
        {"E", 1, 0, 0, false, "tpNota = 'AJU'"},
        {"E", 4, 0, 701, true, "tpNota = 'NFe' AND idNatOp = 701"},
        {"S", 0, 0, 0, false, "tpNota <> 'CMP'"},
        {"S", 9, 0, 0, false, "tpNota IN ('CF', 'CNF', 'NF1', 'NFe', 'NFCe', 'CFe', 'NVC')"},
        {"S", 9, 2, 0, false, "tpNota IN ('CF', 'CNF', 'NF1', 'NFe', 'NFCe', 'CFe', 'NVC') AND stMov = 'E'"},
        {"S", 9, 0, 702, false, "tpNota IN ('CF', 'CNF', 'NF1', 'NFe', 'NFCe', 'CFe', 'NVC') AND idNatOp = 702"},
        {"S", 4, 3, 703, false, "tpNota = 'NFe' AND stMov = 'C' AND idNatOp = 703"},
        {"S", 4, 1, 0, true, "tpNota = 'NFe' AND stMov = 'M'"},
        {"S", 13, 0, 0, false, "tpNota = 'PRO'"},
        {"S", 12, 0, 0, false, "tpNota = 'VB'"},
        {"S", 8, 0, 0, false, "tpNota = 'NVC'"},
        {"S", 10, 1, 703, false, "tpNota = 'TRA' AND stMov = 'M' AND idNatOp = 703"},
        {"S", 5, 0, 0, false, "tpNota = 'NFCe'"},
    };
    for (const Case &c : cases) {
        if (!lista || TipoMovimentoAtual != QLatin1String(c.modo)) {
            if (lista) {
                lista->Fechar();
                Processar();
            }
            Abrir(c.modo);
            ASSERT_TRUE(lista);
        }
        const QDate fim = lista->dtpFim->date();
        const QDate inicio =
            c.mesAnterior ? QDate(fim.year(), fim.month(), 1).addMonths(-1) : QDate(fim.year(), fim.month(), 1);
        lista->dtpInicio->setDate(inicio);
        lista->cbTipo->setCurrentIndex(c.tipo);
        lista->cbSituacao->setCurrentIndex(c.situacao);
        int natureza = 0;
        for (int i = 1; c.natOp && i < lista->cbNatop->count(); ++i) {
            if (lista->cbNatop->itemText(i).startsWith(QStringLiteral("[%1]").arg(c.natOp))) {
                natureza = i;
            }
        }
        ASSERT_TRUE(!c.natOp || natureza) << c.natOp;
        lista->cbNatop->setCurrentIndex(natureza);
        const QList<qint64> esperados = Esperados(
            QStringLiteral("SELECT idMovimentacao FROM movimentacao WHERE idMovimentacao BETWEEN 7000 AND 7099 AND "
                           "modoMov = '%1' AND dtMovimentacao BETWEEN '%2' AND '%3' AND %4 ORDER BY idMovimentacao")
                .arg(QLatin1String(c.modo), inicio.toString(Qt::ISODate), fim.toString(Qt::ISODate),
                     QLatin1String(c.onde)));
        EXPECT_FALSE(esperados.isEmpty()) << c.onde;
        EXPECT_EQ(esperados, Ids()) << c.modo << " " << c.onde << (c.mesAnterior ? " mes anterior" : "");
    }
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

TEST_F(LstMovimentacaoTest, RowsAreRedWhenCancelledAndGreenWhenEmitted)
{
    Abrir("S");
    auto *grade = lista->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1"));
    TDataSet *q = lista->ZQMestre();
    int linha = 0;
    int vistos = 0;
    for (q->First(); !q->Eof(); q->Next(), ++linha) {
        const QString st = q->FieldByName(QStringLiteral("stMov"))->AsString();
        const QVariant cor = grade->model()->data(grade->model()->index(linha, 0), Qt::ForegroundRole);
        if (st == QLatin1String("C")) {
            EXPECT_EQ(QColor(Qt::red), cor.value<QColor>());
            ++vistos;
        } else if (st == QLatin1String("E")) {
            EXPECT_EQ(QColor(Qt::darkGreen), cor.value<QColor>());
            ++vistos;
        } else {
            EXPECT_FALSE(cor.isValid()) << st.toStdString();
        }
    }
    EXPECT_GE(vistos, 3);
}

TEST_F(LstMovimentacaoTest, TheSearchMatchesTheTypedTextAsAParameterAndLocatesTheRow)
{
    Abrir("S");
    QStringList colunas;
    QList<qint64> achados;
    TlstMovimentacaoNFe::ExecutarBusca = [&](TlstAuxiliar &busca) {
        EXPECT_EQ(QStringLiteral("Busca"), busca.windowTitle());
        busca.SetFiltro(QStringLiteral("O'BRIEN"), false);
        TDataSet *r = busca.zrqAuxiliar;
        for (int i = 0; i < r->FieldCount(); ++i) {
            colunas << r->Fields(i)->FieldName();
        }
        for (r->First(); !r->Eof(); r->Next()) {
            achados << r->FieldByName(QStringLiteral("ID"))->AsInt64();
        }
        r->First();
        return int(QDialog::Accepted);
    };
    IrPara(7013);
    Clicar("BtnLocalizar");
    EXPECT_EQ((QStringList{"ID",        "Chave NF-e",    "Tipo",   "Modo",      "Situação",    "Movimentação",
                           "Emissão",   "Num. NF\\COO",  "Nome",   "CPF\\CNPJ", "Total Bruto", "Descontos",
                           "Acréscimo", "Total Líquido", "Cidade", "UF",        "Bairro",      "Logradouro",
                           "Num. End.", "Cmpl.",         "ECF"}),
              colunas);
    EXPECT_EQ(QList<qint64>{7006}, achados);
    EXPECT_EQ(7006, lista->IdAtual());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    // The search keeps to the list's filter: an entry's text is not found from the exits.
    achados.clear();
    TlstMovimentacaoNFe::ExecutarBusca = [&](TlstAuxiliar &busca) {
        busca.SetFiltro(QStringLiteral("7002"), false);
        TDataSet *r = busca.zrqAuxiliar;
        for (r->First(); !r->Eof(); r->Next()) {
            achados << r->FieldByName(QStringLiteral("ID"))->AsInt64();
        }
        return int(QDialog::Rejected);
    };
    Clicar("BtnLocalizar");
    EXPECT_TRUE(achados.isEmpty());
}

// --- Deleting and the grouped coupons --------------------------------------------------------------

TEST_F(LstMovimentacaoTest, CouponsAndKeyedNotesAreNotDeletedAndNothingIsAsked)
{
    Abrir("S");
    for (qint64 id : {7012, 7051}) {
        IrPara(id);
        Clicar("BtnDelete");
        EXPECT_EQ(QStringLiteral("1"),
                  Valor(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao = %1").arg(id)));
    }
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    lista->Fechar();
    Processar();
    // A note that another workstation emitted since the list read it is not deleted either.
    Abrir("E");
    Segunda(QStringLiteral("UPDATE movimentacao SET stMov = 'E', chaveNFe = '%1' WHERE idMovimentacao = 7001")
                .arg(Chave(1, "55")));
    IrPara(7001);
    presenter->answers = {MsgResult::Yes};
    Clicar("BtnDelete");
    EXPECT_EQ(1, presenter->shown.size()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("1"),
              Valor(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao = 7001")));
    EXPECT_TRUE(Ids().contains(7001));
}

TEST_F(LstMovimentacaoTest, DeletingAGroupingNoteReleasesEveryCouponOnlyWhenTheDeleteCommits)
{
    Abrir("S");
    ASSERT_EQ(40, Englobados(7100, 7139));
    // Answered No: the note and its coupons stay grouped.
    IrPara(7050);
    presenter->answers = {MsgResult::No};
    Clicar("BtnDelete");
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Deseja apagar o registro atual?"), presenter->shown.first().text);
    EXPECT_EQ(QStringLiteral("Apagar registro"), presenter->shown.first().caption);
    EXPECT_EQ(40, Englobados(7100, 7139));

    // A delete the database refuses releases nothing.
    Segunda(QStringLiteral("CREATE TABLE trava_teste (idMovimentacao BIGINT UNSIGNED NOT NULL, FOREIGN KEY "
                           "(idMovimentacao) REFERENCES movimentacao (idMovimentacao)) ENGINE=InnoDB"));
    Segunda(QStringLiteral("INSERT INTO trava_teste VALUES (7050)"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    IrPara(7050);
    Clicar("BtnDelete");
    EXPECT_EQ(2, presenter->shown.size()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("1"),
              Valor(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao = 7050")));
    EXPECT_EQ(40, Englobados(7100, 7139));
    EXPECT_TRUE(lista->ZQMestre()->Active());
    EXPECT_TRUE(Ids().contains(7050));

    // Deleted: all 40 coupons are free again, the keyless ECF coupon is left alone.
    Segunda(QStringLiteral("DROP TABLE trava_teste"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    IrPara(7050);
    Clicar("BtnDelete");
    EXPECT_EQ(1, presenter->shown.size()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("0"),
              Valor(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao = 7050")));
    EXPECT_EQ(0, Englobados(7100, 7139));
    EXPECT_EQ(1, Englobados(7140, 7140));
    EXPECT_EQ(3, Englobados(7141, 7143));
    EXPECT_FALSE(Ids().contains(7050));
}

// --- Conversion and duplicate ------------------------------------------------------------------

TEST_F(LstMovimentacaoTest, OnlyASaleNotYetEmittedBecomesAnNFeBeingAssembled)
{
    Abrir("S");
    IrPara(7006);
    Clicar("btnConverterEmNFe");
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("O registro não pode ser convertido em NFe"), presenter->shown.first().text);
    EXPECT_EQ(MsgFlags::Information, presenter->shown.first().flags);
    EXPECT_EQ(QStringLiteral("Lista de SAIDA do estoque"), presenter->shown.first().caption);

    // Answered No: nothing changes.
    presenter->shown.clear();
    IrPara(7008);
    presenter->answers = {MsgResult::No};
    Clicar("btnConverterEmNFe");
    EXPECT_EQ(QStringLiteral("Deseja converte o registro em NFe?"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("VB|E"), Linhas(QStringLiteral("SELECT tpNota, stMov FROM movimentacao WHERE "
                                                            "idMovimentacao = 7008"))
                                          .value(0));

    // Another workstation gave it a key meanwhile: refused, the stored row as it was.
    Segunda(QStringLiteral("UPDATE movimentacao SET chaveNFe = '%1' WHERE idMovimentacao = 7008").arg(Chave(8, "55")));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    IrPara(7008);
    Clicar("btnConverterEmNFe");
    EXPECT_EQ(QStringLiteral("O registro não pode ser convertido em NFe"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("VB|E"), Linhas(QStringLiteral("SELECT tpNota, stMov FROM movimentacao WHERE "
                                                            "idMovimentacao = 7008"))
                                          .value(0));
    EXPECT_EQ(QStringLiteral("VB"), lista->Campo("tpNota"));

    Segunda(QStringLiteral("UPDATE movimentacao SET chaveNFe = NULL WHERE idMovimentacao = 7008"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    IrPara(7008);
    Clicar("btnConverterEmNFe");
    EXPECT_EQ(1, presenter->shown.size()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("NFe|M"), Linhas(QStringLiteral("SELECT tpNota, stMov FROM movimentacao WHERE "
                                                             "idMovimentacao = 7008"))
                                           .value(0));
    EXPECT_EQ(QStringLiteral("NFe"), lista->Campo("tpNota"));
}

TEST_F(LstMovimentacaoTest, ADuplicateWithoutInversionIsTheLastRowAndWithInversionLeavesTheList)
{
    Abrir("S");
    IrPara(7008);
    Clicar("cxbDuplicarNFe");
    EXPECT_EQ(QStringLiteral("Nota não é uma NFe."), presenter->lastText());
    EXPECT_EQ(MsgFlags::Information, presenter->shown.last().flags);

    presenter->shown.clear();
    IrPara(7006);
    presenter->answers = {MsgResult::Yes, MsgResult::No};
    Clicar("cxbDuplicarNFe");
    EXPECT_EQ(QStringLiteral("NFe duplicada com sucesso."), presenter->lastText());
    TDataSet *q = lista->ZQMestre();
    const qint64 copia = lista->IdAtual();
    EXPECT_GT(copia, 7143);
    EXPECT_EQ(q->RecordCount(), q->RecNo());
    EXPECT_EQ(QStringLiteral("M"), lista->Campo("stMov"));
    EXPECT_EQ(QString(), lista->Campo("chaveNFe"));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("numNF"))->IsNull());
    EXPECT_EQ(QStringLiteral("S|M|<null>|CLIENTE O'BRIEN"),
              Linhas(QStringLiteral("SELECT modoMov, stMov, COALESCE(numNF, '<null>'), nomePessoa FROM movimentacao "
                                    "WHERE idMovimentacao = %1")
                         .arg(copia))
                  .value(0));

    presenter->shown.clear();
    const QList<qint64> antes = Ids(1000000);
    IrPara(7006);
    presenter->answers = {MsgResult::Yes, MsgResult::Yes};
    Clicar("cxbDuplicarNFe");
    EXPECT_EQ(QStringLiteral("NFe duplicada com sucesso."), presenter->lastText());
    EXPECT_EQ(QStringLiteral("1"), Valor(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao > %1 "
                                                        "AND modoMov = 'E' AND nomePessoa = 'CLIENTE O''BRIEN'")
                                             .arg(copia)));
    lista->ZQMestre()->Refresh();
    EXPECT_EQ(antes, Ids(1000000));
}

// --- Cancellation, hooks ---------------------------------------------------------------------------

TEST_F(LstMovimentacaoTest, TheCancellationKeepsToTheLimitAsksPastADayAndReleasesTheCoupons)
{
    QList<qint64> cancelados;
    bool confirma = false;
    TlstMovimentacaoNFe::CancelarNota = [&](QWidget *, qint64 id) {
        cancelados << id;
        return confirma;
    };
    Abrir("S");
    struct Case
    {
        qint64 id;
        const char *limite; // nullptr: the default of 120 hours
        std::deque<int> respostas;
        const char *mensagem; // the one message shown, nullptr for none
        bool chamado;
    };
    const Case cases[] = {
        {7020, nullptr, {}, nullptr, true},
        {7021, nullptr, {MsgResult::Yes}, "Deseja efetuar o cancelamento?", true},
        {7021, nullptr, {MsgResult::No}, "Deseja efetuar o cancelamento?", false},
        {7021, "24", {}, "Uma NFe/NFCe só pode ser cancelada em até 24 horas apos sua emissão.", false},
        {7020, "24", {}, nullptr, true},
        {7022, nullptr, {}, "A NFe/NFCe já foi cancelada.", false},
        {7008, nullptr, {}, nullptr, false},
    };
    for (const Case &c : cases) {
        if (c.limite) {
            Segunda(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('INFOGERAL', "
                                   "'PRASOCANCELAMENTO', '%1')")
                        .arg(QLatin1String(c.limite)));
        } else {
            Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL' AND chave = "
                                   "'PRASOCANCELAMENTO'"));
        }
        presenter->shown.clear();
        presenter->answers = c.respostas;
        cancelados.clear();
        IrPara(c.id);
        Clicar("BitBtn2");
        if (c.mensagem) {
            ASSERT_EQ(1, presenter->shown.size()) << c.id;
            EXPECT_TRUE(presenter->shown.first().text.endsWith(QString::fromUtf8(c.mensagem)))
                << presenter->shown.first().text.toStdString();
        } else {
            EXPECT_TRUE(presenter->shown.isEmpty()) << c.id << presenter->lastText().toStdString();
        }
        EXPECT_EQ(c.chamado ? QList<qint64>{c.id} : QList<qint64>{}, cancelados) << c.id;
    }
    EXPECT_EQ(QString::fromUtf8("Uma NFe/NFCe só pode ser cancelada até 24 horas depois da emissão,\r"
                                "após isso o cancelamento é passível de multa de acordo com o estado do emissor.\r"
                                "Deseja efetuar o cancelamento?"),
              RegrasListaMovimentacao::PerguntaMulta());
    // A dialog that did not cancel releases nothing; one that did releases the note's coupons.
    EXPECT_EQ(3, Englobados(7141, 7143));
    confirma = true;
    IrPara(7020);
    Clicar("BitBtn2");
    EXPECT_EQ(QList<qint64>{7020}, cancelados);
    EXPECT_EQ(0, Englobados(7141, 7143));
    EXPECT_EQ(40, Englobados(7100, 7139));
}

// A note cancelled at the authority whose accounts could not be cancelled then: the list offers
// the accounts step again, and it cancels them once the register and the reversal account exist.
TEST_F(LstMovimentacaoTest, ACancelledNoteWithOpenAccountsOffersTheAccountsStepAgain)
{
    Segunda(QStringLiteral("DELETE FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = 7022"));
    Segunda(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('DI', 'DINHEIRO')"));
    Segunda(QStringLiteral("INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao) VALUES ('1.01', 'VENDAS')"));
    Segunda(QStringLiteral("INSERT INTO contas (tpOrigem, tipo, status, idOrigem, idCaixa, dtLancamento, "
                           "dtVencimento, valor, codTipoPg, codContasCaixa) VALUES ('MOV', 'C', 'A', 7022, 1, NOW(), "
                           "CURDATE(), 30, 'DI', '1.01')"));
    Abrir("S");
    IrPara(7022);
    const QString status = QStringLiteral("SELECT status FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = 7022");
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    Clicar("BitBtn2");
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_TRUE(presenter->shown.first().text.startsWith(QStringLiteral("A NFe/NFCe já foi cancelada, mas")));
    EXPECT_EQ(QStringLiteral("A"), Valor(status));
    // Without the reversal account the step fails again and says so; with it, it cancels.
    const int caixa = IdCaixaAtual;
    IdCaixaAtual = 1;
    Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL' AND chave = 'CODCONTACAIXAESTORNO'"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Clicar("BitBtn2");
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("Defina uma conta de caixa padrão para o estorno.")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("A"), Valor(status));
    Segunda(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('INFOGERAL', "
                           "'CODCONTACAIXAESTORNO', '1.01')"));
    presenter->answers = {MsgResult::Yes};
    Clicar("BitBtn2");
    EXPECT_EQ(QStringLiteral("C"), Valor(status));
    IdCaixaAtual = caixa;
    Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL' AND chave = 'CODCONTACAIXAESTORNO'"));
    Segunda(QStringLiteral("DELETE FROM contas WHERE tpOrigem = 'MOV' AND idOrigem = 7022"));
}

TEST_F(LstMovimentacaoTest, TheScreensStillToComeAreCalledWithTheRowOrNotAtAll)
{
    // Unbound: the buttons do nothing and the row stays as it was.
    Abrir("S");
    IrPara(7006);
    for (const char *b : {"BtnAdd", "BtnEdit", "BitBtn2", "BitBtn4", "btnImportarTxt"}) {
        Clicar(b);
        EXPECT_EQ(int(TDataSetState::dsBrowse), int(lista->ZQMestre()->State())) << b;
    }
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    // The emission is the list's own: an emitted note is refused with the list's caption.
    Clicar("btnNFe");
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("A NFe/NFCe já foi emitida."), presenter->shown.first().text);
    EXPECT_EQ(lista->windowTitle(), presenter->shown.first().caption);
    EXPECT_EQ(qint64(7006), lista->IdAtual());
    presenter->shown.clear();
    // A row being edited is not emitted under the editor's feet.
    IrPara(7009);
    lista->ZQMestre()->Edit();
    Clicar("btnNFe");
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("A nota está em edição. Salve-a ou cancele-a antes de emiti-la."),
              presenter->shown.first().text);
    lista->ZQMestre()->Cancel();
    presenter->shown.clear();
    IrPara(7006);
    lista->Fechar();
    Processar();

    EditorDeTeste();
    QList<qint64> cartas;
    int modelo2 = 0;
    QList<TlstMovimentacaoNFe *> emitidas;
    TlstMovimentacaoNFe::CartaCorrecao = [&](QWidget *, qint64 id) { cartas << id; };
    TlstMovimentacaoNFe::NotaModelo2 = [&](QWidget *, TConexao &c) {
        EXPECT_EQ(DM1->ZConnection, &c);
        ++modelo2;
    };
    TlstMovimentacaoNFe::EmitirNota = [&](TlstMovimentacaoNFe &l) { emitidas << &l; };
    Abrir("S");
    IrPara(7006);
    Clicar("BtnEdit");
    ASSERT_EQ(1, editados.size());
    EXPECT_EQ(qMakePair(int(TDataSetState::dsEdit), qint64(7006)), editados.first());
    lista->ZQMestre()->Cancel();
    Clicar("btnNFe");
    EXPECT_EQ(QList<TlstMovimentacaoNFe *>{lista.data()}, emitidas);
    Clicar("BitBtn4");
    IrPara(7009);
    Clicar("BitBtn4");
    EXPECT_EQ(QList<qint64>{7006}, cartas);
    Clicar("btnRomaneio");
    EXPECT_EQ((QList<QPair<qint64, QString>>{{7009, QStringLiteral("S")}}), romaneios);
    // "NFVC" opens the model-2 note instead of the editor.
    lista->cbTipo->setCurrentIndex(8);
    Clicar("BtnAdd");
    EXPECT_EQ(1, modelo2);
    EXPECT_EQ(1, editados.size());
    lista->cbTipo->setCurrentIndex(0);
    Clicar("BtnAdd");
    ASSERT_EQ(2, editados.size());
    EXPECT_EQ(int(TDataSetState::dsInsert), editados.last().first);
    lista->ZQMestre()->Cancel();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    // The key of the row to the clipboard.
    IrPara(7006);
    Clicar("BitBtn3");
    EXPECT_EQ(Chave(6, "55"), QGuiApplication::clipboard()->text());
}

TEST_F(LstMovimentacaoTest, AnImportedFileIsCommittedOnlyWhenTheImporterSucceeded)
{
    QStringList pedidos;
    TlstMovimentacaoNFe::EscolherArquivo = [&](QWidget *, const QString &titulo, const QString &filtro) {
        pedidos << titulo + QLatin1Char('|') + filtro;
        return QStringLiteral("/tmp/nota.txt");
    };
    int id = 7090;
    bool falha = false;
    TlstMovimentacaoNFe::ImportarTxt = [&](TConexao &c, const QString &arquivo) {
        EXPECT_EQ(QStringLiteral("/tmp/nota.txt"), arquivo);
        QSqlQuery q(c.Db());
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, modoMov, tpNota, stMov, "
                                          "dtMovimentacao, dtEmissao) VALUES (%1, 'S', 'NFe', 'M', CURDATE(), "
                                          "CURDATE())")
                               .arg(id)))
            << q.lastError().text().toStdString();
        TReturnBoolean r;
        r.HasError = falha;
        r.Mensage = falha ? QStringLiteral("Falhou") : QStringLiteral("Importado");
        return r;
    };
    Abrir("S");
    Clicar("btnImportarTxt");
    EXPECT_EQ(QStringList{QStringLiteral("Arquivo NFe|NFe|*.txt")}, pedidos);
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Importado"), presenter->shown.first().text);
    EXPECT_EQ(MsgFlags::Information, presenter->shown.first().flags);
    EXPECT_EQ(QStringLiteral("1"),
              Valor(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao = 7090")));
    EXPECT_TRUE(Ids().contains(7090));

    presenter->shown.clear();
    id = 7091;
    falha = true;
    Clicar("btnImportarTxt");
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Falhou"), presenter->shown.first().text);
    EXPECT_EQ(MsgFlags::Warning, presenter->shown.first().flags);
    EXPECT_EQ(QStringLiteral("0"),
              Valor(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao = 7091")));
}

// --- Two workstations at once ------------------------------------------------------------------

TEST_F(LstMovimentacaoTest, WhatTheChecksReadStaysLockedUntilTheFirstWorkstationEnds)
{
    Segunda(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES (9701, 'NFE', "
                           "'1', 'TESTE', 41)"));
    TConexao outra;
    ConfigureTestConexao(outra, Schema());
    outra.Connect();
    QSqlQuery(outra.Db()).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    TConexao &primeira = *dm->ZConnection;
    struct Case
    {
        const char *nome;
        std::function<QVariant(TConexao &)> ler;
    };
    const Case cases[] = {
        {"ProximoNumeroNF", [](TConexao &c) { return QVariant(RegrasListaMovimentacao::ProximoNumeroNF(c, 9701)); }},
        {"ConvertivelEmNFe", [](TConexao &c) { return QVariant(RegrasListaMovimentacao::ConvertivelEmNFe(c, 7008)); }},
        {"PodeApagarNoBanco",
         [](TConexao &c) { return QVariant(RegrasListaMovimentacao::PodeApagarNoBanco(c, 7050)); }},
    };
    for (const Case &c : cases) {
        const QVariant lido = c.ler(primeira);
        EXPECT_TRUE(lido.toInt() > 0) << c.nome;
        // The second workstation waits for the row: here it gives up after a second.
        EXPECT_THROW(c.ler(outra), Exception) << c.nome;
        outra.Rollback();
        primeira.Rollback();
        EXPECT_EQ(lido, c.ler(outra)) << c.nome;
        outra.Rollback();
    }
    // The number the first one wrote is the one the second reads past.
    EXPECT_EQ(42, RegrasListaMovimentacao::ProximoNumeroNF(primeira, 9701));
    ASSERT_TRUE(
        QSqlQuery(primeira.Db()).exec(QStringLiteral("UPDATE aidfs SET ultimoNumero = 42 WHERE idAidf = 9701")));
    primeira.Commit();
    EXPECT_EQ(43, RegrasListaMovimentacao::ProximoNumeroNF(outra, 9701));
    outra.Rollback();
    Segunda(QStringLiteral("DELETE FROM aidfs WHERE idAidf = 9701"));
}

// --- Printing and the service status ---------------------------------------------------------------

class LstMovimentacaoEmissorTest : public LstMovimentacaoTest
{
protected:
    void SetUp() override
    {
        LstMovimentacaoTest::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        ASSERT_TRUE(pasta.isValid());
        SetConfigFileName(pasta.filePath(QStringLiteral("LOJA.cfg")));
        TConfigIni::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        SetCfgText(*dm->ZConnection, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
        Empresa = TEmpresa();
        Empresa.UF = QStringLiteral("SP");
        Empresa.Ambiente = 2;
        Empresa.CRT = 1;
        Empresa.CNPJ = QStringLiteral("11222333000181");
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
        Empresa.Retorno = pasta.filePath(QStringLiteral("Retorno")) + QLatin1Char('\\');
        for (TTipoEmissorNFe t : {TTipoEmissorNFe::Proprio, TTipoEmissorNFe::UniNFe, TTipoEmissorNFe::Monitor}) {
            TEmissorNFeFactory::RegistrarEmissor(t, [](TTipoVendaXML v, TConexao &c, TTipoOperacao o) {
                return TEmissorNFe::CreateInstance<EmissorLista>(v, c, o);
            });
        }
        SetImpressaoPaginasDANFE([this](const TDocumentoDANFE &doc, const TDestinoDANFE &) {
            impressos << TextoPDF(GerarPDFDANFE(doc, TDestinoDANFE::TForma::A4));
        });
    }
    void TearDown() override
    {
        SetImpressaoPaginasDANFE({});
        for (TTipoEmissorNFe t : {TTipoEmissorNFe::Proprio, TTipoEmissorNFe::UniNFe, TTipoEmissorNFe::Monitor}) {
            TEmissorNFeFactory::RemoverEmissor(t);
        }
        TEmissorNFe::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        Empresa = TEmpresa();
        LstMovimentacaoTest::TearDown();
    }
    static QString TextoPDF(const QByteArray &pdf)
    {
        QTemporaryDir d;
        const QString arquivo = d.filePath(QStringLiteral("danfe.pdf"));
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly)) {
            return {};
        }
        f.write(pdf);
        f.close();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Writes a file into the emitter's archive where the key's note or event belongs.
    void Arquivar(TTipoXML tipo, const QString &chave, const QByteArray &bytes)
    {
        TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFe, *DM1->ZConnection, toEmissao);
        ASSERT_TRUE(e);
        const TReturnString c = e->GetCaminhoXML(tipo, chave, QStringLiteral("1"));
        ASSERT_FALSE(c.HasError) << c.Mensage.toStdString();
        QDir().mkpath(QFileInfo(c.Value).path());
        QFile f(c.Value);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir pasta;
    QStringList impressos;
};

TEST_F(LstMovimentacaoEmissorTest, TheDanfeOfTheRowIsTheArchivedNoteOfItsKey)
{
    TNotaNFe nota = NotaTeste::Nota(55);
    nota.Protocolo = NotaTeste::Protocolo(nota.Chave());
    Arquivar(txNFe, nota.Chave(), nota.Gravar());
    Segunda(QStringLiteral("UPDATE movimentacao SET chaveNFe = '%1' WHERE idMovimentacao = 7051").arg(nota.Chave()));
    Abrir("S");
    IrPara(7051);
    Clicar("BtnPrint");
    ASSERT_EQ(1, impressos.size()) << presenter->lastText().toStdString();
    EXPECT_TRUE(impressos.first().simplified().contains(ChaveFormatadaDANFE(nota.Chave())));
    EXPECT_TRUE(impressos.first().contains(QStringLiteral("RAÇÃO CÃES 15KG")));
    EXPECT_TRUE(impressos.first().contains(QStringLiteral("135240000012345")));

    // "CCE": a note without a correction letter says so; one with it prints the letter.
    Clicar("btnImpCCE");
    EXPECT_EQ(QStringLiteral("NFe não tem carta de correção."), presenter->lastText());
    EXPECT_EQ(MsgFlags::Error, presenter->shown.last().flags);
    EXPECT_EQ(1, impressos.size());
    Arquivar(txCCe, nota.Chave(), NotaTeste::Evento(TTipoEventoNFe::CCe, nota.Chave()).Gravar());
    Segunda(QStringLiteral("UPDATE movimentacao SET numCCe = 1 WHERE idMovimentacao = 7051"));
    lista->ZQMestre()->Refresh();
    IrPara(7051);
    presenter->shown.clear();
    Clicar("btnImpCCE");
    ASSERT_EQ(2, impressos.size()) << presenter->lastText().toStdString();
    EXPECT_TRUE(impressos.last().contains(QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA")));
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();

    // A row whose note is not in the archive prints nothing of another note.
    IrPara(7006);
    Clicar("BtnPrint");
    EXPECT_EQ(2, impressos.size());
}

TEST_F(LstMovimentacaoEmissorTest, TheServiceStatusSaysOnlyWhatTheServiceAnswered)
{
    Abrir("S");
    IrPara(7006);
    struct Case
    {
        bool erro;
        bool valor;
        const char *mensagem;
        int flags;
    };
    const Case cases[] = {
        {false, true, "Serviço em Operação", MsgFlags::Information},
        {true, false, "Serviço paralisado", MsgFlags::Error},
        {false, false, nullptr, 0},
    };
    for (const Case &c : cases) {
        presenter->shown.clear();
        EmissorLista::servico.HasError = c.erro;
        EmissorLista::servico.Value = c.valor;
        EmissorLista::servico.Mensage = c.erro ? QString::fromUtf8(c.mensagem) : QString();
        Clicar("btnSituacaoServico");
        if (c.mensagem) {
            ASSERT_EQ(1, presenter->shown.size());
            EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->shown.first().text);
            EXPECT_EQ(c.flags, presenter->shown.first().flags);
        } else {
            EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        }
    }
}

// --- The menu ----------------------------------------------------------------------------------

// A suite of its own, last in the file: the table of screens installs what stays for the rest of
// the program (the rights catalogue among it, which closes catalogued buttons to nobody logged in).
class LstMovimentacaoMenuTest : public LstMovimentacaoTest
{
};

TEST_F(LstMovimentacaoMenuTest, BothStockEntriesOpenTheListOnceAndSetItsDirection)
{
    auto *barra = new TMainMenuEx(janela.get());
    janela->setMenuBar(barra);
    auto *botoes = new TCategoryButtonsEx(janela.get());
    TMenuPrincipal m(janela.get(), barra, botoes);
    m.Conexao = dm->ZConnection;
    m.Direitos = [](const QString &) { return true; };
    m.Montar();
    RegistrarTelas(m);
    m.AplicarDireitos();
    TMenuItemEx *entrada = m.Item(QStringLiteral("EntradanoEstoque1"));
    TMenuItemEx *saida = m.Item(QStringLiteral("SaidanoEstoque1"));
    ASSERT_TRUE(entrada && saida);
    ASSERT_TRUE(entrada->isEnabled());
    ASSERT_TRUE(saida->isEnabled());
    saida->trigger();
    Processar();
    lista = MDI.FormCriado<TlstMovimentacaoNFe>();
    ASSERT_TRUE(lista);
    EXPECT_EQ(QStringLiteral("Lista de SAIDA do estoque"), lista->windowTitle());
    EXPECT_TRUE(Ids().contains(7006));
    EXPECT_FALSE(Ids().contains(7001));
    entrada->trigger();
    Processar();
    EXPECT_EQ(QStringLiteral("Uma janela do estoque já está aberta."), presenter->lastText());
    EXPECT_EQ(QStringLiteral("S"), TipoMovimentoAtual);
    EXPECT_EQ(1, area->subWindowList().size());
    lista->Fechar();
    Processar();
    entrada->trigger();
    Processar();
    lista = MDI.FormCriado<TlstMovimentacaoNFe>();
    ASSERT_TRUE(lista);
    EXPECT_EQ(QStringLiteral("Lista de ENTRADA no estoque"), lista->windowTitle());
    EXPECT_EQ((QList<qint64>{7001, 7002, 7003}), Ids());
    lista->Fechar();
    Processar();
    TfrmPermissoes::SetMenuPrincipal(nullptr);
    TUserControl::LimparCatalogoExtras();
}

} // namespace

} // namespace Teste_UlstMovimentacaoNFe
