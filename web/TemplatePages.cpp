#include "web/TemplatePages.h"

namespace kv::web {

} // namespace kv::web
