/*
 * Checks the GIF encoder by decoding what it writes. makeAnimation builds deterministic
 * animations, and decodeAll reads them back through Qt's GIF reader to compare every pixel and
 * delay. decodeStrictly decodes the first frame's LZW stream by hand, so an end code written at
 * the wrong code width fails even where a lenient reader would accept it. The last tests check
 * that bad input throws and that the shipped pictures load as looping animations.
 */
#include "AnimoLibrary.h"
#include "animo/pictures/GifWriter.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QtTest>

#include <optional>
#include <vector>

namespace {

GifWriter::Animation makeAnimation(int width, int height, int colours, int frames, bool noisy)
{
    // The palette and frames start empty and are filled below, one palette entry per colour and
    // `frames` frames.
    GifWriter::Animation animation{width, height, {}, {}};
    // The middle channel is 255 - i, which differs for every i below 256. No two palette entries
    // share a colour, so a wrong index always shows as a wrong pixel.
    for (int i = 0; i < colours; ++i)
        animation.palette.push_back({std::uint8_t(i * 37), std::uint8_t(255 - i), std::uint8_t(i * 11)});
    // A fixed seed makes the noisy frames the same on every run.
    QRandomGenerator random(4711);
    for (int f = 0; f < frames; ++f) {
        // Frame f gets delay 7 + f; the tests expect the reader to report ten times that.
        GifWriter::Frame frame{std::vector<std::uint8_t>(std::size_t(width) * height), 7 + f};
        for (std::size_t i = 0; i < frame.pixels.size(); ++i)
            frame.pixels[i] = std::uint8_t(noisy ? random.bounded(colours) : (i / 13 + f) % colours);
        animation.frames.push_back(std::move(frame));
    }
    return animation;
}

QList<QImage> decodeAll(const std::vector<std::uint8_t> &bytes, QList<int> *delays = nullptr)
{
    // The bytes are copied into a QByteArray because QBuffer reads from one.
    QByteArray data(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "gif");
    QList<QImage> images;
    // Frames are read until the reader returns a null image, so a stream that fails midway simply
    // yields fewer frames.
    for (QImage image = reader.read(); !image.isNull(); image = reader.read()) {
        // Converted to RGB32 so that pixel() returns opaque values comparable with qRgb.
        images << image.convertToFormat(QImage::Format_RGB32);
        if (delays)
            *delays << reader.nextImageDelay();
    }
    return images;
}

// The first frame's pixels as a strict decoder reads them: every code at the width the decoder expects,
// up to an end code that must lie within the data. Nothing when the code stream breaks that.
std::optional<std::vector<std::uint8_t>> decodeStrictly(const std::vector<std::uint8_t> &gif)
{
    // Skips the 13 fixed leading bytes and the global palette, whose entry count is 2 shifted left
    // by the low three bits of byte 10. Low bits of 1 give 4 entries, 12 bytes, so pos is 25.
    std::size_t pos = 13 + 3 * (std::size_t{2} << (gif.at(10) & 7));
    while (gif.at(pos) == 0x21) { // extensions: introducer, label, sub-blocks
        // Skips the introducer and label, then each length-prefixed sub-block, stopping at the
        // zero-length terminator. at() throws on truncated data rather than reading past it.
        for (pos += 2; gif.at(pos) != 0; pos += gif.at(pos) + 1) {}
        ++pos;
    }
    pos += 10; // image descriptor, no local palette
    // The byte after the descriptor is the LZW minimum code size. Codes start one bit wider than
    // this.
    const int minimumCodeSize = gif.at(pos++);
    std::vector<std::uint8_t> data;
    // The image data's sub-blocks are joined into one bit stream, dropping their length bytes.
    for (; gif.at(pos) != 0; pos += gif.at(pos) + 1)
        data.insert(data.end(), gif.begin() + long(pos) + 1, gif.begin() + long(pos) + 1 + gif.at(pos));

    const unsigned clearCode = 1u << minimumCodeSize;
    const unsigned endCode = clearCode + 1;
    std::vector<std::vector<std::uint8_t>> table;
    std::vector<std::uint8_t> pixels, previous;
    int codeSize = minimumCodeSize + 1;
    // A code is read only while all its bits fit in the data. Data that runs out before an end
    // code leads to the nullopt at the bottom.
    for (std::size_t bit = 0; bit + codeSize <= data.size() * 8;) {
        unsigned code = 0;
        for (int i = 0; i < codeSize; ++i, ++bit)
            code |= unsigned((data[bit / 8] >> (bit % 8)) & 1) << i;
        if (code == endCode)
            return pixels;
        if (code == clearCode) {
            // The table restarts with one single-pixel entry per colour. The clear and end slots
            // are left as empty placeholders, so the next added code is endCode + 1.
            table.assign(endCode + 1, {});
            for (unsigned c = 0; c < clearCode; ++c)
                table[c] = {std::uint8_t(c)};
            codeSize = minimumCodeSize + 1;
            previous.clear();
            continue;
        }
        std::vector<std::uint8_t> entry;
        // The table is still empty before the first clear code, so a stream that does not start
        // with one fails here or below.
        if (code < table.size() && (code < clearCode || code > endCode)) {
            entry = table[code];
        } else if (code == table.size() && !previous.empty()) {
            entry = previous;
            entry.push_back(previous.front());
        } else {
            // Also reached for the first code after a clear if it names the next free slot, since
            // there is no previous string.
            return std::nullopt;
        }
        // The first code after a clear adds no entry.
        if (!previous.empty()) {
            std::vector<std::uint8_t> added = previous;
            added.push_back(entry.front());
            table.push_back(added);
            // Codes widen once the table holds as many entries as the current width can name, up
            // to 12 bits. With minimum size 2, codes start at 3 bits and become 4 bits when the
            // table reaches 8 entries.
            if (table.size() == (std::size_t{1} << codeSize) && codeSize < 12)
                ++codeSize;
        }
        pixels.insert(pixels.end(), entry.begin(), entry.end());
        previous = entry;
    }
    return std::nullopt;
}

} // namespace

// Every frame's decoded pixel must match its palette colour, and every delay must match.
class GifWriterTest : public QObject
{
    Q_OBJECT
private slots:
    void framesDecodeToTheirPixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("colours");
        QTest::addColumn<bool>("noisy");
        // Each row gives width, height, palette size and whether pixels are random, and each test
        // builds three frames from them.
        QTest::newRow("two colours, smallest code size") << 9 << 5 << 2 << true;
        QTest::newRow("odd palette, padded") << 17 << 11 << 5 << true;
        QTest::newRow("runs fill the code table and clear it") << 400 << 300 << 4 << false;
        QTest::newRow("noise widens the codes to twelve bits") << 160 << 120 << 16 << true;
        QTest::newRow("full palette") << 64 << 64 << 256 << true;
        QTest::newRow("one pixel") << 1 << 1 << 2 << false;
    }
    void framesDecodeToTheirPixels()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, colours);
        QFETCH(bool, noisy);
        const GifWriter::Animation animation = makeAnimation(width, height, colours, 3, noisy);

        QList<int> delays;
        const QList<QImage> images = decodeAll(GifWriter::encode(animation), &delays);

        QCOMPARE(images.size(), 3);
        for (int f = 0; f < images.size(); ++f) {
            QCOMPARE(images[f].size(), QSize(width, height));
            // The reader reports ten times the delay stored in the frame.
            QCOMPARE(delays[f], (7 + f) * 10);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const auto &rgb = animation.palette[animation.frames[f].pixels[std::size_t(y) * width + x]];
                    // QFAIL stops at the first differing pixel and names it, instead of logging
                    // every pixel.
                    if (images[f].pixel(x, y) != qRgb(rgb[0], rgb[1], rgb[2]))
                        QFAIL(qPrintable(QStringLiteral("frame %1 differs at %2,%3").arg(f).arg(x).arg(y)));
                }
            }
        }
    }

    void endCodeComesAtTheWidthTheDecoderReads()
    {
        // Rows of every length up to 400 pixels: some end just as the decoder widens its codes.
        for (int width = 1; width <= 400; ++width) {
            GifWriter::Animation animation = makeAnimation(width, 1, 4, 1, false);
            // A nullopt never equals the pixel vector, so a broken stream fails here too.
            QVERIFY2(decodeStrictly(GifWriter::encode(animation)) == animation.frames[0].pixels,
                     qPrintable(QStringLiteral("a row of %1").arg(width)));
        }
    }

    void malformedAnimationsAreRefused()
    {
        GifWriter::Animation animation = makeAnimation(4, 4, 4, 1, false);
        // Index 4 lies outside a four-colour palette.
        animation.frames[0].pixels.back() = 4;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GifWriter::encode(animation));
        animation = makeAnimation(4, 4, 4, 1, false);
        // One pixel short of width times height.
        animation.frames[0].pixels.pop_back();
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GifWriter::encode(animation));
    }

    void shippedPicturesAreAnimated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("frames");
        QTest::newRow("wait window") << "Numbers.gif" << QSize(48, 72) << 10;
        QTest::newRow("about window") << "beatpc.gif" << QSize(80, 64) << 16;
    }
    void shippedPicturesAreAnimated()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(int, frames);
        QImageReader reader(AnimoLibrary::picture(name.toLatin1().constData()));
        QVERIFY(reader.supportsAnimation());
        // Qt reports -1 for an animation that loops forever.
        QCOMPARE(reader.loopCount(), -1);
        QList<QImage> images;
        for (QImage image = reader.read(); !image.isNull(); image = reader.read())
            images << image;
        QCOMPARE(images.size(), frames);
        QCOMPARE(images.first().size(), size);
        // Frames that differ show the picture really animates.
        QVERIFY(images.first() != images.last());
    }
};

QTEST_GUILESS_MAIN(GifWriterTest)
#include "tst_gifwriter.moc"
