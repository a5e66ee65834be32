// The page template of a build made without the page's scripts (web/node_modules
// was missing, or Node.js was not found, when it was configured): none.
#include "output/html_page.hpp"

namespace zav {

std::string_view htmlPageTemplate() { return {}; }

}  // namespace zav
