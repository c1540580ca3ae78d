// The fixed label layouts that the PPLA and PPLB descendants share: each layout is a table of
// elements with the vertical offsets, bar heights and extras of each language, drawn at the
// column position that the descendant computes.
#pragma once

#include "stock/uEtiqueta.h"

#include <cstddef>

class TEtiquetaFixa : public TImprimeEtiqueta
{
public:
    // Which column of the layout tables the descendant uses.
    enum TLingua { lgPpla = 0, lgPplb = 1 };

protected:
    explicit TEtiquetaFixa(TLingua lingua);

    // The horizontal start of the label in column `coluna` of a row of `colunas` labels.
    virtual double PosicaoColuna(int colunas, int coluna) const = 0;
    // V and H of the layouts: the top margin, and the border plus the left margin.
    double V() const;
    double H() const;

    void Preparar() override {}
    void ImprimirSimples1(const TEtiqueta &e) override;
    void ImprimirSimples2(const TEtiqueta &e, int coluna) override;
    void ImprimirSimples3(const TEtiqueta &e, int coluna) override;
    void ImprimirFabricacaoSimples1(const TEtiqueta &e) override;
    void ImprimirFabricacaoSimples3(const TEtiqueta &e, int coluna) override;
    void ImprimirRoupa1(const TEtiqueta &e) override;
    void ImprimirRoupa3(const TEtiqueta &e, int coluna) override;
    void ImprimirFabricacaoRoupa3(const TEtiqueta &e, int coluna) override;

public:
    // One element of a layout; a negative offset leaves the element out in that language.
    struct TElemento
    {
        enum TConteudo {
            Nome,
            Referencia,
            Descricao,
            Localizacao,
            Empresa,
            Preco,
            PrecoAlinhado,
            Chave,
            LinhaEmpresa,
            CodBarras
        };
        bool barras;
        int fonte;
        int multH;
        int multV;
        int vertical[2];   // offset from V, per language (-1: not drawn)
        int horizontal[2]; // offset from the column position, per language
        TConteudo conteudo;
        int de;
        int ate;
        int altura[2]; // barcode height, per language
        int larga;
        int fina;
    };

private:
    template <std::size_t N> void desenhar(const TElemento (&layout)[N], const TEtiqueta &e, double x);
    QString conteudo(const TElemento &el, const TEtiqueta &e) const;

    TLingua m_lingua;
};
