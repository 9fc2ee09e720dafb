#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What one run of a child program gave back.
struct ProcessResult {
    bool started = false;  // false when the program could not be started
    bool timedOut = false; // killed after the time-out
    int exitCode = -1;
    QByteArray output; // standard output and standard error, merged
    QString error;     // the runner's own message when it did not start or timed out
};

// Runs a program with an argument list (never through a shell), feeds it the given bytes on
// its standard input and waits for it up to the time-out. The application uses the QProcess
// runner; tests install another one only where a failure must be forced.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult run(const QString &program, const QStringList &arguments, const QByteArray &input,
                              int timeoutMs) = 0;
};

class QProcessRunner : public ProcessRunner {
public:
    ProcessResult run(const QString &program, const QStringList &arguments, const QByteArray &input,
                      int timeoutMs) override;
};

// The runner in force; never null.
ProcessRunner &Runner();
// Installs a runner (not owned); null restores the QProcess runner.
void SetProcessRunner(ProcessRunner *runner);

// Runs the program and puts its trimmed output (lines joined by CR LF) into `output`; when it
// cannot start, times out or ends with a status other than 0, `output` begins "ERROR: ".
// Never throws. Returns true when the program ran and ended with status 0.
bool RunProcess(const QString &executable, const QStringList &parameters, QString &output,
                const QByteArray &input = QByteArray());

// The openssl tool: data.ini [OpenSSL] path when set (a relative path counts from the
// program's folder), otherwise the one beside the program on Windows and the one on PATH
// elsewhere. Resolved at the first call and kept.
const QString &OpensslPath();
QString ResolveOpensslPath(const QString &configured);
// How long one run of the tool may take: data.ini [OpenSSL] timeout in seconds, default 120.
int ToolTimeoutMs();
