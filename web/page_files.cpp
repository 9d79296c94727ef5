/*
 * Gives a page file's content type and a view of its bytes by exact name. Nothing is copied here:
 * three of the views point straight at the generated arrays, and the picture's comes from
 * pngResource().
 */
#include "web/page_files.h"

#include <cstddef>

#include "resources/embedded_resources.h"

namespace tessivane {

namespace embedded {
// Defined in the sources generated from resources/web/.
extern const std::uint8_t kWebPage_index_html[];
// The arrays are declared without a length, so sizeof cannot give it; each has its size as a
// constant beside it.
extern const std::size_t kWebPage_index_htmlSize;
extern const std::uint8_t kWebPage_remote_js[];
extern const std::size_t kWebPage_remote_jsSize;
extern const std::uint8_t kWebPage_remote_css[];
extern const std::size_t kWebPage_remote_cssSize;
}  // namespace embedded

std::optional<PageFile> pageFile(std::string_view name) {
    using namespace embedded;
    if (name == "index.html") {
        return PageFile{"text/html; charset=utf-8", {kWebPage_index_html, kWebPage_index_htmlSize}};
    }
    if (name == "remote.js") {
        return PageFile{"text/javascript; charset=utf-8",
                        {kWebPage_remote_js, kWebPage_remote_jsSize}};
    }
    if (name == "remote.css") {
        return PageFile{"text/css; charset=utf-8", {kWebPage_remote_css, kWebPage_remote_cssSize}};
    }
    if (name == "panel.png") {
        return PageFile{"image/png", pngResource(kPanelPicture2xResourceId)};
    }
    return std::nullopt;
}

}  // namespace tessivane
