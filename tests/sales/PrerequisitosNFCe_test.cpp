// What a first NFC-e still lacks, told in one message: a shop that has set almost nothing gets
// every missing item at once (the emitter never chosen, the certificate, the CSC and its id, the
// environment, the nature of operation, the products without the NFC-e CFOP), each one set clears
// its own line, and a shop with everything passes; the same list without a sale counts the
// active products still lacking the CFOP. At the counter the close reads the products ahead: the
// list is the same.
#include "../fiscal/NotaTeste.h"
#include "../fiscal/NumeracaoTeste.h"
#include "PeerUniNFeTeste.h"
#include "core/UCatalogoConfig.h"
#include "database/UDefGrupoFinanceiro.h"
#include "fiscal/uBloMovimentacao.h"
#include "sales/PrerequisitosNFCe.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace Teste_PrerequisitosNFCe {

class PrerequisitosNFCeTest : public NumeracaoTeste::Fixture
{
protected:
    // The numbered movements' tables with the payment types.
    QString schema() const override { return NumeracaoTeste::Schema() + QStringLiteral("_pnfce"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefTipoPg(db);
        });
    }
    void SetUp() override
    {
        NumeracaoTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (5, 'VENDA CONSUMIDOR', 'S')"));
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, codCfop, status) VALUES "
                            "(1, 1, 'RACAO 10KG', NULL, 'A'), (2, 1, 'PETISCO', '', 'A'), "
                            "(3, 1, 'COLEIRA', '5102', 'A'), (4, 1, 'ANTIGO', NULL, 'I')"));
        empresa = TEmpresa();
        ASSERT_TRUE(pasta.isValid());
        certificado = pasta.filePath(QStringLiteral("loja.pfx"));
        QFile f(certificado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pfx");
    }

    // The company with everything a first NFC-e needs from the system's own emitter, and the
    // folders every emitter demands.
    void Completa()
    {
        PeerUniNFeTeste::PrepararPastas(empresa, pasta.path());
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
        SetCfgBool(*conexao, Cfg::NFCe_ativado, true);
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 0);
        SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 0);
        SetCfgText(*conexao, Cfg::NFe_CaminhoCertificado, certificado);
        SetCfgText(*conexao, Cfg::NFCe_CSC, QStringLiteral("A1B2C3D4E5F6A1B2C3D4E5F6A1B2C3D4E5F6"));
        SetCfgInt(*conexao, Cfg::NFCe_natOp, 5);
        empresa.IdToken = QStringLiteral("000001");
        empresa.Ambiente = 2;
    }

    // Asked as the counter asks, with the close's read-ahead of the products and the nature of
    // operation alive, the list is the same as asked on its own.
    QStringList Pendencias(const QList<qint64> &produtos = {3})
    {
        const QStringList sozinha = PrerequisitosNFCe::Pendencias(*conexao, empresa, produtos);
        const uBloMovimentacao::TProdutosDaNota lidos(*conexao, produtos, CfgInt(*conexao, Cfg::NFCe_natOp));
        EXPECT_EQ(sozinha, PrerequisitosNFCe::Pendencias(*conexao, empresa, produtos));
        return sozinha;
    }

    TEmpresa empresa;
    QTemporaryDir pasta;
    QString certificado;
};

TEST_F(PrerequisitosNFCeTest, NadaConfiguradoDaUmaMensagemComTudoQueFalta)
{
    REQUIRE_TEST_DB();
    const QStringList p = Pendencias({1, 2, 3});
    EXPECT_EQ(p, (QStringList{
                     QStringLiteral("escolher o emissor da NFC-e: Próprio, UniNFe ou Monitor (Configurações, NF-e)"),
                     QStringLiteral("escolher o ambiente: produção ou homologação (Configurações, NF-e)"),
                     QStringLiteral("escolher a natureza de operação da NFC-e (Configurações, NF-e)"),
                     QStringLiteral("informar o CFOP da NFC-e no cadastro do produto: 1 - RACAO 10KG, 2 - PETISCO"),
                 }));
    const QString m = PrerequisitosNFCe::Mensagem(p);
    EXPECT_TRUE(m.startsWith(QStringLiteral("Para emitir a NFC-e ainda é preciso:\r- escolher o emissor")))
        << m.toStdString();
    EXPECT_EQ(m.count(QStringLiteral("\r- ")), p.size());
    EXPECT_TRUE(m.endsWith(QStringLiteral("2 - PETISCO."))) << m.toStdString();

    // The own emitter chosen: its certificate, the CSC and its id join the list.
    SetCfgBool(*conexao, Cfg::NFCe_ativado, true);
    SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 0);
    SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 0);
    EXPECT_EQ(
        Pendencias({1, 2, 3}),
        (QStringList{
            QStringLiteral("informar o arquivo do certificado digital A1 e a sua senha (Configurações Livres, NFe)"),
            QStringLiteral("informar o CSC, código de segurança do contribuinte (Configurações, NF-e)"),
            QStringLiteral("informar o identificador do CSC, o Id Token (Configurações, NF-e)"),
            QStringLiteral("informar a pasta \"Enviadas\" do emissor, uma pasta que exista nesta estação "
                           "(Configurações, NF-e)"),
            QStringLiteral("informar a pasta \"Retorno\" do emissor, uma pasta que exista nesta estação "
                           "(Configurações, NF-e)"),
            QStringLiteral("informar a pasta dos schemas da NF-e (Configurações Livres, NFe)"),
            QStringLiteral("escolher o ambiente: produção ou homologação (Configurações, NF-e)"),
            QStringLiteral("escolher a natureza de operação da NFC-e (Configurações, NF-e)"),
            QStringLiteral("informar o CFOP da NFC-e no cadastro do produto: 1 - RACAO 10KG, 2 - PETISCO"),
        }));
}

TEST_F(PrerequisitosNFCeTest, CadaItemInformadoSaiDaListaEAEmpresaCompletaPassa)
{
    REQUIRE_TEST_DB();
    Completa();
    EXPECT_EQ(Pendencias(), QStringList());
    EXPECT_EQ(PrerequisitosNFCe::Mensagem(Pendencias()), QString());
    struct Caso
    {
        const char *nome;
        std::function<void()> desfaz;
        const char *falta;
    };
    const Caso casos[] = {
        {"emissor desconhecido", [&] { SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 7); },
         "escolher o emissor da NFC-e: Próprio, UniNFe ou Monitor (Configurações, NF-e)"},
        {"arquivo do certificado sumiu", [&] { QFile::remove(certificado); },
         "informar o arquivo do certificado digital A1 e a sua senha (Configurações Livres, NFe)"},
        {"certificado do repositório sem número de série", [&] { SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 1); },
         "escolher o certificado digital pelo número de série (Configurações Livres, NFe)"},
        {"sem CSC", [&] { SetCfgText(*conexao, Cfg::NFCe_CSC, QString()); },
         "informar o CSC, código de segurança do contribuinte (Configurações, NF-e)"},
        {"sem Id Token", [&] { empresa.IdToken.clear(); },
         "informar o identificador do CSC, o Id Token (Configurações, NF-e)"},
        {"ambiente desconhecido", [&] { empresa.Ambiente = 3; },
         "escolher o ambiente: produção ou homologação (Configurações, NF-e)"},
        {"natureza de operação apagada", [&] { Exec(QStringLiteral("DELETE FROM nat_op WHERE idNatOp = 5")); },
         "escolher a natureza de operação da NFC-e (Configurações, NF-e)"},
        {"produto sem CFOP", [&] { Exec(QStringLiteral("UPDATE produtos SET codCfop = ' ' WHERE idProduto = 3")); },
         "informar o CFOP da NFC-e no cadastro do produto: 3 - COLEIRA"},
        // "Outros" names its means on the note (xPag, 2 to 60 characters, NT 2020.006).
        {"forma de pagamento Outros sem descrição",
         [&] {
             Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('OU', 'X', 99), "
                                 "('CA', 'CARNE DIGITAL', 99), ('D1', 'D', 1)"));
         },
         "dar às formas de pagamento \"[99] Outros\" uma descrição de 2 a 60 caracteres, que vai na nota: OU "
         "(cadastro das formas de pagamento)"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Completa();
        Exec(
            QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo) VALUES (5, 'VENDA CONSUMIDOR', 'S')"));
        Exec(QStringLiteral("UPDATE produtos SET codCfop = '5102' WHERE idProduto = 3"));
        QFile f(certificado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_EQ(Pendencias(), QStringList());
        c.desfaz();
        EXPECT_EQ(Pendencias(), QStringList{QString::fromUtf8(c.falta)});
    }
    Exec(QStringLiteral("DELETE FROM tipo_pg"));
    // An outside program keeps the certificate and the CSC itself: neither is asked of it.
    Completa();
    Exec(QStringLiteral("UPDATE produtos SET codCfop = '5102' WHERE idProduto = 3"));
    SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 1);
    SetCfgText(*conexao, Cfg::NFCe_CSC, QString());
    empresa.IdToken.clear();
    QFile::remove(certificado);
    EXPECT_EQ(Pendencias(), QStringList());
}

// The settings' view: the switch itself, and the active products still lacking the CFOP; a
// service (of a group of kind "S") goes on no NFC-e and is not counted.
TEST_F(PrerequisitosNFCeTest, SemVendaContaOsProdutosAtivosSemCfop)
{
    REQUIRE_TEST_DB();
    Completa();
    Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                        "(2, 'SERVICOS', 'S', '09')"));
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, codCfop, status) VALUES "
                        "(5, 2, 'BANHO E TOSA', NULL, 'A')"));
    SetCfgBool(*conexao, Cfg::NFCe_ativado, false);
    EXPECT_EQ(PrerequisitosNFCe::Pendencias(*conexao, empresa),
              (QStringList{QStringLiteral("ligar a opção \"Usar NFC-e\" (Configurações, NF-e)"),
                           QStringLiteral("informar o CFOP da NFC-e de 2 produtos ativos (cadastro do produto)")}));
    SetCfgBool(*conexao, Cfg::NFCe_ativado, true);
    EXPECT_EQ(PrerequisitosNFCe::Pendencias(*conexao, empresa),
              QStringList{QStringLiteral("informar o CFOP da NFC-e de 2 produtos ativos (cadastro do produto)")});
    Exec(QStringLiteral("UPDATE produtos SET codCfop = '5102' WHERE idProduto = 1"));
    EXPECT_EQ(PrerequisitosNFCe::Pendencias(*conexao, empresa),
              QStringList{QStringLiteral("informar o CFOP da NFC-e de 1 produto ativo (cadastro do produto)")});
    Exec(QStringLiteral("UPDATE produtos SET codCfop = '5405' WHERE idProduto = 2"));
    EXPECT_EQ(PrerequisitosNFCe::Pendencias(*conexao, empresa), QStringList());
}

// The folders the chosen emitter demands are on the list, every missing one at once and by the
// caption the settings screen gives it, before the emitter would stop at the first of them with
// a message of its own; a folder named but absent from this workstation counts as missing.
TEST_F(PrerequisitosNFCeTest, AsPastasQueOEmissorExigeEntramNaListaDeUmaVez)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *nome;
        int emissor;
        std::function<void()> desfaz;
        QStringList faltam;
    };
    const auto linha = [](const char *rotulo) {
        return QStringLiteral("informar a pasta \"%1\" do emissor, uma pasta que exista nesta estação "
                              "(Configurações, NF-e)")
            .arg(QString::fromUtf8(rotulo));
    };
    const Caso casos[] = {
        {"o próprio sem enviadas e retorno",
         0,
         [&] {
             empresa.Enviadas.clear();
             empresa.Retorno = pasta.filePath(QStringLiteral("nao-existe")) + QLatin1Char('\\');
         },
         {linha("Enviadas"), linha("Retorno")}},
        {"o UniNFe sem pasta nenhuma",
         1,
         [&] {
             for (QString *p :
                  {&empresa.Enviar, &empresa.Enviadas, &empresa.Recusadas, &empresa.Retorno, &empresa.Aguardando}) {
                 p->clear();
             }
         },
         {linha("Enviar"), linha("Enviadas"), linha("Recusadas"), linha("Retorno"), linha("Aguardando")}},
        {"o monitor sem a pasta temporária", 2, [&] { empresa.Aguardando.clear(); }, {linha("XML Temporário")}},
        {"sem a pasta dos schemas",
         1,
         [&] { SetCfgText(*conexao, Cfg::NFe_pastaSchemas, pasta.filePath(QStringLiteral("sem-schemas"))); },
         {QStringLiteral("informar a pasta dos schemas da NF-e (Configurações Livres, NFe)")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Completa();
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, c.emissor);
        ASSERT_EQ(Pendencias(), QStringList());
        c.desfaz();
        EXPECT_EQ(Pendencias(), c.faltam);
    }
}

} // namespace Teste_PrerequisitosNFCe
