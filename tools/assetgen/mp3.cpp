#include "tools/assetgen/sound.h"

#include <algorithm>

#include <lame/lame.h>

namespace assetgen {

std::vector<unsigned char> encodeMp3(const std::vector<std::int16_t>& samples, int rate,
                                     std::string& error) {
    lame_global_flags* lame = lame_init();
    if (!lame) {
        error = "cannot start the MP3 encoder";
        return {};
    }
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, rate > 22050 ? 48 : 32);
    lame_set_quality(lame, 5);
    lame_set_write_id3tag_automatic(lame, 0);  // no tags: nothing but audio in the file
    lame_set_bWriteVbrTag(lame, 1);            // the info frame tells decoders the exact length
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        error = "the MP3 encoder refused its settings";
        return {};
    }

    std::vector<unsigned char> out;
    const std::size_t chunk = 8192;
    std::vector<unsigned char> buffer(chunk + chunk / 4 + 7200);
    std::vector<short> pcm(samples.begin(), samples.end());
    for (std::size_t at = 0; at < pcm.size(); at += chunk) {
        int n = static_cast<int>(std::min(chunk, pcm.size() - at));
        // Mono: LAME reads only the left channel.
        int written = lame_encode_buffer(lame, pcm.data() + at, nullptr, n, buffer.data(),
                                         static_cast<int>(buffer.size()));
        if (written < 0) {
            lame_close(lame);
            error = "the MP3 encoder failed (" + std::to_string(written) + ")";
            return {};
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    int written = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (written > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + written);

    // The first frame of the stream is a placeholder for the info frame; fill it in now
    // that the encoder knows the totals.
    std::vector<unsigned char> tag(2880);
    std::size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagSize > 0 && tagSize <= out.size()) std::copy_n(tag.begin(), tagSize, out.begin());
    lame_close(lame);
    return out;
}

}  // namespace assetgen
