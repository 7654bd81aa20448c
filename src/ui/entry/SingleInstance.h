#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

class QLocalSocket;

namespace orvanta::ui {

// One running Orvanta per user. The first start listens on a local socket in the user's
// runtime folder; a later start is the desktop's "open anew": it asks the running one to
// show a main window and ends. A socket left behind by a run that crashed is taken over.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        primary,     // we are the one running Orvanta; activationRequested() follows later starts
        handedOver,  // the running one has shown a main window; this process should end
        failed,      // neither: another Orvanta holds the socket but does not answer or show
    };

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);

    // Becomes the running instance or hands over to the one that is. Blocks the calling
    // thread for as long as a running instance takes to answer (a few seconds at most);
    // called once, before the event loop starts.
    Outcome claim();

    // Why claim() failed, for the terminal.
    const QString& errorText() const { return errorText_; }

    // app.orvanta.Orvanta in the runtime folder: $XDG_RUNTIME_DIR, else the app's own
    // folder in the temporary folder (AppPaths::runtimeDirectory()).
    static QString defaultSocketPath();

    // A later start asked to be shown: shows a main window and says whether one is now on
    // screen. That start is answered with the result, so it ends well only once a window
    // is up. Set before the event loop runs; until then no request is read.
    std::function<bool()> onActivate;

private:
    Outcome handOver(QLocalSocket& socket);
    void answer(QLocalSocket* connection);

    const QString socketPath_;
    QLocalServer server_;
    QString errorText_;
};

}  // namespace orvanta::ui
