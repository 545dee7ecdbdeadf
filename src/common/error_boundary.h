#pragma once
// The one place where a failure becomes the text the player reads. Every operation and command
// line catches at its edge and asks here, so a failure reads the same wherever it surfaces.
//
// Call these only inside a catch block (they rethrow the current exception to inspect it).

#include <string>

namespace common {

inline constexpr const char* UNEXPECTED_ERROR_PREFIX = "Unerwarteter Fehler: ";

struct error_report {
  bool user_error = false;  // a UserError: the player must act, its message is for them
  std::string text;         // the player's text
};

// The description of the current exception: what() of a std::exception, "unbekannter Fehler"
// for anything else.
std::string current_error_description();

// The player's text of the current exception: a UserError's own message; any other failure
// (request failures included) "Unerwarteter Fehler: " + its description.
error_report current_error_report();

}  // namespace common
