/*
 * Reads the promotion server's two text lists and builds the addresses of lists, the privacy page
 * and store pages. Parsing has no failure result: a missing text field comes out empty and an
 * unreadable number as an empty optional. The address builders return an empty string when a host
 * or app id is refused, and callers take that as nothing to open.
 */
#include "promotion/PromoLists.h"

#include <charconv>
#include <vector>

#include "engine/launch.h"
#include "engine/trace.h"

namespace promo {

namespace {

std::string_view trim(std::string_view s) {
    const char* space = " \t\r\n";
    size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    size_t last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

// Empty parts are kept so that later fields hold their positions: "a,,b" gives three parts, and an
// empty text gives one empty part.
std::vector<std::string_view> split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

// Both marks are needed; if either is missing the result is empty.
std::string_view between(std::string_view s, std::string_view open, std::string_view close) {
    size_t from = s.find(open);
    if (from == std::string_view::npos) return {};
    from += open.size();
    size_t to = s.find(close, from);
    if (to == std::string_view::npos) return {};
    return s.substr(from, to - from);
}

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The whole text has to be the number: "12" gives 12, while "12x", "+5", an empty text and a value
// too large for an int give nothing.
std::optional<int> decimal(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

// "<ids>a,b,c,d</ids><img>u</img>" gives the ids a, b, c, d and the picture u. The text is cut at
// commas first, so the marks are still attached to the first and fourth fields and are stripped
// there.
ExitList parseExitList(std::string_view body) {
    ExitList list;
    auto fields = split(body, ',');
    auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string_view{}; };

    std::string_view first = field(0);
    if (size_t open = first.rfind("<ids>"); open != std::string_view::npos) first.remove_prefix(open + 5);
    list.appIds[0] = trim(first);
    list.appIds[1] = trim(field(1));
    list.appIds[2] = trim(field(2));
    std::string_view fourth = field(3);
    // Without the closing mark find() gives npos, and the whole field is taken as the id.
    list.appIds[3] = trim(fourth.substr(0, fourth.find("</ids>")));
    // The picture follows the last id; with more than four ids it is still in the last field.
    std::string_view last = fields.size() >= 4 ? fields.back() : std::string_view{};
    list.pictureUrl = trim(between(last, "<img>", "</img>"));
    return list;
}

StartList parseStartList(std::string_view body) {
    StartList list;
    auto fields = split(body, '|');
    // Fields are known by their place, counted from 1; the name before the equals sign is not
    // looked at, so "x=3" and "3" both read as 3.
    auto value = [&](size_t position) -> std::string_view {
        if (position < 1 || position > fields.size()) return {};
        std::string_view f = fields[position - 1];
        size_t eq = f.rfind('=');
        return trim(eq == std::string_view::npos ? f : f.substr(eq + 1));
    };
    list.switch1 = value(1) == "on";
    list.switch2 = value(2) == "on";
    list.useCase = decimal(value(3));
    list.load = decimal(value(4));
    list.show = decimal(value(5));
    auto ids = split(value(6), ',');
    // Surplus ids are ignored, and slots without an id keep their initial value.
    for (size_t i = 0; i < list.newAppIds.size() && i < ids.size(); ++i) list.newAppIds[i] = trim(ids[i]);
    list.thumbUrl = value(7);
    list.adAppId = value(8);
    list.adUrl = value(9);
    return list;
}

// Takes a name or a bracketed address with an optional port: "localhost:8080" and "[::1]:80" pass,
// while "a/b" and "host:" do not. This keeps a path or user part from slipping into the address
// built by hostUrl().
bool isPlainHost(std::string_view host) {
    if (host.empty() || host.size() > 255) return false;
    std::string_view name = host, port;
    bool bracketed = host.front() == '[';
    // Inside brackets colons belong to the address, so the name ends at the bracket and not at the
    // first colon.
    size_t nameEnd = bracketed ? host.find(']') : host.find(':');
    if (bracketed && nameEnd == std::string_view::npos) return false;
    if (nameEnd != std::string_view::npos) {
        name = host.substr(bracketed ? 1 : 0, nameEnd - (bracketed ? 1 : 0));
        std::string_view rest = host.substr(bracketed ? nameEnd + 1 : nameEnd);
        if (!rest.empty()) {
            if (rest.front() != ':' || rest.size() == 1) return false;
            port = rest.substr(1);
        }
    }
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = isAsciiAlnum(c) || c == '.' || (bracketed ? c == ':' : c == '-');
        if (!ok) return false;
    }
    if (!port.empty()) {
        for (char c : port)
            if (c < '0' || c > '9') return false;
        // decimal() also refuses a number too large for an int, so a very long port fails here
        // too.
        auto number = decimal(port);
        if (!number || *number < 1 || *number > 65535) return false;
    }
    return true;
}

namespace {

std::string hostUrl(const std::string& host, std::string_view path, const char* what) {
    // An empty host is the ordinary case of none being set, so it is not logged, unlike a
    // malformed one.
    if (host.empty()) return {};
    if (!isPlainHost(host)) {
        engine::log("%s host \"%s\" is not a plain HOST[:PORT]; nothing is requested", what, host.c_str());
        return {};
    }
    return "http://" + host + std::string(path);
}

} // namespace

std::string listUrl(std::string_view path) { return hostUrl(engine::launchOptions().promoHost, path, "promotion"); }

std::string privacyPageUrl() { return hostUrl(engine::launchOptions().privacyHost, "/privacy/", "privacy"); }

std::string storePageUrl(std::string_view appId) {
    if (appId.size() > 255) return {};
    // With only these characters an id cannot add to the query: "a&b=c" is refused at the
    // ampersand.
    for (char c : appId)
        if (!(isAsciiAlnum(c) || c == '.' || c == '_')) return {};
    return "market://details?id=" + std::string(appId);
}

} // namespace promo
