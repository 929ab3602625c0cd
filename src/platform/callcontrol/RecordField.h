#pragma once

#include <QString>
#include <variant>

// One field of a record that the PBX delivers: its wire name and where it lives in the record.
template <typename Record>
struct RecordField
{
    const char *name;
    std::variant<QString Record::*, qint16 Record::*, qint32 Record::*, bool Record::*> member;
};
