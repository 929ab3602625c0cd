#pragma once

#include "platform/callcontrol/CallControl.h"

#include <functional>
#include <memory>

// Makes the component instances: the main window and the setup wizard each own one.
// Tests install a maker of their own so that every instance is a fake.
class CallControlFactory
{
public:
    using Maker = std::function<std::unique_ptr<CallControl>()>;

    // A new instance: the installed maker's, or the networked component, which trusts the authorities in
    // `caCertificatesFile` for secure logins (empty: the system's).
    static std::unique_ptr<CallControl> create(const QString &caCertificatesFile);
    // Installs a maker; an empty one restores the networked component.
    static void setMaker(Maker maker);
};
