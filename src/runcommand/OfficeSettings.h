#pragma once

#include "runcommand/SimulatedOffice.h"

#include <QString>

// Seeds a program folder and the running user's stores for the simulated office: the POS and DTMF options
// on, the ring extensions, DTMF menu and announcement steps set. A configured installation is not a first
// run, logs in at start and knows the PBX's id already. A first run is a fresh installation's: no
// application key, [firstrun] set and no PBX logon details or id, which the setup wizard asks for.
namespace OfficeSettings {

enum class Start { Configured, FirstRun };

// Writes the settings database of `programFolder`, the per-user settings and the application key (for a
// first run, removes it); an empty result on success, else what failed.
QString write(const QString &programFolder, const SimulatedOffice &office, Start start = Start::Configured);

} // namespace OfficeSettings
