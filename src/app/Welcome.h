#pragma once

#include <QLabel>
#include <QWidget>

// The borderless welcome window shown while the program loads.
class TFormularzPowitalny : public QWidget {
    Q_OBJECT
public:
    explicit TFormularzPowitalny(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // product name
    QLabel* Label2 = nullptr; // "Wersja " + version
    QLabel* Label3 = nullptr; // "    Proszę czekać"

protected:
    void showEvent(QShowEvent* event) override;
};
