#pragma once
// A framed group of radio buttons chosen by index, laid out in columns,
// as the settings dialogs use them. Exactly one item is selected once an
// index was set; -1 means none.
#include <functional>
#include <vector>

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent);

    int ItemIndex() const;
    // Out-of-range indexes select nothing.
    void SetItemIndex(int index);
    int Count() const { return static_cast<int>(buttons_.size()); }
    QRadioButton* Button(int index) const;

    // Runs whenever another item becomes selected (by the user or by SetItemIndex).
    std::function<void()> OnClick;

private:
    QButtonGroup group_;
    std::vector<QRadioButton*> buttons_;
};
