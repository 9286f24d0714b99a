/*
 * Turns outgoing calls into JSON text and incoming JSON text into handler calls, around one shared
 * list of registrations. Incoming text passes a nesting check, a parse and a shape check before
 * its method name is looked up. Parameters that carry a banner height are stored and answered at
 * once, while others are queued as an action on the registered target. install must run before the
 * shell link can deliver anything here.
 */
#include "base/bridge.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <vector>

#include "app/keys.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/settings.h"
#include "engine/shell.h"

namespace bridge {

namespace {

struct Callback {
    std::string group;
    std::string name;
    // Weak, so a registration does not keep its scene node alive.
    std::weak_ptr<engine::Node> target;
    Handler handler;
};

// The list is created on first use, so registering works however early it happens.
std::vector<Callback>& callbacks() {
    static std::vector<Callback> list;
    return list;
}

// Reports where incoming text stops being JSON.
struct ErrorProbe : nlohmann::json_sax<engine::Json> {
    // A reference, so the text must outlive the probe.
    const std::string& text;
    explicit ErrorProbe(const std::string& t) : text(t) {}
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        int line = 1;
        for (std::size_t i = 0; i < position && i < text.size(); ++i) line += text[i] == '\n';
        std::fprintf(stderr, "error: on line %d: %s\n", line, ex.what());
        return false;
    }
};

// The banner height as the shell reports it: a decimal number, or 0 when it is none.
int bannerHeight(const engine::Json& value) {
    // A number no int can hold is no banner height.
    if (value.is_number()) {
        double d = value.get<double>();
        // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
        // Converting a double outside the int range would be undefined.
        if (!(d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max()))) return 0;
        // A fraction is cut off, so 90.7 becomes 90.
        return value.is_number_integer() ? int(value.get<int64_t>()) : static_cast<int>(d);
    }
    if (!value.is_string()) return 0;
    const std::string& s = value.get_ref<const std::string&>();
    int n = 0;
    const char* begin = s.data();
    while (begin < s.data() + s.size() && (*begin == ' ' || *begin == '\t')) ++begin;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first.
    if (begin < s.data() + s.size() && *begin == '+') ++begin;
    auto [end, ec] = std::from_chars(begin, s.data() + s.size(), n);
    (void)end;
    // Text after the digits is ignored: " +90px" gives 90. No digits, or a number too large for
    // int, gives 0.
    return ec == std::errc() ? n : 0;
}

} // namespace

std::string messageText(const std::string& name, const Params* params) {
    engine::Json j = engine::Json::object();
    j["calling_method_name"] = name;
    j["calling_method_params"] = nullptr;
    // An empty map still sends an object, {}, while a null pointer sends null.
    if (params) {
        engine::Json p = engine::Json::object();
        for (auto& [k, v] : *params) p[k] = v;
        j["calling_method_params"] = p;
    }
    return j.dump();
}

void sendMessage(const std::string& name) { engine::shellLink().send(messageText(name, nullptr)); }
void sendMessage(const std::string& name, const Params& params) { engine::shellLink().send(messageText(name, &params)); }

void addCallback(const std::string& group, const std::string& name, engine::Node* target, Handler handler) {
    std::weak_ptr<engine::Node> weak;
    // shared_from_this needs a node already owned by a shared pointer, so a target cannot register
    // itself from its constructor. A null target leaves the weak pointer empty, and its handler is
    // then never run.
    if (target) weak = target->shared_from_this();
    callbacks().push_back({group, name, weak, std::move(handler)});
}

void removeCallbacksInGroup(const std::string& group) {
    std::erase_if(callbacks(), [&](const Callback& c) { return c.group == group; });
}

size_t callbackCount() { return callbacks().size(); }

void nativeCallHandler(const std::string& text) {
    // Checked before parsing, so text nested too deeply never reaches the parser.
    if (engine::jsonNestsDeeper(text)) {
        std::fprintf(stderr, "error: on line %d: %s\n", 1,
                     ("the message nests deeper than " + std::to_string(engine::kMaxJsonNesting) + " levels").c_str());
        return;
    }
    // The false argument turns exceptions off; bad text comes back as a discarded value instead.
    engine::Json message = engine::Json::parse(text, nullptr, false);
    if (message.is_discarded()) {
        ErrorProbe probe(text);
        // The second parse runs only for text that already failed, to find the line to report.
        engine::Json::sax_parse(text, &probe);
        return;
    }
    if (!message.is_object() || !message.contains("calling_method_name") ||
        !message["calling_method_name"].is_string())
        return;
    const std::string name = message["calling_method_name"].get<std::string>();
    engine::Json params = message.value("calling_method_params", engine::Json(nullptr));

    auto& list = callbacks();
    // The earliest registration of a name wins, whatever its group.
    auto it = std::find_if(list.begin(), list.end(), [&](const Callback& c) { return c.name == name; });
    if (it == list.end()) return;

    // This branch comes after the lookup, so the name must be registered, yet its handler is not
    // run and its target may be gone.
    if (params.is_object() && params.contains("bundleid")) {
        auto& store = engine::settings();
        int banner = bannerHeight(params["bundleid"]);
        store.setInt(keys::adData, banner);
        // Set after the height itself, so the flag is never true ahead of the value it announces.
        store.setBool(keys::scaleY, true);
        int screenHeight = static_cast<int>(engine::director().viewScaleY() * engine::kDesignHeight);
        engine::log("ad size form java %f", double(banner));
        engine::log("device scene height %d", screenHeight);
        sendMessage("hideAd");
        return;
    }

    auto target = it->target.lock();
    if (!target) return;
    // Handlers can rely on getting an object: null, missing or other parameters become an empty
    // one.
    engine::Json data = params.is_object() ? params : engine::Json::object();
    // Copied because the registration may be removed before the queued action runs.
    Handler handler = it->handler;
    // The node holds the action, so a strong pointer captured in it would make the node keep
    // itself alive.
    std::weak_ptr<engine::Node> weak = target;
    target->runAction(engine::call([weak, handler, data] {
        if (auto t = weak.lock(); t && handler) handler(t.get(), data);
    }));
}

void install() {
    engine::shellLink().setNativeHandler([](const std::string& text) { nativeCallHandler(text); });
}

} // namespace bridge
