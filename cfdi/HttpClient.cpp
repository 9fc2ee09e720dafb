/*
 * Sends one HTTP request synchronously and reduces the outcome to a THttpAnswer. Each HttpSend
 * call creates its own network manager and runs a local event loop until the reply finishes.
 * HttpRequest, used by the SOAP clients, parses header lines, reads the body from a file, maps the
 * method text to a verb and calls HttpSend with the configured time-out. It returns failures as
 * "ERROR: " text and logs the exchange through MaskSecrets.
 */
#include "cfdi/HttpClient.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

#include "cfdi/ConfigPac.h"
#include "storage/Global.h"

THttpAnswer HttpSend(const QByteArray &verb, const QString &url, const THttpHeaders &headers, const QByteArray &body,
                     int timeoutMs) {
    THttpAnswer answer;
    const QUrl target(url);
    // A relative or host-less URL is rejected before any network object exists, so the answer
    // keeps ok false and status 0.
    if (!target.isValid() || target.scheme().isEmpty() || target.host().isEmpty()) {
        answer.error = QStringLiteral("URL no válida: ") + url;
        return answer;
    }

    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(target);
    // A zero or negative time-out falls back to 15000 ms, so no call waits without limit.
    request.setTransferTimeout(timeoutMs > 0 ? timeoutMs : 15000);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    request.setRawHeader("Connection", "close");

    // The reply is declared after the manager, so it is destroyed first, before the manager that
    // created it.
    std::unique_ptr<QNetworkReply> reply(verb == "GET" ? manager.get(request)
                                                       : manager.sendCustomRequest(request, verb, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that had already finished would not emit finished again, and exec would then block.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.status = status.isValid() ? status.toInt() : 0;
    if (reply->isOpen())
        answer.body = reply->readAll();
    // A network or proxy failure after the status line (closed connection, time-out) leaves
    // part of a body: that is no answer, whatever the status said.
    // Qt may report the HTTP status error instead of the closed connection, so the body's
    // announced length is checked as well.
    const int error = int(reply->error());
    bool lengthOk = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthOk);
    const bool cutShort = lengthOk && answer.body.size() < announced;
    // Qt numbers its connection and proxy errors below ContentAccessDenied. Codes from there up
    // are HTTP-level errors, which keep the answer and its status.
    const bool transportFailed = cutShort || (error > 0 && error < int(QNetworkReply::ContentAccessDenied));
    if (answer.status == 0 || transportFailed) {
        answer.error = cutShort && error == 0 ? QStringLiteral("La respuesta llegó incompleta") : reply->errorString();
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            answer.error =
                QStringLiteral("Tiempo de espera agotado (%1 ms): %2").arg(timeoutMs).arg(reply->errorString());
        return answer;
    }
    // Only GET demands 200, so POST, PUT and DELETE callers also receive the body of, say, a 500
    // answer.
    if (verb == "GET" && answer.status != 200) {
        answer.error = reply->errorString();
        return answer;
    }
    answer.ok = true;
    return answer;
}

QString MaskSecrets(QString text, const QStringList &secrets) {
    for (const QString &s : secrets) {
        if (!s.isEmpty())
            text.replace(s, QStringLiteral("****"));
    }
    return text;
}

void HttpRequest(const QString &url, const QStringList &headers, const QString &method, const QString &bodyFile,
                 QString &response, const QStringList &secrets) {
    QByteArray body;
    QFile file(bodyFile);
    if (!bodyFile.isEmpty() && file.open(QIODevice::ReadOnly))
        body = file.readAll();

    THttpHeaders lines;
    for (const QString &line : headers) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // A line with no colon, or one that starts with it, is dropped. The split is at the first
        // colon, so "SOAPAction: urn:a:b" gives name "SOAPAction" and value "urn:a:b".
        if (colon <= 0)
            continue;
        lines.append({line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toUtf8()});
    }

    DebugLog(QStringLiteral("[request] ") + url);
    QByteArray verb;
    // Any method text other than POST, PUT or GET becomes DELETE. Only POST and PUT have their
    // body traced and sent.
    if (method == QLatin1String("POST") || method == QLatin1String("PUT")) {
        verb = method.toLatin1();
        DebugLog(QStringLiteral("[body] ") + MaskSecrets(QString::fromUtf8(body), secrets));
    } else if (method == QLatin1String("GET")) {
        verb = "GET";
    } else {
        verb = "DELETE";
    }

    const THttpAnswer answer =
        HttpSend(verb, url, lines, verb == "GET" || verb == "DELETE" ? QByteArray() : body, PacSettings().timeoutMs);
    if (answer.ok) {
        response = QString::fromUtf8(answer.body);
        if (verb == "POST")
            DebugLog(QStringLiteral("[Result] ") + MaskSecrets(response, secrets));
    } else {
        response = QStringLiteral("ERROR: ") + answer.error;
    }
    DebugLog(QStringLiteral("[response] ") + MaskSecrets(response, secrets));
}
