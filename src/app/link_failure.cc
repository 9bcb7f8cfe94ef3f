/*
 * Joins report and exit code, so that callers can return the call directly.
 */
#include "app/link_failure.h"

#include <string>

#include "app/error_output.h"

int linkFailure(std::ostream& err, std::string_view device, std::string_view message) {
  printError(err, "tovak: " + std::string(device) + ": " + std::string(message));
  return kLinkFailed;
}
