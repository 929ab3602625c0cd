#pragma once

#include <QList>

class QWidget;

// Placement procedures of the support-mail window, in pixels. Each places controls of one window; the
// window is the parent of the controls. Nothing in the program calls them yet.
namespace FormLayout {

using Controls = QList<QWidget *>;

// Each control's left = the reference's; with sameWidth also its width.
void AlignControlsLeft(bool sameWidth, const QWidget *reference, const Controls &controls);
// Each control's top = the reference's; with sameHeight also its height.
void AlignControlsTop(bool sameHeight, const QWidget *reference, const Controls &controls);
// Stacks the controls with `gap` between them, the stack centred in the window's height; with sameLeft
// each takes the first control's left.
void CenterControlsVertical(int gap, bool sameLeft, const Controls &controls);
// Lines the controls up side by side with `gap` between them, the row centred in the window's width;
// with sameTop each takes the first control's top.
void CenterControlsHorizontal(int gap, bool sameTop, const Controls &controls);
// The control centred in its window's inner width.
void CenterControlHorizontal(QWidget *control);
// The control's top such that it is centred on the reference's height.
void CenterControlRelativeVertical(const QWidget *reference, QWidget *control);
// Lines the controls up side by side with `gap`, the row centred under the reference's left and width.
void CenterControlsRelativeHorizontal(const QWidget *reference, int gap, const Controls &controls);
// Places each control `distance` to the right of the one before it; with sameTop each takes the first
// control's top, with sameWidth its width.
void SetHorizontalDistance(int distance, bool sameTop, bool sameWidth, const Controls &controls);

} // namespace FormLayout
