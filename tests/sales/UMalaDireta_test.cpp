#include "ContratoTeste.h"
#include "core/UConexao.h"
#include "sales/ContratoVenda.h"
#include "sales/UMalaDireta.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>

namespace Teste_UMalaDireta {

namespace {

QString UMalaDiretaTeste_Todos(const QStringList &nomes)
{
    QString t;
    for (const QString &n : nomes) {
        t += n + QStringLiteral("=") + MarcadorMalaDireta(n) + QStringLiteral("\n");
    }
    return t;
}

} // namespace

TEST(UMalaDiretaTest, FieldListsInTheirOrder)
{
    ASSERT_EQ(20, CamposCarta().size());
    EXPECT_EQ(QStringLiteral("Cidade"), CamposCarta().first());
    EXPECT_EQ(QStringLiteral("Hora"), CamposCarta().last());
    ASSERT_EQ(34, CamposContrato().size());
    EXPECT_EQ(QStringLiteral("Id_Venda"), CamposContrato().first());
    EXPECT_EQ(QStringLiteral("Site_Emp"), CamposContrato().last());
    EXPECT_EQ(QStringLiteral("<<Número>>"), MarcadorMalaDireta(QStringLiteral("Número")));
}

TEST(UMalaDiretaTest, FieldText)
{
    struct Case
    {
        QVariant valor;
        QMetaType tipo;
        const char *texto;
    };
    const Case cases[] = {
        {QVariant(), QMetaType(), ""},
        {QVariant(QMetaType(QMetaType::QString)), QMetaType(QMetaType::QString), ""},
        {QVariant(QDate(2024, 2, 5)), QMetaType(), "05/02/2024"},
        {QVariant(QTime(9, 5, 7)), QMetaType(), "09:05:07"},
        {QVariant(QStringLiteral("150.00")), QMetaType(QMetaType::Double), "150"},
        {QVariant(QStringLiteral("1234.50")), QMetaType(QMetaType::Double), "1234,5"},
        {QVariant(2.25), QMetaType(), "2,25"},
        {QVariant(qlonglong(42)), QMetaType(), "42"},
        {QVariant(QStringLiteral("1.5 Rua")), QMetaType(QMetaType::QString), "1.5 Rua"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromUtf8(c.texto), TextoCampoMalaDireta(c.valor, c.tipo)) << c.texto;
    }
}

TEST(UMalaDiretaTest, OnePassAndCase)
{
    const TValoresMalaDireta valores{
        qMakePair(QStringLiteral("Razao_Social"), QStringLiteral("ANA <<OBS>>")),
        qMakePair(QStringLiteral("OBS"), QStringLiteral("nota")),
    };
    struct Case
    {
        const char *modelo;
        Qt::CaseSensitivity caso;
        const char *texto;
    };
    const Case cases[] = {
        {"Cara <<Razao_Social>>, <<OBS>>", Qt::CaseInsensitive, "Cara ANA <<OBS>>, nota"},
        {"<<razao_social>>", Qt::CaseInsensitive, "ANA <<OBS>>"},
        {"<<RAZAO_SOCIAL>>", Qt::CaseInsensitive, "ANA <<OBS>>"},
        {"<<razao_social>>", Qt::CaseSensitive, "<<razao_social>>"},
        {"<<Razao_Social>><<Razao_Social>>", Qt::CaseSensitive, "ANA <<OBS>>ANA <<OBS>>"},
        {"<<Razao Social>> <<Nome>>", Qt::CaseInsensitive, "<<Razao Social>> <<Nome>>"},
        {"<<<OBS>>>", Qt::CaseSensitive, "<nota>"},
        {"<<OBS", Qt::CaseSensitive, "<<OBS"},
        {"linha 1\n<<OBS>>\n", Qt::CaseSensitive, "linha 1\nnota\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromUtf8(c.texto), PreencherModeloMalaDireta(QString::fromUtf8(c.modelo), valores, c.caso))
            << c.modelo;
    }
}

using UMalaDiretaBancoTest = ContratoTeste::Fixture;

TEST_F(UMalaDiretaBancoTest, LetterFieldsOfAPerson)
{
    Exec(QStringLiteral("UPDATE pessoas SET nomeFantasia = 'MARIA', complemento = 'ap 1', email = 'm@x.y', "
                        "im = '99', obs = 'cliente antiga' WHERE idPessoa = 20"));
    Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo, obs) VALUES (21, 'JOAO <<OBS>> "
                        "<<Razao_Social>>', 'F', NULL)"));
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString modelo = UMalaDiretaTeste_Todos(CamposCarta());
    const QString maria = PreencherCarta(modelo, LerCamposCarta(*conexao, 20));
    const QString esperado = QStringLiteral("Cidade=Campinas\nUF=SP\nBairro=Centro\nCelular=19999990000\n"
                                            "CEP=13000-000\nCod_Cidade=3509502\nComplemento=ap 1\n"
                                            "CPF/CNPJ=52998224725\ne-mail=m@x.y\nID=20\nIM=99\nLogradouro=Rua A\n"
                                            "Nome_Fantasia=MARIA\nNúmero=45\nOBS=cliente antiga\n"
                                            "Razao_Social=MARIA SILVA\nRG/IE=123\nTelefone=1932321000\nData=") +
                             hoje + QStringLiteral("\nHora=");
    EXPECT_TRUE(maria.startsWith(esperado)) << maria.toStdString();
    EXPECT_FALSE(maria.contains(QLatin1String("<<")));

    const QString joao = PreencherCarta(QStringLiteral("[<<cidade>>][<<uf>>][<<obs>>][<<Razao_social>>][<<Nome>>]"),
                                        LerCamposCarta(*conexao, 21));
    EXPECT_EQ(QStringLiteral("[][][][JOAO <<OBS>> <<Razao_Social>>][<<Nome>>]"), joao);

    EXPECT_TRUE(LerCamposCarta(*conexao, 999).isEmpty());
}

TEST_F(UMalaDiretaBancoTest, TheContractFillsEveryContractField)
{
    Exec(QStringLiteral("UPDATE pessoas SET obs = '<<Razao_Social_Emp>>' WHERE idPessoa = 20"));
    QSqlQuery q(conexao->Db());
    q.prepare(QStringLiteral("INSERT INTO mala_direta (tipo, descricao, texto) VALUES (1, 'CONTRATO DE VENDAS', :t)"));
    q.bindValue(QStringLiteral(":t"), UMalaDiretaTeste_Todos(CamposContrato()) + QStringLiteral("<<razao_social>>"));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    const TDadosContrato d = LerDadosContrato(*conexao, 123, QStringLiteral("MARIA SILVA"));
    ASSERT_EQ(34, d.Valores.size());
    for (const QString &nome : CamposContrato()) {
        bool tem = false;
        for (const auto &p : d.Valores) {
            tem = tem || p.first == nome;
        }
        EXPECT_TRUE(tem) << nome.toStdString();
    }
    const QString texto = PreencherModeloContrato(d.Modelo, d.Valores);
    EXPECT_TRUE(texto.contains(QLatin1String("Id_Venda=123\nValor_Venda=150\n"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QLatin1String("\nOBS=<<Razao_Social_Emp>>\n"))) << "a value is never filled again";
    EXPECT_TRUE(texto.contains(QLatin1String("\nRazao_Social_Emp=PET SHOP AMIGO LTDA\n")));
    EXPECT_TRUE(texto.contains(QLatin1String("\nSite_Emp=www.x.y\n<<razao_social>>"))) << "the case must match";
    EXPECT_EQ(2, texto.count(QLatin1String("<<")));
}

} // namespace Teste_UMalaDireta
