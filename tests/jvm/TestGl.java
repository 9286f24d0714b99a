/**
 * The GL view of the JVM drawing test (test_gl.cpp): an off-screen EGL surface with an
 * OpenGL ES 2 context current on the calling thread, as a GLSurfaceView gives its renderer.
 */
final class TestGl {
    static {
        System.loadLibrary("gbtestgl");
    }

    private TestGl() {}

    /** A surface of width x height pixels with a context made current. */
    static native boolean open(int width, int height);
    /** The context is dropped and another made current, as when a phone's surface is lost. */
    static native boolean remake();
    /** Writes the surface's pixels as a binary PPM file. */
    static native boolean save(String path);
    static native void close();
}
