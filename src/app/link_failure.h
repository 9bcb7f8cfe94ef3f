// How the headless commands report a failure of the module link.
#pragma once

#include <iosfwd>
#include <string_view>

// The exit code of a headless command whose exchange with the module failed.
inline constexpr int kLinkFailed = 3;

// "tovak: DEVICE: MESSAGE" on `err` (UTF-8); returns kLinkFailed.
int linkFailure(std::ostream& err, std::string_view device, std::string_view message);
