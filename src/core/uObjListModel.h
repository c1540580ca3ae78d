// The grid mirror of an owning list of data objects: a table model whose rows are the list's
// objects, in the list's order, and whose cells read and write the objects' fields. The list
// holds the objects; the model keeps no copy of their values.
#pragma once

#include "core/uCustomField.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>

class QItemSelectionModel;
class TDto;

// Who is writing to the mirror: the list itself (Lista) or nobody (Sem).
enum class TOrigemOperacao : quint8 { Sem = 0, Lista = 1, DataSet = 2 };

// What the mirror needs from its list; the list is a template, the model is not.
class TObjLstMirrorSource
{
public:
    virtual qsizetype MirrorCount() const = 0;
    virtual TDto *MirrorAt(qsizetype aIndex) const = 0;
    // Takes a new object (made from the prototype) into the list at aIndex, with its row
    // number and change handler, without mirroring it again.
    virtual void MirrorTake(qsizetype aIndex, std::unique_ptr<TDto> aObj) = 0;
    // Takes the object at aIndex out of the list, destroying it when the list owns it.
    virtual void MirrorRemoveAt(qsizetype aIndex) = 0;
    virtual TOrigemOperacao MirrorOrigem() const = 0;

protected:
    ~TObjLstMirrorSource() = default;
};

// One column of the mirror. FieldIndex is the field's position in the class's field list,
// -1 for the row-number column.
struct TObjLstColumn
{
    QString Name;
    QString Caption;
    TFieldType Type = TFieldType::Unknown;
    int FieldIndex = -1;
    int Width = 0; // in characters
    bool Visible = true;
    bool Calculated = false; // the field's key kind is Calculated
    bool EnumText = false;   // the "_calc" column holding an enumerator's name
};

class TObjLstModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // aPrototype gives the columns and lives as long as the model, so that the class's
    // calculated-field handler always has its object.
    TObjLstModel(std::unique_ptr<TDto> aPrototype, const QString &aClassName, TObjLstMirrorSource *aSource);
    ~TObjLstModel() override;

    static QString IndexFieldName() { return QStringLiteral("_index"); }
    // A class's name as written in code ("TDiferencaDto"), from its type information.
    static QString ClassNameOf(const char *aTypeName);

    const QList<TObjLstColumn> &Columns() const { return m_columns; }
    // By column name, letter case ignored; -1 when there is none.
    int ColumnIndex(const QString &aName) const;
    // The data source: its current index is the mirror's current record.
    QItemSelectionModel *DataSource() const { return m_dataSource; }
    // The current record's row; the first row when none is current; -1 without rows.
    qsizetype CurrentRow() const;
    // The object whose calculated fields are being computed, for the class's handler.
    TDto *CalcDto() const { return m_calcDto; }

    // Called by the list around its own changes.
    void BeginInsert(qsizetype aFirst, qsizetype aLast);
    void EndInsert(qsizetype aFirst, qsizetype aLast);
    void BeginRemove(qsizetype aFirst, qsizetype aLast);
    void EndRemove();
    void BeginReset();
    void EndReset();
    // Around a reordering: rows (current record and selection included) follow their objects.
    void BeginReorder();
    void EndReorder();
    // A field of the object at aRow changed through code; a null value empties its cell.
    void FieldChanged(qsizetype aRow, const QString &aFieldName, bool aIsNull);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    void buildColumns();
    void runCalcFields(qsizetype aRow);
    bool emptied(const TDto *aDto, int aFieldIndex) const;
    static qint64 rowNumberOf(const TDto *aDto);

    std::unique_ptr<TDto> m_prototype;
    TObjLstMirrorSource *m_source;
    QItemSelectionModel *m_dataSource;
    QList<TObjLstColumn> m_columns;
    // Cells emptied by setting their field null (row number, field index): a null field that
    // entered the list shows its default, one made null afterwards shows nothing.
    QSet<QPair<qint64, int>> m_emptied;
    TDto *m_calcDto = nullptr;
    // Objects under persistent indexes while the list reorders.
    QList<TDto *> m_reorderObjects;
};
