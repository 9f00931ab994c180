// Images the flash tool writes or converts, read back by an independent Intel HEX reader
// (srecord's srec_info and srec_cat), which checks every checksum as it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "flash/hex_record.h"
#include "flash/image_check.h"
#include "flash/image_header.h"
#include "flash/image_line_reader.h"
#include "flash/program_crc.h"
#include "flash/table_conversion.h"
#include "support/flash_images.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `command` and returns what it printed; `status` gets its exit status.
std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  status = pclose(pipe);
  return output;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// srec_cat's binary image of an Intel HEX file, from address `base` on.
Bytes ReadBackBySrecord(const std::string& hexPath, int base, const std::string& binPath) {
  int status = 0;
  const std::string output = RunCommand(
      "srec_cat '" + hexPath + "' -Intel -offset -" + std::to_string(base) + " -o '" + binPath + "' -Binary", status);
  EXPECT_EQ(status, 0) << output;
  const std::string image = ReadFile(binPath);
  return Bytes(image.begin(), image.end());
}

class SrecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("srec_cat") || !HaveTool("srec_info")) GTEST_SKIP() << "srecord is not installed";
  }
  test::TempDir dir;
};

// 64 KB of program memory, different in every record.
Bytes SampleMemory() {
  Bytes memory(0x10000);
  std::uint32_t seed = 12345;
  for (auto& byte : memory) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  return memory;
}

TEST_F(SrecordTest, DumpOfTheWholeProgramMemory) {
  const Bytes memory = SampleMemory();
  WriteFile(dir.File("dump.hex"), test::WholeDump(memory));

  // The records alone, the tag line taken off the file as written.
  const std::string written = ReadFile(dir.File("dump.hex"));
  ASSERT_EQ(written.substr(0, 12), "[QRVFLASH]\r\n");
  WriteFile(dir.File("records.hex"), written.substr(12));

  int status = 0;
  const std::string info = RunCommand("srec_info '" + dir.File("records.hex") + "' -Intel", status);
  EXPECT_EQ(status, 0) << info;
  EXPECT_NE(info.find("Data:   0000 - FFFF"), std::string::npos) << info;
  EXPECT_EQ(ReadBackBySrecord(dir.File("records.hex"), 0, dir.File("flash.bin")), memory);
}

// The chip's CRC (the X-25 CRC-16: polynomial 0x1021 bit-reversed, preset 0xFFFF, result
// inverted) of `image` by srec_cat, which has no preset of its own but 0 ("-xmodem") for its
// bit-reversed form ("-least-to-most"): a preset of 0xFFFF is the same as the first two bytes
// inverted with a preset of 0, and the result is inverted here.
std::uint16_t CrcBySrecord(const Bytes& image, const test::TempDir& dir) {
  std::string bytes(image.begin(), image.end());
  bytes[0] = static_cast<char>(~bytes[0]);
  bytes[1] = static_cast<char>(~bytes[1]);
  WriteFile(dir.File("image.bin"), bytes);
  const std::string end = std::to_string(image.size());
  int status = 0;
  const std::string output =
      RunCommand("srec_cat '" + dir.File("image.bin") + "' -Binary -CRC16_Big_Endian " + end +
                     " -XMODEM -Least_To_Most -crop " + end + " " + std::to_string(image.size() + 2) + " -offset -" +
                     end + " -o '" + dir.File("crc.bin") + "' -Binary",
                 status);
  EXPECT_EQ(status, 0) << output;
  const std::string crc = ReadFile(dir.File("crc.bin"));
  if (crc.size() != 2) return 0;
  return static_cast<std::uint16_t>(~((static_cast<std::uint8_t>(crc[0]) << 8) | static_cast<std::uint8_t>(crc[1])));
}

// The CRC the dump and the load are checked with, against fixed 64 KB images. The values
// beside them came from srec_cat as CrcBySrecord runs it, and it computes them again here.
TEST_F(SrecordTest, TheProgramCrcOfFixedImagesIsSrecordsCrc16) {
  Bytes counting(0x10000);
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i);
  Bytes flipped = counting;
  flipped[0x1234] ^= 0x10;
  const std::string check = "123456789";
  const struct {
    const char* name;
    Bytes image;
    std::uint16_t crc;
  } cases[] = {
      {"the check string", Bytes(check.begin(), check.end()), 0x906E},
      {"all 0xFF (an erased chip)", Bytes(0x10000, 0xFF), 0xFFFF},
      {"a counting pattern", counting, 0xB55E},
      {"the counting pattern with bit 4 of 1234 flipped", flipped, 0x1311},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CrcBySrecord(c.image, dir), c.crc);
    EXPECT_EQ(flash::ProgramCrc(c.image), c.crc);
    // A whole 64 KB image is the chip's whole memory; the check string is no chip's.
    const std::optional<std::size_t> size =
        c.image.size() == 0x10000 ? std::optional<std::size_t>(0x10000) : std::nullopt;
    EXPECT_EQ(flash::MatchingProgramSize(c.image, c.crc), size);
  }
}

TEST_F(SrecordTest, DumpReadBackAsADebuggerImage) {
  const Bytes memory = SampleMemory();
  WriteFile(dir.File("dump.hex"), test::WholeDump(memory));

  // The dump passes the check that every image passes before it is loaded.
  const flash::CheckedImage image = flash::ReadCheckedImage(dir.File("dump.hex"));
  ASSERT_TRUE(image.ok()) << image.error;
  ImageLineReader reader(image.text);
  ImageLine line = reader.ReadLine();
  EXPECT_EQ(ClassifyFlashHeader(line.text), std::vector<FlashFileMode>{FlashFileMode::ModeDebugger});
  int lines = 1, loadedBytes = 0;
  Bytes programmed;
  for (line = reader.ReadLine(); line.status == LineReadStatus::Line; line = reader.ReadLine()) {
    ++lines;
    const DebuggerRecord record = ParseRecordForDebugger(line.text);
    ASSERT_TRUE(record.ok()) << line.text;
    loadedBytes += record.count;
    if (!record.isData) continue;
    EXPECT_EQ(record.address, static_cast<int>(programmed.size()));
    programmed.insert(programmed.end(), record.data.begin(), record.data.end());
  }
  EXPECT_EQ(line.status, LineReadStatus::EndOfFile);
  EXPECT_EQ(lines, 4098);
  EXPECT_EQ(loadedBytes, 65536);
  EXPECT_EQ(programmed, memory);
}

// One data line of a table: "db '" with its characters, or "db %" with one byte.
struct DataLine {
  bool percent;
  Bytes bytes;
};

struct Table {
  int address, width;
  std::vector<DataLine> lines;
};

std::string TableText(const Table& table) {
  char header[64];
  std::snprintf(header, sizeof header, "[TABLE][%04X][%d][%zu]\r\n", table.address, table.width, table.lines.size());
  std::string text = std::string(header) + "; table\r\n";
  for (const DataLine& line : table.lines) {
    if (line.percent) {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02X", line.bytes[0]);
      text += std::string("db %") + digits + "\r\n";
    } else {
      text += "db '" + std::string(line.bytes.begin(), line.bytes.end()) + "'\r\n";
    }
  }
  return text;
}

// What the table puts in memory: whole pairs of lines, each W bytes, a "db %" byte
// followed by zero bytes.
Bytes TableMemory(const Table& table) {
  Bytes memory;
  for (std::size_t i = 0; i + 1 < table.lines.size(); i += 2) {
    for (std::size_t half = i; half < i + 2; ++half) {
      Bytes bytes = table.lines[half].bytes;
      bytes.resize(static_cast<std::size_t>(table.width), 0);
      memory.insert(memory.end(), bytes.begin(), bytes.end());
    }
  }
  return memory;
}

// Reads the table file as the flash tool does and writes its records and the end record.
std::string ConvertTableFile(const std::string& path) {
  const flash::CheckedImage image = flash::ReadCheckedImage(path);
  EXPECT_TRUE(image.ok()) << path << ": " << image.error;
  ImageLineReader reader(image.text);
  TableConversion table = StartTableConversion(ParseTableHeader(reader.ReadLine().text));
  std::string records;
  for (ImageLine line = reader.ReadLine(); line.status == LineReadStatus::Line; line = reader.ReadLine()) {
    const TableFeedResult result = TableFeedLine(table, line.text);
    EXPECT_NE(result.status, TableFeedStatus::FormatError) << line.text << ": " << result.error;
    records += result.record;
  }
  return records + kEndRecord + kImageLineEnd;
}

Table MakeTable(int address, int width, int lineCount, int percentEvery) {
  Table table{address, width, {}};
  for (int i = 0; i < lineCount; ++i) {
    DataLine line{percentEvery != 0 && i % percentEvery == 0, {}};
    const int length = line.percent ? 1 : width;
    for (int k = 0; k < length; ++k) {
      const int code = (i * 31 + k * 7) % 256;
      // A quoted line holds any byte but its line ends.
      line.bytes.push_back(static_cast<std::uint8_t>(!line.percent && (code == '\n' || code == '\r') ? 'x' : code));
    }
    table.lines.push_back(line);
  }
  return table;
}

TEST_F(SrecordTest, ConvertedTablesHoldTheirBytes) {
  const Table tables[] = {
      {0x0000, 1, {{false, {'A'}}, {true, {0x42}}, {false, {'Q'}}}},
      MakeTable(0x1000, 8, 128, 0),
      MakeTable(0x4000, 15, 37, 3),  // "db %" halves of 15 bytes, the odd last line dropped
      MakeTable(0x0200, 3, 200, 5),
      MakeTable(0xFFE2, 15, 2, 0),  // the last record ends at FFFF
  };
  for (const Table& table : tables) {
    SCOPED_TRACE(TableText(table).substr(0, 24));
    WriteFile(dir.File("table.txt"), TableText(table));
    WriteFile(dir.File("table.hex"), ConvertTableFile(dir.File("table.txt")));
    EXPECT_EQ(ReadBackBySrecord(dir.File("table.hex"), table.address, dir.File("table.bin")), TableMemory(table));
  }
}

}  // namespace
