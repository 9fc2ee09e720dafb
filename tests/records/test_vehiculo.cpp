/*
 * Exercises the vehicle storage routines against a fresh database from the NewDatabaseTest
 * fixture. Each test builds a fully populated record, inserts it, reads it back and compares it
 * with the original field by field. The customs date gets the most checks. An invalid QVariant
 * must be stored as SQL NULL and a date string as SQLite text, which columnType confirms directly
 * with typeof. InsertVehiculo returns the new id, and the tests copy it into the record before
 * comparing, because a new record starts with id -1.
 */
#include <gtest/gtest.h>

#include "records/Vehiculo.h"
#include "storage/database.h"
#include "tests/DbFixture.h"

namespace {
// Builds a vehicle whose text fields all carry the tag, so records made with different tags differ
// in each text column. Tag "a" also fills three optional strings and gets its own year and third
// amount; any other tag leaves those strings empty. The customs flag, number and place are derived
// from whether fechaAduana is valid, which keeps them consistent with the date.
TVehiculo fullVehiculo(const QString &tag, const QVariant &fechaAduana) {
    const bool aduana = fechaAduana.isValid();
    return TVehiculo{-1,
                     QStringLiteral("Volkswagen ") + tag,
                     QStringLiteral("Jetta ") + tag,
                     QStringLiteral("Sedán ") + tag,
                     tag == QStringLiteral("a") ? 2015 : 2018,
                     QStringLiteral("0010306") + tag,
                     QStringLiteral("3VW1K1AJ5EM") + tag,
                     QStringLiteral("3VW1K1AJ5EM") + tag,
                     QStringLiteral("CBP") + tag,
                     QStringLiteral("Rojo ") + tag,
                     QStringLiteral("Negro ") + tag,
                     tag == QStringLiteral("a") ? QStringLiteral("4") : QString(),
                     tag == QStringLiteral("a") ? QStringLiteral("5") : QString(),
                     QStringLiteral("Gasolina ") + tag,
                     tag == QStringLiteral("a") ? QStringLiteral("4") : QString(),
                     QStringLiteral("Estándar ") + tag,
                     QStringLiteral("Nacional ") + tag,
                     Money::fromRaw(1500001234),
                     Money::fromRaw(1200005678),
                     tag == QStringLiteral("a") ? Money::fromRaw(1000000000) : Money::fromRaw(9),
                     aduana,
                     aduana ? QStringLiteral("16 47 3807 6000123") : QString(),
                     fechaAduana,
                     aduana ? QStringLiteral("Nuevo Laredo") : QString()};
}

// Reads SQLite's storage class of fechaAduana for one row. This tells a stored NULL apart from
// stored text even when the record that is read back looks the same.
QString columnType(int id) {
    return QueryValue(QStringLiteral("SELECT typeof(fechaAduana) FROM vehiculos WHERE id = :id"), {id}).toString();
}

using VehiculoStore = NewDatabaseTest;
} // namespace

TEST_F(VehiculoStore, withoutCustomsTheDateStaysNull) {
    TVehiculo rec = fullVehiculo(QStringLiteral("a"), QVariant());
    rec.id = InsertVehiculo(rec);
    EXPECT_EQ(columnType(rec.id), QStringLiteral("null"));

    const auto read = GetVehiculo(rec.id);
    // Equality covers every field, including the id assigned by InsertVehiculo.
    EXPECT_EQ(*read, rec);
    EXPECT_TRUE(read->fechaAduana.isNull());
    EXPECT_FALSE(read->isAduana);
}

TEST_F(VehiculoStore, theCustomsDateIsKeptAsItsText) {
    TVehiculo rec = fullVehiculo(QStringLiteral("b"), QStringLiteral("2006-01-31"));
    rec.id = InsertVehiculo(rec);
    EXPECT_EQ(columnType(rec.id), QStringLiteral("text"));

    const auto read = GetVehiculo(rec.id);
    EXPECT_EQ(*read, rec);
    EXPECT_EQ(read->fechaAduana.toString(), QStringLiteral("2006-01-31"));
    EXPECT_TRUE(read->isAduana);
    EXPECT_TRUE(read->cilindros.isEmpty());
}

// Two identical rows are inserted so the test can check that updating the first leaves the second
// untouched. Updating with a record that has no customs date must turn the stored date back into
// NULL.
TEST_F(VehiculoStore, updateChangesOnlyItsRowAndCanClearTheCustomsData) {
    TVehiculo a = fullVehiculo(QStringLiteral("a"), QStringLiteral("2006-01-31"));
    a.id = InsertVehiculo(a);
    TVehiculo other = fullVehiculo(QStringLiteral("a"), QStringLiteral("2006-01-31"));
    other.id = InsertVehiculo(other);

    TVehiculo b = fullVehiculo(QStringLiteral("b"), QVariant());
    b.id = a.id;
    ASSERT_TRUE(UpdateVehiculo(b));
    EXPECT_EQ(*GetVehiculo(a.id), b);
    EXPECT_EQ(columnType(a.id), QStringLiteral("null"));
    EXPECT_EQ(*GetVehiculo(other.id), other);

    ASSERT_TRUE(DeleteVehiculo(a.id));
    // Once the row is deleted, reading its id throws DbKeyNotFound instead of returning an empty
    // record.
    EXPECT_THROW(GetVehiculo(a.id), DbKeyNotFound);
    EXPECT_EQ(*GetVehiculo(other.id), other);
}
