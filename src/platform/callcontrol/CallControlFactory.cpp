#include "platform/callcontrol/CallControlFactory.h"

#include "platform/callcontrol/NetworkCallControl.h"

#include <QSettings>

namespace {
CallControlFactory::Maker &installedMaker()
{
    static CallControlFactory::Maker maker;
    return maker;
}

// The authority file for secure logins, from the per-user store beside the program's other settings.
QString caFileSetting()
{
    const QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VuvuVuvozozOdiz"));
    return store.value(QStringLiteral("PBX/CaFile")).toString();
}
} // namespace

std::unique_ptr<CallControl> CallControlFactory::create()
{
    if (installedMaker())
        return installedMaker()();
    auto component = std::make_unique<NetworkCallControl>();
    component->setCaCertificatesFile(caFileSetting());
    return component;
}

void CallControlFactory::setMaker(Maker maker)
{
    installedMaker() = std::move(maker);
}
