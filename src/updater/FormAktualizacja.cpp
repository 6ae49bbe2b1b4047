/*
 * Runs the updater window. FormCreate starts a chain before the window is shown: a connectivity
 * check, then finding the program, reading its installed version, and asking the server.
 * startDownload then creates the TPobieranie and shows the window, and showEvent starts it. Its
 * finished signal leads to finish. Any refusal before the download goes through end, which shows
 * the message, restarts a program that handed over, and emits ended. Two timers run during the
 * download: Obliczenia copies the download's counters into the bar and texts every 500 ms, and
 * Animacja moves the parcel picture every 100 ms.
 */
#include "updater/FormAktualizacja.h"

#include "updater/Boxes.h"
#include "updater/Pictures.h"
#include "updater/Utils.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

namespace updater {
namespace {

// The installed program gets 5 seconds to print its version before it is killed.
constexpr int VersionTimeoutMs = 5000;
const QString BoxTitle = QStringLiteral("Aktualizacja");

// Each picture label takes its pixmap's size.
QLabel* Picture(QWidget* parent, const char* name, const QPixmap& pixmap, int left, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(pixmap);
    label->setGeometry(left, top, pixmap.width(), pixmap.height());
    return label;
}

// A null name leaves the label unnamed, as for the two captions.
QLabel* Text(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

} // namespace

TfAktualizacja::TfAktualizacja(const QString& programFolder, const QStringList& arguments,
                               const QByteArray& publicKeyHex)
    : FProgramFolder(programFolder), FArguments(arguments), FPublicKey(publicKeyHex) {
    setObjectName(QStringLiteral("TfAktualizacja"));
    setWindowTitle(QStringLiteral("Aktualizacja"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(424, 269);
    // The small dialog font the window was laid out for.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);

    GroupBox1 = new QGroupBox(QStringLiteral(" Aktualizacja "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 6, 408, 220);

    I_Ziemia = Picture(GroupBox1, "I_Ziemia", GlobePicture(64), 24, 24);
    I_Folder = Picture(GroupBox1, "I_Folder", FolderPicture(64), 318, 24);
    I_Zapis = Picture(GroupBox1, "I_Zapis", SavePicture(64), 171, 24);
    I_Zapis->hide();
    I_Transfer = Picture(GroupBox1, "I_Transfer", ParcelPicture(48), 87, 32);
    I_Transfer->hide(); // shown once it has moved past the globe

    L_Zrodlo = Text(GroupBox1, "L_Zrodlo", QString(), QRect(24, 92, 120, 18));
    L_Zrodlo->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    L_Zrodlo->setCursor(Qt::PointingHandCursor);
    // The filter turns a click on the host label into opening that page.
    L_Zrodlo->installEventFilter(this);

    L_PobieranieUkonczone = Text(GroupBox1, "L_PobieranieUkonczone",
                                 QStringLiteral("Pobieranie ukończone."), QRect(124, 92, 160, 18));
    L_PobieranieUkonczone->setAlignment(Qt::AlignCenter);
    L_PobieranieUkonczone->hide();

    L_Blad = Text(GroupBox1, "L_Blad", QString(), QRect(24, 20, 360, 88));
    L_Blad->setWordWrap(true);
    L_Blad->setAlignment(Qt::AlignCenter);
    L_Blad->setStyleSheet(QStringLiteral("color: #b00000;"));
    L_Blad->hide();

    ProgressBar = new QProgressBar(GroupBox1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(24, 116, 360, 20);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    // The values start after the wider of the two captions, whatever the font.
    QLabel* czas = Text(GroupBox1, nullptr, QStringLiteral("Szacowany pozostały czas:"),
                        QRect(24, 146, 0, 18));
    QLabel* transfer =
        Text(GroupBox1, nullptr, QStringLiteral("Szybkość transferu:"), QRect(24, 168, 0, 18));
    // Widths come from sizeHint, so the layout follows the font. With a caption width of 130,
    // values start at x 160 and run to x 400.
    const int captionWidth = std::max(czas->sizeHint().width(), transfer->sizeHint().width());
    czas->resize(captionWidth, 18);
    transfer->resize(captionWidth, 18);
    const int valueLeft = 24 + captionWidth + 6;
    L_Czas = Text(GroupBox1, "L_Czas", QStringLiteral("(Nieznany)"),
                  QRect(valueLeft, 146, 400 - valueLeft, 18));
    L_Transfer = Text(GroupBox1, "L_Transfer", QStringLiteral("(Nieznana)"),
                      QRect(valueLeft, 168, 400 - valueLeft, 18));

    ChB_Uruchom = new QCheckBox(
        QStringLiteral("Zamknij okno po ukończeniu pobierania i uruchom program"), GroupBox1);
    ChB_Uruchom->setObjectName(QStringLiteral("ChB_Uruchom"));
    ChB_Uruchom->setGeometry(24, 192, 376, 20);
    // Checked by default, so the program is started after a successful update.
    ChB_Uruchom->setChecked(true);

    Przycisk = new QPushButton(QStringLiteral("&Anuluj"), this);
    Przycisk->setObjectName(QStringLiteral("Przycisk"));
    Przycisk->setGeometry(329, 234, 87, 27);
    connect(Przycisk, &QPushButton::clicked, this, &TfAktualizacja::PrzyciskClick);

    Obliczenia.setInterval(500);
    Animacja.setInterval(100);
    connect(&Obliczenia, &QTimer::timeout, this, &TfAktualizacja::ObliczeniaTimer);
    connect(&Animacja, &QTimer::timeout, this, &TfAktualizacja::AnimacjaTimer);

    FVersionTimeout.setSingleShot(true);
    FVersionTimeout.setInterval(VersionTimeoutMs);

    // Centred on the primary screen; when there is no screen the position stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfAktualizacja::~TfAktualizacja() {
    // Disconnecting first keeps a late finished signal from running askServer on a window that is
    // going away.
    FVersionProcess.disconnect(this);
    if (FVersionProcess.state() != QProcess::NotRunning) {
        FVersionProcess.kill();
        // Waits at most one second for the killed process.
        FVersionProcess.waitForFinished(1000);
    }
}

// Must be called after construction; the constructor only builds widgets, and the window stays
// hidden until startDownload.
void TfAktualizacja::FormCreate() {
    // Without the publisher's public key no update can be verified, so none is installed.
    if (FPublicKey.isEmpty())
        return end(QStringLiteral("Aktualizacja jest niemożliwa: ta kopia programu została "
                                  "zbudowana bez klucza aktualizacji."));
    // Online only when the connectivity page answers exactly "1".
    GetText(
        FManager, WebHost() + QLatin1String(ConnectivityPath), this,
        [this](const QString& answer) {
            // At most 16 bytes are read. An empty answer from a failed request also counts as
            // offline.
            if (answer != QLatin1String("1"))
                return end(QStringLiteral("Nie można zaktualizować programu ponieważ komputer "
                                          "nie jest podłączony do Interentu."));
            checkProgram();
        },
        16);
}

void TfAktualizacja::checkProgram() {
    const KnownProgram* program = FindProgram(FProgramFolder);
    if (!program)
        return end(QStringLiteral("Brak informacji o programie.\n\rAktualizacja jest niemożliwa."));
    setWindowTitle(program->displayName);
    // The code made here names the program in the server requests and the change page.
    FKod = MakeProgramCode(program->displayName);
    FExecutable = QDir(FProgramFolder).filePath(program->executable);
    L_Zrodlo->setText(HostName(WebHost()));
    // The executable is set here and run with "--version" by readInstalledVersion.
    FVersionProcess.setProgram(FExecutable);
    readInstalledVersion();
}

void TfAktualizacja::readInstalledVersion() {
    // The installed program prints its version with "--version" and ends without a window.
    auto done = std::make_shared<bool>(false);
    const auto finish = [this, done](const QString& version) {
        if (*done)
            return;
        *done = true;
        FVersionTimeout.stop();
        // Only three dot-separated numbers of 1 to 6 digits are kept: "1.2.3" passes, while "1.2"
        // or "v1.2.3" leaves the version empty.
        static const QRegularExpression form(QStringLiteral("^\\d{1,6}\\.\\d{1,6}\\.\\d{1,6}$"));
        FStaraWersja = form.match(version).hasMatch() ? version : QString();
        askServer();
    };
    connect(&FVersionProcess, &QProcess::finished, this, [this, finish](int code) {
        // Only the first 256 bytes are read, and the first line is taken, trimmed. A non-zero exit
        // code gives an empty version.
        const QString output = QString::fromUtf8(FVersionProcess.readAllStandardOutput().left(256));
        finish(code == 0 ? SplitLines(output).value(0).trimmed() : QString());
    });
    connect(&FVersionProcess, &QProcess::errorOccurred, this,
            [finish](QProcess::ProcessError error) {
                // Other errors, such as a crash, are followed by finished, which answers there.
                if (error == QProcess::FailedToStart)
                    finish({});
            });
    connect(&FVersionTimeout, &QTimer::timeout, this, [this, finish] {
        FVersionProcess.kill();
        finish({});
    });
    FVersionProcess.setArguments({QStringLiteral("--version")});
    FVersionProcess.setWorkingDirectory(FProgramFolder);
    // Input comes from the null device and errors are discarded, so only standard output is read.
    FVersionProcess.setStandardInputFile(QProcess::nullDevice());
    FVersionProcess.setStandardErrorFile(QProcess::nullDevice());
    FVersionTimeout.start();
    FVersionProcess.start();
}

void TfAktualizacja::askServer() {
    GetText(
        FManager, UpdateHost() + QStringLiteral("/update/index.php?program=") + FKod, this,
        [this](const QString& answer) {
            // A failed request gives no lines: no question, the download goes ahead.
            if (ShouldAskAnyway(FArguments, SplitLines(answer), FStaraWersja) &&
                !ShowBox({BoxTitle,
                          QStringLiteral("Obecnie używasz najnowszej wersji programu.\n\r"
                                         "Czy mimo to chcesz zaktualizować program?"),
                          BoxIcon::Question, true}))
                return end({});
            // Reached when no question was asked or the user chose Yes.
            startDownload();
        },
        64 * 1024);
}

void TfAktualizacja::startDownload() {
    // The window owns the download; its source is the update host plus "/update/".
    FPobieranie = std::make_unique<TPobieranie>(
        FProgramFolder, FKod, UpdateHost() + QStringLiteral("/update/"), FPublicKey);
    // An empty version turns off the check against older updates.
    FPobieranie->setInstalledVersion(FStaraWersja);
    connect(FPobieranie.get(), &TPobieranie::finished, this, &TfAktualizacja::finish);
    Obliczenia.start();
    Animacja.start();
    // Showing the window triggers showEvent, which starts the download, so it runs only once the
    // window is visible.
    show();
}

void TfAktualizacja::end(const QString& message) {
    if (!message.isEmpty())
        ShowBox({BoxTitle, message, BoxIcon::Error, false});
    restartProgram();
    emit ended();
}

void TfAktualizacja::restartProgram() {
    // The program ended itself for this update ("questionoff"): when no update took its place,
    // it comes back as it was.
    if (FArguments.value(0) != QLatin1String("questionoff"))
        return;
    // The program is looked up again because end can be reached before checkProgram has set
    // FExecutable.
    if (const KnownProgram* program = FindProgram(FProgramFolder))
        RunFile(QDir(FProgramFolder).filePath(program->executable), {}, FProgramFolder);
}

void TfAktualizacja::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FStarted keeps a later show, e.g. after a minimise, from starting the download again.
    if (FPobieranie && !FStarted) {
        FStarted = true;
        FPobieranie->start();
    }
}

void TfAktualizacja::closeEvent(QCloseEvent* event) {
    // Closing during the download cancels it. After a failed download cancel does nothing, but
    // with the box ticked the handed-over program is still restarted.
    if (FPobieranie && !FPobieranie->Koniec) {
        FPobieranie->cancel(); // nothing is replaced; the staging folder goes
        if (ChB_Uruchom->isChecked())
            restartProgram();
    }
    event->accept();
}

bool TfAktualizacja::eventFilter(QObject* watched, QEvent* event) {
    // The event is consumed, so the label does nothing else with the click.
    if (watched == L_Zrodlo && event->type() == QEvent::MouseButtonRelease) {
        OpenPage(L_Zrodlo->text());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfAktualizacja::ObliczeniaTimer() {
    if (!FPobieranie)
        return;
    const TPobieranie& p = *FPobieranie;
    // Counts stay below 2 GiB (the list refuses more), so they fit the bar's int range.
    ProgressBar->setMaximum(int(std::max<qint64>(p.IloscDanych, 1)));
    // The value is clamped to the maximum, so the bar never overflows.
    ProgressBar->setValue(int(std::min(p.IloscPobrana, p.IloscDanych)));
    const qint64 elapsed = p.CzasRozpoczecia.isValid() ? p.CzasRozpoczecia.elapsed() : 0;
    // Until the file downloads start, received bytes count as 0 for the texts, so no speed is
    // shown for the list phase.
    const ProgressTexts texts = ProgressDisplay(
        p.IloscDanych, p.CzasRozpoczecia.isValid() ? p.IloscPobrana : 0, elapsed, p.Koniec);
    L_Czas->setText(texts.czas);
    L_Transfer->setText(texts.transfer);
}

void TfAktualizacja::AnimacjaTimer() {
    // The parcel starts at x 87 and moves 10 per tick. Past the folder at 318 it hides and jumps
    // back to the globe at 24, then shows again at 34, once past 30.
    I_Transfer->move(I_Transfer->x() + 10, I_Transfer->y());
    if (I_Transfer->x() > 30)
        I_Transfer->show();
    if (I_Transfer->x() > I_Folder->x()) {
        I_Transfer->hide();
        I_Transfer->move(I_Ziemia->x(), I_Transfer->y());
    }
}

void TfAktualizacja::PrzyciskClick() {
    // "&Anuluj" stops the download and leaves the program as it was; "&Zamknij" closes.
    close();
}

void TfAktualizacja::finish() {
    FFinished = true;
    Obliczenia.stop();
    Animacja.stop();
    Przycisk->setText(QStringLiteral("&Zamknij"));
    I_Transfer->hide();
    if (!FPobieranie->Koniec) {
        // A final refresh shows the end state after the timers have stopped.
        ObliczeniaTimer();
        L_Zrodlo->hide();
        L_Blad->setText(QStringLiteral("Aktualizacja nie powiodła się. ") + FPobieranie->error() +
                        QStringLiteral("\nProgram pozostał bez zmian."));
        L_Blad->show();
        I_Ziemia->hide();
        I_Folder->hide();
        return;
    }
    ObliczeniaTimer();
    I_Ziemia->hide();
    I_Folder->hide();
    I_Zapis->show();
    L_PobieranieUkonczone->show();
    if (!ChB_Uruchom->isChecked())
        return;
    // The updated program is started only when the box is ticked; otherwise the window stays open.
    RunFile(FExecutable, {}, FProgramFolder);
    const QString newVersion = FPobieranie->newVersion();
    // The changes page opens whenever the signed version differs from the installed one, including
    // when the installed version is unknown.
    if (newVersion != FStaraWersja)
        OpenPage(WebHost() + QLatin1Char('/') + FKod + QStringLiteral("-zmiany-od-wersji-") +
                 FStaraWersja);
    // closeEvent sees Koniec set, so nothing is cancelled.
    close();
}

} // namespace updater
