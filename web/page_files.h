// The page's files, compiled into the program: nothing is ever read from
// disk, so a path can reach nothing but these. And the headers every answer
// carries, which lock the page down to its own files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace tessivane {

struct PageFile {
    std::string_view contentType;
    std::span<const std::uint8_t> bytes;
};

// "index.html", "remote.js", "remote.css" or "panel.png" (the panel picture
// at twice its size); nothing for another name.
std::optional<PageFile> pageFile(std::string_view name);

// No inline script or style, nothing from elsewhere, no framing, no referrer,
// no sniffing of types, no caching (a new link's page must not be an old one).
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kAnswerHeaders{{
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
     "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
}};

}  // namespace tessivane
