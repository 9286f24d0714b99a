#pragma once
// The Java side of the message bridge on a phone (jni_bridge.cpp). The shell may call the
// native handler from any of its threads; calls that do not come from the game's thread
// wait in a queue until the game's thread takes them at the start of its next frame.
namespace jni_bridge {

// The calling thread becomes the game's thread (the render loop's, at start).
void adoptGameThread();
// The game's messages go to AndroidNDKHelper.RecieveCppMessage(String), and the URLs it
// opens to AndroidNDKHelper.openUrl(String). At every start: a game that ended took its
// shell link down with it.
void connect();
// On the game's thread: hands every queued call to the game, in the order they came.
void deliverQueued();

} // namespace jni_bridge
