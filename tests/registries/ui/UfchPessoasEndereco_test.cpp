// The person record keeps what is typed in its contact and address fields: a phone with its
// mask whole, the CEP as its eight digits, and the country of a city chosen from the list.
#include "ConexaoTeste.h"
#include "PessoasTeste.h"
#include "TelaBaseTeste.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "database/uFactorySQLUpdate.h"
#include "registries/ui/UfchPessoas.h"

#include <QLineEdit>
#include <QTimer>

namespace Teste_UfchPessoasEndereco {

namespace {

using PessoasTeste::T;

class UfchPessoasEndereco_Fixture : public TelaBaseTeste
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
    }
    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        TfchPessoas::ExecutarBusca = nullptr;
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }
    TDataSet &Q() { return *dm->zqPessoas; }
    TField *F(const char *campo) { return Q().FieldByName(QString::fromLatin1(campo)); }
    QString V(const char *campo) { return F(campo)->IsNull() ? QString() : F(campo)->AsString(); }
    void Set(const char *campo, const QVariant &v) { F(campo)->SetValue(v); }
    TfchPessoas *Novo()
    {
        if (!Q().Active()) {
            Q().Open();
        }
        Q().Append();
        return Abrir<TfchPessoas>();
    }
    void Valida()
    {
        Set("tpCliente", QStringLiteral("S"));
        Set("tipo", QStringLiteral("J"));
        Set("razaoSocial", QStringLiteral("PET SHOP ENDERECO"));
        Set("cpfCnpj", QStringLiteral("11222333000181"));
        Set("codCidade", QStringLiteral("3550308"));
        Set("uf", QStringLiteral("SP"));
        Set("cidade", QStringLiteral("SAO PAULO"));
        Set("bairro", QStringLiteral("SE"));
        Set("logradouro", QStringLiteral("PRACA DA SE"));
        Set("numero", QStringLiteral("10"));
    }
    QString Salvar(TfchPessoas *f)
    {
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Clica(f, "BtnOk");
        QStringList m = Mensagens();
        m.removeAll(QStringLiteral("Deseja inserir outro registro?"));
        return m.join(QLatin1Char('|'));
    }
    QString Gravada(const char *coluna)
    {
        return Gravado(QStringLiteral("SELECT %1 FROM %2 WHERE razaoSocial = 'PET SHOP ENDERECO'")
                           .arg(QLatin1String(coluna), T("pessoas")))
            .toString();
    }
    std::unique_ptr<TDM1> dm;
};

TEST_F(UfchPessoasEndereco_Fixture, PhonesKeepTheirMaskAndTheCepItsDigits)
{
    REQUIRE_TEST_DB();
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    Valida();
    Digita(f, "dbeTel", QStringLiteral("(11) 3333-4444"));
    Digita(f, "dbeCel", QStringLiteral("(11) 98888-7777"));
    EXPECT_EQ(QStringLiteral("(11) 98888-7777"), Texto(f, "dbeCel"));
    Digita(f, "dbeCEP", QStringLiteral("01001-000"));
    EXPECT_EQ(QString(), Salvar(f));
    EXPECT_EQ(QStringLiteral("(11) 3333-4444"), Gravada("tel"));
    EXPECT_EQ(QStringLiteral("(11) 98888-7777"), Gravada("cel"));
    EXPECT_EQ(QStringLiteral("01001000"), Gravada("cep"));
}

TEST_F(UfchPessoasEndereco_Fixture, AChosenCityGivesItsCountry)
{
    REQUIRE_TEST_DB();
    TfchPessoas::ExecutarBusca = [](TlstAuxiliar &d) {
        d.edtConsulta->setText(QStringLiteral("CURITIBA"));
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    TfchPessoas *f = Novo();
    ASSERT_NE(nullptr, f);
    Valida();
    Set("cep", QStringLiteral("80010000"));
    Set("codPais", QVariant());
    Clica(f, "btnCidade");
    EXPECT_EQ(QStringLiteral("4106902|PR|1058|Brasil"),
              QStringList({V("codCidade"), V("uf"), V("codPais"), V("pais")}).join(QLatin1Char('|')));
    EXPECT_EQ(QStringLiteral("Brasil"), Texto(f, "dbePais"));
    EXPECT_EQ(QString(), Salvar(f));
    EXPECT_EQ(QStringLiteral("1058"), Gravada("codPais"));
}

} // namespace

} // namespace Teste_UfchPessoasEndereco
