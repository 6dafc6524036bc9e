#pragma once
// The benchmark's main window drawn with cairo and pango directly, the
// peer the framework's repaint is measured against.
#include "BenchSkin.h"

namespace bench {

class DirectScene {
public:
    explicit DirectScene(const BenchSkin& skin);
    ~DirectScene();
    DirectScene(const DirectScene&) = delete;
    DirectScene& operator=(const DirectScene&) = delete;
    // Paints the whole 600×400 scene into `target`.
    void Paint(platform::ui::Surface& target);

private:
    struct Data;
    Data* data_;
};

}  // namespace bench
