/*
 * Tests for Mp3Library that write bytes built by the fixture helpers into the work folder, load
 * them, and check the load result against the tag object, the separate ID3v1 values, the ID3v2
 * frame set for each version and the stream values. One library object lives in the fixture and is
 * reused across loads, so several tests also check that a load replaces what the previous file
 * left behind. Other tests cover the bounded search for audio, damaged input, creation through
 * initMp3Library with its error log, and the probe used for content detection.
 */
#include "engine/logs.h"
#include "engine/mp3library.h"
#include "platform/system/failure.h"
#include "test_mp3fixtures.h"
#include "test_support.h"

#include <QFile>
#include <QRandomGenerator>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

using namespace mp3fx;

namespace {

// Adds one Mp3Library to the inherited temporary environment, whose helpers such as writeFile and
// work give the paths loaded here.
class Mp3LibraryTest : public TempEnv {
protected:
    Mp3Library lib;
};

} // namespace

TEST_F(Mp3LibraryTest, LoadAnswersByTagsAndAudio)
{
    // In this table load succeeds when a tag or MPEG audio is found: "tagsonly" loads without
    // audio and "plain" loads without a tag, while text, empty data, a blank ID3v1 block and a
    // single frame all fail.
    const struct {
        const char* file;
        QByteArray content;
        bool ok, id3v1, id3v2, audio;
        const char* title; // of the tag object
    } cases[] = {
        {"v1.mp3", frames(20) + id3v1(sampleV1), true, true, false, true, "V1 Title"},
        {"v23.mp3", id3v2(3, sampleV2) + frames(20), true, false, true, true, "Song"},
        {"both.mp3", id3v2(3, sampleV2) + frames(20) + id3v1(sampleV1), true, true, true, true, "Song"},
        {"plain.mp3", frames(20), true, false, false, true, ""},
        {"tagsonly.mp3", id3v2(3, sampleV2) + id3v1(sampleV1), true, true, true, false, "Song"},
        {"text.mp3", QByteArray("hello, this is not audio\n").repeated(100), false, false, false, false, ""},
        {"empty.mp3", QByteArray(), false, false, false, false, ""},
        // An "ID3" header with nothing in it, in front of other data: no tag.
        {"stray.mp3", QByteArray("ID3\3\0\0\0\0\0\0", 10) + QByteArray(5000, 'x'), false, false, false, false, ""},
        // An ID3v1 block of nothing but empty fields and no genre: no tag.
        {"blankv1.mp3", QByteArray(3000, 'x') + id3v1(V1{}), false, false, false, false, ""},
        // One frame alone is not taken for audio: the next one must follow it.
        {"oneframe.mp3", frames(1), false, false, false, false, ""},
    };
    for (const auto& c : cases) {
        const QString path = writeFile(c.file, c.content);
        // Each case starts from an emptied object, so a failing case cannot pass on values left by
        // the one before.
        lib.reset();
        EXPECT_EQ(lib.load(path), c.ok) << c.file;
        EXPECT_EQ(lib.tag().hasId3v1, c.id3v1) << c.file;
        EXPECT_EQ(lib.tag().hasId3v2Frames, c.id3v2) << c.file;
        // hasTag is expected to be true exactly when either tag flag is set.
        EXPECT_EQ(lib.hasTag(), c.id3v1 || c.id3v2) << c.file;
        EXPECT_EQ(lib.hasMpegAudio(), c.audio) << c.file;
        // The tag object takes ID3v1 values only when there is no ID3v2 tag: "v1" gives "V1
        // Title", but "both" gives the ID3v2 "Song".
        EXPECT_EQ(lib.tag().title, QString::fromLatin1(c.title)) << c.file;
    }
}

TEST_F(Mp3LibraryTest, MissingDirectoryAndLinkAreNotLoaded)
{
    const QString real = writeFile("real.mp3", frames(20));
    // A missing file, a directory with an mp3 name and a symbolic link are all refused.
    EXPECT_FALSE(lib.load(work() + "/missing.mp3"));
    EXPECT_FALSE(lib.load(makeDir("folder.mp3")));
    // Asserted, so that if the link cannot be created the test stops instead of the next check
    // passing for the wrong reason.
    ASSERT_TRUE(QFile::link(real, work() + "/link.mp3"));
    EXPECT_FALSE(lib.load(work() + "/link.mp3"));
    // The target of the link loads, so the refusal above comes from the link and not from its
    // content.
    EXPECT_TRUE(lib.load(real));
}

TEST_F(Mp3LibraryTest, TagObjectIsTheWholeId3v2TagNeverMerged)
{
    // ID3v2 with an empty title, ID3v1 with one: the tag object keeps the empty title.
    const Frames v2{{"TIT2", text("")}, {"TPE1", text("Band")}};
    ASSERT_TRUE(lib.load(writeFile("a.mp3", id3v2(3, v2) + frames(20) + id3v1(sampleV1))));
    const Mp3Tag& t = lib.tag();
    // Only the ID3v2 values fill the tag object: album stays empty because the ID3v2 tag has no
    // album frame, even though ID3v1 has one.
    EXPECT_EQ(t.title, "");
    EXPECT_EQ(t.artist, "Band");
    EXPECT_EQ(t.album, "");
    EXPECT_EQ(t.id3v1.title, "V1 Title");
    EXPECT_EQ(t.id3v1.album, "V1 Album");
}

TEST_F(Mp3LibraryTest, Id3v2ValuesAndFrames)
{
    ASSERT_TRUE(lib.load(writeFile("a.mp3", id3v2(3, sampleV2) + frames(20))));
    const Mp3Tag& t = lib.tag();
    EXPECT_EQ(t.title, "Song");
    EXPECT_EQ(t.artist, "Band");
    EXPECT_EQ(t.album, "Record");
    EXPECT_EQ(t.year, "1999");
    EXPECT_EQ(t.comment, "Nice");
    EXPECT_EQ(t.track, "3/12");
    EXPECT_EQ(t.genre, "Rock");
    EXPECT_EQ(t.id3v2Frames.version, 3);
    const Id3v2FrameSet& set = t.id3v2Frames.frames23;
    EXPECT_TRUE(set.frameIds.contains("TCOM"));
    EXPECT_EQ(set.frameText("TCOM"), "Writer");
    EXPECT_EQ(set.frameText("TBPM"), "120");
    // A frame the tag does not hold reads as an empty string.
    EXPECT_EQ(set.frameText("TENC"), "");
    // Only the set for the tag's own version is filled; the others stay empty.
    EXPECT_TRUE(t.id3v2Frames.frames22.frameIds.isEmpty());
    EXPECT_TRUE(t.id3v2Frames.frames24.frameIds.isEmpty());
}

TEST_F(Mp3LibraryTest, FrameSetOfEachVersionUsesFourLetterNames)
{
    const struct {
        int major;
        Frames frames;
        // Member pointer selecting which of the three version sets must hold this case's frames.
        const Id3v2FrameSet Id3v2Frames::*set;
    } cases[] = {
        {2, {{"TT2", text("Two")}, {"TCM", text("Writer2")}}, &Id3v2Frames::frames22},
        {3, {{"TIT2", text("Three")}, {"TCOM", text("Writer3")}}, &Id3v2Frames::frames23},
        {4, {{"TIT2", text("Four")}, {"TCOM", text("Writer4")}}, &Id3v2Frames::frames24},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(lib.load(writeFile(QString("v%1.mp3").arg(c.major), id3v2(c.major, c.frames) + frames(20))));
        const Id3v2Frames& f = lib.tag().id3v2Frames;
        EXPECT_EQ(f.version, c.major);
        // Version 2 stores "TCM", but its set is queried as "TCOM", so three-letter IDs are held
        // under four-letter names.
        EXPECT_EQ((f.*c.set).frameText("TCOM"), QString("Writer%1").arg(c.major));
        // The version 2 "TT2" frame also fills the tag object's title.
        EXPECT_FALSE(lib.tag().title.isEmpty()) << c.major;
    }
}

TEST_F(Mp3LibraryTest, GenreKeepsBareNumbers)
{
    const struct {
        QByteArray stored;
        const char* genre;
    } cases[] = {
        {"(17)Rock", "Rock"},           {"Rock", "Rock"}, {"(17)", "(17)"}, {"(4)Eurodisco", "(4)Eurodisco"},
        {"Rock (Live)", "Rock (Live)"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(lib.load(writeFile("g.mp3", id3v2(3, {{"TCON", text(c.stored)}}) + frames(5))));
        // Only "(17)Rock" loses its number prefix; "(4)Eurodisco" and a bare "(17)" come back as
        // stored, so the number is not replaced by a name.
        EXPECT_EQ(lib.tag().genre, QString::fromLatin1(c.genre)) << c.stored.constData();
    }
}

TEST_F(Mp3LibraryTest, Id3v1ValuesAndGenreNames)
{
    ASSERT_TRUE(lib.load(writeFile("a.mp3", frames(20) + id3v1(sampleV1))));
    const Id3v1Tag& v1 = lib.tag().id3v1;
    EXPECT_EQ(v1.artist, "V1 Artist");
    EXPECT_EQ(v1.year, "1987");
    EXPECT_EQ(v1.comment, "V1 Comment");
    // The ID3v1 track is an integer here, and the tag object below gives it as the text "5".
    EXPECT_EQ(v1.track, 5);
    EXPECT_EQ(v1.genreIndex, 13);
    // Without an ID3v2 tag the tag object is the ID3v1 tag.
    EXPECT_EQ(lib.tag().track, "5");
    EXPECT_EQ(lib.tag().genre, "Pop");
    EXPECT_EQ(Id3v1Tag::genreName(17), "Rock");
    // Indices outside the table, above or below it, both give "Unknown".
    EXPECT_EQ(Id3v1Tag::genreName(255), "Unknown");
    EXPECT_EQ(Id3v1Tag::genreName(-1), "Unknown");
}

TEST_F(Mp3LibraryTest, UnicodeTitleWrittenByTagLib)
{
    const QString path = writeFile("u.mp3", frames(20));
    {
        // TagLib's constructor takes a narrow path, so the Qt path is converted with the local
        // file name encoding.
        const QByteArray native = QFile::encodeName(path);
        // The scope closes the TagLib file before Mp3Library opens it.
        TagLib::MPEG::File f(native.constData(), false);
        f.ID3v2Tag(true)->setTitle(TagLib::String("Grüße 日本", TagLib::String::UTF8));
        f.ID3v1Tag(true)->setTitle("Title1");
        // Saved as ID3v2.3 along with an ID3v1 tag, removing any other tag types.
        ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v1 | TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                           TagLib::ID3v2::v3));
    }
    ASSERT_TRUE(lib.load(path));
    EXPECT_EQ(lib.tag().title, QString::fromUtf8("Grüße 日本"));
    EXPECT_EQ(lib.tag().id3v1.title, "Title1");
}

TEST_F(Mp3LibraryTest, StreamValues)
{
    const struct {
        const char* file;
        QByteArray content;
        const char *version, *layer, *mode;
        int bitrate, rate, seconds;
    } cases[] = {
        // 960 frames of 417 bytes at 128 kbit/s: 25.02 s.
        {"cbr.mp3", id3v2(3, sampleV2) + frames(960) + id3v1(sampleV1), "MPEG Version 1", "III", "Joint Stereo", 128,
         44100, 25},
        // The Xing header's count wins over the file length: 2489 frames are 65.02 s.
        {"vbr.mp3", xingFrames(20, 2489, 1040000), "MPEG Version 1", "III", "Joint Stereo", 128, 44100, 65},
        {"mono.mp3", frames(20, Mpeg2L3Mono, Mpeg2L3Length), "MPEG Version 2", "III", "Single Channel", 64, 22050, 0},
        {"layer2.mp3", frames(20, Mpeg1L2Dual), "MPEG Version 1", "II", "Dual Channel", 128, 44100, 0},
        // Data in front of the first frame is skipped.
        {"junk.mp3", QByteArray(3000, 'j') + frames(20), "MPEG Version 1", "III", "Joint Stereo", 128, 44100, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(lib.load(writeFile(c.file, c.content))) << c.file;
        ASSERT_TRUE(lib.hasMpegAudio()) << c.file;
        const Mp3StreamInfo& s = lib.streamInfo();
        EXPECT_EQ(s.mpegVersionText, c.version) << c.file;
        EXPECT_EQ(s.layerText, c.layer) << c.file;
        EXPECT_EQ(s.channelModeText, c.mode) << c.file;
        EXPECT_EQ(s.bitrate, c.bitrate) << c.file;
        EXPECT_EQ(s.sampleRate, c.rate) << c.file;
        // Durations are whole seconds: 20 frames of 417 bytes at 128 kbit/s last 20 * 417 * 8 /
        // 128000 = 0.52 s, so those cases expect 0.
        EXPECT_EQ(s.durationSeconds, c.seconds) << c.file;
    }
}

TEST_F(Mp3LibraryTest, FrameSearchIsBounded)
{
    // The tests work relative to this constant, so a change to its value needs no change here.
    const qint64 bound = Mp3Library::FrameSearchBytes;
    // Audio that starts inside the searched stretch is found, also behind a tag.
    EXPECT_TRUE(lib.load(writeFile("near.mp3", QByteArray(bound - 2000, '\0') + frames(20))));
    EXPECT_TRUE(lib.hasMpegAudio());
    // A large tag (built with 200000 as the third argument) so the gap below is counted only after
    // it; the audio still starts 2000 bytes inside the searched stretch.
    const QByteArray tag = id3v2(3, sampleV2, 200000);
    EXPECT_TRUE(lib.load(writeFile("behindtag.mp3", tag + QByteArray(bound - 2000, '\0') + frames(20))));
    EXPECT_TRUE(lib.hasMpegAudio());
    // Past it, a large file that is not MPEG is not scanned to its end.
    EXPECT_FALSE(lib.load(writeFile("far.mp3", QByteArray(bound + 1000, '\0') + frames(20))));
    EXPECT_FALSE(lib.hasMpegAudio());
    // A stray "ID3" deep inside other data is no tag either.
    EXPECT_FALSE(
        lib.load(writeFile("strayid3.mp3", QByteArray(300000, '\0') + id3v2(3, sampleV2) + QByteArray(1000, '\0'))));
}

TEST_F(Mp3LibraryTest, LoadReplacesThePreviousFileWithOrWithoutReset)
{
    const QString tagged = writeFile("tagged.mp3", id3v2(3, sampleV2) + frames(20) + id3v1(sampleV1));
    const QString plain = writeFile("plain.mp3", frames(20, Mpeg2L3Mono, Mpeg2L3Length));
    const QString junk = writeFile("junk.mp3", QByteArray(4000, 'x'));
    ASSERT_TRUE(lib.load(tagged));
    // Loading over a tagged file must clear its tag and stream values, which the next three checks
    // confirm.
    ASSERT_TRUE(lib.load(plain)); // no reset in between, as the content detection does
    EXPECT_FALSE(lib.hasTag());
    EXPECT_EQ(lib.tag().title, "");
    EXPECT_EQ(lib.streamInfo().sampleRate, 22050);
    ASSERT_TRUE(lib.load(tagged));
    // A failed load also clears what the tagged file left, so neither a tag nor audio remains.
    EXPECT_FALSE(lib.load(junk));
    EXPECT_FALSE(lib.hasTag());
    EXPECT_FALSE(lib.hasMpegAudio());
    ASSERT_TRUE(lib.load(tagged));
    lib.reset();
    EXPECT_FALSE(lib.hasTag());
    // After reset the stream values read as zero.
    EXPECT_EQ(lib.streamInfo().bitrate, 0);
}

TEST_F(Mp3LibraryTest, MalformedFilesNeverCrash)
{
    const QByteArray good = id3v2(3, sampleV2) + frames(20) + id3v1(sampleV1);
    QList<QByteArray> files;
    // Cuts inside the 10-byte ID3v2 header, right at its end, and inside the frames and tags.
    for (int cut : {3, 9, 10, 40, int(good.size()) / 2, int(good.size()) - 100})
        files << good.left(cut);
    // Headers that claim more than the file holds, and frame sizes beyond the tag.
    files << QByteArray("ID3\3\0\0\x7F\x7F\x7F\x7F", 10) + frames(3);
    files << QByteArray("ID3\4\0\0\0\0\1\0", 10) + "TIT2" + QByteArray("\x7F\x7F\x7F\x7F\0\0", 6) + "abc";
    files << QByteArray("ID3\3\0\0\0\0\1\0", 10) + "TIT2" + QByteArray("\xFF\xFF\xFF\xFF\0\0", 6) + "abc";
    files << QByteArray("ID3\x09\0\0\0\0\0\x20", 10) + QByteArray(32, '\xFF');
    // Fixed seed, so every run writes the same damaged files.
    QRandomGenerator rng(12345);
    for (int i = 0; i < 300; ++i) {
        // Sizes run from 1 to 5999 bytes, each byte random.
        QByteArray data(int(rng.bounded(1, 6000)), '\0');
        for (char& ch : data)
            ch = char(rng.bounded(256));
        // One in three random files gets an ID3 header in front, so the tag parser sees the rest
        // as its body.
        if (i % 3 == 0)
            data.prepend(QByteArray("ID3\3\0\0\0\0\x10\0", 10));
        if (i % 3 == 1) {
            // A real file with some bytes overwritten.
            data = good;
            for (int k = 0; k < 20; ++k)
                data[int(rng.bounded(int(data.size())))] = char(rng.bounded(256));
        }
        files << data;
    }
    int loaded = 0;
    for (int i = 0; i < files.size(); ++i)
        loaded += lib.load(writeFile(QString("bad%1.mp3").arg(i), files[i])) ? 1 : 0;
    // The real check is that none of these loads crash or hang; the count only shows some still
    // load.
    EXPECT_GT(loaded, 0); // the lightly damaged files still read
}

TEST_F(Mp3LibraryTest, CreationFailureIsLoggedAndKept)
{
    Logs logs(programFolder());
    // With the default factory the library is created, no failure is recorded and nothing is
    // written to the error log.
    const Mp3Component ok = initMp3Library(logs);
    EXPECT_NE(ok.mp3Library, nullptr);
    EXPECT_EQ(ok.mp3InitFailed, 0);
    EXPECT_EQ(logs.errorLogged, 0);

    const Mp3Component failed = initMp3Library(
        logs, []() -> std::unique_ptr<Mp3Library> { throw platform::Failure(7, QStringLiteral("Out of memory")); });
    EXPECT_EQ(failed.mp3Library, nullptr);
    EXPECT_EQ(failed.mp3InitFailed, -1);
    // A factory that returns null counts as a failure too, logged without an error number.
    const Mp3Component none = initMp3Library(logs, [] { return std::unique_ptr<Mp3Library>(); });
    EXPECT_EQ(none.mp3InitFailed, -1);

    const QStringList lines = readLines(logs.errorFile());
    // Exactly two lines: the successful creation writes none.
    ASSERT_EQ(lines.size(), 2);
    // Only the end is compared, since the line starts with a prefix that ends in ")".
    EXPECT_TRUE(lines[0].endsWith(") Error 7 (Out of memory) MP3 Init: Failed to initialize Mirelo Mp3 Library!"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("MP3 Init: Failed to initialize Mirelo Mp3 Library!"));
}

TEST_F(Mp3LibraryTest, ProbeForFileTypeDetection)
{
    const QString audio = writeFile("song.wav", frames(20));
    const QString tagOnly = writeFile("tag.bin", QByteArray(2000, 'x') + id3v1(sampleV1));
    const QString text = writeFile("notes.txt", "just words");
    // The captured probe takes opened content; the wrapper opens each path with links refused.
    const auto probe = [probe = mp3Probe(&lib)](const QString& path) {
        return probe(platform::openContent(path, platform::Links::Refused));
    };
    // A .wav name still passes, so the probe goes by content and not by extension.
    EXPECT_TRUE(probe(audio));
    EXPECT_FALSE(probe(tagOnly)); // loads, but holds no MPEG audio
    EXPECT_FALSE(probe(text));
    EXPECT_FALSE(probe(work() + "/missing"));
    // A probe made without a library answers false.
    EXPECT_FALSE(mp3Probe(nullptr)(platform::openContent(audio, platform::Links::Refused)));
}
