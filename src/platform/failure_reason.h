// A failure's message with what failed and why on a second line of the same box:
// "Unable to open the port" over "/dev/ttyS7: no such device".
#pragma once

#include <string>

namespace platform {

// `message`, then "`subject`: `reason`" on a line of its own; `message` alone without a
// reason, and the reason alone without a subject.
std::string WithReason(const std::string& message, const std::string& subject, const std::string& reason);

// The system's text for error number `code`, begun in lower case as it follows a name:
// "no such file or directory".
std::string SystemErrorText(int code);

}  // namespace platform
