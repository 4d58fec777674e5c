#include "web/Page.h"

namespace kv::web {

} // namespace kv::web
