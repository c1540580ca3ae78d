/*
 * Draws product labels from constant tables instead of separate drawing code per layout. A layout
 * method picks its table and asks the descendant's PosicaoColuna for the column start; desenhar
 * then walks the table in order, adds the margins and passes the elements to Barras or Texto. The
 * language given to the constructor selects one of each pair of numbers, so PPLA and PPLB share
 * both tables and code. Margins and shop data are read from fConfigEtq at drawing time.
 */
#include "stock/uEtiquetaFixa.h"

#include "core/Exception.h"

namespace {

using uEtiquetaFixa_El = TEtiquetaFixa::TElemento;

// Texts: {false, font, H, V, {PPLA, PPLB vertical}, {horizontal}, content, from, to}.
// Barcodes: {true, 0, 0, 0, {vertical}, {horizontal}, CodBarras, 0, 0, {height}, wide, narrow}.
const uEtiquetaFixa_El uEtiquetaFixa_Simples1[] = {
    {false, 2, 2, 2, {0, 0}, {0, 0}, uEtiquetaFixa_El::Nome, 1, 27, {}, 0, 0},
    {false, 2, 1, 1, {4, 3}, {0, 0}, uEtiquetaFixa_El::Referencia, 1, 54, {}, 0, 0},
    {false, 3, 2, 2, {7, 5}, {33, 33}, uEtiquetaFixa_El::PrecoAlinhado, 0, 0, {}, 0, 0},
    {true, 0, 0, 0, {7, 5}, {0, 0}, uEtiquetaFixa_El::CodBarras, 0, 0, {8, 8}, 3, 3},
};

// The name runs over two lines of 23 characters: a 30-character name prints 23 on the first and 7
// on the second. Change the ranges of both rows together, or characters are lost or repeated.
const uEtiquetaFixa_El uEtiquetaFixa_Simples2[] = {
    {false, 2, 1, 1, {0, 0}, {0, 0}, uEtiquetaFixa_El::Nome, 1, 23, {}, 0, 0},
    {false, 2, 1, 1, {2, 2}, {0, 0}, uEtiquetaFixa_El::Nome, 24, 46, {}, 0, 0},
    {false, 3, 1, 1, {4, 4}, {0, 0}, uEtiquetaFixa_El::Preco, 0, 0, {}, 0, 0},
    {true, 0, 0, 0, {7, 7}, {0, 0}, uEtiquetaFixa_El::CodBarras, 0, 0, {8, 8}, 2, 2},
};

// The rows of the two-column table, cut to 17 characters a line and with bars 6 high instead of 8.
const uEtiquetaFixa_El uEtiquetaFixa_Simples3[] = {
    {false, 2, 1, 1, {0, 0}, {0, 0}, uEtiquetaFixa_El::Nome, 1, 17, {}, 0, 0},
    {false, 2, 1, 1, {2, 2}, {0, 0}, uEtiquetaFixa_El::Nome, 18, 34, {}, 0, 0},
    {false, 3, 1, 1, {4, 4}, {0, 0}, uEtiquetaFixa_El::Preco, 0, 0, {}, 0, 0},
    {true, 0, 0, 0, {7, 7}, {0, 0}, uEtiquetaFixa_El::CodBarras, 0, 0, {6, 6}, 2, 2},
};

// PPLB leaves out the second line of Descricao, so its text ends at character 54 and the rows
// below move up: Localizacao is at 6 rather than 8. The ID and the barcode share a vertical
// offset, and the barcode's horizontal offset, 50 or 46, keeps them apart.
const uEtiquetaFixa_El uEtiquetaFixa_FabricacaoSimples1[] = {
    {false, 2, 2, 1, {0, 0}, {0, 0}, uEtiquetaFixa_El::Nome, 1, 27, {}, 0, 0},
    {false, 2, 2, 1, {2, 2}, {0, 0}, uEtiquetaFixa_El::Nome, 28, 54, {}, 0, 0},
    {false, 2, 1, 1, {4, 4}, {0, 0}, uEtiquetaFixa_El::Descricao, 1, 54, {}, 0, 0},
    {false, 2, 1, 1, {6, -1}, {0, 0}, uEtiquetaFixa_El::Descricao, 55, 108, {}, 0, 0},
    {false, 2, 1, 1, {8, 6}, {0, 0}, uEtiquetaFixa_El::Localizacao, 1, 54, {}, 0, 0},
    {false, 2, 1, 1, {10, 8}, {0, 0}, uEtiquetaFixa_El::Chave, 0, 0, {}, 0, 0},
    {true, 0, 0, 0, {10, 8}, {50, 46}, uEtiquetaFixa_El::CodBarras, 0, 0, {7, 5}, 2, 2},
    {false, 2, 1, 1, {15, 12}, {0, 0}, uEtiquetaFixa_El::LinhaEmpresa, 0, 0, {}, 0, 0},
};

const uEtiquetaFixa_El uEtiquetaFixa_FabricacaoSimples3[] = {
    {false, 2, 1, 1, {0, 0}, {0, 0}, uEtiquetaFixa_El::Nome, 1, 17, {}, 0, 0},
    {false, 2, 1, 1, {2, 2}, {0, 0}, uEtiquetaFixa_El::Nome, 18, 34, {}, 0, 0},
    {false, 2, 1, 1, {4, 4}, {0, 0}, uEtiquetaFixa_El::Referencia, 1, 17, {}, 0, 0},
    {false, 2, 1, 1, {6, 6}, {0, 0}, uEtiquetaFixa_El::Referencia, 18, 34, {}, 0, 0},
    {true, 0, 0, 0, {8, 8}, {0, 0}, uEtiquetaFixa_El::CodBarras, 0, 0, {6, 5}, 2, 2},
};

// Two blocks: the second, from 34 in PPLA and 28 in PPLB, repeats the start of the name, the price
// and the barcode. PPLB leaves out the first price, so there the price appears once.
const uEtiquetaFixa_El uEtiquetaFixa_Roupa3[] = {
    {false, 2, 1, 2, {4, 3}, {0, 0}, uEtiquetaFixa_El::Nome, 1, 17, {}, 0, 0},
    {false, 2, 1, 2, {8, 6}, {0, 0}, uEtiquetaFixa_El::Nome, 18, 34, {}, 0, 0},
    {false, 2, 1, 1, {12, 9}, {0, 0}, uEtiquetaFixa_El::Referencia, 1, 17, {}, 0, 0},
    {false, 2, 1, 1, {14, 11}, {0, 0}, uEtiquetaFixa_El::Referencia, 18, 34, {}, 0, 0},
    {false, 2, 1, 2, {16, -1}, {0, 0}, uEtiquetaFixa_El::Preco, 0, 0, {}, 0, 0},
    {true, 0, 0, 0, {20, 14}, {0, 0}, uEtiquetaFixa_El::CodBarras, 0, 0, {8, 8}, 2, 2},
    {false, 2, 1, 2, {34, 28}, {0, 0}, uEtiquetaFixa_El::Nome, 1, 17, {}, 0, 0},
    {false, 2, 1, 2, {38, 31}, {0, 0}, uEtiquetaFixa_El::Preco, 0, 0, {}, 0, 0},
    {true, 0, 0, 0, {42, 34}, {0, 0}, uEtiquetaFixa_El::CodBarras, 0, 0, {8, 6}, 2, 2},
};

// Two blocks again, both headed by Empresa and without a price. Referencia gets three lines, up to
// character 51.
const uEtiquetaFixa_El uEtiquetaFixa_FabricacaoRoupa3[] = {
    {false, 2, 1, 1, {4, 3}, {0, 0}, uEtiquetaFixa_El::Empresa, 1, 17, {}, 0, 0},
    {false, 2, 1, 2, {6, 5}, {0, 0}, uEtiquetaFixa_El::Nome, 1, 17, {}, 0, 0},
    {false, 2, 1, 2, {10, 8}, {0, 0}, uEtiquetaFixa_El::Nome, 18, 34, {}, 0, 0},
    {false, 2, 1, 1, {14, 11}, {0, 0}, uEtiquetaFixa_El::Referencia, 1, 17, {}, 0, 0},
    {false, 2, 1, 1, {16, 13}, {0, 0}, uEtiquetaFixa_El::Referencia, 18, 34, {}, 0, 0},
    {false, 2, 1, 1, {18, 15}, {0, 0}, uEtiquetaFixa_El::Referencia, 35, 51, {}, 0, 0},
    {true, 0, 0, 0, {20, 17}, {0, 0}, uEtiquetaFixa_El::CodBarras, 0, 0, {8, 8}, 2, 2},
    {false, 2, 1, 1, {34, 28}, {0, 0}, uEtiquetaFixa_El::Empresa, 1, 17, {}, 0, 0},
    {false, 2, 1, 2, {36, 30}, {0, 0}, uEtiquetaFixa_El::Nome, 1, 17, {}, 0, 0},
    {true, 0, 0, 0, {40, 33}, {0, 0}, uEtiquetaFixa_El::CodBarras, 0, 0, {8, 6}, 2, 2},
};

} // namespace

// The language stays fixed for the object's life; its value, 0 or 1, is the index into the paired
// numbers.
TEtiquetaFixa::TEtiquetaFixa(TLingua lingua) : m_lingua(lingua) {}

double TEtiquetaFixa::V() const
{
    return fConfigEtq->MrgSuperior;
}

double TEtiquetaFixa::H() const
{
    // Both are 16-bit, but the sum is made in int, so two large margins do not wrap.
    return fConfigEtq->Borda + fConfigEtq->MrgEsquerda;
}

// The range de to ate matters only to the Trecho cases, hence the zeros in the other rows of the
// tables.
QString TEtiquetaFixa::conteudo(const TElemento &el, const TEtiqueta &e) const
{
    switch (el.conteudo) {
    case TElemento::Nome:
        return Trecho(e.Nome, el.de, el.ate);
    case TElemento::Referencia:
        return Trecho(e.Referencia, el.de, el.ate);
    case TElemento::Descricao:
        return Trecho(e.Descricao, el.de, el.ate);
    case TElemento::Localizacao:
        return Trecho(e.Localizacao, el.de, el.ate);
    case TElemento::Empresa:
        return Trecho(fConfigEtq->Empresa, el.de, el.ate);
    case TElemento::Preco:
        return Preco(e.ValVenda);
    case TElemento::PrecoAlinhado:
        return PrecoAlinhado(e.ValVenda);
    case TElemento::Chave:
        return QString::number(e.ID);
    case TElemento::LinhaEmpresa:
        return LinhaEmpresa();
    case TElemento::CodBarras:
        break;
    }
    return e.CodBarras;
}

// Offsets are added to the top margin and to the column start x. With a top margin of 2, the
// second barcode of the Roupa3 table lands at 2 + 42 = 44 in PPLA and at 2 + 34 = 36 in PPLB.
template <std::size_t N> void TEtiquetaFixa::desenhar(const TElemento (&layout)[N], const TEtiqueta &e, double x)
{
    const double v = V();
    for (const TElemento &el : layout) {
        const int dv = el.vertical[m_lingua];
        // Tested before the margin is added: -1 with a margin of 2 would otherwise become 1 and be
        // drawn.
        if (dv < 0) {
            continue;
        }
        const double h = x + el.horizontal[m_lingua];
        if (el.barras) {
            Barras(el.larga, el.fina, v + dv, h, e.CodBarras, el.altura[m_lingua]);
        } else {
            Texto(el.fonte, el.multH, el.multV, v + dv, h, conteudo(el, e));
        }
    }
}

void TEtiquetaFixa::ImprimirSimples1(const TEtiqueta &e)
{
    desenhar(uEtiquetaFixa_Simples1, e, PosicaoColuna(1, 1));
}

void TEtiquetaFixa::ImprimirSimples2(const TEtiqueta &e, int coluna)
{
    desenhar(uEtiquetaFixa_Simples2, e, PosicaoColuna(2, coluna));
}

void TEtiquetaFixa::ImprimirSimples3(const TEtiqueta &e, int coluna)
{
    desenhar(uEtiquetaFixa_Simples3, e, PosicaoColuna(3, coluna));
}

void TEtiquetaFixa::ImprimirFabricacaoSimples1(const TEtiqueta &e)
{
    desenhar(uEtiquetaFixa_FabricacaoSimples1, e, PosicaoColuna(1, 1));
}

void TEtiquetaFixa::ImprimirFabricacaoSimples3(const TEtiqueta &e, int coluna)
{
    desenhar(uEtiquetaFixa_FabricacaoSimples3, e, PosicaoColuna(3, coluna));
}

void TEtiquetaFixa::ImprimirRoupa1(const TEtiqueta &)
{
    throw Exception(QStringLiteral("Não implementado"));
}

void TEtiquetaFixa::ImprimirRoupa3(const TEtiqueta &e, int coluna)
{
    if (!fConfigEtq->Inverter) {
        desenhar(uEtiquetaFixa_Roupa3, e, PosicaoColuna(3, coluna));
    }
}

void TEtiquetaFixa::ImprimirFabricacaoRoupa3(const TEtiqueta &e, int coluna)
{
    if (!fConfigEtq->Inverter) {
        desenhar(uEtiquetaFixa_FabricacaoRoupa3, e, PosicaoColuna(3, coluna));
    }
}
