#pragma once

class EditableTableModel;

namespace LineDeletion {

// Asks, deletes the grid's row by its key and logs "Area Deleted :<id>"; the grid reads its table
// again. Nothing when the row does not exist or the user says No; the log line only when the row went.
// The grid may go away while the question is up: the answered deletion still happens.
bool DeleteLine(EditableTableModel &grid, int row);

} // namespace LineDeletion
