#include "resource/huffman.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <queue>
#include <string>

namespace nem {
namespace {

constexpr int kFirstInner = 256;
constexpr int kLastInner = 510;
// Lookup tables index the next kTableBits bits of the stream. 14 bits: many pairs of picture
// codes (about 7 bits each) come out of one lookup, and the one-byte length table on the
// decoding chain (16 KiB) still fits the first-level cache. Building a table costs a few steps
// per entry, so a short stream gets a narrower one: its set-up then costs about what its
// decoding does.
constexpr int kTableBits = 14;
constexpr int kMidTableBits = 11;
constexpr int kSmallTableBits = 8;
// A refill leaves at least 56 bits; a round of three lookups must leave one more lookup's worth.
static_assert(4 * kTableBits <= 56);
static_assert(std::endian::native == std::endian::little, "the run store writes four bytes at once");
constexpr uint32_t kLongCode = 0x80000000u;  // table entry: code longer than the table, walk on

// The table width for `size` decoded bytes: about one entry a byte, so that building the table
// never costs much more than decoding, and the widest table from 16 KiB on.
int TableBitsFor(size_t size) {
  if (size >= (size_t{1} << kTableBits)) return kTableBits;
  if (size >= (size_t{1} << kMidTableBits)) return kMidTableBits;
  return kSmallTableBits;
}

// MSB-first reader over a bounded span. `bits_` holds `count_` valid bits, left-aligned; the bits
// below them are either zero or the correct next bits of the stream.
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> data) : p_(data.data()), end_(data.data() + data.size()) {}

  void Refill() {
    if (end_ - p_ >= 8) {
      uint64_t v;
      std::memcpy(&v, p_, 8);
      bits_ |= __builtin_bswap64(v) >> count_;
      p_ += (63 - count_) >> 3;
      count_ |= 56;
    } else {
      while (count_ <= 56 && p_ < end_) {
        bits_ |= static_cast<uint64_t>(*p_++) << (56 - count_);
        count_ += 8;
      }
    }
  }
  // false when the stream has ended.
  bool Bits(int n, uint32_t& value) {
    if (count_ < n) Refill();
    if (count_ < n) return false;
    value = static_cast<uint32_t>(bits_ >> (64 - n));
    Consume(n);
    return true;
  }
  uint64_t Peek() const { return bits_; }
  int count() const { return count_; }
  void Consume(int n) {
    bits_ <<= n;
    count_ -= n;
  }
  // Input bytes that have not been loaded yet.
  size_t BytesLeft() const { return static_cast<size_t>(end_ - p_); }

 private:
  friend class Decoder;
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

// The reader's state as the fast decoding loop keeps it in registers.
struct FastCursor {
  uint64_t bits;
  const uint8_t* p;
  const uint8_t* in_end;
  uint8_t* out;
  int count;
};

// Decodes while at least 8 input bytes and 16 bytes of output room remain, and stops before a
// code longer than the table (of `Bits` bits). Works on local copies of the state: stores through `out` (a
// byte pointer) may alias anything, so fields would be reloaded after every byte.
//
// The speed limit is the chain lookup -> shift -> lookup, so the table on that chain holds only
// the bits to consume (one byte per entry, small enough to stay in the first-level cache); the
// decoded bytes come from a second table whose loads run beside the chain. Each round refills
// once and makes three lookups of at most Bits bits. A round starts with at least Bits bits
// loaded, so its first index is taken before the refill's bits are merged in and
// the refill load overlaps that lookup.
template <int Bits>
[[gnu::always_inline]] inline void DecodeRuns(FastCursor& c, uint8_t* const end, const uint8_t* const lengths,
                                              const uint32_t* const runs) {
  static_assert(4 * Bits <= 56);
  uint64_t bits = c.bits;
  int count = c.count;
  const uint8_t* p = c.p;
  const uint8_t* const in_end = c.in_end;
  uint8_t* out = c.out;
  if (in_end - p >= 8) {
    if (count < Bits) {
      uint64_t v;
      std::memcpy(&v, p, 8);
      bits |= __builtin_bswap64(v) >> count;
      p += (63 - count) >> 3;
      count |= 56;
    }
    // Each lookup stores four bytes and keeps up to three: 16 bytes of room cover a round.
    while (end - out >= 16 && in_end - p >= 8) {
      uint32_t index = static_cast<uint32_t>(bits >> (64 - Bits));
      uint64_t v;
      std::memcpy(&v, p, 8);
      bits |= __builtin_bswap64(v) >> count;
      p += (63 - count) >> 3;
      count |= 56;
      int step = 0;
      for (;;) {
        const uint32_t len = lengths[index];
        if (len == 0) break;  // a code longer than the table: the general path walks it
        const uint32_t run = runs[index];
        std::memcpy(out, &run, 4);  // little-endian: the first byte lands first
        out += run >> 24;
        bits <<= len;
        count -= static_cast<int>(len);
        if (++step == 3) break;
        index = static_cast<uint32_t>(bits >> (64 - Bits));
      }
      if (step < 3) break;
    }
  }
  c.bits = bits;
  c.count = count;
  c.p = p;
  c.out = out;
}

// Single-instruction variable shifts shorten the chain by a cycle or two per lookup.
template <int Bits>
[[gnu::target("bmi2")]] void DecodeRunsBmi2(FastCursor& c, uint8_t* end, const uint8_t* lengths,
                                            const uint32_t* runs) {
  DecodeRuns<Bits>(c, end, lengths, runs);
}
template <int Bits>
void DecodeRunsPlain(FastCursor& c, uint8_t* end, const uint8_t* lengths, const uint32_t* runs) {
  DecodeRuns<Bits>(c, end, lengths, runs);
}

using DecodeRunsFn = void (*)(FastCursor&, uint8_t*, const uint8_t*, const uint32_t*);

template <int Bits>
DecodeRunsFn PickDecodeRuns(bool bmi2) {
  return bmi2 ? &DecodeRunsBmi2<Bits> : &DecodeRunsPlain<Bits>;
}

class Decoder {
 public:
  explicit Decoder(std::span<const uint8_t> stream) : in_(stream) {}

  // Reads the tree; the lookup tables are built when decoding starts.
  Result<void> ReadTree() {
    next_inner_ = kFirstInner;
    if (!ReadNode(root_)) return Fail("Huffman stream ends inside its code tree");
    return {};
  }
  bool RootIsLeaf() const { return root_ < kFirstInner; }
  // Upper bound on the bits left to read, for rejecting impossible sizes before allocating.
  uint64_t BitsLeft() const { return static_cast<uint64_t>(in_.BytesLeft()) * 8 + in_.count(); }

  Result<size_t> Decode(uint8_t* out, size_t size) {
    if (RootIsLeaf()) {
      std::memset(out, root_, size);
      return size;
    }
    return DecodeRest(out, out + size, size);
  }

  Result<size_t> DecodeRest(uint8_t* out, uint8_t* const end, size_t size) {
    table_bits_ = TableBitsFor(size);
    const size_t entries = size_t{1} << table_bits_;
    // Every entry is written below (the tree is full: each window ends in a leaf or at an inner
    // node), so the storage starts uninitialised.
    storage_ = std::make_unique_for_overwrite<uint32_t[]>(entries * 2 + entries / 4);
    uint32_t* const table = storage_.get();
    uint32_t* const runs = table + entries;
    uint8_t* const lengths = reinterpret_cast<uint8_t*>(runs + entries);
    Fill(table, root_, 0, 0);
    BuildRuns(table, lengths, runs);
    const bool bmi2 = __builtin_cpu_supports("bmi2");
    const DecodeRunsFn fast = table_bits_ == kTableBits      ? PickDecodeRuns<kTableBits>(bmi2)
                              : table_bits_ == kMidTableBits ? PickDecodeRuns<kMidTableBits>(bmi2)
                                                             : PickDecodeRuns<kSmallTableBits>(bmi2);
    const int bits = table_bits_;
    for (;;) {
      FastCursor c{in_.bits_, in_.p_, in_.end_, out, in_.count_};
      fast(c, end, lengths, runs);
      in_.bits_ = c.bits;
      in_.count_ = c.count;
      in_.p_ = c.p;
      out = c.out;
      if (out == end) return size;

      // One byte the general way: a long code, or the last bytes of the input or the output.
      if (in_.count() < bits) in_.Refill();
      const uint32_t e = table[in_.Peek() >> (64 - bits)];
      if (e & kLongCode) {
        if (!WalkLong(e, *out)) return Fail("Huffman stream is truncated");
      } else {
        const int len = static_cast<int>(e >> 8);
        if (len > in_.count()) return Fail("Huffman stream is truncated");
        *out = static_cast<uint8_t>(e);
        in_.Consume(len);
      }
      ++out;
      if (out == end) return size;
    }
  }

 private:
  bool ReadNode(int& node) {
    uint32_t bit;
    if (!in_.Bits(1, bit)) return false;
    if (bit == 0) {
      uint32_t value;
      if (!in_.Bits(8, value)) return false;
      node = static_cast<int>(value);
      return true;
    }
    if (next_inner_ > kLastInner) {  // no numbers left for inner nodes: a leaf of value 0
      node = 0;
      return true;
    }
    node = next_inner_++;
    int zero, one;
    if (!ReadNode(zero) || !ReadNode(one)) return false;
    child_[node - kFirstInner][0] = static_cast<int16_t>(zero);
    child_[node - kFirstInner][1] = static_cast<int16_t>(one);
    return true;
  }

  // Table entries: value | length << 8 for codes of at most table_bits_ bits, else kLongCode and the
  // inner node reached after table_bits_ bits.
  void Fill(uint32_t* table, int node, uint32_t code, int depth) {
    if (node < kFirstInner) {
      const int shift = table_bits_ - depth;
      const uint32_t entry = static_cast<uint32_t>(node) | static_cast<uint32_t>(depth) << 8;
      std::fill_n(table + (code << shift), size_t{1} << shift, entry);
    } else if (depth == table_bits_) {
      table[code] = kLongCode | static_cast<uint32_t>(node);
    } else {
      Fill(table, child_[node - kFirstInner][0], code << 1, depth + 1);
      Fill(table, child_[node - kFirstInner][1], code << 1 | 1, depth + 1);
    }
  }

  // For each table_bits_-bit window: the codes (up to three) that lie wholly inside it, as their total
  // length in `lengths` (0 when the first code is longer than the window) and their bytes in
  // `runs`: first | second << 8 | third << 16 | count << 24.
  void BuildRuns(const uint32_t* table, uint8_t* lengths, uint32_t* runs) const {
    const uint32_t mask = (1u << table_bits_) - 1;
    for (uint32_t i = 0; i <= mask; ++i) {
      uint32_t used = 0;
      uint32_t run = 0;
      int n = 0;
      while (n < 3) {
        const uint32_t e = table[(i << used) & mask];
        if (e & kLongCode) break;
        const uint32_t len = e >> 8;
        if (used + len > static_cast<uint32_t>(table_bits_)) break;
        run |= (e & 0xFF) << (8 * n);
        used += len;
        ++n;
      }
      lengths[i] = static_cast<uint8_t>(used);
      runs[i] = run | static_cast<uint32_t>(n) << 24;
    }
  }

  bool WalkLong(uint32_t entry, uint8_t& out) {
    if (in_.count() < table_bits_) return false;
    in_.Consume(table_bits_);
    int node = static_cast<int>(entry & 0xFFFF);
    while (node >= kFirstInner) {
      uint32_t bit;
      if (!in_.Bits(1, bit)) return false;
      node = child_[node - kFirstInner][bit];
    }
    out = static_cast<uint8_t>(node);
    return true;
  }

  BitReader in_;
  int next_inner_ = kFirstInner;
  int root_ = 0;
  int16_t child_[kLastInner - kFirstInner + 1][2] = {};
  int table_bits_ = kTableBits;  // the width of the lookup tables
  // The entry table, the run table and the length table, one after the other.
  std::unique_ptr<uint32_t[]> storage_;
};

uint32_t ReadSize(std::span<const uint8_t> coded) {
  return static_cast<uint32_t>(coded[0]) | static_cast<uint32_t>(coded[1]) << 8 |
         static_cast<uint32_t>(coded[2]) << 16 | static_cast<uint32_t>(coded[3]) << 24;
}

// ---- encoder --------------------------------------------------------------------------------

constexpr int kMaxCodeLength = 32;

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint32_t value, int n) {  // n <= 32
    acc_ = acc_ << n | value;
    count_ += n;
    while (count_ >= 8) {
      count_ -= 8;
      out_.push_back(static_cast<uint8_t>(acc_ >> count_));
    }
  }
  void Finish() {
    if (count_ > 0) out_.push_back(static_cast<uint8_t>(acc_ << (8 - count_)));
    count_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int count_ = 0;
};

// Huffman code lengths of the used values.
std::array<int, 256> CodeLengths(const std::array<uint64_t, 256>& freq) {
  struct Node {
    uint64_t weight;
    int left, right;  // -1 for a leaf
  };
  std::vector<Node> nodes;
  using Item = std::pair<uint64_t, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  std::array<int, 256> leaf_node{};
  for (int v = 0; v < 256; ++v) {
    if (freq[v] == 0) continue;
    leaf_node[v] = static_cast<int>(nodes.size());
    nodes.push_back({freq[v], -1, -1});
    queue.push({freq[v], leaf_node[v]});
  }
  while (queue.size() > 1) {
    const Item a = queue.top();
    queue.pop();
    const Item b = queue.top();
    queue.pop();
    nodes.push_back({a.first + b.first, a.second, b.second});
    queue.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
  }
  std::vector<int> depth(nodes.size(), 0);
  for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {  // parents come after children
    if (nodes[i].left >= 0) {
      depth[nodes[i].left] = depth[i] + 1;
      depth[nodes[i].right] = depth[i] + 1;
    }
  }
  std::array<int, 256> lengths{};
  for (int v = 0; v < 256; ++v) {
    if (freq[v]) lengths[v] = depth[leaf_node[v]];
  }
  return lengths;
}

struct EncodeTree {
  // Inner nodes: children as value (< 256) or 256 + inner index.
  std::vector<std::array<int, 2>> inner;
  void Write(BitWriter& w, int node) const {
    if (node < 256) {
      w.Put(0, 1);
      w.Put(static_cast<uint32_t>(node), 8);
      return;
    }
    w.Put(1, 1);
    Write(w, inner[node - 256][0]);
    Write(w, inner[node - 256][1]);
  }
};

}  // namespace

Result<uint32_t> HuffmanUnpackedSize(std::span<const uint8_t> coded) {
  if (coded.size() < 4) return Fail("Huffman stream is shorter than its 4-byte size");
  return ReadSize(coded);
}

Result<size_t> HuffmanDecode(std::span<const uint8_t> coded, std::span<uint8_t> out) {
  auto size = HuffmanUnpackedSize(coded);
  if (!size) return Fail(size.error());
  if (*size == 0) return size_t{0};
  if (*size > out.size())
    return Fail("Huffman unpacked size " + std::to_string(*size) + " exceeds the buffer");
  auto decoder = std::make_unique<Decoder>(coded.subspan(4));
  if (auto tree = decoder->ReadTree(); !tree) return Fail(tree.error());
  return decoder->Decode(out.data(), *size);
}

Result<std::vector<uint8_t>> HuffmanDecodeAll(std::span<const uint8_t> coded, size_t max_size) {
  auto size = HuffmanUnpackedSize(coded);
  if (!size) return Fail(size.error());
  if (*size == 0) return std::vector<uint8_t>{};
  if (*size > max_size) return Fail("Huffman unpacked size " + std::to_string(*size) + " is too large");
  auto decoder = std::make_unique<Decoder>(coded.subspan(4));
  if (auto tree = decoder->ReadTree(); !tree) return Fail(tree.error());
  // Every byte costs at least one bit unless the tree is a single leaf.
  if (!decoder->RootIsLeaf() && *size > decoder->BitsLeft()) return Fail("Huffman stream is truncated");
  std::vector<uint8_t> out(*size);
  auto done = decoder->Decode(out.data(), out.size());
  if (!done) return Fail(done.error());
  return out;
}

std::vector<uint8_t> HuffmanEncode(std::span<const uint8_t> plain) {
  std::vector<uint8_t> out;
  const uint32_t size = static_cast<uint32_t>(plain.size());
  out.reserve(plain.size() / 2 + 512);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(size >> (8 * i)));
  if (plain.empty()) return out;

  std::array<uint64_t, 256> freq{};
  for (uint8_t b : plain) ++freq[b];
  const int distinct =
      static_cast<int>(std::count_if(freq.begin(), freq.end(), [](uint64_t f) { return f; }));
  BitWriter w(out);
  if (distinct == 1) {       // a single leaf: the decoder repeats it and reads nothing more
    w.Put(plain[0], 8 + 1);  // leaf bit 0, then the value
    w.Finish();
    return out;
  }

  // Any Huffman tree over at most 256 values has at most 255 inner nodes. Its depth is kept to
  // kMaxCodeLength by flattening the frequencies, which keeps every code in one 32-bit word.
  std::array<int, 256> lengths = CodeLengths(freq);
  while (*std::max_element(lengths.begin(), lengths.end()) > kMaxCodeLength) {
    for (uint64_t& f : freq) {
      if (f) f = std::max<uint64_t>(1, f >> 1);
    }
    lengths = CodeLengths(freq);
  }

  // Canonical codes, then the tree they describe.
  std::array<uint32_t, 256> codes{};
  {
    // The used values by length, then by value.
    std::vector<uint8_t> order;
    order.reserve(distinct);
    for (int v = 0; v < 256; ++v) {
      if (lengths[v]) order.push_back(static_cast<uint8_t>(v));
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](uint8_t a, uint8_t b) { return lengths[a] < lengths[b]; });
    uint32_t code = 0;
    int prev = 0;
    for (const uint8_t v : order) {
      code <<= (lengths[v] - prev);
      prev = lengths[v];
      codes[v] = code++;
    }
  }
  EncodeTree tree;
  tree.inner.push_back({-1, -1});
  for (int v = 0; v < 256; ++v) {
    if (!lengths[v]) continue;
    int node = 0;  // inner index
    for (int bit = lengths[v] - 1; bit >= 0; --bit) {
      const int branch = (codes[v] >> bit) & 1;
      int& child = tree.inner[node][branch];
      if (bit == 0) {
        child = v;
      } else {
        if (child < 0) {
          child = 256 + static_cast<int>(tree.inner.size());
          tree.inner.push_back({-1, -1});
        }
        node = tree.inner[node][branch] - 256;  // re-read: push_back may have moved `child`
      }
    }
  }
  tree.Write(w, 256);
  for (uint8_t b : plain) w.Put(codes[b], lengths[b]);
  w.Finish();
  return out;
}

}  // namespace nem
