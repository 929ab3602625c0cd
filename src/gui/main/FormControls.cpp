#include "gui/main/FormControls.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QTreeView>
#include <QAbstractButton>

namespace {

constexpr int TwipsPerPixel = 15; // at 96 dots per inch

// A click, a key or a shortcut moved the focus; not a window or box coming up, nor a widget going away.
bool isUsersMove(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

class LostFocusFilter final : public QObject
{
public:
    LostFocusFilter(QWidget *widget, std::function<void()> handler)
        : QObject(widget), m_handler(std::move(handler))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut && !m_running &&
            isUsersMove(static_cast<QFocusEvent *>(event)->reason())) {
            // The handler runs once the focus change is complete: a box it shows runs the event loop, and the
            // window may even be closed meanwhile, which the focus change itself must not see. A call still
            // waiting when the widget goes away goes with it.
            m_running = true;
            QMetaObject::invokeMethod(this, &LostFocusFilter::run, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

    // As if the focus had just left the widget; not while a run is under way.
    void runNow()
    {
        if (m_running)
            return;
        m_running = true;
        run();
    }

private:
    void run()
    {
        const QPointer<LostFocusFilter> alive(this);
        m_handler();
        if (alive)
            m_running = false;
    }

    std::function<void()> m_handler;
    bool m_running = false; // from the focus change until the handler has returned
};

// Runs a handler on one kind of mouse event of a widget: a label's click or double click.
class MouseFilter final : public QObject
{
public:
    MouseFilter(QWidget *widget, QEvent::Type type, std::function<void()> handler)
        : QObject(widget), m_type(type), m_handler(std::move(handler))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_handler();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_handler;
};

class ToggleHandler final : public QObject
{
public:
    ToggleHandler(QAbstractButton *button, std::function<void(bool)> handler)
        : QObject(button), m_button(button), m_handler(std::move(handler))
    {
        // A click is pressed, changes the state and is released, in that order.
        connect(button, &QAbstractButton::pressed, this, [this] { m_pressed = true; });
        connect(button, &QAbstractButton::released, this, [this] { m_pressed = false; });
        connect(button, &QAbstractButton::toggled, this, &ToggleHandler::toggled);
    }

private:
    void toggled(bool checked)
    {
        // Held down, the button is not being clicked yet: a change then comes from code.
        const bool clicking = m_pressed && !m_button->isDown();
        // The handler runs from a copy: the window may be deleted, and this object with it, while it runs.
        const std::function<void(bool)> handler = m_handler;
        if (clicking)
            QMetaObject::invokeMethod(
                this, [handler, checked] { handler(checked); }, Qt::QueuedConnection);
        else
            handler(checked);
    }

    QAbstractButton *m_button; // the parent
    std::function<void(bool)> m_handler;
    bool m_pressed = false; // from the button's press until its release
};

} // namespace

namespace FormControls {

void onClick(QWidget *widget, std::function<void()> handler)
{
    new MouseFilter(widget, QEvent::MouseButtonRelease, std::move(handler));
}

void onDoubleClick(QWidget *widget, std::function<void()> handler)
{
    new MouseFilter(widget, QEvent::MouseButtonDblClick, std::move(handler));
}

void setUpReportView(QTreeView *view, std::initializer_list<int> widthsInTwips)
{
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->header()->setStretchLastSection(false);
    view->header()->setMinimumSectionSize(1);
    int column = 0;
    for (int twips : widthsInTwips)
        view->setColumnWidth(column++, twips / TwipsPerPixel);
}

QBoxLayout *bodyAndButtons(QWidget *dialog, QLayout *body, std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(body);
    layout->addLayout(row);
    return layout;
}

void onToggled(QAbstractButton *button, std::function<void(bool)> handler)
{
    new ToggleHandler(button, std::move(handler));
}

void onLostFocus(QWidget *widget, std::function<void()> handler)
{
    new LostFocusFilter(widget, std::move(handler));
}

void leaveEditedBox(QWidget *window)
{
    auto *box = qobject_cast<QLineEdit *>(window->focusWidget());
    if (!box || !box->isModified())
        return;
    for (QObject *child : box->children()) {
        if (auto *filter = dynamic_cast<LostFocusFilter *>(child)) {
            filter->runNow();
            return;
        }
    }
}

QAction *menuEntry(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

} // namespace FormControls
