// Names longer than the system takes, in a real run and its preview: the
// warning says why and gives the limit, its line shows the name's head and
// says it was cut, and nothing is renamed; a name that fits still is.
#include "run_fixture.h"

#include <QClipboard>
#include <QDirIterator>

namespace {

const QString kLevelLimit = "New name is too long: a name may be at most 255 bytes long...";
const QString kPathLimit = "New name is too long: a path may be at most 4096 characters long...";
const QString kBuiltNote = "(cut: the name is longer than 4096 characters)";

class LongNameRunTest : public RunRenameTest {
protected:
    void clickRename()
    {
        ASSERT_TRUE(ctl<QPushButton>("cmdExecute")->isEnabled());
        QTest::mouseClick(ctl<QPushButton>("cmdExecute"), Qt::LeftButton);
    }
    void closeLog()
    {
        if (FrmExecute* lw = logWin())
            lw->unload();
    }
    // Pastes into the box as a user does: select all, then Ctrl+V.
    void paste(const char* box, const QString& text)
    {
        auto* b = ctl<platform::TextBox>(box);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(b->text().size(), text.size());
    }
    void addAtBeginning(const QString& text)
    {
        ctl<platform::TabStrip>("TabStrip")->selectKey("AddCrop");
        ctl<platform::OptionButton>("optAdd")->select();
        ctl<platform::OptionButton>("optAddBeginning")->select();
        paste("txtAdd", text);
    }
    QString previewOf(int row)
    {
        w->state().preview.previewRequested = -1;
        w->tmrPreview_Timer();
        return ctl<platform::ListView>("lwDirectory")->subItem(row, 1);
    }
    int rowOf(const QString& name)
    {
        auto* list = ctl<platform::ListView>("lwDirectory");
        for (int r = 0; r < list->count(); ++r)
            if (list->text(r) == name)
                return r;
        return -1;
    }
    QStringList filesOnDisk() const
    {
        QStringList out;
        QDirIterator it(work(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next().mid(work().size() + 1);
        out.sort();
        return out;
    }
    qint64 activitySize() const { return QFileInfo(programFolder() + "/log.txt").size(); }
};

// 2 MiB of UTF-16: a text pasted or stored by accident.
QString huge()
{
    return QString(1024 * 1024, u'x');
}

} // namespace

// A text of 2 MiB in each mode that can make a long name: no row shows a
// name, the run renames nothing, and each file's warning gives the limit and
// shows the head of the name with a note that it was cut; log.txt stays small.
TEST_F(LongNameRunTest, AHugeTextInEveryModeGivesABoundedTooLongWarningAndRenamesNothing)
{
    struct Case {
        const char* mode;
        std::function<void()> set;
        QString head; // what the name of a1.txt starts with
    };
    const std::vector<Case> cases = {
        {"Add", [&] { addAtBeginning(huge()); }, "xxxx"},
        {"Replace",
         [&] {
             ctl<platform::TabStrip>("TabStrip")->selectKey("Replace");
             ctl<platform::OptionButton>("optReplaceSingle")->select();
             paste("txtFind", "a");
             paste("txtReplace", huge());
         },
         "xxxx"},
        {"Batch replace",
         [&] {
             w->state().tables.batchReplaceList = {BatchReplaceItem{"a", "<" + huge(), 0, 0, 0, 0}};
             ctl<platform::TabStrip>("TabStrip")->selectKey("Replace");
             ctl<platform::OptionButton>("optReplaceBatch")->select();
         },
         "[xxx"},
        {"Enumerate",
         [&] {
             ctl<platform::TabStrip>("TabStrip")->selectKey("Enum");
             ctl<platform::OptionButton>("chkEnumTab_Enum")->select();
             ctl<platform::CheckBox>("chkEnumAutoZeros")->setValue(0);
             paste("txtEnumZeros", "2");
             paste("txtEnumFormat", "<ENUM> " + huge());
         },
         "01 xxx"},
        {"Format",
         [&] {
             ctl<platform::TabStrip>("TabStrip")->selectKey("Format");
             ctl<platform::OptionButton>("chkFormatTab_Format")->select();
             paste("txtFormat", "<NAME>-" + huge());
         },
         "a1-xxx"},
        {"Mp3 tags",
         [&] {
             ctl<platform::TabStrip>("TabStrip")->selectKey("Mp3");
             ctl<platform::CheckBox>("chkMp3OnlyMp3Files")->setValue(0);
             paste("txtMp3Format", "<ARTIST> " + huge());
         },
         "Artist xxx"},
    };
    const QStringList files{"a1.txt", "a2.txt", "a3.txt"};
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QDir(work()).removeRecursively();
        QFile::remove(programFolder() + "/log.txt");
        for (const QString& f : files)
            writeFile(f, mp3WithId3v1("Artist", "Title"));
        listWork();
        c.set();
        for (int r = 0; r < files.size(); ++r)
            EXPECT_EQ(previewOf(r), QString()) << files[r].toStdString();
        EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("preview"), "0 items to rename...");

        clickRename();
        EXPECT_EQ(filesOnDisk(), files);
        EXPECT_EQ(w->executeState().run.warningCount, files.size());
        EXPECT_EQ(logWin()->lblInfo_Skipped->text(), "3 Warnings.");
        EXPECT_EQ(w->executeState().run.outcome, RunOutcome::SomeFailed);
        // Each line is a warning that ends with the note and the limit, and is
        // short; the first shows the head of its name.
        const QString aLine = "WARNING: Couldn't rename file <a1.txt> as <" + (c.head + QString(200, u'x')).left(200) +
                              "...> " + kBuiltNote + " " + kLevelLimit;
        const QStringList lines = logLines();
        EXPECT_TRUE(lines.contains(aLine)) << lines.join("\n").left(1000).toStdString();
        ASSERT_EQ(lines.size(), files.size());
        const QStringList logged = activity();
        ASSERT_EQ(logged.size(), files.size()) << logged.join("\n").left(1000).toStdString();
        for (int k = 0; k < files.size(); ++k) {
            EXPECT_TRUE(lines[k].endsWith("...> " + kBuiltNote + " " + kLevelLimit)) << lines[k].toStdString();
            EXPECT_LT(lines[k].size(), 400);
            const QString head = "WARNING: Couldn't rename file <" + work() + "/" + files[k] + "> as <" + work() + "/";
            EXPECT_TRUE(logged[k].startsWith(head)) << logged[k].toStdString();
            EXPECT_TRUE(logged[k].endsWith("...> " + kBuiltNote + " " + kLevelLimit)) << logged[k].toStdString();
            EXPECT_LT(logged[k].size(), 400 + 2 * work().size());
        }
        EXPECT_LT(activitySize(), 4096);
        EXPECT_FALSE(ctl<QPushButton>("cmdUndo")->isEnabled());
        closeLog();
    }
}

// Around the limits of one level (255 bytes) and of a whole name (4096
// characters): what fits is renamed as its preview shows; what does not is a
// warning with the limit, the name shown whole when short and by its head with
// its length when long, as the preview decided (no name in its row). Nothing
// is made for a refused name, not even the levels that would fit.
TEST_F(LongNameRunTest, ANameAroundTheLimitsIsRenamedOrWarnedAsThePreviewShows)
{
    const QString e = QString::fromUtf8("é");
    const QString level = QString(250, u'l') + "<\\>"; // a level of 250 bytes
    struct Case {
        const char* what;
        QString added;   // put before "a.txt"
        QString renamed; // the file afterwards; empty: refused
        QString shown;   // the new name in the warning line
        QString note;    // before the reason, when the line notes a cut
        QString reason;
    };
    const std::vector<Case> cases = {
        {"255 bytes", QString(250, u'n'), QString(250, u'n') + "a.txt", {}, {}, {}},
        {"255 bytes in two-byte letters", e.repeated(125), e.repeated(125) + "a.txt", {}, {}, {}},
        {"256 bytes",
         QString(251, u'n'),
         {},
         QString(200, u'n') + "...",
         "(cut: the name is 256 bytes long)",
         kLevelLimit},
        {"300 bytes, shown whole", e.repeated(147) + "1", {}, e.repeated(147) + "1a.txt", {}, kLevelLimit},
        {"4000 bytes",
         QString(3995, u'n'),
         {},
         QString(200, u'n') + "...",
         "(cut: the name is 4000 bytes long)",
         kLevelLimit},
        {"4097 characters in levels that fit",
         level.repeated(16) + QString(44, u'n'),
         {},
         QString(200, u'l') + "...",
         kBuiltNote,
         kPathLimit},
        {"4097 characters in one level", QString(4092, u'n'), {}, QString(200, u'n') + "...", kBuiltNote, kLevelLimit},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(work()).removeRecursively();
        writeFile("a.txt", "A");
        listWork();
        addAtBeginning(c.added);
        ASSERT_EQ(ctl<platform::TextBox>("txtAdd")->text(), c.added);
        EXPECT_EQ(previewOf(rowOf("a.txt")), c.renamed);

        clickRename();
        if (!c.renamed.isEmpty()) {
            EXPECT_EQ(filesOnDisk(), QStringList{c.renamed});
            EXPECT_EQ(logLines().filter("File Renamed: a.txt --> " + c.renamed).size(), 1);
            EXPECT_EQ(w->executeState().run.warningCount, 0);
        } else {
            EXPECT_EQ(filesOnDisk(), QStringList{"a.txt"});
            EXPECT_EQ(QDir(work()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
            const QString tail = (c.note.isEmpty() ? QString() : c.note + " ") + c.reason;
            EXPECT_EQ(logLines().last(), "WARNING: Couldn't rename file <a.txt> as <" + c.shown + "> " + tail);
            EXPECT_EQ(activity().last(), "WARNING: Couldn't rename file <" + work() + "/a.txt> as <" + work() + "/" +
                                             c.shown + "> " + tail);
            EXPECT_EQ(w->executeState().run.warningCount, 1);
        }
        closeLog();
    }
}
