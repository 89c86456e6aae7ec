#pragma once
// The program's message boxes and its standard error display, on Qt.
// Main thread only.
#include <QString>
#include <string>
#include <utility>

namespace platform::qt {

// Installs the program's message handler: each message is also written to
// standard error (so logs keep it), then shown in a modal box with an OK
// button, captioned with the application title. Needs a QApplication.
void InstallMessageBoxes();

// The text as a box shows it: a lone carriage return, or carriage return and
// line feed, becomes one line break.
QString MessageBoxText(const std::string& text);

// Shows the exception in flight (call only inside a catch block): the
// message of an Exception or std::exception, a generic text for anything
// else.
void ShowCurrentException() noexcept;

// The standard error display around a handler body: nothing it raises gets
// past this into the event loop.
template <typename Body>
void RunHandler(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    ShowCurrentException();
  }
}

}  // namespace platform::qt
