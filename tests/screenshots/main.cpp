// Renders each tab of the main window (and the transfer window) to PNG files, for a look at the layout:
//     scripts/screenshots [folder]
#include "platform/callcontrol/CallControlFactory.h"
#include "gui/main/CallControlForm.h"
#include "calls/engine/CallHandling.h"
#include "support/FakeCallControl.h"
#include "gui/main/MainTab.h"
#include "gui/main/SetupTab.h"
#include "support/TempSettingsDatabase.h"
#include "gui/main/TransferForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextStream>

namespace {

// A few rows, options and waves, so the pages show what a user would see.
void fillSampleValues(CallControlForm &form)
{
    // Rows 0 to 2 get extensions 21, 22 and 23, addresses ending .10 to .12, and port 4001 each.
    for (int row : {0, 1, 2}) {
        form.mainTab->Ext[row]->setChecked(true);
        form.mainTab->Text1[row]->setText(QString::number(21 + row));
        form.mainTab->extip[row]->setText(QStringLiteral("192.0.2.%1").arg(10 + row));
        form.mainTab->ExtPort[row]->setText(QStringLiteral("4001"));
    }
    form.setupTab->chkOptions[0]->setChecked(true);
    form.setupTab->chkOptions[1]->setChecked(true);
    // The wave names are added to the form's engine, so the pages listing waves have entries.
    for (const char *name : {"greeting.wav", "holdmusic.wav", "outofoffice.wav"})
        form.handling().engine().waves().AddWave(QLatin1String(name));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The folder comes from the first argument, or else is "screenshots" under the working
    // directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QTextStream err(stderr);
    if (!QDir().mkpath(folder)) {
        err << "cannot make " << folder << "\n";
        return 1;
    }
    TempSettingsDatabase database;
    // An invalid temporary settings database ends the run with its error text.
    if (!database.isValid()) {
        err << database.errorString() << "\n";
        return 1;
    }
    // From here on the factory makes a FakeCallControl, so the form never reaches a PBX.
    CallControlFactory::setMaker([] { return std::make_unique<FakeCallControl>(); });

    CallControlForm form;
    // The form lives on the stack, so closing it must not delete it.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    fillSampleValues(form);
    form.resize(1180, 720);
    form.show();
    for (int tab = 0; tab < form.TabMenu->count(); ++tab) {
        // Each tab is made available before it is selected, so every tab can be shown.
        form.setTabAvailable(tab, true);
        form.TabMenu->setCurrentIndex(tab);
        // Lets the newly selected tab lay out and paint before grab().
        QApplication::processEvents();
        const QString caption = form.TabMenu->tabText(tab).remove(QLatin1Char(' '));
        // For example, tab 3 captioned "Setup Tab" becomes folder/tab-03-SetupTab.png: spaces are
        // removed and the index is padded to two digits.
        const QString file = QStringLiteral("%1/tab-%2-%3.png").arg(folder).arg(tab, 2, 10, QLatin1Char('0')).arg(caption);
        if (!form.grab().save(file)) {
            err << "cannot write " << file << "\n";
            return 1;
        }
    }
    // The transfer window is sized to its contents, then grabbed on its own.
    form.transferForm->adjustSize();
    form.transferForm->grab().save(folder + QStringLiteral("/TransferForm.png"));
    return 0;
}
