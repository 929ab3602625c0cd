#pragma once

#include "animo/pictures/GifWriter.h"

// The program's animated pictures, drawn pixel by pixel.
namespace AnimoPictures {

// "Numbers.gif": a seven-segment digit counting from 0 to 9.
GifWriter::Animation numbers();

// "beatpc.gif": a small computer screen with a heartbeat trace running across it.
GifWriter::Animation beatPc();

// The database maintenance window's animation: a database file pressed smaller, 4 frames of 93 by 70
// pixels, 150 ms each.
GifWriter::Animation compaction();

} // namespace AnimoPictures
