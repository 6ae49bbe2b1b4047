/*
 * Maps the main window's settings to tarvset.ini keys in the Parametrs, Interface, Program and
 * Printers sections, and supplies the column names and sample values. Read takes every key with a
 * default equal to the header's member initialiser. It clamps the window geometry and the refresh
 * period, and derives Placed from whether a Width key exists. Write stores the members inside one
 * IniFile::Batch, in an order unrelated to Read's; only the key names tie the two together. The
 * name and sample lists line up by index with Column (21 entries) and ColumnIndex (11 entries).
 */
#include "state/MainSettings.h"

#include <algorithm>

namespace {
// These strings are the literal section names stored in tarvset.ini, spelling included. Changing
// one would make Read miss every value already saved under the old name.
const QString Parametrs = QStringLiteral("Parametrs");
const QString Interface = QStringLiteral("Interface");
const QString Program = QStringLiteral("Program");
const QString Printers = QStringLiteral("Printers");
} // namespace

// One sample per company column, in Column order. For example, index 0 "ASSECOPOL" goes with
// "Nazwa" and a default width of 120. The list must keep exactly CompanyColumns entries.
QStringList MainSettings::CompanyColumnSamples() {
    return {QStringLiteral("ASSECOPOL"),
            QStringLiteral("ACP"),
            QStringLiteral("11:59:59"),
            QStringLiteral("1234,56"),
            QStringLiteral("1234,56"),
            QStringLiteral("1234,56"),
            QStringLiteral("1234,56"),
            QStringLiteral("1234,56"),
            QStringLiteral("1234,56"),
            QStringLiteral("-12,34"),
            QStringLiteral("123456"),
            QStringLiteral("24257873"),
            QStringLiteral("242578731"),
            QStringLiteral("2015-03-12 11:59:59"),
            QStringLiteral("1234,56"),
            QStringLiteral("12345"),
            QStringLiteral("123456,78"),
            QStringLiteral("-12345,67"),
            QStringLiteral("-12,34"),
            QStringLiteral("2015031211595901"),
            QStringLiteral("Mój pierwszy portfel")};
}

// One sample per index column, in ColumnIndex order; there must be IndexColumns (11) of them.
QStringList MainSettings::IndexColumnSamples() {
    return {
        QStringLiteral("WIG-BUDOWNICTWO"), QStringLiteral("11:59:59"), QStringLiteral("12345,67"),
        QStringLiteral("54321,09"),        QStringLiteral("-12,34"),   QStringLiteral("-12,34"),
        QStringLiteral("1234567,89"),      QStringLiteral("140"),      QStringLiteral("123456,78"),
        QStringLiteral("-12345,67"),       QStringLiteral("-12,34")};
}

// Full names in Column order, so index c names the width stored under the key "Column<c>". For
// example, index 20 is "Portfel", with a default width of 150.
QStringList MainSettings::CompanyColumnNames() {
    return {QStringLiteral("Nazwa"),
            QStringLiteral("Skrót"),
            QStringLiteral("Czas ostatniej transakcji"),
            QStringLiteral("TKO [zł]"),
            QStringLiteral("Kurs odniesienia [zł]"),
            QStringLiteral("Kurs otwarcia [zł]"),
            QStringLiteral("Kurs minimalny [zł]"),
            QStringLiteral("Kurs maksymalny [zł]"),
            QStringLiteral("Kurs ostatni [zł]"),
            QStringLiteral("Zmiana procentowa [%]"),
            QStringLiteral("Wolumen ostatniej transakcji [szt.]"),
            QStringLiteral("Wolumen obrotów skumulowany [szt.]"),
            QStringLiteral("Wartość obrotów skumulowana [zł]"),
            QStringLiteral("Data i godzina zakupu"),
            QStringLiteral("Kurs zakupu [zł]"),
            QStringLiteral("Ilość papierów wartościowych"),
            QStringLiteral("Wartość papierów wartościowych [zł]"),
            QStringLiteral("Zysk nominalny [zł]"),
            QStringLiteral("Zysk procentowy [%]"),
            QStringLiteral("Numer transakcji"),
            QStringLiteral("Portfel")};
}

// Names in ColumnIndex order; index 0, "Nazwa indeksu", has a default width of 150.
QStringList MainSettings::IndexColumnNames() {
    return {QStringLiteral("Nazwa indeksu"),
            QStringLiteral("Czas ostatniej publikacji"),
            QStringLiteral("TWI"),
            QStringLiteral("Wartość indeksu [zł]"),
            QStringLiteral("Zmiana [%]"),
            QStringLiteral("Otwarcie portfela [%]"),
            QStringLiteral("Wartość obrotów [zł]"),
            QStringLiteral("Ilość"),
            QStringLiteral("Wartość [zł]"),
            QStringLiteral("Zysk nominalny [zł]"),
            QStringLiteral("Zysk procentowy [%]")};
}

// Every key is read with a default equal to the member's initial value in the header. A fresh
// tarvset.ini therefore leaves each member as it was built, apart from the clamped ones.
void MainSettings::Read(const platform::IniFile& ini) {
    // Reads keys "Column0" to "Column20", each with its default width from DefaultCompanyWidths at
    // the same index.
    for (int c = 0; c < CompanyColumns; ++c)
        Column[c] =
            ini.ReadInteger(Interface, QStringLiteral("Column%1").arg(c), DefaultCompanyWidths[c]);
    for (int c = 0; c < IndexColumns; ++c)
        ColumnIndex[c] = ini.ReadInteger(Interface, QStringLiteral("ColumnIndex%1").arg(c),
                                         DefaultIndexWidths[c]);
    // Within what any screen can be, so that sums such as Left + Width cannot overflow; the
    // window fits itself to the screens it finds.
    Left = std::clamp(ini.ReadInteger(Interface, QStringLiteral("Left"), 0), -MaxCoordinate,
                      MaxCoordinate);
    // MaxCoordinate is 65536. A stored Top of 100000 becomes 65536 and -100000 becomes -65536.
    // Width and Height have a lower bound of 0, so a stored width of -5 reads as 0.
    Top = std::clamp(ini.ReadInteger(Interface, QStringLiteral("Top"), 0), -MaxCoordinate,
                     MaxCoordinate);
    Width = std::clamp(ini.ReadInteger(Interface, QStringLiteral("Width"), 1040), 0, MaxCoordinate);
    Height =
        std::clamp(ini.ReadInteger(Interface, QStringLiteral("Height"), 700), 0, MaxCoordinate);
    // Depends only on whether the Width key is present, not on its value. It is false on a first
    // start with no stored place.
    Placed = ini.ValueExists(Interface, QStringLiteral("Width"));
    Maximized = ini.ReadBool(Interface, QStringLiteral("Maximized"), false);
    Tax = ini.ReadFloat(Parametrs, QStringLiteral("Tax"), 0.25);
    MinTax = ini.ReadFloat(Parametrs, QStringLiteral("MinTax"), 2.5);
    // TabSet, Sort, SortIndex, the directions and Theme are read as stored, with no range check
    // here.
    TabSet = ini.ReadInteger(Interface, QStringLiteral("TabSet"), 4);
    Sort = ini.ReadInteger(Interface, QStringLiteral("Sort"), 0);
    SortIndex = ini.ReadInteger(Interface, QStringLiteral("SortIndex"), 0);
    Direction1 = ini.ReadInteger(Interface, QStringLiteral("Direction1"), 0);
    Direction2 = ini.ReadInteger(Interface, QStringLiteral("Direction2"), 0);
    Theme = ini.ReadInteger(Interface, QStringLiteral("Theme"), 0);
    ToTrayIcon = ini.ReadBool(Interface, QStringLiteral("ToTrayIcon"), false);
    // A shorter refresh period would flood the quote server.
    Frequency =
        std::max(ini.ReadInteger(Parametrs, QStringLiteral("Frequency"), 300000), MinFrequency);
    // Because of the max above, a stored Frequency of 5000 reads as 10000, and a missing key gives
    // 300000.
    Server = ini.ReadInteger(Parametrs, QStringLiteral("Server"), 0);
    Hint = ini.ReadBool(Parametrs, QStringLiteral("Hint"), true);
    Wallet = ini.ReadInteger(Parametrs, QStringLiteral("Wallet"), 1);
    // Load passes this value to platform::setDefaultHttpTimeout right after Read.
    Timeout = ini.ReadInteger(Parametrs, QStringLiteral("Timeout"), 20000);
    AutoRefresh = ini.ReadBool(Parametrs, QStringLiteral("AutoRefresh"), true);
    Update = ini.ReadBool(Program, QStringLiteral("Update"), true);
}

void MainSettings::Write(platform::IniFile& ini) const {
    // The batch object stays alive until Write returns, so every write below happens within its
    // lifetime.
    const platform::IniFile::Batch batch(ini);
    for (int c = 0; c < CompanyColumns; ++c)
        ini.WriteInteger(Interface, QStringLiteral("Column%1").arg(c), Column[c]);
    for (int c = 0; c < IndexColumns; ++c)
        ini.WriteInteger(Interface, QStringLiteral("ColumnIndex%1").arg(c), ColumnIndex[c]);
    // Placed is never written, because Read derives it from the Width key. Its counterpart
    // Maximized is written further down.
    ini.WriteFloat(Parametrs, QStringLiteral("Tax"), Tax);
    ini.WriteFloat(Parametrs, QStringLiteral("MinTax"), MinTax);
    ini.WriteInteger(Parametrs, QStringLiteral("Frequency"), Frequency);
    ini.WriteInteger(Parametrs, QStringLiteral("Server"), Server);
    ini.WriteBool(Parametrs, QStringLiteral("Hint"), Hint);
    ini.WriteInteger(Parametrs, QStringLiteral("Timeout"), Timeout);
    ini.WriteBool(Parametrs, QStringLiteral("AutoRefresh"), AutoRefresh);
    ini.WriteBool(Program, QStringLiteral("Update"), Update);
    // Load never reads Version back. Shutdown sets it to GetMinorVersion() just before calling
    // Write.
    ini.WriteInteger(Program, QStringLiteral("Version"), Version);
    ini.WriteInteger(Interface, QStringLiteral("TabSet"), TabSet);
    ini.WriteInteger(Interface, QStringLiteral("Sort"), Sort);
    ini.WriteInteger(Interface, QStringLiteral("SortIndex"), SortIndex);
    ini.WriteInteger(Interface, QStringLiteral("Direction1"), Direction1);
    ini.WriteInteger(Interface, QStringLiteral("Direction2"), Direction2);
    ini.WriteInteger(Interface, QStringLiteral("Left"), Left);
    ini.WriteInteger(Interface, QStringLiteral("Top"), Top);
    ini.WriteInteger(Interface, QStringLiteral("Width"), Width);
    ini.WriteInteger(Interface, QStringLiteral("Height"), Height);
    ini.WriteBool(Interface, QStringLiteral("Maximized"), Maximized);
    ini.WriteInteger(Parametrs, QStringLiteral("Wallet"), Wallet);
    ini.WriteBool(Interface, QStringLiteral("ToTrayIcon"), ToTrayIcon);
    ini.WriteInteger(Interface, QStringLiteral("Theme"), Theme);
    // Read does not load Orientation, so this writes whatever value the member holds when Write is
    // called.
    ini.WriteInteger(Printers, QStringLiteral("Orientation"), Orientation);
}
