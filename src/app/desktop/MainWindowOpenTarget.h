#pragma once
#include "app/desktop/DocumentOpener.h"

namespace tarvik {

class NodletMainWindow;

// The opener's target in the running program: the instance, the main
// window (may be null while start-up builds it) and the media pool.
class MainWindowOpenTarget : public DocumentOpener::Target {
public:
    explicit MainWindowOpenTarget(NodletMainWindow* window) : window_(window) {}

    bool hasInstance() const override;
    bool hasMainWindow() const override { return window_ != nullptr; }
    bool askSaveChanges() override;
    void openPatch(const std::string& path) override;
    void loadMedia(const std::string& path) override;

private:
    NodletMainWindow* window_;
};

} // namespace tarvik
