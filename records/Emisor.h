#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "storage/Schema.h" // ResetEmisorPruebasCsd, run by the schema upgrade

class TQueryRow;

// An issuer (table `emisores`) with its tax identity and seal files. Issuer 0 is the test
// issuer, listed only in test mode. The regime's clave and name come from the joined
// `regimenes` row. passKey is the key password in plain text, filled only by GetEmisor;
// the table keeps it encrypted.
struct TEmisor {
    int id = -1;
    QString nameEmisor;
    QString rfc;
    int idRegimen = -1;
    QString claveRegimen;
    QString nameRegimen;
    QString lugarExpedicion;
    QString pathCer;
    QString pathKey;
    QString passKey;

    TEmisor() = default;
    TEmisor(int id, const QString &nameEmisor, const QString &rfc, int idRegimen, const QString &claveRegimen,
            const QString &nameRegimen, const QString &lugarExpedicion, const QString &pathCer, const QString &pathKey);
};

using TEmisores = QList<std::shared_ptr<TEmisor>>;

// Never reads passKey. Throws DbKeyNotFound / DbConversionError.
TEmisor EmisorFromRow(const TQueryRow &row);

// The new id; the record is not changed (the caller stores the id). A failed insert throws
// DbConversionError.
int InsertEmisor(const TEmisor &emisor);
// Ordered by name, passKey empty; without includeTest ids of 0 and below are left out. An
// issuer whose regime row is missing is in no list.
TEmisores GetEmisores(bool includeTest);
// With passKey. An id without a row (or whose regime row is missing) gives the empty record
// with id -1.
std::shared_ptr<TEmisor> GetEmisor(int id);
// True when an issuer other than exceptId has exactly this RFC (case-sensitive).
bool ExistsRfcEmisor(const QString &rfc, int exceptId);
// An empty passKey keeps the stored password; any other text replaces it.
bool UpdateEmisor(const TEmisor &emisor);
// Its stored locations go with it.
bool DeleteEmisor(int id);
