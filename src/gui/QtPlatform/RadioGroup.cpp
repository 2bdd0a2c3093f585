/*
 * Builds one radio button per item and uses the item's index as its id in group_, so selection,
 * lookup and callbacks need no other mapping.
 */
#include "gui/QtPlatform/RadioGroup.h"

#include <algorithm>
#include <utility>

#include <QGridLayout>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent)
{
    auto* layout = new QGridLayout(this);
    columns = std::max(columns, 1);
    // Rounds up: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3 rows.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_.addButton(button, i);
        buttons_.push_back(button);
        // Items run down the first column, then the next.
        layout->addWidget(button, i % std::max(rows, 1), i / std::max(rows, 1));
    }
    QObject::connect(&group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // A change toggles two buttons, one off and one on; reacting to the checked one gives a
        // single call.
        if (checked && OnClick) OnClick();
    });
}

void TRadioGroup::OnClickWhile(const QObject* context, std::function<void()> call)
{
    QObject::connect(&group_, &QButtonGroup::idToggled, context, [call = std::move(call)](int, bool checked) {
        if (checked) call();
    });
}

// checkedId is -1 when no button is checked.
int TRadioGroup::ItemIndex() const { return group_.checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < Count()) {
        buttons_[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button directly.
    group_.setExclusive(false);
    for (QRadioButton* b : buttons_) b->setChecked(false);
    group_.setExclusive(true);
}

QRadioButton* TRadioGroup::Button(int index) const
{
    return index >= 0 && index < Count() ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}
