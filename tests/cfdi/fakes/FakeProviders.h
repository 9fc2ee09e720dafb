#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "tests/cfdi/fakes/FakeHttpServer.h"

// How a fake provider answers the next stamping request.
enum class FakeMode {
    Success,        // stamped CFDI with a tfd:TimbreFiscalDigital
    Refusal,        // Finkok: two incidents; MultiFacturas: codigo_mf_numero 2 with the PAC's JSON message
    RefusalNotJson, // MultiFacturas: a refusal whose PAC message is not JSON
    SuccessNotOk,   // MultiFacturas: code 0 with a text other than "OK"
    NoStamp,        // a success answer whose CFDI has no stamp
    WrongUuid,      // the answer's UUID differs from the stamp's
    BadUuid,        // a UUID that is not a folio fiscal ("../x")
    BadPng,         // MultiFacturas: "png" that is no image
    Malformed,      // an answer that is no XML / no INI
    Http500,        // status 500 with a body
    Close,          // the connection closes without answer
    Silence,        // no answer at all
};

// The stamp attributes a fake put into its last stamped CFDI.
struct FakeTimbre {
    QString uuid;
    QString fechaTimbrado;
    QString rfcProvCertif;
    QString selloCfd;
    QString noCertificadoSat;
    QString selloSat;
};

// Adds a tfd:TimbreFiscalDigital (Version 1.1) to a CFDI, inside its cfdi:Complemento.
QByteArray AddTimbre(const QByteArray &cfdi, const FakeTimbre &timbre);
FakeTimbre NewFakeTimbre(const QString &selloCfd);

// Finkok's "stamp" and "cancel" SOAP services under <base>/servicios/soap/<service>.wsdl.
// A stamp request whose seal does not verify against its certificate gets incident 302.
class FakeFinkok {
public:
    explicit FakeFinkok(const TestCa *tls = nullptr);
    QString baseUrl() const; // what the settings take as the Finkok base
    void setMode(FakeMode mode);
    void setCancelMode(FakeMode mode);

    QList<FakeRequest> requests() const { return m_server.requests(); }
    QString lastUser() const;
    QString lastPassword() const;
    QString lastSealProblem() const; // empty when the seal verified
    QByteArray lastPostedCfdi() const;
    QByteArray lastStampedCfdi() const;
    FakeTimbre lastTimbre() const;

private:
    FakeReply handle(const FakeRequest &request);
    FakeReply stamp(const QByteArray &body);
    FakeReply cancel(const QByteArray &body);

    mutable QMutex m_mutex;
    FakeMode m_mode = FakeMode::Success;
    FakeMode m_cancelMode = FakeMode::Success;
    QString m_user, m_password, m_sealProblem;
    QByteArray m_posted, m_stamped;
    FakeTimbre m_timbre;
    FakeHttpServer m_server; // last: its thread calls handle() until it is gone
};

// MultiFacturas' stamping API (POST /api/, form "json" and "modo", INI answer) and its
// cancellation service under /<n>/cancelacion2022/index.php.
class FakeMultifacturas {
public:
    explicit FakeMultifacturas(const TestCa *tls = nullptr);
    QString apiUrl() const;
    QString cancelUrlTemplate() const; // with "{n}"
    // Modes for the next requests in order; the last one stays for the rest.
    void setModes(const QList<FakeMode> &modes);
    void setMode(FakeMode mode) { setModes({mode}); }
    // Makes the "png" value; the default draws the QR of the verification URL.
    void setPngMaker(std::function<QByteArray(const QString &url)> maker);

    QList<FakeRequest> requests() const { return m_server.requests(); }
    int stampRequests() const;
    QByteArray lastJson() const; // the "json" field, decoded
    QByteArray lastModo() const;
    QStringList jsonsPosted() const;
    QList<int> cancelHosts() const;
    FakeTimbre lastTimbre() const;
    QByteArray lastStampedCfdi() const;

private:
    FakeReply handle(const FakeRequest &request);
    FakeReply stamp(const QByteArray &body);

    mutable QMutex m_mutex;
    std::deque<FakeMode> m_modes{FakeMode::Success};
    std::function<QByteArray(const QString &)> m_pngMaker;
    int m_stampRequests = 0;
    QByteArray m_json, m_modo, m_stamped;
    QStringList m_jsons;
    QList<int> m_cancelHosts;
    FakeTimbre m_timbre;
    FakeHttpServer m_server;
};

// The tax authority's status service: answers every query with the given state.
class FakeSatEstatus {
public:
    explicit FakeSatEstatus(const QString &estado = QStringLiteral("Vigente"));
    QString url() const;
    QList<FakeRequest> requests() const { return m_server.requests(); }

private:
    QString m_estado;
    FakeHttpServer m_server;
};

// Decodes an application/x-www-form-urlencoded body.
QList<QPair<QByteArray, QByteArray>> DecodeForm(const QByteArray &body);
