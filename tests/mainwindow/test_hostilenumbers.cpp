// Every stored number key with hostile texts, run unattended in every mode
// that reads it: the run ends with a known status, no name carries a number
// in floating point, no file is lost and the settings file stays whole. Only
// the start and step may fail a run the gate let through. One test per key
// and mode, so that each stays short also under the sanitizers.
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <deque>
#include <memory>

namespace {

using Keys = std::vector<std::pair<QString, QString>>;

// A mode that reads the key, with the stored options that make it read it.
struct ModeOfKey {
    const char* mode;
    Keys options;
};

// A key in one mode that reads it.
struct KeyInMode {
    const char* name; // of the test
    const char* key;
    QStringList corrected; // what the load may make of a stored text
    ModeOfKey mode;
    bool mayFail = false;  // a run the gate let through may fail
    bool longText = false; // also run a 2 MiB stored text
};

void PrintTo(const KeyInMode& k, std::ostream* os)
{
    *os << k.name;
}

const char* const kSection = "Vexor Renamer";
const QStringList kFiles = {"a1.txt", "b2.txt", "c3.txt"};

// One unattended run in a home of its own.
struct StoredRun {
    QString what;
    QString home;
    QString mode, key, stored;
    QStringList corrected;
    Keys options;
    bool mayFail = false;
    std::unique_ptr<QProcess> process;
};

QString folder(const StoredRun& r)
{
    return r.home + "/work";
}
QString settingsFile(const StoredRun& r)
{
    return r.home + "/config/Taborin/Taborin.ini";
}

} // namespace

class HostileNumbersTest : public TempEnv, public testing::WithParamInterface<KeyInMode> {
protected:
    // Makes the run's home, files and settings file and starts it.
    void prepare(StoredRun& r, int index)
    {
        r.home = root() + "/run" + QString::number(index);
        for (const char* d : {"/config/Taborin", "/data", "/program", "/home", "/work"})
            ASSERT_TRUE(QDir().mkpath(r.home + d));
        for (const QString& f : kFiles) {
            QFile file(folder(r) + "/" + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QFile ini(settingsFile(r));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QByteArray text = "[Other]\nkeep=1\n\n[" + QByteArray(kSection) + "]\n";
        for (const auto& [k, v] : r.options)
            text += k.toUtf8() + '=' + v.toUtf8() + '\n';
        // Blanks at a value's ends are kept only in quotes.
        const bool blankEnds = r.stored.startsWith(u' ') || r.stored.startsWith(u'\t') || r.stored.endsWith(u' ');
        const QByteArray value = r.stored.toUtf8();
        text += r.key.toUtf8() + '=' + (blankEnds ? '"' + value + '"' : value) + '\n';
        ASSERT_EQ(ini.write(text), text.size());
    }
    void launch(StoredRun& r)
    {
        QProcessEnvironment env = programEnvironment();
        env.insert("XDG_CONFIG_HOME", r.home + "/config");
        env.insert("XDG_DATA_HOME", r.home + "/data");
        env.insert("VEXORREN_HOME", r.home + "/program");
        env.insert("HOME", r.home + "/home");
        r.process = std::make_unique<QProcess>();
        r.process->setProcessEnvironment(env);
        r.process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        r.process->start(QCoreApplication::applicationDirPath() + "/vexorren", {"/p", folder(r), "/e", r.mode, "/x"});
    }
    void check(StoredRun& r)
    {
        SCOPED_TRACE(r.what.toStdString());
        ASSERT_TRUE(r.process->waitForFinished(120000));
        ASSERT_EQ(r.process->exitStatus(), QProcess::NormalExit);
        const int status = r.process->exitCode();
        EXPECT_TRUE(status == 0 || status == 1 || status == 2) << status;

        // Nothing lost: as many files as before, each one there; no name in
        // floating point; a run that failed to execute renamed nothing.
        const QStringList names = QDir(folder(r)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        EXPECT_EQ(names.size(), kFiles.size()) << names.join('|').toStdString();
        static const QRegularExpression floating(QStringLiteral("\\d[eE][-+]?\\d|inf|nan"),
                                                 QRegularExpression::CaseInsensitiveOption);
        for (const QString& n : names) {
            EXPECT_TRUE(QFileInfo(folder(r) + "/" + n).isFile()) << n.toStdString();
            EXPECT_FALSE(n.contains(floating)) << n.left(80).toStdString();
        }
        // Only a start or step fails a run the gate let through.
        QFile errors(r.home + "/program/errors.txt");
        if (errors.open(QIODevice::ReadOnly) && errors.readAll().contains("Failed To Execute")) {
            EXPECT_EQ(names, kFiles);
            EXPECT_TRUE(r.mayFail) << "the run failed";
        }

        // The settings file is whole: it parses, the other section and the
        // other keys are as they were, and the key holds the stored text or
        // what the load's correction made of it.
        QSettings ini(settingsFile(r), QSettings::IniFormat);
        EXPECT_EQ(ini.status(), QSettings::NoError);
        EXPECT_EQ(ini.value("Other/keep").toString(), "1");
        ini.beginGroup(kSection);
        for (const auto& [k, v] : r.options)
            EXPECT_EQ(ini.value(k).toString(), v) << k.toStdString();
        const QString saved = ini.value(r.key).toString();
        const bool kept = saved == r.stored;
        EXPECT_TRUE(kept || r.corrected.contains(saved))
            << r.key.toStdString() << " saved as " << saved.left(80).toStdString();
    }
};

namespace {

const ModeOfKey kEnumAuto{"modeenum", {{"txtEnumFormat", "<ENUM>_<NAME>"}, {"chkEnumAutoZeros", "1"}}};
const ModeOfKey kEnumFixed{"modeenum",
                           {{"txtEnumFormat", "<ENUM>_<NAME>"}, {"chkEnumAutoZeros", "0"}, {"txtEnumZeros", "2"}}};
const ModeOfKey kEnumPadding{"modeenum", {{"txtEnumFormat", "<ENUM>_<NAME>"}, {"chkEnumAutoZeros", "0"}}};
const ModeOfKey kReplace{"modereplace", {{"optReplace", "0"}, {"txtFind", "t"}, {"txtReplace", "T"}}};

// What the load may make of the stored texts: the upper tests, the minus
// rule of start and step ("--5" is "-5", " -5" is "- 5"), the leave
// correction of the box a mode's tab puts the focus in (the run leaves it),
// and the Replace boxes of 3 characters brought into 0-999 (a long text by
// its number). A start or step may fail the run (a number past 64 bits, or
// not a whole one); no other key may.
const KeyInMode kKeysInModes[] = {
    {"StartAuto", "txtEnumStart", {"999999999", "-5", "- 5"}, kEnumAuto, true},
    {"StartFixed", "txtEnumStart", {"999999999", "-5", "- 5"}, kEnumFixed, true, true},
    {"StepAuto", "txtEnumStep", {"999999", "-5", "- 5"}, kEnumAuto, true},
    {"StepFixed", "txtEnumStep", {"999999", "-5", "- 5"}, kEnumFixed, true},
    {"Padding", "txtEnumZeros", {"32"}, kEnumPadding},
    {"Normalize", "txtNormalize", {"99", "0"}, {"modenormalize", {}}},
    {"AddPosition", "txtAddPos", {}, {"modeadd", {{"txtAdd", "+"}}}},
    {"CropPosition", "txtCropPos", {}, {"modecrop", {{"txtCropNumber", "1"}}}},
    {"CropCount", "txtCropNumber", {"1"}, {"modecrop", {{"txtCropPos", "0"}}}},
    {"ReplaceStart", "txtReplaceStart", {"0", "999", "5"}, kReplace},
    {"ReplaceCount", "txtReplaceCount", {"0", "999", "5"}, kReplace},
};

QStringList hostileTexts()
{
    const QString nines = QString(400, u'9');
    return {
        "",
        "-",
        "--5",
        QString(1001, u'0') + "5",
        "100000000000000000000",
        "-100000000000000000000",
        nines,
        "-" + nines,
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "32768",
        "x7y",
        "1e5",
        "inf",
        "nan",
        "2.5",
        "-0.6",
        "1.0",
        "5.",
        " 5",
        "\t5",
        " -5",
    };
}

} // namespace

TEST_P(HostileNumbersTest, RunsEveryHostileText)
{
    const KeyInMode& k = GetParam();
    std::deque<StoredRun> runs;
    QStringList values = hostileTexts();
    // A long stored text: 2 MiB of zeros and a digit.
    if (k.longText)
        values << QString(2 * 1024 * 1024 - 1, u'0') + "4";
    for (const QString& value : values) {
        StoredRun r;
        r.what = QString::fromLatin1(k.key) + " in " + k.mode.mode + " = " + value.left(30);
        r.key = QString::fromLatin1(k.key);
        r.stored = value;
        r.corrected = k.corrected;
        r.mode = QString::fromLatin1(k.mode.mode);
        r.options = k.mode.options;
        r.mayFail = k.mayFail;
        runs.push_back(std::move(r));
    }
    int index = 0;
    for (StoredRun& r : runs)
        ASSERT_NO_FATAL_FAILURE(prepare(r, index++));
    // The runs are independent processes: a few at a time.
    const int atOnce = std::clamp(QThread::idealThreadCount(), 1, 8);
    size_t started = 0, checked = 0;
    while (checked < runs.size()) {
        while (started < runs.size() && started - checked < size_t(atOnce))
            launch(runs[started++]);
        check(runs[checked]);
        runs[checked++].process.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryNumberKeyInEveryModeThatReadsIt, HostileNumbersTest, testing::ValuesIn(kKeysInModes),
                         [](const testing::TestParamInfo<KeyInMode>& info) { return std::string(info.param.name); });
