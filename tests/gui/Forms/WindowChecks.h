#pragma once
// Checks shared by the window tests of this folder: screenshots for a person
// to look at, and every text control showing its whole text.
#include <filesystem>
#include <string>

#include <QColor>
#include <QImage>

class QWidget;

std::filesystem::path ArtefactDir();
// Saves a grab of `window` as `name`.png in the artefact folder and returns it.
QImage SaveScreenshot(QWidget& window, const std::string& name);
// Every visible label, button and edit lies inside `window`, uses the
// program's font family and is large enough for its text (a word-wrapped
// label for its wrapped lines); the fixed-pitch stand-in is one of them.
void ExpectReadable(QWidget& window);
// Pixels of `colour` in the square of side 2 * radius + 1 around (x, y).
int CountNear(const QImage& image, int x, int y, int radius, const QColor& colour);
