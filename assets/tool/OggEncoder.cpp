/*
 * Feeds mono samples through libvorbis block by block and gathers the resulting Ogg pages in one
 * byte vector. Samples become blocks, blocks become packets, and the stream groups packets into
 * pages that appendPage copies out. The three header packets must enter the stream before audio.
 */
#include "OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace assetgen {

namespace {

// libogg owns the page memory and reuses it, so the bytes are copied before the next stream call.
void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::optional<std::vector<uint8_t>> OggEncoder::encode(const std::vector<float>& samples, int sampleRate, float quality, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, sampleRate, std::clamp(quality, -0.1f, 1.f)) != 0) {
        vorbis_info_clear(&info);
        return std::nullopt;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "gravok assetgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::vector<uint8_t> out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // The headers get pages of their own so that audio starts on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    const std::size_t chunk = 1024;
    std::size_t at = 0;
    bool bEnd = false;
    while (!bEnd) {
        std::size_t count = std::min(chunk, samples.size() - at);
        if (count == 0) {
            // Writing zero samples marks the end of the input and lets the encoder release its
            // last blocks; 2500 samples arrive as 1024, 1024, 452 and then 0.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            std::copy(samples.begin() + static_cast<std::ptrdiff_t>(at), samples.begin() + static_cast<std::ptrdiff_t>(at + count), buffer[0]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        }
        // One chunk can yield no block or several, so each stage is drained before more samples go
        // in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page)) bEnd = true;
                }
            }
        }
        if (count == 0) {
            while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);
            // Ends the loop even if no page above carried the end flag.
            bEnd = true;
        }
    }
    // Clearing goes from dependent to owner: block and dsp refer to info, so info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace assetgen
