/*
 * Moves and sizes widgets in pixels from their current geometry, without Qt layouts. A layout on
 * the same window would therefore override these positions. The centring functions read the parent
 * of the first control only.
 */
#include "gui/tools/FormLayout.h"

#include <QWidget>

namespace FormLayout {

namespace {

int rowWidth(int gap, const Controls &controls)
{
    // Sum of the widths plus one gap between each pair of neighbours: widths 100 and 80 with gap
    // 20 give 200. An empty list gives -gap, but lineUp then moves nothing.
    int width = 0;
    for (const QWidget *control : controls)
        width += control->width();
    return width + gap * int(controls.size() - 1);
}

// Side by side from `left`, each `gap` after the one before it.
void lineUp(int left, int gap, const Controls &controls)
{
    for (QWidget *control : controls) {
        control->move(left, control->y());
        left += control->width() + gap;
    }
}

} // namespace

void AlignControlsLeft(bool sameWidth, const QWidget *reference, const Controls &controls)
{
    for (QWidget *control : controls) {
        control->move(reference->x(), control->y());
        if (sameWidth)
            control->resize(reference->width(), control->height());
    }
}

void AlignControlsTop(bool sameHeight, const QWidget *reference, const Controls &controls)
{
    for (QWidget *control : controls) {
        control->move(control->x(), reference->y());
        if (sameHeight)
            control->resize(control->width(), reference->height());
    }
}

void CenterControlsVertical(int gap, bool sameLeft, const Controls &controls)
{
    if (controls.isEmpty())
        return;
    int height = gap * int(controls.size() - 1);
    for (const QWidget *control : controls)
        height += control->height();
    // Takes the integer half of the space left over. With a parent height of 200, control heights
    // of 30 and 40 and gap 10, the stack is 80 and the top is 60, so the controls land at 60 and
    // 100.
    int top = (controls.first()->parentWidget()->height() - height) / 2;
    const int left = controls.first()->x();
    for (QWidget *control : controls) {
        control->move(sameLeft ? left : control->x(), top);
        top += control->height() + gap;
    }
}

void CenterControlsHorizontal(int gap, bool sameTop, const Controls &controls)
{
    if (controls.isEmpty())
        return;
    // Tops are matched first, so the line-up only has to set the lefts.
    if (sameTop)
        AlignControlsTop(false, controls.first(), controls);
    // In a parent 400 wide, the 200-wide row from the rowWidth example starts at 100, and its
    // second control starts at 220.
    lineUp((controls.first()->parentWidget()->width() - rowWidth(gap, controls)) / 2, gap, controls);
}

void CenterControlHorizontal(QWidget *control)
{
    // Uses the parent's contents rectangle, so frame margins are left out; the other centring
    // functions use the parent's full width.
    control->move((control->parentWidget()->contentsRect().width() - control->width()) / 2, control->y());
}

void CenterControlRelativeVertical(const QWidget *reference, QWidget *control)
{
    control->move(control->x(), reference->y() + (reference->height() - control->height()) / 2);
}

void CenterControlsRelativeHorizontal(const QWidget *reference, int gap, const Controls &controls)
{
    lineUp(reference->x() + (reference->width() - rowWidth(gap, controls)) / 2, gap, controls);
}

void SetHorizontalDistance(int distance, bool sameTop, bool sameWidth, const Controls &controls)
{
    if (controls.isEmpty())
        return;
    if (sameTop)
        AlignControlsTop(false, controls.first(), controls);
    // Widths are set before lineUp, which reads them to space the row. The first control keeps its
    // own width, and its left stays where it is.
    if (sameWidth) {
        for (QWidget *control : controls)
            control->resize(controls.first()->width(), control->height());
    }
    lineUp(controls.first()->x(), distance, controls);
}

} // namespace FormLayout
