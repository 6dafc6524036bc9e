#pragma once
// A skin for one test: files packed into a real 7z archive in memory or
// written as loose files, pictures encoded as real PNG files, and the
// framework's process-wide skin source pointed at them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FreshMachine.h"
#include "TestPng.h"
#include "TestSevenZip.h"
#include "platform/ui/Surface.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowUIManager.h"

namespace quibex::test {

using SkinFile = PackedFile;  // UTF-8 name, bytes

// A 7z archive (LZMA2) holding the files in order; names ending in "/" are
// folder entries.
std::string MakeSevenZip(const std::vector<SkinFile>& files);

class SkinFixture : public FreshMachine {
protected:
    void SetUp() override;
    void TearDown() override;

    // The skin comes from an archive in memory.
    void UseArchive(const std::vector<SkinFile>& files);
    // The skin comes from loose files in a folder of its own.
    void UseFolder(const std::vector<SkinFile>& files);
    std::filesystem::path skinFolder() const { return sysroot() / "skin"; }

    // Builds the markup (a text or a file name of the skin) into `manager`,
    // lays it out over `size` (or the window's "size") and paints it.
    platform::ui::Surface Render(const std::wstring& source, platform::ui::Size size = {});
    // The laid-out rectangle of a named control of the last render.
    platform::ui::Rect RectOf(const std::wstring& name) const;
    SkinUI::CControlUI* Find(const std::wstring& name) const;
    // Saves the surface under the test's output folder for a person to look at.
    void Keep(const platform::ui::Surface& surface, const std::string& name) const;

    std::unique_ptr<SkinUI::CWindowUIManager> manager;

private:
    std::string archive_;
};

// Straight-alpha channels of a premultiplied pixel, as a person sees them
// over black.
inline std::uint32_t PixelAt(const platform::ui::Surface& s, int x, int y) {
    return s.pixel(x, y);
}

}  // namespace quibex::test
