#pragma once
// Answering the parental gate from a test, as a grown-up would (the right three keys) or
// as a child might (one wrong key).
#include <array>
#include <string>

#include "base/ParentalGate.h"
#include "engine/sprite.h"
#include "support/stage.h"

namespace test {

inline void tapGateKey(Stage& stage, int digit) {
    ParentalGate* gate = ParentalGate::showing();
    if (!gate) return;
    engine::Node* key = gate->childByName("gateKey" + std::to_string(digit));
    engine::Rect box = key->worldBoundingBox();
    stage.tap(box.midX(), box.midY());
}

// Taps the digits the gate on show still asks for; false when no gate shows.
inline bool passGate(Stage& stage) {
    ParentalGate* gate = ParentalGate::showing();
    if (!gate) return false;
    const std::array<int, 3> digits = gate->question();
    for (int i = gate->answered(); i < 3; ++i) tapGateKey(stage, digits[size_t(i)]);
    return ParentalGate::showing() == nullptr;
}

// Taps one key the gate does not ask for first; false when no gate shows.
inline bool failGate(Stage& stage) {
    ParentalGate* gate = ParentalGate::showing();
    if (!gate) return false;
    tapGateKey(stage, (gate->question()[0] + 1) % 10);
    return ParentalGate::showing() == nullptr;
}

} // namespace test
