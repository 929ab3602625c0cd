#pragma once

#include <QString>
#include <QStringList>

// Splits an SQL script into its statements: at each ";" outside quotes, brackets and "--" comments.
// Comments are dropped; empty statements are skipped.
namespace SqlScript {
QStringList statements(const QString &script);
}
