// The Java native interface glue of the message bridge: the shell's native entry point,
// and the call that hands the game's messages to the shell. Built into the phone's native
// library (and its desktop twin where a JDK is found); the desktop executable's stand-in
// shell talks to the same engine::ShellLink instead.
#include "base/jni_bridge.h"

#include <jni.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/shell.h"
#include "engine/trace.h"
#include "engine/url.h"

namespace {

constexpr const char* kBridgeClass = "com/OrvelWorks/GlimmerbrookStories/AndroidNDKHelper";

JavaVM* javaVm = nullptr;
jclass bridgeClass = nullptr;  // global reference, taken when the library loads
jmethodID receiveMethod = nullptr;
jmethodID openUrlMethod = nullptr;  // null with a shell that has no openUrl(String)

std::mutex inboxMutex;
std::vector<std::string> inbox;
std::thread::id gameThread;
bool gameThreadKnown = false;

JNIEnv* currentEnv() {
    JNIEnv* env = nullptr;
    if (!javaVm) return nullptr;
    if (javaVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return env;
}

// Classes of the app are found through the loader of the class that loaded the library,
// which only JNI_OnLoad can rely on; later threads may see only the system's classes.
bool findBridge(JNIEnv* env) {
    if (bridgeClass) return true;
    jclass local = env->FindClass(kBridgeClass);
    if (!local) {
        env->ExceptionClear();
        return false;
    }
    bridgeClass = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    receiveMethod = env->GetStaticMethodID(bridgeClass, "RecieveCppMessage", "(Ljava/lang/String;)V");
    if (!receiveMethod) env->ExceptionClear();
    openUrlMethod = env->GetStaticMethodID(bridgeClass, "openUrl", "(Ljava/lang/String;)V");
    if (!openUrlMethod) env->ExceptionClear();
    return receiveMethod != nullptr;
}

// A static method of the bridge class that takes one String; an exception in Java is
// printed and cleared, so the game's thread goes on.
void callJava(jmethodID method, const std::string& argument) {
    JNIEnv* env = currentEnv();
    if (!env || !findBridge(env) || !method) return;
    jstring text = env->NewStringUTF(argument.c_str());
    if (!text) {
        env->ExceptionClear();
        return;
    }
    env->CallStaticVoidMethod(bridgeClass, method, text);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
    env->DeleteLocalRef(text);
}

void sendToJava(const std::string& json) { callJava(receiveMethod, json); }

void openUrlInJava(const std::string& url) {
    if (!openUrlMethod) engine::log("the shell has no openUrl(String); %s is not opened", url.c_str());
    callJava(openUrlMethod, url);
}

bool onGameThread() {
    std::lock_guard<std::mutex> lock(inboxMutex);
    return gameThreadKnown && std::this_thread::get_id() == gameThread;
}

} // namespace

namespace jni_bridge {

void adoptGameThread() {
    std::lock_guard<std::mutex> lock(inboxMutex);
    gameThread = std::this_thread::get_id();
    gameThreadKnown = true;
}

void connect() {
    engine::shellLink().setShell(sendToJava);
    engine::setUrlOpener(openUrlInJava);
}

void deliverQueued() {
    std::vector<std::string> calls;
    {
        std::lock_guard<std::mutex> lock(inboxMutex);
        calls.swap(inbox);
    }
    for (const std::string& text : calls) engine::shellLink().callNative(text);
}

} // namespace jni_bridge

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    javaVm = vm;
    if (JNIEnv* env = currentEnv()) findBridge(env);
    jni_bridge::connect();
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_com_OrvelWorks_GlimmerbrookStories_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* env,
                                                                                                     jclass,
                                                                                                     jstring json) {
    if (!json) return;
    const char* chars = env->GetStringUTFChars(json, nullptr);
    if (!chars) return;
    std::string text(chars);
    env->ReleaseStringUTFChars(json, chars);
    if (onGameThread()) {
        engine::shellLink().callNative(text);
        return;
    }
    std::lock_guard<std::mutex> lock(inboxMutex);
    inbox.push_back(std::move(text));
}

} // extern "C"
