#pragma once

class DispatchRun;

// Shows a dispatch while it runs (the send window).
class DispatchPresenter {
public:
    virtual ~DispatchPresenter() = default;

    // Called just before the run starts. The run is deleted some time after its finished()
    // signal, so whatever shows it must let go of it then.
    virtual void present(DispatchRun& run) = 0;
};
