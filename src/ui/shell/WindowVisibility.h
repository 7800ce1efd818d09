#pragma once
// Whether a window is really on screen, for work that is wasted on a window nobody can see. On Linux a
// window counts when it is shown, not minimised and exposed (the compositor or X server says some of it
// is drawn); VisibilityOverride::assumeVisible makes every window count.
class QWidget;
class QWindow;

bool quorVisible(const QWindow* window);

// The widget is shown (it and all its ancestors) and its top-level window is quorVisible; the override
// counts for the window only.
bool quorVisible(const QWidget* widget);
