// Registers closing NFC-e sales at once: W workstations (processes of their own, each with its own
// data module and connection) each close 50 counter sales of 5 to 20 items drawn from 40 shared
// products as NFC-e, through the close the sale dialog runs up to its commit (the note numbered,
// its key made and both committed; sending it to the authority is not part of the close), for
// W = 1, 5 and 10; and, in the same run and interleaved with it, the same sales written by bare
// counterparts on the MariaDB client library in the program's own shape with the least work: the
// same rows, the items in one statement per table, the number taken last. Two bare shapes run: the
// keys in one exchange of the tables' key functions (as the program takes them) and the keys a row
// inserted without one gets from its table's key trigger; the faster at W = 1 is the floor.
//
// Prints, per W and side, the closes per second, the median and 90th-percentile close time and the
// lock waits, then the scaling W=10 / W=1 of the program (target >= 3.5x) and its W = 1 time
// against the floor (target <= 1.6x). Every round checks every series: each number used once, from 1
// up to the series' last number without a gap, each finished sale with one numbered note and a key
// of 44 digits of its own. Fails when a message was shown, a sale was not finished, a number is
// missing or used twice, or a target is not met.
//
// The program runs itself as each workstation: "--caixa <database> <register> <seed>" closes the
// sales through the program once it reads a line on its input, "--cru <shape> ..." writes them
// bare; both print one line per close.
#include "BenchSupport.h"
#include "CaixasSimultaneos.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "fiscal/uDtoVenda.h"
#include "sales/FechamentoVendaBalcao.h"
#include "sales/uVenda.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace CaixasSimultaneos;

constexpr int FfVendas = 50; // sales per workstation
constexpr int FfCaixas[] = {1, 5, 10};
constexpr int FfRepeticoes = 3; // rounds per W and side; the fastest counts, the median is printed
// The series the bare sides number (a kind of note the program never takes).
const char *const FfEspecieCru[] = {"CRUL", "CRUA"};

// The issuing company every workstation's notes name, with the emitter's folders in the
// workstation's own home (the close's NFC-e check asks them to exist).
void Empresa_(const QTemporaryDir &home)
{
    const QDir pasta(home.path());
    for (const char *nome : {"Enviar", "Enviadas", "Erro", "Retorno", "Aguardando"}) {
        pasta.mkpath(QString::fromLatin1(nome));
    }
    Empresa.Enviar = pasta.filePath(QStringLiteral("Enviar")) + QLatin1Char('\\');
    Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
    Empresa.Recusadas = pasta.filePath(QStringLiteral("Erro")) + QLatin1Char('\\');
    Empresa.Retorno = pasta.filePath(QStringLiteral("Retorno")) + QLatin1Char('\\');
    Empresa.Aguardando = pasta.filePath(QStringLiteral("Aguardando")) + QLatin1Char('\\');
    Empresa.Ambiente = 2;
    Empresa.CodCidade = QStringLiteral("3550308");
    Empresa.UF = QStringLiteral("SP");
    Empresa.CNPJ = QStringLiteral("11222333000181");
    Empresa.RazaoSocial = QStringLiteral("PET SHOP BENCH LTDA");
    Empresa.CRT = 1;
}

// The processor time this process has used so far, in ms.
double FfCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The server's counter `nome` of this session.
qint64 Contador(TConexao &c, const char *nome)
{
    QSqlQuery q(c.Db());
    return q.exec(QStringLiteral("SHOW SESSION STATUS LIKE '%1'").arg(QLatin1String(nome))) && q.next()
               ? q.value(1).toLongLong()
               : 0;
}

// One workstation: its sales closed one after the other, each close timed.
int Caixa(const QString &database, int caixa, quint32 semente)
{
    QTemporaryDir home;
    auto dm = AbrirCaixa(home, database, caixa);
    if (!dm) {
        return 1;
    }
    Empresa_(home);
    QRandomGenerator sorte(semente);
    AguardarLargada();
    TConexao &c = *dm->ZConnection;
    // The exchanges of the closes, from the session's counters (each read adds one).
    const qint64 perguntas = Contador(c, "Questions");
    double cpu = 0; // the workstation's own processor time in its closes, ms
    const qint64 preparos = Contador(c, "Com_stmt_prepare");
    for (int n = 0; n < FfVendas; ++n) {
        TVenda venda(&c, TModoVenda::VendaBalcao);
        venda.NewVenda();
        const std::vector<int> produtos = Sortear(sorte);
        const int itens = int(produtos.size());
        MontarVenda(venda, produtos);

        FechamentoVendaBalcao::TEmissaoVendaBalcao emissao(venda, c);
        emissao.Titulo = QStringLiteral("Venda");
        const int antes = Mensagens;
        // With KELMORA_BENCH_LOG naming a file, the third close of register 100 goes to the
        // server's general log there, to say which exchanges a close sends.
        static const QString registro = BenchSupport::Env("KELMORA_BENCH_LOG");
        const bool registrar = !registro.isEmpty() && caixa == 100 && n == 2;
        if (registrar) {
            QSqlQuery(c.Db()).exec(QStringLiteral("SET GLOBAL general_log_file = '%1'").arg(registro));
            QSqlQuery(c.Db()).exec(QStringLiteral("SET GLOBAL general_log = 1"));
        }
        QElapsedTimer relogio;
        const double cpuAntes = FfCpuMs();
        relogio.start();
        const FechamentoVendaBalcao::TFimEmissao fim = emissao.Gravar(TTipoEmissaoDocumento::NFCe, false);
        const double ms = double(relogio.nsecsElapsed()) / 1e6;
        cpu += FfCpuMs() - cpuAntes;
        if (registrar) {
            QSqlQuery(c.Db()).exec(QStringLiteral("SET GLOBAL general_log = 0"));
        }
        const bool concluida = fim == FechamentoVendaBalcao::TFimEmissao::Concluida && Mensagens == antes;
        std::printf("venda=%s %.3f %d\n", concluida ? "F" : "X", ms, itens);
    }
    const double trocas = double(Contador(c, "Questions") - perguntas - 2) / FfVendas;
    const double preparados = double(Contador(c, "Com_stmt_prepare") - preparos) / FfVendas;
    std::printf("trocas=%.2f %.2f %.3f\n", trocas, preparados, cpu / FfVendas);
    FecharCaixa(dm);
    return 0;
}

// ---- the bare counterparts: the close's rows on the client library alone

struct FfCru : Cru
{
    bool lote = true; // keys from the key functions (else from the tables' key triggers)
    int idAidf = 0;
};

// A key of 44 digits for the note `numero` of series `serie` (its digit check left out: nobody
// reads it but the bench's own check).
std::string FfChave(int serie, qint64 numero)
{
    char k[64];
    std::snprintf(k, sizeof k, "3512121122233300018165%03d%09lld1%08lld0", serie % 1000, numero,
                  (numero * 7919) % 100000000);
    return k;
}

// One sale as the close writes it for an NFC-e: the finished sale and its items, the movement
// (being assembled, its series named) and its items, the receivable paid in cash and its cash-book
// row; then the series' next number taken and written on the movement with its key, and the commit.
// 0 when committed, else the server's error number (rolled back).
unsigned FfVendaCru(FfCru &c, int caixa, const std::vector<int> &produtos)
{
    const int n = int(produtos.size());
    unsigned erro = 0;
    qint64 passo = 1;
    qint64 idVenda = 0, idItemVenda = 0, idMov = 0, idItem = 0, idConta = 0, idLivro = 0;
    if (c.lote) {
        std::string chaves;
        if (!c.valor(BenchSupport::SqlChavesVenda(n), chaves, erro)) {
            return erro;
        }
        QStringList k = QString::fromStdString(chaves).split(QLatin1Char(','));
        if (!BenchSupport::ChavesVendaDadas(k)) {
            if (!c.valor(BenchSupport::SqlChavesVenda(n, true), chaves, erro)) {
                return erro;
            }
            k = QString::fromStdString(chaves).split(QLatin1Char(','));
        }
        if (!BenchSupport::ChavesVendaDadas(k)) {
            return 1;
        }
        passo = k[0].toLongLong();
        idVenda = k[1].toLongLong(), idItemVenda = k[2].toLongLong(), idMov = k[3].toLongLong(),
        idItem = k[4].toLongLong(), idConta = k[5].toLongLong(), idLivro = k[6].toLongLong();
    }
    // The key written, or NULL for the table's next one.
    const auto chave = [&c](qint64 k) { return c.lote ? std::to_string(k) : std::string("NULL"); };
    const auto gerada = [&c](qint64 &k) { k = c.lote ? k : qint64(mysql_insert_id(c.db)); };
    qint64 total = 0;
    for (const int p : produtos) {
        total += 10 + p;
    }
    const std::string t = std::to_string(total);
    const std::string obs = "'Caixa: " + std::to_string(caixa) + "\\rOperador: 1 '";
    const std::string cx = std::to_string(caixa);
    const auto falha = [&c, &erro] {
        erro = mysql_errno(c.db);
        mysql_rollback(c.db);
        return erro;
    };
    if (!c.exec("INSERT INTO vendas (idVenda, tipo, razaoSocial, cpfCnpj, status, dtVenda, hrVenda, comissao, "
                "custoVenda, subtotal, pDesconto, pAcrescimo, vDesconto, vAcrescimo, tipoFrete, frete, vEntrada, "
                "pJuros, vJuros, qtdeParcelas, vParcela, vTotal, pesoLiquido, pesoBruto, obs, idOrdemServico, "
                "idPessoaRT, pRT, vRT) VALUES (" +
                    chave(idVenda) + ", 'NOR', '', '', 'F', CURDATE(), CURTIME(), 0, " + std::to_string(6 * n) + ", " +
                    t + ", 0, 0, 0, 0, 1, 0, " + t + ", 0, 0, 0, 0, " + t + ", 0, 0, " + obs + ", 0, 0, 0, 0)",
                erro)) {
        return falha();
    }
    gerada(idVenda);
    std::string itensVenda =
        "INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idEstoque, dtInclusao, idProduto, "
        "nome, un, tipo, qtde, custoUn, valUn, vAquisicao, vSubTotal, vTotal, cstICMS, pICMS, "
        "cancelado) VALUES ";
    for (int i = 0; i < n; ++i) {
        const std::string p = std::to_string(produtos[size_t(i)]);
        const std::string v = std::to_string(10 + produtos[size_t(i)]);
        itensVenda += std::string(i ? ", " : "") + "(" + chave(idItemVenda + i * passo) + ", " +
                      std::to_string(idVenda) + ", " + std::to_string(i + 1) + ", 1, CURDATE(), " + p + ", 'RACAO " +
                      p + "', 'UN', 'P', 1, 6, " + v + ", 5, " + v + ", " + v + ", '102', 0, 'N')";
    }
    if (!c.exec(itensVenda, erro)) {
        return falha();
    }
    if (!c.exec("INSERT INTO movimentacao (idMovimentacao, idVenda, uuId, stMov, tpNota, modoMov, englobamento, "
                "dtMovimentacao, hrMovimentacao, tpEmissao, dtEmissao, hrEmissao, numNF, idAidf, serie, idPessoa, "
                "nomePessoa, totalBruto, totalLiquido, docProprio, infCpl, finNFe, idOperador) VALUES (" +
                    chave(idMov) + ", " + std::to_string(idVenda) +
                    ", UUID(), 'M', 'NFCe', 'S', 'N', CURDATE(), CURTIME(), 1, CURDATE(), CURTIME(), 0, " +
                    std::to_string(c.idAidf) + ", '1', 0, '', " + t + ", " + t + ", 'S', " + obs + ", 1, 1)",
                erro)) {
        return falha();
    }
    gerada(idMov);
    std::string itens = "INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idEstoque, tipo, idProduto, "
                        "qtde, valUn, codCfop, subTotal, cstICMS, cstIPI, bcIPI, cstPIS, bcPIS, cstCOFINS, bcCOFINS, "
                        "cancelado) VALUES ";
    for (int i = 0; i < n; ++i) {
        const std::string p = std::to_string(produtos[size_t(i)]);
        const std::string v = std::to_string(10 + produtos[size_t(i)]);
        itens += std::string(i ? ", " : "") + "(" + chave(idItem + i * passo) + ", " + std::to_string(idMov) + ", " +
                 std::to_string(i + 1) + ", 1, 'P', " + p + ", 1, " + v + ", '5102', " + v + ", '102', '99', " + v +
                 ", '49', " + v + ", '49', " + v + ", 'N')";
    }
    if (!c.exec(itens, erro)) {
        return falha();
    }
    const std::string historico = "'Venda " + std::to_string(idVenda) + "'";
    if (!c.exec("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idPessoa, parcela, qtdeParcelas, "
                "historico, codContasCaixa, caixaLancamento, idCaixa, dtLancamento, dtVencimento, dtPrevisao, valor, "
                "caixaBaixa, dtBaixa, codTipoPg, valBaixa, dtUltimaAlteracao) VALUES (" +
                    chave(idConta) + ", 'MOV', 'C', 'P', " + std::to_string(idMov) + ", 0, 1, 0, " + historico +
                    ", '1.01', " + cx + ", " + cx + ", NOW(), CURDATE(), CURDATE(), " + t + ", " + cx +
                    ", NOW(), '01', " + t + ", NOW())",
                erro)) {
        return falha();
    }
    if (!c.exec("INSERT INTO livro_caixa (idLivroCaixa, dtLancamento, dtCadastro, tipo, valor, historico, "
                "codContasCaixa, caixa, idCaixa, docGerador, codTipoPg) VALUES (" +
                    chave(idLivro) + ", NOW(), NOW(), 'C', " + t + ", " + historico + ", '1.01', " + cx + ", " + cx +
                    ", " + std::to_string(idMov) + ", '01')",
                erro)) {
        return falha();
    }
    // The number last: the series row is held from here to the commit.
    if (!c.exec("UPDATE aidfs SET ultimoNumero = LAST_INSERT_ID(COALESCE(ultimoNumero, 0) + 1) WHERE idAidf = " +
                    std::to_string(c.idAidf) + " AND COALESCE(ultimoNumero, 0) < numFinal",
                erro)) {
        return falha();
    }
    const qint64 numero = qint64(mysql_insert_id(c.db));
    if (numero < 1) {
        mysql_rollback(c.db);
        return 1;
    }
    if (!c.exec("UPDATE movimentacao SET numNF = " + std::to_string(numero) + ", chaveNFe = '" + FfChave(1, numero) +
                    "' WHERE idMovimentacao = " + std::to_string(idMov),
                erro)) {
        return falha();
    }
    ++c.trocas;
    if (mysql_commit(c.db) != 0) {
        return falha();
    }
    return 0;
}

// One bare workstation: the same sales as the program's workstation of the same seed, on one
// connection of the client library set up as the program sets up its own.
int CaixaCru(const QString &forma, const QString &database, int caixa, quint32 semente)
{
    FfCru c;
    c.lote = forma == QLatin1String("lote");
    if (!Conectar(c, database)) {
        return 1;
    }
    unsigned erro = 0;
    std::string id;
    if (!c.valor(std::string("SELECT idAidf FROM aidfs WHERE especie = '") + FfEspecieCru[c.lote ? 0 : 1] + "'", id,
                 erro) ||
        !c.exec("COMMIT", erro)) {
        std::fprintf(stderr, "bench: %s\n", mysql_error(c.db));
        return 1;
    }
    c.idAidf = std::stoi(id);
    QRandomGenerator sorte(semente);
    AguardarLargada();
    c.trocas = 0;
    for (int n = 0; n < FfVendas; ++n) {
        const std::vector<int> produtos = Sortear(sorte);
        QElapsedTimer relogio;
        relogio.start();
        // A deadlock or a lock wait that timed out runs the whole transaction again, as the close does.
        unsigned r = 0;
        for (int tentativa = 0; tentativa < 5; ++tentativa) {
            r = FfVendaCru(c, caixa, produtos);
            if (r != 1213 && r != 1205) {
                break;
            }
        }
        const double ms = double(relogio.nsecsElapsed()) / 1e6;
        if (r != 0) {
            std::printf("erro=%u %s\n", r, mysql_error(c.db));
        }
        std::printf("venda=%s %.3f %d\n", r == 0 ? "F" : "X", ms, int(produtos.size()));
    }
    std::printf("trocas=%.2f 0\n", double(c.trocas) / FfVendas);
    std::fflush(stdout);
    mysql_close(c.db);
    return 0;
}

struct FfRodada
{
    int caixas = 0;
    int finalizadas = 0; // sales the workstations said they finished
    int erros = 0;       // messages shown, or errors of the bare side
    double segundos = 0;
    double trocas = 0;     // exchanges per close (of the first workstation)
    double preparados = 0; // server-side prepares per close
    double cpu = 0;        // the workstation's processor time per close, ms (the program's side)
    std::vector<double> tempos;
    std::vector<qint64> esperas; // row-lock waits, their ms, table-lock waits
    double porSegundo() const { return segundos > 0 ? finalizadas / segundos : 0.0; }
};

// The numbers of series `especie` as the database holds them: every numbered note's number once,
// 1 up to the series' last number without a gap, one note per sale closed, and a key of 44 digits
// of its own for each. Empty when so; else what is wrong.
QString ConferirNumeros(TConexao &c, const QString &especie, qint64 vendas)
{
    QSqlQuery q(c.Db());
    const QString sql =
        QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT m.numNF), COALESCE(MIN(m.numNF), 0), "
                       "COALESCE(MAX(m.numNF), 0), COUNT(DISTINCT m.chaveNFe), "
                       "SUM(m.chaveNFe REGEXP '^[0-9]{44}$' AND CAST(SUBSTRING(m.chaveNFe, 26, 9) AS UNSIGNED) "
                       "= m.numNF), (SELECT COALESCE(ultimoNumero, 0) FROM aidfs WHERE especie = '%1'), "
                       "(SELECT COUNT(*) FROM movimentacao m2 JOIN aidfs a2 ON a2.idAidf = m2.idAidf WHERE "
                       "a2.especie = '%1' AND COALESCE(m2.numNF, 0) = 0) "
                       "FROM movimentacao m JOIN aidfs a ON a.idAidf = m.idAidf "
                       "WHERE a.especie = '%1' AND m.numNF > 0")
            .arg(especie);
    if (!q.exec(sql) || !q.next()) {
        return QStringLiteral("the check did not run");
    }
    const qint64 notas = q.value(0).toLongLong(), distintos = q.value(1).toLongLong(), menor = q.value(2).toLongLong(),
                 maior = q.value(3).toLongLong(), chaves = q.value(4).toLongLong(),
                 chavesCertas = q.value(5).toLongLong(), ultimo = q.value(6).toLongLong(),
                 semNumero = q.value(7).toLongLong();
    c.Commit();
    QStringList erros;
    if (notas != vendas) {
        erros << QStringLiteral("%1 numbered notes for %2 sales").arg(notas).arg(vendas);
    }
    if (distintos != notas) {
        erros << QStringLiteral("%1 numbers used twice").arg(notas - distintos);
    }
    if (notas > 0 && (menor != 1 || maior != notas || ultimo != maior)) {
        erros << QStringLiteral("numbers %1 to %2 for %3 notes, series at %4")
                     .arg(menor)
                     .arg(maior)
                     .arg(notas)
                     .arg(ultimo);
    }
    if (chaves != notas || chavesCertas != notas) {
        erros << QStringLiteral("%1 distinct keys, %2 of them right, for %3 notes")
                     .arg(chaves)
                     .arg(chavesCertas)
                     .arg(notas);
    }
    if (semNumero != 0) {
        erros << QStringLiteral("%1 notes without a number").arg(semNumero);
    }
    return erros.join(QStringLiteral("; "));
}

// W workstations at once, started together once all are connected; `forma`: empty for the
// program, else the bare shape.
bool Rodar(const QString &database, TConexao &c, int caixas, const QString &forma, int rodada, FfRodada &r)
{
    r.caixas = caixas;
    const std::vector<qint64> esperas = Esperas(c);
    const auto argumentos = [&](int i) {
        QStringList args;
        if (forma.isEmpty()) {
            args << QStringLiteral("--caixa");
        } else {
            args << QStringLiteral("--cru") << forma;
        }
        args << database << QString::number(100 + i) << QString::number(rodada * 100000 + caixas * 1000 + i);
        return args;
    };
    bool primeiro = true;
    const auto linha = [&r, &primeiro](const QByteArray &l) {
        if (l.startsWith("venda=")) {
            r.tempos.push_back(l.mid(8).trimmed().split(' ').value(0).toDouble());
            if (l.at(6) == 'F') {
                ++r.finalizadas;
            }
        } else if (l.startsWith("erro=")) {
            ++r.erros;
            if (r.erros <= 3) {
                std::printf("  %s\n", l.constData());
            }
        } else if (l.startsWith("trocas=") && primeiro) {
            const QList<QByteArray> partes = l.mid(7).trimmed().split(' ');
            r.trocas = partes.value(0).toDouble();
            r.preparados = partes.value(1).toDouble();
            r.cpu = partes.value(2).toDouble();
            primeiro = false;
        }
    };
    if (!Largar(caixas, argumentos, r.segundos, linha)) {
        return false;
    }
    const std::vector<qint64> esperasDepois = Esperas(c);
    for (size_t i = 0; i < esperas.size(); ++i) {
        r.esperas.push_back(esperasDepois[i] - esperas[i]);
    }
    return true;
}

void Imprimir(const char *lado, const FfRodada &r, double mediana)
{
    std::printf("%s W=%2d: %4d/%4d closes, %3d errors, %7.1f closes/s (median of the rounds %7.1f), close median "
                "%.2f ms, p90 %.2f ms, %.1f exchanges (%.1f prepares) and %.2f ms of the workstation's processor a "
                "close; lock waits: %lld rows (%lld ms), "
                "%lld tables\n",
                lado, r.caixas, r.finalizadas, r.caixas * FfVendas, r.erros, r.porSegundo(), mediana,
                Percentil(r.tempos, 0.5), Percentil(r.tempos, 0.9), r.trocas, r.preparados, r.cpu,
                r.esperas.size() > 0 ? r.esperas[0] : 0, r.esperas.size() > 1 ? r.esperas[1] : 0,
                r.esperas.size() > 2 ? r.esperas[2] : 0);
    std::fflush(stdout);
}

bool Preparar(TConexao &c)
{
    using BenchSupport::Exec;
    const bool ok =
        PrepararLoja(c) &&
        // The NFC-e series the program numbers, from its first number; the bare sides' own.
        Exec(c, QStringLiteral("UPDATE aidfs SET ultimoNumero = 0, numFinal = 999999999 WHERE especie = 'NFCE'")) &&
        Exec(c, QStringLiteral("INSERT INTO aidfs (especie, serie, aidf, numFinal, ultimoNumero) VALUES "
                               "('%1', '1', 'CRU', 999999999, 0), ('%2', '1', 'CRU', 999999999, 0)")
                    .arg(QLatin1String(FfEspecieCru[0]), QLatin1String(FfEspecieCru[1])));
    if (!ok) {
        return false;
    }
    SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"));
    SetCfgCode(c, Cfg::InfoGeral_idEstoquePadraoVenda, QStringLiteral("1"));
    SetCfgCode(c, Cfg::NFCe_cfop, QStringLiteral("5102"));
    SetCfgCode(c, Cfg::NFCe_natOp, QStringLiteral("2"));
    SetCfgBool(c, Cfg::NFCe_ativado, true);
    SetCfgInt(c, Cfg::NFe_EmissorNFe, 1);
    SetCfgText(c, Cfg::NFe_pastaSchemas, QStringLiteral(KELMORA_SCHEMAS_NFE_DIR));
    return BenchSupport::Confirmar(c);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--caixa")) {
        return Caixa(args[2], args[3].toInt(), args[4].toUInt());
    }
    if (args.size() == 6 && args[1] == QLatin1String("--cru")) {
        return CaixaCru(args[2], args[3], args[4].toInt(), args[5].toUInt());
    }
    QTemporaryDir home;
    qputenv("KELMORA_HOME", home.path().toUtf8());
    SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
    const QString database = QStringLiteral("kb_fechamentosfiscais_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<TConexao> c;
    int rc = 0;
    if (!BenchSupport::CriarBase(c, database) || !Preparar(*c)) {
        BenchSupport::DescartarBase(c, database);
        return 1;
    }
    // Per W, the rounds of each side interleaved, on the same server and database; the fastest
    // round of each side counts.
    const QString lados[] = {QString(), QStringLiteral("lote"), QStringLiteral("auto")};
    const char *const nomes[] = {"program          ", "bare, key batch  ", "bare, key trigger"};
    const QString especies[] = {QStringLiteral("NFCE"), QString::fromLatin1(FfEspecieCru[0]),
                                QString::fromLatin1(FfEspecieCru[1])};
    qint64 vendas[3] = {0, 0, 0};
    std::vector<FfRodada> melhor[3];
    for (const int w : FfCaixas) {
        std::vector<FfRodada> rodadas[3];
        for (int k = 0; k < FfRepeticoes && rc == 0; ++k) {
            for (int l = 0; l < 3 && rc == 0; ++l) {
                FfRodada r;
                if (!Rodar(database, *c, w, lados[l], k, r)) {
                    rc = 1;
                    break;
                }
                vendas[l] += r.finalizadas;
                if (r.erros != 0 || r.finalizadas != w * FfVendas) {
                    std::printf("%s W=%d: %d errors, %d of %d closes finished\n", nomes[l], w, r.erros, r.finalizadas,
                                w * FfVendas);
                    rc = 1;
                }
                const QString numeros = ConferirNumeros(*c, especies[l], vendas[l]);
                if (!numeros.isEmpty()) {
                    std::printf("%s W=%d: NUMBERS NOT EXACT: %s\n", nomes[l], w, qPrintable(numeros));
                    rc = 1;
                }
                rodadas[l].push_back(std::move(r));
            }
        }
        if (rc != 0) {
            break;
        }
        for (int l = 0; l < 3; ++l) {
            std::vector<double> taxas;
            size_t m = 0;
            for (size_t k = 0; k < rodadas[l].size(); ++k) {
                taxas.push_back(rodadas[l][k].porSegundo());
                if (rodadas[l][k].porSegundo() > rodadas[l][m].porSegundo()) {
                    m = k;
                }
            }
            Imprimir(nomes[l], rodadas[l][m], Percentil(taxas, 0.5));
            melhor[l].push_back(rodadas[l][m]);
        }
    }
    const size_t todas = std::size(FfCaixas);
    if (rc == 0 && melhor[0].size() == todas) {
        std::printf("every number of every series used once, from 1 without a gap: program %lld notes, bare %lld "
                    "and %lld\n",
                    vendas[0], vendas[1], vendas[2]);
        const double escala = melhor[0].back().porSegundo() / melhor[0].front().porSegundo();
        const double escalaLote = melhor[1].back().porSegundo() / melhor[1].front().porSegundo();
        const double escalaAuto = melhor[2].back().porSegundo() / melhor[2].front().porSegundo();
        // The W = 1 time of a close: the median of its closes in the side's fastest round (the
        // program's close from the dialog's OK to its commit, without the entry of the sale).
        const double msPrograma = Percentil(melhor[0].front().tempos, 0.5);
        const double msCru =
            std::min(Percentil(melhor[1].front().tempos, 0.5), Percentil(melhor[2].front().tempos, 0.5));
        const double razao = msPrograma / msCru;
        const double razaoVazao =
            std::max(melhor[1].front().porSegundo(), melhor[2].front().porSegundo()) / melhor[0].front().porSegundo();
        std::printf("program W=10 / W=1 closes per second: %.2fx (bare: key batch %.2fx, key trigger %.2fx); "
                    "target >= 3.5x\n",
                    escala, escalaLote, escalaAuto);
        std::printf("program W=1 close %.2f ms against the faster bare shape's %.2f ms (medians): %.2fx; target <= "
                    "1.6x (by closes per second, the sale's entry between closes included: %.2fx)\n",
                    msPrograma, msCru, razao, razaoVazao);
        if (!LinhaTabela("NFC-e closes W=10 / W=1 closes per second", escala, ">= 3.5x, numbers exact",
                         escala >= 3.5)) {
            rc = 1;
        }
        if (!LinhaTabela("NFC-e close W=1 / fastest bare shape", razao, "<= 1.6x", razao <= 1.6, msPrograma)) {
            rc = 1;
        }
        LinhaTabela("bare NFC-e closes (key batch): W=10 / W=1", escalaLote);
    } else {
        LinhaTabela("NFC-e closes W=10 / W=1 closes per second", 0, ">= 3.5x, numbers exact");
        LinhaTabela("NFC-e close W=1 / fastest bare shape", 0, "<= 1.6x");
    }
    if (rc != 0) {
        std::printf("below the targets\n");
    }
    BenchSupport::DescartarBase(c, database);
    TConfigIni::DeleteInstance();
    return rc;
}
