// Block C on the test server: the C100 line of every kind of NF-e and NFC-e, the validation
// errors, the items with their tanks, the C190 groups with their FCP, the totals handed to
// block E, and a seeded month compared line for line with a reference that reads every
// document on its own.

#include "EFDTeste.h"
#include "core/Currency.h"
#include "core/TextHelpers.h"
#include "taxfiles/UBlocoC.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <tuple>

namespace Teste_UBlocoC {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::Chave;
using EFDTeste::TItemNF;
using EFDTeste::TMov;

QString Erro(const QString &reg, qint64 id, const QString &texto)
{
    return PadLeft(reg, QStringLiteral(" "), 4) + QStringLiteral(": ") +
           PadLeft(QString::number(id), QStringLiteral(" "), 12) + QStringLiteral(" - ") + texto;
}

QStringList Registros(const QStringList &linhas, const QString &reg)
{
    QStringList r;
    for (const QString &l : linhas) {
        if (l.startsWith(QLatin1Char('|') + reg + QLatin1Char('|'))) {
            r << l;
        }
    }
    return r;
}

class BlocoC : public EFDTeste::Fixture
{
protected:
    void SetUp() override
    {
        EFDTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Grupo(1, QStringLiteral("00"));
        Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"), 1);
        Produto(11, QStringLiteral("Petisco"), QStringLiteral("UN"), 1);
        ExecBind(QStringLiteral("UPDATE produtos SET cstICMS = '000', cstPIS = '50', cstCOFINS = '50'"), {});
        Pessoa(1, QStringLiteral("12345678000195"));
        ExecBind(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (3, 'Compra', 'E')"), {});
        for (const char *c : {"1102", "5102", "1403", "5405", "6102", "2102"}) {
            Cfop(QLatin1String(c), 0);
        }
    }
    // A document of 15/01/2024 with number 100 + id, a valid key of its model and amounts.
    TMov Doc(qint64 id, const QString &tpNota, const QString &modoMov, const QString &stMov, const QString &docProprio)
    {
        TMov m{.id = id,
               .tpNota = tpNota,
               .modoMov = modoMov,
               .stMov = stMov,
               .docProprio = docProprio,
               .idPessoa = 1,
               .cpfCnpj = QStringLiteral("12345678000195"),
               .nomePessoa = QStringLiteral("Cliente"),
               .idNatOp = 3,
               .serie = QStringLiteral("1"),
               .numNF = 100 + id,
               .chaveNFe =
                   Chave(tpNota == QLatin1String("NFCe") ? QStringLiteral("65") : QStringLiteral("55"), int(100 + id)),
               .totalLiquido = QStringLiteral("110"),
               .totalBruto = QStringLiteral("115"),
               .valDesconto = QStringLiteral("5"),
               .modFrete = QStringLiteral("1"),
               .valIPI = QStringLiteral("2"),
               .valPIS = QStringLiteral("1.10"),
               .valCOFINS = QStringLiteral("3.30")};
        return m;
    }
    std::unique_ptr<UBlocoC::TBlocoC> Novo()
    {
        auto b = std::make_unique<UBlocoC::TBlocoC>(conexao.get());
        b->DataInicio = QDate(2024, 1, 1);
        b->DataFim = QDate(2024, 1, 31);
        // These fixtures hold printer coupons among the NF-e but no printer tables.
        b->GravarDadosECF = false;
        return b;
    }
};

TEST_F(BlocoC, C100PorTipoDeDocumento)
{
    struct Case
    {
        const char *nome;
        const char *tpNota, *modoMov, *stMov, *docProprio;
        bool icms, st, conta;
        const char *frete;
        const char *esperado; // K stands for the key
        int lst;
        const char *motivo = ""; // the cancel reason the movement keeps
    };
    const Case cases[] = {
        {"saída própria com ICMS e ST", "NFe", "S", "E", "S", true, true, false, "0",
         "|C100|1|0|1|55|00|001|101|K|15012024|15012024|110,00|0|5,00|0,00|115,00|1|0,00|0,00|0,00|100,00|18,00|50,00|"
         "9,00|2,00|1,10|3,30|0,00|0,00|",
         1},
        {"com contas a receber e frete", "NFe", "S", "E", "S", true, true, true, "7.5",
         "|C100|1|0|1|55|00|001|101|K|15012024|15012024|110,00|1|5,00|0,00|115,00|1|7,50|0,00|0,00|100,00|18,00|50,00|"
         "9,00|2,00|1,10|3,30|0,00|0,00|",
         1},
        {"saída com ICMS sem ST", "NFe", "S", "E", "S", true, false, false, "0",
         "|C100|1|0|1|55|00|001|101|K|15012024|15012024|110,00|0|5,00|0,00|115,00|1|0,00|0,00|0,00|100,00|18,00|||2,00|"
         "1,10|3,30|0,00|0,00|",
         1},
        // ST without own ICMS (CSOSN 201 to 203, CST x30): C100 still carries the ST its C190 does.
        {"saída sem base de ICMS: só o ST", "NFe", "S", "E", "S", false, true, false, "0",
         "|C100|1|0|1|55|00|001|101|K|15012024|15012024|110,00|0|5,00|0,00|115,00|1|0,00|0,00|0,00|||50,00|9,00|2,00|"
         "1,10|3,30|0,00|0,00|",
         1},
        {"saída cancelada", "NFe", "S", "C", "S", true, true, true, "0",
         "|C100|1|0||55|02|001|101|K|||||||||||||||||||||", 0},
        {"saída rasurada", "NFe", "S", "R", "S", true, true, false, "0",
         "|C100|1|0||55|02|001|101|K|||||||||||||||||||||", 0},
        {"NFC-e denegada: situação 04, número e chave", "NFCe", "S", "C", "S", true, false, false, "0",
         "|C100|1|0||65|04|001|101|K|||||||||||||||||||||", 0, "USO DENEGADO 302 Uso Denegado"},
        {"NFC-e cancelada por outro motivo", "NFCe", "S", "C", "S", true, false, false, "0",
         "|C100|1|0||65|02|001|101|K|||||||||||||||||||||", 0, "ERRO DE DIGITACAO NO VALOR"},
        {"NFC-e", "NFCe", "S", "E", "S", true, true, false, "0",
         "|C100|1|0||65|00|001|101|K|15012024|15012024|110,00|0|5,00|0,00|115,00|9|0,00|0,00|0,00|100,00|18,00||||||||",
         1},
        {"entrada de terceiro sem ICMS", "NFe", "E", "E", "N", false, false, false, "0",
         "|C100|0|1|1|55|00|001|101|K|15012024|15012024|110,00|0|5,00|0,00|115,00|1|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
         "2,00|1,10|3,30|0,00|0,00|",
         1},
        {"entrada de terceiro cancelada", "NFe", "E", "C", "N", true, false, false, "0",
         "|C100|0|1||55|02|001|101|K|||||||||||||||||||||", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        for (const char *t : {"movimentacao", "itens", "contas"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        TMov m = Doc(1, QLatin1String(c.tpNota), QLatin1String(c.modoMov), QLatin1String(c.stMov),
                     QLatin1String(c.docProprio));
        m.valFrete = QLatin1String(c.frete);
        Mov(m);
        ExecBind(QStringLiteral("UPDATE movimentacao SET motivoCancelamento = ? WHERE idMovimentacao = 1"),
                 {QString::fromUtf8(c.motivo)});
        const bool entrada = QLatin1String(c.modoMov) == QLatin1String("E");
        TItemNF i{.idMov = 1, .idProduto = 10, .codCfop = entrada ? "1102" : "5102", .subTotal = "100"};
        // The note's IPI is its items' (C100 VL_IPI is the sum of its C190s).
        i.vIPI = QStringLiteral("2");
        // A supplier's item comes with its codes: an entry reads them, not the product's exit ones.
        if (entrada) {
            i.cstICMS = QStringLiteral("000");
        }
        if (c.icms) {
            i.bcICMS = "100", i.pICMS = "18", i.vICMS = "18";
        }
        if (c.st) {
            i.bcICMSST = "50", i.pICMSST = "18", i.vICMSST = "9";
        }
        ItemNF(i);
        if (c.conta) {
            Conta(1, 1);
        }
        auto b = Novo();
        const QStringList linhas = b->GetStrings();
        const QStringList c100 = Registros(linhas, QStringLiteral("C100"));
        ASSERT_EQ(c100.size(), 1);
        EXPECT_EQ(c100.first(), QString::fromUtf8(c.esperado).replace(QStringLiteral("K"), m.chaveNFe));
        EXPECT_EQ(b->GetErros(), QStringList());
        EXPECT_EQ(b->LstC190.Count(), c.lst);
        EXPECT_EQ(Registros(linhas, QStringLiteral("C190")).size(), c.lst);
        // Items only under an effective third-party NF-e: COD_SIT 02 to 05 take no child register.
        EXPECT_EQ(Registros(linhas, QStringLiteral("C170")).size(),
                  QLatin1String(c.docProprio) == QLatin1String("N") && c.lst ? 1 : 0);
        EXPECT_EQ(linhas.first(), QStringLiteral("|C001|0|"));
        EXPECT_EQ(linhas.last(), QStringLiteral("|C990|%1|").arg(linhas.size()));
    }
}

// IND_FRT is the note's modFrete, whether freight is charged or not (layout 012 on: the NF-e
// 4.00 codes 0 to 4 and 9); an NFC-e has no transport, a mode outside the table is none.
TEST_F(BlocoC, IndicadorDeFreteSegueAModalidade)
{
    struct Case
    {
        const char *tpNota, *modFrete, *frete, *esperado;
    };
    const Case cases[] = {
        {"NFe", "0", "0", "0"},  {"NFe", "0", "7.5", "0"}, {"NFe", "1", "0", "1"}, {"NFe", "2", "0", "2"},
        {"NFe", "3", "0", "3"},  {"NFe", "4", "3", "4"},   {"NFe", "9", "0", "9"}, {"NFe", "7", "0", "9"},
        {"NFCe", "0", "0", "9"}, {"NFCe", "1", "0", "9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tpNota) + " modFrete " + c.modFrete + " frete " + c.frete);
        for (const char *t : {"movimentacao", "itens"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        TMov m = Doc(1, QLatin1String(c.tpNota), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S"));
        m.modFrete = QLatin1String(c.modFrete);
        m.valFrete = QLatin1String(c.frete);
        Mov(m);
        ItemNF({.idMov = 1, .idProduto = 10, .codCfop = "5102", .subTotal = "100"});
        auto b = Novo();
        const QStringList f = Registros(b->GetStrings(), QStringLiteral("C100")).value(0).split(QLatin1Char('|'));
        EXPECT_EQ(f.value(17), QLatin1String(c.esperado));
        EXPECT_EQ(f.value(18), Currency::fromSql(QLatin1String(c.frete)).toBrazilian(2, false));
    }
}

// VL_DOC is the note's vNF: a note saved with "Somar ICMS ST ao Total" on "NÃO" keeps its ST (and
// FCP-ST) out of its stored total, but its NF-e carries them (NF 3341: 202,00 of goods and 10,80
// of ST is an NF-e of 212,80); the same note saved with "SIM" declares the same.
TEST_F(BlocoC, TotalDaNotaComOStForaDoTotalGravado)
{
    struct Case
    {
        const char *soma, *totalLiquido, *fcpSt, *esperado;
    };
    const Case cases[] = {
        {"N", "202", "0", "212,80"},
        {"S", "212.80", "0", "212,80"},
        {"N", "202", "1.20", "214,00"},
        {"S", "214", "1.20", "214,00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.soma) + " FCP-ST " + c.fcpSt);
        for (const char *t : {"movimentacao", "itens"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        TMov m = Doc(1, QStringLiteral("NFe"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S"));
        m.numNF = 3341;
        m.chaveNFe = Chave(QStringLiteral("55"), 3341);
        m.totalBruto = QStringLiteral("202");
        m.valDesconto = QStringLiteral("0");
        m.valIPI = QStringLiteral("0");
        m.totalLiquido = QLatin1String(c.totalLiquido);
        m.valICMSST = QStringLiteral("10.80");
        m.valFCPST = QLatin1String(c.fcpSt);
        m.somaICMSST = QLatin1String(c.soma);
        Mov(m);
        ItemNF(EFDTeste::ItemNota3341(1, 10));
        ExecBind(QStringLiteral("UPDATE itens SET vFCPST = ? WHERE idMovimentacao = 1"), {QLatin1String(c.fcpSt)});
        Cfop(QStringLiteral("5403"), 0);
        auto b = Novo();
        b->OrigemCSTs = UBaseEFD::TOrigemCSTs::cstMovimentacao;
        const QStringList linhas = b->GetStrings();
        const QStringList f = Registros(linhas, QStringLiteral("C100")).value(0).split(QLatin1Char('|'));
        EXPECT_EQ(f.value(12), QLatin1String(c.esperado));
        // The document's total is its C190's VL_OPR.
        EXPECT_EQ(Registros(linhas, QStringLiteral("C190")).value(0).split(QLatin1Char('|')).value(5),
                  QLatin1String(c.esperado));
        Exec(QStringLiteral("DELETE FROM cfops WHERE codCfop = '5403'"));
    }
}

// A company of the Simples Nacional books its entries with its own CSOSN, never the supplier's
// CST, whatever the source of the codes: the CSOSN the entry was booked with (from the movement),
// the product's entry CSOSN, 500 for goods whose ST the supplier charged, else the product's
// CSOSN; its exits keep their CSOSN. A product with no CSOSN anywhere is an error line.
TEST_F(BlocoC, SimplesNacionalDeclaraOCsosnNasEntradas)
{
    Empresa.CRT = 1;
    Produto(12, QStringLiteral("Shampoo"), QStringLiteral("UN"), 1);
    Produto(13, QStringLiteral("Coleira"), QStringLiteral("UN"), 1);
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMS = '102', cstPIS = '49', cstCOFINS = '49', "
                            "cstPISEnt = '70', cstCOFINSEnt = '70'"),
             {});
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMSEnt = '900' WHERE idProduto = 11"), {});
    // An entry code kept from before the regime (a CST) is no CSOSN of the declarant.
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMSEnt = '000' WHERE idProduto = 12"), {});
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMS = '', cstICMSEnt = NULL WHERE idProduto = 13"), {});
    Mov(Doc(1, QStringLiteral("NFe"), QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("N")));
    // The supplier's codes: CST 000 of a resale, CST 060 of goods bought under ST, CST 010 of
    // goods it charged the ST of, and its CSOSN 101 as a Simples supplier.
    ItemNF({.idMov = 1, .idProduto = 10, .codCfop = "1102", .cstICMS = "000", .subTotal = "100"});
    ItemNF({.idMov = 1, .idProduto = 11, .codCfop = "1102", .cstICMS = "000", .subTotal = "40"});
    ItemNF({.idMov = 1, .idProduto = 12, .codCfop = "1403", .cstICMS = "060", .subTotal = "30"});
    ItemNF({.idMov = 1, .idProduto = 10, .codCfop = "1102", .cstICMS = "010", .subTotal = "20"});
    ItemNF({.idMov = 1, .idProduto = 12, .codCfop = "1102", .cstICMS = "101", .subTotal = "10"});
    Mov(Doc(2, QStringLiteral("NFe"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S")));
    ItemNF({.idMov = 2, .idProduto = 10, .codCfop = "5102", .cstICMS = "102", .subTotal = "50"});
    ExecBind(QStringLiteral("UPDATE itens SET cstPIS = '50', cstCOFINS = '50' WHERE idMovimentacao = 1"), {});
    struct Case
    {
        UBaseEFD::TOrigemCSTs origem;
        QStringList c170; // CST_ICMS of the entry's items, in order
    };
    const Case cases[] = {
        {UBaseEFD::TOrigemCSTs::cstProdutos, {"102", "900", "500", "500", "102"}},
        {UBaseEFD::TOrigemCSTs::cstMovimentacao, {"102", "900", "500", "500", "101"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.origem == UBaseEFD::TOrigemCSTs::cstProdutos ? "cadastro" : "movimentação");
        auto b = Novo();
        b->OrigemCSTs = c.origem;
        const QStringList linhas = b->GetStrings();
        EXPECT_EQ(b->GetErros(), QStringList());
        QStringList c170;
        for (const QString &l : Registros(linhas, QStringLiteral("C170"))) {
            c170 << l.split(QLatin1Char('|')).value(10);
        }
        EXPECT_EQ(c170, c.c170);
        QStringList c190;
        for (const QString &l : Registros(linhas, QStringLiteral("C190"))) {
            const QStringList f = l.split(QLatin1Char('|'));
            c190 << f.value(2) + QLatin1Char('/') + f.value(3);
        }
        for (const QString &g : c190) {
            EXPECT_FALSE(g.startsWith(QLatin1String("000")) || g.startsWith(QLatin1String("010")) ||
                         g.startsWith(QLatin1String("060")))
                << g.toStdString();
        }
        EXPECT_TRUE(c190.contains(QStringLiteral("102/5102"))) << c190.join(QLatin1Char(' ')).toStdString();
    }
    // Without a CSOSN in the register nor on the note, the entry's code is reported.
    Mov(Doc(3, QStringLiteral("NFe"), QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("N")));
    ItemNF({.idMov = 3, .idProduto = 13, .codCfop = "1102", .cstICMS = "000", .subTotal = "10"});
    auto b = Novo();
    b->GetStrings();
    EXPECT_EQ(b->GetErros(),
              QStringList({Erro(QStringLiteral("C190"), 3,
                                QStringLiteral("Sem CSOSN para o CFOP 1102 da nota 103 série 1: informe o CSOSN de "
                                               "entrada no cadastro do produto."))}));
}

TEST_F(BlocoC, ValidacoesDoC100)
{
    struct Case
    {
        const char *nome;
        std::function<void(TMov &)> mudar;
        QStringList erros;
    };
    const Case cases[] = {
        {"série em branco", [](TMov &m) { m.serie.clear(); }, {QStringLiteral("Campo serie em branco")}},
        {"número em branco", [](TMov &m) { m.numNF = QVariant(); }, {QStringLiteral("Campo número em branco")}},
        {"sem chave", [](TMov &m) { m.chaveNFe.clear(); }, {QStringLiteral("Falta a Chave da NFe")}},
        {"modelo 55 sem pessoa",
         [](TMov &m) { m.idPessoa = QVariant(); },
         {QStringLiteral("Sem Emitente\\Destinatario")}},
        {"chave de 43 caracteres",
         [](TMov &m) { m.chaveNFe.chop(1); },
         {QStringLiteral("A chave de acesso deve conter 44 caracteres.")}},
        {"dígito errado",
         [](TMov &m) { m.chaveNFe[43] = m.chaveNFe[43] == QLatin1Char('0') ? '1' : '0'; },
         {QStringLiteral("A chave informada é inválida.")}},
        {"CNPJ alfanumérico válido",
         [](TMov &m) { m.chaveNFe = Chave(QStringLiteral("55"), 101, "12ABC34501DE35"); },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        for (const char *t : {"movimentacao", "itens"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        TMov m = Doc(1, QStringLiteral("NFe"), QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("S"));
        c.mudar(m);
        Mov(m);
        auto b = Novo();
        const QStringList linhas = b->GetStrings();
        QStringList esperado;
        for (const QString &e : c.erros) {
            esperado << Erro(QStringLiteral("C100"), 1, e);
        }
        EXPECT_EQ(b->GetErros(), esperado);
        EXPECT_EQ(Registros(linhas, QStringLiteral("C100")).size(), 1);
    }
}

TEST_F(BlocoC, PeriodoSemDocumentos)
{
    Mov(Doc(1, QStringLiteral("NFe"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S")));
    ExecBind(QStringLiteral("UPDATE movimentacao SET dtMovimentacao = '2024-02-01'"), {});
    Mov(Doc(2, QStringLiteral("CF"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S")));
    auto b = Novo();
    EXPECT_EQ(b->GetStrings(), (QStringList{QStringLiteral("|C001|1|"), QStringLiteral("|C990|2|")}));
    EXPECT_EQ(b->GetErros(), QStringList());
    EXPECT_EQ(b->LstC190.Count(), 0);
}

// IND_PGTO comes from the document's own receivables: another origin's with the same key does
// not count. The receivables of a year of other documents are not read whole to find the
// month's (the server's row reads stay a small fraction of them).
TEST_F(BlocoC, ContasDoC100PorDocumento)
{
    Mov(Doc(1, QStringLiteral("NFe"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S")));
    Mov(Doc(2, QStringLiteral("NFe"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S")));
    for (qint64 id : {1, 2}) {
        ItemNF(TItemNF{.idMov = id, .idProduto = 10, .codCfop = "5102", .subTotal = "100"});
    }
    Conta(1, 1);
    // Document 2's key as the origin of a receivable of another kind.
    Conta(2, 2);
    ExecBind(QStringLiteral("UPDATE contas SET tpOrigem = 'VEN' WHERE idConta = 2"), {});
    constexpr int outras = 5000;
    ExecBind(QStringLiteral("INSERT INTO contas (idConta, idPessoa, tipo, status, tpOrigem, idOrigem, parcela, "
                            "qtdeParcelas, historico, dtLancamento, dtVencimento, valor, idCaixa, codTipoPg) "
                            "SELECT 100 + seq, 1, 'C', 'P', 'MOV', 1000 + seq, 1, 1, 'Venda', '2023-06-01', "
                            "'2023-07-01', 10, 1, '01' FROM seq_1_to_%1")
                 .arg(outras),
             {});
    const auto leituras = [this] {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT SUM(VARIABLE_VALUE) FROM information_schema.SESSION_STATUS "
                                          "WHERE VARIABLE_NAME IN ('HANDLER_READ_RND_NEXT', 'HANDLER_READ_NEXT', "
                                          "'HANDLER_READ_KEY', 'HANDLER_READ_FIRST', 'HANDLER_READ_LAST', "
                                          "'HANDLER_READ_PREV', 'HANDLER_READ_RND')")));
        return q.next() ? q.value(0).toLongLong() : 0;
    };
    auto b = Novo();
    const qint64 antes = leituras();
    const QStringList c100 = Registros(b->GetStrings(), QStringLiteral("C100"));
    const qint64 lidas = leituras() - antes;
    ASSERT_EQ(c100.size(), 2);
    EXPECT_EQ(c100[0].split(QLatin1Char('|')).value(13), QStringLiteral("1"));
    EXPECT_EQ(c100[1].split(QLatin1Char('|')).value(13), QStringLiteral("0"));
    EXPECT_LT(lidas, outras / 5);
}

// Two items of one group with different FCP rates get the sum of their shares; a second group
// without FCP still gets its C191 outside PI and RN.
// An interstate sale to a final consumer (EC 87/15): the destination state's FCP and ICMS go in
// C101, not in the C190's own ICMS; C191 only for a group with FCP of the operation, each field
// only for the CSTs the Guia lists for it, and not at all in PI and RN.
TEST_F(BlocoC, Ec87EmC101EC191SoComFcpDaOperacao)
{
    TMov m = Doc(1, QStringLiteral("NFe"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S"));
    m.uf = QStringLiteral("MG");
    Mov(m);
    ItemNF({.idMov = 1,
            .idProduto = 10,
            .codCfop = "6108",
            .cstICMS = "000",
            .subTotal = "100",
            .bcICMS = "100",
            .pICMS = "12",
            .vICMS = "12",
            .pFCPUFDest = "2",
            .pRedICMS = "10"});
    ItemNF({.idMov = 1,
            .idProduto = 11,
            .codCfop = "6108",
            .cstICMS = "000",
            .subTotal = "50",
            .bcICMS = "50",
            .pICMS = "12",
            .vICMS = "6",
            .pFCPUFDest = "1.5",
            .valDesconto = "3",
            .vIPI = "1"});
    ItemNF({.idMov = 1,
            .idProduto = 11,
            .codCfop = "6403",
            .cstICMS = "010",
            .subTotal = "20",
            .bcICMSST = "30",
            .vICMSST = "4"});
    ExecBind(QStringLiteral("UPDATE itens SET pICMSUFDest = 18 WHERE codCfop = '6108'"), {});
    ExecBind(QStringLiteral("UPDATE itens SET vFCP = 0.30, vFCPST = 0.60 WHERE codCfop = '6403'"), {});
    for (const char *uf : {"SP", "PI", "RN"}) {
        SCOPED_TRACE(uf);
        Empresa.UF = QLatin1String(uf);
        auto b = Novo();
        b->OrigemCSTs = UBaseEFD::TOrigemCSTs::cstMovimentacao;
        const QStringList linhas = b->GetStrings();
        // FCP 100 x 2% + 50 x 1.5% = 2.75; difference 150 x (18% - 12%) = 9.00.
        QStringList esperado{QStringLiteral("|C101|2,75|9,00|0,00|"),
                             QStringLiteral("|C190|000|6108|12,00|148,00|150,00|18,00|0,00|0,00|10,00|1,00||"),
                             QStringLiteral("|C190|010|6403|0,00|24,60|0,00|0,00|30,00|4,00|0,00|0,00||")};
        if (Empresa.UF == QLatin1String("SP")) {
            esperado << QStringLiteral("|C191|0,30|0,60||");
        }
        esperado << QStringLiteral("|C990|%1|").arg(esperado.size() + 3);
        EXPECT_EQ(linhas.mid(2), esperado);
        const QString c100 = Registros(linhas, QStringLiteral("C100")).value(0);
        EXPECT_TRUE(c100.contains(QStringLiteral("|150,00|18,00|30,00|4,00|"))) << c100.toStdString();
        ASSERT_EQ(b->LstC190.Count(), 1);
        const UBaseEFD::TC190 *t = b->LstC190[0];
        EXPECT_EQ(t->Uf, QStringLiteral("MG"));
        EXPECT_EQ(t->BcIcms, Currency::fromSql("150"));
        EXPECT_EQ(t->ValIcms, Currency::fromSql("18"));
        EXPECT_EQ(t->BcIcmsSt, Currency::fromSql("30"));
        EXPECT_EQ(t->ValIcmsSt, Currency::fromSql("4"));
        EXPECT_EQ(t->ValIpi, Currency::fromSql("1"));
        EXPECT_EQ(t->FcpUfDest, Currency::fromSql("2.75"));
        EXPECT_EQ(t->IcmsUfDest, Currency::fromSql("9"));
        EXPECT_TRUE(t->CodCfop.isEmpty());
    }
}

// A CFOP or CST the tables do not know cannot be classed as debit, credit or retention: an error
// line names the document, and the errors file replaces the EFD file.
TEST_F(BlocoC, CfopOuCstDesconhecidoViraErroComODocumento)
{
    Mov(Doc(1, QStringLiteral("NFe"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S")));
    ItemNF({.idMov = 1, .idProduto = 10, .codCfop = "9999", .cstICMS = "000", .subTotal = "10"});
    Mov(Doc(2, QStringLiteral("NFe"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S")));
    ItemNF({.idMov = 2, .idProduto = 10, .codCfop = "5102", .cstICMS = "099", .subTotal = "10"});
    auto b = Novo();
    b->OrigemCSTs = UBaseEFD::TOrigemCSTs::cstMovimentacao;
    b->GetStrings();
    EXPECT_EQ(
        b->GetErros(),
        QStringList({QStringLiteral("C190:            1 - CFOP \"9999\" desconhecido na nota 101 série 1"),
                     QStringLiteral("C190:            2 - CST do ICMS \"099\" desconhecido na nota 102 série 1")}));
}

TEST_F(BlocoC, ItensTanquesEOrigemDosCSTs)
{
    TMov m = Doc(1, QStringLiteral("NFe"), QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("N"));
    m.uf = QStringLiteral("MG");
    Mov(m);
    ItemNF({.idMov = 1,
            .idProduto = 10,
            .codCfop = "1102",
            .cstICMS = "020",
            .qtde = "2",
            .subTotal = "100",
            .bcICMS = "100",
            .pICMS = "12",
            .vICMS = "12",
            .idTanque = 1});
    ItemNF({.idMov = 1,
            .idProduto = 11,
            .codCfop = "1403",
            .cstICMS = "060",
            .qtde = "1.5",
            .subTotal = "30",
            .bcICMSST = "40",
            .pICMSST = "18",
            .vICMSST = "2"});
    ItemNF({.idMov = 1,
            .idProduto = 10,
            .codCfop = "1102",
            .cstICMS = "020",
            .qtde = "3.6",
            .subTotal = "50",
            .idTanque = 2});
    // An item whose CFOP is not registered is left out of C170 but not of C190.
    ItemNF({.idMov = 1, .idProduto = 10, .codCfop = "1949", .cstICMS = "020", .subTotal = "5", .idTanque = 2});
    ExecBind(QStringLiteral("UPDATE itens SET cstPIS = '50', cstCOFINS = '50' WHERE idMovimentacao = 1"), {});
    // The products' exit codes are no entry's: the food has its entry codes, the treat none, so
    // from the register the food takes its entry codes and the treat the supplier's.
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMS = '000', cstPIS = '01', cstCOFINS = '01'"), {});
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMSEnt = '090', cstPISEnt = '70', cstCOFINSEnt = '70' "
                            "WHERE idProduto = 10"),
             {});
    for (const bool item : {false, true}) {
        SCOPED_TRACE(item ? "CSTs da movimentação" : "CSTs do cadastro");
        auto b = Novo();
        b->OrigemCSTs = item ? UBaseEFD::TOrigemCSTs::cstMovimentacao : UBaseEFD::TOrigemCSTs::cstProdutos;
        const QStringList linhas = b->GetStrings();
        const QString cst1 = item ? QStringLiteral("020") : QStringLiteral("090");
        const QString cst2 = QStringLiteral("060");
        const QString pis1 = item ? QStringLiteral("50") : QStringLiteral("70");
        const QString pis2 = QStringLiteral("50");
        const QStringList esperado{
            QStringLiteral("|C170|1|10|Ração 10kg|2,00|KG|100,00|0,00|0|%1|1102|3|100,00|12,00|12,00|0,00|0,00|0,00|0|"
                           "50||100,00|5,00|0,00|%2|100,00|1,65|||0,00|%2|100,00|7,60|||0,00|0|0|")
                .arg(cst1, pis1),
            QStringLiteral("|C171|1|2|"),
            QStringLiteral("|C171|2|5|"),
            QStringLiteral("|C170|2|11|Petisco|1,50|UN|30,00|0,00|0|%1|1403|3|0,00|0,00|0,00|0,00|0,00|0,00|0|50||"
                           "30,00|5,00|0,00|%2|30,00|1,65|||0,00|%2|30,00|7,60|||0,00|0|0|")
                .arg(cst2, pis2),
            QStringLiteral("|C171|0|2|"),
            QStringLiteral("|C170|3|10|Ração 10kg|3,60|KG|50,00|0,00|0|%1|1102|3|0,00|0,00|0,00|0,00|0,00|0,00|0|50||"
                           "50,00|5,00|0,00|%2|50,00|1,65|||0,00|%2|50,00|7,60|||0,00|0|0|")
                .arg(cst1, pis1),
            QStringLiteral("|C171|1|2|"),
            QStringLiteral("|C171|2|5|"),
        };
        EXPECT_EQ(linhas.mid(2, esperado.size()), esperado);
        const QStringList c190 = Registros(linhas, QStringLiteral("C190"));
        EXPECT_EQ(c190.size(), 4) << c190.join(QLatin1Char('\n')).toStdString();
        // Both groups in one entry of the list.
        ASSERT_EQ(b->LstC190.Count(), 1);
        EXPECT_EQ(b->LstC190[0]->Uf, QStringLiteral("MG"));
        EXPECT_EQ(b->LstC190[0]->BcIcms, Currency::fromSql("100"));
        // Goods bought under ST (1403): the supplier retained the tax, the buyer credits none.
        EXPECT_EQ(b->LstC190[0]->ValIcmsSt, Currency());
    }
    auto semLmc = Novo();
    semLmc->GravarDadosLMC = false;
    EXPECT_TRUE(Registros(semLmc->GetStrings(), QStringLiteral("C171")).isEmpty());
}

TEST_F(BlocoC, ContasSoNoSegundoDocumentoEOrdemEntradaSaida)
{
    Mov(Doc(1, QStringLiteral("NFe"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S")));
    Mov(Doc(2, QStringLiteral("NFe"), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("S")));
    TMov e = Doc(3, QStringLiteral("NFe"), QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("N"));
    e.dt = QStringLiteral("2024-01-20");
    Mov(e);
    Conta(7, 2);
    auto b = Novo();
    const QStringList c100 = Registros(b->GetStrings(), QStringLiteral("C100"));
    ASSERT_EQ(c100.size(), 3);
    EXPECT_EQ(c100[0].split(QLatin1Char('|')).value(9), e.chaveNFe);
    EXPECT_EQ(c100[1].split(QLatin1Char('|')).value(13), QStringLiteral("0"));
    EXPECT_EQ(c100[2].split(QLatin1Char('|')).value(13), QStringLiteral("1"));
    // Documents without items have no C190 and no entry for block E.
    EXPECT_EQ(b->LstC190.Count(), 0);
}

// ---- The reference: every document read on its own, as the documents come. ----

// Guia Prático, C170/C190: on entries the ICMS is informed only where the buyer may credit it:
// never for use and consumption, fixed assets or goods bought under ST (CFOP 1403/2403, CST 10,
// 60, CSOSN 500). Exits keep their values.
bool ReferenciaC_Credita(const QString &cfop, const QString &cst)
{
    if (!cfop.startsWith(QLatin1Char('1')) && !cfop.startsWith(QLatin1Char('2')) &&
        !cfop.startsWith(QLatin1Char('3'))) {
        return true;
    }
    static const QStringList sem{"1551", "2551", "3551", "1406", "2406", "1556",
                                 "2556", "3556", "1407", "2407", "1403", "2403"};
    return !sem.contains(cfop) && cst.right(2) != QLatin1String("10") && cst.right(2) != QLatin1String("60") &&
           cst != QLatin1String("500");
}

// The returns of goods sold under ST, whose ST is the seller's credit (E210 field 04), and the
// refund 1603/2603.
bool ReferenciaC_Devolucao(const QString &cfop)
{
    static const QStringList d{"1410", "1411", "1414", "1415", "1660", "1661", "1662", "2410",
                               "2411", "2414", "2415", "2660", "2661", "2662", "1603", "2603"};
    return d.contains(cfop);
}

class TReferenciaC : public UBaseEFD::TBaseEFD
{
public:
    TReferenciaC(TConexao *c, bool itemCst) : TBaseEFD(c), m_itemCst(itemCst) {}
    const QStringList &GetStrings() override { return Linhas(); }
    QList<UBaseEFD::TC190> lst;

    QSqlQuery Q(const QString &sql, const QVariantList &v) { return UBaseEFD::AbrirConsulta(fConector, sql, v); }
    // From the register, an entry (CFOP 1/2/3) reads the product's entry code, or the note's
    // when the product has none; an exit reads the product's own.
    QString Cst(const char *c) const
    {
        const QString n = QLatin1String(c);
        if (m_itemCst) {
            return QStringLiteral("i.") + n;
        }
        return QStringLiteral("IF(SUBSTRING(i.codCfop, 1, 1) BETWEEN '1' AND '3', IF(COALESCE(p.%1Ent, '') = '', "
                              "i.%1, p.%1Ent), p.%1)")
            .arg(n);
    }
    Currency D(const QSqlQuery &q, int i) { return UBaseEFD::DecimalCampo(q, i); }
    QString T(const QSqlQuery &q, int i) { return UBaseEFD::TextoCampo(q, i); }

    UBaseEFD::TC190 C190(qint64 id, bool gravar)
    {
        QSqlQuery q = Q(QStringLiteral("SELECT ") + Cst("cstICMS") +
                            QStringLiteral(", i.codCfop, i.pICMS, m.uf, i.subTotal, i.valDesconto, "
                                           "i.valAcrecimo, i.valFrete, i.valSeguro, i.valOutrasDespesas, i.vIPI, "
                                           "i.vICMSST, i.bcICMS, i.vICMS, i.bcICMSST, i.pRedICMS, i.pFCPUFDest, "
                                           "i.pICMSUFDest, i.vFCP, i.vFCPST, i.vFCPSTRet, "
                                           "SUBSTRING(m.chaveNFe, 21, 2) "
                                           "FROM itens i JOIN produtos p ON p.idProduto = i.idProduto "
                                           "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                                           "WHERE i.idMovimentacao = ? AND i.cancelado = 'N'"),
                        {id});
        struct G
        {
            QString uf;
            Currency opr, bc, v, bcst, vst, ipi, vfcp, vfcpst, vfcpret;
            __int128 red = 0, fcp = 0, difal = 0;
            bool semIcms = false;
        };
        bool mod55 = false;
        std::map<std::tuple<QString, QString, qint64>, G> grupos;
        while (q.next()) {
            // On entries the rate and tax values stay only where the buyer may credit them.
            const bool semIcms = !ReferenciaC_Credita(T(q, 1), T(q, 0));
            const bool semSt = semIcms && !ReferenciaC_Devolucao(T(q, 1));
            G &g = grupos[{T(q, 0), T(q, 1), semIcms ? 0 : D(q, 2).raw()}];
            g.uf = T(q, 3);
            g.opr += D(q, 4) - D(q, 5) + D(q, 6) + D(q, 7) + D(q, 8) + D(q, 9) + D(q, 10) + D(q, 11) + D(q, 19);
            g.vfcp += D(q, 18);
            g.vfcpst += D(q, 19);
            g.vfcpret += D(q, 20);
            const Currency dif = D(q, 17) - D(q, 2);
            g.difal += __int128(D(q, 12).raw()) * (dif > Currency() ? dif.raw() : 0);
            mod55 = T(q, 21) == QLatin1String("55");
            g.bc += semIcms ? Currency() : D(q, 12);
            g.v += semIcms ? Currency() : D(q, 13);
            g.bcst += semSt ? Currency() : D(q, 14);
            if (D(q, 14) > Currency() && !semSt) {
                g.vst += D(q, 11);
            }
            g.ipi += D(q, 10);
            g.red += semIcms ? 0 : __int128(D(q, 12).raw()) * D(q, 15).raw();
            g.fcp += __int128(D(q, 12).raw()) * D(q, 16).raw();
            g.semIcms = semIcms;
        }
        UBaseEFD::TC190 t;
        for (const auto &[k, g] : grupos) {
            const Currency fcp = Currency::fromRaw(Currency::roundedQuotient(g.fcp, 1000000));
            const Currency red = Currency::fromRaw(Currency::roundedQuotient(g.red, 1000000));
            // The EC 87/15 FCP is the destination state's: C101, not the C190's ICMS.
            const Currency v = g.semIcms ? Currency() : g.v;
            const Currency difal = Currency::fromRaw(Currency::roundedQuotient(g.difal, 1000000));
            t.FcpUfDest += fcp;
            t.IcmsUfDest += difal;
            const bool icms = g.bc > Currency() && v > Currency();
            const bool st = g.bcst > Currency() && g.vst > Currency();
            t.Uf = g.uf;
            t.BcIcms += icms ? g.bc : Currency();
            t.ValIcms += icms ? v : Currency();
            t.BcIcmsSt += st ? g.bcst : Currency();
            t.ValIcmsSt += st ? g.vst : Currency();
            t.ValIpi += g.ipi;
            if (gravar) {
                Add(QStringLiteral("|C190|") + GetStrEFD(std::get<0>(k)) + GetStrEFD(std::get<1>(k)) +
                    GetStrEFD(Currency::fromRaw(std::get<2>(k)), 2) + GetStrEFD(g.opr, 2) +
                    GetStrEFD(icms ? g.bc : Currency(), 2) + GetStrEFD(icms ? v : Currency(), 2) +
                    GetStrEFD(st ? g.bcst : Currency(), 2) + GetStrEFD(st ? g.vst : Currency(), 2) + GetStrEFD(red, 2) +
                    GetStrEFD(g.ipi, 2) + QStringLiteral("|"));
                // C191 only under an NF-e, only with FCP of the operation, each field for its CSTs.
                const QString trib = std::get<0>(k).right(2);
                if (mod55 && (g.vfcp > Currency() || g.vfcpst > Currency() || g.vfcpret > Currency())) {
                    const QStringList op{"00", "10", "20", "51", "70", "90"}, st{"10", "30", "70", "90"};
                    Add(QStringLiteral("|C191|") + GetStrEFD(g.vfcp, 2, op.contains(trib)) +
                        GetStrEFD(g.vfcpst, 2, st.contains(trib)) +
                        GetStrEFD(g.vfcpret, 2, trib == QLatin1String("60")));
                }
            }
        }
        if (gravar && !grupos.empty()) {
            lst << t;
        }
        return t;
    }

    void C170(qint64 id, bool lmc)
    {
        QSqlQuery q = Q(QStringLiteral("SELECT i.idProduto, p.nome, i.qtde, p.un, i.subTotal, i.valDesconto, "
                                       "cf.estoque, ") +
                            Cst("cstICMS") + QStringLiteral(", i.codCfop, m.idNatOp, i.bcICMS, i.pICMS, i.vICMS, ") +
                            QStringLiteral("i.bcICMSST, i.pICMSST, i.vICMSST, i.cstIPI, i.bcIPI, i.pIPI, i.vIPI, ") +
                            Cst("cstPIS") + QStringLiteral(", i.bcPIS, i.pPIS, i.vPIS, ") + Cst("cstCOFINS") +
                            QStringLiteral(", i.bcCOFINS, i.pCOFINS, i.vCOFINS "
                                           "FROM itens i JOIN produtos p ON p.idProduto = i.idProduto "
                                           "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                                           "JOIN cfops cf ON cf.codCfop = i.codCfop WHERE i.idMovimentacao = ? "
                                           "AND i.cancelado = 'N' ORDER BY i.idMovimentacaoItem"),
                        {id});
        int n = 0;
        while (q.next()) {
            const bool credito = ReferenciaC_Credita(T(q, 8), T(q, 7));
            const bool icms = credito && D(q, 10) > Currency() && D(q, 12) > Currency();
            const bool st =
                (credito || ReferenciaC_Devolucao(T(q, 8))) && D(q, 13) > Currency() && D(q, 15) > Currency();
            const auto k = [&](bool manter, int i) { return GetStrEFD(manter ? D(q, i) : Currency(), 2); };
            Add(QStringLiteral("|C170|") + GetStrEFD(++n) + GetStrEFD(T(q, 0)) + GetStrEFD(T(q, 1)) +
                GetStrEFD(D(q, 2), 2) + GetStrEFD(T(q, 3)) + GetStrEFD(D(q, 4), 2) + GetStrEFD(D(q, 5), 2) +
                GetStrEFD(q.value(6).toInt()) + GetStrEFD(T(q, 7)) + GetStrEFD(T(q, 8)) +
                GetStrEFD(q.value(9).toInt()) + k(icms, 10) + k(icms, 11) + k(icms, 12) + k(st, 13) + k(st, 14) +
                k(st, 15) + QStringLiteral("0|") + GetStrEFD(T(q, 16)) + QStringLiteral("|") + GetStrEFD(D(q, 17), 2) +
                GetStrEFD(D(q, 18), 2) + GetStrEFD(D(q, 19), 2) + GetStrEFD(T(q, 20)) + GetStrEFD(D(q, 21), 2) +
                GetStrEFD(D(q, 22), 2) + QStringLiteral("||") + GetStrEFD(D(q, 23), 2) + GetStrEFD(T(q, 24)) +
                GetStrEFD(D(q, 25), 2) + GetStrEFD(D(q, 26), 2) + QStringLiteral("||") + GetStrEFD(D(q, 27), 2) +
                QStringLiteral("0|0|"));
            if (lmc) {
                QSqlQuery t = Q(QStringLiteral("SELECT idTanque, SUM(qtde) FROM itens WHERE idMovimentacao = ? "
                                               "AND idProduto = ? AND cancelado = 'N' GROUP BY idTanque "
                                               "ORDER BY idTanque"),
                                {id, q.value(0)});
                while (t.next()) {
                    Add(QStringLiteral("|C171|") + GetStrEFD(t.value(0).toInt()) +
                        GetStrEFD(D(t, 1).rounded(0).raw() / Currency::Scale));
                }
            }
        }
    }

    void Gerar(bool lmc)
    {
        Add(QStringLiteral("|C001|1|"));
        QSqlQuery q =
            Q(QStringLiteral(
                  "SELECT m.idMovimentacao, m.modoMov, m.stMov, m.docProprio, m.idPessoa, "
                  "m.serie, m.numNF, m.chaveNFe, m.dtEmissao, m.dtMovimentacao, m.totalLiquido, "
                  "m.valDesconto, m.totalBruto, m.valFrete, m.modFrete, m.valSeguro, "
                  "m.valOutrasDespesas, m.valIPI, m.valPIS, m.valCOFINS, "
                  "(SELECT SUM(bcICMS) FROM itens WHERE idMovimentacao = m.idMovimentacao AND cancelado = 'N'), "
                  "(SELECT SUM(vICMS) FROM itens WHERE idMovimentacao = m.idMovimentacao AND cancelado = 'N'), "
                  "(SELECT SUM(bcICMSST) FROM itens WHERE idMovimentacao = m.idMovimentacao AND cancelado = 'N'), "
                  "(SELECT SUM(vICMSST) FROM itens WHERE idMovimentacao = m.idMovimentacao AND cancelado = 'N'), "
                  "EXISTS (SELECT 1 FROM contas c WHERE c.tpOrigem = 'MOV' "
                  "  AND c.idOrigem = m.idMovimentacao), m.somaICMSST, m.valICMSST, m.valFCPST "
                  "FROM movimentacao m WHERE m.tpNota IN ('NFe', 'NFCe') "
                  "AND m.stMov IN ('E', 'C', 'R') AND m.modoMov IN ('S', 'E') "
                  "AND m.dtMovimentacao BETWEEN '2024-01-01' AND '2024-01-31' "
                  "ORDER BY m.modoMov, m.dtMovimentacao, m.idMovimentacao"),
              {});
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const bool ent = T(q, 1) == QLatin1String("E");
            const bool ef = T(q, 2) == QLatin1String("E");
            const QString mod = T(q, 7).mid(20, 2);
            const bool m55 = mod == QLatin1String("55");
            const UBaseEFD::TC190 t = ef ? C190(id, false) : UBaseEFD::TC190();
            const bool icms = ef && (ent || (D(q, 20) > Currency() && D(q, 21) > Currency()));
            // An exit's ST stands whenever its items carry ST, own ICMS or not (CST x30, CSOSN 201
            // to 203).
            const bool st = m55 && (ent ? ef : ef && D(q, 22) > Currency() && D(q, 23) > Currency());
            const auto dec = [&](int i, bool f) { return GetStrEFD(D(q, i), 2, f); };
            // The NF-e's vNF: the ST a note kept out of its stored total is in it.
            const Currency vNF = D(q, 10) + (T(q, 25) == QLatin1String("N") ? D(q, 26) + D(q, 27) : Currency());
            const QString modFrete = T(q, 14);
            const bool freteNaTabela = modFrete.size() == 1 && QStringLiteral("012349").contains(modFrete);
            const QString indFrt = mod != QLatin1String("65") && freteNaTabela ? modFrete : QStringLiteral("9");
            Add(QStringLiteral("|C100|") + (ent ? QStringLiteral("0|") : QStringLiteral("1|")) +
                (T(q, 3) == QLatin1String("S") ? QStringLiteral("0|") : QStringLiteral("1|")) +
                GetStrEFD(T(q, 4), ef && m55) + GetStrEFD(mod) + (ef ? QStringLiteral("00|") : QStringLiteral("02|")) +
                GetStrEFD(T(q, 5).isEmpty() ? T(q, 5) : T(q, 5).rightJustified(3, QLatin1Char('0'))) +
                GetStrEFD(T(q, 6)) + GetStrEFD(T(q, 7)) +
                GetStrEFD(q.value(8).toDate(), QStringLiteral("ddmmyyyy"), ef) +
                GetStrEFD(q.value(9).toDate(), QStringLiteral("ddmmyyyy"), ef) + GetStrEFD(vNF, 2, ef) +
                GetStrEFD(q.value(24).toInt(), ef) + dec(11, ef) + GetStrEFD(Currency(), 2, ef) + dec(12, ef) +
                GetStrEFD(indFrt, ef) + dec(13, ef) + dec(15, ef) + dec(16, ef) + GetStrEFD(t.BcIcms, 2, icms) +
                GetStrEFD(t.ValIcms, 2, icms) + GetStrEFD(t.BcIcmsSt, 2, st) + GetStrEFD(t.ValIcmsSt, 2, st) +
                GetStrEFD(t.ValIpi, 2, ef && m55) + dec(18, ef && m55) + dec(19, ef && m55) +
                GetStrEFD(Currency(), 2, ef && m55) + GetStrEFD(Currency(), 2, ef && m55));
            if (ef && m55 && !ent && (t.FcpUfDest > Currency() || t.IcmsUfDest > Currency())) {
                Add(QStringLiteral("|C101|") + GetStrEFD(t.FcpUfDest, 2) + GetStrEFD(t.IcmsUfDest, 2) +
                    QStringLiteral("0,00|"));
            }
            // No child register under a cancelled or denied document.
            if (ef && T(q, 3) == QLatin1String("N") && m55) {
                C170(id, lmc);
            }
            if (ef) {
                C190(id, true);
            }
        }
        Add(QStringLiteral("|C990|%1|").arg(Count() + 1));
        if (Count() > 2) {
            Linha(0) = QStringLiteral("|C001|0|");
        }
    }

private:
    bool m_itemCst;
};

// A seeded random month: own NF-e and NFC-e exits, third-party NF-e entries, every situation,
// items of mixed CSTs, CFOPs, rates, FCP, tanks and cancelled flags, some receivables, and
// documents of other kinds and months that block C leaves out.
TEST_F(BlocoC, MesAleatorioIgualAReferenciaPorDocumento)
{
    std::mt19937 rnd(20240131);
    const auto n = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    const auto valor = [&](int max) { return QString::number(n(0, max * 100) / 100.0, 'f', 2); };
    for (int p = 20; p < 40; ++p) {
        Produto(p, QStringLiteral("Produto %1").arg(p), p % 3 ? QStringLiteral("UN") : QStringLiteral("KG"), 1);
    }
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMS = IF(idProduto % 2 = 0, '000', '060'), cstPIS = '01', "
                            "cstCOFINS = '01'"),
             {});
    // A third of the products have entry codes of their own; the others take the note's.
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMSEnt = IF(idProduto % 2 = 0, '090', '010'), "
                            "cstPISEnt = '50', cstCOFINSEnt = '70' WHERE idProduto % 3 = 0"),
             {});
    const char *tipos[] = {"NFe", "NFe", "NFCe", "CF"};
    const char *sts[] = {"E", "E", "E", "C", "R", "M"};
    const char *cfops[] = {"5102", "5405", "6102", "1102", "1403", "2102", "1949"};
    for (int id = 1; id <= 80; ++id) {
        const QString tp = QLatin1String(tipos[n(0, 3)]);
        const bool entrada = tp == QLatin1String("NFe") && n(0, 1) == 1;
        TMov m = Doc(id, tp, entrada ? QStringLiteral("E") : QStringLiteral("S"), QLatin1String(sts[n(0, 5)]),
                     entrada ? QStringLiteral("N") : QStringLiteral("S"));
        m.dt = QStringLiteral("2024-01-%1").arg(n(1, 31), 2, 10, QLatin1Char('0'));
        if (n(0, 9) == 0) {
            m.dt = QStringLiteral("2024-02-01");
        }
        m.uf = n(0, 2) ? QStringLiteral("SP") : QStringLiteral("RJ");
        m.totalLiquido = valor(900);
        m.valFrete = n(0, 2) ? QStringLiteral("0") : valor(30);
        // Every freight mode of the table, and one outside it.
        const int modos[] = {0, 1, 2, 3, 4, 9, 7};
        m.modFrete = QString::number(modos[n(0, 6)]);
        // Some notes keep their ST out of the stored total.
        if (n(0, 2) == 0) {
            m.somaICMSST = QStringLiteral("N");
            m.valICMSST = valor(20);
            m.valFCPST = n(0, 1) ? valor(2) : QStringLiteral("0");
        }
        m.valSeguro = valor(5);
        if (n(0, 7) == 0) {
            m.serie.clear();
        }
        Mov(m);
        if (n(0, 2) == 0) {
            Conta(id, id);
        }
        const int itens = n(0, 5);
        for (int k = 0; k < itens; ++k) {
            TItemNF i{.idMov = id, .idProduto = n(20, 39), .codCfop = QLatin1String(cfops[n(0, 6)])};
            i.cstICMS = n(0, 1) ? QStringLiteral("000") : QStringLiteral("010");
            i.qtde = QString::number(n(1, 4000) / 1000.0, 'f', 3);
            i.subTotal = valor(200);
            i.pICMS = QLatin1String(n(0, 1) ? "18" : "12");
            if (n(0, 2)) {
                i.bcICMS = i.subTotal;
                i.vICMS = valor(30);
            }
            if (n(0, 3) == 0) {
                i.bcICMSST = valor(100);
                i.vICMSST = n(0, 3) ? valor(15) : QStringLiteral("0");
            }
            i.pFCPUFDest = QLatin1String(n(0, 2) == 0 ? "2.000" : (n(0, 1) ? "1.125" : "0"));
            i.pRedICMS = QLatin1String(n(0, 3) == 0 ? "33.33" : "0");
            i.valDesconto = valor(3);
            i.valAcrecimo = valor(2);
            i.vIPI = valor(4);
            i.cancelado = n(0, 9) ? QStringLiteral("N") : QStringLiteral("S");
            i.idTanque = n(0, 2) == 0 ? QVariant() : QVariant(n(0, 2));
            ItemNF(i);
            if (n(0, 3) == 0) {
                ExecBind(QStringLiteral("UPDATE itens SET vFCP = ?, vFCPST = ?, vFCPSTRet = ?, pICMSUFDest = ? "
                                        "WHERE idMovimentacao = ? AND vFCP = 0 LIMIT 1"),
                         {valor(3), n(0, 1) ? valor(2) : QStringLiteral("0"), n(0, 1) ? valor(1) : QStringLiteral("0"),
                          QLatin1String(n(0, 1) ? "18" : "0"), id});
            }
        }
    }
    for (const bool itemCst : {false, true}) {
        for (const bool lmc : {true, false}) {
            SCOPED_TRACE(QStringLiteral("CST do item %1, LMC %2").arg(itemCst).arg(lmc).toStdString());
            auto b = Novo();
            b->OrigemCSTs = itemCst ? UBaseEFD::TOrigemCSTs::cstMovimentacao : UBaseEFD::TOrigemCSTs::cstProdutos;
            b->GravarDadosLMC = lmc;
            const QStringList linhas = b->GetStrings();
            TReferenciaC ref(conexao.get(), itemCst);
            ref.Gerar(lmc);
            ASSERT_EQ(linhas.size(), ref.Linhas().size());
            for (qsizetype i = 0; i < linhas.size(); ++i) {
                ASSERT_EQ(linhas[i], ref.Linhas()[i]) << "linha " << i;
            }
            ASSERT_EQ(b->LstC190.Count(), ref.lst.size());
            for (qsizetype i = 0; i < ref.lst.size(); ++i) {
                const UBaseEFD::TC190 *a = b->LstC190[i];
                const UBaseEFD::TC190 &r = ref.lst[i];
                EXPECT_EQ(
                    std::tie(a->Uf, a->BcIcms, a->ValIcms, a->BcIcmsSt, a->ValIcmsSt, a->ValIpi, a->FcpUfDest,
                             a->IcmsUfDest),
                    std::tie(r.Uf, r.BcIcms, r.ValIcms, r.BcIcmsSt, r.ValIcmsSt, r.ValIpi, r.FcpUfDest, r.IcmsUfDest));
            }
            EXPECT_GT(Registros(linhas, QStringLiteral("C170")).size(), 5);
            EXPECT_GT(Registros(linhas, QStringLiteral("C190")).size(), 20);
            EXPECT_EQ(Registros(linhas, QStringLiteral("C171")).isEmpty(), !lmc);
        }
    }
}

} // namespace

} // namespace Teste_UBlocoC
