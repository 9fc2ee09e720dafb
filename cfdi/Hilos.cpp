/*
 * Runs each provider call on its own thread through runGuarded, which turns any exception into the
 * failed flag and a log line, so no throw leaves run(). Only the stamping worker keeps a result
 * list; the others rely on the work files that the wrapped calls write.
 */
#include "cfdi/Hilos.h"

#include <exception>

#include "cfdi/ConsultaCfdi.h"
#include "cfdi/Finkok.h"
#include "cfdi/Multifacturas.h"
#include "storage/Global.h"

namespace {
constexpr uint WorkerStackSize = 4 * 1024 * 1024;
}

THilo::THilo(QObject *parent) : QThread(parent) {
    // Each worker gets a 4 MiB stack, set in the constructor before it can be started.
    setStackSize(WorkerStackSize);
}

void THilo::runGuarded(const char *name, const std::function<void()> &work) {
    try {
        work();
    } catch (const std::exception &e) {
        m_failed = true;
        DebugLog(QStringLiteral("%1: %2").arg(QString::fromLatin1(name), QString::fromUtf8(e.what())));
    } catch (...) {
        m_failed = true;
        DebugLog(QStringLiteral("%1: error desconocido").arg(QString::fromLatin1(name)));
    }
}

void THiloTimbrarFinkok::run() {
    runGuarded("THiloTimbrarFinkok", [this] {
        TimbrarFinkok();
        // The result is set only after both calls succeed; a throw in either leaves it null.
        result = std::make_unique<QStringList>(ReadTimbrarFinkokResponse());
    });
}

void THiloTimbrarMultifacturas::run() {
    runGuarded("THiloTimbrarMultifacturas", [] {
        QString respuesta;
        TimbrarMultifacturas(DataFile(QStringLiteral("factura40.json")), respuesta);
        DebugLog(QStringLiteral("finaliza hilo timbrar MF"));
    });
}

void THiloCancelar::run() {
    runGuarded("THiloCancelar", [this] {
        // The inputs are forwarded in this order: uuid, motivo, folioSustitucion, rfc,
        // certificate, key, password.
        CancelarMultifacturas(uuid, motivo, folioSustitucion, rfc, b64Cer, b64Key, password);
        DebugLog(QStringLiteral("finaliza hilo cancelar"));
    });
}

void THiloCancelarFinkok::run() {
    // Posts only; the caller reads cancel_response.xml afterwards.
    runGuarded("THiloCancelarFinkok", [] { CancelarFinkok(); });
}

void THiloConsultaCfdi::run() {
    runGuarded("THiloConsultaCfdi", [this] {
        ConsultarEstatusCfdi(re, rr, tt, id);
        DebugLog(QStringLiteral("finaliza hilo consultaCfdi"));
    });
}
