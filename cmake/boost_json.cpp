// Boost.JSON compiled into the build from its own sources, for toolchains that have Boost's
// headers but not its compiled libraries (the MinGW cross-build). Linked as Boost::json.
#include <boost/json/src.hpp>
