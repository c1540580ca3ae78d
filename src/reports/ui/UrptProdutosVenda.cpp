#include "reports/ui/UrptProdutosVenda.h"

#include "core/CodedItems.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosVendas.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TrptProdutosVenda::TrptProdutosVenda(QWidget *parent) : TrptGerencial(SqlProdutosVendaBase(), parent)
{
    setWindowTitle(QStringLiteral("Relatórios de Vendas por Produto"));
    QuickRep.Titulo = QStringLiteral("Vendas por Produto");
    QuickRep.Paisagem = false;

    btnProduto = AddBusca(QStringLiteral("Produto:"), edtProduto, QStringLiteral("edtProduto"),
                          QStringLiteral("btnProduto"), QStringLiteral("TODOS"));
    connect(btnProduto, &QPushButton::clicked, this, &TrptProdutosVenda::btnProdutoClick);
    cbClassificacao = AddFiltro(QStringLiteral("Classificação"), new TComboBoxEx2(this));
    cbClassificacao->setObjectName(QStringLiteral("cbClassificacao"));
    QStringList itens{QStringLiteral("- Todos")};
    if (DM1 && DM1->ZConnection->Connected()) {
        itens = ListFromQuery(
            DM1->ZConnection->Db(),
            QStringLiteral("SELECT idClassificacao, descricao FROM classificacao ORDER BY idClassificacao"),
            QStringLiteral("idClassificacao"), false, QStringLiteral("Todos"), QStringLiteral("descricao"));
    }
    cbClassificacao->SetItems(itens);
    cbClassificacao->SetItemIndex(0);
    auto *agrupar = new QWidget(this);
    auto *ha = new QHBoxLayout(agrupar);
    ha->setContentsMargins(0, 0, 0, 0);
    chkClassificacao = new QCheckBox(QStringLiteral("Classificação"), agrupar);
    chkClassificacao->setObjectName(QStringLiteral("chkClassificacao"));
    chkProdutos = new QCheckBox(QStringLiteral("Produtos"), agrupar);
    chkProdutos->setObjectName(QStringLiteral("chkProdutos"));
    ha->addWidget(chkClassificacao);
    ha->addWidget(chkProdutos);
    AddFiltro(QStringLiteral("Agrupar por"), agrupar);
    AddPeriodo(QStringLiteral("Período de"), dpInicio, dpFim, QStringLiteral("dd/MM/yyyy"));
    // A date the user picks carries no time of its own.
    connect(dpInicio, &QDateTimeEdit::dateChanged, this, [this] { m_horaInicio = QTime(0, 0); });
    connect(dpFim, &QDateTimeEdit::dateChanged, this, [this] { m_horaFim = QTime(0, 0); });

    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    QuickRep.AddColumn(QStringLiteral("Data"), 22, QStringLiteral("dtVenda"), TReportFormat::Date);
    QuickRep.AddColumn(QStringLiteral("Venda"), 15, QStringLiteral("idVenda"));
    QuickRep.AddColumn(QStringLiteral("Cliente"), 55, QStringLiteral("cliente"));
    QuickRep.AddColumn(QStringLiteral("Quant."), 20, QStringLiteral("qtde"), TReportFormat::Decimal, direita).Decimals =
        3;
    QuickRep.AddColumn(QStringLiteral("Faturada"), 17, QStringLiteral("faturada"));
    QuickRep.AddColumn(QStringLiteral("NF:"), 17, QStringLiteral("numNF"));
    AddColunaReais(QStringLiteral("Valor"), 30, QStringLiteral("vTotal"), 3);
    QuickRep.Summary = false;
    AddSomaReais(QStringLiteral("TOTAL GERAL:"), QStringLiteral("vTotal"), 2);
}

void TrptProdutosVenda::btnProdutoClick()
{
    Buscar("btnProdutoClick", QStringLiteral("Lista auxiliar de Produtos"), SqlBuscaProdutos(false),
           [this](TDataSet &q) {
               idProduto = q.FieldByName(QStringLiteral("ID"))->AsInt64();
               edtProduto->setText((QString::number(idProduto) + QStringLiteral(" - ") +
                                    q.FieldByName(QStringLiteral("Produto"))->AsString())
                                       .toUpper());
           });
}

void TrptProdutosVenda::Filtrar()
{
    TFiltroProdutosVenda f;
    if (edtProduto->text() != QLatin1String("TODOS") && idProduto > 0) {
        f.IdProduto = idProduto;
    }
    if (cbClassificacao->currentIndex() > 0) {
        f.IdClassificacao = cbClassificacao->GetCode().toInt();
    }
    f.Inicio = QDateTime(dpInicio->date(), m_horaInicio);
    f.Fim = QDateTime(dpFim->date(), m_horaFim);
    f.AgruparClassificacao = chkClassificacao->isChecked();
    f.AgruparProduto = chkProdutos->isChecked();
    AddSQL(SqlProdutosVendaCondicoes(f));

    // The groups asked for, each closed by its quantity and value.
    QuickRep.Groups.clear();
    const auto grupo = [this](const QString &campo, const QString &chave) {
        TReportGroup &g = QuickRep.AddGroup(chave);
        g.Header = [campo](const TReportRow &r) { return r[campo]; };
        g.Footer = false;
        TReportResumo q;
        q.Rotulo = QStringLiteral("Quantidade:");
        q.Format = TReportFormat::Decimal;
        q.Decimals = 3;
        q.Valor = [](const TReportRows &rows, int a, int b) {
            return QVariant(ReportSomar(rows, QStringLiteral("qtde"), a, b).toSql());
        };
        g.Resumo.push_back(q);
        AddSomaReais(QStringLiteral("Total:"), QStringLiteral("vTotal"), 3, &QuickRep.Groups.back());
    };
    if (f.AgruparClassificacao) {
        grupo(QStringLiteral("classificacao"), QStringLiteral("idClassificacao"));
    }
    if (f.AgruparProduto) {
        grupo(QStringLiteral("produto"), QStringLiteral("idProduto"));
    }
    // The column headings belong to the product groups.
    static const char *const titulos[] = {"Data", "Venda", "Cliente", "Quant.", "Faturada", "NF:", "Valor"};
    for (size_t c = 0; c < QuickRep.Columns.size(); ++c) {
        QuickRep.Columns[c].Caption = f.AgruparProduto ? QString::fromUtf8(titulos[c]) : QString();
    }
    QuickRep.Filtro = QStringLiteral("Periodo de:") + dpInicio->date().toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral(" a ") + dpFim->date().toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral("; Produto: ") + edtProduto->text() + QStringLiteral("; Classificação: ") +
                      cbClassificacao->currentText();
}
