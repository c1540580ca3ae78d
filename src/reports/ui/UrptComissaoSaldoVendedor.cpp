#include "reports/ui/UrptComissaoSaldoVendedor.h"

#include "core/UDataSet.h"
#include "core/ui/UReport.h"
#include "reports/UComissaoSaldoVendedor.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/ui/ULinhasRelatorio.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

const double UrptComissaoSaldo_LinhaMm = 3.8;

// Lines starting with this are printed in bold (the person and the section titles).
const QChar UrptComissaoSaldo_Negrito = QChar(0x1);

TContaComissao UrptComissaoSaldo_Conta(TDataSet &q)
{
    TContaComissao c;
    c.IdConta = q.FieldByName(QStringLiteral("idConta"))->AsInt64();
    c.Emissao = q.FieldByName(QStringLiteral("emissao"))->AsDate();
    c.Vencimento = q.FieldByName(QStringLiteral("dtVencimento"))->AsDate();
    c.Pagamento = q.FieldByName(QStringLiteral("pagamento"))->AsDate();
    c.Historico = q.FieldByName(QStringLiteral("historico"))->AsString();
    c.Parcela = q.FieldByName(QStringLiteral("parcela"))->AsString();
    c.Valor = DinheiroDoBanco(q.FieldByName(QStringLiteral("valor"))->Value());
    return c;
}

} // namespace

TrptComissaoSaldoVendedor::TrptComissaoSaldoVendedor(QWidget *parent)
    : TrptGerencial(SqlComissaoPessoas(std::nullopt).SQL, parent)
{
    setWindowTitle(QStringLiteral("Comissão Saldo por Vendedor"));
    QuickRep.Titulo = QStringLiteral("Comissão Saldo por Vendedor/Gerente de vendas");
    QuickRep.Paisagem = false;
    QuickRep.Summary = false;
    QuickRep.Zebrado = false;

    btnCidade = AddBusca(QStringLiteral("Vendedor"), edtVendedor, QStringLiteral("edtVendedor"),
                         QStringLiteral("btnCidade"), QStringLiteral("- Todos"));
    connect(btnCidade, &QPushButton::clicked, this, &TrptComissaoSaldoVendedor::btnCidadeClick);
    AddPeriodo(QStringLiteral("Período de"), dtpInicio, dtpFim, QStringLiteral("dd/MM/yyyy"));
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpInicio->setTime(QTime(0, 0));
    dtpFim->setTime(QTime(0, 0));

    // A person's block grows with the purchases and advances: one band per line, so that a long
    // block runs on over the next pages.
    TReportBandaLivre &b = QuickRep.AddBandaLivre(UrptComissaoSaldo_LinhaMm, {}, TReportBandaLugar::PorLinha);
    b.Linhas = [this](const TReportDesenhoInfo &info) { return int(Bloco(info.Row).size()); };
    b.DesenharLinha = [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
        const QStringList &bloco = Bloco(info.Row);
        if (info.Linha < 0 || info.Linha >= bloco.size()) {
            return;
        }
        const QString &l = bloco.at(info.Linha);
        const bool negrito = l.startsWith(UrptComissaoSaldo_Negrito);
        p.setFont(info.Fonte(8, negrito, FonteImpressao::Monoespacada()));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, negrito ? l.mid(1) : l);
    };
}

void TrptComissaoSaldoVendedor::btnCidadeClick()
{
    Buscar(
        "btnCidadeClick", QStringLiteral("Lista auxiliar de Vendedores"),
        QStringList{
            QStringLiteral(
                "SELECT p.idPessoa AS ID, p.razaoSocial AS `Razão Social`, p.nomeFantasia AS `Nome Fantasia`"),
            QStringLiteral("  FROM pessoas p"),
            QStringLiteral(" WHERE p.tpVendedor = 'S'"),
            QStringLiteral("   AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%')"),
            QStringLiteral(" ORDER BY p.idPessoa"),
        },
        [this](TDataSet &q) { MostrarCodigo(edtVendedor, q, QStringLiteral("ID"), QStringLiteral("Razão Social")); });
}

void TrptComissaoSaldoVendedor::Filtrar()
{
    m_blocos.clear();
    std::optional<qint64> id = CodigoDaCaixa(edtVendedor);
    if (id && *id <= 0) {
        id.reset();
    }
    const TSqlRelatorio sql = SqlComissaoPessoas(id);
    zqMestre->SetSQL(sql.SQL);
    for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
        zqMestre->SetParam(it.key(), it.value());
    }
    QuickRep.Filtro = QStringLiteral("Periodo de ") +
                      QDateTime(dtpInicio->date(), QTime(0, 0)).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
                      QStringLiteral(" a ") +
                      QDateTime(dtpFim->date(), QTime(0, 0)).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

const QStringList &TrptComissaoSaldoVendedor::Bloco(const TReportRow &linha)
{
    const qint64 id = linha[QStringLiteral("idPessoa")].toLongLong();
    auto it = m_blocos.find(id);
    if (it != m_blocos.end()) {
        return *it;
    }
    const QDate inicio = dtpInicio->date();
    const QDate fim = dtpFim->date();
    const QString dois(2, QLatin1Char(' '));
    TSaldoComissao s;
    s.SalarioFixo = DinheiroDoBanco(linha[QStringLiteral("salarioFixo")]);
    QStringList l;
    l << UrptComissaoSaldo_Negrito + linha[QStringLiteral("label")].toString();

    l << UrptComissaoSaldo_Negrito + QStringLiteral("VENDAS");
    l << QStringLiteral("Plano de Venda").leftJustified(57, QLatin1Char(' ')) + dois + QStringLiteral("Qtde") + dois +
             QStringLiteral("Valor").rightJustified(10, QLatin1Char(' ')) + dois +
             QStringLiteral("Comissão").rightJustified(10, QLatin1Char(' '));
    {
        TDataSet q(zqMestre->Connection());
        AbrirSqlRelatorio(q, SqlComissaoVendas(id, linha[QStringLiteral("tpGerente")].toString() == QLatin1String("S"),
                                               DinheiroDoBanco(linha[QStringLiteral("comissaoGerente")]), inicio, fim));
        for (q.First(); !q.Eof(); q.Next()) {
            const Currency total = DinheiroDoBanco(q.FieldByName(QStringLiteral("total"))->Value());
            const Currency comissao = DinheiroDoBanco(q.FieldByName(QStringLiteral("comissao"))->Value());
            l << LinhaVendaComissao(q.FieldByName(QStringLiteral("plano"))->AsString(),
                                    q.FieldByName(QStringLiteral("qtde"))->AsInteger(), total, comissao);
            s.Vendido += total;
            (q.FieldByName(QStringLiteral("aVista"))->AsString() == QLatin1String("S") ? s.ComissaoVista
                                                                                       : s.ComissaoPrazo) += comissao;
        }
    }
    const QString cabecalho = QStringLiteral("Número  ") + dois + QStringLiteral("Dt. Emissão") + QLatin1Char(' ') +
                              QStringLiteral("Vencimento") + dois + QStringLiteral("Pagamento ") + dois +
                              QStringLiteral("Historico").leftJustified(23, QLatin1Char(' ')) + dois;
    l << UrptComissaoSaldo_Negrito + QStringLiteral("COMPRAS");
    l << cabecalho + QStringLiteral("Parc.") + dois + QStringLiteral("Valor").rightJustified(10, QLatin1Char(' '));
    {
        TDataSet q(zqMestre->Connection());
        AbrirSqlRelatorio(q, SqlComissaoCompras(id, inicio, fim));
        for (q.First(); !q.Eof(); q.Next()) {
            const TContaComissao c = UrptComissaoSaldo_Conta(q);
            l << LinhaCompraComissao(c);
            s.Compras += c.Valor;
        }
    }
    l << UrptComissaoSaldo_Negrito + QStringLiteral("VALES EM ABERTO");
    l << cabecalho + QString(7, QLatin1Char(' ')) + QStringLiteral("Valor").rightJustified(10, QLatin1Char(' '));
    {
        TDataSet q(zqMestre->Connection());
        AbrirSqlRelatorio(q, SqlComissaoVales(id, inicio, fim));
        for (q.First(); !q.Eof(); q.Next()) {
            const TContaComissao c = UrptComissaoSaldo_Conta(q);
            l << LinhaValeComissao(c);
            s.Vales += c.Valor;
        }
    }
    l << UrptComissaoSaldo_Negrito + QStringLiteral("RESUMO");
    l << LinhasResumoComissao(s);
    l << QString();
    return *m_blocos.insert(id, l);
}
