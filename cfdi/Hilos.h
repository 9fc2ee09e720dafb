#pragma once

#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

// The provider calls run on these workers so the window thread keeps painting. The caller
// sets the inputs, hands the worker to the waiting window (which starts it), and after it has
// finished takes the result and releases it. A failure inside run() is caught and logged:
// the worker then finishes without a result (no list, no answer file). Workers touch neither
// windows nor the database.
class THilo : public QThread {
public:
    explicit THilo(QObject *parent = nullptr);
    // True when run() ended by an exception.
    bool failed() const { return m_failed; }

protected:
    // Runs work, catching everything; `name` goes to the debug log with a failure.
    void runGuarded(const char *name, const std::function<void()> &work);

private:
    bool m_failed = false;
};

class THiloTimbrarFinkok : public THilo {
public:
    using THilo::THilo;
    // The answer lines ("OK" or "ERROR" first); null when the call failed.
    std::unique_ptr<QStringList> result;

protected:
    void run() override;
};

class THiloTimbrarMultifacturas : public THilo {
public:
    using THilo::THilo;

protected:
    void run() override;
};

class THiloCancelar : public THilo {
public:
    using THilo::THilo;
    QString uuid;
    QString motivo;
    QString folioSustitucion;
    QString rfc;
    QString b64Cer;
    QString b64Key;
    QString password;

protected:
    void run() override;
};

class THiloCancelarFinkok : public THilo {
public:
    using THilo::THilo;

protected:
    void run() override;
};

class THiloConsultaCfdi : public THilo {
public:
    using THilo::THilo;
    QString re;
    QString rr;
    QString tt;
    QString id;

protected:
    void run() override;
};
