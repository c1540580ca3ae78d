// The manifest builder over stored manifestos on the private server: a full manifest compared tag
// by tag with the mapping, validated against the official schemas and the rule check, its key's
// check digit recomputed here; the groups left out when their rows are missing, an unloading
// city without notes, the reuse of the stored key's code, the technician's group by state, the
// carrier type by owner and emitter type, the trip start left out, a manifest 0 refused before
// any read; the private output folder and the code that is not guessable from the time.
#include "NumeracaoTeste.h"
#include "core/Exception.h"
#include "database/UDefGrupoTransporte.h"
#include "fiscal/UDocumentoMDFe.h"
#include "fiscal/URaizXMLMDFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace Teste_URaizXMLMDFe {

namespace {

QString PastaSchemasTeste()
{
    const QByteArray env = qgetenv("KELMORA_SCHEMAS_MDFE");
    if (!env.isEmpty()) {
        return QString::fromLocal8Bit(env);
    }
    return QDir::cleanPath(QStringLiteral(KELMORA_SCHEMAS_NFE_DIR) + QStringLiteral("/../../mdfe/PL_MDFe_300a"));
}

// The modulus-11 digit of a key's first 43 characters, written apart from the generator:
// weights 2..9 from the right, remainders 0 and 1 give 0.
int DigitoModulo11(const QString &k43)
{
    int soma = 0;
    int peso = 2;
    for (int i = k43.size() - 1; i >= 0; --i) {
        soma += (k43.at(i).unicode() - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

class RaizXMLMDFeTest : public FiscalTeste::Fixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_mdfe"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefManifesto(db);
            DefCidadeManifesto(db);
            DefNfeManifesto(db);
            DefUnidadesTransporte(db);
            DefLacres(db);
            DefPercuso(db);
            DefMotorista(db);
            DefVeiculos(db);
            DefValesPed(db);
        });
    }
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Empresa = TEmpresa();
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.UF = QStringLiteral("SP");
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.IE = QStringLiteral("110.042.490.114");
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.NomeFantasia = QStringLiteral("AMIGO FIEL");
        Empresa.Logradouro = QStringLiteral("Rua das Flores");
        Empresa.Numero = QStringLiteral("100");
        Empresa.Bairro = QStringLiteral("Centro");
        Empresa.Cidade = QStringLiteral("São Paulo");
        Empresa.CEP = QStringLiteral("01001-000");
        Empresa.Tel = QStringLiteral("(11) 3333-4444");
        Empresa.Email = QStringLiteral("fiscal@amigofiel.com.br");
        Empresa.Ambiente = 2;
        Exec(QStringLiteral("DELETE FROM cidades WHERE codCidade IN ('3550308', '4106902', '3304557')"));
        Exec(QStringLiteral("INSERT INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'São Paulo'), "
                            "('4106902', 'PR', 'Curitiba'), ('3304557', 'RJ', 'Rio de Janeiro')"));
        Exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf) VALUES (50, 'MDFE', '1', 'MDFE')"));
        Exec(QStringLiteral(
            "INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, rgIe, rntc, codCidade) VALUES "
            "(901, 'TRANSPORTES BOA VIAGEM LTDA', '11.444.777/0001-61', '0123456789', '12345678', '4106902'), "
            "(902, 'JOAO CAMINHONEIRO', '111.444.777-35', 'ISENTO', '87654321', '3304557'), "
            "(903, 'CARLOS MOTORISTA', '529.982.247-25', '', '', '3550308')"));
        pasta = std::make_unique<QTemporaryDir>();
        componente = std::make_unique<TComponenteMDFe>();
        componente->Configuracoes.PastaSchemas = PastaSchemasTeste();
        componente->Configuracoes.Ambiente = 2;
    }

    // A bare manifesto: loading in São Paulo, unloading in Rio, one traction truck without owner
    // and one driver; `sets` change its columns.
    void Manifesto(qint64 id, const QString &sets = {})
    {
        Exec(QStringLiteral(
                 "INSERT INTO manifesto (idManifesto, dtEmissao, hrEmissao, numMDF, tpEmit, UFIni, UFFim, "
                 "RNTRC, idAidf, serie, vCarga, pesoCarga) VALUES (%1, '2026-03-10', '14:03:22', %1, 2, 'SP', "
                 "'RJ', '44556677', 50, '1', 1500.50, 320.125)")
                 .arg(id));
        if (!sets.isEmpty()) {
            Exec(QStringLiteral("UPDATE manifesto SET %1 WHERE idManifesto = %2").arg(sets).arg(id));
        }
        Exec(QStringLiteral("INSERT INTO cidade_manifesto (idCidadeManifesto, idManifesto, codCidade, tipo) VALUES "
                            "(%1, %2, '3550308', 'C'), (%3, %2, '3304557', 'D')")
                 .arg(id * 10 + 1)
                 .arg(id)
                 .arg(id * 10 + 2));
        Exec(
            QStringLiteral("INSERT INTO veiculos (idVeiculo, idManifesto, tipo, cInt, UF, placaVeiculo, RENAVAM, tara, "
                           "capKG, capM3, tpRod, tpCar) VALUES (%1, %2, 'T', 'CAM01', 'SP', 'ABC1D23', '12345678901', "
                           "8000, 15000, 60, '3', '2')")
                .arg(id * 10 + 1)
                .arg(id));
        Exec(QStringLiteral("INSERT INTO motorista (idManifesto, idPessoa) VALUES (%1, 903)").arg(id));
    }
    // Everything the builder fills: a route, a trailer with its owner, a voucher, two notes (one
    // with a unit and its seal), a manifest seal, an owner of the truck.
    void Completo(qint64 id)
    {
        Manifesto(id, QStringLiteral("dtIniViagem = '2026-03-11', hrIniViagem = '06:30:00', codAgPorto = 'AG01', "
                                     "infAdFisco = 'Fisco: ação', infCpl = 'Carga & descarga <frágil>'"));
        Exec(QStringLiteral("INSERT INTO percuso (idManifesto, idItem, UFPer) VALUES (%1, 2, 'RJ'), (%1, 1, 'MG')")
                 .arg(id));
        Exec(QStringLiteral("UPDATE veiculos SET idPessoa = 901, tipoProp = 2 WHERE idVeiculo = %1").arg(id * 10 + 1));
        Exec(QStringLiteral("INSERT INTO veiculos (idVeiculo, idManifesto, idPessoa, tipoProp, tipo, cInt, UF, "
                            "placaVeiculo, RENAVAM, tara, capKG, capM3, tpRod, tpCar) VALUES (%1, %2, 902, 1, 'R', "
                            "'REB01', 'PR', 'XYZ9876', '98765432109', 5000, 20000, 80, NULL, '4')")
                 .arg(id * 10 + 2)
                 .arg(id));
        Exec(QStringLiteral("INSERT INTO vales_ped (idManifesto, CNPJForn, CNPJPg, nCompra) VALUES "
                            "(%1, '11.444.777/0001-61', '11222333000181', '778899')")
                 .arg(id));
        Exec(QStringLiteral("INSERT INTO cidade_manifesto (idCidadeManifesto, idManifesto, codCidade, tipo) VALUES "
                            "(%1, %2, '4106902', 'D')")
                 .arg(id * 10 + 3)
                 .arg(id));
        Exec(QStringLiteral("INSERT INTO nfe_manifesto (idNfeManifesto, idCidadeManifesto, chaveNFe) VALUES "
                            "(%1, %2, '35260311222333000181550010000001231000000017'), "
                            "(%3, %4, '41260311222333000181550010000001241000000023')")
                 .arg(id * 10 + 1)
                 .arg(id * 10 + 2)
                 .arg(id * 10 + 2)
                 .arg(id * 10 + 3));
        Exec(QStringLiteral("INSERT INTO unidades_transporte (idUnidTransp, idNfeManifesto, tpUnidTransp, "
                            "identiUnidTransp) VALUES (%1, %1, 1, 'ABC1D23')")
                 .arg(id * 10 + 1));
        Exec(QStringLiteral("INSERT INTO lacres (idUnidTransp, nLacre) VALUES (%1, 'UN-555')").arg(id * 10 + 1));
        Exec(
            QStringLiteral("INSERT INTO lacres (idManifesto, nLacre) VALUES (%1, 'LAC-001'), (%1, 'LAC-002')").arg(id));
    }

    QString Construir(qint64 id)
    {
        TRaizXMLMDFe raiz(*conexao, componente.get());
        raiz.SetPastaTemporaria(pasta->path());
        raiz.SetManifesto(id);
        try {
            raiz.Salvar();
        } catch (const Exception &e) {
            leituras = raiz.LeiturasAbertas();
            return e.message();
        }
        leituras = raiz.LeiturasAbertas();
        arquivo = raiz.FileName();
        chave = raiz.ChaveMDFe();
        return {};
    }
    const TNoXML &Inf() const { return componente->Manifestos.first().InfMDFe(); }
    QString Val(const QString &caminho) const { return Inf().Valor(caminho); }
    int Conta(const QString &caminho, const QString &nome) const
    {
        const TNoXML *g = caminho.isEmpty() ? &Inf() : Inf().Filho(caminho);
        return g ? int(g->Filhos(nome).size()) : 0;
    }
    void Validar()
    {
        QString erros;
        EXPECT_TRUE(ValidarRegrasMDFe(*componente, erros)) << erros.toStdString();
    }

    std::unique_ptr<QTemporaryDir> pasta;
    std::unique_ptr<TComponenteMDFe> componente;
    QString arquivo, chave;
    int leituras = -1;
};

TEST_F(RaizXMLMDFeTest, FullManifestMatchesTheMappingTagByTag)
{
    Completo(1);
    ASSERT_EQ(Construir(1), QString());
    const QList<QPair<const char *, const char *>> esperado = {
        {"ide/cUF", "35"},
        {"ide/tpAmb", "2"},
        {"ide/tpEmit", "2"},
        {"ide/tpTransp", "2"}, // the truck's owner has a valid CNPJ
        {"ide/mod", "58"},
        {"ide/serie", "1"},
        {"ide/nMDF", "1"},
        {"ide/modal", "1"},
        {"ide/dhEmi", "2026-03-10T14:03:22"},
        {"ide/tpEmis", "1"},
        {"ide/procEmi", "0"},
        {"ide/UFIni", "SP"},
        {"ide/UFFim", "RJ"},
        {"ide/infMunCarrega/cMunCarrega", "3550308"},
        {"ide/infMunCarrega/xMunCarrega", "São Paulo"},
        {"ide/dhIniViagem", "2026-03-11T06:30:00"},
        {"emit/CNPJ", "11222333000181"},
        {"emit/IE", "110042490114"},
        {"emit/xNome", "PET SHOP AMIGO FIEL LTDA"},
        {"emit/xFant", "AMIGO FIEL"},
        {"emit/enderEmit/xLgr", "Rua das Flores"},
        {"emit/enderEmit/nro", "100"},
        {"emit/enderEmit/xBairro", "Centro"},
        {"emit/enderEmit/cMun", "3550308"},
        {"emit/enderEmit/xMun", "São Paulo"},
        {"emit/enderEmit/CEP", "01001000"},
        {"emit/enderEmit/UF", "SP"},
        {"emit/enderEmit/fone", "1133334444"},
        {"emit/enderEmit/email", "fiscal@amigofiel.com.br"},
        {"infModal/rodo/infANTT/RNTRC", "44556677"},
        {"infModal/rodo/infANTT/valePed/disp/CNPJForn", "11444777000161"},
        {"infModal/rodo/infANTT/valePed/disp/CNPJPg", "11222333000181"},
        {"infModal/rodo/infANTT/valePed/disp/nCompra", "778899"},
        {"infModal/rodo/veicTracao/cInt", "CAM01"},
        {"infModal/rodo/veicTracao/placa", "ABC1D23"},
        {"infModal/rodo/veicTracao/RENAVAM", "12345678901"},
        {"infModal/rodo/veicTracao/tara", "8000"},
        {"infModal/rodo/veicTracao/capKG", "15000"},
        {"infModal/rodo/veicTracao/capM3", "60"},
        {"infModal/rodo/veicTracao/prop/CNPJ", "11444777000161"},
        {"infModal/rodo/veicTracao/prop/RNTRC", "12345678"},
        {"infModal/rodo/veicTracao/prop/xNome", "TRANSPORTES BOA VIAGEM LTDA"},
        {"infModal/rodo/veicTracao/prop/IE", "0123456789"},
        {"infModal/rodo/veicTracao/prop/UF", "PR"},
        {"infModal/rodo/veicTracao/prop/tpProp", "2"},
        {"infModal/rodo/veicTracao/condutor/xNome", "CARLOS MOTORISTA"},
        {"infModal/rodo/veicTracao/condutor/CPF", "52998224725"},
        {"infModal/rodo/veicTracao/tpRod", "03"},
        {"infModal/rodo/veicTracao/tpCar", "02"},
        {"infModal/rodo/veicTracao/UF", "SP"},
        {"infModal/rodo/veicReboque/cInt", "REB01"},
        {"infModal/rodo/veicReboque/placa", "XYZ9876"},
        {"infModal/rodo/veicReboque/tara", "5000"},
        {"infModal/rodo/veicReboque/capKG", "20000"},
        {"infModal/rodo/veicReboque/capM3", "80"},
        {"infModal/rodo/veicReboque/prop/CPF", "11144477735"},
        {"infModal/rodo/veicReboque/prop/IE", "ISENTO"},
        {"infModal/rodo/veicReboque/prop/UF", "RJ"},
        {"infModal/rodo/veicReboque/prop/tpProp", "1"},
        {"infModal/rodo/veicReboque/tpCar", "04"},
        {"infModal/rodo/veicReboque/UF", "PR"},
        {"infModal/rodo/veicReboque/tpRod", ""},
        {"infModal/rodo/codAgPorto", "AG01"},
        {"infDoc/infMunDescarga/cMunDescarga", "3304557"},
        {"infDoc/infMunDescarga/xMunDescarga", "Rio de Janeiro"},
        {"infDoc/infMunDescarga/infNFe/chNFe", "35260311222333000181550010000001231000000017"},
        {"infDoc/infMunDescarga/infNFe/infUnidTransp/tpUnidTransp", "1"},
        {"infDoc/infMunDescarga/infNFe/infUnidTransp/idUnidTransp", "ABC1D23"},
        {"infDoc/infMunDescarga/infNFe/infUnidTransp/lacUnidTransp/nLacre", "UN-555"},
        {"tot/qNFe", "2"},
        {"tot/vCarga", "1500.50"},
        {"tot/cUnid", "01"},
        {"tot/qCarga", "320.1250"},
        {"lacres/nLacre", "LAC-001"},
        {"infAdic/infAdFisco", "Fisco: ação"},
        {"infAdic/infCpl", "Carga & descarga <frágil>"},
        {"infRespTec/CNPJ", ""},
    };
    for (const auto &[caminho, valor] : esperado) {
        const QString v = Val(QLatin1String(caminho));
        if (QLatin1String(caminho) == QLatin1String("ide/dhEmi") ||
            QLatin1String(caminho) == QLatin1String("ide/dhIniViagem")) {
            EXPECT_EQ(v.left(19), QString::fromUtf8(valor)) << caminho;
        } else {
            EXPECT_EQ(v, QString::fromUtf8(valor)) << caminho;
        }
    }
    // Repeated groups in the order of their reads.
    const TNoXML *ide = Inf().Filho(QStringLiteral("ide"));
    QStringList ufs;
    for (const TNoXML *p : ide->Filhos(QStringLiteral("infPercurso"))) {
        ufs << p->Valor(QStringLiteral("UFPer"));
    }
    EXPECT_EQ(ufs, (QStringList{"MG", "RJ"}));
    EXPECT_EQ(Conta(QStringLiteral("infDoc"), QStringLiteral("infMunDescarga")), 2);
    EXPECT_EQ(Conta(QString(), QStringLiteral("lacres")), 2);
    EXPECT_EQ(Conta(QStringLiteral("infModal/rodo"), QStringLiteral("veicReboque")), 1);
    EXPECT_EQ(Inf().Filho(QStringLiteral("infModal"))->ValorAtributo(QStringLiteral("versaoModal")), "3.00");
    // The key: its fields, the digit recomputed apart, the Id and cDV.
    ASSERT_EQ(chave.size(), 44);
    const QString cMDF = Val(QStringLiteral("ide/cMDF"));
    EXPECT_EQ(chave.left(43), QStringLiteral("3526031122233300018158001000000001") + QStringLiteral("1") + cMDF);
    EXPECT_EQ(chave.right(1), QString::number(DigitoModulo11(chave.left(43))));
    EXPECT_EQ(Val(QStringLiteral("ide/cDV")), chave.right(1));
    EXPECT_EQ(Inf().ValorAtributo(QStringLiteral("Id")), QStringLiteral("MDFe") + chave);
    EXPECT_TRUE(componente->Manifestos.first().Raiz.Valor(QStringLiteral("infMDFeSupl/qrCodMDFe")).contains(chave));
    // The file is the manifest as written, accents removed, in the user's private folder.
    EXPECT_EQ(QFileInfo(arquivo).fileName(), chave + QStringLiteral("-mdfe.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_EQ(xml, componente->Manifestos.first().GravarMDFe(true));
    EXPECT_TRUE(xml.contains("Sao Paulo"));
    EXPECT_TRUE(xml.contains("descarga &lt;fragil&gt;"));
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(arquivo).path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Read back, the same manifest.
    QString erro;
    const auto lido = TManifestoMDFe::Ler(xml, &erro);
    ASSERT_TRUE(lido.has_value()) << erro.toStdString();
    EXPECT_EQ(lido->Chave(), chave);
}

TEST_F(RaizXMLMDFeTest, BareManifestLeavesMissingGroupsOutAndValidates)
{
    Manifesto(2);
    ASSERT_EQ(Construir(2), QString());
    EXPECT_EQ(Conta(QStringLiteral("infModal/rodo"), QStringLiteral("veicReboque")), 0);
    EXPECT_EQ(Inf().Filho(QStringLiteral("infModal/rodo/infANTT/valePed")), nullptr);
    EXPECT_EQ(Conta(QString(), QStringLiteral("lacres")), 0);
    EXPECT_EQ(Conta(QStringLiteral("ide"), QStringLiteral("infPercurso")), 0);
    // No owner on the truck: no prop and no carrier type.
    EXPECT_EQ(Inf().Filho(QStringLiteral("infModal/rodo/veicTracao/prop")), nullptr);
    EXPECT_EQ(Val(QStringLiteral("ide/tpTransp")), QString());
    // The unloading city without notes keeps its entry; no qNFe is counted.
    EXPECT_EQ(Conta(QStringLiteral("infDoc"), QStringLiteral("infMunDescarga")), 1);
    EXPECT_EQ(Conta(QStringLiteral("infDoc/infMunDescarga"), QStringLiteral("infNFe")), 0);
    EXPECT_EQ(Val(QStringLiteral("tot/qNFe")), QString());
    // No trip start: no dhIniViagem.
    EXPECT_EQ(Inf().Filho(QStringLiteral("ide/dhIniViagem")), nullptr);
    EXPECT_FALSE(componente->Manifestos.first().GravarMDFe().contains("infAdic"));
    Validar();
}

TEST_F(RaizXMLMDFeTest, FullManifestPassesTheSchemasAndTheRuleCheck)
{
    // The voucher's value is not kept by the program; without vouchers the road modal validates.
    Completo(3);
    Exec(QStringLiteral("DELETE FROM vales_ped WHERE idManifesto = 3"));
    ASSERT_EQ(Construir(3), QString());
    Validar();
    TRaizXMLMDFe raiz(*conexao, componente.get());
    EXPECT_FALSE(raiz.Validar().HasError);
}

TEST_F(RaizXMLMDFeTest, VoucherWithoutItsValueIsRefusedBeforeSending)
{
    Completo(5);
    ASSERT_EQ(Construir(5), QString());
    QString erros;
    EXPECT_FALSE(ValidarRegrasMDFe(*componente, erros));
    EXPECT_TRUE(erros.contains(QStringLiteral("vValePed"))) << erros.toStdString();
}

TEST_F(RaizXMLMDFeTest, RuleCheckFindsABrokenKeyAndCount)
{
    Completo(4);
    ASSERT_EQ(Construir(4), QString());
    TNoXML &inf = componente->Manifestos.first().InfMDFe();
    inf.Filho(QStringLiteral("tot"))->Definir(QStringLiteral("qNFe"), QStringLiteral("3"), QString());
    const QString id = inf.ValorAtributo(QStringLiteral("Id"));
    const QChar dv = id.back();
    inf.Atributos.clear();
    inf.Atributo(QStringLiteral("versao"), VersaoMDFe);
    inf.Atributo(QStringLiteral("Id"), id.left(id.size() - 1) + QChar(dv == QLatin1Char('1') ? '2' : '1'));
    QString erros;
    EXPECT_FALSE(ValidarRegrasMDFe(*componente, erros));
    EXPECT_TRUE(erros.contains(QStringLiteral("Dígito verificador"))) << erros.toStdString();
    EXPECT_TRUE(erros.contains(QStringLiteral("quantidade de NF-e"))) << erros.toStdString();
}

TEST_F(RaizXMLMDFeTest, StoredKeyOfTheMonthKeepsItsCodeOthersGetANewOne)
{
    struct Caso
    {
        const char *chave;
        bool mantem;
    };
    // A key of March with code 12345678, the same of February, one of 43 characters, code zero.
    const Caso casos[] = {
        {"35260311222333000181580010000000051123456780", true},
        {"35260211222333000181580010000000051123456780", false},
        {"3526031122233300018158001000000005112345678", false},
        {"35260311222333000181580010000000051000000000", false},
    };
    qint64 id = 10;
    for (const Caso &c : casos) {
        Manifesto(id, QStringLiteral("chaveMDFe = '%1', numMDF = 5").arg(QLatin1String(c.chave)));
        ASSERT_EQ(Construir(id), QString());
        const QString cMDF = Val(QStringLiteral("ide/cMDF"));
        if (c.mantem) {
            EXPECT_EQ(cMDF, "12345678") << c.chave;
            // The same key on every run.
            const QString primeira = chave;
            ASSERT_EQ(Construir(id), QString());
            EXPECT_EQ(chave, primeira);
        } else {
            EXPECT_NE(cMDF, "12345678") << c.chave;
            EXPECT_EQ(cMDF.size(), 8);
            EXPECT_NE(cMDF, "00000005");
            // Not the server number and the time "hhnnss".
            EXPECT_NE(cMDF, "01140322");
        }
        ++id;
    }
}

TEST_F(RaizXMLMDFeTest, NewCodesAreEightDigitsNeverTheNumberAndNotRepeated)
{
    QSet<QString> vistos;
    for (int i = 0; i < 200; ++i) {
        const QString c = NovoCodigoMDFe(7);
        EXPECT_EQ(c.size(), 8);
        EXPECT_NE(c, "00000007");
        vistos.insert(c);
    }
    EXPECT_GT(vistos.size(), 195);
}

TEST_F(RaizXMLMDFeTest, TechnicianGroupOnlyForItsStates)
{
    Exec(QStringLiteral(
        "INSERT INTO configuracoes (grupo, chave, valor) VALUES ('RespTec', 'CNPJ', '11.444.777/0001-61'), "
        "('RespTec', 'xContato', 'SUPORTE'), ('RespTec', 'email', 'suporte@example.com'), "
        "('RespTec', 'fone', '(48) 3222-1111')"));
    Manifesto(20);
    Empresa.UF = QStringLiteral("sc");
    ASSERT_EQ(Construir(20), QString());
    EXPECT_EQ(Val(QStringLiteral("infRespTec/CNPJ")), "11444777000161");
    EXPECT_EQ(Val(QStringLiteral("infRespTec/xContato")), "SUPORTE");
    EXPECT_EQ(Val(QStringLiteral("infRespTec/fone")), "4832221111");
    Empresa.UF = QStringLiteral("SP");
    ASSERT_EQ(Construir(20), QString());
    EXPECT_EQ(Inf().Filho(QStringLiteral("infRespTec")), nullptr);
}

TEST_F(RaizXMLMDFeTest, CarrierTypeByOwnerDocumentAndEmitterType)
{
    Manifesto(30);
    Exec(QStringLiteral("UPDATE veiculos SET idPessoa = 902, tipoProp = 0 WHERE idVeiculo = 301"));
    ASSERT_EQ(Construir(30), QString());
    EXPECT_EQ(Val(QStringLiteral("ide/tpTransp")), QString());
    EXPECT_EQ(Val(QStringLiteral("infModal/rodo/veicTracao/prop/CPF")), "11144477735");
    Exec(QStringLiteral("UPDATE manifesto SET tpEmit = 1 WHERE idManifesto = 30"));
    ASSERT_EQ(Construir(30), QString());
    EXPECT_EQ(Val(QStringLiteral("ide/tpTransp")), "2");
}

TEST_F(RaizXMLMDFeTest, RefusalsAndTheirMessages)
{
    // Manifesto 0 opens no read.
    EXPECT_EQ(Construir(0), QStringLiteral("TRaizXMLMDFe.Salvar\rInforma a ID do Manifesto."));
    EXPECT_EQ(leituras, 0);
    Manifesto(40);
    Empresa.CodCidade.clear();
    EXPECT_EQ(Construir(40), QStringLiteral("TRaizXMLMDFe.Salvar\rInforme a cidade do emitente."));
    Empresa.CodCidade = QStringLiteral("3550308");
    Exec(QStringLiteral("UPDATE veiculos SET tpRod = 'X' WHERE idVeiculo = 401"));
    EXPECT_EQ(Construir(40), QStringLiteral("TRaizXMLMDFe.Salvar\r Tipo de Rodado inválido"));
    Exec(QStringLiteral("UPDATE veiculos SET tpRod = '1', tpCar = 'Z' WHERE idVeiculo = 401"));
    EXPECT_EQ(Construir(40), QStringLiteral("TRaizXMLMDFe.Salvar\r Tipo de Carroceria inválido"));
    Exec(QStringLiteral("DELETE FROM veiculos WHERE idManifesto = 40"));
    EXPECT_EQ(Construir(40), QStringLiteral("TRaizXMLMDFe.Salvar\r Tipo de Rodado inválido"));
}

// The road modal's schema (mdfeModalRodoviario 3.00, `prop`) takes the owner's IE and UF as a
// pair or not at all, the IE being digits, "ISENTO" or PR and digits. A person's identity card is
// no IE: a CPF owner goes as ISENTO of its state; an owner without a state sends neither.
TEST_F(RaizXMLMDFeTest, OwnerIeAndStateFollowTheRoadModalSchema)
{
    struct Case
    {
        const char *nome, *cpfCnpj, *rgIe, *codCidade;
        const char *ie, *uf; // expected; nullptr: the tag left out
    };
    const Case cases[] = {
        {"AUTONOMO COM RG", "111.444.777-35", "12.345.678-9", "4106902", "ISENTO", "PR"},
        {"AUTONOMO SEM RG", "529.982.247-25", "", "3304557", "ISENTO", "RJ"},
        {"AUTONOMO ISENTO", "111.444.777-35", "ISENTO", "3550308", "ISENTO", "SP"},
        {"EMPRESA COM IE", "11.444.777/0001-61", "0123456789", "4106902", "0123456789", "PR"},
        {"EMPRESA SEM IE", "11.444.777/0001-61", "", "3550308", "ISENTO", "SP"},
        {"AUTONOMO SEM CIDADE", "111.444.777-35", "12.345.678-9", nullptr, nullptr, nullptr},
    };
    qint64 id = 60;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        ++id;
        Manifesto(id);
        const qint64 pessoa = 1000 + id;
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, rgIe, rntc, codCidade) VALUES "
                            "(%1, '%2', '%3', '%4', '11223344', %5)")
                 .arg(pessoa)
                 .arg(QLatin1String(c.nome), QLatin1String(c.cpfCnpj), QLatin1String(c.rgIe),
                      c.codCidade ? QStringLiteral("'%1'").arg(QLatin1String(c.codCidade)) : QStringLiteral("NULL")));
        Exec(QStringLiteral("UPDATE veiculos SET idPessoa = %1, tipoProp = 1 WHERE idVeiculo = %2")
                 .arg(pessoa)
                 .arg(id * 10 + 1));
        ASSERT_EQ(Construir(id), QString());
        const TNoXML *prop = Inf().Filho(QStringLiteral("infModal/rodo/veicTracao/prop"));
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->Filho(QStringLiteral("IE")) ? prop->Valor(QStringLiteral("IE")) : QString(),
                  c.ie ? QString::fromLatin1(c.ie) : QString());
        EXPECT_EQ(prop->Filho(QStringLiteral("UF")) ? prop->Valor(QStringLiteral("UF")) : QString(),
                  c.uf ? QString::fromLatin1(c.uf) : QString());
        EXPECT_EQ(prop->Filho(QStringLiteral("IE")) == nullptr, prop->Filho(QStringLiteral("UF")) == nullptr);
        Validar();
    }
}

// Layout 3.00a: every toll device carries its value (`vValePed`, two decimals); a payer with a CPF
// goes as `CPFPg`. The manifest with vouchers passes the official schemas.
TEST_F(RaizXMLMDFeTest, VouchersCarryTheirValueAndValidate)
{
    Completo(70);
    Exec(QStringLiteral("UPDATE vales_ped SET vValePed = 35.7 WHERE idManifesto = 70"));
    Exec(QStringLiteral("INSERT INTO vales_ped (idManifesto, CNPJForn, CNPJPg, nCompra, vValePed) VALUES "
                        "(70, '11444777000161', '11144477735', '5566', 1234.05)"));
    ASSERT_EQ(Construir(70), QString());
    const TNoXML *vale = Inf().Filho(QStringLiteral("infModal/rodo/infANTT/valePed"));
    ASSERT_NE(vale, nullptr);
    const auto disp = vale->Filhos(QStringLiteral("disp"));
    ASSERT_EQ(disp.size(), 2);
    EXPECT_EQ(disp.at(0)->Valor(QStringLiteral("vValePed")), QStringLiteral("35.70"));
    EXPECT_EQ(disp.at(0)->Valor(QStringLiteral("CNPJPg")), QStringLiteral("11222333000181"));
    EXPECT_EQ(disp.at(1)->Valor(QStringLiteral("CPFPg")), QStringLiteral("11144477735"));
    EXPECT_EQ(disp.at(1)->Filho(QStringLiteral("CNPJPg")), nullptr);
    EXPECT_EQ(disp.at(1)->Valor(QStringLiteral("vValePed")), QStringLiteral("1234.05"));
    Validar();
}

TEST_F(RaizXMLMDFeTest, AlphanumericIssuerIsKeyedWithAsciiValues)
{
    Manifesto(50);
    Empresa.CNPJ = QStringLiteral("12.abc.345/01de-35");
    ASSERT_EQ(Construir(50), QString());
    EXPECT_EQ(Val(QStringLiteral("emit/CNPJ")), "12ABC34501DE35");
    EXPECT_EQ(chave.mid(6, 14), "12ABC34501DE35");
    EXPECT_EQ(chave.right(1), QString::number(DigitoModulo11(chave.left(43))));
}

} // namespace

namespace {

TEST(EventoMDFe, CancelAndCloseEventsValidateAndReadBackWithTheirAnswers)
{
    const QString chave = QStringLiteral("35260311222333000181580010000000011482133770");
    for (const int tipo : {110111, 110112}) {
        TEventoMDFe ev;
        ev.cOrgao = 35;
        ev.CNPJ = QStringLiteral("11222333000181");
        ev.chMDFe = chave;
        ev.dhEvento = QDateTime(QDate(2026, 3, 12), QTime(9, 0), QTimeZone(-3 * 3600));
        ev.tpEvento = tipo;
        ev.nProt = QStringLiteral("935260000000001");
        ev.xJust = QStringLiteral("Viagem desfeita pelo cliente & transportador");
        ev.dtEnc = QDate(2026, 3, 12);
        ev.cUF = 33;
        ev.cMun = 3304557;
        QStringList erros;
        EXPECT_TRUE(ValidarEventoMDFe(ev, PastaSchemasTeste(), erros)) << tipo << erros.join('\n').toStdString();
        EXPECT_EQ(ev.Id(), QStringLiteral("ID%1%2").arg(tipo).arg(chave) + QStringLiteral("01"));
        TRetEventoMDFe ret;
        ret.tpAmb = QStringLiteral("2");
        ret.cOrgao = QStringLiteral("35");
        ret.cStat = QStringLiteral("135");
        ret.chMDFe = chave;
        ret.tpEvento = QString::number(tipo);
        ret.nSeqEvento = QStringLiteral("1");
        ret.nProt = QStringLiteral("935260000000002");
        ev.Retorno = ret;
        QString erro;
        const auto lido = TEventoMDFe::Ler(ev.Gravar(), &erro);
        ASSERT_TRUE(lido.has_value()) << erro.toStdString();
        EXPECT_EQ(lido->tpEvento, tipo);
        EXPECT_EQ(lido->Retorno->cStat, "135");
        if (tipo == 110112) {
            EXPECT_EQ(lido->cMun, 3304557);
            EXPECT_EQ(lido->dtEnc, QDate(2026, 3, 12));
        }
        // An answer of another key is refused.
        ev.Retorno->chMDFe = QStringLiteral("35260311222333000181580010000000021482133771");
        EXPECT_FALSE(TEventoMDFe::Ler(ev.Gravar()).has_value());
    }
}

} // namespace

} // namespace Teste_URaizXMLMDFe
