// The Java native interface glue of the message bridge, for the phone build only: the
// shell's native entry point, and the call that hands the game's messages to the shell.
// The desktop build leaves this file out (no jni.h there); its stand-in shell talks to
// the same engine::ShellLink.
#include <jni.h>

#include <string>

#include "engine/shell.h"

namespace {

JavaVM* javaVm = nullptr;
constexpr const char* kBridgeClass = "com/OrvelWorks/GlimmerbrookStories/AndroidNDKHelper";

JNIEnv* currentEnv() {
    JNIEnv* env = nullptr;
    if (!javaVm) return nullptr;
    if (javaVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return env;
}

// The game's message for the shell: RecieveCppMessage(String) of the bridge class.
void sendToJava(const std::string& json) {
    JNIEnv* env = currentEnv();
    if (!env) return;
    jclass bridge = env->FindClass(kBridgeClass);
    if (!bridge) {
        env->ExceptionClear();
        return;
    }
    jmethodID receive = env->GetStaticMethodID(bridge, "RecieveCppMessage", "(Ljava/lang/String;)V");
    if (receive) {
        jstring text = env->NewStringUTF(json.c_str());
        env->CallStaticVoidMethod(bridge, receive, text);
        env->DeleteLocalRef(text);
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(bridge);
}

} // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    javaVm = vm;
    engine::shellLink().setShell(sendToJava);
    return JNI_VERSION_1_6;
}

// The shell queues its calls onto the game's thread before making them, as the game takes
// no locks.
JNIEXPORT void JNICALL Java_com_OrvelWorks_GlimmerbrookStories_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* env,
                                                                                                     jclass,
                                                                                                     jstring json) {
    if (!json) return;
    const char* chars = env->GetStringUTFChars(json, nullptr);
    if (!chars) return;
    std::string text(chars);
    env->ReleaseStringUTFChars(json, chars);
    engine::shellLink().callNative(text);
}

} // extern "C"
