#include "web/SitePictures.h"

namespace kv::web {

} // namespace kv::web
