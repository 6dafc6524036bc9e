// ui-find: a control of the installer's windows by name, from the inspection
// file (QUIBEX_UI_INSPECT), for scripts.
//   ui-find <inspection file> <control name> [--wait SECONDS] [--click]
// Prints "left top right bottom" (screen pixels) of the visible control;
// --click clicks its centre with xdotool. Exits 1 when no visible control
// of that name showed within the wait, 2 on a usage error.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "InspectedControls.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: ui-find <inspection file> <control name> [--wait SECONDS] "
                     "[--click]\n");
        return 2;
    }
    double waitSeconds = 0.0;
    bool click = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--wait" && i + 1 < argc) {
            waitSeconds = std::atof(argv[++i]);
        } else if (option == "--click") {
            click = true;
        } else {
            std::fprintf(stderr, "ui-find: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    const auto limit = std::chrono::milliseconds(static_cast<long>(waitSeconds * 1000));
    if (!quibex::tools::WaitForControl(argv[1], argv[2], limit) &&
        !quibex::tools::FindVisibleControl(argv[1], argv[2])) {
        std::fprintf(stderr, "ui-find: no visible control \"%s\" in %s\n", argv[2], argv[1]);
        return 1;
    }
    auto rect = quibex::tools::FindVisibleControl(argv[1], argv[2]);
    if (!rect) {
        return 1;
    }
    std::printf("%d %d %d %d\n", rect->left, rect->top, rect->right, rect->bottom);
    if (click && !quibex::tools::ClickControl(argv[1], argv[2], limit)) {
        std::fprintf(stderr, "ui-find: xdotool could not click \"%s\"\n", argv[2]);
        return 1;
    }
    return 0;
}
