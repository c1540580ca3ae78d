// The label printing window's own printing path, free of widgets: its label-printer layer, the
// layout fields read from the settings group "Etiqueta" and converted for the printer language,
// the eight layouts (one per label type and column count, a branch per language) and the run
// over the print list; and the choice of path by the stored printer model (the window's own
// layouts for models 0 to 4, the fixed PPLA and PPLB layouts for 5 and 6).
#pragma once

#include "core/Currency.h"
#include "core/uReturnCustom.h"
#include "stock/UImpressoraEtiqueta.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class TConexao;

// One row of the print list.
struct TItemEtiqueta
{
    qint64 idProduto = 0;
    QString codBarras;
    QString nome;
    QString referencia;
    QString descricao;
    QString localizacao;
    Currency valVenda;
    int Qtde = 1;
};

class TEtiquetasJanela
{
public:
    // Reads "Etiqueta"/"inverter" and stores "UltimaAtualizacao" on `conexao` (not owned).
    explicit TEtiquetasJanela(TConexao &conexao);

    // The window's printer: millimetres, port "LPT1", inactive until a run.
    TImpressoraEtiqueta ACBrETQ;
    // The layout fields of the run, after the conversion for the language.
    qint32 borda = 0;
    qint32 intervalo = 0;
    qint32 largura = 0;
    qint32 altura = 0;
    qint32 mrgS = 0;
    qint32 mrgE = 0;
    // The shop's trade name and phone (the company record's when the run starts).
    QString NomeFantasia;
    QString Telefone;

    // Prints the list on the window's own printer for a stored model 0 to 4: reads the
    // printer and layout settings, converts the fields for the language, draws and prints row
    // by row, sends the job and stores today's date in "Etiqueta"/"UltimaAtualizacao". Raises on
    // failure; nothing is sent and the date is not stored then.
    void Imprimir(const QList<TItemEtiqueta> &lista, int modelo);

    // The layouts: each draws on the printer's current label.
    void ImprimirSimples1(const TItemEtiqueta &r);
    void ImprimirSimples2(const TItemEtiqueta &r, int coluna);
    void ImprimirSimples3(const TItemEtiqueta &r, int coluna);
    void ImprimirFabricacaoSimples1(const TItemEtiqueta &r);
    void ImprimirFabricacaoSimples3(const TItemEtiqueta &r, int coluna);
    void ImprimirRoupa1(const TItemEtiqueta &r);
    void ImprimirRoupa3(const TItemEtiqueta &r, int coluna);
    void ImprimirFabricacaoRoupa3(const TItemEtiqueta &r, int coluna);

private:
    TEtqModelo lingua() const { return ACBrETQ.Modelo(); }
    bool inverter() const;
    QString nomeLoja() const;
    QString linhaLoja() const;
    void texto(int fonte, int multH, int multV, double vertical, double horizontal, const QString &t,
               TEtqOrientacao o = orNormal);
    void barras(int larga, int fina, double vertical, double horizontal, const QString &codigo, double alturaBarras,
                TEtqBarraExibeCodigo exibe = becSIM, TEtqOrientacao o = orNormal);
    // EPL2's barcode: the printer's type "E30" with the widths "2" and "2".
    void barrasE30(double vertical, double horizontal, const QString &codigo, double alturaBarras);
    void desenhar(const TItemEtiqueta &r, int tipo, int colunas, int coluna);

    TConexao &m_conexao;
};

// "Imprimir" of the "Etiqueta" kind: the path of the stored "modelo" (default 2). Models 0 to 4
// print through `janela`; 5 and 6 through the fixed PPLA and PPLB layouts, which leave
// "UltimaAtualizacao" as it was; any other model prints nothing. The result holds the message
// to show when it reports an error; other failures are raised.
TReturnBoolean ImprimirEtiquetas(TConexao &conexao, TEtiquetasJanela &janela, const QList<TItemEtiqueta> &lista);
