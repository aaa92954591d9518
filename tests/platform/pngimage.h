// Small PNG reader and writer for the picture tests: pixels as 0x00RRGGBB, rows top-down.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TestImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool WritePng(const std::string& path, const TestImage& image);
bool ReadPng(const std::string& path, TestImage* image);
