/*
 * Tests platform::IniFile, a reader and writer of sectioned key=value settings, and MainSettings,
 * which loads and stores the main window's values through it. Each test writes raw bytes into its
 * own temporary folder, opens an IniFile on that path, and then checks typed reads, the bytes
 * saved back, or both. Without a Batch each write is saved to disk at once; while a Batch lives,
 * writes stay in memory until it ends. A path that is not a regular file of a sane size is read as
 * empty, reported once, and left untouched on disk.
 */
#include "platform/IniFile.h"
#include "TestSupport.h"
#include "state/MainSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

using testing_support::LocaleScope;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Each test gets its own QTemporaryDir, which is removed with the fixture, so no file carries over
// from one test to the next.
struct IniFileTest : ::testing::Test {
    QTemporaryDir dir;
    // Nothing exists at this path until a test writes there, and several tests rely on that to get
    // default values.
    QString path() const { return QDir(dir.path()).filePath("tarvset.ini"); }
};

// Every malformed value falls back to the caller's default: "nan", "abc" and "12x" are not
// accepted as numbers, and "yes" is not a boolean, so Hint returns whichever default is passed.
// Spaces around a value are trimmed, so " 3 " reads as 3.
TEST_F(IniFileTest, MissingOrBadKeysGiveTheDefault) {
    writeFile(path(), "[Parametrs]\nMinTax=nan\nTax=abc\nFrequency=12x\nHint=yes\nWallet= 3 \n"
                      "[interface]\nwidth=800\n");
    platform::IniFile ini(path());
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Parametrs", "Tax", 0.25), 0.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Parametrs", "MinTax", 2.5), 2.5);
    EXPECT_EQ(ini.ReadInteger("Parametrs", "Frequency", 300000), 300000);
    EXPECT_TRUE(ini.ReadBool("Parametrs", "Hint", true));
    EXPECT_FALSE(ini.ReadBool("Parametrs", "Hint", false));
    EXPECT_EQ(ini.ReadInteger("Parametrs", "Wallet", 1), 3);
    EXPECT_EQ(ini.ReadInteger("Interface", "Width", 1040), 800); // names ignore case
    // A section that does not exist gives the default too, the same as a missing key.
    EXPECT_EQ(ini.ReadString("Nowhere", "Key", "def"), "def");
}

// On read, any non-zero integer counts as true, so 7 and -1 both read true. On write only 1 or 0
// is stored, and the test checks each as a whole saved line.
TEST_F(IniFileTest, BooleansAreOneAndZeroAndAnyNonZeroNumberReadsTrue) {
    writeFile(path(), "[S]\nA=7\nB=0\nC=-1\n");
    platform::IniFile ini(path());
    EXPECT_TRUE(ini.ReadBool("S", "A", false));
    EXPECT_FALSE(ini.ReadBool("S", "B", true));
    EXPECT_TRUE(ini.ReadBool("S", "C", false));
    ini.WriteBool("S", "D", true);
    ini.WriteBool("S", "E", false);
    const QByteArray text = readFile(path());
    EXPECT_TRUE(text.contains("D=1\n"));
    EXPECT_TRUE(text.contains("E=0\n"));
}

// Runs once per locale: a comma locale saves 0.25 as "0,25" and a dot locale saves it as "0.25".
// The file is removed first so keys from the previous pass do not remain, and the inner block
// closes the writer before the bytes are read back.
TEST_F(IniFileTest, FloatsUseTheUserNumberFormatAndReadEitherSeparator) {
    for (const auto& [locale, written] :
         {std::pair{"pl_PL", "Tax=0,25\n"}, std::pair{"en_US", "Tax=0.25\n"}}) {
        LocaleScope scope(QString::fromLatin1(locale));
        QFile::remove(path());
        {
            platform::IniFile ini(path());
            ini.WriteFloat("Parametrs", "Tax", 0.25);
            // The large value checks that no thousands grouping is written, because grouping would
            // make the number fail to parse on reload.
            ini.WriteFloat("Parametrs", "Big", 1234567.5);
        }
        const QByteArray text = readFile(path());
        EXPECT_TRUE(text.contains(written)) << locale << text.constData();
        EXPECT_FALSE(text.contains("1 234")) << "no thousands separator";
        platform::IniFile again(path());
        EXPECT_DOUBLE_EQ(again.ReadFloat("Parametrs", "Tax", 9), 0.25) << locale;
        EXPECT_DOUBLE_EQ(again.ReadFloat("Parametrs", "Big", 9), 1234567.5) << locale;
    }
    // A file written under the other separator still reads.
    writeFile(path(), "[P]\nA=2.5\nB=2,5\n");
    // Under the comma locale both separators are still accepted, so A and B each read as 2.5.
    LocaleScope pl("pl_PL");
    platform::IniFile ini(path());
    EXPECT_DOUBLE_EQ(ini.ReadFloat("P", "A", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("P", "B", 0), 2.5);
}

// No Batch is open, so each Write saves immediately. A second IniFile opened while the first is
// still alive already sees the non-ASCII key and value and the negative integer.
TEST_F(IniFileTest, EveryWriteIsOnDiskAtOnceAndSurvivesAReload) {
    platform::IniFile ini(path());
    ini.WriteString("Alerts", "Company.KGHM", "1");
    ini.WriteString("Alerts", "Zażółć", "gęślą jaźń");
    ini.WriteInteger("Interface", "Left", -20);
    platform::IniFile other(path()); // a second reader sees the writes already
    EXPECT_EQ(other.ReadString("Alerts", "Zażółć", ""), QStringLiteral("gęślą jaźń"));
    EXPECT_EQ(other.ReadInteger("Interface", "Left", 0), -20);
    // The section is looked up with a lowercase name, and its keys come back in the order they
    // were written.
    EXPECT_EQ(other.ReadSection("alerts"), QStringList({"Company.KGHM", "Zażółć"}));
    ini.EraseSection("Alerts");
    // A fresh IniFile shows that EraseSection reached the disk as well as memory.
    EXPECT_FALSE(platform::IniFile(path()).SectionExists("Alerts"));
}

// While the Batch exists the file has not been created, yet reads through the same object already
// return the new values. Destroying the batch at the end of the block saves both keys in one go.
TEST_F(IniFileTest, ABatchSavesOnceWhenItEnds) {
    platform::IniFile ini(path());
    {
        const platform::IniFile::Batch batch(ini);
        ini.WriteInteger("Interface", "Left", 5);
        ini.WriteInteger("Interface", "Top", 6);
        EXPECT_FALSE(QFile::exists(path())); // nothing on disk yet
        EXPECT_EQ(ini.ReadInteger("Interface", "Left", 0), 5);
    }
    platform::IniFile reread(path());
    EXPECT_EQ(reread.ReadInteger("Interface", "Left", 0), 5);
    EXPECT_EQ(reread.ReadInteger("Interface", "Top", 0), 6);
}

TEST_F(IniFileTest, MainWindowKeysRoundTripWithTheirDefaults) {
    MainSettings defaults;
    // No file exists, so Read takes every field from its default, and the checks below list those
    // defaults.
    defaults.Read(platform::IniFile(path())); // no file: every default
    EXPECT_DOUBLE_EQ(defaults.Tax, 0.25);
    EXPECT_DOUBLE_EQ(defaults.MinTax, 2.5);
    EXPECT_EQ(defaults.Frequency, 300000);
    EXPECT_EQ(defaults.TabSet, 4);
    EXPECT_EQ(defaults.Width, 1040);
    EXPECT_EQ(defaults.Height, 700);
    EXPECT_EQ(defaults.Wallet, 1);
    EXPECT_TRUE(defaults.Hint);
    EXPECT_TRUE(defaults.Update);
    EXPECT_EQ(defaults.Column, MainSettings::DefaultCompanyWidths);

    // Starts from the defaults and changes a float, an int, an element of each column array, an
    // int setting and two bools. It writes them through a scoped IniFile and reads them into a
    // fresh object to show each one survives the round trip.
    MainSettings changed = defaults;
    changed.Tax = 0.39;
    changed.MinTax = 3;
    changed.Column[1] = 44;
    changed.ColumnIndex[10] = 7;
    changed.Theme = 5;
    changed.ToTrayIcon = true;
    changed.Hint = false;
    {
        platform::IniFile ini(path());
        changed.Write(ini);
    }
    MainSettings read;
    read.Read(platform::IniFile(path()));
    EXPECT_DOUBLE_EQ(read.Tax, 0.39);
    EXPECT_DOUBLE_EQ(read.MinTax, 3);
    EXPECT_EQ(read.Column[1], 44);
    EXPECT_EQ(read.ColumnIndex[10], 7);
    EXPECT_EQ(read.Theme, 5);
    EXPECT_TRUE(read.ToTrayIcon);
    EXPECT_FALSE(read.Hint);
}

TEST_F(IniFileTest, AWindowsFileLoadsWholeAndIsSavedAsUtf8) {
    // Windows-1250: Ż is 0xAF, ł is 0xB3; CR LF line ends and NUL padding at line ends.
    const char windows[] = "[Alerts]\r\nCompany.\xAFYWIEC=1\0\r\n[Interface]\0\0\r\n"
                           "Left=7\r\nOpis=Mi\xB3y\r\n\0\0\0";
    // sizeof includes the NUL the literal adds at its end, hence the minus one; the embedded NULs
    // survive because the QByteArray is built with an explicit length.
    writeFile(path(), QByteArray(windows, sizeof windows - 1));
    {
        platform::IniFile ini(path());
        // The bytes carry no BOM and are not valid UTF-8, so they are decoded as Windows-1250, and
        // key lookups compare the decoded text.
        EXPECT_EQ(ini.ReadString("Alerts", QStringLiteral("Company.ŻYWIEC"), ""), "1");
        EXPECT_EQ(ini.ReadInteger("Interface", "Left", 0), 7);
        EXPECT_EQ(ini.ReadString("Interface", "Opis", ""), QStringLiteral("Miły"));
        // This write triggers a save, which re-encodes the whole file as UTF-8 with LF line ends
        // and drops the NUL padding, as the checks after the block show.
        ini.WriteInteger("Interface", "Top", 3);
    }
    const QByteArray saved = readFile(path());
    EXPECT_TRUE(saved.contains(QStringLiteral("Company.ŻYWIEC=1\n").toUtf8())) << saved.data();
    EXPECT_FALSE(saved.contains('\0'));
    platform::IniFile again(path()); // UTF-8 now, read as such
    EXPECT_EQ(again.ReadString("Alerts", QStringLiteral("Company.ŻYWIEC"), ""), "1");
    EXPECT_EQ(again.ReadString("Interface", "Opis", ""), QStringLiteral("Miły"));

    // A UTF-8 file with a byte order mark keeps its first section.
    writeFile(path(), "\xEF\xBB\xBF[Alerts]\nCompany.\xC5\xBBYWIEC=2\n");
    EXPECT_EQ(platform::IniFile(path()).ReadString("Alerts", QStringLiteral("Company.ŻYWIEC"), ""),
              "2");
}

// What is not a settings file is not read (no hang), gives the defaults, and is never written.
TEST_F(IniFileTest, OnlyARegularFileOfASaneSizeIsRead) {
    testing_support::MessageRecorder messages;
    // The padding alone is MaxFileSize bytes, so together with the header the file is just over
    // the limit.
    const QByteArray huge =
        "[Parametrs]\nTax=9\n" + QByteArray(platform::IniFile::MaxFileSize, ' ');
    // Each case puts a different non-settings object at the path: a named pipe, where a plain read
    // would block waiting for a writer; a symlink to an endless device; a directory; and an
    // oversized regular file.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path()), 0600), 0); }},
        {"/dev/zero", [&] { ASSERT_TRUE(QFile::link("/dev/zero", path())); }},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(path())); }},
        {"too large", [&] { writeFile(path(), huge); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Clears what the previous case left behind; a file or link and a directory need different
        // calls, and the one that does not apply simply fails.
        QFile::remove(path());
        QDir().rmdir(path());
        make();
        // A snapshot is taken before opening, so the end of the loop can show that nothing at the
        // path changed.
        const QFileInfo before(path());
        messages.clear();
        QElapsedTimer timer;
        timer.start();
        {
            platform::IniFile ini(path());
            // The 2 second bound catches a reader that blocked on the pipe or kept reading the
            // endless device.
            EXPECT_LT(timer.elapsed(), 2000);
            EXPECT_DOUBLE_EQ(ini.ReadFloat("Parametrs", "Tax", 0.25), 0.25);
            // Exactly one message is shown, and it names the file.
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_TRUE(messages.shown()[0].text.contains("tarvset.ini"));
            EXPECT_TRUE(ini.readOnly());
            // A write in read-only mode still updates memory so later reads see it, but the save
            // is reported as failed and nothing reaches the path.
            ini.WriteFloat("Parametrs", "Tax", 0.5); // kept in memory only
            EXPECT_DOUBLE_EQ(ini.ReadFloat("Parametrs", "Tax", 0.25), 0.5);
            EXPECT_FALSE(ini.lastSaveOk());
        }
        const QFileInfo after(path());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.size(), before.size());
    }
}

// Out-of-range values are clamped on read: Frequency 1 rises to MinFrequency, the extreme Top,
// Left and Height values go to plus or minus MaxCoordinate, and a negative Width becomes 0.
TEST_F(IniFileTest, MainWindowValuesAreClampedOnRead) {
    writeFile(path(), "[Parametrs]\nFrequency=1\n[Interface]\nTop=2147483647\n"
                      "Left=-2147483648\nHeight=99999999\nWidth=-5\n");
    MainSettings read;
    read.Read(platform::IniFile(path()));
    EXPECT_EQ(read.Frequency, MainSettings::MinFrequency);
    EXPECT_EQ(read.Top, MainSettings::MaxCoordinate);
    EXPECT_EQ(read.Left, -MainSettings::MaxCoordinate);
    EXPECT_EQ(read.Height, MainSettings::MaxCoordinate);
    EXPECT_EQ(read.Width, 0);
    // Sums the window makes of them stay far from overflowing.
    EXPECT_LT(qint64(read.Top) + read.Height, qint64(std::numeric_limits<int>::max()) / 2);
    // An in-range value is kept as written, and reusing the same object shows that Read replaces
    // the earlier clamped value.
    writeFile(path(), "[Parametrs]\nFrequency=60000\n");
    read.Read(platform::IniFile(path()));
    EXPECT_EQ(read.Frequency, 60000);
}

} // namespace
