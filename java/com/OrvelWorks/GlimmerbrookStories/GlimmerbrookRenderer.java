package com.OrvelWorks.GlimmerbrookStories;

/**
 * The native calls of the app's render loop. On a phone the GL surface's renderer makes
 * them on its own thread, which becomes the game's thread: start once with the app's
 * folders, the surface's size in pixels and the hosts the game talks to, then one render
 * call a frame, which draws into the GL context current on that thread (the
 * GLSurfaceView's); touches come in the surface's pixels (origin top left).
 * onSurfaceCreated calls nativeSurfaceCreated, so that a surface made again after it was
 * lost gets every picture again.
 */
public final class GlimmerbrookRenderer {
    static {
        System.loadLibrary("glimmerbrook");
    }

    private GlimmerbrookRenderer() {}

    /**
     * traceFile: "" for none. promoHost, privacyHost: HOST or HOST:PORT of the promotion
     * server and of the privacy page, "" for none. False when the game cannot start (the
     * reason on stderr).
     */
    public static native boolean nativeStart(String dataFolder, String assetFolder, int width, int height,
            String traceFile, String promoHost, String privacyHost);
    public static native void nativeRender();
    /** A new GL context is current (onSurfaceCreated after the first): upload again. */
    public static native void nativeSurfaceCreated();
    public static native void nativeTouchesBegin(int id, float x, float y);
    public static native void nativeTouchesMove(int id, float x, float y);
    public static native void nativeTouchesEnd(int id, float x, float y);
    public static native void nativeOnBackPressed();
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    /** True once the game has asked to close the app. */
    public static native boolean nativeEndRequested();
    /** The layer class of the running scene. */
    public static native String nativeRunningScene();
    /** Game seconds since start. */
    public static native double nativeTime();
    /** Ends the game: the running scene's exit runs and the trace is closed. */
    public static native void nativeStop();
}
