#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "cfdi/Process.h"
#include "records/Emisor.h"

// The issuer of the tax authority's public test seal files in ../shared/csd (password 12345678a).
TEmisor SharedEmisor(const QString &rfc, const QString &baseName,
                     const QString &password = QStringLiteral("12345678a"));
TEmisor SharedEmisorEku();

// A test case's label as a test name: every character other than a letter or digit becomes "_".
std::string CaseName(const char *label);

// Runs a test tool (xmllint, xsltproc, openssl) and gives its exit code and merged output.
struct ToolRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray standardOutput;
};
ToolRun RunTool(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray());

// The tax authority's oracle: schema validation and the chain transformation.
ToolRun ValidateWithXsd(const QString &xmlPath);
QByteArray ChainByXslt(const QString &xmlPath);
// True when `sealBase64` is the SHA-256 RSA signature of `data` under the certificate's key.
bool SealVerifies(const QByteArray &data, const QString &sealBase64, const QString &cerPath);

// The real runner, with a hook that sees every call first and may answer it instead.
class RecordingRunner : public ProcessRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
        QByteArray input;
    };
    // Returns true and fills `result` to stand in for the real tool on that call.
    std::function<bool(const Call &, ProcessResult &)> intercept;
    std::vector<Call> calls;

    ProcessResult run(const QString &program, const QStringList &arguments, const QByteArray &input,
                      int timeoutMs) override;

private:
    QProcessRunner m_real;
};

// Installs a runner for the lifetime of the object.
class RunnerScope {
public:
    explicit RunnerScope(ProcessRunner *runner) { SetProcessRunner(runner); }
    ~RunnerScope() { SetProcessRunner(nullptr); }
};
