#include "taxfiles/UBloco1.h"

#include "core/Currency.h"
#include "core/uCalculo.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QVariant>

#include <map>

namespace UBloco1 {

namespace {

using UBaseEFD::AbrirConsulta;
using UBaseEFD::DecimalCampo;
using UBaseEFD::TextoCampo;

const QString UBloco1_Data = QStringLiteral("ddmmyyyy");

using UBloco1_Dia = QPair<qint64, QDate>;

// The day's book: opening, received, available, sold, book stock, loss, gain and measured, the
// four read figures rounded to two decimals by the ABNT rule.
struct UBloco1_Livro
{
    // V, E, L and G are derived from the four rounded figures, so V = A + R, E = V - S and C = E -
    // L + G hold exactly in what is written.
    Currency A, R, V, S, E, L, G, C;
};

// Example: opening 1000, received 500, sold 300 and measured 1190 give V 1500, E 1200, L 10 and G
// 0; measured 1205 would give L 0 and G 5. At most one of L and G differs from zero, and both are
// zero when book and measurement agree.
UBloco1_Livro UBloco1_Calcular(Currency abertura, Currency recebido, Currency vendido, Currency fechamento)
{
    UBloco1_Livro l;
    // Rounding comes before the sums: adding first and rounding later could leave a total one
    // hundredth away from its printed parts.
    l.A = TCalculo::Arredondamento(abertura, 2);
    l.R = TCalculo::Arredondamento(recebido, 2);
    l.S = TCalculo::Arredondamento(vendido, 2);
    l.C = TCalculo::Arredondamento(fechamento, 2);
    l.V = l.A + l.R;
    l.E = l.V - l.S;
    l.L = l.E > l.C ? l.E - l.C : Currency();
    l.G = l.C > l.E ? l.C - l.E : Currency();
    return l;
}

QString UBloco1_Digitos(const QString &s)
{
    QString r;
    for (const QChar c : s) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            r += c;
        }
    }
    return r;
}

} // namespace

const QStringList &TBloco1::GetStrings()
{
    Clear();
    if (GravarDadosLMC) {
        // Runs before any line is written. The second text of a pair names a column, or is empty
        // where the table itself is meant. A fuel table newly read by the methods below belongs in
        // this list.
        UBaseEFD::ExigirTabelas(fConector, {{QStringLiteral("tanques"), QString()},
                                            {QStringLiteral("tanque_leitura"), QString()},
                                            {QStringLiteral("bombas"), QString()},
                                            {QStringLiteral("bombas_lacres"), QString()},
                                            {QStringLiteral("bicos"), QString()},
                                            {QStringLiteral("descontinuidade_encerrante"), QString()},
                                            {QStringLiteral("vendas"), QStringLiteral("idBico")},
                                            {QStringLiteral("vendas"), QStringLiteral("encerranteInicial")},
                                            {QStringLiteral("vendas"), QStringLiteral("encerranteFinal")}});
    }
    Detalhe(QStringLiteral("Gerando Registro 1001"));
    AbrirBloco(QStringLiteral("1"));
    Detalhe(QStringLiteral("Gerando Registro 1010"));
    Reg1010();
    Detalhe(QStringLiteral("Gerando Registro 1300"));
    if (GravarDadosLMC) {
        Reg1300();
    }
    Detalhe(QStringLiteral("Gerando Registro 1350"));
    if (GravarDadosLMC) {
        Reg1350();
    }
    Detalhe(QStringLiteral("Gerando Registro 1990"));
    FecharBloco(QStringLiteral("1"));
    return Linhas();
}

void TBloco1::Reg1010()
{
    // Stays false with the flag off, so 1010 does not announce fuel books that the file will not
    // hold, and the fuel tables are not read.
    bool comb = false;
    if (GravarDadosLMC) {
        QSqlQuery q = AbrirConsulta(fConector,
                                    QStringLiteral("SELECT 1 FROM tanque_leitura "
                                                   "WHERE DATE(dtLeitura) BETWEEN ? AND ? LIMIT 1"),
                                    {DataInicio, DataFim});
        comb = q.next();
    }
    // The fuel indicator is the third after the register code. The code, two N, this one and the
    // nine of the loop make 13 fields; the layout test below adds the 14th.
    QString l = QStringLiteral("|1010|N|N|") + (comb ? QStringLiteral("S|") : QStringLiteral("N|"));
    for (int i = 0; i < 9; ++i) {
        l += QStringLiteral("N|");
    }
    // From layout 014 (2020) the register has a 14th field, IND_REST_RESSARC_COMPL_ICMS: this
    // system keeps no restitution, refund or complement of ST, so "N".
    if (UBaseEFD::ExigirVersaoLeiaute(DataInicio, DataFim) >= 14) {
        l += QStringLiteral("N|");
    }
    Add(l);
}

void TBloco1::Reg1300()
{
    const QVariantList periodo{DataInicio, DataFim};
    // Received by fuel and day.
    QHash<UBloco1_Dia, Currency> recebido;
    QSqlQuery r = AbrirConsulta(fConector,
                                QStringLiteral("SELECT i.idProduto, m.dtMovimentacao, SUM(i.qtde) FROM itens i "
                                               "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                                               "WHERE m.stMov = ? AND m.modoMov = ? "
                                               "AND m.dtMovimentacao BETWEEN ? AND ? "
                                               "GROUP BY i.idProduto, m.dtMovimentacao"),
                                {QStringLiteral("E"), QStringLiteral("E"), DataInicio, DataFim});
    while (r.next()) {
        recebido.insert(qMakePair(r.value(0).toLongLong(), r.value(1).toDate()), DecimalCampo(r, 2));
    }
    // Sold by fuel and day, calibrations and cancelled sales left out.
    QHash<UBloco1_Dia, Currency> vendido;
    // COALESCE keeps the sales with a null status: NULL NOT IN (...) is unknown, not true, and
    // would drop them. Status 1 marks the calibrations, which are summed separately below.
    QSqlQuery s = AbrirConsulta(
        fConector,
        QStringLiteral("SELECT iv.idProduto, DATE(v.dtVenda), SUM(iv.qtde) FROM itens_vendas iv "
                       "JOIN vendas v ON v.idVenda = iv.idVenda "
                       "WHERE iv.cancelado = ? AND COALESCE(v.status, ?) NOT IN (?, ?) "
                       "AND v.dtVenda BETWEEN ? AND ? "
                       "GROUP BY iv.idProduto, DATE(v.dtVenda)"),
        {QStringLiteral("N"), QStringLiteral(""), QStringLiteral("1"), QStringLiteral("C"), DataInicio, DataFim});
    while (s.next()) {
        // The GROUP BY returns one row per fuel and date, so insert does not replace an earlier
        // figure.
        vendido.insert(qMakePair(s.value(0).toLongLong(), s.value(1).toDate()), DecimalCampo(s, 2));
    }
    // Each tank's reading of the day, and the tanks of each fuel.
    QHash<UBloco1_Dia, QPair<Currency, Currency>> leituras;
    QSqlQuery t = AbrirConsulta(fConector,
                                QStringLiteral("SELECT idTanque, DATE(dtLeitura), SUM(inicioDia), SUM(fimDia) "
                                               "FROM tanque_leitura WHERE DATE(dtLeitura) BETWEEN ? AND ? "
                                               "GROUP BY idTanque, DATE(dtLeitura)"),
                                periodo);
    while (t.next()) {
        leituras.insert(qMakePair(t.value(0).toLongLong(), t.value(1).toDate()),
                        qMakePair(DecimalCampo(t, 2), DecimalCampo(t, 3)));
    }
    QHash<qint64, QList<qint64>> tanques;
    QSqlQuery tq =
        AbrirConsulta(fConector, QStringLiteral("SELECT idTanque, idProduto FROM tanques ORDER BY idTanque"));
    while (tq.next()) {
        tanques[tq.value(1).toLongLong()].append(tq.value(0).toLongLong());
    }
    // The nozzles' day: opening and closing totaliser readings over every sale, calibrations
    // and the intervention.
    struct TBico
    {
        qint64 Bico;
        // The lowest initial and the highest final reading of the day, so the order in which the
        // sales were stored does not matter.
        Currency Abertura, Fechamento;
    };
    QHash<UBloco1_Dia, QList<TBico>> bicos;
    QSqlQuery b = AbrirConsulta(
        fConector,
        QStringLiteral("SELECT bc.idTanque, v.idBico, DATE(v.dtVenda), MIN(v.encerranteInicial), "
                       "MAX(v.encerranteFinal) FROM vendas v JOIN bicos bc ON bc.idBico = v.idBico "
                       "WHERE v.dtVenda BETWEEN ? AND ? GROUP BY bc.idTanque, v.idBico, DATE(v.dtVenda) "
                       "ORDER BY v.idBico"),
        periodo);
    while (b.next()) {
        // Keyed by tank and day, not by nozzle, because 1320 is written under its tank. The ORDER
        // BY keeps the nozzles of a list in key order.
        bicos[qMakePair(b.value(0).toLongLong(), b.value(2).toDate())].append(
            TBico{b.value(1).toLongLong(), DecimalCampo(b, 3), DecimalCampo(b, 4)});
    }
    QHash<UBloco1_Dia, Currency> afericoes;
    // The totaliser counted this volume although it was not sold, so it is kept per nozzle and day
    // for 1320 to take off.
    QSqlQuery a = AbrirConsulta(fConector,
                                QStringLiteral("SELECT v.idBico, DATE(v.dtVenda), SUM(iv.qtde) FROM vendas v "
                                               "JOIN itens_vendas iv ON iv.idVenda = v.idVenda "
                                               "WHERE v.status = ? AND v.dtVenda BETWEEN ? AND ? "
                                               "GROUP BY v.idBico, DATE(v.dtVenda)"),
                                {QStringLiteral("1"), DataInicio, DataFim});
    while (a.next()) {
        afericoes.insert(qMakePair(a.value(0).toLongLong(), a.value(1).toDate()), DecimalCampo(a, 2));
    }
    QHash<UBloco1_Dia, QString> intervencoes;
    QSqlQuery d = AbrirConsulta(fConector,
                                QStringLiteral("SELECT idBico, DATE(dtDescontinuidade), numero, motivo, nomeTecnico, "
                                               "CNPJEmpresa, CPFTecnico FROM descontinuidade_encerrante "
                                               "WHERE DATE(dtDescontinuidade) BETWEEN ? AND ?"),
                                periodo);
    while (d.next()) {
        const UBloco1_Dia chave(d.value(0).toLongLong(), d.value(1).toDate());
        // An intervention numbered below 1 is written as none.
        if (d.value(2).toLongLong() < 1) {
            // The empty text is stored only if the nozzle has no entry that day, so it cannot wipe
            // out a numbered intervention already found.
            if (!intervencoes.contains(chave)) {
                intervencoes.insert(chave, QString());
            }
            continue;
        }
        // The first numbered intervention read for a nozzle and day stays, and later ones are
        // passed over. An empty entry from the branch above does not stop a numbered one from
        // replacing it.
        if (!intervencoes.value(chave).isEmpty()) {
            continue;
        }
        // Five fields with their bars, ready to drop into 1320; they must stay as many as the five
        // bare bars written there when there is no intervention.
        intervencoes.insert(chave, GetStrEFD(d.value(2).toLongLong()) + GetStrEFD(TextoCampo(d, 3)) +
                                       GetStrEFD(TextoCampo(d, 4)) + GetStrEFD(UBloco1_Digitos(TextoCampo(d, 5))) +
                                       GetStrEFD(UBloco1_Digitos(TextoCampo(d, 6))));
    }

    // One book per fuel and day: the fuel's tanks' readings of the day summed, so a fuel kept
    // in several tanks is counted whole.
    QSqlQuery q = AbrirConsulta(fConector,
                                QStringLiteral("SELECT t.idProduto, DATE(l.dtLeitura), SUM(l.inicioDia), SUM(l.fimDia) "
                                               "FROM tanque_leitura l JOIN tanques t ON t.idTanque = l.idTanque "
                                               "WHERE DATE(l.dtLeitura) BETWEEN ? AND ? "
                                               "GROUP BY t.idProduto, DATE(l.dtLeitura) "
                                               "ORDER BY DATE(l.dtLeitura), t.idProduto"),
                                periodo);
    // The eight amounts in field order, shared by 1300 and 1310 so that the two layouts cannot
    // drift apart. Figures rounded to two decimals go out with three.
    const auto valores = [this](const UBloco1_Livro &l) {
        return GetStrEFD(l.A, 3) + GetStrEFD(l.R, 3) + GetStrEFD(l.V, 3) + GetStrEFD(l.S, 3) + GetStrEFD(l.E, 3) +
               GetStrEFD(l.L, 3) + GetStrEFD(l.G, 3) + GetStrEFD(l.C, 3);
    };
    while (q.next()) {
        const qint64 produto = q.value(0).toLongLong();
        const QDate dia = q.value(1).toDate();
        const UBloco1_Dia chave(produto, dia);
        // A day with no receipt or no sale has no key; value() then returns a default Currency,
        // which is zero, and the book is still computed.
        const Currency rec = recebido.value(chave);
        const Currency ven = vendido.value(chave);
        const UBloco1_Livro livro = UBloco1_Calcular(DecimalCampo(q, 2), rec, ven, DecimalCampo(q, 3));
        // A book stock of exactly zero skips the fuel for that day together with its tanks and
        // nozzles, as 1310 and 1320 are written further down this same pass.
        if (livro.E.isZero()) {
            continue;
        }
        Add(QStringLiteral("|1300|") + GetStrEFD(produto) + GetStrEFD(dia, UBloco1_Data) + valores(livro));
        for (const qint64 tanque : tanques.value(produto)) {
            const auto leitura = leituras.constFind(qMakePair(tanque, dia));
            // A tank of this fuel with no reading on the day gets no 1310, and its nozzles get no
            // 1320 either.
            if (leitura == leituras.constEnd()) {
                continue;
            }
            const UBloco1_Livro lt = UBloco1_Calcular(leitura->first, rec, ven, leitura->second);
            // Layout 020 (2026) adds CAP_TANQUE as field 11; the tank tables hold no capacity,
            // so the field is there and empty.
            Add(QStringLiteral("|1310|") + GetStrEFD(tanque) + valores(lt) +
                (UBaseEFD::VersaoLeiaute(DataInicio) >= 20 ? QStringLiteral("|") : QString()));
            for (const TBico &n : bicos.value(qMakePair(tanque, dia))) {
                const Currency afericao = afericoes.value(qMakePair(n.Bico, dia));
                const QString interv = intervencoes.value(qMakePair(n.Bico, dia));
                // Example: opening 1000, closing 1250 and a calibration of 20 give 1250 - 1000 -
                // 20 = 230 sold. The closing reading is written before the opening one.
                Add(QStringLiteral("|1320|") + GetStrEFD(n.Bico) +
                    (interv.isEmpty() ? QStringLiteral("|||||") : interv) + GetStrEFD(n.Fechamento, 3) +
                    GetStrEFD(n.Abertura, 3) + GetStrEFD(afericao, 3) +
                    GetStrEFD(n.Fechamento - n.Abertura - afericao, 3));
            }
        }
    }
}

void TBloco1::Reg1350()
{
    QHash<qint64, QStringList> lacres;
    // Seals applied before the period count too, as long as they were on by DataFim; DATE() lets
    // in one applied at any hour of the last day.
    QSqlQuery l = AbrirConsulta(fConector,
                                QStringLiteral("SELECT idBomba, lacre, dtAplicacao FROM bombas_lacres "
                                               "WHERE DATE(dtAplicacao) <= ? ORDER BY idBomba, dtAplicacao, lacre"),
                                {DataFim});
    while (l.next()) {
        // Finished lines are kept per pump, so the loop over the pumps below needs no further
        // query.
        lacres[l.value(0).toLongLong()].append(QStringLiteral("|1360|") + GetStrEFD(TextoCampo(l, 1)) +
                                               GetStrEFD(l.value(2).toDate(), UBloco1_Data));
    }
    QHash<qint64, QStringList> bicos;
    QSqlQuery n =
        AbrirConsulta(fConector, QStringLiteral("SELECT b.idBomba, b.idBico, t.idProduto, b.idTanque FROM bicos b "
                                                "LEFT JOIN tanques t ON t.idTanque = b.idTanque ORDER BY b.idBico"));
    while (n.next()) {
        // The LEFT JOIN keeps a nozzle whose tank is not found. Fuel and tank are read as text,
        // because toLongLong would turn a null into 0.
        bicos[n.value(0).toLongLong()].append(QStringLiteral("|1370|") + GetStrEFD(n.value(1).toLongLong()) +
                                              GetStrEFD(TextoCampo(n, 2)) + GetStrEFD(TextoCampo(n, 3)));
    }
    QSqlQuery b = AbrirConsulta(fConector, QStringLiteral("SELECT idBomba, numSerie, fabricante, modelo, tipoMedicao "
                                                          "FROM bombas ORDER BY idBomba"));
    while (b.next()) {
        const qint64 id = b.value(0).toLongLong();
        Add(QStringLiteral("|1350|") + GetStrEFD(TextoCampo(b, 1)) + GetStrEFD(TextoCampo(b, 2)) +
            GetStrEFD(TextoCampo(b, 3)) + GetStrEFD(TextoCampo(b, 4)));
        const QStringList seus = lacres.value(id);
        // A pump without a seal is reported but not dropped: its 1350 is already added, its 1370
        // lines still follow, and the loop goes on to the next pump.
        if (seus.isEmpty()) {
            AddErro(QStringLiteral("1360"), QString::number(id),
                    QStringLiteral("Adicione no minimo um lacre para a bomba ") + QString::number(id) +
                        QStringLiteral(" com a data de aplicação igual ou inferior a ") +
                        DataFim.toString(QStringLiteral("dd/MM/yyyy")));
        }
        // The 1360 and 1370 lines belong to the 1350 just written, so they go out in register
        // order, seals and then nozzles, before the next pump.
        for (const QString &s : seus) {
            Add(s);
        }
        for (const QString &s : bicos.value(id)) {
            Add(s);
        }
    }
}

} // namespace UBloco1
