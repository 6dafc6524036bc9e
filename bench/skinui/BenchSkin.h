#pragma once
// A skin of the installer's size made for the benchmark: six window
// descriptions and forty pictures in a 7z archive, the main window 600×400
// with thirty controls.
#include <string>
#include <vector>

#include "platform/ui/Surface.h"

namespace bench {

struct BenchPicture {
    std::string name;  // as the markup names it
    int width;
    int height;
    platform::ui::Surface pixels;
    std::string png;
};

struct BenchSkin {
    std::vector<BenchPicture> pictures;
    std::string mainMarkup;
    std::string archive;
};

BenchSkin MakeBenchSkin();

}  // namespace bench
