// Table access for one data-object class: reads rows of its table into owning lists and
// writes one data object back by its state. Statements are built from the class's field list,
// values only as the fields' SQL literals. It never commits or rolls back, and it reports every
// failure in its result records instead of raising: the caller commits or rolls back.
#pragma once

#include "core/UConexao.h"
#include "core/UReservaChaves.h"
#include "core/uDTO.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"

#include <QList>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <memory>
#include <optional>

// The shared connection the table access works on. The connection must report matched rows
// for an UPDATE (CLIENT_FOUND_ROWS), as TConexao does, so that an update that changes no value
// is told apart from one that finds no row.
using TConector = TConexao;

// A column name and the value a filter compares it with.
using TFilterPair = QPair<QString, QVariant>;

namespace BLO {

// Whether a field takes part in the statements: a column name and a key kind of AutoInc,
// PrimaryKey or Normal.
bool InColumnList(const TBaseField &aField);
bool IsKey(const TBaseField &aField);
// The server's message of a failed statement.
QString ErrorText(const QSqlQuery &aQuery);
// The message of an exception caught while working.
QString ExceptionText(const std::exception_ptr &aError);
// A filter value as an SQL literal: integers, texts and characters, floating-point numbers and
// amounts; none for any other kind of value.
std::optional<QString> FilterLiteral(const QVariant &aValue);
// A field's current value as a filter value of its type.
QVariant FilterValueOf(const TBaseField &aField);
// "<column> = <literal>", or the refusal message in aMensage.
std::optional<QString> Condition(const QString &aFieldName, const QVariant &aValue, QString &aMensage);
// Runs one statement on the connection; false with the server's message in aError.
bool Exec(TConector *aConector, const QString &aSql, QString &aError, int *aRowsAffected = nullptr);
// Runs aLines followed by "WHERE" and the key conditions joined by "AND ". A statement that
// matches no row fails with aNotFound: a row that vanished is no success. Messages begin with
// the table's name.
bool ExecWhere(TConector *aConector, QStringList aLines, const QStringList &aKeys, const QString &aTable,
               const QString &aNotFound, QString &aMensage);

} // namespace BLO

template <class T> class TBLO
{
    static_assert(std::is_base_of_v<TDto, T>, "TBLO needs a data-object class");

public:
    explicit TBLO(TConector *aConector) : fConector(aConector) {}
    virtual ~TBLO() = default;
    TBLO(const TBLO &) = delete;
    TBLO &operator=(const TBLO &) = delete;

    TConector *Conector() const { return fConector; }
    bool CreateDataSet() const { return fCreateDataset; }
    void SetCreateDataSet(bool aValue) { fCreateDataset = aValue; }
    bool ObjectsOwnInList() const { return fObjectsOwnInList; }
    void SetObjectsOwnInList(bool aValue) { fObjectsOwnInList = aValue; }
    // The object Post, Insert, Update and Delete work on.
    T *Registro() const { return fObj; }
    // Registro becomes aObj, which stays owned by whoever handed it in; the previous object is
    // neither destroyed nor changed.
    void SetDto(T *aObj) { fObj = aObj; }

    virtual QStringList GetDefaultSelect()
    {
        const T proto;
        const QString table = proto.GetTableName();
        QStringList lines{QStringLiteral("SELECT")};
        for (const TDtoProperty &p : proto.Properties()) {
            if (BLO::InColumnList(*p.Field)) {
                lines << QStringLiteral("  ") + table + QLatin1Char('.') + p.Field->FieldName() + QLatin1Char(',');
            }
        }
        if (lines.size() > 1) {
            lines.last().chop(1);
        }
        lines << QStringLiteral("FROM ") + table;
        return lines;
    }

    virtual TReturnObjLst<T> SelectAll() { return GetList(GetDefaultSelect()); }

    virtual TReturnObjLst<T> GetList(const QStringList &SQL) { return GetListParams(SQL, {}); }

    // GetList with values bound to the statement's named placeholders (":name" -> value).
    TReturnObjLst<T> GetListParams(const QStringList &SQL, const QList<TFilterPair> &aParams)
    {
        TReturnObjLst<T> result;
        result.Clear();
        result.Value = std::make_shared<TObjLst<T>>(fCreateDataset, fObjectsOwnInList);
        QString column;
        try {
            QSqlQuery q(fConector->Db());
            q.setForwardOnly(true);
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            bool ok = false;
            if (aParams.isEmpty()) {
                ok = q.exec(SQL.join(QLatin1Char('\n')));
            } else if (q.prepare(SQL.join(QLatin1Char('\n')))) {
                for (const TFilterPair &p : aParams) {
                    q.bindValue(p.first, p.second);
                }
                ok = q.exec();
            }
            if (!ok) {
                result.Mensage = listMessage(column, BLO::ErrorText(q));
                return result;
            }
            // Columns are looked up by name once per query, not once per row.
            struct Reader
            {
                int field;
                int column;
                QString name;
            };
            QList<Reader> readers;
            {
                const T proto;
                const QSqlRecord record = q.record();
                const QList<TDtoProperty> &props = proto.Properties();
                for (int i = 0; i < props.size(); ++i) {
                    const TBaseField *f = props.at(i).Field;
                    if (!f->FieldName().isEmpty() && f->KeyField() != TKeyField::Calculated) {
                        readers << Reader{i, record.indexOf(f->FieldName()), f->FieldName()};
                    }
                }
            }
            TObjLst<T> &list = *result.Value;
            while (q.next()) {
                auto obj = std::make_unique<T>();
                const QList<TDtoProperty> &props = obj->Properties();
                for (const Reader &r : readers) {
                    column = r.name;
                    if (r.column < 0) {
                        result.Mensage = listMessage(column, QStringLiteral("Coluna %1 não encontrada").arg(r.name));
                        return result;
                    }
                    const QVariant v = q.value(r.column);
                    if (!v.isNull()) {
                        props.at(r.field).Field->SetValueBySQL(v);
                    }
                }
                column.clear();
                MarkRecorded(obj.get());
                // A list that does not own its objects hands them over to the caller.
                list.Add(obj.release());
            }
            if (q.lastError().type() != QSqlError::NoError) {
                result.Mensage = listMessage(column, BLO::ErrorText(q));
                return result;
            }
            result.HasError = false;
        } catch (...) {
            result.Mensage = listMessage(column, BLO::ExceptionText(std::current_exception()));
        }
        return result;
    }

    // At most one row of GetListParams: none gives HasError false and no value, one the object
    // (the caller's from then on), two or more "A quantidade de registros de <table> encontrada
    // diverge de um." and no value.
    TReturnCustom<T> GetOneParams(const QStringList &SQL, const QList<TFilterPair> &aParams)
    {
        TReturnCustom<T> result;
        result.Clear();
        TReturnObjLst<T> lista = GetListParams(SQL, aParams);
        if (lista.HasError) {
            result.Mensage = lista.Mensage;
            return result;
        }
        if (lista.Value->Count() >= 2) {
            const T proto;
            result.Mensage = QStringLiteral("A quantidade de registros de ") + proto.GetTableName() +
                             QStringLiteral(" encontrada diverge de um.");
            return result;
        }
        result.HasError = false;
        if (lista.Value->Count() == 1) {
            result.Value.reset(lista.Value->Extract(lista.Value->First()));
        }
        return result;
    }

    virtual TReturnObjLst<T> SelectBy(const TBaseField &aFilter)
    {
        return SelectBy(aFilter.FieldName(), BLO::FilterValueOf(aFilter));
    }

    virtual TReturnObjLst<T> SelectBy(const QString &aFieldName, const QVariant &aFieldValue)
    {
        TReturnObjLst<T> result;
        result.Clear();
        if (aFieldName.trimmed().isEmpty()) {
            result.Mensage = QStringLiteral("Informe o nome do campo.");
            return result;
        }
        if (!aFieldValue.isValid() || aFieldValue.isNull()) {
            result.Mensage = QStringLiteral("Informe o valor do filtro.");
            return result;
        }
        const std::optional<QString> condition = BLO::Condition(aFieldName, aFieldValue, result.Mensage);
        if (!condition) {
            return result;
        }
        QStringList sql = GetDefaultSelect();
        sql << QStringLiteral("WHERE") << QStringLiteral("  ") + *condition;
        return GetList(sql);
    }

    virtual TReturnObjLst<T> SelectBy(const QList<const TBaseField *> &aFilters)
    {
        if (aFilters.isEmpty()) {
            TReturnObjLst<T> result;
            result.Clear();
            result.Mensage = QStringLiteral("Informe no mínimo um filtro.");
            return result;
        }
        QList<TFilterPair> pairs;
        for (const TBaseField *f : aFilters) {
            pairs << TFilterPair(f->FieldName(), BLO::FilterValueOf(*f));
        }
        return SelectBy(pairs);
    }

    virtual TReturnObjLst<T> SelectBy(const QList<TFilterPair> &aFilters)
    {
        TReturnObjLst<T> result;
        result.Clear();
        if (aFilters.isEmpty()) {
            result.Mensage = QStringLiteral("Informe no mínimo um filtro.");
            return result;
        }
        QStringList sql = GetDefaultSelect();
        sql << QStringLiteral("WHERE");
        for (qsizetype i = 0; i < aFilters.size(); ++i) {
            const std::optional<QString> condition =
                BLO::Condition(aFilters.at(i).first, aFilters.at(i).second, result.Mensage);
            if (!condition) {
                return result;
            }
            sql << (i == 0 ? QStringLiteral("  ") : QStringLiteral("  AND ")) + *condition;
        }
        return GetList(sql);
    }

    virtual TReturnBoolean Post()
    {
        TReturnBoolean result;
        result.Clear();
        if (fObj == nullptr) {
            result.Mensage = noRegistroMessage();
            return result;
        }
        switch (fObj->State()) {
        case TState::New:
        case TState::Insert:
            return Insert();
        case TState::Update:
            return Update();
        case TState::Delete:
            return Delete();
        case TState::Ready:
        case TState::Excluded:
            result.HasError = false;
            result.Value = true;
            break;
        }
        return result;
    }

    virtual TReturnBoolean Insert()
    {
        return guarded([this](const QString &table, TReturnBoolean &result) {
            QStringList columns;
            QStringList values;
            for (const TDtoProperty &p : fObj->Properties()) {
                TBaseField *f = p.Field;
                if (!BLO::InColumnList(*f)) {
                    continue;
                }
                if (f->KeyField() == TKeyField::AutoInc &&
                    (f->FieldType() == TFieldType::Integer || f->FieldType() == TFieldType::Int64)) {
                    QSqlQuery q(fConector->Db());
                    if (!q.exec(QStringLiteral("SELECT %1 AS id").arg(ExpressaoChave(*fConector, table)))) {
                        result.Mensage = table + QStringLiteral(": ") + BLO::ErrorText(q);
                        return false;
                    }
                    if (!q.next() || q.value(0).isNull()) {
                        result.Mensage = table + QStringLiteral(": getId não devolveu um código");
                        return false;
                    }
                    f->SetValueBySQL(q.value(0));
                } else if (f->IsNull()) {
                    continue;
                }
                columns << QLatin1Char('`') + f->FieldName() + QLatin1Char('`');
                values << f->GetValueToSQL();
            }
            if (columns.isEmpty()) {
                result.Mensage = table + QStringLiteral(": Não existem campos para inserir");
                return false;
            }
            QString error;
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
            if (!BLO::Exec(fConector, sql, error)) {
                result.Mensage = table + QStringLiteral(": ") + error;
                return false;
            }
            MarkRecorded(fObj);
            return true;
        });
    }

    virtual TReturnBoolean Update()
    {
        return guarded([this](const QString &table, TReturnBoolean &result) {
            QStringList sets;
            QStringList keys;
            for (const TDtoProperty &p : fObj->Properties()) {
                const TBaseField *f = p.Field;
                if (!BLO::InColumnList(*f)) {
                    continue;
                }
                if (f->IsNull()) {
                    sets << f->FieldName() + QStringLiteral(" = NULL");
                } else if (f->GetValueToSQL() != f->GetRecordedValueToSQL()) {
                    sets << QLatin1Char('`') + f->FieldName() + QStringLiteral("` = ") + f->GetValueToSQL();
                }
                if (BLO::IsKey(*f)) {
                    // A changed key is found by the value it was read or written with.
                    keys << QLatin1Char('`') + f->FieldName() + QStringLiteral("` = ") + f->GetRecordedValueToSQL();
                }
            }
            if (sets.isEmpty()) {
                result.HasError = false;
                result.Mensage = table + QStringLiteral(": Não existem campos para atualizar");
                return false;
            }
            if (keys.isEmpty()) {
                result.Mensage = table + QStringLiteral(": Não existem existem campos primários");
                return false;
            }
            QStringList lines{QStringLiteral("UPDATE ") + table, QStringLiteral("SET"), sets.first()};
            for (qsizetype i = 1; i < sets.size(); ++i) {
                lines << QLatin1Char(',') + sets.at(i);
            }
            if (!BLO::ExecWhere(fConector, lines, keys, table, QStringLiteral("Registro não encontrado para atualizar"),
                                result.Mensage)) {
                return false;
            }
            MarkRecorded(fObj);
            return true;
        });
    }

    virtual TReturnBoolean Delete()
    {
        return guarded([this](const QString &table, TReturnBoolean &result) {
            QStringList keys;
            for (const TDtoProperty &p : fObj->Properties()) {
                const TBaseField *f = p.Field;
                if (!f->FieldName().isEmpty() && BLO::IsKey(*f)) {
                    keys << QLatin1Char('`') + f->FieldName() + QStringLiteral("` = ") + f->GetValueToSQL();
                }
            }
            if (keys.isEmpty()) {
                result.Mensage = table + QStringLiteral(": Não existem campos primários");
                return false;
            }
            if (!BLO::ExecWhere(fConector, {QStringLiteral("DELETE FROM ") + table}, keys, table,
                                QStringLiteral("Registro não encontrado para excluir"), result.Mensage)) {
                return false;
            }
            fObj->MarkExcluded();
            return true;
        });
    }

    // Releases the current object when this table access owns it; Registro becomes empty.
    virtual void FreeAndNilRegister()
    {
        if (fObj == m_own.get()) {
            m_own.reset();
        }
        fObj = nullptr;
    }

protected:
    // For an entity's constructor: creates the object this table access owns as Registro.
    void CreateRegistro()
    {
        m_own = std::make_unique<T>();
        fObj = m_own.get();
    }

    void MarkRecorded(TDto *aObj) { aObj->MarkRecorded(); }

private:
    // The frame of the posts: a missing Registro, and whatever the statement raises, end in the
    // result's message. aBody fills the result and returns false, or returns true on success.
    template <class Body> TReturnBoolean guarded(Body aBody)
    {
        TReturnBoolean result;
        result.Clear();
        if (fObj == nullptr) {
            result.Mensage = noRegistroMessage();
            return result;
        }
        const QString table = fObj->GetTableName();
        try {
            if (aBody(table, result)) {
                result.HasError = false;
                result.Value = true;
            }
        } catch (...) {
            result.Mensage = table + QStringLiteral(": ") + BLO::ExceptionText(std::current_exception());
        }
        return result;
    }

    QString noRegistroMessage() const
    {
        const T proto;
        return proto.GetTableName() + QStringLiteral(": Registro não informado");
    }

    // "<table>.<column>: <error>": the table of Registro's class and the column being loaded,
    // each left out when there is none.
    QString listMessage(const QString &aColumn, const QString &aError) const
    {
        QString prefix = fObj != nullptr ? fObj->GetTableName() : QString();
        if (!aColumn.isEmpty()) {
            prefix += QLatin1Char('.') + aColumn;
        }
        return prefix + QStringLiteral(": ") + aError;
    }

    TConector *fConector;
    bool fCreateDataset = false;
    bool fObjectsOwnInList = true;
    T *fObj = nullptr;
    std::unique_ptr<T> m_own;
};
