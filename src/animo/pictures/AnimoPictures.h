#pragma once

#include "animo/pictures/GifWriter.h"

// The two animated pictures that the wait and about windows show, drawn pixel by pixel.
namespace AnimoPictures {

// "Numbers.gif": a seven-segment digit counting from 0 to 9.
GifWriter::Animation numbers();

// "beatpc.gif": a small computer screen with a heartbeat trace running across it.
GifWriter::Animation beatPc();

} // namespace AnimoPictures
