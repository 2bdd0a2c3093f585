#pragma once
// What the bearing calculator window and the settings dialog's "Bearing"
// page do alike with their edits: work out the bearing and distance, and
// point the dial along the bearing shown.
#include <array>

class QLineEdit;
class QPainter;
class QWidget;

// Start latitude, start longitude, end latitude, end longitude, in degrees.
// False, changing nothing, unless all four are degrees.
bool CalculateBearingInto(const std::array<const QLineEdit*, 4>& inputs, QLineEdit& bearing, QLineEdit& distance);
// The dial points at the shown bearing, or at north while either text is not a number.
void PaintBearingDial(QPainter& canvas, const QWidget& box, const QLineEdit& bearing, const QLineEdit& distance);
