#pragma once
// Whether a window is really on screen, for work that is wasted on a window nobody can see. On Linux a
// window counts when it is shown, not minimised, exposed (the compositor or X server says some of it
// is drawn) and not covered whole by other windows (as the window system reports it, see
// setWindowObscured); a window its owner marks as assumed visible always counts.
class QWidget;
class QWindow;

bool quorVisible(const QWindow* window);

// What the window system says of a window being covered whole. A change reaches the window's event
// filters as a QEvent::DynamicPropertyChange, which those that watch quorVisible take as they take
// an Expose.
void setWindowObscured(QWindow* window, bool obscured);
bool windowObscured(const QWindow* window);

// Some of the widget lies within each of its parents up to its window: it is not scrolled or pushed out
// of view by a scroll area or a parent too small for it.
bool shownWithinParents(const QWidget* widget);

// A debugging switch that makes the window count as visible, so work that pauses for hidden windows can
// be watched with the window covered. Off until its owner turns it on; nothing in the interface does.
void setWindowAssumedVisible(QWindow* window, bool on);
bool windowAssumedVisible(const QWindow* window);

// The widget is shown (it and all its ancestors), some of it lies within its parents (see above) and its
// top-level window is quorVisible; the override counts for the window only.
bool quorVisible(const QWidget* widget);
