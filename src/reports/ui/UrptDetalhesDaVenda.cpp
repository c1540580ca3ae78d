#include "reports/ui/UrptDetalhesDaVenda.h"

#include "reports/UFormatosRelatorio.h"

#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "reports/URelatoriosVendas.h"
#include "reports/ui/ULinhasRelatorio.h"
#include "shell/ui/UBaseForm.h"

#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

const double UrptDetalhesDaVenda_Linha = 4.5;
// Columns of the items: product, quantity, unit value, subtotal (millimetres from the left).
const double UrptDetalhesDaVenda_Col[] = {0, 110, 140, 165};
const double UrptDetalhesDaVenda_Larg[] = {108, 28, 23, 25};

void UrptDetalhesDaVenda_Texto(QPainter &p, double x, double y, double w, const QString &t,
                               Qt::Alignment a = Qt::AlignLeft)
{
    p.drawText(QRectF(x, y, w, UrptDetalhesDaVenda_Linha), a | Qt::AlignVCenter, t);
}

} // namespace

TrptDetalhesDaVenda::TrptDetalhesDaVenda(QWidget *parent) : TrptGerencial(SqlDetalhesDaVendaBase(), parent)
{
    setWindowTitle(QStringLiteral("Detalhes da Venda"));
    QuickRep.Titulo = QStringLiteral("Detalhes da Venda");
    QuickRep.Paisagem = false;
    BtnPrint->setText(QStringLiteral("Detalhes"));
    btnCarne = new QPushButton(QStringLiteral("Carnê"), PanelBottom);
    btnCarne->setObjectName(QStringLiteral("btnCarne"));
    btnCarne->setAutoDefault(false);
    if (auto *h = qobject_cast<QHBoxLayout *>(PanelBottom->layout())) {
        h->insertWidget(1, btnCarne);
    }
    connect(btnCarne, &QPushButton::clicked, this, &TrptDetalhesDaVenda::btnCarneClick);
    btnVenda =
        AddBusca(QStringLiteral("Venda"), edtVenda, QStringLiteral("edtVenda"), QStringLiteral("btnVenda"), QString());
    connect(btnVenda, &QPushButton::clicked, this, &TrptDetalhesDaVenda::btnVendaClick);

    // The rows of the page are the movement's items; the header comes from zqMestre.
    QuickRep.SetRows(std::make_unique<TFuncRows>([this] { return int(m_itens.size()); },
                                                 [](int, const QString &) { return QVariant(); }));
    const auto direita = Qt::AlignRight;
    QuickRep.AddBandaLivre(
        9 * UrptDetalhesDaVenda_Linha,
        [this, direita](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            auto campo = [this](const char *nome) {
                return zqMestre->FieldByName(QString::fromLatin1(nome))->AsString();
            };
            const double x = r.left();
            double y = r.top();
            const QFont rotulo = info.Fonte(9, true);
            const QFont valor = info.Fonte(9);
            const auto linha = [&](const QString &r1, const QString &v1, const QString &r2, const QString &v2) {
                p.setFont(rotulo);
                UrptDetalhesDaVenda_Texto(p, x, y, 25, r1);
                p.setFont(valor);
                UrptDetalhesDaVenda_Texto(p, x + 25, y, 70, v1);
                if (!r2.isEmpty()) {
                    p.setFont(rotulo);
                    UrptDetalhesDaVenda_Texto(p, x + 100, y, 25, r2);
                    p.setFont(valor);
                    UrptDetalhesDaVenda_Texto(p, x + 125, y, 70, v2);
                }
                y += UrptDetalhesDaVenda_Linha;
            };
            linha(QStringLiteral("Número:"), campo("idMovimentacao"), QStringLiteral("Data:"),
                  zqMestre->FieldByName(QStringLiteral("dtMovimentacao"))
                      ->AsDate()
                      .toString(QStringLiteral("dd/MM/yyyy")));
            linha(QStringLiteral("Cliente:"), campo("idPessoa") + QStringLiteral(" - ") + campo("razaoSocial"),
                  QStringLiteral("Cidade:"), campo("cidade") + QStringLiteral(" - ") + campo("uf"));
            linha(QStringLiteral("Bairro:"), campo("bairro"), QStringLiteral("Endereço:"),
                  campo("logradouro") + QStringLiteral(", ") + campo("numero"));
            linha(QStringLiteral("CPF / CNPJ:"), campo("cpfCnpj"), QStringLiteral("Fone:"), campo("telefone"));
            linha(QStringLiteral("Funcionário:"), campo("login"), QString(), QString());
            y += UrptDetalhesDaVenda_Linha;
            p.setFont(rotulo);
            const QString titulos[] = {QStringLiteral("Produto"), QStringLiteral("Quantidade"),
                                       QStringLiteral("Val. Un"), QStringLiteral("SubTotal")};
            for (int c = 0; c < 4; ++c) {
                UrptDetalhesDaVenda_Texto(p, x + UrptDetalhesDaVenda_Col[c], y, UrptDetalhesDaVenda_Larg[c], titulos[c],
                                          c == 0 ? Qt::AlignLeft : direita);
            }
        },
        TReportBandaLugar::Inicio);
    QuickRep.AddBandaLivre(
        UrptDetalhesDaVenda_Linha,
        [this, direita](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const int i = info.Row.index;
            if (i < 0 || i >= m_itens.size()) {
                return;
            }
            const TItem &it = m_itens[i];
            if (m_primeiraCinza != (i % 2 == 1)) {
                p.fillRect(r, QColor(0xEE, 0xEE, 0xEE));
            }
            QFont f = info.Fonte(9);
            f.setStrikeOut(it.Cancelado);
            p.setFont(f);
            const QString textos[] = {it.Produto, it.Qtde.toBrazilian(3), it.ValUn.toBrazilian(3),
                                      it.SubTotal.toBrazilian(2)};
            for (int c = 0; c < 4; ++c) {
                UrptDetalhesDaVenda_Texto(p, r.left() + UrptDetalhesDaVenda_Col[c], r.top(),
                                          UrptDetalhesDaVenda_Larg[c], textos[c], c == 0 ? Qt::AlignLeft : direita);
            }
        },
        TReportBandaLugar::PorLinha);
    TReportBandaLivre &fim = QuickRep.AddBandaLivre(
        0,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            double y = r.top() + 2;
            p.setFont(info.Fonte(9, true));
            UrptDetalhesDaVenda_Texto(p, r.left(), y, 25, QStringLiteral("Qtde. Itens:"));
            UrptDetalhesDaVenda_Texto(p, r.left() + 25, y, 20, QString::number(QtdeItens));
            UrptDetalhesDaVenda_Texto(p, r.left() + 140, y, 20, QStringLiteral("TOTAL:"));
            UrptDetalhesDaVenda_Texto(p, r.left() + 160, y, 30, Total.toFixed(2, QLatin1Char(',')), Qt::AlignRight);
            y += 2 * UrptDetalhesDaVenda_Linha;
            const QString titulos[] = {QStringLiteral("Parcela"), QStringLiteral("Valor"), QStringLiteral("Vencimento"),
                                       QStringLiteral("Pagamento"), QStringLiteral("Forma Pgto.")};
            const double xs[] = {0, 48, 70, 100, 130};
            for (int c = 0; c < 5; ++c) {
                UrptDetalhesDaVenda_Texto(p, r.left() + xs[c], y, 30, titulos[c]);
            }
            y += UrptDetalhesDaVenda_Linha;
            p.setFont(info.Fonte(10, false, FonteImpressao::Monoespacada()));
            for (const QString &l : m_parcelas) {
                p.drawText(QRectF(r.left(), y, r.width() * 2, UrptDetalhesDaVenda_Linha),
                           Qt::AlignLeft | Qt::AlignVCenter, l);
                y += UrptDetalhesDaVenda_Linha;
            }
        },
        TReportBandaLugar::Fim);
    fim.Altura = [this](const TReportDesenhoInfo &) { return 2 + UrptDetalhesDaVenda_Linha * (3 + m_parcelas.size()); };
}

void TrptDetalhesDaVenda::btnVendaClick()
{
    Buscar("btnVendaClick", QStringLiteral("Lista auxiliar de Vendas"), SqlBuscaVendas(), [this](TDataSet &q) {
        idMovimentacao = q.FieldByName(QStringLiteral("ID"))->AsInt64();
        edtVenda->setText(QString::number(idMovimentacao));
    });
}

void TrptDetalhesDaVenda::BtnPrintClick()
{
    if (edtVenda->text().isEmpty() || idMovimentacao <= 0) {
        ShowMessageBox(QStringLiteral("Selecione uma venda"), windowTitle(), MsgFlags::Error);
        return;
    }
    zqMestre->Close();
    zqMestre->SetSQL(SQLBase());
    AddSQL(SqlDetalhesDaVendaCondicoes(idMovimentacao));
    zqMestre->Open();
    if (zqMestre->IsEmpty()) {
        ShowMessageBox(QStringLiteral("Não existe dados para exibir."), QStringLiteral("Aviso"), MsgFlags::Warning);
        return;
    }
    QtdeItens = 0;
    Total = Currency();
    m_itens.clear();
    m_parcelas.clear();
    TDataSet q(zqMestre->Connection());
    q.ReadOnly = true;
    AbrirSqlRelatorio(q, SqlItensDaVenda(idMovimentacao));
    for (q.First(); !q.Eof(); q.Next()) {
        TItem it;
        it.Produto = q.FieldByName(QStringLiteral("idProduto"))->AsString() + QStringLiteral(" - ") +
                     q.FieldByName(QStringLiteral("nome"))->AsString();
        it.Qtde = DinheiroDoBanco(q.FieldByName(QStringLiteral("qtde"))->Value());
        it.ValUn = DinheiroDoBanco(q.FieldByName(QStringLiteral("valUn"))->Value());
        it.SubTotal = DinheiroDoBanco(q.FieldByName(QStringLiteral("subTotal"))->Value());
        it.Cancelado = q.FieldByName(QStringLiteral("cancelado"))->AsString() == QLatin1String("S");
        if (!it.Cancelado) {
            ++QtdeItens;
            Total += it.SubTotal;
        }
        m_itens << it;
    }
    TDataSet c(zqMestre->Connection());
    c.ReadOnly = true;
    AbrirSqlRelatorio(c, SqlParcelasDaVenda(idMovimentacao));
    for (c.First(); !c.Eof(); c.Next()) {
        TParcelaDetalhe pd;
        pd.IdConta = c.FieldByName(QStringLiteral("idConta"))->AsInt64();
        pd.Parcela = c.FieldByName(QStringLiteral("parcela"))->AsInteger();
        pd.QtdeParcelas = c.FieldByName(QStringLiteral("qtdeParcelas"))->AsInteger();
        pd.Valor = DinheiroDoBanco(c.FieldByName(QStringLiteral("valor"))->Value());
        pd.Vencimento = c.FieldByName(QStringLiteral("dtVencimento"))->AsDate();
        if (!c.FieldByName(QStringLiteral("dtBaixa"))->IsNull()) {
            pd.Baixa = c.FieldByName(QStringLiteral("dtBaixa"))->AsDate();
        }
        pd.FormaPg = c.FieldByName(QStringLiteral("descricao"))->AsString();
        m_parcelas << LinhaParcelaDetalhe(pd);
    }
    QuickRep.Filtro.clear();
    // This document has no company header.
    QuickRep.Empresa.clear();
    QuickRep.Logo = QImage();
    m_primeiraCinza = gZebrado;
    PrintReport(QuickRep, this, windowTitle(), true, true);
    if (m_itens.size() % 2 == 1) {
        gZebrado = !gZebrado;
    }
}

void TrptDetalhesDaVenda::btnCarneClick()
{
    if (edtVenda->text().isEmpty() || idMovimentacao <= 0) {
        ShowMessageBox(QStringLiteral("Selecione uma Venda."), windowTitle(), MsgFlags::Information);
        return;
    }
    GuardHandler(this, "btnCarneClick", [this] {
        TDataSet q(zqMestre->Connection());
        q.ReadOnly = true;
        q.SetSQL(QStringList{QStringLiteral("SELECT idVenda FROM movimentacao WHERE idMovimentacao = :id")});
        q.SetParam(QStringLiteral("id"), idMovimentacao);
        q.Open();
        if (!q.IsEmpty() && ImprimirCarneDaVenda) {
            ImprimirCarneDaVenda(this, q.FieldByName(QStringLiteral("idVenda"))->AsInt64());
        }
    });
}
