/*
 * Hands out call-control instances: from the installed maker when one is set, otherwise a
 * networked component given the authorities file.
 */
#include "platform/callcontrol/CallControlFactory.h"

#include "platform/callcontrol/NetworkCallControl.h"

namespace {
// A function-local static, so the maker exists on first use and starts empty.
CallControlFactory::Maker &installedMaker()
{
    static CallControlFactory::Maker maker;
    return maker;
}
} // namespace

std::unique_ptr<CallControl> CallControlFactory::create(const QString &caCertificatesFile)
{
    if (installedMaker())
        return installedMaker()();
    auto component = std::make_unique<NetworkCallControl>();
    component->setCaCertificatesFile(caCertificatesFile);
    return component;
}

void CallControlFactory::setMaker(Maker maker)
{
    installedMaker() = std::move(maker);
}
