#pragma once

#include "trade/Orders.h"
#include "ui/FormBase.h"

#include <QList>
#include <optional>

class ProgramState;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TListView;

// The parameters of an order: its kind, count, limit, trigger and validity; places a new order
// or changes an active one through the logic layer, which decides and says why it refuses.
class TFormOrder : public TFormBase {
    Q_OBJECT
public:
    // request: the company, side, portfolio or lot and the proposed values; number: the order to
    // change (0: a new one).
    TFormOrder(ProgramState& state, const orders::Request& request, quint32 number,
               QWidget* parent = nullptr);

    QComboBox* ComboBoxRodzaj = nullptr; // the kinds the side allows
    QLineEdit* EditIlosc = nullptr;
    QLineEdit* EditLimit = nullptr;
    QLineEdit* EditAktywacja = nullptr;
    QComboBox* ComboBoxWaznosc = nullptr; // "do końca sesji", "do dnia …", "do odwołania"
    QDateEdit* DateWaznosc = nullptr;
    QLabel* LabelRezerwacja = nullptr; // what the order holds back and what is available
    QPushButton* Button1 = nullptr;    // "&Złóż zlecenie" / "&Zmień zlecenie"
    QPushButton* Button2 = nullptr;    // "&Anuluj"

    // The kinds offered for a side, in the combo's order.
    static QList<orders::Kind> KindsFor(orders::Side side);
    // The trading dialogs' choice of kind: "Po cenie rynkowej" (the default: an immediate trade
    // as always) and the kinds of the side; the kind chosen, nothing for the market.
    static QComboBox* KindChooser(QWidget* parent, orders::Side side);
    static std::optional<orders::Kind> ChosenKind(const QComboBox* chooser);
    // From a trading dialog: the order dialog for the request; true when the order was placed.
    static bool PlaceFrom(ProgramState& state, const orders::Request& request, QWidget* parent);

private:
    std::optional<orders::Request> Typed() const; // nothing while a field does not parse
    void FieldsChanged();
    void Button1Click();

    ProgramState& FState;
    orders::Request FRequest;
    quint32 FNumber;
};

// "Zlecenia": the active orders (cancel, change), those closed in the last 90 days and the
// "Dziennik" of alerts and orders; export, print and preview of the list shown.
class TFormOrders : public TFormBase {
    Q_OBJECT
public:
    explicit TFormOrders(ProgramState& state, QWidget* parent = nullptr);

    QTabWidget* Tabs = nullptr;
    TListView* ListActive = nullptr;
    TListView* ListHistory = nullptr;
    TListView* ListLog = nullptr;
    QToolButton* ButtonAnuluj = nullptr;  // "A&nuluj": cancels the selected order
    QToolButton* ButtonZmien = nullptr;   // "&Zmień..."
    QToolButton* ToolButton1 = nullptr;   // "&Eksportuj"
    QToolButton* ToolButton2 = nullptr;   // "&Drukuj"
    QToolButton* ToolButton3 = nullptr;   // "&Podgląd"
    QPushButton* ButtonZamknij = nullptr; // "Za&mknij"

    // Reads the orders and the log again and shows them.
    void Refresh();
    void CancelClick();
    void ModifyClick();

private:
    TListView* Shown() const;
    quint32 SelectedOrder() const;
    void UpdateButtons();

    ProgramState& FState;
};
