/*
 * A local HTTP or HTTPS server for tests, with a throwaway certificate authority for it. TestCa
 * makes a CA and a server certificate with openssl in a temporary folder, and can add the CA to
 * Qt's default SSL configuration until restoreDefaultConfiguration. FakeHttpServer keeps its
 * listening socket on its own thread. Each connection reads one request, logs it under the mutex
 * and sends whatever the current handler returns, shaped by the reply's kind. Tests read the log
 * through requests() and may swap the handler at any time.
 */
#include "tests/cfdi/fakes/FakeHttpServer.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <optional>

namespace {
// Output is merged so that a failure can be printed in the warning. A run that takes over 60 s
// counts as failed.
bool runOpenssl(const QStringList &args, const QString &folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000))
        return false;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("openssl %s: %s", qPrintable(args.join(QLatin1Char(' '))), p.readAll().constData());
        return false;
    }
    return true;
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The default configuration as it was before the first trust call; empty when there is nothing to
// restore.
std::optional<QSslConfiguration> g_savedDefault;

// Any status not listed gets the word "Status" as its reason text.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}
} // namespace

TestCa::TestCa() {
    if (!m_dir.isValid())
        return;
    const QString d = m_dir.path();
    QFile ext(QDir(d).filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly))
        return;
    ext.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n");
    ext.close();
    m_ok = runOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days",
                       "2", "-subj", "/CN=Tolvenic Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                       "keyUsage=critical,keyCertSign,cRLSign"},
                      d) &&
           runOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                       "/CN=127.0.0.1"},
                      d) &&
           runOpenssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                       "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
                      d);
}

QString TestCa::caPem() const {
    return QDir(m_dir.path()).filePath(QStringLiteral("ca.pem"));
}
QString TestCa::serverCertPem() const {
    return QDir(m_dir.path()).filePath(QStringLiteral("server.pem"));
}
QString TestCa::serverKeyPem() const {
    return QDir(m_dir.path()).filePath(QStringLiteral("server.key"));
}

void TestCa::trustInDefaultConfiguration() const {
    // Saved only once, so a second call does not record a configuration that already trusts the
    // CA.
    if (!g_savedDefault)
        g_savedDefault = QSslConfiguration::defaultConfiguration();
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(QSslCertificate::fromData(readAll(caPem()), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(conf);
}

void TestCa::restoreDefaultConfiguration() {
    if (g_savedDefault) {
        QSslConfiguration::setDefaultConfiguration(*g_savedDefault);
        g_savedDefault.reset();
    }
}

// Lives on the server thread: the listening socket and the open connections.
class FakeHttpServerPrivate {
public:
    QThread thread;
    QObject *context = nullptr; // lives on `thread`
    QTcpServer *server = nullptr;
    quint16 port = 0;
    bool tls = false;
    mutable QMutex mutex;
    FakeHttpServer::Handler handler;
    QList<FakeRequest> requests;

    void accept(QTcpSocket *socket);
    void serve(QTcpSocket *socket, const FakeRequest &request);
};

// The shared buffer survives between readyRead signals. Nothing is parsed until the blank line
// after the headers arrives and the body has reached Content-Length. Header names are lower-cased,
// and the \r left by splitting on \n is trimmed.
void FakeHttpServerPrivate::accept(QTcpSocket *socket) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        FakeRequest request;
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer->size() < headerEnd + 4 + length)
            return;
        request.body = buffer->mid(headerEnd + 4, length);
        buffer->clear();
        // Only one request is read per connection, which matches the Connection: close header the
        // reply sends.
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        serve(socket, request);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

// The handler is copied under the mutex and called outside it, so a handler can call requests() or
// setHandler without deadlock. The request is logged even when the reply is silence or a close.
void FakeHttpServerPrivate::serve(QTcpSocket *socket, const FakeRequest &request) {
    FakeHttpServer::Handler h;
    {
        QMutexLocker lock(&mutex);
        requests.append(request);
        h = handler;
    }
    const FakeReply reply = h ? h(request) : FakeReply::answer(404, "no handler");
    switch (reply.kind) {
    // Silence leaves the connection open and writes nothing.
    case FakeReply::Kind::Silence:
        return;
    case FakeReply::Kind::Close:
        socket->abort();
        socket->deleteLater();
        return;
    case FakeReply::Kind::Answer:
    case FakeReply::Kind::Truncated:
        break;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    for (auto it = reply.headers.begin(); it != reply.headers.end(); ++it)
        out += it.key() + ": " + it.value() + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    // Truncated keeps the full Content-Length but sends only half the body: a 10-byte body writes
    // 5 bytes.
    out += reply.kind == FakeReply::Kind::Truncated ? reply.body.left(reply.body.size() / 2) : reply.body;
    socket->write(out);
    socket->disconnectFromHost();
}

// The blocking call makes the server listen on its thread before the constructor returns, so
// port() and baseUrl() are valid at once. Port 0 lets the system pick a free port.
FakeHttpServer::FakeHttpServer(Handler handler, const TestCa *tls) : d(std::make_unique<FakeHttpServerPrivate>()) {
    d->handler = std::move(handler);
    d->tls = tls != nullptr;
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    d->thread.start();
    QSslConfiguration conf;
    if (tls) {
        conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate::fromData(readAll(tls->serverCertPem()), QSsl::Pem).value(0));
        conf.setPrivateKey(QSslKey(readAll(tls->serverKeyPem()), QSsl::Rsa, QSsl::Pem));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    QMetaObject::invokeMethod(
        d->context,
        [this, tls, conf] {
            if (tls) {
                auto *ssl = new QSslServer(d->context);
                ssl->setSslConfiguration(conf);
                d->server = ssl;
            } else {
                d->server = new QTcpServer(d->context);
            }
            QObject::connect(d->server, &QTcpServer::pendingConnectionAvailable, d->context, [this] {
                while (QTcpSocket *s = d->server->nextPendingConnection())
                    d->accept(s);
            });
            d->server->listen(QHostAddress::LocalHost, 0);
            d->port = d->server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

// The context is deleted on its own thread, taking the server it parents with it. The thread is
// stopped only afterwards, because it must still be running to serve that blocking call.
FakeHttpServer::~FakeHttpServer() {
    QObject *context = d->context;
    QMetaObject::invokeMethod(
        context, [context] { delete context; }, Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

quint16 FakeHttpServer::port() const {
    return d->port;
}

QString FakeHttpServer::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(d->tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(d->port);
}

QList<FakeRequest> FakeHttpServer::requests() const {
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

void FakeHttpServer::setHandler(Handler handler) {
    QMutexLocker lock(&d->mutex);
    d->handler = std::move(handler);
}
