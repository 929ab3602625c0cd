#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The per-user settings store: one INI file per application name in the user's config folder,
// with sections and keys as the program names them ("VuvuVuvozozOdiz" / "Wave_list" / "file1").
namespace UserSettings {

inline const QString MainApplication = QStringLiteral("VuvuVuvozozOdiz");

std::unique_ptr<QSettings> open(const QString &application);

// The authority file that secure PBX logins trust ([PBX] CaFile of the main application); empty: the
// system's authorities.
QString pbxAuthorityFile();

} // namespace UserSettings
