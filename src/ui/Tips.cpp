/*
 * Keeps the tips of the day as UTF-8 texts compiled into the program, numbered 0 to Count - 1. A
 * caller gets a number from Draw and passes it to Tip for the text; Tip also accepts any number
 * chosen by the caller.
 */
#include "ui/Tips.h"

#include <QRandomGenerator>

namespace tips {
namespace {

// The array is sized by Count from the header, and the 49 initializers fill it exactly. Adding a
// tip means raising Count, since an initializer beyond Count does not compile. A tip's position is
// its number, so inserting one in the middle renumbers every tip after it.
constexpr const char* Tips[Count] = {
    "Możesz dowolnie ustalać wysokość prowizji pobieranej przez dom maklerski podczas transakcji "
    "kupna/sprzedaży. W tym celu wystarczy wybrać z menu plik opcję ustawienia, a następnie "
    "zmienić odpowiednie pola...",
    "Aby kupić akcje wystarczy zaznaczyć odpowiednią pozycję w tabeli i wcisnąć Enter lub "
    "nacisnąć przycisk \"Zakup akcji\" na pasku narzędzi..",
    "Aby sprzedać akcje wystarczy zaznaczyć posiadany walor w tabeli i wcisnąć Enter lub "
    "nacisnąć przycisk \"Sprzedaj akcje\" na pasku narzędzi...",
    // another index's quotes
    "Notowania spółek z innego indeksu zobaczysz po kliknięciu jego przycisku pod paskiem "
    "narzędzi (WIG20, WIG30, mWIG40, sWIG80, WIG, NewConnect) albo po wybraniu go z menu "
    "\"Dane\".",
    // chart of a company
    "Aby obejrzeć wykres kursu spółki, zaznacz ją w tabeli i naciśnij przycisk \"Wykres spółki\" "
    "na pasku narzędzi lub wybierz z menu \"Transakcje\" polecenie \"Pokaż wykres...\" "
    "(Ctrl+W).",
    // chart of an index
    "Wykres indeksu otworzysz z listy \"Indeksy GPW\": kliknij wybrany indeks prawym przyciskiem "
    "myszy i wybierz polecenie \"Pokaż wykres zaznaczonego indeksu...\".",
    // any number of portfolios
    "Możesz prowadzić wiele portfeli jednocześnie, każdy z własną pulą pieniędzy, na przykład "
    "osobny na inwestycje krótkoterminowe i osobny na długoterminowe.",
    // archive quotes
    "W oknie \"Notowania archiwalne\" (menu \"Narzędzia\") przejrzysz notowania wszystkich akcji "
    "z każdej sesji od listopada 2000 roku. Wystarczy wybrać dzień w kalendarzu.",
    // company charts over long periods
    "Wykres spółki możesz narysować dla dowolnego okresu: ustaw w oknie wykresu pola \"Data "
    "początkowa\" i \"Data końcowa\" albo wybierz gotowy zakres na zakładkach pod wykresem, od "
    "ostatniej sesji aż po dwa lata.",
    // index charts
    "Wykresy indeksów działają tak samo jak wykresy spółek: obejrzysz przebieg ostatniej sesji "
    "albo wartości otwarcia, minimalne, maksymalne i zamknięcia z dowolnego okresu.",
    // help
    "W każdej chwili możesz skorzystać z pomocy: naciśnij klawisz F1 lub przycisk \"System "
    "pomocy\" na pasku narzędzi. Większość okien programu ma też własny przycisk \"Pomoc\".",
    // list columns
    "Sam decydujesz, które kolumny widać w tabelach notowań. W oknie \"Ustawienia\" (menu "
    "\"Plik\") zaznacz kolumny, które chcesz oglądać, i odznacz zbędne.",
    // the indices
    "Bieżące wartości wszystkich indeksów giełdowych zobaczysz po wybraniu z menu \"Dane\" "
    "pozycji \"Indeksy GPW\" albo po kliknięciu przycisku \"Indeksy GPW\".",
    // export of the view
    "Bieżącą tabelę możesz wyeksportować do arkusza kalkulacyjnego lub do strony HTML: wybierz "
    "z menu \"Plik\" polecenie \"Eksportuj...\" (Ctrl+E) i wskaż rodzaj pliku.",
    // chart as a picture
    "Każdy wykres możesz zapisać jako obrazek: w oknie wykresu naciśnij przycisk \"Eksportuj\" i "
    "wybierz format \"Mapa bitowa\".",
    // potential profits
    "Zanim sprzedasz akcje, sprawdź, ile możesz na nich zarobić. \"Kalkulator zysków\" policzy "
    "prowizję, kwotę ze sprzedaży i zysk przy wybranym przez Ciebie kursie.",
    // defining portfolios
    "Nowy portfel założysz przyciskiem \"Utwórz portfel\" lub poleceniem \"Utwórz nowy "
    "portfel...\" z menu \"Portfele\". Wystarczy podać jego nazwę i początkową pulę pieniędzy.",
    // purchase parameters
    "Pomyliłeś się przy zakupie? Zaznacz posiadane akcje i naciśnij F2 lub przycisk \"Edycja "
    "transakcji\". Możesz poprawić datę, kurs, liczbę akcji i portfel.",
    // the day's price curve
    "Zakładka \"Ostatnia sesja\" w oknie wykresu pokazuje, jak zmieniał się kurs spółki w "
    "trakcie ostatniej sesji, transakcja po transakcji.",
    // moving shares between portfolios
    "Akcje możesz przenieść do innego portfela: otwórz edycję transakcji zakupu (F2) i wybierz "
    "inny portfel z listy \"Nazwa portfela\". Koszt zakupu przejdzie razem z akcjami.",
    // only the shares held
    "Aby widzieć wyłącznie posiadane akcje, wybierz widok \"Moje inwestycje\" z menu \"Dane\" "
    "lub naciśnij klawisz F11.",
    // keyboard shortcuts
    "Korzystaj ze skrótów klawiszowych: F5 odświeża notowania, F2 otwiera edycję transakcji, Del "
    "sprzedaż akcji, Ctrl+K kalkulator zysków, a F1 pomoc.",
    // the shares held
    "Wiersze posiadanych akcji pokazują kurs i datę zakupu, liczbę akcji, ich bieżącą wartość "
    "oraz zysk nominalny i procentowy. Obrazek na początku wiersza mówi, czy zarabiasz.",
    // quotes by index
    "Notowania możesz śledzić według indeksów: po wybraniu na przykład WIG20 lub sWIG80 tabela "
    "pokazuje tylko spółki wchodzące w skład tego indeksu.",
    // the profit calculator
    "Kalkulator potencjalnych zysków (Ctrl+K) pokaże, ile zyskasz lub stracisz, sprzedając "
    "zaznaczone akcje po wpisanym kursie, po potrąceniu prowizji.",
    // prices on the historical chart
    "Na wykresie historycznym najedź kursorem myszy na wybrany dzień, a zobaczysz jego datę i "
    "wartość. Pola po prawej stronie włączają kurs otwarcia, minimalny, maksymalny i zamknięcia.",
    // all transactions
    "W oknie \"Historia transakcji\" znajdziesz wszystkie zawarte transakcje wraz z sumami, "
    "prowizjami i należnym podatkiem od zysków.",
    // purchases
    "Same zakupy zobaczysz w historii transakcji na zakładce \"Tylko transakcje zakupu\".",
    // sales
    "Same sprzedaże zobaczysz w historii transakcji na zakładce \"Tylko transakcje sprzedaży\".",
    // completed investments
    "Zakładka \"Tylko zakończone inwestycje\" w historii transakcji łączy każdą sprzedaż z jej "
    "zakupem i pokazuje zysk oraz podatek od zysków kapitałowych.",
    // the most profitable investment
    "Chcesz wiedzieć, która inwestycja przynosi największy zysk? Kliknij nagłówek kolumny "
    "\"Zysk procentowy\", a tabela zostanie według niej posortowana.",
    // chart grids
    "Siatkę na wykresie możesz wyłączyć, odznaczając pola \"Siatka pozioma\" i \"Siatka "
    "pionowa\" w prawej części okna wykresu.",
    // chart window size
    "Okno wykresu możesz dowolnie powiększać i zmniejszać, a wykres dopasuje się do jego "
    "rozmiaru. Możesz też otworzyć kilka wykresów naraz.",
    // initial settings
    "Chcesz zacząć inwestowanie od nowa? W oknie \"Ustawienia\" użyj przycisku \"Przywróc "
    "domyślne ustawienia programu\". Pamiętaj, że usunie to wszystkie portfele i transakcje.",
    // line or candlestick chart of a company
    "Wykres spółki może być liniowy lub świecowy. Przełączysz go polami \"Wykres liniowy\" i "
    "\"Wykres świecowy\" w oknie wykresu.",
    // candlestick chart of an index
    "Również dla indeksu możesz narysować wykres świecowy: każda świeca pokazuje wartość "
    "otwarcia, zamknięcia, minimum i maksimum jednej sesji.",
    // archive data
    "Dane archiwalne sięgają listopada 2000 roku. Ustaw na wykresie odpowiednią datę "
    "początkową, a zobaczysz wieloletnią historię kursu spółki.",
    // data for technical analysis
    "Dane z wykresu możesz wyeksportować do pliku tekstowego (przycisk \"Eksportuj\" w oknie "
    "wykresu) i wczytać je do programu do analizy technicznej lub do arkusza kalkulacyjnego.",
    // an investment's history
    "Polecenie \"Przebieg inwestycji...\" (Ctrl+G) pokazuje wykres kursu posiadanych akcji od "
    "dnia zakupu wraz z progiem rentowności i bieżącym zyskiem.",
    // a portfolio's structure
    "Okno \"Struktura portfela\" (Ctrl+S) pokazuje, jak Twoje pieniądze rozkładają się na "
    "poszczególne spółki i indeksy.",
    // archive index quotes
    "W oknie \"Notowania archiwalne\" na zakładce \"Indeksy\" znajdziesz wartości głównych "
    "indeksów giełdowych z wybranego dnia.",
    // notification area
    "Po zminimalizowaniu program może chować się do obszaru powiadomień. Włączysz to w oknie "
    "\"Ustawienia\" polem \"Minimalizuj do ikony w obszarze powiadomień\".",
    // structure bar chart
    "W oknie \"Struktura portfela\" zakładka \"Zestawienie graficzne\" przedstawia udział "
    "każdej spółki lub indeksu w portfelu na wykresie słupkowym.",
    // NBP rates
    "Średnie kursy walut Narodowego Banku Polskiego z wybranego dnia, wraz ze zmianą względem "
    "poprzedniej tabeli, znajdziesz w oknie \"Kursy walut NBP\" (menu \"Narzędzia\").",
    // the session indicator
    "Wskaźnik na pasku stanu głównego okna pokazuje, czy trwa właśnie sesja giełdowa (\"Sesja "
    "otwarta\"), czy nie (\"Sesja zamknięta\").",
    // no session today
    "Jeśli w dzień roboczy wskaźnik pokazuje \"Sesja zamknięta\", może to być dzień bez sesji, "
    "na przykład święto. Tabela pokazuje wtedy notowania z ostatniej sesji.",
    // alerts
    "Alerty cenowe powiadomią Cię, gdy kurs spółki spadnie poniżej lub wzrośnie powyżej "
    "ustalonego progu. Program sprawdza je co pięć minut.",
    // setting an alert
    "Aby ustawić alert, zaznacz spółkę w tabeli i wybierz polecenie \"Ustaw alert dla "
    "zaznaczonej spółki...\" (Ctrl+L). Alert usuniesz poleceniem \"Usuń alert...\" (Ctrl+U).",
    // days without sessions
    "Dni bez sesji giełdowych w bieżącym roku znajdziesz w menu \"Pomoc\" pod poleceniem \"Dni "
    "bez sesji giełdowych...\" albo po kliknięciu wskaźnika sesji na pasku stanu.",
};

} // namespace

QString Tip(int n) {
    // The literals hold Polish letters and are decoded as UTF-8. Tip(0) gives the first text,
    // while Tip(49) or Tip(-1) gives an empty string.
    return n >= 0 && n < Count ? QString::fromUtf8(Tips[n]) : QString();
}

int Draw() {
    // bounded(Count) yields 0 to 48 from Qt's global generator, which Qt seeds itself. Each draw
    // is independent of the last, so a repeat is possible.
    return int(QRandomGenerator::global()->bounded(Count));
}

} // namespace tips
