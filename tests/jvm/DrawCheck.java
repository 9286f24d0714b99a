import com.OrvelWorks.GlimmerbrookStories.GlimmerbrookRenderer;

/**
 * Drives the phone's native library as a GLSurfaceView does, into a GL surface wider than
 * the game's 960 x 640 screen: onSurfaceCreated, the start, then one render call a frame.
 * Saves the surface after 60 frames, loses the surface and makes it again (a new context),
 * and saves it again after 300 frames more.
 *
 *   DrawCheck DATA_FOLDER OUT_FOLDER SURFACE_WIDTH SURFACE_HEIGHT
 */
public final class DrawCheck {
    private DrawCheck() {}

    private static void render(int frames) {
        for (int i = 0; i < frames; ++i) GlimmerbrookRenderer.nativeRender();
    }

    private static void check(boolean ok, String what) {
        if (ok) return;
        System.err.println("DrawCheck: " + what + " failed");
        System.exit(3);
    }

    public static void main(String[] args) {
        if (args.length != 4) {
            System.err.println("usage: DrawCheck DATA OUT WIDTH HEIGHT");
            System.exit(2);
        }
        check(TestGl.open(Integer.parseInt(args[2]), Integer.parseInt(args[3])), "the GL surface");
        GlimmerbrookRenderer.nativeSurfaceCreated();
        check(GlimmerbrookRenderer.nativeStart(args[0], "", 960, 640, "", "", ""), "the start");
        render(60);
        check(TestGl.save(args[1] + "/first.ppm"), "saving the first frame");
        check(TestGl.remake(), "the new context");
        GlimmerbrookRenderer.nativeSurfaceCreated();
        render(300);
        check(TestGl.save(args[1] + "/second.ppm"), "saving the second frame");
        System.out.println("running scene: " + GlimmerbrookRenderer.nativeRunningScene());
        GlimmerbrookRenderer.nativeStop();
        TestGl.close();
    }
}
