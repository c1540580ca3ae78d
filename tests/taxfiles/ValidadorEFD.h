// A checker of the EFD ICMS/IPI file's figures, written from the Guia Prático (versions 3.0.x to
// 3.1.9, layouts 013 to 020) and independent of the writers: the layout version the period
// requires, C100's fields by the document's situation and model, the children a situation
// allows, the items every register names declared in 0200, the CST table of the declarant's
// regime, and the totals the government validator recomputes: C100 (VL_DOC included) against its
// C190s, C170 against C190, the entry credits and an entry's PIS/COFINS CST, C191's fields,
// block E against block C (E110, E116, E210, E310) and H005 against its H010s. Header only; the
// structure (field counts per version, parents, order, 9900 counts) is VerificarEFD's.
#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace ValidadorEFD {

// The layout version (COD_VER) of periods starting in a year: 013 in 2019 up to 020 in 2026, as
// the Atos COTEPE/ICMS publish them; 0 for a year outside.
inline int VersaoDoAno(int ano)
{
    return ano >= 2019 && ano <= 2026 ? 13 + (ano - 2019) : 0;
}

// An amount field in cents; an empty field is absent.
inline bool Centavos(const QString &campo, qint64 &valor)
{
    if (campo.isEmpty()) {
        return false;
    }
    QString s = campo;
    const bool negativo = s.startsWith(QLatin1Char('-'));
    if (negativo) {
        s.remove(0, 1);
    }
    const qsizetype v = s.indexOf(QLatin1Char(','));
    const QString inteiro = v < 0 ? s : s.left(v);
    QString fracao = v < 0 ? QString() : s.mid(v + 1);
    fracao = (fracao + QStringLiteral("00")).left(2);
    valor = inteiro.toLongLong() * 100 + fracao.toLongLong();
    if (negativo) {
        valor = -valor;
    }
    return true;
}

inline qint64 C(const QStringList &f, int i)
{
    qint64 v = 0;
    Centavos(f.value(i), v);
    return v;
}

inline bool Entrada(const QString &cfop)
{
    return cfop.startsWith(QLatin1Char('1')) || cfop.startsWith(QLatin1Char('2')) || cfop.startsWith(QLatin1Char('3'));
}

inline bool Saida(const QString &cfop)
{
    return cfop.startsWith(QLatin1Char('5')) || cfop.startsWith(QLatin1Char('6')) || cfop.startsWith(QLatin1Char('7'));
}

inline bool DevolucaoSt(const QString &cfop);

// Guia Prático, C170/C190: entries whose ICMS the buyer may not credit (use and consumption,
// fixed assets, goods bought under ST, CST x10/x60, CSOSN 500) carry no ICMS values. A return of
// goods the shop sold is no purchase: it gives back the own ICMS of the sale (LC 87/96 art. 20).
inline bool SemCredito(const QString &cfop, const QString &cst)
{
    static const QSet<QString> cfops{"1551", "2551", "3551", "1406", "2406", "1556",
                                     "2556", "3556", "1407", "2407", "1403", "2403"};
    if (!Entrada(cfop) || DevolucaoSt(cfop)) {
        return false;
    }
    const QString t = cst.right(2);
    return cfops.contains(cfop) || cst.endsWith(QLatin1String("500")) ||
           (cst != QLatin1String("500") && (t == QLatin1String("10") || t == QLatin1String("60")));
}

// E210 fields 04 (returns of goods sold under ST) and 05 (the ST refund).
inline bool DevolucaoSt(const QString &cfop)
{
    static const QSet<QString> d{"1410", "1411", "1414", "1415", "1660", "1661", "1662",
                                 "2410", "2411", "2414", "2415", "2660", "2661", "2662"};
    return d.contains(cfop);
}

inline bool RessarcimentoSt(const QString &cfop)
{
    return cfop == QLatin1String("1603") || cfop == QLatin1String("2603");
}

// What the file does not say of its declarant.
struct TOpcoes
{
    // The declarant's CRT: 1 or 4 (Simples Nacional) books CST_ICMS of C170 and C190 with the
    // CSOSN of table B, 2 or 3 with origin and CST (Guia Prático 3.0.3, C170 field 10: exits with
    // the CSOSN, entries "sob o enfoque do declarante"); 0 when not told: either table.
    int Crt = 0;
};

// CST_ICMS (N 003*): the origin (table A, 0 to 8) and the CST of table B, or, for a declarant of
// the Simples Nacional, the CSOSN.
inline bool CstIcmsValido(const QString &cst, int crt)
{
    static const QSet<QString> csosn{"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
    static const QSet<QString> b{"00", "02", "10", "15", "20", "30", "40", "41",
                                 "50", "51", "53", "60", "61", "70", "90"};
    const bool normal =
        cst.size() == 3 && cst.at(0) >= QLatin1Char('0') && cst.at(0) <= QLatin1Char('8') && b.contains(cst.mid(1));
    if (crt == 1 || crt == 4) {
        return csosn.contains(cst);
    }
    if (crt == 2 || crt == 3) {
        return normal;
    }
    return normal || csosn.contains(cst);
}

// The fields of C100 by the Guia's table (3.1.x, column "Obrig": O and OC) and its exceptions: a
// cancelled, denied or voided document (COD_SIT 02 to 05) fills only REG, IND_OPER, IND_EMIT,
// COD_MOD, COD_SIT, SER, NUM_DOC and CHV_NFE (none for a voided number); a document in effect
// fills IND_OPER, IND_EMIT, COD_PART (not on an NFC-e), COD_MOD, COD_SIT, NUM_DOC, CHV_NFE (NF-e
// and NFC-e), DT_DOC, VL_DOC, IND_PGTO and IND_FRT; an NFC-e informs no COD_PART, VL_BC_ICMS_ST,
// VL_ICMS_ST, VL_IPI, VL_PIS, VL_COFINS, VL_PIS_ST or VL_COFINS_ST. IND_FRT takes the codes of
// layout 012 on (0 to 4, 9), IND_PGTO 0, 1 or 2.
inline QStringList CamposC100(const QStringList &f)
{
    QStringList falhas;
    const QString sit = f.value(6);
    const QString mod = f.value(5);
    const QString doc = f.value(9);
    const auto exigir = [&](std::initializer_list<int> campos) {
        for (const int k : campos) {
            if (f.value(k).isEmpty()) {
                falhas << QStringLiteral("C100 campo %1 vazio (COD_SIT %2, %3)").arg(k).arg(sit, doc);
            }
        }
    };
    const auto vetar = [&](std::initializer_list<int> campos) {
        for (const int k : campos) {
            if (!f.value(k).isEmpty()) {
                falhas
                    << QStringLiteral("C100 campo %1 preenchido (COD_SIT %2, modelo %3, %4)").arg(k).arg(sit, mod, doc);
            }
        }
    };
    const auto dominio = [&](int k, const QStringList &valores) {
        if (!f.value(k).isEmpty() && !valores.contains(f.value(k))) {
            falhas << QStringLiteral("C100 campo %1 = %2 fora da tabela (%3)").arg(k).arg(f.value(k), doc);
        }
    };
    dominio(2, {"0", "1"});
    dominio(3, {"0", "1"});
    const QStringList emVigor{"00", "01", "06", "07", "08"};
    if (emVigor.contains(sit)) {
        exigir({2, 3, 5, 6, 8, 10, 12, 13, 17});
        if (mod == QLatin1String("55") || mod == QLatin1String("65")) {
            exigir({9});
        }
        if (mod == QLatin1String("65")) {
            vetar({4, 23, 24, 25, 26, 27, 28, 29});
        } else {
            exigir({4});
        }
        dominio(13, {"0", "1", "2"});
        dominio(17, {"0", "1", "2", "3", "4", "9"});
    } else if (sit == QLatin1String("02") || sit == QLatin1String("03") || sit == QLatin1String("04") ||
               sit == QLatin1String("05")) {
        exigir({2, 3, 5, 6, 8});
        if (sit != QLatin1String("05")) {
            exigir({9});
        }
        vetar({4, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29});
    } else {
        falhas << QStringLiteral("C100 COD_SIT %1 (%2)").arg(sit, doc);
    }
    return falhas;
}

// Everything found wrong with the figures of the file's lines; empty for a sound file.
inline QStringList Validar(const QStringList &linhas, const TOpcoes &opcoes = {})
{
    QStringList falhas;
    QList<QStringList> regs;
    for (const QString &l : linhas) {
        QStringList f = l.split(QLatin1Char('|'));
        if (f.size() < 3) {
            continue;
        }
        regs << f;
    }
    // Every item a register names is one of 0200 (Guia: COD_ITEM "deve existir no campo COD_ITEM
    // do Registro 0200").
    QSet<QString> itens;
    for (const QStringList &f : regs) {
        if (f.value(1) == QLatin1String("0200")) {
            itens.insert(f.value(2));
        }
    }
    for (const QStringList &f : regs) {
        static const QHash<QString, int> campoItem{{"C170", 3}, {"H010", 2}, {"K200", 3}, {"K230", 5}, {"K235", 3}};
        const auto it = campoItem.constFind(f.value(1));
        if (it != campoItem.constEnd() && !itens.contains(f.value(it.value()))) {
            falhas << QStringLiteral("%1 COD_ITEM %2 sem registro 0200").arg(f.value(1), f.value(it.value()));
        }
    }
    // 0000: the period's own layout.
    for (const QStringList &f : regs) {
        if (f.value(1) == QLatin1String("0000")) {
            const int ano = f.value(4).right(4).toInt();
            const int esperada = VersaoDoAno(ano);
            if (esperada == 0 || f.value(2) != QString::number(esperada).rightJustified(3, QLatin1Char('0'))) {
                falhas << QStringLiteral("0000: COD_VER %1 para o período de %2").arg(f.value(2), f.value(4));
            }
        }
    }

    // Block C: per document.
    qint64 debitos = 0, creditos = 0;
    qint64 stRetido = 0, stDevolucao = 0, stRessarcimento = 0, stOutros = 0;
    qint64 c101Difal = 0, c101Fcp = 0;
    const auto somaApuracao = [&](const QString &cfop, qint64 icms) {
        if ((Saida(cfop) && cfop != QLatin1String("5605")) || cfop == QLatin1String("1605")) {
            debitos += icms;
        } else if ((Entrada(cfop) && cfop != QLatin1String("1605")) || cfop == QLatin1String("5605")) {
            creditos += icms;
        }
    };
    for (qsizetype i = 0; i < regs.size(); ++i) {
        const QStringList &f = regs[i];
        const QString reg = f.value(1);
        if (reg == QLatin1String("C100")) {
            const QString sit = f.value(6);
            const bool mod55 = f.value(5) == QLatin1String("55");
            QList<QStringList> c190, c170, c191;
            qsizetype j = i + 1;
            for (; j < regs.size(); ++j) {
                const QString r = regs[j].value(1);
                if (!(r.startsWith(QLatin1String("C1")) && r != QLatin1String("C100"))) {
                    break;
                }
                if (sit != QLatin1String("00") && sit != QLatin1String("01") && sit != QLatin1String("06") &&
                    sit != QLatin1String("07") && sit != QLatin1String("08")) {
                    falhas << QStringLiteral("%1 sob documento de COD_SIT %2 (%3)").arg(r, sit, f.value(9));
                }
                if ((r == QLatin1String("C190") && !CstIcmsValido(regs[j].value(2), opcoes.Crt)) ||
                    (r == QLatin1String("C170") && !CstIcmsValido(regs[j].value(10), opcoes.Crt))) {
                    falhas << QStringLiteral("%1 com CST_ICMS %2 fora da tabela do CRT %3 (%4)")
                                  .arg(r, regs[j].value(r == QLatin1String("C190") ? 2 : 10))
                                  .arg(opcoes.Crt)
                                  .arg(f.value(9));
                }
                if (r == QLatin1String("C190")) {
                    c190 << regs[j];
                } else if (r == QLatin1String("C170")) {
                    c170 << regs[j];
                } else if (r == QLatin1String("C191")) {
                    c191 << regs[j];
                    if (!mod55) {
                        falhas << QStringLiteral("C191 sob documento de modelo %1 (%2)").arg(f.value(5), f.value(9));
                    }
                    // VL_FCP_OP for x00/x10/x20/x51/x70/x90, VL_FCP_ST for x10/x30/x70/x90,
                    // VL_FCP_RET for x60 only.
                    const QString t = regs[j - 1].value(2).right(2);
                    const QStringList op{"00", "10", "20", "51", "70", "90"}, st{"10", "30", "70", "90"};
                    if ((!regs[j].value(2).isEmpty() && !op.contains(t)) ||
                        (!regs[j].value(3).isEmpty() && !st.contains(t)) ||
                        (!regs[j].value(4).isEmpty() && t != QLatin1String("60"))) {
                        falhas << QStringLiteral("C191 com campo de FCP para o CST %1 (%2)")
                                      .arg(regs[j - 1].value(2), f.value(9));
                    }
                } else if (r == QLatin1String("C101")) {
                    c101Fcp += C(regs[j], 2);
                    c101Difal += C(regs[j], 3);
                }
            }
            falhas += CamposC100(f);
            // C100 against its C190s (Guia: VL_DOC is the document's total, the sum of the VL_OPR
            // of its C190s, which hold the goods, the charges, the ST, the FCP-ST and the IPI less
            // the discounts; VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST and VL_IPI are the
            // sums of those of C190). An empty amount of a document in effect reads as zero; the
            // fields an NFC-e must leave empty are CamposC100's.
            const bool emVigor = sit == QLatin1String("00") || sit == QLatin1String("01") ||
                                 sit == QLatin1String("06") || sit == QLatin1String("07") || sit == QLatin1String("08");
            const bool mod65 = f.value(5) == QLatin1String("65");
            const struct
            {
                int c100, c190;
                const char *nome;
            } pares[] = {{12, 5, "VL_DOC"},        {21, 6, "VL_BC_ICMS"}, {22, 7, "VL_ICMS"},
                         {23, 8, "VL_BC_ICMS_ST"}, {24, 9, "VL_ICMS_ST"}, {25, 11, "VL_IPI"}};
            for (const auto &p : pares) {
                if (!emVigor || c190.isEmpty() || (mod65 && p.c100 >= 23)) {
                    continue;
                }
                const qint64 v = C(f, p.c100);
                qint64 soma = 0;
                for (const QStringList &g : c190) {
                    soma += C(g, p.c190);
                }
                if (soma != v) {
                    falhas << QStringLiteral("C100 %1 %2 <> soma dos C190 %3 (%4)")
                                  .arg(QLatin1String(p.nome))
                                  .arg(v)
                                  .arg(soma)
                                  .arg(f.value(9));
                }
            }
            // C170 against C190 by CST, CFOP and rate.
            if (!c170.isEmpty()) {
                QMap<QString, QPair<qint64, qint64>> porChave;
                for (const QStringList &it : c170) {
                    auto &s =
                        porChave[it.value(10) + QLatin1Char('/') + it.value(11) + QLatin1Char('/') + it.value(14)];
                    s.first += C(it, 13);
                    s.second += C(it, 15);
                    // Tables 4.3.3 and 4.3.4: 01 to 49 are exit codes, an acquisition's PIS and
                    // COFINS CST is 50 to 99.
                    if (Entrada(it.value(11))) {
                        for (const int campo : {25, 31}) {
                            bool ok = false;
                            const int cst = it.value(campo).toInt(&ok);
                            if (!ok || it.value(campo).size() != 2 || cst < 50 || cst > 99) {
                                falhas << QStringLiteral("C170 de entrada com %1 %2: CFOP %3 (%4)")
                                              .arg(campo == 25 ? QStringLiteral("CST_PIS")
                                                               : QStringLiteral("CST_COFINS"),
                                                   it.value(campo), it.value(11), f.value(9));
                            }
                        }
                    }
                    if (SemCredito(it.value(11), it.value(10)) && (C(it, 15) != 0 || C(it, 13) != 0)) {
                        falhas << QStringLiteral("C170 com ICMS em entrada sem direito a crédito: CFOP %1 CST %2 (%3)")
                                      .arg(it.value(11), it.value(10), f.value(9));
                    }
                }
                for (const QStringList &g : c190) {
                    const QString chave = g.value(2) + QLatin1Char('/') + g.value(3) + QLatin1Char('/') + g.value(4);
                    const auto s = porChave.value(chave);
                    if (porChave.contains(chave) && (s.first != C(g, 6) || s.second != C(g, 7))) {
                        falhas << QStringLiteral("C190 %1 <> soma dos C170 (%2)").arg(chave, f.value(9));
                    }
                }
            }
            for (const QStringList &g : c190) {
                const QString cfop = g.value(3);
                somaApuracao(cfop, C(g, 7));
                if (SemCredito(cfop, g.value(2)) && (C(g, 7) != 0 || C(g, 6) != 0)) {
                    falhas << QStringLiteral("C190 com ICMS em entrada sem direito a crédito: CFOP %1 CST %2 (%3)")
                                  .arg(cfop, g.value(2), f.value(9));
                }
                const qint64 st = C(g, 9);
                if (cfop.startsWith(QLatin1Char('5')) || cfop.startsWith(QLatin1Char('6'))) {
                    stRetido += st;
                } else if (DevolucaoSt(cfop)) {
                    stDevolucao += st;
                } else if (RessarcimentoSt(cfop)) {
                    stRessarcimento += st;
                } else if (Entrada(cfop)) {
                    if (SemCredito(cfop, g.value(2)) && st != 0) {
                        falhas << QStringLiteral("C190 com ST creditado em entrada com ST já retido: CFOP %1 (%2)")
                                      .arg(cfop, f.value(9));
                    }
                    stOutros += st;
                }
            }
            i = j - 1;
        } else if (reg == QLatin1String("C320") || reg == QLatin1String("C390") || reg == QLatin1String("C490") ||
                   reg == QLatin1String("C850") || reg == QLatin1String("C890")) {
            // The summaries of the other document families count in E110 by their CFOP.
            somaApuracao(f.value(3), C(f, 7));
        }
    }

    // E110 and E116.
    for (qsizetype i = 0; i < regs.size(); ++i) {
        const QStringList &f = regs[i];
        const QString reg = f.value(1);
        if (reg == QLatin1String("E110")) {
            if (C(f, 2) != debitos) {
                falhas << QStringLiteral("E110 VL_TOT_DEBITOS %1 <> bloco C %2").arg(C(f, 2)).arg(debitos);
            }
            if (C(f, 6) != creditos) {
                falhas << QStringLiteral("E110 VL_TOT_CREDITOS %1 <> bloco C %2").arg(C(f, 6)).arg(creditos);
            }
            const qint64 saldo =
                C(f, 2) + C(f, 3) + C(f, 4) + C(f, 5) - (C(f, 6) + C(f, 7) + C(f, 8) + C(f, 9) + C(f, 10));
            if (C(f, 11) != (saldo > 0 ? saldo : 0) || C(f, 14) != (saldo < 0 ? -saldo : 0) ||
                C(f, 13) != C(f, 11) - C(f, 12)) {
                falhas << QStringLiteral("E110: saldos não conferem");
            }
            qint64 obrigacoes = 0;
            // The period E100 assesses: an obligation of it falls due after its end (the states'
            // calendars set a day of a later month), never inside the month assessed.
            QString fimPeriodo;
            for (qsizetype j = i - 1; j >= 0; --j) {
                if (regs[j].value(1) == QLatin1String("E100")) {
                    fimPeriodo = regs[j].value(3);
                    break;
                }
            }
            const auto ymd = [](const QString &ddmmaaaa) {
                return ddmmaaaa.mid(4, 4) + ddmmaaaa.mid(2, 2) + ddmmaaaa.left(2);
            };
            for (qsizetype j = i + 1; j < regs.size() && regs[j].value(1).startsWith(QLatin1String("E11")); ++j) {
                if (regs[j].value(1) == QLatin1String("E116")) {
                    obrigacoes += C(regs[j], 3);
                    if (fimPeriodo.size() == 8 && ymd(regs[j].value(4)) <= ymd(fimPeriodo)) {
                        falhas << QStringLiteral("E116 DT_VCTO %1 dentro do período apurado (até %2)")
                                      .arg(regs[j].value(4), fimPeriodo);
                    }
                }
            }
            if (obrigacoes != C(f, 13) + C(f, 15)) {
                falhas << QStringLiteral("E116 %1 <> VL_ICMS_RECOLHER + DEB_ESP %2")
                              .arg(obrigacoes)
                              .arg(C(f, 13) + C(f, 15));
            }
        }
    }
    // E210: all states together against block C (the state of each document is the file's
    // participant's, which the totals do not need).
    qint64 e210[15] = {};
    for (const QStringList &f : regs) {
        if (f.value(1) == QLatin1String("E210")) {
            for (int k = 3; k <= 15; ++k) {
                e210[k - 1] += C(f, k);
            }
            const qint64 saldo = C(f, 8) + C(f, 9) + C(f, 10) - (C(f, 3) + C(f, 4) + C(f, 5) + C(f, 6) + C(f, 7));
            if (C(f, 11) != (saldo > 0 ? saldo : 0) || C(f, 14) != (saldo < 0 ? -saldo : 0) ||
                C(f, 13) != C(f, 11) - C(f, 12)) {
                falhas << QStringLiteral("E210 %1: saldos não conferem").arg(f.join(QLatin1Char('|')));
            }
            const bool comSt = C(f, 4) || C(f, 5) || C(f, 6) || C(f, 8);
            if (f.value(2) != (comSt ? QLatin1String("1") : QLatin1String("0"))) {
                falhas << QStringLiteral("E210 IND_MOV_ST %1").arg(f.value(2));
            }
        }
    }
    if (e210[7] != stRetido || e210[3] != stDevolucao || e210[4] != stRessarcimento || e210[5] != stOutros) {
        falhas << QStringLiteral("E210 retenção/devolução/ressarcimento/outros %1/%2/%3/%4 <> bloco C %5/%6/%7/%8")
                      .arg(e210[7])
                      .arg(e210[3])
                      .arg(e210[4])
                      .arg(e210[5])
                      .arg(stRetido)
                      .arg(stDevolucao)
                      .arg(stRessarcimento)
                      .arg(stOutros);
    }
    // E310 against C101.
    qint64 e310Difal = 0, e310Fcp = 0;
    for (const QStringList &f : regs) {
        if (f.value(1) == QLatin1String("E310")) {
            e310Difal += C(f, 4);
            e310Fcp += C(f, 14);
        }
    }
    if (e310Difal != c101Difal || e310Fcp != c101Fcp) {
        falhas << QStringLiteral("E310 DIFAL/FCP %1/%2 <> C101 %3/%4")
                      .arg(e310Difal)
                      .arg(e310Fcp)
                      .arg(c101Difal)
                      .arg(c101Fcp);
    }
    // H005 against its H010s.
    for (qsizetype i = 0; i < regs.size(); ++i) {
        if (regs[i].value(1) != QLatin1String("H005")) {
            continue;
        }
        qint64 soma = 0;
        for (qsizetype j = i + 1; j < regs.size() && regs[j].value(1) == QLatin1String("H010"); ++j) {
            soma += C(regs[j], 6);
        }
        if (soma != C(regs[i], 3)) {
            falhas << QStringLiteral("H005 VL_INV %1 <> soma dos H010 %2").arg(C(regs[i], 3)).arg(soma);
        }
    }
    return falhas;
}

} // namespace ValidadorEFD
