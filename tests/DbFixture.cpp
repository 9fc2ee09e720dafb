/*
 * Sets up each test in a temporary data folder with a new, opened database, and tears both down
 * afterwards.
 */
#include "tests/DbFixture.h"

#include "storage/Global.h"
#include "storage/NewDatabase.h"
#include "storage/database.h"

void NewDatabaseTest::SetUp() {
    m_data = std::make_unique<TempDataFolder>();
    ASSERT_TRUE(EnsureDataFolder());
    m_dbPath = DataFile(QStringLiteral("database.db"));
    ASSERT_TRUE(CreateNewDatabase(m_dbPath)) << "the new database could not be created";
    ASSERT_TRUE(OpenDatabase(m_dbPath));
    // Forgets anything recorded during setup, so a test sees only its own boxes.
    Recorder().clear();
}

void NewDatabaseTest::TearDown() {
    CloseDatabase();
    m_data.reset();
}
