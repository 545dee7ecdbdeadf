#include "client/region_message.h"

namespace client {

std::string wrong_region_message(std::string_view asked,
                                 const std::optional<std::string>& detected) {
  std::string text =
      "Für dieses Konto gibt es in der Region „" + std::string(asked) + "“ keine Daten. ";
  if (detected && !detected->empty() && *detected != asked) {
    return text + "Dein Riot Client läuft in „" + *detected + "“ – wähle diese Region.";
  }
  return text + "Wähle die Region, in der du spielst.";
}

bool is_wrong_region(const common::RequestError& failure) {
  return failure.status() == 404 &&
         failure.body_excerpt().find("UNKNOWN_CONTENT_VERSION") == std::string::npos;
}

void throw_if_wrong_region(const common::RequestError& failure, const session& session) {
  if (is_wrong_region(failure)) {
    throw common::UserError(wrong_region_message(session.region(), session.detected_region()));
  }
}

}  // namespace client
