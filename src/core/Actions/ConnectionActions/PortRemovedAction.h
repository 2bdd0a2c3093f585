#pragma once
// The link's serial device was pulled out: the notification only raised the
// stop flag (a running read gives up), and this closes the link on the tool
// thread, where nothing else is reading at that moment.
#include <functional>
#include <string>

#include "core/CommActions/ICommAction.h"

class TConnectionManager;

class TPortRemovedAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ConnectionActions\\PortRemovedAction";

    // `refreshViews` runs after the link closed (may be empty).
    TPortRemovedAction(TConnectionManager& manager, const std::string& portName, TProgressView* progressView,
                       TQVTool* tool, std::function<void()> refreshViews);
    TPortRemovedAction(const TPortRemovedAction& other);
    ~TPortRemovedAction() override;

    // True when the link was closed; false when it had changed meanwhile.
    bool Execute() override;
    // Never refuses.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

private:
    TConnectionManager& Manager;
    std::string PortName;
    std::function<void()> RefreshViews;
};
