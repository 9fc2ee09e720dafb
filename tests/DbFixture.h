#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <memory>

#include "tests/TestSupport.h"

// A fresh data folder with a new database, opened: what a first start of the program makes.
class NewDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString dbPath() const { return m_dbPath; }

    std::unique_ptr<TempDataFolder> m_data;
    QString m_dbPath;
};
