// What the programs of the runnable folder export. The stand-in runtime's rand and srand take the
// C library's place for the program's own code only: exported, they would take it for the shared
// libraries the program loads as well (the GL driver and the sound server's client call rand and
// srand), whose draws, from threads of their own, would move the game's numbers on, so that a
// fixed seed no longer plays the same game. The programs' dynamic symbol tables are read as the
// dynamic linker reads them.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct DynamicSymbols {
  std::string error;               // empty when the table was read
  std::set<std::string> defined;   // what the program exports
  std::set<std::string> imported;  // what it takes from its libraries
};

// The dynamic symbol table (.dynsym) of a 64-bit ELF file, every offset checked against the file.
DynamicSymbols ReadDynamicSymbols(const std::string& path) {
  DynamicSymbols result;
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto fits = [&](std::uint64_t offset, std::uint64_t size) {
    return offset <= file.size() && size <= file.size() - offset;
  };
  Elf64_Ehdr header;
  if (!fits(0, sizeof header)) return {"too short for an ELF header", {}, {}};
  std::memcpy(&header, file.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    return {"not a 64-bit ELF file", {}, {}};
  if (header.e_shentsize != sizeof(Elf64_Shdr) || !fits(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)))
    return {"section headers outside the file", {}, {}};
  const auto section = [&](std::size_t index) {
    Elf64_Shdr s;
    std::memcpy(&s, file.data() + header.e_shoff + index * sizeof s, sizeof s);
    return s;
  };
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    if (symbols.sh_link >= header.e_shnum || !fits(symbols.sh_offset, symbols.sh_size)) return {"bad .dynsym", {}, {}};
    const Elf64_Shdr names = section(symbols.sh_link);
    if (!fits(names.sh_offset, names.sh_size)) return {"bad .dynstr", {}, {}};
    for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, file.data() + symbols.sh_offset + at, sizeof symbol);
      if (symbol.st_name == 0 || symbol.st_name >= names.sh_size) continue;
      const char* name = file.data() + names.sh_offset + symbol.st_name;
      const std::string text(name, strnlen(name, names.sh_size - symbol.st_name));
      (symbol.st_shndx == SHN_UNDEF ? result.imported : result.defined).insert(text);
    }
    return result;
  }
  return {"no .dynsym", {}, {}};
}

TEST(ExportedSymbols, NoProgramLendsItsRandAndSrandToTheLibrariesItLoads) {
  for (const char* program : {"brisvane", "brisvane-config"}) {
    SCOPED_TRACE(program);
    const DynamicSymbols symbols = ReadDynamicSymbols(std::string(BRISVANE_GAME_DIR) + "/" + program);
    ASSERT_EQ(symbols.error, "");
    EXPECT_EQ(symbols.imported.count("__libc_start_main"), 1u);  // the table was read
    EXPECT_EQ(symbols.defined.count("rand"), 0u);
    EXPECT_EQ(symbols.defined.count("srand"), 0u);
  }
}

}  // namespace
