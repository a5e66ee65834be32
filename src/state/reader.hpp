// Working storage of the card reader.
#pragma once

namespace zav {

struct Reader {};

}  // namespace zav
