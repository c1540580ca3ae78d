// An EFD file read back from its bytes by a checker of its own, independent of the writers: CR
// LF and no BOM, the block order, each register's place under its parent and among its
// siblings, the field counts of the layout, each block's opening and closing lines, and block
// 9's counts of every register type with its 9990 and 9999 totals.
#pragma once

#include "ValidadorEFD.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace VerificarEFD {

struct TLeiaute
{
    int ordem;  // among the registers under the same parent
    int campos; // REG included
    const char *pai;
};

// The layout of the registers this system writes.
inline const QHash<QString, TLeiaute> &Leiaute()
{
    static const QHash<QString, TLeiaute> t = [] {
        QHash<QString, TLeiaute> h{
            {"0000", {0, 15, ""}},     {"0001", {1, 2, ""}},      {"0005", {2, 10, "0001"}}, {"0100", {3, 14, "0001"}},
            {"0150", {4, 13, "0001"}}, {"0190", {5, 3, "0001"}},  {"0200", {6, 13, "0001"}}, {"0210", {0, 4, "0200"}},
            {"0400", {8, 3, "0001"}},  {"0990", {9, 2, ""}},      {"C100", {1, 29, "C001"}}, {"C170", {1, 38, "C100"}},
            {"C171", {1, 3, "C170"}},  {"C190", {2, 12, "C100"}}, {"C191", {1, 4, "C190"}},  {"C800", {6, 17, "C001"}},
            {"C400", {4, 5, "C001"}},  {"C405", {1, 7, "C400"}},  {"C410", {1, 3, "C405"}},  {"C420", {2, 5, "C405"}},
            {"C425", {1, 7, "C420"}},  {"C460", {3, 10, "C405"}}, {"C470", {1, 11, "C460"}}, {"C490", {4, 8, "C405"}},
            {"C300", {2, 11, "C001"}}, {"C310", {1, 2, "C300"}},  {"C320", {2, 9, "C300"}},  {"C321", {1, 10, "C320"}},
            {"C350", {3, 12, "C001"}}, {"C370", {1, 7, "C350"}},  {"C390", {2, 9, "C350"}},  {"C850", {1, 8, "C800"}},
            {"C860", {7, 6, "C001"}},  {"C890", {1, 8, "C860"}},  {"H005", {1, 4, "H001"}},  {"K100", {1, 3, "K001"}},
            {"K200", {1, 6, "K100"}},  {"K230", {2, 6, "K100"}},  {"K235", {1, 5, "K230"}},  {"1010", {1, 13, "1001"}},
            {"C101", {0, 4, "C100"}},  {"E300", {3, 4, "E001"}},  {"E310", {1, 22, "E300"}}, {"E316", {1, 10, "E310"}},
            {"1300", {2, 11, "1001"}}, {"1310", {1, 10, "1300"}}, {"1320", {1, 11, "1310"}}, {"1350", {3, 5, "1001"}},
            {"1360", {1, 3, "1350"}},  {"1370", {2, 4, "1350"}},  {"H010", {1, 11, "H005"}}, {"E100", {1, 3, "E001"}},
            {"E110", {1, 15, "E100"}}, {"E116", {1, 10, "E110"}}, {"E200", {2, 4, "E001"}},  {"E210", {1, 15, "E200"}},
            {"9001", {0, 2, ""}},      {"9900", {1, 3, "9001"}},  {"9990", {2, 2, ""}},      {"9999", {3, 2, ""}},
        };
        for (const char *b : {"B", "C", "D", "E", "G", "H", "K", "1"}) {
            h.insert(QLatin1String(b) + QStringLiteral("001"), {0, 2, ""});
            h.insert(QLatin1String(b) + QStringLiteral("990"), {9, 2, ""});
        }
        return h;
    }();
    return t;
}

// The field count of a register in the layout version the file declares (Guia Prático: 1010
// gains IND_REST_RESSARC_COMPL_ICMS in layout 014, 1310 gains CAP_TANQUE in layout 020).
inline int CamposNaVersao(const QString &reg, int campos, int versao)
{
    if (reg == QLatin1String("1010") && versao >= 14) {
        return 14;
    }
    if (reg == QLatin1String("1310") && versao >= 20) {
        return 11;
    }
    return campos;
}

// Everything found wrong with the file's bytes; empty for a sound file.
inline QStringList Verificar(const QByteArray &bytes, const ValidadorEFD::TOpcoes &opcoes = {})
{
    QStringList falhas;
    if (!bytes.endsWith("\r\n") || bytes.startsWith("\xEF\xBB\xBF")) {
        falhas << QStringLiteral("fim de linha ou BOM");
    }
    QList<QByteArray> brutas = bytes.split('\n');
    brutas.removeLast();
    QStringList linhas;
    for (QByteArray b : brutas) {
        if (!b.endsWith('\r') || b.chopped(1).contains('\r')) {
            falhas << QStringLiteral("linha sem CR LF: ") + QString::fromLatin1(b);
        }
        linhas << QString::fromLatin1(b.chopped(1));
    }
    const QHash<QString, TLeiaute> &leiaute = Leiaute();
    QString blocos;
    QHash<QChar, QStringList> porBloco;
    QList<QString> ordemTipos;
    QHash<QString, qint64> contagem;
    int versao = 0;
    for (const QString &l : linhas) {
        if (!l.startsWith(QLatin1Char('|')) || !l.endsWith(QLatin1Char('|')) || l.size() < 6) {
            falhas << QStringLiteral("linha mal formada: ") + l;
            continue;
        }
        const QString reg = l.mid(1, 4);
        if (!contagem.contains(reg)) {
            ordemTipos << reg;
        }
        ++contagem[reg];
        const QChar bloco = reg.at(0);
        if (blocos.isEmpty() || blocos.back() != bloco) {
            blocos += bloco;
        }
        porBloco[bloco] << l;
        const auto it = leiaute.constFind(reg);
        if (reg == QLatin1String("0000")) {
            versao = l.section(QLatin1Char('|'), 2, 2).toInt();
        }
        if (it == leiaute.constEnd()) {
            falhas << QStringLiteral("registro fora do leiaute: ") + l;
        } else if (l.count(QLatin1Char('|')) - 1 != CamposNaVersao(reg, it->campos, versao)) {
            falhas << QStringLiteral("campos de %1: %2").arg(reg).arg(l.count(QLatin1Char('|')) - 1);
        }
    }
    if (blocos != QStringLiteral("0BCDEGHK19")) {
        falhas << QStringLiteral("ordem dos blocos: ") + blocos;
    }
    for (auto b = porBloco.cbegin(); b != porBloco.cend(); ++b) {
        const QStringList &l = b.value();
        const QString letra = b.key();
        // The open registers from the block's root down, each with the place of its last child.
        struct TAberto
        {
            QString reg;
            int ultimo;
        };
        QList<TAberto> abertos{{QString(), -1}};
        for (const QString &s : l) {
            const QString reg = s.mid(1, 4);
            const TLeiaute lt = leiaute.value(reg, {0, 0, ""});
            const QString pai = QLatin1String(lt.pai);
            while (abertos.size() > 1 && abertos.last().reg != pai) {
                abertos.removeLast();
            }
            if (abertos.last().reg != pai || lt.ordem < abertos.last().ultimo) {
                falhas << QStringLiteral("sequência: %1 fora do lugar").arg(reg);
            }
            abertos.last().ultimo = lt.ordem;
            abertos.append({reg, -1});
        }
        const int fixas = (letra == QLatin1String("0") || letra == QLatin1String("9")) ? 3 : 2;
        const QString abertura = letra == QLatin1String("0") ? l.value(1) : l.value(0);
        const QString indicador = l.size() > fixas ? QStringLiteral("0") : QStringLiteral("1");
        if (abertura != QLatin1Char('|') + letra + QStringLiteral("001|") + indicador + QLatin1Char('|')) {
            falhas << QStringLiteral("abertura: ") + abertura;
        }
        if (letra != QLatin1String("9") && l.last() != QLatin1Char('|') + letra + QStringLiteral("990|") +
                                                           QString::number(l.size()) + QLatin1Char('|')) {
            falhas << QStringLiteral("encerramento: ") + l.last();
        }
    }
    const QStringList &b9 = porBloco.value(QLatin1Char('9'));
    QStringList esperado9900;
    for (const QString &t : ordemTipos) {
        esperado9900 << QStringLiteral("|9900|%1|%2|").arg(t).arg(contagem.value(t));
    }
    QStringList lidas9900;
    for (const QString &s : b9) {
        if (s.startsWith(QLatin1String("|9900|"))) {
            lidas9900 << s;
        }
    }
    if (lidas9900 != esperado9900) {
        falhas << QStringLiteral("9900: ") + lidas9900.join(QLatin1Char(' '));
    }
    if (b9.size() < 2 || b9.at(b9.size() - 2) != QStringLiteral("|9990|%1|").arg(b9.size()) ||
        b9.last() != QStringLiteral("|9999|%1|").arg(linhas.size())) {
        falhas << QStringLiteral("9990/9999");
    }
    // The figures, by the Guia's own rules.
    falhas += ValidadorEFD::Validar(linhas, opcoes);
    return falhas;
}

} // namespace VerificarEFD
