#include "web/Colours.h"

namespace kv::web {

} // namespace kv::web
