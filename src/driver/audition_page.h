// The audition page's template (driver/audition_page.html), built into the program: HTML, CSS and JavaScript
// with one marker where the run's data goes (see driver/page_report.h).
#pragma once

#include <string_view>

namespace tarnwell {

std::string_view AuditionPageTemplate();

}  // namespace tarnwell
