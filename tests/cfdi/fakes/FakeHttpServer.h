#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// A small HTTP/1.1 server on 127.0.0.1 for the provider tests. It runs on a thread of its own,
// reads one request per connection (Content-Length bodies) and lets a handler decide: answer,
// close the connection without answer, cut an answer short, or keep silent until the client
// gives up.
struct FakeRequest {
    QByteArray method;
    QByteArray target;                    // path and query as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct FakeReply {
    enum class Kind { Answer, Close, Silence, Truncated };
    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
    QMap<QByteArray, QByteArray> headers;

    static FakeReply answer(int status, const QByteArray &body, const QByteArray &type = "text/xml; charset=utf-8") {
        FakeReply r;
        r.status = status;
        r.body = body;
        r.contentType = type;
        return r;
    }
    static FakeReply close() {
        FakeReply r;
        r.kind = Kind::Close;
        return r;
    }
    // The headers announce the whole body; half of it comes, then the connection closes.
    static FakeReply truncated(int status, const QByteArray &body) {
        FakeReply r = answer(status, body);
        r.kind = Kind::Truncated;
        return r;
    }
    static FakeReply silence() {
        FakeReply r;
        r.kind = Kind::Silence;
        return r;
    }
};

// A certificate authority made with the openssl tool for one test run, and a server
// certificate for 127.0.0.1 signed by it.
class TestCa {
public:
    TestCa();
    bool ok() const { return m_ok; }
    QString caPem() const;
    QString serverCertPem() const;
    QString serverKeyPem() const;
    // Adds the CA to the default TLS configuration of the program (what the clients use).
    void trustInDefaultConfiguration() const;
    // Puts back the configuration in force before trust...().
    static void restoreDefaultConfiguration();

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

class FakeHttpServerPrivate;

class FakeHttpServer {
public:
    using Handler = std::function<FakeReply(const FakeRequest &)>;

    // tls: serve HTTPS with the CA's server certificate.
    explicit FakeHttpServer(Handler handler, const TestCa *tls = nullptr);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer &) = delete;
    FakeHttpServer &operator=(const FakeHttpServer &) = delete;

    quint16 port() const;
    // "http://127.0.0.1:port" (or https).
    QString baseUrl() const;
    QList<FakeRequest> requests() const;
    void setHandler(Handler handler);

private:
    std::unique_ptr<FakeHttpServerPrivate> d;
};
