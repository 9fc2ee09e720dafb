#pragma once

#include <QList>
#include <QString>
#include <memory>

class TQueryRow;

// A customer (table `receptores`). Customer 0 is the test customer, 1 the public one.
struct TReceptor {
    int id = -1;
    QString nameReceptor;
    QString rfc;
    int idRegimen = -1; // id in `regimenes`; -1 while none is chosen
    QString domicilioFiscal;
    QString email;

    TReceptor() = default;
    TReceptor(int id, const QString &nameReceptor, const QString &rfc, int idRegimen, const QString &domicilioFiscal,
              const QString &email);
};

using TReceptores = QList<std::shared_ptr<TReceptor>>;

// Throws DbKeyNotFound / DbConversionError.
TReceptor ReceptorFromRow(const TQueryRow &row);

// The new id; the caller writes it into the record. A failed insert throws DbConversionError.
int InsertReceptor(const TReceptor &receptor);
// Customers whose name, RFC or fiscal domicile contains txt (a LIKE pattern: "%" and "_" are
// wildcards), ordered by name; without includeTest ids of 0 and below are left out.
TReceptores GetReceptores(const QString &txt, bool includeTest);
// Throws DbKeyNotFound for an id without a row.
std::shared_ptr<TReceptor> GetReceptor(int id);
// -1 when no customer has exactly this RFC.
int GetIdReceptorByRfc(const QString &rfc);
QString GetEmailReceptor(int id);
// True when a customer other than exceptId has exactly this RFC.
bool ExistsRfcReceptor(const QString &rfc, int exceptId);
bool UpdateReceptor(const TReceptor &receptor);
bool DeleteReceptor(int id);
