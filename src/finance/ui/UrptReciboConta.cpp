/*
 * Reads one account's receipt data and sends it either to the report layer as a page or to the
 * printer as roll bytes. Imprimir drives it all: it fixes the kind, turns IdConta into a number,
 * reads the data and branches on the kind. The texts come from TReciboConta, while MontarPagina
 * only places them on the page. Failures raised as Exception end in a message box and a false
 * result.
 */
#include "finance/ui/UrptReciboConta.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "finance/UReciboConta.h"
#include "shell/UVariaveisGlobais.h"

#include <QPainter>

TrptReciboConta::TrptReciboConta(QWidget *parent, TConexao *conexao)
    : TDialogoImpressaoMatricial(parent, QStringLiteral("rptReciboConta"), QStringLiteral("Recibo de Conta"),
                                 TReciboConta::TiposImpressao()),
      m_conexao(conexao)
{
}

int TrptReciboConta::TipoValido(int tipo) const
{
    return TReciboConta::TipoValido(tipo);
}

// A connection given to the constructor wins; otherwise the data module's is used. The exception
// is meant to be thrown inside Imprimir's try block, where it becomes a message.
TConexao &TrptReciboConta::conexao() const
{
    if (m_conexao) {
        return *m_conexao;
    }
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *DM1->ZConnection;
}

bool TrptReciboConta::Imprimir()
{
    try {
        TAmpulhetaImpressao ampulheta;
        // Comes before the account is looked up, so it takes effect even when there turns out to
        // be nothing to print.
        const int tipo = GuardarTipo();

        bool ok = false;
        // Blank or non-numeric text leaves ok false, and then neither the connection nor the query
        // is touched. " 125 " reads as 125, "12a" fails and gets the same message as an account
        // that is not found.
        const qint64 id = IdConta.trimmed().toLongLong(&ok);
        const std::optional<TDadosRecibo> dados =
            ok ? TReciboConta::Ler(conexao(), id) : std::optional<TDadosRecibo>();
        if (!dados) {
            ShowMessageBox(QStringLiteral("Não existe dados para exibir."), QStringLiteral("Aviso"),
                           MsgFlags::Warning);
            return false;
        }
        switch (tipo) {
        case tirA4:
        case tirA5: {
            TReport r;
            MontarPagina(r, *dados, tipo == tirA5);
            return PrintReport(r, this, windowTitle(), true);
        }
        case tirMatricialContinuo:
            ShowMessageBox(QStringLiteral("Tipo de impressão não disponível."), windowTitle(),
                           MsgFlags::Information);
            return false;
        default:
            break;
        }
        // Reached by the kinds the switch does not name, which are treated as the roll.
        return EnviarBobina(TReciboConta::BytesBobina(*dados, Empresa));
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        return false;
    }
}

void TrptReciboConta::MontarPagina(TReport &r, const TDadosRecibo &dados, bool a5)
{
    // The drawing lambda is kept by the report and can run after this method has returned, so it
    // owns copies of the data and of the company instead of references.
    const TDadosRecibo d = dados;
    const TEmpresa empresa = Empresa;
    MontarPaginaDocumento(r, QStringLiteral("RECIBO"), a5, [d, empresa](QPainter &p, const QRectF &rect,
                                                                         const TReportDesenhoInfo &info) {
        const TParteRecibo pagador = TReciboConta::Pagador(d, empresa);
        const TParteRecibo emitente = TReciboConta::Emitente(d, empresa);
        TPaginaDocumento pg(p, rect, info);
        pg.Cabecalho(QStringLiteral("RECIBO"), QStringLiteral("Nº: ") + TReciboConta::Numero(d),
                     QStringLiteral("VALOR: ") + TReciboConta::ValorTexto(d),
                     QStringLiteral("DATA: ") + TReciboConta::DataTexto(d));
        const double x = pg.x;
        const double w = pg.w;
        // A reference, not a copy: adding to y moves the place where the next pg.Linha prints.
        double &y = pg.y;
        pg.Linha(QStringLiteral("Recebi(emos) de:"), 9, true);
        pg.Linha(pagador.Nome + QStringLiteral(" portador(a) do CPF\\CNPJ ") + pagador.Documento, 10, false);
        pg.Linha(QStringLiteral("A importância de:"), 9, true);
        pg.Linha(TReciboConta::ValorExtenso(d), 10, false, Qt::AlignLeft, 10);
        pg.Linha(QStringLiteral("Referente a:"), 9, true);
        pg.Linha(TReciboConta::ReferenteA(d), 10, false, Qt::AlignLeft, 15);
        y += 2;
        pg.Linha(QStringLiteral("EMITENTE"), 9, true);
        pg.Linha(emitente.Nome, 10, false);
        pg.Linha(QStringLiteral("CPF\\CNPJ: ") + emitente.Documento, 9, false, Qt::AlignLeft, 4.8);
        pg.Linha(QStringLiteral("Cidade: ") + emitente.Cidade + QStringLiteral(" - ") + emitente.UF, 9, false,
                 Qt::AlignLeft, 4.8);
        pg.Linha(QStringLiteral("Bairro: ") + emitente.Bairro, 9, false, Qt::AlignLeft, 4.8);
        pg.Linha(QStringLiteral("Logradouro: ") + emitente.Logradouro, 9, false, Qt::AlignLeft, 4.8);
        pg.Linha(QStringLiteral("Número: ") + emitente.Numero, 9, false, Qt::AlignLeft, 4.8);
        pg.Linha(QStringLiteral("CEP: ") + emitente.CEP, 9, false, Qt::AlignLeft, 4.8);
        y += 3;
        // The day of drawing, not a date of the account, so a reprint carries the new day.
        pg.Linha(TReciboConta::LinhaLocalData(empresa, QDate::currentDate()), 10, false, Qt::AlignRight);
        y += 8;
        const double regua = w / 2;
        // The signature rule is half the width and centred: with w = 180 it runs from x + 45 to x
        // + 135.
        p.drawLine(QPointF(x + (w - regua) / 2, y), QPointF(x + (w + regua) / 2, y));
        y += 1;
        pg.Linha(emitente.Assinatura, 10, false, Qt::AlignHCenter);
    });
}
