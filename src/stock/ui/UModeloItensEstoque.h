// The grid model of the stock windows' in-memory item lists (transfer, adjustment, loss): a thin
// adapter over the window's own list, one column per caption with the getter of its value.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class TModeloItensEstoque : public QAbstractTableModel
{
public:
    struct TColuna
    {
        QString Titulo;
        std::function<QVariant(int linha)> Valor;
        Qt::Alignment Alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    };

    TModeloItensEstoque(std::function<int()> contar, QList<TColuna> colunas, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_contar(std::move(contar)), m_colunas(std::move(colunas))
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_contar(); }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_colunas.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.column() >= m_colunas.size()) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            return m_colunas.at(index.column()).Valor(index.row());
        }
        if (role == Qt::TextAlignmentRole) {
            return int(m_colunas.at(index.column()).Alinhamento);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_colunas.size()) {
            return m_colunas.at(section).Titulo;
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The list changed under the model.
    void Recarregar()
    {
        beginResetModel();
        endResetModel();
    }

private:
    std::function<int()> m_contar;
    QList<TColuna> m_colunas;
};
