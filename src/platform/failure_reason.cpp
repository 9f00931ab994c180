#include "platform/failure_reason.h"

#include <cctype>
#include <cstring>

namespace platform {

std::string WithReason(const std::string& message, const std::string& subject, const std::string& reason) {
  if (reason.empty()) return message;
  return message + "\n" + (subject.empty() ? reason : subject + ": " + reason);
}

std::string SystemErrorText(int code) {
  std::string text = std::strerror(code);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace platform
