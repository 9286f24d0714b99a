/*
 * Checks which addresses openUrl passes on to the installed opener and what it leaves in the
 * trace. A recorder hooks itself in as trace sink and opener for as long as it lives, so a test
 * creates it first, then calls openUrl and reads what was collected. One test runs a table of
 * accepted and refused addresses; the other takes the opener away again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/trace.h"
#include "engine/url.h"

namespace {

// Both callbacks hold this object's address, so it must stay where it was made; the destructor
// unhooks them before the lists go.
struct Opened {
    Opened() {
        engine::trace().setSink([this](const engine::Json& e) { events.push_back(e); });
        engine::setUrlOpener([this](const std::string& url) { asked.push_back(url); });
    }
    ~Opened() {
        engine::setUrlOpener({});
        engine::trace().setSink(nullptr);
    }
    // The kind is tested first, so "text" is read from log events only.
    bool logged(const std::string& part) const {
        for (auto& e : events)
            if (e["ev"] == "log" && e["text"].get<std::string>().find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<engine::Json> events;
    std::vector<std::string> asked;
};

} // namespace

TEST(OpenUrl, OnlyWebPagesAndStoreLinksReachTheOpener) {
    struct Case {
        const char* url;
        bool opens;
        const char* webPage;  // what a desktop opens
    };
    const Case cases[] = {
        {"https://example.org/privacy/", true, "https://example.org/privacy/"},
        {"http://127.0.0.1:8080/privacy/", true, "http://127.0.0.1:8080/privacy/"},
        {"market://details?id=com.example.unicorn", true,
         "https://play.google.com/store/apps/details?id=com.example.unicorn"},
        {"market://search?q=pub:Orvel+Works", true, "https://play.google.com/store/search?q=pub:Orvel+Works"},
        {"file:///etc/passwd", false, ""},
        {"javascript:alert(1)", false, ""},
        {"intent://scan/#Intent;scheme=zxing;end", false, ""},
        {"https://", false, ""},
        {"https:///etc/passwd", false, ""},
        {"https://example.org/a b", false, ""},
        {"https://example.org/\"; rm -rf ~", false, ""},
        {"https://example.org/\n", false, ""},
        {"market://details?id=", false, ""},
        {"market://details?id=x&url=file:///", false, ""},
        {"market://search?q=a b", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A new recorder for each case, so events of one address cannot satisfy the checks of the
        // next.
        Opened o;
        engine::openUrl(c.url);
        EXPECT_EQ(engine::isOpenableUrl(c.url), c.opens);
        // The opener gets the address unchanged, a market link included; turning it into a web
        // page is left to webPageOf.
        EXPECT_EQ(o.asked, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_EQ(o.logged("refused"), !c.opens);
        if (c.opens) {
            EXPECT_EQ(engine::webPageOf(c.url), c.webPage);
        }
        // Every request is traced, refused or not.
        ASSERT_FALSE(o.events.empty());
        bool traced = false;
        for (auto& e : o.events) traced = traced || (e["ev"] == "url" && e["url"] == c.url);
        EXPECT_TRUE(traced);
    }
}

TEST(OpenUrl, WithNoOpenerARequestIsOnlyTracedAndLogged) {
    Opened o;
    // Replaces the recorder's opener with an empty function, while its trace sink stays in place.
    engine::setUrlOpener({});
    engine::openUrl("https://example.org/");
    EXPECT_TRUE(o.asked.empty());
    EXPECT_TRUE(o.logged("open URL https://example.org/"));
    EXPECT_FALSE(o.logged("refused"));
}
