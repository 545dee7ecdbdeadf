#pragma once
// The snapshot pipeline: from a region code, every read of the exporter in a fixed order, one
// German progress text before each stage, and the snapshot record.

#include <boost/json/object.hpp>
#include <string_view>

#include "common/progress.h"

namespace export_inventory {

using common::progress_callback;

// Runs the pipeline for `region` (used as passed). `progress`, when set, receives each progress
// text once, before its stage. Stages that cannot do without their data let their failure
// through: common::UserError (an invalid region, no lockfile), common::RequestError,
// std::runtime_error; no partial snapshot is returned then. Runs on the calling thread.
boost::json::object build_snapshot(std::string_view region, const progress_callback& progress = {});

}  // namespace export_inventory
