/*
 * Keeps the installed hooks in a plain pointer and falls back to FallbackHooks. The fallback logs
 * boxes, questions and notifications, answers No, returns empty file names, ignores the busy
 * cursor and reports opening a file as failed.
 */
#include "storage/UiHooks.h"

#include "storage/Global.h"

namespace {
class FallbackHooks : public UiHooks {
public:
    void messageBox(BoxKind, const QString &caption, const QString &text) override {
        DebugLog(QStringLiteral("[box] ") + caption + QStringLiteral(": ") + text);
    }
    bool askYesNo(const QString &caption, const QString &text) override {
        DebugLog(QStringLiteral("[ask] ") + caption + QStringLiteral(": ") + text);
        return false;
    }
    void setBusy(bool) override {}
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
    void notify(const QString &text, const QRect &) override { DebugLog(QStringLiteral("[notify] ") + text); }
    bool openFile(const QString &) override { return false; }
};

FallbackHooks g_fallback;
UiHooks *g_hooks = nullptr;
} // namespace

// The pointer is read anew on each call, so hooks installed later take effect at once.
UiHooks &Ui() { return g_hooks ? *g_hooks : g_fallback; }

void SetUiHooks(UiHooks *hooks) { g_hooks = hooks; }
