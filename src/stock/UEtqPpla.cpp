// PPLA, as the printers' programming manual gives it: system commands open with STX (0x02),
// every command line ends with CR, and a label is a block of records between "<STX>L" and
// "E". Distances are written in tenths of a millimetre (metric mode, "<STX>m"), so they do
// not depend on the resolution.
#include "stock/UImpressoraEtiqueta.h"

#include "core/Exception.h"

#include <algorithm>

namespace {

constexpr char UEtqPpla_STX = '\x02';
constexpr char UEtqPpla_CR = '\r';

QByteArray UEtqPpla_Digitos(int valor, int largura)
{
    const int maximo = largura == 3 ? 999 : 9999;
    return QByteArray::number(std::clamp(valor, 0, maximo)).rightJustified(largura, '0');
}

// A multiplier or bar width as one character: 1 to 9, then A (10) to O (24).
char UEtqPpla_Fator(int valor)
{
    valor = std::clamp(valor, 1, 24);
    return valor <= 9 ? char('0' + valor) : char('A' + valor - 10);
}

// Rotation of a record: 1 normal, 2 turned 90, 3 turned 180, 4 turned 270 degrees.
char UEtqPpla_Rotacao(TEtqOrientacao o)
{
    switch (o) {
    case or90:
        return '2';
    case or180:
        return '3';
    case or270:
        return '4';
    case orNormal:
        break;
    }
    return '1';
}

class TEtqPpla : public TEtqLinguagem
{
public:
    QByteArray Inicio(const TEtqConfig &cfg) override
    {
        QByteArray r;
        if (cfg.LimparMemoria) {
            r += UEtqPpla_STX + QByteArray("Q") + UEtqPpla_CR; // <STX>Q: clear all memory modules
        }
        r += UEtqPpla_STX + QByteArray("m") + UEtqPpla_CR; // <STX>m: metric mode (0.1 mm)
        return r;
    }

    QByteArray Etiqueta(const TEtqConfig &cfg, const QList<TEtqElemento> &elementos, int copias, int avanco) override
    {
        QByteArray r;
        if (avanco > 0) {
            // <STX>fnnn: form stop position, where the label stops after printing.
            r += UEtqPpla_STX + QByteArray("f") + UEtqPpla_Digitos(avanco, 3) + UEtqPpla_CR;
        }
        r += UEtqPpla_STX + QByteArray("L") + UEtqPpla_CR; // <STX>L: enter label formatting
        r += QByteArray("D11") + UEtqPpla_CR;              // Dwh: dot width and height 1
        // Hnn: heat (print head temperature), 00 to 30.
        r += 'H' + UEtqPpla_Digitos(std::clamp(cfg.Temperatura, 0, 30), 2).right(2) + UEtqPpla_CR;
        if (cfg.Velocidade > 0) {
            // Pa: print speed, A = 1 inch per second, each letter half an inch more.
            r += 'P' + QByteArray(1, char('A' + std::clamp((cfg.Velocidade - 1) * 2, 0, 25))) + UEtqPpla_CR;
        }
        for (const TEtqElemento &e : elementos) {
            // Record: rotation, font or barcode id, width and height factors, size or bar
            // height (3 digits), row (4 digits), column (4 digits), data.
            QByteArray rec;
            rec += UEtqPpla_Rotacao(e.Orientacao);
            if (e.Tipo == TEtqElemento::Texto) {
                if (e.Fonte < 0 || e.Fonte > 9) {
                    throw Exception(QStringLiteral("TEtqPpla.Etiqueta: \rFonte %1 não existe em PPLA.").arg(e.Fonte));
                }
                if (e.Reverso) {
                    throw Exception(QStringLiteral("TEtqPpla.Etiqueta: \rTexto invertido não implementado em PPLA."));
                }
                rec += char('0' + e.Fonte);
                rec += UEtqPpla_Fator(e.MultH);
                rec += UEtqPpla_Fator(e.MultV);
                rec += UEtqPpla_Digitos(e.SubFonte, 3);
                rec += UEtqPpla_Digitos(cfg.EmDecimosMm(e.Vertical), 4);
                rec += UEtqPpla_Digitos(cfg.EmDecimosMm(e.Horizontal), 4);
                rec += EtqCodificar(EtqSemControles(e.Conteudo));
            } else {
                // F: EAN-13 with its digits printed, f: without; the printer adds the check digit.
                rec += e.ExibeCodigo == becNAO ? 'f' : 'F';
                rec += UEtqPpla_Fator(e.BarraLarga);
                rec += UEtqPpla_Fator(e.BarraFina);
                rec += UEtqPpla_Digitos(cfg.EmDecimosMm(e.AlturaBarras), 3);
                rec += UEtqPpla_Digitos(cfg.EmDecimosMm(e.Vertical), 4);
                rec += UEtqPpla_Digitos(cfg.EmDecimosMm(e.Horizontal), 4);
                rec += EtqCodificar(e.Conteudo.left(12));
            }
            r += rec + UEtqPpla_CR;
        }
        r += 'Q' + UEtqPpla_Digitos(copias, 4) + UEtqPpla_CR; // Qnnnn: quantity of labels
        r += QByteArray("E") + UEtqPpla_CR;                   // E: end formatting and print
        return r;
    }

    QByteArray Fim(const TEtqConfig &) override { return {}; }
};

} // namespace

std::unique_ptr<TEtqLinguagem> CriarLinguagemPpla()
{
    return std::make_unique<TEtqPpla>();
}
