/*
 * Checks the report built for a UserError, a RequestError, a plain runtime_error and a thrown int,
 * using a table of throwing functions run through one helper.
 */
#include "common/error_boundary.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "common/errors.h"

namespace {

// The report has to be built inside the handler, while the exception is still current.
common::error_report report_of(const std::function<void()>& fail) {
  try {
    fail();
  } catch (...) {
    return common::current_error_report();
  }
  // Reached when fail returns normally; the empty text then fails the comparison in the test.
  return {};
}

TEST(ErrorBoundary, UserErrorsAsTheyAreEverythingElseUnexpected) {
  struct {
    std::function<void()> fail;
    bool user_error;
    const char* text;
  } cases[] = {
      {[] { throw common::UserError("Lockfile nicht gefunden."); }, true,
       "Lockfile nicht gefunden."},
      {[] { throw common::RequestError("GET https://x/v1: status 500", 500); }, false,
       "Unerwarteter Fehler: GET https://x/v1: status 500"},
      {[] { throw std::runtime_error("kaputt"); }, false, "Unerwarteter Fehler: kaputt"},
      {[] { throw 42; }, false, "Unerwarteter Fehler: unbekannter Fehler"},
  };
  for (const auto& c : cases) {
    common::error_report r = report_of(c.fail);
    EXPECT_EQ(r.user_error, c.user_error) << c.text;
    EXPECT_EQ(r.text, c.text);
  }
}

}  // namespace
