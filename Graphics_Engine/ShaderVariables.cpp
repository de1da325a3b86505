/*
 * Turns the text of effect files into named values and keeps them in one linked list. Define reads
 * a definition token by token and links a variable only once its value has been read, while
 * AddDword, AddFloat, AddVector and AddString build a name from the value and add a constant only
 * if Find knows none by that name. New variables go in at the head, so Find returns the newest of
 * equal names. The list owns its variables, and pointers handed out stay valid until Done deletes
 * them.
 */
#include "Graphics_Engine/ShaderVariables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/Crc32.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "platform/win/Path.h"

sShaderVariable* cShaderVariables::Head = nullptr;

namespace {

struct sTypeName {
  const char* name;
  int type;
};
constexpr sTypeName TypeNames[] = {{"texture", SHADER_VAR_TEXTURE},
                                   {"vector", SHADER_VAR_VECTOR},
                                   {"matrix", SHADER_VAR_MATRIX},
                                   {"float", SHADER_VAR_FLOAT},
                                   {"dword", SHADER_VAR_DWORD}};

// Copies the bytes because reading a float through a u32 pointer would break the aliasing rules of
// C++; 1.0f gives 0x3F800000.
u32 Bits(float f) {
  u32 b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The next token as a float literal, or false.
bool NextFloat(cFileParser& parser, float* out) {
  return parser.GetToken(true) && ShaderTokenToFloat(parser.Token(), out);
}

// "(" and four floats and ")"; false when a bracket or a number is missing.
bool ReadRow(cFileParser& parser, u32* words) {
  if (!parser.GetToken(true) || std::strcmp(parser.Token(), "(") != 0) return false;
  for (int i = 0; i < 4; ++i) {
    float f;
    if (!NextFloat(parser, &f)) return false;
    // A later failure leaves the words stored so far in place, so a caller must discard the row
    // when this returns false.
    words[i] = Bits(f);
  }
  return parser.GetToken(true) && std::strcmp(parser.Token(), ")") == 0;
}

}  // namespace

// Takes an optional sign, then decimal digits or 0x and hex digits; any other character rejects
// the whole token, so "12.5" is not an integer. The output is written only on success.
bool ShaderTokenToInt(const char* token, u32* out) {
  if (!token || !*token) return false;
  const char* p = token;
  // The sign is applied last, by subtracting from zero: "-0x10" collects 16 and yields 0xFFFFFFF0.
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  if (!*p) return false;
  u32 value = 0;
  for (; *p; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f')
      digit = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F')
      digit = *p - 'A' + 10;
    else
      return false;
    value = value * u32(base) + u32(digit);  // wraps, as the integer reader does
  }
  *out = negative ? 0u - value : value;
  return true;
}

// The characters are checked before strtof runs, because strtof would also take "inf", "nan",
// exponents and hex. "1.5f" and ".5" pass; "1e5" and a lone "." do not.
bool ShaderTokenToFloat(const char* token, float* out) {
  if (!token || !*token) return false;
  const char* p = token;
  if (*p == '-' || *p == '+') ++p;
  bool digits = false, dot = false;
  for (; *p; ++p) {
    if (*p >= '0' && *p <= '9')
      digits = true;
    else if (*p == '.' && !dot)
      dot = true;
    else if ((*p == 'f' || *p == 'F') && p[1] == 0 && digits)
      break;
    else
      return false;
  }
  if (!digits) return false;
  const float value = std::strtof(token, nullptr);
  // A digit string too large for a float makes strtof return infinity. It still counts as a
  // number, so the caller sees true with 0 stored.
  if (!std::isfinite(value)) {
    logWrite("@@@ SHADER ERROR: %s is not a finite number, 0 is used.", token);
    *out = 0.0f;
    return true;
  }
  *out = value;
  return true;
}

sShaderVariable* cShaderVariables::Find(const char* name) {
  if (!name) return nullptr;
  for (sShaderVariable* v = Head; v; v = v->next)
    if (platform::EqualNoCase(v->name, name)) return v;
  return nullptr;
}

// Does not look for an existing variable of the same name: the new one goes in front and hides it
// from Find. Value and text start empty for the caller to fill in.
sShaderVariable* cShaderVariables::Add(const std::string& name, int type, int slot) {
  auto* v = new sShaderVariable;
  v->name = name;
  if (v->name.size() > SHADER_VARIABLE_NAME) {
    logWrite("@@@ SHADER ERROR: variable name too long, cut: %.40s...", name.c_str());
    v->name.resize(SHADER_VARIABLE_NAME);
  }
  v->type = type;
  v->slot = slot;
  v->next = Head;
  if (Head) Head->prev = v;
  Head = v;
  return v;
}

sShaderVariable* cShaderVariables::AddDword(u32 value) {
  char name[32];
  // The value is printed as a signed int, so 5 becomes DWORD_5 and 0xFFFFFFFF becomes DWORD_-1.
  std::snprintf(name, sizeof name, "DWORD_%d", int(value));
  if (sShaderVariable* found = Find(name)) return found;
  sShaderVariable* v = Add(name, SHADER_VAR_DWORD, -1);
  v->value = {value};
  return v;
}

sShaderVariable* cShaderVariables::AddFloat(float value) {
  char name[32];
  // Naming by bit pattern keeps distinct floats apart: 1.0f is FLOAT_1065353216, and 0.0f and
  // -0.0f get separate constants.
  std::snprintf(name, sizeof name, "FLOAT_%d", int(Bits(value)));
  if (sShaderVariable* found = Find(name)) return found;
  sShaderVariable* v = Add(name, SHADER_VAR_FLOAT, -1);
  v->value = {Bits(value)};
  return v;
}

sShaderVariable* cShaderVariables::AddVector(const float value[4]) {
  char name[200];
  std::snprintf(name, sizeof name, "VECTOR_%f_%f_%f_%f", double(value[0]), double(value[1]), double(value[2]),
                double(value[3]));
  if (sShaderVariable* found = Find(name)) return found;
  sShaderVariable* v = Add(name, SHADER_VAR_VECTOR, -1);
  v->value = {Bits(value[0]), Bits(value[1]), Bits(value[2]), Bits(value[3])};
  return v;
}

sShaderVariable* cShaderVariables::AddString(const char* text) {
  char name[32];
  std::snprintf(name, sizeof name, "STRING_%d", int(NameHash(text)));
  // The name carries only a hash, so a hit must be compared with the text; two different strings
  // with one hash go to FatalError.
  if (sShaderVariable* found = Find(name)) {
    if (found->text != text) FatalError("cShaderVariables::AddString: not equal strings!");
    return found;
  }
  sShaderVariable* v = Add(name, SHADER_VAR_STRING, -1);
  v->text = text;
  // Holds up to the first four bytes of the text, terminator included. A shorter text leaves the
  // other bytes zero: "ab" copies three.
  u32 first = 0;
  std::memcpy(&first, v->text.c_str(), std::min<size_t>(sizeof first, v->text.size() + 1));
  v->value = {first};
  return v;
}

void cShaderVariables::Define(cFileParser& parser, const char* file) {
  if (!parser.GetToken(true)) return;
  const std::string name = parser.Token();
  if (!parser.GetToken(true)) return;
  int type = 0;
  for (const auto& t : TypeNames)
    if (platform::EqualNoCase(parser.Token(), t.name)) type = t.type;
  // Type numbers start at 1, so 0 means that no table entry matched.
  if (!type) {
    logWrite("@@@ SHADER ERROR: unknown variable type!");
    return;
  }
  if (!parser.GetToken(true)) return;
  int slot = -1;
  if (!platform::EqualNoCase(parser.Token(), "const")) {
    slot = std::atoi(parser.Token());
    if (slot < 0 || slot >= SHADER_SLOT_COUNT) {
      // The slot indexes the manager's 16 bound values of its type.
      logWrite("@@@ SHADER ERROR: #define %s slot %d out of range in %s!", name.c_str(), slot, file);
      return;
    }
  }
  std::vector<u32> value;
  std::string text;
  switch (type) {
    case SHADER_VAR_DWORD: {
      u32 v = 0;
      // Without a token the variable is still defined, as 0; a token that is not a plain integer
      // goes to the parser's own conversion.
      if (parser.GetToken(true) && !ShaderTokenToInt(parser.Token(), &v)) v = u32(parser.GetTokenAsInt());
      value = {v};
      break;
    }
    case SHADER_VAR_FLOAT: {
      float f = 0.0f;
      if (parser.GetToken(true) && !ShaderTokenToFloat(parser.Token(), &f)) f = 0.0f;
      value = {Bits(f)};
      break;
    }
    case SHADER_VAR_TEXTURE:
      // A texture is kept by name in its text and has no value words; "null" leaves the name empty
      // as well.
      if (parser.GetToken(true) && !platform::EqualNoCase(parser.Token(), "null")) text = parser.Token();
      break;
    case SHADER_VAR_VECTOR:
      value.resize(4);
      if (!ReadRow(parser, value.data())) {
        logWrite("@@@ SHADER ERROR: #define %s vector data incorrect!", name.c_str());
        return;
      }
      break;
    case SHADER_VAR_MATRIX:
      // A matrix whose line ends after the slot has no value.
      if (!parser.GetToken(false)) break;
      value.resize(16);
      if (std::strcmp(parser.Token(), "[") != 0 || !ReadRow(parser, &value[0]) || !ReadRow(parser, &value[4]) ||
          !ReadRow(parser, &value[8]) || !ReadRow(parser, &value[12]) || !parser.GetToken(true) ||
          std::strcmp(parser.Token(), "]") != 0) {
        logWrite("@@@ SHADER ERROR: #define %s matrix data incorrect!", name.c_str());
        return;
      }
      break;
  }
  // A failed row or bracket has returned before this point, so a half-read vector or matrix is not
  // linked.
  sShaderVariable* v = Add(name, type, slot);
  v->value = std::move(value);
  v->text = std::move(text);
}

// The on-change commands of the passes hold plain pointers to these variables, so none of them may
// run after this. Head ends up null, and the list can be filled again.
void cShaderVariables::Done() {
  while (Head) {
    sShaderVariable* next = Head->next;
    delete Head;
    Head = next;
  }
}
