#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A small GIF89a encoder for the pictures that ship with the program: one global palette, full-size
// frames of palette indices, an endless loop. Qt reads GIF but cannot write it.
namespace GifWriter {

using Rgb = std::array<std::uint8_t, 3>;

struct Frame
{
    std::vector<std::uint8_t> pixels; // width * height palette indices, row by row
    int delayCentiseconds = 10;
};

struct Animation
{
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette; // 2 to 256 colours; padded to a power of two when written
    std::vector<Frame> frames;
};

std::vector<std::uint8_t> encode(const Animation &animation);

} // namespace GifWriter
