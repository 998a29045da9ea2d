#pragma once

#include <QAbstractListModel>
#include <QList>

// A list of values, one row each, taken whole: what a row shows is the subclass's data().
template<typename Value>
class ValueListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<Value> &values() const { return m_values; }

    // Takes the values in one step; the same values again change nothing.
    void setValues(const QList<Value> &values)
    {
        if (values == m_values) {
            return;
        }
        beginResetModel();
        m_values = values;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_values.size());
    }

protected:
    // The value a row of this list holds; null for any other index.
    const Value *valueAt(const QModelIndex &index) const
    {
        return checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
            ? &m_values.at(index.row())
            : nullptr;
    }

private:
    QList<Value> m_values;
};
