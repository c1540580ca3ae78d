/*
 * Builds two printed reports on processes, each a filter window whose controls feed a report
 * layout. The first reads processes with their items into memory when Filtrar runs, flattens them
 * into a list of row indices, and lets callbacks set up in the constructor turn those indices into
 * cells, group headers and counters while printing. The second lets SQL do the counting: its
 * constructor hands over a query that stops at the WHERE clause, and Filtrar adds the period, the
 * sector and the grouping. In the first, the chosen client, owner and creator live in id members
 * where 0 means no restriction, and the text boxes only show them.
 */
#include "relations/ui/UrptProcessos.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "relations/UProcessos.h"
#include "shell/ui/UBaseForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Display text for "no restriction". The filters test the ids, so this text is not compared
// anywhere here.
const QString UrptProcessos_Todos = QStringLiteral("Todos");
// Shown in the client code box while no client is chosen, where an id would otherwise stand.
const QString UrptProcessos_SemCliente = QStringLiteral("*******");

// Fills a sector combo whose item data is the sector id. A sector 3 named "Fiscal" shows as "[3]
// Fiscal" and carries 3.
void UrptProcessos_Setores(QComboBox *cb)
{
    // Added before the connection is tried, so index 0 exists and carries id 0 even when there is
    // no connection or the query fails. btnLimparClick and both Filtrar methods rely on that.
    cb->addItem(UrptProcessos_Todos, qint64(0));
    if (TConexao *c = ConexaoCompartilhada()) {
        QSqlQuery q(c->Db());
        if (q.exec(QStringLiteral("SELECT idSetor, nome FROM setores ORDER BY nome"))) {
            while (q.next()) {
                cb->addItem(QStringLiteral("[%1] %2").arg(q.value(0).toString(), q.value(1).toString()),
                            q.value(0).toLongLong());
            }
        }
    }
}

// Packs several controls into one widget, because a filter line takes a single control. The layout
// makes the new widget the parent of the controls, whatever parent they were created with.
QWidget *UrptProcessos_Linha(QWidget *pai, std::initializer_list<QWidget *> controles)
{
    auto *w = new QWidget(pai);
    auto *l = new QHBoxLayout(w);
    // Without this the layout's default margins would make the composed lines taller than those
    // holding a single control.
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *c : controles) {
        l->addWidget(c);
    }
    return w;
}

QPushButton *UrptProcessos_Botao(QWidget *pai, const char *nome)
{
    auto *b = new QPushButton(QStringLiteral(". . ."), pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Inside a dialog, an auto-default button can be pressed by Enter typed in another field; this
    // keeps the search from opening that way.
    b->setAutoDefault(false);
    return b;
}

QDateEdit *UrptProcessos_Data(QWidget *pai, const char *nome, const QDate &d)
{
    auto *e = new QDateEdit(d, pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

// Formats a date and time from the data, giving an empty text for null so that an unset closing
// date or deadline prints blank. 5 March 2024 at 14:07 becomes "05/03/2024 14:07".
QString UrptProcessos_Data(const QVariant &v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

// Reads one field of a report row as a number. The counters use it to get from a row back to its
// index in m_processos.
int UrptProcessos_Int(const TReportRows &rows, int i, const char *campo)
{
    return rows.Value(i, QString::fromLatin1(campo)).toInt();
}

} // namespace

// ---- TrptProcessos ----

TrptProcessos::TrptProcessos(QWidget *parent) : TrptFiltrado({QStringLiteral("SELECT 1")}, parent)
{
    // The query given to the base class carries no report data; the rows come from the TFuncRows
    // set on QuickRep further down.
    setObjectName(QStringLiteral("rptProcessos"));
    setWindowTitle(QStringLiteral("Relatório de Processos"));
    QuickRep.Titulo = QStringLiteral("Relatório de Processos");

    edtCodigoPessoa = new QLineEdit(UrptProcessos_SemCliente, this);
    edtCodigoPessoa->setObjectName(QStringLiteral("edtCodigoPessoa"));
    // Read-only because the filter uses m_idCliente: typed text would change the display without
    // changing the selection. The owner and creator boxes follow the same rule.
    edtCodigoPessoa->setReadOnly(true);
    edtCodigoPessoa->setMaximumWidth(80);
    edtPessoa = new QLineEdit(UrptProcessos_Todos, this);
    edtPessoa->setObjectName(QStringLiteral("edtPessoa"));
    edtPessoa->setReadOnly(true);
    btnPessoa = UrptProcessos_Botao(this, "btnPessoa");
    AddFiltro(QStringLiteral("Cód."),
              UrptProcessos_Linha(this, {edtCodigoPessoa, new QLabel(QStringLiteral("Cliente"), this), edtPessoa,
                                         btnPessoa}));
    cbSetor = AddFiltro(QStringLiteral("Setor"), new QComboBox(this));
    cbSetor->setObjectName(QStringLiteral("cbSetor"));
    UrptProcessos_Setores(cbSetor);
    edtResponsavel = new QLineEdit(UrptProcessos_Todos, this);
    edtResponsavel->setObjectName(QStringLiteral("edtResponsavel"));
    edtResponsavel->setReadOnly(true);
    btnResponsavel = UrptProcessos_Botao(this, "btnResponsavel");
    AddFiltro(QStringLiteral("Proprietário"), UrptProcessos_Linha(this, {edtResponsavel, btnResponsavel}));
    cbStatus = AddFiltro(QStringLiteral("Status"), new QComboBox(this));
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    // The order is a contract: Filtrar uses the index to pick from its status array, and the
    // handler below treats index 1 as "Pendentes". A new or moved entry has to be changed in all
    // three places.
    cbStatus->addItems({QStringLiteral("-Todos"), QStringLiteral("Pendentes"), QStringLiteral("Em aberto"),
                        QStringLiteral("Conferido"), QStringLiteral("Encerrado")});
    edtCriador = new QLineEdit(UrptProcessos_Todos, this);
    edtCriador->setObjectName(QStringLiteral("edtCriador"));
    edtCriador->setReadOnly(true);
    btnCriador = UrptProcessos_Botao(this, "btnCriador");
    AddFiltro(QStringLiteral("Criador"), UrptProcessos_Linha(this, {edtCriador, btnCriador}));
    const QDate hoje = QDate::currentDate();
    // The period starts as the whole current month: opened on 14 February 2024, it runs from
    // 01/02/2024 to 29/02/2024. btnLimparClick restores the same range.
    dtpInicio = UrptProcessos_Data(this, "dtpInicio", QDate(hoje.year(), hoje.month(), 1));
    dtpFim = UrptProcessos_Data(this, "dtpFim", QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    AddFiltro(QStringLiteral("Período:"),
              UrptProcessos_Linha(this, {new QLabel(QStringLiteral("De "), this), dtpInicio,
                                         new QLabel(QStringLiteral(" a "), this), dtpFim}));
    cbPular = AddFiltro(QString(), new QCheckBox(QStringLiteral("Pular Página a Cada Proprietário."), this));
    cbPular->setObjectName(QStringLiteral("cbPular"));
    cbItensProcessos = AddFiltro(QString(), new QCheckBox(QStringLiteral("Imprimir somente Itens em Aberto."), this));
    cbItensProcessos->setObjectName(QStringLiteral("cbItensProcessos"));
    btnLimpar = AddFiltro(QString(), new QPushButton(QStringLiteral("Limpar"), this));
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    btnLimpar->setAutoDefault(false);

    connect(btnPessoa, &QPushButton::clicked, this, [this] { btnPessoaClick(); });
    connect(btnResponsavel, &QPushButton::clicked, this, [this] { btnResponsavelClick(); });
    connect(btnCriador, &QPushButton::clicked, this, [this] { btnCriadorClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    // A sector the user picks drops the owner chosen before.
    connect(cbSetor, &QComboBox::activated, this, [this] {
        // Hangs on activated, which Qt emits for a user's choice and not for setCurrentIndex. That
        // lets btnResponsavelClick move the combo to the owner's sector without wiping the owner
        // it has just stored.
        m_idProprietario = 0;
        edtResponsavel->setText(UrptProcessos_Todos);
    });
    // Uses currentIndexChanged, unlike the sector handler, so that a change made by code counts
    // too: when btnLimparClick leaves "Pendentes", the dates become editable again. The disabled
    // editors keep their values.
    connect(cbStatus, &QComboBox::currentIndexChanged, this, [this](int i) {
        dtpInicio->setEnabled(i != 1);
        dtpFim->setEnabled(i != 1);
    });

    // Rows: one per printed item (one blank line for a process whose items are all left out).
    QuickRep.SetRows(std::make_unique<TFuncRows>(
        [this] { return int(m_linhas.size()); },
        [this](int linha, const QString &campo) -> QVariant {
            // A row outside the list gives an invalid value instead of indexing past the end,
            // which also covers a report with no rows.
            if (linha < 0 || linha >= m_linhas.size()) {
                return {};
            }
            const auto [k, item] = m_linhas[linha];
            const TProcessoRelatorio &p = m_processos[k];
            // An internal field, not a column: it carries the index into m_processos so that
            // headers and counters can reach the whole process from a row.
            if (campo == QLatin1String("_processo")) {
                return k;
            }
            if (campo == QLatin1String("idProprietario")) {
                return p.idProprietario;
            }
            if (campo == QLatin1String("idProcesso")) {
                return p.idProcesso;
            }
            // The item index is -1 on the blank line of a process without items. The process
            // fields are answered above this check, so such a line still belongs to its owner and
            // process groups while its item cells stay empty.
            if (item < 0) {
                return {};
            }
            const TItemRelatorioProcesso &i = p.itens[item];
            if (campo == QLatin1String("idItem")) {
                return TProcessos::NumeroItem(i.idItem);
            }
            if (campo == QLatin1String("descricao")) {
                return i.descricao;
            }
            if (campo == QLatin1String("situacao")) {
                // The state is derived from the closing date: null means open, any value means
                // closed.
                return i.conclusao.isNull() ? QStringLiteral("Aberto") : QStringLiteral("Fechado");
            }
            if (campo == QLatin1String("conclusao")) {
                return UrptProcessos_Data(i.conclusao);
            }
            if (campo == QLatin1String("praso")) {
                return i.praso;
            }
            return {};
        }));
    QuickRep.AddColumn(QStringLiteral("Item"), 15, QStringLiteral("idItem"));
    // The description wraps onto further lines when it does not fit the column.
    QuickRep.AddColumn(QStringLiteral("Descrição"), 105, QStringLiteral("descricao")).WordWrap = true;
    QuickRep.AddColumn(QStringLiteral("Situação"), 20, QStringLiteral("situacao"));
    QuickRep.AddColumn(QStringLiteral("Dt. Fechamento"), 30, QStringLiteral("conclusao"));
    QuickRep.AddColumn(QStringLiteral("Prazo"), 15, QStringLiteral("praso"), TReportFormat::Integer);
    QuickRep.Summary = false;

    // Goes from a printed row to its process through "_processo". The result refers into
    // m_processos, so it must not be kept past the next Filtrar, which refills that list.
    const auto processo = [this](const TReportRow &r) -> const TProcessoRelatorio & {
        return m_processos[r[QStringLiteral("_processo")].toInt()];
    };
    // The owner's group: its header and, under its last process, the owner's counters.
    TReportGroup &dono = QuickRep.AddGroup(QStringLiteral("idProprietario"));
    dono.Footer = false;
    dono.Header = [this, processo](const TReportRow &r) {
        return QVariant(QStringLiteral("Proprietário: ") + processo(r).Proprietario);
    };
    // Adds up a value over the distinct processes of a row range. A process takes one row per
    // item, so adding per row would multiply it: with indices 0, 0, 0, 1, 1 the value is taken
    // twice, once for process 0 and once for process 1. This needs the rows of a process to be
    // adjacent, as Filtrar lays them out.
    const auto somaDono = [this](const TReportRows &rows, int primeira, int ultima,
                                 const std::function<int(const TProcessoRelatorio &)> &valor) {
        int soma = 0;
        // No process has index -1, so the first row of the range is counted.
        int anterior = -1;
        for (int i = primeira; i <= ultima; ++i) {
            const int k = UrptProcessos_Int(rows, i, "_processo");
            if (k != anterior) {
                soma += valor(m_processos[k]);
                anterior = k;
            }
        }
        return QVariant(soma);
    };
    // Adds one captioned counter to a group. The function is stored and called at print time,
    // after the constructor has returned, which is why the lambdas passed here capture their
    // helpers by value.
    const auto resumo = [](TReportGroup &g, const QString &rotulo,
                           std::function<QVariant(const TReportRows &, int, int)> valor) {
        g.Resumo.push_back({rotulo, std::move(valor), TReportFormat::Integer, 0});
    };
    // The comparison yields 1 or 0, so the sum is a count. Any status other than "Encerrado"
    // counts as open, a "Conferido" process included.
    resumo(dono, QStringLiteral("Processos em aberto:"), [somaDono](const TReportRows &rows, int a, int b) {
        return somaDono(rows, a, b, [](const TProcessoRelatorio &p) { return p.StatusAtual != QLatin1String("Encerrado"); });
    });
    resumo(dono, QStringLiteral("Processos fechados:"), [somaDono](const TReportRows &rows, int a, int b) {
        return somaDono(rows, a, b, [](const TProcessoRelatorio &p) { return p.StatusAtual == QLatin1String("Encerrado"); });
    });
    // Read once from Qtde of the process on the group's first row, not added up over the range.
    resumo(dono, QStringLiteral("Processos total:"), [this](const TReportRows &rows, int a, int) {
        return QVariant(m_processos[UrptProcessos_Int(rows, a, "_processo")].Qtde);
    });
    // The item counters use the totals stored in each process, not the number of rows printed for
    // it.
    resumo(dono, QStringLiteral("Itens em aberto:"), [somaDono](const TReportRows &rows, int a, int b) {
        return somaDono(rows, a, b, [](const TProcessoRelatorio &p) { return p.Aberto; });
    });
    resumo(dono, QStringLiteral("Itens fechados:"), [somaDono](const TReportRows &rows, int a, int b) {
        return somaDono(rows, a, b, [](const TProcessoRelatorio &p) { return p.Fechado; });
    });
    resumo(dono, QStringLiteral("Itens total:"), [somaDono](const TReportRows &rows, int a, int b) {
        return somaDono(rows, a, b, [](const TProcessoRelatorio &p) { return p.Aberto + p.Fechado; });
    });

    // The process: two header lines and, after its items, its own item counters.
    TReportGroup &proc = QuickRep.AddGroup(QStringLiteral("idProcesso"));
    proc.Footer = false;
    proc.Header = [processo](const TReportRow &r) {
        const TProcessoRelatorio &p = processo(r);
        // The arg call with several strings replaces all markers in one pass, so a client name
        // that contains "%2" is printed as it is.
        return QVariant(QStringLiteral("Cliente: %1    Número: %2    Situação: %3")
                            .arg(p.NomeCliente, CodigoProcesso(p.idProcesso), p.StatusAtual));
    };
    // Grouped by the same field as the group above, so both break together and this one supplies
    // the second header line. Each group is fully set up before the next AddGroup call, so no
    // earlier group reference is used after the group list has grown.
    TReportGroup &datas = QuickRep.AddGroup(QStringLiteral("idProcesso"));
    datas.Footer = false;
    datas.Header = [processo](const TReportRow &r) {
        const TProcessoRelatorio &p = processo(r);
        // Null dates leave their place blank. Today's date is taken when the header is built, not
        // when the data was read.
        return QVariant(QStringLiteral("Dt. Abertura: %1    Fim do Prazo: %2    Dt. Encerramento: %3    Dias: %4")
                            .arg(UrptProcessos_Data(p.dtHrAbertura), UrptProcessos_Data(p.FimDoPrazo),
                                 UrptProcessos_Data(p.dtHrEncerramento),
                                 DiasDoProcesso(p.dtHrAbertura.toDateTime(), QDate::currentDate())));
    };
    // The range lies within one process, so its first row is enough and no summing is needed.
    const auto doProcesso = [this](const TReportRows &rows, int a, const std::function<int(const TProcessoRelatorio &)> &v) {
        return QVariant(v(m_processos[UrptProcessos_Int(rows, a, "_processo")]));
    };
    resumo(datas, QStringLiteral("Itens em aberto:"), [doProcesso](const TReportRows &rows, int a, int) {
        return doProcesso(rows, a, [](const TProcessoRelatorio &p) { return p.Aberto; });
    });
    resumo(datas, QStringLiteral("Itens fechados:"), [doProcesso](const TReportRows &rows, int a, int) {
        return doProcesso(rows, a, [](const TProcessoRelatorio &p) { return p.Fechado; });
    });
    resumo(datas, QStringLiteral("Itens total:"), [doProcesso](const TReportRows &rows, int a, int) {
        return doProcesso(rows, a, [](const TProcessoRelatorio &p) { return p.Aberto + p.Fechado; });
    });
}

// Turns the controls into a filter, reloads the processes and rebuilds the row list. m_linhas
// holds indices into m_processos, so the two must be refilled together.
void TrptProcessos::Filtrar()
{
    TFiltroProcessos f;
    f.idCliente = m_idCliente;
    f.idProprietario = m_idProprietario;
    // A chosen owner replaces the sector: with both set, the sector id is sent as 0 and only the
    // owner restricts the result.
    f.idSetor = m_idProprietario > 0 ? 0 : cbSetor->currentData().toLongLong();
    f.idCriador = m_idCriador;
    static const TStatusFiltro status[] = {TStatusFiltro::Todos, TStatusFiltro::Pendentes, TStatusFiltro::EmAberto,
                                           TStatusFiltro::Conferido, TStatusFiltro::Encerrado};
    f.status = status[qBound(0, cbStatus->currentIndex(), 4)];
    f.pendentesSemNaoEncerrado = true;
    f.inicio = dtpInicio->date();
    f.fim = dtpFim->date();
    // Cleared before the connection is tested, so without one the report comes out empty instead
    // of repeating the previous result.
    m_processos.clear();
    if (TConexao *c = ConexaoCompartilhada()) {
        m_processos = LerRelatorioProcessos(*c, f, cbItensProcessos->isChecked());
    }
    m_linhas.clear();
    for (int k = 0; k < m_processos.size(); ++k) {
        const int n = int(m_processos[k].itens.size());
        // At least one pass per process, so one without items still gets a line. Two processes
        // with 2 and 0 items give {0, 0}, {0, 1} and {1, -1}.
        for (int i = 0; i < std::max(1, n); ++i) {
            m_linhas.append({k, i < n ? i : -1});
        }
    }
    // The owner's group, declared first: a page of its own for each owner when asked.
    QuickRep.Groups.front().NovaPagina = cbPular->isChecked();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    QuickRep.Filtro = QStringLiteral("Periodo de:") + dtpInicio->date().toString(formato) + QStringLiteral(" a ") +
                      dtpFim->date().toString(formato) + QStringLiteral(":");
}

// Lets the user pick an operator, limited to one sector when idSetor is above 0. Returns true only
// for an accepted choice with a positive id; the callers use the output arguments only then, since
// they may already be written when the id turns out not to be positive.
bool TrptProcessos::buscarOperador(const QString &titulo, qint64 idSetor, qint64 &id, QString &login, qint64 &setor)
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return false;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(titulo);
    TDataSet *z = busca.zrqAuxiliar;
    // The left joins keep operators without a sector and list an operator of two sectors twice, so
    // the sector returned is that of the picked row. A sector condition removes those without one.
    // The aliases ID, Usuário and Cód. Setor are read by name below and must stay the same.
    z->SetSQL(QStringList{
        QStringLiteral("SELECT o.idOperador AS `ID`, o.nomeExibicao AS `Funcionário`, o.login AS `Usuário`,"),
        QStringLiteral("  so.idSetor AS `Cód. Setor`, s.nome AS `Setor`"),
        QStringLiteral("FROM acesso_operadores o LEFT JOIN setores_por_operador so ON so.idOperador = o.idOperador"),
        QStringLiteral("  LEFT JOIN setores s ON s.idSetor = so.idSetor"),
        QStringLiteral("WHERE o.tipo = 'U' AND o.status = 0") +
            (idSetor > 0 ? QStringLiteral(" AND so.idSetor = :idSetor") : QString()),
        QStringLiteral("  AND (o.idOperador LIKE '%%' OR o.nomeExibicao LIKE '%%' OR o.login LIKE '%%'"),
        QStringLiteral("  OR s.nome LIKE '%%')"),
        QStringLiteral("ORDER BY o.idOperador")});
    // Bound under the same condition that puts :idSetor into the text, so the parameter is set
    // only when the query has it.
    if (idSetor > 0) {
        z->SetParam(QStringLiteral("idSetor"), idSetor);
    }
    // ExecutarBusca, when set, answers in place of the modal dialog, so the selection can run
    // without a user.
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    // Accepting is not enough: the query must also be open and hold a record, or there is no
    // current row to read.
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
        return false;
    }
    id = z->FieldByName(QStringLiteral("ID"))->AsString().toLongLong();
    login = z->FieldByName(QStringLiteral("Usuário"))->AsString();
    setor = z->FieldByName(QStringLiteral("Cód. Setor"))->AsString().toLongLong();
    return id > 0;
}

// Chooses the client to filter by. A cancelled or empty search returns before anything is
// assigned, so the earlier client stays.
void TrptProcessos::btnPessoaClick()
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(QStringLiteral("Busca de Clientes"));
    TDataSet *z = busca.zrqAuxiliar;
    // Only people marked as clients are offered. ID and Razão Social are read back by these
    // aliases after the dialog closes.
    z->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `ID`, p.tipo AS `Tipo`, p.razaoSocial AS `Razão Social`,"),
        QStringLiteral("  p.nomeFantasia AS `Nome Fantasia`, p.cpfCnpj AS `CPF\\CNPJ`, p.rgIe AS `RG\\Ins. Estadual`,"),
        QStringLiteral("  p.idClassificacao AS `Classificação`, p.im AS `Ins. Municipal`,"),
        QStringLiteral("  p.suframa AS `Suframa`, c.uf AS `UF`, c.cidade AS `Cidade`, p.bairro AS `Bairro`,"),
        QStringLiteral("  p.logradouro AS `Logradouro`, p.numero AS `Número`, p.complemento AS `Complemento`,"),
        QStringLiteral("  p.cep AS `Cep`, p.tel AS `Tel`, p.cel AS `Cel`"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpCliente = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%'"),
        QStringLiteral("  OR p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%' OR c.cidade LIKE '%%'"),
        QStringLiteral("  OR p.bairro LIKE '%%' OR p.logradouro LIKE '%%' OR p.tel LIKE '%%' OR p.cel LIKE '%%')"),
        QStringLiteral("ORDER BY p.idPessoa")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
        return;
    }
    m_idCliente = z->FieldByName(QStringLiteral("ID"))->AsString().toLongLong();
    edtCodigoPessoa->setText(QString::number(m_idCliente));
    edtPessoa->setText(z->FieldByName(QStringLiteral("Razão Social"))->AsString());
}

void TrptProcessos::btnResponsavelClick()
{
    qint64 id = 0, setor = 0;
    QString login;
    const qint64 setorEscolhido = cbSetor->currentData().toLongLong();
    if (!buscarOperador(QStringLiteral("Lista auxiliar de Responsáveis"), setorEscolhido, id, login, setor)) {
        return;
    }
    m_idProprietario = id;
    edtResponsavel->setText(login);
    // With every sector, the list follows the owner's (the owner stays chosen).
    if (setorEscolhido == 0 && setor > 0) {
        const int i = cbSetor->findData(setor);
        if (i >= 0) {
            cbSetor->setCurrentIndex(i);
        }
    }
}

// Passes sector 0, so the creator is searched for regardless of the sector combo. The sector that
// comes back is ignored and the combo does not move.
void TrptProcessos::btnCriadorClick()
{
    qint64 id = 0, setor = 0;
    QString login;
    if (buscarOperador(QStringLiteral("Lista auxiliar de Criadores"), 0, id, login, setor)) {
        m_idCriador = id;
        edtCriador->setText(login);
    }
}

// Puts every filter back to its opening state without reloading the report data.
void TrptProcessos::btnLimparClick()
{
    // The ids have to be reset here by hand: moving cbSetor by code does not trigger the handler
    // that drops the owner.
    m_idCliente = m_idProprietario = m_idCriador = 0;
    edtCodigoPessoa->setText(UrptProcessos_SemCliente);
    edtPessoa->setText(UrptProcessos_Todos);
    edtResponsavel->setText(UrptProcessos_Todos);
    edtCriador->setText(UrptProcessos_Todos);
    cbSetor->setCurrentIndex(0);
    cbStatus->setCurrentIndex(0);
    const QDate hoje = QDate::currentDate();
    dtpInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    dtpFim->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    cbPular->setChecked(false);
    cbItensProcessos->setChecked(false);
}

// ---- TrptProcessosPorProprietario ----

TrptProcessosPorProprietario::TrptProcessosPorProprietario(QWidget *parent)
    : TrptFiltrado(
          {QStringLiteral("SELECT so.idOperador, o.nomeExibicao AS Nome,"),
           QStringLiteral("  CAST(COALESCE(SUM(h.status = 1), 0) AS SIGNED) AS Pendente,"),
           QStringLiteral("  CAST(COALESCE(SUM(h.status = 2), 0) AS SIGNED) AS EmAberto,"),
           QStringLiteral("  CAST(COALESCE(SUM(h.status = 3), 0) AS SIGNED) AS Conferido,"),
           QStringLiteral("  CAST(COALESCE(SUM(h.status = 4), 0) AS SIGNED) AS Encerrado"),
           QStringLiteral("FROM setores_por_operador so JOIN acesso_operadores o ON o.idOperador = so.idOperador"),
           QStringLiteral("  JOIN (SELECT :inicio AS inicio, :fim AS fim) pe"),
           QStringLiteral("  LEFT JOIN processos pr ON pr.idProprietario = so.idOperador"),
           QStringLiteral("  LEFT JOIN processos_historico h ON h.idProcesso = pr.idProcesso"),
           QStringLiteral("    AND h.dtHrRegistro >= pe.inicio AND h.dtHrRegistro < pe.fim"),
           QStringLiteral("WHERE so.processos = 1")},
          parent)
{
    // The query counts history entries, not processes: in MySQL a comparison yields 1 or 0, so SUM
    // counts the matches. A process with one entry of status 1 and one of status 2 in the period
    // adds 1 to Pendente and 1 to EmAberto. The period is part of the join condition, so owners
    // without entries keep their row, and COALESCE gives them 0.
    setObjectName(QStringLiteral("rptProcessosPorProprietario"));
    setWindowTitle(QStringLiteral("Processos por proprietário"));
    QuickRep.Titulo = QStringLiteral("Processos por proprietário");
    cbSetor = AddFiltro(QStringLiteral("Setor"), new QComboBox(this));
    cbSetor->setObjectName(QStringLiteral("cbSetor"));
    UrptProcessos_Setores(cbSetor);
    const QDate hoje = QDate::currentDate();
    dtpInicio = UrptProcessos_Data(this, "dtpInicio", QDate(hoje.year(), hoje.month(), 1));
    dtpFim = UrptProcessos_Data(this, "dtpFim", QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    AddFiltro(QStringLiteral("Período de: "),
              UrptProcessos_Linha(this, {dtpInicio, new QLabel(QStringLiteral(" a "), this), dtpFim}));
    QuickRep.AddColumn(QStringLiteral("Nome"), 70, QStringLiteral("Nome"));
    // Each pair holds the printed heading and the query alias it reads; the alias must match the
    // SELECT list. These four columns are also totalled.
    for (const auto &c : {std::pair{"Pendente", "Pendente"}, std::pair{"Em Aberto", "EmAberto"},
                          std::pair{"Conferido", "Conferido"}, std::pair{"Encerrado", "Encerrado"}}) {
        QuickRep.AddColumn(QString::fromUtf8(c.first), 28, QString::fromLatin1(c.second), TReportFormat::Integer).Total =
            true;
    }
    QuickRep.SummaryCaption = QStringLiteral("Totais");
}

// Completes the query begun in the constructor, which ends inside the WHERE clause. The order of
// the added lines matters: the sector condition has to come before GROUP BY, and ORDER BY last.
void TrptProcessosPorProprietario::Filtrar()
{
    // From the first day's start to the end of the last (an entry at 18:00 of the last day counts).
    zqMestre->SetParam(QStringLiteral("inicio"), QDateTime(dtpInicio->date(), QTime(0, 0)));
    // The upper limit is exclusive, matching the "<" in the join: a period ending on 31/03 is
    // bound as 01/04 00:00.
    zqMestre->SetParam(QStringLiteral("fim"), QDateTime(dtpFim->date().addDays(1), QTime(0, 0)));
    const qint64 setor = cbSetor->currentData().toLongLong();
    if (setor > 0) {
        AddSQL(QStringLiteral("  AND so.idSetor = :idSetor"), QStringLiteral("idSetor"), setor);
    }
    // The sector is part of the key, so an owner who belongs to two sectors gets a row for each
    // when no sector is chosen.
    AddSQL(QStringLiteral("GROUP BY so.idOperador, so.idSetor, o.nomeExibicao"));
    AddSQL(QStringLiteral("ORDER BY so.idOperador, so.idSetor"));
    const QString formato = QStringLiteral("dd/MM/yyyy");
    QuickRep.Filtro = QStringLiteral("Período de: ") + dtpInicio->date().toString(formato) + QStringLiteral(" a ") +
                      dtpFim->date().toString(formato);
}
