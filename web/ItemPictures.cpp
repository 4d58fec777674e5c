#include "web/ItemPictures.h"

namespace kv::web {

} // namespace kv::web
