#pragma once
// Where top-level windows go: wherever a window is put (centred on another,
// or placed as a settings file remembers it), it ends on a screen, with its
// title bar in reach.
class QScrollArea;
class QSize;
class QWidget;

// Moves `window` so that it lies on the screen it is mostly on (the primary
// one when it is on none): within that screen's available area as far as its
// size allows, its top-left corner always inside.
void KeepOnScreen(QWidget& window);
// Centres `window` on `owner` when that is shown, else on the screen; then
// keeps it on screen.
void CentreOnOwner(QWidget& window, const QWidget* owner);
// No larger than the available area of the screen it is on, its frame
// included; then kept on screen.
void FitToScreen(QWidget& window);
// For a window whose children sit at fixed places on a client area of
// `client` size: they move onto a scroll area that fills the window, so that
// a screen smaller than that area still reaches every part of it by
// scrolling. The window is made `client` large; fit it with FitToScreen.
QScrollArea* ScrollFixedClientArea(QWidget& window, const QSize& client);
