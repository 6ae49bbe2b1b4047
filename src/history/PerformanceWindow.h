#pragma once

#include "history/Performance.h"
#include "ui/FormBase.h"

#include <QWidget>
#include <memory>

class ProgramState;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class TListView;

// The chart area of "Wyniki portfela": paints the result it is given.
class TPerformanceChart : public QWidget {
    Q_OBJECT
public:
    explicit TPerformanceChart(QWidget* parent = nullptr);
    void setResult(const performance::Result* result, const QString& indexName);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const performance::Result* FResult = nullptr;
    QString FIndexName;
};

// "Wyniki portfela": one portfolio or all against WIG20 or WIG over a range of days. The period
// answers are fetched in the background with a progress bar (cancellable) and kept while the
// window is open.
class TFormPerformance : public TFormBase {
    Q_OBJECT
public:
    explicit TFormPerformance(ProgramState& state, QWidget* parent = nullptr);
    ~TFormPerformance() override;

    const performance::Result& result() const { return FResult; }

    QComboBox* ComboBox = nullptr;  // portfolio
    QComboBox* ComboBox2 = nullptr; // index
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    TPerformanceChart* Image = nullptr;
    TListView* ListView = nullptr; // the figures
    QProgressBar* ProgressBar = nullptr;
    QLabel* StatusLabel = nullptr;
    QPushButton* Button1 = nullptr; // export
    QPushButton* Button2 = nullptr; // print
    QPushButton* Button3 = nullptr; // preview
    QPushButton* Button4 = nullptr; // help
    QPushButton* Button5 = nullptr; // close
    QPushButton* Button6 = nullptr; // cancel the fetch

signals:
    void calculated(); // a result is shown

private:
    void PortfolioChange();
    void Recalculate();
    void LoadFinished(const QStringList& failed);
    void ShowResult();
    void CancelClick();
    QString IndexName() const;

    ProgramState& FState;
    std::vector<TWallet> FWallets;
    std::vector<TRecord> FRecords;
    QSet<QString> FOpenLots;
    performance::Book FBook;
    performance::Result FResult;
    QDate FFetchFrom, FFetchTo; // the one range every answer is asked for
    std::unique_ptr<performance::PriceLoader> FLoader;
};
