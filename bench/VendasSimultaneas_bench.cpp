// Registers selling at once: W workstations (processes of their own, each with its own data module
// and connection) each close 50 non-fiscal counter sales of 5 to 20 items drawn from 40 shared
// products, through the close the sale dialog runs, for W = 1, 2, 5 and 10. Prints, per W, the
// finished sales per second, the median and 90th-percentile close time and the messages shown to
// the cashiers; fails when a message was shown or a sale was not finished at any W, or when W = 10
// finishes fewer than 4 times the sales per second of W = 1.
//
// The program runs itself as each workstation: "--caixa <database> <register> <seed>" closes the
// sales once it reads a line on its input, and prints one line per close.
#include "BenchSupport.h"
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
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int VsVendas = 50;   // sales per workstation
constexpr int VsProdutos = 40; // shared products
constexpr int VsMinItens = 5;
constexpr int VsMaxItens = 20;
constexpr int VsCaixas[] = {1, 2, 5, 10};

int g_vsMensagens = 0; // messages shown in this workstation

// The cashier's answers: every message counted (a close that finishes shows none), every
// question No, nothing typed.
class VsPresenter : public TMessagePresenter
{
public:
    int messageBox(const QString &text, const QString &, int) override
    {
        ++g_vsMensagens;
        std::printf("erro=%s\n", qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        return MsgResult::No;
    }
    int timedMessage(const QString &message, const QString &, unsigned, const QFont *, int, bool) override
    {
        return messageBox(message, QString(), 0);
    }
    bool passwordQuery(const QString &, const QString &, QString &) override { return false; }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
};

// One workstation: its sales closed one after the other, each close timed.
int Caixa(const QString &database, int caixa, quint32 semente)
{
    QTemporaryDir home;
    qputenv("KELMORA_HOME", home.path().toUtf8());
    SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
    SetMessagePresenter(std::make_unique<VsPresenter>());
    auto dm = std::make_unique<TDM1>();
    try {
        dm->TimerReconect->stop();
        BenchSupport::Configurar(*dm->ZConnection, database);
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
    IdCaixaAtual = caixa;
    IdOperadorLogado = QStringLiteral("1");
    QRandomGenerator sorte(semente);
    std::printf("pronto\n");
    std::fflush(stdout);
    std::string linha;
    std::getline(std::cin, linha);
    for (int n = 0; n < VsVendas; ++n) {
        TVenda venda(dm->ZConnection, TModoVenda::VendaBalcao);
        venda.NewVenda();
        const int itens = int(sorte.bounded(VsMinItens, VsMaxItens + 1));
        qint64 total = 0;
        for (int k = 0; k < itens; ++k) {
            auto *i = new uDtoItensVenda::TItemVendaDto(true);
            i->IdProduto = 1 + sorte.bounded(VsProdutos);
            i->Nome = QStringLiteral("RACAO %1").arg(i->IdProduto);
            i->Qtde = Currency::fromSql(QStringLiteral("1"));
            i->ValUn = Currency::fromSql(QString::number(10 + i->IdProduto));
            i->Tipo = QStringLiteral("P");
            i->Un = QStringLiteral("UN");
            total += 10 + i->IdProduto;
            venda.AddItem(i);
        }
        auto pagamento = std::make_shared<uDtoFormaPgto::TListaFormaPgto>();
        auto *f = new uDtoFormaPgto::TFormaPgtoDto;
        f->SetCodTipoPg(QStringLiteral("01"));
        f->SetDescricao(QStringLiteral("DINHEIRO"));
        f->SetTipoNFCe(1);
        f->Tipo = uDtoFormaPgto::tfpEntrada;
        f->Valor = Currency::fromSql(QString::number(total));
        pagamento->Add(f);
        venda.SetPagamento(pagamento);

        FechamentoVendaBalcao::TEmissaoVendaBalcao emissao(venda, *dm->ZConnection);
        emissao.Titulo = QStringLiteral("Venda");
        const int antes = g_vsMensagens;
        QElapsedTimer relogio;
        relogio.start();
        const FechamentoVendaBalcao::TFimEmissao fim =
            emissao.Emitir(TTipoEmissaoDocumento::dNaoFiscal, false, false);
        const double ms = double(relogio.nsecsElapsed()) / 1e6;
        const bool concluida = fim == FechamentoVendaBalcao::TFimEmissao::Concluida && g_vsMensagens == antes;
        std::printf("venda=%s %.3f\n", concluida ? "F" : "X", ms);
    }
    std::fflush(stdout);
    dm->ZConnection->Rollback();
    dm.reset();
    TConfigIni::DeleteInstance();
    SetMessagePresenter(nullptr);
    return 0;
}

double Percentil(std::vector<double> v, double p)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

struct VsRodada
{
    int caixas = 0;
    int finalizadas = 0; // in the database
    int erros = 0;       // messages shown
    double segundos = 0;
    std::vector<double> tempos;
};

// W workstations at once, started together once all are connected.
bool Rodar(const QString &database, TConexao &c, int caixas, VsRodada &r)
{
    r.caixas = caixas;
    QSqlQuery q(c.Db());
    const auto finalizadas = [&q]() {
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE status = 'F'")) && q.next() ? q.value(0).toInt()
                                                                                                    : -1;
    };
    const int antes = finalizadas();
    c.Commit();
    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int i = 0; i < caixas; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--caixa"), database, QString::number(100 + i), QString::number(caixas * 1000 + i)});
        filhos.push_back(std::move(p));
    }
    for (auto &p : filhos) {
        while (!p->canReadLine()) {
            if (!p->waitForReadyRead(120000)) {
                std::fprintf(stderr, "bench: a workstation did not start\n");
                return false;
            }
        }
        p->readLine();
    }
    QElapsedTimer relogio;
    relogio.start();
    for (auto &p : filhos) {
        p->write("\n");
        p->waitForBytesWritten();
    }
    for (auto &p : filhos) {
        p->waitForFinished(-1);
    }
    r.segundos = double(relogio.nsecsElapsed()) / 1e9;
    for (auto &p : filhos) {
        for (const QByteArray &l : p->readAll().split('\n')) {
            if (l.startsWith("venda=")) {
                r.tempos.push_back(l.mid(8).trimmed().toDouble());
            } else if (l.startsWith("erro=")) {
                ++r.erros;
            }
        }
        if (p->exitCode() != 0) {
            std::fprintf(stderr, "bench: a workstation ended with %d\n", p->exitCode());
            return false;
        }
    }
    r.finalizadas = finalizadas() - antes;
    c.Commit();
    return true;
}

bool Preparar(TConexao &c)
{
    using BenchSupport::Exec;
    QStringList caixas;
    for (int i = 0; i < 10; ++i) {
        caixas << QStringLiteral("(%1, 'C', 'CAIXA %1')").arg(100 + i);
    }
    const bool ok =
        Exec(c, QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, "
                               "tpRestaurante, comissaoVenda) VALUES (10, 'REVENDA', 'P', '00', 'N', 'N', 0)")) &&
        Exec(c, QStringLiteral("INSERT INTO marcas (idMarca, descricao) VALUES (1, 'MARCA X')")) &&
        Exec(c, QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, status, nome, un, codBarras, "
                               "valVenda, valCompra, valAquisicao, custo, tpManufatura, cstICMS, pICMS, cstIPI, "
                               "codCFOP, cstPIS, cstCOFINS, ncm) SELECT seq, 10, 1, 'A', CONCAT('RACAO ', seq), 'UN', "
                               "'', 10 + seq, 5, 5, 6, 'T', '102', 0, '99', '5102', '49', '49', '23091000' "
                               "FROM seq_1_to_%1")
                    .arg(VsProdutos)) &&
        Exec(c, QStringLiteral("UPDATE produtos_estoque SET estoque = 1000000")) &&
        Exec(c, QStringLiteral("REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES ") + caixas.join(QStringLiteral(", "))) &&
        Exec(c, QStringLiteral("REPLACE INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES "
                               "(1, 'MARIA', 'maria')")) &&
        Exec(c, QStringLiteral("REPLACE INTO tipo_pg (codTipoPg, descricao, parcelado, taxa, tPag) VALUES "
                               "('01', 'DINHEIRO', 'N', 0, 1)")) &&
        Exec(c, QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                               "('1.01', 'VENDAS', 'L', 'C')"));
    if (!ok) {
        return false;
    }
    SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"));
    SetCfgCode(c, Cfg::InfoGeral_idEstoquePadraoVenda, QStringLiteral("1"));
    SetCfgBool(c, Cfg::NFCe_ativado, false);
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
    QTemporaryDir home;
    qputenv("KELMORA_HOME", home.path().toUtf8());
    SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
    const QString database = QStringLiteral("kb_vendassimultaneas_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<TConexao> c;
    int rc = 0;
    if (!BenchSupport::CriarBase(c, database) || !Preparar(*c)) {
        BenchSupport::DescartarBase(c, database);
        return 1;
    }
    QList<VsRodada> rodadas;
    for (const int w : VsCaixas) {
        VsRodada r;
        if (!Rodar(database, *c, w, r)) {
            rc = 1;
            break;
        }
        std::printf("W=%2d: %4d/%4d sales finished, %3d errors shown, %7.1f sales/s, close median %.1f ms, "
                    "p90 %.1f ms\n",
                    w, r.finalizadas, w * VsVendas, r.erros, r.segundos > 0 ? r.finalizadas / r.segundos : 0.0,
                    Percentil(r.tempos, 0.5), Percentil(r.tempos, 0.9));
        std::fflush(stdout);
        if (r.erros != 0 || r.finalizadas != w * VsVendas) {
            rc = 1;
        }
        rodadas << r;
    }
    const char *const linha = "W=10 / W=1 finished sales per second";
    if (rodadas.size() == int(std::size(VsCaixas))) {
        const double um = rodadas.first().finalizadas / rodadas.first().segundos;
        const double dez = rodadas.last().finalizadas / rodadas.last().segundos;
        std::printf("W=10 / W=1 finished sales per second: %.2fx (target 4x on 8 cores)\n", dez / um);
        LinhaTabela(linha, dez / um, ">= 4x, no errors", dez >= 4 * um && rc == 0);
        if (dez < 4 * um) {
            rc = 1;
        }
    } else {
        LinhaTabela(linha, 0, ">= 4x, no errors");
    }
    if (rc != 0) {
        std::printf("below the targets\n");
    }
    BenchSupport::DescartarBase(c, database);
    TConfigIni::DeleteInstance();
    return rc;
}
