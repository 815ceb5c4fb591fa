#pragma once
// Shared by the backup, restore and picture clean-up tests: a store root with the current account
// and its goods store, goods files made from bytes, a scripted file chooser, and a reader of the
// ".tdb" layout written here independently of the code under test.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../store/test_goods_store_support.h"
#include "velqor/foundation/file_chooser.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_store.h"

namespace backup_test {

using namespace accounts_test;

inline constexpr size_t kMiB = 1048576;

// A goods file as the program writes it, in the system code page.
inline std::string GoodsCsv(const std::string& id, tstring_view title) {
  return "nameK,valueK\r\n\"num_iid\",\"" + id + "\"\r\n\"title\",\"" + Gb(title) + "\"\r\n\"flagtaobao\",\"1\"";
}

// A goods file of exactly `size` bytes whose title zlib cannot make smaller: random characters of
// the code page, drawn so that every byte value but the quote and 0xFF comes out about equally
// often. Single bytes below 0x80 stand alone; a lead byte 0x81..0xFE is always followed by a trail
// byte 0x40..0x7E or 0x80..0xFE, so the title decodes without a bad sequence (fast) and no
// character reaches into the closing quote.
inline std::string IncompressibleGoodsCsv(const std::string& id, size_t size) {
  const std::string head = "nameK,valueK\r\n\"num_iid\",\"" + id + "\"\r\n\"flagtaobao\",\"1\"\r\n\"title\",\"";
  const std::string tail = "xxxx\"";
  const auto isTrail = [](int b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); };
  // Bytes that also occur as trail bytes are drawn less often on their own, by the share of lead
  // bytes: so each value ends up about as frequent as the others.
  std::vector<double> weights(256, 0.0);
  for (int b = 0; b <= 0xFE; ++b) {
    if (b == '"' || b == 0x80) continue;
    weights[size_t(b)] = isTrail(b) ? 0.6 : 1.0;
  }
  std::vector<char> trails;
  for (int b = 0; b <= 0xFE; ++b)
    if (isTrail(b)) trails.push_back(char(b));
  std::mt19937 random(20240229);
  std::discrete_distribution<int> single(weights.begin(), weights.end());
  std::uniform_int_distribution<size_t> trail(0, trails.size() - 1);
  std::string bytes = head;
  while (bytes.size() + 2 <= size - tail.size()) {
    const int b = single(random);
    bytes.push_back(char(b));
    if (b >= 0x81) bytes.push_back(trails[trail(random)]);
  }
  bytes.resize(size - tail.size(), 'y');
  return bytes + tail;
}

// Answers each dialog with a prepared path (none: the dialog was closed) and keeps what it asked.
class ScriptedChooser : public IFileChooser {
 public:
  std::optional<tstring> ChooseSaveFile(tstring_view filter) override {
    asked.push_back(u"save " + tstring(filter));
    return answer;
  }
  std::optional<tstring> ChooseOpenFile(tstring_view filter, tstring_view title) override {
    asked.push_back(u"open " + tstring(filter) + u" " + tstring(title));
    return answer;
  }
  std::optional<tstring> ChooseFolder() override {
    asked.push_back(u"folder");
    return answer;
  }

  std::optional<tstring> answer;
  std::vector<tstring> asked;
};

// A second account of the store.
inline constexpr char16_t kOtherShop[] = u"上海小铺";

// The current account kShop with its goods store, and its files.
class BackupStoreFixture : public GoodsStoreFixture {
 protected:
  std::string GoodsFile(tstring_view account, const std::string& id) const {
    return DataPath(Narrow(account) + "/Goods/" + id + ".csv");
  }
  std::string DescFile(tstring_view account, const std::string& id) const {
    return DataPath(Narrow(account) + "/desc/" + id + ".html");
  }

  // Writes the record's files into the account's folders and loads it into the account, counted,
  // as the store finds it at start-up. An empty `desc` writes no description file. Without
  // `readFile` the record is made from the id alone (reading a large file takes its time).
  tag_TbGoods* AddStoredGoods(tag_TbUser& account, const std::string& id, const std::string& goods,
                              const std::string& desc = "", bool readFile = true) {
    EXPECT_TRUE(CreateUserFolders(account.name));
    WriteBytes(GoodsFile(account.name, id), goods);
    if (!desc.empty()) WriteBytes(DescFile(account.name, id), desc);
    std::unique_ptr<tag_TbGoods> record = readFile ? LoadGoodsCsv(platform::Utf8ToUtf16(GoodsFile(account.name, id)))
                                                   : MakeGoods(platform::Utf8ToUtf16(id), 1);
    EXPECT_NE(record, nullptr) << "goods file of " << id << " does not read";
    if (!record) return nullptr;
    record->owner = account.name;
    if (IsCountedState(record->uploadState)) CountGoods(*record, account, +1);
    return store_.AddUserGoods(&account, std::move(record), false);
  }

};

// ---------------------------------------------------------------------------------------------
// The layout of a ".tdb" file, read with nothing but the byte layout.

inline uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | uint8_t(bytes.at(at + size_t(i)));
  return value;
}
inline void PutU32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + size_t(i)) = char((value >> (8 * i)) & 0xFF);
}
inline std::string U32Bytes(uint32_t value) {
  std::string bytes(4, '\0');
  PutU32(bytes, 0, value);
  return bytes;
}

struct Chunk {
  size_t wordAt = 0;  // offset of the length word
  uint32_t word = 0;
  bool compressed() const { return (word & 0x80000000u) != 0; }
  size_t length() const { return word & 0x7FFFFFFFu; }
};

struct Block {
  size_t begin = 0;  // offset of the tag
  size_t end = 0;    // just past the terminator
  uint32_t tag = 0;
  std::vector<Chunk> chunks;
  std::string data;  // the pieces, expanded
};

struct Frame {
  size_t begin = 0;
  int64_t id = 0;
  Block goods;
  Block desc;
  size_t endTagAt = 0;
};

struct Layout {
  Block header;
  std::vector<Frame> frames;
};

inline Block ReadBlockAt(const std::string& bytes, size_t at) {
  Block block;
  block.begin = at;
  block.tag = U32At(bytes, at);
  at += 4;
  for (;;) {
    Chunk chunk{at, U32At(bytes, at)};
    at += 4;
    if (chunk.word == 0) break;
    const std::string stored = bytes.substr(at, chunk.length());
    at += chunk.length();
    if (chunk.compressed()) {
      std::string piece(kMiB, '\0');
      uLongf size = uLongf(piece.size());
      EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(piece.data()), &size,
                           reinterpret_cast<const Bytef*>(stored.data()), uLong(stored.size())),
                Z_OK);
      block.data += piece.substr(0, size);
    } else {
      block.data += stored;
    }
    block.chunks.push_back(chunk);
  }
  block.end = at;
  return block;
}

// Walks a well-formed file to its end.
inline Layout ReadLayout(const std::string& bytes) {
  Layout layout;
  layout.header = ReadBlockAt(bytes, 0);
  size_t at = layout.header.end;
  while (at < bytes.size()) {
    Frame frame;
    frame.begin = at;
    EXPECT_EQ(U32At(bytes, at), 0x2000u);
    uint64_t id = 0;
    for (int i = 7; i >= 0; --i) id = (id << 8) | uint8_t(bytes.at(at + 4 + size_t(i)));
    frame.id = int64_t(id);
    frame.goods = ReadBlockAt(bytes, at + 12);
    frame.desc = ReadBlockAt(bytes, frame.goods.end);
    frame.endTagAt = frame.desc.end;
    EXPECT_EQ(U32At(bytes, frame.endTagAt), 0x2FFFu);
    at = frame.endTagAt + 4;
    layout.frames.push_back(std::move(frame));
  }
  return layout;
}

// A block of one piece stored as it is.
inline std::string RawBlock(uint32_t tag, const std::string& data) {
  return U32Bytes(tag) + U32Bytes(uint32_t(data.size())) + data + U32Bytes(0);
}

}  // namespace backup_test
