/*
 * Restores a window's geometry from an INI file on construction and writes it back on destruction.
 * Both directions build the same path and section name, so the next Load finds what Save wrote.
 * The window is held through a QPointer: once it has been deleted, Save returns without writing,
 * so this object must be destroyed before the window for the geometry to be kept.
 */
#include "gui/ViewFramework/SaveFormState.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include <QGuiApplication>
#include <QScreen>

#include "core/common/IniFile.h"
#include "gui/QtPlatform/WindowPlacement.h"

namespace {

// A size read from the file is kept within what the screens can show, so
// a damaged file cannot ask for a window of millions of pixels.
QSize LargestScreenArea(const QWidget& form)
{
    QSize area(0, 0);
    for (const QScreen* screen : QGuiApplication::screens()) area = area.expandedTo(screen->virtualSize());
    if (area.isEmpty()) area = QSize(16384, 16384);
    // Growing to the form's own size keeps its present size inside the clamp. A stored height of
    // 50000 on a desktop 1080 high, with a smaller form, becomes 1080.
    return area.expandedTo(form.size());
}

}  // namespace

TSaveFormState::TSaveFormState(QWidget* form, std::string folder) : form_(form), folder_(std::move(folder)) { Load(); }

TSaveFormState::~TSaveFormState() { Save(); }

std::string TSaveFormState::Path() const { return (std::filesystem::path(folder_) / FileName).string(); }

std::string TSaveFormState::Section() const
{
    const QString name = form_->objectName();
    // Unnamed windows of one class share a section, so the last one saved sets the place for all
    // of them.
    return (name.isEmpty() ? QString::fromLatin1(form_->metaObject()->className()) : name).toStdString();
}

void TSaveFormState::Load()
{
    if (!form_) return;
    std::error_code ec;
    if (!std::filesystem::exists(Path(), ec)) return;
    constexpr Qt::WindowStates notNormal = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    if (form_->windowState() & notNormal) form_->setWindowState(form_->windowState() & ~notNormal);
    try {
        const TIniFile ini(Path());
        const std::string section = Section();
        const QSize area = LargestScreenArea(*form_);
        // Each default is the current value, so a missing key leaves that coordinate or extent
        // alone.
        form_->move(ini.ReadInteger(section, "Left", form_->x()), form_->y());
        form_->move(form_->x(), ini.ReadInteger(section, "Top", form_->y()));
        form_->resize(form_->width(), std::clamp(ini.ReadInteger(section, "Height", form_->height()), 0, area.height()));
        form_->resize(std::clamp(ini.ReadInteger(section, "Width", form_->width()), 0, area.width()), form_->height());
        // A place remembered from another screen layout may lie off every screen now.
        KeepOnScreen(*form_);
    } catch (const std::exception&) {
    }
}

void TSaveFormState::Save()
{
    if (!form_) return;
    try {
        TIniFile ini(Path());
        const std::string section = Section();
        ini.WriteInteger(section, "Left", form_->x());
        ini.WriteInteger(section, "Top", form_->y());
        ini.WriteInteger(section, "Height", form_->height());
        ini.WriteInteger(section, "Width", form_->width());
    } catch (const std::exception&) {
    }
}
