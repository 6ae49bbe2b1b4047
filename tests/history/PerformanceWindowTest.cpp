// "Wyniki portfela" end to end: `--wyniki` against tarvelio-serwer over prepared record files
// (in process and as the real program), the window's figures, cancelling its fetch, and a golden
// image of its chart drawn from a fixture. With TARVELIO_SCREENSHOTS set, a last test grabs the
// window over the market server.
#include "history/PerformanceWindow.h"
#include "MarketServer.h"
#include "SyncFetch.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "data/DataBase.h"
#include "history/PerformanceChart.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/TradingCalendar.h"
#include "print/ListPrint.h"
#include "print/Print.h"
#include "print/PrintSurfaces.h"
#include "print/PrinterManager.h"
#include "print/PrinterObjects.h"
#include "state/ProgramState.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>
#include <gtest/gtest.h>
#include <map>

using testing_support::TempFolders;

namespace {

const QString Wallet = QStringLiteral("Emerytura");
const QDate Start(2024, 1, 2), End(2024, 3, 8);

// The closes of a period answer by day, read here on their own: groups of six lines, the
// close fifth.
std::map<QDate, double> Closes(const QString& name, QDate from, QDate to) {
    const QString answer = testfetch::Get(
        feed::QuoteUrl(QStringLiteral("name=%1&date1=%2&date2=%3")
                           .arg(name, from.toString(Qt::ISODate), to.toString(Qt::ISODate))));
    const QStringList lines = answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::map<QDate, double> closes;
    for (qsizetype i = 0; i + 5 < lines.size(); i += 6)
        closes[QDate::fromString(lines[i].trimmed(), Qt::ISODate)] =
            QString(lines[i + 4]).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble();
    return closes;
}

double LastCloseBy(const std::map<QDate, double>& closes, QDate day) {
    auto it = closes.upper_bound(day);
    return it == closes.begin() ? 0 : std::prev(it)->second;
}

// Record files of one portfolio that put all of 10 000 zł into KGHM on the first session of
// 2024, and an idle second portfolio.
class PerformanceRecords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.started());
        platform::setNow(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
        const std::map<QDate, double> kghm = Closes(QStringLiteral("KGHM"), Start, Start);
        ASSERT_EQ(kghm.size(), 1u);
        price = kghm.begin()->second;
        shares = int(9900 / price);
        const double cost = std::round((shares * price + 19) * 100) / 100;
        TDataBase db(folders.data());
        ASSERT_TRUE(db.AddWallet(Wallet, 10000));
        ASSERT_TRUE(db.AddWallet(QStringLiteral("Gotówka"), 500));
        const int w = db.GetWalletCount() - 1;
        ASSERT_EQ(db.GetWallet(w).Name, Wallet);
        ASSERT_FALSE(db.Buy(QStringLiteral("KGHM"), Wallet, QStringLiteral("WIG20"),
                            QStringLiteral("2024-01-02 10:00:00"), price, shares, cost, 19)
                         .isEmpty());
        ASSERT_TRUE(db.UpdateWallet(w, Wallet, 10000 - cost));
        cash = 10000 - cost;
    }
    void TearDown() override { platform::setNow(std::nullopt); }

    // The line of the portfolio as computed here from the server's own answers.
    void ExpectWalletLine(const QString& line) {
        const QStringList f = line.split(QLatin1Char(';'));
        ASSERT_EQ(f.size(), 12) << line.toStdString();
        EXPECT_EQ(f[0], Wallet);
        EXPECT_EQ(f[1], QStringLiteral("2024-01-02"));
        EXPECT_EQ(f[2], QStringLiteral("2024-03-08"));
        EXPECT_EQ(f[3], QStringLiteral("10000.00"));
        const double end =
            cash + shares * LastCloseBy(Closes(QStringLiteral("KGHM"), Start, End), End);
        EXPECT_EQ(f[4], QString::number(end, 'f', 2));
        // One deposit at the start: the chained return is the whole change.
        EXPECT_EQ(f[5], QString::number((end / 10000 - 1) * 100, 'f', 2));
        EXPECT_FALSE(f[6].isEmpty()); // over two months the annual rate exists
        EXPECT_EQ(f[7], QStringLiteral("WIG20"));
        const std::map<QDate, double> wig20 =
            Closes(QStringLiteral("WIG20"), QDate(2023, 12, 1), End);
        const double indexReturn =
            LastCloseBy(wig20, End) / LastCloseBy(wig20, QDate(2023, 12, 29)) - 1;
        EXPECT_EQ(f[8], QString::number(indexReturn * 100, 'f', 2));
        EXPECT_TRUE(f[9].startsWith(QLatin1Char('-')) || f[9] == QStringLiteral("0.00"));
        if (f[9] != QStringLiteral("0.00")) {
            EXPECT_LT(QDate::fromString(f[10], Qt::ISODate), QDate::fromString(f[11], Qt::ISODate));
        }
    }

    testing_support::MarketServer server;
    TempFolders folders;
    double price = 0;
    int shares = 0;
    double cash = 0;
};

int RunReport(const QString& folder, const QStringList& arguments, QString* out, QString* err) {
    QTextStream o(out), e(err);
    performance::CommandLineReport report(folder, arguments, o, e);
    QSignalSpy done(&report, &performance::CommandLineReport::done);
    if (const std::optional<int> code = report.start())
        return *code;
    if (!done.wait(30000))
        return -1;
    return done.first().first().toInt();
}

TEST_F(PerformanceRecords, CommandLineAgainstTheMarketServer) {
    const QString wallets =
        QDir(folders.data()).filePath(QString::fromLatin1(TDataBase::WalletsFile));
    const QByteArray before = testing_support::readFile(wallets);
    QString out, err;
    ASSERT_EQ(RunReport(folders.data(),
                        {QStringLiteral("2024-01-02"), QStringLiteral("2024-03-08")}, &out, &err),
              0)
        << err.toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << out.toStdString(); // header, two portfolios, all
    EXPECT_EQ(lines[0], QString::fromLatin1(performance::CommandHeader));
    const QString walletLine = *std::find_if(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith(Wallet + QLatin1Char(';'));
    });
    ExpectWalletLine(walletLine);
    // The idle portfolio: its cash, nothing gained; all together: both.
    const QString idle = *std::find_if(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("Gotówka;"));
    });
    EXPECT_TRUE(
        idle.startsWith(QStringLiteral("Gotówka;2024-01-02;2024-03-08;500.00;500.00;0.00;")))
        << idle.toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Moje wszystkie inwestycje;2024-01-02;")));
    EXPECT_EQ(testing_support::readFile(wallets), before); // read only
    // The same lines whatever the user's number format.
    for (const char* locale : {"pl_PL", "en_US"}) {
        const testing_support::LocaleScope scope{QString::fromLatin1(locale)};
        QString again, errors;
        EXPECT_EQ(RunReport(folders.data(),
                            {QStringLiteral("2024-01-02"), QStringLiteral("2024-03-08")}, &again,
                            &errors),
                  0);
        EXPECT_EQ(again, out) << locale;
    }

    // The real program prints the same, also without dates (from the first transaction to
    // today, the server's day).
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVELIO_DATA_DIR"), folders.data());
    program.setProcessEnvironment(env);
    const QString binary = QFileInfo(testing_support::MarketServer::binaryPath())
                               .dir()
                               .filePath(QStringLiteral("tarvelio"));
    program.start(binary, {QStringLiteral("--wyniki"), QStringLiteral("2024-01-02"),
                           QStringLiteral("2024-03-08")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), out);

    // Bad dates: the usage, nothing asked.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("2024-13-01")},
          QStringList{QStringLiteral("2024-03-08"), QStringLiteral("2024-01-02")},
          QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}) {
        QString o, e;
        EXPECT_EQ(RunReport(folders.data(), bad, &o, &e), 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(o.isEmpty());
        EXPECT_TRUE(e.contains(QStringLiteral("tarvelio --wyniki"))) << e.toStdString();
    }
}

TEST(PerformanceCommandLine, NoIndexAnswerIsAnErrorNotALine) {
    TempFolders folders;
    {
        TDataBase db(folders.data());
        ASSERT_TRUE(db.AddWallet(Wallet, 1000));
    }
    const QByteArray old = qgetenv("TARVELIO_QUOTE_HOST");
    qputenv("TARVELIO_QUOTE_HOST", "http://127.0.0.1:1"); // nothing listens there
    QString out, err;
    EXPECT_EQ(RunReport(folders.data(),
                        {QStringLiteral("2024-01-02"), QStringLiteral("2024-01-05")}, &out, &err),
              3);
    if (old.isEmpty())
        qunsetenv("TARVELIO_QUOTE_HOST");
    else
        qputenv("TARVELIO_QUOTE_HOST", old);
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("WIG20"))) << err.toStdString();
}

TEST_F(PerformanceRecords, WindowShowsTheFiguresAndCancels) {
    ProgramState state;
    state.Load();
    TFormPerformance form(state);
    QSignalSpy calculated(&form, &TFormPerformance::calculated);
    form.ComboBox->setCurrentIndex(form.ComboBox->findData(Wallet));
    form.DateTimePicker2->setDate(End);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form.ProgressBar->isHidden() && calculated.size() > 0; }, 30000));
    QTRY_VERIFY_WITH_TIMEOUT(form.Button6->isHidden(), 30000);
    EXPECT_EQ(form.DateTimePicker1->date(), Start); // from the first transaction
    const performance::Result& r = form.result();
    EXPECT_EQ(r.from, Start);
    EXPECT_EQ(r.to, End);
    EXPECT_DOUBLE_EQ(r.startValue, 10000);
    ASSERT_TRUE(r.indexReturn);
    EXPECT_TRUE(r.withoutPrices.isEmpty());
    // The figures list what the result holds, in the user's format.
    ASSERT_GE(form.ListView->topLevelItemCount(), 13);
    EXPECT_EQ(form.ListView->topLevelItem(0)->text(1),
              QLocale().toString(QDate(2024, 1, 2), QLocale::ShortFormat));
    EXPECT_EQ(form.ListView->topLevelItem(2)->text(0), QStringLiteral("Wartość początkowa"));
    EXPECT_EQ(form.ListView->topLevelItem(2)->text(1), platform::FormatZloty(10000));
    EXPECT_EQ(form.ListView->topLevelItem(4)->text(1),
              platform::FormatFixed(r.twr * 100, 2) + QStringLiteral(" %"));
    EXPECT_TRUE(form.windowTitle().contains(QStringLiteral("na tle WIG20")));

    // The printout: the figures as listed, then the chart across the page.
    {
        QImage page(700, 1000, QImage::Format_RGB32);
        TPrintImage surface(page);
        TCurrentPrintScope scope(surface);
        const TListDescription figures = DescribeListView(*form.ListView);
        ASSERT_EQ(figures.Rows.size(), std::size_t(form.ListView->topLevelItemCount()));
        const auto manager = BuildDocument([&](TPrinterManager& m) {
            performance::PreparePrint(figures, r, QStringLiteral("WIG20"), form.windowTitle(), m);
        });
        const auto* picture =
            dynamic_cast<const TPrinterPicture*>(manager->PrintObjects.back().get());
        ASSERT_NE(picture, nullptr);
        EXPECT_DOUBLE_EQ(picture->Width, manager->Width);
        EXPECT_EQ(picture->Picture.pixel(200, 200),
                  performance::RenderChart(r, QStringLiteral("WIG20"), picture->Picture.size())
                      .pixel(200, 200));
    }

    // WIG: only its answer is asked for, the rest is kept.
    const double twr = r.twr;
    form.ComboBox2->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(form.Button6->isHidden(), 30000);
    EXPECT_TRUE(form.windowTitle().contains(QStringLiteral("na tle WIG")));
    EXPECT_DOUBLE_EQ(form.result().twr, twr);

    // A new range that needs fresh answers, cancelled at once: the result from what is kept.
    calculated.clear();
    form.DateTimePicker1->setDate(QDate(2023, 6, 1));
    ASSERT_FALSE(form.Button6->isHidden());
    QTest::mouseClick(form.Button6, Qt::LeftButton);
    EXPECT_TRUE(form.ProgressBar->isHidden());
    EXPECT_TRUE(form.StatusLabel->text().contains(QStringLiteral("przerwane")));
    EXPECT_EQ(calculated.size(), 1);
    QTest::qWait(200); // no answer of the cancelled fetch arrives afterwards
    EXPECT_EQ(calculated.size(), 1);
}

TEST(PerformanceChart, GoldenImageOfAFixture) {
    const testing_support::LocaleScope polish(QStringLiteral("pl_PL"));
    // 10 000 zł in a company that rises, falls and recovers; the index rises steadily.
    performance::Book book;
    book.wallet = QStringLiteral("A");
    book.companies << QStringLiteral("ALFA");
    performance::Lot lot;
    lot.bought = QDate(2024, 1, 2);
    lot.price = 10;
    lot.shares = 990;
    lot.cost = 990000 + 2500;
    lot.commission = 2500;
    book.lots.push_back(lot);
    book.flows.push_back({QDate(2024, 1, 2), 1000000});
    performance::Prices prices;
    const double course[] = {10,   10.4, 10.9, 11.5, 11.2, 10.1, 9.4,  9.0,  9.6,  10.3,
                             10.8, 11.6, 12.1, 11.9, 12.4, 12.8, 12.5, 13.0, 13.4, 13.1};
    QDate day(2024, 1, 2);
    for (int i = 0; i < 20; ++i, day = day.addDays(1)) {
        while (!platform::IsExchangeWorkday(day))
            day = day.addDays(1);
        prices.companies[QStringLiteral("ALFA")].push_back({day.toJulianDay(), course[i]});
        prices.index.push_back({day.toJulianDay(), 2000 + 12.0 * i});
    }
    prices.index.insert(prices.index.begin(), {QDate(2023, 12, 29).toJulianDay(), 2000});
    const performance::Result r =
        performance::Compute(book, QDate(2024, 1, 2), day.addDays(-1), prices);
    ASSERT_EQ(r.points.size(), 21u);
    testing_support::ExpectGolden(
        performance::RenderChart(r, QStringLiteral("WIG20"), QSize(640, 320)),
        QStringLiteral(PERFORMANCE_GOLDEN_DIR), QStringLiteral("performance"));
    // Nothing to draw: the message, no lines.
    const QImage empty = performance::RenderChart({}, QStringLiteral("WIG20"), QSize(200, 100));
    EXPECT_EQ(empty.pixel(5, 5), QColor(Qt::white).rgb());
}

// Grabs the window over the market server: TARVELIO_SCREENSHOTS=<folder>.
TEST_F(PerformanceRecords, Screenshot) {
    const QString shots = qEnvironmentVariable("TARVELIO_SCREENSHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "TARVELIO_SCREENSHOTS not set";
    ProgramState state;
    state.Load();
    TFormPerformance form(state);
    form.ComboBox->setCurrentIndex(form.ComboBox->findData(Wallet));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Button6->isHidden(), 30000);
    QTest::qWait(300);
    ASSERT_TRUE(form.grab().save(QDir(shots).filePath(QStringLiteral("wyniki_portfela.png"))));
    // The whole screen as the user sees it, with the window manager's frame.
    ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(shots).filePath(QStringLiteral("wyniki_portfela_ekran.png"))));
}

} // namespace
