/*
 * Sets the application and organization names, then returns RunProgram's exit code.
 */
#include "app/Startup.h"
#include "windows/Guard.h"

int main(int argc, char **argv) {
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("tolvenic"));
    TApplication::setOrganizationName(QStringLiteral("Quenlar"));
    return RunProgram();
}
