#include "tests/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include "storage/Global.h"

void RecorderHooks::messageBox(BoxKind kind, const QString &caption, const QString &text) {
    boxes.push_back({kind, caption, text});
}

bool RecorderHooks::askYesNo(const QString &caption, const QString &text) {
    questions << caption + QStringLiteral(": ") + text;
    if (answers.empty())
        return false;
    // Answers are used in queue order: pushing true then false answers the first question Yes and
    // the second No.
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

void RecorderHooks::setBusy(bool busy) {
    // Counts nesting: two setBusy(true) calls then one setBusy(false) leave busyDepth at 1 and
    // maxBusyDepth at 2.
    busyDepth += busy ? 1 : -1;
    maxBusyDepth = std::max(maxBusyDepth, busyDepth);
}

QString RecorderHooks::chooseOpenFile(const QString &, const QString &, const QString &) {
    if (fileAnswers.empty())
        return {};
    const QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString RecorderHooks::chooseSaveFile(const QString &c, const QString &p, const QString &f) {
    // Save dialogs draw from the same fileAnswers queue as open dialogs.
    return chooseOpenFile(c, p, f);
}

void RecorderHooks::notify(const QString &text, const QRect &) { notifications << text; }

bool RecorderHooks::openFile(const QString &path) {
    openedFiles << path;
    return true;
}

void RecorderHooks::clear() {
    boxes.clear();
    questions.clear();
    // Unused scripted answers are dropped too, so one test's queue cannot answer another test's
    // questions.
    answers.clear();
    fileAnswers.clear();
    notifications.clear();
    openedFiles.clear();
    busyDepth = 0;
    maxBusyDepth = 0;
}

QStringList RecorderHooks::errors() const {
    QStringList out;
    for (const auto &b : boxes)
        if (b.kind == BoxKind::Error)
            out << b.text;
    return out;
}

QStringList RecorderHooks::infos() const {
    QStringList out;
    for (const auto &b : boxes)
        if (b.kind == BoxKind::Info)
            out << b.text;
    return out;
}

RecorderHooks &Recorder() {
    static RecorderHooks hooks;
    return hooks;
}

// The previous values are captured before being overridden, so the destructor can put them back.
TempDataFolder::TempDataFolder() : m_oldHome(qgetenv("HOME")), m_oldXdg(qgetenv("XDG_DATA_HOME")) {
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(m_dir.path()).filePath(QStringLiteral(".local/share"))));
}

TempDataFolder::~TempDataFolder() {
    qputenv("HOME", m_oldHome);
    qputenv("XDG_DATA_HOME", m_oldXdg);
}

QString TempDataFolder::dataFolder() const { return PATH_TMP(); }

QString SharedDir() {
    const QString dir = QStringLiteral(TOLVENIC_SHARED_DIR);
    // The folder counts as present only when this schema file is inside it.
    return QFileInfo(QDir(dir).filePath(QStringLiteral("sat/bundle-cfdi40.xsd"))).exists() ? dir : QString();
}

QString SharedFile(const QString &relative) { return QDir(SharedDir()).filePath(relative); }

QString TestDataFile(const QString &relative) {
    return QDir(QStringLiteral(TOLVENIC_TEST_DATA_DIR)).filePath(relative);
}
