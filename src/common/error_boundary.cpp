/*
 * Both functions rethrow the exception being handled to sort it by type; for anything but a
 * UserError the report calls the description, which rethrows it again.
 */
#include "common/error_boundary.h"

#include <exception>

#include "common/errors.h"

namespace common {

std::string current_error_description() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unbekannter Fehler";
  }
}

error_report current_error_report() {
  try {
    throw;
  } catch (const UserError& e) {
    return {true, e.what()};
  } catch (...) {
    return {false, UNEXPECTED_ERROR_PREFIX + current_error_description()};
  }
}

}  // namespace common
