#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The per-user settings store: one INI file per application name in the user's config folder,
// with sections and keys as the program names them ("VuvuVuvozozOdiz" / "Wave_list" / "file1").
// The files, and the config folder when the store makes it, are the user's alone. A file there that is a
// link, no regular file, another user's or writable by others is neither read nor written: the store then
// keeps nothing and every value reads as its default.
namespace UserSettings {

inline const QString MainApplication = QStringLiteral("VuvuVuvozozOdiz");
// The tray lock's password lives under an application of its own.
inline const QString LogonPasswordApplication = QStringLiteral("RidaZazedod");
inline const QString LogonPasswordKey = QStringLiteral("options/UsrPassword");

std::unique_ptr<QSettings> open(const QString &application);

// The authority file that secure PBX logins trust ([PBX] CaFile of the main application); empty: the
// system's authorities.
QString pbxAuthorityFile();

// The keys of the wave list and of the announcement steps in the main application's store.
namespace WaveListKeys {
inline const QString Count = QStringLiteral("wave_count/wave_count");
inline const QString Count2 = QStringLiteral("wave_count/wave_count2"); // the count that is read back
inline QString file(int index) { return QStringLiteral("Wave_list/file") + QString::number(index); }
inline QString step(int index) { return QStringLiteral("Wave_list/combo1") + QString::number(index); }
} // namespace WaveListKeys

} // namespace UserSettings
