// Short generated sounds (tones, chirps, chords, noise bursts, little tunes) and their
// MP3 encoding with LAME.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/manifest.h"

namespace assetgen {

// Mono 16-bit samples at desc.rate, peak-normalised to desc.volume.
std::vector<std::int16_t> synthesize(const SoundDesc& desc);

// Constant bit rate mono MP3 with a LAME info frame; empty with `error` set on failure.
std::vector<unsigned char> encodeMp3(const std::vector<std::int16_t>& samples, int rate,
                                     std::string& error);

}  // namespace assetgen
