/*
 * Builds the filter panel and the printed layout once, in the constructor, and leaves the query to
 * be set on each run. The three pick buttons store a code in a private member and its readable
 * text in a read-only box, so the code drives the query while the text only feeds the caption.
 * Filtrar() takes one snapshot through FiltroAtual(), turns it into SQL with SQLCobranca(), binds
 * the parameters and writes the caption line. Columns, group and totals read the result by field
 * name, so those names must match what SQLCobranca() selects.
 */
#include "finance/ui/UrptCobranca.h"

#include "core/Currency.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/Exception.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "finance/ui/EscolhasReceber.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>

namespace {

// Makes one filter row: a read-only box that takes the spare width and a ". . ." button beside it.
// Both pointers go back through the reference parameters, which lets the constructor fill the
// public members in the same call that hands the row to AddFiltro(). Qt parents own everything
// made here.
QWidget *UrptCobranca_Caixa(QWidget *pai, TEditEx *&caixa, const char *nomeCaixa, QPushButton *&botao,
                            const char *nomeBotao, const QString &texto)
{
    auto *w = new QWidget(pai);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    caixa = new TEditEx(w);
    caixa->setObjectName(QString::fromLatin1(nomeCaixa));
    caixa->SetReadOnlyEx(true);
    caixa->setText(texto);
    botao = new QPushButton(QStringLiteral(". . ."), w);
    botao->setObjectName(QString::fromLatin1(nomeBotao));
    h->addWidget(caixa, 1);
    h->addWidget(botao);
    return w;
}

} // namespace

// "SELECT 1" only gives the base class a statement to start with; Filtrar() replaces it on each
// run.
TrptCobranca::TrptCobranca(QWidget *parent) : TrptFiltrado({QStringLiteral("SELECT 1")}, parent)
{
    setWindowTitle(QStringLiteral("Contas a Receber(Cobrança)"));
    QuickRep.Titulo = QStringLiteral("Contas a Receber(Cobrança)");
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(238, 238, 238);
    AddFiltro(QStringLiteral("Cliente"),
              UrptCobranca_Caixa(this, edtCliente, "edtCliente", BitBtn1, "BitBtn1", QStringLiteral("TODOS")));
    const QDate hoje = QDate::currentDate();
    auto *periodo = new QWidget(this);
    auto *h = new QHBoxLayout(periodo);
    h->setContentsMargins(0, 0, 0, 0);
    dtpInicio = new TDateEditEx(periodo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    // The period starts as the whole current month: day 1 here, and daysInMonth() below gives the
    // last day, so 28, 29, 30 or 31 as the month needs.
    dtpInicio->SetDate(QDate(hoje.year(), hoje.month(), 1));
    dtpFim = new TDateEditEx(periodo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->SetDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    h->addWidget(dtpInicio);
    h->addWidget(dtpFim);
    AddFiltro(QStringLiteral("Período"), periodo);
    cbMostrarVencidas = new QCheckBox(QStringLiteral("Mostrar Apenas Contas Vencídas"), this);
    cbMostrarVencidas->setObjectName(QStringLiteral("cbMostrarVencidas"));
    AddFiltro(QString(), cbMostrarVencidas);
    AddFiltro(QStringLiteral("Cidade"),
              UrptCobranca_Caixa(this, edtCidade, "edtCidade", BitBtn2, "BitBtn2", QStringLiteral("TODOS")));
    AddFiltro(QStringLiteral("Rota"), UrptCobranca_Caixa(this, edtRota, "edtRota", btnRota, "btnRota", QStringLiteral("Todos")));
    cbFormaPgto = new TComboBoxEx2(this);
    cbFormaPgto->setObjectName(QStringLiteral("cbFormaPgto"));
    cbFormaPgto->SetAutoDrop(false);
    // Entry 0 stands for no payment filter, and FiltroAtual() relies on that position. Without a
    // connection, or when the query fails, the list holds this entry alone and the panel still
    // opens.
    QStringList formas{QStringLiteral("Todos")};
    if (zqMestre->Connection()) {
        QSqlQuery q(zqMestre->Connection()->Db());
        if (q.exec(QStringLiteral("SELECT codTipoPg, descricao FROM tipo_pg ORDER BY codTipoPg"))) {
            while (q.next()) {
                // The code goes in brackets before the description, for example "[3] BOLETO".
                // FiltroAtual() gets the code back from the chosen entry through GetCode(), so
                // this form must stay in step with it.
                formas << QLatin1Char('[') + q.value(0).toString() + QStringLiteral("] ") + q.value(1).toString();
            }
        }
    }
    cbFormaPgto->SetItems(formas);
    cbFormaPgto->SetItemIndex(0);
    AddFiltro(QStringLiteral("Forma de Pagamento"), cbFormaPgto);
    connect(cbMostrarVencidas, &QCheckBox::toggled, this, &TrptCobranca::cbMostrarVencidasClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TrptCobranca::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TrptCobranca::BitBtn2Click);
    connect(btnRota, &QPushButton::clicked, this, &TrptCobranca::btnRotaClick);

    TReport &r = QuickRep;
    TReportGroup &g = r.AddGroup(QStringLiteral("Cliente"), QStringLiteral("Totais:"));
    // Writes the customer's contact data as one line over the group. The values come from the row
    // handed to the header, so the query must repeat them on the customer's accounts.
    g.Header = [](const TReportRow &row) {
        const auto v = [&row](const char *c) { return row[QString::fromLatin1(c)].toString(); };
        return v("Cliente") + QStringLiteral("   ") + v("cidade") + QStringLiteral(" - ") + v("uf") +
               QStringLiteral("   ") + v("Endereco") + QStringLiteral("   ") + v("bairro") + QStringLiteral("   CEP: ") +
               v("cep") + QStringLiteral("   Tel: ") + v("tel") + QStringLiteral("   Cel: ") + v("cel");
    };
    // Both bounds are row indexes and both are included, hence the + 1: a group on rows 4 to 6
    // counts 3 accounts.
    g.Resumo.push_back({QStringLiteral("Quantidade:"),
                        [](const TReportRows &, int a, int b) { return QVariant(b - a + 1); }, TReportFormat::Integer});
    r.AddColumn(QStringLiteral("Número"), 26, QStringLiteral("Codigo"));
    r.AddColumn(QStringLiteral("Emissão"), 20, QStringLiteral("dtLancamento"), TReportFormat::Date);
    r.AddColumn(QStringLiteral("Vencimento"), 20, QStringLiteral("dtVencimento"), TReportFormat::Date);
    r.AddColumn(QStringLiteral("Valor Bruto"), 22, QStringLiteral("valor"), TReportFormat::Money, Qt::AlignRight).Total = true;
    r.AddColumn(QStringLiteral("Out. Desp."), 20, QStringLiteral("Outros"), TReportFormat::Money, Qt::AlignRight).Total = true;
    r.AddColumn(QStringLiteral("Receber"), 22, QStringLiteral("Receber"), TReportFormat::Money, Qt::AlignRight).Total = true;
    r.AddColumn(QStringLiteral("Parcela"), 14, QStringLiteral("Parcelas"));
    r.AddColumn(QStringLiteral("Historico"), 50, QStringLiteral("historico"));
    r.Summary = false;
    r.AddResumo(
        QStringLiteral("Quantidade Clientes:"),
        [](const TReportRows &rows, int a, int b) {
            // Counts distinct values of the Cliente column rather than rows, so a customer with
            // three accounts in the range adds 1, not 3.
            QSet<QString> clientes;
            for (int i = a; i <= b; ++i) {
                clientes.insert(rows.Value(i, QStringLiteral("Cliente")).toString());
            }
            return QVariant(int(clientes.size()));
        },
        TReportFormat::Integer);
    r.AddResumo(QStringLiteral("Total:"), [](const TReportRows &rows, int a, int b) {
        // Adds up the Receber column over the same inclusive range; the "Valor Bruto" and "Out.
        // Desp." columns have their own totals and do not enter here.
        return QVariant::fromValue(ReportSomar(rows, QStringLiteral("Receber"), a, b));
    });
}

// The overdue-only choice puts the period out of use, so both dates are disabled while the box is
// checked. Their values stay, and come back into use when it is cleared.
void TrptCobranca::cbMostrarVencidasClick()
{
    dtpInicio->setEnabled(!cbMostrarVencidas->isChecked());
    dtpFim->setEnabled(!cbMostrarVencidas->isChecked());
}

// Collects the panel into one value without touching the database. The dates are copied even when
// only overdue accounts are wanted; SomenteVencidas travels with them for SQLCobranca() to decide.
// A zero id or an empty city code means that nothing was picked.
TFiltroCobranca TrptCobranca::FiltroAtual() const
{
    TFiltroCobranca f;
    f.Inicio = dtpInicio->date();
    f.Fim = dtpFim->date();
    f.SomenteVencidas = cbMostrarVencidas->isChecked();
    f.CodCidade = m_codCidade;
    f.IdPessoa = m_idCliente;
    f.IdRota = m_idRota;
    f.CodTipoPg = cbFormaPgto->currentIndex() > 0 ? cbFormaPgto->GetCode().toString() : QString();
    return f;
}

void TrptCobranca::Filtrar()
{
    const TFiltroCobranca f = FiltroAtual();
    const TSQLRelatorioReceber s = SQLCobranca(f);
    // The statement goes in before its parameters, since the names bound in the loop belong to
    // this new text and not to the one from the previous run.
    zqMestre->SetSQL(s.SQL);
    for (auto it = s.Params.cbegin(); it != s.Params.cend(); ++it) {
        zqMestre->SetParam(it.key(), it.value());
    }
    QString legenda;
    // The caption follows the same choices as the query: the period is left out for overdue-only
    // runs, and each later part appears only when its filter is set.
    if (!f.SomenteVencidas) {
        legenda = QStringLiteral("Período ") + f.Inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
                  f.Fim.toString(QStringLiteral("dd/MM/yyyy"));
    }
    if (!m_codCidade.isEmpty()) {
        legenda += QStringLiteral("; Cidade: ") + edtCidade->text();
    }
    if (m_idCliente > 0) {
        legenda += QStringLiteral("; Cliente: ") + edtCliente->text();
    }
    if (m_idRota > 0) {
        legenda += QStringLiteral("; Rota: ") + edtRota->text();
    }
    if (!f.CodTipoPg.isEmpty()) {
        legenda += QStringLiteral("; Tipo Pg: ") + cbFormaPgto->currentText();
    }
    if (f.SomenteVencidas) {
        legenda += QStringLiteral("; Apenas Contas Vencídas");
    }
    QuickRep.Filtro = legenda;
}

// Code and text change together, and only after a confirmed choice. Cancelling, or having no
// connection, keeps the previous customer. Errors from the lookup end in a message box here, so
// they do not leave the slot and reach Qt's event loop.
void TrptCobranca::BitBtn1Click()
{
    try {
        TEscolhaReceber e;
        if (zqMestre->Connection() && EscolherClienteReceber(this, *zqMestre->Connection(), false, e)) {
            m_idCliente = e.Codigo.toInt();
            edtCliente->setText(e.Nome);
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TrptCobranca::BitBtn2Click()
{
    try {
        TEscolhaReceber e;
        if (zqMestre->Connection() && EscolherCidadeReceber(this, *zqMestre->Connection(), e)) {
            // The city code stays a string, unlike the customer and route ids, so "no city" is
            // tested with isEmpty() and not with a comparison to zero.
            m_codCidade = e.Codigo;
            edtCidade->setText(e.Nome + QStringLiteral(" - ") + e.UF);
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TrptCobranca::btnRotaClick()
{
    try {
        TEscolhaReceber e;
        if (zqMestre->Connection() && EscolherRotaReceber(this, *zqMestre->Connection(), e)) {
            m_idRota = e.Codigo.toInt();
            // The box shows code and name, for example "[7] CENTRO", while the query uses the
            // number kept in m_idRota. The box text is never parsed back in this report.
            edtRota->setText(QLatin1Char('[') + e.Codigo + QStringLiteral("] ") + e.Nome);
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}
