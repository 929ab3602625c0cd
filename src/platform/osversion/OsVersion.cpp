/*
 * Reports a fixed NT-family version, 10.0, on every call.
 */
#include "platform/osversion/OsVersion.h"

OsVersionRecord SystemVersionRecord()
{
    return {10, 0, PlatformNt};
}
