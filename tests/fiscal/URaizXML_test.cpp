// The note builder over stored movements on the private server: golden notes (an NFC-e cash
// sale, an NF-e with three receivables, card instalments, a debit card, a return) validated
// against the official schemas and the rule check; the item cases (destination-state sharing,
// CST 60 of fuels, CSOSN 101, IPI, import and export CFOPs, gas by weight, a vehicle, an import
// declaration, referenced documents); every ICMS group by its code; the recipient's registration,
// final consumer and destination; payments by kind and the export group; the builder's own holder;
// the rules (freight, technician, numeric code, model, recipient, codes outside their lists or
// without a group in the layout, contingency, alphanumeric CNPJ); totals recomputed over det and a
// cancelled item left out; every ICMS group's note with all its totals recomputed from the items,
// its payments spread over vNF, signed and checked; PIX and the other payment means of the
// authority's table; the private output folder.
#include "NotaTeste.h"
#include "NumeracaoTeste.h"
#include "PkiTeste.h"
#include "RegrasNFeTeste.h"
#include "core/Exception.h"
#include "core/UConfiguracoes.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "fiscal/RegrasTotaisNota.h"
#include "fiscal/UAssinaturaNFe.h"
#include "fiscal/UCertificadoNFe.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/URaizXML.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Teste_URaizXML {

namespace {

QString RaizSchema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_raiz");
}

Currency V(const QString &texto)
{
    return Currency::fromSql(texto.isEmpty() ? QStringLiteral("0") : texto);
}

// The sum over the note's det of the decimal field at `caminho` below each det, "*" standing for
// whichever group is there (ICMS00, PISAliq ...): the authority's own sum of the items.
Currency SomaDet(const TNotaNFe &nota, const QString &caminho)
{
    const QStringList partes = caminho.split(QLatin1Char('/'));
    Currency soma;
    std::function<void(const TNoXML &, int)> somar = [&](const TNoXML &no, int i) {
        if (i == partes.size()) {
            soma += V(no.Texto);
            return;
        }
        for (const auto &f : no.TodosFilhos()) {
            if (partes[i] == QLatin1String("*") || f->Nome == partes[i]) {
                somar(*f, i + 1);
            }
        }
    };
    for (const TNoXML *det : nota.Itens()) {
        somar(*det, 0);
    }
    return soma;
}

// Every total of ICMSTot that mirrors a field of the items, with where the layout puts it.
const QList<QPair<const char *, const char *>> &TotaisEspelhados()
{
    static const QList<QPair<const char *, const char *>> t = {
        {"vBC", "imposto/ICMS/*/vBC"},
        {"vICMS", "imposto/ICMS/*/vICMS"},
        {"vICMSDeson", "imposto/ICMS/*/vICMSDeson"},
        {"vFCP", "imposto/ICMS/*/vFCP"},
        {"vBCST", "imposto/ICMS/*/vBCST"},
        {"vST", "imposto/ICMS/*/vICMSST"},
        {"vFCPST", "imposto/ICMS/*/vFCPST"},
        {"vFCPSTRet", "imposto/ICMS/*/vFCPSTRet"},
        {"vProd", "prod/vProd"},
        {"vFrete", "prod/vFrete"},
        {"vSeg", "prod/vSeg"},
        {"vDesc", "prod/vDesc"},
        {"vII", "imposto/II/vII"},
        {"vIPI", "imposto/IPI/IPITrib/vIPI"},
        {"vIPIDevol", "impostoDevol/IPI/vIPIDevol"},
        {"vPIS", "imposto/PIS/*/vPIS"},
        {"vCOFINS", "imposto/COFINS/*/vCOFINS"},
        {"vOutro", "prod/vOutro"},
        {"vTotTrib", "imposto/vTotTrib"},
    };
    return t;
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
                            "('BO', 'BOLETO', 15), ('XX', 'ESTRANHO', 7), ('PX', 'PIX', 17), ('DP', 'DEPOSITO', 16), "
                            "('TR', 'TRANSFERENCIA', 18), ('FI', 'FIDELIDADE', 19), ('PE', 'PIX ESTATICO', 20), "
                            "('CL', 'CREDITO EM LOJA', 21), ('NI', 'NAO INFORMADO', 22)"));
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
                            "dtVencimento, valor, codTipoPg, valBaixa, dtBaixa, codContasCaixa) VALUES (%1, 'MOV', "
                            "'C', '%2', %3, 1, "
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
        ultimo = id;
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

    // The schema and the rule check of the note held, and the authority's rules.
    void Validar()
    {
        QString erros;
        EXPECT_TRUE(ValidarRegrasNFe(*componente, erros)) << erros.toStdString();
        ValidarRegrasAutoridade(componente->NotasFiscais.first().GravarNFe(true));
    }
    // The schema and the authority's rules, for notes of other states' companies too.
    void ValidarSchema()
    {
        TNotaNFe copia = componente->NotasFiscais.first();
        copia.Raiz.Anexar(NotaTeste::Assinatura(QStringLiteral("NFe") + copia.Chave()));
        QStringList erros;
        const QByteArray xml = copia.GravarNFe(true);
        EXPECT_TRUE(
            TValidadorSchemaNFe::Validar(xml, NotaTeste::PastaSchemas(), QStringLiteral("nfe_v4.00.xsd"), erros))
            << erros.join(QLatin1Char('\n')).toStdString();
        ValidarRegrasAutoridade(xml);
    }
    // The authority's rule checks (RegrasNFeTeste), each item's origin as the movement's item keeps
    // it (the items not cancelled, in their order).
    void ValidarRegrasAutoridade(const QByteArray &xml)
    {
        QMap<int, int> origens;
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT orig FROM itens WHERE idMovimentacao = %1 AND "
                                          "COALESCE(cancelado, 'N') <> 'S' ORDER BY idItem")
                               .arg(ultimo)));
        for (int n = 1; q.next(); ++n) {
            if (!q.value(0).isNull()) {
                origens.insert(n, q.value(0).toInt());
            }
        }
        const QStringList falhas = RegrasNFeTeste::Conferir(xml, origens);
        EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('\n')).toStdString();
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
    qint64 ultimo = 0; // the movement last built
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

// "Somar ICMS ST ao Total" on "NÃO": the stored total leaves the ST out, the NF-e's vNF adds it;
// the receivables written from the figure the note carries are its duplicates and payments as
// they are, none spread again.
TEST_F(RaizXMLTest, StKeptOutOfTheStoredTotalReceivablesAreTheDuplicates)
{
    Movimento(60, "NFe", QStringLiteral("somaICMSST = 'N', totalLiquido = 160.70, valICMSST = 6.70"));
    Item(60, 1,
         QStringLiteral("valUn = 160.70, subTotal = 160.70, cstICMS = '202', pAgrICMSST = 30, bcICMSST = 37.22, "
                        "pICMSST = 18, vICMSST = 6.70"));
    const RegrasTotaisNota::TBaseParcelas base =
        RegrasTotaisNota::BaseDasParcelas(*conexao, 60, QStringLiteral("NFe"), false, V(QStringLiteral("160.70")));
    EXPECT_EQ(base.Valor, V(QStringLiteral("167.40")));
    EXPECT_TRUE(base.Aviso.contains(QStringLiteral("R$ 167,40"))) << base.Aviso.toStdString();
    // The ST inside the stored total, or a paper note: nothing to say.
    EXPECT_EQ(
        RegrasTotaisNota::BaseDasParcelas(*conexao, 60, QStringLiteral("NFe"), true, V(QStringLiteral("167.40"))).Aviso,
        QString());
    EXPECT_EQ(RegrasTotaisNota::BaseDasParcelas(*conexao, 60, QStringLiteral("NF1"), false, V(QStringLiteral("160.70")))
                  .Valor,
              V(QStringLiteral("160.70")));

    const QList<Currency> partes = RegrasTotaisNota::Dividir(base.Valor, 3);
    QStringList contas;
    for (int i = 0; i < partes.size(); ++i) {
        Conta(600 + i, 60, "BO", partes[i].toSql().toLatin1().constData(), false,
              QStringLiteral("dtVencimento = '2026-0%1-10'").arg(4 + i));
        contas << partes[i].toFixed(2);
    }
    ASSERT_EQ(Construir(60), QString());
    EXPECT_EQ(Val("total/ICMSTot/vST"), "6.70");
    EXPECT_EQ(Val("total/ICMSTot/vNF"), "167.40");
    QStringList dups;
    for (const TNoXML *d : Inf().Filho(QStringLiteral("cobr"))->Filhos(QStringLiteral("dup"))) {
        dups << d->Valor(QStringLiteral("vDup"));
    }
    EXPECT_EQ(dups, contas);
    EXPECT_EQ(Pagamentos(), (QStringList{"1 15 " + contas[0], "1 15 " + contas[1], "1 15 " + contas[2]}));
    ValidarSchema();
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
        // Imported goods go at 4 % between states (Resolução do Senado Federal 13/2012): the
        // destination's share is 100 x (18 - 4) / 100.
        {"SP to BA, imported goods", "NFe", "SP", "codcidade = '2927408', uf = 'BA', cidade = 'Salvador'",
         "cstICMS = '00', orig = 1, bcICMS = 100, pICMS = 4, vICMS = 4, pICMSUFDest = 18, pFCPUFDest = 2",
         1,
         {{"imposto/ICMS/ICMS00/orig", "1"},
          {"imposto/ICMSUFDest/vBCUFDest", "100.00"},
          {"imposto/ICMSUFDest/pICMSInter", "4.00"},
          {"imposto/ICMSUFDest/vFCPUFDest", "2.00"},
          {"imposto/ICMSUFDest/vICMSUFDest", "14.00"}}},
        // From the Southeast to Espírito Santo and to the Centre-West (the Federal District) at 7 %
        // (Resolução do Senado Federal 22/1989): 100 x (17 - 7) / 100 and 250 x (20 - 7) / 100.
        {"SP to ES", "NFe", "SP", "codcidade = '3205309', uf = 'ES', cidade = 'Vitoria'",
         "cstICMS = '000', bcICMS = 100, pICMS = 7, vICMS = 7, pICMSUFDest = 17",
         1,
         {{"imposto/ICMSUFDest/pICMSInter", "7.00"}, {"imposto/ICMSUFDest/vICMSUFDest", "10.00"}}},
        {"SP to DF", "NFe", "SP", "codcidade = '5300108', uf = 'DF', cidade = 'Brasilia'",
         "cstICMS = '000', bcICMS = 250, pICMS = 7, vICMS = 17.50, pICMSUFDest = 20, pFCPUFDest = 1.5",
         1,
         {{"imposto/ICMSUFDest/pICMSInter", "7.00"},
          {"imposto/ICMSUFDest/vFCPUFDest", "3.75"},
          {"imposto/ICMSUFDest/vICMSUFDest", "32.50"}}},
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
        // 15 % of 0.30 is 0.045 and of 0.10 is 0.015: exact halves go to the even cent (ABNT NBR
        // 5891), not always up.
        {"vTotTrib of an exact half down to the even cent", "NFe", "SP", "", "valUn = 0.30, subTotal = 0.30", 1,
         {{"imposto/vTotTrib", "0.04"}}},
        {"vTotTrib of an exact half up to the even cent", "NFe", "SP", "", "valUn = 0.10, subTotal = 0.10", 1,
         {{"imposto/vTotTrib", "0.02"}}},
        // Model 65 carries no IPI group (MOC rule O01-10, rejection 742), whatever the item keeps.
        {"IPI 50 on an NFC-e", "NFCe", "SP", "", "cstIPI = '50', bcIPI = 100, pIPI = 5, vIPI = 5", 1,
         {{"imposto/IPI/cEnq", ""}, {"imposto/IPI/IPITrib/vIPI", ""}, {"imposto/ICMS/ICMSSN102/CSOSN", "102"}}},
        {"no IPI code on an NFC-e", "NFCe", "SP", "", "cstIPI = NULL", 1, {{"imposto/IPI/cEnq", ""}}},
        {"a price per kilo on a weighed quantity", "NFCe", "SP", "", "qtde = 12.345, valUn = 9.99, subTotal = 123.32",
         1,
         {{"prod/qCom", "12.3450"},
          {"prod/vUnCom", "9.9894694208"},
          {"prod/vProd", "123.32"},
          {"prod/qTrib", "12.3450"},
          {"prod/vUnTrib", "9.9894694208"}}},
        {"a unit price that gives the item's value stays", "NFCe", "SP", "", "qtde = 0.347, valUn = 35.014, subTotal = 12.15",
         1,
         {{"prod/qCom", "0.3470"}, {"prod/vUnCom", "35.0140000000"}, {"prod/vProd", "12.15"}}},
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
        // An item kept with a CST belongs to a company of the normal regime: the authority refuses a
        // CST from the Simples Nacional (rejection 590).
        Empresa.CRT = QLatin1String(c.item).contains(QLatin1String("cstICMS = '0")) ? 3 : 1;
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

// The goods' origin sent is the item's `orig` under every regime (table A of the CST, Ajuste
// SINIEF 07/05), never the first digit of the stored code: under CRT 2 and 3 an item kept as
// "000" with `orig` 1 is imported goods, and between states goes at 4 % (Resolução do Senado
// Federal 13/2012). Only an item without a valid origin falls back to the code's digit.
TEST_F(RaizXMLTest, TheOriginSentIsTheItemsUnderEveryRegime)
{
    struct Case
    {
        int crt;
        const char *cst, *orig; // orig "NULL" for none
        const char *grupo, *cstXml, *origXml, *pICMSInter;
    };
    const Case cases[] = {
        {3, "000", "1", "ICMS00", "00", "1", "4.00"},    {3, "000", "8", "ICMS00", "00", "8", "4.00"},
        {3, "000", "6", "ICMS00", "00", "6", "7.00"},    {2, "000", "3", "ICMS00", "00", "3", "4.00"},
        {3, "100", "0", "ICMS00", "00", "0", "7.00"},    {3, "020", "2", "ICMS20", "20", "2", "4.00"},
        {3, "100", "NULL", "ICMS00", "00", "1", "4.00"}, {1, "102", "1", "ICMSSN102", "", "1", "4.00"},
    };
    qint64 id = 1300;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.crt) + " " + c.cst + " " + c.orig);
        ++id;
        Empresa.CRT = c.crt;
        Movimento(id, "NFe", QStringLiteral("codcidade = '2927408', uf = 'BA', cidade = 'Salvador'"));
        Item(id, 1,
             QStringLiteral("cstICMS = '%1', orig = %2, bcICMS = 100, pICMS = 4, vICMS = 4, pICMSUFDest = 18")
                 .arg(QLatin1String(c.cst), QLatin1String(c.orig)));
        ASSERT_EQ(Construir(id), QString());
        const QString g = QStringLiteral("det/imposto/ICMS/") + QLatin1String(c.grupo);
        EXPECT_EQ(Val(g + QStringLiteral("/orig")), QLatin1String(c.origXml));
        EXPECT_EQ(Val(g + QStringLiteral("/CST")), QLatin1String(c.cstXml));
        EXPECT_EQ(Val(QStringLiteral("det/imposto/ICMSUFDest/pICMSInter")), QLatin1String(c.pICMSInter));
        ValidarSchema();
    }
}

// cEAN and cEANTrib carry a trade item's GTIN, books and magazines included (ISBN 978 and 979, ISSN
// 977), and "SEM GTIN" for the system's own codes ("9", the key in eleven digits), GS1's restricted
// circulation (prefix 2: scale labels, in-store codes; NT 2021.003, rejection 882) and a wrong
// check digit.
TEST_F(RaizXMLTest, TheBarcodeOfTheItemInCEAN)
{
    const char *const cases[][2] = {
        {"7891000315507", "7891000315507"}, {"9788535902778", "9788535902778"}, {"9771234567003", "9771234567003"},
        {"9000000000018", "SEM GTIN"},      {"2000012345678", "SEM GTIN"},      {"7891000315508", "SEM GTIN"},
    };
    qint64 id = 1400;
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        ++id;
        Exec(QStringLiteral("UPDATE produtos SET codBarras = '%1' WHERE idProduto = 1").arg(QLatin1String(c[0])));
        Movimento(id, "NFe");
        Item(id, 1);
        ASSERT_EQ(Construir(id), QString());
        EXPECT_EQ(Val("det/prod/cEAN"), QLatin1String(c[1]));
        EXPECT_EQ(Val("det/prod/cEANTrib"), QLatin1String(c[1]));
        ValidarSchema();
    }
}

// The pre-send rule check refuses what the authority would: an IPI group in an NFC-e (MOC rule
// O01-10, rejection 742) and a numeric code equal to the note's number or one of the runs of rule
// B03-10 (rejection 897).
TEST_F(RaizXMLTest, TheRuleCheckRefusesIpiInAnNfceAndARefusedNumericCode)
{
    Movimento(1450, "NFCe");
    Item(1450, 1);
    ASSERT_EQ(Construir(1450, 65), QString());
    Validar();
    const auto erros = [this] {
        QString e;
        EXPECT_FALSE(ValidarRegrasNFe(*componente, e));
        return e;
    };
    {
        TNotaNFe copia = componente->NotasFiscais.first();
        TNoXML *imposto = componente->NotasFiscais.first().InfNFe().Filho(QStringLiteral("det/imposto"));
        ASSERT_TRUE(imposto);
        imposto->Grupo(QStringLiteral("IPI")).Campo(QStringLiteral("cEnq"), QStringLiteral("999"));
        const QString e = erros();
        EXPECT_TRUE(e.contains(QStringLiteral("Item 1: NFC-e com grupo do IPI (rejeição 742)."))) << e.toStdString();
        componente->NotasFiscais.first() = copia;
    }
    for (const char *cNF : {"00001450", "12345678", "77777777", "90123456"}) {
        SCOPED_TRACE(cNF);
        TNotaNFe copia = componente->NotasFiscais.first();
        componente->NotasFiscais.first().InfNFe().Filho(QStringLiteral("ide/cNF"))->Texto = QLatin1String(cNF);
        const QString e = erros();
        EXPECT_TRUE(e.contains(QStringLiteral("(rejeição 897)"))) << e.toStdString();
        componente->NotasFiscais.first() = copia;
    }
    Validar();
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

// The numeric code of the key (cNF): the stored key's when it is of the emission month and one the
// authority takes, else eight random digits that are neither the note's number nor a code of one
// repeated digit or an ascending run (MOC rule B03-10, rejection 897), and never the same for two
// notes of the same second.
TEST_F(RaizXMLTest, NumericCodeKeptFromTheMonthsKeyOrDrawnAtRandom)
{
    // The authority's own refusal, written from the rule: the number, a digit repeated, or each
    // digit one above the one before it.
    const auto recusado = [](const QString &c, qint64 nNF) {
        if (c.size() != 8 || c.toLongLong() == nNF) {
            return true;
        }
        static const QStringList sequencias = {"00000000", "11111111", "22222222", "33333333", "44444444",
                                               "55555555", "66666666", "77777777", "88888888", "99999999",
                                               "12345678", "23456789", "34567890", "45678901", "56789012",
                                               "67890123", "78901234", "89012345", "90123456", "01234567"};
        return sequencias.contains(c);
    };
    struct Case
    {
        const char *caso;
        const char *chave;
        const char *cNF; // the code kept; "" for one drawn
    };
    const Case cases[] = {
        {"key of the month", "35260311222333000181550010000004011408172631", "40817263"},
        {"key of another month", "35260211222333000181550010000004021408172631", ""},
        {"key of 43 characters", "3526031122233300018155001000000403140817263", ""},
        {"key of the month with an ascending run", "35260311222333000181550010000004041234567891", ""},
        {"key of the month with the note's number", "35260311222333000181550010000004051000004051", ""},
        {"no key", "", ""},
        {"no key, same second", "", ""},
    };
    qint64 id = 400;
    QSet<QString> sorteados;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        ++id;
        Movimento(id, "NFe", QStringLiteral("chaveNFe = '%1', hrEmissao = '08:05:09'").arg(QLatin1String(c.chave)));
        Item(id, 1);
        ASSERT_EQ(Construir(id), QString());
        const QString cNF = Val("ide/cNF");
        if (*c.cNF) {
            EXPECT_EQ(cNF, QLatin1String(c.cNF));
        } else {
            EXPECT_FALSE(recusado(cNF, id)) << cNF.toStdString();
            EXPECT_NE(cNF, QString::fromLatin1(c.chave).mid(35, 8));
            EXPECT_FALSE(sorteados.contains(cNF)) << cNF.toStdString();
            sorteados.insert(cNF);
        }
        EXPECT_EQ(Val("ide/nNF"), QString::number(id));
        // The key given is the key of the note built, with its emission type and code.
        EXPECT_EQ(chave, componente->NotasFiscais.first().Chave());
        EXPECT_EQ(chave.mid(34, 1), "1");
        EXPECT_EQ(chave.mid(35, 8), cNF);
    }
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
        {"NF-e with a blank recipient", "nomePessoa = '  ', cpfCnpj = '', uf = ''", "",
         "Informe o destinatário/Remetente."},
        {"no authorisation", "idAidf = NULL", "", "Informe o AIDF."},
        {"item without CFOP", "", "codCfop = ''", "Informe CFOP do item 1"},
        {"empty ICMS situation", "", "cstICMS = ''", " CstICMS inválido"},
        {"ICMS situation outside the list", "", "cstICMS = '061'",
         "Item 1: situação tributária do ICMS \"061\" fora da tabela."},
        {"CSOSN outside the list", "", "cstICMS = '104'",
         "Item 1: situação tributária do ICMS \"104\" fora da tabela."},
        {"PIS outside the list", "", "cstPIS = '10'", "Item 1: situação tributária do PIS \"10\" fora da tabela."},
        {"IPI outside the list", "", "cstIPI = '07'", "Item 1: situação tributária do IPI \"07\" fora da tabela."},
        {"fuel without its ANP name", "", "tipo = 'C', comb_cProdANP = '999999999'",
         "Informe o nome do produto ANP do código 999999999"},
        {"gas without weight", "", "tipo = 'G', comb_cProdANP = '210203001', pesoLiquido = 0",
         "Informe o peso líquido do produto 1 - RACAO CAES 15KG"},
        {"ICMS situation 45", "", "cstICMS = '045'",
         "Item 1: a situação tributária do ICMS \"045\" não existe no leiaute 4.00 da NF-e."},
        {"ICMS situation 80", "", "cstICMS = '080'",
         "Item 1: a situação tributária do ICMS \"080\" não existe no leiaute 4.00 da NF-e."},
        {"ICMS situation 81", "", "cstICMS = '081'",
         "Item 1: a situação tributária do ICMS \"081\" não existe no leiaute 4.00 da NF-e."},
        {"COFINS outside the list", "", "cstCOFINS = '57'",
         "Item 1: situação tributária do COFINS \"57\" fora da tabela."},
        {"CST 51 with its value and no base", "", "cstICMS = '051', pICMS = 18, vICMS = 18",
         "Item 1: valor do ICMS sem base de cálculo na situação tributária \"051\"."},
        {"CST 90 with its value and no base", "", "cstICMS = '090', pICMS = 18, vICMS = 18",
         "Item 1: valor do ICMS sem base de cálculo na situação tributária \"090\"."},
        {"CST 00 with its value and no base", "", "cstICMS = '000', pICMS = 18, vICMS = 18",
         "Item 1: valor do ICMS sem base de cálculo na situação tributária \"000\"."},
        // A CST from the Simples Nacional: rule N12-10, rejection 590.
        {"CST under the Simples Nacional", "", "cstICMS = '060'",
         "Item 1: a situação tributária do ICMS \"060\" é um CST, que a SEFAZ recusa do Simples Nacional (CRT 1); "
         "informe o CSOSN."},
    };
    qint64 id = 510;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        ++id;
        // The codes with their bases are of the normal regime's CSTs.
        Empresa.CRT = QLatin1String(c.caso).contains(QLatin1String("no base")) ? 3 : 1;
        Movimento(id, "NFe", QLatin1String(c.movimento));
        Item(id, 1, QLatin1String(c.item));
        EXPECT_EQ(Construir(id), QStringLiteral("TRaizXML.Salvar\r") + QString::fromUtf8(c.erro));
    }
    // A payment code outside the authority's table is refused naming the account.
    Movimento(540, "NFe");
    Item(540, 1);
    Conta(541, 540, "XX", "100.00", false);
    EXPECT_EQ(Construir(540), QStringLiteral("TRaizXML.Salvar\rConta 541: forma de pagamento 7 fora da tabela."));
    EXPECT_EQ(Construir(0), QStringLiteral("TRaizXML.Salvar\rInforme a ID da movimentação."));
}

TEST_F(RaizXMLTest, ContingencyTakesItsTimeAndReason)
{
    Movimento(550, "NFCe", QStringLiteral("tpEmissao = '9'"));
    Item(550, 1);
    ASSERT_EQ(Construir(550, 65), QString());
    EXPECT_EQ(Val("ide/tpEmis"), "9");
    // The builder's clock's moment, told in the issuer's zone.
    EXPECT_EQ(LerDataHoraNFe(Val("ide/dhCont")), QDateTime(QDate(2026, 3, 10), QTime(12, 0)))
        << Val("ide/dhCont").toStdString();
    EXPECT_TRUE(Val("ide/dhCont").endsWith(QStringLiteral("-03:00"))) << Val("ide/dhCont").toStdString();
    EXPECT_EQ(Val("ide/xJust"), QStringLiteral("SEFAZ indisponível"));
    EXPECT_EQ(chave.mid(34, 1), "9");

    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("dhEntradaContingencia"), QStringLiteral("10/03/2026 09:30:00"),
              false, *conexao);
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("motivoContingencia"),
              QStringLiteral("Sem acesso à internet na loja"), false, *conexao);
    ASSERT_EQ(Construir(550, 65), QString());
    EXPECT_EQ(LerDataHoraNFe(Val("ide/dhCont")), QDateTime(QDate(2026, 3, 10), QTime(9, 30)))
        << Val("ide/dhCont").toStdString();
    EXPECT_EQ(Val("ide/xJust"), QStringLiteral("Sem acesso à internet na loja"));
    Validar();
}

// The process's zone for the life of one case, and the machine's again after it.
class URaizXMLTeste_Fuso
{
public:
    explicit URaizXMLTeste_Fuso(const char *zona) : m_antes(qgetenv("TZ")), m_tinha(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zona);
        tzset();
    }
    ~URaizXMLTeste_Fuso()
    {
        if (m_tinha) {
            qputenv("TZ", m_antes);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    QByteArray m_antes;
    bool m_tinha;
};

// Every state's legal time (Decreto 9.772/2019, no summer time): -05:00 in Acre; -04:00 in
// Amazonas, Mato Grosso, Mato Grosso do Sul, Rondônia and Roraima; -03:00 elsewhere.
TEST(URaizXMLFuso, EveryStateHasItsLegalTime)
{
    const QStringList menos5{"AC"};
    const QStringList menos4{"AM", "MT", "MS", "RO", "RR"};
    const QStringList ufs{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                          "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    const QDateTime momento(QDate(2026, 3, 10), QTime(15, 0), Qt::UTC);
    for (const QString &uf : ufs) {
        const int horas = menos5.contains(uf) ? -5 : menos4.contains(uf) ? -4 : -3;
        EXPECT_EQ(FusoHorarioUF(uf).offsetFromUtc(momento), horas * 3600) << uf.toStdString();
        EXPECT_EQ(DataHoraNFe(momento, uf), QStringLiteral("2026-03-10T%1:00:00-0%2:00").arg(15 + horas).arg(-horas))
            << uf.toStdString();
    }
    // In the southern summer too (before 2019 the South kept a summer time; now it does not).
    EXPECT_EQ(DataHoraNFe(QDateTime(QDate(2026, 12, 20), QTime(15, 0), Qt::UTC), QStringLiteral("SP")),
              QStringLiteral("2026-12-20T12:00:00-03:00"));
}

// A workstation whose clock runs in another zone than the shop's (a machine in UTC for a shop in
// São Paulo): the note's times are the same moments told in the issuer's state's zone, its offset
// with them, never the machine's (MOC fields B09 dhEmi, B10 dhSaiEnt, B28 dhCont). The notes stay
// valid for the schema and the authority's rules (the key's month from dhEmi).
TEST_F(RaizXMLTest, TimesCarryTheIssuersStateZoneWhateverTheMachinesZone)
{
    struct Case
    {
        const char *caso;
        const char *zona; // the machine's
        const char *uf;
        const char *codCidade;
        const char *dhEmi;  // of a note stored at 13:00 on the machine's clock
        const char *dhCont; // of the builder's clock at 12:00 on the machine's clock
    };
    const Case cases[] = {
        {"a machine in UTC for a shop in São Paulo", "UTC", "SP", "3550308", "2026-03-10T10:00:00-03:00",
         "2026-03-10T09:00:00-03:00"},
        {"a machine in São Paulo", "America/Sao_Paulo", "SP", "3550308", "2026-03-10T13:00:00-03:00",
         "2026-03-10T12:00:00-03:00"},
        {"a machine far to the east", "Asia/Tokyo", "SP", "3550308", "2026-03-10T01:00:00-03:00",
         "2026-03-10T00:00:00-03:00"},
        {"a machine in UTC for a shop in Cuiabá", "UTC", "MT", "5103403", "2026-03-10T09:00:00-04:00",
         "2026-03-10T08:00:00-04:00"},
        {"a machine in UTC for a shop in Rio Branco", "UTC", "AC", "1200401", "2026-03-10T08:00:00-05:00",
         "2026-03-10T07:00:00-05:00"},
    };
    qint64 id = 1180;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        const URaizXMLTeste_Fuso fuso(c.zona);
        Empresa.UF = QLatin1String(c.uf);
        Empresa.CodCidade = QLatin1String(c.codCidade);
        for (const char *especie : {"NFe", "NFCe"}) {
            SCOPED_TRACE(especie);
            ++id;
            const bool nfce = QLatin1String(especie) == QLatin1String("NFCe");
            Movimento(
                id, especie,
                QStringLiteral("hrEmissao = '13:00:00', hrMovimentacao = '13:00:00', uf = '%1', codcidade = '%2'%3")
                    .arg(QLatin1String(c.uf), QLatin1String(c.codCidade),
                         nfce ? QStringLiteral(", tpEmissao = '9'") : QString()));
            Item(id, 1);
            Conta(id * 10, id, "DI", "100.00", true);
            ASSERT_EQ(Construir(id, nfce ? 65 : 55), QString());
            EXPECT_EQ(Val("ide/dhEmi"), QLatin1String(c.dhEmi));
            if (nfce) {
                EXPECT_EQ(Val("ide/dhCont"), QLatin1String(c.dhCont));
                EXPECT_EQ(Inf().Filho(QStringLiteral("ide/dhSaiEnt")), nullptr);
            } else {
                EXPECT_EQ(Val("ide/dhSaiEnt"), QLatin1String(c.dhEmi));
            }
            ValidarSchema();
        }
    }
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
         QStringLiteral("subTotal = 50, valUn = 50, valDesconto = 5, valFrete = 2, cstICMS = '202', bcICMSST = 30, "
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

// Normal regime (CRT 3): the item keeps its origin digit before the CST, as the item editor
// stores it. Every origin of table A (0 to 8) with every CST of table B that layout 4.00 carries
// builds, goes out with that origin and CST in its group, carries the ICMS worked out here (base
// times 18 %), and passes the schema and the rule check.
TEST_F(RaizXMLTest, NormalRegimeEveryOriginWithEveryCstBuildsAndValidates)
{
    struct Case
    {
        const char *cst;
        const char *grupo;
        const char *item; // the item's own ICMS and substitution
        int base;         // the ICMS base (0: no own ICMS)
    };
    const QString st = QStringLiteral(", pAgrICMSST = 30, bcICMSST = 130, pICMSST = 18, vICMSST = 5.40");
    const Case cases[] = {
        {"00", "ICMS00", "bcICMS = 100", 100},
        {"10", "ICMS10", "bcICMS = 100{ST}", 100},
        {"20", "ICMS20", "pRedICMS = 10, bcICMS = 90", 90},
        {"30", "ICMS30", "bcICMS = 0{ST}", 0},
        {"40", "ICMS40", "bcICMS = 0", 0},
        {"41", "ICMS40", "bcICMS = 0", 0},
        {"50", "ICMS40", "bcICMS = 0", 0},
        {"51", "ICMS51", "pRedICMS = 20, bcICMS = 80", 80},
        {"60", "ICMS60", "bcICMS = 0", 0},
        {"70", "ICMS70", "pRedICMS = 10, bcICMS = 90{ST}", 90},
        {"90", "ICMS90", "bcICMS = 100{ST}", 100},
    };
    const int crt = Empresa.CRT;
    Empresa.CRT = 3;
    qint64 id = 2000;
    for (int origem = 0; origem <= 8; ++origem) {
        for (const Case &c : cases) {
            const QString codigo = QString::number(origem) + QLatin1String(c.cst);
            SCOPED_TRACE(codigo.toStdString());
            ++id;
            // The hand computation: 18 % of the base, to the cent.
            const Currency vICMS = Currency(c.base) * Currency(18) / Currency(100);
            Movimento(id, "NFe");
            QString item = QString::fromLatin1(c.item).replace(QLatin1String("{ST}"), st);
            item += QStringLiteral(", orig = %1, cstICMS = '%2', pICMS = %3, vICMS = %4")
                        .arg(origem)
                        .arg(codigo)
                        .arg(c.base ? QStringLiteral("18") : QStringLiteral("0"))
                        .arg(vICMS.toSql());
            Item(id, 1, item);
            ASSERT_EQ(Construir(id), QString());
            const QString g = QStringLiteral("det/imposto/ICMS/") + QLatin1String(c.grupo);
            ASSERT_NE(Inf().Filho(g), nullptr);
            EXPECT_EQ(Val(g + QStringLiteral("/orig")), QString::number(origem));
            EXPECT_EQ(Val(g + QStringLiteral("/CST")), QLatin1String(c.cst));
            if (c.base) {
                EXPECT_EQ(Val(g + QStringLiteral("/vBC")), Currency(c.base).toFixed(2));
                EXPECT_EQ(Val(g + QStringLiteral("/vICMS")), vICMS.toFixed(2));
            }
            EXPECT_EQ(Val(QStringLiteral("total/ICMSTot/vICMS")), vICMS.toFixed(2));
            Validar();
        }
    }
    Empresa.CRT = crt;
}

TEST_F(RaizXMLTest, EveryIcmsGroupTotalsAsTheAuthoritySumsTheItems)
{
    QString erro;
    const auto cert = TCertificadoNFe::DeArquivo(PkiTeste::Arquivo(QStringLiteral("a1.pfx")), PkiTeste::Senha(), erro);
    ASSERT_TRUE(cert) << erro.toStdString();
    // An item as the movement writer and the note screens leave it: the product's rate, value and
    // substitution whatever its code, the poverty funds typed in; discount, freight, insurance,
    // other costs, IPI, PIS and COFINS.
    const QString comum = QStringLiteral(
        "qtde = 2, valUn = 50, subTotal = 100, valDesconto = 3, valFrete = 4.5, valSeguro = 1.25, "
        "valOutrasDespesas = 2, pICMS = 18, vICMS = 18, pAgrICMSST = 30, pICMSST = 18, vICMSST = 5.40, pFCP = 2, "
        "vFCP = 2, pFCPST = 2, vFCPST = 2.60, pFCPSTRet = 2, vFCPSTRet = 1.10, cstIPI = '50', bcIPI = 100, "
        "pIPI = 5, vIPI = 5, cstPIS = '01', bcPIS = 100, pPIS = 1.65, vPIS = 1.65, cstCOFINS = '01', "
        "bcCOFINS = 100, pCOFINS = 7.6, vCOFINS = 7.60");
    const QString st = QStringLiteral(", bcICMSST = 130, bcFCPST = 130");
    struct Case
    {
        const char *cst;
        const char *item; // SET after the common one; {ST} the substitution's bases
        const char *grupo;
        const char *icms; // the note's vBC vICMS vBCST vST vFCP vFCPST vFCPSTRet
        const char *vNF;
    };
    const char *const nada = "0.00 0.00 0.00 0.00 0.00 0.00 0.00";
    const char *const soST = "0.00 0.00 130.00 5.40 0.00 2.60 0.00";
    const char *const retido = "0.00 0.00 0.00 0.00 0.00 0.00 1.10";
    const Case cases[] = {
        {"000", "bcICMS = 100, bcFCP = 100", "ICMS00", "100.00 18.00 0.00 0.00 2.00 0.00 0.00", "109.75"},
        {"010", "bcICMS = 100, bcFCP = 100{ST}", "ICMS10", "100.00 18.00 130.00 5.40 2.00 2.60 0.00", "117.75"},
        {"020", "pRedICMS = 10, bcICMS = 90, vICMS = 16.20, bcFCP = 90, vFCP = 1.80", "ICMS20",
         "90.00 16.20 0.00 0.00 1.80 0.00 0.00", "109.75"},
        {"030", "bcICMS = 100{ST}", "ICMS30", soST, "117.75"},
        {"040", "bcICMS = 100", "ICMS40", nada, "109.75"},
        {"041", "", "ICMS40", nada, "109.75"},
        {"050", "", "ICMS40", nada, "109.75"},
        {"051", "pRedICMS = 20, bcICMS = 80, vICMS = 14.40, bcFCP = 80, vFCP = 1.60", "ICMS51",
         "80.00 14.40 0.00 0.00 1.60 0.00 0.00", "109.75"},
        {"060", "bcFCPSTRet = 55", "ICMS60", retido, "109.75"},
        {"070", "pRedICMS = 10, bcICMS = 90, vICMS = 16.20, bcFCP = 90, vFCP = 1.80{ST}", "ICMS70",
         "90.00 16.20 130.00 5.40 1.80 2.60 0.00", "117.75"},
        {"090", "bcICMS = 100, bcFCP = 100{ST}", "ICMS90", "100.00 18.00 130.00 5.40 2.00 2.60 0.00", "117.75"},
        {"101", "pICMS = 1.25, vICMS = 1.25", "ICMSSN101", nada, "109.75"},
        {"102", "", "ICMSSN102", nada, "109.75"},
        {"103", "", "ICMSSN102", nada, "109.75"},
        {"201", "pICMS = 1.25, vICMS = 1.25{ST}", "ICMSSN201", soST, "117.75"},
        {"202", "{ST}", "ICMSSN202", soST, "117.75"},
        {"500", "bcFCPSTRet = 55", "ICMSSN500", retido, "109.75"},
        {"900", "bcICMS = 100, pICMS = 1.25, vICMS = 1.25{ST}", "ICMSSN900", "100.00 1.25 130.00 5.40 0.00 2.60 0.00",
         "117.75"},
    };
    qint64 id = 1000;
    // Each CST under CRT 3 and CRT 2 (Simples Nacional over its sub-limit, which the authority
    // holds to the normal regime's CST: rejection 591), each CSOSN under CRT 1 and CRT 4 (MEI).
    std::vector<std::pair<const Case *, int>> rodadas;
    for (const bool segundo : {false, true}) {
        for (const Case &c : cases) {
            const bool porCST = QByteArray(c.cst).toInt() < 100;
            rodadas.emplace_back(&c, porCST ? (segundo ? 2 : 3) : (segundo ? 4 : 1));
        }
    }
    for (const auto &[caso, crt] : rodadas) {
        const Case &c = *caso;
        SCOPED_TRACE(std::string(c.cst) + " CRT " + std::to_string(crt));
        ++id;
        Empresa.CRT = crt;
        Movimento(id, "NFe");
        QString item = comum + QStringLiteral(", cstICMS = '%1'").arg(QLatin1String(c.cst));
        const QString extra = QString::fromLatin1(c.item).replace(QLatin1String("{ST}"), st);
        if (!extra.isEmpty()) {
            item += (extra.startsWith(QLatin1Char(',')) ? QString() : QStringLiteral(", ")) + extra;
        }
        Item(id, 1, item);
        // Two receivables that do not add up to the note: they are spread over its total.
        Conta(id * 10, id, "BO", "50.00", false);
        Conta(id * 10 + 1, id, "BO", "50.00", false);
        ASSERT_EQ(Construir(id), QString());
        const TNotaNFe &nota = componente->NotasFiscais.first();
        EXPECT_NE(Inf().Filho(QStringLiteral("det/imposto/ICMS/") + QLatin1String(c.grupo)), nullptr);
        EXPECT_EQ(Val("emit/CRT"), QString::number(crt));

        // Every total is the sum of what the items' own groups carry.
        for (const auto &[total, caminho] : TotaisEspelhados()) {
            if (QLatin1String(total) != QLatin1String("vTotTrib")) {
                EXPECT_FALSE(Val(QStringLiteral("total/ICMSTot/") + QLatin1String(total)).isEmpty()) << total;
            }
            EXPECT_EQ(V(Val(QStringLiteral("total/ICMSTot/") + QLatin1String(total))),
                      SomaDet(nota, QLatin1String(caminho)))
                << total;
        }
        QStringList icms;
        for (const char *campo : {"vBC", "vICMS", "vBCST", "vST", "vFCP", "vFCPST", "vFCPSTRet"}) {
            icms << Val(QStringLiteral("total/ICMSTot/") + QLatin1String(campo));
        }
        EXPECT_EQ(icms.join(QLatin1Char(' ')), QLatin1String(c.icms));

        // vNF by the layout's formula over the items, and the payments spread over it.
        const auto soma = [&nota](const char *caminho) { return SomaDet(nota, QLatin1String(caminho)); };
        const Currency vNF = soma("prod/vProd") - soma("prod/vDesc") - soma("imposto/ICMS/*/vICMSDeson") +
                             soma("imposto/ICMS/*/vICMSST") + soma("imposto/ICMS/*/vFCPST") + soma("prod/vFrete") +
                             soma("prod/vSeg") + soma("prod/vOutro") + soma("imposto/II/vII") +
                             soma("imposto/IPI/IPITrib/vIPI") + soma("impostoDevol/IPI/vIPIDevol");
        EXPECT_EQ(V(Val("total/ICMSTot/vNF")), vNF);
        EXPECT_EQ(Val("total/ICMSTot/vNF"), QLatin1String(c.vNF));
        Currency pago, duplicatas;
        for (const TNoXML *d : Inf().Filho(QStringLiteral("pag"))->Filhos(QStringLiteral("detPag"))) {
            pago += V(d->Valor(QStringLiteral("vPag")));
        }
        for (const TNoXML *d : Inf().Filho(QStringLiteral("cobr"))->Filhos(QStringLiteral("dup"))) {
            duplicatas += V(d->Valor(QStringLiteral("vDup")));
        }
        EXPECT_EQ(pago, vNF);
        EXPECT_EQ(duplicatas, vNF);
        EXPECT_EQ(V(Val("cobr/fat/vLiq")), vNF);
        Validar();

        // Signed, the note keeps its schema and its signature checks.
        const std::optional<QByteArray> assinado =
            AssinarXMLNFe(nota.GravarNFe(true), QStringLiteral("infNFe"), *cert, erro);
        ASSERT_TRUE(assinado) << erro.toStdString();
        EXPECT_TRUE(VerificarAssinaturaNFe(*assinado, QStringLiteral("infNFe")).Valida);
        QStringList erros;
        EXPECT_TRUE(
            TValidadorSchemaNFe::Validar(*assinado, NotaTeste::PastaSchemas(), QStringLiteral("nfe_v4.00.xsd"), erros))
            << erros.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(RaizXMLTest, PixAndTheOtherPaymentMeansOfTheTable)
{
    struct Case
    {
        const char *caso;
        const char *especie;
        const char *tipoPg;
        const char *conta; // SET of the account
        const char *pagamento;
        const char *tpIntegra; // "" without a card group
    };
    const QString pix = QStringLiteral("TipoIntegracao = %1, CNPJRedeAdquirente = '01027058000191', "
                                       "NumeroAutorizacaoRede = 'E0102705820260310AB1'");
    const Case cases[] = {
        {"PIX through the automation on an NFC-e", "NFCe", "PX", "1", "0 17 100.00", "1"},
        {"PIX through a stand-alone terminal on an NF-e", "NFe", "PX", "2", "0 17 100.00", "2"},
        {"PIX without its integration recorded", "NFe", "PX", "0", "0 17 100.00", "2"},
        {"bank deposit", "NFe", "DP", "", "0 16 100.00", ""},
        {"bank transfer", "NFCe", "TR", "", "0 18 100.00", ""},
        {"loyalty programme", "NFe", "FI", "", "0 19 100.00", ""},
        {"static PIX", "NFCe", "PE", "", "0 20 100.00", ""},
        {"store credit", "NFe", "CL", "", "0 21 100.00", ""},
        {"electronic payment not informed", "NFe", "NI", "", "0 22 100.00", ""},
    };
    qint64 id = 1100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        ++id;
        Movimento(id, c.especie);
        Item(id, 1);
        Conta(id * 10, id, c.tipoPg, "100.00", true, *c.conta ? pix.arg(QLatin1String(c.conta)) : QString());
        const bool nfce = QLatin1String(c.especie) == QLatin1String("NFCe");
        ASSERT_EQ(Construir(id, nfce ? 65 : 55), QString());
        EXPECT_EQ(Pagamentos(), QStringList{QLatin1String(c.pagamento)});
        const TNoXML *card = Inf().Filho(QStringLiteral("pag/detPag/card"));
        EXPECT_EQ(card != nullptr, *c.tpIntegra != 0);
        if (card) {
            EXPECT_EQ(card->Valor(QStringLiteral("tpIntegra")), QLatin1String(c.tpIntegra));
            EXPECT_EQ(card->Valor(QStringLiteral("CNPJ")), "01027058000191");
            EXPECT_EQ(card->Valor(QStringLiteral("cAut")), "E0102705820260310AB1");
            // A PIX names no card brand.
            EXPECT_EQ(card->Valor(QStringLiteral("tBand")), "");
        }
        Validar();
    }
    // An integration kind the layout does not know is refused naming the account.
    Movimento(1150, "NFe");
    Item(1150, 1);
    Conta(1151, 1150, "PX", "100.00", true, pix.arg(QLatin1String("5")));
    EXPECT_EQ(Construir(1150),
              QStringLiteral("TRaizXML.Salvar\rConta 1151: informe o tipo de integração do PIX (1 ou 2)."));
}

// A payment of the means "99 - Outros" names it in xPag with the payment type's description
// (NT 2020.006, field YA02a: the authority refuses 99 without it, rejection 441), between tPag
// and vPag as the schema orders them; a type whose description is too short for xPag is refused
// naming the account and its type.
TEST_F(RaizXMLTest, OutrosCarriesThePaymentTypesDescription)
{
    Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('OU', '  CARNE   DIGITAL ', 99), "
                        "('O1', 'X', 99)"));
    qint64 id = 1160;
    for (const char *especie : {"NFe", "NFCe"}) {
        SCOPED_TRACE(especie);
        ++id;
        Movimento(id, especie);
        Item(id, 1);
        Conta(id * 10, id, "OU", "100.00", true);
        const bool nfce = QLatin1String(especie) == QLatin1String("NFCe");
        ASSERT_EQ(Construir(id, nfce ? 65 : 55), QString());
        EXPECT_EQ(Pagamentos(), QStringList{QStringLiteral("0 99 100.00")});
        EXPECT_EQ(Val("pag/detPag/xPag"), QStringLiteral("CARNE DIGITAL"));
        const QByteArray xml = componente->NotasFiscais.first().GravarNFe(true);
        EXPECT_LT(xml.indexOf("<tPag>99</tPag>"), xml.indexOf("<xPag>CARNE DIGITAL</xPag>"));
        EXPECT_LT(xml.indexOf("<xPag>"), xml.indexOf("<vPag>100.00</vPag>"));
        Validar();
        ValidarSchema();
    }
    Movimento(1170, "NFe");
    Item(1170, 1);
    Conta(1171, 1170, "O1", "100.00", true);
    EXPECT_EQ(Construir(1170), QStringLiteral("TRaizXML.Salvar\rConta 1171: a forma de pagamento O1 é \"99 - Outros\" "
                                              "e leva a sua descrição na nota; informe de 2 a 60 caracteres na "
                                              "descrição da forma de pagamento."));
}

TEST_F(RaizXMLTest, IcmsGroupsByCode)
{
    struct Case
    {
        const char *item; // SET of the item; {P} the own ICMS, {ST} the substitution
        const char *grupo;
        const char *campo; // a field of the group and its value
        const char *valor;
    };
    const QString st = QStringLiteral(", bcICMSST = 130, pICMSST = 18, vICMSST = 5.40, pAgrICMSST = 30");
    const QString proprio = QStringLiteral(", bcICMS = 100, pICMS = 18, vICMS = 18");
    const Case cases[] = {
        {"cstICMS = '000', bcICMS = 100, pICMS = 18, vICMS = 18, pFCP = 2, vFCP = 2", "ICMS00", "pFCP", "2.0000"},
        {"cstICMS = '010'{P}{ST}", "ICMS10", "pMVAST", "30.0000"},
        {"cstICMS = '020', pRedICMS = 10, bcICMS = 90, pICMS = 18, vICMS = 16.20", "ICMS20", "pRedBC", "10.0000"},
        {"cstICMS = '030'{ST}", "ICMS30", "vICMSST", "5.40"},
        {"cstICMS = '040'", "ICMS40", "CST", "40"},
        {"cstICMS = '041'", "ICMS40", "CST", "41"},
        {"cstICMS = '050'", "ICMS40", "CST", "50"},
        {"cstICMS = '051', pRedICMS = 20, bcICMS = 80, pICMS = 18, vICMS = 14.40", "ICMS51", "vICMS", "14.40"},
        {"cstICMS = '060', pICMSST = 18", "ICMS60", "pST", "18.0000"},
        {"cstICMS = '070', pRedICMS = 10{P}{ST}", "ICMS70", "vBCST", "130.00"},
        {"cstICMS = '090'{P}{ST}", "ICMS90", "vICMSST", "5.40"},
        {"cstICMS = '102'", "ICMSSN102", "CSOSN", "102"},
        {"cstICMS = '103'", "ICMSSN102", "CSOSN", "103"},
        {"cstICMS = '300'", "ICMSSN102", "CSOSN", "300"},
        {"cstICMS = '400'", "ICMSSN102", "CSOSN", "400"},
        {"cstICMS = '201', pICMS = 1.25, vICMS = 1.25{ST}", "ICMSSN201", "vCredICMSSN", "1.25"},
        {"cstICMS = '202'{ST}", "ICMSSN202", "vICMSST", "5.40"},
        {"cstICMS = '203'{ST}", "ICMSSN202", "CSOSN", "203"},
        {"cstICMS = '500', pICMSST = 18, pFCPSTRet = 2", "ICMSSN500", "pST", "20.0000"},
        {"cstICMS = '900', pICMS = 1.25, vICMS = 1.25, bcICMS = 100{ST}", "ICMSSN900", "pCredSN", "1.2500"},
    };
    qint64 id = 800;
    for (const Case &c : cases) {
        const QString item = QString::fromLatin1(c.item).replace(QLatin1String("{P}"), proprio).replace(QLatin1String("{ST}"), st);
        SCOPED_TRACE(item.toStdString());
        ++id;
        // A CST is of the normal regime, a CSOSN of the Simples Nacional: the authority refuses
        // either from the other (rejections 590 and 591).
        Empresa.CRT = item.startsWith(QLatin1String("cstICMS = '0")) ? 3 : 1;
        Movimento(id, "NFe");
        Item(id, 1, item);
        ASSERT_EQ(Construir(id), QString());
        const TNoXML *icms = Inf().Filho(QStringLiteral("det/imposto/ICMS"));
        ASSERT_NE(icms, nullptr);
        ASSERT_EQ(icms->TodosFilhos().size(), 1u);
        EXPECT_EQ(Val(QStringLiteral("det/imposto/ICMS/%1/%2").arg(QLatin1String(c.grupo), QLatin1String(c.campo))),
                  QLatin1String(c.valor));
        ValidarSchema();
    }
}

TEST_F(RaizXMLTest, RecipientRegistrationFinalConsumerAndDestination)
{
    struct Case
    {
        const char *caso;
        const char *especie;
        const char *movimento; // SET of the movement
        const char *indIEDest; // "" when there is no recipient group field
        const char *indFinal;
        const char *idDest;
        bool endereco;
    };
    Exec(QStringLiteral("INSERT INTO paises (codPais, pais) VALUES ('2496', 'ESTADOS UNIDOS')"));
    const Case cases[] = {
        {"ISENTO in RJ", "NFe",
         "cpfCnpj = '01.027.058/0001-91', rgIe = 'ISENTO', uf = 'RJ', codcidade = '3304557', cidade = 'Rio de Janeiro'",
         "2", "0", "2", true},
        {"ISENTO in SP", "NFe", "cpfCnpj = '01.027.058/0001-91', rgIe = 'ISENTO'", "9", "0", "1", true},
        {"CNPJ with ST in SP", "NFe", "cpfCnpj = '01.027.058/0001-91', valICMSST = 5", "2", "1", "1", true},
        {"CNPJ with IE", "NFe", "cpfCnpj = '01.027.058/0001-91', rgIe = '110.042.490.114'", "1", "0", "1", true},
        {"CPF with a valid IE", "NFe", "rgIe = '110.042.490.114'", "1", "0", "1", true},
        {"CPF with an invalid IE", "NFe", "rgIe = '110.042.490.115'", "1", "1", "1", true},
        {"city of the issuer's state, other uf", "NFe", "uf = 'RJ'", "9", "1", "1", true},
        {"abroad, uf in lower case", "NFe",
         "cpfCnpj = '01.027.058/0001-91', uf = 'ex', codcidade = '9999999', cidade = 'EXTERIOR', codPais = '2496', "
         "cep = NULL",
         "2", "1", "3", true},
        {"NFC-e, city of 7 characters", "NFCe", "", "9", "1", "1", true},
        {"NFC-e without a city", "NFCe", "codcidade = NULL", "9", "1", "1", false},
    };
    qint64 id = 850;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        ++id;
        Movimento(id, c.especie, QLatin1String(c.movimento));
        Item(id, 1);
        const bool nfce = QLatin1String(c.especie) == QLatin1String("NFCe");
        ASSERT_EQ(Construir(id, nfce ? 65 : 55), QString());
        EXPECT_EQ(Val("dest/indIEDest"), QLatin1String(c.indIEDest));
        EXPECT_EQ(Val("ide/indFinal"), QLatin1String(c.indFinal));
        EXPECT_EQ(Val("ide/idDest"), QLatin1String(c.idDest));
        EXPECT_EQ(Inf().Filho(QStringLiteral("dest/enderDest")) != nullptr, c.endereco);
        if (QLatin1String(c.indIEDest) == QLatin1String("1")) {
            EXPECT_EQ(Val("dest/IE").left(3), "110");
        } else {
            EXPECT_EQ(Val("dest/IE"), "");
        }
        if (QLatin1String(c.idDest) == QLatin1String("3")) {
            EXPECT_EQ(Val("dest/enderDest/UF"), "EX");
            EXPECT_EQ(Val("dest/enderDest/xPais"), "ESTADOS UNIDOS");
        }
        if (nfce && c.endereco) {
            EXPECT_EQ(Val("dest/enderDest/cPais"), "1058");
        }
        ValidarSchema();
    }
}

TEST_F(RaizXMLTest, PaymentsByKindAndExport)
{
    struct Case
    {
        const char *caso;
        const char *movimento; // SET of the movement
        const char *tipoPg;
        const char *conta;     // SET of the account
        QStringList pagamentos;
        bool cartao;
        bool exporta;
    };
    const Case cases[] = {
        {"entry note pays its payables", "modoMov = 'E'", "BO", "tipo = 'D'", {"1 15 100.00"}, false, false},
        {"entry note ignores receivables", "modoMov = 'E'", "BO", "", {" 01 100.00"}, false, false},
        {"exit note ignores payables", "", "BO", "tipo = 'D'", {" 01 100.00"}, false, false},
        {"payment type without code is cash", "", "SP", "", {"1 01 100.00"}, false, false},
        {"cheque without card group", "", "CH", "NumeroAutorizacaoRede = 'X', CodigoBandeira = 2", {"1 02 100.00"},
         false, false},
        {"credit card", "", "CC", "TipoIntegracao = 2, CodigoBandeira = 6", {"1 03 100.00"}, true, false},
        {"exit country without place", "UFSaidaPais = 'SP'", "DI", "", {"1 01 100.00"}, false, false},
        {"export", "UFSaidaPais = 'SP', xLocExporta = 'PORTO DE SANTOS', xLocDespacho = 'SANTOS'", "DI", "",
         {"1 01 100.00"}, false, true},
    };
    // Every account has a payment type; one registered without its code takes the column's 1 (cash).
    Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao) VALUES ('SP', 'SEM CODIGO')"));
    qint64 id = 900;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        ++id;
        Movimento(id, "NFe", QLatin1String(c.movimento));
        Item(id, 1, QLatin1String(c.movimento).contains(QLatin1String("modoMov")) ? QStringLiteral("codCfop = '1102'")
                                                                                   : QString());
        Conta(id * 10, id, c.tipoPg, "100.00", false, QLatin1String(c.conta));
        ASSERT_EQ(Construir(id), QString());
        EXPECT_EQ(Pagamentos(), c.pagamentos);
        EXPECT_EQ(Inf().Filho(QStringLiteral("pag/detPag/card")) != nullptr, c.cartao);
        if (c.cartao) {
            EXPECT_EQ(Val("pag/detPag/card/tpIntegra"), "2");
            EXPECT_EQ(Val("pag/detPag/card/tBand"), "06");
        }
        EXPECT_EQ(Inf().Filho(QStringLiteral("exporta")) != nullptr, c.exporta);
        if (c.exporta) {
            EXPECT_EQ(Val("exporta/xLocExporta"), "PORTO DE SANTOS");
            EXPECT_EQ(Val("exporta/xLocDespacho"), "SANTOS");
        }
        ValidarSchema();
    }
}

TEST_F(RaizXMLTest, OwnHolderConfiguredFromTheSettings)
{
    SetConfig(QStringLiteral("NFe"), QStringLiteral("pastaSchemas"), NotaTeste::PastaSchemas(), false, *conexao);
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("tpEmissao"), QStringLiteral("9"), false, *conexao);
    SetConfig(QStringLiteral("NFe"), QStringLiteral("VersaoNFe"), QStringLiteral("1"), false, *conexao);
    Empresa.UF = QStringLiteral("SP");
    Empresa.Ambiente = 2;
    Movimento(950, "NFCe");
    Item(950, 1);
    Movimento(951, "NFe");
    Item(951, 1);
    {
        TRaizXML raiz(*conexao);
        ASSERT_NE(raiz.Componente(), nullptr);
        const TConfiguracaoNFe &cfg = raiz.Componente()->Configuracoes;
        EXPECT_EQ(cfg.PastaSchemas, NotaTeste::PastaSchemas());
        EXPECT_EQ(cfg.tpEmis, 9);
        EXPECT_EQ(cfg.Versao, "4.00");
        EXPECT_EQ(cfg.UF, "SP");
        EXPECT_EQ(cfg.Ambiente, 2);
        EXPECT_FALSE(cfg.SalvarArquivos);
        raiz.SetPastaTemporaria(pasta->path());
        // Both models are checked by the note's own model.
        for (qint64 id : {950, 951}) {
            SCOPED_TRACE(id);
            raiz.SetMovimentacao(id);
            ASSERT_NO_THROW(raiz.Salvar());
            EXPECT_TRUE(QFileInfo::exists(raiz.FileName()));
            const TReturnString r = raiz.Validar();
            EXPECT_FALSE(r.HasError) << r.Value.toStdString();
        }
        // A note that breaks a rule (here its model against the holder's) is reported with its errors.
        raiz.Componente()->Configuracoes.Modelo = 65;
        const TReturnString r = raiz.Validar();
        EXPECT_TRUE(r.HasError);
        EXPECT_FALSE(r.Value.isEmpty());
    }
    SetConfig(QStringLiteral("NFe"), QStringLiteral("VersaoNFe"), QStringLiteral("0"), false, *conexao);
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("tpEmissao"), QStringLiteral("x"), false, *conexao);
    TRaizXML antiga(*conexao);
    EXPECT_EQ(antiga.Componente()->Configuracoes.Versao, "3.10");
    EXPECT_EQ(antiga.Componente()->Configuracoes.tpEmis, 1);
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

} // namespace Teste_URaizXML
