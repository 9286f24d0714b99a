#pragma once
// Every key of the stored settings that the game shares between its scenes and with the
// Java shell. Their types, start values, writers and readers are listed beside each.
namespace keys {

// Sound and input
inline constexpr const char* soundState = "soundState";    // bool, true at start; the sound toggle
inline constexpr const char* effectState = "effectState";  // bool, true at start
inline constexpr const char* touchState = "touchState";    // bool: the global scene touch switch

// Navigation
inline constexpr const char* HandPointerPosition = "HandPointerPosition";  // int 0..9: the map's hand
inline constexpr const char* isOnMain = "isOnMain";                        // bool: the main menu is up

// Banner and interstitial advertising
inline constexpr const char* isAdLoaded = "isAdLoaded";        // bool, never read
inline constexpr const char* bannerAllowed = "bannerAllowed";  // bool: set by the main menu
inline constexpr const char* scaleY = "scaleY";                // bool: the banner height is known
inline constexpr const char* adData = "adData";                // int: banner height in pixels
inline constexpr const char* isOnLoading = "isOnLoading";      // bool: the loading screen is up
inline constexpr const char* useCase = "useCase";              // int: timing variant of the loading screen
inline constexpr const char* load = "load";                    // int: seconds of the progress bar
inline constexpr const char* show = "show";                    // int: seconds before the interstitial, minus one
inline constexpr const char* isAdShowing = "isAdShowing";      // bool, never read

// Publisher promotion ("NULL" means nothing cached yet)
inline constexpr const char* rulesMetaResponce = "rulesMetaResponce";
inline constexpr const char* rulesExitMetaResponce = "rulesExitMetaResponce";
inline constexpr const char* exitImagePath = "exitImagePath";
inline constexpr const char* adImagePath = "adImagePath";
inline constexpr const char* newImagePath = "newImagePath";
inline constexpr const char* laodingImages = "laodingImages";
inline constexpr const char* downloadAdImageComplete = "downloadAdImageComplete";
inline constexpr const char* downloadExitImageComplete = "downloadExitImageComplete";
inline constexpr const char* downloadThumbImageComplete = "downloadThumbImageComplete";

// Written at each start, never read
inline constexpr const char* totalCoins = "totalCoins";
inline constexpr const char* currentLevel = "currentLevel";
inline constexpr const char* firstStart = "firstStart";
inline constexpr const char* status = "status";
// "scene_0" ... "scene_9" are built from this prefix.
inline constexpr const char* scenePrefix = "scene_";

inline constexpr const char* nothingCached = "NULL";

// What the princess wears (activities/PrincessLook.cpp): ints, the number of the picture
// chosen, written when it is chosen and read by every scene that shows her; a value that is
// no item of its part is ignored. "princessHairStyle" (1 to 3) and "princessHairColour"
// (1 to 6); "princessMakeUp1" to "4" and "princessDressUp1" to "4" (1 to 12);
// "princessCrown1" to "3" and "princessNecklace1" to "7" (1 to 6).

} // namespace keys
