#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// Every window handler runs inside this guard: an exception from a store or a builder ends
// the handler with the application's default error box, and the window stays usable.
void RunGuarded(const std::function<void()> &handler);

// A slot that runs `handler` inside the guard: connect(btn, &QPushButton::clicked, Guarded(...)).
template <class F> auto Guarded(F handler) {
    return [handler]() { RunGuarded(handler); };
}

// The default error box of an exception that reached a handler boundary.
void ShowException(const std::exception &e);

// The application object with the last net: an exception that escapes an event handler
// shows the default error box instead of ending the program.
class TApplication : public QApplication {
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
