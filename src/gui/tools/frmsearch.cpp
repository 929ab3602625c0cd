/*
 * Drives a file-search window over a FileSearchWalk, which is a child of the window. The
 * constructor wires the walk's signals to edits of the folder and file lists, stores SearchTarget
 * back uppercased and starts Timer1. When the timer fires once, Timer1_Timer sets the texts,
 * empties the lists and runs the walk, closing the window when run reports true. Stop sets
 * StopRequested on the walk and closes the window, which deletes itself.
 */
#include "gui/tools/frmsearch.h"

#include "core/common/AppContext.h"
#include "core/common/StringTable.h"
#include "tools/search/FileSearchWalk.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
// The search starts this long after construction, so the constructor returns and the window can
// show before the walk begins.
constexpr int StartDelayMs = 500;
}

frmsearch::frmsearch(const QString &rootFolder, QWidget *parent)
    : QWidget(parent, Qt::Window), Timer1(new QTimer(this)), cmdend(new QPushButton(QStringLiteral("Stop"))),
      chkhidelist(new QCheckBox(QStringLiteral("Hide lists when searching"))), SearchFor(new QLabel),
      lstdirs(new QListWidget), lstfiles(new QListWidget), lbltime(new QLabel(QStringLiteral("Time taken: 0 second(s)"))),
      m_walk(new FileSearchWalk(rootFolder, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmsearch"));
    setWindowTitle(QStringLiteral("Find all files demo"));
    const std::pair<QObject *, const char *> names[] = {{Timer1, "Timer1"},         {cmdend, "cmdend"},
                                                        {chkhidelist, "chkhidelist"}, {SearchFor, "SearchFor"},
                                                        {lstdirs, "lstdirs"},       {lstfiles, "lstfiles"},
                                                        {lbltime, "lbltime"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));
    auto *layout = new QGridLayout(this);
    layout->addWidget(SearchFor, 0, 0, 1, 2);
    layout->addWidget(lstdirs, 1, 0);
    layout->addWidget(lstfiles, 1, 1);
    layout->addWidget(lbltime, 2, 0, 1, 2);
    layout->addWidget(chkhidelist, 3, 0);
    layout->addWidget(cmdend, 3, 1, Qt::AlignRight);

    // The folder list mirrors the walk's queue: a folder is inserted at the index given, and the
    // first row is taken out and deleted when the walk removes its first folder.
    connect(m_walk, &FileSearchWalk::folderInserted, lstdirs, [this](int index, const QString &folder) {
        lstdirs->insertItem(index, folder);
    });
    connect(m_walk, &FileSearchWalk::firstFolderRemoved, lstdirs, [this] { delete lstdirs->takeItem(0); });
    // Each file seen also overwrites lbltime, replacing its "Time taken" text with the path.
    connect(m_walk, &FileSearchWalk::fileSeen, lstfiles, [this](const QString &path) {
        lbltime->setText(path);
        lstfiles->addItem(path);
    });
    connect(cmdend, &QPushButton::clicked, this, &frmsearch::cmdend_Click);
    connect(Timer1, &QTimer::timeout, this, &frmsearch::Timer1_Timer);

    AppContext &context = AppContext::instance();
    // The target is stored back uppercased, so the label and later readers of the context see the
    // uppercase form.
    context.SearchTarget = context.SearchTarget.toUpper();
    Timer1->start(StartDelayMs);
}

void frmsearch::Timer1_Timer()
{
    // The timer is stopped at once, so the walk starts only once.
    Timer1->stop();
    setWindowTitle(LoadResString(Res::SearchTitle));
    SearchFor->setText(LoadResString(Res::SearchingFor) + QStringLiteral("  ") + AppContext::instance().SearchTarget);
    cmdend->setText(LoadResString(Res::SearchStop));
    lstfiles->clear();
    lstdirs->clear();
    // The window may be deleted while the walk yields; the walk goes with it and reports so.
    if (m_walk->run())
        close();
}

void frmsearch::cmdend_Click()
{
    // The flag tells the walk running inside Timer1_Timer to stop before the window closes.
    m_walk->StopRequested = true;
    close();
}
