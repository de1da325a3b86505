// Writing and reading one game message through its layout.
#include <bit>
#include <cmath>
#include <cstring>

#include "game/GameMessages.h"
#include "network/NetBuffer.h"
#include "network/NetRecord.h"

namespace {
// Null counts as an empty text. MessageBits and WriteMessageFields both measure through here, so
// the bits counted match the bits written even for a text that gets cut.
int TextLength(const char* text) {
  const int n = int(strnlen(text ? text : "", GAME_TEXT_MAX + 1));
  return n > GAME_TEXT_MAX ? GAME_TEXT_MAX : n;
}

// `bits` includes the sign bit, which the caller writes itself. With 8 bits the largest magnitude
// is 127, so -200 goes out as -127 instead of wrapping. Negating in unsigned arithmetic keeps the
// most negative s32 defined.
u32 Magnitude(s32 v, int bits) {
  const u32 largest = (1u << (bits - 1)) - 1;
  const u32 m = v < 0 ? 0u - u32(v) : u32(v);
  return m > largest ? largest : m;
}

// Walks the fields of a layout with the value and text cursors of one message.
template <typename tField>
void ForEachField(const sMessageLayout& layout, tField visit) {
  for (const sFieldLayout& f : layout.fields) {
    // FIELD_NONE ends the list; fields after it are not visited.
    if (f.kind == FIELD_NONE) break;
    visit(f);
  }
}

bool SaneFloat(float v) { return std::isfinite(v) && std::fabs(v) <= NET_RECORD_MAX_FLOAT; }
}  // namespace

sGameMessage::sGameMessage(const sGameMessage& other) { *this = other; }

sGameMessage& sGameMessage::operator=(const sGameMessage& other) {
  if (this == &other) return *this;
  id = other.id;
  valueCount = other.valueCount;
  textCount = other.textCount;
  std::memcpy(values, other.values, sizeof(values));
  std::memcpy(textData, other.textData, sizeof(textData));
  // A text held in the other message's own buffer must point into this copy's buffer, or it would
  // dangle once the other is gone. A pointer to outside storage is shared, so that storage must
  // outlive both messages.
  for (int i = 0; i < MESSAGE_MAX_TEXTS; ++i)
    texts[i] = other.texts[i] == other.textData[i] ? textData[i] : other.texts[i];
  return *this;
}

// Has to follow WriteMessageFields field by field, because RunRoom relies on it for the space
// check. The id is counted, the channel prefix is not; -1 means the id has no layout. The text
// "abc" takes 32 bits, its zero included.
int MessageBits(eGameDirection direction, const sGameMessage& m) {
  const sMessageLayout* layout = MessageLayout(direction, m.id);
  if (!layout) return -1;
  int bits = MSG_ID_BITS;
  int value = 0, text = 0;
  ForEachField(*layout, [&](const sFieldLayout& f) {
    switch (f.kind) {
      case FIELD_U:
      case FIELD_S:
        bits += f.bits;
        ++value;
        break;
      case FIELD_F32:
        bits += 32 * f.repeat;
        value += f.repeat;
        break;
      case FIELD_STR:
        bits += 8 * (TextLength(m.GetText(text++)) + 1);
        break;
      case FIELD_PAIRS:
        bits += 20 * f.repeat;
        value += 2 * f.repeat;
        break;
      case FIELD_COUNTED: {
        const u32 count = value < m.valueCount ? m.GetU(value) : 0;
        bits += 4 + 20 * int(count > MESSAGE_WEAPON_ENTRIES ? MESSAGE_WEAPON_ENTRIES : count);
        // The value cursor passes the full block whatever the count, so later fields keep fixed
        // indexes.
        value += 1 + 2 * MESSAGE_WEAPON_ENTRIES;
        break;
      }
      case FIELD_NONE:
        break;
    }
  });
  return bits;
}

void WriteMessageFields(cNetBuffer& b, eGameDirection direction, const sGameMessage& m) {
  const sMessageLayout* layout = MessageLayout(direction, m.id);
  if (!layout) return;
  b.WriteUnsignedINT(u32(m.id), MSG_ID_BITS);
  int value = 0, text = 0;
  // Values the message lacks are written as zero, and the cursor still advances, so the layout's
  // width holds.
  const auto next = [&]() { return value < m.valueCount ? m.values[value++] : (++value, sGameMessage::sValue{}); };
  const auto pair = [&]() {
    b.WriteUnsignedINT(next().u, 4);
    b.WriteUnsignedINT(next().u, 16);
  };
  ForEachField(*layout, [&](const sFieldLayout& f) {
    switch (f.kind) {
      case FIELD_U:
        b.WriteUnsignedINT(next().u, f.bits);
        break;
      case FIELD_S: {
        const s32 v = next().s;
        // Sign first, then magnitude, not two's complement: -5 in 8 bits is a 1 followed by 5 in 7
        // bits.
        b.WriteUnsignedINT(v < 0 ? 1 : 0, 1);
        b.WriteUnsignedINT(Magnitude(v, f.bits), f.bits - 1);
        break;
      }
      case FIELD_F32:
        for (int i = 0; i < f.repeat; ++i) WriteRaw(&b, next().f);
        break;
      case FIELD_STR: {
        const char* t = m.GetText(text++);
        const int n = TextLength(t);
        // The cast stops characters above 127 from being sign-extended where char is signed.
        for (int i = 0; i < n; ++i) b.WriteUnsignedINT(u8(t[i]), 8);
        b.WriteUnsignedINT(0, 8);
        break;
      }
      case FIELD_PAIRS:
        for (int i = 0; i < f.repeat; ++i) pair();
        break;
      case FIELD_COUNTED: {
        const u32 given = next().u;
        const int count = int(given > MESSAGE_WEAPON_ENTRIES ? MESSAGE_WEAPON_ENTRIES : given);
        b.WriteUnsignedINT(u32(count), 4);
        for (int i = 0; i < count; ++i) pair();
        // Steps over the pairs that were not sent.
        value += 2 * (MESSAGE_WEAPON_ENTRIES - count);
        break;
      }
      case FIELD_NONE:
        break;
    }
  });
}

eRunRoom RunRoom(const cNetBuffer& b, eGameDirection direction, const sGameMessage& m) {
  const sMessageLayout* layout = MessageLayout(direction, m.id);
  const int bits = MessageBits(direction, m);
  if (!layout || MSG_CHANNEL_BITS + bits + MSG_ID_BITS > b.GetMaxSizeBits()) return RUN_NEVER_FITS;
  // The table's threshold where it is larger; never below what the message and MSG_END take.
  const int need = layout->room > bits + MSG_ID_BITS ? layout->room : bits + MSG_ID_BITS;
  // An empty buffer is never flushed, since that would gain no room. Otherwise a message that
  // would exactly fill the space also asks for a flush.
  return b.GetSizeBits() > 0 && b.GetAvailableBits() <= need ? RUN_FLUSH_FIRST : RUN_FITS;
}

// Checks no space itself; RunRoom gives that answer beforehand. The channel prefix is written
// once, at the start of a run.
void AppendToRun(cNetBuffer& b, eGameDirection direction, const sGameMessage& m) {
  if (b.GetSizeBits() == 0) b.WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
  WriteMessageFields(b, direction, m);
}

// The caller has already read the id, so reading starts at the first field.
eMessageRead ReadMessageFields(cNetBuffer& b, eGameDirection direction, int id, sGameMessage& out) {
  out = sGameMessage(id);
  const sMessageLayout* layout = MessageLayout(direction, id);
  if (!layout) return MESSAGE_READ_OK;
  bool badFloat = false, badCount = false;
  // Chained calls run left to right, so the 4 bits are read before the 16.
  const auto pair = [&]() { out.U(b.ReadUnsignedINT(4)).U(b.ReadUnsignedINT(16)); };
  ForEachField(*layout, [&](const sFieldLayout& f) {
    // After a bad count the position of the following fields is unknown, so the rest are skipped.
    if (badCount) return;
    switch (f.kind) {
      case FIELD_U:
        out.U(b.ReadUnsignedINT(f.bits));
        break;
      case FIELD_S: {
        // The sign is read like any field, so past the end it too reads as a one bit.
        const bool negative = b.ReadUnsignedINT(1) != 0;
        const u32 magnitude = b.ReadUnsignedINT(f.bits - 1);
        out.S(negative ? -s32(magnitude) : s32(magnitude));
        break;
      }
      case FIELD_F32:
        for (int i = 0; i < f.repeat; ++i) {
          const float v = std::bit_cast<float>(b.ReadUnsignedINT(32));
          // A bad float is only noted: its width is fixed, so reading can go on in step.
          badFloat = badFloat || !SaneFloat(v);
          out.F(v);
        }
        break;
      case FIELD_STR:
        if (out.textCount < MESSAGE_MAX_TEXTS) {
          char* dst = out.textData[out.textCount];
          // Keeps GAME_TEXT_MAX characters and reads on to the zero, so the next message starts in place.
          b.ReadString(dst, GAME_TEXT_MAX + 1);
          out.Text(dst);
        }
        break;
      case FIELD_PAIRS:
        for (int i = 0; i < f.repeat; ++i) pair();
        break;
      case FIELD_COUNTED: {
        const u32 count = b.ReadUnsignedINT(4);
        if (count > MESSAGE_WEAPON_ENTRIES) {
          badCount = true;
          return;
        }
        out.U(count);
        for (u32 i = 0; i < count; ++i) pair();
        // Zero pairs fill the block, so later values land at the indexes the writer uses.
        for (u32 i = count; i < MESSAGE_WEAPON_ENTRIES; ++i) out.U(0).U(0);
        break;
      }
      case FIELD_NONE:
        break;
    }
  });
  // Tested first because reads past the end give one bits, which make a NaN and can make a bad
  // count; the cut is the real cause.
  if (b.Owerflowed()) return MESSAGE_READ_CUT;
  if (badCount) return MESSAGE_READ_BAD_COUNT;
  return badFloat ? MESSAGE_READ_BAD_FLOAT : MESSAGE_READ_OK;
}
