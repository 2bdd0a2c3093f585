#pragma once
// The platform's bitmap transparency: the colour of a picture's bottom-left
// pixel is its transparent colour, so drawing it leaves every pixel of that
// colour uncovered.
#include <QImage>

class QPainter;

void DrawKeyedImage(QPainter& target, int x, int y, const QImage& image);
