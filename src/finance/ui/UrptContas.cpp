/*
 * Prints receivable or payable accounts, open or settled, with one class whose mode is taken from
 * two global variables in the constructor. Filtrar() drives a run: it stores the filter, the rates
 * and today's date, sets the query, rebuilds the layout and writes the caption. Discount, fine and
 * interest, and final value are not read straight from columns; each row goes through
 * EncargosRelatorioContas() with that stored state, both for the printed cells and for the sums.
 * Most lookup boxes hold "[code] text", and their code is parsed back when the filter is read, so
 * that text form is part of the logic.
 */
#include "finance/ui/UrptContas.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

namespace {

// This exact text marks a box with no filter. It is compared in FiltroAtual() and in the caption
// loop, and its code 0 is what UrptContas_Codigo() returns for it.
const char *const UrptContas_Todos = "[0] TODOS";

// A null amount becomes a default Currency instead of being parsed as text, so the charge
// calculation gets a value for each field.
Currency UrptContas_Money(const QVariant &v)
{
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

// Copies the fields the charge calculation needs out of row i. The printed cells and the sums both
// go through here, which keeps a column and its total on the same inputs.
TLinhaRelatorioContas UrptContas_Linha(const TReportRows &rows, int i)
{
    TLinhaRelatorioContas l;
    l.Valor = UrptContas_Money(rows.Value(i, QStringLiteral("valor")));
    l.ValTotal = UrptContas_Money(rows.Value(i, QStringLiteral("ValTotal")));
    l.ValDesconto = UrptContas_Money(rows.Value(i, QStringLiteral("valDesconto")));
    l.MultaJuro = UrptContas_Money(rows.Value(i, QStringLiteral("MultaJuro")));
    l.ValPago = UrptContas_Money(rows.Value(i, QStringLiteral("valPago")));
    l.DtVencimento = rows.Value(i, QStringLiteral("dtVencimento")).toDate();
    return l;
}

// The box is read-only because its text is parsed later: only the lookups and the code here may
// write it, which keeps the "[code] text" form intact.
TEditEx *UrptContas_Caixa(QWidget *pai, const char *nome, const QString &texto)
{
    auto *e = new TEditEx(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetReadOnlyEx(true);
    e->setText(texto);
    return e;
}

qint32 UrptContas_Codigo(const QLineEdit *caixa)
{
    return TComboBoxEx2::CodeOf(caixa->text()).toString().toInt();
}

} // namespace

TrptContas::TrptContas(QWidget *parent) : TrptFiltrado({QStringLiteral("SELECT 1")}, parent)
{
    // Anything other than "D" is treated as "C". Both globals are copied here, so changing them
    // later does not alter a report that is already built.
    m_tipo = TipoContaAtual == QLatin1String("D") ? QStringLiteral("D") : QStringLiteral("C");
    m_baixadas = ContasBaixadasAtual;
    // Four titles come from the two modes; the labels in montarRelatorio() follow the same
    // pairing.
    const QString titulo = receber() ? (m_baixadas ? QStringLiteral("Contas Recebidas") : QStringLiteral("Contas a Receber"))
                                     : (m_baixadas ? QStringLiteral("Contas Pagas") : QStringLiteral("Contas a Pagar"));
    setWindowTitle(titulo);
    QuickRep.Titulo = titulo;
    QuickRep.Paisagem = true;
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(238, 238, 238);

    const QDate hoje = QDate::currentDate();
    auto *periodo = new QWidget(this);
    auto *hp = new QHBoxLayout(periodo);
    hp->setContentsMargins(0, 0, 0, 0);
    dpInicio = new TDateEditEx(periodo);
    dpInicio->setObjectName(QStringLiteral("dpInicio"));
    dpInicio->SetDate(QDate(hoje.year(), hoje.month(), 1));
    dpFim = new TDateEditEx(periodo);
    dpFim->setObjectName(QStringLiteral("dpFim"));
    dpFim->SetDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    hp->addWidget(dpInicio);
    hp->addWidget(dpFim);
    AddFiltro(QStringLiteral("Período"), periodo);
    cbMostrarVencidas = new QCheckBox(QStringLiteral("Mostrar Apenas Contas Vencídas"), this);
    cbMostrarVencidas->setObjectName(QStringLiteral("cbMostrarVencidas"));
    AddFiltro(QString(), cbMostrarVencidas);
    // Settled accounts have no overdue choice. FiltroAtual() also checks m_baixadas, so the hidden
    // box cannot affect the filter.
    cbMostrarVencidas->setVisible(!m_baixadas);
    connect(cbMostrarVencidas, &QCheckBox::toggled, this, &TrptContas::cbMostrarVencidasClick);

    // Puts an existing box and a new button into one row and connects the button to the given
    // member function. The row widget is returned because hiding a filter needs that widget, both
    // to hide it and to find its label in the form layout.
    const auto caixaComBotao = [this](const QString &rotulo, TEditEx *caixa, const char *botao, auto slot) {
        auto *w = new QWidget(this);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        // The box was created with the report as parent; it moves under the row so that hiding the
        // row hides the box too. The caption loop depends on this when it asks isVisibleTo().
        caixa->setParent(w);
        h->addWidget(caixa, 1);
        auto *b = new QPushButton(QStringLiteral(". . ."), w);
        b->setObjectName(QString::fromLatin1(botao));
        h->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        AddFiltro(rotulo, w);
        return w;
    };
    edtPessoas = UrptContas_Caixa(this, "edtPessoas", QStringLiteral("TODOS"));
    caixaComBotao(receber() ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"), edtPessoas, "btnPessoas",
                  &TrptContas::btnPessoasClick);
    edtContasCaixa = UrptContas_Caixa(this, "edtContasCaixa", QString::fromLatin1(UrptContas_Todos));
    caixaComBotao(QStringLiteral("Plano de Contas"), edtContasCaixa, "btnContasCaixa", &TrptContas::btnContasCaixaClick);
    edtCentroCusto = UrptContas_Caixa(this, "edtCentroCusto", QString::fromLatin1(UrptContas_Todos));
    caixaComBotao(QStringLiteral("Centro de Custo"), edtCentroCusto, "btnCentroCusto", &TrptContas::btnCentroCustoClick);
    edtRota = UrptContas_Caixa(this, "edtRota", QString::fromLatin1(UrptContas_Todos));
    QWidget *rota = caixaComBotao(QStringLiteral("Rota"), edtRota, "btnRota", &TrptContas::btnRotaClick);
    edtVendedor = UrptContas_Caixa(this, "edtVendedor", QString::fromLatin1(UrptContas_Todos));
    QWidget *vendedor = caixaComBotao(QStringLiteral("Vendedor"), edtVendedor, "btnVendedor", &TrptContas::btnVendedorClick);
    // Route and seller apply to receivables only. The form layout keeps the label as a separate
    // widget, so hiding the row alone would leave its caption on the panel.
    rota->setVisible(receber());
    vendedor->setVisible(receber());
    if (!receber()) {
        lyFiltros->labelForField(rota)->setVisible(false);
        lyFiltros->labelForField(vendedor)->setVisible(false);
    }

    cbFormaPgto = new TComboBoxEx2(this);
    cbFormaPgto->setObjectName(QStringLiteral("cbFormaPgto"));
    cbFormaPgto->SetAutoDrop(false);
    // Entry 0 means no payment filter, so FiltroAtual() reads a code only from index 1 on. A
    // missing connection or a failed query leaves just this entry.
    QStringList formas{QStringLiteral("- Todos")};
    if (zqMestre->Connection()) {
        QSqlQuery q(zqMestre->Connection()->Db());
        if (q.exec(QStringLiteral("SELECT codTipoPg, descricao FROM tipo_pg ORDER BY codTipoPg"))) {
            while (q.next()) {
                formas << QLatin1Char('[') + q.value(0).toString() + QStringLiteral("] ") + q.value(1).toString();
            }
        }
    }
    cbFormaPgto->SetItems(formas);
    cbFormaPgto->SetItemIndex(0);
    AddFiltro(QStringLiteral("Forma de Pagamento"), cbFormaPgto);

    cbCompetencia = new TComboBoxEx2(this);
    cbCompetencia->setObjectName(QStringLiteral("cbCompetencia"));
    cbCompetencia->SetAutoDrop(false);
    QStringList meses{QStringLiteral("Todos")};
    for (int m = 1; m <= 12; ++m) {
        // The month is padded to two digits and joined to the current year, so month 3 reads "03/"
        // and then the year. FiltroAtual() passes this text on unchanged as the filter value, so
        // its form matters beyond display.
        meses << QStringLiteral("%1/%2").arg(m, 2, 10, QLatin1Char('0')).arg(hoje.year());
    }
    cbCompetencia->SetItems(meses);
    cbCompetencia->SetItemIndex(0);
    AddFiltro(QStringLiteral("Mês de competência"), cbCompetencia);
    // The month choice is hidden for payables, and FiltroAtual() reads it only for receivables.
    // The grouping box below stays available in both modes.
    if (!receber()) {
        cbCompetencia->setVisible(false);
        lyFiltros->labelForField(cbCompetencia)->setVisible(false);
    }
    cbAgruparCompetencia = new QCheckBox(QStringLiteral("Agrupar por Competência"), this);
    cbAgruparCompetencia->setObjectName(QStringLiteral("cbAgruparCompetencia"));
    AddFiltro(QString(), cbAgruparCompetencia);
}

// Each time the report is shown, the person goes back to everyone. The id and the text are reset
// together, since the query uses idOrigem and the caption uses the box; the other filters keep
// what they had.
void TrptContas::showEvent(QShowEvent *event)
{
    TrptFiltrado::showEvent(event);
    idOrigem = 0;
    edtPessoas->setText(QStringLiteral("TODOS"));
}

// Overdue-only runs take no period, so the dates are disabled but keep their values for when the
// box is cleared.
void TrptContas::cbMostrarVencidasClick()
{
    dpInicio->setEnabled(!cbMostrarVencidas->isChecked());
    dpFim->setEnabled(!cbMostrarVencidas->isChecked());
}

// Reads the panel into one value and changes nothing. Fields that do not apply to the current mode
// keep their defaults, so a hidden control has no say in the query.
TFiltroRelatorioContas TrptContas::FiltroAtual() const
{
    TFiltroRelatorioContas f;
    f.Tipo = m_tipo;
    f.Baixadas = m_baixadas;
    f.Inicio = QDateTime(dpInicio->date(), QTime(0, 0, 0));
    // The last day runs to 23:59:59 and the first starts at 00:00:00, so an account settled at
    // 15:30 on the final day falls inside the period.
    f.Fim = QDateTime(dpFim->date(), QTime(23, 59, 59));
    f.SomenteVencidas = !m_baixadas && cbMostrarVencidas->isChecked();
    f.IdPessoa = idOrigem;
    if (edtContasCaixa->text() != QLatin1String(UrptContas_Todos)) {
        f.CodContasCaixa = TComboBoxEx2::CodeOf(edtContasCaixa->text()).toString();
    }
    f.IdCentroCusto = UrptContas_Codigo(edtCentroCusto);
    if (receber()) {
        f.IdRota = UrptContas_Codigo(edtRota);
        f.IdVendedor = UrptContas_Codigo(edtVendedor);
        if (cbCompetencia->currentIndex() > 0) {
            f.Competencia = cbCompetencia->currentText();
        }
    }
    if (cbFormaPgto->currentIndex() > 0) {
        f.CodTipoPg = cbFormaPgto->GetCode().toString();
    }
    f.AgruparCompetencia = cbAgruparCompetencia->isChecked();
    return f;
}

// Works out the charges of one row on demand. It depends on m_filtro, m_taxas and m_hoje, which
// Filtrar() sets before the report runs.
TEncargosRelatorioContas TrptContas::encargos(const TReportRow &row) const
{
    return EncargosRelatorioContas(m_filtro, m_taxas, UrptContas_Linha(*row.rows, row.index), m_hoje);
}

void TrptContas::Filtrar()
{
    // These three values are fixed once per run, before the layout is built. montarRelatorio()
    // reads m_filtro to decide on the group, and the cell and sum functions use all three later,
    // at print time.
    m_filtro = FiltroAtual();
    // Without a connection the rates fall back to a default-constructed value.
    m_taxas = zqMestre->Connection() ? TaxasRelatorioContas(*zqMestre->Connection()) : TTaxasRelatorioContas();
    // One date serves the whole run, so rows and totals agree even if printing goes past midnight.
    m_hoje = QDate::currentDate();
    const TSQLRelatorioContas s = SQLRelatorioContas(m_filtro);
    // The new statement is set before its parameters, which belong to it by name.
    zqMestre->SetSQL(s.SQL);
    for (auto it = s.Params.cbegin(); it != s.Params.cend(); ++it) {
        zqMestre->SetParam(it.key(), it.value());
    }
    montarRelatorio();

    QStringList filtro;
    if (m_filtro.SomenteVencidas) {
        filtro << QStringLiteral("Apenas Contas Vencídas");
    } else {
        filtro << QStringLiteral("Período: ") + dpInicio->date().toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral(" a ") + dpFim->date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    // The person is tested by id and not by text, because this box shows the bare name without a
    // code.
    if (idOrigem > 0) {
        filtro << (receber() ? QStringLiteral("Cliente: ") : QStringLiteral("Fornecedor: ")) + edtPessoas->text();
    }
    const std::pair<const char *, QLineEdit *> caixas[] = {
        {"Plano de Contas: ", edtContasCaixa}, {"Centro de Custo: ", edtCentroCusto},
        {"Rota: ", edtRota},                   {"Vendedor: ", edtVendedor}};
    for (const auto &[rotulo, caixa] : caixas) {
        // isVisibleTo(this) is false when the box's row was hidden for payables, which keeps route
        // and seller out of that caption. Unlike isVisible(), it does not need the report window
        // itself to be on screen.
        if (caixa->isVisibleTo(this) && caixa->text() != QLatin1String(UrptContas_Todos)) {
            filtro << QString::fromUtf8(rotulo) + caixa->text();
        }
    }
    if (!m_filtro.CodTipoPg.isEmpty()) {
        filtro << QStringLiteral("Forma Pgto: ") + cbFormaPgto->currentText();
    }
    if (!m_filtro.Competencia.isEmpty()) {
        filtro << QStringLiteral("Competência: ") + m_filtro.Competencia;
    }
    QuickRep.Filtro = filtro.join(QStringLiteral("  "));
}

// Rebuilds columns, group and totals for the current filter. It runs on each Filtrar() because
// grouping can change between runs, while the labels depend only on the fixed mode.
void TrptContas::montarRelatorio()
{
    const bool pr = receber();
    const QString rotuloValor = pr ? (m_baixadas ? QStringLiteral("Val. Recebido") : QStringLiteral("Val. a Receber"))
                                   : (m_baixadas ? QStringLiteral("Val. Pago") : QStringLiteral("Val. a Pagar"));
    const QString rotuloTotal = pr ? (m_baixadas ? QStringLiteral("Total Geral Recebido:")
                                                 : QStringLiteral("Total Geral a Receber:"))
                                   : (m_baixadas ? QStringLiteral("Total Geral Pago:")
                                                 : QStringLiteral("Total Geral a Pagar:"));
    TReport &r = QuickRep;
    // Without clearing all three lists, a second run would append its columns, group and totals to
    // those of the first.
    r.Columns.clear();
    r.Groups.clear();
    r.Resumo.clear();
    r.AddColumn(QStringLiteral("ID"), 14, QStringLiteral("idConta"), TReportFormat::Integer, Qt::AlignRight);
    r.AddColumn(pr ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"), 55, QStringLiteral("Cliente"));
    r.AddColumn(QStringLiteral("Vencimento"), 22, QStringLiteral("dtVencimento"), TReportFormat::Date);
    if (m_baixadas) {
        r.AddColumn(QStringLiteral("Dt. Pago"), 22, QStringLiteral("dtPago"), TReportFormat::Date);
    }
    // The column has no field name; its text is made from two fields, the instalment number and
    // the number of instalments.
    TReportColumn &par = r.AddColumn(QStringLiteral("Parcela"), 14, QString());
    par.Getter = [](const TReportRow &row) {
        return ParcelasRelatorioContas(row[QStringLiteral("parcela")].toInt(), row[QStringLiteral("qtdeParcelas")].toInt());
    };
    // Settled accounts have an extra 22-wide payment date, so this column shrinks by the same
    // amount: 62 - 22 = 40.
    r.AddColumn(QStringLiteral("Histórico"), m_baixadas ? 40 : 62, QStringLiteral("historico"));
    r.AddColumn(QStringLiteral("Doc."), 14, QStringLiteral("docGerador"), TReportFormat::Text, Qt::AlignRight);
    r.AddColumn(QStringLiteral("Valor"), 22, QStringLiteral("valor"), TReportFormat::Money, Qt::AlignRight).Total = true;
    // Adds a money column whose value is one member of the calculated charges, chosen by a member
    // pointer. The title sets the width: those starting with "Val." get 28, the others 22.
    const auto coluna = [this, &r](const QString &titulo, Currency TEncargosRelatorioContas::*membro) {
        TReportColumn &c = r.AddColumn(titulo, titulo.startsWith(QLatin1String("Val.")) ? 28 : 22, QString(),
                                       TReportFormat::Money, Qt::AlignRight);
        // The getter runs after this function has returned, so it holds the member pointer by
        // value and reaches the run's state through this. The charges are calculated again for
        // each of the three columns of a row.
        c.Getter = [this, membro](const TReportRow &row) { return QVariant::fromValue(encargos(row).*membro); };
        c.Total = true;
    };
    coluna(QStringLiteral("Desconto"), &TEncargosRelatorioContas::Desconto);
    coluna(QStringLiteral("Multa/Juros"), &TEncargosRelatorioContas::MultaJuros);
    coluna(rotuloValor, &TEncargosRelatorioContas::Valor);
    r.SummaryCaption = QStringLiteral("Totais:");

    // Returns a summing function for one charge member. The amounts exist only as calculated
    // values, so ReportSomar(), which takes a field name, cannot be used; each row is calculated
    // again with the same inputs as its printed cell.
    const auto soma = [this](Currency TEncargosRelatorioContas::*membro) {
        return [this, membro](const TReportRows &rows, int primeira, int ultima) {
            Currency t;
            // The last index is included, so rows 0 to 4 add five values.
            for (int i = primeira; i <= ultima; ++i) {
                t += EncargosRelatorioContas(m_filtro, m_taxas, UrptContas_Linha(rows, i), m_hoje).*membro;
            }
            return QVariant::fromValue(t);
        };
    };
    // Serves both the group and the whole report, since the range is passed in: first row 3 and
    // last row 7 give 5.
    const auto quantidade = [](const TReportRows &, int primeira, int ultima) { return QVariant(ultima - primeira + 1); };
    const auto valor = [](const TReportRows &rows, int primeira, int ultima) {
        return QVariant::fromValue(ReportSomar(rows, QStringLiteral("valor"), primeira, ultima));
    };
    // The group breaks on the historico field. For its header and breaks to make sense, the query
    // must return equal values next to each other.
    if (m_filtro.Agrupado()) {
        TReportGroup &g = r.AddGroup(QStringLiteral("historico"), QStringLiteral("Totais:"));
        g.Resumo.push_back({QStringLiteral("Quantidade:"), quantidade, TReportFormat::Integer});
    }
    r.AddResumo(QStringLiteral("Quantidade Geral:"), quantidade, TReportFormat::Integer);
    r.AddResumo(QStringLiteral("Total Geral Valor:"), valor);
    r.AddResumo(QStringLiteral("Total Geral Desconto:"), soma(&TEncargosRelatorioContas::Desconto));
    r.AddResumo(QStringLiteral("Total Geral Multa/Juros:"), soma(&TEncargosRelatorioContas::MultaJuros));
    // This total uses the Valor member, the amount after charges, unlike "Total Geral Valor:",
    // which adds up the plain valor field.
    r.AddResumo(rotuloTotal, soma(&TEncargosRelatorioContas::Valor));
}

// Common lookup for the pick buttons: runs the given statement in a search window and writes the
// chosen row into the box as "[code] TEXT". Returns false and leaves the box alone when there is
// no connection, the user cancels or no row is available. The two field names must equal the
// aliases in the statement.
bool TrptContas::escolher(const QString &titulo, const QStringList &sql, const QString &campoCodigo,
                          const QString &campoDescricao, QLineEdit *caixa, const QVariantMap &params)
{
    if (!zqMestre->Connection()) {
        return false;
    }
    TlstAuxiliar busca(this, *zqMestre->Connection());
    busca.setWindowTitle(titulo);
    busca.zrqAuxiliar->SetSQL(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        busca.zrqAuxiliar->SetParam(it.key(), it.value());
    }
    // When ExecutarBusca is set, it runs in place of the modal dialog and its result is read the
    // same way, so it must return QDialog::Accepted to confirm.
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    // Accepting is not enough: a closed or empty result has no current row to read the code and
    // description from.
    if (r != QDialog::Accepted || !busca.zrqAuxiliar->Active() || busca.zrqAuxiliar->IsEmpty()) {
        return false;
    }
    if (caixa) {
        caixa->setText((QLatin1Char('[') + busca.zrqAuxiliar->FieldByName(campoCodigo)->AsString() +
                        QStringLiteral("] ") + busca.zrqAuxiliar->FieldByName(campoDescricao)->AsString())
                           .toUpper());
    }
    return true;
}

void TrptContas::btnPessoasClick()
{
    try {
        // The mode decides which people are listed: customers or finance companies for
        // receivables, suppliers or beneficiaries for payables. The brackets are needed because
        // the text is followed by AND, which binds tighter than OR.
        const QString grupo = receber() ? QStringLiteral("(p.tpCliente = 'S' OR p.tpFinanceira = 'S')")
                                        : QStringLiteral("(p.tpFornecedor = 'S' OR p.tpBeneficiario = 'S')");
        // The LEFT JOIN keeps people who have no matching city. As written, LIKE '%%' matches any
        // non-null value, so one filled field is enough for a person to pass that condition.
        const QStringList sql{
            QStringLiteral("SELECT p.idPessoa AS `ID`, p.razaoSocial AS `RazaoSocial`, p.nomeFantasia AS `NomeFantasia`, "
                           "p.cpfCnpj AS `CPF/CNPJ`, c.cidade AS `Cidade`, c.uf AS `UF`, p.bairro AS `Bairro`, "
                           "p.logradouro AS `Logradouro`, p.numero AS `Numero`, p.complemento AS `Complemento`, "
                           "p.tel AS `Telefone`, p.cel AS `Celular`"),
            QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
            QStringLiteral("WHERE ") + grupo,
            QStringLiteral("  AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%' OR "
                           "p.cpfCnpj LIKE '%%' OR c.cidade LIKE '%%' OR c.uf LIKE '%%' OR p.bairro LIKE '%%' OR "
                           "p.logradouro LIKE '%%' OR p.tel LIKE '%%' OR p.cel LIKE '%%')"),
            QStringLiteral("ORDER BY p.razaoSocial")};
        // A temporary box receives the "[code] TEXT" form, because edtPessoas shows only the name
        // and the id has to be split off into idOrigem.
        TEditEx escolhido(nullptr);
        if (escolher(QStringLiteral("Lista auxiliar de ") + (receber() ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor")),
                     sql, QStringLiteral("ID"), QStringLiteral("RazaoSocial"), &escolhido)) {
            idOrigem = TComboBoxEx2::CodeOf(escolhido.text()).toString().toInt();
            const QString t = escolhido.text();
            // Skips the closing bracket and the space after it: in "[15] LOJA" the bracket is at
            // 3, so the name starts at 5 and "LOJA" remains.
            edtPessoas->setText(t.mid(t.indexOf(QLatin1Char(']')) + 2));
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

// Lists only entries of the report's own type by binding m_tipo, "D" or "C", and leaves out those
// whose tipo is 'S'. The chosen code is not stored apart; FiltroAtual() parses it from the box.
void TrptContas::btnContasCaixaClick()
{
    try {
        escolher(QStringLiteral("Lista auxiliar do Plano de Contas"),
                 {QStringLiteral("SELECT codContasCaixa AS `Cód. Contas Caixa`, descricao AS `Descrição`"),
                  QStringLiteral("FROM contas_caixa"),
                  QStringLiteral("WHERE tipo <> 'S' AND tipoLancamento = :tipoLancamento"),
                  QStringLiteral("  AND (codContasCaixa LIKE '%%' OR descricao LIKE '%%')"),
                  QStringLiteral("ORDER BY codContasCaixa")},
                 QStringLiteral("Cód. Contas Caixa"), QStringLiteral("Descrição"), edtContasCaixa,
                 {{QStringLiteral("tipoLancamento"), m_tipo}});
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TrptContas::btnCentroCustoClick()
{
    try {
        escolher(QStringLiteral("Lista Auxiliar de Centro de Custo"),
                 {QStringLiteral("SELECT * FROM (SELECT 0 AS `ID`, 'Todos' AS `Descrição` UNION ALL "
                                 "SELECT idCentroCusto, descricao FROM centro_custo) t"),
                  QStringLiteral("WHERE (t.`ID` LIKE '%%' OR t.`Descrição` LIKE '%%')"), QStringLiteral("ORDER BY t.`ID`")},
                 QStringLiteral("ID"), QStringLiteral("Descrição"), edtCentroCusto);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

// The route is kept only as box text, from which FiltroAtual() takes the number. The row with this
// button is hidden for payables.
void TrptContas::btnRotaClick()
{
    try {
        escolher(QStringLiteral("Lista auxiliar de Rota"),
                 {QStringLiteral("SELECT idRota AS `ID`, nome AS `Nome`"), QStringLiteral("FROM rotas"),
                  QStringLiteral("WHERE (idRota LIKE '%%' OR nome LIKE '%%')"), QStringLiteral("ORDER BY idRota")},
                 QStringLiteral("ID"), QStringLiteral("Nome"), edtRota);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

// Sellers come from the same pessoas table as customers and suppliers, narrowed by tpVendedor. As
// with the route, the id lives in the box text and counts only for receivables.
void TrptContas::btnVendedorClick()
{
    try {
        escolher(QStringLiteral("Lista auxiliar de Vendedores"),
                 {QStringLiteral("SELECT idPessoa AS `ID`, razaoSocial AS `Nome`"), QStringLiteral("FROM pessoas"),
                  QStringLiteral("WHERE tpVendedor = 'S'"),
                  QStringLiteral("  AND (idPessoa LIKE '%%' OR razaoSocial LIKE '%%')"), QStringLiteral("ORDER BY idPessoa")},
                 QStringLiteral("ID"), QStringLiteral("Nome"), edtVendedor);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}
