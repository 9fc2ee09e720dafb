#pragma once

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QThread>
#include <QTimer>

// The waiting window of the provider calls: borderless, modal, "Comunicando con el SAT" with
// an animation. The caller sets Hilo and runs exec(); the window starts the worker 100 ms
// after it is shown and closes itself when the worker has finished. Escape and close are
// ignored meanwhile, so the worker's result is always there when exec() returns.
class TfLoading : public QDialog {
    Q_OBJECT
public:
    explicit TfLoading(QWidget *parent = nullptr);
    ~TfLoading() override;

    QThread *Hilo = nullptr; // not owned
    QLabel *pnlWait;
    QLabel *pnlGif;
    QTimer *tmrGif;

    int FrameCount() const { return int(m_frames.size()); }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void tmrGifTimer();
    void tmrShowTic();
    void HiloFinished();

    QList<QImage> m_frames;
    int m_frame = 0;
    QTimer *tmrShow = nullptr;
    bool m_done = false;
};

// The callers' protocol: shows the waiting window over parent while worker runs, and returns
// once it has finished (normally or without result).
void RunWorker(QWidget *parent, QThread &worker);
