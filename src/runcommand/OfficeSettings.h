#pragma once

#include "runcommand/SimulatedOffice.h"

#include <QString>

// Seeds a program folder and the running user's stores so that the program starts as a configured
// installation of the simulated office: not a first run, logged in at start, the PBX's id already known,
// the POS and DTMF options on, the ring extensions, DTMF menu and announcement steps set.
namespace OfficeSettings {

// Writes the settings database of `programFolder`, the per-user settings and the application key; an
// empty result on success, else what failed.
QString write(const QString &programFolder, const SimulatedOffice &office);

} // namespace OfficeSettings
