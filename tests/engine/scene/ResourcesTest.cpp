// Assets by type and name: caching, unloading, records, images, meshes and refused names.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>

#include "SceneTestKit.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Wav.h"
#include "engine/render/Mesh.h"
#include "engine/scene/TexturePixels.h"

using namespace scenetest;

// Two loads give one shared object until `unload` or `markGone` retires it, after which the next
// load builds another. `text` and `again` stay held to the end, so their addresses cannot be
// reused and the pointer comparisons prove that a new object was made.
TEST(Resources, UnloadedAssetReportsGoneAndTheNextLoadGivesAFreshOne) {
    World w(fixtureAssets());
    auto text = w.resources->load<TextAsset>("greeting");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->assetName(), "greeting");
    EXPECT_EQ(w.resources->load<TextAsset>("greeting"), text);  // read once

    // Unloading goes by type name and asset name, without the pointer, yet the object already
    // handed out sees `alive()` turn false.
    w.resources->unload(TextAsset::kAssetType, "greeting");
    EXPECT_FALSE(text->alive());
    EXPECT_FALSE(assetExists(text));
    EXPECT_EQ(text->text, "hello world\n");  // holders keep valid memory
    auto again = w.resources->load<TextAsset>("greeting");
    ASSERT_TRUE(again);
    EXPECT_NE(again, text);
    EXPECT_TRUE(assetExists(again));
    EXPECT_EQ(again->text, "hello world\n");

    // Marked gone by its holder (destroyed): the store does not hand it out again either.
    again->markGone();
    // No `unload` came before this load, so the store has to notice by itself that the object it
    // kept is no longer alive.
    auto third = w.resources->load<TextAsset>("greeting");
    ASSERT_TRUE(third);
    EXPECT_NE(third, again);
    EXPECT_TRUE(third->alive());
    // Unloading and loading again is normal use and must leave no error in the log.
    EXPECT_TRUE(w.errors().empty());
}

// A record is an asset like the others: found by type and name, kept by the store, and its asset
// fields are filled while it loads.
TEST(Resources, ConfigurationRecordLoadsByNameWithItsAssets) {
    World w(fixtureAssets());
    auto config = w.resources->load<TestConfig>("Config");
    ASSERT_TRUE(config) << testing::PrintToString(w.errors());
    EXPECT_EQ(config->Lives, 5);
    ASSERT_TRUE(config->Effect);
    EXPECT_EQ(config->Effect->assetName(), "Crate");
    // The same pointer as a direct load shows that the record's field went through the store's
    // cache and did not get a private copy.
    EXPECT_EQ(config->Effect, w.resources->load<Prefab>("Crate"));
    ASSERT_TRUE(config->Names);
    EXPECT_EQ(config->Names->text, "hello world\n");

    // The record and the prefab it refers to are both marked gone. `config` still holds them,
    // which is why its fields can be read below.
    w.resources->unloadAll();
    EXPECT_FALSE(config->alive());
    EXPECT_FALSE(config->Effect->alive());
    auto fresh = w.resources->load<TestConfig>("Config");
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, config);
    // A new record that pointed at the old prefab would fail here, since that one was marked gone
    // by `unloadAll`.
    EXPECT_TRUE(fresh->Effect->alive());
}

// Runs a table of loads that must fail. Each has to return null and log exactly one error
// containing the listed pieces, so that a content author can find the file and the field.
TEST(Resources, MissingOrBadAssetsLogOneErrorEachAndGiveNothing) {
    const auto dir = scratchDir();
    writeFile(dir / "config" / "Wrong.json", R"({"type": "TestConfig", "Lives": "many"})");
    writeFile(dir / "config" / "Other.json", R"({"type": "SomethingElse"})");
    // With one position only vertex 0 exists. Indices 0, 0, 1 therefore fail at the third entry,
    // which the message calls item 2 because it counts from zero.
    writeFile(dir / "meshes" / "bad.json", R"({"positions": [[0, 0, 0]], "indices": [0, 0, 1]})");
    writeFile(dir / "materials" / "m.json", R"({"shader": "lit", "colour": [1, 1, 1, 1]})");
    writeFile(dir / "textures" / "junk.png", "not an image");
    World w(dir);
    struct Case {
        // The lambdas capture nothing, so they convert to plain function pointers. That needs the
        // exact return type, hence the spelled-out `shared_ptr<Asset>` where `load` gives a
        // pointer to a derived type.
        std::shared_ptr<Asset> (*load)(Resources&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {[](Resources& r) -> std::shared_ptr<Asset> { return r.load<TestConfig>("Missing"); },
         {"TestConfig \"Missing\" not found", (dir / "config" / "Missing.json").string()}},
        {[](Resources& r) -> std::shared_ptr<Asset> { return r.load<TestConfig>("Wrong"); },
         {"Wrong.json: field \"Lives\": expected an integer, got a string"}},
        {[](Resources& r) -> std::shared_ptr<Asset> { return r.load<TestConfig>("Other"); },
         {"Other.json: field \"type\": expected \"TestConfig\""}},
        {[](Resources& r) -> std::shared_ptr<Asset> { return r.load<Mesh>("bad"); },
         {"bad.json: field \"indices\": item 2: vertex 1 does not exist"}},
        {[](Resources& r) -> std::shared_ptr<Asset> { return r.load<Material>("m"); },
         {"m.json: field \"colour\": unknown field"}},
        {[](Resources& r) -> std::shared_ptr<Asset> { return r.load<Texture>("junk"); },
         {"junk.png: not a readable image"}},
        {[](Resources& r) -> std::shared_ptr<Asset> {
             // Wrong.json does exist in the config folder, but the name is refused for its form
             // and the error says so, not that a file was missing.
             return r.load<TextAsset>("../config/Wrong");
         },
         {"not a valid asset name"}},
        // A NUL would cut the file name short and load some other file than asked for.
        {[](Resources& r) -> std::shared_ptr<Asset> {
             // The length of 10 counts five letters, the NUL and four more characters. Without it
             // the string would end at the NUL and become the ordinary name "names".
             return r.load<TextAsset>(std::string("names\0.png", 10));
         },
         {"not a valid asset name"}},
        {[](Resources& r) { return r.loadTyped("NoSuchType", "x"); }, {"no asset type"}},
    };
    for (const Case& c : cases) {
        // The log is emptied before each case, so the count of one below belongs to this load
        // alone.
        w.engine.log().clearCaptured();
        EXPECT_EQ(c.load(*w.resources), nullptr);
        const auto errors = w.errors();
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        for (const auto& piece : c.expected)
            EXPECT_NE(errors[0].find(piece), std::string::npos) << errors[0];
    }
}

// Pixels are decoded when a drawer asks, so a file whose header reads and whose body does not
// fails then, with its name; a texture made in memory has no file to go back to and keeps its own.
TEST(Resources, PixelsAreDecodedWhenAsked) {
    const auto dir = scratchDir();
    std::filesystem::create_directories(dir / "textures");
    // Sixteen pixels of four bytes each. The first byte is 9 and the language fills the other 63
    // with zero.
    const std::uint8_t pixels[4 * 4 * 4] = {9};
    const auto good = dir / "textures" / "good.png";
    ASSERT_TRUE(stbi_write_png(good.string().c_str(), 4, 4, 4, pixels, 4 * 4));
    std::string bytes;
    {
        // Binary mode keeps the bytes as they are on disk, and the inner block closes the stream
        // before the test goes on.
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A PNG starts with an 8-byte signature and a 25-byte IHDR chunk holding the size, 33 bytes
    // together. Cutting at 40 leaves the size readable but ends seven bytes into the next chunk.
    writeFile(dir / "textures" / "cut.png", bytes.substr(0, 40));  // the header, no image data
    World w(dir);

    // Loading reads no further than the size, so the damaged file still gives a texture and logs
    // its width.
    auto cut = w.resources->load<Texture>("cut");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width, 4);
    std::string error;
    // Here the missing body matters: `needPixels` returns false and puts the reason, with the file
    // name, into `error`.
    EXPECT_FALSE(needPixels(*cut, error));
    EXPECT_NE(error.find("cut.png: not a readable image"), std::string::npos) << error;

    Texture made;
    made.width = 1;
    made.height = 1;
    made.rgba = {1, 2, 3, 4};
    // Dropping these pixels would lose them for good, so `releasePixels` has to leave a texture
    // without a file untouched.
    releasePixels(made);
    EXPECT_EQ(made.rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // Emptied by hand, the texture has neither pixels nor a file to decode, so the request must
    // fail.
    made.rgba.clear();
    EXPECT_FALSE(needPixels(made, error));
}

TEST(Resources, ImagesBecomeTexturesAndSprites) {
    const auto dir = scratchDir();
    // Two pixels wide and three high, four bytes each. The pixels all differ and three are partly
    // transparent, so flipped rows, swapped channels or colours multiplied by alpha would not
    // match.
    const std::uint8_t pixels[2 * 3 * 4] = {255, 0, 0, 255, 0,  255, 0,  255, 0,   0,   255, 255,
                                            1,   2, 3, 4,   10, 20,  30, 40,  250, 251, 252, 253};
    std::filesystem::create_directories(dir / "textures");
    std::filesystem::create_directories(dir / "sprites" / "flag");
    ASSERT_TRUE(
        stbi_write_png((dir / "textures" / "tiny.png").string().c_str(), 2, 3, 4, pixels, 2 * 4));
    // The sprite is loaded as "flag/7", so a slash in a name leads into a folder below the type's
    // own.
    std::filesystem::copy_file(dir / "textures" / "tiny.png", dir / "sprites" / "flag" / "7.png");
    // The shader is left out on purpose of the check below that a material without one gets "lit".
    writeFile(dir / "materials" / "painted.json", R"({"texture": "tiny"})");
    World w(dir);

    auto texture = w.resources->load<Texture>("tiny");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width, 2);
    EXPECT_EQ(texture->height, 3);
    // The size comes with the file; the pixels wait until a drawer asks for them, and come
    // back from the file after they were let go of.
    const std::vector<std::uint8_t> expected(std::begin(pixels), std::end(pixels));
    EXPECT_TRUE(texture->rgba.empty());
    std::string error;
    ASSERT_TRUE(needPixels(*texture, error)) << error;
    EXPECT_EQ(texture->rgba, expected);
    releasePixels(*texture);
    EXPECT_TRUE(texture->rgba.empty());
    ASSERT_TRUE(needPixels(*texture, error)) << error;
    EXPECT_EQ(texture->rgba, expected);
    auto sprite = w.resources->load<Sprite>("flag/7");
    ASSERT_TRUE(sprite);
    ASSERT_TRUE(sprite->texture);
    // The sprite's texture follows the same rule as one loaded directly: its pixels have to be
    // asked for before they are compared.
    ASSERT_TRUE(needPixels(*sprite->texture, error)) << error;
    EXPECT_EQ(sprite->texture->rgba, expected);
    // The rectangle is in fractions of the image, not pixels: a 2 by 3 image used whole gives 0,
    // 0, 1, 1.
    EXPECT_EQ(sprite->rect, Vec4(0, 0, 1, 1));
    auto material = w.resources->load<Material>("painted");
    ASSERT_TRUE(material);
    // The material found its texture by name in the store and shares the object loaded above.
    EXPECT_EQ(material->texture, texture);
    EXPECT_EQ(material->shader, "lit");
}

// Looks at entries beyond the first, so repeated or reordered vertices would show up.
TEST(Resources, MeshFromFile) {
    World w(fixtureAssets());
    auto mesh = w.resources->load<Mesh>("tri");
    ASSERT_TRUE(mesh) << testing::PrintToString(w.errors());
    EXPECT_EQ(mesh->positions.size(), 3u);
    EXPECT_EQ(mesh->positions[1], Vec3(1, 0, 0));
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(mesh->colors[2], Vec4(0, 0, 1, 1));
}

// A part is a pair of first index and index count. It must start on a triangle boundary and end
// within the index list; a pair that breaks this fails the whole mesh.
TEST(Resources, MeshPartsAreWholeTrianglesWithinTheIndices) {
    const auto dir = scratchDir();
    // Four corners and two triangles, so six indices. The text has no outer braces because each
    // file below adds its own parts and closes the object.
    const std::string quad = R"("positions": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]],
                                "indices": [0,1,2, 0,2,3])";
    writeFile(dir / "meshes" / "parts.json", "{" + quad + R"(, "subMeshes": [[0, 3], [3, 3]]})");
    // Starts at 3 and wants 6, which would end at 9 with only six indices there.
    writeFile(dir / "meshes" / "past.json", "{" + quad + R"(, "subMeshes": [[3, 6]]})");
    // Indices 1 to 3 do exist, but the start is not a multiple of three, so the part would mix
    // corners of both triangles.
    writeFile(dir / "meshes" / "split.json", "{" + quad + R"(, "subMeshes": [[1, 3]]})");
    // One number where a pair is needed.
    writeFile(dir / "meshes" / "shape.json", "{" + quad + R"(, "subMeshes": [[0]]})");
    World w(dir);
    auto parts = w.resources->load<Mesh>("parts");
    ASSERT_TRUE(parts) << testing::PrintToString(w.errors());
    ASSERT_EQ(parts->subMeshCount(), 2);
    EXPECT_EQ(parts->subMesh(1).firstIndex, 3u);
    EXPECT_EQ(parts->subMesh(1).indexCount, 3u);
    for (const char* bad : {"past", "split", "shape"}) {
        w.engine.log().clearCaptured();
        EXPECT_EQ(w.resources->load<Mesh>(bad), nullptr) << bad;
        const auto errors = w.errors();
        ASSERT_EQ(errors.size(), 1u) << bad;
        // Each bad file lists a single part, so the error has to name item 0.
        EXPECT_NE(errors[0].find(std::string(bad) + ".json: field \"subMeshes\": item 0"),
                  std::string::npos)
            << errors[0];
    }
    // A mesh without parts is one part: all of it.
    auto whole = w.resources->load<Mesh>("builtin/cube");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->subMeshCount(), 1);
    EXPECT_EQ(whole->subMesh(0).indexCount, whole->indices.size());
}

// Names under "builtin/" are made without a mesh file, but are kept by the store like loaded ones,
// so a second load gives the same pointer.
TEST(Resources, BuiltinMeshesNeedNoFile) {
    World w(fixtureAssets());
    auto cube = w.resources->load<Mesh>("builtin/cube");
    ASSERT_TRUE(cube);
    EXPECT_FALSE(cube->positions.empty());
    EXPECT_EQ(cube->assetName(), "builtin/cube");
    EXPECT_EQ(w.resources->load<Mesh>("builtin/cube"), cube);
    EXPECT_EQ(w.resources->load<Mesh>("builtin/teapot"), nullptr);
    // One error in total also shows that the two cube loads before it logged nothing.
    ASSERT_EQ(w.errors().size(), 1u);
    EXPECT_NE(w.errors()[0].find("no built-in mesh \"builtin/teapot\""), std::string::npos)
        << w.errors()[0];
}

TEST(Resources, SoundClipsFromWaveFiles) {
    const auto dir = scratchDir();
    // A 16-bit mono PCM file of four samples at 8000 Hz.
    const std::int16_t samples[4] = {0, 1000, -1000, 32767};
    std::string wav;
    // WAV numbers are stored lowest byte first, whatever the machine's own order: 8000 is 0x1F40
    // and is written 40 1F 00 00.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto put16 = [&](std::uint16_t v) {
        wav += static_cast<char>(v & 0xff);
        wav += static_cast<char>(v >> 8);
    };
    wav += "RIFF";
    // The RIFF size counts what follows it: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then 8 bytes of samples, so 44.
    put32(36 + sizeof samples);
    wav += "WAVEfmt ";
    // Length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    put32(16);
    put16(1);         // PCM
    put16(1);         // mono
    put32(8000);      // rate
    put32(8000 * 2);  // bytes per second
    put16(2);         // block size
    put16(16);        // bits
    wav += "data";
    // The data length is in bytes, 8 here, while `sampleCount()` below gives 4.
    put32(sizeof samples);
    // The cast keeps the bit pattern of negative samples: -1000 becomes 0xFC18 and is written 18
    // FC.
    for (std::int16_t s : samples) put16(static_cast<std::uint16_t>(s));
    writeFile(dir / "sounds" / "beep.wav", wav);
    World w(dir);

    auto clip = w.resources->load<SoundClip>("beep");
    ASSERT_TRUE(clip) << testing::PrintToString(w.errors());
    EXPECT_EQ(clip->assetName(), "beep");
    EXPECT_EQ(clip->sampleRate, 8000);
    EXPECT_EQ(clip->channels, 1);
    // The samples stay in the file until a sound device reads them.
    EXPECT_EQ(clip->sampleCount(), 4u);
    std::vector<std::int16_t> storage;
    std::string error;
    // The result is a pointer, null on failure with the reason in `error`. `storage` is the
    // caller's buffer and stays in scope as long as the pointer is used.
    const auto* read = loadSamples(*clip, storage, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, std::vector<std::int16_t>(std::begin(samples), std::end(samples)));
}
