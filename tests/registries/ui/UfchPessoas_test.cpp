// The person record screen on the shared person query, under the offscreen platform: the
// fourteen checks in their order with message, icon and focus (and the settings that relax
// them), the alphanumeric CNPJ, the kind rule and its masks, the tabs, the monthly-payer and
// commission rules, the combos as they show and save a row, the credit totals, the city and
// country lookups, the postal-code lookup against a local HTTPS server, the rights of the
// tabs, and the save from a sale.
#include "ConexaoTeste.h"
#include "PessoasTeste.h"
#include "ServidorHttpsTeste.h"
#include "TelaBaseTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "database/uFactorySQLUpdate.h"
#include "registries/UConsultaCEP.h"
#include "registries/ui/UfchPessoas.h"
#include "shell/UUserControl.h"

#include <QCheckBox>
#include <QHostAddress>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTimer>
#include <functional>

namespace Teste_UfchPessoas {

using ServidorHttpsTeste::Pedido;
using ServidorHttpsTeste::Resposta;
using ServidorHttpsTeste::Servidor;

namespace {

using PessoasTeste::T;

class FichaPessoasTest : public TelaBaseTeste
{
protected:
    void prepare() override
    {
        PessoasTeste::CriarTabelas();
        PessoasTeste::Reiniciar();
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, PessoasTeste::Schema());
        dm->ZConnection->Connect();
        TFactorySQLUpdate::Create(dm->zqPessoas);
        TFactorySQLUpdate::Create(dm->zqDiferenca);
        FichaPessoaGravada = false;
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        TfchPessoas::ExecutarBusca = nullptr;
        TConsultaViaCEP::ArquivoCA.clear();
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }

public:
    TConexao &C() { return *dm->ZConnection; }
    TDataSet &Q() { return *dm->zqPessoas; }
    TField *F(const char *campo) { return Q().FieldByName(QString::fromLatin1(campo)); }
    QString V(const char *campo) { return F(campo)->IsNull() ? QString() : F(campo)->AsString(); }
    void Set(const char *campo, const QVariant &v) { F(campo)->SetValue(v); }

protected:
    // Settings written and committed, so that the screen reads them and other connections
    // are not held up.
    void Config(const TCfgChave &k, bool valor) { SetCfgBool(C(), k, valor, true); }
    void ConfigTexto(const TCfgChave &k, const QString &valor) { SetCfgText(C(), k, valor, true); }

    // The screen on a new row of the shared person query.
    TfchPessoas *Novo()
    {
        if (!Q().Active()) {
            Q().Open();
        }
        Q().Append();
        return Abrir<TfchPessoas>();
    }
    // The screen on a stored person.
    TfchPessoas *Editar(int id)
    {
        Q().Close();
        Q().Open();
        for (int i = 1; i <= Q().RecordCount(); ++i) {
            Q().SetRecNo(i);
            if (F("idPessoa")->AsInteger() == id) {
                Q().Edit();
                return Abrir<TfchPessoas>();
            }
        }
        ADD_FAILURE() << "no person " << id;
        return nullptr;
    }
    // A person every check accepts, on the row being edited.
    void Valida()
    {
        Set("tpCliente", QStringLiteral("S"));
        Set("tipo", QStringLiteral("J"));
        Set("razaoSocial", QStringLiteral("PET SHOP BOM DIA"));
        Set("cpfCnpj", QStringLiteral("11222333000181"));
        Set("codCidade", QStringLiteral("3550308"));
        Set("uf", QStringLiteral("SP"));
        Set("cidade", QStringLiteral("SAO PAULO"));
        Set("cep", QStringLiteral("01001000"));
        Set("bairro", QStringLiteral("SE"));
        Set("logradouro", QStringLiteral("PRACA DA SE"));
        Set("numero", QStringLiteral("10"));
    }
    // Salvar, answering No to another record; the messages shown but that question.
    QStringList Salvar(TfchPessoas *f)
    {
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Clica(f, "BtnOk");
        QStringList m = Mensagens();
        m.removeAll(QStringLiteral("Deseja inserir outro registro?"));
        return m;
    }
    // A click on the circle of a choice of "Tipo de Pessoa" (the button is wider than what it draws).
    static void Escolhe(QWidget *f, int item)
    {
        QRadioButton *b = C_<TDBRadioGroupEx>(f, "dbrgTipo")->Button(item);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Whether the focus is on the named control or inside it.
    static bool EmFoco(QWidget *f, const char *nome)
    {
        QWidget *w = f->findChild<QWidget *>(QString::fromLatin1(nome));
        QWidget *foco = QApplication::focusWidget();
        return w && foco && (w == foco || w->isAncestorOf(foco));
    }
    // The focused control, or its nearest named parent.
    static QString Foco()
    {
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
                return w->objectName();
            }
        }
        return QStringLiteral("<none>");
    }
    template <class W> static W *C_(QWidget *f, const char *nome)
    {
        return f->findChild<W *>(QString::fromLatin1(nome));
    }
    static bool AbaVisivel(QWidget *f, const char *aba)
    {
        auto *t = C_<QTabWidget>(f, "pcPessoa");
        return t->isVisibleTo(f) && t->isTabVisible(t->indexOf(C_<QWidget>(f, aba)));
    }
    QString Gravado(const QString &sql) { return ScalarOnSecond(sql).toString(); }

    std::unique_ptr<TDM1> dm;
};

TEST_F(FichaPessoasTest, TheFourteenChecksInTheirOrder)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("pessoas") +
                 QStringLiteral(" (idPessoa, razaoSocial, cpfCnpj) VALUES (900, 'OUTRO', '11222333000181')"));
    const int E = MsgFlags::Error;
    const int I = MsgFlags::Information;
    struct Case
    {
        const char *nome;
        std::function<void(FichaPessoasTest &)> preparar;
        bool naoExigir, bloquear, sped;
        const char *mensagem; // "" when the save goes through
        int icone;
        const char *foco;
    };
    const auto campo = [](const char *c, const char *v) {
        return [c, v](FichaPessoasTest &t) { t.Set(c, v[0] ? QVariant(QString::fromUtf8(v)) : QVariant()); };
    };
    const auto exterior = [](FichaPessoasTest &t) {
        t.Set("codCidade", QStringLiteral("9999999"));
        t.Set("cpfCnpj", QVariant());
        t.Set("cep", QStringLiteral("AB1234"));
    };
    const Case cases[] = {
        {"no role", [](FichaPessoasTest &t) { t.Set("tpCliente", QStringLiteral("N")); }, false, false, true,
         "Selecione um grupo de pessoas.", E, "dbcbCliente"},
        {"only the hidden beneficiary role",
         [](FichaPessoasTest &t) {
             t.Set("tpCliente", QStringLiteral("N"));
             t.Set("tpBeneficiario", QStringLiteral("S"));
         },
         false, false, true, "", 0, ""},
        {"no kind", campo("tipo", "X"), false, false, true, "Selecione um tipo de pessoa.", E, "dbrgTipo"},
        {"a wrong CNPJ", campo("cpfCnpj", "11222333000182"), false, false, true, "CPF/CNPJ inválido.", E, "dbeCpfCnpj"},
        {"no document", campo("cpfCnpj", ""), false, false, true, "CPF/CNPJ inválido.", E, "dbeCpfCnpj"},
        {"a CNPJ of a natural person", campo("tipo", "F"), false, false, true, "CPF/CNPJ inválido.", E, "dbeCpfCnpj"},
        {"a wrong CNPJ not required", campo("cpfCnpj", "11222333000182"), true, false, true, "", 0, ""},
        {"an alphanumeric CNPJ", campo("cpfCnpj", "12ABC34501DE35"), false, false, true, "", 0, ""},
        {"an alphanumeric CNPJ with a wrong digit", campo("cpfCnpj", "12ABC34501DE36"), false, false, true,
         "CPF/CNPJ inválido.", E, "dbeCpfCnpj"},
        {"a document stored for another person, blocked", [](FichaPessoasTest &) {}, false, true, true,
         "CPF/CNPJ já Cadastrado.", E, "dbeCpfCnpj"},
        {"a document stored for another person, allowed", [](FichaPessoasTest &) {}, false, false, true, "", 0, ""},
        {"a wrong state registration", campo("rgIe", "123"), false, false, true, "IE Inválido.", E, "dbeRgIe"},
        {"exempt from state registration", campo("rgIe", "ISENTO"), false, false, true, "", 0, ""},
        {"no name", campo("razaoSocial", ""), false, false, true, "Informe a Razão Social.", I, "dbeRazaoSocial"},
        {"a wrong CEP", campo("cep", "0100"), false, false, true, "CEP inválido.", I, "dbeCEP"},
        {"no city", campo("codCidade", ""), false, false, true, "Selecione a Cidade.", I, "dbeCidade"},
        {"no district", campo("bairro", ""), false, false, true, "Informe o bairro.", I, "dbeBairro"},
        {"no street", campo("logradouro", ""), false, false, true, "Informe o logradouro.", I, "dbeLogradouro"},
        {"no number", campo("numero", ""), false, false, true, "Informe o número.", I, "dbeNumero"},
        {"letters in the number", campo("numero", "12A"), false, false, true, "O campo número NÃO deve conter letras.",
         I, "dbeNumero"},
        {"a number of -1", campo("numero", "-1"), false, false, true, "O campo número NÃO deve conter letras.", I,
         "dbeNumero"},
        {"no address when SPED does not ask for it",
         [](FichaPessoasTest &t) {
             t.Set("bairro", QVariant());
             t.Set("logradouro", QVariant());
             t.Set("numero", QStringLiteral("S/N"));
         },
         false, false, false, "", 0, ""},
        {"a wrong e-mail", campo("email", "LOJA@"), false, false, true, "Email inválido.", I, "dbeEmail"},
        {"a wrong SUFRAMA", campo("suframa", "123"), false, false, true, "Suframa inválido.", I, "dbeSuframa"},
        {"abroad, without document or CEP", exterior, false, false, true, "", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Config(Cfg::InfoGeral_NaoExigirCpfCnpj, c.naoExigir);
        Config(Cfg::InfoGeral_BloquearCpfCnpjRepetido, c.bloquear);
        Config(Cfg::InfoGeral_ObrigadoSPEDA, c.sped);
        TfchPessoas *f = Novo();
        ASSERT_NE(nullptr, f);
        Valida();
        c.preparar(*this);
        f->AjustarAbas(false); // the tabs of the roles set above, as a click would show them
        const QStringList m = Salvar(f);
        if (!*c.mensagem) {
            EXPECT_EQ(QStringList(), m);
            EXPECT_FALSE(Aberto<TfchPessoas>());
            continue;
        }
        EXPECT_EQ(QStringList{QString::fromUtf8(c.mensagem)}, m);
        EXPECT_EQ(QStringLiteral("Ficha de Pessoas"), presenter->shown.first().caption);
        EXPECT_EQ(c.icone, presenter->shown.first().flags);
        EXPECT_TRUE(EmFoco(f, c.foco)) << Foco().toStdString();
        EXPECT_EQ(TDataSetState::dsInsert, Q().State()); // nothing posted
        Clica(f, "BtnCancel");
        ASSERT_FALSE(Aberto<TfchPessoas>());
    }
}

TEST_F(FichaPessoasTest, ASuframaRefusalShowsTheCustomerTabOnlyWhenItIsThere)
{
    REQUIRE_TEST_DB();
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    Valida();
    Set("suframa", QStringLiteral("123"));
    Set("tpTransportador", QStringLiteral("S"));
    f->AjustarAbas(false);
    C_<QTabWidget>(f, "pcPessoa")->setCurrentWidget(C_<QWidget>(f, "tsTransportador"));
    EXPECT_EQ(QStringList{QStringLiteral("Suframa inválido.")}, Salvar(f));
    EXPECT_EQ(C_<QWidget>(f, "tsCliente"), C_<QTabWidget>(f, "pcPessoa")->currentWidget());
    EXPECT_EQ(QStringLiteral("dbeSuframa"), Foco());

    // A carrier only: no customer tab, so the focus stays where the save left it.
    Set("tpCliente", QStringLiteral("N"));
    f->AjustarAbas(false);
    EXPECT_EQ(QStringList{QStringLiteral("Suframa inválido.")}, Salvar(f));
    EXPECT_EQ(QStringLiteral("BtnOk"), Foco());
}

TEST_F(FichaPessoasTest, AnAlphanumericCnpjTypedInLowerCaseIsStoredInUpperCaseAndShownWithItsMask)
{
    REQUIRE_TEST_DB();
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    Valida();
    Set("cpfCnpj", QVariant());
    Digita(f, "dbeCpfCnpj", QStringLiteral("12abc34501de35"));
    EXPECT_EQ(QStringLiteral("12.ABC.345/01DE-35"), C_<QLineEdit>(f, "dbeCpfCnpj")->text());
    EXPECT_EQ(QStringList(), Salvar(f));
    EXPECT_EQ(QStringLiteral("12ABC34501DE35"), Gravado(QStringLiteral("SELECT cpfCnpj FROM ") + T("pessoas") +
                                                        QStringLiteral(" WHERE razaoSocial = 'PET SHOP BOM DIA'")));

    // A digit-only CNPJ and a CPF are stored as their digits, as always.
    TfchPessoas *g = Novo();
    ASSERT_NE(nullptr, g);
    Valida();
    Set("razaoSocial", QStringLiteral("JOANA"));
    Set("cpfCnpj", QVariant());
    Escolhe(g, 0);
    EXPECT_EQ(QStringLiteral("F"), V("tipo"));
    Digita(g, "dbeCpfCnpj", QStringLiteral("52998224725"));
    EXPECT_EQ(QStringLiteral("529.982.247-25"), C_<QLineEdit>(g, "dbeCpfCnpj")->text());
    EXPECT_EQ(QStringList(), Salvar(g));
    EXPECT_EQ(QStringLiteral("52998224725"), Gravado(QStringLiteral("SELECT cpfCnpj FROM ") + T("pessoas") +
                                                     QStringLiteral(" WHERE razaoSocial = 'JOANA'")));
}

// An e-mail address keeps the letters as typed (the part before the "@" may tell them apart); the
// name beside it is still put in capitals.
TEST_F(FichaPessoasTest, AnEmailIsStoredAsTypedAndTheNameInCapitals)
{
    REQUIRE_TEST_DB();
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    Valida();
    Set("email", QVariant());
    Digita(f, "dbeEmail", QStringLiteral("Ana.Souza@PetBomDia.com.br"));
    EXPECT_EQ(QStringLiteral("Ana.Souza@PetBomDia.com.br"), C_<QLineEdit>(f, "dbeEmail")->text());
    Digita(f, "dbeRazaoSocial", QStringLiteral("pet shop bom dia"));
    EXPECT_EQ(QStringLiteral("PET SHOP BOM DIA"), C_<QLineEdit>(f, "dbeRazaoSocial")->text());
    EXPECT_EQ(QStringList(), Salvar(f));
    EXPECT_EQ(QStringLiteral("Ana.Souza@PetBomDia.com.br"),
              Gravado(QStringLiteral("SELECT email FROM ") + T("pessoas") +
                      QStringLiteral(" WHERE razaoSocial = 'PET SHOP BOM DIA'")));
}

TEST_F(FichaPessoasTest, TheKindRuleGivesANewRowTheCompanyKindAndEachKindItsMask)
{
    REQUIRE_TEST_DB();
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("J"), V("tipo"));
    EXPECT_EQ(QStringLiteral(">NN.NNN.NNN/NNNN-99;_"), C_<QLineEdit>(f, "dbeCpfCnpj")->inputMask());
    EXPECT_FALSE(F("cpfCnpj")->EditMask.isEmpty());
    Escolhe(f, 0);
    EXPECT_EQ(QStringLiteral("F"), V("tipo"));
    EXPECT_EQ(QStringLiteral("999.999.999-99;_"), C_<QLineEdit>(f, "dbeCpfCnpj")->inputMask());
    Escolhe(f, 1);
    EXPECT_EQ(QStringLiteral("J"), V("tipo"));

    // The number takes digits alone from the keyboard.
    Digita(f, "dbeNumero", QStringLiteral("1a2-3"));
    EXPECT_EQ(QStringLiteral("123"), C_<QLineEdit>(f, "dbeNumero")->text());
}

TEST_F(FichaPessoasTest, TheTabsFollowTheRoleBoxes)
{
    REQUIRE_TEST_DB();
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    EXPECT_FALSE(C_<QTabWidget>(f, "pcPessoa")->isVisibleTo(f)); // no role yet
    struct Passo
    {
        const char *caixa;
        bool cliente, transportador, funcionario, creditos;
        const char *ativa;
    };
    const Passo passos[] = {
        {"dbcbTransportador", false, true, false, false, "tsTransportador"},
        {"dbcbCliente", true, true, false, true, "tsCliente"},
        {"dbcbFuncionario", true, true, true, true, "tsCliente"},
        {"dbcbCliente", false, true, true, false, "tsTransportador"},
        {"dbcbTransportador", false, false, true, false, "tsFuncionario"},
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.caixa);
        QTest::mouseClick(C_<QCheckBox>(f, p.caixa), Qt::LeftButton);
        EXPECT_EQ(p.cliente, AbaVisivel(f, "tsCliente"));
        EXPECT_EQ(p.transportador, AbaVisivel(f, "tsTransportador"));
        EXPECT_EQ(p.funcionario, AbaVisivel(f, "tsFuncionario"));
        EXPECT_EQ(p.creditos, AbaVisivel(f, "tsCreditos"));
        EXPECT_EQ(QString::fromLatin1(p.ativa), C_<QTabWidget>(f, "pcPessoa")->currentWidget()->objectName());
    }
    EXPECT_EQ(QStringLiteral("S"), V("tpFuncionario"));
    EXPECT_EQ(QStringLiteral("N"), V("tpCliente"));
}

TEST_F(FichaPessoasTest, TheRightsCanCloseTheCreditAndEmployeeTabs)
{
    REQUIRE_TEST_DB();
    RegistrarDireitosPessoas();
    QString grupo;
    for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
        if (d.form == QLatin1String("fchPessoas")) {
            EXPECT_EQ(QStringLiteral("Pessoas"), d.grupo) << d.control.toStdString();
        }
    }
    // Nobody logged in: every catalogued control is closed.
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("pessoas") +
                 QStringLiteral(" (idPessoa, razaoSocial, tpCliente, tpFuncionario) VALUES (901, 'ANA', 'S', 'S')"));
    TfchPessoas *f = Editar(901);
    ASSERT_NE(nullptr, f);
    EXPECT_FALSE(f->Credt);
    EXPECT_FALSE(f->Func);
    EXPECT_TRUE(AbaVisivel(f, "tsCliente"));
    EXPECT_FALSE(AbaVisivel(f, "tsCreditos"));
    EXPECT_FALSE(AbaVisivel(f, "tsFuncionario"));
    EXPECT_FALSE(C_<QPushButton>(f, "Button1")->isEnabled());
}

TEST_F(FichaPessoasTest, MonthlyPayerAndCommissionRules)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("pessoas") +
                 QStringLiteral(" (idPessoa, razaoSocial, tpCliente, tpFuncionario, mensalista, tpBanhador) VALUES "
                                "(902, 'MENSALISTA', 'S', 'S', 'S', 'S'), (903, 'AVULSO', 'S', 'S', 'N', 'N')"));
    TfchPessoas *f = Editar(902);
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(C_<QWidget>(f, "lcMensalista")->isVisibleTo(f));
    EXPECT_TRUE(C_<QWidget>(f, "lcComissaoVenda")->isVisibleTo(C_<QWidget>(f, "tsFuncionario")));
    Set("mensalista", QStringLiteral("N")); // follows the row's value
    EXPECT_FALSE(C_<QWidget>(f, "lcMensalista")->isVisibleTo(f));
    Clica(f, "BtnCancel");
    ASSERT_FALSE(Aberto<TfchPessoas>());

    TfchPessoas *g = Editar(903);
    ASSERT_NE(nullptr, g);
    QWidget *func = C_<QWidget>(g, "tsFuncionario");
    EXPECT_FALSE(C_<QWidget>(g, "lcMensalista")->isVisibleTo(g));
    EXPECT_FALSE(C_<QWidget>(g, "lcComissaoVenda")->isVisibleTo(func));
    QTest::mouseClick(C_<QCheckBox>(g, "dbcbBanhador"), Qt::LeftButton); // no rule on this box alone
    EXPECT_FALSE(C_<QWidget>(g, "lcComissaoVenda")->isVisibleTo(func));
    QTest::mouseClick(C_<QCheckBox>(g, "dbcbVeterinario"), Qt::LeftButton);
    EXPECT_TRUE(C_<QWidget>(g, "lcComissaoVenda")->isVisibleTo(func));
    QTest::mouseClick(C_<QCheckBox>(g, "dbcbVeterinario"), Qt::LeftButton);
    EXPECT_TRUE(C_<QWidget>(g, "lcComissaoVenda")->isVisibleTo(func)); // Banhador is checked
    EXPECT_EQ(QStringLiteral("S"), V("tpBanhador"));
}

// An e-mail address is kept as typed: the other fields still go to capitals.
TEST_F(FichaPessoasTest, AnEmailTypedInLowerCaseIsKeptAsTyped)
{
    REQUIRE_TEST_DB();
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    Valida();
    Set("email", QVariant());
    Digita(f, "dbeEmail", QStringLiteral("ana.souza@petbomdia.com.br"));
    EXPECT_EQ(QStringLiteral("ana.souza@petbomdia.com.br"), C_<QLineEdit>(f, "dbeEmail")->text());
    EXPECT_EQ(QStringList(), Salvar(f));
    EXPECT_EQ(QStringLiteral("ana.souza@petbomdia.com.br"),
              Gravado(QStringLiteral("SELECT email FROM ") + T("pessoas") +
                      QStringLiteral(" WHERE razaoSocial = 'PET SHOP BOM DIA'")));
}

TEST_F(FichaPessoasTest, ANewRowSavedWithOnlyWhatIsRequired)
{
    REQUIRE_TEST_DB();
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("[A] Ativo"), C_<TComboBoxEx2>(f, "cbStatus")->currentText());
    EXPECT_EQ(QStringLiteral("[So] Solteiro"), C_<TComboBoxEx2>(f, "cbEstadoCivil")->currentText());
    EXPECT_EQ(QStringLiteral("Sem"), C_<TComboBoxEx2>(f, "cbDiaVencimento")->currentText());
    EXPECT_EQ(QStringLiteral("- Nenhum"), C_<TComboBoxEx2>(f, "cbClassificacao")->currentText());
    EXPECT_EQ(29, C_<TComboBoxEx2>(f, "cbDiaVencimento")->count());
    EXPECT_EQ(QStringLiteral("28"), C_<TComboBoxEx2>(f, "cbDiaVencimento")->itemText(28));
    Valida();
    Set("tpVendedor", QStringLiteral("S")); // no employee: saved as "N"
    EXPECT_EQ(QStringList(), Salvar(f));
    EXPECT_TRUE(FichaPessoaGravada);
    const QString onde =
        QStringLiteral(" FROM ") + T("pessoas") + QStringLiteral(" WHERE razaoSocial = 'PET SHOP BOM DIA'");
    const QString linha =
        Gravado(QStringLiteral("SELECT CONCAT_WS('|', tipo, `status`, estadoCivil, diaVencimento, idPlanoVenda, "
                               "idClassificacao, idContador, COALESCE(idFaixaPreco, 'null'), idRota, tpVendedor, "
                               "COALESCE(ufVeiculo, 'null'), COALESCE(tpFornecedor, 'null'))") +
                onde);
    // tpFornecedor never ticked: its column's default "N".
    EXPECT_EQ(QStringLiteral("J|A|So|0|0|0|0|null|0|N|null|N"), linha);
}

TEST_F(FichaPessoasTest, AStoredPersonShowsItsChoicesAndSavesThem)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("classificacao") +
                 QStringLiteral(" (idClassificacao, descricao) VALUES (2, 'OURO')"));
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("faixa_preco") +
                 QStringLiteral(" (idFaixaPreco, descricao, percentual) VALUES (4, 'ATACADO', 10)"));
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("tipo_pg") +
                 QStringLiteral(" (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')"));
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("plano_vendas") +
                 QStringLiteral(" (idPlanoVenda, nome, codTipoPgEnt, codTipoPgPar) VALUES (6, 'A PRAZO', '01', '01')"));
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("rotas") + QStringLiteral(" (idRota, nome) VALUES (8, 'NORTE')"));
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("pessoas") +
                 QStringLiteral(" (idPessoa, razaoSocial, tpCredenciada) VALUES (910, 'CONTADOR', 'S')"));
    TestDb::Exec(
        QStringLiteral("INSERT INTO ") + T("pessoas") +
        QStringLiteral(" (idPessoa, razaoSocial, tpCliente, tpTransportador, tipo, cpfCnpj, codCidade, cep, bairro, "
                       "logradouro, numero, `status`, estadoCivil, diaVencimento, idClassificacao, idContador, "
                       "idFaixaPreco, idPlanoVenda, idRota, ufVeiculo, mensalista) VALUES (911, 'CLIENTE', 'S', 'S', "
                       "'J', '11222333000181', '3550308', '01001000', 'SE', 'PRACA', '1', 'I', 'C', 12, 2, 910, 4, "
                       "6, 8, 'RJ', 'S'), (912, 'ORFAO', 'S', 'N', 'J', '11222333000181', '3550308', '01001000', "
                       "'SE', 'PRACA', '1', 'Q', 'Z', 3, 77, 78, 79, 80, 81, NULL, 'S')"));
    TfchPessoas *f = Editar(911);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("[I] Inativo"), C_<TComboBoxEx2>(f, "cbStatus")->currentText());
    EXPECT_EQ(QStringLiteral("[C] Casado"), C_<TComboBoxEx2>(f, "cbEstadoCivil")->currentText());
    EXPECT_EQ(QStringLiteral("12"), C_<TComboBoxEx2>(f, "cbDiaVencimento")->currentText());
    EXPECT_TRUE(C_<TComboBoxEx2>(f, "cbClassificacao")->currentText().endsWith(QStringLiteral("OURO")));
    EXPECT_TRUE(C_<TComboBoxEx2>(f, "cbContador")->currentText().endsWith(QStringLiteral("CONTADOR")));
    EXPECT_TRUE(C_<TComboBoxEx2>(f, "cbFaixaPreco")->currentText().contains(QStringLiteral("ATACADO - 10")));
    EXPECT_TRUE(C_<TComboBoxEx2>(f, "cbPlanoVenda")->currentText().endsWith(QStringLiteral("A PRAZO")));
    EXPECT_EQ(QStringLiteral("[RJ] "), C_<TComboBoxEx2>(f, "cbUFVeiculo")->currentText());
    EXPECT_EQ(QStringList(), Salvar(f));
    const auto linha = [this](int id) {
        return Gravado(QStringLiteral("SELECT CONCAT_WS('|', `status`, estadoCivil, diaVencimento, idClassificacao, "
                                      "idContador, COALESCE(idFaixaPreco, 'null'), idPlanoVenda, idRota, "
                                      "COALESCE(ufVeiculo, 'null')) FROM ") +
                       T("pessoas") + QStringLiteral(" WHERE idPessoa = %1").arg(id));
    };
    EXPECT_EQ(QStringLiteral("I|C|12|2|910|4|6|8|RJ"), linha(911));

    // What names nothing that exists shows the head or first item and is saved as none.
    TfchPessoas *g = Editar(912);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(QStringLiteral("[A] Ativo"), C_<TComboBoxEx2>(g, "cbStatus")->currentText());
    EXPECT_EQ(QStringLiteral("[So] Solteiro"), C_<TComboBoxEx2>(g, "cbEstadoCivil")->currentText());
    EXPECT_EQ(QStringLiteral("- Nenhum"), C_<TComboBoxEx2>(g, "cbContador")->currentText());
    EXPECT_TRUE(C_<TComboBoxEx2>(g, "cbPlanoVenda")->currentText().endsWith(QStringLiteral("Sem plano")));
    EXPECT_EQ(QStringList(), Salvar(g));
    EXPECT_EQ(QStringLiteral("A|So|3|0|0|null|0|0|null"), linha(912));
}

TEST_F(FichaPessoasTest, TheCreditTotals)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("pessoas") +
                 QStringLiteral(" (idPessoa, razaoSocial, tpCliente) VALUES (920, 'COM CREDITO', 'S'), "
                                "(921, 'SEM CREDITO', 'S')"));
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("diferenca") +
                 QStringLiteral(" (idDiferenca, idPessoa, dtBase, tipo, vValor, historico) VALUES "
                                "(1, 920, '2024-01-02', 'C', 100, 'TROCO'), (2, 920, '2024-01-03', 'C', 50.5, 'X'), "
                                "(3, 920, '2024-01-04', 'D', 30, 'USO'), (4, 920, '2024-01-05', 'X', 999, 'OUTRO'), "
                                "(5, 921, '2024-01-05', 'C', 5, 'DE OUTRO')"));
    TfchPessoas *f = Editar(920);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("R$ 150,50"), C_<QLabel>(f, "lblCreditos")->text());
    EXPECT_EQ(QStringLiteral("R$ 30,00"), C_<QLabel>(f, "lblDebitos")->text());
    EXPECT_EQ(QStringLiteral("R$ 120,50"), C_<QLabel>(f, "lblSaldo")->text());
    EXPECT_EQ(4, dm->zqDiferenca->RecordCount());
    auto *grade = C_<QTableView>(f, "dbgCreditos");
    QStringList titulos;
    for (int i = 0; i < grade->model()->columnCount(); ++i) {
        titulos << grade->model()->headerData(i, Qt::Horizontal).toString();
    }
    EXPECT_EQ((QStringList{QStringLiteral("Dt. Base"), QStringLiteral("Tipo"), QStringLiteral("Valor"),
                           QStringLiteral("Histórico")}),
              titulos);
    Clica(f, "BtnCancel");
    ASSERT_FALSE(Aberto<TfchPessoas>());
    EXPECT_FALSE(dm->zqDiferenca->Active()); // closed with the screen

    TfchPessoas *n = Novo();
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(QStringLiteral("R$ 0,00"), C_<QLabel>(n, "lblSaldo")->text());
    EXPECT_EQ(0, dm->zqDiferenca->RecordCount());
}

TEST_F(FichaPessoasTest, ThePointsFieldShowsOnlyWithTheLoyaltyCard)
{
    REQUIRE_TEST_DB();
    for (bool ativado : {false, true}) {
        SCOPED_TRACE(ativado);
        Config(Cfg::CartaoFidelidade_Ativado, ativado);
        TfchPessoas *f = Novo();
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(ativado, C_<QWidget>(f, "lcPontos")->isVisibleTo(C_<QWidget>(f, "tsCliente")));
        Clica(f, "BtnCancel");
        ASSERT_FALSE(Aberto<TfchPessoas>());
    }
}

TEST_F(FichaPessoasTest, TheCityAndCountryLookups)
{
    REQUIRE_TEST_DB();
    QStringList titulos;
    QString sql;
    QString filtro = QStringLiteral("CURITIBA");
    TfchPessoas::ExecutarBusca = [&](TlstAuxiliar &d) {
        titulos << d.windowTitle();
        d.edtConsulta->setText(filtro);
        d.Pesquisar(false);
        sql = d.zrqAuxiliar->SQLText();
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    Clica(f, "btnCidade");
    EXPECT_EQ(QStringLiteral("4106902|PR|CURITIBA"),
              V("codCidade") + QLatin1Char('|') + V("uf") + QLatin1Char('|') + V("cidade"));
    EXPECT_TRUE(sql.contains(QStringLiteral(":pFiltroLstAuxiliar"))) << sql.toStdString(); // the text is bound
    EXPECT_EQ(QStringLiteral("CURITIBA"), C_<QLineEdit>(f, "dbeCidade")->text());

    filtro = QStringLiteral("Argentina");
    Clica(f, "btnPais");
    EXPECT_EQ(QStringLiteral("0639|Argentina|9999999|EX|EXTERIOR"),
              QStringList({V("codPais"), V("pais"), V("codCidade"), V("uf"), V("cidade")}).join(QLatin1Char('|')));
    filtro = QStringLiteral("Brasil");
    Clica(f, "btnPais");
    EXPECT_EQ(QStringLiteral("1058|Brasil|9999999"),
              V("codPais") + QLatin1Char('|') + V("pais") + QLatin1Char('|') + V("codCidade"));
    filtro = QStringLiteral("' OR 1=1 --");
    Clica(f, "btnCidade"); // finds nothing: nothing changes
    EXPECT_EQ(QStringLiteral("9999999"), V("codCidade"));
    EXPECT_EQ((QStringList{QStringLiteral("Lista auxiliar de Cidades"), QStringLiteral("Lista auxiliar de Paises"),
                           QStringLiteral("Lista auxiliar de Paises"), QStringLiteral("Lista auxiliar de Cidades")}),
              titulos);
}

TEST_F(FichaPessoasTest, AnotherRecordAfterASaveStartsFromItsOwnChoices)
{
    REQUIRE_TEST_DB();
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    Valida();
    C_<TComboBoxEx2>(f, "cbStatus")->SetItemIndex(1);
    presenter->answers = {MsgResult::Yes};
    Clica(f, "BtnOk");
    ASSERT_TRUE(Aberto<TfchPessoas>());
    EXPECT_EQ(TDataSetState::dsInsert, Q().State());
    EXPECT_EQ(QStringLiteral("[A] Ativo"), C_<TComboBoxEx2>(f, "cbStatus")->currentText());
    EXPECT_EQ(QStringLiteral("J"), V("tipo"));
    EXPECT_EQ(QStringLiteral("I"), Gravado(QStringLiteral("SELECT `status` FROM ") + T("pessoas") +
                                           QStringLiteral(" WHERE razaoSocial = 'PET SHOP BOM DIA'")));
}

TEST_F(FichaPessoasTest, OpenedFromASaleASaveClosesWithoutOfferingAnother)
{
    REQUIRE_TEST_DB();
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    f->fCadastroVenda = true;
    Valida();
    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList(), Mensagens());
    EXPECT_FALSE(Aberto<TfchPessoas>());
    EXPECT_TRUE(FichaPessoaGravada);
    EXPECT_EQ(TDataSetState::dsBrowse, Q().State());
    EXPECT_EQ(Gravado(QStringLiteral("SELECT idPessoa FROM ") + T("pessoas") +
                      QStringLiteral(" WHERE razaoSocial = 'PET SHOP BOM DIA'")),
              V("idPessoa"));
}

// --- The postal-code lookup --------------------------------------------------------------------

class FichaPessoasCEPTest : public FichaPessoasTest
{
protected:
    void Servico(Servidor &s)
    {
        ConfigTexto(Cfg::CEP_URL, s.Url());
        TConsultaViaCEP::ArquivoCA = s.ArquivoCA;
    }
    // Types the CEP and leaves the field for the street.
    void SairDoCEP(TfchPessoas *f, const QString &cep)
    {
        Digita(f, "dbeCEP", cep);
        C_<QWidget>(f, "dbeComplemento")->setFocus();
    }
    QString Endereco()
    {
        return QStringList({V("codPais"), V("pais"), V("codCidade"), V("uf"), V("cidade"), V("logradouro"), V("bairro"),
                            V("numero"), V("complemento")})
            .join(QLatin1Char('|'));
    }
};

TEST_F(FichaPessoasCEPTest, LeavingTheCepFillsTheAddressButNumberAndComplement)
{
    REQUIRE_TEST_DB();
    Servidor s([](const Pedido &) {
        return Resposta{200, QByteArrayLiteral(R"({"cep": "01001-000", "logradouro": "Praça da Sé", "bairro": "Sé",)"
                                               R"( "localidade": "São Paulo", "uf": "SP", "ibge": "3550308"})")};
    });
    Servico(s);
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    Set("numero", QStringLiteral("77"));
    Set("complemento", QStringLiteral("FUNDOS"));
    presenter->shown.clear();
    SairDoCEP(f, QStringLiteral("01001000"));
    EXPECT_EQ(QStringList(), Mensagens());
    EXPECT_EQ(QStringLiteral("1058|Brasil|3550308|SP|SAO PAULO|Praça da Sé|Sé|77|FUNDOS"), Endereco());
    EXPECT_EQ(QStringLiteral("dbeNumero"), Foco());
    ASSERT_EQ(1, s.Pedidos().size());
    EXPECT_EQ(QByteArrayLiteral("GET /ws/01001000/json/ HTTP/1.1"), s.Pedidos().first().Linha);

    // With a city chosen, leaving the CEP asks nothing; the button always asks and overwrites.
    Set("logradouro", QStringLiteral("OUTRA RUA"));
    SairDoCEP(f, QStringLiteral("01001001"));
    EXPECT_EQ(1, s.Pedidos().size());
    EXPECT_EQ(QStringLiteral("OUTRA RUA"), V("logradouro"));
    Clica(f, "Button1");
    EXPECT_EQ(2, s.Pedidos().size());
    EXPECT_EQ(QByteArrayLiteral("GET /ws/01001001/json/ HTTP/1.1"), s.Pedidos().last().Linha);
    EXPECT_EQ(QStringLiteral("Praça da Sé"), V("logradouro"));
}

TEST_F(FichaPessoasCEPTest, WhatTheServiceAnswersIsTakenOnlyWhenItNamesAKnownCity)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        QByteArray resposta;
        const char *endereco; // city code | street | district after the search
    };
    const Case cases[] = {
        {"several addresses: the last with a known code wins",
         R"([{"logradouro": "RUA UM", "bairro": "B1", "uf": "SP", "ibge": "3550308"},)"
         R"( {"logradouro": "RUA DOIS", "bairro": "B2", "uf": "RJ", "ibge": "3304557"},)"
         R"( {"logradouro": "RUA TRES", "bairro": "B3", "uf": "PR", "ibge": ""}])",
         "3304557|RUA DOIS|B2"},
        {"an unknown code", R"({"logradouro": "RUA X", "bairro": "B", "uf": "SP", "ibge": "1234567"})", "||"},
        {"a code for another state", R"({"logradouro": "RUA X", "bairro": "B", "uf": "RJ", "ibge": "3550308"})", "||"},
        {"an unknown CEP", R"({"erro": true})", "||"},
        {"overlong street and district",
         QByteArray(R"({"uf": "PR", "ibge": "4106902", "logradouro": ")") + QByteArray(70, 'L') + R"(", "bairro": ")" +
             QByteArray(65, 'B') + R"("})",
         "4106902|LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL|"
         "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const QByteArray resposta = c.resposta;
        Servidor s([resposta](const Pedido &) { return Resposta{200, resposta}; });
        Servico(s);
        TfchPessoas *f = Novo();
        ASSERT_NE(nullptr, f);
        SairDoCEP(f, QStringLiteral("80000000"));
        EXPECT_EQ(1, s.Pedidos().size());
        EXPECT_EQ(QString::fromLatin1(c.endereco),
                  V("codCidade") + QLatin1Char('|') + V("logradouro") + QLatin1Char('|') + V("bairro"));
        Clica(f, "BtnCancel");
        ASSERT_FALSE(Aberto<TfchPessoas>());
    }
}

// Without a network the button says so in Portuguese, not in the transfer library's words.
TEST_F(FichaPessoasCEPTest, WithoutANetworkTheButtonSaysSo)
{
    REQUIRE_TEST_DB();
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const quint16 porta = livre.serverPort();
    livre.close();
    ConfigTexto(Cfg::CEP_URL, QStringLiteral("https://127.0.0.1:%1/ws/{cep}/json/").arg(porta));
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    Digita(f, "dbeCEP", QStringLiteral("01001000"));
    presenter->shown.clear();
    Clica(f, "Button1");
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_TRUE(
        presenter->shown.first().text.endsWith(QStringLiteral("\rNão foi possível consultar o CEP: sem conexão.")))
        << presenter->shown.first().text.toStdString();
    Clica(f, "BtnCancel");
}

TEST_F(FichaPessoasCEPTest, AFailureIsSwallowedLeavingTheCepAndShownFromTheButton)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        bool confiavel;
        int status;
    };
    const Case cases[] = {{"a refused request", true, 500}, {"an untrusted certificate", false, 200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const int status = c.status;
        Servidor s(
            [status](const Pedido &) {
                return Resposta{status, QByteArrayLiteral(R"({"uf": "SP", "ibge": "3550308", "logradouro": "RUA"})")};
            },
            c.confiavel);
        Servico(s);
        TfchPessoas *f = Novo();
        ASSERT_NE(nullptr, f);
        presenter->shown.clear();
        SairDoCEP(f, QStringLiteral("01001000"));
        EXPECT_EQ(QStringList(), Mensagens());
        Clica(f, "Button1");
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_TRUE(presenter->shown.first().text.startsWith(
            QStringLiteral("TfchPessoas.Button1Click\rTConsultaViaCEP.BuscarPorCEP: \r")))
            << presenter->shown.first().text.toStdString();
        EXPECT_EQ(MsgFlags::Error, presenter->shown.first().flags);
        EXPECT_EQ(QString(), V("codCidade"));
        EXPECT_EQ(QString(), V("logradouro"));
        EXPECT_EQ(c.confiavel ? 2 : 0, s.Pedidos().size());
        Clica(f, "BtnCancel");
        ASSERT_FALSE(Aberto<TfchPessoas>());
    }
}

} // namespace

} // namespace Teste_UfchPessoas
