/*
 * Edits one entry of the bank of hours held in the shared dataset DM1->zqBancoHoras. The
 * constructor builds the controls and, if the dataset is open, links them to its fields; the hours
 * and the employee's name are shown through two field links that call mostrarHoras and
 * mostrarFuncionario. The step buttons, the arrow keys and the employee search write to the
 * dataset's fields, not to the boxes. PostarJunto has the last word before the post. While open,
 * the form also wraps the dataset's OnNewRecord, and FormClose puts the kept handler back.
 */
#include "relations/ui/UfchBancoHoras.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "relations/UBancoHoras.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A new entry: today, no hours; the type is chosen by the operator.
void UfchBancoHoras_Novo(TDataSet &q)
{
    q.FieldByName(QStringLiteral("dtLancamento"))->SetValue(QDate::currentDate());
    q.FieldByName(QStringLiteral("horas"))->SetAsString(SqlHorasBancoHoras(0));
}

} // namespace

TfchBancoHoras::TfchBancoHoras()
{
    setWindowTitle(QStringLiteral("Ficha de Banco de Horas"));
    TDataSet *q = DM1 ? DM1->zqBancoHoras : nullptr;
    SetZQMestre(q, QStringLiteral("idBancoHora"));

    rgTipo = new TDBRadioGroupEx(this);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->AddItem(QStringLiteral("Crédito"), QStringLiteral("C"));
    rgTipo->AddItem(QStringLiteral("Débito"), QStringLiteral("D"));
    AddCampo(QStringLiteral("Tipo"), rgTipo);

    edtDtLancamento = new TDBDateEditEx(this);
    edtDtLancamento->setObjectName(QStringLiteral("edtDtLancamento"));
    AddCampo(QStringLiteral("Dt. Lançamento"), edtDtLancamento);

    auto *funcionario = new QWidget(this);
    auto *lf = new QHBoxLayout(funcionario);
    lf->setContentsMargins(0, 0, 0, 0);
    edtFuncionario = new QLineEdit(funcionario);
    edtFuncionario->setObjectName(QStringLiteral("edtFuncionario"));
    // Read-only and out of the focus chain: the name comes from the search, together with the id
    // it belongs to.
    edtFuncionario->setReadOnly(true);
    edtFuncionario->setFocusPolicy(Qt::NoFocus);
    btnFuncionario = new QPushButton(QStringLiteral(". . ."), funcionario);
    btnFuncionario->setObjectName(QStringLiteral("btnFuncionario"));
    btnFuncionario->setAutoDefault(false);
    lf->addWidget(edtFuncionario, 1);
    lf->addWidget(btnFuncionario);
    AddCampo(QStringLiteral("Funcionário"), funcionario, 2);

    auto *horas = new QWidget(this);
    auto *lh = new QHBoxLayout(horas);
    lh->setContentsMargins(0, 0, 0, 0);
    lh->setSpacing(0);
    edtHoras = new QLineEdit(horas);
    edtHoras->setObjectName(QStringLiteral("edtHoras"));
    edtHoras->setReadOnly(true);
    edtHoras->setAlignment(Qt::AlignRight);
    auto *spin = new QWidget(horas);
    auto *ls = new QVBoxLayout(spin);
    ls->setContentsMargins(0, 0, 0, 0);
    ls->setSpacing(0);
    btnMais = new QToolButton(spin);
    btnMais->setObjectName(QStringLiteral("btnMais"));
    btnMais->setArrowType(Qt::UpArrow);
    btnMenos = new QToolButton(spin);
    btnMenos->setObjectName(QStringLiteral("btnMenos"));
    btnMenos->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {btnMais, btnMenos}) {
        b->setFixedSize(18, 11);
        // Holding a button down repeats its clicked signal, so the hours keep climbing or falling;
        // without focus of their own the buttons leave the cursor where it was.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        ls->addWidget(b);
    }
    lh->addWidget(edtHoras, 1);
    lh->addWidget(spin);
    AddCampo(QStringLiteral("Horas"), horas);

    edtHistorico = AddDBEdit(QStringLiteral("edtHistorico"), QStringLiteral("Histórico"), QStringLiteral("historico"), 4);

    if (q && q->Active()) {
        rgTipo->SetField(DataSetFieldBinding(q, QStringLiteral("tipo")));
        edtDtLancamento->SetField(DataSetFieldBinding(q, QStringLiteral("dtLancamento")));
        m_horas.Attach(DataSetFieldBinding(q, QStringLiteral("horas")), [this] { mostrarHoras(); });
        m_funcionario.Attach(DataSetFieldBinding(q, QStringLiteral("nomeFuncionario")), [this] { mostrarFuncionario(); });
        // The continued insertions start like the first one, but with the type to choose again.
        m_novoAntes = q->OnNewRecord;
        // The earlier handler is captured by copy, not read through the form, and runs first, so
        // the date and hours set here win over its own.
        q->OnNewRecord = [antes = m_novoAntes](TDataSet &d) {
            if (antes) {
                antes(d);
            }
            UfchBancoHoras_Novo(d);
        };
    }
    connect(btnMais, &QToolButton::clicked, this, [this] { Guard("SpinButton1UpClick", [this] { Passo(+1); }); });
    connect(btnMenos, &QToolButton::clicked, this, [this] { Guard("SpinButton1DownClick", [this] { Passo(-1); }); });
    connect(btnFuncionario, &QPushButton::clicked, this,
            [this] { Guard("btnFuncionarioClick", [this] { btnFuncionarioClick(); }); });
}

TfchBancoHoras::~TfchBancoHoras() = default;

// An insert that is open when the form shows gets its defaults here, with credit as its type; an
// existing row is left untouched. Both displays are then refreshed by hand.
void TfchBancoHoras::FormShow()
{
    TfchBase::FormShow();
    TDataSet *q = ZQMestre();
    if (q && q->State() == TDataSetState::dsInsert) {
        UfchBancoHoras_Novo(*q);
        q->FieldByName(QStringLiteral("tipo"))->SetAsString(QStringLiteral("C"));
    }
    mostrarHoras();
    mostrarFuncionario();
}

// The dataset is shared and outlives this form, so a handler left behind would give these defaults
// to inserts made elsewhere.
void TfchBancoHoras::FormClose()
{
    if (TDataSet *q = ZQMestre()) {
        q->OnNewRecord = m_novoAntes;
    }
    TfchBase::FormClose();
}

void TfchBancoHoras::mostrarHoras()
{
    qint64 d = 0;
    const IFieldBinding *f = m_horas.get();
    const QString valor = f ? f->value().toString() : QString();
    // An empty value, or one that cannot be read, is shown as it stands rather than as zero, so
    // the operator sees what the row holds.
    edtHoras->setText(valor.isEmpty() || !LerHorasBancoHoras(valor, d) ? valor : TextoHorasBancoHoras(d));
}

void TfchBancoHoras::mostrarFuncionario()
{
    const IFieldBinding *f = m_funcionario.get();
    edtFuncionario->setText(f ? f->value().toString() : QString());
}

// Works in tenths of an hour, so one step is 5: from 1.5 hours (15) a step up gives 20 and a step
// down gives 10. A result below 0 or above BancoHoras_MaxDecimos is dropped, not clamped, and the
// row is not put into edit for it. The box is not written here; the field's link shows the new
// value.
void TfchBancoHoras::Passo(int sentido)
{
    TDataSet *q = ZQMestre();
    if (!Atualizavel(q) || !q->Active()) {
        return;
    }
    TField *horas = q->FieldByName(QStringLiteral("horas"));
    qint64 d = 0;
    if (!horas->IsNull() && !LerHorasBancoHoras(horas->AsString(), d)) {
        d = 0; // what no step can come from starts again at zero
    }
    const qint64 novo = d + sentido * 5;
    if (novo < 0 || novo > BancoHoras_MaxDecimos) {
        return;
    }
    if (q->State() == TDataSetState::dsBrowse) {
        q->Edit();
    }
    horas->SetAsString(SqlHorasBancoHoras(novo));
}

void TfchBancoHoras::btnFuncionarioClick()
{
    TDataSet *q = ZQMestre();
    TConexao *c = ConexaoCompartilhada();
    if (!c || !Atualizavel(q) || !q->Active()) {
        return;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Funcionários"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `ID`, p.razaoSocial AS `Nome`"), QStringLiteral("FROM pessoas p"),
        QStringLiteral("WHERE p.tpFuncionario = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%')"),
        QStringLiteral("ORDER BY p.idPessoa")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    // An accepted search over an empty list has no row to read, so it counts as a cancel.
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    if (q->State() == TDataSetState::dsBrowse) {
        q->Edit();
    }
    // Id and name are set together: the id is what PostarJunto checks, the name is what the form
    // shows.
    q->FieldByName(QStringLiteral("idFuncionario"))->SetAsInt64(d->FieldByName(QStringLiteral("ID"))->AsString().toLongLong());
    q->FieldByName(QStringLiteral("nomeFuncionario"))->SetAsString(d->FieldByName(QStringLiteral("Nome"))->AsString());
    edtDtLancamento->setFocus(Qt::OtherFocusReason);
}

// Checks the type, then the hours, then the employee; the first that fails shows its message and
// refuses the post with false. The row is changed only once all three have passed.
bool TfchBancoHoras::PostarJunto()
{
    TDataSet *q = ZQMestre();
    const QString tipo = q->FieldByName(QStringLiteral("tipo"))->AsString();
    if (tipo.isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione um tipo."), windowTitle(), MsgFlags::Information);
        rgTipo->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The hours as the row holds them: zero, negative or beyond the column never reach the post.
    qint64 decimos = 0;
    QString erro;
    const TField *horas = q->FieldByName(QStringLiteral("horas"));
    if (horas->IsNull() || !LerHorasBancoHoras(horas->AsString(), decimos, &erro) || decimos == 0) {
        // A reason given by the parser is shown as it is; a null field does not reach the parser
        // and so gets the general text.
        ShowMessageBox(erro.isEmpty() ? QStringLiteral("Informe um valor válido para horas.") : erro, windowTitle(),
                       MsgFlags::Error);
        return false;
    }
    if (q->FieldByName(QStringLiteral("idFuncionario"))->AsString().toLongLong() <= 0) {
        ShowMessageBox(QStringLiteral("Selecione o funcionário."), windowTitle(), MsgFlags::Error);
        return false;
    }
    // Written back from the tenths just read, so the post carries the form SqlHorasBancoHoras
    // gives, whatever text the field held.
    q->FieldByName(QStringLiteral("horas"))->SetAsString(SqlHorasBancoHoras(decimos));
    const qint64 operador = IdOperadorLogado.toLongLong();
    // An operator id that is not a positive number goes into the row as null, not as 0.
    q->FieldByName(QStringLiteral("idOperador"))->SetValue(operador > 0 ? QVariant(operador) : QVariant());
    return true;
}

bool TfchBancoHoras::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const int key = event->key();
    // The box is read-only, so the arrows are free to act as steps; they are consumed even when
    // Passo changes nothing.
    if (focused == edtHoras && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        Guard("edtHorasKeyDown", [this, key] { Passo(key == Qt::Key_Up ? +1 : -1); });
        return true;
    }
    return TfchBase::FormKeyDown(event, focused);
}
