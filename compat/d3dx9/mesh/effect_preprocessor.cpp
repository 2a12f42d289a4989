// Macro expansion as the shader compiler's preprocessor does it, counted rather than kept.
//
// Conditional blocks are not evaluated, so the measure must not fall short of whatever the
// compiler takes: a macro defined again inside a conditional block keeps its earlier definitions
// and expands to all of them one after the other (at least as long as any one of them), and
// #undef inside a conditional block is left out. Outside conditional blocks definitions replace
// one another and #undef removes, as in the compiler. Every token the expansion makes is charged
// to the budget as it is made, so no input, however it nests, does more work than the budget.
#include "compat/d3dx9/mesh/effect_preprocessor.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace compat {

namespace {

constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxMacros = 1024;

using HideSet = std::shared_ptr<const std::vector<int>>;  // sorted macro ids; null is empty

struct Token {
  std::string text;
  HideSet hidden;
};

struct Lexeme {
  std::string text;
  bool spaceBefore = false;
};

struct Definition {
  std::vector<std::string> params;
  std::vector<std::string> body;
};

struct Macro {
  bool function = false;
  std::vector<Definition> definitions;  // more than one only from conditional blocks
};

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The block with its comments turned to spaces (line breaks inside them kept) and its lines
// continued by a backslash joined.
std::vector<std::string> LogicalLines(const std::string& block) {
  std::string text;
  text.reserve(block.size());
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (block.compare(i, 2, "//") == 0) {
      while (i < block.size() && block[i] != '\n') ++i;
      if (i < block.size()) text += '\n';
    } else if (block.compare(i, 2, "/*") == 0) {
      const std::size_t end = block.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? block.size() : end + 2;
      text += ' ';
      text.append(static_cast<std::size_t>(std::count(block.begin() + static_cast<std::ptrdiff_t>(i),
                                                      block.begin() + static_cast<std::ptrdiff_t>(stop), '\n')),
                  '\n');
      i = stop - 1;
    } else {
      text += block[i];
    }
  }
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
    } else if (text[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

// Identifiers, numbers, "##" and single characters; "spaceBefore" tells a function-like
// definition ("NAME(") from an object-like one whose body starts with a parenthesis.
std::vector<Lexeme> Lex(const std::string& line) {
  std::vector<Lexeme> out;
  bool space = false;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    if (IsIdentifierStart(c)) {
      while (end < line.size() && IsIdentifierChar(line[end])) ++end;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))) {
      while (end < line.size() && (IsIdentifierChar(line[end]) || line[end] == '.' ||
                                   ((line[end] == '+' || line[end] == '-') && (line[end - 1] == 'e' || line[end - 1] == 'E'))))
        ++end;
    } else if (line.compare(i, 2, "##") == 0) {
      end = i + 2;
    }
    out.push_back(Lexeme{line.substr(i, end - i), space});
    space = false;
    i = end;
  }
  return out;
}

HideSet Union(const HideSet& a, const HideSet& b) {
  if (!a || a->empty()) return b;
  if (!b || b->empty() || a == b) return a;
  auto merged = std::make_shared<std::vector<int>>();
  std::set_union(a->begin(), a->end(), b->begin(), b->end(), std::back_inserter(*merged));
  return merged;
}

HideSet Intersection(const HideSet& a, const HideSet& b) {
  if (!a || !b) return nullptr;
  if (a == b) return a;
  auto common = std::make_shared<std::vector<int>>();
  std::set_intersection(a->begin(), a->end(), b->begin(), b->end(), std::back_inserter(*common));
  return common;
}

bool Hides(const HideSet& set, int id) { return set && std::binary_search(set->begin(), set->end(), id); }

class Expander {
 public:
  Expander(ExpansionBudget* budget, std::string* error) : budget_(budget), error_(error) {}

  bool Run(const std::string& block) {
    std::deque<Token> text;
    int conditionals = 0;
    for (const std::string& line : LogicalLines(block)) {
      std::vector<Lexeme> lexemes = Lex(line);
      if (lexemes.empty()) continue;
      if (lexemes[0].text != "#") {
        for (Lexeme& l : lexemes) {
          if (!Charge(l.text)) return false;
          text.push_back(Token{std::move(l.text), nullptr});
        }
        continue;
      }
      // A directive: what came before it is expanded under the macros defined so far.
      if (!Expand(text, nullptr, 0)) return false;
      text.clear();
      const std::string directive = lexemes.size() > 1 ? lexemes[1].text : "";
      if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
        ++conditionals;
      } else if (directive == "endif") {
        conditionals = std::max(conditionals - 1, 0);
      } else if (directive == "define") {
        if (!Define(lexemes, conditionals > 0)) return false;
      } else if (directive == "undef" && conditionals == 0 && lexemes.size() > 2) {
        auto found = ids_.find(lexemes[2].text);
        if (found != ids_.end()) macros_[static_cast<std::size_t>(found->second)].definitions.clear();
      }
    }
    return Expand(text, nullptr, 0);
  }

 private:
  bool Fail(const std::string& what) {
    *error_ = what;
    return false;
  }

  bool Charge(const std::string& text) {
    if (budget_->tokens == 0 || budget_->bytes < text.size() + 1)
      return Fail("shader macros expand to more than the limit of tokens or bytes");
    --budget_->tokens;
    budget_->bytes -= text.size() + 1;
    return true;
  }

  // The hide set of one macro alone, made once per macro rather than at each expansion.
  const HideSet& Self(int id) {
    HideSet& self = selves_[static_cast<std::size_t>(id)];
    if (!self) self = std::make_shared<std::vector<int>>(1, id);
    return self;
  }

  bool Define(const std::vector<Lexeme>& line, bool conditional) {
    if (line.size() < 3 || !IsIdentifierStart(line[2].text[0])) return true;  // the compiler reports it
    Definition definition;
    std::size_t at = 3;
    const bool function = at < line.size() && line[at].text == "(" && !line[at].spaceBefore;
    if (function) {
      for (++at; at < line.size() && line[at].text != ")"; ++at)
        if (line[at].text != ",") definition.params.push_back(line[at].text);
      ++at;
    }
    for (; at < line.size(); ++at) definition.body.push_back(line[at].text);
    auto found = ids_.find(line[2].text);
    if (found == ids_.end()) {
      if (macros_.size() == kMaxMacros)
        return Fail("more than " + std::to_string(kMaxMacros) + " macros in one shader block");
      found = ids_.emplace(line[2].text, static_cast<int>(macros_.size())).first;
      macros_.emplace_back();
      selves_.emplace_back();
    }
    Macro& macro = macros_[static_cast<std::size_t>(found->second)];
    if (!conditional || macro.definitions.empty()) {
      macro.function = function;
      macro.definitions.assign(1, std::move(definition));
      return true;
    }
    if (macro.function != function || macro.definitions[0].params.size() != definition.params.size())
      return Fail("macro " + line[2].text + " is defined with different parameters in conditional blocks");
    if (macro.definitions.size() == kMaxMacros)
      return Fail("more than " + std::to_string(kMaxMacros) + " definitions of macro " + line[2].text);
    macro.definitions.push_back(std::move(definition));
    return true;
  }

  // Expands `in` to its end, rescanning what each macro gives together with what follows it,
  // and appends the result to *out (or drops it, already counted, when out is null).
  bool Expand(std::deque<Token>& in, std::vector<Token>* out, int depth) {
    if (depth > kMaxDepth) return Fail("shader macros nest deeper than " + std::to_string(kMaxDepth));
    while (!in.empty()) {
      Token token = std::move(in.front());
      in.pop_front();
      auto found = IsIdentifierStart(token.text[0]) ? ids_.find(token.text) : ids_.end();
      const int id = found == ids_.end() ? -1 : found->second;
      if (id < 0 || macros_[static_cast<std::size_t>(id)].definitions.empty() || Hides(token.hidden, id) ||
          (macros_[static_cast<std::size_t>(id)].function && (in.empty() || in.front().text != "("))) {
        if (out) out->push_back(std::move(token));
        continue;
      }
      if (token.hidden && token.hidden->size() >= static_cast<std::size_t>(kMaxDepth))
        return Fail("shader macros nest deeper than " + std::to_string(kMaxDepth));
      const Macro& macro = macros_[static_cast<std::size_t>(id)];
      std::vector<std::vector<Token>> args;
      HideSet hidden = token.hidden;
      if (macro.function && !CollectArguments(in, &args, &hidden)) return false;
      hidden = Union(hidden, Self(id));
      std::vector<Token> result;
      for (const Definition& definition : macro.definitions)
        if (!Substitute(token.text, definition, args, depth, &result)) return false;
      for (auto it = result.rbegin(); it != result.rend(); ++it) {
        it->hidden = Union(it->hidden, hidden);
        in.push_front(std::move(*it));
      }
    }
    return true;
  }

  // Takes "( a, b )" off the front of `in`; *hidden becomes what the name and the closing
  // parenthesis both hide.
  bool CollectArguments(std::deque<Token>& in, std::vector<std::vector<Token>>* args, HideSet* hidden) {
    in.pop_front();
    args->emplace_back();
    for (int nesting = 0;;) {
      if (in.empty()) return Fail("macro call without its closing parenthesis");
      Token t = std::move(in.front());
      in.pop_front();
      if (t.text == ")" && nesting == 0) {
        *hidden = Intersection(*hidden, t.hidden);
        return true;
      }
      if (t.text == "," && nesting == 0) {
        args->emplace_back();
        continue;
      }
      if (t.text == "(") ++nesting;
      if (t.text == ")") --nesting;
      args->back().push_back(std::move(t));
    }
  }

  bool Substitute(const std::string& name, const Definition& definition, const std::vector<std::vector<Token>>& args,
                  int depth, std::vector<Token>* result) {
    const std::vector<std::string>& params = definition.params;
    const std::vector<std::string>& body = definition.body;
    if (args.size() != params.size() && !(params.empty() && args.size() == 1 && args[0].empty()) &&
        !args.empty())
      return Fail("macro " + name + " called with the wrong number of arguments");
    auto param = [&](const std::string& word) {
      auto at = std::find(params.begin(), params.end(), word);
      return at == params.end() ? -1 : static_cast<int>(at - params.begin());
    };
    std::vector<std::unique_ptr<std::vector<Token>>> expanded(params.size());
    const std::size_t start = result->size();
    for (std::size_t i = 0; i < body.size(); ++i) {
      const int p = param(body[i]);
      if (body[i] == "#" && i + 1 < body.size() && param(body[i + 1]) >= 0) {
        ++i;  // a parameter made a string: one token
        if (!Charge(body[i])) return false;
        result->push_back(Token{"\"" + body[i] + "\"", nullptr});
      } else if (body[i] == "##" && i + 1 < body.size() && result->size() > start) {
        ++i;  // pasted onto the token before, unexpanded
        const int q = param(body[i]);
        std::vector<Token> right;
        if (q >= 0) right = args[static_cast<std::size_t>(q)];
        else right.push_back(Token{body[i], nullptr});
        if (right.empty()) continue;
        result->back().text += right[0].text;
        if (!Charge(result->back().text)) return false;
        for (std::size_t k = 1; k < right.size(); ++k) {
          if (!Charge(right[k].text)) return false;
          result->push_back(right[k]);
        }
      } else if (p >= 0) {
        const std::vector<Token>* value = &args[static_cast<std::size_t>(p)];
        if (!(i + 1 < body.size() && body[i + 1] == "##")) {
          auto& slot = expanded[static_cast<std::size_t>(p)];
          if (!slot) {
            slot = std::make_unique<std::vector<Token>>();
            std::deque<Token> argument(value->begin(), value->end());
            if (!Expand(argument, slot.get(), depth + 1)) return false;
          }
          value = slot.get();
        }
        for (const Token& t : *value) {
          if (!Charge(t.text)) return false;
          result->push_back(t);
        }
      } else {
        if (!Charge(body[i])) return false;
        result->push_back(Token{body[i], nullptr});
      }
    }
    return true;
  }

  ExpansionBudget* budget_;
  std::string* error_;
  std::unordered_map<std::string, int> ids_;
  std::vector<Macro> macros_;
  std::vector<HideSet> selves_;
};

}  // namespace

bool MeasureShaderExpansion(const std::string& block, ExpansionBudget* budget, std::string* error) {
  return Expander(budget, error).Run(block);
}

}  // namespace compat
