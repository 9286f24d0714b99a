// The native calls of the phone's render loop (the Java class GlimmerbrookRenderer): start
// with the app's folders and the hosts it talks to, one call a frame (drawing into the
// current GL surface), a new GL surface, the touches, the back key, pause and resume.
// They all come on the render loop's thread, which becomes the game's thread.
#include <jni.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/jni_bridge.h"
#include "host/phone_host.h"

namespace {

std::unique_ptr<host::PhoneHost> phone;

std::string text(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) return {};
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

} // namespace

#define GB_RENDERER(name) Java_com_OrvelWorks_GlimmerbrookStories_GlimmerbrookRenderer_##name

extern "C" {

JNIEXPORT jboolean JNICALL GB_RENDERER(nativeStart)(JNIEnv* env, jclass, jstring data, jstring assets, jint width,
                                                    jint height, jstring trace, jstring promoHost,
                                                    jstring privacyHost) {
    if (phone) return JNI_TRUE;
    jni_bridge::adoptGameThread();
    jni_bridge::connect();
    host::PhoneStart start;
    start.dataFolder = text(env, data);
    start.assetFolder = text(env, assets);
    start.width = width;
    start.height = height;
    start.traceFile = text(env, trace);
    start.promoHost = text(env, promoHost);
    start.privacyHost = text(env, privacyHost);
    std::string error;
    phone = host::PhoneHost::start(start, error);
    if (!phone) std::fprintf(stderr, "glimmerbrook: %s\n", error.c_str());
    return phone ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL GB_RENDERER(nativeRender)(JNIEnv*, jclass) {
    if (!phone) return;
    jni_bridge::deliverQueued();
    phone->frame();
}

// A new GL context is current (the first, or one made after the surface was lost): what was
// uploaded to the old one is gone, so every picture goes up again when next drawn.
JNIEXPORT void JNICALL GB_RENDERER(nativeSurfaceCreated)(JNIEnv*, jclass) {
    if (phone) phone->surfaceCreated();
}

JNIEXPORT void JNICALL GB_RENDERER(nativeTouchesBegin)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    if (phone) phone->touchDown(id, x, y);
}
JNIEXPORT void JNICALL GB_RENDERER(nativeTouchesMove)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    if (phone) phone->touchMove(id, x, y);
}
JNIEXPORT void JNICALL GB_RENDERER(nativeTouchesEnd)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    if (phone) phone->touchUp(id, x, y);
}
JNIEXPORT void JNICALL GB_RENDERER(nativeOnBackPressed)(JNIEnv*, jclass) {
    if (phone) phone->backKey();
}
JNIEXPORT void JNICALL GB_RENDERER(nativeOnPause)(JNIEnv*, jclass) {
    if (phone) phone->pause();
}
JNIEXPORT void JNICALL GB_RENDERER(nativeOnResume)(JNIEnv*, jclass) {
    if (phone) phone->resume();
}
JNIEXPORT jboolean JNICALL GB_RENDERER(nativeEndRequested)(JNIEnv*, jclass) {
    return phone && phone->endRequested() ? JNI_TRUE : JNI_FALSE;
}
JNIEXPORT jstring JNICALL GB_RENDERER(nativeRunningScene)(JNIEnv* env, jclass) {
    return env->NewStringUTF(phone ? phone->runningScene().c_str() : "");
}
JNIEXPORT jdouble JNICALL GB_RENDERER(nativeTime)(JNIEnv*, jclass) { return phone ? phone->time() : 0.0; }
// Ends the game: the running scene's exit steps run, the trace is closed.
JNIEXPORT void JNICALL GB_RENDERER(nativeStop)(JNIEnv*, jclass) { phone.reset(); }

} // extern "C"
