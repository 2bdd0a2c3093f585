/*
 * Helpers for window tests that work on a live widget tree or on its rendered pixels. Their checks
 * are non-fatal gtest expectations, so one run reports every control that fails and the calling
 * test carries on. SaveScreenshot writes into the folder ArtefactDir supplies, and the image it
 * returns can be handed to CountNear to look for a drawn colour.
 */
#include "tests/gui/Forms/WindowChecks.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

std::filesystem::path ArtefactDir()
{
    std::filesystem::path dir(QV_ARTEFACT_DIR);
    // Succeeds when the folder is already there, so each call may repeat it; a failure throws.
    std::filesystem::create_directories(dir);
    return dir;
}

QImage SaveScreenshot(QWidget& window, const std::string& name)
{
    const QImage image = window.grab().toImage();
    const auto path = ArtefactDir() / (name + ".png");
    // A failed write marks the test failed, but the image is still returned for pixel checks.
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()))) << path;
    return image;
}

void ExpectReadable(QWidget& window)
{
    const QRect client = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // A widget under a hidden parent is not visible either, so the window must be shown first
        // or nothing gets checked.
        if (!w->isVisible()) continue;
        const std::string name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
        const QRect inWindow(w->mapTo(&window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(client.contains(inWindow)) << name << " lies outside the window";
        // QFontInfo gives the font matched on this machine, not the one requested, so a silent
        // substitution shows up here.
        const QString family = QFontInfo(w->font()).family();
        EXPECT_TRUE(family == "DejaVu Sans" || family == "Liberation Sans" || family == "DejaVu Sans Mono")
            << name << " uses " << family.toStdString();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name << " cuts wrapped lines";
            } else {
                EXPECT_GE(label->width(), label->sizeHint().width()) << name;
                EXPECT_GE(label->height(), label->fontMetrics().height()) << name;
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A wrapping caption may take more lines, but each word must fit; others need one line.
            const QFontMetrics& fm = button->fontMetrics();
            // Keeps 3 pixels free on each side: an 80 by 24 button leaves 74 by 18 for its
            // caption.
            const QRect room = button->rect().adjusted(3, 3, -3, -3);
            if (button->inherits("TWordWrapButton")) {
                const QRect wrapped = fm.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, button->text());
                EXPECT_TRUE(room.contains(wrapped)) << name << " cuts its wrapped caption";
                for (const QString& word : button->text().split(u' '))
                    EXPECT_LE(fm.horizontalAdvance(word), room.width()) << name << ": " << word.toStdString();
            } else {
                EXPECT_LE(fm.horizontalAdvance(button->text()), room.width()) << name;
                EXPECT_LE(fm.height(), room.height()) << name;
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Only height counts, since a line edit scrolls text wider than itself.
            EXPECT_GE(edit->height(), edit->fontMetrics().height()) << name;
        }
    }
}

// Matches are exact apart from alpha, so blended edge pixels do not count. Radius 2 looks at 5 x 5
// = 25 pixels, fewer at the image's border, where positions outside are skipped.
int CountNear(const QImage& image, int x, int y, int radius, const QColor& colour)
{
    int count = 0;
    for (int j = y - radius; j <= y + radius; ++j)
        for (int i = x - radius; i <= x + radius; ++i)
            if (image.valid(i, j) && image.pixelColor(i, j).rgb() == colour.rgb()) ++count;
    return count;
}
