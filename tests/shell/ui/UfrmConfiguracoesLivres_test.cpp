// The free settings screen under the offscreen platform, on tables built from the system's own
// definitions: what a fresh database and settings file show and store, the loyalty checks, the
// matrix-printer grid, "Cancelar" that leaves everything as it was, a failed save that keeps
// nothing and keeps what was typed, and the passwords kept protected and shown masked.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UProtecao.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UfrmConfiguracoesLivres.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UfrmConfiguracoesLivres {

namespace {

class UfrmConfiguracoesLivresTest : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_cfl"); }
    // A connection of its own on the schema, auto-commit: what another workstation sees.
    static QSqlDatabase Aux() { return TestDb::SchemaConnection(QStringLiteral("configlivres_aux"), Schema()); }
    static void Exec(const QString &sql) { TestDb::ExecOn(Aux(), sql); }
    static QVariant Valor(const QString &grupo, const QString &chave)
    {
        QSqlQuery q(Aux());
        q.prepare(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = ? AND chave = ?"));
        q.addBindValue(grupo);
        q.addBindValue(chave);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    static int Linhas(const QString &where = QString())
    {
        QSqlQuery q(Aux());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM configuracoes ") + where));
        return q.next() ? q.value(0).toInt() : -1;
    }
    static QList<QPair<QString, QString>> ImpressorasNaTabela()
    {
        QSqlQuery q(Aux());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT chave, valor FROM configuracoes WHERE grupo = 'IMPRESSORAMATRICIAL' ORDER BY chave")));
        QList<QPair<QString, QString>> out;
        while (q.next()) {
            out << qMakePair(q.value(0).toString(), q.value(1).toString());
        }
        return out;
    }

    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        SetConfigFileName(home.filePath(QStringLiteral("ZUVO teste.cfg")));
        TConfigIni::DeleteInstance();
        SetProtectionKey(QByteArray(32, '\x5a'));
        CriarTabelas();
        for (const char *t :
             {"configuracoes", "caixas", "contas_caixa", "cfops", "nat_op", "estoque", "tabela_precos"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Empresa = TEmpresa{};
        presenter = &ScriptedPresenter::Install();
        TfrmConfiguracoesLivres::EscolherArquivo = [this](QWidget *, const QString &titulo, const QString &) {
            titulos << titulo;
            return arquivoEscolhido;
        };
        TfrmConfiguracoesLivres::EscolherPasta = [](QWidget *, const QString &) { return QString(); };
        conexao = MakeTestConexao();
        conexao->Database = Schema();
        conexao->Connect();
    }
    void TearDown() override
    {
        if (!TestDb::Available()) {
            return;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmConfiguracoesLivres::EscolherArquivo = nullptr;
        TfrmConfiguracoesLivres::EscolherPasta = nullptr;
        if (conexao && conexao->Connected()) {
            conexao->Rollback();
        }
        conexao.reset();
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        SetProtectionKey(QByteArray());
    }
    static void TearDownTestSuite()
    {
        if (TestDb::Available() && criadas) {
            QSqlDatabase::removeDatabase(QStringLiteral("configlivres_aux"));
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Schema()));
            criadas = false;
        }
    }

    // A few rows for the lists: registers, accounts, natures with CFOPs, stock locations, price tables.
    void Cadastros()
    {
        Exec(QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA 1'), (2, 'C', "
                            "'CAIXA 2'), (3, 'B', 'BANCO')"));
        Exec(QStringLiteral(
            "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, tpTransferencia) VALUES "
            "('1.01', 'VENDAS', 'L', 'C', 0), ('1.02', 'OUTRAS RECEITAS', 'L', 'C', 0), ('1.09', 'SUPRIMENTO', 'L', "
            "'C', 1), ('2.01', 'FRETE', 'L', 'D', 0), ('2.02', 'TAXAS', 'L', 'D', 0), ('2.09', 'SANGRIA', 'L', 'D', "
            "1), ('2', 'DESPESAS', 'S', 'D', 0)"));
        Exec(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (2, 'VENDA', 'S'), (3, "
                            "'BONIFICACAO', 'S'), (1, 'COMPRA', 'E')"));
        Exec(QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, descricao) VALUES ('5102', 2, 'VENDA MERC'), "
                            "('5910', 3, 'BONIFICACAO'), ('6102', 2, 'VENDA FORA')"));
        Exec(QStringLiteral("INSERT INTO estoque (idEstoque, status, descricao) VALUES (1, 'A', 'GERAL'), (2, 'A', "
                            "'LOJA'), (3, 'I', 'ANTIGO')"));
        Exec(QStringLiteral("INSERT INTO tabela_precos (idTabelaPreco, status, nome) VALUES (1, 'A', 'VAREJO')"));
    }

    std::unique_ptr<TfrmConfiguracoesLivres> Abrir()
    {
        auto w = std::make_unique<TfrmConfiguracoesLivres>(*conexao);
        w->show();
        return w;
    }
    template <class T> static T *Achar(QWidget &w, const char *nome)
    {
        T *c = w.findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(nullptr, c) << nome;
        return c;
    }
    static void Clicar(QWidget &w, const char *nome) { QTest::mouseClick(Achar<QPushButton>(w, nome), Qt::LeftButton); }
    // A new printer row typed into the grid (Insert key, then both cells).
    static void NovaImpressora(TfrmConfiguracoesLivres &w, const QString &impressora, const QString &comunicacao)
    {
        QTest::keyClick(w.grdImpressoras, Qt::Key_Insert);
        const QModelIndex atual = w.grdImpressoras->currentIndex();
        w.grdImpressoras->model()->setData(atual.siblingAtColumn(0), impressora);
        w.grdImpressoras->model()->setData(atual.siblingAtColumn(1), comunicacao);
    }

    QTemporaryDir home;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> conexao;
    QString arquivoEscolhido;
    QStringList titulos;

private:
    static inline bool criadas = false;
    static void CriarTabelas()
    {
        if (criadas) {
            return;
        }
        TDB db;
        PrepararModeloTeste(db, Schema());
        DefConfiguracoes(db);
        DefCaixas(db);
        DefContasCaixa(db);
        DefNatOp(db);
        DefCfops(db);
        DefEstoque(db);
        DefTabelaPrecos(db);
        db.CriarDB();
        criadas = true;
    }
};

TEST_F(UfrmConfiguracoesLivresTest, AFreshDatabaseAndSettingsFileShowTheScreensDefaults)
{
    REQUIRE_TEST_DB();
    Cadastros();
    Empresa.CRT = 1;
    auto w = Abrir();
    EXPECT_EQ(QStringLiteral("Configurações"), w->windowTitle());
    EXPECT_EQ(w->tsGeral, w->pcConfiguracoes->currentWidget());
    const QStringList paginas{QStringLiteral("Geral"),
                              QStringLiteral("NFe"),
                              QStringLiteral("Contas"),
                              QStringLiteral("Vendas"),
                              QStringLiteral("Ordem de servico"),
                              QStringLiteral("Estoque"),
                              QStringLiteral("Email"),
                              QStringLiteral("Impressoras Matriciais")};
    for (int i = 0; i < paginas.size(); ++i) {
        EXPECT_EQ(paginas[i], w->pcConfiguracoes->tabText(i));
    }

    struct CheckCase
    {
        const char *nome;
        bool marcado;
    };
    const CheckCase checks[] = {
        {"cbAlterarPrecoCompra", false},
        {"cbBloquearCpfCnpjRepetido", false},
        {"cbNaoExigirCpfCnpj", false},
        {"cbOtimizarListaProdutos", false},
        {"cbControleDoCaixa", false},
        {"cbBatimentoDoCaixa", true},
        {"cbInformarMotivoDiferenca", true},
        {"cbCartaoFidelidade", false},
        {"cbHttpIndy", false},
        {"cbNovaParcela", false},
        {"cbMultaJurosRelatorios", false},
        {"cbHabilitarDadosVeiculo", false},
        {"cbGerarEntrega", false},
        {"cbGerarCarnePromissoria", false},
        {"cbBloquearFinalizacao", false},
        {"cbUsarUniDANFE", false},
    };
    for (const CheckCase &c : checks) {
        EXPECT_EQ(c.marcado, Achar<QCheckBox>(*w, c.nome)->isChecked()) << c.nome;
    }

    struct TextoCase
    {
        const char *nome;
        const char *texto;
    };
    const TextoCase textos[] = {
        {"edtPontosPorValorPago", "1"}, {"edtValidadePontos", "1"},    {"edtPontosPorValorDeVenda", "1"},
        {"edtDiasAntecipado", "0"},     {"edtDesconto", "0,00"},       {"edtDiasAddVencimento", "0"},
        {"edtDiasAtrazo", "0"},         {"edtMulta", "0,00"},          {"edtJuros", "0,00"},
        {"edtPortaEmail", "587"},       {"edtNomeRemetente", ""},      {"edtMotivoContingencia", ""},
        {"edtSenhaCertificado", ""},    {"edtClienteVendaBalcao", ""},
    };
    for (const TextoCase &c : textos) {
        EXPECT_EQ(QString::fromUtf8(c.texto), Achar<QLineEdit>(*w, c.nome)->text()) << c.nome;
    }
    // The postal-code service of the person record.
    EXPECT_EQ(QStringLiteral("https://viacep.com.br/ws/{cep}/json/"), Achar<QLineEdit>(*w, "edtCepURL")->text());
    EXPECT_EQ(QStringLiteral("10"), Achar<QLineEdit>(*w, "edtCepTempoLimite")->text());
    EXPECT_EQ(QString(), Achar<QLineEdit>(*w, "edtCepSenha")->text());

    struct ComboCase
    {
        const char *nome;
        const char *texto;
    };
    const ComboCase combos[] = {
        {"cbTpEmissao", "[1] Emissão normal"},
        {"cbNatOpFidelidade", "- Sem Nat. Op."},
        {"cbModoVenda", "[0] Varejo"},
        {"cbTipoComissao", "[0] Normal"},
        {"cbTabelaPrecoPadrao", "- Padrão"},
        {"cbEstoqueUSO", "- Todos"},
        {"cbEstoquePadraoVenda", "[1]  GERAL"},
        // An account never set shows empty, not the first account of the chart.
        {"cbContaCaixaVenda", ""},
        {"cbContaCaixaFrete", ""},
        {"cbContaCaixaSuprimento", ""},
        {"cbContaCaixaSangria", ""},
        {"cbCaixaSuprimentoSangria", "[1]  CAIXA 1"},
        {"cbCaixaPadrao", ""},
        {"cbPrimeiroAgendamento", "08:00:00"},
        {"cbUltimoAgendamento", "18:00:00"},
        {"cbBalanca", "Toledo MGV"},
    };
    for (const ComboCase &c : combos) {
        EXPECT_EQ(QString::fromUtf8(c.texto), Achar<QComboBox>(*w, c.nome)->currentText()) << c.nome;
    }
    // One price table: no "[T] Todos"; the CFOP list belongs to no nature yet.
    EXPECT_EQ(2, w->cbTabelaPrecoPadrao->count());
    EXPECT_EQ(0, w->cbCfopFidelidade->count());
    EXPECT_EQ(31, w->cbPrimeiroAgendamento->count());
    EXPECT_EQ(QStringLiteral("07:00:00"), w->cbPrimeiroAgendamento->itemText(0));
    EXPECT_EQ(QStringLiteral("22:00:00"), w->cbPrimeiroAgendamento->itemText(30));
    EXPECT_EQ(1, w->rgMostrarPrecoCusto->ItemIndex());
    EXPECT_EQ(0, w->rgDesconto->ItemIndex());
    EXPECT_EQ(0, w->rgTelaInicial->ItemIndex());
    EXPECT_EQ(20, w->edtMetaSemanal->value());
    EXPECT_EQ(1, w->pcCertificado->currentIndex());
    EXPECT_EQ(QStringLiteral("EMPRESA OPTANTE PELO SIMPLES NACIONAL.\nDOCUMENTO FISCAL NÃO GERA DIREITO A CRÉDITO "
                             "FISCAL DE ICMS."),
              w->mmInfCplNFe->toPlainText());
    // Rules applied to the loaded values.
    EXPECT_TRUE(w->cbBatimentoDoCaixa->isHidden());
    EXPECT_TRUE(w->cbInformarMotivoDiferenca->isHidden());
    EXPECT_FALSE(w->edtPontosPorValorPago->isEnabled());
    EXPECT_TRUE(w->edtCaminhoUniDANFE->isReadOnly());
    EXPECT_TRUE(presenter->shown.isEmpty());

    // Saving the untouched screen stores each value in its documented form.
    QPointer<TfrmConfiguracoesLivres> vigia(w.get());
    ASSERT_TRUE(w->Salvar()) << presenter->lastText().toStdString();
    struct GravadoCase
    {
        const char *grupo, *chave, *valor;
    };
    const GravadoCase gravados[] = {
        {"INFOGERAL", "BATIMENTODOCAIXA", "True"},
        {"INFOGERAL", "ALTERARPRECOCOMPRA", "False"},
        {"INFOGERAL", "TPEMISSAO", "1"},
        {"CARTAOFIDELIDADE", "PONTOSPORVALORPAGO", "1"},
        {"CARTAOFIDELIDADE", "NATOP", "-1"},
        {"CARTAOFIDELIDADE", "CFOP", "-1"},
        {"INFOGERAL", "TIPOCOMISSAO", "0"},
        {"INFOGERAL", "MODOVENDA", "0"},
        {"INFOGERAL", "IDPRECOPADRAOVENDA", "0"},
        {"NFE", "ESTOQUEPADRAOUSO", "0"},
        {"NFE", "ESTOQUEPADRAOSAIDA", "0"},
        {"INFOGERAL", "IDESTOQUEPADRAOVENDA", "1"},
        // Accounts never chosen stay unset.
        {"INFOGERAL", "CODCONTASCAIXAVENDA", ""},
        {"INFOGERAL", "CODCONTACAIXAFRETE", ""},
        {"INFOGERAL", "CODCONTASCAIXASUPRIMENTO", ""},
        {"INFOGERAL", "CODCONTASCAIXASANGRIA", ""},
        {"INFOGERAL", "IDCAIXASUPRIMENTOSANGRIA", "1"},
        {"NFE", "TIPOCERTIFICADO", "1"},
        {"INFOGERAL", "MOSTRARPRECOCUSTO", "1"},
        {"VENDAS", "METAVISITA", "20"},
        {"CONTAS", "MULTA", "0"},
        {"EMAIL", "PORTAEMAIL", "587"},
        {"INFOGERAL", "PRIMEIROAGENDAMENTO", "08:00:00"},
        {"INFOGERAL", "ULTIMOAGENDAMENTO", "18:00:00"},
        {"OS", "OPERADOR", ""},
        {"INFOGERAL", "INFCPLNFE",
         "EMPRESA OPTANTE PELO SIMPLES NACIONAL.\r\nDOCUMENTO FISCAL NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS."},
    };
    for (const GravadoCase &c : gravados) {
        EXPECT_EQ(QString::fromUtf8(c.valor),
                  Valor(QString::fromLatin1(c.grupo), QString::fromLatin1(c.chave)).toString())
            << c.grupo << "/" << c.chave;
    }
    EXPECT_FALSE(Valor(QStringLiteral("INFOGERAL"), QStringLiteral("DHENTRADACONTINGENCIA")).toString().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(vigia.isNull() ? false : vigia->isVisible()); // closed by the save
    w.release();
    if (vigia) {
        delete vigia.data();
    }
}

TEST_F(UfrmConfiguracoesLivresTest, EachLoyaltyCheckRefusesTheSaveWithItsMessageAndKeepsNothing)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *pago, *validade, *venda, *mensagem;
    };
    const Case cases[] = {
        {"", "1", "1", "O fator Pontos por valor pago deve ser maior que zero"},
        {"0", "1", "1", "O fator Pontos por valor pago deve ser maior que zero"},
        {"", "", "", "O fator Pontos por valor pago deve ser maior que zero"},
        {"5", "", "1", "A validade dos pontos deve ser maior que zero e menor que ou igual a 9999"},
        {"5", "0", "1", "A validade dos pontos deve ser maior que zero e menor que ou igual a 9999"},
        {"5", "12", "", "O fator Pontos por valor de venda deve ser maior ou igual a 1"},
        {"5", "12", "0", "O fator Pontos por valor de venda deve ser maior ou igual a 1"},
    };
    for (const Case &c : cases) {
        presenter->shown.clear();
        auto w = Abrir();
        w->pcConfiguracoes->setCurrentWidget(w->tsEmail);
        w->cbAlterarPrecoCompra->setChecked(true);
        w->cbCartaoFidelidade->setChecked(true);
        w->edtPontosPorValorPago->setText(QString::fromLatin1(c.pago));
        w->edtValidadePontos->setText(QString::fromLatin1(c.validade));
        w->edtPontosPorValorDeVenda->setText(QString::fromLatin1(c.venda));
        EXPECT_FALSE(w->Salvar()) << c.mensagem;
        ASSERT_EQ(1, presenter->shown.size()) << c.mensagem;
        EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->shown[0].text);
        EXPECT_EQ(QStringLiteral("Configurações"), presenter->shown[0].caption);
        EXPECT_EQ(64, presenter->shown[0].flags);
        EXPECT_EQ(w->tsGeral, w->pcConfiguracoes->currentWidget());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(QString::fromLatin1(c.pago), w->edtPontosPorValorPago->text());
        EXPECT_TRUE(w->cbAlterarPrecoCompra->isChecked());
        conexao->Commit(); // nothing was left pending on the connection either
        EXPECT_EQ(0, Linhas()) << c.mensagem;
    }

    // With the card switched off the numbers are stored as they stand, unchecked.
    auto w = Abrir();
    w->cbCartaoFidelidade->setChecked(false);
    w->edtPontosPorValorPago->setText(QStringLiteral("0"));
    presenter->shown.clear();
    EXPECT_TRUE(w->Salvar()) << presenter->lastText().toStdString();
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_EQ(QStringLiteral("0"), Valor(QStringLiteral("CARTAOFIDELIDADE"), QStringLiteral("PONTOSPORVALORPAGO")));
}

TEST_F(UfrmConfiguracoesLivresTest, TheMatrixPrinterGridRoundTrip)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('IMPRESSORAMATRICIAL', 'EPSON LX', "
                        "'/dev/usb/lp0'), ('IMPRESSORAMATRICIAL', 'OKI 320', '/dev/lp0'), ('INFOGERAL', "
                        "'MARCA', 'X')"));
    auto w = Abrir();
    using Linha = QPair<QString, QString>;
    EXPECT_EQ((QList<Linha>{{QStringLiteral("EPSON LX"), QStringLiteral("/dev/usb/lp0")},
                            {QStringLiteral("OKI 320"), QStringLiteral("/dev/lp0")}}),
              w->ImpressorasNaTela());
    EXPECT_EQ(QStringLiteral("Impressora"), w->grdImpressoras->model()->headerData(0, Qt::Horizontal).toString());
    EXPECT_EQ(QStringLiteral("Comunicação"), w->grdImpressoras->model()->headerData(1, Qt::Horizontal).toString());

    // Rows refused when they are left: the message and the row goes away (new) or comes back (edited).
    struct Case
    {
        const char *impressora, *comunicacao, *mensagem;
    };
    const Case cases[] = {
        {"", "/dev/ttyS0", "Digite o nome da Impressora."},
        {"   ", "/dev/ttyS0", "Digite o nome da Impressora."},
        {"BEMATECH", "", "Digite o endereço da Impressora."},
    };
    w->pcConfiguracoes->setCurrentWidget(w->tsImpressorasMatriciais);
    for (const Case &c : cases) {
        presenter->shown.clear();
        NovaImpressora(*w, QString::fromUtf8(c.impressora), QString::fromUtf8(c.comunicacao));
        EXPECT_FALSE(w->PostarImpressora());
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->shown[0].text);
        EXPECT_EQ(2, w->grdImpressoras->model()->rowCount());
    }
    QAbstractItemModel *m = w->grdImpressoras->model();
    presenter->shown.clear();
    m->setData(m->index(1, 1), QString());
    w->grdImpressoras->setCurrentIndex(m->index(1, 1));
    EXPECT_FALSE(w->PostarImpressora());
    EXPECT_EQ(QStringLiteral("/dev/lp0"), m->index(1, 1).data().toString());

    // Edit one, delete the other, add a new one.
    presenter->shown.clear();
    w->grdImpressoras->setCurrentIndex(m->index(0, 1));
    m->setData(m->index(0, 1), QStringLiteral("/dev/ttyUSB0"));
    w->grdImpressoras->setCurrentIndex(m->index(1, 0));
    QTest::keyClick(w->grdImpressoras, Qt::Key_Delete);
    NovaImpressora(*w, QStringLiteral("Generic / Text Only"), QStringLiteral("/dev/usb/lp1"));
    EXPECT_TRUE(presenter->shown.isEmpty());
    // Nothing reaches the table before "Salvar".
    EXPECT_EQ(2, int(ImpressorasNaTabela().size()));
    ASSERT_TRUE(w->Salvar()) << presenter->lastText().toStdString();
    const QList<Linha> esperado{{QStringLiteral("EPSON LX"), QStringLiteral("/dev/ttyUSB0")},
                                {QStringLiteral("Generic / Text Only"), QStringLiteral("/dev/usb/lp1")}};
    EXPECT_EQ(esperado, ImpressorasNaTabela());
    auto outra = Abrir();
    EXPECT_EQ(esperado, outra->ImpressorasNaTela());

    // The Delete key on an empty grid does nothing.
    Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'IMPRESSORAMATRICIAL'"));
    auto vazia = Abrir();
    QTest::keyClick(vazia->grdImpressoras, Qt::Key_Delete);
    EXPECT_EQ(0, vazia->grdImpressoras->model()->rowCount());
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(UfrmConfiguracoesLivresTest, CancelarWritesAndCommitsNothing)
{
    REQUIRE_TEST_DB();
    Cadastros();
    Exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('IMPRESSORAMATRICIAL', 'EPSON LX', "
                        "'/dev/usb/lp0'), ('INFOGERAL', 'CONTROLEDOCAIXA', 'False')"));
    QPointer<TfrmConfiguracoesLivres> w = new TfrmConfiguracoesLivres(*conexao);
    w->show();
    w->cbControleDoCaixa->setChecked(true);
    w->edtSenhaCertificado->setText(QStringLiteral("nova"));
    w->rgTelaInicial->SetItemIndex(1);
    w->pcConfiguracoes->setCurrentWidget(w->tsImpressorasMatriciais);
    w->grdImpressoras->setCurrentIndex(w->grdImpressoras->model()->index(0, 0));
    QTest::keyClick(w->grdImpressoras, Qt::Key_Delete);
    NovaImpressora(*w, QStringLiteral("OKI"), QStringLiteral("/dev/lp0"));
    Clicar(*w, "btnCancelar");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    delete w.data();

    // Even the screen's own connection holds nothing: a later commit of another screen keeps nothing of it.
    conexao->Commit();
    EXPECT_EQ(2, Linhas());
    EXPECT_EQ(QStringLiteral("False"), Valor(QStringLiteral("INFOGERAL"), QStringLiteral("CONTROLEDOCAIXA")));
    EXPECT_EQ((QList<QPair<QString, QString>>{{QStringLiteral("EPSON LX"), QStringLiteral("/dev/usb/lp0")}}),
              ImpressorasNaTabela());
    TConfigIni::DeleteInstance();
    EXPECT_EQ(0, TConfigIni::GetInstance()->TelaInicial());
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(UfrmConfiguracoesLivresTest, AFailedWriteRollsBackAndKeepsWhatWasTyped)
{
    REQUIRE_TEST_DB();
    auto w = Abrir();
    w->cbAlterarPrecoCompra->setChecked(true);
    w->edtEspecie->setText(QStringLiteral("CAIXA"));
    w->rgTelaInicial->SetItemIndex(1);
    w->pcConfiguracoes->setCurrentWidget(w->tsImpressorasMatriciais);
    // Two rows of the same printer: the second insert breaks the table's key.
    NovaImpressora(*w, QStringLiteral("EPSON"), QStringLiteral("/dev/lp0"));
    NovaImpressora(*w, QStringLiteral("EPSON"), QStringLiteral("/dev/lp1"));
    EXPECT_FALSE(w->Salvar());
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(16, presenter->shown[0].flags);
    // The server's refusal reaches the user in Portuguese.
    EXPECT_TRUE(presenter->shown[0].text.startsWith(QStringLiteral("Erro SetConfig.")) ||
                presenter->shown[0].text.contains(QStringLiteral("Já existe um registro com o valor")))
        << presenter->shown[0].text.toStdString();
    EXPECT_FALSE(presenter->shown[0].text.contains(QStringLiteral("Duplicate")));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->cbAlterarPrecoCompra->isChecked());
    EXPECT_EQ(QStringLiteral("CAIXA"), w->edtEspecie->text());
    EXPECT_EQ(2, w->grdImpressoras->model()->rowCount());
    conexao->Commit(); // nothing was left pending
    EXPECT_EQ(0, Linhas());
    TConfigIni::DeleteInstance();
    EXPECT_EQ(0, TConfigIni::GetInstance()->TelaInicial()); // the settings file is written only after the table
}

TEST_F(UfrmConfiguracoesLivresTest, PasswordsAreStoredProtectedAndShownMasked)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *edit, *grupo, *chave, *senha;
        bool protegida; // the settings table's protected form; else the program's scrambled form
    };
    const Case cases[] = {
        {"edtSenhaCertificado", "NFE", "SENHACERTIFICADO", "Cert#Senha-A1", true},
        {"edtSenhaEmail", "EMAIL", "SENHAEMAIL", "Smtp!Senha42", true},
        {"edtSenhaDesconto", "INFOGERAL", "SENHADESCONTO", "LIBERA123", false},
        {"edtSenhaCliente", "INFOGERAL", "SENHACLIENTE", "DEBITO77", false},
        {"edtCepSenha", "CEP", "SENHA", "Cep#Servico7", true},
    };
    {
        auto w = Abrir();
        for (const Case &c : cases) {
            QLineEdit *e = Achar<QLineEdit>(*w, c.edit);
            EXPECT_EQ(QLineEdit::Password, e->echoMode()) << c.edit;
            e->setText(QString::fromUtf8(c.senha));
        }
        ASSERT_TRUE(w->Salvar()) << presenter->lastText().toStdString();
    }
    for (const Case &c : cases) {
        const QString guardado = Valor(QString::fromLatin1(c.grupo), QString::fromLatin1(c.chave)).toString();
        EXPECT_FALSE(guardado.isEmpty()) << c.chave;
        EXPECT_FALSE(guardado.contains(QString::fromUtf8(c.senha))) << c.chave;
        EXPECT_EQ(c.protegida, IsProtectedSecret(guardado)) << c.chave;
    }
    auto w = Abrir();
    for (const Case &c : cases) {
        QLineEdit *e = Achar<QLineEdit>(*w, c.edit);
        EXPECT_EQ(QString::fromUtf8(c.senha), e->text()) << c.edit;
        EXPECT_EQ(QLineEdit::Password, e->echoMode());
        EXPECT_NE(e->text(), e->displayText());
    }
}

TEST_F(UfrmConfiguracoesLivresTest, TheTransmitterFileTakesTheEmissionTypeAndMustBelongToTheCompany)
{
    REQUIRE_TEST_DB();
    Empresa.CNPJ = QStringLiteral("12345678000190");
    const QString pasta = home.filePath(QStringLiteral("12345678000190"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString arquivo = pasta + QStringLiteral("/UniNfeConfig.xml");
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<nfe_configuracoes><PastaXmlEnvio>C:\\x</PastaXmlEnvio>"
                "<tpEmis>1</tpEmis><outro><tpEmis>1</tpEmis></outro></nfe_configuracoes>\n");
    }
    auto w = Abrir();
    arquivoEscolhido = home.filePath(QStringLiteral("outra/UniNfeConfig.xml"));
    w->btnArqConfigUniNFeClick();
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("O arquivo selecionado não pertence a esta empresa."), presenter->shown[0].text);
    EXPECT_EQ(64, presenter->shown[0].flags);
    EXPECT_TRUE(w->edtArqConfigUniNFe->text().isEmpty());
    arquivoEscolhido = arquivo;
    w->btnArqConfigUniNFeClick();
    EXPECT_EQ(arquivo, w->edtArqConfigUniNFe->text());
    EXPECT_EQ(QStringLiteral("Arquivo de configuração do UNI NFe"), titulos.value(0));

    w->cbTpEmissao->SetIndexByCode(QStringLiteral("9"), 0);
    ASSERT_TRUE(w->Salvar()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("9"), Valor(QStringLiteral("INFOGERAL"), QStringLiteral("TPEMISSAO")));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<nfe_configuracoes><PastaXmlEnvio>C:\\x</PastaXmlEnvio><tpEmis>9</tpEmis>"
                                            "<outro><tpEmis>1</tpEmis></outro>")))
        << xml.toStdString();
}

// With the connection gone, a control whose change reads the database shows the failure and
// the screen stays; nothing leaves the handler.
TEST_F(UfrmConfiguracoesLivresTest, ChangingTheNatureWithTheConnectionGoneShowsTheErrorAndTheScreenStays)
{
    REQUIRE_TEST_DB();
    Cadastros();
    auto w = Abrir();
    ASSERT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    QSqlQuery q(conexao->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next());
    TestDb::Exec(QStringLiteral("KILL CONNECTION %1").arg(q.value(0).toLongLong()));
    EXPECT_NO_THROW(w->cbNatOpFidelidade->SetIndexByCode(QStringLiteral("3"), 0));
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(16, presenter->shown.last().flags);
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("TfrmConfiguracoesLivres.cbNatOpFidelidadeChange\r")))
        << presenter->lastText().toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QStringLiteral("[3]  BONIFICACAO"), w->cbNatOpFidelidade->currentText());
    ASSERT_TRUE(conexao->Reconnect());
}

TEST_F(UfrmConfiguracoesLivresTest, StoredValuesComeBackAndRulesFollowTheChecks)
{
    REQUIRE_TEST_DB();
    Cadastros();
    Exec(QStringLiteral("INSERT INTO tabela_precos (idTabelaPreco, status, nome) VALUES (2, 'A', 'ATACADO')"));
    Exec(QStringLiteral(
        "INSERT INTO configuracoes (grupo, chave, valor) VALUES ('CARTAOFIDELIDADE', 'ATIVADO', 'True'), "
        "('CARTAOFIDELIDADE', 'NATOP', '2'), ('CARTAOFIDELIDADE', 'CFOP', '5102'), ('INFOGERAL', 'TPEMISSAO', '4'), "
        "('INFOGERAL', 'PRIMEIROAGENDAMENTO', '08:15:00'), ('INFOGERAL', 'CODCONTASCAIXAVENDA', '9.99'), "
        "('INFOGERAL', 'CONTROLEDOCAIXA', 'True'), ('INFOGERAL', 'IDPRECOPADRAOVENDA', 'T'), ('NFE', "
        "'EMISSORNFE', '0')"));
    TConfigIni::GetInstance()->SetIdCaixa(2);
    auto w = Abrir();
    EXPECT_EQ(QStringLiteral("[2]  VENDA"), w->cbNatOpFidelidade->currentText());
    EXPECT_EQ((QStringList{QStringLiteral("[5102]  VENDA MERC")}), w->cbCfopFidelidade->Items());
    EXPECT_EQ(0, w->cbCfopFidelidade->currentIndex());
    EXPECT_TRUE(w->edtPontosPorValorPago->isEnabled());
    EXPECT_EQ(QStringLiteral("[1] Emissão normal"), w->cbTpEmissao->currentText()); // 4 is no item
    // The own emitter issues the NFC-e off-line contingency itself: normal or that one.
    EXPECT_TRUE(w->cbTpEmissao->isEnabled());
    EXPECT_EQ((QStringList{QStringLiteral("[1] Emissão normal"), QStringLiteral("[9] Contingência off-line da NFC-e")}),
              w->cbTpEmissao->Items());
    EXPECT_FALSE(w->edtMotivoContingencia->isReadOnly());
    EXPECT_TRUE(w->edtArqConfigUniNFe->isReadOnly()); // the outside program's file only
    EXPECT_EQ(-1, w->cbPrimeiroAgendamento->currentIndex());
    EXPECT_EQ(QString(), w->cbContaCaixaVenda->currentText()); // an account no longer in the chart: none
    EXPECT_EQ(QStringLiteral("[2]  CAIXA 2"), w->cbCaixaPadrao->currentText());
    EXPECT_EQ(QStringLiteral("[T] Todos"), w->cbTabelaPrecoPadrao->currentText());
    EXPECT_EQ(4, w->cbTabelaPrecoPadrao->count());
    EXPECT_FALSE(w->cbBatimentoDoCaixa->isHidden());
    EXPECT_FALSE(w->cbInformarMotivoDiferenca->isHidden());

    // Enabling rules.
    w->cbBatimentoDoCaixa->setChecked(false);
    EXPECT_TRUE(w->cbInformarMotivoDiferenca->isHidden());
    w->cbCartaoFidelidade->setChecked(false);
    EXPECT_FALSE(w->cbNatOpFidelidade->isEnabled());
    w->cbUsarUniDANFE->setChecked(true);
    EXPECT_FALSE(w->edtCaminhoUniDANFE->isReadOnly());
    w->cbNatOpFidelidade->SetIndexByCode(QStringLiteral("3"), 0);
    EXPECT_EQ((QStringList{QStringLiteral("[5910]  BONIFICACAO")}), w->cbCfopFidelidade->Items());
    EXPECT_EQ(-1, w->cbCfopFidelidade->currentIndex());

    w->cbCaixaPadrao->SetIndexByCode(QStringLiteral("1"), -1);
    ASSERT_TRUE(w->Salvar()) << presenter->lastText().toStdString();
    // The account no longer in the chart, shown as none, is not overwritten.
    EXPECT_EQ(QStringLiteral("9.99"), Valor(QStringLiteral("INFOGERAL"), QStringLiteral("CODCONTASCAIXAVENDA")));
    EXPECT_EQ(QStringLiteral("3"), Valor(QStringLiteral("CARTAOFIDELIDADE"), QStringLiteral("NATOP")));
    EXPECT_EQ(QStringLiteral("-1"), Valor(QStringLiteral("CARTAOFIDELIDADE"), QStringLiteral("CFOP")));
    EXPECT_EQ(QStringLiteral("T"), Valor(QStringLiteral("INFOGERAL"), QStringLiteral("IDPRECOPADRAOVENDA")));
    // No hour chosen: no row is left, so the setting reads as its default.
    EXPECT_FALSE(Valor(QStringLiteral("INFOGERAL"), QStringLiteral("PRIMEIROAGENDAMENTO")).isValid());
    TConfigIni::DeleteInstance();
    EXPECT_EQ(1, TConfigIni::GetInstance()->IdCaixa());
    EXPECT_TRUE(TConfigIni::GetInstance()->NFE()->UsarUniDANFE());
}

} // namespace

} // namespace Teste_UfrmConfiguracoesLivres
