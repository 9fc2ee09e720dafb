#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "storage/UiHooks.h"

// Records every box, question and notification; questions take scripted answers
// (No when none is queued), file dialogs scripted paths (cancel when none).
class RecorderHooks : public UiHooks {
public:
    struct Box {
        BoxKind kind;
        QString caption;
        QString text;
    };

    void messageBox(BoxKind kind, const QString &caption, const QString &text) override;
    bool askYesNo(const QString &caption, const QString &text) override;
    void setBusy(bool busy) override;
    QString chooseOpenFile(const QString &caption, const QString &folder, const QString &filter) override;
    QString chooseSaveFile(const QString &caption, const QString &path, const QString &filter) override;
    void notify(const QString &text, const QRect &area) override;
    bool openFile(const QString &path) override;

    void clear();
    QStringList errors() const; // texts of the error boxes
    QStringList infos() const;

    std::vector<Box> boxes;
    QStringList questions;
    std::deque<bool> answers;
    std::deque<QString> fileAnswers;
    QStringList notifications;
    QStringList openedFiles;
    int busyDepth = 0;
    int maxBusyDepth = 0;
};

// The recorder installed by the shared main(); each test starts with it cleared.
RecorderHooks &Recorder();

// A fresh, empty data folder for one test: HOME and XDG_DATA_HOME point into a
// temporary folder until the object goes away.
class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    QString root() const { return m_dir.path(); }
    QString dataFolder() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldXdg;
};

// The folder beside the checkout with the tax authority's schemas and test seals;
// empty when it is not there.
QString SharedDir();
QString SharedFile(const QString &relative);
QString TestDataFile(const QString &relative);

#define REQUIRE_SHARED()                                                                                               \
    do {                                                                                                               \
        if (SharedDir().isEmpty())                                                                                     \
            GTEST_SKIP() << "../shared (tax authority schemas and test seals) is not beside the checkout";             \
    } while (0)
