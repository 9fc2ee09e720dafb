#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One HTTP exchange over Qt Network. The client is created inside the calling thread and
// released before return, so workers share nothing. TLS peer verification stays on; every
// call has the time-out of the settings; keep-alive is off and redirects are followed.
struct THttpAnswer {
    bool ok = false; // the server answered (for GET: with status 200)
    int status = 0;  // HTTP status, 0 without answer
    QByteArray body; // the answer body, whatever its status
    QString error;   // the client's message when !ok
};

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// verb: "GET", "POST", "PUT" or "DELETE". A GET is ok only with status 200; the others
// accept every status. timeoutMs: no progress for that long aborts the call.
THttpAnswer HttpSend(const QByteArray &verb, const QString &url, const THttpHeaders &headers, const QByteArray &body,
                     int timeoutMs);

// The generic request of the SOAP clients: headers as complete lines ("Name: value"), the body
// from bodyFile (empty when the file is missing). Methods "POST", "PUT", "GET"; any other text
// sends a DELETE. Never throws: a transport failure gives "ERROR: " and the client's message.
// Traces the exchange; every text of `secrets` is masked in the traces.
void HttpRequest(const QString &url, const QStringList &headers, const QString &method, const QString &bodyFile,
                 QString &response, const QStringList &secrets = {});

// The text with every occurrence of each non-empty secret replaced by "****".
QString MaskSecrets(QString text, const QStringList &secrets);
