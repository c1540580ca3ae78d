/*
 * Shared helpers over a data set, combo or layout that the caller passes in; they keep nothing
 * between calls. TelasCompras_Itens turns a two-column statement into "[key] text" entries, and
 * the two code readers take the key back out of the chosen entry, so both sides depend on that
 * bracket form. The remaining functions guard edits by the state of the query, build named widgets
 * and work out default values.
 */
#include "purchasing/ui/TelasCompras.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DateEditEx.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QWidget>

bool TelasCompras_Editando(const TDataSet *q)
{
    return q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

QString TelasCompras_Campo(const TDataSet *q, const char *campo)
{
    const TField *f = q ? q->FindField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

void TelasCompras_Editar(TDataSet *q)
{
    // A query already in edit or insert is left alone, so a second call does not disturb a row
    // being typed.
    if (q && q->Active() && q->State() == TDataSetState::dsBrowse && !q->IsEmpty()) {
        q->Edit();
    }
}

TDBEditEx *TelasCompras_Edit(QWidget *pai, TDataSet *q, const char *nome, const char *campo, bool somenteLeitura)
{
    auto *e = new TDBEditEx(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetField(DataSetFieldBinding(q, QString::fromLatin1(campo)));
    if (somenteLeitura) {
        e->SetReadOnlyEx(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    return e;
}

TComboBoxEx2 *TelasCompras_Combo(QWidget *pai, const char *nome)
{
    auto *c = new TComboBoxEx2(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetAutoDrop(false);
    return c;
}

QStringList TelasCompras_Itens(TConexao &conexao, const QString &sql)
{
    QSqlQuery q(conexao.Db());
    // A failed statement raises, so an empty result means no rows. The key must be the first
    // column and the text the second.
    if (!q.exec(sql)) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    QStringList r;
    while (q.next()) {
        r << QLatin1Char('[') + q.value(0).toString() + QStringLiteral("] ") + q.value(1).toString();
    }
    return r;
}

int TelasCompras_CodigoNumero(const TComboBoxEx2 *c)
{
    if (c->currentIndex() < 0) {
        return 0;
    }
    bool ok = false;
    const int v = TComboBoxEx2::CodeOf(c->currentText()).toString().toInt(&ok);
    // A code that is not an integer also gives 0, so callers cannot tell it from no choice.
    return ok ? v : 0;
}

QString TelasCompras_Codigo(const TComboBoxEx2 *c)
{
    if (c->currentIndex() < 0) {
        return QString();
    }
    const QVariant v = TComboBoxEx2::CodeOf(c->currentText());
    // An integer -1 from CodeOf stands for no code and becomes an empty text.
    return v.typeId() == QMetaType::Int && v.toInt() == -1 ? QString() : v.toString().trimmed();
}

void TelasCompras_Periodo(QWidget *filtros, QHBoxLayout *h, TDateEditEx *&inicio, TDateEditEx *&fim)
{
    const QDate hoje = QDate::currentDate();
    inicio = new TDateEditEx(filtros);
    inicio->setObjectName(QStringLiteral("edtDtInicio"));
    // Both ends come from one reading of today: on 15 February 2024 they are 1 and 29 February.
    inicio->SetDate(QDate(hoje.year(), hoje.month(), 1));
    fim = new TDateEditEx(filtros);
    fim->setObjectName(QStringLiteral("edtDtFim"));
    fim->SetDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    h->addWidget(new QLabel(QStringLiteral("Período de:"), filtros));
    h->addWidget(inicio);
    h->addWidget(new QLabel(QStringLiteral(" a "), filtros));
    h->addWidget(fim);
}

int TelasCompras_ProximoItem(const TDataSet &itens)
{
    const TField *f = itens.FindField(QStringLiteral("idItem"));
    if (!f || !itens.Active()) {
        return 1;
    }
    // Rows numbered 1, 2 and 5 give 6: gaps are not filled. Starting at 0 makes an empty detail
    // give 1.
    int maior = 0;
    for (int i = 0; i < itens.RecordCount(); ++i) {
        maior = qMax(maior, itens.RowValue(i, f).toInt());
    }
    return maior + 1;
}
