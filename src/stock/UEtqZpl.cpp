// ZPL II, as the printers' programming guide gives it: a label is a format between "^XA" and
// "^XZ", each field placed by "^FO" (origin in dots) and ended by "^FS". Millimetres are turned
// into dots by the resolution; font sizes and module widths are the dots the caller gave.
// Field data goes through "^FH" (hexadecimal indicator "_"): "^", "~" and "_" themselves and
// every byte above 0x7F are written as "_" and two hex digits, so product texts can never open a
// command. One command line per field, ended by CR LF (the printer ignores line ends).
#include "stock/UImpressoraEtiqueta.h"

#include "core/Exception.h"

#include <algorithm>

namespace {

const QByteArray UEtqZpl_Fim = QByteArrayLiteral("\r\n");

// Field orientation: N normal, R turned 90 clockwise, I turned 180, B turned 270.
char UEtqZpl_Rotacao(TEtqOrientacao o)
{
    switch (o) {
    case or270:
        return 'R';
    case or180:
        return 'I';
    case or90:
        return 'B';
    case orNormal:
        break;
    }
    return 'N';
}

QByteArray UEtqZpl_N(int v)
{
    return QByteArray::number(std::max(v, 0));
}

// The field data of ^FH: the printable ASCII characters as they are, the rest in hexadecimal.
QByteArray UEtqZpl_Dados(const QString &texto)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = EtqCodificar(EtqSemControles(texto));
    QByteArray r;
    r.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '^' || c == '~' || c == '_' || c >= 0x7F) {
            r += '_';
            r += hex[c >> 4];
            r += hex[c & 0xF];
        } else {
            r += char(c);
        }
    }
    return r;
}

class TEtqZplII : public TEtqLinguagem
{
public:
    QByteArray Inicio(const TEtqConfig &cfg) override
    {
        QByteArray r;
        // ~SD: darkness (print head heat), 00 to 30.
        r += "~SD" + QByteArray::number(std::clamp(cfg.Temperatura, 0, 30)).rightJustified(2, '0') + UEtqZpl_Fim;
        if (cfg.BackFeed == bfOn) {
            r += "~JSA" + UEtqZpl_Fim; // ~JSA: back-feed after every label
        } else if (cfg.BackFeed == bfOff) {
            r += "~JSO" + UEtqZpl_Fim; // ~JSO: back-feed off
        }
        if (cfg.LimparMemoria) {
            // ^IDR:*.*: delete every stored object of the printer's memory.
            r += "^XA^IDR:*.*^FS^XZ" + UEtqZpl_Fim;
        }
        return r;
    }

    QByteArray Etiqueta(const TEtqConfig &cfg, const QList<TEtqElemento> &elementos, int copias, int) override
    {
        // No feed command per label: the printer feeds to the next gap by itself.
        QByteArray r = "^XA" + UEtqZpl_Fim;
        r += "^MUD^LH0,0^CI0" + UEtqZpl_Fim; // units in dots, home at the corner, code page 850
        if (cfg.Velocidade > 0) {
            r += "^PR" + QByteArray::number(std::clamp(cfg.Velocidade, 1, 14)) + UEtqZpl_Fim; // ^PR: print speed
        }
        for (const TEtqElemento &e : elementos) {
            QByteArray f = "^FO" + UEtqZpl_N(cfg.EmPontos(e.Horizontal)) + ',' + UEtqZpl_N(cfg.EmPontos(e.Vertical));
            const char o = UEtqZpl_Rotacao(e.Orientacao);
            if (e.Tipo == TEtqElemento::Texto) {
                if (e.Reverso) {
                    f += "^FR"; // ^FR: field reverse
                }
                // ^A{font}{orientation},{height},{width}: font "0" is the scalable one; the
                // multipliers are its height and width in dots.
                if (e.Fonte < 0 || e.Fonte > 9) {
                    throw Exception(
                        QStringLiteral("TEtqZplII.Etiqueta: \rFonte %1 não existe em ZPL II.").arg(e.Fonte));
                }
                f += "^A" + QByteArray::number(e.Fonte) + o + ',' + UEtqZpl_N(e.MultV) + ',' + UEtqZpl_N(e.MultH);
            } else {
                // ^BY{module},{ratio},{height} then ^BE{orientation},{height},{digits below},{above}:
                // EAN-13 of 12 digits, the printer adds the check digit. Without a choice of
                // digits the printer's own default stands.
                const int altura = std::max(cfg.EmPontos(e.AlturaBarras), 1);
                f += "^BY" + QByteArray::number(std::clamp(e.BarraFina, 1, 10)) + ",3," + UEtqZpl_N(altura);
                f += QByteArray("^BE") + o + ',' + UEtqZpl_N(altura);
                if (e.ExibeCodigo == becSIM) {
                    f += ",Y,N";
                } else if (e.ExibeCodigo == becNAO) {
                    f += ",N,N";
                }
            }
            f += "^FH_^FD" + UEtqZpl_Dados(e.Tipo == TEtqElemento::Texto ? e.Conteudo : e.Conteudo.left(12)) + "^FS";
            r += f + UEtqZpl_Fim;
        }
        r += "^PQ" + QByteArray::number(std::max(copias, 1)) + UEtqZpl_Fim; // ^PQ: quantity
        r += "^XZ" + UEtqZpl_Fim;
        return r;
    }

    QByteArray Fim(const TEtqConfig &) override { return {}; }
};

} // namespace

std::unique_ptr<TEtqLinguagem> CriarLinguagemZplII()
{
    return std::make_unique<TEtqZplII>();
}
