#pragma once

#include <QString>

// The numbers of the program's message texts, named by what the text says.
namespace Res {
enum StringId : int {
    ButtonOk = 1056,
    ButtonCancel = 1057,
    ProgramFolderForgotten = 1081,
    DsnEntryNotFoundStart = 1084,
    RegistrySoftwareKeyFailure = 1085,
    RegistryCompanyKeyFailure = 1086,
    StartupLogSource = 1087,
    NoLogOperator = 1088,
    RegistryFailure = 1089,
    RegistryKeyCreated = 1090,
    RegistryKeyModified = 1110,
    AboutTitle = 1115,
    AreaDeleted = 1210,
    SearchTitle = 1506,
    SearchingFor = 1507,
    SearchStop = 1508,
    AlreadyRunning = 1591,
    CompactTitle = 1863,
    CompactWorkingOn = 1864,
    DataFileTooNew = 2543,
    DataFileVersion = 2544,
    ProgramExpectsVersion = 2545,
    StartFailure = 2617,
    DatabaseBusy = 2620,
    DsnEntryNotFoundEnd = 2622,
    BestOnNtFamily = 2762,
    UpdateSiteUnreachable = 2767,
    WebUpdateTitle = 2768,
    CurrentVersion = 2769,
    LatestVersionAvailable = 2770,
    ObtainingLatestVersion = 2771,
    InstallLatestUpdate = 2773,
    UpdateExit = 2774,
    UpdateDownloadFailed = 2775,
    UpdateOf = 2776,
    UpdateUnzipFailed = 2777,
};
} // namespace Res

// The program's numbered message texts. An unknown number gives an empty text.
QString LoadResString(int id);
