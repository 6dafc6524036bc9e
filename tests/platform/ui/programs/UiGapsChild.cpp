// Drives the user-interface layer's process-level services for the tests:
//   ui-gaps-child exit <code>                  prints "leaving" (no newline), ends with <code>
//   ui-gaps-child messagebox <text> <caption>  shows the error box, prints "answer <n>"
//   ui-gaps-child icon <id>                    a window with icon <id>, prints "icon <ok>"
//   ui-gaps-child layered                      prints "layered <0|1>"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Text.h"
#include "platform/ui/Icon.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Ui.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "exit") == 0) {
        std::fputs("leaving", stdout);
        ExitProcess(std::atoi(argv[2]));
    }
    if (argc == 4 && std::strcmp(argv[1], "messagebox") == 0) {
        int answer = MessageBox(WindowHandle::None, platform::Utf8ToWide(argv[2]),
                                platform::Utf8ToWide(argv[3]), kMessageBoxIconError);
        std::printf("answer %d\n", answer);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "icon") == 0) {
        WindowClass plain;
        plain.name = L"UiGapsIcon";
        plain.procedure = &DefWindowProc;
        (void)RegisterWindowClass(plain);
        WindowHandle w = CreateWindowEx(0, L"UiGapsIcon", L"icon", kStylePopup | kStyleVisible, 10,
                                        10, 100, 100, WindowHandle::None, 0, nullptr);
        bool ok = SetWindowIconFromResource(w, static_cast<std::uint32_t>(std::atoi(argv[2])));
        std::printf("icon %d\n", ok ? 1 : 0);
        std::fflush(stdout);
        // Stays until the test has looked at the window and closes it.
        Message m;
        while (IsWindow(w) && GetMessage(m) > 0) {
            TranslateMessage(m);
            DispatchMessage(m);
        }
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "layered") == 0) {
        std::printf("layered %d\n", LayeredWindowsAvailable() ? 1 : 0);
        return 0;
    }
    std::fprintf(
        stderr,
        "usage: ui-gaps-child exit <code> | messagebox <text> <caption> | icon <id> | layered\n");
    return 2;
}
