// Readers of the text sources in assets/: the palette ramps, pixel grids with their colour
// legend, the font's glyph shapes and the level formations. They are strict: a grid row of
// the wrong length or a level enemy outside the screen stops the build with file and line.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "art.h"

namespace art {
namespace {

// Number counts from 1 over every line read, blank ones included, so messages still point at the
// right place after readers skip lines.
struct Line {
  int Number;
  std::string Text;
};

// Lines without comments (; to the end: never a grid character) and without trailing blanks;
// blank lines are kept so grids can use them as separators.
std::vector<Line> SourceLines(const std::string& path) {
  // The file is read as binary, so a carriage return from a CR LF ending is still in the text; the
  // trimming loop below removes it.
  std::istringstream in(ReadTextFile(path));
  std::vector<Line> lines;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    // The comment is cut before trailing blanks are trimmed, so "X.X  ; note" ends up as "X.X" and
    // passes a grid's width check.
    if (auto semicolon = text.find(';'); semicolon != std::string::npos)
      text = text.substr(0, semicolon);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t'))
      text.pop_back();
    lines.push_back({number, text});
  }
  return lines;
}

// Marked noreturn because callers carry on as if the tested condition held, with no return or else
// after the call.
[[noreturn]] void Fail(const std::string& path, int line, const std::string& what) {
  throw SourceError(path + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole word must be a decimal number: "12a" stops at the 'a' and is refused. A value too big
// for long is clamped by strtol to its limit and then falls outside lo..hi. Callers narrow the
// result to uint8_t or uint16_t unchecked, so their hi must fit the target type.
long Number(const std::string& path, int line, const std::string& word, long lo, long hi) {
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || v < lo || v > hi)
    Fail(path, line, "expected a number " + std::to_string(lo) + ".." + std::to_string(hi) +
                         ", got '" + word + "'");
  return v;
}

// strtod also accepts "inf" and "nan". The isfinite test is needed for nan, which would slip
// through both comparisons because they are false for it.
double Decimal(const std::string& path, int line, const std::string& word) {
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0' || !std::isfinite(v) || v < 0 || v > 100)
    Fail(path, line, "expected a speed 0..100, got '" + word + "'");
  return v;
}

}  // namespace

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(path + ": cannot read");
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Each line fills the entries FIRST..LAST with a ramp through its stops. Stops are written in
// 0..255 but stored as 6-bit values 0..63. Lines may come in any order, but no entry may be given
// twice.
Palette ReadPalette(const std::string& path) {
  Palette palette{};
  std::vector<bool> given(256, false);
  for (const Line& line : SourceLines(path)) {
    auto w = Words(line.Text);
    if (w.empty()) continue;
    // Two range words plus three per stop: 5, 8, 11 and so on are the lengths accepted.
    if (w.size() < 5 || (w.size() - 2) % 3 != 0)
      Fail(path, line.Number, "expected FIRST LAST and one or more r g b stops");
    int first = Number(path, line.Number, w[0], 0, 255);
    // Using first as the lower bound refuses a reversed range, so count below is at least 1.
    int last = Number(path, line.Number, w[1], first, 255);
    std::vector<Rgb> stops;
    for (size_t i = 2; i < w.size(); i += 3)
      stops.push_back({static_cast<uint8_t>(Number(path, line.Number, w[i], 0, 255)),
                       static_cast<uint8_t>(Number(path, line.Number, w[i + 1], 0, 255)),
                       static_cast<uint8_t>(Number(path, line.Number, w[i + 2], 0, 255))});
    int count = last - first + 1;
    for (int k = 0; k < count; ++k) {
      if (given[first + k]) Fail(path, line.Number, "entry " + std::to_string(first + k) + " given twice");
      given[first + k] = true;
      // Position along the stops, 0 at the first entry and the last stop at the last entry.
      double t = stops.size() == 1 || count == 1 ? 0.0
                                                  : double(k) * (stops.size() - 1) / (count - 1);
      // With 3 stops over 5 entries, k = 3 gives t = 3 * 2 / 4 = 1.5, so s = 1 and f = 0.5:
      // halfway between the second and third stops. At k = 4, t is 2 and s is already the last
      // stop, which is why the index of b is clamped too.
      size_t s = std::min(static_cast<size_t>(t), stops.size() - 1);
      double f = t - s;
      const Rgb& a = stops[s];
      const Rgb& b = stops[std::min(s + 1, stops.size() - 1)];
      auto mix = [f](int x, int y) {
        double v8 = x + (y - x) * f;
        // Scaling to 6 bits comes after the blend, so rounding happens once: 255 becomes 63 and
        // 128 becomes 32.
        return static_cast<uint8_t>(std::lround(v8 * 63.0 / 255.0));
      };
      palette[first + k] = {mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)};
    }
  }
  // Entries from FirstMenuGrey up may be left out here; BuildArt calls PutMenuGreys on the palette
  // straight after.
  for (int i = 0; i < FirstMenuGrey; ++i)
    if (!given[i]) throw SourceError(path + ": entry " + std::to_string(i) + " is not given");
  return palette;
}

// Works in two phases: picture and key lines in the header, then everything after "grid" is a row
// until the file ends. Keys must therefore all come before the grid.
Picture ReadGridPicture(const std::string& path) {
  Picture picture;
  std::map<char, uint8_t> keys;
  std::vector<std::string> rows;
  bool inGrid = false;
  int gridLine = 0;
  for (const Line& line : SourceLines(path)) {
    if (inGrid) {
      // Blank lines do not count as rows, so an empty row of the picture has to be spelled out
      // with a key character.
      if (line.Text.empty()) continue;
      if (static_cast<int>(line.Text.size()) != picture.Width)
        Fail(path, line.Number, "row is " + std::to_string(line.Text.size()) + " wide, not " +
                                    std::to_string(picture.Width));
      // Checked here, where the line number is known; the keys[...] lookup at the end would
      // quietly insert index 0 for an unknown character.
      for (char c : line.Text)
        if (!keys.count(c)) Fail(path, line.Number, std::string("no key for '") + c + "'");
      rows.push_back(line.Text);
      continue;
    }
    auto w = Words(line.Text);
    if (w.empty()) continue;
    if (w[0] == "picture" && w.size() == 4) {
      picture = Picture(w[1], Number(path, line.Number, w[2], 1, 320),
                        Number(path, line.Number, w[3], 1, 400));
    } else if (w[0] == "key" && w.size() == 3 && w[1].size() == 1) {
      int index = Number(path, line.Number, w[2], 0, 255);
      if (index >= FirstMenuGrey) Fail(path, line.Number, "entries 236..255 belong to the menu");
      keys[w[1][0]] = static_cast<uint8_t>(index);
    } else if (w[0] == "grid" && w.size() == 1) {
      // A picture line demands a width of at least 1, so 0 means none has been read yet.
      if (picture.Width == 0) Fail(path, line.Number, "grid before picture");
      inGrid = true;
      gridLine = line.Number;
    } else {
      Fail(path, line.Number, "expected picture, key or grid");
    }
  }
  if (!inGrid) throw SourceError(path + ": no grid");
  // A wrong row count shows only once the file has ended, so the message points at the grid line.
  if (static_cast<int>(rows.size()) != picture.Height)
    Fail(path, gridLine, "grid has " + std::to_string(rows.size()) + " rows, not " +
                             std::to_string(picture.Height));
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) picture.Set(x, y, keys[rows[y][x]]);
  return picture;
}

// Glyphs may stand in any order in the source; the strip and shapes both follow FontCharacters.
// BuildArt hands shapes on to MakeMenu, so their order and their seven rows matter beyond this
// function.
Picture ReadFont(const std::string& path, std::vector<std::vector<std::string>>* shapes) {
  std::map<char, std::vector<std::string>> glyphs;
  std::vector<uint8_t> rowColours;
  int shadow = -1;
  char current = 0;
  for (const Line& line : SourceLines(path)) {
    auto w = Words(line.Text);
    if (w.empty()) continue;
    if (w[0] == "rows") {
      // The range starts at 1 because index 0 is the transparent one.
      for (size_t i = 1; i < w.size(); ++i)
        rowColours.push_back(Number(path, line.Number, w[i], 1, FirstMenuGrey - 1));
      // Colours accumulate across lines, so a second full rows line makes 14 and fails here.
      if (rowColours.size() != 7) Fail(path, line.Number, "rows needs 7 colours");
    } else if (w[0] == "shadow" && w.size() == 2) {
      shadow = Number(path, line.Number, w[1], 1, FirstMenuGrey - 1);
    } else if (w[0] == "glyph" && w.size() == 2 && w[1].size() == 1) {
      current = w[1][0];
      if (glyphs.count(current)) Fail(path, line.Number, "glyph given twice");
      // Creates the entry at once, so a repeated glyph is caught even if the first had no rows.
      glyphs[current];
    } else if (current && w.size() == 1 && w[0].find_first_not_of("#.") == std::string::npos) {
      auto& rows = glyphs[current];
      // Rows may be shorter than 7; the drawing loops stop at each row's own length.
      if (w[0].size() > 7 || rows.size() >= 7) Fail(path, line.Number, "glyphs are at most 7 x 7");
      rows.push_back(w[0]);
    } else {
      Fail(path, line.Number, "expected rows, shadow, glyph or a glyph row");
    }
  }
  if (rowColours.empty() || shadow < 0) throw SourceError(path + ": rows and shadow are needed");
  Picture font("font.pcx", FontSide, FontSide * FontGlyphs);
  if (shapes) shapes->clear();
  for (int g = 0; g < FontGlyphs; ++g) {
    char c = FontCharacters[g];
    auto it = glyphs.find(c);
    if (it == glyphs.end() || it->second.size() != 7)
      throw SourceError(path + std::string(": glyph '") + c + "' missing or not 7 rows");
    const auto& rows = it->second;
    if (shapes) shapes->push_back(rows);
    int top = g * FontSide;
    // Shadow first, one pixel down and right, then the glyph over it.
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
        if (rows[y][x] == '#') font.Set(x + 1, top + y + 1, static_cast<uint8_t>(shadow));
    // The row colours are shared by all glyphs, one for each of the seven rows from the top.
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
        if (rows[y][x] == '#') font.Set(x, top + y, rowColours[y]);
  }
  // Each character of the strip was found above, so a different count means the source defines one
  // that has no place in it.
  if (glyphs.size() != FontGlyphs) throw SourceError(path + ": glyphs beyond the 48 of the strip");
  return font;
}

// The at and step values outlive both grid and level: a later grid reuses them unless they are set
// again. Several grids in one level add to the same enemy list. gridRow is the next row's index,
// or -1 outside a grid.
std::vector<Level> ReadLevels(const std::string& path, int enemyWidth, int enemyHeight) {
  std::vector<Level> levels;
  int atX = 0, atY = 0, stepX = 0, stepY = 0, gridRow = -1;
  // Can run only when a level is complete, so it is called at the next level line and once more
  // after the last line.
  auto finishCheck = [&](int lineNumber) {
    if (!levels.empty() && levels.back().Enemies.empty())
      Fail(path, lineNumber, "level " + std::to_string(levels.back().Number) + " has no enemy");
  };
  for (const Line& line : SourceLines(path)) {
    auto w = Words(line.Text);
    if (w.empty()) {
      gridRow = -1;
      continue;
    }
    if (gridRow >= 0 && w.size() == 1 && w[0].find_first_not_of("X.") == std::string::npos) {
      for (size_t col = 0; col < w[0].size(); ++col) {
        if (w[0][col] != 'X') continue;
        // With at 20 10 and step 30 20, an X in column 2 of row 1 lands at 80,30.
        int x = atX + static_cast<int>(col) * stepX, y = atY + gridRow * stepY;
        // The formation bounces only if every enemy starts inside the screen.
        if (x < 0 || y < 0 || x + enemyWidth > 319 || y + enemyHeight > 199)
          Fail(path, line.Number, "enemy at " + std::to_string(x) + "," + std::to_string(y) +
                                      " is not inside the screen");
        // Two enemies overlap only if they are closer than their size on both axes; touching edges
        // pass. This covers earlier grids of the level too, and a missing step line, which puts
        // all X marks on one spot.
        for (auto [ox, oy] : levels.back().Enemies)
          if (std::abs(ox - x) < enemyWidth && std::abs(oy - y) < enemyHeight)
            Fail(path, line.Number, "enemies overlap");
        levels.back().Enemies.push_back({x, y});
      }
      // A row of dots alone still counts, leaving a gap one step high.
      ++gridRow;
      continue;
    }
    // Whatever is not a formation row ends the grid, so a later row needs a new grid line first.
    gridRow = -1;
    if (w[0] == "level" && w.size() == 2) {
      finishCheck(line.Number);
      int n = Number(path, line.Number, w[1], 1, 65535);
      // The number must be one more than the levels read so far, which rules out gaps, repeats and
      // reordering.
      if (n != static_cast<int>(levels.size()) + 1) Fail(path, line.Number, "levels must count from 1");
      levels.push_back({});
      levels.back().Number = n;
    } else if (levels.empty()) {
      Fail(path, line.Number, "expected level");
    } else if (w[0] == "shoot" && w.size() == 2) {
      levels.back().RandomShoot = static_cast<uint16_t>(Number(path, line.Number, w[1], 1, 65535));
    } else if (w[0] == "speed" && w.size() == 3) {
      levels.back().EnemyXOffset = Decimal(path, line.Number, w[1]);
      levels.back().EnemyYOffset = Decimal(path, line.Number, w[2]);
    } else if (w[0] == "at" && w.size() == 3) {
      atX = Number(path, line.Number, w[1], 0, 319);
      atY = Number(path, line.Number, w[2], 0, 199);
    } else if (w[0] == "step" && w.size() == 3) {
      // A step no smaller than the enemy keeps neighbours in one grid from overlapping.
      stepX = Number(path, line.Number, w[1], enemyWidth, 319);
      stepY = Number(path, line.Number, w[2], enemyHeight, 199);
    } else if (w[0] == "grid" && w.size() == 1) {
      gridRow = 0;
    } else {
      Fail(path, line.Number, "expected level, shoot, speed, at, step or grid");
    }
  }
  finishCheck(0);
  if (levels.empty()) throw SourceError(path + ": no level");
  return levels;
}

}  // namespace art
