// A grid's view of a dataset: rows are the dataset's buffered rows, columns its visible
// fields, headers their display labels. Editing a cell goes through the dataset's Edit/Post.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class TDataSet;
class TField;

class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDataSetModel(TDataSet *dataSet = nullptr, QObject *parent = nullptr);

    void SetDataSet(TDataSet *dataSet);
    TDataSet *DataSet() const { return m_dataSet; }
    // The field shown in a column (nullptr outside the range).
    TField *FieldAt(int column) const;
    // Cells can be edited only when this is set (grids of lists do not edit).
    bool Editable = false;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void reset();
    QPointer<TDataSet> m_dataSet;
    QList<TField *> m_columns;
};
