#include "core/ViewFramework/Presenter.h"

#include "platform/UiServices.h"

void IPresenter::PostUpdate()
{
    // A refusal means the program is closing: nothing left to refresh.
    (void)qvp::RunOnUiThread([this] { Update(); });
}
