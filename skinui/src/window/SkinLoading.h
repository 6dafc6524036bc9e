#pragma once
// Where a window's skin comes from when it is created: the resource path,
// the archive (a file, or the executable's resource copied once), and the
// fatal box when a window's description yields no controls.
#include <cstdint>
#include <string>

namespace SkinUI {

struct SkinRequest {
    int source = 0;
    std::wstring folder;
    std::wstring archiveName;
    std::intptr_t resourceId = 0;
};

// False when the skin resource is missing or empty: the window then stays
// empty, without a message.
bool PrepareSkinSource(const SkinRequest& request);

// The "加载资源文件失败" box, then the process ends with exit code 1.
[[noreturn]] void FailSkinLoading();

}  // namespace SkinUI
