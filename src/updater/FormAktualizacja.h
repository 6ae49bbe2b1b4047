#pragma once

#include "updater/Download.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace updater {

// The updater's one window. FormCreate runs the start checks (online, which program, its
// version, the version question) before the window is shown; then the download runs with its
// progress shown, and at the end the updated program is started.
class TfAktualizacja : public QWidget {
    Q_OBJECT
public:
    TfAktualizacja(const QString& programFolder, const QStringList& arguments,
                   const QByteArray& publicKeyHex = BuildPublicKey());
    ~TfAktualizacja() override;

    void FormCreate();
    TPobieranie* pobieranie() const { return FPobieranie.get(); }
    QString staraWersja() const { return FStaraWersja; }

signals:
    // The updater ends without its window: a refusal or "No" before the download. A program
    // that handed over ("questionoff") has been started again.
    void ended();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkProgram();
    void readInstalledVersion();
    void askServer();
    void startDownload();
    void ObliczeniaTimer();
    void AnimacjaTimer();
    void PrzyciskClick();
    void finish();
    void end(const QString& message);
    void restartProgram();

    const QString FProgramFolder;
    const QStringList FArguments;
    const QByteArray FPublicKey;
    QString FStaraWersja;
    QString FKod;
    QString FExecutable; // the program's executable in its folder
    QNetworkAccessManager FManager;
    QProcess FVersionProcess;
    QTimer FVersionTimeout;
    std::unique_ptr<TPobieranie> FPobieranie;
    bool FStarted = false;
    bool FFinished = false;

    QGroupBox* GroupBox1;
    QLabel* I_Ziemia;
    QLabel* I_Folder;
    QLabel* I_Transfer;
    QLabel* I_Zapis;
    QLabel* L_PobieranieUkonczone;
    QLabel* L_Blad;
    QLabel* L_Zrodlo;
    QProgressBar* ProgressBar;
    QLabel* L_Czas;
    QLabel* L_Transfer;
    QCheckBox* ChB_Uruchom;
    QPushButton* Przycisk;
    QTimer Obliczenia;
    QTimer Animacja;
};

} // namespace updater
