/*
 * Runs the modal waiting window around a worker thread. The constructor loads the animation
 * frames, the first show arms a 100 ms single-shot timer, that timer starts the worker, and the
 * worker's finished signal accepts the dialog. m_done gates every way out, so Escape and close
 * requests are refused until HiloFinished has run, and RunWorker wraps this sequence around
 * exec().
 */
#include "windows/uLoading.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>

#include "storage/Global.h"

TfLoading::TfLoading(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fLoading"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(503, 102);

    pnlWait = new QLabel(this);
    pnlWait->setObjectName(QStringLiteral("pnlWait"));
    pnlWait->setAlignment(Qt::AlignCenter);
    pnlWait->setFrameShape(QFrame::Panel);
    QFont font = pnlWait->font();
    font.setPixelSize(24);
    pnlWait->setFont(font);
    // rect() is already the fixed 503×102 size, so the text panel covers the whole dialog; no
    // layout is used.
    pnlWait->setGeometry(rect());

    // The animation sits inside the text panel, one pixel in from its frame, as a 100×100 square.
    pnlGif = new QLabel(pnlWait);
    pnlGif->setObjectName(QStringLiteral("pnlGif"));
    pnlGif->setGeometry(1, 1, 100, 100);
    pnlGif->setScaledContents(true);

    tmrGif = new QTimer(this);
    tmrGif->setObjectName(QStringLiteral("tmrGif"));
    connect(tmrGif, &QTimer::timeout, this, [this] { tmrGifTimer(); });

    FormCreate();
}

TfLoading::~TfLoading() {
    delete tmrShow;
}

void TfLoading::FormCreate() {
    // A missing or unreadable animation leaves the window without one; waiting is unaffected.
    QImageReader reader(QStringLiteral(":/LOADING"));
    // Frames are read until an image comes back null or the reader reports nothing more; a still
    // image yields a single frame.
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        m_frames.append(frame);
        if (!reader.canRead())
            break;
    }
    if (m_frames.isEmpty())
        return;
    pnlGif->setPixmap(QPixmap::fromImage(m_frames.first()));
    // One full cycle takes about a second: 10 frames give a 100 ms tick. The empty check above
    // keeps this from dividing by zero.
    tmrGif->setInterval(1000 / int(m_frames.size()));
    tmrGif->start();
}

void TfLoading::tmrGifTimer() {
    if (m_frames.isEmpty())
        return;
    // m_frame starts at 0, so the first tick shows frame 1 and the index wraps to 0 after the last
    // frame.
    m_frame = (m_frame + 1) % int(m_frames.size());
    pnlGif->setPixmap(QPixmap::fromImage(m_frames.at(m_frame)));
}

void TfLoading::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // tmrShow is null only until the first FormShow, so later show events do not schedule the
    // worker again.
    if (!tmrShow)
        FormShow();
}

void TfLoading::FormShow() {
    if (QWidget *owner = parentWidget())
        move(owner->mapToGlobal(owner->rect().center()) - rect().center());
    pnlWait->setText(QStringLiteral("Comunicando con el SAT"));
    // Has no parent; HiloFinished or the destructor deletes it.
    tmrShow = new QTimer;
    tmrShow->setInterval(100);
    tmrShow->setSingleShot(true);
    connect(tmrShow, &QTimer::timeout, this, [this] { tmrShowTic(); });
    tmrShow->start();
}

void TfLoading::tmrShowTic() {
    tmrShow->stop();
    // Without a worker the window accepts at once and exec() returns immediately.
    if (!Hilo) {
        HiloFinished();
        return;
    }
    // finished is emitted from the worker's thread; the queued connection runs HiloFinished in
    // this dialog's thread through its event loop. It is connected before start so the signal
    // cannot be missed.
    connect(
        Hilo, &QThread::finished, this, [this] { HiloFinished(); }, Qt::QueuedConnection);
    Hilo->start();
    DebugLog(QStringLiteral("inicia hilo"));
}

void TfLoading::HiloFinished() {
    // Makes a repeated call a no-op, so the dialog is accepted only once.
    if (m_done)
        return;
    m_done = true;
    DebugLog(QStringLiteral("finaliza hilo"));
    delete tmrShow;
    tmrShow = nullptr;
    tmrGif->stop();
    accept();
}

// Escape calls reject(); before the worker finishes it does nothing.
void TfLoading::reject() {
    if (m_done)
        QDialog::reject();
}

void TfLoading::closeEvent(QCloseEvent *event) {
    if (m_done)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void RunWorker(QWidget *parent, QThread &worker) {
    TfLoading loading(parent);
    loading.Hilo = &worker;
    // Blocks in the dialog's own event loop until HiloFinished accepts it.
    loading.exec();
    // The window closes only on the worker's finished signal; wait() just joins the thread.
    worker.wait();
}
