// Product labels on label printers: the label record (one product and its copies), the layout
// settings of a run, and the printing base that sends a list of labels to the printer row by
// row, choosing the layout by label type and number of columns. Its descendants carry the
// layouts of one printer language (uEtiquetaElgin, uEtiquetaBematech).
#pragma once

#include "core/Currency.h"
#include "core/uReturnCustom.h"
#include "stock/UImpressoraEtiqueta.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>

// Stored as their ordinals.
enum TTipoEtiqueta { Nenhuma = 0, Simples = 1, Roupa = 2, FabricacaoRoupa = 3, FabricacaoSimples = 4 };
// Labels side by side on the liner, 1 to 3.
using TQtdeColunas = int;

class TEtiqueta
{
public:
    qint32 ID = 0;
    QString Nome;
    QString CodBarras;
    QString Referencia;
    QString Descricao;
    QString Localizacao;
    Currency ValVenda;
    qint16 Qtde = 1;
};

class TConfigEtq
{
public:
    TTipoEtiqueta Tipo = Nenhuma;
    TQtdeColunas QtdeCol = 1;
    qint16 Borda = 0;
    qint16 Intervalo = 0;
    qint16 Largura = 0;
    qint16 Altura = 0;
    qint16 MrgSuperior = 0;
    qint16 MrgEsquerda = 0;
    bool Inverter = false;
    QString Empresa;
    QString Telefone;
};

class TImprimeEtiqueta
{
public:
    TImprimeEtiqueta();
    virtual ~TImprimeEtiqueta();
    TImprimeEtiqueta(const TImprimeEtiqueta &) = delete;
    TImprimeEtiqueta &operator=(const TImprimeEtiqueta &) = delete;

    TConfigEtq &ConfigEtq() { return *fConfigEtq; }
    // The labels in the order they were added; owned here.
    QList<std::shared_ptr<TEtiqueta>> &LstEtiquetas() { return fLstEtiquetas; }
    qint16 Avanco() const { return fAvanco; }
    void SetAvanco(qint16 v) { fAvanco = v; }

    // Straight on the printer layer.
    QString Porta() const { return fACBrETQ->Porta; }
    void SetPorta(const QString &v) { fACBrETQ->Porta = v; }
    TEtqDPI DPI() const { return fACBrETQ->DPI(); }
    void SetDPI(TEtqDPI v) { fACBrETQ->SetDPI(v); }
    TEtqBackFeed BackFeed() const { return fACBrETQ->BackFeed(); }
    void SetBackFeed(TEtqBackFeed v) { fACBrETQ->SetBackFeed(v); }
    int Temperatura() const { return fACBrETQ->Temperatura(); }
    void SetTemperatura(int v) { fACBrETQ->SetTemperatura(v); }
    TImpressoraEtiqueta &ETQ() { return *fACBrETQ; }

    // Prints every label of the list and sends the job; raises on failure (nothing is sent
    // then). A label whose barcode is not an EAN-13 is refused, naming the product, before
    // anything is drawn.
    void Imprimir(TReturnBoolean &resultado);

    // Helpers of the layouts.
    // Characters a to b (1-based) of a text; fewer or none when it is shorter.
    static QString Trecho(const QString &texto, int de, int ate);
    // The price in the regional currency format, two decimals.
    static QString Preco(Currency valor);
    // The price with spaces in front up to 13 characters.
    static QString PrecoAlinhado(Currency valor);
    // The first (36 - length of the phone) characters of the shop's name, a space, the phone.
    QString LinhaEmpresa() const;

protected:
    // The layouts: each only adds elements to the printer's current label. The column is the
    // 1-based position of the label in its row.
    virtual void Preparar() = 0;
    virtual void ImprimirSimples1(const TEtiqueta &e) = 0;
    virtual void ImprimirSimples2(const TEtiqueta &e, int coluna) = 0;
    virtual void ImprimirSimples3(const TEtiqueta &e, int coluna) = 0;
    virtual void ImprimirFabricacaoSimples1(const TEtiqueta &e) = 0;
    virtual void ImprimirFabricacaoSimples3(const TEtiqueta &e, int coluna) = 0;
    virtual void ImprimirRoupa1(const TEtiqueta &e) = 0;
    virtual void ImprimirRoupa3(const TEtiqueta &e, int coluna) = 0;
    virtual void ImprimirFabricacaoRoupa3(const TEtiqueta &e, int coluna) = 0;

    // The text and barcode elements as the fixed layouts draw them: normal orientation,
    // sub-font 0, no reverse; EAN-13 with its digits shown.
    void Texto(int fonte, int multH, int multV, double vertical, double horizontal, const QString &texto);
    void Barras(int larga, int fina, double vertical, double horizontal, const QString &codigo, double altura);

    std::unique_ptr<TImpressoraEtiqueta> fACBrETQ;
    std::unique_ptr<TConfigEtq> fConfigEtq;
    QList<std::shared_ptr<TEtiqueta>> fLstEtiquetas;
    qint16 fAvanco = 0;

private:
    // Whether the type and column count draw anything (and so a barcode).
    bool desenha() const;
    void desenhar(const TEtiqueta &e, int coluna);
};
