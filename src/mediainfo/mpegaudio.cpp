/*
 * Decodes the fields of an MPEG audio frame header and scans a file for the first header whose
 * bitrate and sample rate both decode to nonzero. The version and layer names are joined into one
 * text such as "MPEG 1 Layer 3". That text picks the bitrate and sample-rate tables, so it must be
 * built before those lookups. The scan reads at most 256 bytes in one block and works on that
 * block alone.
 */
#include "mediainfo/mpegaudio.h"
#include "mediainfo/mediafile.h"

#include <array>

namespace {

using RateTable = std::array<qint16, 16>;

// ISO/IEC 11172-3 and 13818-3; index 0 (free format) and 15 give 0.
constexpr RateTable mpeg1Layer1 = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
constexpr RateTable mpeg1Layer2 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr RateTable mpeg1Layer3 = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr RateTable mpeg2Layer1 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr RateTable mpeg2Layer23 = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

constexpr int positionsToTry = 64;
constexpr int bytesPerHeader = 4;

} // namespace

QString mpegVersionName(int versionBits)
{
    switch (versionBits) {
    case 0:
        return QStringLiteral("MPEG 2.5");
    case 16:
        return QStringLiteral("MPEG 2");
    case 24:
        return QStringLiteral("MPEG 1");
    default:
        return QStringLiteral("Unknown");
    }
}

QString mpegLayerName(int layerBits)
{
    switch (layerBits) {
    case 2:
        return QStringLiteral("Layer 3");
    case 4:
        return QStringLiteral("Layer 2");
    case 6:
        return QStringLiteral("Layer 1");
    default:
        return QStringLiteral("Unknown");
    }
}

qint16 mpegBitrate(int bitrateBits, const QString& versionLayer)
{
    // For b3 = 144, 144 AND 240 = 144 gives index 9, which is 128 in the MPEG 1 Layer 3 table.
    const int index = (bitrateBits / 16) & 15;
    // Any other text falls to this table, including MPEG 2 Layer 2 or 3, every MPEG 2.5 layer and
    // any "Unknown" text.
    const RateTable* table = &mpeg2Layer23;
    if (versionLayer == QLatin1String("MPEG 1 Layer 1"))
        table = &mpeg1Layer1;
    else if (versionLayer == QLatin1String("MPEG 1 Layer 2"))
        table = &mpeg1Layer2;
    else if (versionLayer == QLatin1String("MPEG 1 Layer 3"))
        table = &mpeg1Layer3;
    else if (versionLayer == QLatin1String("MPEG 2 Layer 1"))
        table = &mpeg2Layer1;
    return (*table)[size_t(index)];
}

qint32 mpegSampleRate(int sampleRateBits, const QString& versionLayer)
{
    const int index = (sampleRateBits / 4) & 3;
    static constexpr std::array<qint32, 4> mpeg1 = {44100, 48000, 32000, 0};
    static constexpr std::array<qint32, 4> mpeg2 = {22050, 24000, 16000, 0};
    static constexpr std::array<qint32, 4> mpeg25 = {11025, 12000, 8000, 0};
    // Seven characters are enough to tell "MPEG 2 " from "MPEG 2.5", whose seventh character is
    // the dot. A text starting "Unknown" matches none of them and gives 0.
    const QString prefix = versionLayer.left(7);
    if (prefix == QLatin1String("MPEG 1 "))
        return mpeg1[size_t(index)];
    if (prefix == QLatin1String("MPEG 2 "))
        return mpeg2[size_t(index)];
    if (prefix == QLatin1String("MPEG 2."))
        return mpeg25[size_t(index)];
    return 0;
}

QString mpegChannelModeName(int modeBits)
{
    switch (modeBits) {
    case 0:
        return QStringLiteral("Stereo");
    case 64:
        return QStringLiteral("Joint Stereo");
    case 128:
        return QStringLiteral("Dual Channel");
    case 192:
        return QStringLiteral("Mono");
    default:
        return QStringLiteral("Unknown");
    }
}

bool mpegIsStereo(int modeBits)
{
    // Dual Channel counts as stereo; only Mono (192) does not.
    return modeBits == 0 || modeBits == 64 || modeBits == 128;
}

bool findMpegAudioHeader(const QString& path, MpegAudioHeader& header, qint64 start, const std::function<void()>& yield)
{
    // Opens its own file; a file that cannot be opened gives true with a cleared record.
    const MediaFile file(path);
    return findMpegAudioHeader(file, header, start, yield);
}

bool findMpegAudioHeader(const MediaFile& file, MpegAudioHeader& header, qint64 start,
                         const std::function<void()>& yield)
{
    header = MpegAudioHeader{};
    // A file that cannot be opened or positioned ends the search as if its end was reached.
    if (!file.isOpen() || start < 0)
        return true;
    // 64 positions of at most four bytes each never need more than this.
    const QByteArray bytes = file.readAt(start, qint64(positionsToTry) * bytesPerHeader);
    const MediaBytes b(bytes);
    qint64 pos = 0;
    int left = positionsToTry;
    while (pos < b.size()) {
        // Each pass skips one byte, or two when a 0xFF is followed by a byte below 224, or up to
        // four for a full candidate.
        if (b.u8(pos++) == 0xFF) {
            if (pos >= b.size())
                return true; // header cut off by the end of the file
            const int b2 = b.u8(pos++);
            // A value of 224 or more means the byte's top three bits are all set.
            if (b2 >= 224) {
                // With b2 = 251, 251 AND 24 = 24 gives "MPEG 1" and 251 AND 6 = 2 gives "Layer 3".
                header.versionLayer = mpegVersionName(b2 & 24) + QLatin1Char(' ') + mpegLayerName(b2 & 6);
                if (pos >= b.size())
                    return true;
                const int b3 = b.u8(pos++);
                header.bitrateKbps = mpegBitrate(b3 & 240, header.versionLayer);
                // With b3 = 144, 144 AND 12 = 0 picks 44100 for MPEG 1.
                header.sampleRate = mpegSampleRate(b3 & 12, header.versionLayer);
                if (pos >= b.size())
                    return true;
                const int b4 = b.u8(pos++);
                header.channelMode = mpegChannelModeName(b4 & 192);
                header.isStereo = mpegIsStereo(b4 & 192);
                // A rejected candidate's fields stay in the record while the scan moves on past
                // its bytes.
                if (header.bitrateKbps != 0 && header.sampleRate != 0)
                    return true;
            }
        }
        // left counts passes, not bytes, so the 64 tries can end before the block does.
        if (--left == 0)
            return false;
        if (yield)
            yield();
    }
    // Running out of bytes first counts the same as reaching the end of the file.
    return true;
}
