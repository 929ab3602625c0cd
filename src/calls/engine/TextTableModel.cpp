/*
 * A flat, read-only table model whose row count comes from the stored rows and whose column count
 * comes from the captions. Subclasses change rows only through appendRow or setRows, which wrap
 * each change in Qt's insert or reset notifications so attached views stay in step.
 */
#include "calls/engine/TextTableModel.h"

TextTableModel::TextTableModel(QStringList captions, QObject *parent)
    : QAbstractTableModel(parent), m_captions(std::move(captions))
{
}

int TextTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a child level, and a flat table has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant TextTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // A row with fewer cells than captions shows empty text in the missing columns. For example, a
    // two-cell row in a three-column table leaves its third column blank.
    return m_rows.at(index.row()).value(index.column());
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_captions.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_captions.at(section);
}

void TextTableModel::appendRow(const QStringList &cells)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(cells);
    endInsertRows();
}

void TextTableModel::setRows(QList<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}
