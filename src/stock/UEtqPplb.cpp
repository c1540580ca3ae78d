// PPLB, as the printers' programming manual gives it: one command per line (ended by CR LF),
// a label opened by "N" (clear the image buffer) and printed by "P"; positions, bar widths
// and bar heights in dots, so millimetres are turned into dots by the resolution. Texts and
// barcode data go in double quotes, inside which a quote and a backslash are escaped.
// EPL2 is the command set PPLB follows: the same class writes both, each under its own name.
#include "stock/UImpressoraEtiqueta.h"

#include "core/Exception.h"

#include <algorithm>

namespace {

const QByteArray UEtqPplb_Fim = QByteArrayLiteral("\r\n");

// Rotation: 0 normal, 1 turned 90, 2 turned 180, 3 turned 270 degrees (clockwise).
char UEtqPplb_Rotacao(TEtqOrientacao o)
{
    switch (o) {
    case or270:
        return '1';
    case or180:
        return '2';
    case or90:
        return '3';
    case orNormal:
        break;
    }
    return '0';
}

QByteArray UEtqPplb_Aspas(const QString &texto)
{
    QString t = EtqSemControles(texto);
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + EtqCodificar(t) + '"';
}

QByteArray UEtqPplb_N(int v)
{
    return QByteArray::number(std::max(v, 0));
}

class TEtqPplb : public TEtqLinguagem
{
public:
    explicit TEtqPplb(const char *nome) : m_nome(nome) {}

    QByteArray Inicio(const TEtqConfig &cfg) override
    {
        QByteArray r = UEtqPplb_Fim; // an empty line ends whatever the printer was given before
        if (cfg.BackFeed == bfOn) {
            r += "JF" + UEtqPplb_Fim; // JF: back-feed on
        } else if (cfg.BackFeed == bfOff) {
            r += "JB" + UEtqPplb_Fim; // JB: back-feed off
        }
        r += 'D' + QByteArray::number(std::clamp(cfg.Temperatura, 0, 15)) + UEtqPplb_Fim; // Dn: density (heat)
        if (cfg.Velocidade >= 0) {
            r += 'S' + QByteArray::number(cfg.Velocidade) + UEtqPplb_Fim; // Sn: print speed
        }
        return r;
    }

    QByteArray Etiqueta(const TEtqConfig &cfg, const QList<TEtqElemento> &elementos, int copias, int) override
    {
        // No feed command per label in PPLB: the printer feeds to the next gap by itself.
        QByteArray r = "N" + UEtqPplb_Fim; // N: clear the image buffer (the printer's label memory)
        for (const TEtqElemento &e : elementos) {
            const QByteArray xy = UEtqPplb_N(cfg.EmPontos(e.Horizontal)) + ',' + UEtqPplb_N(cfg.EmPontos(e.Vertical)) +
                                  ',' + UEtqPplb_Rotacao(e.Orientacao) + ',';
            if (e.Tipo == TEtqElemento::Texto) {
                if (e.Fonte < 1 || e.Fonte > 9) {
                    throw Exception(QStringLiteral("TEtqPplb.Etiqueta: \rFonte %1 não existe em %2.")
                                        .arg(e.Fonte)
                                        .arg(QString::fromLatin1(m_nome)));
                }
                // Ax,y,rotation,font,horizontal,vertical,N|R,"text"
                r += 'A' + xy + QByteArray::number(e.Fonte) + ',' + QByteArray::number(std::clamp(e.MultH, 1, 8)) +
                     ',' + QByteArray::number(std::clamp(e.MultV, 1, 9)) + ',' + (e.Reverso ? 'R' : 'N') + ',' +
                     UEtqPplb_Aspas(e.Conteudo) + UEtqPplb_Fim;
            } else {
                // Bx,y,rotation,E30 (EAN-13),narrow,wide,height,B|N (digits shown),"12 digits"
                r += 'B' + xy + "E30," + UEtqPplb_N(e.BarraFina) + ',' + UEtqPplb_N(e.BarraLarga) + ',' +
                     UEtqPplb_N(cfg.EmPontos(e.AlturaBarras)) + ',' + (e.ExibeCodigo == becNAO ? 'N' : 'B') + ',' +
                     UEtqPplb_Aspas(e.Conteudo.left(12)) + UEtqPplb_Fim;
            }
        }
        r += 'P' + QByteArray::number(std::max(copias, 1)) + UEtqPplb_Fim; // Pn: print n copies
        return r;
    }

    QByteArray Fim(const TEtqConfig &) override { return {}; }

private:
    const char *m_nome;
};

} // namespace

std::unique_ptr<TEtqLinguagem> CriarLinguagemPplb()
{
    return std::make_unique<TEtqPplb>("PPLB");
}

std::unique_ptr<TEtqLinguagem> CriarLinguagemEpl2()
{
    return std::make_unique<TEtqPplb>("EPL2");
}
