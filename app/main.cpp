// quibex-setup: the Quibex downloader-installer.

#include "InstallerMain.h"

int main() {
    // The command line is read again through the process by the settings.
    return RunInstaller(platform::kNoModule);
}
