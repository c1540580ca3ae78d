#include "finance/ui/UrptCarneBloqueto.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "finance/UCarneBloqueto.h"
#include "finance/ui/UBoletoImpresso.h"
#include "shell/UVariaveisGlobais.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr double UrptCarneBloqueto_AlturaBanda = 66;

// One captioned field: the caption small at the top left of its frame, the value below it.
void UrptCarneBloqueto_Campo(QPainter &p, const TReportDesenhoInfo &info, const QRectF &r, const QString &rotulo,
                             const QString &valor)
{
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(r);
    p.setFont(info.Fonte(5.5));
    p.drawText(QRectF(r.left() + 0.5, r.top() + 0.3, r.width() - 1, 2.6), Qt::AlignLeft | Qt::AlignVCenter, rotulo);
    p.setFont(info.Fonte(8, true));
    p.drawText(QRectF(r.left() + 1, r.top() + 2.6, r.width() - 2, r.height() - 2.8),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, valor);
}

// The narrow box left free for the validation stamp: seven empty lines, then the letters of
// AUTENTICAÇÃO one per line.
void UrptCarneBloqueto_Autenticacao(QPainter &p, const TReportDesenhoInfo &info, const QRectF &r)
{
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(r);
    p.setFont(info.Fonte(5.5, true));
    const QString letras = QStringLiteral("AUTENTICAÇÃO");
    const double linha = r.height() / (7 + letras.size());
    for (int i = 0; i < letras.size(); ++i) {
        p.drawText(QRectF(r.left(), r.top() + (7 + i) * linha, r.width(), linha), Qt::AlignCenter, letras.at(i));
    }
}

} // namespace

TrptCarneBloqueto::TrptCarneBloqueto(QWidget *parent, TConexao *conexao) : QWidget(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("rptCarneBloqueto"));
    setWindowTitle(QStringLiteral("Carnê"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    auto *box = new QVBoxLayout(this);
    box->addWidget(btnImprimir);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
}

TConexao &TrptCarneBloqueto::conexao() const
{
    if (m_conexao) {
        return *m_conexao;
    }
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *DM1->ZConnection;
}

bool TrptCarneBloqueto::Imprimir()
{
    try {
        const QList<TParcelaCarne> parcelas = TCarneBloqueto::Ler(conexao(), TipoOrigem, IdOrigem);
        if (parcelas.isEmpty()) {
            ShowMessageBox(QStringLiteral("Não existe dados para exibir."), QStringLiteral("Aviso"), MsgFlags::Warning);
            return false;
        }
        TReport r;
        MontarRelatorio(r, parcelas, TipoOrigem == toSem ? QString() : IdOrigem.trimmed(), Empresa.RazaoSocial);
        return PrintReport(r, this, windowTitle(), true);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        return false;
    }
}

void TrptCarneBloqueto::MontarRelatorio(TReport &r, const QList<TParcelaCarne> &parcelas, const QString &venda,
                                        const QString &cedente)
{
    r.Titulo = QStringLiteral("Carnê");
    r.CabecalhoPagina = false;
    r.Summary = false;
    r.Papel = TReportPapel::A4;
    r.Paisagem = false;
    const int n = int(parcelas.size());
    r.SetRows(std::make_unique<TFuncRows>([n] { return n; }, [](int, const QString &) { return QVariant(); }));
    r.AddBandaLivre(UrptCarneBloqueto_AlturaBanda, [parcelas, venda, cedente](QPainter &p, const QRectF &rect,
                                                                              const TReportDesenhoInfo &info) {
        if (info.Row.index < 0 || info.Row.index >= parcelas.size()) {
            return;
        }
        const TParcelaCarne &c = parcelas.at(info.Row.index);
        const double topo = rect.top() + 2;
        const double altura = rect.height() - 6;
        const double canhoto = rect.width() * 0.30;
        const double corte = rect.left() + canhoto + 2;
        const double linha = 6.5;
        const QString valor = TCarneBloqueto::Valor(c.Valor);
        const QString descontos = TCarneBloqueto::ValorSeMaiorQueZero(c.ValDesconto);
        const QString acrescimos = TCarneBloqueto::ValorSeMaiorQueZero(c.Acrescimo);
        const QString recebido = TCarneBloqueto::ValorSeMaiorQueZero(c.ValBaixa);
        const QString pagamento = TCarneBloqueto::DataPagamento(c);

        // The cut lines: between the stub and the coupon, and under the band.
        p.setPen(QPen(Qt::black, 0, Qt::DashLine));
        p.drawLine(QPointF(corte, rect.top()), QPointF(corte, rect.bottom() - 1));
        p.drawLine(QPointF(rect.left(), rect.bottom() - 1), QPointF(rect.right(), rect.bottom() - 1));

        // Stub.
        const double sx = rect.left() + 6;
        const double sw = canhoto - 6;
        UrptCarneBloqueto_Autenticacao(p, info, QRectF(rect.left(), topo, 5, altura));
        double y = topo;
        const auto campoCanhoto = [&](const QString &rotulo, const QString &texto) {
            UrptCarneBloqueto_Campo(p, info, QRectF(sx, y, sw, linha), rotulo, texto);
            y += linha;
        };
        UrptCarneBloqueto_Campo(p, info, QRectF(sx, y, sw / 2, linha), QStringLiteral(" Código"),
                                TCarneBloqueto::Codigo(c));
        UrptCarneBloqueto_Campo(p, info, QRectF(sx + sw / 2, y, sw / 2, linha), QStringLiteral(" Venda"), venda);
        y += linha;
        UrptCarneBloqueto_Campo(p, info, QRectF(sx, y, sw / 2, linha), QStringLiteral(" Parcela"),
                                TCarneBloqueto::Parcela(c));
        UrptCarneBloqueto_Campo(p, info, QRectF(sx + sw / 2, y, sw / 2, linha), QStringLiteral(" Vencimento"),
                                TCarneBloqueto::Vencimento(c));
        y += linha;
        campoCanhoto(QStringLiteral(" Sacado"), c.Sacado);
        campoCanhoto(QStringLiteral(" Valor"), valor);
        campoCanhoto(QStringLiteral(" (-) Descontos"), descontos);
        campoCanhoto(QStringLiteral(" (+) Acrécimos"), acrescimos);
        campoCanhoto(QStringLiteral(" (=) V. Recebido"), recebido);
        campoCanhoto(QStringLiteral(" Data Pgto."), pagamento);

        // Coupon.
        const double cx = corte + 8;
        const double cw = rect.right() - cx;
        UrptCarneBloqueto_Autenticacao(p, info, QRectF(corte + 2, topo, 5, altura));
        const double esquerda = cw * 0.62;
        const double direita = cw - esquerda;
        const double dx = cx + esquerda;
        y = topo;
        const auto campoDireita = [&](const QString &rotulo, const QString &texto) {
            UrptCarneBloqueto_Campo(p, info, QRectF(dx, y, direita, linha), rotulo, texto);
            y += linha;
        };
        campoDireita(QStringLiteral(" Código"), TCarneBloqueto::Codigo(c));
        campoDireita(QStringLiteral(" Venda"), venda);
        campoDireita(QStringLiteral(" Parcela"), TCarneBloqueto::Parcela(c));
        campoDireita(QStringLiteral(" Vencimento"), TCarneBloqueto::Vencimento(c));
        campoDireita(QStringLiteral(" Valor"), valor);
        campoDireita(QStringLiteral(" (-) Descontos"), descontos);
        campoDireita(QStringLiteral(" (+) Acrécimos"), acrescimos);
        campoDireita(QStringLiteral(" (=) V. Recebido"), recebido);
        UrptCarneBloqueto_Campo(p, info, QRectF(dx, y, direita / 2, linha), QStringLiteral(" Data Pgto."), pagamento);
        y = topo;
        UrptCarneBloqueto_Campo(p, info, QRectF(cx, y, esquerda, linha), QStringLiteral(" Cedente"), cedente);
        y += linha;
        UrptCarneBloqueto_Campo(p, info, QRectF(cx, y, esquerda, linha), QStringLiteral(" Sacado"), c.Sacado);
        y += linha;
        // An empty framed box for notes.
        const QRectF obs(cx, y, esquerda, linha * 3);
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(obs);
        p.setFont(info.Fonte(5.5));
        p.drawText(QRectF(obs.left() + 0.5, obs.top() + 0.3, obs.width() - 1, 2.6), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Observações"));
        // The bars of the code, with white space around them for the reader.
        const QRectF barras(cx + 6, y + linha * 3 + 6, esquerda - 12, 12);
        p.fillRect(barras.adjusted(-6, -3, 6, 3), Qt::white);
        TBoletoImpresso::DesenharCode128(p, TCarneBloqueto::Codigo(c), barras);
    });
}
