/*
 * Routes each message text to one process-wide replaceable handler, or to standard error while
 * that handler is empty.
 */
#include "platform/MessageHook.h"

#include <iostream>
#include <utility>

namespace platform {
namespace {
// Built on first use, so calls during static initialisation find it ready.
MessageHandler& CurrentHandler() {
  static MessageHandler handler;
  return handler;
}
}  // namespace

void ShowMessage(const std::string& text) {
  if (auto& handler = CurrentHandler()) {
    handler(text);
    return;
  }
  std::cerr << ApplicationTitle() << ": " << text << '\n';
}

MessageHandler SetMessageHandler(MessageHandler handler) {
  return std::exchange(CurrentHandler(), std::move(handler));
}

const std::string& ApplicationTitle() {
  static const std::string title = "Sonelka";
  return title;
}

}  // namespace platform
