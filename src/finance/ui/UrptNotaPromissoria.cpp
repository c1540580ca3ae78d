#include "finance/ui/UrptNotaPromissoria.h"

#include "core/Exception.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "devices/UMiniImpressora.h"

#include <QPainter>
#include <memory>

TrptNotaPromissoria::TrptNotaPromissoria(QWidget *parent)
    : TDialogoImpressaoMatricial(parent, QStringLiteral("rptNotaPromissoria"), QStringLiteral("Nota Promissoria"),
                                 TNotaPromissoria::TiposImpressao())
{
}

int TrptNotaPromissoria::TipoValido(int tipo) const
{
    return TNotaPromissoria::TipoValido(tipo);
}

bool TrptNotaPromissoria::Imprimir()
{
    try {
        TAmpulhetaImpressao ampulheta;
        const int tipo = GuardarTipo();
        switch (tipo) {
        case tinA4:
        case tinA5: {
            TReport r;
            MontarPagina(r, Nota, Emitente, Credor, tipo == tinA5);
            return PrintReport(r, this, windowTitle(), true);
        }
        case tinMatricialContinuo:
            ShowMessageBox(QStringLiteral("Tipo de impressão não disponível."), windowTitle(), MsgFlags::Information);
            return false;
        case tinMiniImpressora:
            return imprimirMiniImpressora();
        default:
            break;
        }
        return EnviarBobina(TNotaPromissoria::BytesBobina(Nota, Emitente, Credor));
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        return false;
    }
}

bool TrptNotaPromissoria::imprimirMiniImpressora()
{
    // Without a receipt printer in the settings the choice does nothing.
    if (TConfigIni::GetInstance()->MiniImpressora()->Fabricante() == int(TImpressoras::impNenhuma)) {
        return false;
    }
    try {
        std::unique_ptr<AMiniImpressora> impressora = TMiniImpressoraFactory::GetAMiniImpressora();
        if (!impressora) {
            throw Exception(QStringLiteral("Mini-Impressora Não CONECTADA"));
        }
        TNotaPromissoria::ImprimirMiniImpressora(*impressora, Nota, Emitente, Credor);
        return true;
    } catch (const std::exception &) {
        ShowMessageBox(QStringLiteral("Mini-Impressora Não CONECTADA"), windowTitle(), MsgFlags::Error);
        return false;
    }
}

void TrptNotaPromissoria::MontarPagina(TReport &r, const TNota &nota, const TPessoaNota &emitente,
                                       const TPessoaNota &credor, bool a5)
{
    MontarPaginaDocumento(
        r, QStringLiteral("NOTA PROMISSÓRIA"), a5,
        [nota, emitente, credor](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
            TPaginaDocumento pg(p, rect, info);
            pg.Cabecalho(QStringLiteral("NOTA PROMISSÓRIA"), QStringLiteral("N: ") + TNotaPromissoria::Numero(nota, 10),
                         QStringLiteral("VENCIMENTO: ") + TNotaPromissoria::DataPorExtenso(nota.Vencimento),
                         QStringLiteral("R$: ") + TNotaPromissoria::ValorTexto(nota));
            const double x = pg.x;
            const double w = pg.w;
            double &y = pg.y;
            pg.Linha(TNotaPromissoria::ParagrafoPagina(nota, credor), 10, false, Qt::AlignLeft, 15);
            pg.Linha(TNotaPromissoria::ValorExtenso(nota), 10, true, Qt::AlignLeft, 10);
            pg.Linha(QStringLiteral("EM MOEDA CORRENTE DESTE PAIS"), 10, false);
            y += 2;
            pg.Linha(QStringLiteral("PAGAVEL EM: ") + TNotaPromissoria::PagavelEm(credor), 10, false);
            pg.Linha(QStringLiteral("EMITENTE: ") + emitente.Nome, 10, false);
            pg.Linha(QStringLiteral("CPF/CNPJ: ") + emitente.CpfCnpj, 10, false);
            pg.Linha(QStringLiteral("ENDEREÇO: ") + TNotaPromissoria::Endereco(emitente), 10, false, Qt::AlignLeft, 10);
            y += 4;
            pg.Linha(TNotaPromissoria::DataPorExtenso(nota.Emissao), 10, false, Qt::AlignRight);
            y += 8;
            const double regua = w / 2;
            p.drawLine(QPointF(x + w - regua, y), QPointF(x + w, y));
            y += 1;
            p.setFont(info.Fonte(9, false));
            p.drawText(QRectF(x + w - regua, y, regua, 5), Qt::AlignHCenter | Qt::AlignVCenter,
                       QStringLiteral("assinatura do emitente"));
        });
}
