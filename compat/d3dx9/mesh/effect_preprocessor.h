// What an effect's shader blocks become once the shader compiler's preprocessor has expanded
// their macros. A few lines of macros that expand each other make the compiler expand them to
// gigabytes, so the blocks are measured here, before any reaches the compiler.
#pragma once

#include <cstddef>
#include <string>

namespace compat {

// What the shader blocks of one effect may expand to in all: tokens and bytes of text. The game's
// effects expand to a few thousand tokens; the bound keeps the measuring itself quick and small.
struct ExpansionBudget {
  std::size_t tokens = std::size_t(1) << 16;
  std::size_t bytes = std::size_t(1) << 19;
};

// Macro definitions (#define, object- and function-like, with # and ##) are read in order and
// the block's text expanded as the preprocessor does, every conditional branch taken as though
// it were compiled. Takes what the expansion makes from *budget; false with a message when the
// budget runs out, when expansions nest deeper than 64, or when the block defines more than 1024
// macros.
bool MeasureShaderExpansion(const std::string& block, ExpansionBudget* budget, std::string* error);

}  // namespace compat
