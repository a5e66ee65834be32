// The page of the HTML report, scripts and style inlined, as the build
// embedded it: web/embed.mjs generates its definition from web/src and the
// npm packages pinned in web/package-lock.json. Two placeholders remain:
// /*ZAV:DATA*/ for the JSON document of the run and /*ZAV:PAGE*/ for the
// page's own settings. Empty when the build had no page scripts.
#pragma once

#include <string_view>

namespace zav {

std::string_view htmlPageTemplate();

}  // namespace zav
