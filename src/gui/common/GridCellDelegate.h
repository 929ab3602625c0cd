#pragma once

#include <QStyledItemDelegate>

// Edits the cells of an EditableTableModel by their kind: a drop-down of the column's choices for lookup
// and pick-list columns (it stores the choice's value), a time box ("HH:mm:ss") for time columns, the
// usual editor for the rest.
class GridCellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};
