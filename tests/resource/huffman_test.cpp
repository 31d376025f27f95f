#include "resource/huffman.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace nem {
namespace {

// Builds streams bit by bit, most significant bit first.
struct Bits {
  std::vector<uint8_t> bytes;
  int used = 8;
  explicit Bits(uint32_t size) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(size >> (8 * i)));
  }
  Bits& Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used == 8) {
        bytes.push_back(0);
        used = 0;
      }
      bytes.back() |= static_cast<uint8_t>(((value >> i) & 1) << (7 - used));
      ++used;
    }
    return *this;
  }
  Bits& Leaf(uint8_t v) { return Put(0, 1).Put(v, 8); }
};

std::vector<uint8_t> Skewed(size_t n, double p, uint32_t seed) {
  std::mt19937 rng(seed);
  std::geometric_distribution<int> dist(p);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(std::min(dist(rng), 255));
  return out;
}

// The coding read the plain way: one bit at a time through an explicit tree. Gives nothing when
// the stream ends early.
std::optional<std::vector<uint8_t>> ReferenceDecode(const std::vector<uint8_t>& coded) {
  if (coded.size() < 4) return std::nullopt;
  const uint32_t size = coded[0] | coded[1] << 8 | coded[2] << 16 | static_cast<uint32_t>(coded[3]) << 24;
  if (size == 0) return std::vector<uint8_t>{};
  size_t pos = 32;
  const size_t total = coded.size() * 8;
  auto bit = [&]() -> int {
    if (pos >= total) return -1;
    const int b = (coded[pos / 8] >> (7 - pos % 8)) & 1;
    ++pos;
    return b;
  };
  std::vector<std::array<int, 2>> inner;  // children: value, or 256 + inner index
  std::function<int()> node = [&]() -> int {
    const int b = bit();
    if (b < 0) return -1;
    if (b == 0) {
      int v = 0;
      for (int i = 0; i < 8; ++i) {
        const int c = bit();
        if (c < 0) return -1;
        v = v << 1 | c;
      }
      return v;
    }
    if (inner.size() == 255) return 0;
    const int self = static_cast<int>(inner.size());
    inner.push_back({});
    const int zero = node();
    if (zero < 0) return -1;
    const int one = node();
    if (one < 0) return -1;
    inner[self] = {zero, one};
    return 256 + self;
  };
  const int root = node();
  if (root < 0) return std::nullopt;
  if (root < 256) return std::vector<uint8_t>(size, static_cast<uint8_t>(root));
  std::vector<uint8_t> out;
  while (out.size() < size) {
    int n = root;
    while (n >= 256) {
      const int b = bit();
      if (b < 0) return std::nullopt;
      n = inner[n - 256][b];
    }
    out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

// Random trees of every shape the format allows (shallow, deep beyond the lookup table, over
// the inner-node limit), followed by random code bits that lean to one branch or not, with
// random unpacked sizes and stream lengths: the decoder agrees with the reference on every
// byte and on every failure.
TEST(HuffmanTest, AgreesWithABitByBitReference) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    const int shape = round % 4;
    const double lean = std::uniform_real_distribution<double>(0.5, 0.97)(rng);
    // Sizes on both sides of 1 KiB and 16 KiB: the decoder's table width depends on the size.
    const uint32_t size = rng() % 4 == 0 ? rng() % 16 : rng() % (rng() % 2 ? 4000 : 40000);
    Bits s(size);
    int inner = 0;
    std::function<void(int)> tree = [&](int depth) {
      double p_inner = shape == 0   ? 0.9 - 0.1 * depth     // shallow, short codes
                       : shape == 1 ? 0.97 - 0.015 * depth  // long codes past the table
                       : shape == 2 ? 0.75                  // mostly runs into the inner-node limit
                                    : 0.6;
      if (shape == 1 && depth < 24 && (rng() & 1)) p_inner = 1.0;
      if (inner < 300 && std::uniform_real_distribution<double>(0, 1)(rng) < p_inner) {
        s.Put(1, 1);
        ++inner;
        if (inner > 255) return;  // the decoder makes this a leaf 0 and reads no more here
        tree(depth + 1);
        tree(depth + 1);
      } else {
        s.Leaf(static_cast<uint8_t>(rng()));
      }
    };
    tree(0);
    const size_t data_bytes = rng() % 3 == 0 ? rng() % 64 : size * (1 + rng() % 3);
    std::bernoulli_distribution one(rng() & 1 ? lean : 1 - lean);
    for (size_t i = 0; i < data_bytes * 8; ++i) s.Put(one(rng) ? 1 : 0, 1);

    const auto want = ReferenceDecode(s.bytes);
    auto all = HuffmanDecodeAll(s.bytes);
    ASSERT_EQ(all.has_value(), want.has_value()) << round;
    std::vector<uint8_t> exact(size + 3, 0xEE);  // bytes past the unpacked size stay untouched
    auto n = HuffmanDecode(s.bytes, exact);
    ASSERT_EQ(n.has_value(), want.has_value()) << round;
    for (size_t i = size; i < exact.size(); ++i) ASSERT_EQ(exact[i], 0xEE) << round;
    if (!want) continue;

    EXPECT_EQ(*all, *want) << round;
    EXPECT_EQ(*n, size);
    exact.resize(size);
    EXPECT_EQ(exact, *want) << round;
  }
}

// A comb: codes of every length from 1 to 40 bits (0, 10, 110, ...; the longest is all ones),
// so each lookup table width meets codes that end just before, on and just after its edge, an
// inner node at its last bit, and codes that need several windows. Decoded at sizes on both
// sides of where the width changes, from a stream that uses every code in a random order.
TEST(HuffmanTest, CodesOfEveryLengthAtEveryTableWidth) {
  constexpr int kLongest = 40;
  std::mt19937 rng(5);
  for (const uint32_t size : {1u, 2u, 17u, 1023u, 1024u, 5000u, 16383u, 16384u, 70000u}) {
    Bits s(size);
    for (int v = 0; v < kLongest; ++v) s.Put(1, 1).Leaf(static_cast<uint8_t>(v));
    s.Leaf(static_cast<uint8_t>(kLongest));
    for (uint32_t i = 0; i < size; ++i) {
      const int v = i < kLongest + 1 ? static_cast<int>(i) : static_cast<int>(rng() % (kLongest + 1));
      if (v < kLongest) {
        for (int k = 0; k < v; ++k) s.Put(1, 1);
        s.Put(0, 1);
      } else {
        for (int k = 0; k < kLongest; ++k) s.Put(1, 1);
      }
    }
    const auto want = ReferenceDecode(s.bytes);
    ASSERT_TRUE(want) << size;
    auto all = HuffmanDecodeAll(s.bytes);
    ASSERT_TRUE(all) << size;
    EXPECT_EQ(*all, *want) << size;
    // Without its last byte the stream ends inside a code: an error, not a short result.
    const std::vector<uint8_t> cut(s.bytes.begin(), s.bytes.end() - 1);
    EXPECT_FALSE(ReferenceDecode(cut)) << size;
    EXPECT_FALSE(HuffmanDecodeAll(cut)) << size;
  }
}

TEST(HuffmanTest, RoundTrips) {
  std::vector<uint8_t> all(256 * 3);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 37);
  // Fibonacci-like counts give a deep tree: codes far beyond the first-level table.
  std::vector<uint8_t> deep;
  uint64_t a = 1, b = 1;
  for (int v = 0; v < 40; ++v) {
    deep.insert(deep.end(), static_cast<size_t>(a), static_cast<uint8_t>(v));
    const uint64_t next = a + b;
    a = b;
    b = std::min<uint64_t>(next, 200000);
  }
  std::mt19937 rng(7);
  std::shuffle(deep.begin(), deep.end(), rng);
  const std::string text = "::START\r\n[name]ABC text text\r\n^ret\r\n::END\r\n";
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      std::vector<uint8_t>(1000, 'A'),
      {7},
      {1, 2, 2, 1, 1, 1, 2},
      all,
      Skewed(200000, 0.5, 1),
      Skewed(50000, 0.02, 2),
      deep,
      {text.begin(), text.end()},
  };
  for (const auto& plain : inputs) {
    const std::vector<uint8_t> coded = HuffmanEncode(plain);
    auto size = HuffmanUnpackedSize(coded);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, plain.size());
    auto back = HuffmanDecodeAll(coded);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, plain);
    std::vector<uint8_t> exact(plain.size());
    auto n = HuffmanDecode(coded, exact);
    ASSERT_TRUE(n) << n.error();
    EXPECT_EQ(*n, plain.size());
    EXPECT_EQ(exact, plain);
  }
  EXPECT_EQ(HuffmanEncode({}).size(), 4u);
  EXPECT_LT(HuffmanEncode(Skewed(200000, 0.5, 3)).size(), 200000u / 3);  // it does compress
}

TEST(HuffmanTest, RootLeafRepeatsItsValueWithoutFurtherBits) {
  Bits s(5);
  s.Leaf('A');
  auto out = HuffmanDecodeAll(s.bytes);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::string(out->begin(), out->end()), "AAAAA");

  Bits empty(0);  // size 0: nothing is read, not even a tree
  auto none = HuffmanDecodeAll(empty.bytes);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(HuffmanTest, InnerNodesBeyondTheLimitBecomeLeavesOfValueZero) {
  // 255 inner nodes down the 0-branches (256 ... 510), then one more inner-node bit: a leaf 0.
  Bits s(3);
  for (int i = 0; i < 255; ++i) s.Put(1, 1);
  s.Put(1, 1);                                // 0-branch of node 510: leaf of value 0, no value bits
  s.Leaf('A');                                // 1-branch of node 510
  for (int i = 0; i < 254; ++i) s.Leaf('B');  // 1-branches of nodes 509 ... 256
  for (int i = 0; i < 255; ++i) s.Put(0, 1);  // 0 ... 0: the leaf made from the extra bit
  s.Put(1, 1);                                // the root's 1-branch
  for (int i = 0; i < 254; ++i) s.Put(0, 1);  // down to node 510, then its 1-branch
  s.Put(1, 1);
  auto out = HuffmanDecodeAll(s.bytes);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(*out, (std::vector<uint8_t>{0, 'B', 'A'}));
}

TEST(HuffmanTest, TruncatedOrOversizedStreamsAreErrors) {
  const std::vector<uint8_t> plain = Skewed(3000, 0.3, 9);
  const std::vector<uint8_t> coded = HuffmanEncode(plain);
  for (size_t cut = 0; cut < coded.size(); ++cut) {
    const std::vector<uint8_t> part(coded.begin(), coded.begin() + cut);
    EXPECT_FALSE(HuffmanDecodeAll(part)) << cut;
    std::vector<uint8_t> out(plain.size());
    EXPECT_FALSE(HuffmanDecode(part, out)) << cut;
  }
  std::vector<uint8_t> small(plain.size() - 1);
  EXPECT_FALSE(HuffmanDecode(coded, small));  // the output does not hold the unpacked size

  Bits huge(0xFFFFFFFFu);  // a single leaf could claim 4 GiB from six bytes
  huge.Leaf('x');
  EXPECT_FALSE(HuffmanDecodeAll(huge.bytes));
  EXPECT_FALSE(HuffmanDecodeAll(huge.bytes, 100));

  Bits lying(1000000);  // an inner root needs a bit per byte: refused before allocating
  lying.Put(1, 1).Leaf(1).Leaf(2).Put(0xFF, 8);
  EXPECT_FALSE(HuffmanDecodeAll(lying.bytes));

  Bits cut_tree(4);
  cut_tree.Put(1, 1).Leaf(1).Put(0, 1);  // the second leaf's value is missing
  EXPECT_FALSE(HuffmanDecodeAll(cut_tree.bytes));
  EXPECT_FALSE(HuffmanUnpackedSize(std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace nem
