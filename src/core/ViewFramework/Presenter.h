#pragma once
// An object that refreshes some controls from a model. Update runs on the
// user-interface thread only; any thread asks for it with PostUpdate.

class IPresenter {
public:
    virtual ~IPresenter() = default;
    virtual void Update() = 0;
    // Runs Update on the user-interface thread and returns when it has run
    // (at once on that thread). At shutdown the call is refused and Update
    // does not run.
    void PostUpdate();
};
