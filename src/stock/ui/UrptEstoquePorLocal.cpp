#include "stock/ui/UrptEstoquePorLocal.h"

#include "core/Currency.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/RadioGroupEx.h"
#include "shell/ui/UBaseForm.h"
#include "stock/URelatoriosEstoque.h"
#include "stock/ui/UBuscaRelatorioEstoque.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace UrptEstoquePorLocal_ui {

const char *const SqlLocaisAtivos = "SELECT idEstoque, descricao FROM estoque WHERE status = 'A' ORDER BY idEstoque";

QVariant QuantidadeLocal(const TReportRow &row, const QString &campo)
{
    return TextoNumeroRelatorio(Currency::fromSql(row[campo].toString()), 2, 3);
}

} // namespace UrptEstoquePorLocal_ui

using namespace UrptEstoquePorLocal_ui;

// ---- stock per location ----

TrptEstoquePorLocal::TrptEstoquePorLocal(QWidget *parent)
    : TrptColunasProduto(QStringLiteral("Locais"), QStringLiteral("clbLocais"), QString::fromLatin1(SqlLocaisAtivos),
                         QStringLiteral(" locais diferentes."), QStringLiteral("Todos"), parent)
{
    setObjectName(QStringLiteral("rptEstoquePorLocal"));
    setWindowTitle(QStringLiteral("Estoque por local"));
    QuickRep.Titulo = QStringLiteral("Estoque por local");
    QuickRep.Summary = false;
    clbLocais = Lista;
}

void TrptEstoquePorLocal::BtnPrintClick()
{
    TConexao *c = zqMestre->Connection();
    if (!c) {
        Imprimir(); // raises the missing connection's message
        return;
    }
    const QList<TColunaRelatorio> locais = LocaisEstoquePorLocal(*c, Marcados());
    PrepararConsulta(*zqMestre, SqlEstoquePorLocal(locais, Filtro()));

    QuickRep.Columns.clear();
    QuickRep.AddColumn(QStringLiteral("Produto"), 80, QStringLiteral("produto"));
    QuickRep.AddColumn(QStringLiteral("TOTAL"), 22, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
        [](const TReportRow &r) { return QuantidadeLocal(r, QStringLiteral("total")); };
    for (int n = 0; n < locais.size(); ++n) {
        const QString campo = QStringLiteral("loc%1").arg(n + 1);
        QuickRep.AddColumn(locais.at(n).Titulo, 22, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
            [campo](const TReportRow &r) { return QuantidadeLocal(r, campo); };
    }
    QuickRep.Paisagem = locais.size() > 4;
    QuickRep.Filtro = LinhaFiltro();
    Imprimir();
}

// ---- transfer history ----

TrptHistoricoTransferencia::TrptHistoricoTransferencia(QWidget *parent)
    : TrptFiltrado({QStringLiteral("SELECT 1")}, parent)
{
    setObjectName(QStringLiteral("rptHistoricoTransferencia"));
    setWindowTitle(QStringLiteral("Historico de transferência"));
    QuickRep.Titulo = QStringLiteral("Histórico de Transferência");
    QuickRep.Summary = false;
    TConexao *c = zqMestre->Connection();
    QStringList locais{QStringLiteral("- Todos")};
    if (c) {
        locais << ItensCodificados(*c, QString::fromLatin1(SqlLocaisAtivos));
    }
    cbOrigem = AddFiltro(QStringLiteral("Origem"), new TComboBoxEx2(PanelForm));
    cbOrigem->setObjectName(QStringLiteral("cbOrigem"));
    cbOrigem->SetItems(locais);
    cbOrigem->SetItemIndex(0);
    cbDestino = AddFiltro(QStringLiteral("Destino"), new TComboBoxEx2(PanelForm));
    cbDestino->setObjectName(QStringLiteral("cbDestino"));
    cbDestino->SetItems(locais);
    cbDestino->SetItemIndex(0);

    PeriodoDoMes(dtpInicio, dtpFim, PanelForm, QStringLiteral("dtpInicio"), QStringLiteral("dtpFim"));
    auto *periodo = new QWidget(PanelForm);
    auto *h = new QHBoxLayout(periodo);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(dtpInicio);
    h->addWidget(new QLabel(QStringLiteral(" a "), periodo));
    h->addWidget(dtpFim);
    AddFiltro(QStringLiteral("No período"), periodo);

    edtProduto = new QLineEdit(QStringLiteral("Todos"), PanelForm);
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    edtProduto->setEnabled(false);
    btnProduto = new QPushButton(QStringLiteral("..."), PanelForm);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));
    AddFiltro(QStringLiteral("Produto"), CampoComBotao(PanelForm, edtProduto, btnProduto));
    connect(btnProduto, &QPushButton::clicked, this, [this] { btnProdutoClick(); });

    rgOrdenacao = AddFiltro(QStringLiteral("Ordenar por"), new TRadioGroupEx(PanelForm));
    rgOrdenacao->setObjectName(QStringLiteral("rgOrdenacao"));
    for (const char *o : {"Origem", "Destino", "Data", "Produto"}) {
        rgOrdenacao->AddItem(QString::fromLatin1(o));
    }
    rgOrdenacao->SetItemIndex(2);

    QuickRep.AddColumn(QStringLiteral("Produto"), 70, QStringLiteral("produto"));
    QuickRep.AddColumn(QStringLiteral("Data"), 20, QStringLiteral("dtMovimentacao"));
    QuickRep.AddColumn(QStringLiteral("Origem"), 36, QStringLiteral("origem"));
    QuickRep.AddColumn(QStringLiteral("Destino"), 36, QStringLiteral("destino"));
    QuickRep.AddColumn(QStringLiteral("Quantidade"), 24, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
        [](const TReportRow &r) { return QuantidadeLocal(r, QStringLiteral("qtde")); };
}

void TrptHistoricoTransferencia::btnProdutoClick()
{
    GuardHandler(this, "btnProdutoClick", [this] {
        TConexao *c = zqMestre->Connection();
        TEscolhaBusca e;
        if (!c || !BuscarRelatorio(this, *c, QStringLiteral("Lista auxiliar de Produtos"),
                                   {QStringLiteral("SELECT p.idProduto AS `ID`, p.nome AS `Produto`, p.referencia AS "
                                                   "`Referência`"),
                                    QStringLiteral("FROM produtos p"), QStringLiteral("WHERE p.status = 'A'"),
                                    QStringLiteral("  AND (p.idProduto LIKE '%%' OR p.nome LIKE '%%' OR p.referencia "
                                                   "LIKE '%%')"),
                                    QStringLiteral("ORDER BY p.idProduto")},
                                   QStringLiteral("ID"), QStringLiteral("Produto"), e)) {
            return;
        }
        m_idProduto = e.Id;
        edtProduto->setText(e.Texto);
    });
}

void TrptHistoricoTransferencia::BtnPrintClick()
{
    TFiltroTransferencia f;
    f.Inicio = dtpInicio->date();
    f.Fim = dtpFim->date();
    f.IdOrigem = cbOrigem->currentIndex() > 0 ? qint32(ChaveCodificada(cbOrigem->currentText())) : 0;
    f.IdDestino = cbDestino->currentIndex() > 0 ? qint32(ChaveCodificada(cbDestino->currentText())) : 0;
    f.IdProduto = m_idProduto;
    f.Ordem = TOrdemTransferencia(qMax(0, rgOrdenacao->ItemIndex()));
    PrepararConsulta(*zqMestre, SqlHistoricoTransferencia(f));
    QuickRep.Filtro = QStringLiteral("Origem: ") + cbOrigem->currentText() + QStringLiteral("; Destino: ") +
                      cbDestino->currentText() + QStringLiteral("; Periodo de ") +
                      f.Inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                      f.Fim.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("; Produto: ") +
                      edtProduto->text();
    Imprimir();
}
