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
    // The same for a call on an object that may go before this group (pages
    // a dialog holds, which its destructor removes before its controls): the
    // call is made only while `context` lives.
    void OnClickWhile(const QObject* context, std::function<void()> call);

private:
    QButtonGroup group_;
    std::vector<QRadioButton*> buttons_;
};
