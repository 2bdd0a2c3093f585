#pragma once
// The program's progress lines as one label shows them, one after the other,
// with a fake user-interface thread applying them.
#include <memory>
#include <string>
#include <vector>

#include "core/ViewFramework/ProgressView.h"
#include "platform/UiServices.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ScriptedDialogs.h"

class TProgressRecorder {
public:
    TProgressRecorder();
    std::vector<std::string> Texts() const;

    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TProgressView view;
    std::shared_ptr<TRecordingLabel> label = std::make_shared<TRecordingLabel>();
};
