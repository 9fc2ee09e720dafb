#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "cfdi/Process.h"
#include "storage/Global.h"

namespace {
QString tool(const char *name) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    return path;
}

class LogCapture {
public:
    LogCapture() {
        SetDebugLogSink([this](const QString &line) { lines << line; });
    }
    ~LogCapture() { SetDebugLogSink({}); }
    QStringList lines;
};
} // namespace

TEST(RunProcess, joinsLinesWithCrLfAndTrims) {
    QString output;
    ASSERT_TRUE(RunProcess(tool("printf"), {QStringLiteral("\n  a\nb \n\n")}, output));
    EXPECT_EQ(output, QStringLiteral("a\r\nb"));
}

TEST(RunProcess, anArgumentWithBlanksStaysOneArgument) {
    QString output;
    ASSERT_TRUE(RunProcess(tool("printf"), {QStringLiteral("[%s]"), QStringLiteral("uno  dos; echo tres")}, output));
    EXPECT_EQ(output, QStringLiteral("[uno  dos; echo tres]"));
}

TEST(RunProcess, feedsTheInputBytesToTheProgram) {
    QString output;
    ASSERT_TRUE(RunProcess(OpensslPath(), {QStringLiteral("enc"), QStringLiteral("-base64")}, output, "hola"));
    EXPECT_EQ(output, QStringLiteral("aG9sYQ=="));
}

TEST(RunProcess, failuresBeginWithError) {
    QString output;
    EXPECT_FALSE(RunProcess(QStringLiteral("/no/such/tool"), {}, output));
    EXPECT_TRUE(output.startsWith(QStringLiteral("ERROR: "))) << output.toStdString();

    EXPECT_FALSE(RunProcess(OpensslPath(),
                            {QStringLiteral("x509"), QStringLiteral("-in"), QStringLiteral("/no/such.cer")}, output));
    EXPECT_TRUE(output.startsWith(QStringLiteral("ERROR: "))) << output.toStdString();
    EXPECT_GT(output.size(), 7) << "the tool's own message follows the prefix";
}

TEST(RunProcess, tracesItsOutput) {
    LogCapture log;
    QString output;
    RunProcess(tool("printf"), {QStringLiteral("listo")}, output);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("[output] listo"))) << log.lines.join('\n').toStdString();
}

TEST(OpensslTool, resolvesToAnAbsolutePath) {
    EXPECT_TRUE(QDir::isAbsolutePath(OpensslPath())) << OpensslPath().toStdString();
    EXPECT_EQ(ResolveOpensslPath(QStringLiteral("/opt/ssl/bin/openssl")), QStringLiteral("/opt/ssl/bin/openssl"));
    // A relative setting counts from the program's folder, never from the working folder.
    const QString relative = ResolveOpensslPath(QStringLiteral("tools/openssl"));
    EXPECT_TRUE(QDir::isAbsolutePath(relative));
    EXPECT_TRUE(relative.endsWith(QStringLiteral("/tools/openssl")));
}
