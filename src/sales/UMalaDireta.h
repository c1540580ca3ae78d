// The text templates of `mala_direta` (letters and the sale contract): the "<<name>>" fields
// each kind offers, the text a field's value prints as, the filling of a template, and the
// letter fields of one person read from the database. No widgets.
#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class TConexao;

// A template's values by field name, in the order the fields are offered.
using TValoresMalaDireta = QList<QPair<QString, QString>>;

// The 20 letter fields and the 34 contract fields, in the order the editors list them.
const QStringList &CamposCarta();
const QStringList &CamposContrato();

// The value as a field prints it: dates dd/mm/yyyy, times hh:mm:ss, numbers with a decimal comma
// and no thousands separator, null as empty. `tipo` is the column's type (a DECIMAL read with
// high precision arrives as text; its type says it is a number).
QString TextoCampoMalaDireta(const QVariant &valor, QMetaType tipo = QMetaType());

// "<<" + name + ">>" for the editors' insertion.
QString MarcadorMalaDireta(const QString &nome);

// Fills every "<<name>>" whose name is in `valores` (compared with `caso`) with its value, in one
// pass over the template: what a value holds is never read for placeholders. Any other "<<...>>"
// stays as written.
QString PreencherModeloMalaDireta(const QString &modelo, const TValoresMalaDireta &valores, Qt::CaseSensitivity caso);

// The letter fields of person `idPessoa` (empty when not found); Data and Hora from the database.
// Raises Exception when the query fails.
TValoresMalaDireta LerCamposCarta(TConexao &conexao, qint64 idPessoa);

// The select list of the letter fields over `pessoas p` joined to `cidades ci`, each named after
// its field ("ci.cidade AS `Cidade`", ...), for the screens that list recipients.
QString ColunasCartaSQL();

// A letter for that person: the letter fields matched in any case.
QString PreencherCarta(const QString &modelo, const TValoresMalaDireta &valores);
