/*
 * Turns 1.x shader assembly text into a token stream, line by line. The first line left after
 * comments and blanks are dropped must give the version, since it decides which instruction names
 * and operand counts hold for the lines after it. Each later line is split into a mnemonic and
 * operands, which become an instruction token and its parameter tokens in one growing vector. The
 * finished stream then goes through ParseShader, so register ranges and model rules are checked
 * there, and a failure is traced back to its text line.
 */
#include "platform/d3d8/ShaderAssembler.h"

#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/d3d8/ShaderTokens.h"

namespace platform::d3d8 {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// Accepts decimal digits that fill the whole string: "12" gives 12, while "", "-1" and "12x" are
// refused. The four-character limit keeps the value at 9999 or less, so it cannot overflow. A
// refusal may still have written *value, as "12x" stores 12 first.
bool ParseUnsigned(const std::string& text, unsigned* value) {
  if (text.empty() || text.size() > 4) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Component letters: xyzw or rgba.
int Component(char c) {
  switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

struct sRegisterName {
  const char* name;  // lower case; a trailing number follows unless `fixed`
  DWORD type;
  DWORD index;
  bool fixed;
};
// Register searches this in order by prefix: "oT3" passes over "opos", matches "ot" and yields
// index 3.
const sRegisterName registerNames[] = {
    {"opos", D3DSPR_RASTOUT, D3DSRO_POSITION, true}, {"ofog", D3DSPR_RASTOUT, D3DSRO_FOG, true},
    {"opts", D3DSPR_RASTOUT, D3DSRO_POINT_SIZE, true}, {"od", D3DSPR_ATTROUT, 0, false},
    {"ot", D3DSPR_TEXCRDOUT, 0, false},  {"r", D3DSPR_TEMP, 0, false},
    {"v", D3DSPR_INPUT, 0, false},       {"c", D3DSPR_CONST, 0, false},
    {"a", D3DSPR_ADDR, 0, false},        {"t", D3DSPR_TEXTURE, 0, false},
};

// Tokens, line count and version carry over from line to line and are never reset, so each text
// needs a fresh object.
class cAssembler {
 public:
  // Each failing path below goes through Fail, which fills `message`. *out is assigned only after
  // validation has passed, so a failed run leaves the caller's vector as it was.
  bool Run(const char* text, size_t length, std::vector<DWORD>* out, std::string* error) {
    if (Assemble(text, length, out)) return true;
    if (error) *error = message;
    return false;
  }

 private:
  bool Assemble(const char* text, size_t length, std::vector<DWORD>* out) {
    size_t at = 0;
    // Text ending in a newline gives one more, empty line, which Line accepts. The last line needs
    // no newline: the scan stops at `length` without reading text[length].
    while (at <= length) {
      size_t end = at;
      while (end < length && text[end] != '\n') ++end;
      ++line;
      std::string content(text + at, end - at);
      if (!Line(content)) return false;
      at = end + 1;
      if (end >= length) break;
    }
    if (!versionSeen) return Fail("no version line");
    tokens.push_back(D3DVS_END());
    // The device's validation has the last word; its complaint is reported at the instruction's line.
    sShaderProgram program;
    std::string reason;
    size_t failed = 0;
    if (!ParseShader(tokens.data(), tokens.size(), &program, &reason, &failed)) {
      int where = line;
      // An instruction owns the tokens from its start up to the next start, so the last start not
      // beyond the failed token names the line. With starts at tokens 1 and 4, a failure at token
      // 5 belongs to the second instruction.
      for (const auto& start : starts)
        if (start.first <= failed) where = start.second;
      line = where;
      // ParseShader puts "token N: " in front of its reason; this cuts it off, since Fail adds the
      // line number instead.
      const size_t colon = reason.find(": ");
      return Fail("%s", colon == std::string::npos ? reason.c_str() : reason.c_str() + colon + 2);
    }
    *out = std::move(tokens);
    return true;
  }

  // Returns false so that callers can report and leave in one statement; text beyond the buffer is
  // cut off. The attribute counts `this` as argument 1.
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    message = "line " + std::to_string(line) + ": " + text;
    return false;
  }

  bool Line(std::string content) {
    for (const char* marker : {";", "//"}) {
      const size_t comment = content.find(marker);
      if (comment != std::string::npos) content.resize(comment);
    }
    content = Trim(content);
    if (content.empty()) return true;
    if (!versionSeen) return Version(Lower(content));
    bool coissue = false;
    if (content[0] == '+') {
      coissue = true;
      content = Trim(content.substr(1));
    }
    size_t space = 0;
    while (space < content.size() && !std::isspace(static_cast<unsigned char>(content[space]))) ++space;
    const std::string mnemonic = Lower(content.substr(0, space));
    std::vector<std::string> operands;
    const std::string rest = Trim(content.substr(space));
    if (!rest.empty()) {
      size_t from = 0;
      // Empty pieces are kept: "r0," yields "r0" and "", so a stray comma shows up as a wrong
      // operand count or an operand that does not parse.
      for (;;) {
        const size_t comma = rest.find(',', from);
        operands.push_back(Trim(rest.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    }
    return Instruction(mnemonic, operands, coissue);
  }

  bool Version(const std::string& text) {
    // "vs.1.1" and "vs_1_1" alike.
    if (text.size() != 6 || (text.compare(0, 2, "vs") && text.compare(0, 2, "ps")) ||
        (text[2] != '.' && text[2] != '_') || text[3] != '1' || text[4] != text[2] || !std::isdigit(text[5]))
      return Fail("expected a version such as vs.1.1 or ps.1.4, found \"%s\"", text.c_str());
    pixel = text[0] == 'p';
    minor = unsigned(text[5] - '0');
    if ((pixel && minor > 4) || (!pixel && minor > 1)) return Fail("unsupported version \"%s\"", text.c_str());
    tokens.push_back(pixel ? D3DPS_VERSION(1, minor) : D3DVS_VERSION(1, minor));
    versionSeen = true;
    return true;
  }

  bool Instruction(const std::string& mnemonic, const std::vector<std::string>& operands, bool coissue) {
    // Result modifiers ride on the name: mul_x2_sat.
    std::string name = mnemonic;
    DWORD shift = 0, saturate = 0;
    size_t underscore = name.find('_');
    if (underscore != std::string::npos) {
      std::string modifiers = name.substr(underscore);
      name.resize(underscore);
      // The shift is a four-bit two's complement exponent: _x4 is 2 for times 4, _d2 is 0xF for -1
      // and so a half, _d8 is 0xD for -3 and so an eighth.
      static const struct {
        const char* text;
        DWORD shift;
      } shifts[] = {{"_x2", 1}, {"_x4", 2}, {"_x8", 3}, {"_d2", 0xF}, {"_d4", 0xE}, {"_d8", 0xD}};
      // Each pass strips one suffix from the front, in whatever order they were written: "_x2_sat"
      // leaves "_sat" and then nothing. `known` keeps the shift loop from taking a second one in
      // the same pass.
      while (!modifiers.empty()) {
        bool known = false;
        if (modifiers.compare(0, 4, "_sat") == 0) {
          saturate = D3DSPDM_SATURATE;
          modifiers.erase(0, 4);
          known = true;
        }
        for (const auto& s : shifts)
          if (!known && modifiers.compare(0, 3, s.text) == 0) {
            shift = s.shift << D3DSP_DSTSHIFT_SHIFT;
            modifiers.erase(0, 3);
            known = true;
          }
        if (!known) return Fail("unknown instruction modifier \"%s\"", modifiers.c_str());
      }
    }
    // Recorded before the push, so the entry is the index of the instruction token itself.
    starts.emplace_back(tokens.size(), line);
    if (name == "phase") {
      if (!pixel || minor != 4) return Fail("phase needs ps.1.4");
      if (!operands.empty()) return Fail("phase takes no operands");
      tokens.push_back(D3DSIO_PHASE);
      return true;
    }
    const sShaderOpInfo* info = ShaderOpInfoByName(name.c_str(), pixel, minor);
    if (!info) return Fail("unknown instruction \"%s\" for this shader model", name.c_str());
    const int srcCount = ShaderSrcCount(*info, pixel, minor);
    // ShaderOpInfoByName returns only entries whose source count is not negative here, so the cast
    // holds. mad needs 1 + 3 = 4 operands, def 1 + 0 + 4 = 5, and texkill 1, because its register
    // counts as the destination.
    const size_t expected = (info->hasDst ? 1 : 0) + size_t(srcCount) + (info->opcode == D3DSIO_DEF ? 4 : 0);
    if (operands.size() != expected)
      return Fail("%s takes %zu operands, found %zu", name.c_str(), expected, operands.size());
    tokens.push_back(info->opcode | (coissue ? D3DSI_COISSUE : 0));
    size_t next = 0;
    if (info->hasDst) {
      DWORD token = 0;
      if (!Dst(operands[next++], &token)) return false;
      tokens.push_back(token | shift | saturate);
    } else if (shift || saturate) {
      return Fail("%s takes no result modifier", name.c_str());
    }
    if (info->opcode == D3DSIO_DEF) {
      for (int i = 0; i < 4; ++i) {
        const std::string& text = operands[next++];
        float value = 0;
        // The number must fill the operand, so "1.0f" is refused. from_chars also reads "inf" and
        // "nan"; those pass here and are stopped by ParseShader, which wants finite values.
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size())
          return Fail("\"%s\" is not a number", text.c_str());
        DWORD bits;
        std::memcpy(&bits, &value, 4);
        tokens.push_back(bits);
      }
      return true;
    }
    for (int i = 0; i < srcCount; ++i) {
      DWORD token = 0;
      if (!Src(operands[next++], &token)) return false;
      tokens.push_back(token);
    }
    return true;
  }

  // A register name with its number: r0, c95, oPos, oT3.
  bool Register(const std::string& text, DWORD* type, DWORD* index) {
    // Only the spelling is checked here. Callers compare the number with the token's register
    // field before packing it, and ParseShader applies the limits of the model.
    const std::string lower = Lower(text);
    for (const sRegisterName& r : registerNames) {
      const size_t n = std::strlen(r.name);
      if (lower.compare(0, n, r.name) != 0) continue;
      if (r.fixed) {
        if (lower.size() != n) continue;
        *type = r.type;
        *index = r.index;
        return true;
      }
      unsigned number;
      if (!ParseUnsigned(lower.substr(n), &number)) continue;
      *type = r.type;
      *index = number;
      return true;
    }
    return Fail("unknown register \"%s\"", text.c_str());
  }

  bool Dst(const std::string& text, DWORD* token) {
    const size_t dot = text.find('.');
    DWORD type, index;
    if (!Register(text.substr(0, dot), &type, &index)) return false;
    if (index > D3DSP_REGNUM_MASK) return Fail("register number too large");
    DWORD mask = 0xF;
    if (dot != std::string::npos) {
      const std::string letters = Lower(text.substr(dot + 1));
      mask = 0;
      int last = -1;
      for (char c : letters) {
        const int component = Component(c);
        // Components must rise from left to right, which also rules out repeats: ".xz" gives 1 | 4
        // = 5, ".zx" fails. An unknown letter gives -1, which is never above `last`, so the same
        // test catches it.
        if (component <= last) return Fail("bad write mask \".%s\"", letters.c_str());
        mask |= 1u << component;
        last = component;
      }
      if (!mask) return Fail("empty write mask");
    }
    *token = 0x80000000u | (type << D3DSP_REGTYPE_SHIFT) | index | (mask << 16);
    return true;
  }

  bool Src(std::string text, DWORD* token) {
    DWORD modifier = D3DSPSM_NONE;
    bool negate = false, complement = false;
    if (!text.empty() && text[0] == '-') {
      negate = true;
      text = Trim(text.substr(1));
    }
    if (text.compare(0, 2, "1-") == 0) {
      complement = true;
      text = Trim(text.substr(2));
    }
    std::string swizzleText;
    bool relative = false;
    DWORD type = 0, index = 0;
    // The bracket form is taken apart first because a0.x holds a dot of its own, which the split
    // below would mistake for the start of a swizzle.
    if (text.size() > 2 && std::tolower(static_cast<unsigned char>(text[0])) == 'c' && text[1] == '[') {
      // c[n], c[a0.x], c[a0.x + n], c[n + a0.x]
      const size_t close = text.find(']');
      if (close == std::string::npos) return Fail("missing ']' in \"%s\"", text.c_str());
      std::string inside = Lower(text.substr(2, close - 2));
      std::string cleaned;
      for (char c : inside)
        if (!std::isspace(static_cast<unsigned char>(c))) cleaned += c;
      std::string number = cleaned;
      // With the blanks gone, "a0.x+5" and "5+a0.x" both leave "5" and set `relative`; a bare
      // "a0.x" leaves no number and the base stays 0.
      if (cleaned.compare(0, 4, "a0.x") == 0) {
        relative = true;
        number = cleaned.substr(4);
        if (!number.empty() && number[0] == '+') number.erase(0, 1);
        else if (!number.empty()) return Fail("bad relative address \"%s\"", inside.c_str());
      } else if (cleaned.size() > 5 && cleaned.compare(cleaned.size() - 5, 5, "+a0.x") == 0) {
        relative = true;
        number = cleaned.substr(0, cleaned.size() - 5);
      }
      unsigned value = 0;
      if (!number.empty() && !ParseUnsigned(number, &value)) return Fail("bad constant address \"%s\"", inside.c_str());
      type = D3DSPR_CONST;
      index = value;
      text = text.substr(close + 1);
      const size_t dot = text.find('.');
      // Text between the bracket and the dot is refused, so suffixes such as _bx2 work on c5 but
      // not on c[5].
      std::string suffix = Lower(text.substr(0, dot));
      if (!suffix.empty()) return Fail("unexpected \"%s\" after a constant", suffix.c_str());
      if (dot != std::string::npos) swizzleText = Lower(text.substr(dot + 1));
    } else {
      const size_t dot = text.find('.');
      if (dot != std::string::npos) swizzleText = Lower(text.substr(dot + 1));
      std::string base = text.substr(0, dot);
      const size_t underscore = base.find('_');
      if (underscore != std::string::npos) {
        const std::string suffix = Lower(base.substr(underscore));
        base.resize(underscore);
        // The suffix is matched whole, so a register takes one at most. _db and _da are the colour
        // spellings of _dz and _dw, just as b and a stand for z and w.
        static const struct {
          const char* text;
          DWORD modifier;
        } suffixes[] = {{"_bias", D3DSPSM_BIAS}, {"_bx2", D3DSPSM_SIGN}, {"_x2", D3DSPSM_X2},
                        {"_dz", D3DSPSM_DZ},     {"_db", D3DSPSM_DZ},   {"_dw", D3DSPSM_DW},
                        {"_da", D3DSPSM_DW}};
        bool known = false;
        for (const auto& s : suffixes)
          if (suffix == s.text) {
            modifier = s.modifier;
            known = true;
          }
        if (!known) return Fail("unknown source modifier \"%s\"", suffix.c_str());
      }
      if (!Register(base, &type, &index)) return false;
    }
    if (index > D3DSP_REGNUM_MASK) return Fail("register number too large");
    if (complement) {
      if (modifier != D3DSPSM_NONE || negate) return Fail("1- does not combine with other source modifiers");
      modifier = D3DSPSM_COMP;
    }
    // The token has a single modifier field, so negation is merged with _bias, _bx2 or _x2 into
    // one combined code; _dz and _dw have no such code and are refused.
    if (negate) {
      if (modifier == D3DSPSM_NONE) modifier = D3DSPSM_NEG;
      else if (modifier == D3DSPSM_BIAS) modifier = D3DSPSM_BIASNEG;
      else if (modifier == D3DSPSM_SIGN) modifier = D3DSPSM_SIGNNEG;
      else if (modifier == D3DSPSM_X2) modifier = D3DSPSM_X2NEG;
      else return Fail("negation does not combine with this source modifier");
    }
    // Two bits per component, the first in the lowest: 0xE4 holds 0, 1, 2, 3 and is the identity
    // xyzw.
    DWORD swizzle = 0xE4;
    if (!swizzleText.empty()) {
      if (swizzleText.size() > 4) return Fail("bad swizzle \".%s\"", swizzleText.c_str());
      swizzle = 0;
      int component = 0;
      // A short swizzle repeats its last letter: ".xy" reads as xyyy, 0 | 1<<2 | 1<<4 | 1<<6 =
      // 0x54, and ".a" as aaaa, 0xFF.
      for (size_t i = 0; i < 4; ++i) {
        if (i < swizzleText.size()) {
          component = Component(swizzleText[i]);
          if (component < 0) return Fail("bad swizzle \".%s\"", swizzleText.c_str());
        }
        swizzle |= DWORD(component) << (2 * i);
      }
    }
    *token = 0x80000000u | (type << D3DSP_REGTYPE_SHIFT) | index | (swizzle << D3DSP_SWIZZLE_SHIFT) |
             (modifier << D3DSP_SRCMOD_SHIFT) | (relative ? D3DVS_ADDRMODE_RELATIVE : 0);
    return true;
  }

  std::vector<DWORD> tokens;
  std::vector<std::pair<size_t, int>> starts;  // first token of each instruction, its line
  std::string message;
  int line = 0;
  bool versionSeen = false, pixel = false;
  unsigned minor = 0;
};

}  // namespace

// A null `text` or `tokens` gives false without touching `error`.
bool AssembleShader(const char* text, size_t length, std::vector<DWORD>* tokens, std::string* error) {
  if (!text || !tokens) return false;
  return cAssembler().Run(text, length, tokens, error);
}

}  // namespace platform::d3d8
