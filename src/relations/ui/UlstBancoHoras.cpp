#include "relations/ui/UlstBancoHoras.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "relations/UBancoHoras.h"
#include "relations/ui/UfchBancoHoras.h"
#include "shell/UUserControl.h"

#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

TDataSet *UlstBancoHoras_Query()
{
    return DM1 ? DM1->zqBancoHoras : nullptr;
}

// The grid's columns in the order they are shown.
const char *const UlstBancoHoras_Rotulos[][2] = {{"idBancoHora", "ID"},
                                                 {"idFuncionario", "Cód. Funcionário"},
                                                 {"nomeFuncionario", "Funcionário"},
                                                 {"dtLancamento", "Dt. Lançamento"},
                                                 {"tipo", "Tipo"},
                                                 {"horas", "Horas"},
                                                 {"historico", "Histórico"}};

void UlstBancoHoras_Rotular(TDataSet *q)
{
    if (!q || !q->Active()) {
        return;
    }
    const auto &rotulos = UlstBancoHoras_Rotulos;
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        f->Visible = false;
        for (const auto &r : rotulos) {
            if (f->FieldName() == QLatin1String(r[0])) {
                f->SetDisplayLabel(QString::fromUtf8(r[1]));
                f->Visible = true;
            }
        }
    }
}

// The dataset reads the employee's name after the entry's own columns; the view shows it third.
void UlstBancoHoras_Ordenar(QTableView *grade)
{
    auto *modelo = grade ? qobject_cast<TDataSetModel *>(grade->model()) : nullptr;
    if (!modelo) {
        return;
    }
    QHeaderView *cabecalho = grade->horizontalHeader();
    int destino = 0;
    for (const auto &r : UlstBancoHoras_Rotulos) {
        for (int c = 0; c < modelo->columnCount(); ++c) {
            if (TField *f = modelo->FieldAt(c); f && f->FieldName() == QLatin1String(r[0])) {
                cabecalho->moveSection(cabecalho->visualIndex(c), destino++);
                break;
            }
        }
    }
}

// The filter's conditions on aliases b (entries) of `q`, with their parameters bound.
QString UlstBancoHoras_Condicao(TDataSet &q, const QDate &d1, const QDate &d2, qint64 idFuncionario)
{
    q.SetParam(QStringLiteral("bhInicio"), d1);
    q.SetParam(QStringLiteral("bhFim"), d2);
    q.SetParam(QStringLiteral("bhTodos"), idFuncionario);
    q.SetParam(QStringLiteral("bhFuncionario"), idFuncionario);
    return QStringLiteral("b.dtLancamento >= :bhInicio AND b.dtLancamento <= :bhFim AND "
                          "(:bhTodos = 0 OR b.idFuncionario = :bhFuncionario)");
}

QLabel *UlstBancoHoras_Total(QWidget *pai, QHBoxLayout *linha, const QString &rotulo, const char *nome,
                             const QString &cor, bool negrito)
{
    linha->addWidget(new QLabel(rotulo, pai));
    auto *l = new QLabel(TextoHorasBancoHoras(0), pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(cor));
    if (negrito) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->setMinimumWidth(70);
    linha->addWidget(l);
    return l;
}

} // namespace

void RegistrarDireitosBancoHoras()
{
    const QString grupo = QStringLiteral("Banco de Horas");
    for (const auto &b :
         {std::pair{"BtnAdd", "Adicionar"}, std::pair{"BtnEdit", "Editar"}, std::pair{"BtnDelete", "Apagar"}}) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstBancoHoras"), QString::fromLatin1(b.first), QString::fromLatin1(b.second), grupo});
    }
    TUserControl::RegistrarDireitoExtra(
        {QStringLiteral("fchBancoHoras"), QStringLiteral("BtnOk"), QStringLiteral("Salvar"), grupo});
}

TlstBancoHoras::TlstBancoHoras()
{
    setWindowTitle(QStringLiteral("Lista de Banco de Horas"));
    SetZQMestre(UlstBancoHoras_Query());
    Ficha = TFormClass::Of<TfchBancoHoras>();

    auto *filtros = new QWidget(this);
    auto *l1 = new QHBoxLayout(filtros);
    l1->setContentsMargins(0, 0, 0, 0);
    const QDate hoje = QDate::currentDate();
    l1->addWidget(new QLabel(QStringLiteral("Periodo de:"), filtros));
    dtpInicio = new QDateEdit(QDate(hoje.year(), hoje.month(), 1), filtros);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    l1->addWidget(dtpInicio);
    l1->addWidget(new QLabel(QStringLiteral(" a "), filtros));
    dtpFim = new QDateEdit(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), filtros);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    l1->addWidget(dtpFim);
    for (QDateEdit *d : {dtpInicio, dtpFim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    l1->addSpacing(12);
    l1->addWidget(new QLabel(QStringLiteral("Funcionário"), filtros));
    edtCodigo = new QLineEdit(QStringLiteral("Todos"), filtros);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setMaximumWidth(70);
    edtNome = new QLineEdit(QStringLiteral("Todos"), filtros);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    for (QLineEdit *e : {edtCodigo, edtNome}) {
        e->setReadOnly(true);
    }
    l1->addWidget(edtCodigo);
    l1->addWidget(edtNome, 1);
    btnClentes = new QPushButton(QStringLiteral(". . ."), filtros);
    btnClentes->setObjectName(QStringLiteral("btnClentes"));
    btnClentes->setAutoDefault(false);
    l1->addWidget(btnClentes);
    Button1 = new QPushButton(QStringLiteral("Limpar"), filtros);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    l1->addWidget(Button1);

    auto *totais = new QWidget(this);
    auto *l2 = new QHBoxLayout(totais);
    l2->setContentsMargins(0, 0, 0, 0);
    l2->addStretch(1);
    lblCredito =
        UlstBancoHoras_Total(totais, l2, QStringLiteral("Crédito"), "lblCredito", QStringLiteral("green"), false);
    lblDebito = UlstBancoHoras_Total(totais, l2, QStringLiteral("Débito"), "lblDebito", QStringLiteral("red"), false);
    lblSaldoAnterior = UlstBancoHoras_Total(totais, l2, QStringLiteral("Saldo Anterior"), "lblSaldoAnterior",
                                            QStringLiteral("blue"), false);
    lblSaldoGeral =
        UlstBancoHoras_Total(totais, l2, QStringLiteral("Saldo Geral"), "lblSaldoGeral", QStringLiteral("blue"), true);
    if (m_layout) {
        m_layout->insertWidget(0, filtros);
        m_layout->insertWidget(m_layout->indexOf(cxGrid1) + 1, totais);
    }

    const auto filtrar = [this] {
        if (m_mostrado) {
            Guard("Filtrar", [this] { Filtrar(); });
        }
    };
    connect(dtpInicio, &QDateEdit::dateChanged, this, filtrar);
    connect(dtpFim, &QDateEdit::dateChanged, this, filtrar);
    connect(btnClentes, &QPushButton::clicked, this,
            [this] { Guard("btnClentesClick", [this] { btnClentesClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guard("Button1Click", [this] { Button1Click(); }); });
    connect(BtnLocalizar, &QPushButton::clicked, this,
            [this] { Guard("BtnLocalizarClick", [this] { BtnLocalizarClick(); }); });
    // After the base's handlers: the record screen saves while it is open, so the totals are
    // computed again when the list is active again; a delete is done when its handler returns.
    connect(BtnAdd, &QPushButton::clicked, this, [this] { m_calcular = true; });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { m_calcular = true; });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { m_calcular = true; });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { Guard("Calcular", [this] { Calcular(); }); });
}

void TlstBancoHoras::FormShow()
{
    TlstBase::FormShow();
    m_mostrado = true;
    Guard("FormShow", [this] { Filtrar(); });
}

void TlstBancoHoras::FormActivate()
{
    if (m_calcular) {
        m_calcular = false;
        Calcular();
    }
}

void TlstBancoHoras::Filtrar()
{
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    const QString condicao = UlstBancoHoras_Condicao(*q, dtpInicio->date(), dtpFim->date(), m_idFuncionario);
    if (!AddSQLCondition(*q, condicao, false)) {
        return;
    }
    SetSQLOrder(*q, QStringLiteral("b.idBancoHora"));
    UlstBancoHoras_Rotular(q);
    SetZQMestre(q);
    UlstBancoHoras_Ordenar(cxGrid1);
    Calcular();
}

void TlstBancoHoras::Calcular()
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    const TSaldosBancoHoras s = CalcularSaldosBancoHoras(*c, dtpInicio->date(), dtpFim->date(), m_idFuncionario);
    lblCredito->setText(TextoHorasBancoHoras(s.Credito));
    lblDebito->setText(TextoHorasBancoHoras(s.Debito));
    lblSaldoAnterior->setText(TextoHorasBancoHoras(s.Anterior));
    lblSaldoGeral->setText(TextoHorasBancoHoras(s.Geral));
}

void TlstBancoHoras::escolherFuncionario(qint64 id, const QString &nome)
{
    m_idFuncionario = id;
    edtCodigo->setText(id > 0 ? QString::number(id) : QStringLiteral("Todos"));
    edtNome->setText(id > 0 ? nome : QStringLiteral("Todos"));
    Filtrar();
}

void TlstBancoHoras::btnClentesClick()
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(QStringLiteral("Lista Auxiliar de Funcionários"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `Id. Pessoa`, p.razaoSocial AS `Razão Social`, p.nomeFantasia"),
        QStringLiteral("FROM pessoas p"),
        QStringLiteral("WHERE p.tpFuncionario = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%'"),
        QStringLiteral("  OR p.nomeFantasia LIKE '%%')"), QStringLiteral("ORDER BY p.razaoSocial")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    escolherFuncionario(d->FieldByName(QStringLiteral("Id. Pessoa"))->AsString().toLongLong(),
                        d->FieldByName(QStringLiteral("Razão Social"))->AsString());
}

void TlstBancoHoras::Button1Click()
{
    escolherFuncionario(0, QString());
}

void TlstBancoHoras::BtnLocalizarClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Busca"));
    TDataSet *z = busca.zrqAuxiliar;
    const auto sql = [&] {
        return QStringList{
            QStringLiteral(
                "SELECT b.idBancoHora AS `ID`, b.idFuncionario AS `Cód. Funcionário`, p.razaoSocial AS `Funcionário`,"),
            QStringLiteral("  b.dtLancamento AS `Dt. Lançamento`, b.tipo AS `Tipo`, b.horas AS `Horas`, b.historico AS "
                           "`Histórico`"),
            QStringLiteral("FROM banco_horas b LEFT JOIN pessoas p ON p.idPessoa = b.idFuncionario"),
            QStringLiteral("WHERE ") + UlstBancoHoras_Condicao(*z, dtpInicio->date(), dtpFim->date(), m_idFuncionario),
            QStringLiteral("  AND (b.idBancoHora LIKE '%%' OR b.idFuncionario LIKE '%%' OR p.razaoSocial LIKE '%%'"),
            QStringLiteral(
                "  OR b.dtLancamento LIKE '%%' OR b.tipo LIKE '%%' OR b.horas LIKE '%%' OR b.historico LIKE '%%')"),
            QStringLiteral("ORDER BY b.idBancoHora")};
    };
    z->SetSQL(sql());
    // The parameters again: the new text dropped what was bound before it.
    UlstBancoHoras_Condicao(*z, dtpInicio->date(), dtpFim->date(), m_idFuncionario);
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty() || !q->Active()) {
        return;
    }
    IrParaLinha(*q, q->FieldByName(QStringLiteral("idBancoHora")), z->FieldByName(QStringLiteral("ID"))->AsString(),
                cxGrid1);
    cxGrid1->setFocus();
}
