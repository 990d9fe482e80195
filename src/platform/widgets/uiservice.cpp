/*
 * Implements the service behind dialogs, the Escape key and the busy pointer. The base keeps the
 * Escape latch, the pointer record and a pump limited to every 100 ms. The Qt service shows
 * dialogs, or answers message boxes on standard error without a display. Its EscapeLatch sets the
 * latch when Escape reaches the main window's QWindow, so setMainWindow must come before any press
 * counts.
 */
#include "platform/widgets/uiservice.h"
#include "platform/system/launcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QWindow>

#include <cstdio>

namespace platform {

bool UiService::takeEscape()
{
    // Read and clear together, so each latched press is reported once.
    const bool pressed = escapeLatched_;
    escapeLatched_ = false;
    return pressed;
}

bool UiService::pollEscape()
{
    // One clock for the process, started on the first call: with lastPump_ at 0, that call pumps
    // nothing until 100 ms have passed.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    if (clock.elapsed() - lastPump_ >= 100) {
        lastPump_ = clock.elapsed();
        pumpEvents();
    }
    return takeEscape();
}

void UiService::setMousePointer(int pointer)
{
    if (pointer == mousePointer_)
        return;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Only a change to or from 11 touches the cursor stack, so each set is matched by one
        // restore; other changes only update the record.
        if (pointer == 11)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (mousePointer_ == 11)
            QApplication::restoreOverrideCursor();
    }
    mousePointer_ = pointer;
}

std::function<void()> throttledYield(int intervalMs)
{
    auto clock = std::make_shared<QElapsedTimer>();
    return [clock, intervalMs] {
        // An unstarted timer lets the first call run events at once; with 15 ms and calls 5 ms
        // apart, every third call runs them.
        if (clock->isValid() && clock->elapsed() < intervalMs)
            return;
        QCoreApplication::processEvents();
        clock->start();
    };
}

bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The first of the given buttons, in the order the standard buttons are numbered.
static QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    // Walks the single-bit flags from lowest to highest; with none set, Ok is the answer.
    for (unsigned b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
        if (buttons.testFlag(QMessageBox::StandardButton(b)))
            return QMessageBox::StandardButton(b);
    return QMessageBox::Ok;
}

EscapeLatch::EscapeLatch(UiService& service, QObject* parent) : QObject(parent), service_(service)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

EscapeLatch::~EscapeLatch() = default;

bool EscapeLatch::eventFilter(QObject* watched, QEvent* event)
{
    // Key events reach the top-level QWindow first: latch there, once per press.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && window) {
        // With no native window yet, or a press meant for another top-level window, nothing
        // latches.
        QWindow* w = window->windowHandle();
        if (w && watched == w)
            service_.latchEscape();
    }
    // Never consumes the event: the focused control still gets Escape.
    return false;
}

// The filter has no parent, so the destructor deletes it; it installs itself only if an
// application already exists.
QtUiService::QtUiService() : filter_(new EscapeLatch(*this)) {}

QtUiService::~QtUiService()
{
    delete filter_;
}

void QtUiService::setMainWindow(QWidget* window)
{
    filter_->window = window;
}

QMessageBox::StandardButton QtUiService::message(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    // Both must hold: with answerWithoutDisplay off, a box is built even without a display.
    if (answerWithoutDisplay && !hasDisplay()) {
        // Nobody can answer a box without a display: say what it said and take
        // its default, so an unattended run never waits for ever.
        const QMessageBox::StandardButton answer =
            defaultButton != QMessageBox::NoButton ? defaultButton : firstButton(buttons);
        std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        std::fflush(stderr);
        return answer;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QString> QtUiService::inputBox(QWidget* parent, const QString& title, const QString& prompt,
                                             const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    // Cancel gives nullopt, while OK on an empty field gives an empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

QStringList QtUiService::openFiles(QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, title, dir, filter);
}

QString QtUiService::saveFile(QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, dir, filter);
}

QString QtUiService::folder(QWidget* parent, const QString& title, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, title, dir);
}

void QtUiService::openUrl(const QUrl& url, QObject* context, std::function<void(Launch)> done)
{
    // Not QDesktopServices: it tells only whether the launcher started, never
    // that it failed to open the page.
    launchUrl(url, context, std::move(done));
}

bool QtUiService::leftButtonDown() const
{
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

void QtUiService::pumpEvents()
{
    QCoreApplication::processEvents();
}

} // namespace platform

void platform::UiService::consoleLine(const QString& text)
{
    // The newline is joined before conversion so one write carries the whole line; the flush shows
    // it even if the program ends next.
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
