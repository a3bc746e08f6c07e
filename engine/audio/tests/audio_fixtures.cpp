/*
 * Builds sound files in memory as byte strings, so a test can alter them before anything reaches
 * the disk. WAV data grows from single samples through the little-endian writers into chunks and
 * then a RIFF file. Ogg data runs from a generated tone through the Vorbis encoder into packets
 * and then pages, and a finished file can have its last page rewritten. The folder helpers place
 * the results under one temporary root, which is the only state kept between calls.
 */
#include "engine/audio/tests/audio_fixtures.h"

#include <stdlib.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace vesk::testing {
namespace {

// Low byte first, as RIFF wants: 0x1234 becomes 34 12. Bits above the lowest 16 are dropped.
void Put16(std::string& out, std::uint32_t value) {
    out.push_back(char(value & 0xff));
    out.push_back(char((value >> 8) & 0xff));
}
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// Without flush, a page comes out only once libogg has gathered enough data; with flush, whatever
// is left is forced out. The page points into the stream's own memory, so its bytes are copied
// before the next call.
void AppendPages(ogg_stream_state& stream, std::string& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len));
    }
}

}  // namespace

// For 2 channels at 44100 Hz and 16 bits, the byte rate is 176400 and the frame size is 4.
std::string FmtChunkData(int tag, int channels, int rate, int bits) {
    std::string data;
    Put16(data, std::uint32_t(tag));
    Put16(data, std::uint32_t(channels));
    Put32(data, std::uint32_t(rate));
    Put32(data, std::uint32_t(rate * channels * bits / 8));
    Put16(data, std::uint32_t(channels * bits / 8));
    Put16(data, std::uint32_t(bits));
    return data;
}

std::string MakeWavBytes(const std::vector<WavChunk>& chunks) {
    std::string body = "WAVE";
    for (const WavChunk& chunk : chunks) {
        body += chunk.id;
        // A declared size of 0 or more changes only this header field; the data is still written
        // in full.
        Put32(body, std::uint32_t(chunk.declaredSize >= 0 ? chunk.declaredSize : std::int64_t(chunk.data.size())));
        body += chunk.data;
        // The pad byte is left out of the chunk's own size but counts in the RIFF size, which is
        // taken from the whole body.
        if (chunk.pad && chunk.data.size() % 2 == 1) body.push_back('\0');
    }
    std::string out = "RIFF";
    Put32(out, std::uint32_t(body.size()));
    return out + body;
}

std::string MakeWav(int channels, int rate, const std::vector<std::int16_t>& samples) {
    std::string data;
    // The cast keeps the two's complement bits, so -2 is written as FE FF.
    for (const std::int16_t sample : samples) Put16(data, std::uint16_t(sample));
    return MakeWavBytes({{"fmt ", FmtChunkData(1, channels, rate, 16)}, {"data", data}});
}

std::vector<std::int16_t> Tone(int channels, int frames, float hz, float amplitude, int rate) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        // The phase comes from the frame index rather than a running sum, so rounding errors don't
        // build up. Amplitude must stay within -1 to 1 for the result to fit 16 bits; 0.5 peaks
        // near 16383.
        const float value = amplitude * std::sin(6.2831853f * hz * float(i) / float(rate));
        for (int c = 0; c < channels; ++c) samples.push_back(std::int16_t(value * 32767));
    }
    return samples;
}

std::string MakeOgg(int channels, int rate, int frames, int serial) {
    // The block is built on the dsp state and that on the info, so they are set up in this order
    // and cleared in reverse.
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.1f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::string out;
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    // Flushing here makes the first audio packet begin on a new page, as Vorbis in Ogg requires.
    AppendPages(stream, out, true);

    const std::vector<std::int16_t> samples = Tone(channels, frames, 330, 0.5f, rate);
    constexpr int kChunk = 1024;
    // The pass with no frames left tells the encoder that the stream ends, and its last blocks are
    // drained before the break. 4800 frames go in as four chunks of 1024, one of 704, then 0.
    for (int done = 0;;) {
        const int count = std::min(kChunk, frames - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i) {
                for (int c = 0; c < channels; ++c) {
                    // The tone is interleaved, while the encoder wants one array per channel.
                    buffer[c][i] = float(samples[std::size_t(done + i) * std::size_t(channels) + std::size_t(c)]) / 32768.0f;
                }
            }
        }
        vorbis_analysis_wrote(&dsp, std::max(count, 0));
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                AppendPages(stream, out, false);
            }
        }
        if (count <= 0) break;
        done += count;
    }
    AppendPages(stream, out, true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::string MakeChainedOgg(int count, int frames) {
    std::string chain;
    // Serials run from 1 to count, so neighbouring streams in the chain can be told apart.
    for (int i = 0; i < count; ++i) chain += MakeOgg(1, 8000, frames, i + 1);
    return chain;
}

std::string WithClaimedLength(std::string ogg, std::int64_t frames) {
    const std::size_t last = ogg.rfind("OggS");
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(ogg.data() + last);
    // An Ogg page header has 27 fixed bytes, then a segment table whose length is in byte 26.
    page.header_len = 27 + static_cast<unsigned char>(ogg[last + 26]);
    page.body = page.header + page.header_len;
    page.body_len = long(ogg.size() - last) - page.header_len;
    // Bytes 6 to 13 hold the granule position, low byte first; for Vorbis it counts frames up to
    // the end of the page.
    for (int i = 0; i < 8; ++i) page.header[6 + i] = static_cast<unsigned char>(std::uint64_t(frames) >> (8 * i));
    // The checksum covers the header, so it must be set after the position changes.
    ogg_page_checksum_set(&page);
    return ogg;
}

std::filesystem::path TestFolder(const std::string& name) {
    // Runs once per process; mkdtemp replaces the X's in place, hence the writable string.
    static const std::filesystem::path root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-audio-XXXXXX").string();
        const std::filesystem::path made = ::mkdtemp(pattern.data());
        // Static, so the captureless exit handler can reach it. It is constructed before the
        // handler is registered and therefore outlives it.
        static std::filesystem::path kept;
        kept = made;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(kept, ignored);
        });
        return made;
    }();
    const std::filesystem::path folder = root / name;
    // Asking for the same name again wipes what the earlier call left there.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace vesk::testing
