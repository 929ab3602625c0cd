#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QAbstractItemView;
class QAction;
class QMenu;
class QBoxLayout;
class QLayout;
class QPushButton;
class QTreeView;

// Small helpers the main window's pages share.
namespace FormControls {

// A new control with its given name as objectName, so tests and screenshots find it.
template <typename Control, typename... Arguments>
Control *named(const QString &name, Arguments &&...arguments)
{
    auto *control = new Control(std::forward<Arguments>(arguments)...);
    control->setObjectName(name);
    return control;
}

// The name of element `index` of a control array: "Text1_3".
inline QString element(const QString &array, int index)
{
    return array + QLatin1Char('_') + QString::number(index);
}

// Runs `handler` when the widget is clicked, or double-clicked, with the left button (labels that act).
void onClick(QWidget *widget, std::function<void()> handler);
void onDoubleClick(QWidget *widget, std::function<void()> handler);

// A new entry of the menu, its given name as objectName.
QAction *menuEntry(QMenu *menu, const QString &name, const QString &caption);

// A list view in report form without a border, its columns as wide as the given twips (the view's model
// must be set).
void setUpReportView(QTreeView *view, std::initializer_list<int> widthsInTwips);

// A dialog's body over its closing buttons, which stand at the right.
QBoxLayout *bodyAndButtons(QWidget *dialog, QLayout *body, std::initializer_list<QPushButton *> buttons);

// Runs `handler` after the user moved the focus away from the widget (a click, a key, a shortcut), from
// the event loop once the focus change is complete. A box or window coming up, or a widget going away,
// does not count, and until the handler has returned (a box it shows, the focus it puts back) the
// widget's focus changes are not handled again.
void onLostFocus(QWidget *widget, std::function<void()> handler);

// Runs the lost-focus handler of the window's focus widget now, when that widget is a box the user has
// typed in (the window is about to go, and what was typed is kept as if the box had been left).
void leaveEditedBox(QWidget *window);

// Runs `handler` with the button's new check state each time it changes. A change made by code is handled
// at once, as its caller expects; a user's click (mouse, key or click()) is handled from the event loop
// once the click is complete: the handler may show a box or wait for the database, and the window, the
// button with it, may be deleted meanwhile, which Qt's own code still running the click does not survive.
// A call still waiting when the button goes away goes with it.
void onToggled(QAbstractButton *button, std::function<void(bool)> handler);

} // namespace FormControls
