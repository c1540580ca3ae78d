// Owning lists of objects: the list in which data objects travel between table access,
// business objects and screens. A list of data objects can mirror itself into a table model
// for grids; the mirror follows the list in both directions. A list of a plain class is a
// plain owning list (no mirror, no Find, Locate or Sort).
#pragma once

#include "core/Exception.h"
#include "core/uDTO.h"
#include "core/uObjListModel.h"

#include <QFlags>
#include <QItemSelectionModel>
#include <QList>
#include <QLocale>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

enum class TOrdem : quint8 { Crescente = 0, Decrecente = 1 };

enum class TLocateOption : quint8 { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// The search direction of the collection operations the list refuses.
enum class TDirection : quint8 { FromBeginning = 0, FromEnd = 1 };

// An index outside the list.
class EListError : public Exception
{
public:
    using Exception::Exception;
};

namespace ObjLst {

[[noreturn]] void RaiseIndexError(qsizetype aIndex);
[[noreturn]] void RaiseUnavailable();
[[noreturn]] void RaiseInaccessible();
// A field's value and a searched value as comparable texts (Brazilian display forms).
QString ValueText(const QVariant &aValue);
// Orders two fields of the same type by their values (numbers as numbers, dates by date, texts
// by character code): negative, zero or positive.
int CompareFields(const TBaseField &aLeft, const TBaseField &aRight);
// The property of aDto whose field has aField's column name; empty when there is none.
QString PropertyNameOf(const TDto &aDto, const TBaseField &aField);

} // namespace ObjLst

template <class T> class TObjLst : private TObjLstMirrorSource
{
    static constexpr bool IsDto = std::is_base_of_v<TDto, T>;

public:
    // A list without mirror; AOwnsObjects decides whether leaving the list destroys an object.
    explicit TObjLst(bool AOwnsObjects = true) : m_ownsObjects(AOwnsObjects) {}
    // With CreateDataSet the list builds its grid mirror (lists of data objects only).
    explicit TObjLst(bool CreateDataSet, bool AOwnsObjects) : m_ownsObjects(AOwnsObjects)
    {
        if constexpr (IsDto) {
            if (CreateDataSet) {
                m_fdm =
                    std::make_unique<TObjLstModel>(std::make_unique<T>(), TObjLstModel::ClassNameOf(typeid(T).name()),
                                                   static_cast<TObjLstMirrorSource *>(this));
            }
        }
    }
    ~TObjLst()
    {
        // The mirror is emptied first, so that no view asks for an object being destroyed.
        if (m_fdm) {
            m_fdm->BeginReset();
        }
        const QList<T *> items = std::exchange(m_items, {});
        if (m_fdm) {
            m_fdm->EndReset();
        }
        for (T *obj : items) {
            release(obj);
        }
        m_fdm.reset();
    }
    TObjLst(const TObjLst &) = delete;
    TObjLst &operator=(const TObjLst &) = delete;

    bool OwnsObjects() const { return m_ownsObjects; }
    qsizetype Count() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    T *Items(qsizetype aIndex) const
    {
        checkIndex(aIndex, m_items.size());
        return m_items.at(aIndex);
    }
    T *operator[](qsizetype aIndex) const { return Items(aIndex); }
    qsizetype IndexOf(const T *aValue) const { return m_items.indexOf(const_cast<T *>(aValue)); }
    bool Contains(const T *aValue) const { return IndexOf(aValue) >= 0; }
    typename QList<T *>::const_iterator begin() const { return m_items.cbegin(); }
    typename QList<T *>::const_iterator end() const { return m_items.cend(); }

    // The first object; none when the list is empty.
    T *First() const { return m_items.isEmpty() ? nullptr : m_items.first(); }
    T *Last() const { return m_items.isEmpty() ? nullptr : m_items.last(); }

    // The mirror and its data source; null for a list built without one.
    TObjLstModel *FDMenTable() const { return m_fdm.get(); }
    QItemSelectionModel *DataSource() const { return m_fdm ? m_fdm->DataSource() : nullptr; }
    // The object found by the last Locate.
    T *Registro() const { return m_registro; }
    TOrigemOperacao OrigemOperacao() const { return m_origem; }
    // The last row number handed out.
    qint64 RegId() const { return m_regId; }

    qsizetype Add(T *Value)
    {
        const qsizetype i = m_items.size();
        insertMirrored(i, Value);
        return i;
    }

    // Takes Value in at position Index; its row stands at the same position in the mirror.
    void Insert(qsizetype Index, T *Value)
    {
        checkIndex(Index, m_items.size() + 1);
        insertMirrored(Index, Value);
    }

    void AddRange(const QList<T *> &Values)
    {
        for (T *v : Values) {
            Add(v);
        }
    }

    // The objects stand at Index in the order given.
    void InsertRange(qsizetype Index, const QList<T *> &Values)
    {
        checkIndex(Index, m_items.size() + 1);
        for (qsizetype i = Values.size() - 1; i >= 0; --i) {
            Insert(Index, Values.at(i));
        }
    }

    void Delete(qsizetype Index)
    {
        checkIndex(Index, m_items.size());
        T *obj = takeAt(Index);
        release(obj);
    }

    qsizetype Remove(T *Value)
    {
        const qsizetype i = IndexOf(Value);
        if (i < 0) {
            ObjLst::RaiseIndexError(i);
        }
        Delete(i);
        return i;
    }

    // Takes the object out of the list alive, detached from the mirror; none when it is not in the list.
    T *Extract(T *Value)
    {
        const qsizetype i = IndexOf(Value);
        if (i < 0) {
            return nullptr;
        }
        T *obj = takeAt(i);
        detach(obj);
        return obj;
    }

    void Clear()
    {
        OrigemGuard guard(this);
        if (m_fdm) {
            m_fdm->BeginReset();
        }
        const QList<T *> items = m_items;
        m_items.clear();
        m_registro = nullptr;
        for (T *obj : items) {
            release(obj);
        }
        if (m_fdm) {
            m_fdm->EndReset();
        }
    }

    // The first object whose property of that name (letter case ignored) holds value.
    T *Find(const QString &PropertyName, const QVariant &value) const requires IsDto
    {
        const QString key = ObjLst::ValueText(value);
        for (T *obj : m_items) {
            const TBaseField *f = obj->PropertyByName(PropertyName);
            if (f != nullptr && ObjLst::ValueText(f->GetValue()) == key) {
                return obj;
            }
        }
        return nullptr;
    }

    T *Find(const TBaseField &campo, const QVariant &value) const requires IsDto
    {
        if (m_items.isEmpty()) {
            return nullptr;
        }
        const QString name = ObjLst::PropertyNameOf(*m_items.first(), campo);
        return name.isEmpty() ? nullptr : Find(name, value);
    }

    bool Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options = {}) requires IsDto
    {
        const QLocale locale;
        QString key = ObjLst::ValueText(KeyValues);
        if (Options.testFlag(TLocateOption::CaseInsensitive)) {
            key = locale.toUpper(key);
        }
        m_registro = nullptr;
        for (T *obj : m_items) {
            const TBaseField *f = obj->PropertyByName(KeyFields);
            if (f == nullptr) {
                continue;
            }
            QString text = ObjLst::ValueText(f->GetValue());
            if (Options.testFlag(TLocateOption::CaseInsensitive)) {
                text = locale.toUpper(text);
            }
            if (Options.testFlag(TLocateOption::PartialKey) ? text.contains(key) : text == key) {
                m_registro = obj;
                return true;
            }
        }
        return false;
    }

    // The object at the mirror's current record; none without rows or without mirror.
    T *GetObject() const
    {
        if (!m_fdm) {
            return nullptr;
        }
        const qsizetype row = m_fdm->CurrentRow();
        if (row < 0) {
            return nullptr;
        }
        return Items(row);
    }

    // Orders the list (and its mirror, whose rows follow their objects) by the values of a
    // property; equal values keep their order.
    void Sort(const QString &aPropertyName, TOrdem aOrdem = TOrdem::Crescente) requires IsDto
    {
        if (m_items.isEmpty()) {
            return;
        }
        const int sign = aOrdem == TOrdem::Decrecente ? -1 : 1;
        if (m_fdm) {
            m_fdm->BeginReorder();
        }
        std::stable_sort(m_items.begin(), m_items.end(), [&](const T *a, const T *b) {
            const TBaseField *fa = a->PropertyByName(aPropertyName);
            const TBaseField *fb = b->PropertyByName(aPropertyName);
            if (fa == nullptr || fb == nullptr) {
                return false;
            }
            return sign * ObjLst::CompareFields(*fa, *fb) < 0;
        });
        if (m_fdm) {
            m_fdm->EndReorder();
        }
    }

    void Sort(const TBaseField &aField, TOrdem aOrdem = TOrdem::Crescente) requires IsDto
    {
        if (m_items.isEmpty()) {
            return;
        }
        const QString name = ObjLst::PropertyNameOf(*m_items.first(), aField);
        if (!name.isEmpty()) {
            Sort(name, aOrdem);
        }
    }

    // The collection forms of the library's list, refused.
    [[noreturn]] T *ExtractItem(T *, TDirection) { ObjLst::RaiseUnavailable(); }
    [[noreturn]] qsizetype RemoveItem(T *, TDirection) { ObjLst::RaiseUnavailable(); }
    [[noreturn]] void DeleteRange(qsizetype, qsizetype) { ObjLst::RaiseUnavailable(); }
    [[noreturn]] void InsertRange(qsizetype, const TObjLst<T> &) { ObjLst::RaiseUnavailable(); }
    [[noreturn]] void AddRange(const TObjLst<T> &) { ObjLst::RaiseInaccessible(); }

private:
    struct OrigemGuard
    {
        explicit OrigemGuard(TObjLst *aList) : list(aList), previous(aList->m_origem)
        {
            list->m_origem = TOrigemOperacao::Lista;
        }
        ~OrigemGuard() { list->m_origem = previous; }
        TObjLst *list;
        TOrigemOperacao previous;
    };

    static void checkIndex(qsizetype aIndex, qsizetype aLimit)
    {
        if (aIndex < 0 || aIndex >= aLimit) {
            ObjLst::RaiseIndexError(aIndex);
        }
    }

    // Gives every field of the object the next row number and the list's change handler.
    void attach(T *aObj)
    {
        if constexpr (IsDto) {
            const qint64 regId = ++m_regId;
            for (const TDtoProperty &p : aObj->Properties()) {
                p.Field->SetRegId(regId);
                if (!p.Field->FieldName().isEmpty()) {
                    p.Field->SetOnUpdateDataSetField(
                        [this](qint64 aRegId, const QString &aFieldName, const QVariant &aValue, const QString &) {
                            fieldChanged(aRegId, aFieldName, aValue);
                        });
                }
            }
        }
    }

    // An object leaving the list alive never calls into it again.
    void detach(T *aObj)
    {
        if constexpr (IsDto) {
            if (m_fdm) {
                for (const TDtoProperty &p : aObj->Properties()) {
                    p.Field->SetOnUpdateDataSetField(nullptr);
                }
            }
        }
    }

    void release(T *aObj)
    {
        if (m_ownsObjects) {
            delete aObj;
        } else {
            detach(aObj);
        }
    }

    void insertMirrored(qsizetype aIndex, T *aValue)
    {
        if (!m_fdm) {
            m_items.insert(aIndex, aValue);
            return;
        }
        OrigemGuard guard(this);
        m_fdm->BeginInsert(aIndex, aIndex);
        m_items.insert(aIndex, aValue);
        attach(aValue);
        m_fdm->EndInsert(aIndex, aIndex);
    }

    T *takeAt(qsizetype aIndex)
    {
        T *obj = m_items.at(aIndex);
        if (m_registro == obj) {
            m_registro = nullptr;
        }
        if (!m_fdm) {
            m_items.removeAt(aIndex);
            return obj;
        }
        OrigemGuard guard(this);
        m_fdm->BeginRemove(aIndex, aIndex);
        m_items.removeAt(aIndex);
        m_fdm->EndRemove();
        return obj;
    }

    qsizetype rowOf(qint64 aRegId) const
    {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const auto &props = static_cast<const TDto *>(m_items.at(i))->Properties();
            if (!props.isEmpty() && props.first().Field->RegId() == aRegId) {
                return i;
            }
        }
        return -1;
    }

    void fieldChanged(qint64 aRegId, const QString &aFieldName, const QVariant &aValue)
    {
        if (!m_fdm) {
            return;
        }
        OrigemGuard guard(this);
        m_fdm->FieldChanged(rowOf(aRegId), aFieldName, !aValue.isValid());
    }

    // The mirror's side.
    qsizetype MirrorCount() const override { return m_items.size(); }
    TDto *MirrorAt(qsizetype aIndex) const override
    {
        if constexpr (IsDto) {
            return m_items.at(aIndex);
        } else {
            return nullptr;
        }
    }
    void MirrorTake(qsizetype aIndex, std::unique_ptr<TDto> aObj) override
    {
        if constexpr (IsDto) {
            T *obj = dynamic_cast<T *>(aObj.get());
            if (obj == nullptr) {
                return;
            }
            aObj.release();
            m_items.insert(aIndex, obj);
            attach(obj);
        }
    }
    void MirrorRemoveAt(qsizetype aIndex) override
    {
        T *obj = m_items.takeAt(aIndex);
        if (m_registro == obj) {
            m_registro = nullptr;
        }
        release(obj);
    }
    TOrigemOperacao MirrorOrigem() const override { return m_origem; }

    QList<T *> m_items;
    bool m_ownsObjects;
    qint64 m_regId = 0;
    std::unique_ptr<TObjLstModel> m_fdm;
    TOrigemOperacao m_origem = TOrigemOperacao::Sem;
    T *m_registro = nullptr;
};
