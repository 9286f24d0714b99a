#pragma once
// The first scene of every run: shows nothing, writes the start values of the stored
// settings and hands over to the splash (or, when the host asks, straight to a level).
#include "base/loadAd.h"

class Policy : public loadAd {
public:
    static engine::ScenePtr createScene();
    bool init();
    void onEnterTransitionDidFinish() override;
};
