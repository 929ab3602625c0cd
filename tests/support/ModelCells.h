#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>

// What a grid shows: the display texts of a model's rows, row by row.
inline QList<QStringList> ModelCells(const QAbstractItemModel &model)
{
    QList<QStringList> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}
