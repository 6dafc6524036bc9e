/*
 * Prepares where a window's skin is read from before its markup is built, and ends the process
 * when nothing can be built. PrepareSkinSource sets the resource path only once, so the first
 * window's folder wins. It then registers the named archive file, or the executable's embedded
 * archive, with the manager; other source values need nothing more. WindowImplBase::OnCreate calls
 * FailSkinLoading when the builder returns no root.
 */
#include "window/SkinLoading.h"

#include <span>

#include "platform/DebugOutput.h"
#include "platform/MemoryRetention.h"
#include "platform/Modules.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Ui.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {
namespace {

// These are the two source codes that use an archive. Any other value reads loose files from the
// folder.
constexpr int kSkinSourceArchiveFile = 2;
constexpr int kSkinSourceArchiveResource = 4;
constexpr wchar_t kArchiveResourceType[] = L"ZIPRES";
constexpr wchar_t kMemoryArchiveName[] = L"membuffer";

}  // namespace

bool PrepareSkinSource(const SkinRequest& request) {
    if (CWindowUIManager::GetResourcePath().empty()) {
        // The path is the instance path plus the request's folder.
        CWindowUIManager::SetResourcePath(CWindowUIManager::GetInstancePath() + request.folder);
    }
    if (request.source == kSkinSourceArchiveFile) {
        // A named archive is always opened and kept open.
        CWindowUIManager::SetResourceArchive(std::wstring_view(request.archiveName), true);
    } else if (request.source == kSkinSourceArchiveResource) {
        if (CWindowUIManager::GetResourceArchiveName() == kMemoryArchiveName) {
            // An embedded archive already loaded skips the resource lookup.
            return true;
        }
        const std::span<const std::byte> resource = platform::FindResource(
            kArchiveResourceType, static_cast<std::uint32_t>(request.resourceId));
        if (resource.empty()) {
            // A missing resource makes OnCreate return without building or failing.
            return false;
        }
        // Every file is read out when the archive opens; the resource itself
        // is not kept, nor are its pages in memory.
        CWindowUIManager::SetResourceArchive(resource.data(), resource.size());
        platform::ReleaseReadOnlyImagePages(resource);
    }
    return true;
}

void FailSkinLoading() {
    platform::OutputDebugText(L"SkinUI: 加载资源文件失败\n");
    platform::ui::MessageBox(platform::ui::WindowHandle::None, L"加载资源文件失败", L"SkinUI",
                             platform::ui::kMessageBoxOk | platform::ui::kMessageBoxIconError);
    platform::ui::ExitProcess(1);
}

}  // namespace SkinUI
