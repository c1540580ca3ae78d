#include "core/uObjListModel.h"

#include "core/DateHelpers.h"
#include "core/uDTO.h"

#include <QHash>
#include <QItemSelectionModel>
#include <cstdlib>
#include <cxxabi.h>

namespace {

// The platform's default size of a text column without a size of its own.
constexpr int uObjListModelDefaultTextSize = 20;
constexpr int uObjListModelMaxWidth = 50;

bool uObjListModelIsZeroDate(const TBaseField &f)
{
    switch (f.FieldType()) {
    case TFieldType::Date:
        return Datas::IsZeroDate(f.GetValue().toDate());
    case TFieldType::DateTime:
        return Datas::IsZeroDateTime(f.GetValue().toDateTime());
    case TFieldType::Time:
        // The zero of a time is midnight.
        return !f.GetValue().toTime().isValid() || f.GetValue().toTime() == QTime(0, 0);
    default:
        return false;
    }
}

QVariant uObjListModelDisplay(const TBaseField &f)
{
    const QVariant v = f.GetValue();
    switch (f.FieldType()) {
    case TFieldType::String:
        return v.toString();
    case TFieldType::Enum:
    case TFieldType::Integer:
        return v.toInt();
    case TFieldType::Int64:
        return v.toLongLong();
    case TFieldType::Currency:
        return v.value<Currency>().toFixed(f.QtdeDecimals(), QLatin1Char(','));
    case TFieldType::Boolean:
        return FieldValues::DisplayText(v.toBool());
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime:
        return uObjListModelIsZeroDate(f) ? QVariant() : QVariant(f.ToString());
    default:
        return v;
    }
}

QVariant uObjListModelEdit(const TBaseField &f)
{
    const QVariant v = f.GetValue();
    switch (f.FieldType()) {
    case TFieldType::Currency:
        // As text with the decimal comma, so that an editor never rounds to its own decimals.
        return v.value<Currency>().toFixed(f.QtdeDecimals(), QLatin1Char(','));
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime:
        return uObjListModelIsZeroDate(f) ? QVariant() : v;
    default:
        return v;
    }
}

// What an edited cell holds, in the form the field's SetValueBySQL reads; an invalid variant
// for an emptied date column, which leaves the field as it is.
QVariant uObjListModelToSQL(const TBaseField &f, const QVariant &value)
{
    const bool isText = value.metaType().id() == QMetaType::QString;
    const QString text = isText ? value.toString().trimmed() : QString();
    switch (f.FieldType()) {
    case TFieldType::String:
        // A text column holds at most its size, as the field does when set.
        if (f.MaxSize() > 0 && value.toString().size() > f.MaxSize()) {
            return QVariant(value.toString().left(f.MaxSize()));
        }
        return value;
    case TFieldType::Currency:
        if (isText) {
            bool ok = false;
            Currency c = Currency::fromBrazilian(text, &ok);
            if (!ok) {
                c = Currency::fromSql(text, &ok);
            }
            if (!ok) {
                throw EConvertError(QStringLiteral("'%1' não é um valor monetário válido").arg(text));
            }
            return QVariant::fromValue(c);
        }
        return value;
    case TFieldType::Boolean:
        if (value.metaType().id() == QMetaType::Bool) {
            return QVariant(value.toBool() ? QStringLiteral("S") : QStringLiteral("N"));
        }
        return value;
    case TFieldType::Date:
    case TFieldType::DateTime:
        if (!value.isValid() || (isText && text.isEmpty())) {
            return QVariant();
        }
        if (isText && text.size() >= 10 && text.at(2) == QLatin1Char('/')) {
            const QDateTime dt = text.size() > 10
                                     ? QDateTime::fromString(text, QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                     : QDateTime(QDate::fromString(text, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
            if (!dt.isValid()) {
                throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(text));
            }
            return QVariant(dt);
        }
        return value;
    case TFieldType::Time:
        if (!value.isValid() || (isText && text.isEmpty())) {
            return QVariant();
        }
        return value;
    default:
        return value;
    }
}

} // namespace

TObjLstModel::TObjLstModel(std::unique_ptr<TDto> aPrototype, const QString &aClassName, TObjLstMirrorSource *aSource)
    : m_prototype(std::move(aPrototype)), m_source(aSource), m_dataSource(new QItemSelectionModel(this, this))
{
    setObjectName(QStringLiteral("fdm") + aClassName);
    m_dataSource->setObjectName(QStringLiteral("ds") + aClassName);
    buildColumns();
}

TObjLstModel::~TObjLstModel() = default;

QString TObjLstModel::ClassNameOf(const char *aTypeName)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(aTypeName, nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled != nullptr ? demangled : aTypeName);
    std::free(demangled);
    // Without namespaces, as the class is written where it is declared.
    const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

void TObjLstModel::buildColumns()
{
    TObjLstColumn index;
    index.Name = IndexFieldName();
    index.Type = TFieldType::Int64;
    index.Visible = false;
    m_columns << index;

    const QList<TDtoProperty> &props = m_prototype->Properties();
    for (int i = 0; i < props.size(); ++i) {
        const TBaseField *f = props.at(i).Field;
        if (f->FieldName().isEmpty()) {
            continue;
        }
        TObjLstColumn c;
        c.Name = f->FieldName();
        c.Caption = f->DisplayField();
        c.Type = f->FieldType();
        c.FieldIndex = i;
        c.Visible = !c.Caption.isEmpty();
        c.Calculated = f->KeyField() == TKeyField::Calculated;
        const int size =
            f->FieldType() == TFieldType::String && f->MaxSize() <= 0 ? uObjListModelDefaultTextSize : f->MaxSize();
        c.Width = size < c.Caption.size() ? int(c.Caption.size()) : qMin(size, uObjListModelMaxWidth);
        if (f->FieldType() == TFieldType::Enum) {
            TObjLstColumn text = c;
            text.Name = c.Name + QStringLiteral("_calc");
            text.EnumText = true;
            m_columns << text;
            c.Visible = false;
        }
        m_columns << c;
    }
}

int TObjLstModel::ColumnIndex(const QString &aName) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).Name.compare(aName, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

qsizetype TObjLstModel::CurrentRow() const
{
    const QModelIndex current = m_dataSource->currentIndex();
    if (current.isValid()) {
        return current.row();
    }
    return rowCount() > 0 ? 0 : -1;
}

qint64 TObjLstModel::rowNumberOf(const TDto *aDto)
{
    return aDto->Properties().isEmpty() ? 0 : aDto->Properties().first().Field->RegId();
}

bool TObjLstModel::emptied(const TDto *aDto, int aFieldIndex) const
{
    return !m_emptied.isEmpty() && m_emptied.contains(qMakePair(rowNumberOf(aDto), aFieldIndex));
}

void TObjLstModel::runCalcFields(qsizetype aRow)
{
    const TCalcFieldEvent &handler = m_prototype->OnCalcFields();
    if (!handler || m_calcDto != nullptr || aRow < 0 || aRow >= m_source->MirrorCount()) {
        return;
    }
    m_calcDto = m_source->MirrorAt(aRow);
    try {
        handler(this);
    } catch (...) {
        // A failing calculation leaves the calculated columns as they were.
    }
    m_calcDto = nullptr;
}

void TObjLstModel::BeginInsert(qsizetype aFirst, qsizetype aLast)
{
    beginInsertRows(QModelIndex(), int(aFirst), int(aLast));
}

void TObjLstModel::EndInsert(qsizetype aFirst, qsizetype aLast)
{
    endInsertRows();
    for (qsizetype r = aFirst; r <= aLast; ++r) {
        runCalcFields(r);
    }
}

void TObjLstModel::BeginRemove(qsizetype aFirst, qsizetype aLast)
{
    beginRemoveRows(QModelIndex(), int(aFirst), int(aLast));
}

void TObjLstModel::EndRemove()
{
    endRemoveRows();
}

void TObjLstModel::BeginReset()
{
    beginResetModel();
}

void TObjLstModel::EndReset()
{
    m_emptied.clear();
    endResetModel();
}

void TObjLstModel::BeginReorder()
{
    emit layoutAboutToBeChanged();
    m_reorderObjects.clear();
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex &i : persistent) {
        m_reorderObjects << (i.isValid() && i.row() < m_source->MirrorCount() ? m_source->MirrorAt(i.row()) : nullptr);
    }
}

void TObjLstModel::EndReorder()
{
    QHash<const TDto *, int> rowOf;
    const qsizetype n = m_source->MirrorCount();
    rowOf.reserve(n);
    for (qsizetype r = 0; r < n; ++r) {
        rowOf.insert(m_source->MirrorAt(r), int(r));
    }
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const TDto *obj = i < m_reorderObjects.size() ? m_reorderObjects.at(i) : nullptr;
        const auto it = rowOf.constFind(obj);
        to << (it == rowOf.cend() ? QModelIndex() : index(it.value(), from.at(i).column()));
    }
    changePersistentIndexList(from, to);
    m_reorderObjects.clear();
    emit layoutChanged();
}

void TObjLstModel::FieldChanged(qsizetype aRow, const QString &aFieldName, bool aIsNull)
{
    if (aRow < 0 || aRow >= m_source->MirrorCount()) {
        return;
    }
    TDto *obj = m_source->MirrorAt(aRow);
    const QList<TDtoProperty> &props = obj->Properties();
    int fieldIndex = -1;
    for (int i = 0; i < props.size(); ++i) {
        if (props.at(i).Field->FieldName() == aFieldName) {
            fieldIndex = i;
            break;
        }
    }
    if (fieldIndex < 0) {
        return;
    }
    const auto key = qMakePair(rowNumberOf(obj), fieldIndex);
    if (aIsNull) {
        m_emptied.insert(key);
    } else {
        m_emptied.remove(key);
    }
    runCalcFields(aRow);
    // The whole row: calculated columns may follow the field.
    emit dataChanged(index(int(aRow), 0), index(int(aRow), int(m_columns.size()) - 1));
}

int TObjLstModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_source->MirrorCount());
}

int TObjLstModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TObjLstModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_source->MirrorCount() || index.column() >= m_columns.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return QVariant();
    }
    const TDto *obj = m_source->MirrorAt(index.row());
    const TObjLstColumn &c = m_columns.at(index.column());
    if (c.FieldIndex < 0) {
        return QVariant(qlonglong(rowNumberOf(obj)));
    }
    const TBaseField &f = *obj->Properties().at(c.FieldIndex).Field;
    if (emptied(obj, c.FieldIndex)) {
        return QVariant();
    }
    if (c.EnumText) {
        return f.EnumName();
    }
    return role == Qt::EditRole ? uObjListModelEdit(f) : uObjListModelDisplay(f);
}

QVariant TObjLstModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole) {
            return m_columns.at(section).Caption;
        }
        if (role == Qt::UserRole) {
            return m_columns.at(section).Name;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TObjLstModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= m_columns.size()) {
        return Qt::NoItemFlags;
    }
    const TObjLstColumn &c = m_columns.at(index.column());
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (c.FieldIndex >= 0 && !c.EnumText && !c.Calculated) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool TObjLstModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_source->MirrorCount() ||
        index.column() >= m_columns.size() || m_source->MirrorOrigem() == TOrigemOperacao::Lista) {
        return false;
    }
    const TObjLstColumn &c = m_columns.at(index.column());
    if (c.FieldIndex < 0 || c.EnumText || c.Calculated) {
        return false;
    }
    TDto *obj = m_source->MirrorAt(index.row());
    TBaseField *f = obj->Properties().at(c.FieldIndex).Field;
    try {
        const QVariant v = uObjListModelToSQL(*f, value);
        if (!v.isValid()) {
            return true;
        }
        // Only a value that differs from the cell's is applied.
        std::unique_ptr<TBaseField> probe = f->Clone();
        probe->SetValueBySQL(v);
        const bool wasEmptied = emptied(obj, c.FieldIndex);
        if (!wasEmptied && probe->GetValueToSQL() == f->GetValueToSQL()) {
            return true;
        }
        f->SetValueBySQL(v);
        m_emptied.remove(qMakePair(rowNumberOf(obj), c.FieldIndex));
        // A value typed into the grid on a recorded object is a change like one set in code: the
        // object must become Update, or its next Post would skip it and the edit would be lost.
        if (obj->State() == TState::Ready) {
            obj->ChangeState();
        }
    } catch (const Exception &) {
        return false;
    }
    runCalcFields(index.row());
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), int(m_columns.size()) - 1));
    return true;
}

bool TObjLstModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row > m_source->MirrorCount() ||
        m_source->MirrorOrigem() == TOrigemOperacao::Lista) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<TDto> obj;
        try {
            obj = m_prototype->Create();
        } catch (...) {
            // Cancelled silently: the list stays as it was.
            return i > 0;
        }
        beginInsertRows(QModelIndex(), row + i, row + i);
        m_source->MirrorTake(row + i, std::move(obj));
        endInsertRows();
        runCalcFields(row + i);
    }
    return true;
}

bool TObjLstModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row + count > m_source->MirrorCount() ||
        m_source->MirrorOrigem() == TOrigemOperacao::Lista) {
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        m_source->MirrorRemoveAt(row);
    }
    endRemoveRows();
    return true;
}
