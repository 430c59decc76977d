// The window's scaling of scaling.h. Sharp scaling is worked out per axis as if the source were
// first widened by the largest whole factor that fits and then filtered linearly to the window:
// a window pixel blends two source pixels only where it straddles the edge between them.
#include "host/scaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace host {

std::optional<ScaleMode> ParseScaleMode(std::string_view name) {
  if (name == "sharp") return ScaleMode::Sharp;
  if (name == "nearest") return ScaleMode::Nearest;
  if (name == "integer") return ScaleMode::Integer;
  return std::nullopt;
}

const char* ScaleModeName(ScaleMode mode) {
  switch (mode) {
    case ScaleMode::Nearest: return "nearest";
    case ScaleMode::Integer: return "integer";
    default: return "sharp";
  }
}

std::optional<Aspect> ParseAspect(std::string_view name) {
  if (name == "4:3") return Aspect::FourThree;
  if (name == "square") return Aspect::Square;
  return std::nullopt;
}

const char* AspectName(Aspect aspect) { return aspect == Aspect::Square ? "square" : "4:3"; }

Area ScaledArea(ScaleMode mode, int w, int h, Aspect aspect) {
  Area r;
  if (aspect == Aspect::Square) {
    // Whole multiples of the mode 13h screen: every pixel k x k, whatever the scaling mode.
    int k = std::max(1, std::min(w / 320, h / 200));
    r.W = 320 * k, r.H = 200 * k;
  } else if (mode == ScaleMode::Integer) {
    // Each of the 200 rows k window rows tall; the width follows at 4:3.
    auto width = [](int k) { return int(std::lround(800.0 * k / 3)); };
    int k = std::max(1, h / 200);
    while (k > 1 && width(k) > w) k--;
    r.W = width(k), r.H = 200 * k;
  } else if (int64_t(w) * 3 > int64_t(h) * 4) {
    r.H = h, r.W = h * 4 / 3;
  } else {
    r.W = w, r.H = w * 3 / 4;
  }
  r.X = (w - r.W) / 2, r.Y = (h - r.H) / 2;
  return r;
}

AxisMap MapAxis(bool nearest, int source, int target) {
  AxisMap m;
  m.From.resize(size_t(target));
  m.Weight.assign(size_t(target), 0);
  if (nearest) {
    for (int i = 0; i < target; i++) m.From[size_t(i)] = uint16_t(int64_t(i) * source / target);
    return m;
  }
  // The source widened by f is `mid` pixels; window pixel i's centre falls on mid pixel
  // u = (i + 1/2) * mid / target - 1/2, here in units of 1 / (2 * target).
  int64_t f = std::max(1, target / source), mid = source * f, den = 2 * int64_t(target);
  for (int i = 0; i < target; i++) {
    int64_t num = std::max<int64_t>(0, (2 * int64_t(i) + 1) * mid - target);
    int64_t a = std::min(num / den, mid - 1), frac = a == mid - 1 ? 0 : num - a * den;
    int64_t from = a / f, next = (a + 1) / f;
    int weight = next == from ? 0 : int((frac * 256 + den / 2) / den);
    if (weight >= 256) from++, weight = 0;
    m.From[size_t(i)] = uint16_t(from);
    m.Weight[size_t(i)] = uint8_t(weight);
  }
  return m;
}

namespace {

inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t v = 256 - w;
  uint32_t rb = ((a & 0xFF00FF) * v + (b & 0xFF00FF) * w) >> 8 & 0xFF00FF;
  uint32_t g = ((a & 0xFF00) * v + (b & 0xFF00) * w) >> 8 & 0xFF00;
  return rb | g;
}

// Two rows blended: four pixels a step, each channel widened to 16 bits, with SSE2 (every
// x86-64 has it); else two pixels a step, each channel with 16 bits of a 64-bit word to itself.
void BlendRow(const uint32_t* a, const uint32_t* b, uint32_t w, int x0, int x1, uint32_t* out) {
  int x = x0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i wb = _mm_set1_epi16(short(w)), wa = _mm_set1_epi16(short(256 - w));
  for (; x + 4 <= x1; x += 4) {
    __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb));
    __m128i mixed = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(mixed, colour));
  }
#endif
  const uint64_t low = 0x00FF00FF00FF00FFull, v = 256 - w;
  for (; x + 2 <= x1; x += 2) {
    uint64_t pa, pb;
    std::memcpy(&pa, a + x, 8);
    std::memcpy(&pb, b + x, 8);
    uint64_t even = ((pa & low) * v + (pb & low) * w) >> 8 & low;
    uint64_t odd = ((pa >> 8 & low) * v + (pb >> 8 & low) * w) & ~low;
    uint64_t mixed = (even | odd) & 0x00FFFFFF00FFFFFFull;
    std::memcpy(out + x, &mixed, 8);
  }
  for (; x < x1; x++) out[x] = Blend(a[x], b[x], w);
}

template <int K>
void WidenBy(const uint32_t* src, int count, uint32_t* out) {
  int sx = 0;
#ifdef __SSE2__
  // Four source pixels a step, spread across K stores of four.
  for (; sx + 4 <= count; sx += 4, out += 4 * K) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + sx));
    auto* o = reinterpret_cast<__m128i*>(out);
    if constexpr (K == 2) {
      _mm_storeu_si128(o, _mm_unpacklo_epi32(p, p));
      _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(p, p));
    } else if constexpr (K == 3) {
      _mm_storeu_si128(o, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 0, 0, 0)));
      _mm_storeu_si128(o + 1, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 1, 1)));
      _mm_storeu_si128(o + 2, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 2)));
    } else {
      _mm_storeu_si128(o, _mm_shuffle_epi32(p, _MM_SHUFFLE(0, 0, 0, 0)));
      _mm_storeu_si128(o + 1, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 1, 1, 1)));
      _mm_storeu_si128(o + 2, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 2, 2)));
      _mm_storeu_si128(o + 3, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 3)));
    }
  }
#endif
  for (; sx < count; sx++)
    for (int i = 0; i < K; i++) *out++ = src[sx];
}

}  // namespace

void FrameScaler::Prepare(int width, int height, ScaleMode mode, Area area) {
  if (width == width_ && height == height_ && mode == mode_ && area.W == areaW_ &&
      area.H == areaH_)
    return;
  width_ = width, height_ = height, mode_ = mode, areaW_ = area.W, areaH_ = area.H;
  bool nearest = mode == ScaleMode::Nearest;
  x_ = MapAxis(nearest, width, area.W);
  y_ = MapAxis(nearest, height, area.H);
  // firstX_[sx]: the first window column showing source column sx or a later one, blends
  // included; endX_[sx]: the first window column made of source column sx or later alone.
  firstX_.resize(size_t(width) + 1);
  endX_.resize(size_t(width) + 1);
  int x = 0;
  for (int sx = 0; sx <= width; sx++) {
    while (x < area.W && x_.From[size_t(x)] + (x_.Weight[size_t(x)] ? 1 : 0) < sx) x++;
    firstX_[size_t(sx)] = x;
  }
  x = 0;
  for (int sx = 0; sx <= width; sx++) {
    while (x < area.W && x_.From[size_t(x)] < sx) x++;
    endX_[size_t(sx)] = x;
  }
  rowA_.assign(size_t(area.W), 0);
  rowB_.assign(size_t(area.W), 0);
  wholeColumns_ = area.W % width == 0;
  blended_.assign(size_t(width), 0);
}

// Window columns x0..x1-1 of one source row.
void FrameScaler::Widen(const uint32_t* src, int x0, int x1, uint32_t* out) const {
  if (x0 >= x1) return;
  // The common whole multiples: source columns repeated, a loop the compiler unrolls.
  if (areaW_ % width_ == 0 && x0 % (areaW_ / width_) == 0 && x1 % (areaW_ / width_) == 0) {
    int k = areaW_ / width_, first = x0 / k, count = (x1 - x0) / k;
    if (k == 2) return WidenBy<2>(src + first, count, out + x0);
    if (k == 3) return WidenBy<3>(src + first, count, out + x0);
    if (k == 4) return WidenBy<4>(src + first, count, out + x0);
  }
  const uint16_t* from = x_.From.data();
  const uint8_t* weight = x_.Weight.data();
  for (int x = x0; x < x1; x++) {
    uint32_t a = src[from[x]];
    out[x] = weight[x] ? Blend(a, src[from[x] + 1], weight[x]) : a;
  }
}

namespace {

// The source columns of one row to draw again, as runs [First, End): the changed blocks of
// both source rows a window row is made of, runs less than two blocks apart drawn as one.
int ChangedRuns(const RowSpan& a, const RowSpan* b, int width, RowSpan* runs) {
  auto blocksOf = [](const RowSpan& s) -> uint64_t {
    if (s.First >= s.End) return 0;
    if (s.Blocks) return s.Blocks;
    int first = s.First / 8, end = std::min((s.End + 7) / 8, 64);
    return (end - first >= 64 ? ~uint64_t(0) : ((uint64_t(1) << (end - first)) - 1)) << first;
  };
  if (width > 512) {  // no blocks: the columns from the first change to the last
    RowSpan s = a;
    if (b && b->First < b->End)
      s = s.First < s.End ? RowSpan{std::min(s.First, b->First), std::max(s.End, b->End)} : *b;
    if (s.First >= s.End) return 0;
    runs[0] = s;
    return 1;
  }
  uint64_t blocks = blocksOf(a) | (b ? blocksOf(*b) : 0);
  int n = 0;
  while (blocks) {
    int first = __builtin_ctzll(blocks);
    uint64_t rest = blocks >> first;
    int length = rest == ~uint64_t(0) >> first ? 64 - first : __builtin_ctzll(~rest);
    int end = first + length;
    blocks = end >= 64 ? 0 : blocks >> end << end;
    uint16_t x0 = uint16_t(first * 8), x1 = uint16_t(std::min(end * 8, width));
    if (n > 0 && x0 - runs[n - 1].End < 16)
      runs[n - 1].End = x1;
    else
      runs[n++] = RowSpan{x0, x1};
  }
  return n;
}

}  // namespace

void FrameScaler::Draw(const uint32_t* frame, int width, int height, const RowSpan* changed,
                       bool whole, ScaleMode mode, uint8_t* pixels, int pitch, Area area,
                       std::vector<Area>& rects) {
  rects.clear();
  if (width <= 0 || height <= 0 || area.W <= 0 || area.H <= 0) return;
  Prepare(width, height, mode, area);
  // The last source row widened into rowA_ / rowB_, and the window columns it holds.
  struct Cached {
    int Row = -1, X0 = 0, X1 = 0;
  } cachedA, cachedB;
  // A blended row's lower source row is the next one's upper: either buffer may hold it.
  auto widened = [&](int row, int x0, int x1, const uint32_t* keep) -> const uint32_t* {
    for (auto* c : {&cachedA, &cachedB})
      if (c->Row == row && c->X0 <= x0 && c->X1 >= x1)
        return c == &cachedA ? rowA_.data() : rowB_.data();
    bool useA = keep != rowA_.data();
    Cached& c = useA ? cachedA : cachedB;
    std::vector<uint32_t>& buffer = useA ? rowA_ : rowB_;
    Widen(frame + size_t(row) * size_t(width), x0, x1, buffer.data());
    c = Cached{row, x0, x1};
    return buffer.data();
  };
  // The window row above when it showed source row previousRow alone: everything in it is
  // that row as it stands now, what changed drawn just now and the rest kept from before.
  int previousRow = -1;
  const uint32_t* previousOut = nullptr;
  RowSpan runs[32];
  for (int y = 0; y < area.H; y++) {
    int ra = y_.From[size_t(y)], w = y_.Weight[size_t(y)], rb = w ? ra + 1 : ra;
    // Most rows of a frame of play show nothing new.
    if (!whole && changed[ra].First >= changed[ra].End && changed[rb].First >= changed[rb].End) {
      previousRow = w == 0 ? ra : -1;
      previousOut = reinterpret_cast<uint32_t*>(pixels + size_t(area.Y + y) * size_t(pitch)) + area.X;
      continue;
    }
    int count = 1;
    if (whole)
      runs[0] = RowSpan{0, uint16_t(width)};
    else
      count = ChangedRuns(changed[ra], rb != ra ? &changed[rb] : nullptr, width, runs);
    uint32_t* out =
        reinterpret_cast<uint32_t*>(pixels + size_t(area.Y + y) * size_t(pitch)) + area.X;
    int left = area.W, right = 0;
    bool above = ra == previousRow;
    for (int i = 0; i < count; i++) {
      int x0 = firstX_[runs[i].First], x1 = endX_[runs[i].End];
      if (x0 >= x1) continue;
      left = std::min(left, x0), right = std::max(right, x1);
      if (w == 0) {
        // A repeated row is copied from the window row above.
        if (above)
          std::memcpy(out + x0, previousOut + x0, size_t(x1 - x0) * 4);
        else
          Widen(frame + size_t(ra) * size_t(width), x0, x1, out);
      } else if (wholeColumns_) {
        // Repeating columns and blending rows may be done in either order: blending first
        // touches a source row's pixels, not the window's.
        const int k = area.W / width, s0 = x0 / k, s1 = x1 / k;
        BlendRow(frame + size_t(ra) * size_t(width), frame + size_t(rb) * size_t(width),
                 uint32_t(w), s0, s1, blended_.data());
        Widen(blended_.data(), x0, x1, out);
      } else {
        // The upper source row is usually the window row just drawn above.
        const uint32_t* a = above ? previousOut : widened(ra, x0, x1, nullptr);
        const uint32_t* b = widened(rb, x0, x1, above ? nullptr : a);
        BlendRow(a, b, uint32_t(w), x0, x1, out);
      }
    }
    previousRow = w == 0 ? ra : -1;
    previousOut = out;
    if (left >= right) continue;
    // Rows that follow each other go as one block, as wide as all of them together.
    Area r{area.X + left, area.Y + y, right - left, 1};
    if (!rects.empty() && rects.back().Y + rects.back().H == r.Y) {
      Area& block = rects.back();
      int l = std::min(block.X, r.X), rr = std::max(block.X + block.W, r.X + r.W);
      block.X = l, block.W = rr - l, block.H++;
    } else {
      rects.push_back(r);
    }
  }
}

Picture ScalePictureAs(ScaleMode mode, const Picture& p, int width, int height) {
  std::vector<uint32_t> in(size_t(p.Width) * size_t(p.Height)), out(size_t(width) * size_t(height));
  for (size_t i = 0; i < in.size(); i++)
    in[i] = uint32_t(p.Rgb[i * 3]) << 16 | uint32_t(p.Rgb[i * 3 + 1]) << 8 | p.Rgb[i * 3 + 2];
  FrameScaler scaler;
  std::vector<Area> rects;
  if (mode == ScaleMode::Integer) mode = ScaleMode::Sharp;
  scaler.Draw(in.data(), p.Width, p.Height, nullptr, true, mode,
              reinterpret_cast<uint8_t*>(out.data()), width * 4, Area{0, 0, width, height}, rects);
  Picture scaled{width, height, std::vector<uint8_t>(out.size() * 3)};
  for (size_t i = 0; i < out.size(); i++) {
    scaled.Rgb[i * 3] = uint8_t(out[i] >> 16);
    scaled.Rgb[i * 3 + 1] = uint8_t(out[i] >> 8);
    scaled.Rgb[i * 3 + 2] = uint8_t(out[i]);
  }
  return scaled;
}

}  // namespace host
