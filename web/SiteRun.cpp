#include "web/SiteRun.h"

namespace kv::web {

} // namespace kv::web
