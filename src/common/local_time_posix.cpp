/*
 * Obtains local time through the reentrant localtime_r, refusing seconds that time_t cannot hold.
 */
#include <ctime>

#include "common/local_time.h"

namespace common {

bool _local_tm(int64_t secs, std::tm& out) {
  const std::time_t tt = static_cast<std::time_t>(secs);
  if (static_cast<int64_t>(tt) != secs) return false;
  return localtime_r(&tt, &out) != nullptr;
}

}  // namespace common
