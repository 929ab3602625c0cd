// Writes the program's two animated pictures into the folder given on the command line.
#include "animo/pictures/AnimoPictures.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

bool writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close(); // a failure to flush shows only here
    return !out.fail();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: animo-pictures <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    const bool written = writeFile(folder + "/Numbers.gif", GifWriter::encode(AnimoPictures::numbers()))
                         && writeFile(folder + "/beatpc.gif", GifWriter::encode(AnimoPictures::beatPc()));
    if (!written) {
        std::cerr << "animo-pictures: cannot write the pictures into " << folder << '\n';
        return 1;
    }
    return 0;
}
