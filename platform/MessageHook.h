#pragma once
// Every message box of the program goes through here: a modal box with an OK
// button, captioned with the application title. Line breaks in the text are a
// single carriage return. Main thread only.
#include <functional>
#include <string>

namespace platform {

using MessageHandler = std::function<void(const std::string& text)>;

// Shows the text and returns when the user has closed the box.
void ShowMessage(const std::string& text);

// Installs who shows the boxes (the window's Qt glue, or a test's recorder);
// returns the previous handler. Without one, messages go to standard error.
MessageHandler SetMessageHandler(MessageHandler handler);

const std::string& ApplicationTitle();  // "Sonelka"

}  // namespace platform
