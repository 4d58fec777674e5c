#include "web/CategoryPages.h"

namespace kv::web {

} // namespace kv::web
