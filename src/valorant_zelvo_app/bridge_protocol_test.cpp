/*
 * Checks parsing, the id scan and the answer builders by comparing complete JSON texts. Calls and
 * errors come back in one variant, so each parsing test first asserts which alternative it holds
 * and only then reads it. Table rows pair an input with its exact expected text, and the input is
 * printed when a row fails.
 */
#include "valorant_zelvo_app/bridge_protocol.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "common/json_writer.h"

namespace {

namespace json = boost::json;
using namespace valorant_zelvo_app;

TEST(BridgeProtocol, ParsesCalls) {
  auto parsed = parse_bridge_message(R"({"id": 7, "op": "save_json", "args": ["{}", null]})");
  ASSERT_TRUE(std::holds_alternative<bridge_call>(parsed));
  const auto& call = std::get<bridge_call>(parsed);
  // Comparing the written JSON keeps types apart: the number 7 gives 7, the text "7" would give it
  // in quotes.
  EXPECT_EQ(common::to_json_compact(call.id), "7");
  EXPECT_EQ(call.op, "save_json");
  // The writer puts a space after commas and colons, so expected texts need those spaces too.
  EXPECT_EQ(common::to_json_compact(call.args), R"(["{}", null])");

  // An absent args and a null one must both end as an empty list, not as an error.
  for (const char* no_args : {R"({"id": "a", "op": "check_for_update"})",
                              R"({"id": "a", "op": "check_for_update", "args": null})"}) {
    auto p = parse_bridge_message(no_args);
    ASSERT_TRUE(std::holds_alternative<bridge_call>(p)) << no_args;
    EXPECT_TRUE(std::get<bridge_call>(p).args.empty());
    EXPECT_EQ(common::to_json_compact(std::get<bridge_call>(p).id), R"("a")");
  }
}

TEST(BridgeProtocol, AnswersUnusableMessagesWithAnError) {
  struct row {
    const char* text;
    const char* answer;
  };
  // The first three rows do not parse, so their ids come from leading_id. The array parses but has
  // no id, and the last three are objects that answer with their own "id" member.
  const row rows[] = {
      {"kein json", R"({"id": null, "error": "Nachricht ist kein JSON-Objekt"})"},
      // Cut off: still answered with the id it starts with, so the page's call ends.
      {R"({"id": 12, "op": "save_json", "args": ["{)",
       R"({"id": 12, "error": "Nachricht ist kein JSON-Objekt"})"},
      {R"( { "id" : "k\"7", "op": )",
       R"({"id": "k\"7", "error": "Nachricht ist kein JSON-Objekt"})"},
      {"[1, 2]", R"({"id": null, "error": "Nachricht ist kein JSON-Objekt"})"},
      {R"({"id": 3})", R"({"id": 3, "error": "Nachricht ohne Operation"})"},
      {R"({"id": 3, "op": 5})", R"({"id": 3, "error": "Nachricht ohne Operation"})"},
      {R"({"id": 4, "op": "open_link", "args": {"url": "x"}})",
       R"({"id": 4, "error": "args ist keine Liste"})"},
  };
  for (const auto& r : rows) {
    auto p = parse_bridge_message(r.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(p)) << r.text;
    EXPECT_EQ(std::get<std::string>(p), r.answer);
  }
}

TEST(BridgeProtocol, LeadingIdIsReadOnlyWhenWhole) {
  struct row {
    const char* text;
    const char* id;
  };
  // -2.5e3 returns as -2500.0 because the id is parsed and written again, not copied as text. 1-2
  // consists of number characters only, so it passes the scan and fails in the parser. An object
  // as id stops the scan at its brace.
  const row rows[] = {
      {R"({"id": 5, "op")", "5"},
      {R"({"id":-2.5e3,)", "-2500.0"},
      {R"({"id": "x", )", R"("x")"},
      {R"({"id": 12)", "null"},   // the number may go on beyond the cut
      {R"({"id": "ab)", "null"},  // cut inside the text
      {R"({"op": "x", "id": 5})", "null"},
      {R"({"id": {"a": 1}, )", "null"},
      {R"({"id": 1-2, )", "null"},
      {R"([{"id": 5}])", "null"},
      {"", "null"},
  };
  for (const auto& r : rows) EXPECT_EQ(common::to_json_compact(leading_id(r.text)), r.id) << r.text;
  EXPECT_EQ(oversized_message(R"({"id": 9, "op": "zelvo_save_video", "args": ["AAAA)", 512u << 20),
            R"({"id": 9, "error": "Die Daten sind zu gro\u00df f\u00fcr die \u00dcbertragung )"
            R"((h\u00f6chstens 512 MiB)."})");
}

TEST(BridgeProtocol, Messages) {
  // Escaping applies to keys as well as values, and 70.0 keeps its fraction instead of becoming
  // 70.
  EXPECT_EQ(result_message(1, json::parse(R"({"a": 70.0, "ü": "ö"})")),
            R"({"id": 1, "result": {"a": 70.0, "\u00fc": "\u00f6"}})");
  EXPECT_EQ(result_message("x", nullptr), R"({"id": "x", "result": null})");
  EXPECT_EQ(progress_message(2, "Lese lokale Client-Daten..."),
            R"({"id": 2, "progress": "Lese lokale Client-Daten..."})");
  EXPECT_EQ(error_message(nullptr, "Unbekannte Operation: x"),
            R"({"id": null, "error": "Unbekannte Operation: x"})");
}

}  // namespace
