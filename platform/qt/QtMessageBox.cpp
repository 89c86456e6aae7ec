/*
 * Turns messages and escaped exceptions into modal Qt boxes. InstallMessageBoxes registers
 * ShowModalBox as the message handler, which ShowCurrentException reaches through ShowMessage.
 * Text passes through MessageBoxText before it is logged or shown.
 */
#include "platform/qt/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <exception>
#include <iostream>

#include "platform/MessageHook.h"

namespace platform::qt {
namespace {

void ShowModalBox(const std::string& text) {
  std::cerr << ApplicationTitle() << ": " << MessageBoxText(text).toStdString() << std::endl;
  // Without an application object no widget can be built, so the message stays on standard error
  // only.
  if (!QApplication::instance()) return;
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(ApplicationTitle()),
                  MessageBoxText(text), QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);  // paths may hold '<' or '&'
  box.exec();
}

}  // namespace

void InstallMessageBoxes() { SetMessageHandler(ShowModalBox); }

QString MessageBoxText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Must follow the pair replacement: run first, it would turn "\r\n" into two line breaks.
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

void ShowCurrentException() noexcept {
  // Showing may itself fail (no memory); nothing may leave this function.
  try {
    try {
      throw;
    } catch (const std::exception& e) {  // Exception is one of these
      ShowMessage(e.what());
    } catch (...) {
      ShowMessage("Unbekannter Fehler");
    }
  } catch (...) {
  }
}

}  // namespace platform::qt
