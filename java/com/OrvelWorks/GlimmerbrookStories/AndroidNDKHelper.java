package com.OrvelWorks.GlimmerbrookStories;

/**
 * The Java end of the game's message bridge. The game's messages arrive in
 * {@link #RecieveCppMessage(String)} as JSON text
 * {"calling_method_name": NAME, "calling_method_params": OBJECT or null}; the shell
 * answers through {@link #CPPNativeCallHandler(String)} with text of the same shape.
 * The native handler may be called from any thread: the game takes calls from other
 * threads at the start of its next frame.
 */
public final class AndroidNDKHelper {
    /** What the app does with a message of the game. */
    public interface Receiver {
        void onMessage(String json);
    }

    static {
        System.loadLibrary("glimmerbrook");
    }

    /** What the app does with a URL the game opens (a store page, the privacy page). */
    public interface UrlOpener {
        void open(String url);
    }

    private static volatile Receiver receiver;
    private static volatile UrlOpener urlOpener;

    private AndroidNDKHelper() {}

    public static void setReceiver(Receiver r) {
        receiver = r;
    }

    /** Called by the game, on the game's thread. */
    public static void RecieveCppMessage(String json) {
        Receiver r = receiver;
        if (r != null) r.onMessage(json);
    }

    public static void setUrlOpener(UrlOpener o) {
        urlOpener = o;
    }

    /**
     * Called by the game, on the game's thread, once the grown-up has passed the game's
     * parental gate where it has one. Without an opener the URL is dropped.
     */
    public static void openUrl(String url) {
        UrlOpener o = urlOpener;
        if (o != null) o.open(url);
    }

    public static native void CPPNativeCallHandler(String json);

    /** A call of the game's native handler by name; paramsJson is a JSON object's text or null. */
    public static void callNative(String name, String paramsJson) {
        CPPNativeCallHandler("{\"calling_method_name\":" + quote(name) + ",\"calling_method_params\":"
                + (paramsJson == null ? "null" : paramsJson) + "}");
    }

    /** A JSON string literal of s. */
    public static String quote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            switch (c) {
            case '"': b.append("\\\""); break;
            case '\\': b.append("\\\\"); break;
            case '\n': b.append("\\n"); break;
            case '\r': b.append("\\r"); break;
            case '\t': b.append("\\t"); break;
            default:
                if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
                else b.append(c);
            }
        }
        return b.append('"').toString();
    }

    /** The message name of a game message, or "" when the text has none. */
    public static String nameOf(String json) {
        String key = "\"calling_method_name\":\"";
        int at = json.indexOf(key);
        if (at < 0) return "";
        int end = json.indexOf('"', at + key.length());
        return end < 0 ? "" : json.substring(at + key.length(), end);
    }
}
