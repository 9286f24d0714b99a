import com.OrvelWorks.GlimmerbrookStories.AndroidNDKHelper;
import com.OrvelWorks.GlimmerbrookStories.DesktopShell;
import com.OrvelWorks.GlimmerbrookStories.GlimmerbrookRenderer;

import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * Plays the game inside this JVM from launch into the first activity as a child would
 * (Play on the main menu, the first level on the map), answering as the desktop shell
 * does, but closing each interstitial from a thread of its own. Writes every message the
 * game sent, one per line, to the messages file. Exit status 1 when a message of the game
 * arrived on another thread than the render loop's. On the way it taps the main menu's
 * more-games button, answers the parental gate as a grown-up would, and writes each URL
 * the game opened, one per line, to the URLs file;
 * the promotion host it starts with is PROMO_HOST. Then it starts the game a second time in
 * the same JVM, as an app whose activity is made again does, and prints how many
 * messages of the game reached Java in its first seconds.
 *
 *   ShellCheck DATA_FOLDER ASSET_FOLDER TRACE_FILE MESSAGES_FILE URLS_FILE PROMO_HOST
 */
public final class ShellCheck extends DesktopShell {
    private final List<String> messages = new ArrayList<>();
    private final List<String> urls = new ArrayList<>();
    private final Thread renderThread = Thread.currentThread();
    private int wrongThread = 0;

    ShellCheck(String data) {
        super(data, 960, 640);
    }

    @Override
    public void onMessage(String json) {
        if (Thread.currentThread() != renderThread) ++wrongThread;
        messages.add(json);
        super.onMessage(json);
    }

    /**
     * Taps the three digits the parental gate asks for, as its last "gate_open" trace event
     * gives them, on its keypad: keys 1 to 5 on the upper row, 6 to 9 and 0 below, 104
     * design pixels apart (the screen here is the design size, origin top left).
     */
    void answerGate(String traceFile) throws java.io.IOException {
        String asked = null;
        for (String line : java.nio.file.Files.readAllLines(java.nio.file.Paths.get(traceFile), StandardCharsets.UTF_8)) {
            int at = line.indexOf("\"asked\":[");
            if (line.contains("\"gate_open\"") && at >= 0) asked = line.substring(at + 9, line.indexOf(']', at));
        }
        if (asked == null) return;
        for (String d : asked.split(",")) {
            int digit = Integer.parseInt(d.trim());
            int slot = digit == 0 ? 9 : digit - 1;
            tap(480 + (slot % 5 - 2) * 104, 640 - (slot < 5 ? 320 : 212));
        }
    }

    @Override
    public void open(String url) {
        if (Thread.currentThread() != renderThread) ++wrongThread;
        urls.add(url);
    }

    @Override
    protected void deliver(String text) {
        if (!AndroidNDKHelper.nameOf(text).equals("onCloseReturn")) {
            super.deliver(text);
            return;
        }
        Thread other = new Thread(() -> AndroidNDKHelper.CPPNativeCallHandler(text), "ad-callback");
        other.start();
        try {
            other.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 6) {
            System.err.println("usage: ShellCheck DATA ASSETS TRACE MESSAGES URLS PROMO_HOST");
            System.exit(2);
        }
        ShellCheck shell = new ShellCheck(args[0]);
        AndroidNDKHelper.setReceiver(shell);
        AndroidNDKHelper.setUrlOpener(shell);
        if (!GlimmerbrookRenderer.nativeStart(args[0], args[1], 960, 640, args[2], args[5], "")) System.exit(3);
        shell.frames(5);
        AndroidNDKHelper.CPPNativeCallHandler("this is not json");
        shell.frames(340);                  // splash, then the main menu settles
        shell.tap(878, 84);                 // more games: the parental gate first
        shell.answerGate(args[2]);          // a grown-up answers: the store page
        shell.tap(480, 468);                // Play
        shell.frames(150);                  // the map zooms in
        shell.tap(232, 458);                // the first level's badge
        shell.frames(300);                  // the loading screen, the interstitial, its close
        GlimmerbrookRenderer.nativeOnPause();
        GlimmerbrookRenderer.nativeOnResume();
        shell.frames(5);
        String scene = GlimmerbrookRenderer.nativeRunningScene();
        GlimmerbrookRenderer.nativeStop();
        int firstRun = shell.messages.size();
        if (!GlimmerbrookRenderer.nativeStart(args[0], args[1], 960, 640, "", "", "")) System.exit(3);
        shell.frames(250);                  // into the main menu, which hides the banner
        GlimmerbrookRenderer.nativeStop();
        List<String> again = new ArrayList<>(shell.messages.subList(firstRun, shell.messages.size()));
        shell.messages.subList(firstRun, shell.messages.size()).clear();
        try (PrintWriter out = new PrintWriter(args[3], StandardCharsets.UTF_8)) {
            for (String m : shell.messages) out.println(m);
        }
        try (PrintWriter out = new PrintWriter(args[4], StandardCharsets.UTF_8)) {
            for (String u : shell.urls) out.println(u);
        }
        System.out.println("running scene: " + scene);
        System.out.println("messages after the second start: " + again.size());
        if (shell.wrongThread > 0) {
            System.err.println(shell.wrongThread + " message(s) or URL(s) of the game arrived on another thread");
            System.exit(1);
        }
    }
}
