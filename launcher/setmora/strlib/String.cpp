/*
 * Holds the memory handling and text operations of tString. Assignments from numbers and
 * characters build a small local text and hand it to operator=(const char*); appends do the same
 * with operator+=(const char*), and the + operators append to a copy. Those two operators finish
 * the new text before they delete the old one. A null `text` is the empty state, so methods test
 * for it before they read.
 */
#include "launcher/setmora/strlib/String.h"

#include <cctype>
#include <cstring>
#include <new>

#include "launcher/setmora/strlib/Status.h"
#include "launcher/setmora/strlib/StringArray.h"

namespace {

// Big enough for any 32-bit or 64-bit integer and for any float printed with "%f" (39 digits before the point).
constexpr size_t NumberTextSize = 64;

// Copies exactly `length` bytes and adds the ending zero itself, so a part of a longer text can be
// copied too. The result belongs to the caller and is null when memory runs out.
char* CopyOf(const char* source, size_t length) {
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) return nullptr;
  std::memcpy(copy, source, length);
  copy[length] = '\0';
  return copy;
}

char* CopyOf(const char* source) { return CopyOf(source, std::strlen(source)); }

// Decimal text by repeated division, as the run-time's integer-to-text routine in radix 10 does.
void IntegerText(long value, char (&out)[NumberTextSize]) {
  char digits[NumberTextSize];
  int n = 0;
  // Negating as unsigned keeps the most negative long in range, where `-value` would overflow. For
  // -305 the magnitude is 305 and the digits are gathered as 5, 0, 3, so they are copied out back
  // to front after the sign.
  unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  // Runs at least once, so that 0 gives "0" and not a zero-length text.
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  int at = 0;
  if (value < 0) out[at++] = '-';
  while (n) out[at++] = digits[--n];
  out[at] = '\0';
}

// Reads `n` bytes of both texts without looking for an end, so callers must check the lengths
// first. The casts keep bytes above 127 in the range tolower accepts.
bool SameNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

tString::tString(const char* source) {
  if (source) text = CopyOf(source);
}

tString::tString(const tString& other) {
  if (other.text) text = CopyOf(other.text);
}

tString::~tString() { delete[] text; }

int tString::GetLength() const { return text ? int(std::strlen(text)) : 0; }

tString& tString::operator=(const char* source) {
  if (!source || source == text) return *this;
  // Copied before the delete, so a source pointing into this string's own text can still be read.
  char* copy = CopyOf(source);
  delete[] text;
  text = copy;
  return *this;
}

tString& tString::operator=(const tString& source) { return *this = source.text; }

tString& tString::operator=(int value) {
  char number[NumberTextSize];
  std::snprintf(number, sizeof number, "%d", value);
  return *this = number;
}

tString& tString::operator=(char value) {
  // A zero character gives a zero-length text here, not the empty state; appending one changes
  // nothing.
  const char one[2] = {value, '\0'};
  return *this = one;
}

void tString::Empty() {
  delete[] text;
  text = nullptr;
}

tString tString::operator+(const char* operand) const {
  tString result(*this);
  result += operand;
  return result;
}

tString tString::operator+(const tString& operand) const { return *this + operand.text; }

tString tString::operator+(char operand) const {
  const char one[2] = {operand, '\0'};
  return *this + one;
}

tString tString::operator+(int operand) const { return *this + long(operand); }

tString tString::operator+(long operand) const {
  char number[NumberTextSize];
  IntegerText(operand, number);
  return *this + number;
}

tString tString::operator+(float operand) const {
  char number[NumberTextSize];
  std::snprintf(number, sizeof number, "%f", double(operand));
  return *this + number;
}

tString& tString::operator+=(const char* operand) {
  if (!operand || !*operand) return *this;
  if (!text) return *this = operand;
  // Texts of three and four characters need 3 + 4 + 1 = 8 bytes, the last for the ending zero.
  const size_t size = std::strlen(text) + std::strlen(operand) + 1;
  char* joined = new (std::nothrow) char[size];
  // Out of memory, the string keeps its old text without the addition.
  if (!joined) return *this;
  std::snprintf(joined, size, "%s%s", text, operand);
  // Must follow the join, because `operand` may be this very text, as in s += s.
  delete[] text;
  text = joined;
  return *this;
}

tString& tString::operator+=(const tString& operand) { return *this += operand.text; }

tString& tString::operator+=(char operand) {
  const char one[2] = {operand, '\0'};
  return *this += one;
}

tString& tString::operator+=(int operand) {
  char number[NumberTextSize];
  std::snprintf(number, sizeof number, "%d", operand);
  return *this += number;
}

tString& tString::operator+=(long operand) {
  char number[NumberTextSize];
  std::snprintf(number, sizeof number, "%ld", operand);
  return *this += number;
}

tString& tString::operator+=(float operand) {
  char number[NumberTextSize];
  std::snprintf(number, sizeof number, "%f", double(operand));
  return *this += number;
}

bool tString::operator==(const char* other) const { return text && other && std::strcmp(text, other) == 0; }
bool tString::operator==(const tString& other) const { return *this == other.text; }
bool tString::operator!=(const tString& other) const { return text && other.text && std::strcmp(text, other.text) != 0; }

bool tString::EqualsNoCase(const char* other) const {
  if (!text || !other) return false;
  const size_t n = std::strlen(text);
  // Comparing the lengths first keeps SameNoCase inside both texts.
  return n == std::strlen(other) && SameNoCase(text, other, n);
}

bool tString::EqualsNoCase(const tString& other) const { return EqualsNoCase(other.text); }

char tString::GetChar(int position) const {
  // Without a text the length is 0, so no position passes and the null pointer is not read.
  return position >= 0 && position < GetLength() ? text[position] : '\0';
}

bool tString::StartsWithNoCase(const tString& prefix) const {
  const int length = GetLength(), prefixLength = prefix.GetLength();
  // A prefix without characters matches nothing, rather than everything.
  if (!text || prefixLength == 0 || length < prefixLength) return false;
  if (length == prefixLength) return EqualsNoCase(prefix);
  return SameNoCase(text, prefix.text, size_t(prefixLength));
}

void tString::ToLower() {
  for (char* c = text; c && *c; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
}

void tString::ToUpper() {
  for (char* c = text; c && *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
}

tStatus tString::ToBackslashes() {
  for (char* c = text; c && *c; ++c)
    if (*c == '/') *c = '\\';
  return tStatus();
}

tStatus tString::StripPath() {
  tStatus status;
  if (!text) {
    status.Set("The string is empty", tStatus::EMPTY, 0);
    return status;
  }
  // Searches backwards and acts on the last separator alone: "maps\old/a.txt" stops at index 8 and
  // becomes "a.txt", while "maps\old\" stops at its final character and stays whole.
  for (int at = GetLength() - 1; at >= 0; --at) {
    if (text[at] != '\\' && text[at] != '/') continue;
    // A separator at the start, or nothing after it, leaves the string as it was.
    if (at > 0 && text[at + 1]) {
      const tString rest(text + at + 1);
      *this = rest;
    }
    break;
  }
  return status;
}

tStatus tString::RemoveExtension(tString& out) const {
  // Emptied before the text is read, so `out` must be a different string from this one.
  out.Empty();
  const char* dot = text ? std::strrchr(text, '.') : nullptr;
  // "a.tar.gz" has its last dot at index 5 and gives "a.tar". With no dot, or only a leading one
  // as in ".cfg", `out` stays empty.
  if (dot && dot > text) {
    char* stem = CopyOf(text, size_t(dot - text));
    out = stem;
    delete[] stem;
  }
  return tStatus();
}

tStatus tString::TrimLeft(tString& out) const {
  if (!text) {
    out.Empty();
    return tStatus();
  }
  // A text of blanks alone gives a zero-length text. `out` may be this string, as the assignment
  // copies before it deletes.
  out = text + std::strspn(text, " \t");
  return tStatus();
}

tStatus tString::Split(tStringArray& out) const { return Split(out, tString(" ,\t\n")); }

tStatus tString::Split(tStringArray& out, const tString& separators) const {
  out.Clear();
  if (!text) return tStatus();
  // With nothing to split at, the whole text becomes the one piece.
  if (!separators.text || !*separators.text) {
    out.Add(text);
    return tStatus();
  }
  // strtok_r over a working copy: runs of separators count as one, so no piece is empty.
  char* work = CopyOf(text);
  if (!work) {
    tStatus status;
    status.Set("Not enough memory.", tStatus::NO_MEMORY, 0);
    return status;
  }
  // With the default separators " a, b,,c" gives "a", "b" and "c". Add copies each piece, so the
  // working copy can go afterwards.
  char* save = nullptr;
  for (char* piece = strtok_r(work, separators.text, &save); piece; piece = strtok_r(nullptr, separators.text, &save))
    out.Add(piece);
  delete[] work;
  return tStatus();
}

tStatus tString::WriteToFile(FILE* file, bool binary) const {
  tStatus status;
  if (!text) {
    status.Set("Unable to write the string, because it is empty.", tStatus::EMPTY, 0);
    return status;
  }
  // Binary output includes the ending zero: "abc" writes 4 bytes, or 3 in text mode.
  std::fwrite(text, 1, std::strlen(text) + (binary ? 1 : 0), file);
  return status;
}
