#include "stock/ui/UrptEntradaSaidaProdutos.h"

#include "core/Currency.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/RadioGroupEx.h"
#include "shell/ui/UBaseForm.h"
#include "stock/URelatoriosEstoque.h"
#include "stock/ui/UBuscaRelatorioEstoque.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace UrptEntradaSaidaProdutos_ui {

QVariant NumeroEntradaSaida(const TReportRow &row, const QString &campo, int minimo, int maximo)
{
    const QVariant v = row[campo];
    return v.isNull() ? QVariant(QString()) : QVariant(TextoNumeroRelatorio(Currency::fromSql(v.toString()), minimo, maximo));
}

QDateTimeEdit *CampoMomento(QWidget *pai, const char *nome, const QDateTime &valor)
{
    auto *e = new QDateTimeEdit(valor, pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    e->setCalendarPopup(true);
    return e;
}

} // namespace UrptEntradaSaidaProdutos_ui

using namespace UrptEntradaSaidaProdutos_ui;

// ---- entries and exits ----

TrptEntradaSaidaProdutos::TrptEntradaSaidaProdutos(QWidget *parent)
    : TrptFiltrado({QStringLiteral("SELECT 1")}, parent)
{
    setObjectName(QStringLiteral("rptEntradaSaidaProdutos"));
    setWindowTitle(QStringLiteral("Entrada e Saída de Produtos"));
    QuickRep.Titulo = QStringLiteral("Entrada e Saída de Produtos");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;
    TConexao *c = zqMestre->Connection();

    const QDate hoje = QDate::currentDate();
    dpInicio = CampoMomento(PanelForm, "dpInicio", QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0)));
    dpFim = CampoMomento(PanelForm, "dpFim",
                    QDateTime(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), QTime(23, 59, 59)));
    auto *periodo = new QWidget(PanelForm);
    auto *h = new QHBoxLayout(periodo);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(dpInicio);
    h->addWidget(new QLabel(QStringLiteral(" a "), periodo));
    h->addWidget(dpFim);
    dpInicio->setParent(periodo);
    dpFim->setParent(periodo);
    AddFiltro(QStringLiteral("Período de"), periodo);

    edtGrupoProdutos = new QLineEdit(QStringLiteral("TODOS"), PanelForm);
    edtGrupoProdutos->setObjectName(QStringLiteral("edtGrupoProdutos"));
    edtGrupoProdutos->setReadOnly(true);
    btnGrupoProdutos = new QPushButton(QStringLiteral(". . ."), PanelForm);
    btnGrupoProdutos->setObjectName(QStringLiteral("btnGrupoProdutos"));
    AddFiltro(QStringLiteral("Grupo de Produtos"), CampoComBotao(PanelForm, edtGrupoProdutos, btnGrupoProdutos));
    connect(btnGrupoProdutos, &QPushButton::clicked, this, [this] { btnGrupoProdutosClick(); });

    edtProdutos = new QLineEdit(QStringLiteral("TODOS"), PanelForm);
    edtProdutos->setObjectName(QStringLiteral("edtProdutos"));
    edtProdutos->setReadOnly(true);
    btnProdutos = new QPushButton(QStringLiteral(". . ."), PanelForm);
    btnProdutos->setObjectName(QStringLiteral("btnProdutos"));
    AddFiltro(QStringLiteral("Produto"), CampoComBotao(PanelForm, edtProdutos, btnProdutos));
    connect(btnProdutos, &QPushButton::clicked, this, [this] { btnProdutosClick(); });

    cbEstoque = AddFiltro(QStringLiteral("Estoque"), new TComboBoxEx2(PanelForm));
    cbEstoque->setObjectName(QStringLiteral("cbEstoque"));
    QStringList locais{QStringLiteral("- Todos")};
    if (c) {
        locais << ItensCodificados(*c, QStringLiteral("SELECT idEstoque, descricao FROM estoque WHERE status = 'A' "
                                                      "ORDER BY idEstoque"));
    }
    cbEstoque->SetItems(locais);
    cbEstoque->SetItemIndex(0);

    rgStatus = AddFiltro(QStringLiteral("Situação"), new TRadioGroupEx(PanelForm));
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatus->AddItem(QStringLiteral("Ativo"), QStringLiteral("A"));
    rgStatus->AddItem(QStringLiteral("Inativo"), QStringLiteral("I"));
    rgStatus->AddItem(QStringLiteral("Todos"), QString());
    rgStatus->SetItemIndex(0);

    rgTipo = AddFiltro(QStringLiteral("Tipo"), new TRadioGroupEx(PanelForm));
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    for (const char *t : {"Todos", "Ajuste", "Avarias", "Notas", "Transferências"}) {
        rgTipo->AddItem(QString::fromUtf8(t));
    }
    rgTipo->SetItemIndex(0);

    QuickRep.AddGroup(QStringLiteral("descricao")).Header = [](const TReportRow &r) {
        return QVariant(QStringLiteral("Grupo: ") + r[QStringLiteral("descricao")].toString());
    };
}

void TrptEntradaSaidaProdutos::btnGrupoProdutosClick()
{
    GuardHandler(this, "btnGrupoProdutosClick", [this] {
        TConexao *c = zqMestre->Connection();
        TEscolhaBusca e;
        if (!c || !BuscarRelatorio(this, *c, QStringLiteral("Lista auxiliar de Grupos de Produtos"),
                                   {QStringLiteral("SELECT idgrupoProduto AS `Id. Grupo Prod.`, tipo AS `Tipo`, "
                                                   "descricao AS `Descrição`"),
                                    QStringLiteral("FROM grupo_produtos"),
                                    QStringLiteral("WHERE (idgrupoProduto LIKE '%%' OR tipo LIKE '%%' OR descricao "
                                                   "LIKE '%%')"),
                                    QStringLiteral("ORDER BY tipo, descricao")},
                                   QStringLiteral("Id. Grupo Prod."), QStringLiteral("Descrição"), e)) {
            return;
        }
        m_idGrupo = e.Id;
        edtGrupoProdutos->setText(e.Texto);
        m_idProduto = 0;
        edtProdutos->setText(QStringLiteral("TODOS"));
        rgStatus->setEnabled(true);
    });
}

void TrptEntradaSaidaProdutos::btnProdutosClick()
{
    GuardHandler(this, "btnProdutosClick", [this] {
        TConexao *c = zqMestre->Connection();
        TEscolhaBusca e;
        if (!c || !BuscarProdutoRelatorio(this, *c, false, e)) {
            return;
        }
        m_idProduto = e.Id;
        edtProdutos->setText(e.Texto);
        rgStatus->setEnabled(false); // its choice still applies
    });
}

void TrptEntradaSaidaProdutos::BtnPrintClick()
{
    TFiltroEntradaSaida f;
    f.Inicio = dpInicio->dateTime();
    f.Fim = dpFim->dateTime();
    f.IdGrupo = qint32(m_idGrupo);
    f.IdProduto = m_idProduto;
    f.IdEstoque = cbEstoque->currentIndex() > 0 ? qint32(ChaveCodificada(cbEstoque->currentText())) : 0;
    f.Status = rgStatus->IndexByValue().toString();
    f.Tipo = TTipoEntradaSaida(qMax(0, rgTipo->ItemIndex()));
    PrepararConsulta(*zqMestre, SqlEntradaSaidaProdutos(f));

    QuickRep.Columns.clear();
    QuickRep.AddColumn(QStringLiteral("ID"), 18, QStringLiteral("idProduto"), TReportFormat::Integer, Qt::AlignRight);
    QuickRep.AddColumn(QStringLiteral("Nome"), 110, QStringLiteral("nome"));
    const auto quantidade = [this](const QString &titulo, const char *campo) {
        const QString nome = QString::fromLatin1(campo);
        QuickRep.AddColumn(titulo, 30, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
            [nome](const TReportRow &r) { return NumeroEntradaSaida(r, nome, 2, 4); };
    };
    quantidade(QStringLiteral("Saldo Inicial"), "saldoInicial");
    if (f.Tipo != TTipoEntradaSaida::Avarias) {
        quantidade(QStringLiteral("Entradas"), "entrada");
    }
    quantidade(QStringLiteral("Saídas"), "saida");
    quantidade(QStringLiteral("Saldo Final"), "saldoFinal");
    QuickRep.Filtro = QStringLiteral("Periodo de:") + f.Inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                      QStringLiteral(" a ") + f.Fim.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                      QStringLiteral(":");
    Imprimir();
}

// ---- prices per product ----

TrptPrecosPorProduto::TrptPrecosPorProduto(QWidget *parent)
    : TrptColunasProduto(QStringLiteral("Tabela de Preços"), QStringLiteral("clbTabelaPrecos"),
                         QStringLiteral("SELECT idTabelaPreco, nome FROM tabela_precos WHERE `status` = 'A' ORDER BY "
                                        "idTabelaPreco"),
                         QStringLiteral(" Tabela de Preços diferentes."), QStringLiteral("TODOS"), parent)
{
    setObjectName(QStringLiteral("rptPrecosPorProduto"));
    setWindowTitle(QStringLiteral("Preços por Produto"));
    QuickRep.Titulo = QStringLiteral("Preços por Produto");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;
    clbTabelaPrecos = Lista;
}

void TrptPrecosPorProduto::BtnPrintClick()
{
    TConexao *c = zqMestre->Connection();
    if (!c) {
        Imprimir(); // raises the missing connection's message
        return;
    }
    const QList<TColunaRelatorio> tabelas = TabelasPrecosPorProduto(*c, Marcados());
    PrepararConsulta(*zqMestre, SqlPrecosPorProduto(tabelas, Filtro()));

    QuickRep.Columns.clear();
    QuickRep.AddColumn(QStringLiteral("Produto"), 80, QStringLiteral("produto"));
    QuickRep.AddColumn(QStringLiteral("PREÇO"), 24, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
        [](const TReportRow &r) { return NumeroEntradaSaida(r, QStringLiteral("valVenda"), 3, 4); };
    for (int n = 0; n < tabelas.size(); ++n) {
        const QString campo = QStringLiteral("p%1").arg(n + 1);
        QuickRep.AddColumn(tabelas.at(n).Titulo, 24, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
            [campo](const TReportRow &r) { return NumeroEntradaSaida(r, campo, 3, 4); };
    }
    QuickRep.Filtro = LinhaFiltro();
    Imprimir();
}
