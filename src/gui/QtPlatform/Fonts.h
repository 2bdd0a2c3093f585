#pragma once
// The program's fonts: DejaVu Sans, with Liberation Sans as the fallback
// (both packaged with the program's dependencies), wherever a window was
// designed for the platform's small sans-serif dialog font.
#include <QFont>

// The dialog font at a point size (8 for dialogs).
QFont UiFont(int pointSize = 8);
// The same family at a pixel size, for the larger headings of dialogs.
QFont UiFontPx(int pixels);
