/*
 * Presents a TDataSet as a Qt table model, with one row per record and one column per visible
 * field. SetDataSet connects the data set's signals, and reset rebuilds the m_columns list that
 * the column lookups go through by way of FieldAt. Reads fetch values from the data set on demand,
 * while edits in setData move its current record and post the change.
 */
#include "core/UDataSetModel.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"

TDataSetModel::TDataSetModel(TDataSet *dataSet, QObject *parent) : QAbstractTableModel(parent)
{
    SetDataSet(dataSet);
}

void TDataSetModel::SetDataSet(TDataSet *dataSet)
{
    if (m_dataSet) {
        // Drops every connection from the previous data set, the lambda included, so its signals
        // can no longer reset or repaint this model.
        disconnect(m_dataSet, nullptr, this, nullptr);
    }
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &TDataSet::DataReset, this, &TDataSetModel::reset);
        connect(dataSet, &TDataSet::RowUpdated, this, [this](int row) {
            // With no columns the last index would be column -1, so there is no valid range to
            // report.
            if (!m_columns.isEmpty()) {
                emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
            }
        });
        connect(dataSet, &TDataSet::destroyed, this, &TDataSetModel::reset);
    }
    reset();
}

void TDataSetModel::reset()
{
    beginResetModel();
    m_columns.clear();
    if (m_dataSet && m_dataSet->Active()) {
        for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
            TField *f = m_dataSet->Fields(i);
            // Hidden fields shift later columns left: with fields A, B (hidden) and C, column 1 is
            // C. A change to Visible therefore shows only after the next reset.
            if (f->Visible) {
                m_columns << f;
            }
        }
    }
    endResetModel();
}

TField *TDataSetModel::FieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->Active()) {
        return 0;
    }
    return m_dataSet->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    TField *f = FieldAt(index.column());
    // An invalid index has column -1, for which FieldAt returns null, so it ends here too.
    if (!f || !m_dataSet || index.row() >= rowCount()) {
        return QVariant();
    }
    const QVariant v = m_dataSet->RowValue(index.row(), f);
    switch (role) {
    case Qt::DisplayRole:
        return f->DisplayTextOf(v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        switch (f->DataType()) {
        case TDBFieldType::ftInteger:
        case TDBFieldType::ftLargeint:
        case TDBFieldType::ftFloat:
        case TDBFieldType::ftBCD:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        TField *f = FieldAt(section);
        return f ? f->DisplayLabel() : QVariant();
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
        return section + 1;
    }
    return QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    TField *f = FieldAt(index.column());
    // Editing needs both the model-wide Editable switch and a writable field; setData repeats
    // these checks.
    if (Editable && f && !f->readOnly()) {
        fl |= Qt::ItemIsEditable;
    }
    return fl;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TField *f = FieldAt(index.column());
    if (role != Qt::EditRole || !f || !m_dataSet || !Editable || f->readOnly()) {
        return false;
    }
    try {
        // Model rows start at 0 and record numbers at 1, so row 0 selects record 1. This must
        // precede Edit, which acts on the current record.
        m_dataSet->SetRecNo(index.row() + 1);
        m_dataSet->Edit();
        f->SetValue(value);
        m_dataSet->Post();
        return true;
    } catch (const Exception &e) {
        // An Exception from any step above abandons the pending edit before the message is shown,
        // and false reports the rejection.
        m_dataSet->Cancel();
        ShowMessageBox(e.message(), QStringLiteral("Registro"), MsgFlags::Error);
        return false;
    }
}
