#include "web/SiteOptions.h"

namespace kv::web {

} // namespace kv::web
