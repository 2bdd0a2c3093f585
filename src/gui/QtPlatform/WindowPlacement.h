#pragma once
// Where top-level windows go: wherever a window is put (centred on another,
// or placed as a settings file remembers it), it ends on a screen, with its
// title bar in reach.
class QWidget;

// Moves `window` so that it lies on the screen it is mostly on (the primary
// one when it is on none): within that screen's available area as far as its
// size allows, its top-left corner always inside.
void KeepOnScreen(QWidget& window);
// Centres `window` on `owner` when that is shown, else on the screen; then
// keeps it on screen.
void CentreOnOwner(QWidget& window, const QWidget* owner);
