// Reading sound clips from RIFF/WAVE files: PCM, 8 or 16 bits, mono or stereo.
#include "engine/audio/Wav.h"

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/FileRead.h"

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Far more than any sound effect; refuses absurd headers before allocating.
constexpr std::uint32_t kMaxSampleRate = 384000;

// A forward cursor over little-endian bytes. Each read checks left() first and moves only on
// success, so mPos never passes the end and the subtraction in left() cannot wrap.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : mBytes(b) {}
    size_t left() const { return mBytes.size() - mPos; }
    size_t pos() const { return mPos; }
    bool skip(size_t n) {
        if (n > left()) return false;
        mPos += n;
        return true;
    }
    std::optional<std::uint16_t> u16() {
        if (left() < 2) return std::nullopt;
        const auto v = static_cast<std::uint16_t>(mBytes[mPos] | (mBytes[mPos + 1] << 8));
        mPos += 2;
        return v;
    }
    std::optional<std::uint32_t> u32() {
        if (left() < 4) return std::nullopt;
        std::uint32_t v = 0;
        // Goes from the highest byte down: 44 AC 00 00 (hex) becomes 0x0000AC44, which is 44100.
        for (int i = 3; i >= 0; --i) v = (v << 8) | mBytes[mPos + static_cast<size_t>(i)];
        mPos += 4;
        return v;
    }
    // Too few bytes give an empty view, which matches no chunk name. The view points into the
    // input and is valid only as long as that is.
    std::string_view tag() {
        if (left() < 4) return {};
        std::string_view t(reinterpret_cast<const char*>(mBytes.data() + mPos), 4);
        mPos += 4;
        return t;
    }
    // Neither checks nor advances: the caller must have compared n with left(), since subspan()
    // past the end is undefined.
    std::span<const std::uint8_t> bytes(size_t n) const { return mBytes.subspan(mPos, n); }

private:
    std::span<const std::uint8_t> mBytes;
    size_t mPos = 0;
};

// The format chunk's fields as read. parseInto() judges them only after the chunk walk, so a file
// with several faults reports a structural one first.
struct Format {
    std::uint16_t code = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

std::shared_ptr<SoundClip> fail(std::string& error, const std::string& source,
                                const std::string& what) {
    error = source + ": " + what;
    return nullptr;
}

// Checks the whole image; fills `clip` with its format and, when `decode`, its samples (else
// only their count).
std::shared_ptr<SoundClip> parseInto(std::shared_ptr<SoundClip> clip,
                                     std::span<const std::uint8_t> bytes, const std::string& source,
                                     bool decode, std::string& error) {
    Reader r(bytes);
    if (r.tag() != "RIFF") return fail(error, source, "not a WAVE file (no RIFF header)");
    r.u32();  // the RIFF size; many writers get it wrong, so the chunks themselves are trusted
    if (r.tag() != "WAVE") return fail(error, source, "not a WAVE file (RIFF type is not WAVE)");

    std::optional<Format> format;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    // Eight bytes are a chunk's name and size, so the unchecked dereference of u32() below holds.
    // The walk ends at the first data chunk; whatever follows it is not looked at, and fewer than
    // eight stray bytes end it too.
    while (r.left() >= 8 && !haveData) {
        const std::string_view id = r.tag();
        const std::uint32_t size = *r.u32();
        if (id == "fmt ") {
            // Once 16 bytes are known to be there, the dereferenced reads below cannot come back
            // empty.
            if (size < 16 || size > r.left())
                return fail(error, source, "format chunk is cut short");
            const size_t start = r.pos();
            Format f;
            f.code = *r.u16();
            f.channels = *r.u16();
            f.sampleRate = *r.u32();
            r.u32();  // bytes per second: derived, not needed
            f.blockAlign = *r.u16();
            f.bitsPerSample = *r.u16();
            if (f.code == kFormatExtensible) {
                // The real format code is the first two bytes of the sub-format identifier.
                if (size < 40) return fail(error, source, "extensible format chunk is cut short");
                r.skip(8);  // extension size, valid bits, channel mask
                f.code = *r.u16();
            }
            format = f;
            // Moves to the chunk's end whatever was read: a size of 18 leaves 2 bytes to skip
            // after the 16 basic ones, an extensible size of 40 leaves 14 after 26. The 40-byte
            // minimum above keeps this subtraction from wrapping.
            r.skip(size - (r.pos() - start));
            if (size % 2 == 1) r.skip(1);
        } else if (id == "data") {
            if (!format) return fail(error, source, "data chunk comes before the format chunk");
            if (size > r.left())
                return fail(error, source,
                            "data chunk is cut short (" + std::to_string(r.left()) + " of " +
                                std::to_string(size) + " bytes)");
            // A view, not a copy: the samples are read from the caller's buffer further down.
            data = r.bytes(size);
            haveData = true;
        } else {
            // Other chunks (lists, cue points) are skipped; chunks are padded to even sizes.
            if (!r.skip(size) || !r.skip(size % 2 == 1 && r.left() > 0 ? 1 : 0))
                return fail(error, source, "chunk \"" + std::string(id) + "\" is cut short");
        }
    }
    if (!format) return fail(error, source, "no format chunk");
    if (!haveData) return fail(error, source, "no data chunk");

    // These checks run in both modes, so a clip that is only counted has passed the same tests as
    // a decoded one.
    const Format& f = *format;
    if (f.code != kFormatPcm)
        return fail(error, source,
                    "format " + std::to_string(f.code) + " is not supported (only PCM)");
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        return fail(error, source,
                    std::to_string(f.bitsPerSample) + "-bit samples are not supported (8 or 16)");
    if (f.channels != 1 && f.channels != 2)
        return fail(error, source,
                    std::to_string(f.channels) + " channels are not supported (mono or stereo)");
    if (f.sampleRate == 0 || f.sampleRate > kMaxSampleRate)
        return fail(error, source, "sample rate " + std::to_string(f.sampleRate) + " is not valid");
    const size_t bytesPerSample = f.bitsPerSample / 8u;
    // A frame is one sample for each channel: 16-bit stereo gives 2 * 2 = 4 bytes. The checks
    // above leave only 1, 2 or 4, so the remainder below never divides by zero.
    const size_t frame = bytesPerSample * f.channels;
    if (f.blockAlign != frame)
        return fail(error, source,
                    "block size " + std::to_string(f.blockAlign) + " does not match " +
                        std::to_string(f.channels) + " channels of " +
                        std::to_string(f.bitsPerSample) + " bits");
    if (data.size() % frame != 0) return fail(error, source, "data ends inside a sample frame");

    clip->sampleRate = static_cast<int>(f.sampleRate);
    clip->channels = f.channels;
    // Counts the samples of all channels together, as SoundClip::length() expects: 4000 bytes of
    // 16-bit stereo are 2000 samples, or 1000 frames.
    const size_t count = data.size() / bytesPerSample;
    if (!decode) {
        clip->samplesInFile = count;
        return clip;
    }
    clip->samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Widened to the 16-bit range: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        if (bytesPerSample == 1) {
            // 8-bit WAVE samples are unsigned, centred on 128.
            clip->samples[i] = static_cast<std::int16_t>((static_cast<int>(data[i]) - 128) * 256);
        } else {
            // Low byte first: 34 12 (hex) gives 0x1234, and FF FF gives -1 through the signed
            // cast.
            clip->samples[i] =
                static_cast<std::int16_t>(static_cast<std::uint16_t>(data[2 * i]) |
                                          static_cast<std::uint16_t>(data[2 * i + 1] << 8));
        }
    }
    return clip;
}

}  // namespace

// Decodes at once, so the clip keeps nothing of `bytes`. On failure it returns null with `error`
// set; on success `error` is left as it was.
std::shared_ptr<SoundClip> parseWav(std::span<const std::uint8_t> bytes, const std::string& source,
                                    std::string& error) {
    return parseInto(std::make_shared<SoundClip>(), bytes, source, true, error);
}

namespace {

std::shared_ptr<SoundClip> readInto(std::shared_ptr<SoundClip> clip,
                                    const std::filesystem::path& file, bool decode,
                                    std::string& error) {
    // The whole file is read even when only the count is wanted, because parseInto() checks the
    // complete image. `read` owns the bytes that the parser's span points to, so it must live
    // until the parse returns.
    const FileText read = readFileLimited(file, kContentFileLimit);
    if (!read.ok()) {
        error = read.message(file);
        return nullptr;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(read.text.data());
    return parseInto(std::move(clip), std::span(data, read.text.size()), file.string(), decode,
                     error);
}

}  // namespace

// Checks the file and records its format and sample count, but drops the sample data. The path
// stays in the clip so that loadSamples() can read the file again.
std::shared_ptr<SoundClip> readWav(const std::filesystem::path& file, std::string& error) {
    auto clip = std::make_shared<FileSoundClip>();
    clip->file = file;
    return readInto(clip, file, false, error);
}

// Returns the clip's own samples if it has them, otherwise fills `storage` from the file and
// returns that. The result therefore lives only as long as the clip or `storage`, whichever it
// points to. The clip is const and is not filled, so each call for a file clip reads the file
// again.
const std::vector<std::int16_t>* loadSamples(const SoundClip& clip,
                                             std::vector<std::int16_t>& storage,
                                             std::string& error) {
    if (!clip.samples.empty()) return &clip.samples;
    const auto* fromFile = dynamic_cast<const FileSoundClip*>(&clip);
    // A file whose data chunk was empty also ends here, since its count is 0.
    if (!fromFile || clip.samplesInFile == 0) {
        error = "the clip has no samples";
        return nullptr;
    }
    // Decoded into a separate plain clip, so the caller's clip stays as it is and can be compared
    // with the new reading.
    auto read = readInto(std::make_shared<SoundClip>(), fromFile->file, true, error);
    if (!read) return nullptr;
    // Count, channels and rate are what length() is worked out from, so a mismatch would make the
    // sound heard differ from the duration AudioSource::isPlaying() goes by.
    if (read->samples.size() != clip.samplesInFile || read->channels != clip.channels ||
        read->sampleRate != clip.sampleRate) {
        error = fromFile->file.string() + ": the sound changed since it was read";
        return nullptr;
    }
    // Reached only after every check, so a failed load leaves the caller's `storage` untouched.
    storage = std::move(read->samples);
    return &storage;
}

}  // namespace engine
