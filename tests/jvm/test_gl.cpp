// The GL side of a phone's GL view, for the JVM drawing test (class TestGl): an EGL pbuffer
// surface with an OpenGL ES 2 context made current on the calling thread, as a
// GLSurfaceView makes its own current before it calls its renderer; the context can be
// dropped and made again, as when a phone's surface is lost; and the surface's pixels can be
// written out as a binary PPM file. Mesa's surfaceless platform needs no display.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

EGLDisplay display = EGL_NO_DISPLAY;
EGLConfig config = nullptr;
EGLSurface surface = EGL_NO_SURFACE;
EGLContext context = EGL_NO_CONTEXT;
int width = 0, height = 0;

bool makeContext() {
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    return context != EGL_NO_CONTEXT && eglMakeCurrent(display, surface, surface, context);
}

} // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_TestGl_open(JNIEnv*, jclass, jint w, jint h) {
    auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (platformDisplay) display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return JNI_FALSE;
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) return JNI_FALSE;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint size[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    width = w, height = h;
    return surface != EGL_NO_SURFACE && makeContext() ? JNI_TRUE : JNI_FALSE;
}

// The surface is lost and made again: the old context and everything in it are gone.
JNIEXPORT jboolean JNICALL Java_TestGl_remake(JNIEnv*, jclass) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    return makeContext() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_TestGl_save(JNIEnv* env, jclass, jstring path) {
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return JNI_FALSE;
    const char* name = env->GetStringUTFChars(path, nullptr);
    FILE* out = name ? std::fopen(name, "wb") : nullptr;
    if (name) env->ReleaseStringUTFChars(path, name);
    if (!out) return JNI_FALSE;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; --y)  // GL's rows run from the bottom up
        for (int x = 0; x < width; ++x) std::fwrite(&rgba[(size_t(y) * width + x) * 4], 1, 3, out);
    return std::fclose(out) == 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_TestGl_close(JNIEnv*, jclass) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglTerminate(display);
    eglReleaseThread();
}

} // extern "C"
