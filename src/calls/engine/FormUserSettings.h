#pragma once

#include <QString>
#include <array>

class CallEngine;

// The main window's values that the per-user store keeps between runs: read at load, each with the
// control's current value as its default, and written at unload.
namespace FormUserSettings {

// One test call's boxes (sections "Call1" and "Call2").
struct TestCallFields
{
    QString caller;
    QString callee;
    QString displayName;
    QString playFile;
    QString playCount;
};

struct Values
{
    std::array<TestCallFields, 2> calls;
    QString extension; // extName, the extension of the incoming-call handling
    QString gCount;
};

// Everything but gCount, which the load reads after the ring rows.
Values read(const Values &defaults);
QString readGCount(const QString &defaultValue);

// A master tab box ("tcplog", "tcpstat", "Open_Full") as the whole number stored; text that is no
// number counts as 0.
int readMasterBox(const QString &key, int defaultValue);

// The tray lock's password as stored; "" when none.
QString readLogonPassword();

// The unload's writes, in this order: the test calls, the incoming-call extension, gCount, the wave
// list, the announcement steps, then the caller-id and debug options.
void writeUnload(const Values &values, CallEngine &engine);

} // namespace FormUserSettings
