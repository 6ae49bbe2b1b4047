#pragma once

#include "platform/IniFile.h"

#include <QStringList>
#include <array>

// The main window's keys of tarvset.ini with their defaults, read and written in one place.
struct MainSettings {
    static constexpr int CompanyColumns = 21;
    static constexpr int IndexColumns = 11;
    static constexpr std::array<int, CompanyColumns> DefaultCompanyWidths{
        120, 0, 55, 0, 60, 65, 65, 65, 60, 65, 0, 0, 75, 85, 0, 50, 65, 55, 55, 0, 150};
    static constexpr std::array<int, IndexColumns> DefaultIndexWidths{150, 80, 80, 60, 70, 70,
                                                                      90,  70, 90, 90, 60};

    static constexpr int MinFrequency = 10000;    // refresh period in ms, at least
    static constexpr int MaxCoordinate = 1 << 16; // window position and size, at most

    // [Parametrs]
    double Tax = 0.25;
    double MinTax = 2.5;
    int Frequency = 300000;
    int Server = 0;
    bool Hint = true;
    int Wallet = 1;
    int Timeout = 20000;     // HTTP time-out in milliseconds
    bool AutoRefresh = true; // the refresh timer fetches the current view
    // [Interface]
    // The full name of each column, as the settings dialog lists it and the header's tooltip says.
    static QStringList CompanyColumnNames();
    static QStringList IndexColumnNames();
    // A typical value of each column, which a default width shows whole.
    static QStringList CompanyColumnSamples();
    static QStringList IndexColumnSamples();

    std::array<int, CompanyColumns> Column = DefaultCompanyWidths;
    std::array<int, IndexColumns> ColumnIndex = DefaultIndexWidths;
    int Left = 0, Top = 0, Width = 1040, Height = 700;
    bool Placed = false;    // a place was stored (not the first start)
    bool Maximized = false; // the window was left maximised
    int TabSet = 4;
    int Sort = 0, SortIndex = 0, Direction1 = 0, Direction2 = 0;
    int Theme = 0;
    bool ToTrayIcon = false;
    // [Program]
    bool Update = true;
    int Version = 0; // written only
    // [Printers]
    int Orientation = 1; // written only: 0 landscape, 1 otherwise

    void Read(const platform::IniFile& ini);
    void Write(platform::IniFile& ini) const;
};
