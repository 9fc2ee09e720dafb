/*
 * Runs external programs, mainly the OpenSSL tool, through a replaceable ProcessRunner. RunProcess
 * asks the current runner to execute a program with stdin input and the configured timeout. It
 * then normalises the merged output and turns a failed start, a timeout or a nonzero exit into
 * text beginning "ERROR: ". The OpenSSL path and the timeout come from the OpenSSL section of
 * data.ini and are read once per process.
 */
#include "cfdi/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "storage/Global.h"
#include "storage/IniFile.h"

namespace {
QProcessRunner g_defaultRunner;
// When set, this replaces the default QProcess runner, and nullptr restores the default; the
// runner is not owned here.
ProcessRunner *g_runner = nullptr;

QString iniValue(const QString &key) {
    return IniFile(DataFile(QStringLiteral("data.ini"))).value(QStringLiteral("OpenSSL"), key).trimmed();
}

QString programFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}
} // namespace

// stdout and stderr are merged so the tool's error text reaches the caller. timeoutMs bounds the
// start and the finish separately, so one call can last up to twice that, plus five seconds after
// a kill.
ProcessResult QProcessRunner::run(const QString &program, const QStringList &arguments, const QByteArray &input,
                                  int timeoutMs) {
    ProcessResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(timeoutMs)) {
        result.error = process.errorString();
        return result;
    }
    result.started = true;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    // waitForFinished keeps draining the pipe while it waits, so a large output cannot block the child.
    if (!process.waitForFinished(timeoutMs)) {
        // On timeout the child is killed and given five seconds to end, and whatever it had
        // printed is kept.
        result.timedOut = true;
        result.error = QStringLiteral("el programa no terminó a tiempo");
        process.kill();
        process.waitForFinished(5000);
        result.output = process.readAll();
        return result;
    }
    result.output = process.readAll();
    if (process.exitStatus() == QProcess::CrashExit) {
        result.error = process.errorString();
        return result;
    }
    result.exitCode = process.exitCode();
    return result;
}

ProcessRunner &Runner() {
    return g_runner ? *g_runner : g_defaultRunner;
}

void SetProcessRunner(ProcessRunner *runner) {
    g_runner = runner;
}

bool RunProcess(const QString &executable, const QStringList &parameters, QString &output, const QByteArray &input) {
    output.clear();
    bool ok = false;
    try {
        const ProcessResult r = Runner().run(executable, parameters, input, ToolTimeoutMs());
        // Line ends are normalised to CR LF and the whole text is trimmed.
        QStringList lines = QString::fromUtf8(r.output).split(QLatin1Char('\n'));
        for (QString &line : lines)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        output = lines.join(QStringLiteral("\r\n")).trimmed();
        // A failed start or a timeout puts the runner's message first and keeps any output after
        // it. A nonzero exit shows the output, or the runner's message when there was none.
        if (!r.started || r.timedOut) {
            output =
                QStringLiteral("ERROR: ") + r.error + (output.isEmpty() ? QString() : QStringLiteral("\r\n") + output);
        } else if (r.exitCode != 0) {
            output = QStringLiteral("ERROR: ") + (output.isEmpty() ? r.error : output);
        } else {
            ok = true;
        }
    } catch (const std::exception &e) {
        // Exceptions from a replacement runner become the same ERROR: text, so callers see one
        // form of failure.
        output = QStringLiteral("ERROR: ") + QString::fromUtf8(e.what());
        ok = false;
    }
    DebugLog(QStringLiteral("[output] ") + output);
    return ok;
}

QString ResolveOpensslPath(const QString &configured) {
    if (!configured.isEmpty()) {
        // A relative configured path is resolved against the program folder, not the working
        // directory.
        if (QFileInfo(configured).isRelative())
            return QDir(programFolder()).absoluteFilePath(configured);
        return configured;
    }
#ifdef Q_OS_WIN
    return QDir(programFolder()).absoluteFilePath(QStringLiteral("openssl.exe"));
#else
    // On other systems PATH is searched, falling back to the bare name for QProcess to look up.
    const QString found = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    return found.isEmpty() ? QStringLiteral("openssl") : found;
#endif
}

const QString &OpensslPath() {
    // Cached on first use, so later edits to data.ini are not seen by this process.
    static const QString path = ResolveOpensslPath(iniValue(QStringLiteral("path")));
    return path;
}

int ToolTimeoutMs() {
    static const int ms = [] {
        bool ok = false;
        // Missing, non-numeric or non-positive values give 120 s; "30" gives 30000 ms.
        const int seconds = iniValue(QStringLiteral("timeout")).toInt(&ok);
        return (ok && seconds > 0 ? seconds : 120) * 1000;
    }();
    return ms;
}
