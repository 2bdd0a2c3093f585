#include "QtPlatform/Fonts.h"

#include <QStringList>

namespace {

QFont Family()
{
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

QFont UiFont(int pointSize)
{
    QFont font = Family();
    font.setPointSize(pointSize);
    return font;
}

QFont UiFontPx(int pixels)
{
    QFont font = Family();
    font.setPixelSize(pixels);
    return font;
}
