#pragma once

#include <QString>

// The class records that make Animo creatable: its class identifier and name under
// SOFTWARE\Classes\CLSID, with the library's path, and the name "Animo3.Animo" pointing at the
// identifier, in the per-machine key store.
namespace AnimoRegistration {

inline constexpr char ClassId[] = "{6A3F2C1E-8B47-4D2A-9E15-3C7B0F4D9A61}";
inline constexpr char ProgId[] = "Animo3.Animo";
inline constexpr char ClassName[] = "Animo";

long registerClass(const QString &libraryPath);
long unregisterClass();

} // namespace AnimoRegistration
