// The desktop icons zkart draws: every hicolor size of both programs, each an exact
// whole-multiple enlargement of the 16-pixel design (nearest neighbour, nothing blurred),
// centred on a transparent border where the size is no multiple.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "art_fixture.h"

namespace {

using namespace art_test;

struct Icon {
  int Side = 0;
  std::vector<uint32_t> Pixels;  // RGBA as read
  // Rows lie one after another from the top; x and y must both be in 0..Side-1, as nothing checks
  // them here.
  uint32_t At(int x, int y) const { return Pixels[size_t(y) * Side + x]; }
};

Icon ReadIcon(const fs::path& path) {
  png_image image{};
  // libpng refuses the read unless the structure is zeroed and carries this version.
  image.version = PNG_IMAGE_VERSION;
  Icon icon;
  // The icon returned then still has Side 0, so the caller's ASSERT_EQ on Side ends the test
  // before At reads the empty vector.
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return icon;
  }
  EXPECT_EQ(image.width, image.height) << path;
  // Checked before the next line asks for RGBA, which would give even an opaque file an alpha
  // channel.
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_ALPHA) << path << ": no transparency";
  image.format = PNG_FORMAT_RGBA;
  icon.Side = int(image.width);
  icon.Pixels.resize(size_t(image.width) * image.height);
  // Row stride 0 means tightly packed rows, which is the layout At counts on.
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, icon.Pixels.data(), 0, nullptr)) << path;
  return icon;
}

TEST(Icons, EverySizeIsTheDesignEnlargedByAWholeMultiple) {
  const ScratchFolder folder("zk_icons");
  const fs::path out = folder.Path();
  ASSERT_EQ(RunTool("--icons " + Quoted(fs::path(ZK_SOURCE_DIR) / "assets") + " " + Quoted(out)), 0);
  std::vector<uint32_t> designs[2];
  int name = 0;
  for (const char* program : {"org.zarvo_krenith.zkgame", "org.zarvo_krenith.zkedit"}) {
    SCOPED_TRACE(program);
    auto file = [&](int side) {
      std::string n = std::to_string(side);
      return out / (n + "x" + n) / "apps" / (std::string(program) + ".png");
    };
    Icon design = ReadIcon(file(16));
    ASSERT_EQ(design.Side, 16);
    designs[name++] = design.Pixels;
    for (int side : {22, 24, 32, 48, 64, 128, 192, 256, 512}) {
      SCOPED_TRACE(side);
      Icon icon = ReadIcon(file(side));
      ASSERT_EQ(icon.Side, side);
      int k = side / 16, border = (side - 16 * k) / 2;
      int wrong = 0;
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          bool inside = x >= border && y >= border && x < border + 16 * k && y < border + 16 * k;
          uint32_t want = inside ? design.At((x - border) / k, (y - border) / k) : 0;
          wrong += icon.At(x, y) != want;
        }
      }
      EXPECT_EQ(wrong, 0) << "pixels off the enlarged design";
    }
  }
  EXPECT_NE(designs[0], designs[1]) << "the game's and the editor's icons look alike";
}

// The pages' maskable and home-screen icons: opaque squares (a system crops the one and shows
// the other on black), the game's design inside the maskable one's safe circle.
TEST(Icons, WebIconsAreOpaqueWithTheDesignInTheSafeCircle) {
  const ScratchFolder folder("zk_web_icons");
  const fs::path out = folder.Path();
  ASSERT_EQ(RunTool("--icons " + Quoted(fs::path(ZK_SOURCE_DIR) / "assets") + " " + Quoted(out)), 0);
  const Icon design = ReadIcon(out / "16x16" / "apps" / "org.zarvo_krenith.zkgame.png");
  struct WebIcon {
    const char* Name;
    int Side;
    bool Masked;
  };
  for (auto [name, side, masked] : {WebIcon{"zk-icon-maskable-512.png", 512, true},
                                    WebIcon{"zk-icon-180.png", 180, false}}) {
    SCOPED_TRACE(name);
    Icon icon = ReadIcon(out / "web" / name);
    ASSERT_EQ(icon.Side, side);
    int clear = 0, lit = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        clear += (icon.At(x, y) >> 24) != 0xFF;  // alpha, the last byte in memory
        double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
        if (masked && icon.At(x, y) != icon.At(0, 0) && dx * dx + dy * dy > 0.16 * side * side) ++lit;
      }
    EXPECT_EQ(clear, 0) << "pixels not opaque";
    EXPECT_EQ(lit, 0) << "the design reaches past the middle 80 % circle";
    EXPECT_EQ(icon.At(side / 2, side / 2), design.At(8, 8)) << "not the game's design at the centre";
  }
}

}  // namespace
