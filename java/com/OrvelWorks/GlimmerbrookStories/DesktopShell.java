package com.OrvelWorks.GlimmerbrookStories;

import java.util.ArrayList;
import java.util.List;

/**
 * A shell for running the phone's native library on a desktop JVM, answering as the
 * desktop host's stand-in shell does by itself: the banner height a second after the
 * banner is asked for, the interstitial closed three seconds after it is shown, and the
 * photo left where the game wrote it, and a URL the game opens printed, not opened. It
 * runs the render loop on its own thread.
 *
 *   java -Djava.library.path=DIR -cp glimmerbrook.jar com.OrvelWorks.GlimmerbrookStories.DesktopShell
 *        --data DIR [--assets DIR] [--screen WxH] [--trace FILE] [--frames N]
 *        [--promo-host HOST[:PORT]] [--privacy-host HOST[:PORT]]
 */
public class DesktopShell implements AndroidNDKHelper.Receiver, AndroidNDKHelper.UrlOpener {
    public static final double BANNER_DELAY = 1.0;
    public static final double INTERSTITIAL_DELAY = 3.0;

    private static final class Reply {
        final double due;
        final String text;
        Reply(double due, String text) {
            this.due = due;
            this.text = text;
        }
    }

    protected final int width;
    protected final int height;
    protected final String dataFolder;
    private final List<Reply> replies = new ArrayList<>();

    public DesktopShell(String dataFolder, int width, int height) {
        this.dataFolder = dataFolder;
        this.width = width;
        this.height = height;
    }

    /** Banner height in pixels: 50 dp on a screen 320 dp high. */
    public int bannerHeight() {
        return (int) Math.round(height * 50.0 / 320.0);
    }

    @Override
    public void onMessage(String json) {
        String name = AndroidNDKHelper.nameOf(json);
        double now = GlimmerbrookRenderer.nativeTime();
        if (name.equals("loadAdMobBanner")) {
            replies.add(new Reply(now + BANNER_DELAY, "{\"calling_method_name\":\"returnFromBanner\","
                    + "\"calling_method_params\":{\"bundleid\":\"" + bannerHeight() + "\"}}"));
        } else if (name.equals("loadAdMobInterstitial")) {
            replies.add(new Reply(now + INTERSTITIAL_DELAY,
                    "{\"calling_method_name\":\"onCloseReturn\",\"calling_method_params\":null}"));
        } else if (name.equals("savePhoto")) {
            System.err.println("photo saved: " + dataFolder + "/GalleryImageName.png");
        }
    }

    @Override
    public void open(String url) {
        System.err.println("open URL: " + url);
    }

    /** Hands the answer to the game; the desktop shell does it on the render thread. */
    protected void deliver(String text) {
        AndroidNDKHelper.CPPNativeCallHandler(text);
    }

    /** One frame: the game's frame, then the answers that are due. */
    public void frame() {
        GlimmerbrookRenderer.nativeRender();
        double now = GlimmerbrookRenderer.nativeTime();
        List<Reply> due = new ArrayList<>();
        for (Reply r : replies) if (r.due <= now + 1e-9) due.add(r);
        replies.removeAll(due);
        due.sort((a, b) -> Double.compare(a.due, b.due));
        for (Reply r : due) deliver(r.text);
    }

    /** A tap in screen pixels: down in one frame, up in the next. */
    public void tap(float x, float y) {
        GlimmerbrookRenderer.nativeTouchesBegin(0, x, y);
        frame();
        GlimmerbrookRenderer.nativeTouchesEnd(0, x, y);
        frame();
    }

    public void frames(int n) {
        for (int i = 0; i < n && !GlimmerbrookRenderer.nativeEndRequested(); ++i) frame();
    }

    public static void main(String[] args) throws Exception {
        String data = null, assets = "", trace = "", promoHost = "", privacyHost = "";
        int w = 960, h = 640;
        long frames = -1;
        for (int i = 0; i < args.length; ++i) {
            String a = args[i];
            String v = i + 1 < args.length ? args[i + 1] : null;
            if (v == null) usage("missing value for " + a);
            switch (a) {
            case "--data": data = v; break;
            case "--assets": assets = v; break;
            case "--trace": trace = v; break;
            case "--frames": frames = Long.parseLong(v); break;
            case "--promo-host": promoHost = v; break;
            case "--privacy-host": privacyHost = v; break;
            case "--screen": {
                String[] wh = v.split("x");
                if (wh.length != 2) usage("--screen takes WxH");
                w = Integer.parseInt(wh[0]);
                h = Integer.parseInt(wh[1]);
                break;
            }
            default: usage("unknown option " + a);
            }
            ++i;
        }
        if (data == null) usage("--data is needed");
        DesktopShell shell = new DesktopShell(data, w, h);
        AndroidNDKHelper.setReceiver(shell);
        AndroidNDKHelper.setUrlOpener(shell);
        if (!GlimmerbrookRenderer.nativeStart(data, assets, w, h, trace, promoHost, privacyHost)) System.exit(1);
        long frameNanos = 1_000_000_000L / 30;
        long next = System.nanoTime();
        for (long f = 0; (frames < 0 || f < frames) && !GlimmerbrookRenderer.nativeEndRequested(); ++f) {
            shell.frame();
            next += frameNanos;
            long sleep = next - System.nanoTime();
            if (sleep > 0) Thread.sleep(sleep / 1_000_000, (int) (sleep % 1_000_000));
        }
        GlimmerbrookRenderer.nativeStop();
    }

    private static void usage(String why) {
        System.err.println("DesktopShell: " + why);
        System.err.println("usage: DesktopShell --data DIR [--assets DIR] [--screen WxH] [--trace FILE] [--frames N]"
                + " [--promo-host HOST[:PORT]] [--privacy-host HOST[:PORT]]");
        System.exit(2);
    }
}
