// The note builder over stored movements on the private server: golden notes (an NFC-e cash
// sale, an NF-e with three receivables, card instalments, a debit card, a return) validated
// against the official schemas and the rule check; the item cases (destination-state sharing,
// CST 60 of fuels, CSOSN 101, IPI, import and export CFOPs, gas by weight, a vehicle, an import
// declaration, referenced documents); the rules (freight, technician, numeric code, model,
// recipient, codes outside their lists, contingency, alphanumeric CNPJ); totals recomputed over det and a
// cancelled item left out; the private output folder.
#include "NumeracaoTeste.h"
#include "NotaTeste.h"
#include "core/Exception.h"
#include "core/UConfiguracoes.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/URaizXML.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString RaizSchema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_raiz");
}

Currency V(const QString &texto)
{
    return Currency::fromSql(texto.isEmpty() ? QStringLiteral("0") : texto);
}

class RaizXMLTest : public FiscalTeste::Fixture
{
protected:
    QString schema() const override { return RaizSchema(); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefContasCaixa(db);
            DefTipoPg(db);
            DefContas(db);
            DefNcm(db);
            DefSimp(db);
            DefPaises(db);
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
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.Logradouro = QStringLiteral("Rua das Flores");
        Empresa.Numero = QStringLiteral("100");
        Empresa.Bairro = QStringLiteral("Centro");
        Empresa.Cidade = QStringLiteral("São Paulo");
        Empresa.CEP = QStringLiteral("01001-000");
        Empresa.Tel = QStringLiteral("(11) 3333-4444");
        Empresa.IE = QStringLiteral("110.042.490.114");
        Empresa.CRT = 1;
        Empresa.Ambiente = 2;
        Exec(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) VALUES "
                            "(1, 'VENDA DE MERCADORIA', 'S', 'N', 'N') ON DUPLICATE KEY UPDATE descricao = VALUES(descricao)"));
        Exec(QStringLiteral("INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao) VALUES ('1.01', 'VENDAS')"));
        Exec(QStringLiteral("INSERT INTO paises (codPais, pais) VALUES ('1058', 'BRASIL')"));
        Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('DI', 'DINHEIRO', 1), "
                            "('CH', 'CHEQUE', 2), ('CC', 'CARTAO CREDITO', 3), ('CD', 'CARTAO DEBITO', 4), "
                            "('BO', 'BOLETO', 15), ('XX', 'ESTRANHO', 17)"));
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, ncm) VALUES "
                            "(1, 1, 'RACAO CAES 15KG', 'UN', '23091000'), (2, 1, 'GAS GLP 13KG', 'UN', '27111910'), "
                            "(3, 1, 'CAMINHONETE', 'UN', '87032100'), (4, 1, 'GASOLINA', 'L', '27101259')"));
        Exec(QStringLiteral("INSERT INTO ncm (codNcm, descricao, pInternacional, pNacional, pEstadual, pMunicipal) "
                            "VALUES ('23091000', 'RACAO', 20, 10, 5, 0)"));
        Exec(QStringLiteral("INSERT INTO simp (comb_cProdANP, produto) VALUES ('210203001', 'GLP'), "
                            "('320102001', 'GASOLINA C COMUM')"));
        pasta = std::make_unique<QTemporaryDir>();
        componente = std::make_unique<TComponenteNFe>();
        componente->Configuracoes.PastaSchemas = NotaTeste::PastaSchemas();
        componente->Configuracoes.Ambiente = 2;
    }

    // A movement of 100.00 with one item of product 1; `sets` change its columns.
    void Movimento(qint64 id, const char *especie, const QString &sets = {})
    {
        Exec(QStringLiteral(
                 "INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, modoMov, dtMovimentacao, hrMovimentacao, "
                 "tpEmissao, dtEmissao, hrEmissao, numNF, cpfCnpj, nomePessoa, codcidade, codPais, uf, cidade, "
                 "bairro, logradouro, numero, cep, emial, idNatOp, idAidf, especie, serie, docProprio, finNFe, "
                 "modFrete, valICMSST) VALUES (%1, 'M', '%2', 'S', '2026-03-10', '10:00:00', '1', '2026-03-10', "
                 "'10:00:00', %1, '529.982.247-25', 'MARIA DA SILVA', '3550308', '1058', 'SP', 'São Paulo', "
                 "'Centro', 'Rua A', '10', '01002-000', 'maria@example.com', 1, 1, '%2', '1', 'S', 1, 9, 0)")
                 .arg(id)
                 .arg(QLatin1String(especie)));
        if (!sets.isEmpty()) {
            Exec(QStringLiteral("UPDATE movimentacao SET %1 WHERE idMovimentacao = %2").arg(sets).arg(id));
        }
    }
    void Item(qint64 mov, int idItem, const QString &sets = {}, qint64 produto = 1)
    {
        const qint64 id = mov * 100 + idItem;
        Exec(QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, tipo, qtde, "
                            "valUn, subTotal, codCfop, orig, cstICMS, cstIPI, cstPIS, cstCOFINS, cancelado) VALUES "
                            "(%1, %2, %3, %4, 'P', 1, 100, 100, '5102', 0, '102', '-1', '07', '07', 'N')")
                 .arg(id)
                 .arg(mov)
                 .arg(idItem)
                 .arg(produto));
        if (!sets.isEmpty()) {
            Exec(QStringLiteral("UPDATE itens SET %1 WHERE idMovimentacaoItem = %2").arg(sets).arg(id));
        }
    }
    // An account of the movement; settled in full on the day it was launched when `vista`.
    void Conta(qint64 id, qint64 mov, const char *tipoPg, const char *valor, bool vista, const QString &sets = {})
    {
        Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idCaixa, dtLancamento, "
                            "dtVencimento, valor, codTipoPg, valBaixa, dtBaixa, codContasCaixa) VALUES (%1, 'MOV', 'C', '%2', %3, 1, "
                            "'2026-03-10 10:00:00', '2026-04-10', %4, '%5', %6, %7, '1.01')")
                 .arg(id)
                 .arg(vista ? QStringLiteral("P") : QStringLiteral("A"))
                 .arg(mov)
                 .arg(QLatin1String(valor))
                 .arg(QLatin1String(tipoPg))
                 .arg(vista ? QLatin1String(valor) : QLatin1String("0"))
                 .arg(vista ? QStringLiteral("'2026-03-10 18:00:00'") : QStringLiteral("NULL")));
        if (!sets.isEmpty()) {
            Exec(QStringLiteral("UPDATE contas SET %1 WHERE idConta = %2").arg(sets).arg(id));
        }
    }

    // Builds movement `id` in the test's holder configured for `modelo`; the error's text, or
    // empty on success.
    QString Construir(qint64 id, int modelo = 55)
    {
        componente->Configuracoes.Modelo = modelo;
        TRaizXML raiz(*conexao, componente.get());
        raiz.SetRelogio([] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); });
        raiz.SetPastaTemporaria(pasta->path());
        raiz.SetMovimentacao(id);
        try {
            raiz.Salvar();
        } catch (const Exception &e) {
            return e.message();
        }
        arquivo = raiz.FileName();
        chave = raiz.ChaveNfe();
        return {};
    }
    const TNoXML &Inf() const { return componente->NotasFiscais.first().InfNFe(); }
    QString Val(const QString &caminho) const { return Inf().Valor(caminho); }

    // The schema and the rule check of the note held.
    void Validar()
    {
        QString erros;
        EXPECT_TRUE(ValidarRegrasNFe(*componente, erros)) << erros.toStdString();
    }
    // The schema alone, for notes of other states' companies.
    void ValidarSchema()
    {
        TNotaNFe copia = componente->NotasFiscais.first();
        copia.Raiz.Anexar(NotaTeste::Assinatura(QStringLiteral("NFe") + copia.Chave()));
        QStringList erros;
        EXPECT_TRUE(TValidadorSchemaNFe::Validar(copia.GravarNFe(true), NotaTeste::PastaSchemas(),
                                                 QStringLiteral("nfe_v4.00.xsd"), erros))
            << erros.join(QLatin1Char('\n')).toStdString();
    }
    QStringList Pagamentos() const
    {
        QStringList r;
        for (const TNoXML *d : Inf().Filho(QStringLiteral("pag"))->Filhos(QStringLiteral("detPag"))) {
            r << QStringLiteral("%1 %2 %3").arg(d->Valor(QStringLiteral("indPag")), d->Valor(QStringLiteral("tPag")),
                                               d->Valor(QStringLiteral("vPag")));
        }
        return r;
    }

    std::unique_ptr<QTemporaryDir> pasta;
    std::unique_ptr<TComponenteNFe> componente;
    QString arquivo, chave;
};

TEST_F(RaizXMLTest, NfceCashSaleSettledOnTheDay)
{
    Movimento(1, "NFCe");
    Item(1, 1);
    Conta(10, 1, "DI", "100.00", true);
    ASSERT_EQ(Construir(1, 65), QString());
    EXPECT_EQ(Val("ide/mod"), "65");
    EXPECT_EQ(Val("ide/tpImp"), "4");
    EXPECT_EQ(Pagamentos(), QStringList{"0 01 100.00"});
    EXPECT_EQ(Val("transp/modFrete"), "9");
    EXPECT_EQ(Val("dest/indIEDest"), "9");
    EXPECT_EQ(Inf().Filho(QStringLiteral("cobr")), nullptr);
    Validar();
    // The file is the note, named by its key, in the user's private folder.
    EXPECT_EQ(chave.size(), 44);
    EXPECT_EQ(QFileInfo(arquivo).fileName(), chave + QStringLiteral("-nfe.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), componente->NotasFiscais.first().GravarNFe(true));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(arquivo).path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RaizXMLTest, NfeWithThreeReceivablesAddsUpToTheNote)
{
    Movimento(2, "NFe");
    Item(2, 1, QStringLiteral("subTotal = 105, valUn = 105, valDesconto = 5"));
    for (int i = 0; i < 3; ++i) {
        Conta(20 + i, 2, "BO", "33.33", false, QStringLiteral("dtVencimento = '2026-0%1-10'").arg(4 + i));
    }
    // A remainder instalment of a partial write-off is no payment of the note.
    Conta(30, 2, "BO", "5.00", false, QStringLiteral("historico = 'RST: resto da parcela 1'"));
    ASSERT_EQ(Construir(2), QString());
    EXPECT_EQ(Val("total/ICMSTot/vNF"), "100.00");
    EXPECT_EQ(Val("cobr/fat/nFat"), "2");
    EXPECT_EQ(Val("cobr/fat/vOrig"), "105.00");
    EXPECT_EQ(Val("cobr/fat/vDesc"), "5.00");
    EXPECT_EQ(Val("cobr/fat/vLiq"), "100.00");
    QStringList dups;
    Currency soma;
    for (const TNoXML *d : Inf().Filho(QStringLiteral("cobr"))->Filhos(QStringLiteral("dup"))) {
        dups << d->Valor(QStringLiteral("nDup")) + QLatin1Char(' ') + d->Valor(QStringLiteral("dVenc"));
        soma += V(d->Valor(QStringLiteral("vDup")));
    }
    EXPECT_EQ(dups, (QStringList{"001 2026-04-10", "002 2026-05-10", "003 2026-06-10"}));
    EXPECT_EQ(soma, Currency(100));
    EXPECT_EQ(Pagamentos().size(), 3);
    for (const QString &p : Pagamentos()) {
        EXPECT_TRUE(p.startsWith(QStringLiteral("1 15 "))) << p.toStdString();
    }
    Validar();
}

TEST_F(RaizXMLTest, CardInstalmentsOfOneTransactionMakeOnePaymentAndTheDebitCardItsGroup)
{
    Movimento(3, "NFCe", QStringLiteral("nomePessoa = NULL, cpfCnpj = NULL"));
    Item(3, 1, QStringLiteral("subTotal = 150, valUn = 150"));
    const QString cartao = QStringLiteral("NumeroControle = '%1', TipoIntegracao = 1, CNPJRedeAdquirente = "
                                          "'%2', CodigoBandeira = %3, NumeroAutorizacaoRede = '%4'");
    Conta(31, 3, "CC", "40.00", false, cartao.arg("000111", "01027058000191", "2", "AUT1"));
    Conta(32, 3, "CC", "40.00", false, cartao.arg("000111", "01027058000191", "2", "AUT1"));
    Conta(33, 3, "CD", "70.00", true, cartao.arg("000222", "12abc34501de35", "1", "AUT2"));
    ASSERT_EQ(Construir(3, 65), QString());
    EXPECT_EQ(Inf().Filho(QStringLiteral("dest")), nullptr);
    EXPECT_EQ(Pagamentos(), (QStringList{"1 03 80.00", "0 04 70.00"}));
    const QList<const TNoXML *> pags = Inf().Filho(QStringLiteral("pag"))->Filhos(QStringLiteral("detPag"));
    ASSERT_EQ(pags.size(), 2);
    EXPECT_EQ(pags[1]->Valor(QStringLiteral("card/tpIntegra")), "1");
    EXPECT_EQ(pags[1]->Valor(QStringLiteral("card/CNPJ")), "12ABC34501DE35");
    EXPECT_EQ(pags[1]->Valor(QStringLiteral("card/tBand")), "01");
    EXPECT_EQ(pags[1]->Valor(QStringLiteral("card/cAut")), "AUT2");
    EXPECT_EQ(pags[0]->Valor(QStringLiteral("card/CNPJ")), "01027058000191");
    Validar();
}

TEST_F(RaizXMLTest, NoteWithoutAccountsPaysCashOrNothingForAReturn)
{
    Movimento(4, "NFe");
    Item(4, 1);
    ASSERT_EQ(Construir(4), QString());
    EXPECT_EQ(Pagamentos(), QStringList{" 01 100.00"});
    EXPECT_EQ(Inf().Filho(QStringLiteral("cobr")), nullptr);
    Validar();

    Movimento(5, "NFe", QStringLiteral("finNFe = 4"));
    Item(5, 1, QStringLiteral("codCfop = '5202'"));
    Exec(QStringLiteral("INSERT INTO notas_referenciadas (idMovimentacao, tipo, refNFe) VALUES "
                        "(5, 1, '35260311222333000181550010000000041000000040')"));
    ASSERT_EQ(Construir(5), QString());
    EXPECT_EQ(Pagamentos(), QStringList{" 90 0.00"});
    EXPECT_EQ(Val("ide/finNFe"), "4");
    Validar();
}

TEST_F(RaizXMLTest, ItemCases)
{
    struct Case
    {
        const char *caso;
        const char *especie;
        const char *ufEmpresa;  // and its city
        const char *movimento;  // SET of the movement
        const char *item;       // SET of the item
        qint64 produto;
        QList<QPair<const char *, const char *>> esperado; // paths under det, "" for a missing field
    };
    const Case cases[] = {
        {"SP to BA, final consumer", "NFe", "SP", "codcidade = '2927408', uf = 'BA', cidade = 'Salvador'",
         "cstICMS = '000', bcICMS = 100, pICMS = 7, vICMS = 7, pICMSUFDest = 18, pFCPUFDest = 2",
         1,
         {{"imposto/ICMSUFDest/pICMSInter", "7.00"},
          {"imposto/ICMSUFDest/pICMSInterPart", "100.0000"},
          {"imposto/ICMSUFDest/vFCPUFDest", "2.00"},
          {"imposto/ICMSUFDest/vICMSUFDest", "11.00"},
          {"imposto/ICMSUFDest/vICMSUFRemet", "0.00"},
          {"imposto/ICMS/ICMS00/CST", "00"}}},
        {"SP to BA without destination rate", "NFe", "SP", "codcidade = '2927408', uf = 'BA', cidade = 'Salvador'",
         "cstICMS = '000', bcICMS = 100, pICMS = 7, vICMS = 7, pICMSUFDest = 0, pFCPUFDest = 2",
         1,
         {{"imposto/ICMSUFDest/vFCPUFDest", "2.00"},
          {"imposto/ICMSUFDest/vICMSUFDest", "0.00"},
          {"imposto/ICMSUFDest/vICMSUFRemet", "0.00"}}},
        {"BA to SP", "NFe", "BA", "", "cstICMS = '000', bcICMS = 100, pICMS = 12, vICMS = 12, pICMSUFDest = 18",
         1,
         {{"imposto/ICMSUFDest/pICMSInter", "12.00"}, {"imposto/ICMSUFDest/vICMSUFDest", "6.00"}}},
        {"CST 60 of a fuel on an NF-e", "NFe", "SP", "",
         "tipo = 'C', comb_cProdANP = '320102001', cstICMS = '060', pICMSST = 18, pFCPSTRet = 2, codCfop = '5656'",
         4,
         {{"imposto/ICMS/ICMSST/CST", "60"},
          {"imposto/ICMS/ICMSST/pST", "20.0000"},
          {"prod/comb/cProdANP", "320102001"},
          {"prod/comb/UFCons", "SP"}}},
        {"CST 60 of a fuel on an NFC-e", "NFCe", "SP", "",
         "tipo = 'C', comb_cProdANP = '320102001', cstICMS = '060', pICMSST = 18, pFCPSTRet = 2, codCfop = '5656'",
         4,
         {{"imposto/ICMS/ICMS60/CST", "60"}, {"imposto/ICMS/ICMSST/CST", ""}}},
        {"CSOSN 101", "NFe", "SP", "", "cstICMS = '101', pICMS = 2.5, vICMS = 2.50",
         1,
         {{"imposto/ICMS/ICMSSN101/pCredSN", "2.5000"},
          {"imposto/ICMS/ICMSSN101/vCredICMSSN", "2.50"},
          {"imposto/ICMS/ICMSSN101/pICMS", ""}}},
        {"IPI -1", "NFe", "SP", "", "cstIPI = '-1'", 1, {{"imposto/IPI/cEnq", ""}}},
        {"IPI 50", "NFe", "SP", "", "cstIPI = '50', bcIPI = 100, pIPI = 5, vIPI = 5",
         1,
         {{"imposto/IPI/cEnq", "999"}, {"imposto/IPI/IPITrib/CST", "50"}, {"imposto/IPI/IPITrib/vIPI", "5.00"}}},
        {"CFOP 3102 on an import", "NFe", "SP", "modoMov = 'E'",
         "codCfop = '3102', bcII = 100, vDespAdu = 1, vII = 10, vIOF = 0.5",
         1,
         {{"imposto/II/vII", "10.00"}, {"imposto/vTotTrib", ""}}},
        {"CFOP 7101 on an export", "NFe", "SP", "", "codCfop = '7101'",
         1,
         {{"imposto/II/vII", ""}, {"imposto/vTotTrib", "25.00"}}},
        {"CFOP 5102 at the national rate", "NFe", "SP", "", "", 1, {{"imposto/vTotTrib", "15.00"}}},
        {"gas by weight", "NFe", "SP", "",
         "tipo = 'G', comb_cProdANP = '210203001', pesoLiquido = 13, qtde = 2, valUn = 110, subTotal = 220, "
         "comb_pGLP = 100, cstICMS = '060', codCfop = '5656'",
         2,
         {{"prod/uTrib", "KG"},
          {"prod/qTrib", "26.0000"},
          {"prod/vUnTrib", "8.4615000000"},
          {"prod/comb/vPart", "8.46"},
          {"imposto/ICMS/ICMSST/CST", "60"}}},
        {"vehicle", "NFe", "SP", "",
         "tipo = 'V', veic_tpOperacao = 1, veic_chassi = '9BWZZZ377VT00426', veic_codCor = '12', "
         "veic_descCor = 'PRATA', veic_potencia = 110, veic_cilindrada = 1600, pesoLiquido = 1200, "
         "pesoBruto = 1300, veic_numSerie = '1234', veic_tpCombustivel = 2, veic_numMotor = 'MOTOR123', "
         "veic_cmt = 1.5, veic_distEntreEixos = 2.6, veic_anoModelo = 2026, veic_anoFabricacao = 2025, "
         "veic_tpPintura = 'M', veic_tpVeiculo = 6, veic_especieVeiculo = 1, veic_codMarcaModelo = 12345, "
         "veic_corDENETRAN = 3, veic_lotacao = 5",
         3,
         {{"prod/veicProd/chassi", "09BWZZZ377VT00426"},
          {"prod/veicProd/cCor", "0012"},
          {"prod/veicProd/nSerie", "000001234"},
          {"prod/veicProd/nMotor", "0000000000000MOTOR123"},
          {"prod/veicProd/tpVeic", "06"},
          {"prod/veicProd/cMod", "012345"},
          {"prod/veicProd/cCorDENATRAN", "03"},
          {"prod/veicProd/pesoL", "1200"},
          {"prod/veicProd/VIN", "N"}}},
        {"import declaration", "NFe", "SP",
         "modoMov = 'E', nDI = '2412345678', dDI = '2026-03-01', xLocDesemb = 'SANTOS', UFDesemb = 'SP', "
         "dDesemb = '2026-03-02', tpViaTransp = '1', vAFRMM = 12.5, tpIntermedio = '1'",
         "codCfop = '3102', nAdicao = 1, nSeqAdic = 2, cFabricante = 'FAB1'",
         1,
         {{"prod/DI/nDI", "2412345678"},
          {"prod/DI/dDI", "2026-03-01"},
          {"prod/DI/CNPJ", "11222333000181"},
          {"prod/DI/UFTerceiro", "SP"},
          {"prod/DI/cExportador", "sem codigo"},
          {"prod/DI/adi/nAdicao", "1"},
          {"prod/DI/adi/nSeqAdic", "2"}}},
    };
    qint64 id = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        ++id;
        if (QLatin1String(c.ufEmpresa) == QLatin1String("BA")) {
            Empresa.UF = QStringLiteral("BA");
            Empresa.CodCidade = QStringLiteral("2927408");
        } else {
            Empresa.UF = QStringLiteral("SP");
            Empresa.CodCidade = QStringLiteral("3550308");
        }
        Movimento(id, c.especie, QLatin1String(c.movimento));
        Item(id, 1, QLatin1String(c.item), c.produto);
        const bool nfce = QLatin1String(c.especie) == QLatin1String("NFCe");
        ASSERT_EQ(Construir(id, nfce ? 65 : 55), QString());
        for (const auto &e : c.esperado) {
            EXPECT_EQ(Val(QStringLiteral("det/") + QLatin1String(e.first)), QLatin1String(e.second)) << e.first;
        }
        ValidarSchema();
    }
}

TEST_F(RaizXMLTest, ReferencedDocumentsByType)
{
    Movimento(200, "NFe");
    Item(200, 1);
    Exec(QStringLiteral(
        "INSERT INTO notas_referenciadas (idMovimentacao, tipo, refNFe, cUF, dtEmissao, CNPJ, serie, nNF, nECF, nCOO) "
        "VALUES (200, 1, '35260311222333000181550010000000041000000040', NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(200, 2, NULL, 35, '2025-11-20', '11222333000181', 1, 77, NULL, NULL), "
        "(200, 3, NULL, NULL, NULL, NULL, NULL, NULL, 1, 4567), "
        "(200, 4, '35260311222333000181550010000000051000000056', NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(200, 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    ASSERT_EQ(Construir(200), QString());
    const QList<const TNoXML *> refs = Inf().Filho(QStringLiteral("ide"))->Filhos(QStringLiteral("NFref"));
    ASSERT_EQ(refs.size(), 5);
    EXPECT_EQ(refs[0]->Valor(QStringLiteral("refNFe")), "35260311222333000181550010000000041000000040");
    EXPECT_EQ(refs[1]->Valor(QStringLiteral("refNF/AAMM")), "2511");
    EXPECT_EQ(refs[1]->Valor(QStringLiteral("refNF/CNPJ")), "11222333000181");
    EXPECT_EQ(refs[1]->Valor(QStringLiteral("refNF/mod")), "01");
    EXPECT_EQ(refs[1]->Valor(QStringLiteral("refNF/nNF")), "77");
    EXPECT_EQ(refs[2]->Valor(QStringLiteral("refECF/mod")), "2D");
    EXPECT_EQ(refs[2]->Valor(QStringLiteral("refECF/nCOO")), "4567");
    EXPECT_EQ(refs[3]->Valor(QStringLiteral("refNFe")), "35260311222333000181550010000000051000000056");
    EXPECT_TRUE(refs[4]->Vazio());
    ValidarSchema();

    // A paper note without series stops the build.
    Exec(QStringLiteral("UPDATE notas_referenciadas SET serie = NULL WHERE tipo = 2"));
    EXPECT_EQ(Construir(200), QStringLiteral("TRaizXML.Salvar\r Série da NF referenciada inválido"));
}

TEST_F(RaizXMLTest, FreightModes)
{
    struct Case
    {
        const char *caso;
        const char *modFrete;
        bool transportador;
        const char *erro;
        const char *esperado; // modFrete written, "" for a refused build
        bool grupo;
    };
    Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, rgIe, tipo) VALUES "
                        "(50, 'TRANSPORTES RAPIDOS LTDA', '01.027.058/0001-91', NULL, 'J')"));
    const Case cases[] = {
        {"1 without a carrier", "1", false, "TRaizXML.Salvar\rInforme os dados do Transportador", "", false},
        {"1 with a carrier", "1", true, "", "1", true},
        {"9", "9", true, "", "9", false},
        {"7", "7", true, "", "9", false},
        {"empty", "NULL", false, "", "9", false},
    };
    qint64 id = 300;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        ++id;
        Movimento(id, "NFe",
                  QStringLiteral("modFrete = %1, IdTransportador = %2, qtdeVolumes = 2, especieVolumes = 'CAIXA', "
                                 "pesoL = 10.5, pesoB = 11")
                      .arg(QLatin1String(c.modFrete), c.transportador ? QStringLiteral("50") : QStringLiteral("NULL")));
        Item(id, 1);
        EXPECT_EQ(Construir(id), QLatin1String(c.erro));
        if (*c.erro) {
            continue;
        }
        EXPECT_EQ(Val("transp/modFrete"), QLatin1String(c.esperado));
        EXPECT_EQ(Inf().Filho(QStringLiteral("transp/transporta")) != nullptr, c.grupo);
        EXPECT_EQ(Inf().Filho(QStringLiteral("transp/vol")) != nullptr, c.grupo);
        if (c.grupo) {
            EXPECT_EQ(Val("transp/transporta/CNPJ"), "01027058000191");
            EXPECT_EQ(Val("transp/vol/qVol"), "2");
            EXPECT_EQ(Val("transp/vol/pesoL"), "10.500");
        }
        Validar();
    }
}

TEST_F(RaizXMLTest, RefusedBuildWritesNoFile)
{
    Movimento(310, "NFe", QStringLiteral("modFrete = 0"));
    Item(310, 1);
    EXPECT_EQ(Construir(310), QStringLiteral("TRaizXML.Salvar\rInforme os dados do Transportador"));
    EXPECT_TRUE(arquivo.isEmpty());
    const QDir dir(pasta->path() + QStringLiteral("/kelmora-nfe-") + QString::number(::getuid()));
    EXPECT_TRUE(!dir.exists() || dir.entryList(QDir::Files).isEmpty());
}

TEST_F(RaizXMLTest, ResponsibleTechnicianForSomeStates)
{
    SetConfig(QStringLiteral("NFe"), QStringLiteral("RespTecCNPJ"), QStringLiteral("01.027.058/0001-91"), false, *conexao);
    SetConfig(QStringLiteral("NFe"), QStringLiteral("RespTecContato"), QStringLiteral("Suporte Kelmora"), false, *conexao);
    SetConfig(QStringLiteral("NFe"), QStringLiteral("RespTecEmail"), QStringLiteral("suporte@example.com"), false, *conexao);
    SetConfig(QStringLiteral("NFe"), QStringLiteral("RespTecFone"), QStringLiteral("(48) 3333-4444"), false, *conexao);
    Movimento(320, "NFe");
    Item(320, 1);
    ASSERT_EQ(Construir(320), QString());
    EXPECT_EQ(Inf().Filho(QStringLiteral("infRespTec")), nullptr);

    Empresa.UF = QStringLiteral("SC");
    Empresa.CodCidade = QStringLiteral("4205407");
    Movimento(321, "NFe", QStringLiteral("codcidade = '4205407', uf = 'SC', cidade = 'Florianópolis'"));
    Item(321, 1);
    ASSERT_EQ(Construir(321), QString());
    EXPECT_EQ(Val("infRespTec/CNPJ"), "01027058000191");
    EXPECT_EQ(Val("infRespTec/xContato"), "Suporte Kelmora");
    EXPECT_EQ(Val("infRespTec/fone"), "4833334444");
    EXPECT_EQ(Val("infRespTec/idCSRT"), "");
    ValidarSchema();
}

TEST_F(RaizXMLTest, NumericCodeKeptFromTheMonthsKeyOrDerived)
{
    struct Case
    {
        const char *caso;
        const char *chave;
        const char *servidor;
        const char *cNF; // "" for a refused build
    };
    const Case cases[] = {
        {"key of the month", "35260311222333000181550010000000011234567891", "2", "23456789"},
        {"key of another month", "35260211222333000181550010000000011234567891", "2", "02080509"},
        {"key of 43 characters", "3526031122233300018155001000000001123456789", "2", "02080509"},
        {"key with a zero code", "35260311222333000181550010000000011000000001", "2", "02080509"},
        {"no key, server 99", "", "99", "99080509"},
    };
    qint64 id = 400;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        ++id;
        SetConfig(QStringLiteral("MYSQL"), QStringLiteral("IDSERV"), QString::fromLatin1(c.servidor), false, *conexao);
        Movimento(id, "NFe", QStringLiteral("chaveNFe = '%1', hrEmissao = '08:05:09'").arg(QLatin1String(c.chave)));
        Item(id, 1);
        ASSERT_EQ(Construir(id), QString());
        EXPECT_EQ(Val("ide/cNF"), QLatin1String(c.cNF));
        // The key given is the key of the note built, with its emission type and code.
        EXPECT_EQ(chave, componente->NotasFiscais.first().Chave());
        EXPECT_EQ(chave.mid(34, 1), "1");
        EXPECT_EQ(chave.mid(35, 8), QLatin1String(c.cNF));
    }
    // A server id that would make the code longer than 8 digits is refused.
    SetConfig(QStringLiteral("MYSQL"), QStringLiteral("IDSERV"), QStringLiteral("100"), false, *conexao);
    Movimento(420, "NFe");
    Item(420, 1);
    const QString erro = Construir(420);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("TRaizXML.Salvar\r"))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("MYSQL/IDSERV"))) << erro.toStdString();
}

TEST_F(RaizXMLTest, ModelRecipientAndChecks)
{
    // "nfce" in lower case is an NFC-e; other kinds are NF-e.
    Movimento(500, "nfce");
    Item(500, 1);
    ASSERT_EQ(Construir(500, 65), QString());
    EXPECT_EQ(Val("ide/mod"), "65");
    Movimento(501, "NFSE");
    Item(501, 1);
    ASSERT_EQ(Construir(501), QString());
    EXPECT_EQ(Val("ide/mod"), "55");

    struct Case
    {
        const char *caso;
        const char *movimento;
        const char *item;
        const char *erro;
    };
    const Case cases[] = {
        {"NF-e without recipient", "nomePessoa = NULL", "", "Informe o destinatário/Remetente."},
        {"no authorisation", "idAidf = NULL", "", "Informe o AIDF."},
        {"item without CFOP", "", "codCfop = ''", "Informe CFOP do item 1"},
        {"empty ICMS situation", "", "cstICMS = ''", " CstICMS inválido"},
        {"ICMS situation outside the list", "", "cstICMS = '061'",
         "Item 1: situação tributária do ICMS \"061\" fora da tabela."},
        {"CSOSN outside the list", "", "cstICMS = '104'", "Item 1: situação tributária do ICMS \"104\" fora da tabela."},
        {"PIS outside the list", "", "cstPIS = '10'", "Item 1: situação tributária do PIS \"10\" fora da tabela."},
        {"IPI outside the list", "", "cstIPI = '07'", "Item 1: situação tributária do IPI \"07\" fora da tabela."},
        {"fuel without its ANP name", "", "tipo = 'C', comb_cProdANP = '999999999'",
         "Informe o nome do produto ANP do código 999999999"},
        {"gas without weight", "", "tipo = 'G', comb_cProdANP = '210203001', pesoLiquido = 0",
         "Informe o peso líquido do produto 1 - RACAO CAES 15KG"},
    };
    qint64 id = 510;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        ++id;
        Movimento(id, "NFe", QLatin1String(c.movimento));
        Item(id, 1, QLatin1String(c.item));
        EXPECT_EQ(Construir(id), QStringLiteral("TRaizXML.Salvar\r") + QString::fromUtf8(c.erro));
    }
    // A payment code outside the list is refused naming the account.
    Movimento(540, "NFe");
    Item(540, 1);
    Conta(541, 540, "XX", "100.00", false);
    EXPECT_EQ(Construir(540), QStringLiteral("TRaizXML.Salvar\rConta 541: forma de pagamento 17 fora da tabela."));
    EXPECT_EQ(Construir(0), QStringLiteral("TRaizXML.Salvar\rInforme a ID da movimentação."));
}

TEST_F(RaizXMLTest, ContingencyTakesItsTimeAndReason)
{
    Movimento(550, "NFCe", QStringLiteral("tpEmissao = '9'"));
    Item(550, 1);
    ASSERT_EQ(Construir(550, 65), QString());
    EXPECT_EQ(Val("ide/tpEmis"), "9");
    EXPECT_TRUE(Val("ide/dhCont").startsWith(QStringLiteral("2026-03-10T12:00:00"))) << Val("ide/dhCont").toStdString();
    EXPECT_EQ(Val("ide/xJust"), QStringLiteral("SEFAZ indisponível"));
    EXPECT_EQ(chave.mid(34, 1), "9");

    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("dhEntradaContingencia"), QStringLiteral("10/03/2026 09:30:00"),
              false, *conexao);
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("motivoContingencia"),
              QStringLiteral("Sem acesso à internet na loja"), false, *conexao);
    ASSERT_EQ(Construir(550, 65), QString());
    EXPECT_TRUE(Val("ide/dhCont").startsWith(QStringLiteral("2026-03-10T09:30:00"))) << Val("ide/dhCont").toStdString();
    EXPECT_EQ(Val("ide/xJust"), QStringLiteral("Sem acesso à internet na loja"));
    Validar();
}

TEST_F(RaizXMLTest, AlphanumericCnpjKeepsItsLettersAndDecidesTheRegistration)
{
    struct Case
    {
        const char *caso;
        const char *documento;
        const char *uf;
        const char *codCidade;
        const char *campo;
        const char *valor;
        const char *indIEDest;
    };
    const Case cases[] = {
        {"alphanumeric CNPJ in RJ", "12.abc.345/01de-35", "RJ", "3304557", "dest/CNPJ", "12ABC34501DE35", "2"},
        {"alphanumeric CNPJ in SP", "12.ABC.345/01DE-35", "SP", "3550308", "dest/CNPJ", "12ABC34501DE35", "9"},
        {"digits CNPJ in RJ", "01.027.058/0001-91", "RJ", "3304557", "dest/CNPJ", "01027058000191", "2"},
        {"CPF in RJ", "529.982.247-25", "RJ", "3304557", "dest/CPF", "52998224725", "9"},
    };
    Empresa.CNPJ = QStringLiteral("12.abc.345/01de-35");
    qint64 id = 600;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        ++id;
        Movimento(id, "NFe",
                  QStringLiteral("cpfCnpj = '%1', uf = '%2', codcidade = '%3'")
                      .arg(QLatin1String(c.documento), QLatin1String(c.uf), QLatin1String(c.codCidade)));
        Item(id, 1);
        ASSERT_EQ(Construir(id), QString());
        EXPECT_EQ(Val(QLatin1String(c.campo)), QLatin1String(c.valor));
        EXPECT_EQ(Val("dest/indIEDest"), QLatin1String(c.indIEDest));
        EXPECT_EQ(Val("emit/CNPJ"), "12ABC34501DE35");
        EXPECT_EQ(chave.mid(6, 14), "12ABC34501DE35");
        ValidarSchema();
    }
}

TEST_F(RaizXMLTest, TotalsRecomputedOverDetAndCancelledItemsLeftOut)
{
    Movimento(700, "NFe");
    Item(700, 1,
         QStringLiteral("subTotal = 50, valUn = 50, valDesconto = 5, valFrete = 2, cstICMS = '010', bcICMSST = 30, "
                        "pICMSST = 10, vICMSST = 3, cstIPI = '50', bcIPI = 20, pIPI = 5, vIPI = 1"));
    Item(700, 2, QStringLiteral("cancelado = 'S', subTotal = 999, valUn = 999"));
    Item(700, 3, QStringLiteral("subTotal = 10, valUn = 10"));
    ASSERT_EQ(Construir(700), QString());
    const QList<const TNoXML *> dets = componente->NotasFiscais.first().Itens();
    ASSERT_EQ(dets.size(), 2);
    EXPECT_EQ(dets[0]->ValorAtributo(QStringLiteral("nItem")), "1");
    EXPECT_EQ(dets[1]->ValorAtributo(QStringLiteral("nItem")), "2");
    Currency vNF, vProd;
    QList<Currency> porItem;
    for (const TNoXML *d : dets) {
        const auto v = [d](const char *c) { return V(d->Valor(QString::fromLatin1(c))); };
        Currency st;
        if (const TNoXML *icms = d->Filho(QStringLiteral("imposto/ICMS"))) {
            for (const auto &g : icms->TodosFilhos()) {
                st += V(g->Valor(QStringLiteral("vICMSST")));
            }
        }
        const Currency item = v("prod/vProd") - v("prod/vDesc") + v("prod/vFrete") + v("prod/vSeg") +
                              v("prod/vOutro") + st + v("imposto/IPI/IPITrib/vIPI") + v("imposto/II/vII");
        porItem << item;
        vNF += item;
        vProd += v("prod/vProd");
    }
    EXPECT_EQ(porItem, (QList<Currency>{Currency(51), Currency(10)}));
    EXPECT_EQ(V(Val("total/ICMSTot/vNF")), vNF);
    EXPECT_EQ(vNF, Currency(61));
    EXPECT_EQ(V(Val("total/ICMSTot/vProd")), vProd);
    EXPECT_EQ(Val("total/ICMSTot/vProd"), "60.00");
    EXPECT_EQ(Pagamentos(), QStringList{" 01 61.00"});
    Validar();
}

TEST(RaizXMLContas, RatiarContasSpreadsTheDifference)
{
    TLstContas l;
    for (int i = 0; i < 3; ++i) {
        auto c = std::make_shared<TConta>();
        c->Valor = Currency::fromSql(QStringLiteral("33.33"));
        c->AVista = i == 0;
        l.append(c);
    }
    l.TotalNota = Currency(100);
    l.TotalDesconto = Currency(5);
    EXPECT_EQ(l.GetBrutoNota(), Currency(105));
    EXPECT_EQ(l.GetAVistaConta(), Currency::fromSql(QStringLiteral("33.33")));
    EXPECT_EQ(l.GetAPrazoConta(), Currency::fromSql(QStringLiteral("66.66")));
    l.RatiarContas();
    EXPECT_EQ(l.GetTotalConta(), Currency(100));
    TLstContas vazia;
    vazia.TotalNota = Currency(10);
    vazia.RatiarContas();
    EXPECT_EQ(vazia.GetTotalConta(), Currency());
}

TEST_F(RaizXMLTest, OutputFolderIsPrivateAndNoLinkIsFollowed)
{
    TRaizXML raiz(*conexao, componente.get());
    raiz.SetPastaTemporaria(pasta->path());
    const QString privada = raiz.PastaSaida();
    EXPECT_EQ(QFileInfo(privada).path(), pasta->path());
    ::chmod(QFile::encodeName(privada).constData(), 0755);
    EXPECT_EQ(raiz.PastaSaida(), privada);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(privada).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link planted in the folder's place is refused.
    QTemporaryDir outra;
    QTemporaryDir alvo;
    const QString nome = outra.path() + QStringLiteral("/kelmora-nfe-") + QString::number(::getuid());
    ASSERT_TRUE(QFile::link(alvo.path(), nome));
    raiz.SetPastaTemporaria(outra.path());
    EXPECT_THROW(raiz.PastaSaida(), Exception);
}

} // namespace
