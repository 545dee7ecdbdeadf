#include <ctime>

#include "common/local_time.h"

namespace common {

// localtime_s is the thread-safe form on Windows; it reports an error code instead of a null
// pointer, and refuses instants before 1970.
bool _local_tm(int64_t secs, std::tm& out) {
  const std::time_t tt = static_cast<std::time_t>(secs);
  if (static_cast<int64_t>(tt) != secs) return false;
  return localtime_s(&out, &tt) == 0;
}

}  // namespace common
