/*
 * Opens every window of the program offscreen at its opening size, including each tab or page of
 * the tabbed ones. A row fails if any visible control lies outside its parent, is smaller than its
 * minimum size or minimum size hint, or is a grid whose shown columns run past its viewport. Each
 * row opens one window through open(), which hands it to m_window. init builds a temporary
 * settings database with one audio file and one play group, so the list-driven windows have
 * content. cleanup deletes the window and flushes deferred deletions before the database goes.
 */
#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "gui/common/FrmLoading.h"
#include "gui/common/FrmSplash.h"
#include "gui/common/FrmWait.h"
#include "gui/common/FrmWait5.h"
#include "gui/common/QtWindowHooks.h"
#include "gui/common/frmAbout.h"
#include "gui/config/FrmAddAudio.h"
#include "gui/config/FrmAddAudioGroup.h"
#include "gui/config/FrmAddDTMF.h"
#include "gui/main/CallControlForm.h"
#include "gui/main/TransferForm.h"
#include "gui/tools/FrmWebUpdate.h"
#include "gui/tools/FrmWizard.h"
#include "gui/tools/frmDBMaint.h"
#include "gui/tools/frmemail.h"
#include "gui/tools/frmsearch.h"
#include "platform/callcontrol/CallControlFactory.h"
#include "support/FakeCallControl.h"
#include "support/RecordingLauncher.h"
#include "support/TempSettingsDatabase.h"
#include "tools/maintenance/basDBCompact.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

QString describe(const QWidget *widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
}

// What a widget needs at least in one direction: its minimum size where one is set, otherwise its minimum
// size hint, nothing where its policy ignores the hints (as the layouts place it).
int needed(int minimum, int hint, QSizePolicy::Policy policy)
{
    // An explicit minimum wins; otherwise the hint counts unless the policy is Ignored. For
    // example, minimum 0, hint 80 and Preferred give 80, and a negative hint gives 0.
    if (minimum > 0)
        return minimum;
    return policy == QSizePolicy::Ignored ? 0 : qMax(hint, 0);
}

QSize least(const QWidget *widget)
{
    const QSize hint = widget->minimumSizeHint();
    const QSizePolicy policy = widget->sizePolicy();
    return {needed(widget->minimumWidth(), hint.width(), policy.horizontalPolicy()),
            needed(widget->minimumHeight(), hint.height(), policy.verticalPolicy())};
}

// A grid's columns are of use only when they show: each one whole but the last, which fills the rest.
QStringList hiddenColumns(const QAbstractItemView *view)
{
    const auto *table = qobject_cast<const QTableView *>(view);
    const auto *tree = qobject_cast<const QTreeView *>(view);
    // Only tables and trees have the horizontal header this check reads, so other views pass.
    const QHeaderView *header = table ? table->horizontalHeader() : tree ? tree->header() : nullptr;
    if (!header)
        return {};
    QList<int> shown; // logical columns, left to right
    // Walking visual positions keeps the list in screen order even if sections were moved.
    for (int visual = 0; visual < header->count(); ++visual) {
        if (const int logical = header->logicalIndex(visual); !header->isSectionHidden(logical))
            shown << logical;
    }
    QStringList faults;
    const int room = view->viewport()->width();
    for (const int column : shown) {
        const int left = header->sectionPosition(column);
        // The last shown column only needs its first pixel inside. With left 290, width 100 and a
        // viewport of 300, right is 291, so there is no fault.
        const int right = column == shown.constLast() ? left + 1 : left + header->sectionSize(column);
        // The message still reports the column's full extent.
        if (right > room)
            faults << QStringLiteral("%1 column %2 at %3..%4 beyond %5")
                          .arg(describe(view))
                          .arg(column)
                          .arg(left)
                          .arg(left + header->sectionSize(column))
                          .arg(room);
    }
    return faults;
}

// The inner parts of Qt's own controls (a combo box's text box, a grid's headers, scroll bars and cell
// editors) are placed by their control, not by the window's layouts.
bool isInnerPart(const QWidget *child)
{
    // A scroll area's own widgets sit in its viewport, so the grandparent is checked too, which
    // also catches cell editors.
    const QWidget *parent = child->parentWidget();
    return qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent)
           || qobject_cast<const QAbstractScrollArea *>(parent)
           || qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
}

// Every control that shows in `window`: inside its parent, not squeezed below what it needs.
QStringList clippedControls(const QWidget *window)
{
    QStringList faults;
    for (const QWidget *child : window->findChildren<QWidget *>()) {
        // Separate windows, hidden controls and inner parts are skipped, so only what the window's
        // layouts place is measured.
        if (child->isWindow() || !child->isVisibleTo(window) || isInnerPart(child))
            continue;
        const QWidget *parent = child->parentWidget();
        // Geometry is in parent coordinates, so it must lie within the parent's own rect.
        if (!parent->rect().contains(child->geometry()))
            faults << QStringLiteral("%1 at %2,%3 %4x%5 outside %6 %7x%8")
                          .arg(describe(child))
                          .arg(child->x())
                          .arg(child->y())
                          .arg(child->width())
                          .arg(child->height())
                          .arg(describe(parent))
                          .arg(parent->width())
                          .arg(parent->height());
        const QSize needed = least(child);
        if (child->width() < needed.width() || child->height() < needed.height())
            faults << QStringLiteral("%1 %2x%3 below %4x%5")
                          .arg(describe(child))
                          .arg(child->width())
                          .arg(child->height())
                          .arg(needed.width())
                          .arg(needed.height());
        // Item views also get the column check.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(child))
            faults << hiddenColumns(view);
    }
    return faults;
}

} // namespace

// Every window at the size it opens with, offscreen, each page of the tabbed ones: what it holds shows
// whole.
class WindowLayoutsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    // The database maintenance window takes this compaction object by reference, so it must
    // outlive that window.
    std::unique_ptr<basDBCompact> m_compaction;
    std::unique_ptr<QWidget> m_window; // the window that owns the one shown

    template <typename Window>
    Window *own(std::unique_ptr<Window> window)
    {
        Window *shown = window.get();
        // Clearing delete-on-close keeps the unique_ptr as the window's only deleter, so the
        // window is never deleted behind its back.
        shown->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window = std::move(window);
        return shown;
    }

    // Opens the window as the program does and returns the one that shows, at page `page`.
    QWidget *open(const QString &name, int page)
    {
        if (name == "main window") {
            auto *form = own(std::make_unique<CallControlForm>());
            form->show();
            // Each row picks one tab, so that tab is made available before it is selected.
            form->setTabAvailable(page, true);
            form->TabMenu->setCurrentIndex(page);
            return form;
        }
        if (name == "transfer window") {
            // The transfer window belongs to the main form, so m_window holds the form while only
            // the transfer window is shown.
            QWidget *transfer = own(std::make_unique<CallControlForm>())->transferForm;
            transfer->show();
            return transfer;
        }
        if (name == "setup wizard") {
            auto *wizard = own(std::make_unique<FrmWizard>([] {}));
            wizard->show();
            wizard->SSTab1->setCurrentIndex(page);
            return wizard;
        }
        if (name == "play groups") {
            auto *groups = own(std::make_unique<FrmAddAudioGroup>());
            groups->show();
            groups->ListGroup->setCurrentRow(0); // the grid shows once a group is chosen
            return groups;
        }
        if (name == "support mail") {
            auto *mail = own(std::make_unique<frmemail>());
            mail->show();
            // Page 1 stands for the row with Login ticked.
            mail->ckLogin->setChecked(page == 1);
            return mail;
        }
        QWidget *window = nullptr;
        if (name == "play files")
            window = own(std::make_unique<FrmAddAudio>());
        else if (name == "DTMF entry")
            window = own(std::make_unique<FrmAddDTMF>());
        else if (name == "web update")
            window = own(std::make_unique<FrmWebUpdate>([] {}, [] {}));
        else if (name == "database maintenance")
            window = own(std::make_unique<frmDBMaint>(*m_compaction));
        else if (name == "search")
            window = own(std::make_unique<frmsearch>(m_database->folder.path()));
        else if (name == "about")
            window = own(std::make_unique<frmAbout>("7.1.4", "00A1B2C3D4E5"));
        else if (name == "loading")
            window = own(std::unique_ptr<FrmLoading>(FrmLoading::instance()));
        else if (name == "splash")
            window = own(std::make_unique<FrmSplash>());
        else if (name == "wait")
            window = own(std::make_unique<FrmWait>());
        else if (name == "wait 5")
            window = own(std::make_unique<FrmWait5>());
        window->show();
        return window;
    }

private slots:
    void initTestCase()
    {
        WindowHooks::install(std::make_shared<QtWindowHooks>());
        // An hour's delay keeps the wait window from closing itself while it is being measured.
        FrmWait::setSelfCloseDelay(1h);
        // Windows that make a call control get the fake one, and cleanupTestCase clears the maker
        // again.
        CallControlFactory::setMaker([] { return std::make_unique<FakeCallControl>(); });
    }

    void cleanupTestCase() { CallControlFactory::setMaker({}); }

    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        AppContext::instance().setLauncher(std::make_shared<RecordingLauncher>());
        m_compaction = std::make_unique<basDBCompact>();
        // One audio file and one group that uses it give the play windows rows to show.
        CommonDB::RunSql(QStringLiteral("insert into [WavDirectory] ([FileName]) values ('greeting.wav');"));
        CommonDB::RunSql(
            QStringLiteral("insert into [WavGroup] ([Name], [WavFileID], [Order]) values ('Lobby', 1, 1);"));
    }

    void cleanup()
    {
        m_window.reset();
        // Deferred deletions are flushed while the database still exists, before it is dropped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_compaction.reset();
        m_database.reset();
    }

    void everyControlShowsWholeAtTheOpeningSize_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("page");
        // There is one row per main window tab and per wizard page, while the other windows open
        // at page 0.
        for (int tab = 0; tab < CallControlForm::TabCount; ++tab)
            QTest::addRow("main window tab %d", tab) << "main window" << tab;
        for (int page = SetupWizard::WelcomePage; page <= SetupWizard::FinishPage; ++page)
            QTest::addRow("setup wizard page %d", page) << "setup wizard" << page;
        QTest::newRow("support mail") << "support mail" << 0;
        QTest::newRow("support mail, Login ticked") << "support mail" << 1;
        for (const char *window : {"transfer window", "play groups", "play files", "DTMF entry", "web update",
                                   "database maintenance", "search", "about", "loading", "splash", "wait", "wait 5"})
            QTest::newRow(window) << window << 0;
    }

    void everyControlShowsWholeAtTheOpeningSize()
    {
        QFETCH(QString, window);
        QFETCH(int, page);
        QWidget *shown = open(window, page);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // Pending layout work is allowed to settle after exposure, before any sizes are read.
        QCoreApplication::processEvents();
        const QStringList faults = clippedControls(shown);
        // The failure message starts with the window's size, followed by every fault.
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("%1x%2: ").arg(shown->width()).arg(shown->height()) + faults.join("; ")));
    }
};

QTEST_MAIN(WindowLayoutsTest)
#include "tst_windowlayouts.moc"
