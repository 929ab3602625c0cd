/*
 * Encodes an Animation as GIF89a bytes. encode checks the input, then writes the header, a screen
 * descriptor, a global colour table padded to a power of two and a loop-forever extension. It then
 * writes each frame through putFrame, and ends with the trailer. For each frame, compress builds
 * LZW codes from a table keyed by prefix code and next index. BitPacker packs those codes least
 * significant bit first, and putSubBlocks cuts the result into GIF's length-prefixed blocks. Codes
 * never grow past 12 bits: when the table fills, compress sends a clear code and starts over.
 */
#include "animo/pictures/GifWriter.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace GifWriter {
namespace {

constexpr int MaximumCodeSize = 12;
// 4095, the highest code a 12-bit table can hold; once it is assigned, compress clears the table.
constexpr unsigned LastCode = (1u << MaximumCodeSize) - 1;

// Codes go out least significant bit first, as GIF wants them.
class BitPacker
{
public:
    // Bits wait in m_pending above those already there, and whole bytes leave at once. For
    // example, put(4, 3) then put(5, 3) leaves 4 | 5 << 3 = 44 in 6 pending bits, so no byte is
    // written yet. Fewer than 8 bits wait between calls, so a 12-bit code keeps the total within
    // 32 bits.
    void put(unsigned code, int width)
    {
        m_pending |= static_cast<std::uint32_t>(code) << m_pendingBits;
        m_pendingBits += width;
        while (m_pendingBits >= 8) {
            m_bytes.push_back(static_cast<std::uint8_t>(m_pending & 0xFF));
            m_pending >>= 8;
            m_pendingBits -= 8;
        }
    }
    // The last partial byte goes out with zero high bits. The packer is reset and its bytes are
    // moved out.
    std::vector<std::uint8_t> finish()
    {
        if (m_pendingBits > 0)
            m_bytes.push_back(static_cast<std::uint8_t>(m_pending & 0xFF));
        m_pending = 0;
        m_pendingBits = 0;
        return std::move(m_bytes);
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_pending = 0;
    int m_pendingBits = 0;
};

// Little-endian 16 bits, as GIF stores every word: 300 becomes 0x2C then 0x01.
void putWord(std::vector<std::uint8_t> &out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void putBytes(std::vector<std::uint8_t> &out, std::initializer_list<std::uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

// The smallest width of at least 1 whose 2^bits entries hold the palette: 2 colours give 1 bit, 5
// give 3 bits (8 entries).
int paletteBits(std::size_t colours)
{
    int bits = 1;
    while ((std::size_t{1} << bits) < colours)
        ++bits;
    return bits;
}

// Each block is a length byte followed by up to 255 bytes, and a zero-length block ends the run.
// 600 bytes become blocks of 255, 255 and 90, then 0; empty data gives only the 0.
void putSubBlocks(std::vector<std::uint8_t> &out, const std::vector<std::uint8_t> &data)
{
    for (std::size_t offset = 0; offset < data.size(); offset += 255) {
        const std::size_t length = std::min<std::size_t>(255, data.size() - offset);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), data.begin() + static_cast<long>(offset),
                   data.begin() + static_cast<long>(offset + length));
    }
    out.push_back(0);
}

// The NETSCAPE2.0 application extension. Its sub-block 1 carries a loop count of 0, which means
// repeat endlessly.
void putLoopForever(std::vector<std::uint8_t> &out)
{
    putBytes(out, {0x21, 0xFF, 0x0B});
    for (char c : {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'})
        out.push_back(static_cast<std::uint8_t>(c));
    putBytes(out, {0x03, 0x01, 0x00, 0x00, 0x00});
}

// The LZW code stream of one frame's indices, as GIF packs it (without the sub-block framing).
std::vector<std::uint8_t> compress(const std::vector<std::uint8_t> &indices, int minimumCodeSize)
{
    // With minimumCodeSize 2, the clear code is 4, the end code is 5 and the first string added
    // gets code 6.
    const unsigned clearCode = 1u << minimumCodeSize;
    const unsigned endCode = clearCode + 1;
    BitPacker packer;
    std::unordered_map<std::uint32_t, unsigned> table;
    int codeSize = minimumCodeSize + 1;
    // Starting at endCode means the first ++lastAssigned gives the first free code.
    unsigned lastAssigned = endCode;
    // The decoder learns each code one step later, so it widens once the code it is to add no longer fits.
    const auto widenFor = [&codeSize](unsigned added) {
        if (added >= (1u << codeSize) && codeSize < MaximumCodeSize)
            ++codeSize;
    };

    // A leading clear code makes the decoder start from the bare table of single indices.
    packer.put(clearCode, codeSize);
    if (indices.empty()) {
        packer.put(endCode, codeSize);
        return packer.finish();
    }

    unsigned prefix = indices.front();
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const std::uint8_t next = indices[i];
        // A prefix code of at most 4095, shifted left by 8, plus the next index below 256, so each
        // prefix-and-index pair has its own key.
        const std::uint32_t key = (prefix << 8) | next;
        if (const auto found = table.find(key); found != table.end()) {
            prefix = found->second;
            continue;
        }
        // The longest known string ends here, so its code goes out at the current width and the
        // string plus next becomes a new entry.
        packer.put(prefix, codeSize);
        table.emplace(key, ++lastAssigned);
        // For example, at codeSize 3, assigning code 8 widens the codes to 4 bits before the next
        // one is written.
        widenFor(lastAssigned);
        // The table is full: the clear code goes out at 12 bits, and both sides restart from the
        // minimum width.
        if (lastAssigned == LastCode) {
            packer.put(clearCode, codeSize);
            table.clear();
            codeSize = minimumCodeSize + 1;
            lastAssigned = endCode;
        }
        // The index that broke the match starts the next string.
        prefix = next;
    }
    // The string still pending at the end of the indices is written last.
    packer.put(prefix, codeSize);
    // The decoder adds an entry after the last code as after any other, and reads the end code that wide.
    widenFor(lastAssigned + 1);
    packer.put(endCode, codeSize);
    return packer.finish();
}

// Writes one frame. The graphic control block has size 4, packed byte 0x04 (disposal 1) and the
// delay, then transparent index 0 and a terminator. The image descriptor places the frame at 0,0
// at full size, followed by the LZW data.
void putFrame(std::vector<std::uint8_t> &out, const Animation &animation, const Frame &frame, int codeSize)
{
    // Graphic control: keep the frame in place (disposal 1), no transparency.
    putBytes(out, {0x21, 0xF9, 0x04, 0x04});
    putWord(out, frame.delayCentiseconds);
    putBytes(out, {0x00, 0x00});

    out.push_back(0x2C);
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, animation.width);
    putWord(out, animation.height);
    // Packed byte 0: no local colour table and no interlacing, so the global palette applies.
    out.push_back(0x00);

    // The LZW minimum code size byte, which the decoder uses to derive the clear and end codes.
    out.push_back(static_cast<std::uint8_t>(codeSize));
    putSubBlocks(out, compress(frame.pixels, codeSize));
}

} // namespace

std::vector<std::uint8_t> encode(const Animation &animation)
{
    // Every check runs before any byte is written, so bad input throws and yields no partial
    // output.
    if (animation.palette.size() < 2 || animation.palette.size() > 256)
        throw std::invalid_argument("a GIF palette holds 2 to 256 colours");
    // The product is taken in size_t, so a large width times height does not overflow int.
    const std::size_t pixelCount = static_cast<std::size_t>(animation.width) * animation.height;
    for (const Frame &frame : animation.frames) {
        if (frame.pixels.size() != pixelCount)
            throw std::invalid_argument("every frame covers the whole picture");
        for (std::uint8_t index : frame.pixels) {
            if (index >= animation.palette.size())
                throw std::invalid_argument("a pixel names a colour outside the palette");
        }
    }

    const int bits = paletteBits(animation.palette.size());
    std::vector<std::uint8_t> out;
    for (char c : {'G', 'I', 'F', '8', '9', 'a'})
        out.push_back(static_cast<std::uint8_t>(c));
    putWord(out, animation.width);
    putWord(out, animation.height);
    // 0x80 marks a global colour table, bits 4 to 6 hold the colour resolution and bits 0 to 2 the
    // table size, both as bits minus 1. For 5 colours, bits is 3, giving 0x80 | 0x20 | 0x02 =
    // 0xA2.
    out.push_back(static_cast<std::uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)));
    // Background colour index 0 and no pixel aspect ratio.
    putBytes(out, {0x00, 0x00});
    for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
        // Entries past the palette are filled with black, up to the 2^bits that the packed byte
        // announces.
        const Rgb colour = i < animation.palette.size() ? animation.palette[i] : Rgb{0, 0, 0};
        out.insert(out.end(), colour.begin(), colour.end());
    }
    putLoopForever(out);

    // GIF's minimum code size is at least 2, so a two-colour palette (bits 1) still uses 2.
    const int codeSize = std::max(2, bits);
    for (const Frame &frame : animation.frames)
        putFrame(out, animation, frame, codeSize);
    // The trailer byte that ends the stream.
    out.push_back(0x3B);
    return out;
}

} // namespace GifWriter
