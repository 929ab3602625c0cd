/*
 * Builds three looping pictures as GifWriter animations: ten seven-segment digits, a monitor with
 * a sweeping heartbeat trace, and a file being pressed down. Each frame is drawn on a fresh Canvas
 * of palette indices, clipped to the picture, and moved out with its delay in centiseconds. Each
 * animation lists its palette in the order of its colour enum, so an index names its colour only
 * while the two stay in step.
 */
#include "animo/pictures/AnimoPictures.h"

#include <algorithm>
#include <cmath>

namespace AnimoPictures {
namespace {

// An indexed drawing surface for one frame.
class Canvas
{
public:
    // Pixels are stored row by row. The size is computed in size_t.
    Canvas(int width, int height, std::uint8_t background)
        : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, background)
    {
    }

    void fill(int x, int y, int width, int height, std::uint8_t colour)
    {
        // Clips the rectangle to the canvas, so parts at negative or overlarge coordinates are
        // dropped. A zero or negative width or height draws nothing.
        for (int row = std::max(0, y); row < std::min(m_height, y + height); ++row) {
            for (int column = std::max(0, x); column < std::min(m_width, x + width); ++column)
                m_pixels[static_cast<std::size_t>(row) * m_width + column] = colour;
        }
    }

    void outline(int x, int y, int width, int height, int thickness, std::uint8_t colour)
    {
        // Four bands of the given thickness, drawn inside the rectangle. The corners are painted
        // twice.
        fill(x, y, width, thickness, colour);
        fill(x, y + height - thickness, width, thickness, colour);
        fill(x, y, thickness, height, colour);
        fill(x + width - thickness, y, thickness, height, colour);
    }

    // Moves the pixels out, leaving the canvas empty. Each frame therefore uses its own canvas.
    GifWriter::Frame take(int delayCentiseconds) { return {std::move(m_pixels), delayCentiseconds}; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

// Segments a to g of a seven-segment digit, as a bit mask per digit (bit 0 = a).
constexpr std::uint8_t SegmentsOfDigit[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void drawDigit(Canvas &canvas, int digit, int left, int top, int width, int height, int stroke,
               std::uint8_t on, std::uint8_t off)
{
    // Worked example from numbers(): width 32, height 56 and stroke 6 give half 28, across 20 and
    // down 19. The upper verticals then cover rows 6 to 24, the middle bar rows 25 to 30, the
    // lower verticals rows 31 to 49 and the bottom bar rows 50 to 55, so no two segments overlap.
    const int half = height / 2;
    const int across = width - 2 * stroke;
    const int down = half - stroke - stroke / 2;
    struct Segment { int x, y, w, h; };
    const Segment segments[7] = {
        {stroke, 0, across, stroke},                            // a: top
        {width - stroke, stroke, stroke, down},                 // b: upper right
        {width - stroke, half + stroke / 2, stroke, down},      // c: lower right
        {stroke, height - stroke, across, stroke},              // d: bottom
        {0, half + stroke / 2, stroke, down},                   // e: lower left
        {0, stroke, stroke, down},                              // f: upper left
        {stroke, half - stroke / 2, across, stroke},            // g: middle
    };
    for (int s = 0; s < 7; ++s) {
        // Bit s lights the segment in position s of the table above. Unlit segments are painted in
        // off, so every segment is drawn on each call. digit must be 0 to 9.
        const bool lit = SegmentsOfDigit[digit] & (1 << s);
        const Segment &segment = segments[s];
        canvas.fill(left + segment.x, top + segment.y, segment.w, segment.h, lit ? on : off);
    }
}

// The heartbeat trace: flat, a small bump, the spike, a dip, back to flat.
int traceHeight(int x, int period)
{
    // The shape repeats every period columns. The spike falls 14, 10, 6 over phases 18 to 20.
    const int phase = x % period;
    if (phase >= 10 && phase < 14)
        return 3;
    if (phase == 16 || phase == 17)
        return -4;
    if (phase >= 18 && phase < 21)
        return 14 - 4 * (phase - 18);
    if (phase >= 21 && phase < 23)
        return -6;
    return 0;
}

} // namespace

GifWriter::Animation numbers()
{
    enum : std::uint8_t { Background, Border, Dim, Lit };
    constexpr int width = 48;
    constexpr int height = 72;
    GifWriter::Animation animation{width, height, {{16, 20, 28}, {70, 80, 96}, {40, 28, 24}, {255, 96, 32}}, {}};
    for (int digit = 0; digit < 10; ++digit) {
        Canvas canvas(width, height, Background);
        canvas.outline(0, 0, width, height, 2, Border);
        // The digit is inset 8 px on each side: a 32 by 56 digit with 6 px strokes inside the 48
        // by 72 frame.
        drawDigit(canvas, digit, 8, 8, width - 16, height - 16, 6, Lit, Dim);
        // Each digit shows for 40 centiseconds.
        animation.frames.push_back(canvas.take(40));
    }
    return animation;
}

GifWriter::Animation beatPc()
{
    enum : std::uint8_t { Background, Case, Screen, Grid, Trace, Glow, Stand };
    constexpr int width = 80;
    constexpr int height = 64;
    constexpr int screenLeft = 8, screenTop = 6, screenWidth = 64, screenHeight = 40;
    constexpr int period = 32;
    constexpr int steps = 16;
    GifWriter::Animation animation{width,
                                   height,
                                   {{236, 236, 236}, {150, 156, 166}, {8, 24, 16}, {20, 60, 36},
                                    {80, 255, 120}, {30, 140, 60}, {110, 114, 122}},
                                   {}};
    for (int step = 0; step < steps; ++step) {
        Canvas canvas(width, height, Background);
        canvas.fill(2, 1, width - 4, screenHeight + 10, Case);
        canvas.fill(screenLeft, screenTop, screenWidth, screenHeight, Screen);
        // Grid lines run every 8 px across the screen in both directions.
        for (int x = screenLeft; x < screenLeft + screenWidth; x += 8)
            canvas.fill(x, screenTop, 1, screenHeight, Grid);
        for (int y = screenTop; y < screenTop + screenHeight; y += 8)
            canvas.fill(screenLeft, y, screenWidth, 1, Grid);

        // Baseline: 6 + 40 / 2 + 6 = 32.
        const int baseline = screenTop + screenHeight / 2 + 6;
        // The head moves 64 / 16 = 4 columns per step, so the 16 steps sweep the screen once.
        const int head = step * (screenWidth / steps);
        for (int column = 0; column < screenWidth; ++column) {
            // The trace is brightest at the sweep's head and fades behind it.
            const int age = (head - column + screenWidth) % screenWidth;
            // Age counts columns behind the head, wrapping around: head 8 and column 60 give (8 −
            // 60 + 64) % 64 = 12. Columns older than 48 are skipped, which leaves a gap just ahead
            // of the head.
            if (age > screenWidth * 3 / 4)
                continue;
            const int y = baseline - traceHeight(column, period);
            // A vertical run from the previous column's height joins neighbouring points into a
            // line. Column 0 is compared with itself.
            const int previous = baseline - traceHeight(std::max(0, column - 1), period);
            const int top = std::min(y, previous);
            // The 16 newest columns use Trace and the older ones Glow.
            canvas.fill(screenLeft + column, top, 1, std::abs(y - previous) + 1, age < 16 ? Trace : Glow);
        }

        canvas.fill(34, screenHeight + 11, 12, 6, Stand);
        canvas.fill(20, screenHeight + 17, 40, 4, Stand);
        // The small light blinks: two frames in Trace, then two in Glow.
        canvas.fill(screenLeft + screenWidth - 6, screenTop + screenHeight + 2, 3, 2,
                    step % 4 < 2 ? Trace : Glow);
        animation.frames.push_back(canvas.take(8));
    }
    return animation;
}

GifWriter::Animation compaction()
{
    constexpr int Width = 93;
    constexpr int Height = 70;
    constexpr int Bottom = 64;
    constexpr int Left = 28;
    constexpr int BodyWidth = 37;
    // Four frames, each body 6 px shorter than the one before.
    constexpr int HeightOfFrame[] = {44, 38, 32, 26};
    enum Colour : std::uint8_t { Background, Outline, Body, Press, Band };
    GifWriter::Animation animation{Width, Height, {{192, 192, 192}, {0, 0, 0}, {0, 128, 128}, {0, 0, 160}, {255, 255, 255}}, {}};
    for (const int bodyHeight : HeightOfFrame) {
        Canvas canvas(Width, Height, Background);
        // The bottom stays at 64, so the top moves down: a height of 44 gives top 20.
        const int top = Bottom - bodyHeight;
        canvas.fill(Left, top, BodyWidth, bodyHeight, Body);
        for (int band = top + 8; band < Bottom - 2; band += 8)
            canvas.fill(Left + 1, band, BodyWidth - 2, 1, Band);
        // The outline is drawn last so it stays on top of the body fill.
        canvas.outline(Left, top, BodyWidth, bodyHeight, 1, Outline);
        // An arrow on each side presses the file down.
        for (const int side : {Left - 14, Left + BodyWidth + 4}) {
            // The shaft runs from row 2 to top − 8. The head adds five rows from top − 7, 10 px
            // wide at first and 2 px narrower per row, shifting right by one each row. For top 20
            // this gives shaft rows 2 to 12 and head rows 13 to 17.
            canvas.fill(side + 3, 2, 4, top - 9, Press);
            for (int row = 0; row < 5; ++row)
                canvas.fill(side + row, top - 7 + row, 10 - 2 * row, 1, Press);
        }
        // Each press frame shows for 15 centiseconds.
        animation.frames.push_back(canvas.take(15));
    }
    return animation;
}

} // namespace AnimoPictures
