/*
 * Prints a list of product labels, one copy per unit of each item's quantity, on stock that is
 * one, two or three labels wide. A run first checks the barcodes, then prepares and activates the
 * printer, draws each copy through the layout chosen by column count and label type, and sends a
 * row once its columns are filled. The layouts share the small text, price and barcode helpers
 * here, and all of them read the same configuration object.
 */
#include "stock/uEtiqueta.h"

#include "core/Exception.h"
#include "core/NumberText.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace {

// The busy cursor while a run lasts (only where there is a screen).
class uEtiqueta_Cursor
{
public:
    // Decided once, so that constructor and destructor agree. Qt stacks override cursors, so each
    // one set needs exactly one restore; a copy of this object would restore twice.
    uEtiqueta_Cursor() : m_gui(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_gui) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
    }
    ~uEtiqueta_Cursor()
    {
        if (m_gui) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    uEtiqueta_Cursor(const uEtiqueta_Cursor &) = delete;
    uEtiqueta_Cursor &operator=(const uEtiqueta_Cursor &) = delete;

private:
    bool m_gui;
};

} // namespace

TImprimeEtiqueta::TImprimeEtiqueta()
    : fACBrETQ(std::make_unique<TImpressoraEtiqueta>()), fConfigEtq(std::make_unique<TConfigEtq>())
{
    fACBrETQ->SetUnidade(etqMilimetros);
    fACBrETQ->SetLimparMemoria(true);
    fACBrETQ->SetVelocidade(-1);
}

TImprimeEtiqueta::~TImprimeEtiqueta() = default;

// Positions are 1-based and inclusive: 3 to 5 of "ABCDEFGH" gives "CDE". An end past the text is
// cut to what exists; a start outside it gives an empty string.
QString TImprimeEtiqueta::Trecho(const QString &texto, int de, int ate)
{
    if (de < 1 || ate < de || de > texto.size()) {
        return QString();
    }
    return texto.mid(de - 1, ate - de + 1);
}

QString TImprimeEtiqueta::Preco(Currency valor)
{
    return CurrencyToTextF(valor, ffCurrency, 2);
}

// Pads on the left to 13 characters so prices line up at the right; a longer text is kept whole.
QString TImprimeEtiqueta::PrecoAlinhado(Currency valor)
{
    return Preco(valor).rightJustified(13, QLatin1Char(' '));
}

// The name gets what the phone leaves of 36 characters: a phone of 14 leaves 22. From 36 on the
// name is dropped, but the space and the phone stay.
QString TImprimeEtiqueta::LinhaEmpresa() const
{
    const int n = 36 - int(fConfigEtq->Telefone.size());
    return (n >= 1 ? fConfigEtq->Empresa.left(n) : QString()) + QLatin1Char(' ') + fConfigEtq->Telefone;
}

void TImprimeEtiqueta::Texto(int fonte, int multH, int multV, double vertical, double horizontal, const QString &texto)
{
    fACBrETQ->ImprimirTexto(orNormal, fonte, multH, multV, vertical, horizontal, texto, 0, false);
}

// The symbology is fixed to EAN-13, which is why Imprimir checks the codes beforehand.
void TImprimeEtiqueta::Barras(int larga, int fina, double vertical, double horizontal, const QString &codigo,
                              double altura)
{
    fACBrETQ->ImprimirBarras(orNormal, barEAN13, larga, fina, vertical, horizontal, codigo, altura, becSIM);
}

// Must list the same combinations as desenhar: where this answers false, Imprimir skips the
// barcode check.
bool TImprimeEtiqueta::desenha() const
{
    switch (fConfigEtq->QtdeCol) {
    case 1:
        return fConfigEtq->Tipo == Simples || fConfigEtq->Tipo == Roupa || fConfigEtq->Tipo == FabricacaoSimples;
    case 2:
        return fConfigEtq->Tipo == Simples;
    case 3:
        return fConfigEtq->Tipo != Nenhuma;
    default:
        return false;
    }
}

void TImprimeEtiqueta::desenhar(const TEtiqueta &e, int coluna)
{
    const TTipoEtiqueta tipo = fConfigEtq->Tipo;
    switch (fConfigEtq->QtdeCol) {
    case 1:
        if (tipo == Simples) {
            ImprimirSimples1(e);
        } else if (tipo == Roupa) {
            ImprimirRoupa1(e);
        } else if (tipo == FabricacaoSimples) {
            ImprimirFabricacaoSimples1(e);
        }
        break;
    case 2:
        if (tipo == Simples) {
            ImprimirSimples2(e, coluna);
        }
        break;
    case 3:
        if (tipo == Simples) {
            ImprimirSimples3(e, coluna);
        } else if (tipo == Roupa) {
            ImprimirRoupa3(e, coluna);
        } else if (tipo == FabricacaoRoupa) {
            ImprimirFabricacaoRoupa3(e, coluna);
        } else if (tipo == FabricacaoSimples) {
            ImprimirFabricacaoSimples3(e, coluna);
        }
        break;
    default:
        break;
    }
}

void TImprimeEtiqueta::Imprimir(TReturnBoolean &resultado)
{
    uEtiqueta_Cursor cursor;
    // Product texts are the printer's data: a barcode that is not an EAN-13 never goes out.
    if (desenha()) {
        // The whole list is checked before the printer is touched, so a bad code in the last item
        // stops the first label too. Items with a quantity below 1 print nothing and are not
        // checked.
        for (const std::shared_ptr<TEtiqueta> &e : fLstEtiquetas) {
            if (e->Qtde >= 1 && !EtqEAN13Valido(e->CodBarras)) {
                throw Exception(QStringLiteral("TImprimeEtiqueta.Imprimir: \rO código de barras \"%1\" do produto %2 - "
                                               "%3 não é um EAN-13 válido: a etiqueta não foi impressa.")
                                    .arg(EtqSemControles(e->CodBarras))
                                    .arg(e->ID)
                                    .arg(EtqSemControles(e->Nome)));
            }
        }
    }
    fACBrETQ->Abortar();
    Preparar();
    fACBrETQ->Ativar();
    try {
        const int colunas = fConfigEtq->QtdeCol;
        int contador = 0;
        for (const std::shared_ptr<TEtiqueta> &e : fLstEtiquetas) {
            for (int copia = 0; copia < e->Qtde; ++copia) {
                if (colunas <= 1) {
                    desenhar(*e, 1);
                    fACBrETQ->Imprimir(1, fAvanco);
                    continue;
                }
                // The column runs on from one product to the next. With three columns and two
                // products of 2 copies, the row goes out at 3, and the fourth copy starts a new
                // row at column 1.
                ++contador;
                desenhar(*e, contador);
                if (contador % colunas == 0) {
                    fACBrETQ->Imprimir(1, fAvanco);
                    contador = 0;
                }
            }
        }
        // Sends the last row when it is only partly filled; without this its labels would be lost.
        if (colunas > 1 && contador != 0) {
            fACBrETQ->Imprimir(1, fAvanco);
        }
        fACBrETQ->Desativar();
    } catch (...) {
        // The exception goes on to the caller, and resultado keeps what it held, since it is
        // written only after a full run.
        fACBrETQ->Abortar();
        throw;
    }
    resultado.HasError = false;
    resultado.Value = true;
    resultado.Mensage.clear();
}
