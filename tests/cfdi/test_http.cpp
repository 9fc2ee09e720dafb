/*
 * Exercises HttpRequest against an in-process fake HTTP server. The tests check three things: what
 * goes on the wire, what the caller receives in the response string, and which lines are traced to
 * the debug log sink. HttpRequest takes a URL, header lines of the form "Name: value", a method,
 * the path of a file holding the body, an output string and an optional list of secrets. Failures
 * are never thrown; the response text then starts with "ERROR: ". The fixture shortens the
 * time-out to 400 ms, collects every log line and detaches the sink in TearDown.
 */
#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QThread>
#include <gtest/gtest.h>

#include "cfdi/ConfigPac.h"
#include "cfdi/HttpClient.h"
#include "storage/Global.h"
#include "tests/TestSupport.h"
#include "tests/cfdi/fakes/FakeHttpServer.h"

namespace {
// Captures the debug log and pins a short time-out for one test.
class HttpRequestTest : public ::testing::Test {
protected:
    // 400 ms keeps the silent and cut-short cases quick. The sink lambda captures this, so
    // TearDown must clear it before the fixture and its list are destroyed.
    void SetUp() override {
        TPacSettings s = DefaultPacSettings();
        s.timeoutMs = 400;
        SetPacSettings(s);
        SetDebugLogSink([this](const QString &line) { log.append(line); });
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        SetDebugLogSink({});
        SetPacSettings(DefaultPacSettings());
    }
    // Always writes the same "body.xml", so each call replaces the body left by the previous one.
    QString bodyFile(const QByteArray &content) {
        const QString path = dir.filePath(QStringLiteral("body.xml"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Returns the first line that starts with the prefix, or an empty string; the tests treat
    // empty as "no such trace".
    QString logLine(const QString &prefix) const {
        for (const QString &l : log)
            if (l.startsWith(prefix))
                return l;
        return QString();
    }

    QStringList log;
    QTemporaryDir dir;
};
} // namespace

TEST_F(HttpRequestTest, postSendsHeadersAndBodyAndTracesTheExchange) {
    FakeHttpServer server([](const FakeRequest &) { return FakeReply::answer(200, "<ok/>"); });
    QString response;
    // Headers go in as whole "Name: value" lines, and the server must see them split into name and
    // value.
    HttpRequest(server.baseUrl() + QStringLiteral("/servicios/soap/stamp.wsdl"),
                {QStringLiteral("Content-Type: text/html; charset=utf-8"), QStringLiteral("SOAPAction: stamp")},
                QStringLiteral("POST"), bodyFile("<a>x</a>"), response);
    EXPECT_EQ(response, QStringLiteral("<ok/>"));
    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest r = server.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/servicios/soap/stamp.wsdl");
    EXPECT_EQ(r.body, "<a>x</a>");
    EXPECT_EQ(r.headers.value("soapaction"), "stamp");
    EXPECT_EQ(r.headers.value("content-type"), "text/html; charset=utf-8");
    // The client must ask the server to close the connection after the exchange.
    EXPECT_EQ(r.headers.value("connection").toLower(), "close");
    // The four traces must appear in this order. `at` starts at -1 and each prefix is searched
    // only after the previous match. A missing prefix leaves `found` at -1, which fails EXPECT_GT;
    // for example, matches at 0, 1, 2 and 3 pass.
    const QStringList order = {QStringLiteral("[request] "), QStringLiteral("[body] "), QStringLiteral("[Result] "),
                               QStringLiteral("[response] ")};
    qsizetype at = -1;
    for (const QString &prefix : order) {
        qsizetype found = -1;
        for (qsizetype i = at + 1; i < log.size(); ++i)
            if (log[i].startsWith(prefix)) {
                found = i;
                break;
            }
        EXPECT_GT(found, at) << qPrintable(prefix);
        at = found;
    }
}

TEST_F(HttpRequestTest, secretsAreMaskedInEveryTrace) {
    FakeHttpServer server([](const FakeRequest &r) { return FakeReply::answer(200, "echo " + r.body); });
    QString response;
    HttpRequest(server.baseUrl(), {}, QStringLiteral("POST"), bodyFile("<password>s3cr&amp;t</password>"), response,
                {QStringLiteral("s3cr&amp;t")});
    EXPECT_TRUE(response.contains(QStringLiteral("s3cr&amp;t"))) << "the caller gets the real answer";
    EXPECT_EQ(server.requests().first().body, "<password>s3cr&amp;t</password>");
    // Even a fragment of the secret must not appear in any log line, request and response traces
    // included.
    for (const QString &l : log)
        EXPECT_FALSE(l.contains(QStringLiteral("s3cr"))) << qPrintable(l);
    EXPECT_TRUE(logLine(QStringLiteral("[body] ")).contains(QStringLiteral("****")));
}

// A body file that cannot be read still produces a POST, sent with an empty body.
TEST_F(HttpRequestTest, missingBodyFilePostsAnEmptyBody) {
    FakeHttpServer server([](const FakeRequest &) { return FakeReply::answer(200, "ok"); });
    QString response;
    HttpRequest(server.baseUrl(), {}, QStringLiteral("POST"), dir.filePath(QStringLiteral("missing.xml")), response);
    EXPECT_EQ(response, QStringLiteral("ok"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().method, "POST");
    EXPECT_TRUE(server.requests().first().body.isEmpty());
}

// Only the exact upper-case names POST, PUT and GET go out as given. Any other method, including
// lower-case "post", is sent as DELETE.
TEST_F(HttpRequestTest, methodsOtherThanTheThreeNamedSendDelete) {
    FakeHttpServer server([](const FakeRequest &r) { return FakeReply::answer(200, r.method); });
    struct Case {
        const char *method;
        const char *sent;
    };
    for (const Case &c : {Case{"POST", "POST"}, Case{"PUT", "PUT"}, Case{"GET", "GET"}, Case{"PATCH", "DELETE"},
                          Case{"post", "DELETE"}}) {
        QString response;
        HttpRequest(server.baseUrl(), {}, QString::fromLatin1(c.method), bodyFile("b"), response);
        EXPECT_EQ(response, QString::fromLatin1(c.sent)) << c.method;
    }
}

// A POST answered with status 500 still returns the fault body to the caller. A GET answered with
// 404 returns error text, which must be longer than the 7-character "ERROR: " prefix.
TEST_F(HttpRequestTest, postReturnsTheBodyOfAnErrorStatusGetDoesNot) {
    FakeHttpServer server([](const FakeRequest &r) {
        return r.method == "POST" ? FakeReply::answer(500, "<fault/>") : FakeReply::answer(404, "nothing here");
    });
    QString response;
    HttpRequest(server.baseUrl(), {}, QStringLiteral("POST"), bodyFile("b"), response);
    EXPECT_EQ(response, QStringLiteral("<fault/>"));
    HttpRequest(server.baseUrl(), {}, QStringLiteral("GET"), QString(), response);
    EXPECT_TRUE(response.startsWith(QStringLiteral("ERROR: "))) << qPrintable(response);
    EXPECT_GT(response.size(), 7);
}

TEST_F(HttpRequestTest, transportFailuresBecomeErrorTexts) {
    struct Case {
        const char *name;
        FakeReply reply;
    };
    for (const Case &c :
         {Case{"closed connection", FakeReply::close()}, Case{"silence", FakeReply::silence()},
          Case{"answer cut short", FakeReply::truncated(200, "<respuesta>" + QByteArray(4000, 'x') + "</respuesta>")},
          Case{"error answer cut short", FakeReply::truncated(500, QByteArray(4000, 'x'))}}) {
        log.clear();
        // One server per case, returning that case's canned reply.
        FakeHttpServer server([&c](const FakeRequest &) { return c.reply; });
        QString response;
        HttpRequest(server.baseUrl(), {}, QStringLiteral("POST"), bodyFile("b"), response);
        EXPECT_TRUE(response.startsWith(QStringLiteral("ERROR: "))) << c.name << ": " << qPrintable(response);
        // On a transport failure the [response] trace holds exactly the error text returned, and
        // no [Result] line is written.
        EXPECT_EQ(logLine(QStringLiteral("[response] ")), QStringLiteral("[response] ") + response) << c.name;
        EXPECT_TRUE(logLine(QStringLiteral("[Result] ")).isEmpty()) << c.name;
    }
    QString response;
    // An unreachable port and a string that is not a URL both give error text instead of throwing.
    HttpRequest(QStringLiteral("http://127.0.0.1:1/"), {}, QStringLiteral("POST"), bodyFile("b"), response);
    EXPECT_TRUE(response.startsWith(QStringLiteral("ERROR: "))) << qPrintable(response);
    HttpRequest(QStringLiteral("not a url"), {}, QStringLiteral("POST"), bodyFile("b"), response);
    EXPECT_TRUE(response.startsWith(QStringLiteral("ERROR: "))) << qPrintable(response);
}

TEST_F(HttpRequestTest, silenceEndsWithTheTimeOutMessage) {
    FakeHttpServer server([](const FakeRequest &) { return FakeReply::silence(); });
    QString response;
    HttpRequest(server.baseUrl(), {}, QStringLiteral("POST"), bodyFile("b"), response);
    // A silent server ends with the time-out message, which is distinct from the other error
    // texts.
    EXPECT_TRUE(response.startsWith(QStringLiteral("ERROR: Tiempo de espera agotado"))) << qPrintable(response);
}

// Status 307 must be followed with the same method and body: the echo reads "POST /new payload".
TEST_F(HttpRequestTest, redirectsAreFollowed) {
    FakeHttpServer server([](const FakeRequest &r) {
        if (r.target == "/old") {
            FakeReply reply = FakeReply::answer(307, "");
            reply.headers.insert("Location", "/new");
            return reply;
        }
        return FakeReply::answer(200, r.method + ' ' + r.target + ' ' + r.body);
    });
    QString response;
    HttpRequest(server.baseUrl() + QStringLiteral("/old"), {}, QStringLiteral("POST"), bodyFile("payload"), response);
    EXPECT_EQ(response, QStringLiteral("POST /new payload"));
}

// QThread::create runs the function in place of an event loop, so HttpRequest has to do its own
// waiting on that thread.
TEST_F(HttpRequestTest, worksOnAWorkerThread) {
    FakeHttpServer server([](const FakeRequest &) { return FakeReply::answer(200, "from worker"); });
    QString response;
    const QString url = server.baseUrl();
    const QString body = bodyFile("b");
    std::unique_ptr<QThread> worker(
        QThread::create([&] { HttpRequest(url, {}, QStringLiteral("POST"), body, response); }));
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    EXPECT_EQ(response, QStringLiteral("from worker"));
}

// Skipped when Qt has no TLS backend.
TEST_F(HttpRequestTest, tlsPeerVerificationStaysOn) {
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    TestCa ca;
    ASSERT_TRUE(ca.ok());
    // Passing the test CA makes the fake serve HTTPS with a certificate that this CA issued.
    FakeHttpServer server([](const FakeRequest &) { return FakeReply::answer(200, "secure"); }, &ca);
    ASSERT_TRUE(server.baseUrl().startsWith(QStringLiteral("https://")));
    QString response;
    HttpRequest(server.baseUrl(), {}, QStringLiteral("POST"), bodyFile("b"), response);
    EXPECT_TRUE(response.startsWith(QStringLiteral("ERROR: "))) << "an unknown CA is refused: " << qPrintable(response);
    // The CA is trusted only for the second call. The default configuration is restored before the
    // check, so the extra trust never outlives this test.
    ca.trustInDefaultConfiguration();
    HttpRequest(server.baseUrl(), {}, QStringLiteral("POST"), bodyFile("b"), response);
    TestCa::restoreDefaultConfiguration();
    EXPECT_EQ(response, QStringLiteral("secure"));
}
