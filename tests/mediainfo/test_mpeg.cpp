/*
 * Checks how media properties are read from MPEG streams that the mpeg() fixture builds from
 * MpegStream descriptions, and how MPEG audio frame headers, codec names, wave-format names and
 * frame-rate codes are looked up. Most tests pass bytes to the MediaTest fixture's read(), which
 * reports a result code and fills a MediaInfo. The shared context sets the scan block size
 * (mpegBytesToRead) and whether scans may serve the Qt event loop (yieldDuringScans). Some tests
 * change these settings before reading, so the stream is scanned under different limits.
 */
#include "mediainfo/medianames.h"
#include "mediainfo/mpegaudio.h"
#include "mediatest.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace fixtures;

namespace {

// Starts from a default MpegStream and applies one change, so each case states only how it differs
// from the default stream.
MpegStream with(const std::function<void(MpegStream&)>& change)
{
    MpegStream m;
    change(m);
    return m;
}

} // namespace

TEST_F(MediaTest, MpegProgramStream)
{
    int r = 0;
    // The default stream parses even under a .dat name. Throughout this file, -1 in r marks a
    // stream that was parsed, and 0 marks one whose sequence header was not found.
    const MediaInfo info = read("clip.dat", mpeg(MpegStream{}), &r);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(info.width, "352");
    EXPECT_EQ(info.height, "288");
    EXPECT_EQ(info.frameRate, "25");
    EXPECT_EQ(info.bitrate, "1150");
    EXPECT_EQ(info.colorDepth, "24");
    EXPECT_EQ(info.codec, "MPEG");
    EXPECT_EQ(info.lengthSeconds, "101");
    EXPECT_EQ(info.soundPresence, "Sound");
    EXPECT_EQ(info.soundFormat, "MPEG 1 Layer 2");
    EXPECT_EQ(info.soundBitrate, "224");
    EXPECT_EQ(info.soundFrequency, "48000");
    EXPECT_EQ(info.soundMode, "Mono");
    EXPECT_EQ(info.soundBits, "16");
}

// Holds one row of MpegFieldsAndScans: a stream, the block size copied into
// context.mpegBytesToRead, and the expected texts.
struct MpegCase {
    const char* what;
    MpegStream stream;
    qint64 blockSize;
    const char* width;
    const char* height;
    const char* frameRate;
    const char* bitrate;
    const char* length;
    const char* sound;
};

TEST_F(MediaTest, MpegFieldsAndScans)
{
    const MpegCase cases[] = {
        {"12 pictures round down", with([](MpegStream& m) {
             // One minute forty is 100 seconds. The 12 extra pictures at 25 per second add less
             // than a second, so the length stays 100 rather than the default 101.
             m.lastTime = {0, 1, 40, 12};
         }),
         8192, "352", "288", "25", "1150", "100", "Sound"},
        {"variable bit rate", with([](MpegStream& m) { m.bitRateField = 262143; }), 8192, "352", "288", "25", "104857",
         "101", "Sound"},
        {"tall picture", with([](MpegStream& m) { m.width = 720, m.height = 2160; }), 8192, "720", "2160", "25", "1150",
         "101", "Sound"},
        {"one hour to 70 minutes", with([](MpegStream& m) {
             // The length is the difference of the two time codes: 1:10:00 minus 1:00:00 is 600
             // seconds.
             m.firstTime = {1, 0, 0, 0}, m.lastTime = {1, 10, 0, 0};
         }),
         8192, "352", "288", "25", "1150", "600", "Sound"},
        {"frame-rate code 0", with([](MpegStream& m) {
             // With code 0 the rate text is "0", yet the length is still taken from the time code.
             m.frameRateCode = 0, m.lastTime = {0, 0, 10, 1};
         }),
         8192, "352", "288", "0", "1150", "11", "Sound"},
        {"ntsc", with([](MpegStream& m) {
             // The expected values show that 15 pictures at 29.97 per second lift 10 seconds to
             // 11, while 12 pictures at 25 per second left 100 unchanged.
             m.frameRateCode = 4, m.lastTime = {0, 0, 10, 15};
         }),
         8192, "352", "288", "29.97", "1150", "11", "Sound"},
        {"longer than nine hours", with([](MpegStream& m) {
             // From 9:10:00 to 20:00:00 is 10 hours 50 minutes, which is 36000 + 3000 = 39000
             // seconds.
             m.firstTime = {9, 10, 0, 0}, m.lastTime = {20, 0, 0, 0};
         }),
         8192, "352", "288", "25", "1150", "39000", "Sound"},
        {"no group of pictures", with([](MpegStream& m) { m.firstTime = {}, m.lastTime = {}; }), 8192, "352", "288",
         "25", "1150", "", "Sound"},
        {"last group out of reach", with([](MpegStream& m) { m.lastTime = {}; }), 64, "352", "288", "25", "1150", "",
         "Sound"},
        {"video stream without sound",
         with([](MpegStream& m) { m.programStream = false, m.audioHeader.clear(), m.middlePadding = 9000; }), 8192,
         "352", "288", "25", "1150", "101", "No Sound"},
        // One block holds the whole file: its first group of pictures is also the last found.
        {"video stream shorter than a block",
         with([](MpegStream& m) { m.programStream = false, m.audioHeader.clear(), m.middlePadding = 100; }), 8192,
         "352", "288", "25", "1150", "0", "No Sound"},
        {"no sound within 14 blocks", with([](MpegStream& m) { m.audioHeader.clear(); }), 64, "352", "288", "25",
         "1150", "101", "No Sound"},
    };
    // Each case sets its own block size before reading, so no row depends on the setting left by
    // the row before it.
    for (const MpegCase& c : cases) {
        SCOPED_TRACE(c.what);
        context.mpegBytesToRead = c.blockSize;
        int r = 0;
        const MediaInfo info = read("clip.mpg", mpeg(c.stream), &r);
        EXPECT_EQ(r, -1);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.frameRate, c.frameRate);
        EXPECT_EQ(info.bitrate, c.bitrate);
        EXPECT_EQ(info.lengthSeconds, c.length);
        EXPECT_EQ(info.soundPresence, c.sound);
    }
    // No row, including those that lose the length or the sound, may log an error.
    EXPECT_EQ(logs->errorLogged, 0);
}

TEST_F(MediaTest, MpegWithoutSequenceHeader)
{
    int r = 0;
    // A file of zeros has no sequence header, so r stays 0 and no fields are filled.
    const MediaInfo info = read("clip.mpg", QByteArray(100000, '\0'), &r);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(info.width.isEmpty());
    EXPECT_TRUE(info.soundPresence.isEmpty());
    // The bytes 00 00 01 BA select the branch whatever the name.
    read("clip.bin", QByteArray("\x00\x00\x01\xBA", 4).leftJustified(64, '\0'), &r);
    EXPECT_EQ(r, 0);
}

TEST_F(MediaTest, MpegAudioPacketWithoutValidHeader)
{
    // The audio packet exists but holds no valid frame header. Sound is still reported, with a
    // zero bitrate and frequency and a blank format, while the mode and bits keep their default
    // texts.
    const MediaInfo info = read("clip.mpeg", mpeg(with([](MpegStream& m) { m.audioHeader = "no header"; })));
    EXPECT_EQ(info.soundPresence, "Sound");
    EXPECT_EQ(info.soundBits, "16");
    EXPECT_EQ(info.soundBitrate, "0");
    EXPECT_EQ(info.soundFrequency, "0");
    EXPECT_EQ(info.soundFormat, "");
    EXPECT_EQ(info.soundMode, "Mono");
}

TEST_F(MediaTest, VideoCdFile)
{
    ByteBuilder b;
    // Wraps the stream in a 44-byte RIFF header of type CDXA. The MPEG data behind it is still
    // found, giving the same width and length as the bare stream.
    b.raw("RIFF").u32le(0).raw("CDXAfmt ").padTo(44).raw(mpeg(MpegStream{}));
    const MediaInfo info = read("avseq01.dat", b);
    EXPECT_EQ(info.width, "352");
    EXPECT_EQ(info.lengthSeconds, "101");
}

TEST_F(MediaTest, TimeCodeAtTheVeryEndOfTheFile)
{
    // The last block ends one byte before the end of the file, so the time
    // code of a final group of pictures lies partly behind it.
    ByteBuilder b;
    b.raw(mpeg(with([](MpegStream& m) { m.lastTime = {}; })));
    // The 2-minute time code gives 120 seconds, which shows that it was read even though it
    // straddles the last block.
    b.raw(QByteArrayView("\x00\x00\x01\xB8", 4)).u32be(timeCode(0, 2, 0, 0));
    int r = 0;
    const MediaInfo info = read("end.mpg", b, &r);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(info.lengthSeconds, "120");
}

TEST_F(MediaTest, AudioPacketInTheLastPartialBlock)
{
    // With 1000-byte blocks and no padding in the middle, the audio packet falls in the final,
    // shorter block and must still be decoded.
    context.mpegBytesToRead = 1000;
    const MediaInfo info = read("a.mpg", mpeg(with([](MpegStream& m) {
                                    m.middlePadding = 0;
                                    m.lastTime = {};
                                })));
    EXPECT_EQ(info.soundPresence, "Sound");
    EXPECT_EQ(info.soundFrequency, "48000");
}

TEST_F(MediaTest, MpegScansServeTheEventLoopOnlyWhenAllowed)
{
    for (bool allowed : {false, true}) {
        context.yieldDuringScans = allowed;
        bool fired = false;
        // A zero-delay timer can fire during read() only if the scan processes events.
        QTimer::singleShot(0, [&fired] { fired = true; });
        read(allowed ? "y.mpg" : "n.mpg", mpeg(MpegStream{}));
        EXPECT_EQ(fired, allowed);
        // Fires a timer still pending from the disallowed pass while its captured flag is alive,
        // so it cannot fire during the next pass.
        QCoreApplication::processEvents();
    }
}

struct AudioCase {
    const char* what;
    QByteArray bytes;
    bool result;
    const char* versionLayer;
    int bitrate;
    int sampleRate;
    const char* channelMode;
    bool stereo;
};

TEST_F(MediaTest, MpegAudioFrameHeader)
{
    const QByteArray zeros(300, '\0');
    const AudioCase cases[] = {
        {"layer 3", QByteArray("\xFF\xFB\x90\x44", 4), true, "MPEG 1 Layer 3", 128, 44100, "Joint Stereo", true},
        {"layer 2 mono", QByteArray("\xFF\xFD\xB4\xC4", 4), true, "MPEG 1 Layer 2", 224, 48000, "Mono", false},
        {"mpeg 2 layer 1", QByteArray("\xFF\xF6\x94\x80", 4), true, "MPEG 2 Layer 1", 144, 24000, "Dual Channel", true},
        {"mpeg 2.5", QByteArray("\xFF\xE2\x18\x00", 4), true, "MPEG 2.5 Layer 3", 8, 8000, "Stereo", true},
        {"layer bits 00", QByteArray("\xFF\xF9\x90\x00", 4), true, "MPEG 1 Unknown", 80, 44100, "Stereo", true},
        {"version bits 01", QByteArray("\xFF\xEB\x90\x44", 4) + zeros, false, "Unknown Layer 3", 80, 0, "Joint Stereo",
         true},
        {"bit-rate index 15", QByteArray("\xFF\xFB\xF0\x44", 4) + zeros, false, "MPEG 1 Layer 3", 0, 44100,
         "Joint Stereo", true},
        {"sample-rate index 3", QByteArray("\xFF\xFB\x9C\x44", 4) + zeros, false, "MPEG 1 Layer 3", 128, 0,
         "Joint Stereo", true},
        {"candidate swallows the real header", QByteArray("\xFF\xFF\xFF\xFB\x90\x44", 6), true, "MPEG 1 Layer 1", 0, 0,
         "Mono", false},
        {"header cut off", QByteArray("\x00\xFF\xFB", 3), true, "MPEG 1 Layer 3", 0, 0, "", false},
        {"nothing found", zeros, false, "", 0, 0, "", false},
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The four bytes "skip" come before each case, and the search starts at offset 4, just
        // past them.
        const QString path = writeFile("audio.bin", QByteArray("skip") + c.bytes);
        MpegAudioHeader h;
        // Starts from "stale" so each case shows that versionLayer is overwritten. Cases that
        // return false still expect the fields decoded from the rejected header.
        h.versionLayer = "stale";
        EXPECT_EQ(findMpegAudioHeader(path, h, 4), c.result);
        EXPECT_EQ(h.versionLayer, c.versionLayer);
        EXPECT_EQ(h.bitrateKbps, c.bitrate);
        EXPECT_EQ(h.sampleRate, c.sampleRate);
        EXPECT_EQ(h.channelMode, c.channelMode);
        EXPECT_EQ(h.isStereo, c.stereo);
    }
    MpegAudioHeader h;
    // A file shorter than the start offset, and a missing file, both return true with versionLayer
    // left empty.
    EXPECT_TRUE(findMpegAudioHeader(writeFile("short.bin", "abc"), h, 10));
    EXPECT_TRUE(h.versionLayer.isEmpty());
    EXPECT_TRUE(findMpegAudioHeader(work() + "/missing.bin", h, 0));
}

TEST(MediaNames, CodecNames)
{
    // "ABCD" matches its own entry, while "Abcd" falls back to the first case-insensitive match.
    // Codes not in the table come back unchanged, and "empt" gets the empty name of its entry
    // rather than its own text.
    const std::vector<CodecName> table = {{"abcd", "first"}, {"ABCD", "second"}, {"", "empty code"}, {"EMPT", ""}};
    const struct {
        QString code;
        QString name;
    } cases[] = {
        {"ABCD", "second"},
        {"abcd", "first"},
        {"Abcd", "first"},
        {"", "empty code"},
        {"empt", ""},
        {"xvid", "xvid"},
        {QString(4, QChar(0)), QString(4, QChar(0))},
        {"a b ", "a b "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lookupCodecName(table, c.code), c.name) << c.code.toStdString();
}

TEST(MediaNames, WaveFormatNames)
{
    // The first entry for 85 wins over the later one. Numbers missing from the table, negative
    // ones included, come back as decimal text.
    const std::vector<WaveFormatName> table = {{1, "PCM"}, {85, "MP3"}, {85, "later"}, {-2, "minus"}};
    EXPECT_EQ(lookupWaveFormatName(table, 85), "MP3");
    EXPECT_EQ(lookupWaveFormatName(table, -2), "minus");
    EXPECT_EQ(lookupWaveFormatName(table, 2), "2");
    EXPECT_EQ(lookupWaveFormatName(table, -7), "-7");
    EXPECT_EQ(lookupWaveFormatName({WaveFormatName{}}, 0), "");
}

TEST(MediaNames, FrameRates)
{
    const char* texts[] = {"0", "23.976", "24", "25", "29.97", "30", "50", "59.94", "60", "0"};
    for (int code = 0; code <= 9; ++code)
        EXPECT_EQ(mpegFrameRateText(code), texts[code]);
    // Codes outside 0 to 9 give "0", as do codes 0 and 9 themselves.
    EXPECT_EQ(mpegFrameRateText(15), "0");
    EXPECT_EQ(mpegFrameRateText(-1), "0");
}

// The file is removed, or another put at its path, while the forward scan
// serves the event loop: every later scan still reads the file opened at the
// start, never what its path names now.
TEST_F(MediaTest, MpegFileGoneOrReplacedDuringAScanIsReadToItsEnd)
{
    context.yieldDuringScans = true;
    MpegStream silent;
    silent.audioHeader.clear();
    silent.lastTime = {0, 0, 5, 0};
    // The other file has no sound and a 5-second last time code. Reading it through the path would
    // change the expected length and sound, so the results show which file was scanned.
    const QString other = writeFile("other.mpg", mpeg(silent));
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        const QString path = writeFile("scanned.mpg", mpeg(MpegStream{}));
        // With yielding on, this timer fires during the scan and removes the scanned file or
        // renames the other file over it.
        QTimer::singleShot(0, [&] {
            if (replaced)
                ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
            else
                ASSERT_TRUE(QFile::remove(path));
        });
        MediaInfo info;
        EXPECT_EQ(getMediaProperties(path, info, context), -1);
        EXPECT_EQ(info.width, "352");
        EXPECT_EQ(info.lengthSeconds, "101");
        EXPECT_EQ(info.soundPresence, "Sound");
        EXPECT_EQ(info.soundFrequency, "48000");
        // Neither removing nor replacing the file may write an error file.
        EXPECT_FALSE(QFile::exists(logs->errorFile()));
    }
}

TEST_F(MediaTest, MpegBlockSizeOutOfRange)
{
    // A zero, a negative and a huge block size must each still yield the picture size and the
    // sound.
    for (qint64 size : {qint64(0), qint64(-5), qint64(1) << 62}) {
        context.mpegBytesToRead = size;
        const MediaInfo info = read("b.mpg", mpeg(MpegStream{}));
        EXPECT_EQ(info.width, "352") << size;
        EXPECT_EQ(info.soundPresence, "Sound") << size;
    }
}
