#pragma once

#include "support/TempDataSource.h"
#include "support/TempProgramFolder.h"

// The settings database of one test: a program folder with a fresh copy of the shipped database and the
// data source "Control DATA" over it.
class TempSettingsDatabase
{
public:
    bool isValid() const { return folder.isValid() && dataSource.isValid(); }
    QString errorString() const { return folder.isValid() ? dataSource.errorString() : folder.errorString(); }

    TempProgramFolder folder;
    TempDataSource dataSource{folder};
};
