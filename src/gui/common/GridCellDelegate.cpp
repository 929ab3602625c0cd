/*
 * Picks each cell's editor from the kind the model reports under KindRole, fills it from the
 * cell's edit value and writes it back. Choice columns store a choice's value rather than its
 * caption, time columns store a QTime, and every other kind goes to the standard delegate.
 */
#include "gui/common/GridCellDelegate.h"

#include "calls/engine/EditableTableModel.h"
#include "calls/engine/TimeOfDay.h"

#include <QComboBox>
#include <QTimeEdit>

namespace {
using Kind = EditableTableModel::Kind;

// As many rows as the drop-down shows before it scrolls.
constexpr int DropDownRows = 7;
const QString TimeFormat = QStringLiteral("HH:mm:ss");

Kind kindOf(const QModelIndex &index)
{
    return Kind(index.data(EditableTableModel::KindRole).toInt());
}

bool isChoice(const QModelIndex &index)
{
    // Lookup and pick-list columns are edited the same way here.
    return kindOf(index) == Kind::Lookup || kindOf(index) == Kind::PickList;
}
} // namespace

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    if (isChoice(index)) {
        auto *box = new QComboBox(parent);
        box->setMaxVisibleItems(DropDownRows);
        for (const QVariant &choice : index.data(EditableTableModel::ChoicesRole).toList())
            box->addItem(choice.toList().value(1).toString(), choice.toList().value(0));
        return box;
    }
    if (kindOf(index) == Kind::Time) {
        auto *box = new QTimeEdit(parent);
        box->setDisplayFormat(TimeFormat);
        return box;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor); box && isChoice(index)) {
        // The stored value may come back from the database as text or as a number.
        const QString stored = index.data(Qt::EditRole).toString();
        // Clearing the box first leaves it empty when no choice matches; with duplicate values the
        // last match wins.
        box->setCurrentIndex(-1);
        for (int item = 0; item < box->count(); ++item) {
            // The values are compared as text, so a stored 3 and a stored "3" both select the
            // choice whose value is 3.
            if (box->itemData(item).toString() == stored)
                box->setCurrentIndex(item);
        }
        return;
    }
    if (auto *box = qobject_cast<QTimeEdit *>(editor)) {
        const std::optional<QString> time = TimeOfDay::text(index.data(Qt::EditRole).toString());
        // Text that TimeOfDay cannot read opens the box at 00:00:00.
        box->setTime(time ? QTime::fromString(*time, TimeFormat) : QTime(0, 0));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor); box && isChoice(index)) {
        // With no choice selected, the cell is left unchanged.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData());
        return;
    }
    if (auto *box = qobject_cast<QTimeEdit *>(editor)) {
        // The time is written as a QTime, whatever form the cell held before.
        model->setData(index, box->time());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
