// ui-find: a control or window of the installer's windows, from the
// inspection file (QUIBEX_UI_INSPECT), for scripts.
//   ui-find <inspection file> <control name> [--wait SECONDS] [--click]
//   ui-find <inspection file> --window <window class> [--wait SECONDS]
// Prints "left top right bottom" (screen pixels) of the visible control or
// window; --click clicks the control's centre with xdotool. Exits 1 when
// nothing of that name showed within the wait, 2 on a usage error.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "InspectedControls.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: ui-find <inspection file> <control name> [--wait SECONDS] [--click]\n"
                 "       ui-find <inspection file> --window <window class> [--wait SECONDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    const std::string file = argv[1];
    std::string name = argv[2];
    bool window = false;
    int next = 3;
    if (name == "--window") {
        if (argc < 4) {
            return Usage();
        }
        window = true;
        name = argv[3];
        next = 4;
    }
    double waitSeconds = 0.0;
    bool click = false;
    for (int i = next; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--wait" && i + 1 < argc) {
            waitSeconds = std::atof(argv[++i]);
        } else if (option == "--click" && !window) {
            click = true;
        } else {
            return Usage();
        }
    }
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(waitSeconds * 1000));
    std::optional<quibex::tools::ScreenRect> rect;
    for (;;) {
        rect = window ? quibex::tools::FindVisibleWindow(file, name)
                      : quibex::tools::FindVisibleControl(file, name);
        if (rect || std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!rect) {
        std::fprintf(stderr, "ui-find: nothing visible named \"%s\" in %s\n", name.c_str(),
                     file.c_str());
        return 1;
    }
    std::printf("%d %d %d %d\n", rect->left, rect->top, rect->right, rect->bottom);
    if (click && !quibex::tools::ClickControl(file, name, std::chrono::milliseconds(0))) {
        std::fprintf(stderr, "ui-find: xdotool could not click \"%s\"\n", name.c_str());
        return 1;
    }
    return 0;
}
