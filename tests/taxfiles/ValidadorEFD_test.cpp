// A realistic month of a São Paulo pet shop (February 2024): supplier NF-e for resale, for use
// and consumption, of a fixed asset and of goods under ST, a cancelled supplier note, own NF-e
// with ICMS, as ST substitute and to a consumer of another state (EC 87/15), NFC-e in effect,
// denied and cancelled, CF-e in effect and cancelled, and the inventory of the year before.
// Both profiles' EFD files are checked by the Guia's checker, which must also see each broken
// rule; the SINTEGRA file of the month agrees with the EFD (documents, totals, situations).

#include "EFDTeste.h"
#include "ValidadorEFD.h"
#include "VerificarEFD.h"
#include "taxfiles/UEFD.h"
#include "taxfiles/USINTEGRA.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace Teste_ValidadorEFD {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TItemNF;
using EFDTeste::TMov;

QByteArray ValidadorEFD_Ler(const QString &nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList ValidadorEFD_Linhas(const QByteArray &bytes)
{
    QStringList l = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    l.removeLast();
    return l;
}

// The lines of one register.
QStringList ValidadorEFD_Registros(const QStringList &linhas, const char *reg)
{
    QStringList r;
    for (const QString &l : linhas) {
        if (l.startsWith(QLatin1Char('|') + QLatin1String(reg) + QLatin1Char('|'))) {
            r << l;
        }
    }
    return r;
}

class ValidadorEFD_Mes : public EFDTeste::Fixture
{
protected:
    void Fevereiro()
    {
        Empresa.CRT = 3;
        Empresa.DiaPagamentoICMS = 10;
        Empresa.Cidade = QStringLiteral("São Paulo");
        Grupo(1, QStringLiteral("00"));
        Grupo(7, QStringLiteral("07"));
        Grupo(8, QStringLiteral("08"));
        Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"), 1);
        Produto(11, QStringLiteral("Petisco"), QStringLiteral("UN"), 1);
        Produto(12, QStringLiteral("Shampoo"), QStringLiteral("UN"), 1);
        Produto(13, QStringLiteral("Material de limpeza"), QStringLiteral("UN"), 7);
        Produto(14, QStringLiteral("Balcão refrigerado"), QStringLiteral("UN"), 8);
        ExecBind(QStringLiteral("UPDATE produtos SET cstICMS = '000', cstPIS = '01', cstCOFINS = '01'"), {});
        Pessoa(1, QStringLiteral("12345678000195"));
        Pessoa(3, QStringLiteral("11144477735"));
        Pessoa(4, QStringLiteral("11222333000181"));
        ExecBind(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (3, 'Compra', 'E')"), {});
        for (const char *c : {"1102", "1556", "1551", "1403", "5102", "5403", "6108"}) {
            Cfop(QLatin1String(c), QLatin1String(c) == QLatin1String("1556") ? 1 : 0);
        }
        int numero = 500;
        const auto entrada = [&](qint64 id, const char *st, const char *total) {
            Mov({.id = id,
                 .modoMov = QStringLiteral("E"),
                 .stMov = QLatin1String(st),
                 .docProprio = QStringLiteral("N"),
                 .dt = QStringLiteral("2024-02-0%1").arg(id),
                 .idPessoa = 1,
                 .cpfCnpj = QStringLiteral("12345678000195"),
                 .nomePessoa = QStringLiteral("Distribuidora Pet"),
                 .rgIe = QStringLiteral("110042490114"),
                 .idNatOp = 3,
                 .serie = QStringLiteral("1"),
                 .numNF = ++numero,
                 .chaveNFe = EFDTeste::Chave(QStringLiteral("55"), numero),
                 .totalLiquido = QLatin1String(total),
                 .totalBruto = QLatin1String(total)});
        };
        // Resale: the supplier's ICMS is a credit.
        entrada(1, "E", "700");
        ItemNF({.idMov = 1,
                .idProduto = 10,
                .codCfop = "1102",
                .cstICMS = "000",
                .qtde = "10",
                .subTotal = "500",
                .bcICMS = "500",
                .pICMS = "18",
                .vICMS = "90"});
        ItemNF({.idMov = 1,
                .idProduto = 11,
                .codCfop = "1102",
                .cstICMS = "000",
                .qtde = "20",
                .subTotal = "200",
                .bcICMS = "200",
                .pICMS = "18",
                .vICMS = "36"});
        // Use and consumption, fixed asset, goods under ST retained by the supplier: no credit.
        entrada(2, "E", "100");
        ItemNF({.idMov = 2,
                .idProduto = 13,
                .codCfop = "1556",
                .cstICMS = "000",
                .qtde = "5",
                .subTotal = "100",
                .bcICMS = "100",
                .pICMS = "18",
                .vICMS = "18"});
        entrada(3, "E", "1000");
        ItemNF({.idMov = 3,
                .idProduto = 14,
                .codCfop = "1551",
                .cstICMS = "000",
                .subTotal = "1000",
                .bcICMS = "1000",
                .pICMS = "12",
                .vICMS = "120"});
        entrada(4, "E", "318");
        ItemNF({.idMov = 4,
                .idProduto = 12,
                .codCfop = "1403",
                .cstICMS = "010",
                .qtde = "30",
                .subTotal = "300",
                .bcICMS = "300",
                .pICMS = "18",
                .vICMS = "54",
                .bcICMSST = "400",
                .pICMSST = "18",
                .vICMSST = "18"});
        // A supplier note cancelled after it was recorded: its items go nowhere.
        entrada(5, "C", "50");
        ItemNF({.idMov = 5,
                .idProduto = 10,
                .codCfop = "1102",
                .cstICMS = "000",
                .subTotal = "50",
                .bcICMS = "50",
                .pICMS = "18",
                .vICMS = "9"});
        const auto saida = [&](qint64 id, const char *tp, const char *st, const QString &dia, const QVariant &pessoa,
                               const char *uf, const char *total) {
            const bool nfce = QLatin1String(tp) == QLatin1String("NFCe");
            Mov({.id = id,
                 .tpNota = QLatin1String(tp),
                 .stMov = QLatin1String(st),
                 .dt = dia,
                 .idPessoa = pessoa,
                 .cpfCnpj = pessoa.isNull() ? QString() : QStringLiteral("11222333000181"),
                 .nomePessoa = QStringLiteral("Cliente"),
                 .serie = QStringLiteral("1"),
                 .numNF = id + 1000,
                 .chaveNFe = EFDTeste::Chave(nfce ? QStringLiteral("65") : QStringLiteral("55"), int(id + 1000)),
                 .uf = QLatin1String(uf),
                 .totalLiquido = QLatin1String(total),
                 .totalBruto = QLatin1String(total)});
        };
        saida(6, "NFe", "E", QStringLiteral("2024-02-12"), 4, "SP", "400");
        ItemNF({.idMov = 6,
                .idProduto = 10,
                .codCfop = "5102",
                .cstICMS = "000",
                .qtde = "8",
                .subTotal = "400",
                .bcICMS = "400",
                .pICMS = "18",
                .vICMS = "72"});
        // An item cancelled before the note left is no part of it, in any register.
        ItemNF({.idMov = 6,
                .idProduto = 11,
                .codCfop = "5102",
                .cstICMS = "000",
                .subTotal = "80",
                .bcICMS = "80",
                .pICMS = "18",
                .vICMS = "14.40",
                .cancelado = "S"});
        // As ST substitute: the ST retained is due.
        saida(7, "NFe", "E", QStringLiteral("2024-02-13"), 4, "SP", "109");
        ItemNF({.idMov = 7,
                .idProduto = 11,
                .codCfop = "5403",
                .cstICMS = "010",
                .qtde = "10",
                .subTotal = "100",
                .bcICMS = "100",
                .pICMS = "18",
                .vICMS = "18",
                .bcICMSST = "150",
                .pICMSST = "18",
                .vICMSST = "9"});
        // To a final consumer of Minas Gerais: 200 x (18% - 12%) and 2% of FCP to that state.
        saida(8, "NFe", "E", QStringLiteral("2024-02-14"), 3, "MG", "200");
        ItemNF({.idMov = 8,
                .idProduto = 10,
                .codCfop = "6108",
                .cstICMS = "000",
                .qtde = "4",
                .subTotal = "200",
                .bcICMS = "200",
                .pICMS = "12",
                .vICMS = "24",
                .pFCPUFDest = "2"});
        ExecBind(QStringLiteral("UPDATE itens SET pICMSUFDest = 18 WHERE idMovimentacao = 8"), {});
        saida(9, "NFCe", "E", QStringLiteral("2024-02-15"), QVariant(), "SP", "50");
        ItemNF({.idMov = 9,
                .idProduto = 10,
                .codCfop = "5102",
                .cstICMS = "000",
                .subTotal = "50",
                .bcICMS = "50",
                .pICMS = "18",
                .vICMS = "9"});
        saida(10, "NFCe", "C", QStringLiteral("2024-02-15"), QVariant(), "SP", "30");
        ItemNF({.idMov = 10, .idProduto = 10, .codCfop = "5102", .cstICMS = "000", .subTotal = "30"});
        ExecBind(QStringLiteral("UPDATE movimentacao SET motivoCancelamento = 'USO DENEGADO 302 Uso Denegado' "
                                "WHERE idMovimentacao = 10"),
                 {});
        saida(11, "NFCe", "C", QStringLiteral("2024-02-16"), QVariant(), "SP", "20");
        ItemNF({.idMov = 11, .idProduto = 10, .codCfop = "5102", .cstICMS = "000", .subTotal = "20"});
        ExecBind(
            QStringLiteral("UPDATE movimentacao SET motivoCancelamento = 'ERRO NO VALOR' WHERE idMovimentacao = 11"),
            {});
        // CF-e of the SAT: one sold, one cancelled.
        for (const auto &[id, st] : {std::pair{12, "E"}, {13, "C"}}) {
            Mov({.id = id,
                 .tpNota = QStringLiteral("CFe"),
                 .stMov = QLatin1String(st),
                 .dt = QStringLiteral("2024-02-20"),
                 .numNF = id,
                 .chaveNFe = QStringLiteral("CFe3524021234567800019559000123456%1").arg(id, 6, 10, QLatin1Char('0')),
                 .totalBruto = QStringLiteral("30")});
            ExecBind(QStringLiteral("UPDATE movimentacao SET numFabricacao = '123456' WHERE idMovimentacao = ?"), {id});
            ExecBind(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, cstICMS, codCfop, pICMS, "
                                    "qtde, valUn, subTotal, bcICMS, vICMS, cancelado) "
                                    "VALUES (?, ?, 10, '000', '5102', 18, 1, 30, 30, 30, 5.40, 'N')"),
                     {id, 9000 + id});
        }
        // The stock of the year before, for the inventory.
        Mov({.id = 20,
             .modoMov = QStringLiteral("E"),
             .docProprio = QStringLiteral("N"),
             .dt = QStringLiteral("2023-12-20")});
        Item(20, 10, QStringLiteral("100"), QStringLiteral("N"), QStringLiteral("1102"));
        ExecBind(QStringLiteral("UPDATE produtos SET valCompra = 50 WHERE idProduto = 10"), {});
        // The suppliers' notes as the shop books them: an acquisition's PIS/COFINS CST, 50 with
        // the right to credit, 70 without (use and consumption, fixed asset).
        ExecBind(QStringLiteral("UPDATE itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                                "SET i.cstPIS = IF(i.codCfop IN ('1551', '1556'), '70', '50'), "
                                "i.cstCOFINS = IF(i.codCfop IN ('1551', '1556'), '70', '50') "
                                "WHERE m.modoMov = 'E'"),
                 {});
        // Items numbered within their note, as the notes number them.
        ExecBind(QStringLiteral("UPDATE itens i JOIN (SELECT idMovimentacaoItem, ROW_NUMBER() OVER "
                                "(PARTITION BY idMovimentacao ORDER BY idMovimentacaoItem) AS n FROM itens) x "
                                "ON x.idMovimentacaoItem = i.idMovimentacaoItem SET i.idItem = x.n"),
                 {});
    }

    QByteArray Efd(const QString &perfil)
    {
        Empresa.Perfil = perfil;
        UEFD::TEFD e(conexao.get());
        e.DataInicio = QDate(2024, 2, 1);
        e.DataFim = QDate(2024, 2, 29);
        e.GerarInventario = true;
        e.DataInventario = QDate(2023, 12, 31);
        e.GravarDadosLMC = false;
        e.GravarDadosECF = false;
        e.OrigemCSTs = origem;
        e.SetProgresso(&progresso);
        const QString arquivo = pasta.filePath(QStringLiteral("EFD_20240201_20240229.txt"));
        const QString salvo = e.Salvar(arquivo);
        EXPECT_EQ(salvo, arquivo) << ValidadorEFD_Ler(e.ArquivoErros()).toStdString();
        return ValidadorEFD_Ler(arquivo);
    }

    // The month as a shop of the Simples Nacional keeps it: its own notes carry the CSOSN (202 as
    // the ST substitute, 102 elsewhere) and no ICMS of their own, its register the CSOSN of each
    // product (500 for the shampoo bought under ST); the suppliers' notes keep their CSTs.
    void Simples()
    {
        Empresa.CRT = 1;
        ExecBind(QStringLiteral("UPDATE produtos SET cstICMS = IF(idProduto = 12, '500', '102'), cstICMSEnt = NULL"),
                 {});
        ExecBind(QStringLiteral("UPDATE itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                                "SET i.cstICMS = IF(i.codCfop = '5403', '202', '102'), i.bcICMS = 0, i.pICMS = 0, "
                                "i.vICMS = 0, i.pFCPUFDest = 0, i.pICMSUFDest = 0 "
                                "WHERE m.modoMov = 'S' AND m.docProprio = 'S'"),
                 {});
    }

    // The SINTEGRA file of the month against the EFD's lines: the same NF-e, each note's record 50
    // totals summing to its C100 VL_DOC, and the same situations (00 N, 02 S, 04 2).
    void ConferirSintegra(const QStringList &efd)
    {
        USINTEGRA::TSINTEGRA s(conexao.get());
        s.DataInicio = QDate(2024, 2, 1);
        s.DataFim = QDate(2024, 2, 29);
        s.GravarDadosECF = false;
        s.OrigemCSTs = origem;
        s.Salvar(pasta.filePath(USINTEGRA::TSINTEGRA::NomeArquivo(s.DataInicio, s.DataFim)));
        QMap<QString, QPair<qint64, QString>> c100; // number: VL_DOC, situation
        for (const QString &l : efd) {
            const QStringList f = l.split(QLatin1Char('|'));
            if (f.value(1) == QLatin1String("C100") && f.value(5) == QLatin1String("55")) {
                qint64 v = 0;
                ValidadorEFD::Centavos(f.value(12), v);
                const QString sit = f.value(6) == QLatin1String("00")   ? QStringLiteral("N")
                                    : f.value(6) == QLatin1String("04") ? QStringLiteral("2")
                                                                        : QStringLiteral("S");
                c100.insert(f.value(8).right(6).rightJustified(6, QLatin1Char('0')), qMakePair(v, sit));
            }
        }
        QMap<QString, QPair<qint64, QString>> r50;
        for (const QString &l : s.Linhas()) {
            if (l.startsWith(QLatin1String("50"))) {
                auto &r = r50[l.mid(45, 6)];
                r.first += l.mid(56, 13).toLongLong();
                r.second = l.mid(125, 1);
            }
        }
        ASSERT_EQ(c100.keys(), r50.keys());
        for (auto it = c100.cbegin(); it != c100.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_EQ(r50.value(it.key()).second, it.value().second);
            if (it.value().second == QLatin1String("N")) {
                EXPECT_EQ(r50.value(it.key()).first, it.value().first);
            }
        }
    }

    QTemporaryDir pasta;
    EFDTeste::TProgressoGravado progresso;
    UBaseEFD::TOrigemCSTs origem = UBaseEFD::TOrigemCSTs::cstMovimentacao;
};

TEST_F(ValidadorEFD_Mes, MesDaLojaPassaNoValidadorNosDoisPerfis)
{
    Fevereiro();
    for (const char *perfil : {"A", "B"}) {
        SCOPED_TRACE(perfil);
        const QByteArray bytes = Efd(QLatin1String(perfil));
        EXPECT_EQ(VerificarEFD::Verificar(bytes), QStringList());
        const QStringList l = ValidadorEFD_Linhas(bytes);
        EXPECT_TRUE(l.first().startsWith(QLatin1String("|0000|018|0|01022024|29022024|")));
        // Debits 72 + 18 + 24 + 9 (NFC-e) + 5,40 (CF-e); credits only the resale's 126.
        EXPECT_TRUE(l.contains(QStringLiteral("|E110|128,40|0,00|0,00|0,00|126,00|0,00|0,00|0,00|0,00|2,40|0,00|2,40|"
                                              "0,00|0,00|")))
            << l.filter(QStringLiteral("|E110|")).join(QLatin1Char(' ')).toStdString();
        // The ST retained as substitute is due, the supplier's ST is no credit.
        EXPECT_TRUE(
            l.contains(QStringLiteral("|E210|1|0,00|0,00|0,00|0,00|0,00|9,00|0,00|0,00|9,00|0,00|9,00|0,00|0,00|")));
        EXPECT_TRUE(l.contains(QStringLiteral("|C101|4,00|12,00|0,00|")));
        EXPECT_TRUE(l.contains(QStringLiteral("|E300|MG|01022024|29022024|")));
        EXPECT_TRUE(l.contains(QStringLiteral("|H005|31122023|5000,00|01|")));
        EXPECT_EQ(l.filter(QStringLiteral("|C191|")), QStringList());
    }
}

// The checker is no rubber stamp: each rule broken on the month's file is seen.
TEST_F(ValidadorEFD_Mes, CadaRegraQuebradaEVista)
{
    Fevereiro();
    const QStringList l = ValidadorEFD_Linhas(Efd(QStringLiteral("A")));
    ASSERT_EQ(ValidadorEFD::Validar(l), QStringList());
    ASSERT_EQ(ValidadorEFD::Validar(l, {.Crt = 3}), QStringList());
    struct Caso
    {
        const char *nome;
        std::function<void(QStringList &)> quebra;
        int crt = 0; // the declarant's regime the checker is told
    };
    // Field `indice` of the first line that starts with `inicio` and holds `contem` set to `valor`.
    const auto campo = [](QStringList &linhas, const QString &inicio, const QString &contem, int indice,
                          const QString &valor) {
        for (QString &s : linhas) {
            if (s.startsWith(inicio) && s.contains(contem)) {
                QStringList f = s.split(QLatin1Char('|'));
                f[indice] = valor;
                s = f.join(QLatin1Char('|'));
                return;
            }
        }
        FAIL() << "sem linha " << inicio.toStdString() << " com " << contem.toStdString();
    };
    const auto trocar = [](QStringList &linhas, const QString &de, const QString &para) {
        for (QString &s : linhas) {
            if (s.startsWith(de)) {
                s = para;
                return;
            }
        }
    };
    const Caso casos[] = {
        {"versão de outro ano",
         [&](QStringList &x) { x[0].replace(QStringLiteral("|0000|018|"), QStringLiteral("|0000|013|")); }},
        {"E110 sem o débito",
         [&](QStringList &x) {
             for (QString &s : x) {
                 if (s.startsWith(QLatin1String("|E110|"))) {
                     s.replace(QStringLiteral("|E110|128,40|"), QStringLiteral("|E110|100,00|"));
                 }
             }
         }},
        {"crédito do uso e consumo",
         [&](QStringList &x) {
             for (QString &s : x) {
                 if (s.startsWith(QLatin1String("|C190|000|1556|"))) {
                     s = QStringLiteral("|C190|000|1556|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||");
                 }
             }
         }},
        {"filho sob nota cancelada",
         [&](QStringList &x) {
             const qsizetype i = x.indexOf(x.filter(QStringLiteral("|C100|0|1||55|02|")).value(0));
             ASSERT_GE(i, 0);
             x.insert(i + 1, QStringLiteral("|C190|000|1102|18,00|50,00|50,00|9,00|0,00|0,00|0,00|0,00||"));
         }},
        {"ST da saída como crédito",
         [&](QStringList &x) {
             trocar(x, QStringLiteral("|E210|1|"),
                    QStringLiteral("|E210|0|0,00|0,00|0,00|9,00|0,00|9,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"));
         }},
        {"FCP do EC 87 no C190",
         [&](QStringList &x) {
             for (QString &s : x) {
                 if (s.startsWith(QLatin1String("|C101|"))) {
                     s = QStringLiteral("|C101|0,00|12,00|0,00|");
                 }
             }
         }},
        {"CST de saída do PIS numa entrada",
         [&](QStringList &x) {
             for (QString &s : x) {
                 if (s.startsWith(QLatin1String("|C170|")) && s.contains(QLatin1String("|1102|"))) {
                     QStringList f = s.split(QLatin1Char('|'));
                     f[25] = QStringLiteral("49");
                     s = f.join(QLatin1Char('|'));
                     return;
                 }
             }
             FAIL() << "sem C170 de revenda";
         }},
        {"CST de saída da COFINS numa entrada",
         [&](QStringList &x) {
             for (QString &s : x) {
                 if (s.startsWith(QLatin1String("|C170|")) && s.contains(QLatin1String("|1556|"))) {
                     QStringList f = s.split(QLatin1Char('|'));
                     f[31] = QStringLiteral("01");
                     s = f.join(QLatin1Char('|'));
                     return;
                 }
             }
             FAIL() << "sem C170 de uso e consumo";
         }},
        {"inventário com outro total",
         [&](QStringList &x) { trocar(x, QStringLiteral("|H005|"), QStringLiteral("|H005|31122023|4999,00|01|")); }},
        // NF 1007: 100,00 of goods and 9,00 of ST, an NF-e of 109,00.
        {"VL_DOC sem o ST",
         [&](QStringList &x) { campo(x, QStringLiteral("|C100|"), QStringLiteral("|1007|"), 12, "100,00"); }},
        {"VL_DOC vazio",
         [&](QStringList &x) { campo(x, QStringLiteral("|C100|"), QStringLiteral("|1007|"), 12, QString()); }},
        {"IND_FRT vazio",
         [&](QStringList &x) { campo(x, QStringLiteral("|C100|"), QStringLiteral("|1006|"), 17, QString()); }},
        {"IND_FRT fora da tabela",
         [&](QStringList &x) { campo(x, QStringLiteral("|C100|"), QStringLiteral("|1006|"), 17, "5"); }},
        {"VL_ICMS vazio com ICMS no C190",
         [&](QStringList &x) { campo(x, QStringLiteral("|C100|"), QStringLiteral("|1006|"), 22, QString()); }},
        {"NF-e sem COD_PART",
         [&](QStringList &x) { campo(x, QStringLiteral("|C100|"), QStringLiteral("|1006|"), 4, QString()); }},
        {"NFC-e com COD_PART",
         [&](QStringList &x) { campo(x, QStringLiteral("|C100|1|0||65|00|"), QString(), 4, "4"); }},
        {"NFC-e com VL_PIS",
         [&](QStringList &x) { campo(x, QStringLiteral("|C100|1|0||65|00|"), QString(), 26, "0,00"); }},
        {"nota cancelada com VL_DOC",
         [&](QStringList &x) { campo(x, QStringLiteral("|C100|0|1||55|02|"), QString(), 12, "50,00"); }},
        {"nota cancelada sem a chave",
         [&](QStringList &x) { campo(x, QStringLiteral("|C100|0|1||55|02|"), QString(), 9, QString()); }},
        {"item sem 0200",
         [&](QStringList &x) { campo(x, QStringLiteral("|C170|"), QStringLiteral("|1102|"), 3, "999"); }},
        {"CSOSN num arquivo do regime normal",
         [&](QStringList &x) { campo(x, QStringLiteral("|C190|"), QStringLiteral("|5102|"), 2, "900"); }, 3},
        {"CST do regime normal num arquivo do Simples Nacional", [](QStringList &) {}, 1},
        {"CST sem origem",
         [&](QStringList &x) { campo(x, QStringLiteral("|C190|"), QStringLiteral("|5102|"), 2, "00"); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList x = l;
        c.quebra(x);
        EXPECT_FALSE(ValidadorEFD::Validar(x, {.Crt = c.crt}).isEmpty());
    }
}

// The SINTEGRA file of the month agrees with the EFD: the same NF-e, each note's record 50
// totals summing to its C100 VL_DOC, and the same situations (00 N, 02 S, 04 2).
// An exit with ST and no own ICMS (CST x30) and a customer's return of a sale made under ST
// (1411, CST 010): the file passes the checker, C100 carries its C190's ST, the return credits the
// sale's own ICMS in E110 and its ST in E210, and record 50 of SINTEGRA gives each note the same
// ICMS as the EFD.
TEST_F(ValidadorEFD_Mes, StSemIcmsProprioEDevolucaoDeVendaComSt)
{
    Fevereiro();
    for (const char *c : {"5405", "1411"}) {
        Cfop(QLatin1String(c), 0);
    }
    Mov({.id = 30,
         .dt = QStringLiteral("2024-02-21"),
         .idPessoa = 4,
         .cpfCnpj = QStringLiteral("11222333000181"),
         .nomePessoa = QStringLiteral("Cliente"),
         .serie = QStringLiteral("1"),
         .numNF = 1030,
         .chaveNFe = EFDTeste::Chave(QStringLiteral("55"), 1030),
         .totalLiquido = QStringLiteral("112"),
         .totalBruto = QStringLiteral("100")});
    ItemNF({.idMov = 30,
            .idProduto = 11,
            .codCfop = "5405",
            .cstICMS = "030",
            .subTotal = "100",
            .bcICMSST = "140",
            .pICMSST = "18",
            .vICMSST = "12"});
    Mov({.id = 31,
         .modoMov = QStringLiteral("E"),
         .dt = QStringLiteral("2024-02-22"),
         .idPessoa = 4,
         .cpfCnpj = QStringLiteral("11222333000181"),
         .nomePessoa = QStringLiteral("Cliente"),
         .serie = QStringLiteral("1"),
         .numNF = 1031,
         .chaveNFe = EFDTeste::Chave(QStringLiteral("55"), 1031),
         .totalLiquido = QStringLiteral("81.75"),
         .totalBruto = QStringLiteral("75")});
    ItemNF({.idMov = 31,
            .idProduto = 11,
            .codCfop = "1411",
            .cstICMS = "010",
            .subTotal = "75",
            .bcICMS = "75",
            .pICMS = "18",
            .vICMS = "13.50",
            .bcICMSST = "105",
            .pICMSST = "18",
            .vICMSST = "6.75",
            .cstPIS = "98",
            .cstCOFINS = "98"});
    ExecBind(QStringLiteral("UPDATE itens SET idItem = 1 WHERE idMovimentacao IN (30, 31)"), {});
    const QStringList l = ValidadorEFD_Linhas(Efd(QStringLiteral("A")));
    EXPECT_EQ(ValidadorEFD::Validar(l), QStringList());
    const auto linha = [&l](const QString &inicio) {
        const QStringList f = l.filter(inicio);
        return f.isEmpty() ? QString() : f.first();
    };
    // C100 of the exit: no own ICMS, its ST 140,00 / 12,00 as in its C190.
    const QStringList saida = linha(QStringLiteral("|1030|")).split(QLatin1Char('|'));
    EXPECT_EQ(saida.value(21), QString());
    EXPECT_EQ(saida.value(23), QStringLiteral("140,00"));
    EXPECT_EQ(saida.value(24), QStringLiteral("12,00"));
    // Credits: the resale's 126,00 and the return's 13,50.
    EXPECT_EQ(linha(QStringLiteral("|E110|")).section(QLatin1Char('|'), 6, 6), QStringLiteral("139,50"));
    // E210 of SP: 9,00 + 12,00 retained, 6,75 returned.
    EXPECT_TRUE(
        l.contains(QStringLiteral("|E210|1|0,00|6,75|0,00|0,00|0,00|21,00|0,00|0,00|14,25|0,00|14,25|0,00|0,00|")))
        << l.filter(QStringLiteral("|E210|")).join(QLatin1Char(' ')).toStdString();

    USINTEGRA::TSINTEGRA s(conexao.get());
    s.DataInicio = QDate(2024, 2, 1);
    s.DataFim = QDate(2024, 2, 29);
    s.GravarDadosECF = false;
    s.OrigemCSTs = UBaseEFD::TOrigemCSTs::cstMovimentacao;
    s.Salvar(pasta.filePath(USINTEGRA::TSINTEGRA::NomeArquivo(s.DataInicio, s.DataFim)));
    QMap<QString, qint64> icmsEfd;
    QString numero;
    for (const QString &x : l) {
        const QStringList f = x.split(QLatin1Char('|'));
        if (f.value(1) == QLatin1String("C100")) {
            numero = f.value(5) == QLatin1String("55") && f.value(6) == QLatin1String("00")
                         ? f.value(8).right(6).rightJustified(6, QLatin1Char('0'))
                         : QString();
        } else if (f.value(1) == QLatin1String("C190") && !numero.isEmpty()) {
            qint64 v = 0;
            ValidadorEFD::Centavos(f.value(7), v);
            icmsEfd[numero] += v;
        }
    }
    QMap<QString, qint64> icms50;
    for (const QString &x : s.Linhas()) {
        if (x.startsWith(QLatin1String("50")) && x.mid(125, 1) == QLatin1String("N")) {
            icms50[x.mid(45, 6)] += x.mid(82, 13).toLongLong();
        }
    }
    EXPECT_EQ(icms50, icmsEfd);
    EXPECT_EQ(icms50.value(QStringLiteral("001031")), 1350);
}

// A company of the Simples Nacional takes no ICMS credit (LC 123/2006 art. 23): the month's
// resale entries credit nothing in E110 and their C190 carry no ICMS; its entries carry its own
// CSOSN, not the suppliers' CST 000 and 010 (Guia Prático 3.0.3, C170 field 10), and the file
// passes the checker of a CRT 1 declarant.
TEST_F(ValidadorEFD_Mes, SimplesNacionalNaoCreditaIcms)
{
    Fevereiro();
    Simples();
    const QByteArray bytes = Efd(QStringLiteral("A"));
    EXPECT_EQ(VerificarEFD::Verificar(bytes, {.Crt = 1}), QStringList());
    const QStringList l = ValidadorEFD_Linhas(bytes);
    EXPECT_EQ(l.filter(QStringLiteral("|E110|")).value(0).section(QLatin1Char('|'), 6, 6), QStringLiteral("0,00"));
    QStringList entradas;
    for (const QString &x : ValidadorEFD_Registros(l, "C190")) {
        const QStringList f = x.split(QLatin1Char('|'));
        if (ValidadorEFD::Entrada(f.value(3))) {
            EXPECT_EQ(f.value(7), QStringLiteral("0,00")) << x.toStdString();
            entradas << f.value(2) + QLatin1Char('/') + f.value(3);
        }
    }
    // The shampoo bought under ST is 500; the rest the products' CSOSN.
    EXPECT_EQ(entradas, QStringList({"102/1102", "102/1556", "102/1551", "500/1403"}));
}

// A Simples Nacional shop whose codes come from the register: the products carry their exit
// codes (CSOSN 102, PIS/COFINS 49) and their entry codes (CSOSN 900 for the food, an old CST 000
// for the rest, PIS/COFINS 70 without credit); the entries' C170 and C190 carry the declarant's
// CSOSN (the entry CSOSN, 500 for the goods bought under ST, else the product's CSOSN), never the
// supplier's CST nor an old one, the month passes the checker of a CRT 1 declarant and E110
// credits nothing.
TEST_F(ValidadorEFD_Mes, SimplesNacionalEntradasComCodigosDeEntradaDoCadastro)
{
    Fevereiro();
    Simples();
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMS = '102', cstPIS = '49', cstCOFINS = '49', "
                            "cstICMSEnt = IF(idProduto = 10, '900', '000'), cstPISEnt = '70', cstCOFINSEnt = '70'"),
             {});
    // The goods bought under ST have no entry codes of their own: the note's are taken.
    ExecBind(QStringLiteral("UPDATE produtos SET cstICMSEnt = NULL, cstPISEnt = '', cstCOFINSEnt = NULL "
                            "WHERE idProduto = 12"),
             {});
    origem = UBaseEFD::TOrigemCSTs::cstProdutos;
    const QByteArray bytes = Efd(QStringLiteral("A"));
    EXPECT_EQ(VerificarEFD::Verificar(bytes, {.Crt = 1}), QStringList());
    const QStringList l = ValidadorEFD_Linhas(bytes);
    EXPECT_EQ(l.filter(QStringLiteral("|E110|")).value(0).section(QLatin1Char('|'), 6, 6), QStringLiteral("0,00"));
    int entradas = 0;
    for (const QString &x : l) {
        const QStringList f = x.split(QLatin1Char('|'));
        if (f.value(1) != QLatin1String("C170")) {
            continue;
        }
        ASSERT_TRUE(ValidadorEFD::Entrada(f.value(11))) << x.toStdString();
        ++entradas;
        const bool st = f.value(11) == QLatin1String("1403");
        const bool racao = f.value(3) == QLatin1String("10");
        EXPECT_EQ(f.value(10), st      ? QStringLiteral("500")
                               : racao ? QStringLiteral("900")
                                       : QStringLiteral("102"))
            << x.toStdString();
        EXPECT_EQ(f.value(25), st ? QStringLiteral("50") : QStringLiteral("70")) << x.toStdString();
        EXPECT_EQ(f.value(31), st ? QStringLiteral("50") : QStringLiteral("70")) << x.toStdString();
        EXPECT_EQ(f.value(15), QStringLiteral("0,00")) << x.toStdString();
    }
    EXPECT_EQ(entradas, 5);
    for (const QString &x : ValidadorEFD_Registros(l, "C190")) {
        const QStringList f = x.split(QLatin1Char('|'));
        EXPECT_TRUE(ValidadorEFD::CstIcmsValido(f.value(2), 1)) << x.toStdString();
        if (ValidadorEFD::Entrada(f.value(3))) {
            EXPECT_EQ(f.value(7), QStringLiteral("0,00")) << x.toStdString();
        } else {
            // The exits from the register too: the products' CSOSN.
            EXPECT_EQ(f.value(2), QStringLiteral("102")) << x.toStdString();
        }
    }
}

TEST_F(ValidadorEFD_Mes, SintegraConcordaComAEfd)
{
    Fevereiro();
    ConferirSintegra(ValidadorEFD_Linhas(Efd(QStringLiteral("A"))));
}

// NF 3341, saved with "Somar ICMS ST ao Total" on "NÃO": 202,00 of goods, 10,80 of ST and 1,20 of
// FCP-ST, a stored total of 202,00 and an NF-e of 214,00. The EFD declares the NF-e's total
// (VL_DOC, checked against its C190's VL_OPR) under both profiles and under both regimes, and the
// SINTEGRA file the same.
TEST_F(ValidadorEFD_Mes, NotaComStForaDoTotalGravadoDeclaraOTotalDaNFe)
{
    Fevereiro();
    Mov({.id = 40,
         .dt = QStringLiteral("2024-02-23"),
         .idPessoa = 4,
         .cpfCnpj = QStringLiteral("11222333000181"),
         .nomePessoa = QStringLiteral("Cliente"),
         .serie = QStringLiteral("1"),
         .numNF = 3341,
         .chaveNFe = EFDTeste::Chave(QStringLiteral("55"), 3341),
         .totalLiquido = QStringLiteral("202"),
         .totalBruto = QStringLiteral("202"),
         .valICMSST = QStringLiteral("10.80"),
         .valFCPST = QStringLiteral("1.20"),
         .somaICMSST = QStringLiteral("N")});
    ItemNF(EFDTeste::ItemNota3341(40, 11));
    ExecBind(QStringLiteral("UPDATE itens SET vFCPST = 1.20, idItem = 1 WHERE idMovimentacao = 40"), {});
    for (const int crt : {3, 1}) {
        SCOPED_TRACE(crt);
        if (crt == 1) {
            Simples();
        }
        for (const char *perfil : {"A", "B"}) {
            SCOPED_TRACE(perfil);
            const QByteArray bytes = Efd(QLatin1String(perfil));
            EXPECT_EQ(VerificarEFD::Verificar(bytes, {.Crt = crt}), QStringList());
            const QStringList l = ValidadorEFD_Linhas(bytes);
            const QStringList f = l.filter(QStringLiteral("|3341|")).value(0).split(QLatin1Char('|'));
            EXPECT_EQ(f.value(12), QStringLiteral("214,00"));
            ConferirSintegra(l);
        }
    }
}

} // namespace

} // namespace Teste_ValidadorEFD
