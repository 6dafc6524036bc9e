#pragma once
// Real PNG files made in memory for tests, fuzz targets and benchmarks: one
// IHDR (8-bit RGBA), one IDAT of unfiltered rows, one IEND, with correct
// checksums. No state; any thread.
#include <cstdint>
#include <functional>
#include <string>

namespace quibex::test {

// A PNG of straight-alpha 0xAARRGGBB pixels; `pixel` is asked once per
// pixel, row by row.
std::string MakePng(int width, int height, const std::function<std::uint32_t(int, int)>& pixel);
std::string MakeSolidPng(int width, int height, std::uint32_t argb);

}  // namespace quibex::test
