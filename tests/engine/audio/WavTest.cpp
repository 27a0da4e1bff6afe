// Reading WAVE files: the formats the game uses and clear refusals of everything else.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/Wav.h"

using namespace engine;
using Bytes = std::vector<std::uint8_t>;

namespace {

// WAVE numbers are stored low byte first, whatever the host's order: 0x1234 becomes 34 12.
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Shifts by 0, 8, 16 and 24 bits give the low byte first: 22050, or 0x5622, becomes 22 56 00 00.
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
// Writes exactly four characters and no terminator, so a shorter name needs its padding, as in
// "fmt " with a space.
void putTag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// The defaults describe a well-formed 16-bit mono PCM file without samples. A test changes just
// the fields it is about; nothing checks that they agree, so contradictory files can be built as
// well.
struct WavLayout {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    int blockAlign = -1;  // -1: the right one
    Bytes data;
    int dataSizeExtra = 0;  // claimed minus real data size
    bool withFmt = true;
    bool dataFirst = false;
    bool listChunk = false;  // an odd-sized chunk before the data
};

// The size 16 covers the fields after it: 2 + 2 + 4 + 4 + 2 + 2 bytes. A field added here must
// change it.
Bytes chunkFmt(const WavLayout& s) {
    Bytes b;
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, s.format);
    put16(b, s.channels);
    put32(b, s.rate);
    // For 16-bit stereo this is 2 * (16 / 8) = 4 bytes. A forced blockAlign also goes into the
    // byte rate below, so the two still agree with each other and only the block size contradicts
    // the channels and bits.
    const auto align =
        static_cast<std::uint16_t>(s.blockAlign >= 0 ? s.blockAlign : s.channels * (s.bits / 8));
    put32(b, s.rate * align);
    put16(b, align);
    put16(b, s.bits);
    return b;
}

// Chunks go out as format, LIST, data, unless dataFirst puts the data ahead of the format. The
// data chunk is built on its own so that it can be placed at either spot.
Bytes makeWav(const WavLayout& s) {
    Bytes body;
    putTag(body, "WAVE");
    Bytes data;
    putTag(data, "data");
    // Only the claimed size changes, not the bytes written: 8 bytes of data with an extra of 100
    // claim 108.
    put32(data, static_cast<std::uint32_t>(static_cast<int>(s.data.size()) + s.dataSizeExtra));
    data.insert(data.end(), s.data.begin(), s.data.end());
    if (s.dataFirst) body.insert(body.end(), data.begin(), data.end());
    if (s.withFmt) {
        const Bytes f = chunkFmt(s);
        body.insert(body.end(), f.begin(), f.end());
    }
    if (s.listChunk) {
        putTag(body, "LIST");
        // The size says 3 though four bytes follow, since padding is not counted. A reader that
        // forgets the pad byte would look for the next chunk one byte too early and miss the data.
        put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});  // 3 bytes and a pad byte
    }
    if (!s.dataFirst) body.insert(body.end(), data.begin(), data.end());
    Bytes out;
    putTag(out, "RIFF");
    // The RIFF size counts from the "WAVE" tag on, without the 8 bytes of the RIFF tag and of the
    // size itself.
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The cast keeps the two's complement bits: -1000 becomes 0xFC18 and is stored as 18 FC.
Bytes samples16(std::initializer_list<std::int16_t> v) {
    Bytes b;
    for (auto s : v) put16(b, static_cast<std::uint16_t>(s));
    return b;
}

TEST(WavReader, ReadsSixteenBitMonoAndStereo) {
    WavLayout mono;
    // Both ends of the 16-bit range are included, so a slip in sign or byte order shows.
    mono.data = samples16({0, 1000, -1000, 32767, -32768});
    mono.listChunk = true;
    std::string error;
    auto clip = parseWav(makeWav(mono), "sounds/a.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{0, 1000, -1000, 32767, -32768}));

    WavLayout stereo;
    stereo.channels = 2;
    stereo.rate = 44100;
    stereo.data = samples16({1, -1, 2, -2});
    clip = parseWav(makeWav(stereo), "sounds/b.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->samples.size(), 4u);
    // Four interleaved samples in two channels make two frames, and the length counts frames.
    EXPECT_NEAR(clip->length(), 2.0f / 44100.0f, 1e-9f);
}

// A clip read from a file is checked whole but keeps only its count: its samples are read
// again by whatever plays it, and a file changed since then is refused, not played as it is.
TEST(WavReader, AFileClipLeavesItsSamplesInTheFile) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("swell-wav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "gold.wav";
    // Opening the file truncates it, so a later call replaces the contents whole. The temporary
    // stream closes at the end of the statement, before anything reads the file.
    const auto write = [&](const Bytes& b) {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    };
    WavLayout s;
    s.channels = 2;
    s.data = samples16({5, -5, 7, -7, 9, -9});
    write(makeWav(s));
    std::string error;
    auto clip = readWav(file, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_TRUE(clip->samples.empty());
    EXPECT_EQ(clip->sampleCount(), 6u);
    // The clip holds no samples, so its length has to come from the stored count: 6 samples in 2
    // channels are 3 frames, the same as when parsed from memory.
    EXPECT_EQ(clip->length(), parseWav(makeWav(s), "same", error)->length());
    std::vector<std::int16_t> storage;
    const auto* samples = loadSamples(*clip, storage, error);
    ASSERT_TRUE(samples) << error;
    EXPECT_EQ(*samples, (std::vector<std::int16_t>{5, -5, 7, -7, 9, -9}));

    // The new file is a valid WAVE of one stereo frame, so the refusal must come from its
    // difference to the clip read earlier, not from a format error.
    s.data = samples16({1, 2});
    write(makeWav(s));
    EXPECT_EQ(loadSamples(*clip, storage, error), nullptr);
    EXPECT_NE(error.find("gold.wav: the sound changed"), std::string::npos) << error;
    EXPECT_EQ(loadSamples(SoundClip{}, storage, error), nullptr);  // nothing anywhere
    std::filesystem::remove_all(dir);
}

TEST(WavReader, WidensEightBitSamples) {
    WavLayout s;
    s.bits = 8;
    // Eight-bit samples are unsigned with silence at 128, so each becomes (v - 128) * 256: 255
    // gives 32512, 0 gives -32768 and 192 gives 16384.
    s.data = {128, 255, 0, 192};
    std::string error;
    auto clip = parseWav(makeWav(s), "sounds/c.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{0, 127 * 256, -128 * 256, 64 * 256}));
}

TEST(WavReader, RefusesBadFilesNamingThem) {
    struct Case {
        const char* name;
        WavLayout layout;
        const char* says;
    };
    std::vector<Case> cases;
    // Each case starts from a good file of four mono samples and changes it in one respect, so the
    // expected words point to the rule that was broken.
    auto add = [&](const char* name, auto change, const char* says) {
        WavLayout s;
        s.data = samples16({1, 2, 3, 4});
        change(s);
        cases.push_back({name, s, says});
    };
    add(
        "float samples", [](WavLayout& s) { s.format = 3; }, "only PCM");
    add(
        "24-bit",
        [](WavLayout& s) {
            s.bits = 24;
            // 6 bytes are two whole 24-bit samples, which leaves the bit depth as the only reason
            // to refuse.
            s.data.resize(6);
        },
        "24-bit");
    add(
        "three channels",
        [](WavLayout& s) {
            s.channels = 3;
            // 6 bytes are exactly one frame of three 16-bit samples, so the size is not at fault.
            s.data.resize(6);
        },
        "3 channels");
    add(
        "no rate", [](WavLayout& s) { s.rate = 0; }, "sample rate 0");
    add(
        "truncated data", [](WavLayout& s) { s.dataSizeExtra = 100; }, "cut short");
    add(
        "half a frame",
        [](WavLayout& s) {
            s.channels = 2;
            // A stereo frame takes 4 bytes, so 6 bytes end halfway through the second one.
            s.data.resize(6);
        },
        "inside a sample");
    // 16-bit mono needs a block of 2 bytes.
    add(
        "wrong block size", [](WavLayout& s) { s.blockAlign = 3; }, "block size 3");
    add(
        "no format", [](WavLayout& s) { s.withFmt = false; }, "before the format");
    // Here the format does exist, but after the data; the refusal is the same as when it is
    // absent.
    add(
        "data first", [](WavLayout& s) { s.dataFirst = true; }, "before the format");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(parseWav(makeWav(c.layout), "assets/sounds/bad.wav", error), nullptr);
        // rfind from position 0 matches only at the start, so the path must open the message.
        EXPECT_EQ(error.rfind("assets/sounds/bad.wav: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(WavReader, RefusesWhatIsNoWaveAtAll) {
    // Twelve bytes, as long as a full RIFF header, so the tag is what gives it away and not the
    // length.
    const Bytes png = {0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes riffAvi;
    putTag(riffAvi, "RIFF");
    put32(riffAvi, 4);
    putTag(riffAvi, "AVI ");
    Bytes headerOnly;
    putTag(headerOnly, "RIFF");
    put32(headerOnly, 4);
    putTag(headerOnly, "WAVE");
    for (const auto& [bytes, says] :
         std::vector<std::pair<Bytes, const char*>>{{{}, "no RIFF"},
                                                    {png, "no RIFF"},
                                                    {riffAvi, "not WAVE"},
                                                    {headerOnly, "no format chunk"}}) {
        std::string error;
        EXPECT_EQ(parseWav(bytes, "x.wav", error), nullptr);
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
    // Every prefix of a good file fails cleanly (no read past the end).
    WavLayout s;
    s.data = samples16({1, 2, 3, 4});
    const Bytes good = makeWav(s);
    // The good file has 12 + 24 + 16 = 52 bytes with the data last, so even the longest prefix, 51
    // bytes, lacks part of a sample.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string error;
        EXPECT_EQ(parseWav(std::span(good.data(), n), "cut.wav", error), nullptr) << n;
        EXPECT_FALSE(error.empty()) << n;
    }
}

TEST(WavReader, MissingFileIsNamed) {
    std::string error;
    EXPECT_EQ(readWav("/nonexistent/sounds/gold.wav", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/sounds/gold.wav"), std::string::npos) << error;
}

TEST(WavReader, ReadsTheGamesOwnSounds) {
    // A missing folder skips the test, but a folder without a single .wav file fails it through
    // the count at the end.
    const std::filesystem::path dir = std::filesystem::path(SWELL_SOURCE_ASSETS) / "sounds";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no sounds in " << dir;
    int read = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (f.path().extension() != ".wav") continue;
        std::string error;
        auto clip = readWav(f.path(), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_GT(clip->length(), 0.0f) << f.path();
        ++read;
    }
    EXPECT_GT(read, 0);
}

}  // namespace
