#pragma once
// The program's fonts: DejaVu Sans, with Liberation Sans as the fallback
// (both packaged with the program's dependencies), wherever a window was
// designed for the platform's small sans-serif dialog font.
#include <initializer_list>

#include <QFont>
#include <QString>
#include <QStringList>

// The dialog font at a point size (8 for dialogs).
QFont UiFont(int pointSize = 8);
// The same family at a pixel size, for the larger headings of dialogs.
QFont UiFontPx(int pixels);

// The family standing in for a face the windows, plots and reports were
// designed with: Tahoma and Segoe UI become DejaVu Sans, Arial Liberation
// Sans, Lucida Console and Bitstream Vera Sans Mono DejaVu Sans Mono; any
// other face stays as it is.
QString SubstituteFontFamily(const QString& face);
// The stand-in of `face` at the pixel size whose line height
// (QFontMetrics::height()) is `cellHeight`, the largest below it when no size
// matches exactly; `weight` on the 100 (thin) to 900 (black) scale, 400
// regular, 700 bold.
QFont CellHeightFont(const QString& face, int cellHeight, int weight);
// The stand-in of `face` at a point size as the plots were designed: points
// at 96 pixels per inch, rounded to whole pixels (7 points are 9 pixels).
QFont PointSizeFont(const QString& face, int points, int weight = 400);

class QLabel;
class QSize;
// `font` at its own size, made smaller (a pixel at a time, down to 6) only
// where one of the texts would not fit on one line of `room` pixels.
QFont LineFittingFont(const QFont& font, int room, const QStringList& texts);
// The stand-in of `face` for a caption wrapped at word breaks inside `room`:
// `largestPixels` high, smaller only where it would not fit.
QFont WrappedCaptionFont(const QString& face, const QSize& room, int largestPixels, const QString& caption);
// A stand-in of `face` as high as the label, made smaller only where one of
// the texts would not fit inside the label's frame and margin: the stand-in
// faces are wider than the ones the windows were designed with.
QFont HeightFittingFont(const QLabel& label, const QString& face, std::initializer_list<QString> texts);
class QLineEdit;
// The same for an edit: a stand-in of `face` as high as the edit, smaller
// only where one of the texts would not show whole between its frame's
// sides (where the edit would scroll it).
QFont HeightFittingFont(const QLineEdit& edit, const QString& face, std::initializer_list<QString> texts);
// Gives `edit` that font for its own text, when it is not the one it has: a
// depth read-out whole whatever it shows.
void FitFontToText(QLineEdit& edit, const QString& face);
