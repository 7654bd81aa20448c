#include "ui/entry/SingleInstance.h"

#include "platform/AppPaths.h"

#include <QLocalSocket>
#include <QLockFile>
#include <QVariant>

namespace orvanta::ui {
namespace {

// The whole conversation: a later start sends the request, the running one answers once
// it has shown a window, or says that it could not.
constexpr char request[] = "activate\n";
constexpr char reply[] = "shown\n";
constexpr char refusal[] = "not shown\n";
constexpr int connectTimeoutMs = 2000;
constexpr int answerTimeoutMs = 10000;
constexpr int lockTimeoutMs = 10000;

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = server_.nextPendingConnection()) {
            connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            connect(connection, &QLocalSocket::readyRead, this, [this, connection] { answer(connection); });
        }
    });
}

QString SingleInstance::defaultSocketPath() {
    return QString::fromStdString((AppPaths::runtimeDirectory() / "app.orvanta.Orvanta").string());
}

SingleInstance::Outcome SingleInstance::claim() {
    // Two starts at once must not both find no one listening and both listen: deciding
    // happens under a lock file, which Qt takes over when its owner has died.
    QLockFile lock(socketPath_ + ".lock");
    lock.setStaleLockTime(0);  // stale only when its process is gone, never by age
    if (!lock.tryLock(lockTimeoutMs)) {
        errorText_ = "Could not lock " + socketPath_ + ".lock";
        return Outcome::failed;
    }

    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(connectTimeoutMs)) return handOver(socket);
    if (socket.error() != QLocalSocket::ServerNotFoundError && socket.error() != QLocalSocket::ConnectionRefusedError) {
        errorText_ = "Orvanta is already running but does not answer (" + socket.errorString() + ")";
        return Outcome::failed;
    }

    // Nobody listens: a socket file still there is a crashed run's.
    QLocalServer::removeServer(socketPath_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath_)) {
        errorText_ = "Could not listen on " + socketPath_ + ": " + server_.errorString();
        return Outcome::failed;
    }
    return Outcome::primary;
}

SingleInstance::Outcome SingleInstance::handOver(QLocalSocket& socket) {
    socket.write(request);
    if (!socket.waitForBytesWritten(answerTimeoutMs)) {
        errorText_ = "Orvanta is already running but does not answer (" + socket.errorString() + ")";
        return Outcome::failed;
    }
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(answerTimeoutMs)) answer += socket.readAll();
    if (answer != reply) {
        errorText_ = "Orvanta is already running but did not show its window";
        return Outcome::failed;
    }
    return Outcome::handedOver;
}

void SingleInstance::answer(QLocalSocket* connection) {
    // Anything but the one request (from a program of the same user) is dropped unread.
    QByteArray received = connection->property("received").toByteArray() + connection->read(sizeof request);
    if (!QByteArray(request).startsWith(received)) {
        connection->abort();
        return;
    }
    if (received != request) {
        connection->setProperty("received", received);
        return;
    }
    connection->setProperty("received", QByteArray());
    const bool shown = onActivate && onActivate();
    connection->write(shown ? reply : refusal);
    connection->disconnectFromServer();
}

}  // namespace orvanta::ui
