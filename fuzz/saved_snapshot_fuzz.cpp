// libFuzzer target: the readers of the saved snapshots (export_inventory::parse_saved_header,
// read_saved_header, parse_saved_snapshot, list_saved_accounts). Each input is written as the
// saved file of one account in a scratch data folder.
//
// The streaming header reader gives the same header from bytes and from the file, and a header
// only for a file whose puuid is safe; the list holds the account exactly when the header reads
// and names the file's account. A whole file that parses as that account's snapshot is saved
// again and must read back as the JSON writer wrote it. Nothing throws. A violation, an exception,
// a crash or a sanitizer report is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/json_writer.h"
#include "common/output_line.h"
#include "common/paths.h"
#include "export_inventory/snapshot/saved_snapshots.h"
#include "scratch_dir.h"

namespace {

namespace json = boost::json;
namespace ei = export_inventory;

constexpr std::string_view PUUID = "0f0e0d0c-0000-4000-8000-000000000001";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path dir = zelvo_fuzz::scratch_dir("saved_snapshot");
  zelvo_fuzz::use_data_dir(dir);
  std::filesystem::create_directories(ei::saved_snapshots_dir());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path file = *ei::saved_snapshot_path(PUUID);
  zelvo_fuzz::write_bytes(file, bytes);

  const std::optional<json::object> header = ei::parse_saved_header(bytes);
  if (header != ei::read_saved_header(file)) __builtin_trap();
  if (header && !ei::is_safe_puuid(header->at("puuid").as_string())) __builtin_trap();

  std::size_t warned = 0;
  const common::line_writer warnings = [&warned](std::string_view) { ++warned; };
  const json::array accounts = ei::list_saved_accounts(warnings);
  const bool ours = header && header->at("puuid").as_string() == PUUID;
  if (accounts.size() != (ours ? 1u : 0u)) __builtin_trap();
  if (ours && accounts[0] != *header) __builtin_trap();
  if (!ours && warned == 0) __builtin_trap();

  std::optional<json::object> snapshot = ei::parse_saved_snapshot(bytes, PUUID);
  if (snapshot) {
    if (!ei::save_snapshot(*snapshot, warnings)) __builtin_trap();
    const std::optional<json::object> again =
        ei::parse_saved_snapshot(common::read_file(file), PUUID);
    // As the one JSON writer writes it: a number beyond double (1e999) is read as infinity and
    // written as null, so the snapshot read back equals the written form, not the input.
    const json::value written = common::parse_json(common::to_json(*snapshot, {-1, false}));
    if (!again || *again != written) __builtin_trap();
    if (!ei::read_saved_header(file)) __builtin_trap();
  }
  return 0;
}
