/*
 * Tests the save step that puts the program into file managers' context menus and takes it out
 * again. Each test sets `shellShowVexor` in a `Settings`, runs `save` with `shellMenuStep`, and
 * then inspects the files under `root()`. It also checks the boxes that `ScriptedUi` recorded in
 * `asked` and the error lines the save logged. An entry is written, or removed, in four places: a
 * desktop file, a KIO service menu, a Nemo action, and an action inside Thunar's shared `uca.xml`.
 * Each place can fail on its own, and every failure is gathered into one message box per save.
 */
#include "desktop_entry.h"
#include "platform/system/filemanagerentry.h"
#include "settings/shellmenu.h"
#include "settings_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// `ui` records every box the step opens and answers from a queue that the cases fill, and `logs`
// is built on `programFolder()`, whose `errors.txt` and `replace.txt` the cases below clear
// between runs.
class ShellMenuTest : public SettingsTest {
protected:
    ScriptedUi ui;
    Logs logs{programFolder()};
    QString entry() const { return root() + "/data/file-manager/actions/vexorren.desktop"; }
};

// The save's step writes every place, says nothing while all goes well, and
// removes them again once the option is off.
TEST_F(ShellMenuTest, ASaveWritesTheActionsAndASaveWithTheOptionOffRemovesThem)
{
    // The Thunar file is shared with the user's own actions, so it is seeded with a foreign
    // action, "Mine", that must survive both the add and the removal.
    const QString thunar = root() + "/config/Thunar/uca.xml";
    const QByteArray mine = "<?xml version=\"1.0\"?>\n<actions>\n<action><name>Mine</name><unique-id>1-1</unique-id>"
                            "<command>true</command></action>\n</actions>\n";
    QDir().mkpath(root() + "/config/Thunar");
    {
        QFile f(thunar);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mine);
    }
    Settings s;
    s.shellShowVexor = 1;
    save(s, shellMenuStep(ui, nullptr, logs));
    EXPECT_TRUE(ui.asked.empty());
    const QString program = QCoreApplication::applicationFilePath();
    // The entry's Exec value, expanded with "/d" for the selected item, must give this test
    // binary's own path, then "/p", then "/d".
    EXPECT_EQ(desktopExecArguments(desktopExecValue(readText(entry())), "/d"), QStringList({program, "/p", "/d"}));
    for (const char* place : {"/data/kio/servicemenus/vexorren.desktop", "/data/nemo/actions/vexorren.nemo_action"})
        EXPECT_TRUE(readText(root() + place).contains(program)) << place;
    EXPECT_TRUE(readText(thunar).contains("<name>Mine</name>"));
    EXPECT_TRUE(readText(thunar).contains("<name>Start Vexor Renamer...</name>"));

    s.shellShowVexor = 0;
    save(s, shellMenuStep(ui, nullptr, logs));
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_FALSE(QFileInfo::exists(entry()));
    EXPECT_FALSE(QFileInfo::exists(root() + "/data/kio/servicemenus/vexorren.desktop"));
    EXPECT_FALSE(QFileInfo::exists(root() + "/data/nemo/actions/vexorren.nemo_action"));
    QFile f(thunar);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Removing our action must leave the Thunar file byte for byte as it was before the first
    // save, and not merely with an equivalent set of actions.
    EXPECT_EQ(f.readAll(), mine);
    // Nothing there: nothing to do and nothing to say.
    save(s, shellMenuStep(ui, nullptr, logs));
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(errorLines().filter("file manager entry"), QStringList());
}

// A link in the place of the entry: the save replaces the link and the file it
// names keeps its content; a Thunar file behind a link is refused with the box.
TEST_F(ShellMenuTest, ASaveNeverWritesThroughALink)
{
    const QString target = writeFile("notes.txt", "my notes\n");
    QDir().mkpath(QFileInfo(entry()).path());
    // The entry's path starts as a link to an ordinary file, which the save must not follow when
    // it writes.
    ASSERT_TRUE(QFile::link(target, entry()));
    Settings s;
    s.shellShowVexor = 1;
    save(s, shellMenuStep(ui, nullptr, logs));
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(readText(target), "my notes\n");
    EXPECT_FALSE(QFileInfo(entry()).isSymLink());
    EXPECT_TRUE(readText(entry()).contains("Start Vexor Renamer..."));

    const QString thunar = root() + "/config/Thunar/uca.xml";
    QDir().mkpath(root() + "/config/Thunar");
    QFile::remove(thunar);
    // This time the shared Thunar file itself is a link, so the save refuses to write there rather
    // than replace it, and it reports that in one box.
    ASSERT_TRUE(QFile::link(target, thunar));
    ui.answers = {QMessageBox::Ok};
    save(s, shellMenuStep(ui, nullptr, logs));
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "Error creating keys in file manager entry!\n\n" + thunar +
                                    " is a symbolic link; the action was not added there.");
    EXPECT_EQ(readText(target), "my notes\n");
    EXPECT_TRUE(QFileInfo(thunar).isSymLink());
}

// Each save that cannot write or remove the entry says so once, naming every
// place that failed and why, writes an error line per place (which makes the
// exit status of a run 1), and the rest of the save (the keys after the entry,
// the two lists) still happens.
TEST_F(ShellMenuTest, AnEntryThatCannotBeWrittenOrRemovedGivesOneMessagePerSave)
{
    // Each case prepares a failure with `block`, picks whether the save adds (1) or removes (0),
    // and gives the lines the single box must list under its heading, one per failed place and in
    // that order.
    struct Case {
        const char* name;
        std::function<bool()> block; // false: this machine cannot set up the case
        int shellShowVexor;
        QStringList lines; // the box's lines after its heading
    };
    const QString apps = root() + "/data/file-manager/actions";
    const QString nemo = root() + "/data/nemo/actions/vexorren.nemo_action";
    const QString thunar = root() + "/config/Thunar/uca.xml";
    // The helper is true only when the whole content reached the Thunar file, so a short write
    // skips the case instead of testing something else.
    const auto thunarFile = [&](const QByteArray& content) {
        QDir().mkpath(root() + "/config/Thunar");
        QFile f(thunar);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    };
    // This is a Thunar file whose one action carries our id; `chopped(11)` drops the closing
    // "</actions>\n", exactly 11 bytes, so that file no longer parses.
    const QByteArray withOurs = QByteArray("<actions>\n<action><unique-id>") + platform::kThunarActionId +
                                "</unique-id></action>\n</actions>\n";
    const Case cases[] = {
        {"read-only folder",
         [&] {
             QDir().mkpath(apps);
             // The folder keeps only owner read and search, so the entry cannot be created inside
             // it.
             QFile::setPermissions(apps, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             return !QFileInfo(apps).isWritable(); // the super-user writes anyway
         },
         1,
         {entry() + " could not be written: Permission denied."}},
        {"folder in place of the entry",
         [&] { return QDir().mkpath(entry()); },
         1,
         {entry() + " could not be written: Is a directory."}},
        {"Thunar file that does not parse",
         [&] { return thunarFile("<actions><action>"); },
         1,
         {thunar + " is not a well-formed file of custom actions; the action was not added there."}},
        {"file in place of the folder",
         [&] {
             // A regular file takes the path where the actions folder should be, so the entry's
             // parent is not a directory.
             QDir().mkpath(QFileInfo(apps).path());
             QFile f(apps);
             return f.open(QIODevice::WriteOnly);
         },
         1,
         {entry() + " could not be written: Not a directory."}},
        {"two places at once",
         [&] {
             const QString target = writeFile("uca.xml", "<actions/>");
             // Two places fail in one save, Nemo (a folder) and Thunar (a link), and the box must
             // name both, Nemo first.
             return QDir().mkpath(nemo) && QDir().mkpath(QFileInfo(thunar).path()) && QFile::link(target, thunar);
         },
         1,
         {nemo + " could not be written: Is a directory.",
          thunar + " is a symbolic link; the action was not added there."}},
        {"folder in place of the entry, removing",
         [&] { return QDir().mkpath(entry() + "/inside"); },
         0,
         {entry() + " could not be removed: Is a directory."}},
        {"Thunar file with our action that does not parse, removing",
         [&] { return thunarFile(withOurs.chopped(11)); },
         0,
         {thunar + " is not a well-formed file of custom actions; the action was not removed there."}},
        {"Thunar link to a file with our action, removing",
         [&] {
             const QString target = writeFile("uca.xml", withOurs);
             return QDir().mkpath(QFileInfo(thunar).path()) && QFile::link(target, thunar);
         },
         0,
         {thunar + " is a symbolic link; the action was not removed there."}},
    };
    // Write permission goes back on the actions folder before anything is removed, because a
    // previous read-only case would otherwise block clearing the data tree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::setPermissions(apps, QFile::permissions(apps) | QFileDevice::WriteOwner);
        QDir(root() + "/data").removeRecursively();
        QDir(root() + "/config/Thunar").removeRecursively();
        QFile::remove(programFolder() + "/replace.txt");
        QFile::remove(programFolder() + "/errors.txt");
        if (!c.block())
            continue;
        Settings s;
        s.shellShowVexor = c.shellShowVexor;
        ui.asked.clear();
        ui.answers = {QMessageBox::Ok};
        // One batch-replace item is set so the end of the case can prove that the lists are still
        // written after the entry step failed.
        tables.batchReplaceList = {BatchReplaceItem{"a", "b", 0, 0, 0, 0}};
        save(s, shellMenuStep(ui, nullptr, logs));
        const QString heading = c.shellShowVexor ? "Error creating keys in file manager entry!"
                                                 : "Error deleting keys from file manager entry!";
        ASSERT_EQ(ui.asked.size(), 1u);
        // The box text is the heading, one blank line, then the case's lines joined by single
        // newlines.
        EXPECT_EQ(ui.asked[0].text, heading + "\n\n" + c.lines.join('\n'));
        // The save's own line about the keys may follow.
        const QStringList errors = errorLines().filter("file manager entry");
        ASSERT_EQ(errors.size(), c.lines.size()) << errors.join('\n').toStdString();
        for (qsizetype i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(errors[i].endsWith(") " + heading + " " + c.lines[i])) << errors[i].toStdString();
        EXPECT_EQ(ui.asked[0].icon, QMessageBox::Critical);
        // A key the save stores after the entry step still reached the settings, so the failure
        // did not stop the save.
        EXPECT_EQ(stored("lwShowGuidelines"), "0");
        EXPECT_EQ(readLines(programFolder() + "/replace.txt"), QStringList({"a/b/0/0/0/0"}));
    }
    QFile::setPermissions(apps, QFile::permissions(apps) | QFileDevice::WriteOwner);
}

// The error log writes a place's path once escaped, whatever it holds: a
// backslash and a tab in it read back as themselves.
TEST_F(ShellMenuTest, AFailedPlaceIsNamedInTheErrorLogAsItIs)
{
    // The data folder's name holds a backslash and a tab, so the log has to escape them.
    const QString data = root() + "/da\\ta\tx";
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString place = data + "/file-manager/actions/vexorren.desktop";
    // A folder with a child sits where the entry should be, so removing the entry fails with "Is a
    // directory".
    ASSERT_TRUE(QDir().mkpath(place + "/inside"));
    Settings s;
    s.shellShowVexor = 0;
    ui.answers = {QMessageBox::Ok};
    save(s, shellMenuStep(ui, nullptr, logs));
    ASSERT_EQ(ui.asked.size(), 1u);
    const QStringList errors = errorLines().filter("file manager entry");
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    // In the log the backslash appears doubled and the tab appears as backslash-t: the folder
    // "da\ta<tab>x" reads back as "da\\ta\tx".
    EXPECT_TRUE(errors[0].endsWith(") Error deleting keys from file manager entry! " + root() +
                                   "/da\\\\ta\\tx/file-manager/actions/vexorren.desktop could not be removed: Is a "
                                   "directory."))
        << errors[0].toStdString();
}
