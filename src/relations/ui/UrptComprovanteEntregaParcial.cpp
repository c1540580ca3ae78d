#include "relations/ui/UrptComprovanteEntregaParcial.h"

#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "core/Exception.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "relations/URota.h"
#include "shell/ui/UBaseForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <memory>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

// The awaiting deliveries of the route's customers, the condition both the receipt's item lines
// and the summaries read with.
const char *const UrptComprovanteEntregaParcial_DaRota =
    "FROM entrega e JOIN vendas v ON v.idVenda = e.idVenda JOIN pessoas p ON p.idPessoa = v.idCliente "
    "JOIN entrega_itens ei ON ei.idEntrega = e.idEntrega "
    "WHERE e.situacao = 'A' AND p.idRota = :idRota ";

// The master rows read as the dataset buffers them; each run starts by putting the payment
// totals back to 0 (a second preview must not add to the first).
class UrptComprovanteEntregaParcial_Linhas : public TDataSetRows
{
public:
    UrptComprovanteEntregaParcial_Linhas(TDataSet &ds, TrptComprovanteEntregaParcial &rpt) : TDataSetRows(ds), m_rpt(rpt)
    {
    }
    void Open() override
    {
        TDataSetRows::Open();
        m_rpt.IniciarExecucao();
    }

private:
    TrptComprovanteEntregaParcial &m_rpt;
};

Currency UrptComprovanteEntregaParcial_Valor(const TReportRow &row, const char *campo)
{
    return Currency::fromSql(row[QString::fromLatin1(campo)].toString());
}

QString UrptComprovanteEntregaParcial_Texto(const TReportRow &row, const char *campo)
{
    return row[QString::fromLatin1(campo)].toString();
}

QFont UrptComprovanteEntregaParcial_Memo(const TReportDesenhoInfo &info, double pt = 8)
{
    QFont f = info.Fonte(pt, false, FonteImpressao::Monoespacada());
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

QFont UrptComprovanteEntregaParcial_Arial(const TReportDesenhoInfo &info, double pt = 9, bool bold = false)
{
    QFont f = info.Fonte(pt, bold, FonteImpressao::Proporcional());
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// One line of text at (x, y) millimetres, its top there.
void UrptComprovanteEntregaParcial_Linha(QPainter &p, const QFont &f, double x, double y, double w, const QString &texto,
                                         Qt::Alignment a = Qt::AlignLeft)
{
    p.setFont(f);
    const double h = QFontMetricsF(f, p.device()).height();
    p.drawText(QRectF(x, y, w, h * 1.2), int(a | Qt::AlignVCenter), texto);
}

const double UrptComprovanteEntregaParcial_LinhaMemo = 4.0; // millimetres a memo line takes

} // namespace

TrptComprovanteEntregaParcial::TrptComprovanteEntregaParcial(QWidget *parent)
    : TrptFiltrado(
          {QStringLiteral("SELECT e.idEntrega, e.qtdeVolumes, v.idVenda, v.vTotal, v.entrada, v.vEntrada, v.qtdeParcelas,"),
           QStringLiteral("  v.vParcela, CONCAT(p.idPessoa, '-', COALESCE(p.razaoSocial, '')) AS cliente, p.razaoSocial,"),
           QStringLiteral("  p.nomeFantasia, p.cpfCnpj, p.rgIe, p.bairro, p.complemento, p.tel, p.cel,"),
           QStringLiteral("  CONCAT(COALESCE(c.cidade, ''), ', ', COALESCE(c.uf, '')) AS cidade,"),
           QStringLiteral("  CONCAT(COALESCE(p.logradouro, ''), ', ', COALESCE(p.numero, '')) AS endereco,"),
           QStringLiteral("  pv.codTipoPgEnt, te.descricao AS descEntrada, pv.codTipoPgPar, tp.descricao AS descParcela"),
           QStringLiteral("FROM entrega e"),
           QStringLiteral("INNER JOIN vendas v ON v.idVenda = e.idVenda"),
           QStringLiteral("INNER JOIN pessoas p ON p.idPessoa = v.idCliente"),
           QStringLiteral("LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
           QStringLiteral("LEFT JOIN plano_vendas pv ON pv.idPlanoVenda = v.idPlanoVenda"),
           QStringLiteral("LEFT JOIN tipo_pg te ON te.codTipoPg = pv.codTipoPgEnt"),
           QStringLiteral("LEFT JOIN tipo_pg tp ON tp.codTipoPg = pv.codTipoPgPar"),
           QStringLiteral("WHERE e.situacao = 'A'")},
          parent)
{
    setWindowTitle(QStringLiteral("Comprovante de entrega parcial"));
    QuickRep.Titulo = windowTitle();
    // The receipts and the summary fill the page themselves.
    QuickRep.CabecalhoPagina = false;
    QuickRep.Summary = false;
    QuickRep.SetRows(std::make_unique<UrptComprovanteEntregaParcial_Linhas>(*zqMestre, *this));

    cbRota = AddFiltro(QStringLiteral("Rota"), new QComboBox(this));
    cbRota->setObjectName(QStringLiteral("cbRota"));
    if (TConexao *c = ConexaoCompartilhada()) {
        QSqlQuery q(c->Db());
        if (q.exec(QStringLiteral("SELECT idRota, nome FROM rotas ORDER BY idRota"))) {
            while (q.next()) {
                cbRota->addItem(QStringLiteral("[%1] %2").arg(q.value(0).toString(), q.value(1).toString()), q.value(0));
            }
        }
    }
    cbGerarComprovante = AddFiltro(QString(), new QCheckBox(QStringLiteral("Gerar Comprovante"), this));
    cbGerarComprovante->setObjectName(QStringLiteral("cbGerarComprovante"));
    cbResumoCliente = AddFiltro(QString(), new QCheckBox(QStringLiteral("Resumo p/ Cliente"), this));
    cbResumoCliente->setObjectName(QStringLiteral("cbResumoCliente"));
    cbResumoProduto = AddFiltro(QString(), new QCheckBox(QStringLiteral("Resumo p/ Produto"), this));
    cbResumoProduto->setObjectName(QStringLiteral("cbResumoProduto"));
    if (TConfigIni *cfg = TConfigIni::GetInstance()) {
        cbGerarComprovante->setChecked(cfg->GerarComprovante());
        cbResumoCliente->setChecked(cfg->GerarResumoCliente());
        cbResumoProduto->setChecked(cfg->GerarResumoProduto());
    }
    zerarTotais();
}

QString TrptComprovanteEntregaParcial::TextoCodigoBarras(qint64 idEntrega)
{
    return QString::number(idEntrega).rightJustified(7, QLatin1Char('0'));
}

void TrptComprovanteEntregaParcial::DesenharCodigoBarras(QPainter &p, const QString &texto, const QRectF &area)
{
    ZXing::MultiFormatWriter w(ZXing::BarcodeFormat::Code128);
    w.setMargin(0);
    const ZXing::BitMatrix m = w.encode(texto.toStdString(), 0, 1);
    const int n = m.width();
    if (n <= 0) {
        throw Exception(QStringLiteral("TrptComprovanteEntregaParcial: não foi possível gerar o código de barras."));
    }
    const double modulo = area.width() / n;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int x = 0; x < n;) {
        if (!m.get(x, 0)) {
            ++x;
            continue;
        }
        int fim = x;
        while (fim < n && m.get(fim, 0)) {
            ++fim;
        }
        p.drawRect(QRectF(area.left() + x * modulo, area.top(), (fim - x) * modulo, area.height()));
        x = fim;
    }
    p.restore();
}

void TrptComprovanteEntregaParcial::zerarTotais()
{
    fdmTotais.clear();
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    QSqlQuery q(c->Db());
    if (!q.exec(QStringLiteral("SELECT codTipoPg, descricao FROM tipo_pg ORDER BY codTipoPg"))) {
        throw Exception(QStringLiteral("TrptComprovanteEntregaParcial.zerarTotais: ") + q.lastError().text());
    }
    while (q.next()) {
        fdmTotais.push_back({q.value(0).toString(), q.value(1).toString(), Currency()});
    }
}

void TrptComprovanteEntregaParcial::somar(const QString &codigo, const Currency &valor)
{
    for (TTotalPagamento &t : fdmTotais) {
        if (!codigo.isEmpty() && t.Codigo == codigo) {
            t.Valor += valor;
            return;
        }
    }
}

void TrptComprovanteEntregaParcial::IniciarExecucao()
{
    zerarTotais();
    const TReportRows *rows = QuickRep.Rows();
    for (int i = 0; rows && i < rows->Count(); ++i) {
        const TReportRow r{rows, i};
        const Currency entrada = UrptComprovanteEntregaParcial_Valor(r, "vEntrada");
        if (entrada > Currency()) {
            somar(UrptComprovanteEntregaParcial_Texto(r, "codTipoPgEnt"), entrada);
        }
        const Currency parcela = UrptComprovanteEntregaParcial_Valor(r, "vParcela");
        if (parcela > Currency()) {
            somar(UrptComprovanteEntregaParcial_Texto(r, "codTipoPgPar"),
                  parcela * r[QStringLiteral("qtdeParcelas")].toInt());
        }
    }
    // The item lines of every delivery, read again at each run.
    m_itens.clear();
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    QSqlQuery q(c->Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(QStringLiteral("SELECT ei.idEntrega, ei.idItem, ei.idProduto, ei.nome, ei.un, ei.qtde, iv.valUn ") +
              QLatin1String(UrptComprovanteEntregaParcial_DaRota)
                  .toString()
                  .replace(QStringLiteral("WHERE"),
                           QStringLiteral("LEFT JOIN itens_vendas iv ON iv.idVenda = e.idVenda AND iv.idItem = ei.idItem "
                                          "WHERE")) +
              QStringLiteral("ORDER BY ei.idEntrega, ei.idItem"));
    q.bindValue(QStringLiteral(":idRota"), m_idRota);
    if (!q.exec()) {
        throw Exception(QStringLiteral("TrptComprovanteEntregaParcial.IniciarExecucao: ") + q.lastError().text());
    }
    while (q.next()) {
        const QString linha =
            q.value(1).toString().rightJustified(4, QLatin1Char('0')) + QLatin1Char(' ') +
            q.value(2).toString().rightJustified(5, QLatin1Char('0')) + QLatin1Char('-') + q.value(3).toString().leftJustified(43) +
            QLatin1Char(' ') + q.value(4).toString().rightJustified(3) + QLatin1Char(' ') +
            Currency::fromSql(q.value(5).toString()).toBrazilian(2, false).rightJustified(9) + QLatin1Char(' ') +
            Currency::fromSql(q.value(6).toString()).toBrazilian(3, false).rightJustified(9) + QStringLiteral(" ________");
        m_itens[q.value(0).toLongLong()] << linha;
    }
}

void TrptComprovanteEntregaParcial::Filtrar()
{
    m_idRota = TRota::ChaveDoTexto(cbRota->currentText());
    AddSQL(QStringLiteral("  AND p.idRota = :idRota"), QStringLiteral("idRota"), m_idRota);
    AddSQL(QStringLiteral("ORDER BY p.ordem, e.idEntrega"));
    QuickRep.Filtro = QStringLiteral("Rota: ") + cbRota->currentText();
}

void TrptComprovanteEntregaParcial::montarResumo()
{
    m_resumo.clear();
    TConexao *c = ConexaoCompartilhada();
    if (!c || (!cbResumoCliente->isChecked() && !cbResumoProduto->isChecked())) {
        return;
    }
    QSqlQuery q(c->Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (cbResumoCliente->isChecked()) {
        q.prepare(QStringLiteral("SELECT e.idEntrega, CONCAT(p.idPessoa, '-', COALESCE(p.razaoSocial, '')), ei.idProduto, "
                                 "ei.nome, ei.un, ei.qtde ") +
                  QLatin1String(UrptComprovanteEntregaParcial_DaRota) +
                  QStringLiteral("ORDER BY p.ordem, e.idEntrega, ei.idItem"));
    } else {
        q.prepare(QStringLiteral("SELECT ei.idProduto, COALESCE(pr.nome, MAX(ei.nome)), ei.un, "
                                 "SUM(ei.qtde - COALESCE(ei.qtdeDevolvida, 0)) ") +
                  QLatin1String(UrptComprovanteEntregaParcial_DaRota)
                      .toString()
                      .replace(QStringLiteral("WHERE"),
                               QStringLiteral("LEFT JOIN produtos pr ON pr.idProduto = ei.idProduto WHERE")) +
                  QStringLiteral("GROUP BY ei.idProduto, ei.un, pr.nome ORDER BY 2"));
    }
    q.bindValue(QStringLiteral(":idRota"), m_idRota);
    if (!q.exec()) {
        throw Exception(QStringLiteral("TrptComprovanteEntregaParcial.montarResumo: ") + q.lastError().text());
    }
    if (cbResumoCliente->isChecked()) {
        qint64 atual = -1;
        while (q.next()) {
            if (q.value(0).toLongLong() != atual) {
                if (atual >= 0) {
                    m_resumo << QString();
                }
                atual = q.value(0).toLongLong();
                m_resumo << q.value(1).toString() << QString(88, QLatin1Char('-'));
            }
            m_resumo << QStringLiteral("   ") + q.value(2).toString().rightJustified(5) + QLatin1Char('-') +
                            q.value(3).toString().left(45).leftJustified(45) + QLatin1Char(' ') +
                            q.value(4).toString().rightJustified(3) + QLatin1Char(' ') +
                            Currency::fromSql(q.value(5).toString()).toBrazilian(2).rightJustified(11);
        }
        if (atual >= 0) {
            m_resumo << QString();
        }
    } else {
        while (q.next()) {
            m_resumo << QStringLiteral("   ") + q.value(0).toString().rightJustified(6) + QLatin1Char('-') +
                            q.value(1).toString().leftJustified(45) + QStringLiteral("  ") +
                            q.value(2).toString().rightJustified(3) + QStringLiteral("  ") +
                            Currency::fromSql(q.value(3).toString()).toBrazilian(3, false).rightJustified(11);
        }
    }
}

void TrptComprovanteEntregaParcial::montarBandas()
{
    QuickRep.Bandas.clear();
    const auto titulo = [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
        const QFont f = UrptComprovanteEntregaParcial_Arial(info, 9);
        UrptComprovanteEntregaParcial_Linha(p, f, r.left(), r.top() + 1, 80, QStringLiteral("Veículo:________________________"));
        UrptComprovanteEntregaParcial_Linha(p, f, r.left() + 80, r.top() + 1, 80,
                                            QStringLiteral("Motorista:________________________"));
        UrptComprovanteEntregaParcial_Linha(p, f, r.left(), r.top() + 6, 80, QStringLiteral("Data: ___/___/____"));
    };
    if (cbGerarComprovante->isChecked()) {
        QuickRep.AddBandaLivre(12, titulo, TReportBandaLugar::Inicio);
        // The delivery: the bar code and the sale with its customer.
        QuickRep.AddBandaLivre(34, [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const TReportRow &row = info.Row;
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(r.left(), r.top() + 0.5), QPointF(r.right(), r.top() + 0.5));
            UrptComprovanteEntregaParcial_Linha(p, UrptComprovanteEntregaParcial_Arial(info, 12, true), r.left(), r.top() + 1,
                                                r.width(), QStringLiteral("Comprovante de Entrega"), Qt::AlignHCenter);
            const QString codigo = TextoCodigoBarras(row[QStringLiteral("idEntrega")].toLongLong());
            DesenharCodigoBarras(p, codigo, QRectF(r.left(), r.top() + 8, 50, 12));
            UrptComprovanteEntregaParcial_Linha(p, UrptComprovanteEntregaParcial_Arial(info, 8), r.left(), r.top() + 20.5, 50,
                                                codigo);
            const QFont f = UrptComprovanteEntregaParcial_Arial(info, 9);
            const double x = r.left() + 60;
            const double w = r.right() - x;
            UrptComprovanteEntregaParcial_Linha(p, f, x, r.top() + 8, w,
                                                QStringLiteral("Venda: ") + UrptComprovanteEntregaParcial_Texto(row, "idVenda"));
            UrptComprovanteEntregaParcial_Linha(p, f, x, r.top() + 13, w,
                                                QStringLiteral("Cliente: ") + UrptComprovanteEntregaParcial_Texto(row, "cliente"));
            UrptComprovanteEntregaParcial_Linha(p, f, x, r.top() + 18, w,
                                                QStringLiteral("CPF/CNPJ: ") + UrptComprovanteEntregaParcial_Texto(row, "cpfCnpj"));
            UrptComprovanteEntregaParcial_Linha(
                p, f, x, r.top() + 23, w, QStringLiteral("Nome Fantasia: ") + UrptComprovanteEntregaParcial_Texto(row, "nomeFantasia"));
        });
        // The customer's details and the expected payment.
        QuickRep.AddBandaLivre(24, [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const TReportRow &row = info.Row;
            const QFont f = UrptComprovanteEntregaParcial_Arial(info, 9);
            const double meio = r.left() + r.width() / 2;
            const double w = r.width() / 2;
            UrptComprovanteEntregaParcial_Linha(p, f, r.left(), r.top(), w,
                                                QStringLiteral("Fone: ") + UrptComprovanteEntregaParcial_Texto(row, "tel"));
            UrptComprovanteEntregaParcial_Linha(p, f, meio, r.top(), w,
                                                QStringLiteral("Celular: ") + UrptComprovanteEntregaParcial_Texto(row, "cel"));
            UrptComprovanteEntregaParcial_Linha(p, f, r.left(), r.top() + 5, w,
                                                QStringLiteral("Cidade: ") + UrptComprovanteEntregaParcial_Texto(row, "cidade"));
            UrptComprovanteEntregaParcial_Linha(p, f, meio, r.top() + 5, w,
                                                QStringLiteral("Bairro: ") + UrptComprovanteEntregaParcial_Texto(row, "bairro"));
            UrptComprovanteEntregaParcial_Linha(p, f, r.left(), r.top() + 10, r.width(),
                                                QStringLiteral("Endereço: ") + UrptComprovanteEntregaParcial_Texto(row, "endereco"));
            const Currency entrada = UrptComprovanteEntregaParcial_Valor(row, "vEntrada");
            const QString textoEntrada = entrada > Currency() ? entrada.toBrazilian(2) + QStringLiteral(" em ") +
                                                                    UrptComprovanteEntregaParcial_Texto(row, "descEntrada")
                                                              : QStringLiteral("Sem entrada");
            const Currency parcela = UrptComprovanteEntregaParcial_Valor(row, "vParcela");
            const QString textoParcelas =
                parcela > Currency()
                    ? UrptComprovanteEntregaParcial_Texto(row, "qtdeParcelas").rightJustified(2, QLatin1Char('0')) +
                          QStringLiteral(" X ") + parcela.toBrazilian(2) + QStringLiteral(" em ") +
                          UrptComprovanteEntregaParcial_Texto(row, "descParcela")
                    : QStringLiteral("Sem parcelas");
            UrptComprovanteEntregaParcial_Linha(p, f, r.left(), r.top() + 15, w, QStringLiteral("Entrada: ") + textoEntrada);
            UrptComprovanteEntregaParcial_Linha(p, f, meio, r.top() + 15, w, QStringLiteral("Parcelas: ") + textoParcelas);
        });
        // The goods, a memo line per item with a blank for the refused quantity: the heading, then
        // one band per item, so that a long list runs on over the next pages.
        QuickRep.AddBandaLivre(9, [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            UrptComprovanteEntregaParcial_Linha(p, UrptComprovanteEntregaParcial_Arial(info, 10, true), r.left(),
                                                r.top(), r.width(), QStringLiteral("Descrição dos Produtos"));
            const QString cabecalho = QStringLiteral("ITEM") + QStringLiteral(" PRODUTO").leftJustified(50) +
                                      QStringLiteral("  UN") + QStringLiteral("QTDE").rightJustified(10) +
                                      QStringLiteral("VAL. UN").rightJustified(10) + QStringLiteral(" RECUSADO");
            UrptComprovanteEntregaParcial_Linha(p, UrptComprovanteEntregaParcial_Memo(info), r.left(), r.top() + 5,
                                                r.width(), cabecalho);
        });
        TReportBandaLivre &itens = QuickRep.AddBandaLivre(UrptComprovanteEntregaParcial_LinhaMemo, {});
        itens.Linhas = [this](const TReportDesenhoInfo &info) {
            return int(m_itens.value(info.Row[QStringLiteral("idEntrega")].toLongLong()).size());
        };
        itens.DesenharLinha = [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const QStringList linhas = m_itens.value(info.Row[QStringLiteral("idEntrega")].toLongLong());
            if (info.Linha >= 0 && info.Linha < linhas.size()) {
                UrptComprovanteEntregaParcial_Linha(p, UrptComprovanteEntregaParcial_Memo(info), r.left(), r.top(),
                                                    r.width(), linhas.at(info.Linha));
            }
        };
        // The total and the customer's signature.
        QuickRep.AddBandaLivre(26, [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const TReportRow &row = info.Row;
            const QFont f = UrptComprovanteEntregaParcial_Arial(info, 9);
            UrptComprovanteEntregaParcial_Linha(p, UrptComprovanteEntregaParcial_Arial(info, 10, true), r.left(), r.top() + 1,
                                                r.width(),
                                                QStringLiteral("TOTAL: ") +
                                                    UrptComprovanteEntregaParcial_Valor(row, "vTotal").toBrazilian(2),
                                                Qt::AlignRight);
            UrptComprovanteEntregaParcial_Linha(p, f, r.left(), r.top() + 12, 70, QStringLiteral("_____/_____/______  ____:____"));
            p.setPen(QPen(Qt::black, 0));
            const double x = r.left() + 90;
            p.drawLine(QPointF(x, r.top() + 16), QPointF(r.right(), r.top() + 16));
            UrptComprovanteEntregaParcial_Linha(p, f, x, r.top() + 17, r.right() - x,
                                                UrptComprovanteEntregaParcial_Texto(row, "razaoSocial"), Qt::AlignHCenter);
        });
    } else {
        // No receipt: the rows take no room, so the summary opens the first page.
        TReportBandaLivre &nada = QuickRep.AddBandaLivre(0, [](QPainter &, const QRectF &, const TReportDesenhoInfo &) {});
        nada.Altura = [](const TReportDesenhoInfo &) { return 0.0; };
    }
    if (!cbResumoCliente->isChecked() && !cbResumoProduto->isChecked()) {
        return;
    }
    const bool porCliente = cbResumoCliente->isChecked();
    TReportBandaLivre &cabecalho =
        QuickRep.AddBandaLivre(32,
                               [titulo, porCliente](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
                                   UrptComprovanteEntregaParcial_Linha(p, UrptComprovanteEntregaParcial_Arial(info, 12, true),
                                                                       r.left(), r.top(), r.width(), QStringLiteral("Resumo"),
                                                                       Qt::AlignHCenter);
                                   titulo(p, QRectF(r.left(), r.top() + 7, r.width(), 12), info);
                                   const QFont f = UrptComprovanteEntregaParcial_Arial(info, 9);
                                   UrptComprovanteEntregaParcial_Linha(p, f, r.left() + 80, r.top() + 13, 90,
                                                                       QStringLiteral("Conferencista:____________________"));
                                   UrptComprovanteEntregaParcial_Linha(p, UrptComprovanteEntregaParcial_Arial(info, 10, true),
                                                                       r.left(), r.top() + 19, 60, QStringLiteral("Produtos"));
                                   const QFont b = UrptComprovanteEntregaParcial_Arial(info, 8, true);
                                   const double y = r.top() + 25;
                                   if (porCliente) {
                                       UrptComprovanteEntregaParcial_Linha(p, b, r.left(), y, 20, QStringLiteral("Cliente"));
                                   }
                                   UrptComprovanteEntregaParcial_Linha(p, b, r.left() + 22, y, 60, QStringLiteral("Produto"));
                                   UrptComprovanteEntregaParcial_Linha(p, b, r.left() + 98, y, 15, QStringLiteral("Unid."));
                                   UrptComprovanteEntregaParcial_Linha(p, b, r.left() + 112, y, 25, QStringLiteral("Quantidade"),
                                                                       Qt::AlignRight);
                                   UrptComprovanteEntregaParcial_Linha(p, b, r.left() + 145, y, 30, QStringLiteral("Conferência"));
                               },
                               TReportBandaLugar::Fim);
    cabecalho.NovaPagina = true;
    // One band per line, so a long summary runs on over the pages.
    for (qsizetype i = 0; i < m_resumo.size(); ++i) {
        QuickRep.AddBandaLivre(
            UrptComprovanteEntregaParcial_LinhaMemo,
            [this, i](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
                UrptComprovanteEntregaParcial_Linha(p, UrptComprovanteEntregaParcial_Memo(info), r.left(), r.top(), r.width(),
                                                    m_resumo.value(i));
            },
            TReportBandaLugar::Fim);
    }
    QuickRep.AddBandaLivre(
        14,
        [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            UrptComprovanteEntregaParcial_Linha(p, UrptComprovanteEntregaParcial_Arial(info, 10, true), r.left(), r.top() + 2,
                                                r.width(), QStringLiteral("Formas de Pagamento"));
            const QFont b = UrptComprovanteEntregaParcial_Arial(info, 8, true);
            UrptComprovanteEntregaParcial_Linha(p, b, r.left() + 10, r.top() + 8, 60, QStringLiteral("Descrição"));
            UrptComprovanteEntregaParcial_Linha(p, b, r.left() + 100, r.top() + 8, 40, QStringLiteral("Valor"));
        },
        TReportBandaLugar::Fim);
    const auto linhasPagamento = [this] {
        QStringList r;
        for (const TTotalPagamento &t : fdmTotais) {
            if (!t.Valor.isZero()) {
                r << QString(6, QLatin1Char(' ')) + t.Codigo + QStringLiteral(" - ") + t.Descricao.leftJustified(20) +
                         QString(25, QLatin1Char(' ')) + QStringLiteral("R$ ") + t.Valor.toBrazilian(2);
            }
        }
        return r;
    };
    // The payments, one band per line.
    TReportBandaLivre &pagamentos =
        QuickRep.AddBandaLivre(UrptComprovanteEntregaParcial_LinhaMemo, {}, TReportBandaLugar::Fim);
    pagamentos.Linhas = [linhasPagamento](const TReportDesenhoInfo &) { return int(linhasPagamento().size()); };
    pagamentos.DesenharLinha = [linhasPagamento](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
        const QStringList linhas = linhasPagamento();
        if (info.Linha >= 0 && info.Linha < linhas.size()) {
            UrptComprovanteEntregaParcial_Linha(p, UrptComprovanteEntregaParcial_Memo(info), r.left(), r.top(),
                                                r.width(), linhas.at(info.Linha));
        }
    };
    QuickRep.AddBandaLivre(
        8,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            Currency total;
            for (const TTotalPagamento &t : fdmTotais) {
                total += t.Valor;
            }
            const QFont b = UrptComprovanteEntregaParcial_Arial(info, 10, true);
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(r.left(), r.top() + 1), QPointF(r.right(), r.top() + 1));
            UrptComprovanteEntregaParcial_Linha(p, b, r.left() + 10, r.top() + 2, 40, QStringLiteral("TOTAL"));
            UrptComprovanteEntregaParcial_Linha(p, b, r.left() + 100, r.top() + 2, 60, QStringLiteral("R$ ") + total.toBrazilian(2));
        },
        TReportBandaLugar::Fim);
}

void TrptComprovanteEntregaParcial::BtnPrintClick()
{
    if (cbResumoCliente->isChecked() && cbResumoProduto->isChecked()) {
        ShowMessageBox(QStringLiteral("Selecione apenas um resumo."), windowTitle(), MsgFlags::Error);
        return;
    }
    if (TConfigIni *cfg = TConfigIni::GetInstance()) {
        cfg->SetGerarComprovante(cbGerarComprovante->isChecked());
        cfg->SetGerarResumoCliente(cbResumoCliente->isChecked());
        cfg->SetGerarResumoProduto(cbResumoProduto->isChecked());
    }
    zqMestre->SetSQL(SQLBase());
    Filtrar();
    montarResumo();
    montarBandas();
    zerarTotais();
    Imprimir();
}
