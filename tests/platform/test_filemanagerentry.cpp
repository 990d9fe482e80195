#include "desktop_entry.h"
#include "platform/system/filemanagerentry.h"
#include "test_support.h"

#include <cstdio>
#include <fcntl.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/types.h>

using namespace platform;

namespace platform {
// Readable failures in the test output instead of a byte dump.
void PrintTo(const FileManagerFailure& f, std::ostream* os)
{
    *os << '{' << f.path.toStdString() << ": " << f.reason.toStdString() << '}';
}
} // namespace platform

namespace {

const FileManagerFailures none;

QString xmlUnescaped(QString s)
{
    return s.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
}

// The command of our element in Thunar's file, split as Thunar splits it: %f
// becomes the quoted folder, "%%" a percent sign, then shell rules. The shell's
// double quotes take the same backslashes as a desktop entry's.
QStringList thunarArguments(const QByteArray& file, const QString& folder)
{
    const QString text = QString::fromUtf8(file);
    const qsizetype at = text.indexOf(QString("<unique-id>%1</unique-id>").arg(kThunarActionId));
    if (at < 0)
        return {};
    const qsizetype from = text.indexOf("<command>", at) + 9;
    const QString command = xmlUnescaped(text.mid(from, text.indexOf("</command>", from) - from));
    return desktopExecArguments(QString(command).replace("\\", "\\\\"), folder);
}

// desktop-file-validate knows only application entries: the Exec value is
// checked in one of those.
QString execComplaints(const QString& exec, const QString& scratch)
{
    writeFileBytes(scratch, "[Desktop Entry]\nType=Application\nName=Check\nExec=" + exec.toUtf8() + "\n");
    return desktopFileComplaints(scratch);
}

int occurrences(const QByteArray& text, const QByteArray& part)
{
    return text.count(part);
}

// A user's Thunar file as Thunar writes it, and one edited by hand.
const QByteArray userThunarFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<actions>\n"
                                  "<action>\n"
                                  "\t<icon>utilities-terminal</icon>\n"
                                  "\t<name>Open Terminal Here</name>\n"
                                  "\t<submenu></submenu>\n"
                                  "\t<unique-id>1700000000000001-1</unique-id>\n"
                                  "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
                                  "\t<description>Example for a custom action</description>\n"
                                  "\t<range></range>\n"
                                  "\t<patterns>*</patterns>\n"
                                  "\t<startup-notify/>\n"
                                  "\t<directories/>\n"
                                  "</action>\n"
                                  "<action>\n"
                                  "\t<icon></icon>\n"
                                  "\t<name>Zip &amp; keep</name>\n"
                                  "\t<submenu>Archive</submenu>\n"
                                  "\t<unique-id>1700000000000002-2</unique-id>\n"
                                  "\t<command>zip -r %n.zip %n</command>\n"
                                  "\t<description></description>\n"
                                  "\t<range></range>\n"
                                  "\t<patterns>*</patterns>\n"
                                  "\t<directories/>\n"
                                  "\t<other-files/>\n"
                                  "</action>\n"
                                  "</actions>\n";
const QByteArray handThunarFile =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n"
    "<!-- mine: Grüße -->\r\n"
    "  <actions   >\r\n"
    "    <action><name>A</name><unique-id>x</unique-id><command><![CDATA[a <b>]]></command>"
    "</action>\r\n"
    "  </actions>\r\n"
    "<!-- after -->";

// Thunar's defaults as a distribution ships them: a document type with an
// internal subset, translations, blank lines, no unique id.
const QByteArray thunarDefaults = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!DOCTYPE actions [\n"
                                  "  <!ELEMENT actions (action)+>\n"
                                  "  <!ELEMENT name (#PCDATA)>\n"
                                  "  <!ATTLIST name xml:lang CDATA #IMPLIED>\n"
                                  "]>\n"
                                  "<actions>\n"
                                  "\n"
                                  "  <action>\n"
                                  "    <icon>utilities-terminal</icon>\n"
                                  "    <patterns>*</patterns>\n"
                                  "    <range/>\n"
                                  "    <name>Open Terminal Here</name>\n"
                                  "    <name xml:lang=\"de\">Terminal hier \xC3\xB6\x66\x66nen</name>\n"
                                  "    <command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
                                  "    <description>Example for a custom action</description>\n"
                                  "    <startup-notify/>\n"
                                  "    <directories/>\n"
                                  "  </action>\n"
                                  "\n"
                                  "</actions>\n";

} // namespace

class FileManagerEntryTest : public TempEnv {
protected:
    // Thunar's defaults below root() are for every user to read, as in
    // /etc/xdg: a run as root copies no other.
    void SetUp() override
    {
        TempEnv::SetUp();
        ASSERT_EQ(::chmod(QFile::encodeName(root()).constData(), 0711), 0);
    }
    FileManagerPlaces places() const { return fileManagerPlaces(); }
    QStringList ownFiles() const
    {
        const FileManagerPlaces p = places();
        return {p.actions, p.serviceMenu, p.nemoAction};
    }
    // Every file below the temporary home's data and configuration folders.
    QStringList allFiles() const
    {
        QStringList files;
        for (const char* base : {"/data", "/config"}) {
            QDirIterator it(root() + base, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next().mid(root().size());
        }
        files.sort();
        return files;
    }
    QString defaultsFile() const { return systemConfig() + "/Thunar/uca.xml"; }
    static QByteArray ourElement() { return thunarActionElement("/usr/bin/vexorren").toUtf8() + "\n"; }
    // The Thunar file with our element and the comment we end a started file with taken out.
    QByteArray withoutOurs(QByteArray file) const
    {
        file.replace(ourElement(), "");
        const qsizetype mark = file.lastIndexOf("<!-- Started for the folder action of Vexor Renamer");
        return mark < 0 ? file : file.left(mark);
    }
};

TEST_F(FileManagerEntryTest, ThePlacesComeFromTheXdgFoldersUnlessTheyAreRelative)
{
    const FileManagerPlaces p = places();
    EXPECT_EQ(p.actions, root() + "/data/file-manager/actions/vexorren.desktop");
    EXPECT_EQ(p.serviceMenu, root() + "/data/kio/servicemenus/vexorren.desktop");
    EXPECT_EQ(p.nemoAction, root() + "/data/nemo/actions/vexorren.nemo_action");
    EXPECT_EQ(p.thunar, root() + "/config/Thunar/uca.xml");
    EXPECT_EQ(p.oldEntry, root() + "/data/applications/vexorren-folder.desktop");

    const QByteArray data = qgetenv("XDG_DATA_HOME"), config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", "relative/data");
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(places().actions, QDir::homePath() + "/.local/share/file-manager/actions/vexorren.desktop");
    EXPECT_EQ(places().thunar, QDir::homePath() + "/.config/Thunar/uca.xml");
    qputenv("XDG_DATA_HOME", data);
    qputenv("XDG_CONFIG_HOME", config);
}

TEST_F(FileManagerEntryTest, CommandArgumentsAreQuotedForEveryFormat)
{
    struct Case {
        const char* path;
        const char* quoted; // "" when no command line can hold it
    };
    const Case cases[] = {
        {"/usr/bin/vexorren", R"("/usr/bin/vexorren")"},
        {"/opt/my apps/vexorren", R"("/opt/my apps/vexorren")"},
        {R"(/opt/say "hi"/vexorren)", R"("/opt/say \"hi\"/vexorren")"},
        {R"(/opt/back\slash/vexorren)", R"("/opt/back\\slash/vexorren")"},
        {"/opt/$HOME/vexorren", R"("/opt/\$HOME/vexorren")"},
        {"/opt/`id`/vexorren", R"("/opt/\`id\`/vexorren")"},
        {"/opt/100%/vexorren", R"("/opt/100%%/vexorren")"},
        {"/opt/it's <&>/vexorren", R"("/opt/it's <&>/vexorren")"},
        {"/opt/tab\there/vexorren", ""},
        {"/opt/line\nbreak/vexorren", ""},
    };
    const QString folder = R"(/home/me/My "odd" $dir 50% it's)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString program = QString::fromUtf8(c.path);
        EXPECT_EQ(quotedCommandArgument(program), QString::fromUtf8(c.quoted));
        EXPECT_EQ(desktopExecArgument(program), QString::fromUtf8(c.quoted).replace("\\", "\\\\"));
        const QStringList texts = {fileManagerActionText(program), serviceMenuText(program), nemoActionText(program),
                                   thunarActionElement(program)};
        if (!*c.quoted) {
            EXPECT_EQ(texts, QStringList({"", "", "", ""}));
            continue;
        }
        const QStringList expected = {program, "/p", folder};
        for (const QString& text : texts.mid(0, 2))
            EXPECT_EQ(desktopExecArguments(desktopExecValue(text), folder), expected);
        // Nemo's field code of the selected path is %F.
        EXPECT_EQ(desktopExecArguments(desktopExecValue(texts[2]).replace("%F", "%f"), folder), expected);
        EXPECT_EQ(thunarArguments(thunarActionElement(program).toUtf8(), folder), expected);
        EXPECT_EQ(execComplaints(desktopExecValue(texts[0]), work() + "/check.desktop"), QString());
    }
    // Only an absolute program.
    EXPECT_EQ(fileManagerActionText("vexorren"), QString());
    EXPECT_EQ(thunarActionElement("bin/vexorren"), QString());
}

TEST_F(FileManagerEntryTest, EveryFormatIsWrittenReadBackAndRemoved)
{
    const QString program = work() + R"(/odd "bin" $dir\100%/it's vexorren)";
    ASSERT_EQ(writeFileManagerEntries(program), none);
    const FileManagerPlaces p = places();
    EXPECT_EQ(allFiles(),
              QStringList({"/config/Thunar/uca.xml", "/data/file-manager/actions/vexorren.desktop",
                           "/data/kio/servicemenus/vexorren.desktop", "/data/nemo/actions/vexorren.nemo_action"}));
    const QString folder = "/home/me/My Music";
    const QStringList expected = {program, "/p", folder};

    const QString action = readText(p.actions);
    for (const char* line : {"[Desktop Entry]", "Type=Action", "Name=Start Vexor Renamer...", "Profiles=folder;",
                             "[X-Action-Profile folder]", "MimeTypes=inode/directory;"})
        EXPECT_TRUE(action.split('\n').contains(line)) << line;
    EXPECT_EQ(desktopExecArguments(desktopExecValue(action), folder), expected);

    const QString service = readText(p.serviceMenu);
    for (const char* line : {"Type=Service", "MimeType=inode/directory;", "Actions=startVexorRenamer;",
                             "[Desktop Action startVexorRenamer]", "Name=Start Vexor Renamer..."})
        EXPECT_TRUE(service.split('\n').contains(line)) << line;
    EXPECT_EQ(desktopExecArguments(desktopExecValue(service), folder), expected);
    EXPECT_TRUE(QFileInfo(p.serviceMenu).permissions() & QFileDevice::ExeOwner);

    const QString nemo = readText(p.nemoAction);
    for (const char* line : {"[Nemo Action]", "Name=Start Vexor Renamer...", "Selection=s", "Extensions=dir;"})
        EXPECT_TRUE(nemo.split('\n').contains(line)) << line;
    EXPECT_TRUE(desktopExecValue(nemo).endsWith(" /p %F"));

    const QByteArray thunar = fileBytes(p.thunar);
    EXPECT_EQ(thunarArguments(thunar, folder), expected);
    EXPECT_EQ(occurrences(thunar, "<action>"), 1);
    EXPECT_TRUE(thunar.contains("<name>Start Vexor Renamer...</name>"));
    EXPECT_TRUE(thunar.contains("<directories/>"));

    // Written again for another program: each place holds the new one once.
    ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
    EXPECT_EQ(desktopExecArguments(desktopExecValue(readText(p.actions)), "/d"),
              QStringList({"/usr/bin/vexorren", "/p", "/d"}));
    EXPECT_EQ(thunarArguments(fileBytes(p.thunar), "/d"), QStringList({"/usr/bin/vexorren", "/p", "/d"}));
    EXPECT_EQ(occurrences(fileBytes(p.thunar), "<action>"), 1);
    EXPECT_EQ(allFiles().size(), 4); // no temporary file left

    // No application entry and no mimeapps.list: the renamer never handles folders.
    for (const QString& file : allFiles())
        EXPECT_FALSE(file.contains("applications") || file.contains("mimeapps")) << file.toStdString();

    ASSERT_EQ(removeFileManagerEntries(), none);
    // Thunar's file was ours alone: it goes, and Thunar shows its defaults again.
    EXPECT_EQ(allFiles(), QStringList());
    EXPECT_EQ(removeFileManagerEntries(), none);
}

TEST_F(FileManagerEntryTest, TheUsersOtherThunarActionsStayByteForByte)
{
    const QString thunar = places().thunar;
    for (const QByteArray& original : {userThunarFile, handThunarFile}) {
        SCOPED_TRACE(original.left(60).toStdString());
        writeFileBytes(thunar, original);
        ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
        const QByteArray with = fileBytes(thunar);
        const QByteArray element = thunarActionElement("/usr/bin/vexorren").toUtf8() + "\n";
        ASSERT_EQ(occurrences(with, element), 1);
        EXPECT_EQ(QByteArray(with).replace(element, ""), original);
        EXPECT_EQ(thunarArguments(with, "/x"), QStringList({"/usr/bin/vexorren", "/p", "/x"}));

        // A save with nothing to change leaves the file alone.
        const struct stat before = [&] {
            struct stat st {};
            ::stat(QFile::encodeName(thunar).constData(), &st);
            return st;
        }();
        ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
        struct stat after {};
        ::stat(QFile::encodeName(thunar).constData(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);

        ASSERT_EQ(removeFileManagerEntries(), none);
        EXPECT_EQ(fileBytes(thunar), original);
    }

    // Where Thunar itself put our element, among the user's, and twice.
    const QByteArray ours = thunarActionElement("/old/vexorren").toUtf8() + "\n";
    const qsizetype second = userThunarFile.indexOf("<action>", 20);
    QByteArray moved = userThunarFile;
    moved.insert(second, ours);
    moved.insert(moved.indexOf("</actions>"), ours);
    writeFileBytes(thunar, moved);
    ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
    const QByteArray once = fileBytes(thunar);
    EXPECT_EQ(occurrences(once, QByteArray("<unique-id>") + kThunarActionId), 1);
    EXPECT_EQ(once.indexOf(kThunarActionId) > second, true);
    EXPECT_EQ(thunarArguments(once, "/x"), QStringList({"/usr/bin/vexorren", "/p", "/x"}));
    ASSERT_EQ(removeFileManagerEntries(), none);
    EXPECT_EQ(fileBytes(thunar), userThunarFile);

    // An empty list written as <actions/> opens up to hold ours.
    writeFileBytes(thunar, "<?xml version=\"1.0\"?>\n<actions/>\n");
    ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
    EXPECT_EQ(thunarArguments(fileBytes(thunar), "/x"), QStringList({"/usr/bin/vexorren", "/p", "/x"}));
    ASSERT_EQ(removeFileManagerEntries(), none);
    EXPECT_EQ(fileBytes(thunar), "<?xml version=\"1.0\"?>\n<actions>\n</actions>\n");
}

// Refused with its reason when adding; when removing, a file that does not
// even mention our element holds nothing to remove and is no failure.
TEST_F(FileManagerEntryTest, AThunarFileThatDoesNotParseIsRefusedAndKept)
{
    const QString thunar = places().thunar;
    const QByteArray cases[] = {
        "<actions><action></actions>",
        "not xml at all",
        "<?xml version=\"1.0\"?>\n<other><action/></other>\n",
        "<actions>\xff\xfe</actions>",
        QByteArray("<actions><action><unique-id>") + kThunarActionId + "</unique-id></action>",
    };
    for (const QByteArray& bad : cases) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(thunarFileWith(bad, "<action/>"), std::nullopt);
        writeFileBytes(thunar, bad);
        EXPECT_EQ(writeFileManagerEntries("/usr/bin/vexorren"),
                  FileManagerFailures({{thunar, "is not a well-formed file of custom actions; the action was not "
                                                "added there"}}));
        EXPECT_EQ(fileBytes(thunar), bad);
        // The other places are still written.
        EXPECT_TRUE(QFileInfo::exists(places().actions));
        const FileManagerFailures removing = removeFileManagerEntries();
        if (bad.contains(kThunarActionId))
            EXPECT_EQ(removing, FileManagerFailures({{thunar, "is not a well-formed file of custom actions; the "
                                                              "action was not removed there"}}));
        else
            EXPECT_EQ(removing, none);
        EXPECT_EQ(fileBytes(thunar), bad);
        EXPECT_FALSE(QFileInfo::exists(places().actions));
    }
}

// A link in any place is never written through: what it names keeps its
// bytes. Our own files replace the link; Thunar's, the user's file too, is
// refused. Other non-regular files in the place never hang the save.
TEST_F(FileManagerEntryTest, ALinkInAnyPlaceIsNeverWrittenThrough)
{
    const FileManagerPlaces p = places();
    const QByteArray precious = "precious data\n";
    const QString target = writeFile("target.txt", precious);
    const QStringList own = {p.actions, p.serviceMenu, p.nemoAction, p.oldEntry};
    const auto linkAll = [&](const QString& to) {
        for (const QString& place : own + QStringList{p.thunar}) {
            QFile::remove(place);
            QDir().mkpath(QFileInfo(place).path());
            ASSERT_TRUE(QFile::link(to, place)) << place.toStdString();
        }
    };

    for (const QString& to : {target, work() + "/missing.txt"}) {
        SCOPED_TRACE(to.toStdString());
        linkAll(to);
        EXPECT_EQ(writeFileManagerEntries("/usr/bin/vexorren"),
                  FileManagerFailures({{p.thunar, "is a symbolic link; the action was not added there"}}));
        EXPECT_EQ(fileBytes(target), precious);
        EXPECT_FALSE(QFileInfo::exists(work() + "/missing.txt"));
        for (const QString& place : own.mid(0, 3)) {
            EXPECT_FALSE(QFileInfo(place).isSymLink()) << place.toStdString();
            EXPECT_TRUE(readText(place).contains("Start Vexor Renamer...")) << place.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(p.oldEntry) || QFileInfo(p.oldEntry).isSymLink());
        EXPECT_TRUE(QFileInfo(p.thunar).isSymLink());

        // Removing: the links go, what they name stays; a Thunar link whose
        // file holds nothing of ours is nothing to remove.
        linkAll(to);
        EXPECT_EQ(removeFileManagerEntries(), none);
        EXPECT_EQ(fileBytes(target), precious);
        for (const QString& place : own)
            EXPECT_FALSE(QFileInfo(place).isSymLink() || QFileInfo::exists(place)) << place.toStdString();
    }

    // A Thunar link to a file that holds our element cannot be cleaned without
    // writing through it: refused, the file unchanged.
    const QByteArray withOurs = userThunarFile.left(userThunarFile.indexOf("</actions>")) +
                                thunarActionElement("/usr/bin/vexorren").toUtf8() + "\n</actions>\n";
    const QString dotfile = writeFile("dotfiles/uca.xml", withOurs);
    QFile::remove(p.thunar);
    ASSERT_TRUE(QFile::link(dotfile, p.thunar));
    EXPECT_EQ(removeFileManagerEntries(),
              FileManagerFailures({{p.thunar, "is a symbolic link; the action was not removed there"}}));
    EXPECT_EQ(fileBytes(dotfile), withOurs);
    EXPECT_TRUE(QFileInfo(p.thunar).isSymLink());
    QFile::remove(p.thunar);

    // A FIFO in every place: ours are replaced, Thunar's is refused, nothing blocks.
    for (const QString& place : own + QStringList{p.thunar}) {
        QFile::remove(place);
        ASSERT_EQ(::mkfifo(QFile::encodeName(place).constData(), 0644), 0);
    }
    EXPECT_EQ(writeFileManagerEntries("/usr/bin/vexorren"),
              FileManagerFailures({{p.thunar, "is not a regular file; the action was not added there"}}));
    for (const QString& place : own.mid(0, 3))
        EXPECT_TRUE(QFileInfo(place).isFile() && readText(place).contains("Start Vexor Renamer..."));
    EXPECT_FALSE(QFileInfo::exists(p.oldEntry));
    EXPECT_EQ(removeFileManagerEntries(), none); // a FIFO holds nothing of ours
}

// A user without a Thunar file gets Thunar's defaults with our action, so the
// menu keeps "Open Terminal Here"; taking our action out again removes the
// copy while it is still what we started, so Thunar reads its defaults again.
TEST_F(FileManagerEntryTest, AUserWithoutAThunarFileStartsFromThunarsDefaults)
{
    const QString thunar = places().thunar;
    // Thunar's search order: the first folder that has the file. A relative or
    // empty entry does not count.
    const QString first = root() + "/xdg-first", second = root() + "/xdg-second", third = root() + "/xdg-third";
    QDir().mkpath(first);
    writeFileBytes(second + "/Thunar/uca.xml", thunarDefaults);
    writeFileBytes(third + "/Thunar/uca.xml", "<?xml version=\"1.0\"?>\n<actions>\n</actions>\n");
    writeFileBytes(root() + "/relative/Thunar/uca.xml", "<?xml version=\"1.0\"?>\n<actions>\n</actions>\n");
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(root());
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName("relative::" + first + ":" + second + ":" + third));
    EXPECT_EQ(thunarDefaultsFile(), second + "/Thunar/uca.xml");

    ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
    QDir::setCurrent(cwd);
    const QByteArray started = fileBytes(thunar);
    EXPECT_EQ(withoutOurs(started), thunarDefaults);
    EXPECT_EQ(started.indexOf(ourElement()), thunarDefaults.lastIndexOf("</actions>"));
    EXPECT_TRUE(started.contains("<name>Open Terminal Here</name>"));
    EXPECT_TRUE(started.endsWith(" -->\n"));
    EXPECT_EQ(thunarFileWith(started, QString()).has_value(), true);
    EXPECT_EQ(thunarArguments(started, "/x"), QStringList({"/usr/bin/vexorren", "/p", "/x"}));
    EXPECT_EQ(fileBytes(second + "/Thunar/uca.xml"), thunarDefaults);
    // Saved again, with or without the defaults: the file is the user's now and only our element counts.
    QFile::remove(second + "/Thunar/uca.xml");
    ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
    EXPECT_EQ(fileBytes(thunar), started);

    ASSERT_EQ(removeFileManagerEntries(), none);
    EXPECT_FALSE(QFileInfo::exists(thunar));
    EXPECT_EQ(allFiles(), QStringList());

    // Defaults updated after the start: the copy is still only ours and goes.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(systemConfig()));
    writeFileBytes(defaultsFile(), thunarDefaults);
    ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
    writeFileBytes(defaultsFile(), QByteArray(thunarDefaults).replace("Open Terminal Here", "Open a Terminal Here"));
    ASSERT_EQ(removeFileManagerEntries(), none);
    EXPECT_FALSE(QFileInfo::exists(thunar));
}

// Once anybody changed the copy, it is the user's file: only our element goes.
TEST_F(FileManagerEntryTest, AThunarFileWeStartedStaysOnceItChanged)
{
    const QString thunar = places().thunar;
    writeFileBytes(defaultsFile(), thunarDefaults);
    const QByteArray handAction =
        "<action><name>Mine</name><unique-id>1-1</unique-id><command>true</command></action>\n";
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> change; // the started file as changed
    };
    const Case cases[] = {
        {"an action added by hand", [&](QByteArray f) { return f.insert(f.indexOf("</actions>"), handAction); }},
        // Thunar writes the file anew without comments when the user edits actions there.
        {"saved by Thunar", [&](QByteArray f) { return f.left(f.lastIndexOf("<!--")); }},
        {"a blank line less", [&](QByteArray f) { return f.replace("<actions>\n\n", "<actions>\n"); }},
        {"our comment edited", [&](QByteArray f) { return f.replace("sha256 ", "sha256 0"); }},
        {"something after our comment", [&](QByteArray f) { return f + "<!-- mine -->\n"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(thunar);
        ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
        const QByteArray changed = c.change(fileBytes(thunar));
        writeFileBytes(thunar, changed);
        ASSERT_EQ(removeFileManagerEntries(), none);
        ASSERT_TRUE(QFileInfo::exists(thunar));
        EXPECT_EQ(fileBytes(thunar), QByteArray(changed).replace(ourElement(), ""));
        EXPECT_FALSE(fileBytes(thunar).contains(kThunarActionId));
    }
}

// Defaults that cannot be used leave the user's menu as before: the file
// starts with only our action, the save reports nothing, and the file goes
// again with our action. Usable ones of any shape are copied byte for byte.
TEST_F(FileManagerEntryTest, ThunarsDefaultsOfAnyShapeAreCopiedOrPassedOver)
{
    const QString thunar = places().thunar;
    const QByteArray onlyOurs = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";
    const QByteArray crlf =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<actions>\r\n<action><name>A</name></action>\r\n</actions>";
    struct Case {
        const char* name;
        std::function<void()> make;
        QByteArray rest; // the started file without our element and comment
    };
    const auto defaults = [&](const QByteArray& bytes) {
        return [&, bytes] { writeFileBytes(defaultsFile(), bytes); };
    };
    const auto inDefaultsPlace = [&](const std::function<bool(const QByteArray&)>& make) {
        return [&, make] {
            QDir().mkpath(systemConfig() + "/Thunar");
            ASSERT_TRUE(make(QFile::encodeName(defaultsFile())));
        };
    };
    const Case cases[] = {
        {"byte order mark, CR LF, no last line break", defaults(crlf), crlf},
        {"an empty list", defaults("<?xml version=\"1.0\"?>\n<actions/>\n"),
         "<?xml version=\"1.0\"?>\n<actions>\n</actions>\n"},
        {"a link to the defaults", inDefaultsPlace([&](const QByteArray& place) {
             return QFile::link(writeFile("shipped/uca.xml", thunarDefaults), QFile::decodeName(place));
         }),
         thunarDefaults},
        {"not well-formed", defaults(QByteArray(thunarDefaults).replace("</action>", "")), onlyOurs},
        {"another root", defaults("<?xml version=\"1.0\"?>\n<menu><action/></menu>\n"), onlyOurs},
        {"not UTF-8", defaults("<actions><action><name>\xff</name></action></actions>"), onlyOurs},
        {"empty", defaults(""), onlyOurs},
        {"a folder", inDefaultsPlace([](const QByteArray& place) { return ::mkdir(place.constData(), 0755) == 0; }),
         onlyOurs},
        {"a FIFO", inDefaultsPlace([](const QByteArray& place) { return ::mkfifo(place.constData(), 0644) == 0; }),
         onlyOurs},
        {"a dangling link", inDefaultsPlace([&](const QByteArray& place) {
             return QFile::link(work() + "/gone.xml", QFile::decodeName(place));
         }),
         onlyOurs},
        {"larger than 16 MB",
         defaults("<actions>" + QByteArray(16 * 1024 * 1024, ' ') + "<action><name>B</name></action></actions>"),
         onlyOurs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(systemConfig()).removeRecursively();
        QFile::remove(thunar);
        c.make();
        ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
        const QByteArray started = fileBytes(thunar);
        EXPECT_EQ(withoutOurs(started), c.rest);
        EXPECT_EQ(thunarArguments(started, "/x"), QStringList({"/usr/bin/vexorren", "/p", "/x"}));
        ASSERT_EQ(removeFileManagerEntries(), none);
        EXPECT_FALSE(QFileInfo::exists(thunar));
    }
}

// A file started by an earlier version, with its comment at the top, goes too.
TEST_F(FileManagerEntryTest, AThunarFileStartedByAnEarlierVersionStillGoes)
{
    writeFileBytes(places().thunar, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<!-- Written for the folder action of Vexor Renamer. -->\n"
                                    "<actions>\n" +
                                        ourElement() + "</actions>\n");
    ASSERT_EQ(removeFileManagerEntries(), none);
    EXPECT_FALSE(QFileInfo::exists(places().thunar));
}

TEST_F(FileManagerEntryTest, TheFailureTextNamesEachPlaceOnItsOwnLine)
{
    const QString longPath = "/" + QString(500, 'a') + "/uca.xml";
    const QString text = fileManagerFailureText(
        "Heading!", {{"/home/me/.config/Thunar/uca.xml", "is a symbolic link; the action was not added there"},
                     {"/tmp/odd\nname\x01\x7f\t/x.desktop", "could not be written: Permission denied"},
                     {longPath, "could not be removed: Is a directory"}});
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "Heading!");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "/home/me/.config/Thunar/uca.xml is a symbolic link; the action was not added there.");
    EXPECT_EQ(lines[3], "/tmp/odd\\nname\\x01\\x7F\\t/x.desktop could not be written: Permission denied.");
    EXPECT_LT(lines[4].size(), 450);
    EXPECT_TRUE(lines[4].startsWith("/aaa"));
    EXPECT_TRUE(lines[4].endsWith("aaa/uca.xml could not be removed: Is a directory."));
}

TEST_F(FileManagerEntryTest, TheOldFolderHandlerGoesAtTheFirstSave)
{
    const QString old = places().oldEntry;
    for (const bool create : {true, false}) {
        writeFileBytes(old, "[Desktop Entry]\nType=Application\nName=Start Vexor Renamer...\nExec=\"/x\" /p %f\n"
                            "MimeType=inode/directory;\nNoDisplay=true\n");
        writeFileBytes(root() + "/data/applications/other.desktop", "[Desktop Entry]\n");
        EXPECT_EQ(create ? writeFileManagerEntries("/usr/bin/vexorren") : removeFileManagerEntries(), none);
        EXPECT_FALSE(QFileInfo::exists(old));
        EXPECT_TRUE(QFileInfo::exists(root() + "/data/applications/other.desktop"));
    }
}

TEST_F(FileManagerEntryTest, AProgramPathNoFormatCanHoldWritesNothing)
{
    writeFileBytes(places().thunar, userThunarFile);
    const QString notHeld = "cannot hold the program's path; the action was not added there";
    const FileManagerPlaces p = places();
    EXPECT_EQ(writeFileManagerEntries("/opt/line\nbreak/vexorren"),
              FileManagerFailures(
                  {{p.actions, notHeld}, {p.serviceMenu, notHeld}, {p.nemoAction, notHeld}, {p.thunar, notHeld}}));
    EXPECT_EQ(allFiles(), QStringList({"/config/Thunar/uca.xml"}));
    EXPECT_EQ(fileBytes(places().thunar), userThunarFile);
}

// Root's save with the user's folders (sudo -E) leaves the user's Thunar file
// the user's, with its group and mode, and the files and folders it makes for
// the other file managers are the user's.
TEST_F(FileManagerEntryTest, ARootSaveLeavesTheUsersEntriesTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give files to another user";
    constexpr uid_t user = 65534;
    constexpr gid_t group = 4444;
    writeFileBytes(places().thunar, userThunarFile);
    ASSERT_TRUE(QDir().mkpath(root() + "/data"));
    for (const QString& entry : {root() + "/data", root() + "/config", root() + "/config/Thunar", places().thunar})
        ASSERT_EQ(::chown(QFile::encodeName(entry).constData(), user, group), 0) << entry.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(places().thunar).constData(), 0600), 0);
    ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
    EXPECT_EQ(occurrences(fileBytes(places().thunar), ourElement()), 1);
    QStringList notTheUsers;
    QDirIterator it(root() + "/data", QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList entries{places().thunar};
    while (it.hasNext())
        entries << it.next();
    for (const QString& entry : entries) {
        struct stat st {};
        if (::lstat(QFile::encodeName(entry).constData(), &st) != 0 || st.st_uid != user || st.st_gid != group)
            notTheUsers << entry;
    }
    EXPECT_EQ(notTheUsers, QStringList());
    EXPECT_EQ(entries.size(), 10); // three files, six folders above them, and Thunar's
    struct stat thunar {};
    ASSERT_EQ(::stat(QFile::encodeName(places().thunar).constData(), &thunar), 0);
    EXPECT_EQ(thunar.st_mode & 07777, 0600u);
}

// Root's save with the user's folders (sudo -E) follows no link of the user's
// above an entry: nothing is opened, made or changed in root's folders they
// lead to (not even read, to compare it or to find our action), and each
// place's failure names the link. Nor is anything removed through them when
// the option goes off.
TEST_F(FileManagerEntryTest, ARootSaveFollowsNoFolderLinkTheUserPlanted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs on another user's folders";
    constexpr uid_t user = 65534;
    const QString roots = root() + "/etc";
    const QByteArray rootsThunar = userThunarFile;
    writeFileBytes(roots + "/Thunar/uca.xml", rootsThunar);
    // Files of root's where the entries would be, with the mode we give ours.
    const QString rootsEntries[] = {roots + "/file-manager/actions/vexorren.desktop",
                                    roots + "/kio/servicemenus/vexorren.desktop", roots + "/nemo/vexorren.nemo_action"};
    const mode_t modes[] = {0644, 0755, 0644};
    for (size_t i = 0; i < std::size(rootsEntries); ++i) {
        writeFileBytes(rootsEntries[i], "root's\n");
        ASSERT_EQ(::chmod(QFile::encodeName(rootsEntries[i]).constData(), modes[i]), 0);
    }
    for (const char* folder : {"/data", "/config", "/data/nemo"}) {
        ASSERT_TRUE(QDir().mkpath(root() + folder));
        ASSERT_EQ(::chown(QFile::encodeName(root() + folder).constData(), user, user), 0);
    }
    const struct {
        QString link, to;
    } links[] = {
        {root() + "/data/file-manager", roots + "/file-manager"},
        {root() + "/data/kio", roots + "/kio"},
        {root() + "/data/nemo/actions", roots + "/nemo"},
        {root() + "/config/Thunar", roots + "/Thunar"},
    };
    FileManagerFailures written, removed;
    const FileManagerPlaces p = places();
    const QString* place[] = {&p.actions, &p.serviceMenu, &p.nemoAction, &p.thunar};
    for (size_t i = 0; i < std::size(links); ++i) {
        ASSERT_TRUE(QFile::link(links[i].to, links[i].link));
        ASSERT_EQ(::lchown(QFile::encodeName(links[i].link).constData(), user, user), 0);
        const QString why = links[i].link + " is a symbolic link owned by user 65534 in a folder another user may "
                                            "change; a run as root does not follow it";
        written.push_back({*place[i], "could not be written: " + why});
        removed.push_back({*place[i], "could not be removed: " + why});
    }
    // Every open of root's files, from here on.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QStringList watched(std::begin(rootsEntries), std::end(rootsEntries));
    watched << roots + "/Thunar/uca.xml";
    for (const QString& file : watched)
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(file).constData(), IN_OPEN), 0);
    const auto opened = [watch] {
        char events[4096];
        return ::read(watch, events, sizeof events) > 0;
    };

    EXPECT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), written);
    EXPECT_FALSE(opened());
    EXPECT_EQ(removeFileManagerEntries(), removed);
    EXPECT_FALSE(opened());

    QStringList inRoots;
    QDirIterator it(roots, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        inRoots << it.next().mid(roots.size());
    inRoots.sort();
    EXPECT_EQ(inRoots, QStringList({"/Thunar", "/Thunar/uca.xml", "/file-manager", "/file-manager/actions",
                                    "/file-manager/actions/vexorren.desktop", "/kio", "/kio/servicemenus",
                                    "/kio/servicemenus/vexorren.desktop", "/nemo", "/nemo/vexorren.nemo_action"}));
    for (const QString& entry : rootsEntries)
        EXPECT_EQ(fileBytes(entry), "root's\n") << entry.toStdString();
    EXPECT_EQ(fileBytes(roots + "/Thunar/uca.xml"), rootsThunar);
}

// Root's save with the user's folders and $XDG_CONFIG_DIRS (sudo -E) starts
// the user's Thunar file from Thunar's defaults only where every user may
// read them and no other user may change them: a file of root's that the user
// could not read never reaches the user's copy.
TEST_F(FileManagerEntryTest, ARootSaveCopiesNoDefaultsTheUserCouldNotRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs on another user's folders";
    constexpr uid_t user = 65534;
    const QByteArray secret = QByteArray(thunarDefaults).replace("Open Terminal Here", "SECRET-ACTION");
    const QString config = root() + "/config";
    ASSERT_TRUE(QDir().mkpath(config));
    ASSERT_EQ(::chown(QFile::encodeName(config).constData(), user, user), 0);
    const QString defaults = defaultsFile();
    const auto chmodded = [](const QString& path, mode_t mode) {
        return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    const auto chowned = [](const QString& path) {
        return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
    };
    struct Case {
        const char* name;
        std::function<bool()> make; // after the defaults were written, mode 0644, in folders of mode 0755
        bool copied;
    };
    const Case cases[] = {
        {"readable by every user", [] { return true; }, true},
        {"for root alone", [&] { return chmodded(defaults, 0600); }, false},
        {"for root's group", [&] { return chmodded(defaults, 0640); }, false},
        {"in a folder only root may enter", [&] { return chmodded(systemConfig() + "/Thunar", 0700); }, false},
        {"the user's file", [&] { return chowned(defaults); }, false},
        {"in a folder another user may change", [&] { return chowned(systemConfig() + "/Thunar"); }, false},
        {"in a folder open to everyone", [&] { return chmodded(systemConfig() + "/Thunar", 0777); }, false},
        {"root's link to it",
         [&] {
             return QFile::rename(defaults, systemConfig() + "/shipped.xml") &&
                    QFile::link(systemConfig() + "/shipped.xml", defaults);
         },
         true},
        {"the user's link to it",
         [&] {
             return QFile::rename(defaults, systemConfig() + "/shipped.xml") &&
                    QFile::link(systemConfig() + "/shipped.xml", defaults) && chowned(defaults);
         },
         false},
        {"root's link to a file for root alone",
         [&] {
             return QFile::rename(defaults, systemConfig() + "/shipped.xml") &&
                    chmodded(systemConfig() + "/shipped.xml", 0600) &&
                    QFile::link(systemConfig() + "/shipped.xml", defaults);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(systemConfig()).removeRecursively();
        QFile::remove(places().thunar);
        writeFileBytes(defaults, secret);
        ASSERT_TRUE(chmodded(defaults, 0644));
        ASSERT_TRUE(chmodded(systemConfig(), 0755));
        ASSERT_TRUE(chmodded(systemConfig() + "/Thunar", 0755));
        ASSERT_TRUE(c.make());
        ASSERT_EQ(writeFileManagerEntries("/usr/bin/vexorren"), none);
        const QByteArray started = fileBytes(places().thunar);
        EXPECT_EQ(started.contains("SECRET-ACTION"), c.copied);
        EXPECT_EQ(thunarArguments(started, "/x"), QStringList({"/usr/bin/vexorren", "/p", "/x"}));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(places().thunar).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, user);
    }
}

// Root's save or removal with the user's folders (sudo -E), while the user
// swaps Thunar's folder with a link to a folder only root may read. Here the
// link is in place as the run starts, and the user's folder comes back the
// very moment root's uca.xml is opened: a read by the path and a rewrite
// through a later walk would put root's actions into the user's file, as the
// user's. Root's file is never opened, the user's stays as it was, and the
// failure names the link that was not followed.
TEST_F(FileManagerEntryTest, ARootRunReadsNoThunarFileThroughALinkSwappedIn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs on another user's folders";
    constexpr uid_t user = 65534;
    const QString config = root() + "/config";
    const QString thunar = config + "/Thunar";
    const QString swapped = config + "/Thunar.swap";
    const QString roots = root() + "/roots";
    const QByteArray secret = QByteArray(userThunarFile).replace("Open Terminal Here", "SECRET-ACTION");
    const auto owned = [](const QString& path) {
        return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
    };
    const QString link = thunar + " is a symbolic link owned by user 65534 in a folder another user may change; "
                                  "a run as root does not follow it";
    struct Case {
        const char* name;
        std::function<FileManagerFailures()> run;
        QByteArray roots; // root's file: one the run would change
        QString reason;
    };
    const Case cases[] = {
        {"save", [] { return writeFileManagerEntries("/usr/bin/vexorren"); }, secret, "could not be written: " + link},
        {"removal", [] { return removeFileManagerEntries(); },
         QByteArray(secret).replace("</actions>", ourElement() + "</actions>"), "could not be removed: " + link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(config).removeRecursively();
        QDir(roots).removeRecursively();
        writeFileBytes(swapped + "/uca.xml", userThunarFile);
        for (const QString& entry : {config, swapped, swapped + "/uca.xml"})
            ASSERT_TRUE(owned(entry)) << entry.toStdString();
        writeFileBytes(roots + "/uca.xml", c.roots);
        ASSERT_EQ(::chmod(QFile::encodeName(roots).constData(), 0700), 0);
        ASSERT_TRUE(QFile::link(roots, thunar));
        ASSERT_TRUE(owned(thunar));
        FileManagerFailures failures;
        int opens = 0;
        {
            const OpenGate gate(roots + "/uca.xml", [&] {
                EXPECT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(thunar).constData(), AT_FDCWD,
                                      QFile::encodeName(swapped).constData(), RENAME_EXCHANGE),
                          0);
            });
            if (!gate.ok())
                GTEST_SKIP() << "this system does not let the test hold an open (fanotify)";
            failures = c.run();
            opens = gate.opens();
        }
        EXPECT_EQ(opens, 0);
        EXPECT_EQ(failures, FileManagerFailures({{places().thunar, c.reason}}));
        const QString usersFolder = QFileInfo(thunar).isSymLink() ? swapped : thunar;
        const QByteArray users = fileBytes(usersFolder + "/uca.xml");
        EXPECT_FALSE(users.contains("SECRET-ACTION"));
        EXPECT_TRUE(users == userThunarFile);
        EXPECT_TRUE(fileBytes(roots + "/uca.xml") == c.roots);
    }
}

// Root's run with the user's folders (sudo -E), where the user's uca.xml is a
// link of theirs to a file of root's that holds our action: root never follows
// it, not even to see whether there is anything of ours to take out, so root's
// file is never opened. The save refuses the link as for any user; a removal
// knows of nothing to remove there.
TEST_F(FileManagerEntryTest, ARootRunReadsNothingBehindTheUsersThunarLink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs on another user's folders";
    constexpr uid_t user = 65534;
    const QString roots = root() + "/roots";
    const QByteArray rootsFile = QByteArray(userThunarFile).replace("</actions>", ourElement() + "</actions>");
    writeFileBytes(roots + "/uca.xml", rootsFile);
    ASSERT_EQ(::chmod(QFile::encodeName(roots).constData(), 0700), 0);
    const QString thunar = places().thunar;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(thunar).path()));
    ASSERT_TRUE(QFile::link(roots + "/uca.xml", thunar));
    for (const QString& entry : {root() + "/config", root() + "/config/Thunar", thunar})
        ASSERT_EQ(::lchown(QFile::encodeName(entry).constData(), user, user), 0) << entry.toStdString();
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(roots + "/uca.xml").constData(), IN_OPEN), 0);
    const auto opened = [watch] {
        char events[4096];
        return ::read(watch, events, sizeof events) > 0;
    };

    EXPECT_EQ(writeFileManagerEntries("/usr/bin/vexorren"),
              FileManagerFailures({{thunar, "is a symbolic link; the action was not added there"}}));
    EXPECT_FALSE(opened());
    EXPECT_EQ(removeFileManagerEntries(), none);
    EXPECT_FALSE(opened());
    EXPECT_TRUE(QFileInfo(thunar).isSymLink());
    EXPECT_TRUE(fileBytes(roots + "/uca.xml") == rootsFile);
}
