#pragma once

#include "core/common/AppContext.h"

#include <QString>

// The supplier details file "VRD-Reseller.txt" in the program folder: nineteen CR LF lines, each tag line
// followed by its value, then two lines of four blanks and a note. The setup wizard writes it whole; start-up
// reads it. This is the one home of its format.
namespace SupplierFile {

inline const QString FileName = QStringLiteral("VRD-Reseller.txt");

// The file's text for these details. A value that the reader would not give back whole (a comma in it,
// leading blanks, a leading double quote) is written in double quotes, its own double quotes as single
// quotes.
QString format(const SupplierDetails &details);

// The details in a file's text: the 2nd, 4th, ... 16th item, an item ending at a comma or a line end.
// A comma inside a value therefore shifts every later value by one item; missing items stay empty.
SupplierDetails parse(const QString &text);

// The first item of a text by the same rule; the web update's version file is read this way.
QString firstItem(const QString &text);

// Reads the file; a missing or unreadable file gives empty details.
SupplierDetails read(const QString &path);

// Replaces the file with these details (written beside it, then renamed over it).
bool write(const QString &path, const SupplierDetails &details);

} // namespace SupplierFile
